// Iterative refinement of the basic values, the duals, a column and a row of
// B⁻¹·[A I] against the model's own columns, with bounds on their errors.
#include "opres/simplex/refine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Each step costs one product with the basis columns and one solve through the inverse.
constexpr int kRefinements = 2;

}  // namespace

// The form, basis and model are held by reference and must outlive this object. The value errors
// stay empty until RefreshValues has run, so ValueError may be asked only after it.
Refinement::Refinement(RevisedForm& form, Basis& basis, const FirstForm& first)
    : form_(form), columns_(form.ProblemColumns()), basis_(basis), first_(first), rows_(form.Rows()) {}

// The cost of the variable basic in row i.
double Refinement::BasicCost(int i) const { return -first_.objective[size_t(basis_.Column(i))]; }

// out(k) = sum over i of weight(i)·|column of basic i|(k), or with the
// magnitudes; as B·w or |B|·|w|.
template <class Number>
std::vector<Number> Refinement::BasisTimes(const std::vector<double>& w, bool magnitudes) const {
    // The sum runs over basis rows i, but the result is indexed by model rows k. RefineRight takes
    // it in long double for residuals and in double for sizes, where a few digits are enough.
    std::vector<Number> out(size_t(rows_) + 1, 0);
    for (int i = 1; i <= rows_; ++i) {
        const double wi = magnitudes ? std::fabs(w[size_t(i)]) : w[size_t(i)];
        if (wi == 0) continue;
        columns_.ForEach(basis_.Column(i), [&](int k, double a) {
            out[size_t(k)] += Number(magnitudes ? std::fabs(a) : a) * wi;
        });
    }
    return out;
}

// The argument is a copy that the solve overwrites, so the caller's vector is left as it was.
std::vector<double> Refinement::InverseTimes(std::vector<double> v) const {
    form_.Inverse().Solve(v);
    return v;
}

std::vector<double> Refinement::TimesInverse(std::vector<double> u) const {
    form_.Inverse().SolveTransposed(u);
    return u;
}

// Column k of B⁻¹.
std::vector<double> Refinement::InverseColumn(int k) const {
    std::vector<double> unit(size_t(rows_) + 1, 0.0);
    unit[size_t(k)] = 1;
    return InverseTimes(unit);
}

// For each row of the model the basis row whose basic variable is its slack,
// or 0: column k of B⁻¹ is then the unit vector of that row.
std::vector<int> Refinement::SlackRows() const {
    std::vector<int> slackRow(size_t(rows_) + 1, 0);
    const int vars = columns_.Vars();
    for (int i = 1; i <= rows_; ++i)
        if (basis_.Column(i) > vars) slackRow[size_t(basis_.Column(i) - vars)] = i;
    return slackRow;
}

// |B⁻¹|·|v|.
std::vector<double> Refinement::MagnitudesTimes(const std::vector<double>& v) const {
    // Summing magnitudes needs the entries of the inverse themselves, at one solve for each column
    // that is not a basic slack's. The slack map saves the other solves.
    const std::vector<int> slackRow = SlackRows();
    std::vector<double> out(size_t(rows_) + 1, 0.0);
    for (int k = 1; k <= rows_; ++k) {
        const double vk = std::fabs(v[size_t(k)]);
        if (slackRow[size_t(k)] != 0) {
            out[size_t(slackRow[size_t(k)])] += vk;
        } else if (vk != 0) {
            const std::vector<double> column = InverseColumn(k);
            for (int i = 1; i <= rows_; ++i) out[size_t(i)] += std::fabs(column[size_t(i)]) * vk;
        }
    }
    return out;
}

// |u|·|B⁻¹|.
std::vector<double> Refinement::TimesMagnitudes(const std::vector<double>& u) const {
    const std::vector<int> slackRow = SlackRows();
    std::vector<double> out(size_t(rows_) + 1, 0.0);
    for (int k = 1; k <= rows_; ++k) {
        if (slackRow[size_t(k)] != 0) {
            // This column of the inverse has a single 1, in the slack's basis row, so the sum
            // shrinks to one term.
            out[size_t(k)] = std::fabs(u[size_t(slackRow[size_t(k)])]);
            continue;
        }
        const std::vector<double> column = InverseColumn(k);
        double sum = 0;
        for (int i = 1; i <= rows_; ++i) sum += std::fabs(column[size_t(i)] * u[size_t(i)]);
        out[size_t(k)] = sum;
    }
    return out;
}

// z refined towards B·z = rhs (B⁻¹·rhs at first when z is empty), and the
// error bound |B⁻¹|·(|B|·|z| + |rhs|) of each entry.
std::vector<double> Refinement::RefineRight(const std::vector<double>& rhs, std::vector<double>& z) const {
    // A caller's own z is kept as the starting point, which is how RefineColumn improves a column
    // it is handed.
    if (z.empty()) z = InverseTimes(rhs);
    for (int step = 0; step < kRefinements; ++step) {
        const std::vector<long double> product = BasisTimes<long double>(z, false);
        std::vector<double> residual(size_t(rows_) + 1, 0.0);
        // The two terms nearly cancel, so the difference is taken in long double and rounded to
        // double only afterwards; rounding the product first would lose the digits the correction
        // is made of.
        for (int k = 1; k <= rows_; ++k) residual[size_t(k)] = double(rhs[size_t(k)] - product[size_t(k)]);
        const std::vector<double> change = InverseTimes(residual);
        for (int i = 1; i <= rows_; ++i) z[size_t(i)] += change[size_t(i)];
    }
    std::vector<double> sizes = BasisTimes<double>(z, true);
    for (int k = 1; k <= rows_; ++k) sizes[size_t(k)] += std::fabs(rhs[size_t(k)]);
    // The bound is in plain sizes, with no unit of rounding in it; callers scale it by a tolerance
    // or by DBL_EPSILON.
    return MagnitudesTimes(sizes);
}

// u refined towards u·B = rhs (rhs·B⁻¹ at first when u is empty), and
// |u| plus the error bound (|rhs| + |u|·|B|)·|B⁻¹| of each entry: how far
// u may reach.
std::vector<double> Refinement::RefineLeft(const std::vector<double>& rhs, std::vector<double>& u) const {
    if (u.empty()) u = TimesInverse(rhs);
    for (int step = 0; step < kRefinements; ++step) {
        std::vector<double> residual(size_t(rows_) + 1, 0.0);
        for (int i = 1; i <= rows_; ++i)
            residual[size_t(i)] = double(rhs[size_t(i)] - columns_.DotWithSize(u, basis_.Column(i)).first);
        const std::vector<double> change = TimesInverse(residual);
        for (int k = 1; k <= rows_; ++k) u[size_t(k)] += change[size_t(k)];
    }
    std::vector<double> sizes(size_t(rows_) + 1, 0.0);
    for (int i = 1; i <= rows_; ++i)
        sizes[size_t(i)] = std::fabs(rhs[size_t(i)]) + columns_.DotWithSize(u, basis_.Column(i)).second;
    std::vector<double> reach = TimesMagnitudes(sizes);
    // Adding the size of u itself lets callers bound a product of u with a column, covering both
    // the error in u and the size of the product's terms.
    for (int k = 1; k <= rows_; ++k) reach[size_t(k)] += std::fabs(u[size_t(k)]);
    return reach;
}

// x starts empty, so the values come from a fresh solve on the model's bounds and owe nothing to
// those the form held.
void Refinement::RefreshValues() {
    std::vector<double> x;
    const std::vector<double> error = RefineRight(first_.bounds, x);
    valueErrors_.assign(size_t(rows_) + 1, 0.0);
    long double z = 0;
    form_.KeepBounds(first_.bounds);
    std::vector<double>& values = form_.Values();
    for (int i = 1; i <= rows_; ++i) {
        values[size_t(i)] = x[size_t(i)];
        // A bound of 0.01 gives a hundredth of the usual tolerance, while one of 500 leaves it
        // whole: the tolerance is tightened for small rows and never loosened.
        basis_.SetRowTolerance(i, kFeasibilityTolerance * std::min(1.0, error[size_t(i)]));
        valueErrors_[size_t(i)] = DBL_EPSILON * error[size_t(i)];
        z += (long double)(BasicCost(i)) * x[size_t(i)];
    }
    form_.Objective() = double(z);
}

// The column is refined in place, and the floors returned are indexed by basis row, as
// RatioCandidates expects them.
std::vector<double> Refinement::RefineColumn(int e, std::vector<double>& column) const {
    const std::vector<double> error = RefineRight(columns_.Full(e), column);
    std::vector<double> floors(size_t(rows_) + 1, 0.0);
    for (int i = 1; i <= rows_; ++i) floors[size_t(i)] = kPivotTolerance * std::min(1.0, error[size_t(i)]);
    return floors;
}

// Row r of the inverse is the u that solves u·B = unit vector r; its products with the columns
// then give the row. What the caller had in it is overwritten.
std::vector<double> Refinement::RefineRow(int r, std::vector<double>& row) const {
    std::vector<double> unit(size_t(rows_) + 1, 0.0);
    unit[size_t(r)] = 1;
    std::vector<double> u;
    const std::vector<double> reach = RefineLeft(unit, u);
    const int count = form_.Count();
    row.assign(size_t(count) + 1, 0.0);
    std::vector<double> floors(size_t(count) + 1, 0.0);
    for (int j = 1; j <= count; ++j) {
        row[size_t(j)] = double(columns_.DotWithSize(u, j).first);
        // The size is taken with reach, not with u, so that an entry whose terms are small but
        // whose u is uncertain still gets a higher floor.
        floors[size_t(j)] = kPivotTolerance * std::min(1.0, columns_.DotWithSize(reach, j).second);
    }
    // The inverse times its own basis is the identity, so these entries are known exactly. Setting
    // them removes rounding that could otherwise pass for a pivot in a basic column.
    for (int i = 1; i <= rows_; ++i) row[size_t(basis_.Column(i))] = i == r ? 1 : 0;
    return floors;
}

// The duals y solve y·B = basic costs, and each nonbasic reduced cost follows as y times its
// column less its own cost.
void Refinement::RefreshCosts() {
    std::vector<double> costs(size_t(rows_) + 1, 0.0), y;
    for (int i = 1; i <= rows_; ++i) costs[size_t(i)] = BasicCost(i);
    const std::vector<double> reach = RefineLeft(costs, y);
    const std::vector<char> basic = basis_.Marks();
    std::vector<double>& reduced = form_.Costs();
    for (int j = 1; j <= form_.Count(); ++j) {
        // A basic column's reduced cost is 0 by definition; its cost tolerance is left as it was.
        if (basic[size_t(j)]) {
            reduced[size_t(j)] = 0;
            continue;
        }
        // The objective is held with its sign turned: an entry of 3 means cost -3, and with y
        // times the column at 5 the reduced cost is 8, the same sum that RevisedForm::CostsFrom
        // forms.
        const double cost = -first_.objective[size_t(j)];
        reduced[size_t(j)] = double(columns_.DotWithSize(y, j).first - cost);
        const double error = std::fabs(cost) + columns_.DotWithSize(reach, j).second;
        basis_.SetCostTolerance(j, kCostTolerance * std::min(1.0, error));
    }
}
