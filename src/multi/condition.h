// How many of the 7 digits a result shows can be trusted, from a bound on
// its relative error, and the warning line where that is fewer than 6.
#pragma once
#include "console/console.h"
#include "kit/csvsheet.h"
#include "multi/lsqfit.h"

// The digits shown.
constexpr int kShownDigits = 7;

// ⌊-log10(e)⌋ capped at kShownDigits; 0 when e is 1 or more, or not finite.
int TrustedDigits(double relativeError);

// The digits of a fit's coefficients: the fewest among those that show at
// least one (a coefficient whose bound exceeds it is 0 but for rounding, and
// shows nothing to trust or distrust); 0 when not one coefficient shows a
// digit that can be trusted.
int TrustedDigits(const CoefficientTrust& trust);

// True when a result shows digits that its error bound does not vouch for.
inline bool NeedsWarning(int digits) { return digits < kShownDigits - 1; }

// "Προσοχή: κακή κατάσταση ─ αξιόπιστα περίπου N ψηφία" as one line, when
// NeedsWarning(digits); nothing otherwise.
void WarnOfCondition(Printer& out, int digits);
// The same in a CSV table: a row "Αξιόπιστα ψηφία" with N.
void WarnOfCondition(CsvSheet& sheet, int digits);
