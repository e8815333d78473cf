// The two normal-distribution screens: value to probability, integrating the
// kernel by Simpson's rule with the intervals doubled until two results agree,
// and probability to value, by a rational approximation of the quantile. Both
// ask for the mean and deviation the same way and answer on one entry row
// between rules.
#include "prob/zscore.h"

#include <utility>

#include "shell/methods.h"
#include "shell/pause.h"

namespace {

const Single kTwoPi = 6.2831859f;
const Single kCutOff = 13;        // a larger score is not integrated
const int16_t kFirstIntervals = 10;
const Single kTolerance = 1e-6f;  // relative, between successive Simpson results
const Single kHalf = 0.5f;

// Coefficients of the quantile's numerator (c) and denominator (d).
const Single kC0 = 2.515517f, kC1 = 0.802853f, kC2 = 0.010328f;
const Single kD1 = 1.432788f, kD2 = 0.189269f, kD3 = 0.001308f;

const int kEntryRow = 13;

Single RootTwoPi() { return Sqrt(kTwoPi); }

// Asks for the mean and the deviation. False when the screen is to end: a
// mean of 0 (or an empty entry), or a deviation not above 0, refused aloud.
bool AskMeanAndDeviation(Single& mean, Single& deviation) {
    mean = InputReal("Μέσος:"_t);
    if (mean == 0) return false;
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
    const Single hundred = 100, fifty = 50;
    MoveCursor(kEntryRow, 1);
    PrintPicture(">X:        ##.###    #.#####       ##.###%   ##.###%     ##.###%    "_t,
                 {v.z, v.f, hundred * v.p, hundred * (Single(1) - v.p), hundred * v.p - fifty}, true);
}

// One row for a typed tail area: an area above one half is reflected, which
// exchanges the two values of the distribution. The reflection is taken from
// the number as typed, so that 0.95 gives the area .05 and not the single
// value nearest 0.95 taken from 1.
void ShowQuantileRow(Single mean, Single deviation, Double typed) {
    const bool reflected = typed > Double(kHalf);
    const Single alpha = Single(reflected ? Double(1) - typed : typed);
    const Single z = NormalQuantile(alpha);
    Single upper = z * deviation + mean;
    Single lower = mean - z * deviation;
    if (reflected) std::swap(upper, lower);
    PrintText("P(α):"_t + RealText(alpha), false);
    for (const Single v : {z, upper, lower}) {
        NextZone();
        PrintNumber(v);
    }
    NextZone();
    PrintText(Text(20, ' '), true);
}

void ShowRangeMessage() {
    TabTo(20);
    PrintText("0 < P(α) <= 1"_t + Text(20, ' '), true);
    Beep();
}

}  // namespace

Single NormalKernel(Single x) { return Exp(-x * x / Single(2)); }

Single NormalIntegral(Single z, int16_t n) {
    const Single h = z / Single(n);
    Single acc = NormalKernel(z) + Single(1);  // the kernel at 0 is 1
    Single odd = 0;
    for (int b = 1; b <= n / 2; ++b) odd += NormalKernel(Single(2 * b - 1) * h);
    acc = Single(4) * odd + acc;
    Single even = 0;
    for (int c = 1; c <= n / 2 - 1; ++c) even += NormalKernel(Single(2 * c) * h);
    acc = Single(2) * even + acc;
    return h * acc / Single(3);
}

NormalFigures NormalPoint(Single mean, Single deviation, Single x) {
    if (deviation <= 0) return {0, -1, -1};
    const Single z = Abs(x - mean) / deviation;
    if (z > kCutOff) return {z, 0, x >= mean ? Single(1) : Single(0)};
    const Single f = NormalKernel(z) / (RootTwoPi() * deviation);
    int16_t n = kFirstIntervals;
    Single area = NormalIntegral(z, n);
    Single change;
    do {
        n = ToInt16(2.0 * n);
        const Single next = NormalIntegral(z, n);
        change = next == 0 ? Single(0) : Abs((next - area) / next);
        area = next;
    } while (change > kTolerance);
    const Single e = area / RootTwoPi();
    return {z, f, x < mean ? kHalf - e : kHalf + e};
}

Single NormalQuantile(Single p) {
    const Single two = 2, three = 3;
    const Single t = Sqrt(Log(Single(1) / Power(p, two)));
    const Single numerator = t * kC1 + kC0 + Power(t, two) * kC2;
    const Single denominator = t * kD1 + Single(1) + Power(t, two) * kD2 + Power(t, three) * kD3;
    return t - numerator / denominator;
}

void RunNormal() {
    ClearScreen();
    TitleBox("Κανονική Κατανομή"_t);
    EndLine();
    Single mean, deviation;
    if (!AskMeanAndDeviation(mean, deviation)) return;
    DrawEntryFrame("    X         Z        F             P         1-P       .5-P"_t);
    Double x;
    while (ReadEntry("X:>"_t, x)) ShowNormalRow(NormalPoint(mean, deviation, Single(x)));
}

void RunInverseNormal() {
    ClearScreen();
    TitleBox("Κανονική Κατανομή  (Αντίστροφη)"_t);
    EndLine();
    Single mean, deviation;
    if (!AskMeanAndDeviation(mean, deviation)) return;
    DrawEntryFrame("     α            Z          X(1-p(α))     X(p(α))"_t);
    Double alpha;
    while (ReadEntry("  α: "_t, alpha)) {
        MoveCursor(kEntryRow, 1);
        if (alpha <= 0 || alpha > 1) ShowRangeMessage();
        else ShowQuantileRow(mean, deviation, alpha);
    }
}
