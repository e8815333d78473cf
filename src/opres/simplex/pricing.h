// Pricing: the column that enters (the steepest edge) and, for the dual
// simplex method, the row that leaves (the dual steepest edge).
#pragma once
#include "opres/simplex/basis.h"
#include "opres/simplex/revised.h"

// The column of the steepest edge (its reduced cost squared over its weight)
// among those with a negative reduced cost (under Bland's rule: the first of
// them); 0 when none is below its tolerance.
int EnteringColumn(const RevisedForm& form, const Basis& basis, bool bland);

// The row whose value lies furthest below 0 for the length of its row of
// B⁻¹ (the dual steepest edge), among those below minus their tolerance; 0
// when none.
int MostInfeasibleRow(const RevisedForm& form, const Basis& basis);
