// The search for a feasible basis, the optimisation, and the proofs of no
// feasible point and of no bound, each judged on values worked out anew.
#include "opres/simplex/passes.h"

#include <algorithm>

#include "opres/simplex/pricing.h"
#include "opres/simplex/ratio.h"

namespace {

// A basic value this far below 0 in a ratio test (Harris's test lets values
// fall only kFeasibilityTolerance below it) shows that rounding has taken the
// basis out of feasibility.
constexpr double kLostFeasibility = 1e-6;
// The passes give up after the form was made anew this many times.
constexpr int kMostRemakes = 20;
// The passes give up once they came back this many times to a basis whose
// optimum was not borne out.
constexpr int kMostJudgements = 20;

}  // namespace

Passes::Passes(const Columns& columns, const FirstForm& first, const PassWatch& watch, long long limit,
               long long& passes, bool patient)
    : watch_(watch), limit_(limit), passes_(passes), first_(first), basis_(columns.Rows(), columns.Vars()),
      form_(columns, basis_, first.bounds, first.objective), refinement_(form_, basis_, first_),
      remaking_(form_, first_, basis_, patient), patient_(patient) {}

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
        if (MostInfeasibleRow(form_, basis_) == 0 && EnteringColumn(form_, basis_, degeneracy_.LongRun()) == 0)
            return end;
        if (!patient_ || (!anew_ && JudgedAnew() <= kMostJudgements)) continue;
        // where the patient passes would give up, the passes worked out anew
        // take over, with a count of their own
        if (!anew_) anew_ = true, judged_.clear();
        end = PassesAnew();
        if (end != PassEnd::Again) return end;
    }
}

// From a basis that the patient passes kept coming back to with its optimum
// not borne out: passes with the values, the costs and the pivot row or
// column worked out anew before each, so that no rounding gathered in the
// form's updates (which took the passes round) decides one. A dual pass
// where only values fall short, a primal one where only costs do (the dual
// ratio test strict: no cost worked out anew may fall below 0); Optimal
// once neither does, Again where both do (the ordinary passes go on from
// there). Each basis they pass counts as judged, so that they too give up
// going round.
PassEnd Passes::PassesAnew() {
    for (;;) {
        if (remaking_.Grown()) return Remake() ? PassEnd::Again : PassEnd::Stopped;
        refinement_.RefreshValues();
        refinement_.RefreshCosts();
        const int r = MostInfeasibleRow(form_, basis_);
        const int e = EnteringColumn(form_, basis_, false);
        if (r == 0 && e == 0) return PassEnd::Optimal;
        if (JudgedAnew() > kMostJudgements) return PassEnd::GaveUp;
        if (r != 0 && e != 0) return PassEnd::Again;
        if (!NextPass()) return end_;
        if (r != 0 && InfeasibleRowHolds(r, true)) return PassEnd::Infeasible;
        if (e != 0 && UnboundedColumnHolds(e)) return PassEnd::Unbounded;
    }
}

// The basis at hand counted as one whose optimum the values worked out anew
// did not bear out: the times it has been so judged. Past kMostJudgements
// the passes go round between such bases (the rounding of an
// ill-conditioned basis) and give up.
int Passes::JudgedAnew() {
    std::vector<int> columns(basis_.Columns().begin() + 1, basis_.Columns().end());
    std::sort(columns.begin(), columns.end());
    return ++judged_[std::move(columns)];
}

// A basis whose values are all >= 0 (within the tolerance), by the dual
// simplex method on costs raised until every reduced cost is positive (so
// that the basis is dual feasible and no ratio ties at 0); the model's costs
// come back at the end. Optimal when such a basis was found (the passes go on
// with Optimise), Infeasible when a row proves there is none: a negative
// value that no variable can raise.
PassEnd Passes::FindFeasibleBasis() {
    if (MostInfeasibleRow(form_, basis_) == 0) return PassEnd::Optimal;
    // the edge weights cost a solve and a product more a dual pass: they are
    // kept for the primal passes that follow only once rounding has had the
    // form made anew (devex weights choose less surely where it is ill
    // conditioned)
    form_.StartDual(remaking_.Count() > 0);
    int shifts = 0;
    degeneracy_.ShiftCosts(form_.Costs(), basis_);
    for (;;) {
        // no pass goes on from a form whose rounding may matter
        if (remaking_.Grown()) return Remake() ? PassEnd::Again : PassEnd::Stopped;
        const int r = MostInfeasibleRow(form_, basis_);
        if (r == 0) break;
        if (!NextPass()) return end_;
        const std::vector<double> row = form_.Row(r);
        const int e = DualEnteringColumn(row, form_.Costs(), degeneracy_);
        if (e == 0) {
            if (InfeasibleRowHolds(r)) return PassEnd::Infeasible;
            continue;
        }
        form_.Pivot(r, e, form_.Column(e), row);
        if (degeneracy_.LongRun() && shifts++ < kPerturbationRounds) degeneracy_.ShiftCosts(form_.Costs(), basis_);
    }
    form_.CostsFrom(first_.objective);
    degeneracy_.Reset();
    return PassEnd::Optimal;
}

// The optimum from a feasible basis, or Unbounded.
PassEnd Passes::Optimise() {
    form_.StartPrimal();
    for (;;) {
        // no pass goes on from a form whose rounding may matter (it may
        // have lost the basis's feasibility)
        if (remaking_.Grown()) return Remake() ? PassEnd::Again : PassEnd::Stopped;
        if (degeneracy_.LongRun() && degeneracy_.MayPerturb()) degeneracy_.Perturb(form_);
        if (!NextPass()) return end_;
        const int e = EnteringColumn(form_, basis_, degeneracy_.LongRun());
        if (e == 0) return PassEnd::Optimal;
        const std::vector<double> column = form_.Column(e);
        const std::vector<RatioRow> candidates = RatioCandidates(column, form_.Values(), nullptr);
        if (candidates.empty()) {
            if (UnboundedColumnHolds(e)) return PassEnd::Unbounded;
            continue;
        }
        const int leaving = LeavingRow(candidates, basis_, degeneracy_);
        // a value below what the ratio tests allow: worked out anew from the
        // bounds it stands for, the rounding of its updates is gone; one
        // still below is the perturbed bounds' own (entries too small for
        // the ratio tests let it fall): worked out anew on the model's own
        // bounds (which may be perturbed again), the values say whether the
        // basis is still feasible, and only a basis that is not counts as
        // rounding that came back
        if (form_.Values()[size_t(leaving)] < -kLostFeasibility) form_.RecomputeValues();
        if (form_.Values()[size_t(leaving)] < -kLostFeasibility) {
            refinement_.RefreshValues();
            degeneracy_.AllowPerturbing();
            if (MostInfeasibleRow(form_, basis_) != 0) return remaking_.CountLostFeasibility(), PassEnd::Again;
            continue;
        }
        form_.Pivot(leaving, e, column, form_.Row(leaving));
    }
}

// Row r's basic value is below 0 and no entry of the row can raise it: a
// proof that no feasible point exists, whatever the costs, if it still holds
// with the value and the row worked out anew (the form is free of gathered
// rounding: no pass starts from one that is not). Otherwise a pivot on an
// entry that the row worked out anew shows able to raise it (on costs that
// are still shifted), where there is one; chosen by the strict dual ratio
// test where `strict`.
bool Passes::InfeasibleRowHolds(int r, bool strict) {
    refinement_.RefreshValues();
    if (!(form_.Values()[size_t(r)] < -basis_.RowTolerance(r))) return false;
    std::vector<double> row;
    const std::vector<double> floors = refinement_.RefineRow(r, row);
    const int e = strict ? StrictDualEnteringColumn(row, form_.Costs(), floors)
                         : DualEnteringColumn(row, form_.Costs(), degeneracy_, &floors);
    if (e != 0) {
        form_.Pivot(r, e, form_.Column(e), row);
        return false;
    }
    form_.CostsFrom(first_.objective);
    return true;
}

// Column e improves and no entry of it limits it: a ray, so no bound once a
// feasible point is known, whatever the basic values; judged as the row
// above. Otherwise a pivot in a row that the column worked out anew shows
// limiting it, where there is one.
bool Passes::UnboundedColumnHolds(int e) {
    refinement_.RefreshCosts();
    if (!(form_.Costs()[size_t(e)] < -basis_.CostTolerance(e))) return false;
    std::vector<double> column = form_.Column(e);
    const std::vector<double> floors = refinement_.RefineColumn(e, column);
    const std::vector<RatioRow> candidates = RatioCandidates(column, form_.Values(), &floors);
    if (candidates.empty()) return true;
    const int leaving = LeavingRow(candidates, basis_, degeneracy_);
    form_.Pivot(leaving, e, column, form_.Row(leaving));
    return false;
}

// Counts the pass; false (with end_ set) when the limit is passed, the
// form was made anew too often or the watch stops it.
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

// The form made anew; the degenerate run it was in ends with it.
bool Passes::Remake() {
    if (!remaking_.Remake(watch_, passes_)) return false;
    degeneracy_.Reset();
    return true;
}

double Passes::FinalValue(int i) const {
    const double v = form_.Values()[size_t(i)];
    return v <= basis_.RowTolerance(i) ? 0 : v;
}

double Passes::FinalReducedCost(int j) const {
    const double d = form_.Costs()[size_t(j)];
    return d <= basis_.CostTolerance(j) ? 0 : d;
}
