// The growth check and the remaking of the tableau from the model.
#include "opres/simplex/remake.h"

#include <cmath>
#include <vector>

namespace {

// An entry beyond this (the scaled model's are below 2) means that the passes
// may have gathered rounding that matters: the tableau is made anew from the
// model before the next pass (and so before any answer is taken from it).
constexpr double kGrowthLimit = 1e6;
// Making the tableau anew, a basic variable whose entries in the rows left
// lie within this of 0 depends on the others (a basis that needs entries
// smaller still leaves double precision too few digits; the columns of the
// scaled model have largest magnitudes in [1, 2)).
constexpr double kDependentPivot = 1e-12;

}  // namespace

bool Remaking::Grown() const {
    const double growth = kernel_.Growth();
    return growth > kGrowthLimit && growth > 100 * madeGrowth_;
}

bool Remaking::Remake(const PassWatch& watch, long long passes) {
    const int rows = p_.Rows(), vars = p_.Vars(), g = t_.BoundColumn();
    const std::vector<int> wanted(basis_.Columns().begin() + 1, basis_.Columns().end());
    t_.Clear();
    FillTableau(t_, p_, true);
    std::vector<char> taken(size_t(rows) + 1, 0);
    for (int i = 1; i <= rows; ++i) t_(i, g) = first_.bounds[size_t(i)];
    basis_.ToSlacks();
    for (int j : wanted)
        if (j > vars) taken[size_t(j - vars)] = 1;
    kernel_.ResetGrowth();
    for (int j : wanted) {
        if (j > vars) continue;
        int r = 0;
        for (int i = 1; i <= rows; ++i)
            if (!taken[size_t(i)] && (r == 0 || std::fabs(t_(i, j)) > std::fabs(t_(r, j)))) r = i;
        if (r == 0 || !(std::fabs(t_(r, j)) > kDependentPivot)) continue;
        if (watch && !watch(passes)) return false;
        PivotOn(kernel_, basis_, r, j);
        taken[size_t(r)] = 1;
    }
    kernel_.ComputeNorms();
    madeGrowth_ = kernel_.Growth();
    ++remakes_;
    return true;
}
