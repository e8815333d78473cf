// The scaling of the problem by powers of two, and its first tableau.
#include "opres/simplex/problem.h"

#include <optional>

namespace {

// The exponent e of 2^e <= |x| < 2^(e+1), raised by `shift`, kept when it is
// the largest so far; zeros count for nothing.
void TakeLargest(std::optional<int>& largest, double x, int shift) {
    if (x == 0) return;
    const int e = std::ilogb(x) + shift;
    if (!largest || e > *largest) largest = e;
}

}  // namespace

Problem::Problem(const LpModel& model)
    : model_(model), maximise_(model.kind == "MAX"), rows_(maximise_ ? model.m : model.n),
      vars_(maximise_ ? model.n : model.m), rowExp_(size_t(rows_) + 1, 0), colExp_(size_t(vars_) + 1, 0) {
    ScaleRows();
    ScaleColumns();
    ScaleBoundsAndCosts();
}

void Problem::ScaleRows() {
    for (int i = 1; i <= rows_; ++i) {
        std::optional<int> largest;
        for (int j = 1; j <= vars_; ++j) TakeLargest(largest, Coefficient(i, j), 0);
        rowExp_[size_t(i)] = -largest.value_or(0);
    }
}

void Problem::ScaleColumns() {
    std::vector<std::optional<int>> largest(size_t(vars_) + 1);
    for (int i = 1; i <= rows_; ++i)
        for (int j = 1; j <= vars_; ++j) TakeLargest(largest[size_t(j)], Coefficient(i, j), rowExp_[size_t(i)]);
    for (int j = 1; j <= vars_; ++j) colExp_[size_t(j)] = -largest[size_t(j)].value_or(0);
}

void Problem::ScaleBoundsAndCosts() {
    std::optional<int> bound, cost;
    for (int i = 1; i <= rows_; ++i) TakeLargest(bound, Bound(i), rowExp_[size_t(i)]);
    for (int j = 1; j <= vars_; ++j) TakeLargest(cost, Cost(j), colExp_[size_t(j)]);
    beta_ = bound.value_or(0);
    gamma_ = -cost.value_or(0);
}

void FillTableau(Tableau& t, const Problem& p, bool zeroBounds) {
    const int h = p.Rows() + 1, g = p.Vars() + p.Rows() + 1;
    for (int i = 1; i <= p.Rows(); ++i) {
        double* row = t.Row(i);
        for (int j = 1; j <= p.Vars(); ++j) row[j] = p.ScaledCoefficient(i, j);
        row[p.Vars() + i] = 1;
        row[g] = zeroBounds ? 0 : p.ScaledBound(i);
    }
    for (int j = 1; j <= p.Vars(); ++j) t(h, j) = -p.ScaledCost(j);
}

FirstForm::FirstForm(const Tableau& t)
    : bounds(size_t(t.Constraints()) + 1, 0.0),
      objective(t.Row(t.ObjectiveRow()), t.Row(t.ObjectiveRow()) + t.BoundColumn() + 1) {
    for (int i = 1; i <= t.Constraints(); ++i) bounds[size_t(i)] = t(i, t.BoundColumn());
}
