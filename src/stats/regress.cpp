// The statistics screen of a set of pairs and their least-squares line, which
// ends with the graph of the line.
#include <algorithm>
#include <cmath>
#include <utility>

#include "kit/errortab.h"
#include "kit/fitgraph.h"
#include "kit/pause.h"
#include "stats/regress.h"

// ---- the statistics screen ------------------------------------------------------

namespace {

// The smallest and the largest value of positions 1..n.
struct Extent {
    Double min, max;
};

Extent ExtentOf(const Series& s, int16_t n) {
    const auto [lo, hi] = std::minmax_element(s.begin() + 1, s.begin() + 1 + n);
    return {*lo, *hi};
}

// A label followed by a number, without a line end.
void PrintFigure(const char* label, const Figure& value) {
    PrintText(Cp737(label), false);
    PrintFigure(value);
}

// A line with a figure at the left and one at column 40.
void PrintFigurePair(const char* left, Double a, const char* right, Double b) {
    PrintFigure(left, a);
    TabTo(40);
    PrintFigure(right, b);
    EndLine();
}

}  // namespace

void ShowLinearRegression(const Series& x, const Series& y, int16_t n, const LineFit& line,
                          const std::vector<Text>& names) {
    ClearScreen();
    const Extent ex = ExtentOf(x, n);
    const Extent ey = ExtentOf(y, n);
    RuleLine(2);
    CentreLine("Αριθμός στοιχείων του αρχείου "_t + " =" + NumberText(n));
    EndLine();
    PrintFigurePair("X Ελάχιστο       =", ex.min, "Y Ελάχιστο       =", ey.min);
    PrintFigurePair("X Μέγιστο        =", ex.max, "Y Μέγιστο        =", ey.max);
    PrintFigurePair("Πλάτος του X     =", ex.max - ex.min, "Πλάτος του Y     =", ey.max - ey.min);
    PrintFigurePair("Μέση τιμή του X  =", line.meanU, "Mέση τιμή του Y  =", line.meanV);
    EndLine();
    RuleLine(2);

    PrintText("Εξίσωση της Παλινδρομικής Γραμμής ═════>"_t, false);
    TabTo(42);
    PrintText("Y = ", false);
    PrintFigure(line.b.AsFigure());
    PrintText("* X + (", false);
    PrintFigure(line.a);
    PrintText(")", true);

    RuleLine(2);
    EndLine();
    TabTo(10);
    PrintText("Αλλα Στατιστικά στοιχεία :"_t, true);
    EndLine();
    for (const auto& [label, value] : {std::pair{"Συντελεστής Σφαλματος       =", line.standardError},
                                       std::pair{"Σταθερά Απόκλισης του X     =", line.sdU},
                                       std::pair{"Σταθερά Απόκλισης του Y     =", line.sdV},
                                       std::pair{"Συντελεστής Συσχέτισης      =", line.correlation}}) {
        PrintFigure(label, value);
        EndLine();
    }
    EndLine();
    RuleLine(2);
    WaitAnyKey();
    FitDescription fit{"Γραμμική παλινδρόμηση", {line.a.ValueOrNan(), line.b.AsFigure().ValueOrNan()},
                       line.r2.ValueOrNan()};
    NameAxes(fit, names);
    // the line through the means, so that a slope or an intercept beyond the
    // doubles still gives its values over the data's X
    const Curve f = [line](Double v) { return line.meanV + line.b.Times(v - line.meanU); };
    DrawGraphOrSaySo([&] { DrawFitGraph(x, y, n, FindGraphRanges(x, y, n), f, fit); });
}
