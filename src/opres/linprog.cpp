// The linear-programming screen: a model from a model file or typed at the
// keyboard (and then written to a model file and read back), its display, the
// simplex solution ("MIN" through its dual; small problems judged in exact
// arithmetic) and the report.
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>

#include "console/console.h"
#include "console/printrun.h"
#include "files/channels.h"
#include "files/wait.h"
#include "kit/csvsheet.h"
#include "kit/dataentry.h"
#include "kit/filenumber.h"
#include "kit/items.h"
#include "kit/pause.h"
#include "kit/questions.h"
#include "kit/decimals.h"
#include "opres/screens.h"
#include "opres/simplex/memory.h"
#include "opres/simplex/simplex.h"
#include "opres/solveprogress.h"

namespace {

// How much of a large model file is read first for its counts.
constexpr size_t kModelHeadBytes = size_t(1) << 16;

// ---- the model on the screen and in the model file ---------------------------------

// Upper-cases the Latin letters only.
Text UpperLatin(Text t) {
    for (char& ch : t)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return t;
}

// The kind as the model file holds it: the first field of the first line
// that holds anything, that is the text up to the first comma, semicolon,
// tab or line end, blanks around it removed, the Latin letters upper-cased.
// Numbers after a blank on the kind's line belong to it.
Text KindOf(const CsvTable& lines) {
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const CsvTable::Row row = lines.RowAt(r);
        const bool blank = std::all_of(row.begin(), row.end(), [](std::string_view f) { return IsBlankField(f); });
        if (blank) continue;
        Text kind(row[0]);
        kind.erase(0, kind.find_first_not_of(" \t"));
        kind.erase(kind.find_last_not_of(" \t") + 1);
        return UpperLatin(kind);
    }
    return Text();
}

Text RelationSign(const LpModel& model) { return model.kind == "MIN" ? "≥"_t : "≤"_t; }

// The texts of the terms' parts, made once: the variable numbers, the
// terms' ends "*X(j)" and the zero terms whole, which a sparse model is
// mostly made of; and the coefficients' texts, kept in a table of a bounded
// size by their values (a model's coefficients repeat: small integers, a
// few decimals), each text replacing the one of its place.
class TermTexts {
public:
    explicit TermTexts(int16_t n) : numbers_(size_t(n) + 1), ends_(size_t(n) + 1), zeros_(size_t(n) + 1) {
        for (int j = 1; j <= n; ++j) {
            numbers_[size_t(j)] = IntText(int16_t(j));
            ends_[size_t(j)] = "*X(" + numbers_[size_t(j)] + ")";
            zeros_[size_t(j)] = (j > 1 ? " + " : "") + Coefficient(0) + ends_[size_t(j)];
        }
    }
    const Text& Number(int j) const { return numbers_[size_t(j)]; }
    const Text& End(int j) const { return ends_[size_t(j)]; }
    // The term 0*X(j) with the " + " before it.
    const Text& ZeroTerm(int j) const { return zeros_[size_t(j)]; }
    const Text& Coefficient(double x) {
        const uint64_t bits = std::bit_cast<uint64_t>(x);
        Kept& kept = kept_[size_t((bits * 0x9E3779B97F4A7C15u) >> (64 - kPlaceBits))];
        if (kept.text.empty() || kept.bits != bits) kept = {bits, RealText(x)};
        return kept.text;
    }

private:
    static constexpr int kPlaceBits = 12;  // 4096 places
    struct Kept {
        uint64_t bits = 0;  // of the value
        Text text;          // empty while the place holds none
    };
    std::vector<Text> numbers_, ends_, zeros_;
    std::vector<Kept> kept_ = std::vector<Kept>(size_t(1) << kPlaceBits);
};

// One term c*X(j), its parts printed as items: " + " before a non-negative
// coefficient after the first. A term that fits on its line is one copy.
void EchoTerm(PrintRun& echo, TermTexts& texts, double coefficient, int j) {
    using namespace std::string_view_literals;
    if (coefficient == 0 && !std::signbit(coefficient) && echo.Fits(texts.ZeroTerm(j).size())) {
        echo.Append(texts.ZeroTerm(j));
        return;
    }
    const std::string_view plus = coefficient >= 0 && j > 1 ? " + "sv : ""sv;
    const Text& text = texts.Coefficient(coefficient);
    const Text& end = texts.End(j);
    if (echo.Fits(plus.size() + text.size() + end.size())) {
        echo.Append(plus, text, end);
    } else {
        echo.Items(plus, text, "*X("sv, texts.Number(j), ")"sv);
    }
}

// A number of the file into values[at], with the text it was written as
// where the double may not hold it.
void KeepNumber(WrittenNumber number, std::vector<double>& values, size_t at,
                std::unordered_map<size_t, std::string>& texts) {
    if (NeedsItsText(number.text, number.value)) texts.emplace(at, std::move(number.text));
    values[at] = number.value;
}

// The next `count` numbers of the file at the end of `values` (with their
// texts, as KeepNumber keeps them), each shown by show(index) as it comes.
// Plain integers are read straight from the file's text; before an item that
// is not a number the echo is flushed, so that its refusal shows the screen
// up to it.
template <typename Show>
void TakeNumbers(ItemReader& in, std::vector<double>& values, std::unordered_map<size_t, std::string>& texts,
                 size_t count, PrintRun& echo, Show show) {
    const size_t first = values.size();
    values.resize(first + count);
    for (size_t k = first; k < first + count;) {
        const size_t plain = in.NextPlainIntegers(values.data() + k, first + count - k);
        for (const size_t end = k + plain; k < end; ++k) show(k);
        if (k == first + count) break;
        std::optional<WrittenNumber> number = NextWrittenNumberIfAny(in);
        if (!number) {
            echo.Flush();
            number = NextWrittenNumber(in);
        }
        KeepNumber(std::move(*number), values, k, texts);
        show(k++);
    }
}

void ShowConstraints(ItemReader& in, LpModel& model, TermTexts& texts, KeyboardWait& reading) {
    ClearScreen();
    RuleLine(1);
    CentreLine("Μήτρα περιορισμών - εξισώσεων"_t);
    model.a.reserve(size_t(model.m) * size_t(model.n));
    model.b.reserve(size_t(model.m));
    const Text sign = RelationSign(model);
    PrintRun echo(ScreenPrinter());
    const std::function<void()> flush = [&echo] { echo.Flush(); };
    for (int i = 1; i <= model.m; ++i) {
        reading.Progress(size_t(model.m) + size_t(i - 1), 2 * size_t(model.m), flush);
        const size_t row = model.a.size();
        TakeNumbers(in, model.a, model.aText, size_t(model.n), echo,
                    [&](size_t k) { EchoTerm(echo, texts, model.a[k], int(k - row) + 1); });
        TakeNumbers(in, model.b, model.bText, 1, echo, [](size_t) {});
        echo.Items("   ", sign, NumberText(model.b.back()) + " ");
        echo.EndLine();
    }
    echo.Flush();
}

void ShowObjective(ItemReader& in, LpModel& model, TermTexts& texts) {
    RuleLine(1);
    CentreLine("Αντικειμενική συνάρτηση:"_t);
    PrintRun echo(ScreenPrinter());
    echo.Items(model.kind, " [ ");
    TakeNumbers(in, model.c, model.cText, size_t(model.n), echo,
                [&](size_t k) { EchoTerm(echo, texts, model.c[k], int(k) + 1); });
    echo.Item(" ]");
    echo.EndLine();
    echo.Flush();
    RuleLine(1);
}

// The kind and the counts that open a model file, and the memory they ask for.
void ReadModelHead(ItemReader& in, LpModel& model) {
    in.NextItem();  // a file without items ends here, before its kind is judged
    if (model.kind != "MAX" && model.kind != "MIN") throw FileRefusal{" λάθος σύνταξη για 'ΜΙΝ' ή 'ΜΑΧ'"_t};
    model.n = NextCount(in, "ο αριθμός μεταβλητών"_t);
    model.m = NextCount(in, "ο αριθμός περιορισμών"_t);
    CheckModelMemory(model.kind, model.n, model.m);
}

// A regular model file longer than its head has its head read first, so that
// a model too large for the memory is refused from its counts before the
// whole file is read. (The head gives the same refusals the whole file would;
// a FIFO's text can be read only once.)
void CheckHeadOfLargeModel(const Text& fileName) {
    struct stat st {};
    const bool large = stat(FileSystemName(fileName).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                       size_t(st.st_size) > kModelHeadBytes;
    if (!large) return;
    DataText head = LoadDataText(fileName, kModelHeadBytes);
    if (!head.cut) return;
    LpModel model;
    model.kind = KindOf(head.csv);
    ItemReader in(std::move(head));
    try {
        ReadModelHead(in, model);
    } catch (const Failure& f) {
        if (f.code != kInputPastEnd) throw;  // a head without its counts: the whole file says what is wrong
    }
}

// Reads the model file item by item, showing the model as it goes; a large
// one shows how far it has come, and Esc leaves it.
LpModel ReadLpModel(const Text& fileName) {
    CheckHeadOfLargeModel(fileName);
    KeyboardWait reading("Ανάγνωση του μοντέλου "_t + fileName, kPathFileAccess);
    DataText text = LoadModelText(fileName, reading);
    LpModel model;
    model.kind = KindOf(text.csv);
    ItemReader in(std::move(text));
    ReadModelHead(in, model);
    TermTexts texts(model.n);
    ShowConstraints(in, model, texts, reading);
    ShowObjective(in, model, texts);
    in.ExpectEnd();
    return model;
}

// "MAX" for the key 1, "MIN" for the key 2, the empty text for Escape.
Text AskKind() {
    EndLine();
    PrintText("> (1)Μέγιστο / (2)Ελάχιστο :"_t, false);
    for (;;) {
        const Text key = ReadKey();
        if (key == Text(1, kEscKey)) return Text();
        if (key == "1" || key == "2") {
            PrintText(key, true);
            EndLine();
            return key == "1" ? "MAX" : "MIN";
        }
    }
}

// The model file's name, "Lp.Dat" offered; an empty answer (the empty
// text) ends the screen. A file that exists is replaced only on a yes; after
// a no, the name is asked with nothing offered.
Text AskModelFileName() {
    return AskSaveName([](bool again) {
        PrintText("Ονομα αρχείου αποθήκευσης:"_t, false);
        const Text name = FieldInput("", false, true, {Field::Text}, again ? Text() : Text("Lp.Dat")).Str(0);
        EndLine();
        return name;
    });
}

// A number asked with the prompt and a question mark, as the model file
// holds it, with every digit typed.
Text TypedFileNumber(const Text& prompt) {
    const FieldValues typed = FieldInput(prompt, true, false, {Field::Real});
    return WrittenFileNumberText(typed.typed[0], typed.Dbl(0));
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
        file.Print(TypedFileNumber(""), false);
    }
    PrintText(Text(20, char(196)), true);
    PrintText(kind == "MAX" ? " ≤"_t : "≥ "_t, false);
    PrintText(" Φράγμα"_t, false);
    file.Print(TypedFileNumber(" "), false);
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
        line += TypedFileNumber(" ");
    }
    file.Print(line, true);
}

// Keyboard entry: the counts, the kind and the save name, then every constraint
// and the objective, written to the model file as they are typed. False when a
// zero count, Escape or no file name ends the screen.
bool EnterLpModel(Text& fileName) {
    EndLine();
    const double variables = InputReal("> Αριθμός μεταβλητών :"_t);
    if (variables == 0) return false;
    const double constraints = InputReal("> Αριθμός περιορισμών:"_t);
    if (constraints == 0) return false;
    const Text kind = AskKind();
    if (kind.empty()) return false;
    fileName = AskModelFileName();
    if (fileName.empty()) return false;
    const TypedValuesGuard guard(3);  // the counts and the kind
    OpenOutput(3, fileName);
    Printer& file = Channel(3);
    file.Print(kind, true);
    WriteFileNumber(file, variables);
    file.EndLine();
    WriteFileNumber(file, constraints);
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
    CentreLine("Βέλτιστη λύση για "_t + model.kind + " μετα "_t + NumberText(double(result.passes)) +
               " βηματισμούς"_t);
    RuleLine(1);
    for (int j = 1; j <= model.n; ++j) {
        PrintText("", false);
        NextZone();
        NextZone();
        PrintText(" X(", false);
        PrintText(IntText(int16_t(j)), false);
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
        case SimplexOutcome::Stopped: return "*** Η επίλυση διακόπηκε (Esc) ***"_t;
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

void RunLinearProgram() {
    ClearScreen();
    TitleBox("Γραμμικός Προγραμματισμός"_t);
    EndLine();
    Text fileName = AskDataSource();
    if (fileName.empty() && !EnterLpModel(fileName)) return;
    try {
        const LpModel model = ReadLpModel(fileName);
        SimplexResult result;
        {
            SolveProgress progress;
            result = SolveSimplex(model, std::ref(progress));
        }
        ReportSolution(model, result);
    } catch (const FileRefusal& refusal) {
        ShowRefusal(refusal);
    }
}
