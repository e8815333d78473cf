// The answer of a solve in the model's own units: from the double-precision
// passes, or from exact arithmetic, and the problem as exact arithmetic takes it.
#pragma once
#include <vector>

#include "opres/simplex/exact.h"
#include "opres/simplex/passes.h"
#include "opres/simplex/problem.h"

// An optimum in the model's own units: the value of each variable of the
// problem, the dual of each of its rows and the objective.
struct Optimum {
    std::vector<double> values;  // values[j], j = 1 … vars
    std::vector<double> duals;   // duals[i], i = 1 … rows
    double objective = 0;
};

// The optimum the passes ended on, from the scaled problem's values within
// their tolerances; the objective the one those values give, with the costs
// as written, 0 within the bound its values' error bounds set and rounded
// to the digits that bound leaves.
Optimum OptimumOf(const Problem& p, const Passes& passes);

// The exact answer in doubles (error 6 beyond their range).
Optimum OptimumOf(const ExactAnswer& answer);

// The problem as exact arithmetic takes it, in the model's own units (the
// bounds 0 when zeroBounds).
ExactProblem ExactProblemOf(const Problem& p, bool zeroBounds);
