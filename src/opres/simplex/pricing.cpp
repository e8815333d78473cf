// The steepest edge and the dual steepest edge, on the weights of the form.
#include "opres/simplex/pricing.h"

// Both scans compare with a strict >, so on equal steepness the lowest index stays.
int EnteringColumn(const RevisedForm& form, const Basis& basis, bool bland) {
    const std::vector<double>& costs = form.Costs();
    int e = 0;
    double best = 0;
    for (int j = 1; j <= form.Count(); ++j) {
        const double d = costs[size_t(j)];
        if (!(d < -basis.CostTolerance(j))) continue;
        if (bland) return j;
        // A cost of -3 with weight 9 scores 1 and loses to -2 with weight 1, which scores 4.
        const double steepness = d * d / form.ColumnWeight(j);
        if (e == 0 || steepness > best) best = steepness, e = j;
    }
    return e;
}

int MostInfeasibleRow(const RevisedForm& form, const Basis& basis) {
    const std::vector<double>& values = form.Values();
    int r = 0;
    double best = 0;
    for (int i = 1; i <= form.Rows(); ++i) {
        const double v = values[size_t(i)];
        // Negated so that a NaN value is skipped as well.
        if (!(v < -basis.RowTolerance(i))) continue;
        const double steepness = v * v / form.RowWeight(i);
        // Testing r == 0 accepts the first eligible row even if v * v underflows to 0; otherwise 0
        // could be returned despite an infeasible row.
        if (r == 0 || steepness > best) best = steepness, r = i;
    }
    return r;
}
