// The Poisson screen: K and λ typed on one line, then the table of P(I) and
// Σ(P) for the counts 0 to K on a fresh screen each time. Each term is formed
// from its logarithm, I ln λ - λ - ln I!, so that a large λ, whose e^-λ is
// below the double range, still gives the terms near its mean. A negative K
// or λ is no distribution: the line is refused and asked again.
#include <cmath>

#include "kit/pause.h"
#include "prob/linechecks.h"
#include "prob/screens.h"

namespace {

const Text kRowPicture = "##      #.######   #.######";

void ShowPrompts() {
    TitleBox("Κατανωμή Poisson"_t);
    EndLine();
    CentreLine("K = Αριθμός Δοκιμών / λ = Μέση Τιμή (np)"_t);
    CentreLine("Δώσε τα 2 νούμερα μέσω κόμμα (π.χ. '5 , .2') ή F10 ('0,0') για τέλος"_t);
    RuleLine(1);
}

// e^-λ λ^count / count! for a λ above 0.
Double PoissonTerm(int count, Double mean) {
    return Exp(Double(count) * Log(mean) - mean - Double(std::lgamma(count + 1.0)));
}

// True when the line passes every check.
bool AcceptLine(int16_t last, Double mean) {
    LineChecks checks;
    checks.Check(last < 0, " == ** Λάθος: K => 0 "_t);
    checks.Check(mean < 0, " == ** Λάθος: λ => 0 "_t);
    return checks.Passed();
}

// K and λ, asked again on the next line while the line is refused; false for
// a zero K or λ, which ends the screen.
bool AskCountAndMean(int16_t& last, Double& mean) {
    for (;;) {
        const FieldValues line = FieldInput("K, λ"_t, true, true, {Field::Integer, Field::Real});
        last = line.Int(0);
        mean = line.Dbl(1);
        if (last == 0 || mean == 0) return false;
        if (AcceptLine(last, mean)) return true;
    }
}

// The table under its header: one row for each count 0 to K; the last row is
// left without a line end.
void ShowTable(int16_t last, Double mean) {
    RuleLine(1);
    PrintText(" I        P        Σ(P)"_t, true);
    RuleLine(1);
    Double sum = 0;
    for (int i = 0; i <= last; ++i) {
        const Double p = PoissonTerm(i, mean);
        sum += p;
        if (i > 1) EndLine();
        PrintPicture(kRowPicture, {double(i), p, sum}, i == 0);
    }
}

}  // namespace

void RunPoisson() {
    F10Text("0, 0\r");
    for (;;) {
        ShowPrompts();
        int16_t last;
        Double mean;
        if (!AskCountAndMean(last, mean)) break;
        ShowTable(last, mean);
        WaitAnyKey();
    }
    F10Text("");
}
