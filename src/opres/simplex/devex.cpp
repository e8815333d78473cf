// Devex reference weights through the pivots.
#include "opres/simplex/devex.h"

#include <algorithm>

namespace {

// An entering weight of the recurrences this many times its exact value for
// the framework shows that the framework has grown stale.
constexpr double kDevexStray = 3;

}  // namespace

void DevexWeights::Reset(const Basis& basis) {
    const std::vector<char> basic = basis.Marks();
    for (size_t j = 1; j < weights_.size(); ++j) {
        weights_[j] = 1;
        reference_[j] = !basic[j];
    }
}

bool DevexWeights::Update(int r, int e, const std::vector<double>& column, const std::vector<double>& row,
                          const Basis& basis) {
    double exact = reference_[size_t(e)] ? 1 : 0;
    for (size_t i = 1; i < column.size(); ++i)
        if (reference_[size_t(basis.Column(int(i)))]) exact += column[i] * column[i];
    const bool stale = weights_[size_t(e)] > kDevexStray * exact;
    const double entering = std::max(exact, 1.0), pivot = column[size_t(r)];
    for (size_t j = 1; j < row.size(); ++j) {
        const double ratio = row[j] / pivot;
        if (ratio != 0) weights_[j] = std::max(weights_[j], ratio * ratio * entering);
    }
    weights_[size_t(basis.Column(r))] = std::max(entering / (pivot * pivot), 1.0);
    return stale;
}
