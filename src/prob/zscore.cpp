// The two normal-distribution screens: value to probability, from the
// complementary error function, and probability to value, by a rational
// approximation of the quantile refined by Halley steps. Both ask for the mean
// and deviation the same way and answer on one entry row between rules.
#include "prob/zscore.h"

#include <cfloat>
#include <cmath>
#include <numbers>
#include <utility>

#include "kit/pause.h"
#include "prob/screens.h"

namespace {

const Double kRootTwoPi = std::sqrt(2 * std::numbers::pi);
// Beyond this score the kernel and the smaller tail are both below the
// smallest double, so the score is not squared (a huge one would overflow).
const Double kCutOff = 40;
const Double kHalf = 0.5;

// Coefficients of the starting approximation's numerator (c) and denominator
// (d), good to 4.5e-4; the Halley steps take it to the double's precision.
const Double kC0 = 2.515517, kC1 = 0.802853, kC2 = 0.010328;
const Double kD1 = 1.432788, kD2 = 0.189269, kD3 = 0.001308;
const int kMostRefinements = 8;  // three are enough from the start's 4.5e-4

const int kEntryRow = 13;

// Asks for the mean and the deviation. False when the screen is to end: an
// empty mean entry, or a deviation not above 0, refused aloud. A typed 0 is a
// mean like any other.
bool AskMeanAndDeviation(Double& mean, Double& deviation) {
    const FieldValues typed = FieldInput("Μέσος:"_t, false, false, {Field::Real});
    if (typed.typed[0].empty()) return false;
    mean = typed.Dbl(0);
    deviation = InputReal("Τυπ.Απόκλιση:"_t);
    if (deviation > 0) return true;
    PrintText("Τυπ.Αποκλ.>0"_t, true);
    RisingTones();
    PauseSeconds(2);
    return false;
}

// The header between rules on rows 10 to 12, the entry row and the rule under it.
void DrawEntryFrame(const Text& header) {
    MoveCursor(10, 1);
    RuleLine(1);
    PrintText(header, true);
    RuleLine(1);
    EndLine();
    RuleLine(1);
}

// Reads a number typed on the entry row as a text; false for an empty entry.
// A text without a number gives 0.
bool ReadEntry(const Text& prompt, Double& value) {
    MoveCursor(kEntryRow, 1);
    const Text typed = FieldInput(prompt, false, false, {Field::Text}).Str(0);
    if (typed.empty()) return false;
    value = TextToNumber(typed);
    return true;
}

void ShowNormalRow(const NormalFigures& v) {
    const Double hundred = 100, fifty = 50;
    MoveCursor(kEntryRow, 1);
    PrintPicture(">X:        ##.###    #.#####       ##.###%   ##.###%     ##.###%    "_t,
                 {v.z, v.f, hundred * v.p, hundred * (Double(1) - v.p), hundred * v.p - fifty}, true);
}

// Blanks from the fifth zone on, over whatever a longer row left there, and
// the end of the line.
void EndEntryRow() {
    ToZone(5);
    PrintText(Text(20, ' '), true);
}

// One row for a typed tail area: an area above one half is reflected, which
// exchanges the two values of the distribution.
void ShowQuantileRow(Double mean, Double deviation, Double typed) {
    const bool reflected = typed > kHalf;
    const Double alpha = reflected ? Double(1) - typed : typed;
    const Double z = NormalQuantile(alpha);
    Double upper = z * deviation + mean;
    Double lower = mean - z * deviation;
    if (reflected) std::swap(upper, lower);
    PrintText("P(α):"_t + RealText(alpha), false);
    int zone = 2;
    for (const Double v : {z, upper, lower}) {
        ToZone(zone++);
        PrintNumber(v);
    }
    EndEntryRow();
}

// An area of 0 has an infinite score and one of 1 reflects to it, so both
// ends of the range are open.
void ShowRangeMessage() {
    TabTo(20);
    PrintText("0 < P(α) < 1"_t, false);
    EndEntryRow();
    Beep();
}

Double Density(Double z) { return NormalKernel(z) / kRootTwoPi; }

// The upper-tail quantile to within 4.5e-4, from t = √(-2 ln p).
Double StartingQuantile(Double p) {
    const Double t = Sqrt(Double(-2) * Log(p));
    const Double numerator = kC0 + t * (kC1 + t * kC2);
    const Double denominator = Double(1) + t * (kD1 + t * (kD2 + t * kD3));
    return t - numerator / denominator;
}

// The upper tail at z less p. Near the median both are close to one half, so
// there the difference is taken from 0.5 - p (exact for p >= 0.25) and the
// error function, which keep their relative precision as z goes to 0.
Double TailExcess(Double z, Double p) {
    const double scaled = double(z) / std::numbers::sqrt2;
    if (p >= Double(0.25)) return (kHalf - p) - kHalf * Double(std::erf(scaled));
    return kHalf * Double(std::erfc(scaled)) - p;
}

// The Mills ratio Q(z) / φ(z) of a score far in the tail, from its asymptotic
// series 1/z · (1 - 1/z² + 3/z⁴ - 15/z⁶ ...), whose terms fall below the
// double's precision within a dozen steps for the scores where it is used.
Double TailMillsRatio(Double z) {
    const Double inverseSquare = Double(1) / (z * z);
    Double sum = 1, term = 1;
    for (int k = 1; Abs(term) > Double(DBL_EPSILON) * sum; ++k) {
        term = -term * Double(2 * k - 1) * inverseSquare;
        sum += term;
    }
    return sum / z;
}

// The Halley step's u = (Q(z) - p) / φ(z). Where the density is below the
// normal doubles (areas below about 1E-308, scores above 37.5) the tail and
// the area have lost their digits to underflow, so u is formed from the Mills
// ratio and p / φ(z) = √(2π) · e^(ln p + z²/2), whose exponent stays small.
Double TailStep(Double z, Double p) {
    const Double density = Density(z);
    if (density >= Double(DBL_MIN)) return TailExcess(z, p) / density;
    return TailMillsRatio(z) - kRootTwoPi * Exp(Log(p) + z * z / Double(2));
}

}  // namespace

Double NormalKernel(Double x) { return Exp(-x * x / Double(2)); }

Double StandardNormal(Double z) { return kHalf * Double(std::erfc(-double(z) / std::numbers::sqrt2)); }

NormalFigures NormalPoint(Double mean, Double deviation, Double x) {
    if (deviation <= 0) return {0, -1, -1};
    const Double z = Abs(x - mean) / deviation;
    if (z > kCutOff) return {z, 0, x >= mean ? Double(1) : Double(0)};
    // divided in turn: √(2π) · S leaves the double range for an S above 7E+307
    const Double f = NormalKernel(z) / kRootTwoPi / deviation;
    return {z, f, StandardNormal(x < mean ? -z : z)};
}

// Halley's iteration on Q(z) = p, where Q is the upper tail, Q' = -φ and
// Q'' = z φ: with u = (Q(z) - p) / φ(z) the step is u / (1 - z u / 2). It
// stops when a step no longer changes z.
Double NormalQuantile(Double p) {
    if (p == 0) Fail(kDivisionByZero);  // the quantile of a zero area is infinite
    if (p == kHalf) return 0;           // the median, exactly
    Double z = StartingQuantile(p);
    for (int i = 0; i < kMostRefinements; ++i) {
        const Double u = TailStep(z, p);
        const Double step = u / (Double(1) - z * u / Double(2));
        z += step;
        if (Abs(step) <= Double(DBL_EPSILON) * Abs(z)) break;
    }
    return z;
}

void RunNormal() {
    ClearScreen();
    TitleBox("Κανονική Κατανομή"_t);
    EndLine();
    Double mean, deviation;
    if (!AskMeanAndDeviation(mean, deviation)) return;
    DrawEntryFrame("    X         Z        F             P         1-P       P-.5"_t);
    Double x;
    while (ReadEntry("X:>"_t, x)) ShowNormalRow(NormalPoint(mean, deviation, x));
}

void RunInverseNormal() {
    ClearScreen();
    TitleBox("Κανονική Κατανομή  (Αντίστροφη)"_t);
    EndLine();
    Double mean, deviation;
    if (!AskMeanAndDeviation(mean, deviation)) return;
    DrawEntryFrame("     α            Z          X(1-p(α))     X(p(α))"_t);
    Double alpha;
    while (ReadEntry("  α: "_t, alpha)) {
        MoveCursor(kEntryRow, 1);
        if (alpha <= 0 || alpha >= 1) ShowRangeMessage();
        else ShowQuantileRow(mean, deviation, alpha);
    }
}
