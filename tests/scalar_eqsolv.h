// The Gauss-Jordan elimination with full pivoting written as plain loops, one
// checked double-precision operation at a time: the yardstick that the solver
// must match bit for bit (unit table) and beat (benchmark).
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "console/checked.h"
#include "multi/eqsolv.h"

// Replaces a with its inverse and b with the solution of the system, in place, using indices 1 to
// n. The flag singular stays 1 until the last step, so an early return leaves a and b partly
// reduced.
inline void ScalarSolveLinearSystem(SquareTable& a, std::vector<double>& b, int16_t n, int16_t& singular) {
    const double bound = SingularBound(a, n);
    std::vector<int> pivotRow(n + 1), pivotCol(n + 1);
    std::vector<bool> used(n + 1);
    singular = 1;
    for (int i = 1; i <= n; ++i) {
        double big = 0;
        int irow = 0, icol = 0;
        for (int j = 1; j <= n; ++j) {
            if (used[j]) continue;
            for (int k = 1; k <= n; ++k)
                if (!used[k] && std::fabs(a(j, k)) > big) {
                    irow = j;
                    icol = k;
                    big = std::fabs(a(j, k));
                }
        }
        if (big <= bound) return;
        used[icol] = true;
        pivotRow[i] = irow;
        pivotCol[i] = icol;
        if (irow != icol) {
            for (int l = 1; l <= n; ++l) std::swap(a(irow, l), a(icol, l));
            std::swap(b[irow], b[icol]);
        }
        const Double piv = a(icol, icol);
        // Writing 1 before the division leaves 1/piv here, building the inverse in place: a pivot
        // of 4 becomes 0.25.
        a(icol, icol) = 1;
        for (int l = 1; l <= n; ++l) a(icol, l) = Double(a(icol, l)) / piv;
        b[icol] = Double(b[icol]) / piv;
        for (int ll = 1; ll <= n; ++ll) {
            if (ll == icol) continue;
            const Double dum = a(ll, icol);
            // Cleared first so that the loop leaves -dum/piv here: with dum 2 and piv 4, 0 - 0.25
            // * 2 = -0.5.
            a(ll, icol) = 0;
            for (int l = 1; l <= n; ++l) a(ll, l) = Double(a(ll, l)) - Double(a(icol, l)) * dum;
            b[ll] = Double(b[ll]) - Double(b[icol]) * dum;
        }
    }
    // Row swaps made on a become column swaps of its inverse, undone last first; b already is in
    // order.
    for (int l = n; l >= 1; --l)
        if (pivotRow[l] != pivotCol[l])
            for (int k = 1; k <= n; ++k) std::swap(a(k, pivotRow[l]), a(k, pivotCol[l]));
    singular = 0;
}
