// The break-even screen: the sales at which a business starts to make a
// profit, from the fixed cost and the ratio of variable cost to price, and the
// profit for sales from half to one and a half times that value.
#include <cfloat>
#include <cmath>

#include "console/console.h"
#include "kit/pause.h"
#include "opres/screens.h"

namespace {

constexpr int kSteps = 20;

// A refused entry: the rising tones and its bright message above the next prompt.
void Refuse(const Text& message) {
    RisingTones();
    SetColours(15);
    PrintText(message, true);
    SetColours(7, 0);
}

// The fixed cost, asked again while it is negative; 0 ends the screen.
Double AskFixedCost() {
    for (;;) {
        const Double cost = InputReal("Πάγιο Κόστος:"_t);
        if (cost >= 0) return cost;
        Refuse("F.C. > 0");
    }
}

// The ratio of variable cost to price, asked again until 0 < ratio < 1.
Double AskCostRatio() {
    for (;;) {
        const Double ratio = InputReal("Κόστος / Τιμή:"_t);
        if (ratio <= 0) {
            Refuse("V.cp. > 0");
        } else if (ratio >= 1) {
            Refuse("V.cp. < 1");
        } else {
            return ratio;
        }
    }
}

// The relative error that values derived from the typed ones carry: each typed
// number is held in binary to half a unit in its last place, a few roundings
// follow, and 1 - V magnifies the error of V by V / (1 - V).
Double DerivedError(Double ratio) { return Double(DBL_EPSILON) * (Double(3) + ratio / (Double(1) - ratio)); }

// The integer part of x + 0.5, rounding half up. A value short of a half by
// no more than its own error is taken as the half it stands for: with a fixed
// cost of 1 and a ratio of .82 the sales 7.5 are held as 7.499999999999998
// and still round to 8. Where that error reaches half a unit (sales from about
// 6E+14 up) the fraction carries no such information and is taken as held; the
// fraction is split off exactly, so no addition rounds a whole value up.
Double RoundHalfUp(Double x, Double error) {
    const double whole = std::floor(double(x));
    const double fraction = double(x) - whole;
    const double tolerance = double(Abs(x) * error);
    const bool up = fraction + (tolerance < 0.5 ? tolerance : 0) >= 0.5;
    return up ? Double(whole) + Double(1) : Double(whole);
}

// sales - fixed cost - sales · ratio, which is sales · (1 - ratio) - fixed
// cost, with the rounding errors of the difference (Knuth's two-sum) and of
// the product (exact through a fused multiply-add) added back: near the
// break-even the profit is far smaller than the sales and the fixed cost, and
// keeps its digits only so (1E9 and 1E-7 give -1E-05 at 1000000100).
Double CompensatedProfit(Double sales, Double fixedCost, Double ratio) {
    const double r = sales, c = fixedCost, v = ratio;
    const double difference = r - c;
    const double back = difference - r;
    const double differenceError = (r - (difference - back)) + (-c - back);
    const double product = r * v;
    const double productError = std::fma(r, v, -product);
    return Double(difference - product) + Double(differenceError - productError);
}

// The profit at the given sales; one smaller than the error of the fixed cost
// it is taken from is 0, the break-even itself, not the noise of binary
// fractions such as 1 - .6.
Double Profit(Double sales, Double fixedCost, Double ratio, Double error) {
    const Double profit = CompensatedProfit(sales, fixedCost, ratio);
    return Abs(profit) <= fixedCost * error ? Double(0) : profit;
}

// Sales and profit from half to one and a half times the break-even sales in
// 20 steps, each row's sales from its index so that no step accumulates; the
// rows that round to the break-even value in reverse video.
void ShowTable(Double fixedCost, Double ratio, Double breakEven) {
    ClearScreen();
    PrintText("Πωλήσεις"_t, false);
    NextZone();
    PrintText("Εσοδα"_t, true);
    PrintText(Text(25, char(196)), true);
    const Double error = DerivedError(ratio);
    const Double first = breakEven * Double(0.5);
    const Double step = breakEven / Double(kSteps);
    const Double breakEvenRow = RoundHalfUp(breakEven, error);
    for (int k = 0; k <= kSteps; ++k) {
        const Double sales = RoundHalfUp(first + Double(k) * step, error);
        if (breakEvenRow == sales) SetColours(0, 7);
        PrintNumber(sales);
        NextZone();
        PrintNumber(Profit(sales, fixedCost, ratio, error));
        EndLine();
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
    const Double fixedCost = AskFixedCost();
    if (fixedCost == 0) return;
    const Double ratio = AskCostRatio();
    const Double breakEven = fixedCost / (Double(1) - ratio);
    ShowTable(fixedCost, ratio, breakEven);
    MoveCursor(13, 30);
    SetColours(15);
    PrintText("<═════ Οριο Απόδοσης ="_t, false);
    PrintNumber(breakEven);
    EndLine();
    SetColours(7);
    ReadKey();
}
