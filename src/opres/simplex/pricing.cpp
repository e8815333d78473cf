// The steepest edge and the dual steepest edge, on the norms that the pivots
// keep up to date.
#include "opres/simplex/pricing.h"

#include <cmath>

namespace {

// How fast a reduced cost d improves the objective along column j per unit
// of distance moved (squared): the steepest edge.
double Steepness(double d, int j, const PivotKernel& norms) { return d * d / (1 + norms.ColumnSquares(j)); }

}  // namespace

int EnteringColumn(const Tableau& t, const Basis& basis, const PivotKernel& norms, bool bland) {
    const double* objective = t.Row(t.ObjectiveRow());
    int e = 0;
    double best = 0;
    for (int j = 1; j < t.BoundColumn(); ++j) {
        if (!(objective[j] < -basis.CostTolerance(j))) continue;
        if (bland) return j;
        const double steepness = Steepness(objective[j], j, norms);
        if (steepness > best) best = steepness, e = j;
    }
    return e;
}

int MostInfeasibleRow(const Tableau& t, const Basis& basis, const PivotKernel& norms) {
    const int g = t.BoundColumn();
    int r = 0;
    double best = 0;
    for (int i = 1; i <= t.Constraints(); ++i) {
        const double v = t(i, g);
        if (!(v < -basis.RowTolerance(i))) continue;
        const double length = norms.RowSquares(i) - v * v;  // the bound column left out
        const double steepness = length > 0 ? v * v / length : INFINITY;  // no entry: a proof at once
        if (r == 0 || steepness > best) best = steepness, r = i;
    }
    return r;
}
