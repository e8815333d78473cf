// Iterative refinement of the basic values, the duals, a column and a row of
// the tableau against the model's own columns, with bounds on their errors.
#include "opres/simplex/refine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr int kRefinements = 2;

}  // namespace

Refinement::Refinement(Tableau& t, const Problem& p, Basis& basis, const FirstForm& first)
    : t_(t), p_(p), basis_(basis), first_(first), rows_(p.Rows()), vars_(p.Vars()), h_(t.ObjectiveRow()),
      g_(t.BoundColumn()) {}

// The cost of the variable basic in row i.
double Refinement::BasicCost(int i) const { return -first_.objective[size_t(basis_.Column(i))]; }

// out(k) = sum over i of weight(i)·|column of basic i|(k), or with the
// magnitudes; as B·w or |B|·|w|.
template <class Number>
std::vector<Number> Refinement::BasisTimes(const std::vector<double>& w, bool magnitudes) const {
    std::vector<Number> out(size_t(rows_) + 1, 0);
    for (int i = 1; i <= rows_; ++i) {
        const double wi = magnitudes ? std::fabs(w[size_t(i)]) : w[size_t(i)];
        if (wi == 0) continue;
        const int j = basis_.Column(i);
        if (j > vars_) {
            out[size_t(j - vars_)] += wi;
            continue;
        }
        for (int k = 1; k <= rows_; ++k) {
            const double a = p_.ScaledCoefficient(k, j);
            out[size_t(k)] += Number(magnitudes ? std::fabs(a) : a) * wi;
        }
    }
    return out;
}

// out(i) = sum over k of B⁻¹(i, k)·v(k), or with |B⁻¹|.
template <class Number>
std::vector<double> Refinement::InverseTimes(const std::vector<Number>& v, bool magnitudes) const {
    std::vector<double> out(size_t(rows_) + 1, 0.0);
    for (int i = 1; i <= rows_; ++i) {
        const double* inverse = t_.Row(i) + vars_;
        double sum = 0;
        for (int k = 1; k <= rows_; ++k) sum += (magnitudes ? std::fabs(inverse[k]) : inverse[k]) * double(v[size_t(k)]);
        out[size_t(i)] = sum;
    }
    return out;
}

// out(k) = sum over i of u(i)·B⁻¹(i, k), or with |B⁻¹|.
std::vector<double> Refinement::TimesInverse(const std::vector<double>& u, bool magnitudes) const {
    std::vector<double> out(size_t(rows_) + 1, 0.0);
    for (int i = 1; i <= rows_; ++i) {
        if (u[size_t(i)] == 0) continue;
        const double* inverse = t_.Row(i) + vars_;
        for (int k = 1; k <= rows_; ++k)
            out[size_t(k)] += (magnitudes ? std::fabs(inverse[k]) : inverse[k]) * u[size_t(i)];
    }
    return out;
}

// y·(column j) and |y|·|column j|, for y indexed by rows.
std::pair<long double, double> Refinement::DotColumn(const std::vector<double>& y, int j) const {
    if (j > vars_) return {y[size_t(j - vars_)], std::fabs(y[size_t(j - vars_)])};
    long double sum = 0;
    double magnitude = 0;
    for (int k = 1; k <= rows_; ++k) {
        const double a = p_.ScaledCoefficient(k, j);
        sum += (long double)(a) * y[size_t(k)];
        magnitude += std::fabs(a * y[size_t(k)]);
    }
    return {sum, magnitude};
}

// z refined towards B·z = rhs (B⁻¹·rhs at first when z is empty), and the
// error bound |B⁻¹|·(|B|·|z| + |rhs|) of each entry.
std::vector<double> Refinement::RefineRight(const std::vector<double>& rhs, std::vector<double>& z) const {
    if (z.empty()) z = InverseTimes(rhs, false);
    for (int step = 0; step < kRefinements; ++step) {
        std::vector<long double> residual = BasisTimes<long double>(z, false);
        for (int k = 1; k <= rows_; ++k) residual[size_t(k)] = rhs[size_t(k)] - residual[size_t(k)];
        const std::vector<double> change = InverseTimes(residual, false);
        for (int i = 1; i <= rows_; ++i) z[size_t(i)] += change[size_t(i)];
    }
    std::vector<double> sizes = BasisTimes<double>(z, true);
    for (int k = 1; k <= rows_; ++k) sizes[size_t(k)] += std::fabs(rhs[size_t(k)]);
    return InverseTimes(sizes, true);
}

// u refined towards u·B = rhs (rhs·B⁻¹ at first when u is empty), and
// |u| plus the error bound (|rhs| + |u|·|B|)·|B⁻¹| of each entry: how far
// u may reach.
std::vector<double> Refinement::RefineLeft(const std::vector<double>& rhs, std::vector<double>& u) const {
    if (u.empty()) u = TimesInverse(rhs, false);
    for (int step = 0; step < kRefinements; ++step) {
        std::vector<double> residual(size_t(rows_) + 1, 0.0);
        for (int i = 1; i <= rows_; ++i)
            residual[size_t(i)] = double(rhs[size_t(i)] - DotColumn(u, basis_.Column(i)).first);
        const std::vector<double> change = TimesInverse(residual, false);
        for (int k = 1; k <= rows_; ++k) u[size_t(k)] += change[size_t(k)];
    }
    std::vector<double> sizes(size_t(rows_) + 1, 0.0);
    for (int i = 1; i <= rows_; ++i)
        sizes[size_t(i)] = std::fabs(rhs[size_t(i)]) + DotColumn(u, basis_.Column(i)).second;
    std::vector<double> reach = TimesInverse(sizes, true);
    for (int k = 1; k <= rows_; ++k) reach[size_t(k)] += std::fabs(u[size_t(k)]);
    return reach;
}

void Refinement::RefreshValues() {
    std::vector<double> x;
    const std::vector<double> error = RefineRight(first_.bounds, x);
    valueErrors_.assign(size_t(rows_) + 1, 0.0);
    long double z = 0;
    for (int i = 1; i <= rows_; ++i) {
        t_(i, g_) = x[size_t(i)];
        basis_.SetRowTolerance(i, kFeasibilityTolerance * std::min(1.0, error[size_t(i)]));
        valueErrors_[size_t(i)] = DBL_EPSILON * error[size_t(i)];
        z += (long double)(BasicCost(i)) * x[size_t(i)];
    }
    t_(h_, g_) = double(z);
}

std::vector<double> Refinement::RefineColumn(int e) {
    std::vector<double> column(size_t(rows_) + 1, 0.0), z(size_t(rows_) + 1, 0.0);
    for (int k = 1; k <= rows_; ++k) column[size_t(k)] = p_.Entry(k, e), z[size_t(k)] = t_(k, e);
    const std::vector<double> error = RefineRight(column, z);
    std::vector<double> floors(size_t(rows_) + 1, 0.0);
    for (int i = 1; i <= rows_; ++i) {
        t_(i, e) = z[size_t(i)];
        floors[size_t(i)] = kPivotTolerance * std::min(1.0, error[size_t(i)]);
    }
    return floors;
}

std::vector<double> Refinement::RefineRow(int r) {
    std::vector<double> unit(size_t(rows_) + 1, 0.0);
    unit[size_t(r)] = 1;
    std::vector<double> u(t_.Row(r) + vars_, t_.Row(r) + vars_ + rows_ + 1);
    u[0] = 0;
    const std::vector<double> reach = RefineLeft(unit, u);
    std::vector<double> floors(size_t(g_) + 1, 0.0);
    double* row = t_.Row(r);
    for (int j = 1; j < g_; ++j) {
        row[j] = double(DotColumn(u, j).first);
        floors[size_t(j)] = kPivotTolerance * std::min(1.0, DotColumn(reach, j).second);
    }
    for (int i = 1; i <= rows_; ++i) row[basis_.Column(i)] = i == r ? 1 : 0;
    return floors;
}

void Refinement::RefreshCosts() {
    std::vector<double> costs(size_t(rows_) + 1, 0.0), y;
    for (int i = 1; i <= rows_; ++i) costs[size_t(i)] = BasicCost(i);
    const std::vector<double> reach = RefineLeft(costs, y);
    const std::vector<char> basic = basis_.Marks();
    double* objective = t_.Row(h_);
    for (int j = 1; j < g_; ++j) {
        if (basic[size_t(j)]) {
            objective[j] = 0;
            continue;
        }
        const double cost = -first_.objective[size_t(j)];
        objective[j] = double(DotColumn(y, j).first - cost);
        const double error = std::fabs(cost) + DotColumn(reach, j).second;
        basis_.SetCostTolerance(j, kCostTolerance * std::min(1.0, error));
    }
}
