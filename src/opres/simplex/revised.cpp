// The values, reduced costs, weights and inverse through the pivots.
#include "opres/simplex/revised.h"

#include <algorithm>
#include <cmath>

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
// more than this share has met rounding that matters.
constexpr double kPivotMismatch = 1e-6;

double LargestMagnitude(const std::vector<double>& v) {
    double largest = 0;
    for (double x : v) largest = std::max(largest, std::fabs(x));
    return largest;
}

}  // namespace

RevisedForm::RevisedForm(const Columns& columns, Basis& basis, const std::vector<double>& bounds,
                         const std::vector<double>& objective)
    : columns_(columns), basis_(basis), rows_(columns.Rows()), count_(columns.Count()), inverse_(rows_),
      values_(bounds), costs_(objective) {
    StartWeights();
}

void RevisedForm::Grow(const std::vector<double>& v) { growth_ = std::max(growth_, LargestMagnitude(v)); }

std::vector<double> RevisedForm::Column(int e) {
    std::vector<double> column = columns_.Full(e);
    inverse_.Solve(column);
    Grow(column);
    return column;
}

std::vector<double> RevisedForm::Row(int r) {
    std::vector<double> rho(size_t(rows_) + 1, 0.0);
    rho[size_t(r)] = 1;
    inverse_.SolveTransposed(rho);
    const std::vector<char> basic = basis_.Marks();
    std::vector<double> row(size_t(count_) + 1, 0.0);
    const int vars = columns_.Vars();
    for (int j = 1; j <= count_; ++j)
        if (!basic[size_t(j)]) row[size_t(j)] = j > vars ? rho[size_t(j - vars)] : columns_.Dot(rho, j);
    row[size_t(basis_.Column(r))] = 1;
    Grow(row);
    return row;
}

void RevisedForm::Pivot(int r, int e, const std::vector<double>& column, const std::vector<double>& row) {
    const double pivot = column[size_t(r)];
    if (!(std::fabs(pivot - row[size_t(e)]) <= kPivotMismatch * std::fabs(pivot))) broken_ = true;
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
    basis_.Enter(r, e);
    if (inverse_.Etas() - freshEtas_ >= std::max(kLeastUpdates, freshEtas_ * 3 / 4)) Refactor();
}

// Devex: the weight of each column and row grows to that of the pivot's as
// the pivot's multiples reach it; the leaving one's from the entering one's.
void RevisedForm::UpdateWeights(int r, int e, const std::vector<double>& column, const std::vector<double>& row) {
    const double pivot = column[size_t(r)];
    const double enteringWeight = columnWeights_[size_t(e)];
    for (int j = 1; j <= count_; ++j) {
        const double ratio = row[size_t(j)] / pivot;
        if (ratio != 0) columnWeights_[size_t(j)] = std::max(columnWeights_[size_t(j)], ratio * ratio * enteringWeight);
    }
    columnWeights_[size_t(basis_.Column(r))] = std::max(enteringWeight / (pivot * pivot), 1.0);
    const double leavingWeight = rowWeights_[size_t(r)];
    for (int i = 1; i <= rows_; ++i) {
        const double ratio = column[size_t(i)] / pivot;
        if (ratio != 0) rowWeights_[size_t(i)] = std::max(rowWeights_[size_t(i)], ratio * ratio * leavingWeight);
    }
    rowWeights_[size_t(r)] = std::max(leavingWeight / (pivot * pivot), 1.0);
}

// The weights of the slack basis, where they are exact: 1 plus the squares
// of each column, and of each row's entries (its slack's 1 among them).
void RevisedForm::StartWeights() {
    columnWeights_.assign(size_t(count_) + 1, 2.0);
    rowWeights_.assign(size_t(rows_) + 1, 1.0);
    for (int j = 1; j <= columns_.Vars(); ++j) {
        double squares = 1;
        columns_.ForEach(j, [&](int k, double a) {
            squares += a * a;
            rowWeights_[size_t(k)] += a * a;
        });
        columnWeights_[size_t(j)] = squares;
    }
}

void RevisedForm::ValuesFrom(const std::vector<double>& bounds) {
    values_ = bounds;
    inverse_.Solve(values_);
    Grow(values_);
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
    inverse_.Clear();
    std::vector<int> columns(size_t(rows_) + 1, 0);
    std::vector<char> taken(size_t(rows_) + 1, 0);
    for (int i = 1; i <= rows_; ++i) columns[size_t(i)] = vars + i;
    for (int j : wanted)
        if (j > vars) taken[size_t(j - vars)] = 1;
    for (int j : wanted) {
        if (j > vars) continue;
        const std::vector<double> alpha = Column(j);
        int r = 0;
        for (int i = 1; i <= rows_; ++i)
            if (!taken[size_t(i)] && (r == 0 || std::fabs(alpha[size_t(i)]) > std::fabs(alpha[size_t(r)]))) r = i;
        if (r == 0 || !(std::fabs(alpha[size_t(r)]) > kDependentPivot)) continue;
        if (watch && !watch(passes)) return false;
        inverse_.Append(r, alpha);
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

// The inverse made anew for the basis at hand; a basic variable that it
// leaves out (its column depends on the others, by rounding) breaks the basis.
void RevisedForm::Refactor() {
    const std::vector<int> wanted(basis_.Columns().begin() + 1, basis_.Columns().end());
    MakeInverse(wanted, {}, 0);
    const std::vector<char> basic = basis_.Marks();
    for (int j : wanted)
        if (!basic[size_t(j)]) broken_ = true;
}
