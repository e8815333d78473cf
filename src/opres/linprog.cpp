// The linear-programming screen: a model from a model file or typed at the
// keyboard (and then written to a model file and read back), its display, the
// simplex solution from the slack basis ("MIN" through its dual) and the report.
#include "opres/linprog.h"

#include <algorithm>

#include "console/console.h"
#include "opres/items.h"
#include "shell/methods.h"
#include "shell/pause.h"
#include "stats/csvsheet.h"
#include "stats/dataentry.h"

namespace {

constexpr float kOptimalTolerance = -0.00001f;
constexpr float kRatioCeiling = 1e20f;
// The largest tableau allocated: 128 MB of single-precision cells.
constexpr size_t kMaxTableauCells = size_t(1) << 25;
constexpr char kEsc = 27;

// ---- the simplex tableau ----------------------------------------------------------

// Rows 1..rows and columns 1..cols of single-precision cells, all 0 at first.
class Tableau {
public:
    Tableau(int rows, int cols) : cols_(cols), cells_(size_t(rows) * size_t(cols)) {}
    float& operator()(int i, int j) { return cells_[size_t(i - 1) * size_t(cols_) + size_t(j - 1)]; }

private:
    int cols_;
    std::vector<float> cells_;
};

// The problem the passes work on: "MAX" as given, "MIN" as its dual.
struct Problem {
    int rows;      // constraint rows; row rows + 1 is the objective row
    int variables; // columns before the slacks
    bool maximise;
};

Problem ProblemOf(const LpModel& model) {
    const bool maximise = model.kind == "MAX";
    return maximise ? Problem{model.m, model.n, true} : Problem{model.n, model.m, false};
}

// Variables, then one slack per row, then the bounds; the objective row holds
// the negated objective coefficients.
Tableau BuildTableau(const LpModel& model, const Problem& p) {
    const int h = p.rows + 1, g = p.variables + p.rows + 1;
    Tableau t(h, g);
    if (p.maximise) {
        for (int i = 1; i <= model.m; ++i) {
            for (int j = 1; j <= model.n; ++j) t(i, j) = model.A(i, j);
            t(i, model.n + i) = 1;
            t(i, g) = model.b[size_t(i - 1)];
        }
        for (int j = 1; j <= model.n; ++j) t(h, j) = -model.c[size_t(j - 1)];
    } else {
        for (int j = 1; j <= model.n; ++j) {
            for (int i = 1; i <= model.m; ++i) t(j, i) = model.A(i, j);
            t(j, model.m + j) = 1;
            t(j, g) = model.c[size_t(j - 1)];
        }
        for (int i = 1; i <= model.m; ++i) t(h, i) = -model.b[size_t(i - 1)];
    }
    return t;
}

// The column with the smallest objective-row entry; the lowest index wins a tie.
int EnteringColumn(Tableau& t, int h, int g) {
    int e = 1;
    for (int j = 2; j <= g - 1; ++j)
        if (t(h, j) < t(h, e)) e = j;
    return e;
}

// The row with the smallest bound ratio among the positive entries of column e,
// below the ratio ceiling; the first row wins a tie; 0 when none qualifies.
int LeavingRow(Tableau& t, int e, int h, int g) {
    int r = 0;
    Single best = kRatioCeiling;
    for (int i = 1; i <= h - 1; ++i) {
        if (!(t(i, e) > 0)) continue;
        const Single ratio = Single(t(i, g)) / Single(t(i, e));
        if (ratio < best) {
            best = ratio;
            r = i;
        }
    }
    return r;
}

void Pivot(Tableau& t, int r, int e, int h, int g) {
    const Single p = t(r, e);
    for (int j = 1; j <= g; ++j) t(r, j) = Single(t(r, j)) / p;
    for (int i = 1; i <= h; ++i) {
        if (i == r) continue;
        const Single f = t(i, e);
        for (int j = 1; j <= g; ++j) t(i, j) = Single(t(i, j)) - Single(t(r, j)) * f;
    }
}

// The model's variables at the optimum: from the rows labelled with them
// ("MAX"), or from the dual's objective row under its slacks ("MIN").
std::vector<float> OptimalPoint(const LpModel& model, Tableau& t, const std::vector<int>& basis, int h, int g) {
    std::vector<float> x(size_t(model.n), 0.0f);
    for (int j = 1; j <= model.n; ++j) {
        if (model.kind != "MAX") {
            x[size_t(j - 1)] = t(h, model.m + j);
            continue;
        }
        for (int r = 1; r <= model.m; ++r) {
            if (basis[size_t(r)] == j) {
                x[size_t(j - 1)] = t(r, g);
                break;
            }
        }
    }
    return x;
}

// ---- the model on the screen and in the model file ---------------------------------

// Upper-cases the Latin letters only.
Text UpperLatin(Text t) {
    for (char& ch : t)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return t;
}

// The kind as the model file holds it: the text up to the first comma,
// semicolon, tab or line end, leading blanks and line ends skipped, trailing blanks removed, the Latin
// letters upper-cased. Numbers after a blank on the kind's line belong to it.
Text KindOf(const Text& content) {
    const size_t begin = content.find_first_not_of(" \t\r\n");
    if (begin == Text::npos) return Text();
    Text kind = content.substr(begin, content.find_first_of(",;\t\r\n", begin) - begin);
    kind.erase(kind.find_last_not_of(" \t") + 1);
    return UpperLatin(kind);
}

Text RelationSign(const LpModel& model) { return model.kind == "MIN" ? "≥"_t : "≤"_t; }

// One term c*X(j): " + " before a non-negative coefficient after the first.
void PrintTerm(float coefficient, int16_t j) {
    if (coefficient >= 0 && j > 1) PrintText(" + ", false);
    PrintText(RealText(coefficient), false);
    PrintText("*X(", false);
    PrintText(IntText(j), false);
    PrintText(")", false);
}

void ShowConstraints(ItemReader& in, LpModel& model) {
    ClearScreen();
    RuleLine(1);
    CentreLine("Μήτρα περιορισμών - εξισώσεων"_t);
    model.a.reserve(size_t(model.m) * size_t(model.n));
    for (int i = 1; i <= model.m; ++i) {
        for (int j = 1; j <= model.n; ++j) {
            model.a.push_back(NextNumber(in));
            PrintTerm(model.a.back(), j);
        }
        model.b.push_back(NextNumber(in));
        PrintText("   ", false);
        PrintText(RelationSign(model), false);
        PrintNumber(model.b.back());
        EndLine();
    }
}

void ShowObjective(ItemReader& in, LpModel& model) {
    RuleLine(1);
    CentreLine("Αντικειμενική συνάρτηση:"_t);
    PrintText(model.kind, false);
    PrintText(" [ ", false);
    for (int j = 1; j <= model.n; ++j) {
        model.c.push_back(NextNumber(in));
        PrintTerm(model.c.back(), j);
    }
    PrintText(" ]", true);
    RuleLine(1);
}

// Reads the model file item by item, showing the model as it goes.
LpModel ReadLpModel(const Text& fileName) {
    ItemReader in(fileName);
    LpModel model;
    in.NextItem();  // a file without items ends here, before its kind is judged
    model.kind = KindOf(DataFileText(fileName));
    if (model.kind != "MAX" && model.kind != "MIN") throw FileRefusal{" λάθος σύνταξη για 'ΜΙΝ' ή 'ΜΑΧ'"_t};
    model.n = NextCount(in, "ο αριθμός μεταβλητών"_t);
    model.m = NextCount(in, "ο αριθμός περιορισμών"_t);
    CheckTableauSize(model.n, model.m);
    ShowConstraints(in, model);
    ShowObjective(in, model);
    return model;
}

// "MAX" for the key 1, "MIN" for the key 2, the empty text for Escape.
Text AskKind() {
    EndLine();
    PrintText("> (1)Μέγιστο / (2)Ελάχιστο :"_t, false);
    for (;;) {
        const Text key = ReadKey();
        if (key == Text(1, kEsc)) return Text();
        if (key == "1" || key == "2") {
            PrintText(key, true);
            EndLine();
            return key == "1" ? "MAX" : "MIN";
        }
    }
}

Text AskSaveName() {
    PrintText("Ονομα αρχείου αποθήκευσης:"_t, false);
    Text name = FieldInput("", false, true, {Field::Text}).Str(0);
    if (name.empty()) {
        name = "Lp.Dat";
        PrintText(name, false);
    }
    EndLine();
    return name;
}

void EnterConstraint(int16_t i, int16_t variables, const Text& kind, Printer& file) {
    ClearScreen();
    PrintText("Περιορισμός #"_t, false);
    SetColours(27);
    PrintNumber(i);
    EndLine();
    SetColours(7);
    PrintText(Text(20, char(196)), true);
    EndLine();
    for (int j = 1; j <= variables; ++j) {
        PrintText("Μεταβλητή #"_t, false);
        PrintNumber(j);
        file.PrintNumber(InputReal("", true));
    }
    PrintText(Text(20, char(196)), true);
    PrintText(kind == "MAX" ? " ≤"_t : "≥ "_t, false);
    PrintText(" Φράγμα"_t, false);
    file.PrintNumber(InputReal(" ", true));
    file.EndLine();
}

void EnterObjective(int16_t variables, Printer& file) {
    ClearScreen();
    PrintText("Αντικειμενική εξίσωση"_t, true);
    PrintText(Text(20, char(196)), true);
    Text line;
    for (int j = 1; j <= variables; ++j) {
        PrintText("Μεταβλητή #"_t, false);
        PrintNumber(j);
        line += NumberText(InputReal(" ", true)) + " ";
    }
    file.Print(line, true);
}

// Keyboard entry: the counts, the kind and the save name, then every constraint
// and the objective, written to the model file as they are typed. False when a
// zero count or Escape ends the screen.
bool EnterLpModel(Text& fileName) {
    EndLine();
    const float variables = InputReal("> Αριθμός μεταβλητών :"_t);
    if (variables == 0) return false;
    const float constraints = InputReal("> Αριθμός περιορισμών:"_t);
    if (constraints == 0) return false;
    const Text kind = AskKind();
    if (kind.empty()) return false;
    fileName = AskSaveName();
    OpenOutput(3, fileName);
    Printer& file = Channel(3);
    file.Print(kind, true);
    file.PrintNumber(variables);
    file.EndLine();
    file.PrintNumber(constraints);
    file.EndLine();
    const int16_t n = ToInt16(variables), m = ToInt16(constraints);
    for (int i = 1; i <= m; ++i) EnterConstraint(i, n, kind, file);
    EnterObjective(n, file);
    CloseChannel(3);
    EndLine();
    RuleLine(1);
    CentreLine("ΟΚ...διαβάζω το αρχείο που μόλις αποθηκεύσατε ("_t + fileName + ")");
    return true;
}

// ---- the report ---------------------------------------------------------------------

// The optimum, also kept as a CSV table (NUVRA_TABLE_DIR).
void ReportOptimum(const LpModel& model, const SimplexResult& result) {
    CsvSheet sheet = ScreenTable({"Μεταβλητή"_t, "Τιμή"_t});
    CentreLine("Βέλτιστη λύση για "_t + model.kind + " μετα "_t + NumberText(float(result.passes)) +
               " βηματισμούς"_t);
    RuleLine(1);
    for (int j = 1; j <= model.n; ++j) {
        PrintText("", false);
        NextZone();
        NextZone();
        PrintText(" X(", false);
        PrintText(IntText(j), false);
        PrintText(") =", false);
        PrintNumber(result.x[size_t(j - 1)]);
        EndLine();
        AddFigure(sheet, "X(" + IntText(j) + ")", result.x[size_t(j - 1)]);
    }
    AddFigure(sheet, model.kind, result.z);
    KeepScreenTable(sheet);
    RuleLine(1);
    CentreLine("Βέλτιστη λύση της συνάρτησης ="_t + NumberText(result.z));
    RuleLine(1);
}

Text OutcomeMessage(SimplexOutcome outcome) {
    switch (outcome) {
        case SimplexOutcome::Degenerate: return "*** Εκφυλισμένη λύση ***"_t;
        case SimplexOutcome::Unbounded: return "*** Η λύση είναι απεριόριστη ***"_t;
        default: return "*** Δεν υπάρχει καμία λύση ***"_t;
    }
}

void ReportSolution(const LpModel& model, const SimplexResult& result) {
    if (result.outcome == SimplexOutcome::Optimal) {
        ReportOptimum(model, result);
    } else {
        EndLine();
        PrintText(OutcomeMessage(result.outcome), true);
    }
    WaitAnyKey();
}

}  // namespace

void CheckTableauSize(int16_t n, int16_t m) {
    const size_t rows = size_t(std::max(n, m)) + 2, cols = size_t(n) + size_t(m) + 2;
    if (rows * cols > kMaxTableauCells) Fail(kOutOfMemory);
}

SimplexResult SolveSimplex(const LpModel& model) {
    CheckTableauSize(model.n, model.m);
    const Problem p = ProblemOf(model);
    const int h = p.rows + 1, g = p.variables + p.rows + 1;
    Tableau t = BuildTableau(model, p);
    std::vector<int> basis(size_t(p.rows) + 1, p.variables + 1);
    // 5 n m passes at most, counted wide enough for any pair of 16-bit counts.
    const long long limit = 5LL * model.n * model.m;
    SimplexResult result;
    for (;;) {
        ++result.passes;
        if (result.passes > limit) {
            result.outcome = SimplexOutcome::Degenerate;
            return result;
        }
        const int e = EnteringColumn(t, h, g);
        if (t(h, e) > kOptimalTolerance) {
            result.outcome = SimplexOutcome::Optimal;
            result.z = t(h, g);
            result.x = OptimalPoint(model, t, basis, h, g);
            return result;
        }
        const int r = LeavingRow(t, e, h, g);
        if (r == 0) {
            result.outcome = p.maximise ? SimplexOutcome::Unbounded : SimplexOutcome::NoSolution;
            return result;
        }
        if (p.maximise) basis[size_t(r)] = e;
        Pivot(t, r, e, h, g);
    }
}

void RunLinearProgram() {
    ClearScreen();
    TitleBox("Γραμμικός Προγραμματισμός"_t);
    EndLine();
    Text fileName = AskDataSource();
    if (fileName.empty() && !EnterLpModel(fileName)) return;
    try {
        const LpModel model = ReadLpModel(fileName);
        ReportSolution(model, SolveSimplex(model));
    } catch (const FileRefusal& refusal) {
        ShowRefusal(refusal);
    }
}
