// Harris's ratio tests, primal and dual, and Bland's rule.
#include "opres/simplex/ratio.h"

#include <algorithm>
#include <cmath>

namespace {

// A ratio test passes over entries below this fraction of the largest one it
// could take, so that no pivot is left to rounding when a sound one exists.
constexpr double kRelativePivot = 1e-7;

}  // namespace

// Entry 0 of each vector is unused, since rows count from 1. Only positive entries can set the
// largest, and a column with none above its threshold gives an empty list.
std::vector<RatioRow> RatioCandidates(const std::vector<double>& column, const std::vector<double>& values,
                                      const std::vector<double>* floors) {
    const int rows = int(column.size()) - 1;
    double largest = 0;
    for (int i = 1; i <= rows; ++i) largest = std::max(largest, column[size_t(i)]);
    std::vector<RatioRow> candidates;
    for (int i = 1; i <= rows; ++i) {
        const double a = column[size_t(i)];
        // Both limits must be passed: with a largest entry of 5000 the relative one is 5e-4, so an
        // entry of 1e-4 is left out even where its floor is lower.
        if (a > std::max(floors ? (*floors)[size_t(i)] : kPivotTolerance, kRelativePivot * largest))
            candidates.push_back({i, values[size_t(i)], a});
    }
    return candidates;
}

// Needs at least one candidate, since the chosen row is read at the end whichever rule ran.
int LeavingRow(const std::vector<RatioRow>& candidates, const Basis& basis, Degeneracy& degeneracy) {
    const RatioRow* chosen = nullptr;
    if (degeneracy.LongRun()) {
        double best = INFINITY;
        // A value already below 0 counts as distance 0, which keeps the step from turning
        // negative.
        for (const RatioRow& c : candidates) best = std::min(best, std::max(c.dist, 0.0) / c.rate);
        for (const RatioRow& c : candidates) {
            const bool tie = std::max(c.dist, 0.0) / c.rate <= best * (1 + 1e-12);
            if (tie && (!chosen || basis.Column(c.row) < basis.Column(chosen->row))) chosen = &c;
        }
    } else {
        double bound = INFINITY;
        // Were the tolerance 0.1, dist 1 at rate 1 and dist 4.2 at rate 4 would give limits 1.1
        // and 1.075. Ratios 1 and 1.05 both pass 1.075, so rate 4 wins and the other value ends at
        // -0.05.
        for (const RatioRow& c : candidates) bound = std::min(bound, (c.dist + kFeasibilityTolerance) / c.rate);
        for (const RatioRow& c : candidates)
            if (c.dist / c.rate <= bound && (!chosen || c.rate > chosen->rate)) chosen = &c;
    }
    degeneracy.Count(chosen->dist <= kFeasibilityTolerance);
    return chosen->row;
}

int DualEnteringColumn(const std::vector<double>& row, const std::vector<double>& costs, Degeneracy& degeneracy,
                       const std::vector<double>* floors) {
    const int g = int(row.size());
    double largest = 0;
    for (int j = 1; j < g; ++j) largest = std::max(largest, -row[size_t(j)]);
    // Only negative entries limit the step, so sizes are taken as -row and the lowest entry is the
    // largest pivot.
    const auto counts = [&](int j) {
        return row[size_t(j)] < -std::max(floors ? (*floors)[size_t(j)] : kPivotTolerance, kRelativePivot * largest);
    };
    double bound = INFINITY;
    for (int j = 1; j < g; ++j)
        if (counts(j)) bound = std::min(bound, (costs[size_t(j)] + kCostTolerance) / -row[size_t(j)]);
    int e = 0;
    for (int j = 1; j < g; ++j)
        if (counts(j) && costs[size_t(j)] / -row[size_t(j)] <= bound && (e == 0 || row[size_t(j)] < row[size_t(e)])) e = j;
    if (e != 0) degeneracy.Count(costs[size_t(e)] <= kCostTolerance);
    return e;
}

int StrictDualEnteringColumn(const std::vector<double>& row, const std::vector<double>& costs,
                             const std::vector<double>& floors) {
    const int g = int(row.size());
    const auto counts = [&](int j) { return row[size_t(j)] < -floors[size_t(j)]; };
    // A cost below 0 gives ratio 0, and then only columns with ratio 0 tie.
    const auto ratio = [&](int j) { return std::max(costs[size_t(j)], 0.0) / -row[size_t(j)]; };
    double bound = INFINITY;
    for (int j = 1; j < g; ++j)
        if (counts(j)) bound = std::min(bound, ratio(j));
    int e = 0;
    for (int j = 1; j < g; ++j)
        if (counts(j) && ratio(j) <= bound * (1 + 1e-12) && (e == 0 || row[size_t(j)] < row[size_t(e)])) e = j;
    return e;
}
