// The Poisson screen: K and λ typed on one line, then the table of P(I) and
// Σ(P) for the counts 0 to K on a fresh screen each time. Each term is formed
// from its logarithm, I ln|λ| - λ - ln I!, so that a large λ, whose e^-λ is
// below the double range, still gives the terms near its mean; a negative λ
// gives terms of alternating sign.
#include <cmath>

#include "kit/pause.h"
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

// e^-λ λ^count / count! for a λ other than 0.
Double PoissonTerm(int count, Double mean) {
    const Double logTerm = Double(count) * Log(Abs(mean)) - mean - Double(std::lgamma(count + 1.0));
    const Double size = Exp(logTerm);
    return mean < 0 && count % 2 == 1 ? -size : size;
}

// The table under its header: the row for count 0 always (a negative K gives
// only that one), then one for each count to K; the last row is left without a
// line end.
void ShowTable(int16_t last, Double mean) {
    RuleLine(1);
    PrintText(" I        P        Σ(P)"_t, true);
    RuleLine(1);
    Double sum = 0;
    for (int i = 0; i == 0 || i <= last; ++i) {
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
        const FieldValues line = FieldInput("K, λ"_t, true, true, {Field::Integer, Field::Real});
        const int16_t last = line.Int(0);
        const Double mean = line.Dbl(1);
        if (last == 0 || mean == 0) break;
        ShowTable(last, mean);
        WaitAnyKey();
    }
    F10Text("");
}
