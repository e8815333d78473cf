// The problem the passes work on, scaled by powers of two, and its first bounds and costs.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console/checked.h"
#include "opres/simplex/simplex.h"

// x·2^e as std::ldexp gives it (rounded once): one product with the power of
// two where that is a normal double.
inline double TimesPowerOfTwo(double x, int e) {
    if (e < -1022 || e > 1023) return std::ldexp(x, e);
    return x * std::bit_cast<double>(uint64_t(e + 1023) << 52);
}

// Maximise c'·y subject to A'·y <= b', y >= 0, in one of two forms of the
// model. A "MAX" model as given, or as its dual (A' the transposed
// coefficients negated, b' its costs negated, c' its bounds negated); a
// "MIN" model as its dual (A' the transposed coefficients, b' its costs, c'
// its bounds), or as given (every number negated). The dual form is taken
// for a "MAX" model, and the given one for a "MIN" model, where that form's
// slack basis has no cost to raise (the dual passes start from it without
// shifted costs) and the other form's has; and only where it has no more
// rows than the other form, so that the memory a model's counts ask for
// holds either way.
// Row i of A' is scaled by 2^R(i) and column j by 2^S(j), so that the
// largest magnitude of each lies in [1, 2); the bounds are scaled by 2^-beta
// and the costs by 2^gamma in the same way. Scaling by powers of two is exact.
class Problem {
public:
    explicit Problem(const LpModel& model);

    // Whether the model's variables are the duals of the rows (A' holds the
    // model's coefficients transposed), and whether c'·y is the model's
    // objective negated.
    bool ThroughDual() const { return dual_; }
    bool Negated() const { return negated_; }
    // The coefficients not 0.
    size_t Nonzeros() const { return nonzeros_; }
    // Whether the model has the feasible point 0 (every bound of a "MAX"
    // model >= 0, of a "MIN" model <= 0).
    bool FeasibleAtZero() const { return feasibleAtZero_; }
    int Rows() const { return rows_; }
    int Vars() const { return vars_; }
    double ScaledCoefficient(int i, int j) const {
        return TimesPowerOfTwo(Coefficient(i, j), rowExp_[size_t(i)] + colExp_[size_t(j)]);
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
    double Coefficient(int i, int j) const { return Signed(dual_ ? model_.A(j, i) : model_.A(i, j)); }
    double Bound(int i) const { return Signed((dual_ ? model_.c : model_.b)[size_t(i - 1)]); }
    double Cost(int j) const { return Signed((dual_ ? model_.b : model_.c)[size_t(j - 1)]); }
    // The texts they were written as (empty where the model has none).
    std::string CoefficientText(int i, int j) const {
        return TextAt(model_.aText, dual_ ? size_t(j - 1) * size_t(rows_) + size_t(i - 1)
                                          : size_t(i - 1) * size_t(vars_) + size_t(j - 1));
    }
    std::string BoundText(int i) const { return TextAt(dual_ ? model_.cText : model_.bText, size_t(i - 1)); }
    std::string CostText(int j) const { return TextAt(dual_ ? model_.bText : model_.cText, size_t(j - 1)); }

private:
    double Signed(double x) const { return negated_ ? -x : x; }
    // The text at k (empty where there is none), negated with the form.
    std::string TextAt(const std::unordered_map<size_t, std::string>& texts, size_t k) const;
    void ChooseForm();
    template <class F>
    void EachCoefficientAsHeld(F f) const;
    void ScaleRows();
    void ScaleColumns();
    void ScaleBoundsAndCosts();

    const LpModel& model_;
    bool dual_ = false, negated_ = false, feasibleAtZero_ = false;
    int rows_ = 0, vars_ = 0;
    std::vector<int> rowExp_, colExp_;
    int beta_ = 0, gamma_ = 0;
    size_t nonzeros_ = 0;
};

// The bounds and costs the passes start from and come back to: the model's
// own (the bounds 0 when zeroBounds), scaled.
struct FirstForm {
    FirstForm(const Problem& p, bool zeroBounds);
    std::vector<double> bounds;     // bounds[i], i = 1 … rows
    std::vector<double> objective;  // the negated costs, by column (0 for the slacks)
};
