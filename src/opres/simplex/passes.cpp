// The search for a feasible basis, the optimisation, and the proofs of no
// feasible point and of no bound, each judged on values worked out anew.
#include "opres/simplex/passes.h"

#include "opres/simplex/pricing.h"
#include "opres/simplex/ratio.h"

namespace {

// A basic value this far below 0 in a ratio test (Harris's test lets values
// fall only kFeasibilityTolerance below it) shows that rounding has taken the
// basis out of feasibility.
constexpr double kLostFeasibility = 1e-6;
// The passes give up after this many tableaux made anew.
constexpr int kMostRemakes = 20;

}  // namespace

Passes::Passes(Tableau& t, const Problem& p, const PassWatch& watch, long long limit, long long& passes)
    : t_(t), h_(t.ObjectiveRow()), g_(t.BoundColumn()), watch_(watch), limit_(limit), passes_(passes), first_(t),
      basis_(p.Rows(), p.Vars()), kernel_(t), refinement_(t, p, basis_, first_),
      remaking_(t, p, first_, basis_, kernel_) {}

PassEnd Passes::Solve() {
    for (;;) {
        PassEnd end = FindFeasibleBasis();
        if (end == PassEnd::Again) continue;
        if (end != PassEnd::Optimal) return end;
        end = Optimise();
        if (end == PassEnd::Again) continue;
        if (end != PassEnd::Optimal) return end;
        refinement_.RefreshValues();
        refinement_.RefreshCosts();
        if (MostInfeasibleRow(t_, basis_, kernel_) == 0 && EnteringColumn(t_, basis_, kernel_, degeneracy_.LongRun()) == 0)
            return end;
    }
}

// A basis whose values are all >= 0 (within the tolerance), by the dual
// simplex method on costs raised until every reduced cost is positive (so
// that the basis is dual feasible and no ratio ties at 0); the model's costs
// come back at the end. Optimal when such a basis was found (the passes go on
// with Optimise), Infeasible when a row proves there is none: a negative
// value that no variable can raise.
PassEnd Passes::FindFeasibleBasis() {
    if (MostInfeasibleRow(t_, basis_, kernel_) == 0) return PassEnd::Optimal;
    int shifts = 0;
    degeneracy_.ShiftCosts(t_, basis_);
    for (;;) {
        // no pass goes on from a tableau whose rounding may matter
        if (remaking_.Grown()) return Remake() ? PassEnd::Again : PassEnd::Stopped;
        const int r = MostInfeasibleRow(t_, basis_, kernel_);
        if (r == 0) break;
        if (!NextPass()) return end_;
        const int e = DualEnteringColumn(t_, r, degeneracy_);
        if (e == 0) {
            if (InfeasibleRowHolds(r)) return PassEnd::Infeasible;
            continue;
        }
        PivotOn(kernel_, basis_, r, e);
        if (degeneracy_.LongRun() && shifts++ < kPerturbationRounds) degeneracy_.ShiftCosts(t_, basis_);
    }
    RestoreCosts(t_, basis_, first_.objective);
    degeneracy_.Reset();
    return PassEnd::Optimal;
}

// The optimum from a feasible basis, or Unbounded.
PassEnd Passes::Optimise() {
    for (;;) {
        // no pass goes on from a tableau whose rounding may matter (it may
        // have lost the basis's feasibility)
        if (remaking_.Grown()) return Remake() ? PassEnd::Again : PassEnd::Stopped;
        if (degeneracy_.LongRun() && degeneracy_.MayPerturb()) degeneracy_.Perturb(t_);
        if (!NextPass()) return end_;
        const int e = EnteringColumn(t_, basis_, kernel_, degeneracy_.LongRun());
        if (e == 0) return PassEnd::Optimal;
        const std::vector<RatioRow> candidates = RatioCandidates(t_, e, nullptr);
        if (candidates.empty()) {
            if (UnboundedColumnHolds(e)) return PassEnd::Unbounded;
            continue;
        }
        const int leaving = LeavingRow(candidates, basis_, degeneracy_);
        if (t_(leaving, g_) < -kLostFeasibility) {
            // rounding has taken the values below what the ratio tests
            // allow: worked out anew (on the model's own bounds, which may be
            // perturbed again), they say whether the basis is still feasible
            refinement_.RefreshValues();
            degeneracy_.AllowPerturbing();
            if (remaking_.CountLostFeasibility(), MostInfeasibleRow(t_, basis_, kernel_) != 0) return PassEnd::Again;
            continue;
        }
        PivotOn(kernel_, basis_, leaving, e);
    }
}

// Row r's basic value is below 0 and no entry of the row can raise it: a
// proof that no feasible point exists, whatever the costs, if it still holds
// with the value and the row worked out anew (the tableau is free of gathered
// rounding: no pass starts from one that is not). Otherwise a pivot on an
// entry that the row worked out anew shows able to raise it (on costs that
// are still shifted), where there is one.
bool Passes::InfeasibleRowHolds(int r) {
    refinement_.RefreshValues();
    if (!(t_(r, g_) < -basis_.RowTolerance(r))) return false;
    const std::vector<double> floors = refinement_.RefineRow(r);
    const int e = DualEnteringColumn(t_, r, degeneracy_, &floors);
    if (e != 0) {
        PivotOn(kernel_, basis_, r, e);
        return false;
    }
    RestoreCosts(t_, basis_, first_.objective);
    return true;
}

// Column e improves and no entry of it limits it: a ray, so no bound once a
// feasible point is known, whatever the basic values; judged as the row
// above. Otherwise a pivot in a row that the column worked out anew shows
// limiting it, where there is one.
bool Passes::UnboundedColumnHolds(int e) {
    refinement_.RefreshCosts();
    if (!(t_(h_, e) < -basis_.CostTolerance(e))) return false;
    const std::vector<double> floors = refinement_.RefineColumn(e);
    const std::vector<RatioRow> candidates = RatioCandidates(t_, e, &floors);
    if (candidates.empty()) return true;
    PivotOn(kernel_, basis_, LeavingRow(candidates, basis_, degeneracy_), e);
    return false;
}

// Counts the pass; false (with end_ set) when the limit is passed, the
// tableau was made anew too often or the watch stops it.
bool Passes::NextPass() {
    ++passes_;
    if (passes_ > limit_) {
        end_ = PassEnd::Limit;
        return false;
    }
    if (remaking_.Count() > kMostRemakes) {
        end_ = PassEnd::GaveUp;
        return false;
    }
    if (watch_ && !watch_(passes_)) {
        end_ = PassEnd::Stopped;
        return false;
    }
    return true;
}

// The tableau made anew; the degenerate run it was in ends with it.
bool Passes::Remake() {
    if (!remaking_.Remake(watch_, passes_)) return false;
    degeneracy_.Reset();
    return true;
}

double Passes::FinalValue(int i) const {
    const double v = t_(i, g_);
    return v <= basis_.RowTolerance(i) ? 0 : v;
}

double Passes::FinalReducedCost(int j) const {
    const double d = t_(h_, j);
    return d <= basis_.CostTolerance(j) ? 0 : d;
}
