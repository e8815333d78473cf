// A linear system equilibrated before it is solved, and the condition of
// what was solved.
#pragma once
#include <cstdint>
#include <vector>

#include "multi/eqsolv.h"

// Solves as SolveLinearSystem does, after scaling the rows and the columns
// by powers of two that balance them (the largest magnitude of each in 1 … 2,
// the rows and columns of very different sizes brought together first).
// Powers of two scale exactly (but where an element falls below the normal
// range), so the system is the same one; but the test for a singular matrix
// then weighs rows and columns of one size, and a regular system with rows
// of 1E-200 and 1E+200, or columns of 1E-290 and 1E+290, is solved. On return
// b holds the unknowns and a the inverse, as there. The result is the 1-norm
// condition of the scaled matrix, ‖A‖ · ‖A⁻¹‖ from the inverse the
// elimination leaves (0 when the matrix is singular). Overflow fails with error 6.
double SolveEquilibrated(SquareTable& a, std::vector<double>& b, int16_t n, int16_t& singular);
