// The basis inverse, values and costs made anew from the model for the basis
// at hand, so that the rounding that the passes have gathered is gone.
#pragma once
#include "opres/simplex/basis.h"
#include "opres/simplex/problem.h"
#include "opres/simplex/revised.h"
#include "opres/simplex/watch.h"

class Remaking {
public:
    // With `patient`, growth that came back once the form was made anew has
    // it made anew again only past kRegrowth times that growth.
    Remaking(RevisedForm& form, const FirstForm& first, Basis& basis, bool patient)
        : form_(form), first_(first), basis_(basis), patient_(patient) {}

    // Whether an entry has grown past kGrowthLimit, a hundred times past
    // the largest of when the form was last made from the model and, when
    // patient, kRegrowth times past the largest growth that a remaking has
    // cleared, or the basis broke (RevisedForm::Broken).
    bool Grown() const;

    // The inverse made anew (RevisedForm::MakeInverse) from the slack basis,
    // then the values and reduced costs from the model's bounds and costs and
    // the weights anew (RevisedForm::ExactWeights). No pass is counted, but
    // the watch is asked (with `passes`) before each pivot: false when it
    // stops the solve.
    bool Remake(const PassWatch& watch, long long passes);

    // The times the form was made anew, or its values worked out anew on
    // the model's bounds and found out of feasibility.
    int Count() const { return remakes_; }
    void CountLostFeasibility() { ++remakes_; }

private:
    RevisedForm& form_;
    const FirstForm& first_;
    Basis& basis_;
    bool patient_;
    double madeGrowth_ = 0;     // the largest entry when it was last made anew
    double clearedGrowth_ = 0;  // the largest growth that made it anew
    int remakes_ = 0;
};
