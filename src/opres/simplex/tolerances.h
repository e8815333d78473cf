// The tolerances that the parts of the passes share.
//
// The problem is scaled (every row and column of the coefficients by a power of
// two to a largest magnitude in [1, 2), the bounds and the objective as wholes
// likewise), so these tolerances hold relative to the data; a value whose own
// terms are smaller is held to a share of them (see Refinement).
#pragma once

constexpr double kPivotTolerance = 1e-9;        // smallest entry a ratio test takes
constexpr double kCostTolerance = 1e-9;         // a reduced cost below minus this improves
constexpr double kFeasibilityTolerance = 1e-9;  // a basic value below minus this is infeasible
