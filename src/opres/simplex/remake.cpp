// The growth check and the remaking of the form from the model.
#include "opres/simplex/remake.h"

#include <algorithm>
#include <vector>

namespace {

// An entry beyond this (the scaled model's are below 2) means that the passes
// may have gathered rounding that matters: the form is made anew from the
// model before the next pass (and so before any answer is taken from it).
constexpr double kGrowthLimit = 1e6;
// Growth that came back once the form was made anew is the model's own (its
// condition), not gathered rounding: patient passes have the form made anew
// for growth again only past this many times the largest that a remaking
// has cleared.
constexpr double kRegrowth = 10;

}  // namespace

bool Remaking::Grown() const {
    const double growth = form_.Growth();
    return form_.Broken() ||
           (growth > kGrowthLimit && growth > 100 * madeGrowth_ && (!patient_ || growth > kRegrowth * clearedGrowth_));
}

bool Remaking::Remake(const PassWatch& watch, long long passes) {
    if (!form_.Broken()) clearedGrowth_ = std::max(clearedGrowth_, form_.Growth());
    const std::vector<int> wanted(basis_.Columns().begin() + 1, basis_.Columns().end());
    basis_.ToSlacks();
    form_.ResetGrowth();
    if (!form_.MakeInverse(wanted, watch, passes)) return false;
    form_.ValuesFrom(first_.bounds);
    form_.CostsFrom(first_.objective);
    form_.ExactWeights();
    madeGrowth_ = form_.Growth();
    ++remakes_;
    return true;
}
