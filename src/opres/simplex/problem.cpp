// The scaling of the problem by powers of two, and its first bounds and costs.
#include "opres/simplex/problem.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// Whether every value of v is >= 0 (sign 1) or <= 0 (sign -1).
bool AllOfSign(const std::vector<double>& v, int sign) {
    return std::all_of(v.begin(), v.end(), [&](double x) { return sign * x >= 0; });
}

// The text of a number negated: its sign dropped or put in front.
std::string NegatedText(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return text;
    if (text[first] == '-') return text.substr(first + 1);
    if (text[first] == '+') return "-" + text.substr(first + 1);
    return "-" + text.substr(first);
}

// The exponent of x, raised by `shift`, kept when it is the largest so far;
// zeros count for nothing.
void TakeLargest(std::optional<int>& largest, double x, int shift) {
    if (x == 0) return;
    const int e = BinaryExponent(x) + shift;
    if (!largest || e > *largest) largest = e;
}

}  // namespace

Problem::Problem(const LpModel& model) : model_(model) {
    ChooseForm();
    rows_ = dual_ ? model.n : model.m;
    vars_ = dual_ ? model.m : model.n;
    rowExp_.assign(size_t(rows_) + 1, 0);
    colExp_.assign(size_t(vars_) + 1, 0);
    ScaleRows();
    ScaleColumns();
    ScaleBoundsAndCosts();
}

// The slack basis of a "MAX" model's own form has no cost to raise when
// every cost is <= 0, of its dual when every bound is >= 0; of a "MIN"
// model's dual when every bound is <= 0, of its own form when every cost is
// >= 0.
void Problem::ChooseForm() {
    const bool maximise = model_.kind == "MAX";
    const int sign = maximise ? 1 : -1;
    feasibleAtZero_ = AllOfSign(model_.b, sign);
    const bool usualCostsRise = !(maximise ? AllOfSign(model_.c, -1) : feasibleAtZero_);
    const bool otherCostsRise = !(maximise ? feasibleAtZero_ : AllOfSign(model_.c, 1));
    const bool otherRowsFewer = maximise ? model_.n <= model_.m : model_.m <= model_.n;
    const bool other = usualCostsRise && !otherCostsRise && otherRowsFewer;
    dual_ = maximise == other;
    negated_ = other;
}

std::string Problem::TextAt(const std::unordered_map<size_t, std::string>& texts, size_t k) const {
    const auto at = texts.find(k);
    if (at == texts.end()) return {};
    return negated_ ? NegatedText(at->second) : at->second;
}

// f(i, j, a) for the coefficient a in row i and column j of A', in the
// order the model holds them (by the model's rows).
template <class F>
void Problem::EachCoefficientAsHeld(F f) const {
    for (int r = 1; r <= model_.m; ++r)
        for (int c = 1; c <= model_.n; ++c) {
            const double a = model_.A(r, c);
            if (dual_)
                f(c, r, a);
            else
                f(r, c, a);
        }
}

void Problem::ScaleRows() {
    std::vector<std::optional<int>> largest(size_t(rows_) + 1);
    EachCoefficientAsHeld([&](int i, int, double a) {
        nonzeros_ += a != 0;
        TakeLargest(largest[size_t(i)], a, 0);
    });
    for (int i = 1; i <= rows_; ++i) rowExp_[size_t(i)] = -largest[size_t(i)].value_or(0);
}

void Problem::ScaleColumns() {
    std::vector<std::optional<int>> largest(size_t(vars_) + 1);
    EachCoefficientAsHeld([&](int i, int j, double a) { TakeLargest(largest[size_t(j)], a, rowExp_[size_t(i)]); });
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
