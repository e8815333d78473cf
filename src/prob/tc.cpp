// The trigonometric calculator: rectangular coordinates to an angle in degrees
// and a distance, and back, chosen by one key; Esc returns.
#include <cmath>
#include <numbers>

#include "kit/pause.h"
#include "prob/screens.h"

namespace {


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
        if (key[0] == kEscKey) return 0;
        const double value = TextToNumber(key);
        if (value == 1 || value == 2) return int(value);
    }
}

// Two empty lines, then the two values, each asked on its own row.
void AskTwoValues(const Text& firstPrompt, Double& first, const Text& secondPrompt, Double& second) {
    EndLine();
    EndLine();
    first = InputReal(firstPrompt);
    second = InputReal(secondPrompt);
}

// A label, a number with its blank, and a unit (or nothing), ending the line.
void ShowValue(const Text& label, Double value, const Text& unit = Text()) {
    PrintText(label, false);
    PrintNumber(value);
    PrintText(unit, true);
}

// The angle from the positive X axis, 0 to 360 degrees, and the distance from
// the origin, for every point: the angle from atan2, so X = 0 gives 90° or
// 270° and no quotient Y / X leaves the double range (1E-300 and 1E300), and
// the distance without the squares, which leave it long before the distance
// does. The origin has the angle 0.
void CoordinatesToPolar(Double degreesPerRadian) {
    Double x, y;
    AskTwoValues("Ορισε το X:"_t, x, "Ορισε το Y:"_t, y);
    EndLine();
    EndLine();
    // a typed -0 is the 0 it stands for, not the side of an axis
    x += Double(0);
    y += Double(0);
    Double angle = Atan2(y, x) * degreesPerRadian;
    const Double distance = Double::Fit(std::hypot(double(x), double(y)));
    // an angle a hair below 0 becomes 360 in the sum: the same direction as 0,
    // which keeps the angle in 0 … 360
    if (angle < 0) angle = angle + Double(360);
    if (angle == 360) angle = 0;
    ShowValue("     Γωνία:"_t, angle, "°"_t);
    ShowValue("  Απόσταση:"_t, distance);
}

// The cosine and sine of an angle in degrees. The angle is first reduced
// exactly to the nearest whole multiple of 90° and a remainder of at most 45°;
// only the remainder goes through radians, and the quarter turns exchange and
// negate the pair, so a whole multiple of 90° gives exactly 0 and ±1.
struct CosSin {
    Double cos, sin;
};

CosSin DegreeCosSin(Double degrees, Double degreesPerRadian) {
    int quarters = 0;
    const Double rest = std::remquo(double(degrees), 90.0, &quarters);
    const Double radians = rest / degreesPerRadian;
    const Double c = Cos(radians), s = Sin(radians);
    switch (quarters & 3) {
        case 0: return {c, s};
        case 1: return {-s, c};
        case 2: return {-c, -s};
        default: return {s, -c};
    }
}

// The coordinates of a point at an angle in degrees and a distance; the
// angle is taken as it is, negative or beyond a full turn.
void PolarToCoordinates(Double degreesPerRadian) {
    Double angle, distance;
    AskTwoValues("Ορισε την Γωνία:"_t, angle, "Ορισε Απόσταση :"_t, distance);
    EndLine();
    const CosSin unit = DegreeCosSin(angle, degreesPerRadian);
    ShowValue("     X="_t, unit.cos * distance);
    ShowValue("     Y="_t, unit.sin * distance);
}

}  // namespace

void RunTrigCalculator() {
    const Double degreesPerRadian = Double(180) / Double(std::numbers::pi);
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
