// Answers in the model's own units.
#include "opres/simplex/answer.h"

#include <cmath>

#include "console/checked.h"

namespace {

// An objective within this fraction of the sum of its terms' magnitudes is 0.
constexpr double kObjectiveNoise = 1e-11;

}  // namespace

Optimum OptimumOf(const Problem& p, const Passes& passes) {
    Optimum optimum;
    optimum.values.assign(size_t(p.Vars()) + 1, 0.0);
    optimum.duals.assign(size_t(p.Rows()) + 1, 0.0);
    long double z = 0;
    double terms = 0;
    for (int i = 1; i <= p.Rows(); ++i) {
        const int j = passes.FinalBasis()[size_t(i)];
        if (j <= p.Vars()) {
            const double v = passes.FinalValue(i);
            optimum.values[size_t(j)] = p.Primal(j, v);
            z += (long double)(p.ScaledCost(j)) * v;
            terms += std::fabs(p.ScaledCost(j) * v);
        }
        optimum.duals[size_t(i)] = p.Dual(i, passes.FinalReducedCost(p.Vars() + i));
    }
    optimum.objective = std::fabs(double(z)) <= kObjectiveNoise * terms ? 0 : p.Objective(double(z));
    return optimum;
}

Optimum OptimumOf(const ExactAnswer& answer) {
    Optimum optimum{answer.values, answer.duals, Double::Fit(answer.objective)};
    for (double& v : optimum.values) v = Double::Fit(v);
    for (double& v : optimum.duals) v = Double::Fit(v);
    return optimum;
}

ExactProblem ExactProblemOf(const Problem& p, bool zeroBounds) {
    ExactProblem e;
    e.rows = p.Rows();
    e.vars = p.Vars();
    for (int i = 1; i <= p.Rows(); ++i) {
        for (int j = 1; j <= p.Vars(); ++j) e.a.push_back(p.Coefficient(i, j));
        e.b.push_back(zeroBounds ? 0 : p.Bound(i));
    }
    for (int j = 1; j <= p.Vars(); ++j) e.c.push_back(p.Cost(j));
    return e;
}
