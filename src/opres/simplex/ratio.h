// The ratio tests: the row that leaves as a column enters (Harris's two
// passes, Bland's rule in long degenerate runs), and the column that enters
// as a row leaves in the dual simplex method.
#pragma once
#include <vector>

#include "opres/simplex/basis.h"
#include "opres/simplex/degeneracy.h"

// A candidate of a ratio test: how far its basic value may move (dist) and how
// fast it moves as the entering variable grows (rate > 0).
struct RatioRow {
    int row;
    double dist;
    double rate;
};

// The rows whose entry in column e can limit it: those beyond their floor
// (kPivotTolerance, or those of `floors`, for entries worked out anew)
// and beyond a small share of the largest.
// `column` is the entering column e (B⁻¹ times its entries), `values` the basic values.
std::vector<RatioRow> RatioCandidates(const std::vector<double>& column, const std::vector<double>& values,
                                      const std::vector<double>* floors);

// Harris's two-pass test: the largest rate among the rows whose ratio lies
// within the tolerance of the smallest (so no value falls below minus the
// tolerance). Under Bland's rule: the smallest ratio, ties to the lowest
// basic column. The pass is counted degenerate or not.
int LeavingRow(const std::vector<RatioRow>& candidates, const Basis& basis, Degeneracy& degeneracy);

// The dual ratio test on `row` (row r of B⁻¹·[A I]) with reduced costs `costs`: among the columns whose entry can raise the
// row's value, the one whose reduced cost reaches 0 first (Harris's two
// passes, the largest entry within the tolerance); 0 when none can. An entry
// counts when it lies beyond its floor (kPivotTolerance, or those of
// `floors`, for entries worked out anew) and beyond a small share of the
// largest. A column found counts the pass degenerate or not.
int DualEnteringColumn(const std::vector<double>& row, const std::vector<double>& costs, Degeneracy& degeneracy,
                       const std::vector<double>* floors = nullptr);

// The dual ratio test on a row worked out anew, every entry beyond its floor
// a limit: the smallest ratio (costs below 0 taken as 0), ties to the
// largest entry, so that no reduced cost falls below 0; 0 when none can.
int StrictDualEnteringColumn(const std::vector<double>& row, const std::vector<double>& costs,
                             const std::vector<double>& floors);
