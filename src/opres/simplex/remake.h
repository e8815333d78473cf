// The tableau made anew from the model for the basis at hand, so that the
// rounding that the passes have gathered is gone.
#pragma once
#include "opres/simplex/basis.h"
#include "opres/simplex/problem.h"
#include "opres/simplex/tableau.h"
#include "opres/simplex/watch.h"

class Remaking {
public:
    Remaking(Tableau& t, const Problem& p, const FirstForm& first, Basis& basis, PivotKernel& kernel)
        : t_(t), p_(p), first_(first), basis_(basis), kernel_(kernel) {}

    // Whether an entry has grown past kGrowthLimit, and a hundred times past
    // the largest of the tableau when it was last made from the model.
    bool Grown() const;

    // The model's rows and costs again, then a pivot on each basic variable
    // in the row not yet taken where its entry is largest. A variable whose
    // entries there all lie within kDependentPivot of 0 depends on the
    // others; the slack of a row left over takes its place. No pass is
    // counted, but the watch is asked (with `passes`) before each pivot:
    // false when it stops the solve.
    bool Remake(const PassWatch& watch, long long passes);

    // The times the tableau was made anew or its values worked out anew
    // because rounding had taken them out of feasibility.
    int Count() const { return remakes_; }
    void CountLostFeasibility() { ++remakes_; }

private:
    Tableau& t_;
    const Problem& p_;
    const FirstForm& first_;
    Basis& basis_;
    PivotKernel& kernel_;
    double madeGrowth_ = 0;  // the largest entry when it was last made anew
    int remakes_ = 0;
};
