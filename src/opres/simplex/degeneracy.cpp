// Perturbed bounds, shifted costs, and the costs brought back.
#include "opres/simplex/degeneracy.h"

#include <algorithm>

namespace {

constexpr int kDegenerateRun = 10;
constexpr double kPerturbation = 1e-7;

}  // namespace

bool Degeneracy::LongRun() const { return run_ >= kDegenerateRun; }

void Degeneracy::Perturb(Tableau& t) {
    const int g = t.BoundColumn();
    std::uniform_real_distribution<double> amount(kPerturbation, 2 * kPerturbation);
    for (int i = 1; i <= t.Constraints(); ++i)
        if (t(i, g) >= -kFeasibilityTolerance) t(i, g) += amount(random_);
    ++perturbations_;
    run_ = 0;
}

void Degeneracy::ShiftCosts(Tableau& t, const Basis& basis) {
    const std::vector<char> basic = basis.Marks();
    std::uniform_real_distribution<double> amount(kPerturbation, 2 * kPerturbation);
    double* objective = t.Row(t.ObjectiveRow());
    for (int j = 1; j < t.BoundColumn(); ++j)
        if (!basic[size_t(j)]) objective[j] = std::max(objective[j], 0.0) + amount(random_);
    run_ = 0;
}

void RestoreCosts(Tableau& t, const Basis& basis, const std::vector<double>& first) {
    const int rows = t.Constraints(), g = t.BoundColumn();
    double* objective = t.Row(t.ObjectiveRow());
    std::copy(first.begin(), first.end(), objective);
    for (int i = 1; i <= rows; ++i) {
        const double cost = -first[size_t(basis.Column(i))];
        if (cost == 0) continue;
        const double* row = t.Row(i);
        for (int j = 1; j <= g; ++j) objective[j] += cost * row[j];
    }
    for (int i = 1; i <= rows; ++i) objective[basis.Column(i)] = 0;
}
