// Two-variable statistics: the pairs, the output device, the least-squares
// line, the statistics screen and graph, the four regression equations in six
// forms on the output device, the prediction loop on the screen and the
// hand-over of the pairs to the polynomial regression.
#include "stats/twovar.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <optional>

#include "files/channels.h"
#include "kit/csvsheet.h"
#include "kit/dataentry.h"
#include "kit/errortab.h"
#include "kit/pause.h"
#include "kit/questions.h"
#include "stats/regress.h"
#include "stats/screens.h"

namespace {

constexpr size_t kCapacity = 250;
constexpr int kReportChannel = 3;
const Text kScreenDevice = "SCRN:";
constexpr int kReportRule = 79;
constexpr int kLoopRule = 45;
constexpr uint8_t kDoubleRule = 205;  // ═
constexpr uint8_t kSingleRule = 196;  // ─

Double Ln(Double v) { return Log(v); }
Double Reciprocal(Double v) { return Real(1) / v; }

// The number of a figure, for arithmetic that goes on from it; a figure
// beyond the range fails as the arithmetic that gave it would have.
Double NumberOf(const Figure& f) {
    if (!f.IsNumber()) Fail(kOverflow);
    return f.Value();
}

// The regression F of a line through n points, F = (SSR / 1) / (SSE / (n - 2)).
Figure RegressionF(Double ssr, Double sse, int16_t n) {
    if (n == 2 || (sse == 0 && ssr == 0)) return Figure::Undefined();
    if (sse == 0) return Figure::Infinite();
    return ssr / (sse / Real(n - 2));
}

// SSR / SST, and its root.
void ExplainedPart(Double ssr, Double sst, Figure& r2, Figure& r) {
    if (sst == 0) {
        r2 = r = Figure::Undefined();
        return;
    }
    const Double ratio = ssr / sst;
    r2 = ratio;
    r = Sqrt(ratio);
}

// R² = 1 - S2 / S1 of a curve against Y, S2 summing the squared residuals of
// the positions and S1 the squared deviations from the mean of Y, and the F
// that goes with it.
// Both sums are taken over values scaled by the power of two just above Y's
// largest deviation from its mean, so that Y near 1E+200 or 1E-200 keeps
// them in range; R² and F are their ratios.
CurveFit CurveR2(const Series& y, int16_t n, Double meanY, const std::function<Double(int)>& residualAt) {
    double largest = 0;
    for (int i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(double(Double(y[i]) - meanY)));
    const int e = largest == 0 ? 0 : std::ilogb(largest) + 1;
    const auto scaled = [e](Double v) { return Double(std::ldexp(v.value(), -e)); };
    Double s1;
    Double s2;
    for (int i = 1; i <= n; ++i) {
        const Double residual = scaled(residualAt(i));
        s2 += residual * residual;
        const Double deviation = scaled(Double(y[i]) - meanY);
        s1 += deviation * deviation;
    }
    CurveFit fit;
    const Double explained = s1 - s2;
    if (s1 == 0) {
        fit.r2 = fit.r = fit.f = Figure::Undefined();
    } else if (explained > 0) {
        ExplainedPart(explained, s1, fit.r2, fit.r);
        fit.f = RegressionF(explained, s2, n);
    }
    return fit;
}

}  // namespace

Double Slope::Times(Double t) const {
    int k = 0;
    const double m = std::frexp(t.value(), &k);
    return Double::Fit(std::ldexp((scaled * Double(m)).value(), exponent + k));
}

// The sums are taken over the deviations scaled by powers of two, so that
// pairs near 1E-200 or 1E+200 keep sums of squares in range; the ratios of
// sums are the same, the others are scaled back.
LineFit FitLine(const Series& u, const Series& v, int16_t n) {
    const SeriesMean mu = MeanOf(u, n);
    const SeriesMean mv = MeanOf(v, n);
    const int eu = DeviationExponent(u, n, mu), ev = DeviationExponent(v, n, mv);
    LineFit fit;
    fit.meanU = mu.Value();
    fit.meanV = mv.Value();
    Double suu, svv, suv;
    for (int i = 1; i <= n; ++i) {
        const Double du = ScaledDeviation(mu, u[i], eu);
        const Double dv = ScaledDeviation(mv, v[i], ev);
        suu += du * du;
        svv += dv * dv;
        suv += du * dv;
    }
    fit.sdU = ScaledFigure(Sqrt(suu / Real(n - 1)), eu);
    fit.sdV = ScaledFigure(Sqrt(svv / Real(n - 1)), ev);
    const Double slope = suv / suu;  // in the scaled units
    fit.b = {slope, ev - eu};
    fit.a = OverflowAsOutOfRange([&fit] { return fit.meanV - fit.b.Times(fit.meanU); });
    // The residuals about the means, summed rather than taken as SST - SSR,
    // so that a close fit keeps the digits of its SSE.
    Double sse;
    for (int i = 1; i <= n; ++i) {
        const Double e = ScaledDeviation(mv, v[i], ev) - slope * ScaledDeviation(mu, u[i], eu);
        sse += e * e;
    }
    const Double ssr = slope * suv;
    ExplainedPart(ssr, svv, fit.r2, fit.r);
    if (svv != 0)
        fit.correlation = suv / (Sqrt(suu) * Sqrt(svv));
    else
        fit.correlation = Figure::Undefined();
    fit.f = RegressionF(ssr, sse, n);
    if (n > 2)
        fit.standardError = ScaledFigure(Sqrt(sse / Real(n - 2)), ev);
    else
        fit.standardError = Figure::Undefined();
    return fit;
}

// With w = U·b + a the curve's offset from y0 is y0 · (e^w - 1).
CurveFit ExpCurveR2(const Series& u, const Series& y, int16_t n, Double a, const Slope& b, Double meanY, Double y0) {
    return CurveR2(y, n, meanY, [&u, &y, a, &b, y0](int i) {
        const Double w = b.Times(u[i]) + a;
        return (Double(y[i]) - y0) - y0 * Double(Double::Fit(std::expm1(double(w))));
    });
}

// With w = U·b + a the curve is y0 / d, d = 1 + y0·w, and its offset from y0
// is -y0 · y0·w / d. A zero d is a pole of the curve at a point: it misses
// that point without bound, so it fits worse than the mean.
CurveFit RecipCurveR2(const Series& u, const Series& y, int16_t n, Double a, const Slope& b, Double meanY,
                      Double y0) {
    const auto denominator = [&u, a, &b, y0](int i) { return Real(1) + y0 * (b.Times(u[i]) + a); };
    for (int i = 1; i <= n; ++i)
        if (denominator(i) == 0) return {};
    return CurveR2(y, n, meanY, [&u, &y, a, &b, y0, &denominator](int i) {
        const Double w = b.Times(u[i]) + a;
        return (Double(y[i]) - y0) + y0 * (y0 * w) / denominator(i);
    });
}

namespace {

// ---- work series ------------------------------------------------------------------

// A transformation of positive values: g at a value and the offset
// g(x) - g(r) between two values, formed without the cancellation of two close
// results where x and r are within a factor of 2 (where their difference is
// exact), so that values close together far from 0 (X about 1E9, a few units
// apart) keep the digits of their spread.
struct Transform {
    Double (*at)(Double);
    Double (*offset)(Double x, Double r);
    Double (*back)(Double w, Double r);  // the value whose offset from r is w
};

bool WithinTwofold(Double x, Double r) { return x > r / Real(2) && x / Real(2) < r; }

Double LnOffset(Double x, Double r) {  // ln(1 + (x - r) / r)
    if (WithinTwofold(x, r)) return Double::Fit(std::log1p(double((x - r) / r)));
    return Ln(x) - Ln(r);
}

Double ReciprocalOffset(Double x, Double r) {  // (r - x) / r / x
    if (WithinTwofold(x, r)) return (r - x) / r / x;
    return Reciprocal(x) - Reciprocal(r);
}

Double Same(Double x) { return x; }
Double Difference(Double x, Double r) { return x - r; }
Double Sum(Double w, Double r) { return r + w; }
// r · e^w, which is e^(ln r + w). Where e^w alone leaves the normal doubles
// (r near 1E-200 and w near 800) r's power of two goes into the exponent:
// r = m · 2^k, r · e^w = m · e^(w + k·ln 2). A value that becomes 0 lies
// below the range: error 6, as above it.
Double ScaledExp(Double w, Double r) {
    const double e = std::exp(double(w));
    Double v;
    if (std::isfinite(e) && e >= DBL_MIN) {
        v = r * Double(e);
    } else {
        int k = 0;
        const double m = std::frexp(double(r), &k);
        v = Double::Fit(m * std::exp(double(w) + k * std::log(2.0)));
    }
    if (v == 0) Fail(kOverflow);
    return v;
}

// 1 / (1/r + w), as r / (1 + r·w); where r·w is beyond the range 1/r is
// far below w and the sum is formed as it stands.
Double ReciprocalBack(Double w, Double r) {
    const double rw = double(r) * double(w);
    if (std::isinf(rw)) return Real(1) / (Reciprocal(r) + w);
    return r / (Real(1) + Double(rw));
}

const Transform kLnTransform{Ln, LnOffset, ScaledExp};
const Transform kReciprocalTransform{Reciprocal, ReciprocalOffset, ReciprocalBack};
const Transform kNoTransform{Same, Difference, Sum};

// True when positions 1..n are all above 0; otherwise the forms that take
// their logarithm or reciprocal are left out.
bool AllPositive(const Series& s, int16_t n) {
    for (int i = 1; i <= n; ++i)
        if (!(s[i] > 0)) return false;
    return true;
}

// Replaces positions 1..n of `to` by the offsets g(x) - g(r) of those of
// `from` from its first value r, and sets `base` to g(r).
void TakeOffsets(const Series& from, Series& to, int16_t n, const Transform& g, Double& base) {
    const Double first = from[1];
    for (int i = 1; i <= n; ++i) to[i] = g.offset(from[i], first);
    base = g.at(first);
}

// The line of work series with bases: the fit of their offsets with the
// means and the intercept moved to the series themselves.
LineFit Rebased(LineFit fit, Double uBase, Double vBase) {
    fit.meanU += uBase;
    fit.meanV += vBase;
    if (fit.a.IsNumber())
        fit.a = OverflowAsOutOfRange(
            [&fit, uBase, vBase] { return Double(fit.a.Value()) + (vBase - fit.b.Times(uBase)); });
    return fit;
}

// The pairs as read or typed and the work series of the transformed forms.
// A work series holds g of a series as offsets g(x) - g(r) from its value at
// the series' first value r, and g(r) as its base.
struct Pairs {
    Series x = Series(kCapacity + 1, 0.0);
    Series y = Series(kCapacity + 1, 0.0);
    Series u;
    Series v;
    Double uBase, vBase;
    int16_t n = 0;
    std::vector<Text> names;  // the header words of X and Y in a table
};

// What the prediction loop keeps of a form: its R² as the reports show it,
// and the line of its work series: the slope, the transformations of X and
// Y, their first values and the intercept of the offsets. A form that was
// left out keeps zeros and no transformations.
struct FormFit {
    Slope b;
    Figure r2 = 0;
    const Transform* u = nullptr;
    const Transform* v = nullptr;
    Figure offsetA = 0;
    Double firstX, firstY;
};

// What a fitted form keeps, from the line of the offsets and that line rebased.
FormFit KeptForm(const LineFit& offsets, const LineFit& fit, const Figure& r2, const Transform& u, const Transform& v,
                 const Pairs& p) {
    return {fit.b, r2, &u, &v, offsets.a, p.x[1], p.y[1]};
}

// The six forms in the order of the reports and of the prediction loop.
enum Form { kLinear, kAntiLog, kLog1, kLog2, kHyperbolic1, kHyperbolic2, kFormCount };
using FormFits = std::array<FormFit, kFormCount>;

// ---- entry and device -----------------------------------------------------------

// The pairs from a data file or the keyboard (offered for saving); false
// when none were typed. `unsaved` is the count of typed values no file keeps.
bool ReadPairs(Pairs& p, long& unsaved) {
    const Text source = AskDataSource();
    if (!source.empty()) {
        p.n = ReadDataFile(source, 2, p.x, &p.y, &p.names);
        return true;
    }
    p.n = EnterPairs(p.x, p.y);
    if (p.n == 0) return false;
    if (!AskSavePairs(p.x, p.y, p.n)) unsaved = 2L * p.n;
    return true;
}

// An output that keeps nothing: the report's lines when its figures go to a CSV file.
class DiscardedLines : public Printer {
public:
    int Column() const override { return column_; }

protected:
    void Put(uint8_t) override { ++column_; }
    void LineEnd() override { column_ = 1; }
    int Width() const override { return 0; }

private:
    int column_ = 1;
};

// The name of the output device; the empty answer is the screen. A file that
// exists is replaced only on a yes. Esc leaving here asks first about the
// `unsaved` typed values, as the entry did.
Text AskOutputDevice(long unsaved) {
    const TypedValuesGuard guard(unsaved);
    return AskSaveName([](bool) {
        const Text name = FieldInput("> Συσκευή Εξόδου (ENTER=Οθόνη)"_t, true, false, {Field::Text}).Str(0);
        return name.empty() ? kScreenDevice : name;
    });
}

// ---- report lines ---------------------------------------------------------------

void ReportRule(Printer& out, uint8_t code) { out.Print(Text(kReportRule, char(code)), true); }

// A label and a number, starting at column `column`, without a line end.
void FigureAt(Printer& out, int column, const char* label, const Figure& value) {
    out.TabTo(column);
    out.Print(Cp737(label), false);
    out.PrintFigure(value);
}

void FigureLine(Printer& out, const char* label, const Figure& value) {
    FigureAt(out, 9, label, value);
    out.EndLine();
}

// The line R², |R| and F of the transformed forms.
void FitFigures(Printer& out, const CurveFit& fit) {
    FigureAt(out, 9, "R²=", fit.r2);
    out.NextZone();
    out.Print("│R│="_t, false);
    out.PrintFigure(fit.r);
    FigureAt(out, 60, "F =", fit.f);
    out.EndLine();
}

// The rule, the title of an equation and one empty line.
void EquationHeading(Printer& out, const char* title) {
    ReportRule(out, kDoubleRule);
    out.Print(Cp737(title), true);
    out.EndLine();
}

// A printed equation: text, number, text, number, text; the numbers are
// coefficients of the form's line.
enum class Coefficient { kA, kB, kExpA };
// `name` and `formula` (A and B in the order the equation prints them) label
// the form's row in a CSV report.
struct EquationText {
    const char* before;
    Coefficient first;
    const char* middle;
    Coefficient second;
    const char* after;
    const char* name;
    const char* formula;
};

// e^a: out of range where a is, and where e^a leaves the doubles above or
// below (a beyond about ±709), rather than an overflow or a false 0.
Figure ExpFigure(const Figure& a) {
    if (!a.IsNumber()) return a;
    const double r = std::exp(a.Value());
    if (std::isinf(r) || r == 0) return Figure::OutOfRange();
    return r;
}

Figure CoefficientOf(Coefficient c, const LineFit& fit) {
    switch (c) {
        case Coefficient::kA: return fit.a;
        case Coefficient::kB: return fit.b.AsFigure();
        case Coefficient::kExpA: break;
    }
    return ExpFigure(fit.a);
}

// The equation's line, and its row with the figures of `curve` in the sheet.
void EquationLine(Printer& out, const EquationText& e, const LineFit& fit, const CurveFit& curve, CsvSheet& sheet) {
    sheet.rows.push_back({Cp737(e.name), Cp737(e.formula), CsvCell(CoefficientOf(e.first, fit)),
                          CsvCell(CoefficientOf(e.second, fit)), CsvCell(curve.r2), CsvCell(curve.r), CsvCell(curve.f)});
    out.TabTo(9);
    out.Print(Cp737(e.before), false);
    out.PrintFigure(CoefficientOf(e.first, fit));
    out.Print(Cp737(e.middle), false);
    out.PrintFigure(CoefficientOf(e.second, fit));
    out.Print(Cp737(e.after), true);
}

// ---- the reports of the six forms -------------------------------------------------

// Equation 1: the line, its R², |R|, slope and F.
void ReportLinear(Printer& out, const LineFit& line, CsvSheet& sheet) {
    EquationHeading(out, "  Εξίσωση 1     (Γραμμική Παλινδρόμηση)");
    EquationLine(out, {"Υ =", Coefficient::kB, "X +(", Coefficient::kA, ")", "Γραμμική", "Y = A*X + B"}, line,
                 {line.r2, line.r, line.f}, sheet);
    FigureAt(out, 9, "R²=", line.r2);
    out.NextZone();
    out.NextZone();  // past an empty item
    out.Print("│R│="_t, false);
    out.PrintFigure(line.r);
    out.EndLine();
    FigureAt(out, 9, "Κλίση-Υ=", line.b.AsFigure());
    out.ToZone(4);  // under │R│, however wide the slope
    out.Print(" F =", false);
    out.PrintFigure(line.f);
    out.EndLine();
    ReportRule(out, kDoubleRule);
    out.EndLine();
}

// Equation 2: Y linear in ln X, when every X is above 0.
void ReportAntiLog(Printer& out, Pairs& p, FormFits& forms, CsvSheet& sheet) {
    if (!AllPositive(p.x, p.n)) return;
    TakeOffsets(p.x, p.u, p.n, kLnTransform, p.uBase);
    const LineFit offsets = FitLine(p.u, p.v, p.n);
    const LineFit fit = Rebased(offsets, p.uBase, p.vBase);
    forms[kAntiLog] = KeptForm(offsets, fit, fit.r2, kLnTransform, kNoTransform, p);
    ClearScreen();
    EquationHeading(out, "  Εξίσωση 2     (Αντι-λογαριθμική Παλινδρόμηση)");
    const CurveFit figures{fit.r2, fit.r, fit.f};
    EquationLine(out, {"Υ =", Coefficient::kB, "* Ln(X) +(", Coefficient::kA, ")", "Αντι-λογαριθμική", "Y = A*Ln(X) + B"},
                 fit, figures, sheet);
    FitFigures(out, figures);
}

// Equations 3 and 4: V = g(Y) linear in X (form #1, when every Y is above 0)
// and in g(X) (form #2, when every X is above 0 as well), their R² measured
// against Y.
struct CurvedEquation {
    const char* title;
    Transform transform;
    CurveFit (*measure)(const Series&, const Series&, int16_t, Double, const Slope&, Double, Double);
    EquationText first;
    EquationText second;
};

const CurvedEquation kLogarithmic{
    "  Εξίσωση  3    (Λογαριθμική Παλινδρόμηση)", kLnTransform, ExpCurveR2,
    {"Υ = (", Coefficient::kExpA, ")* e^( X*", Coefficient::kB, ")", "Λογαριθμική #1", "Y = A*e^(B*X)"},
    {"Y =(", Coefficient::kExpA, ")* X^", Coefficient::kB, "", "Λογαριθμική #2", "Y = A*X^B"}};
// The second hyperbolic form shows the slope first: 1/Y = a + b/X is Y = X / (b + a·X).
const CurvedEquation kHyperbolic{
    "  Εξίσωση  4    (Υπερβολική Παλινδρόμηση)", kReciprocalTransform, RecipCurveR2,
    {"Υ = 1 / (", Coefficient::kA, "+(", Coefficient::kB, "* X))", "Υπερβολική #1", "Y = 1/(A + B*X)"},
    {"Y = X / (", Coefficient::kB, "+(", Coefficient::kA, "* X))", "Υπερβολική #2", "Y = X/(A + B*X)"}};

// Takes the work series of X (by u) and of Y (by the equation's transform),
// fits them and reports one curved form, under the equation's title when
// one is given; returns what the form keeps. The curve is measured about the
// first Y, from which V was taken.
// A coefficient beyond the double range shows its word beside the figures
// that exist. A form whose work series or figures themselves leave the range
// (1/X of an X near 5E-324) is left out: its line says so, and the other
// forms follow.
FormFit ReportCurvedForm(Printer& out, const CurvedEquation& e, const char* title, const EquationText& text,
                         const Transform& u, Pairs& p, Double meanY, CsvSheet& sheet) {
    LineFit offsets, fit;
    CurveFit curve;
    bool inRange = true;
    try {
        TakeOffsets(p.x, p.u, p.n, u, p.uBase);
        TakeOffsets(p.y, p.v, p.n, e.transform, p.vBase);
        offsets = FitLine(p.u, p.v, p.n);
        curve = e.measure(p.u, p.y, p.n, NumberOf(offsets.a), offsets.b, meanY, p.y[1]);
        fit = Rebased(offsets, p.uBase, p.vBase);
    } catch (const Failure& failure) {
        if (failure.code != kOverflow) throw;
        inRange = false;
    }
    if (title) EquationHeading(out, title);
    if (!inRange) {
        sheet.rows.push_back({Cp737(text.name), Cp737(text.formula)});
        out.TabTo(9);
        out.Print(ErrorText(kOverflow), true);
        return {};
    }
    EquationLine(out, text, fit, curve, sheet);
    FitFigures(out, curve);
    return KeptForm(offsets, fit, curve.r2, u, e.transform, p);
}

void ReportCurvedPair(Printer& out, const CurvedEquation& e, Pairs& p, Double meanY, FormFit& first,
                      FormFit& second, CsvSheet& sheet) {
    if (!AllPositive(p.y, p.n)) return;
    first = ReportCurvedForm(out, e, e.title, e.first, kNoTransform, p, meanY, sheet);
    out.EndLine();
    if (!AllPositive(p.x, p.n)) return;
    second = ReportCurvedForm(out, e, nullptr, e.second, e.transform, p, meanY, sheet);
}

// The statistics screen and graph (with a graphics display), then the six
// forms on the output device; returns what the prediction loop needs. The
// line is that of the pairs, fitted to their offsets from the first pair.
FormFits ReportModels(Printer& out, Pairs& p, const LineFit& offsets, const LineFit& line, bool onScreen,
                      CsvSheet& sheet) {
    if (GraphicsMode() != 0) ShowLinearRegression(p.x, p.y, p.n, line, p.names);
    ClearScreen();
    ReportRule(out, kDoubleRule);
    FigureLine(out, "Μέσος Χ    :", line.meanU);
    FigureLine(out, "Μέσος Υ    :", line.meanV);
    ReportRule(out, kSingleRule);
    FigureLine(out, "Τυπ.Αποκλ.Χ:", line.sdU);
    FigureLine(out, "Τυπ.Αποκλ.Υ:", line.sdV);
    ReportRule(out, kDoubleRule);
    out.EndLine();
    out.EndLine();
    ReportLinear(out, line, sheet);
    if (onScreen) WaitAnyKey();
    ClearScreen();

    FormFits forms{};
    forms[kLinear] = KeptForm(offsets, line, line.r2, kNoTransform, kNoTransform, p);
    ReportAntiLog(out, p, forms, sheet);
    ReportCurvedPair(out, kLogarithmic, p, line.meanV, forms[kLog1], forms[kLog2], sheet);
    ReportCurvedPair(out, kHyperbolic, p, line.meanV, forms[kHyperbolic1], forms[kHyperbolic2], sheet);
    ReportRule(out, kDoubleRule);
    return forms;
}

// ---- the prediction loop ------------------------------------------------------------

// The labels of the forms in the prediction loop.
const char* const kPredictionLabels[kFormCount] = {
    "Γραμμική   :  Υ =", "ΑντιΛογαριθ:  Υ =", "Λογαριθ. #1:  Υ =",
    "Λογαριθ. #2:  Y =", "Υπερβολ. #1:  Υ =", "Υπερβολ. #2:  Y =",
};

// A fitted form at x through its work series: Y back from the offset
// a + b · (u(x) - u(first X)) at the first Y, so that values far from 0 do not
// cancel (X about 1E15 and a line through Y about 10).
Double FittedValue(Double x, const FormFit& f) {
    return f.v->back(NumberOf(f.offsetA) + f.b.Times(f.u->offset(x, f.firstX)), f.firstY);
}

void LoopRule() { PrintText(Text(kLoopRule, char(kSingleRule)), true); }

// The form's value at x, out of range beyond the doubles, or nothing where it
// is not defined there (the logarithm or the reciprocal of a value at or
// below 0).
std::optional<Figure> ValueAt(Double x, const FormFit& f) {
    try {
        return OverflowAsOutOfRange([x, &f] { return FittedValue(x, f); });
    } catch (const Failure& failure) {
        if (failure.code == kIllegalFunctionCall || failure.code == kDivisionByZero) return std::nullopt;
        throw;
    }
}

// One form's line: its value and R², or "δεν ορίζεται" where the form was
// not fitted (X or Y at or below 0) or has no value at x.
void PredictionLine(const char* label, const FormFit& form, Double x) {
    PrintText(Cp737(label), false);
    const std::optional<Figure> y = form.u ? ValueAt(x, form) : std::nullopt;
    if (!y) PrintText(" δεν ορίζεται"_t, !form.u);
    if (!form.u) return;
    if (y) PrintFigure(*y);
    // the R² column, or one blank after a word that reaches it
    if (CursorColumn() < 30)
        TabTo(30);
    else
        PrintText(" ", false);
    PrintText("(R²="_t, false);
    PrintFigure(form.r2);
    PrintText(")", true);
}

// Evaluates the six forms at the X values typed, until an empty answer or one
// that is not a number. Each value is computed as its line is printed.
void PredictionLoop(const FormFits& forms) {
    ClearScreen();
    for (;;) {
        EndLine();
        const Text typed = FieldInput("X=", true, false, {Field::Text}).Str(0);
        if (IsRefusedZero(typed)) return;
        const Double x = TextToNumber(typed);
        LoopRule();
        for (const FormFit& form : forms) PredictionLine(kPredictionLabels[&form - forms.data()], form, x);
        LoopRule();
    }
}

// Offers the pairs to the polynomial regression; the four O letters decline.
void OfferHandOver(Pairs& p, PairsScreen handOver) {
    PrintText("> Να μεταφέρω τα στοιχεία στην Πολυωνυμική Παλινδρόμηση (Ν/ο):"_t, false);
    if (IsNoKey(ReadKey())) return;
    int16_t present = 1;
    handOver(p.x, p.y, p.n, present, p.names);
}

}  // namespace

void RunTwoVariable(PairsScreen handOver) {
    ClearScreen();
    Pairs p;
    TitleBox("Ανάλυση Διασποράς και Παλινδρόμησης"_t);
    EndLine();
    long unsaved = 0;
    if (!ReadPairs(p, unsaved)) return;
    const Text device = AskOutputDevice(unsaved);
    // A ".csv" file gets the forms' figures as a table instead of the report's lines.
    const bool toCsv = IsCsvFileName(device);
    DiscardedLines discarded;
    if (!toCsv) OpenOutput(kReportChannel, device);
    p.u = p.x;
    p.v = p.y;
    TakeOffsets(p.x, p.u, p.n, kNoTransform, p.uBase);
    TakeOffsets(p.y, p.v, p.n, kNoTransform, p.vBase);
    const LineFit offsets = FitLine(p.u, p.v, p.n);
    const LineFit line = Rebased(offsets, p.uBase, p.vBase);
    const bool onScreen = device == kScreenDevice;
    CsvSheet sheet{{"Εξίσωση"_t, "Τύπος"_t, "A", "B", "R²"_t, "|R|", "F"}, {}};
    const FormFits forms = ReportModels(toCsv ? static_cast<Printer&>(discarded) : Channel(kReportChannel), p,
                                        offsets, line, onScreen, sheet);
    if (onScreen) {
        WaitAnyKey();
        PredictionLoop(forms);
    }
    if (toCsv)
        WriteCsvFile(device, sheet);
    else
        CloseChannel(kReportChannel);
    OfferHandOver(p, handOver);
}
