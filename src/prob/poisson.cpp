// The Poisson screen: K and λ typed on one line, then the table of P(I) and
// Σ(P) for the counts 0 to K on a fresh screen each time. The terms follow the
// recurrence P(0) = e^-λ, P(I) = P(I - 1) / I · λ, so no factorial is formed.
#include "shell/methods.h"
#include "shell/pause.h"

namespace {

const Text kRowPicture = "##      #.######   #.######";

void ShowPrompts() {
    TitleBox("Κατανωμή Poisson"_t);
    EndLine();
    CentreLine("K = Αριθμός Δοκιμών / λ = Μέση Τιμή (np)"_t);
    CentreLine("Δώσε τα 2 νούμερα μέσω κόμμα (π.χ. '5 , .2') ή F10 ('0,0') για τέλος"_t);
    RuleLine(1);
}

// The table under its header; the last row is left without a line end.
void ShowTable(int16_t last, Single mean) {
    RuleLine(1);
    PrintText(" I        P        Σ(P)"_t, true);
    RuleLine(1);
    Single p = Exp(-mean);
    Single sum = p;
    PrintPicture(kRowPicture, {0, p, sum}, true);
    for (int i = 1; i <= last; ++i) {
        p = p / Single(i) * mean;
        sum = sum + p;
        if (i > 1) EndLine();
        PrintPicture(kRowPicture, {double(i), p, sum}, false);
    }
}

}  // namespace

void RunPoisson() {
    F10Text("0, 0\r");
    for (;;) {
        ShowPrompts();
        const FieldValues line = FieldInput("K, λ"_t, true, true, {Field::Integer, Field::Real});
        const int16_t last = line.Int(0);
        const Single mean = line.Dbl(1);
        if (last == 0 || mean == 0) break;
        ShowTable(last, mean);
        WaitAnyKey();
    }
    F10Text("");
}
