// The values, reduced costs, weights and inverse through the pivots.
#include "opres/simplex/revised.h"

#include <algorithm>
#include <cmath>

#include "console/failure.h"
#include "opres/simplex/threads.h"

namespace {

// A basic variable whose entries in the rows left lie within this of 0
// depends on the others (a basis that needs entries smaller still leaves
// double precision too few digits; the columns of the scaled model have
// largest magnitudes in [1, 2)).
constexpr double kDependentPivot = 1e-12;
// The inverse is made anew after this many pivots, or as many as three in
// four of the variables basic when it was last made, if more: its etas then
// cost the passes about what making it anew costs.
constexpr size_t kLeastUpdates = 64;
// A pivot whose entry from B⁻¹'s row differs from the one from its column by
// more than this share has met rounding that matters: the basis is broken.
constexpr double kPivotMismatch = 1e-6;
// No row's weight falls below this by rounding in its recurrence.
constexpr double kLeastRowWeight = 1e-12;
// Solves through an inverse of at least this many entries are shared among
// threads (two at once in a dual pivot that keeps the edge weights, or up to
// kMostParts parts of the weights worked out anew, one for every
// kSharedSolves entries).
constexpr size_t kSharedSolves = size_t(1) << 16;
constexpr size_t kMostParts = 8;

// The largest magnitude in v, a NaN where there is one.
double LargestMagnitude(const std::vector<double>& v) {
    double largest = 0;
    for (double x : v) {
        if (std::isnan(x)) return x;
        largest = std::max(largest, std::fabs(x));
    }
    return largest;
}

}  // namespace

RevisedForm::RevisedForm(const Columns& columns, Basis& basis, const std::vector<double>& bounds,
                         const std::vector<double>& objective)
    : columns_(columns), basis_(basis), rows_(columns.Rows()), count_(columns.Count()), inverse_(rows_),
      values_(bounds), costs_(objective), bounds_(bounds), devex_(count_) {
    StartWeights();
}

// The largest magnitude of v kept; an infinity is an overflow (error 6), a
// NaN an illegal call (error 5).
void RevisedForm::Grow(const std::vector<double>& v) {
    const double largest = LargestMagnitude(v);
    if (std::isnan(largest)) Fail(kIllegalFunctionCall);
    if (std::isinf(largest)) Fail(kOverflow);
    growth_ = std::max(growth_, largest);
}

std::vector<double> RevisedForm::Column(int e) {
    std::vector<double> column = columns_.Full(e);
    inverse_.Solve(column);
    Grow(column);
    return column;
}

std::vector<double> RevisedForm::Row(int r) {
    std::vector<double>& rho = RowOfInverse(r);
    std::vector<double> row(size_t(count_) + 1, 0.0);
    columns_.AddRowProducts(rho, row);
    const int vars = columns_.Vars();
    for (int i = 1; i <= rows_; ++i) row[size_t(vars + i)] = rho[size_t(i)];
    for (int i = 1; i <= rows_; ++i) row[size_t(basis_.Column(i))] = 0;
    row[size_t(basis_.Column(r))] = 1;
    Grow(row);
    return row;
}

std::vector<double>& RevisedForm::RowOfInverse(int r) {
    if (rhoRow_ == r) return rho_;
    rho_.assign(size_t(rows_) + 1, 0.0);
    rho_[size_t(r)] = 1;
    inverse_.SolveTransposed(rho_);
    rhoRow_ = r;
    return rho_;
}

void RevisedForm::Pivot(int r, int e, const std::vector<double>& column, const std::vector<double>& row) {
    const double pivot = column[size_t(r)];
    if (!(std::fabs(pivot - row[size_t(e)]) <= kPivotMismatch * std::fabs(pivot))) {
        broken_ = true;
        return;
    }
    const double theta = values_[size_t(r)] / pivot;
    for (int i = 1; i <= rows_; ++i) values_[size_t(i)] -= theta * column[size_t(i)];
    values_[size_t(r)] = theta;
    objective_ -= costs_[size_t(e)] * theta;
    const double f = costs_[size_t(e)] / row[size_t(e)];
    for (int j = 1; j <= count_; ++j)
        if (row[size_t(j)] != 0) costs_[size_t(j)] -= f * row[size_t(j)];
    costs_[size_t(e)] = 0;
    Grow(values_);
    UpdateWeights(r, e, column, row);
    inverse_.Append(r, column);
    rhoRow_ = 0;
    basis_.Enter(r, e);
    if (devexStale_) devex_.Reset(basis_);
    devexStale_ = false;
    if (inverse_.Etas() - freshEtas_ >= std::max(kLeastUpdates, freshEtas_ * 3 / 4)) Refactor();
}

// The weights that the passes at hand price by, and the edge weights where
// they are kept through dual passes, by their recurrences (UpdateEdgeWeights,
// UpdateRowWeights; two at once where the inverse is long); in primal
// passes without edge weights, the devex weights. A framework of these that
// has grown stale starts anew after the pivot.
void RevisedForm::UpdateWeights(int r, int e, const std::vector<double>& column, const std::vector<double>& row) {
    const bool edges = edgesKept_ && (primal_ || keepEdges_), rows = !primal_;
    if (!edges) edgesKept_ = false;
    if (primal_) rowWeightsStale_ = true;
    if (primal_ && !edges && devex_.Update(r, e, column, row, basis_)) devexStale_ = true;
    if (rows) RowOfInverse(r);
    const bool both = edges && rows && inverse_.Entries() >= kSharedSolves;
    ShareParts(both ? 2 : 1, [&](size_t k) {
        if (rows && k == 0) UpdateRowWeights(r, column);
        if (edges && (k == 1 || !both)) UpdateEdgeWeights(r, e, column, row);
    });
}

// The squared lengths of the edges (1 + |B⁻¹·a(j)|² for column j) by their
// recurrence, through the entering column times B⁻¹ and its products with
// the columns; the entering column's own length is taken anew.
void RevisedForm::UpdateEdgeWeights(int r, int e, const std::vector<double>& column, const std::vector<double>& row) {
    const double pivot = column[size_t(r)];
    double enteringWeight = 1;
    for (int i = 1; i <= rows_; ++i) enteringWeight += column[size_t(i)] * column[size_t(i)];
    std::vector<double> through = column, products(size_t(count_) + 1, 0.0);
    inverse_.SolveTransposed(through);
    columns_.AddRowProducts(through, products);
    const int vars = columns_.Vars();
    for (int i = 1; i <= rows_; ++i) products[size_t(vars + i)] = through[size_t(i)];
    for (int j = 1; j <= count_; ++j) {
        const double ratio = row[size_t(j)] / pivot;
        if (ratio == 0 || j == e) continue;
        const double w = columnWeights_[size_t(j)] + ratio * (ratio * enteringWeight - 2 * products[size_t(j)]);
        columnWeights_[size_t(j)] = std::max(w, 1 + ratio * ratio);
    }
    columnWeights_[size_t(basis_.Column(r))] = std::max(enteringWeight / (pivot * pivot), 1.0);
}

// The squared lengths of the rows of B⁻¹ (the dual steepest edge) by their
// recurrence, through B⁻¹ times the pivot row of B⁻¹ (rho_, row r); the
// pivot row's own length is taken anew.
void RevisedForm::UpdateRowWeights(int r, const std::vector<double>& column) {
    const double pivot = column[size_t(r)];
    std::vector<double> tau = rho_;
    inverse_.Solve(tau);
    double leavingWeight = 0;
    for (int k = 1; k <= rows_; ++k) leavingWeight += rho_[size_t(k)] * rho_[size_t(k)];
    for (int i = 1; i <= rows_; ++i) {
        const double ratio = column[size_t(i)] / pivot;
        if (ratio == 0 || i == r) continue;
        const double w = rowWeights_[size_t(i)] + ratio * (ratio * leavingWeight - 2 * tau[size_t(i)]);
        rowWeights_[size_t(i)] = std::max(w, kLeastRowWeight);
    }
    rowWeights_[size_t(r)] = std::max(leavingWeight / (pivot * pivot), kLeastRowWeight);
}

void RevisedForm::StartPrimal() {
    primal_ = true;
    if (!edgesKept_) devex_.Reset(basis_);
}

void RevisedForm::StartDual(bool keepEdges) {
    primal_ = false;
    keepEdges_ = keepEdges;
    if (rowWeightsStale_) ExactRowWeights();
    rowWeightsStale_ = false;
}

// The weights worked out from the inverse: each column and each row of B⁻¹
// in turn, in parts among threads.
void RevisedForm::ExactWeights() {
    const std::vector<char> basic = basis_.Marks();
    const size_t parts = std::clamp<size_t>(inverse_.Entries() / kSharedSolves, 1, kMostParts);
    ShareParts(parts, [&](size_t k) {
        for (int j = 1 + int(k); j <= count_; j += int(parts)) {
            if (basic[size_t(j)]) continue;
            std::vector<double> column = columns_.Full(j);
            inverse_.Solve(column);
            double w = 1;
            for (int i = 1; i <= rows_; ++i) w += column[size_t(i)] * column[size_t(i)];
            columnWeights_[size_t(j)] = w;
        }
    });
    edgesKept_ = true;
    ExactRowWeights();
    rowWeightsStale_ = false;
}

// The squared lengths of the rows of B⁻¹, each worked out from the inverse,
// in parts among threads.
void RevisedForm::ExactRowWeights() {
    const size_t parts = std::clamp<size_t>(inverse_.Entries() / kSharedSolves, 1, kMostParts);
    ShareParts(parts, [&](size_t k) {
        for (int i = 1 + int(k); i <= rows_; i += int(parts)) {
            std::vector<double> u(size_t(rows_) + 1, 0.0);
            u[size_t(i)] = 1;
            inverse_.SolveTransposed(u);
            double w = 0;
            for (int l = 1; l <= rows_; ++l) w += u[size_t(l)] * u[size_t(l)];
            rowWeights_[size_t(i)] = w;
        }
    });
}

// The weights of the slack basis, where they are exact: 1 plus the squares
// of each column, and 1 for each row of B⁻¹ = I.

void RevisedForm::StartWeights() {
    columnWeights_.assign(size_t(count_) + 1, 2.0);
    rowWeights_.assign(size_t(rows_) + 1, 1.0);
    for (int j = 1; j <= columns_.Vars(); ++j) {
        double squares = 1;
        columns_.ForEach(j, [&](int, double a) { squares += a * a; });
        columnWeights_[size_t(j)] = squares;
    }
}

void RevisedForm::ValuesFrom(const std::vector<double>& bounds) {
    bounds_ = bounds;
    values_ = bounds;
    inverse_.Solve(values_);
    Grow(values_);
}

void RevisedForm::Raise(const std::vector<double>& amounts) {
    for (int i = 1; i <= rows_; ++i) {
        const double amount = amounts[size_t(i)];
        if (amount == 0) continue;
        values_[size_t(i)] += amount;
        columns_.ForEach(basis_.Column(i), [&](int k, double a) { bounds_[size_t(k)] += a * amount; });
    }
}

void RevisedForm::CostsFrom(const std::vector<double>& objective) {
    std::vector<double> y(size_t(rows_) + 1, 0.0);
    for (int i = 1; i <= rows_; ++i) y[size_t(i)] = -objective[size_t(basis_.Column(i))];
    long double z = 0;
    for (int i = 1; i <= rows_; ++i) z += (long double)(y[size_t(i)]) * values_[size_t(i)];
    objective_ = double(z);
    inverse_.SolveTransposed(y);
    const std::vector<char> basic = basis_.Marks();
    for (int j = 1; j <= count_; ++j) costs_[size_t(j)] = basic[size_t(j)] ? 0 : objective[size_t(j)] + columns_.Dot(y, j);
}

bool RevisedForm::MakeInverse(const std::vector<int>& wanted, const PassWatch& watch, long long passes) {
    const int vars = columns_.Vars();
    std::vector<int> columns(size_t(rows_) + 1, 0);
    std::vector<char> taken(size_t(rows_) + 1, 0);
    for (int i = 1; i <= rows_; ++i) columns[size_t(i)] = vars + i;
    for (int j : wanted)
        if (j > vars) taken[size_t(j - vars)] = 1;
    // a dense model's kernel entries in the slacks' rows are dense: its etas
    // are kept whole
    inverse_.Clear(columns_.Dense() ? std::vector<char>() : taken);
    rhoRow_ = 0;
    for (int j : wanted) {
        if (j > vars) continue;
        const std::vector<double> alpha = Column(j);
        int r = 0;
        for (int i = 1; i <= rows_; ++i)
            if (!taken[size_t(i)] && (r == 0 || std::fabs(alpha[size_t(i)]) > std::fabs(alpha[size_t(r)]))) r = i;
        if (r == 0 || !(std::fabs(alpha[size_t(r)]) > kDependentPivot)) continue;
        if (watch && !watch(passes)) return false;
        inverse_.AppendKernel(r, alpha, columns_.Full(j));
        columns[size_t(r)] = j;
        taken[size_t(r)] = 1;
    }
    freshEtas_ = inverse_.Etas();
    // the values and row weights go with their variables to their new rows
    std::vector<int> rowOf(size_t(count_) + 1, 0);
    for (int i = 1; i <= rows_; ++i) rowOf[size_t(basis_.Column(i))] = i;
    std::vector<double> values(size_t(rows_) + 1, 0.0), weights(size_t(rows_) + 1, 1.0);
    for (int i = 1; i <= rows_; ++i) {
        const int from = rowOf[size_t(columns[size_t(i)])];
        if (from == 0) continue;
        values[size_t(i)] = values_[size_t(from)];
        weights[size_t(i)] = rowWeights_[size_t(from)];
    }
    values_.swap(values);
    rowWeights_.swap(weights);
    basis_.Arrange(columns);
    return true;
}

// The inverse made anew for the basis at hand, and the values anew from the
// bounds kept; a basic variable that it leaves out (its column depends on the
// others, by rounding) breaks the basis.
void RevisedForm::Refactor() {
    const std::vector<int> wanted(basis_.Columns().begin() + 1, basis_.Columns().end());
    MakeInverse(wanted, {}, 0);
    RecomputeValues();
    const std::vector<char> basic = basis_.Marks();
    for (int j : wanted)
        if (!basic[size_t(j)]) broken_ = true;
}
