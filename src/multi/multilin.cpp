// Multiple linear regression: Y = b(0) + b(1)·X1 + … + b(n)·Xn fitted by least
// squares to observations typed (and written to an observation file) or read
// from one. Each observation is added into the normal equations as it comes;
// they are solved by a Gauss-Jordan elimination that looks for another pivot
// row only when the diagonal element is exactly zero. The report goes to the
// screen, a file or the printer, then the fit is evaluated for typed X values.
//
// Observation file: the count of observations, the count of variables, then
// for each observation its X1 … Xn and its Y.
#include <algorithm>
#include <optional>

#include "console/console.h"
#include "multi/eqsolv.h"
#include "shell/methods.h"
#include "shell/pause.h"
#include "stats/dataentry.h"

namespace {

constexpr int16_t kMaxObservations = 100;
// The arrays hold positions 0 … 101 (normal equations: columns 0 … 102), room
// for 99 variables. A larger count reaches past them (error 9) with the first
// observation, so a bad count never sets off an elimination whose time grows
// as its cube; with at most 100 observations more variables cannot be fitted.
constexpr int kVariableRoom = 99;
constexpr int kChannel = 1;

// Arrays of single values whose positions are checked: a position outside
// them is error 9, as a negative count of variables can produce.
class List {
public:
    explicit List(int size) : cells_(size_t(size)) {}
    float& operator()(int i) {
        if (i < 0 || i >= int(cells_.size())) Fail(kSubscriptOutOfRange);
        return cells_[size_t(i)];
    }

private:
    std::vector<float> cells_;
};

class Table {
public:
    explicit Table(int size) : cells_(int16_t(size - 1)) {}
    float& operator()(int i, int j) {
        if (i < 0 || j < 0 || i > cells_.Size() || j > cells_.Size()) Fail(kSubscriptOutOfRange);
        return cells_(i, j);
    }
    // Exchanges rows i and k over the columns first … last.
    void SwapRows(int i, int k, int first, int last) {
        for (int j = first; j <= last; ++j) std::swap((*this)(i, j), (*this)(k, j));
    }

private:
    SquareTable cells_;
};

// The sums of one fit. V: the current observation (V(1) = 1, V(j + 1) = Xj,
// V(NVAR + 2) = Y); A: the normal equations, rows 1 … NVAR + 1 and columns
// 1 … NVAR + 2, whose last column ends holding the coefficients; S: Σ V(k)·Y
// and, at NVAR + 2, Σ Y²; C: the sums of the variables, kept before the
// elimination.
struct Regression {
    int16_t nobs = 0;
    int16_t nvar = 0;
    List v, s, c;
    Table a;

    Regression(int16_t observations, int16_t variables)
        : nobs(observations), nvar(variables), v(Room()), s(Room()), c(Room()), a(Room() + 1) {}

    // Positions 0 … 101 (the normal equations one column more).
    static int Room() { return kVariableRoom + 3; }
    int Last() const { return nvar + 2; }  // the column of Y
    float Coefficient(int i) { return a(i + 1, Last()); }

    void AddObservation() {
        for (int i = 1; i <= nvar + 1; ++i)
            for (int j = 1; j <= Last(); ++j) a(i, j) = Single(v(i)) * Single(v(j)) + Single(a(i, j));
        for (int i = 1; i <= nvar + 1; ++i) s(i) = a(i, Last());
        const Single y = v(Last());
        s(Last()) = Single(s(Last())) + y * y;
    }

    // Gauss-Jordan over rows 1 … NVAR + 1; false when a column has no
    // element other than exactly zero left for its pivot.
    bool Eliminate() {
        for (int k = 1; k <= nvar + 1; ++k) {
            int r = k;
            while (r <= nvar + 1 && a(r, k) == 0) ++r;
            if (r > nvar + 1) return false;
            a.SwapRows(k, r, 1, Last());
            const Single piv = Single(1) / Single(a(k, k));
            for (int j = 1; j <= Last(); ++j) a(k, j) = Single(a(k, j)) * piv;
            for (int i = 1; i <= nvar + 1; ++i) {
                if (i == k) continue;
                const Single f = -Single(a(i, k));
                for (int j = 1; j <= Last(); ++j) a(i, j) = Single(a(k, j)) * f + Single(a(i, j));
            }
        }
        return true;
    }

    Single RegressionSumOfSquares() {
        Single ssr = 0;
        for (int k = 2; k <= nvar + 1; ++k)
            ssr = ssr + (Single(s(k)) - Single(c(k)) * Single(s(1)) / Single(nobs)) * Single(Coefficient(k - 1));
        return ssr;
    }
    Single TotalSumOfSquares() { return Single(s(Last())) - Single(s(1)) * Single(s(1)) / Single(nobs); }
};

void TooManyObservations() {
    PrintText("Πολυ μεγάλος αριθμός (max="_t, false);
    PrintNumber(kMaxObservations);
    PrintText(")");
    WaitAnyKey();
}

float AskValue() { return InputReal(Text(), true); }

// Keyboard path: the counts, the save name and the observations, each
// written to the observation file as typed; nothing when the screen ends.
std::optional<Regression> TypeObservations() {
    const int16_t nobs = InputInteger("> Aριθμός Παρατηρήσεων:"_t);
    if (nobs == 0) return std::nullopt;
    if (nobs > kMaxObservations) {
        TooManyObservations();
        return std::nullopt;
    }
    const int16_t nvar = InputInteger("> Αριθμός Μεταβλητών  :"_t);
    if (nvar == 0) return std::nullopt;
    Regression fit(nobs, nvar);
    OpenOutput(kChannel, InputText("> Αρχείο Αποθήκευσης  :"_t));
    Printer& file = Channel(kChannel);
    file.PrintNumber(nobs);
    file.EndLine();
    file.PrintNumber(nvar);
    file.EndLine();
    ClearScreen();
    fit.v(1) = 1;
    for (int i = 1; i <= nobs; ++i) {
        PrintText(Text());
        PrintText("- Παρατήρηση #"_t, false);
        PrintNumber(i);
        EndLine();
        for (int j = 1; j <= nvar; ++j) {
            for (const Text& item : {Text("X"), IntText(j), Text("("), IntText(i), Text(")")}) PrintText(item, false);
            fit.v(j + 1) = AskValue();
            file.PrintNumber(fit.v(j + 1));
        }
        for (const Text& item : {Text(" Y("), IntText(i), Text(")")}) PrintText(item, false);
        fit.v(fit.Last()) = AskValue();
        file.PrintNumber(fit.v(fit.Last()));
        file.EndLine();
        fit.AddObservation();
        PrintText("-----------------");
    }
    CloseChannel(kChannel);
    ClearScreen();
    return fit;
}

// File path: the counts and the observations. A count of 0 or below reads
// no observation and leaves the sums at zero.
std::optional<Regression> ReadObservations(const Text& name) {
    ItemReader in(name);
    const int16_t nobs = ToInt16(in.NextReal());
    if (nobs > kMaxObservations) {
        TooManyObservations();
        return std::nullopt;
    }
    Regression fit(nobs, ToInt16(in.NextReal()));
    fit.v(1) = 1;
    for (int i = 1; i <= nobs; ++i) {
        for (int j = 2; j <= fit.Last(); ++j) fit.v(j) = in.NextReal();
        fit.AddObservation();
    }
    return fit;
}

void BlankRuleBlank(Printer& out) {
    out.EndLine();
    RuleLine(1);
    out.EndLine();
}

// The report on the output device; each figure is worked out as its line
// is printed, so a failing division stops the report there.
void Report(Regression& fit, Printer& out) {
    BlankRuleBlank(out);
    out.Print("Y =", false);
    out.PrintNumber(fit.Coefficient(0));
    for (int k = 2; k <= fit.nvar + 1; ++k) {
        const float b = fit.Coefficient(k - 1);
        if (b > 0) out.Print("+", false);
        out.PrintNumber(b);
        out.Print("X", false);
        out.Print(IntText(int16_t(k - 1)), false);
        out.Print(" ", false);
    }
    out.EndLine();
    BlankRuleBlank(out);
    const Single ssr = fit.RegressionSumOfSquares(), sst = fit.TotalSumOfSquares();
    const int16_t df = ToInt16(int(fit.nobs) - fit.nvar - 1);
    out.Print("Συντελεστής Απόκλισης R²:"_t, false);
    out.PrintNumber(ssr / sst);
    out.EndLine();
    out.Print("Σταθερά Λάθους (SE)     :"_t, false);
    out.PrintNumber(Sqrt(Abs((sst - ssr) / Single(df))));
    out.EndLine();
    out.Print("Βαθμοί Ελευθερίας (dF)  :"_t, false);
    out.PrintNumber(df);
    out.EndLine();
    BlankRuleBlank(out);
}

// Fitted Y for typed X values, each time from the constant term; 0 for any
// variable ends the screen. Without variables there is nothing to ask.
void EvaluateFit(Regression& fit) {
    if (fit.nvar < 1) return;
    for (;;) {
        Single yfit = fit.Coefficient(0);
        for (int j = 1; j <= fit.nvar; ++j) {
            for (const Text& item : {Text("X("), IntText(j), Text(")=")}) PrintText(item, false);
            const Single x = AskValue();
            if (x == 0) return;
            yfit = Single(fit.Coefficient(j)) * x + yfit;
        }
        PrintText("-----------   ==> Y =", false);
        PrintNumber(yfit);
        EndLine();
        PrintText(Text());
    }
}

void Solve(Regression& fit) {
    Text device = InputText("> Συσκευή Εξόδου? (<CR> = Οθόνη):"_t);
    if (device.empty()) device = "scrn:";
    OpenOutput(kChannel, device);
    for (int k = 2; k <= fit.nvar + 1; ++k) fit.c(k) = fit.a(1, k);
    if (!fit.Eliminate()) {
        PrintText(Text());
        PrintText("*** Αόριστη Λύση ***"_t);
        CloseChannel(kChannel);
        WaitAnyKey();
        return;
    }
    Report(fit, Channel(kChannel));
    CloseChannel(kChannel);
    WaitAnyKey();
    PrintText(Text());
    EvaluateFit(fit);
}

}  // namespace

void RunMultipleRegression() {
    ClearScreen();
    TitleBox("Πολλαπλή Γραμμική Παλινδρόμηση"_t);
    PrintText(Text());
    const Text name = AskDataSource();
    std::optional<Regression> fit = name.empty() ? TypeObservations() : ReadObservations(name);
    if (fit) Solve(*fit);
}
