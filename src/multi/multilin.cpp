// Multiple linear regression: Y = b(0) + b(1)·X1 + … + b(n)·Xn fitted by least
// squares to observations typed (and written to an observation file) or read
// from one. The observations are kept (at most 100 of at most 99 variables)
// and fitted through the orthogonal factorisation of FitLeastSquares. The
// report goes to the screen, a file or the printer, then the fit is evaluated
// for typed X values.
//
// Observation file: the count of observations, the count of variables, then
// for each observation its X1 … Xn and its Y.
#include <algorithm>
#include <cmath>
#include <optional>

#include "console/console.h"
#include "files/channels.h"
#include "kit/csvsheet.h"
#include "kit/dataentry.h"
#include "kit/filenumber.h"
#include "kit/pause.h"
#include "kit/questions.h"
#include "multi/condition.h"
#include "multi/lsqfit.h"
#include "multi/screens.h"

namespace {

// As many observations as a series holds. A count of variables outside
// 0 … 99 is error 9 before any observation is taken, so a bad count never
// sets off a fit whose time grows as its cube.
constexpr int16_t kMaxObservations = kSeriesLimit;
constexpr int16_t kMaxVariables = kMostVariables;
constexpr int kChannel = 1;

// Scales the values by the power of two that brings the largest magnitude
// into 1 … 2 (exactly: only the exponents change) and returns its exponent,
// 0 for values that are all 0.
int ScaleToUnit(std::vector<double>& values) {
    double largest = 0;
    for (double v : values) largest = std::max(largest, std::fabs(v));
    if (largest == 0) return 0;
    const int e = -std::ilogb(largest);
    for (double& v : values) v = std::ldexp(v, e);
    return e;
}

// The observations of one fit and, once solved, its coefficients and sums of
// squares. The fit is made with every column and Y scaled by a power of two
// to magnitudes about 1, so that its arithmetic stays inside the doubles
// whatever the units (X near 1E-200 with Y near 1E+200 has a coefficient
// near 1E+400); the coefficients are scaled back as they are shown, out of
// range where they leave the doubles.
struct Regression {
    int16_t nobs = 0;
    int16_t nvar = 0;
    std::vector<std::vector<double>> columns;  // columns[j - 1][i]: Xj of observation i
    std::vector<double> y;
    std::vector<Text> names;  // of X1 … Xn where a table's header gives them
    LeastSquares solution;
    int digits = kShownDigits;  // of the coefficients, as their condition vouches for
    std::vector<int> columnExponents;  // the scale 2^e of each column in the fit
    int yExponent = 0;                  // and that of Y

    Regression(int16_t observations, int16_t variables)
        : nobs(observations), nvar(variables) {
        if (variables < 0 || variables > kMaxVariables) Fail(kSubscriptOutOfRange);
        columns.resize(size_t(nvar));
    }

    // x[j - 1] is Xj of the next observation.
    void AddObservation(const std::vector<double>& x, double yi) {
        for (int j = 0; j < nvar; ++j) columns[size_t(j)].push_back(x[size_t(j)]);
        y.push_back(yi);
    }

    // False when the coefficients are not determined, or so nearly not
    // that not one digit of them can be trusted. The scaling changes
    // neither: it is exact, and the trust is relative to each value.
    bool Solve() {
        columnExponents.clear();
        for (std::vector<double>& column : columns) columnExponents.push_back(ScaleToUnit(column));
        yExponent = ScaleToUnit(y);
        std::optional<LeastSquares> solved = FitLeastSquares(columns, y);
        if (!solved) return false;
        solution = *solved;
        digits = TrustedDigits(TrustOfCoefficients(solution, FittedBasis(size_t(nvar)), RelativePerturbation(columns)));
        return digits >= 1;
    }

    // b(0) and the coefficient of Xj in the data's units.
    Figure Coefficient(int i) const {
        const int e = i == 0 ? 0 : columnExponents[size_t(i - 1)];
        return ScaledFigure(solution.b[size_t(i)], e - yExponent);
    }
    // The fitted Y at x (x[j - 1] for Xj), worked out in the scaled units;
    // out of range where it leaves the doubles.
    Figure FittedValue(const std::vector<double>& x) const {
        const Figure scaled = OverflowAsOutOfRange([&] {
            Double v = solution.b[0];
            for (int j = 1; j <= nvar; ++j)
                v = Double(solution.b[size_t(j)]) * Double(Double::Fit(std::ldexp(x[size_t(j - 1)], columnExponents[size_t(j - 1)]))) + v;
            return v.value();
        });
        return scaled.IsNumber() ? ScaledFigure(scaled.Value(), -yExponent) : scaled;
    }

    // The header word of Xj, empty without one.
    Text HeaderWord(int j) const { return size_t(j) <= names.size() ? names[size_t(j - 1)] : Text(); }
    // The name of Xj: its header word, else "X" and j.
    Text VariableName(int j) const {
        const Text word = HeaderWord(j);
        return word.empty() ? "X" + IntText(int16_t(j)) : word;
    }
};

void TooManyObservations() {
    PrintText("Πολυ μεγάλος αριθμός (max="_t, false);
    PrintNumber(kMaxObservations);
    PrintText(")");
    WaitAnyKey();
}

double AskValue() { return InputReal(Text(), true); }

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
    const Text name = AskSaveName([](bool) { return InputText("> Αρχείο Αποθήκευσης  :"_t); });
    if (name.empty()) return std::nullopt;
    const TypedValuesGuard guard(2);  // the counts
    OpenOutput(kChannel, name);
    Printer& file = Channel(kChannel);
    file.PrintNumber(nobs);
    file.EndLine();
    file.PrintNumber(nvar);
    file.EndLine();
    ClearScreen();
    std::vector<double> x(static_cast<size_t>(nvar));
    for (int i = 1; i <= nobs; ++i) {
        PrintText(Text());
        PrintText("- Παρατήρηση #"_t, false);
        PrintNumber(i);
        EndLine();
        for (int j = 1; j <= nvar; ++j) {
            for (const Text& item : {Text("X"), IntText(j), Text("("), IntText(i), Text(")")}) PrintText(item, false);
            x[size_t(j - 1)] = AskValue();
            WriteFileNumber(file, x[size_t(j - 1)]);
        }
        for (const Text& item : {Text(" Y("), IntText(i), Text(")")}) PrintText(item, false);
        const double y = AskValue();
        WriteFileNumber(file, y);
        file.EndLine();
        fit.AddObservation(x, y);
        PrintText("-----------------");
    }
    CloseChannel(kChannel);
    ClearScreen();
    return fit;
}

// File path: the counts and the observations. A count of 0 or below reads
// no observation, and the fit is then not determined.
std::optional<Regression> ReadObservations(const Text& name) {
    ObservationItems file = ReadObservationItems(name);
    ItemReader& in = file.items;
    const double count = in.NextReal();
    if (count > kMaxObservations) {
        TooManyObservations();
        return std::nullopt;
    }
    const int16_t nobs = ToInt16(count);
    Regression fit(nobs, ToInt16(in.NextReal()));
    fit.names = std::move(file.names);
    std::vector<double> x(size_t(fit.nvar));
    for (int i = 1; i <= nobs; ++i) {
        for (double& xj : x) xj = in.NextReal();
        const double y = in.NextReal();
        fit.AddObservation(x, y);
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
// The figures of fit, each worked out when it is asked for.
int16_t DegreesOfFreedom(const Regression& fit) { return ToInt16(int(fit.nobs) - fit.nvar - 1); }
// A constant Y leaves nothing to explain, and no residual degree of freedom
// nothing to estimate the error from: both are ratios of two zeros.
Figure RSquared(const Regression& fit) {
    const Double ssr = fit.solution.explained, sse = fit.solution.residual;
    if (ssr + sse == 0) return Figure::Undefined();
    return ssr / (ssr + sse);
}
Figure StandardError(const Regression& fit) {
    if (DegreesOfFreedom(fit) == 0) return Figure::Undefined();
    const Double se = Double(fit.solution.spread) * Sqrt(Double(fit.solution.residual) / Double(DegreesOfFreedom(fit)));
    return ScaledFigure(se.value(), -fit.yExponent);
}


void Report(const Regression& fit, Printer& out) {
    BlankRuleBlank(out);
    out.Print("Y =", false);
    out.PrintFigure(fit.Coefficient(0));
    for (int k = 2; k <= fit.nvar + 1; ++k) {
        const Figure b = fit.Coefficient(k - 1);
        if (b.IsNumber() && b.Value() > 0) out.Print("+", false);
        out.PrintFigure(b);
        out.Print(fit.VariableName(k - 1), false);  // one item: a name is never parted at a line's end
        out.Print(" ", false);
    }
    out.EndLine();
    BlankRuleBlank(out);
    out.Print("Συντελεστής Απόκλισης R²:"_t, false);
    out.PrintFigure(RSquared(fit));
    out.EndLine();
    out.Print("Σταθερά Λάθους (SE)     :"_t, false);
    out.PrintFigure(StandardError(fit));
    out.EndLine();
    out.Print("Βαθμοί Ελευθερίας (dF)  :"_t, false);
    out.PrintNumber(DegreesOfFreedom(fit));
    out.EndLine();
    BlankRuleBlank(out);
    WarnOfCondition(out, fit.digits);
}

// The report's figures as a CSV table.
CsvSheet ReportSheet(const Regression& fit) {
    CsvSheet sheet{{"Όρος"_t, "Τιμή"_t}, {}};
    for (int k = 0; k <= fit.nvar; ++k) {
        const Text term = "b(" + IntText(int16_t(k)) + ")";
        const Text word = k == 0 ? Text() : fit.HeaderWord(k);
        AddFigure(sheet, word.empty() ? term : term + " " + word, fit.Coefficient(k));
    }
    AddFigure(sheet, "R²"_t, RSquared(fit));
    AddFigure(sheet, "SE", StandardError(fit));
    AddFigure(sheet, "dF", DegreesOfFreedom(fit));
    WarnOfCondition(sheet, fit.digits);
    return sheet;
}

// Fitted Y for typed X values, each time from the constant term; 0 for any
// variable ends the screen. Without variables there is nothing to ask.
void EvaluateFit(const Regression& fit) {
    if (fit.nvar < 1) return;
    std::vector<double> x(size_t(fit.nvar));
    for (;;) {
        for (int j = 1; j <= fit.nvar; ++j) {
            for (const Text& item : {Text("X("), IntText(j), Text(")=")}) PrintText(item, false);
            x[size_t(j - 1)] = AskValue();
            if (x[size_t(j - 1)] == 0) return;
        }
        PrintText("-----------   ==> Y =", false);
        PrintFigure(fit.FittedValue(x));
        EndLine();
        PrintText(Text());
    }
}

void Solve(Regression& fit) {
    const Text device = AskSaveName([](bool) {
        const Text name = InputText("> Συσκευή Εξόδου? (<CR> = Οθόνη):"_t);
        return name.empty() ? Text("scrn:") : name;
    });
    const bool toCsv = IsCsvFileName(device);
    if (!toCsv) OpenOutput(kChannel, device);
    if (!fit.Solve()) {
        PrintText(Text());
        PrintText("*** Αόριστη Λύση ***"_t);
        CloseChannel(kChannel);
        WaitAnyKey();
        return;
    }
    if (toCsv)
        WriteCsvFile(device, ReportSheet(fit));
    else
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
