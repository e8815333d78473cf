// The binomial screen: λ trials, κ successes and p typed on one line, answered
// on the same line with the probability of exactly κ and of at most κ successes.
#include "prob/binom.h"

#include <algorithm>

#include "shell/methods.h"
#include "shell/pause.h"

namespace {

const Single kInvalid = -1;

// The binomial coefficient in double precision: the falling product
// n (n - 1) ... (a + 1) first, then the divisions by 2 ... b, where a and b
// are the larger and smaller of k and n - k. For k = 0 or k = n both loops
// are empty and the coefficient is 1. A product beyond the double range is
// an overflow.
Double BinomialCoefficient(int16_t n, int16_t k) {
    const int larger = std::max(k, int16_t(n - k));
    const int smaller = std::min(k, int16_t(n - k));
    Double c = 1;
    for (int j = n; j > larger; --j) c *= Double(j);
    for (int j = 2; j <= smaller; ++j) c /= Double(j);
    return c;
}

// Prints the message of each check the line fails, with the rising tones;
// true when it passes them all.
bool AcceptLine(int16_t trials, int16_t successes, Single p) {
    bool ok = true;
    const auto refuse = [&ok](const Text& message) {
        PrintText(message, true);
        ok = false;
        RisingTones();
    };
    if (trials < successes) refuse(" == ** Λάθος: λ => κ"_t);
    if (successes < 0) refuse(" == ** Λάθος: κ => 0 "_t);
    if (p < 0) refuse(" == ** Λάθος: p => 0 "_t);
    if (p > 1) refuse(" == ** Λάθος: p <= 1 "_t);
    return ok;
}

// Each term from scratch, for 0 to κ successes; the last and their sum in percent.
void ShowTerms(int16_t trials, int16_t successes, Single p) {
    Single last = 0, sum = 0;
    for (int i = 0; i <= successes; ++i) {
        last = BinomialTerm(trials, int16_t(i), p);
        sum = sum + last;
    }
    const Single hundred = 100;
    PrintPicture(" ==>  P(κ):##.###%  ΣP(κ):##.###%"_t, {hundred * last, hundred * sum}, true);
}

}  // namespace

Single BinomialTerm(int16_t n, int16_t k, Single p) {
    if (n < 1 || k < 0 || k > n || p < 0 || p > 1) return kInvalid;
    if (p == 0) return k == 0 ? Single(1) : Single(0);
    if (p == 1) return k == n ? Single(1) : Single(0);
    const Single t = Single(Double(Power(p, Single(k))) * BinomialCoefficient(n, k));
    return Power(Single(1) - p, Single(n - k)) * t;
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
        const Single p = line.Dbl(2);
        if (trials == 0) break;
        if (AcceptLine(trials, successes, p)) ShowTerms(trials, successes, p);
    }
    F10Text("");
}
