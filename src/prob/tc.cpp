// The trigonometric calculator: rectangular coordinates to an angle in degrees
// and a distance, and back, chosen by one key; Esc returns.
#include "shell/methods.h"
#include "shell/pause.h"

namespace {

const Double kPi = 3.141592653589;
const uint8_t kEsc = 27;

void ShowMenu() {
    TitleBox(Text(1, char(17)) + "═════  Τριγωνομετρικός Υπολογιστής ═════"_t + Text(1, char(16)));
    CentreLine("Συντεταγμένες -> Γωνία,Απόσταση (1)"_t);
    CentreLine("Γωνία,Απόσταση -> Συντεταγμένες (2)"_t);
    CentreLine("Ε Ξ Ο Δ Ο Σ  [ESC]"_t);
    RuleLine(1);
}

// Reads keys until 1 or 2 (returned) or Esc (0); a key's value is that of its
// digit, any other key counts as 0 and is passed over.
int ReadChoice() {
    for (;;) {
        const Text key = ReadKey();
        if (uint8_t(key[0]) == kEsc) return 0;
        const double value = TextToNumber(key);
        if (value == 1 || value == 2) return int(value);
    }
}

// Two empty lines, then the two values, each asked on its own row.
void AskTwoValues(const Text& firstPrompt, Single& first, const Text& secondPrompt, Single& second) {
    EndLine();
    EndLine();
    first = InputReal(firstPrompt);
    second = InputReal(secondPrompt);
}

// A label, a number with its blank, and a unit (or nothing), ending the line.
void ShowValue(const Text& label, Single value, const Text& unit = Text()) {
    PrintText(label, false);
    PrintNumber(value);
    PrintText(unit, true);
}

// The angle from the positive X axis, 0 to 360 degrees, and the distance from
// the origin. X = 0 fails with a division by zero.
void CoordinatesToPolar(Double degreesPerRadian) {
    Single x, y;
    AskTwoValues("Ορισε το X:"_t, x, "Ορισε το Y:"_t, y);
    EndLine();
    EndLine();
    Single angle = Single(Double(Atan(y / x)) * degreesPerRadian);
    const Single quadrant = x / Abs(x) - Single(1);  // 0 for X > 0, -2 for X < 0
    angle = angle - quadrant * Single(90);
    const Single two = 2;
    const Single distance = Sqrt(Power(x, two) + Power(y, two));
    if (angle < 0) angle = angle + Single(360);
    ShowValue("     Γωνία:"_t, angle, "°"_t);
    ShowValue("  Απόσταση:"_t, distance);
}

// The coordinates of a point at an angle in degrees and a distance; the
// angle is taken as it is, negative or beyond a full turn.
void PolarToCoordinates(Double degreesPerRadian) {
    Single angle, distance;
    AskTwoValues("Ορισε την Γωνία:"_t, angle, "Ορισε Απόσταση :"_t, distance);
    EndLine();
    const Double radians = Double(angle) / degreesPerRadian;
    const Single x = Single(Cos(radians)) * distance;
    const Single y = Single(Sin(radians)) * distance;
    ShowValue("     X="_t, x);
    ShowValue("     Y="_t, y);
}

}  // namespace

void RunTrigCalculator() {
    const Double degreesPerRadian = Double(180) / kPi;
    ClearScreen();
    for (;;) {
        ShowMenu();
        const int choice = ReadChoice();
        if (choice == 0) return;
        if (choice == 1) CoordinatesToPolar(degreesPerRadian);
        else PolarToCoordinates(degreesPerRadian);
        EndLine();
        EndLine();
        WaitAnyKey();
        ClearScreen();
    }
}
