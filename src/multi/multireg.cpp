// Polynomial regression of order 2 to 18: the pairs from a data file, the
// keyboard or the two-variable screen; the least-squares fit; the report of
// the coefficients and figures of fit on the screen and to a file or the
// printer; the evaluation loop; the graph of the points and the fitted curve.
//
// The fit is made in the variable z = (X - c) / s, c the mean of the X values
// and s their largest distance from it, so that the powers of z lie in -1 … 1
// and stay far from dependent where the powers of X (years, say) would be
// indistinguishable; the polynomial in z is then expanded into the
// coefficients of the powers of X.
#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

#include "console/console.h"
#include "files/channels.h"
#include "graphs/graphics.h"
#include "kit/csvsheet.h"
#include "kit/dataentry.h"
#include "kit/fitgraph.h"
#include "kit/pause.h"
#include "kit/questions.h"
#include "multi/condition.h"
#include "multi/doubledouble.h"
#include "multi/lsqfit.h"
#include "multi/screens.h"

namespace {

constexpr size_t kPairCapacity = 250;
constexpr int16_t kHighestOrder = 18;
// The curve's pixels: the left edge of the plot, and its top edge one pixel
// lower than that of the point markers.
constexpr double kPlotLeft = 80;
constexpr double kCurveTop = 4;
// The curve advances four pixels a step.
constexpr double kCurveStepPixels = 4;

// Where the pairs are centred and how far they reach: z = (x - centre) / reach.
struct Placement {
    Double centre = 0;
    Double reach = 0;
};

// The fitted polynomial a[0] + a[1]·x + … + a[m]·x^m, the same polynomial
// d[0] + d[1]·z + … + d[m]·z^m in the variable of the fit, and its figures of fit.
struct PolyFit {
    int16_t m = 0;
    std::vector<Figure> a;  // out of range where beyond the doubles (X near 1E+150, Y near 1E-150)
    std::vector<double> d;
    Placement place;
    Figure r2 = 0, f = 0, r = 0, se = 0;
    int16_t df2 = 0;
    int digits = kShownDigits;  // of the coefficients a, as their condition vouches for
};

// The fitted polynomial at x, by Horner's rule in z: in the powers of X the
// terms of X near 1000000 agree in their first digits and cancel.
Double PolyValue(const PolyFit& fit, Double x) {
    const Double z = (x - fit.place.centre) / fit.place.reach;
    Double v = 0;
    for (int i = fit.m; i >= 0; --i) v = z * v + Double(fit.d[size_t(i)]);
    return v;
}

// ---- the fit ------------------------------------------------------------------

// The reach is the power of two at or above the largest distance from the
// centre, so that z = (x - centre) / reach is exact in double-double.
Placement PlaceX(const std::vector<double>& x) {
    Placement p;
    p.centre = Mean(x);
    double reach = 0;
    for (double xi : x) reach = std::max(reach, std::fabs(Double(xi) - p.centre));
    if (reach > 0) {
        const int e = std::ilogb(reach);
        p.reach = std::ldexp(1.0, std::ldexp(1.0, e) < reach ? e + 1 : e);
    }
    return p;
}

// y - Σ b(k)·z^k for the pair (x, y), z = (x - centre) / reach taken
// exactly and the polynomial summed by Horner's rule in double-double: the
// powers of z in the columns are rounded, this is what they stand for.
double PowerResidual(const std::vector<double>& b, double x, double y, const Placement& p) {
    const DoubleDouble distance = TwoSum(x, -p.centre.value());
    // the reach is a power of two, so the scaling is exact; its reciprocal
    // would leave the doubles for a reach below 2^-1024 (X near 1E-320)
    const int e = std::ilogb(p.reach.value());
    const DoubleDouble z{std::ldexp(distance.hi, -e), std::ldexp(distance.lo, -e)};
    DoubleDouble v;
    for (size_t k = b.size(); k-- > 0;) v = v * z + DoubleDouble(b[k]);
    return (DoubleDouble(y) - v).Value();
}

// The columns z, z², … z^m of the pairs.
std::vector<std::vector<double>> PowerColumns(const std::vector<double>& x, int16_t m, const Placement& p) {
    std::vector<std::vector<double>> columns(static_cast<size_t>(m), std::vector<double>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) {
        const Double z = (Double(x[i]) - p.centre) / p.reach;
        Double power = 1;
        for (int k = 0; k < m; ++k) columns[size_t(k)][i] = power = power * z;
    }
    return columns;
}

// The coefficients d of the polynomial in z = (x - centre) / reach as those
// of the powers of x: d is shifted to the variable x / reach by Taylor's
// expansion about -centre / reach (repeated synthetic division), and each
// coefficient then divided by the power of the reach, a power of two, in
// one scaling: out of range where the quotient leaves the doubles.
std::vector<Figure> RawCoefficients(std::vector<double> d, const Placement& p) {
    const size_t m = d.size() - 1;
    const Double shift = -p.centre / p.reach;
    for (size_t i = 0; i < m; ++i)
        for (size_t j = m; j-- > i;) d[j] = Double(d[j]) + shift * Double(d[j + 1]);
    const int reachExponent = std::ilogb(p.reach.value());
    std::vector<Figure> a;
    for (size_t j = 0; j <= m; ++j) a.push_back(ScaledFigure(d[j], -int(j) * reachExponent));
    return a;
}

// R², F, |R|, the standard error and the second degree of freedom from the
// sums of squares, as fractions of Y's squared spread. A ratio of two zeros
// has no value: R² of a constant Y, F and the standard error without
// residual degrees of freedom; F of an exact fit that explains something is
// infinite.
void FiguresOfFit(const LeastSquares& ls, int16_t n, PolyFit& fit) {
    const Double ssr = ls.explained, sse = ls.residual, spread = ls.spread;
    const Double sst = ssr + sse;
    fit.df2 = ToInt16(n - fit.m - 1);
    if (sst != 0) {
        const Double r2 = ssr / sst;
        fit.r2 = r2;
        fit.r = Sqrt(r2);
    } else {
        fit.r2 = fit.r = Figure::Undefined();
    }
    if (fit.df2 == 0) {
        fit.f = fit.se = Figure::Undefined();
        return;
    }
    const Double mse = sse / Double(fit.df2);
    fit.se = spread * Sqrt(mse);
    if (mse != 0)
        fit.f = ssr / Double(fit.m) / mse;
    else
        fit.f = ssr != 0 ? Figure::Infinite() : Figure::Undefined();
}

// The powers of X in those of z = (X - centre) / reach, each scaled by the
// power of the larger of |centre| and reach (which changes nothing in a
// condition of columns scaled to unit length, and keeps the terms in range):
// X^j = Σ C(j, i) · centre^(j - i) · reach^i · z^i.
std::vector<std::vector<double>> PowerBasis(int16_t m, const Placement& p) {
    const double unit = std::max(std::fabs(p.centre.value()), p.reach.value());
    const double c = p.centre.value() / unit, s = p.reach.value() / unit;
    std::vector<std::vector<double>> basis(size_t(m) + 1);
    for (size_t j = 0; j <= size_t(m); ++j) {
        basis[j].assign(j + 1, 0);
        double binomial = 1;
        for (size_t i = 0; i <= j; ++i) {
            basis[j][i] = binomial * std::pow(c, double(j - i)) * std::pow(s, double(i));
            binomial = binomial * double(j - i) / double(i + 1);
        }
    }
    return basis;
}

// The polynomial of order m through pairs 1 … n; nothing when the powers of
// X are dependent (fewer distinct X values than m + 1), or so close to it
// that not one digit of the coefficients can be trusted.
std::optional<PolyFit> FitPolynomial(const Series& x, const Series& y, int16_t n, int16_t m) {
    const std::vector<double> xs(x.begin() + 1, x.begin() + 1 + n), ys(y.begin() + 1, y.begin() + 1 + n);
    const Placement place = PlaceX(xs);
    if (place.reach == 0) return std::nullopt;
    const std::vector<std::vector<double>> columns = PowerColumns(xs, m, place);
    const std::optional<LeastSquares> ls =
        FitLeastSquares(columns, ys, [&xs, &ys, &place](const std::vector<double>& b, size_t i) {
            return PowerResidual(b, xs[i], ys[i], place);
        });
    if (!ls) return std::nullopt;
    PolyFit fit;
    fit.m = m;
    fit.d = ls->b;
    fit.place = place;
    fit.a = RawCoefficients(ls->b, place);
    FiguresOfFit(*ls, n, fit);
    // the powers of z are the columns' rounding away from what the
    // refinement's exact residuals stand for: ε relative to each
    const CoefficientTrust trust = TrustOfCoefficients(*ls, PowerBasis(m, place), RelativePerturbation(columns));
    fit.digits = TrustedDigits(trust);
    if (fit.digits < 1) return std::nullopt;
    return fit;
}

// ---- the report -----------------------------------------------------------------

void PolyReport(Printer& out, const PolyFit& fit) {
    const Text rule(70, char(196));
    out.EndLine();
    out.EndLine();
    out.Print("Εξίσωση:   Y = a(0) + a(1)*X + a(2)*X^2 + a(3)*X^3 + ... + a(n)*X^n"_t);
    out.EndLine();
    out.Print(rule);
    out.Print("Συντελεστές:"_t);
    out.EndLine();
    for (int i = 0; i <= fit.m; ++i) {
        out.TabTo(12);
        out.Print("a(" + IntText(i) + ") =", false);
        out.PrintFigure(fit.a[size_t(i)]);
        out.EndLine();
    }
    out.Print(rule);
    out.Print("Συσχέτιση:"_t);
    out.EndLine();
    const auto figurePair = [&out](const Text& leftLabel, const Figure& left, const Text& rightLabel,
                                   const Figure& right) {
        out.Print(leftLabel, false);
        out.PrintFigure(left);
        out.NextZone();
        out.Print(rightLabel, false);
        out.PrintFigure(right);
        out.EndLine();
    };
    figurePair("     R²:"_t, fit.r2, "     F :", fit.f);
    figurePair("    │R│:"_t, fit.r, "d.f. F1:", double(fit.m));
    figurePair("Σταθ.Απ:"_t, fit.se, "d.f. F2:", double(fit.df2));
    out.Print(rule);
    WarnOfCondition(out, fit.digits);
}

// The report's figures as a CSV table.
CsvSheet PolySheet(const PolyFit& fit) {
    CsvSheet sheet{{"Όρος"_t, "Τιμή"_t}, {}};
    for (int i = 0; i <= fit.m; ++i) AddFigure(sheet, "a(" + IntText(int16_t(i)) + ")", fit.a[size_t(i)]);
    const std::pair<const char*, Figure> figures[] = {{"R²", fit.r2}, {"F", fit.f},         {"|R|", fit.r},
                                                      {"d.f. F1", double(fit.m)}, {"Σταθ.Απ", fit.se}, {"d.f. F2", double(fit.df2)}};
    for (const auto& [label, value] : figures) AddFigure(sheet, Cp737(label), value);
    WarnOfCondition(sheet, fit.digits);
    return sheet;
}

// The report on the screen ("SCRN:"), a file or the printer ("LPT1") on
// channel 3; a ".csv" file gets the figures as a table.
void WriteReport(const Text& device, const PolyFit& fit) {
    if (IsCsvFileName(device)) return WriteCsvFile(device, PolySheet(fit));
    OpenOutput(3, device);
    PolyReport(Channel(3), fit);
    CloseChannel(3);
}

// ---- the dialogue -----------------------------------------------------------------

// The order of this pass, 2 … maxm, or 0 to leave; other orders are refused
// with the accepted range.
int16_t AskOrder(int16_t n) {
    for (;;) {
        int16_t maxm = kHighestOrder;
        const int16_t fewer = ToInt16(n - 1);  // a count of -32768 overflows here
        if (fewer < maxm) maxm = fewer;
        const int16_t m = InputInteger("> Τάξη του πολυωνύμου:"_t);
        if (m == 0) return 0;
        if (m >= 2 && m <= maxm) return m;
        SetColours(15, 0);
        PrintText("  1 < m <", false);
        PrintNumber(maxm + 1);
        EndLine();
        SetColours(7, 0);
        RisingTones();
    }
}

// Makes room for positions 1 … n beyond the usual capacity.
void MakeRoom(Series& x, Series& y, int16_t n) {
    if (n < 0 || size_t(n) < x.size()) return;
    x.resize(size_t(n) + 1);
    y.resize(size_t(n) + 1);
}

// The save of keyboard data, "Mr.Dat" offered as the name; an empty name
// saves nothing. A file that exists is replaced only on a yes; after a no,
// the name is asked with nothing offered.
void SavePairs(const Series& x, const Series& y, int16_t n) {
    EndLine();
    const Text name = AskSaveName([](bool again) {
        if (again) EndLine();
        PrintText("> Ονομα Αρχείου Αποθήκευσης"_t, false);
        const Text offered = again ? Text() : Text("Mr.Dat");
        const Text typed = FieldInput("", true, true, {Field::Text}, offered).Str(0);
        if (typed == offered) EndLine();  // the offered name ends its line; a typed one does not
        return typed;
    });
    if (!name.empty()) SaveDataFile(name, 2, x, &y, n);
}

// The keyboard path: the count, the order, the pairs and their save. Returns
// the order, or 0 to leave.
int16_t EnterPolyData(Series& x, Series& y, int16_t& n) {
    EndLine();
    n = InputInteger("> Αριθμός παρατηρήσεων:"_t);
    if (n == 0) return 0;
    const int16_t m = AskOrder(n);
    if (m == 0) return 0;
    EndLine();
    MakeRoom(x, y, n);
    const TypedValuesGuard guard(2);  // the count and the order
    for (int i = 1; i <= n; ++i) {
        PrintText(" X(" + IntText(i) + "), Y(" + IntText(i) + ") = ?", false);
        const FieldValues pair = FieldInput(" ", false, false, {Field::Real, Field::Real});
        x[size_t(i)] = pair.Dbl(0);
        y[size_t(i)] = pair.Dbl(1);
    }
    SavePairs(x, y, n);
    return m;
}

// A first pass without data: the data source, then the pairs from the file or
// the keyboard, and the order. Returns the order, or 0 to leave.
int16_t AskDataAndOrder(Series& x, Series& y, int16_t& n, std::vector<Text>& names) {
    x.assign(kPairCapacity + 1, 0.0);
    y.assign(kPairCapacity + 1, 0.0);
    names.clear();
    const Text source = AskDataSource();
    if (source.empty()) return EnterPolyData(x, y, n);
    n = ReadDataFile(source, 2, x, &y, &names);
    return AskOrder(n);
}

void ShowReport(const PolyFit& fit) {
    WriteReport("SCRN:", fit);
    WaitAnyKey();
    EndLine();
}

// Values of the polynomial at typed X values, until an answer that is not a
// number; a value beyond the doubles shows its word and the loop goes on.
void EvaluationLoop(const PolyFit& fit) {
    for (;;) {
        FlushKeys();
        PrintText("Χ="_t, false);
        const Text typed = InputText("", true, true);
        if (IsRefusedZero(typed)) return;
        const double x = TextToNumber(typed);
        PrintText(" ==> Υ="_t, false);
        PrintFigure(OverflowAsOutOfRange([&fit, x] { return PolyValue(fit, x).value(); }));
        EndLine();
    }
}

void AskReportFile(const PolyFit& fit) {
    EndLine();
    PrintText("Να δημιουργήσω Αρχείο Αναφοράς? (Εnter=Οχι)"_t, false);
    const Text key = ReadKey();
    if (key == "\r" || key == Text(1, kEscKey)) return;
    EndLine();
    const Text name = AskSaveName([](bool) { return InputText("> Ονομα αρχείου αναφοράς; ('LPT1' για εκτυπωτή):"_t); });
    if (!name.empty()) WriteReport(name, fit);
}

// The fitted curve from X(imin) to X(imax) in steps of four pixels, each point
// joined to the one before. It stops early when the step no longer
// advances x. Nothing is clipped: the screen's edges cut the curve.
void DrawPolyCurve(const GraphFrame& frame, Double from, Double to, const Curve& f) {
    Framebuffer& fb = ScreenPixels();
    const Double dx = (frame.xmax - frame.xmin) / Double(double(frame.plot.width));
    const Double dy = (frame.ymax - frame.ymin) / Double(double(frame.plot.height));
    const Double step = Double(kCurveStepPixels) * dx;
    Double lastX = 0, lastY = 0;
    bool first = true;
    for (Double x = from; x <= to;) {
        const Double px = (x - frame.xmin) / dx + Double(kPlotLeft);
        const Double py = (frame.ymax - f(x)) / dy + Double(kCurveTop);
        if (first)
            SetPixel(fb, px, py);
        else
            DrawLine(fb, lastX, lastY, px, py);
        first = false;
        lastX = px;
        lastY = py;
        const Double next = x + step;
        if (next == x) break;
        x = next;
    }
}

// The points and the fitted curve in the frame of the fit graph, with the X
// numbers of mode 2 placed by the cell rule. The report graph names its axes
// by the header words `names`.
void DrawPolyGraph(const Series& x, const Series& y, int16_t n, const PolyFit& fit, const std::vector<Text>& names) {
    const Curve curve = [&fit](Double v) { return Double(PolyValue(fit, v.value())); };
    const GraphRanges ranges = FindGraphRanges(x, y, n);
    const GraphFrame frame = RoundGraphRanges(x, ranges, curve);
    DrawGraphFrame(frame, XNumberColumns::CellRule);
    DrawPointMarkers(frame, x, y, n);
    DrawPolyCurve(frame, x[size_t(ranges.imin)], x[size_t(ranges.imax)], curve);
    std::vector<double> coefficients;
    for (const Figure& a : fit.a) coefficients.push_back(a.ValueOrNan());
    FitDescription report{"Πολυωνυμική παλινδρόμηση βαθμού " + std::to_string(fit.m), coefficients,
                          fit.r2.ValueOrNan()};
    NameAxes(report, names);
    AwaitGraphKey(FitReportGraph(x, y, n, report, curve));
}

// The graph, or the notice of a scale it cannot be drawn at; only a cleared
// screen without graphics.
void PolyGraph(const Series& x, const Series& y, int16_t n, const PolyFit& fit, const std::vector<Text>& names) {
    ClearScreen();
    if (GraphicsMode() == 0) return;
    DrawGraphOrSaySo([&] { DrawPolyGraph(x, y, n, fit, names); });
}

}  // namespace

void RunPolynomialRegression(Series& x, Series& y, int16_t& n, int16_t& present, std::vector<Text>& names) {
    for (;;) {
        TitleBox("Πολυωνυμική Παλινδρόμηση"_t);
        EndLine();
        const int16_t m = present != 0 ? AskOrder(n) : AskDataAndOrder(x, y, n, names);
        if (m == 0) return;
        const std::optional<PolyFit> fit = FitPolynomial(x, y, n, m);
        if (!fit) {
            EndLine();
            PrintText("*** Δεν υπάρχει λύση ***"_t, true);
            WaitAnyKey();
            return;
        }
        ShowReport(*fit);
        EvaluationLoop(*fit);
        AskReportFile(*fit);
        PolyGraph(x, y, n, *fit, names);
        present = 1;
    }
}
