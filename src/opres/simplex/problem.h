// The problem the passes work on, scaled by powers of two, and its first bounds and costs.
#pragma once
#include <cmath>
#include <vector>

#include "console/checked.h"
#include "opres/simplex/simplex.h"

// Maximise c'·y subject to A'·y <= b', y >= 0: a "MAX" model as given, a "MIN"
// model as its dual (A' the transposed coefficients, b' its costs, c' its
// bounds). Row i of A' is scaled by 2^R(i) and column j by 2^S(j), so that the
// largest magnitude of each lies in [1, 2); the bounds are scaled by 2^-beta
// and the costs by 2^gamma in the same way. Scaling by powers of two is exact.
class Problem {
public:
    explicit Problem(const LpModel& model);

    bool Maximise() const { return maximise_; }
    int Rows() const { return rows_; }
    int Vars() const { return vars_; }
    double ScaledCoefficient(int i, int j) const {
        return std::ldexp(Coefficient(i, j), rowExp_[size_t(i)] + colExp_[size_t(j)]);
    }
    double ScaledBound(int i) const { return std::ldexp(Bound(i), rowExp_[size_t(i)] - beta_); }
    double ScaledCost(int j) const { return std::ldexp(Cost(j), colExp_[size_t(j)] + gamma_); }
    // A value y'(j) of the scaled problem as y(j), the dual value of scaled row
    // i as the dual of row i, the scaled objective as c'·y (an overflow on the
    // way back is error 6).
    double Primal(int j, double scaled) const { return Double::Fit(std::ldexp(scaled, colExp_[size_t(j)] + beta_)); }
    double Dual(int i, double scaled) const { return Double::Fit(std::ldexp(scaled, rowExp_[size_t(i)] - gamma_)); }
    double Objective(double scaled) const { return Double::Fit(std::ldexp(scaled, beta_ - gamma_)); }

    // The problem in the model's own units.
    double Coefficient(int i, int j) const { return maximise_ ? model_.A(i, j) : model_.A(j, i); }
    double Bound(int i) const { return maximise_ ? model_.b[size_t(i - 1)] : model_.c[size_t(i - 1)]; }
    double Cost(int j) const { return maximise_ ? model_.c[size_t(j - 1)] : model_.b[size_t(j - 1)]; }
    // The texts they were written as (empty where the model has none).
    const std::string& CoefficientText(int i, int j) const {
        return maximise_ ? TextAt(model_.aText, size_t(i - 1) * size_t(vars_) + size_t(j - 1))
                         : TextAt(model_.aText, size_t(j - 1) * size_t(rows_) + size_t(i - 1));
    }
    const std::string& BoundText(int i) const { return TextAt(maximise_ ? model_.bText : model_.cText, size_t(i - 1)); }
    const std::string& CostText(int j) const { return TextAt(maximise_ ? model_.cText : model_.bText, size_t(j - 1)); }

private:
    static const std::string& TextAt(const std::unordered_map<size_t, std::string>& texts, size_t k) {
        static const std::string none;
        const auto at = texts.find(k);
        return at == texts.end() ? none : at->second;
    }
    void ScaleRows();
    void ScaleColumns();
    void ScaleBoundsAndCosts();

    const LpModel& model_;
    bool maximise_;
    int rows_, vars_;
    std::vector<int> rowExp_, colExp_;
    int beta_ = 0, gamma_ = 0;
};

// The bounds and costs the passes start from and come back to: the model's
// own (the bounds 0 when zeroBounds), scaled.
struct FirstForm {
    FirstForm(const Problem& p, bool zeroBounds);
    std::vector<double> bounds;     // bounds[i], i = 1 … rows
    std::vector<double> objective;  // the negated costs, by column (0 for the slacks)
};
