// The double-precision passes of the revised simplex method on a problem:
// a feasible basis first where the slack basis is not one, then the optimum,
// each answer judged on values worked out anew before it is taken.
#pragma once
#include <map>
#include <vector>

#include "opres/simplex/basis.h"
#include "opres/simplex/degeneracy.h"
#include "opres/simplex/problem.h"
#include "opres/simplex/refine.h"
#include "opres/simplex/remake.h"
#include "opres/simplex/revised.h"
#include "opres/simplex/watch.h"

// Again: the form was made anew and the passes start over from its basis;
// GaveUp: it was made anew more than a few times, or the passes came back to
// a basis whose optimum was not borne out (rounding that keeps coming back).
enum class PassEnd { Optimal, Unbounded, Infeasible, Limit, Stopped, Again, GaveUp };

// Simplex passes on the columns of a problem from its slack basis, its
// bounds and costs `first`. Each pass is counted in `passes`; past `limit` of
// them the passes end.
class Passes {
public:
    // Patient passes let growth that making the form anew did not clear go
    // on (Remaking), and give up once they keep coming back to a basis whose
    // optimum was not borne out, unless passes with every value and cost
    // worked out anew, which take over there, find it borne out.
    Passes(const Columns& columns, const FirstForm& first, const PassWatch& watch, long long limit,
           long long& passes, bool patient = false);

    // A feasible basis where the slack basis is not one, then the optimum.
    // An optimum is judged again on the model's own bounds and costs, with
    // the values worked out anew and each held to the tolerance of its own
    // scale; the passes go on while it fails.
    PassEnd Solve();

    const std::vector<int>& FinalBasis() const { return basis_.Columns(); }
    // The basic value of row i and the reduced cost of column j at the end, 0
    // within their tolerances.
    double FinalValue(int i) const;
    double FinalReducedCost(int j) const;
    // The error bound of row i's basic value at the end.
    double FinalValueError(int i) const { return refinement_.ValueError(i); }

private:
    PassEnd FindFeasibleBasis();
    PassEnd Optimise();
    bool InfeasibleRowHolds(int r, bool strict = false);
    bool UnboundedColumnHolds(int e);
    PassEnd PassesAnew();
    int JudgedAnew();
    bool NextPass();
    bool Remake();

    const PassWatch& watch_;
    long long limit_;
    long long& passes_;
    const FirstForm& first_;
    Basis basis_;
    RevisedForm form_;
    Degeneracy degeneracy_;
    Refinement refinement_;
    Remaking remaking_;
    std::map<std::vector<int>, int> judged_;  // bases, sorted, whose optimum was not borne out: the times
    bool patient_;
    bool anew_ = false;  // the passes worked out anew have taken over
    PassEnd end_ = PassEnd::Optimal;
};
