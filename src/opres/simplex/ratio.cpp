// Harris's ratio tests, primal and dual, and Bland's rule.
#include "opres/simplex/ratio.h"

#include <algorithm>
#include <cmath>

namespace {

// A ratio test passes over entries below this fraction of the largest one it
// could take, so that no pivot is left to rounding when a sound one exists.
constexpr double kRelativePivot = 1e-7;

}  // namespace

std::vector<RatioRow> RatioCandidates(const Tableau& t, int e, const std::vector<double>* floors) {
    const int rows = t.Constraints(), g = t.BoundColumn();
    double largest = 0;
    for (int i = 1; i <= rows; ++i) largest = std::max(largest, t(i, e));
    std::vector<RatioRow> candidates;
    for (int i = 1; i <= rows; ++i) {
        const double a = t(i, e);
        if (a > std::max(floors ? (*floors)[size_t(i)] : kPivotTolerance, kRelativePivot * largest))
            candidates.push_back({i, t(i, g), a});
    }
    return candidates;
}

int LeavingRow(const std::vector<RatioRow>& candidates, const Basis& basis, Degeneracy& degeneracy) {
    const RatioRow* chosen = nullptr;
    if (degeneracy.LongRun()) {
        double best = INFINITY;
        for (const RatioRow& c : candidates) best = std::min(best, std::max(c.dist, 0.0) / c.rate);
        for (const RatioRow& c : candidates) {
            const bool tie = std::max(c.dist, 0.0) / c.rate <= best * (1 + 1e-12);
            if (tie && (!chosen || basis.Column(c.row) < basis.Column(chosen->row))) chosen = &c;
        }
    } else {
        double bound = INFINITY;
        for (const RatioRow& c : candidates) bound = std::min(bound, (c.dist + kFeasibilityTolerance) / c.rate);
        for (const RatioRow& c : candidates)
            if (c.dist / c.rate <= bound && (!chosen || c.rate > chosen->rate)) chosen = &c;
    }
    degeneracy.Count(chosen->dist <= kFeasibilityTolerance);
    return chosen->row;
}

int DualEnteringColumn(const Tableau& t, int r, Degeneracy& degeneracy, const std::vector<double>* floors) {
    const int g = t.BoundColumn();
    const double* row = t.Row(r);
    const double* objective = t.Row(t.ObjectiveRow());
    double largest = 0;
    for (int j = 1; j < g; ++j) largest = std::max(largest, -row[j]);
    const auto counts = [&](int j) {
        return row[j] < -std::max(floors ? (*floors)[size_t(j)] : kPivotTolerance, kRelativePivot * largest);
    };
    double bound = INFINITY;
    for (int j = 1; j < g; ++j)
        if (counts(j)) bound = std::min(bound, (objective[j] + kCostTolerance) / -row[j]);
    int e = 0;
    for (int j = 1; j < g; ++j)
        if (counts(j) && objective[j] / -row[j] <= bound && (e == 0 || row[j] < row[e])) e = j;
    if (e != 0) degeneracy.Count(objective[e] <= kCostTolerance);
    return e;
}
