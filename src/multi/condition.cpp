/*
 * Turns bounds on relative error into a number of reliable digits and writes a warning, to a
 * printer or a CSV sheet, when they are too few.
 */
#include "multi/condition.h"

#include <algorithm>
#include <cmath>

#include "kit/pause.h"

int TrustedDigits(double relativeError) {
    // Written as a negation so that NaN also gives 0.
    if (!(relativeError < 1)) return 0;
    if (relativeError <= 0) return kShownDigits;
    // A bound of 3e-5 gives 4.52, hence 4 digits.
    const double digits = std::floor(-std::log10(relativeError));
    return digits >= kShownDigits ? kShownDigits : int(digits);
}

int TrustedDigits(const CoefficientTrust& trust) {
    int fewest = 0;
    for (double e : trust.relative) {
        const int digits = TrustedDigits(e);
        // Zero in fewest means none found yet, so the first usable coefficient sets it.
        if (digits >= 1) fewest = fewest == 0 ? digits : std::min(fewest, digits);
    }
    return fewest;
}

void WarnOfCondition(Printer& out, int digits) {
    if (!NeedsWarning(digits)) return;
    out.Print("Προσοχή: κακή κατάσταση ─ αξιόπιστα περίπου "_t + IntText(int16_t(digits)) + " ψηφία"_t, true);
}

void WarnOfCondition(CsvSheet& sheet, int digits) {
    if (NeedsWarning(digits)) AddFigure(sheet, "Αξιόπιστα ψηφία"_t, double(digits));
}
