// The binomial screen: λ trials, κ successes and p typed on one line, answered
// on the same line with the probability of exactly κ and of at most κ successes.
#include "prob/binom.h"

#include <cmath>

#include "kit/pause.h"
#include "prob/linechecks.h"
#include "prob/screens.h"

namespace {

const Double kInvalid = -1;

// ln n! from the log-gamma function, to a few units in its last place and
// finite for every 16-bit count.
Double LogFactorial(int n) { return std::lgamma(n + 1.0); }

// Prints the message of each check the line fails, with the rising tones;
// true when it passes them all.
bool AcceptLine(int16_t trials, int16_t successes, Double p) {
    LineChecks checks;
    checks.Check(trials < successes, " == ** Λάθος: λ => κ"_t);
    checks.Check(successes < 0, " == ** Λάθος: κ => 0 "_t);
    checks.Check(p < 0, " == ** Λάθος: p => 0 "_t);
    checks.Check(p > 1, " == ** Λάθος: p <= 1 "_t);
    return checks.Passed();
}

// Each term from scratch, for 0 to κ successes; the last and their sum in percent.
void ShowTerms(int16_t trials, int16_t successes, Double p) {
    Double last = 0, sum = 0;
    for (int i = 0; i <= successes; ++i) {
        last = BinomialTerm(trials, int16_t(i), p);
        sum = sum + last;
    }
    const Double hundred = 100;
    PrintPicture(" ==>  P(κ):##.###%  ΣP(κ):##.###%"_t, {hundred * last, hundred * sum}, true);
}

}  // namespace

Double BinomialTerm(int16_t n, int16_t k, Double p) {
    if (n < 1 || k < 0 || k > n || p < 0 || p > 1) return kInvalid;
    if (p == 0) return k == 0 ? Double(1) : Double(0);
    if (p == 1) return k == n ? Double(1) : Double(0);
    const Double logCoefficient = LogFactorial(n) - LogFactorial(k) - LogFactorial(n - k);
    // ln(1 - p) through log1p keeps the digits of a p near 0
    const Double logFailure = std::log1p(-double(p));
    return Exp(logCoefficient + Double(k) * Log(p) + Double(n - k) * logFailure);
}

void RunBinomial() {
    TitleBox("Δυωνυμική Κατανωμή"_t);
    EndLine();
    CentreLine("λ = Αριθ.Δοκιμών / κ = Αριθ.Επιτυχιών / p = Αριθ.Επιτυχιών με 1 Δοκιμή"_t);
    CentreLine("Δώσε τα 3 νούμερα μέσω κόμμα (π.χ. '5 , 3, .25') ή F10 ('0,0,0') για τέλος"_t);
    RuleLine(1);
    F10Text("0,0,0\r");
    for (;;) {
        const FieldValues line =
            FieldInput("λ, κ, p"_t, true, true, {Field::Integer, Field::Integer, Field::Real});
        const int16_t trials = line.Int(0), successes = line.Int(1);
        const Double p = line.Dbl(2);
        if (trials == 0) break;
        if (AcceptLine(trials, successes, p)) ShowTerms(trials, successes, p);
    }
    F10Text("");
}
