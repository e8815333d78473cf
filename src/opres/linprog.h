// The linear-programming model and its simplex solution, shared by the
// linear-programming screen and its unit tables.
#pragma once
#include <cstdint>
#include <vector>

#include "console/cp737.h"

// "MAX": maximise c·X subject to a·X <= b; "MIN": minimise c·X subject to
// a·X >= b; X >= 0 in both.
struct LpModel {
    Text kind;
    int16_t n = 0;          // variables
    int16_t m = 0;          // constraints
    std::vector<float> a;   // a(i, j) at (i - 1) * n + (j - 1)
    std::vector<float> b;   // b(i) at i - 1
    std::vector<float> c;   // c(j) at j - 1

    float A(int i, int j) const { return a[size_t(i - 1) * size_t(n) + size_t(j - 1)]; }
};

enum class SimplexOutcome { Optimal, Degenerate, Unbounded, NoSolution };

struct SimplexResult {
    SimplexOutcome outcome = SimplexOutcome::Optimal;
    long passes = 0;          // every pass, the last one included
    float z = 0;              // the objective value when optimal
    std::vector<float> x;     // X(j) at j - 1 when optimal
};

// Fails with error 7 when the tableau of a model of n variables and m
// constraints would not fit in memory.
void CheckTableauSize(int16_t n, int16_t m);

// Solves a "MAX" model from its slack basis, a "MIN" model through its dual.
SimplexResult SolveSimplex(const LpModel& model);
