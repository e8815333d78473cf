// The scaling of the problem by powers of two, and its first bounds and costs.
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

FirstForm::FirstForm(const Problem& p, bool zeroBounds)
    : bounds(size_t(p.Rows()) + 1, 0.0), objective(size_t(p.Vars() + p.Rows()) + 1, 0.0) {
    for (int i = 1; !zeroBounds && i <= p.Rows(); ++i) bounds[size_t(i)] = p.ScaledBound(i);
    for (int j = 1; j <= p.Vars(); ++j) objective[size_t(j)] = -p.ScaledCost(j);
}
