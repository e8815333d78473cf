// The weights that primal pricing divides by: devex reference weights
// (Forrest and Goldfarb's approximation of the steepest edge), kept from the
// pivot row alone, so that a pass needs no product beyond the row itself.
#pragma once
#include <vector>

#include "opres/simplex/basis.h"

class DevexWeights {
public:
    explicit DevexWeights(int count) : weights_(size_t(count) + 1, 1.0), reference_(size_t(count) + 1, 0) {}

    // A new reference framework: the columns outside the basis, each of
    // weight 1.
    void Reset(const Basis& basis);
    // Column e about to enter the basis in row r (basis still the one before
    // the pivot), `column` B⁻¹ times its entries and `row` row r of
    // B⁻¹·[A I]: each column of the row takes at least its share of the
    // entering column's weight, the leaving one that weight over the pivot
    // squared. The entering weight is first taken exact for the framework
    // from `column`. True when the recurrences had let it stray more than
    // kDevexStray times from that: the framework is stale, to be Reset once
    // the pivot is made.
    bool Update(int r, int e, const std::vector<double>& column, const std::vector<double>& row, const Basis& basis);

    double Weight(int j) const { return weights_[size_t(j)]; }

private:
    std::vector<double> weights_;
    std::vector<char> reference_;  // 1 for the columns of the framework
};
