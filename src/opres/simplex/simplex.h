// The linear-programming model and its simplex solution, shared by the
// linear-programming screen and its unit tables.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/cp737.h"
#include "opres/simplex/watch.h"

// "MAX": maximise c·X subject to a·X <= b; "MIN": minimise c·X subject to
// a·X >= b; X >= 0 in both. Any signs.
struct LpModel {
    Text kind;
    int16_t n = 0;           // variables
    int16_t m = 0;           // constraints
    std::vector<double> a;   // a(i, j) at (i - 1) * n + (j - 1)
    std::vector<double> b;   // b(i) at i - 1
    std::vector<double> c;   // c(j) at j - 1
    // The texts the values were written as in the model file, by their
    // places in a, b and c, for exact arithmetic to take every digit: kept
    // only where the double may not hold them (NeedsItsText); any other value
    // is the shortest decimal of its double.
    std::unordered_map<size_t, std::string> aText, bText, cText;

    double A(int i, int j) const { return a[size_t(i - 1) * size_t(n) + size_t(j - 1)]; }
};

// Degenerate: the pass limit was reached; Stopped: the watch ended the solve.
enum class SimplexOutcome { Optimal, Degenerate, Unbounded, NoSolution, Stopped };

struct SimplexResult {
    SimplexOutcome outcome = SimplexOutcome::Optimal;
    long long passes = 0;      // every pass, the last one included
    double z = 0;              // the objective value when optimal
    std::vector<double> x;     // X(j) at j - 1 when optimal
};

// Solves a "MAX" model as given and a "MIN" model through its dual (or the
// other way round where that form's slack basis needs no raised costs and
// the model's own does: a "MAX" model whose bounds are all >= 0, a "MIN"
// model whose costs are all >= 0, where that form has no more rows), by the
// revised simplex method from the slack basis: where that basis is not
// feasible, first a feasible one (by the dual simplex method on shifted
// costs, priced by the dual steepest edge), then the optimum by primal passes
// priced by the steepest edge (by devex weights after dual passes that did
// not keep the edges); the basis inverse in product form, made anew from
// the model's columns every so many passes. Perturbed bounds break ties while degenerate passes
// repeat (the model's own bounds judge the answer), Bland's rule after that.
// Every answer is worked out anew from the model and held to tolerances of
// its own scale before it is taken. With `exact` (the default), a small
// problem's answer is judged in exact arithmetic, and the problem solved
// again that way where the passes do not settle; a larger problem (or any
// without `exact`) is solved again by patient passes, which let growth that
// making the inverse anew did not clear go on; without `exact`, the answer
// of the double-precision passes alone. Without a pass limit, 5 n m passes and
// never fewer than a million are allowed. Fails with error 7 when this machine
// cannot hold the problem's columns.
SimplexResult SolveSimplex(const LpModel& model, const PassWatch& watch = {}, long long passLimit = 0,
                           bool exact = true);
