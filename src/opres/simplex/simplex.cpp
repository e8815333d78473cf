// The driver of a solve: the problem and its columns, the passes, the judging
// of their end in exact arithmetic where the problem is small, and the
// outcome for the model's kind.
#include "opres/simplex/simplex.h"

#include <algorithm>
#include <new>

#include "console/failure.h"

#include "opres/simplex/answer.h"
#include "opres/simplex/columns.h"
#include "opres/simplex/exact.h"
#include "opres/simplex/memory.h"
#include "opres/simplex/passes.h"
#include "opres/simplex/problem.h"

namespace {

constexpr long long kLeastPassLimit = 1000000;
// Where the passes give up (rounding that keeps coming back), problems of at
// most kExactCells cells (rows times columns, slacks counted) are solved again in exact arithmetic from the
// basis the passes ended on (a few seconds at the most), and those of at most
// kJudgedCells have every answer judged that way (a second at the most, mostly
// far less); a larger problem whose passes give up is solved again by patient
// passes (Passes), and ends as at the pass limit where they give up too.
constexpr double kExactCells = 20000;
constexpr double kJudgedCells = 5000;

// How the passes on a problem ended, and the optimum when there is one.
struct Solved {
    PassEnd end;
    Optimum optimum;
};

double Cells(const Problem& p) { return double(p.Rows()) * double(p.Vars() + p.Rows()); }

// The end of an exact solve as the passes would have ended.
Solved SolvedOf(const ExactAnswer& answer) {
    switch (answer.end) {
        case ExactEnd::Optimal: return {PassEnd::Optimal, OptimumOf(answer)};
        case ExactEnd::Unbounded: return {PassEnd::Unbounded, {}};
        case ExactEnd::Infeasible: return {PassEnd::Infeasible, {}};
        default: return {PassEnd::Stopped, {}};
    }
}

// The end of passes that did not give up, or that an exact solve follows:
// with `exact`, judged, and the problem solved again where need be, in exact
// arithmetic where the problem is small enough.
Solved Ended(const Problem& p, bool zeroBounds, bool exact, const Passes& passes, PassEnd end,
             const PassWatch& watch, long long& passCount) {
    if (end == PassEnd::Stopped || end == PassEnd::Limit) return {end, {}};
    exact = exact && Cells(p) <= (end == PassEnd::GaveUp ? kExactCells : kJudgedCells);
    if (!exact) return {end, end == PassEnd::Optimal ? OptimumOf(p, passes) : Optimum()};
    return SolvedOf(SolveExactly(ExactProblemOf(p, zeroBounds), passes.FinalBasis(), watch, passCount));
}

// The passes on problem p (its bounds 0 when zeroBounds), ended as Ended
// has them; where they give up and no exact solve follows, patient passes
// from the start (the first ones' memory given back), which end as at the
// pass limit where they give up too.
Solved SolveProblem(const Columns& columns, const Problem& p, bool zeroBounds, bool exact, const PassWatch& watch,
                    long long limit, long long& passCount) {
    const FirstForm first(p, zeroBounds);
    const bool solvedAgain = exact && Cells(p) <= kExactCells;
    {
        Passes passes(columns, first, watch, limit, passCount);
        const PassEnd end = passes.Solve();
        if (end != PassEnd::GaveUp || solvedAgain) return Ended(p, zeroBounds, exact, passes, end, watch, passCount);
    }
    Passes patient(columns, first, watch, limit, passCount, true);
    const PassEnd end = patient.Solve();
    if (end == PassEnd::GaveUp) return {PassEnd::Limit, {}};
    return Ended(p, zeroBounds, exact, patient, end, watch, passCount);
}

SimplexOutcome OutcomeOf(PassEnd end) {
    switch (end) {
        case PassEnd::Limit: return SimplexOutcome::Degenerate;
        case PassEnd::Stopped: return SimplexOutcome::Stopped;
        default: return SimplexOutcome::Optimal;
    }
}

// A model whose dual has no feasible point is either unbounded or has no
// feasible point itself: unbounded where 0 is a feasible point; otherwise the
// dual with zero bounds (feasible at its slack basis) is unbounded exactly
// when the model has no feasible point.
SimplexOutcome WithoutDualPoint(const Columns& columns, const Problem& p, bool exact, const PassWatch& watch,
                                long long limit, long long& passes) {
    if (p.FeasibleAtZero()) return SimplexOutcome::Unbounded;
    const PassEnd end = SolveProblem(columns, p, true, exact, watch, limit, passes).end;
    if (end == PassEnd::Optimal) return SimplexOutcome::Unbounded;
    if (end == PassEnd::Unbounded) return SimplexOutcome::NoSolution;
    return OutcomeOf(end);
}

// The model's variables and objective at the optimum: the values of the
// variables, or the duals of the dual's rows; the objective negated back
// where the form negates it (0 stays +0).
void ReadOptimum(const Problem& p, const Optimum& optimum, SimplexResult& result) {
    const size_t n = size_t(p.ThroughDual() ? p.Rows() : p.Vars());
    result.x.assign(n, 0.0);
    for (size_t j = 1; j <= n; ++j) result.x[j - 1] = p.ThroughDual() ? optimum.duals[j] : optimum.values[j];
    result.z = p.Negated() ? 0.0 - optimum.objective : optimum.objective;
}

// The passes allowed when none are given: more than any model that does not
// cycle needs, 5 n m and never fewer than a million.
long long DefaultPassLimit(int16_t n, int16_t m) { return std::max(5LL * n * m, kLeastPassLimit); }

// The solve of SolveSimplex once the memory is judged.
SimplexResult Solve(const LpModel& model, const PassWatch& watch, long long passLimit, bool exact) {
    const long long limit = passLimit > 0 ? passLimit : DefaultPassLimit(model.n, model.m);
    const Problem p(model);
    const Columns columns(p);
    SimplexResult result;
    const Solved solved = SolveProblem(columns, p, false, exact, watch, limit, result.passes);
    switch (solved.end) {
        case PassEnd::Optimal:
            ReadOptimum(p, solved.optimum, result);
            result.outcome = SimplexOutcome::Optimal;
            break;
        case PassEnd::Unbounded:
            result.outcome = p.ThroughDual() ? SimplexOutcome::NoSolution : SimplexOutcome::Unbounded;
            break;
        case PassEnd::Infeasible:
            result.outcome = p.ThroughDual() ? WithoutDualPoint(columns, p, exact, watch, limit, result.passes)
                                             : SimplexOutcome::NoSolution;
            break;
        default:
            result.outcome = OutcomeOf(solved.end);
            break;
    }
    return result;
}

}  // namespace

SimplexResult SolveSimplex(const LpModel& model, const PassWatch& watch, long long passLimit, bool exact) {
    CheckSolverMemory(model.kind, model.n, model.m);
    try {
        return Solve(model, watch, passLimit, exact);
    } catch (const std::bad_alloc&) {
        Fail(kOutOfMemory);
    }
}
