// Degenerate passes and what breaks their ties: bounds perturbed, costs
// shifted, and Bland's rule once a run of them goes on.
#pragma once
#include <random>
#include <vector>

#include "opres/simplex/basis.h"
#include "opres/simplex/revised.h"

// Degenerate passes in a row after which the bounds are perturbed (each basic
// value raised by a random amount of about kPerturbation, which breaks the
// ties), at most kPerturbationRounds times a solve; after those, Bland's rule
// chooses while degenerate passes repeat. The model's own bounds come back
// before any answer is taken. The search for a feasible basis shifts the costs
// by such amounts in the same way.
constexpr int kPerturbationRounds = 3;

class Degeneracy {
public:
    // Counts a pass of the ratio tests: degenerate or not.
    void Count(bool degenerate) { run_ = degenerate ? run_ + 1 : 0; }
    void Reset() { run_ = 0; }
    // Whether degenerate passes have run long enough to break their ties;
    // while they go on, Bland's rule chooses.
    bool LongRun() const;

    // Raises every feasible basic value by a random amount in [1, 2) times
    // kPerturbation, so that no ratio ties at 0.
    void Perturb(RevisedForm& form);
    bool MayPerturb() const { return perturbations_ < kPerturbationRounds; }
    // The model's own bounds are back: they may be perturbed again.
    void AllowPerturbing() { perturbations_ = 0; }
    // Raises every reduced cost of a column outside the basis to a random
    // amount in [1, 2) times kPerturbation above the larger of it and 0.
    void ShiftCosts(std::vector<double>& costs, const Basis& basis);

private:
    int run_ = 0;  // degenerate passes in a row
    int perturbations_ = 0;
    std::mt19937 random_{1993};
};
