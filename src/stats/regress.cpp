// The statistics screen of a set of pairs and their least-squares line, which
// ends with the graph of the line.
#include <cmath>
#include <utility>

#include "shell/nuvra.h"
#include "shell/pause.h"
#include "stats/fitgraph.h"
#include "stats/regress.h"

// ---- the statistics screen ------------------------------------------------------

namespace {

Single Real(int n) { return Single(float(n)); }

// The figures of the second pass: the squared residuals of the line and the
// sums of squared and cross deviations from the means.
struct Deviations {
    Single sse, dx2, dy2, dxdy;
};

Deviations SumDeviations(const Series& x, const Series& y, int16_t n, Single slope, Single intercept, Single mx,
                         Single my) {
    Deviations d{};
    for (int i = 1; i <= n; ++i) {
        const Single xi = x[i];
        const Single yi = y[i];
        const Single e = yi - (slope * xi + intercept);
        d.sse += e * e;
        const Single dx = xi - mx;
        const Single dy = yi - my;
        d.dx2 += dx * dx;
        d.dy2 += dy * dy;
        d.dxdy += dx * dy;
    }
    return d;
}

// A label followed by a number, without a line end.
void PrintFigure(const char* label, Single value) {
    PrintText(Cp737(label), false);
    PrintNumber(value);
}

// A line with a figure at the left and one at column 40.
void PrintFigurePair(const char* left, Single a, const char* right, Single b) {
    PrintFigure(left, a);
    TabTo(40);
    PrintFigure(right, b);
    EndLine();
}

// The standard deviation of a series from its sums: the divisor n - 1.
Single StandardDeviation(Single sumSquares, Single sum, Single n) {
    return Sqrt((sumSquares - sum * sum / n) / (n - Real(1)));
}

}  // namespace

PairSums SumPairs(const Series& x, const Series& y, int16_t n) {
    PairSums s{};
    for (int i = 1; i <= n; ++i) {
        const Single xi = x[i];
        const Single yi = y[i];
        s.x += xi;
        s.y += yi;
        s.xy += xi * yi;
        s.xx += xi * xi;
        s.yy += yi * yi;
    }
    return s;
}

void ShowLinearRegression(const Series& x, const Series& y, int16_t n) {
    ClearScreen();
    const GraphRanges ranges = FindGraphRanges(x, y, n);
    const PairSums s = SumPairs(x, y, n);
    ClearScreen();
    const Single count = Real(n);
    const Single mx = s.x / count;
    const Single my = s.y / count;
    RuleLine(2);
    CentreLine("Αριθμός στοιχείων του αρχείου "_t + " =" + NumberText(float(n)));
    EndLine();
    PrintFigurePair("X Ελάχιστο       =", ranges.xmin, "Y Ελάχιστο       =", ranges.ymin);
    PrintFigurePair("X Μέγιστο        =", ranges.xmax, "Y Μέγιστο        =", ranges.ymax);
    PrintFigurePair("Πλάτος του X     =", ranges.xmax - ranges.xmin, "Πλάτος του Y     =", ranges.ymax - ranges.ymin);
    PrintFigurePair("Μέση τιμή του X  =", mx, "Mέση τιμή του Y  =", my);
    EndLine();
    RuleLine(2);

    const Single slope = (count * s.xy - s.x * s.y) / (count * s.xx - s.x * s.x);
    const Single intercept = my - slope * mx;
    PrintText("Εξίσωση της Παλινδρομικής Γραμμής ═════>"_t, false);
    TabTo(42);
    PrintText("Y = ", false);
    PrintNumber(slope);
    PrintText("* X + (", false);
    PrintNumber(intercept);
    PrintText(")", true);

    const Deviations d = SumDeviations(x, y, n, slope, intercept, mx, my);
    const Single se = Sqrt(d.sse / (count - Real(1)));
    const Single sx = StandardDeviation(s.xx, s.x, count);
    const Single sy = StandardDeviation(s.yy, s.y, count);
    double r2 = NAN;  // for the report graph: not defined without a spread of Y
    if (sy == 0) {
        PrintText("Οι Y τιμές δεν μπορούν να συσχετισθούν - Το R δεν είναι προσδιορισμένο"_t, true);
    } else {
        const Single r = d.dxdy / Sqrt(d.dx2 * d.dy2);
        r2 = double(r.value()) * double(r.value());
        RuleLine(2);
        EndLine();
        TabTo(10);
        PrintText("Αλλα Στατιστικά στοιχεία :"_t, true);
        EndLine();
        for (const auto& [label, value] : {std::pair{"Συντελεστής Σφαλματος       =", se},
                                           std::pair{"Σταθερά Απόκλισης του X     =", sx},
                                           std::pair{"Σταθερά Απόκλισης του Y     =", sy},
                                           std::pair{"Συντελεστής Συσχέτισης      =", r}}) {
            PrintFigure(label, value);
            EndLine();
        }
    }
    EndLine();
    RuleLine(2);
    WaitAnyKey();
    DrawFitGraph(x, y, n, ranges, [slope, intercept](Single v) { return slope * v + intercept; },
                 FitDescription{"Γραμμική παλινδρόμηση", {intercept.value(), slope.value()}, r2});
}
