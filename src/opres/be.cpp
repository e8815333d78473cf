// The break-even screen: the sales at which a business starts to make a
// profit, from the fixed cost and the ratio of variable cost to price, and the
// profit for sales from half to one and a half times that value.
#include <cmath>

#include "console/console.h"
#include "shell/methods.h"
#include "shell/pause.h"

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
float AskFixedCost() {
    for (;;) {
        const float cost = InputReal("Πάγιο Κόστος:"_t);
        if (cost >= 0) return cost;
        Refuse("F.C. > 0");
    }
}

// The ratio of variable cost to price, asked again until 0 < ratio < 1.
float AskCostRatio() {
    for (;;) {
        const float ratio = InputReal("Κόστος / Τιμή:"_t);
        if (ratio <= 0) {
            Refuse("V.cp. > 0");
        } else if (ratio >= 1) {
            Refuse("V.cp. < 1");
        } else {
            return ratio;
        }
    }
}

// The integer part of x + 0.5, rounding half up.
Single RoundHalfUp(Single x) { return std::floor(float(x + Single(0.5f))); }

// Sales and profit from half to one and a half times the break-even sales, the
// rows that round to the break-even value in reverse video.
void ShowTable(Single fixedCost, Single ratio, Single breakEven) {
    ClearScreen();
    PrintText("Πωλήσεις"_t, false);
    NextZone();
    PrintText("Εσοδα"_t, true);
    PrintText(Text(25, char(196)), true);
    const Single upper = breakEven * Single(1.5f);
    const Single step = breakEven / Single(float(kSteps));
    const Single breakEvenRow = RoundHalfUp(breakEven);
    for (Single s = breakEven * Single(0.5f); s <= upper; s += step) {
        const Single sales = RoundHalfUp(s);
        const Single profit = sales * (Single(1.0f) - ratio) - fixedCost;
        if (breakEvenRow == sales) SetColours(0, 7);
        PrintNumber(sales);
        NextZone();
        PrintNumber(profit);
        EndLine();
        SetColours(7, 0);
        // A step too small to move the sum (a denormal fixed cost) ends the table.
        if (s + step == s) break;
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
    const Single fixedCost = AskFixedCost();
    if (fixedCost == 0) return;
    const Single ratio = AskCostRatio();
    const Single breakEven = fixedCost / (Single(1.0f) - ratio);
    ShowTable(fixedCost, ratio, breakEven);
    MoveCursor(13, 30);
    SetColours(15);
    PrintText("<═════ Οριο Απόδοσης ="_t, false);
    PrintNumber(breakEven);
    EndLine();
    SetColours(7);
    ReadKey();
}
