// The break-even screen: the sales at which a business starts to make a
// profit, from the fixed cost and the ratio of variable cost to price, and the
// profit for sales from half to one and a half times that value.
#include <gmpxx.h>

#include "console/console.h"
#include "kit/pause.h"
#include "kit/decimals.h"
#include "opres/screens.h"

namespace {

constexpr int kSteps = 20;

// A value as typed: the double and the decimal it was typed as, every digit.
struct Typed {
    Double value;
    mpq_class exact;
};

Typed AskReal(const Text& prompt) {
    const FieldValues typed = FieldInput(prompt, false, false, {Field::Real});
    return {typed.Dbl(0), Rational(WrittenDecimal(typed.typed[0], typed.Dbl(0)))};
}

// A refused entry: the rising tones and its bright message above the next prompt.
void Refuse(const Text& message) {
    RisingTones();
    SetColours(15);
    PrintText(message, true);
    SetColours(7, 0);
}

// The fixed cost, asked again while it is negative; 0 ends the screen.
Typed AskFixedCost() {
    for (;;) {
        const Typed cost = AskReal("Πάγιο Κόστος:"_t);
        if (cost.value >= 0) return cost;
        Refuse("F.C. > 0");
    }
}

// The ratio of variable cost to price, asked again until 0 < ratio < 1.
Typed AskCostRatio() {
    for (;;) {
        const Typed ratio = AskReal("Κόστος / Τιμή:"_t);
        if (ratio.value <= 0) {
            Refuse("V.cp. > 0");
        } else if (ratio.value >= 1) {
            Refuse("V.cp. < 1");
        } else {
            return ratio;
        }
    }
}

// The integer part of x + 1/2: x rounded half up.
mpq_class RoundHalfUp(const mpq_class& x) {
    const mpq_class up = x + mpq_class(1, 2);
    mpz_class whole;
    mpz_fdiv_q(whole.get_mpz_t(), up.get_num_mpz_t(), up.get_den_mpz_t());
    return mpq_class(whole);
}

// A figure of the table: the double nearest its exact value (error 6 beyond
// the double range).
double Shown(const mpq_class& x) { return Double::Fit(NearestDouble(x)); }

// Sales and profit from half to one and a half times the break-even sales in
// 20 steps, each row's sales from its index, rounded half up, the rows that
// round to the break-even value in reverse video. Every figure is worked out
// exactly from the fixed cost and the ratio as typed (a ratio of .6 is 3/5,
// so 1 - .6 is .4 and the break-even profit 0) and shown as the double
// nearest it.
void ShowTable(const mpq_class& fixedCost, const mpq_class& ratio, const mpq_class& breakEven) {
    ClearScreen();
    PrintText("Πωλήσεις"_t, false);
    NextZone();
    PrintText("Κέρδος"_t, true);
    PrintText(Text(25, char(196)), true);
    const mpq_class breakEvenRow = RoundHalfUp(breakEven);
    for (int k = 0; k <= kSteps; ++k) {
        mpq_class share(kSteps / 2 + k, kSteps);
        share.canonicalize();
        const mpq_class sales = RoundHalfUp(breakEven * share);
        const mpq_class profit = sales * (1 - ratio) - fixedCost;
        if (breakEvenRow == sales) SetColours(0, 7);
        PrintInZones({Shown(sales), Shown(profit)});
        SetColours(7, 0);
    }
}

}  // namespace

void RunBreakEven() {
    ClearScreen();
    TitleBox("Οριο Απόδοσης"_t);
    EndLine();
    CentreLine(" Αυτή η ρουτίνα ερευνά το σημείο απ'οπου η επιχείρηση"_t);
    CentreLine(" αρχίζει να κερδίζει (ή να αποφεύγει το χρέος)"_t);
    EndLine();
    const Typed fixedCost = AskFixedCost();
    if (fixedCost.value == 0) return;
    const Typed ratio = AskCostRatio();
    const mpq_class breakEven = fixedCost.exact / (1 - ratio.exact);
    const double shownBreakEven = Shown(breakEven);
    ShowTable(fixedCost.exact, ratio.exact, breakEven);
    MoveCursor(13, 30);
    SetColours(15);
    PrintText("<═════ Οριο Απόδοσης ="_t, false);
    PrintNumber(shownBreakEven);
    EndLine();
    SetColours(7);
    ReadKey();
}
