// Polynomial regression of order 2 to 18: the pairs from a data file, the
// keyboard or the two-variable screen; the least-squares fit through the normal
// equations and their own Gauss-Jordan elimination; the report of the
// coefficients and figures of fit on the screen and to a file or the printer;
// the evaluation loop; the graph of the points and the fitted curve.
#include <optional>
#include <vector>

#include "console/console.h"
#include "console/graphics.h"
#include "shell/methods.h"
#include "shell/nuvra.h"
#include "shell/pause.h"
#include "stats/dataentry.h"
#include "stats/fitgraph.h"

namespace {

constexpr size_t kPairCapacity = 250;
constexpr int16_t kHighestOrder = 18;
// Stands in for a zero divisor among the figures of fit.
constexpr float kNearZero = 1E-37f;
// The curve's pixels: the left edge of the plot, and its top edge one pixel
// lower than that of the point markers.
constexpr float kPlotLeft = 80;
constexpr float kCurveTop = 4;
// The curve advances four pixels a step.
constexpr float kCurveStepPixels = 4;

// The fitted polynomial a[0] + a[1]·x + … + a[m]·x^m and its figures of fit.
struct PolyFit {
    int16_t m = 0;
    std::vector<float> a;
    float r2 = 0, f = 0, r = 0, se = 0, df2 = 0;
};

// Power sums sx[k] = Σ x^(k-1), k = 1 … 2m+1, and cross sums
// sxy[k] = Σ y·x^(k-1), k = 1 … m+1, with sxy[m+2] = Σ y²; index 0 unused.
struct Sums {
    std::vector<Single> sx;
    std::vector<Single> sxy;
};

// Rows and columns from 1; row i holds the normal equation of a(i-1).
using Matrix = std::vector<std::vector<Single>>;

float PolyValue(const PolyFit& fit, float x) {
    Single v = 0;
    for (int i = fit.m; i >= 0; --i) v = Single(x) * v + Single(fit.a[size_t(i)]);
    return v;
}

// ---- the fit ------------------------------------------------------------------

// All sums in one sweep over the pairs; the running power is kept in double
// precision and each sum rounded to single as it is added to.
Sums FormSums(const Series& x, const Series& y, int16_t n, int16_t m) {
    Sums s{std::vector<Single>(size_t(2 * m + 2)), std::vector<Single>(size_t(m + 3))};
    s.sx[1] = float(n);
    for (int i = 1; i <= n; ++i) {
        const Double xi = double(x[size_t(i)]);
        Double p = 1;
        for (int k = 2; k <= 2 * m + 1; ++k) {
            p = xi * p;
            s.sx[size_t(k)] = Single(Double(s.sx[size_t(k)]) + p);
        }
        p = double(y[size_t(i)]);
        for (int k = 1; k <= m + 1; ++k) {
            s.sxy[size_t(k)] = Single(Double(s.sxy[size_t(k)]) + p);
            p = xi * p;
        }
        const Single yi = y[size_t(i)];
        s.sxy[size_t(m + 2)] += yi * yi;
    }
    return s;
}

Matrix NormalEquations(const Sums& s, int16_t m) {
    const int size = m + 1;
    Matrix a(size_t(size + 1), std::vector<Single>(size_t(size + 2)));
    for (int i = 1; i <= size; ++i) {
        for (int j = 1; j <= size; ++j) a[size_t(i)][size_t(j)] = s.sx[size_t(i + j - 1)];
        a[size_t(i)][size_t(size + 1)] = s.sxy[size_t(i)];
    }
    return a;
}

// Gauss-Jordan elimination of the augmented matrix, leaving the solution in its
// last column. A pivot is searched for only when the diagonal element is exactly
// zero; false when the column has no non-zero element left.
bool Eliminate(Matrix& a, int size) {
    const size_t last = size_t(size + 1);
    for (size_t k = 1; k <= size_t(size); ++k) {
        size_t r = k;
        while (r <= size_t(size) && a[r][k] == 0) ++r;
        if (r > size_t(size)) return false;
        std::swap(a[k], a[r]);
        const Single piv = Single(1) / a[k][k];
        for (size_t j = 1; j <= last; ++j) a[k][j] = a[k][j] * piv;
        for (size_t i = 1; i <= size_t(size); ++i) {
            if (i == k) continue;
            const Single f = -a[i][k];
            for (size_t j = 1; j <= last; ++j) a[i][j] = a[k][j] * f + a[i][j];
        }
    }
    return true;
}

// R², F, |R|, the standard error and the second degree of freedom. Zero
// divisors are replaced by 1E-37; every other fault is a failure.
void FiguresOfFit(const Sums& s, int16_t n, PolyFit& fit) {
    const int16_t m = fit.m;
    const Single count = float(n);
    Single ssr = 0;
    for (int i = 2; i <= m + 1; ++i) {
        const size_t k = size_t(i);
        ssr += (s.sxy[k] - s.sx[k] * s.sxy[1] / count) * Single(fit.a[k - 1]);
    }
    Single sst = s.sxy[size_t(m + 2)] - s.sxy[1] * s.sxy[1] / count;
    const Single sse = sst - ssr;
    Single df2 = float(n - m - 1);
    const Double msr = Double(ssr) / Double(m);
    if (df2 == 0) df2 = kNearZero;
    Single mse = sse / df2;
    if (mse == 0) mse = kNearZero;
    fit.f = Single(msr / Double(mse));
    if (sst == 0) sst = kNearZero;
    const Single r2 = ssr / sst;
    fit.r2 = r2;
    fit.r = Sqrt(r2);
    fit.se = Sqrt(Abs(sse / df2));
    fit.df2 = df2;
}

// The polynomial of order m through pairs 1 … n; nothing when the normal
// equations have no solution.
std::optional<PolyFit> FitPolynomial(const Series& x, const Series& y, int16_t n, int16_t m) {
    const Sums sums = FormSums(x, y, n, m);
    Matrix a = NormalEquations(sums, m);
    if (!Eliminate(a, m + 1)) return std::nullopt;
    PolyFit fit;
    fit.m = m;
    for (int i = 0; i <= m; ++i) fit.a.push_back(a[size_t(i + 1)][size_t(m + 2)]);
    FiguresOfFit(sums, n, fit);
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
        out.PrintNumber(fit.a[size_t(i)]);
        out.EndLine();
    }
    out.Print(rule);
    out.Print("Συσχέτιση:"_t);
    out.EndLine();
    const auto figurePair = [&out](const Text& leftLabel, float left, const Text& rightLabel, float right) {
        out.Print(leftLabel, false);
        out.PrintNumber(left);
        out.NextZone();
        out.Print(rightLabel, false);
        out.PrintNumber(right);
        out.EndLine();
    };
    figurePair("     R²:"_t, fit.r2, "     F :", fit.f);
    figurePair("    │R│:"_t, fit.r, "d.f. F1:", float(fit.m));
    figurePair("Σταθ.Απ:"_t, fit.se, "d.f. F2:", fit.df2);
    out.Print(rule);
}

// The report on the screen ("SCRN:"), a file or the printer ("LPT1") on channel 3.
void WriteReport(const Text& device, const PolyFit& fit) {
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
        PrintNumber(float(maxm + 1));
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

// The compulsory save of keyboard data; an empty name takes "Mr.Dat".
void SavePairs(const Series& x, const Series& y, int16_t n) {
    EndLine();
    PrintText("> Ονομα Αρχείου Αποθήκευσης"_t, false);
    Text name = InputText("", true, true);
    if (name.empty()) {
        name = "Mr.Dat";
        PrintText(name, true);
    }
    SaveDataFile(name, 2, x, &y, n);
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
int16_t AskDataAndOrder(Series& x, Series& y, int16_t& n) {
    x.assign(kPairCapacity + 1, 0.0f);
    y.assign(kPairCapacity + 1, 0.0f);
    const Text source = AskDataSource();
    if (source.empty()) return EnterPolyData(x, y, n);
    n = ReadDataFile(source, 2, x, &y);
    return AskOrder(n);
}

void ShowReport(const PolyFit& fit) {
    WriteReport("SCRN:", fit);
    WaitAnyKey();
    EndLine();
}

// Values of the polynomial at typed X values, until an answer that is not a number.
void EvaluationLoop(const PolyFit& fit) {
    for (;;) {
        FlushKeys();
        PrintText("Χ="_t, false);
        const Text typed = InputText("", true, true);
        if (IsRefusedZero(typed)) return;
        const float x = Single(Double(TextToNumber(typed)));
        PrintText(" ==> Υ="_t, false);
        PrintNumber(PolyValue(fit, x));
        EndLine();
    }
}

void AskReportFile(const PolyFit& fit) {
    EndLine();
    PrintText("Να δημιουργήσω Αρχείο Αναφοράς? (Εnter=Οχι)"_t, false);
    const Text key = ReadKey();
    if (key == "\r" || key == "\x1b") return;
    EndLine();
    const Text name = InputText("> Ονομα αρχείου αναφοράς; ('LPT1' για εκτυπωτή):"_t);
    if (!name.empty()) WriteReport(name, fit);
}

// The fitted curve from X(imin) to X(imax) in steps of four pixels, each point
// joined to the one before. It stops early when single precision can no longer
// add the step to x. Nothing is clipped: the screen's edges cut the curve.
void DrawPolyCurve(const GraphFrame& frame, Single from, Single to, const Curve& f) {
    Framebuffer& fb = TheScreen().pixels;
    const Single dx = (frame.xmax - frame.xmin) / Single(float(frame.plot.width));
    const Single dy = (frame.ymax - frame.ymin) / Single(float(frame.plot.height));
    const Single step = Single(kCurveStepPixels) * dx;
    Single lastX = 0, lastY = 0;
    bool first = true;
    for (Single x = from; x <= to;) {
        const Single px = (x - frame.xmin) / dx + Single(kPlotLeft);
        const Single py = (frame.ymax - f(x)) / dy + Single(kCurveTop);
        if (first)
            SetPixel(fb, px, py);
        else
            DrawLine(fb, lastX, lastY, px, py);
        first = false;
        lastX = px;
        lastY = py;
        const Single next = x + step;
        if (next == x) break;
        x = next;
    }
}

// The points and the fitted curve in the frame of the fit graph, with the X
// numbers of mode 2 placed by the cell rule; only a cleared screen without
// graphics.
void PolyGraph(const Series& x, const Series& y, int16_t n, const PolyFit& fit) {
    ClearScreen();
    if (ScreenMode == 0) return;
    const Curve curve = [&fit](Single v) { return Single(PolyValue(fit, v)); };
    const GraphRanges ranges = FindGraphRanges(x, y, n);
    const GraphFrame frame = RoundGraphRanges(x, ranges, curve);
    DrawGraphFrame(frame, XNumberColumns::CellRule);
    DrawPointMarkers(frame, x, y, n);
    DrawPolyCurve(frame, x[size_t(ranges.imin)], x[size_t(ranges.imax)], curve);
    const FitDescription report{"Πολυωνυμική παλινδρόμηση βαθμού " + std::to_string(fit.m),
                                std::vector<double>(fit.a.begin(), fit.a.end()), fit.r2};
    AwaitGraphKey(FitReportGraph(x, y, n, report));
}

}  // namespace

void RunPolynomialRegression(Series& x, Series& y, int16_t& n, int16_t& present) {
    for (;;) {
        TitleBox("Πολυωνυμική Παλινδρόμηση"_t);
        EndLine();
        const int16_t m = present != 0 ? AskOrder(n) : AskDataAndOrder(x, y, n);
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
        PolyGraph(x, y, n, *fit);
        present = 1;
    }
}
