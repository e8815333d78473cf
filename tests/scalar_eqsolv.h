// The Gauss-Jordan elimination with full pivoting written as plain loops, one
// checked single-precision operation at a time: the yardstick that the solver
// must match bit for bit (unit table) and beat (benchmark).
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "console/checked.h"
#include "multi/eqsolv.h"

inline void ScalarSolveLinearSystem(SquareTable& a, std::vector<float>& b, int16_t n, int16_t& singular) {
    std::vector<int16_t> pivotRow(n + 1), pivotCol(n + 1), used(n + 1);
    int16_t irow = 0, icol = 0;
    singular = 0;
    for (int i = 1; i <= n; ++i) {
        float big = 0;
        for (int j = 1; j <= n; ++j) {
            if (used[j] == 1) continue;
            for (int k = 1; k <= n; ++k) {
                if (used[k] > 1) {
                    singular = 1;
                    return;
                }
                if (used[k] != 1 && std::fabs(a(j, k)) > big) {
                    irow = j;
                    icol = k;
                    big = std::fabs(a(j, k));
                }
            }
        }
        ++used[icol];
        pivotRow[i] = irow;
        pivotCol[i] = icol;
        if (irow != icol) {
            for (int l = 1; l <= n; ++l) std::swap(a(irow, l), a(icol, l));
            std::swap(b[irow], b[icol]);
        }
        const Single piv = a(icol, icol);
        a(icol, icol) = 1;
        for (int l = 1; l <= n; ++l) a(icol, l) = Single(a(icol, l)) / piv;
        b[icol] = Single(b[icol]) / piv;
        for (int ll = 1; ll <= n; ++ll) {
            if (ll == icol) continue;
            const Single dum = a(ll, icol);
            a(ll, icol) = 0;
            for (int l = 1; l <= n; ++l) a(ll, l) = Single(a(ll, l)) - Single(a(icol, l)) * dum;
            b[ll] = Single(b[ll]) - Single(b[icol]) * dum;
        }
    }
    for (int l = n; l >= 1; --l)
        if (pivotRow[l] != pivotCol[l])
            for (int k = 1; k <= n; ++k) std::swap(a(k, pivotRow[l]), a(k, pivotCol[l]));
    for (int i = 1; i <= n; ++i)
        if (used[i] != 1) {
            singular = 1;
            return;
        }
}
