// Answers in the model's own units.
#include "opres/simplex/answer.h"

#include <gmpxx.h>

#include <cmath>
#include <string>

#include "console/checked.h"
#include "kit/decimals.h"

namespace {

// A cost as exact arithmetic takes it: the decimal it was written as.
mpq_class ExactCost(const Problem& p, int j) {
    return Rational(DecimalOf(p.CostText(j), p.Cost(j)));
}

// The objective c·y of values y that may be off by up to their error bounds,
// which bound its error by the sum of |c|·bound: 0 within that bound, else
// rounded to the smallest power of ten that the bound does not reach beyond
// (the digits below it are noise), and the double nearest that.
double ObjectiveWithin(const mpq_class& z, double bound) {
    if (bound == 0) return NearestDouble(z);
    if (abs(z) <= mpq_class(bound)) return 0;
    const long place = long(std::ceil(std::log10(bound)));
    const mpq_class step = Rational(ExactDecimal{1, place});
    mpz_class units(mpq_class(z / step));  // towards 0
    if (abs(z - units * step) * 2 >= step) units += sgn(z);
    return NearestDouble(units * step);
}

}  // namespace

Optimum OptimumOf(const Problem& p, const Passes& passes) {
    Optimum optimum;
    optimum.values.assign(size_t(p.Vars()) + 1, 0.0);
    optimum.duals.assign(size_t(p.Rows()) + 1, 0.0);
    mpq_class z = 0;
    double bound = 0;
    for (int i = 1; i <= p.Rows(); ++i) {
        const int j = passes.FinalBasis()[size_t(i)];
        if (j <= p.Vars()) {
            const double v = p.Primal(j, passes.FinalValue(i));
            optimum.values[size_t(j)] = v;
            z += ExactCost(p, j) * mpq_class(v);
            bound += std::fabs(p.Cost(j)) * p.Primal(j, passes.FinalValueError(i));
        }
        optimum.duals[size_t(i)] = p.Dual(i, passes.FinalReducedCost(p.Vars() + i));
    }
    optimum.objective = Double::Fit(ObjectiveWithin(z, bound));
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
        for (int j = 1; j <= p.Vars(); ++j) {
            e.a.push_back(p.Coefficient(i, j));
            e.aText.push_back(p.CoefficientText(i, j));
        }
        e.b.push_back(zeroBounds ? 0 : p.Bound(i));
        e.bText.push_back(zeroBounds ? std::string() : p.BoundText(i));
    }
    for (int j = 1; j <= p.Vars(); ++j) {
        e.c.push_back(p.Cost(j));
        e.cText.push_back(p.CostText(j));
    }
    return e;
}
