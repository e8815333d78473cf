// Perturbed bounds and shifted costs.
#include "opres/simplex/degeneracy.h"

#include <algorithm>

namespace {

constexpr int kDegenerateRun = 10;
constexpr double kPerturbation = 1e-7;

}  // namespace

// True from the tenth degenerate pass in a row until run_ goes back to 0.
bool Degeneracy::LongRun() const { return run_ >= kDegenerateRun; }

void Degeneracy::Perturb(RevisedForm& form) {
    std::uniform_real_distribution<double> amount(kPerturbation, 2 * kPerturbation);
    const std::vector<double>& values = form.Values();
    std::vector<double> amounts(values.size(), 0.0);
    // A value already below minus the tolerance gets amount 0, so infeasible rows are not raised.
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] >= -kFeasibilityTolerance) amounts[i] = amount(random_);
    form.Raise(amounts);
    ++perturbations_;
    run_ = 0;
}

void Degeneracy::ShiftCosts(std::vector<double>& costs, const Basis& basis) {
    const std::vector<char> basic = basis.Marks();
    std::uniform_real_distribution<double> amount(kPerturbation, 2 * kPerturbation);
    // A cost of -0.5 with a draw of 1.5e-7 becomes 1.5e-7, so each nonbasic cost ends above 0.
    for (size_t j = 1; j < costs.size(); ++j)
        if (!basic[j]) costs[j] = std::max(costs[j], 0.0) + amount(random_);
    run_ = 0;
}
