// The linear-systems screen: a system typed at the keyboard is written to a
// system file and read back from it like any named file; each equation is
// shown as it is read, the system is solved by Gauss-Jordan elimination and
// the values of the unknowns are listed.
//
// System file: the count N, then for each equation its N coefficients and its
// constant term, separated by commas, blanks or line ends. A typed system is
// written with every digit of its numbers, so it is solved as typed.
#include <cfloat>
#include <functional>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/printrun.h"
#include "files/channels.h"
#include "files/wait.h"
#include "kit/csvsheet.h"
#include "kit/dataentry.h"
#include "kit/filenumber.h"
#include "kit/pause.h"
#include "kit/questions.h"
#include "multi/condition.h"
#include "multi/eqsolv.h"
#include "multi/equilibrate.h"
#include "multi/screens.h"

namespace {

constexpr int kSystemChannel = 1;

// Asks for the save name, then for N and the equations, writing them to that
// file; returns the name, or the empty text when nothing is to be solved.
Text TypeSystem() {
    const Text name = AskSaveName([](bool) { return InputText("> Ονομα Αρχείου Αποθήκευσης:"_t); });
    if (name.empty()) return name;
    OpenOutput(kSystemChannel, name);
    Printer& file = Channel(kSystemChannel);
    const TypedValuesGuard guard;
    const int16_t n = InputInteger("> Αριθμός Εξισώσεων:"_t);
    if (n == 0) {
        CloseChannel(kSystemChannel);
        return Text();
    }
    file.PrintNumber(n);
    file.EndLine();
    PrintText(Text());
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n + 1; ++j) {
            if (j <= n)
                PrintText("X(" + IntText(j) + "," + IntText(i) + ") = ", false);
            else
                PrintText("  C(" + IntText(i) + ") = ", false);
            WriteFileNumber(file, InputReal(Text(), true));
        }
        file.EndLine();
        PrintText(Text());
    }
    PrintText("Ok...!");
    CloseChannel(kSystemChannel);
    return name;
}

// The next number of the file; the lines laid out are shown first where the
// item is refused.
double NextShownReal(ItemReader& in, PrintRun& echo) {
    if (const std::optional<double> value = in.NextRealIfNumber()) return *value;
    echo.Flush();
    return in.NextReal();
}

// One term of an equation: its sign joins it to the previous term. The parts
// are items, each moved whole to the next line when it does not fit.
void ShowTerm(PrintRun& echo, double coefficient, int16_t j, const Text& number) {
    using namespace std::string_view_literals;
    const std::string_view plus = coefficient >= 0 && j > 1 ? " + "sv : ""sv;
    const NumberChars text = NumberCharsOf(coefficient);  // RealText, made in place
    echo.Items(plus, text.View().substr(text.View().starts_with(' ') ? 1 : 0), "*X("sv, number, ")"sv);
}

// Reads equation i into row i of a and b(i), showing it on one line;
// numbers(j) is IntText(j).
void ReadEquation(ItemReader& in, PrintRun& echo, int16_t i, SquareTable& a, std::vector<double>& b,
                  const std::vector<Text>& numbers) {
    const int16_t n = a.Size();
    double* row = a.Row(i);
    for (int j = 1; j <= n; ++j) {
        row[j] = NextShownReal(in, echo);
        ShowTerm(echo, row[j], j, numbers[j]);
    }
    b[i] = NextShownReal(in, echo);
    NumberChars constant = NumberCharsOf(b[i]);
    constant.push_back(' ');  // as PrintNumber prints it
    echo.Item(" =");
    echo.Item(constant.View());
    echo.EndLine();
}

// The values of the unknowns, also kept as a CSV table (NUVRA_TABLE_DIR),
// with the digits to trust where they are fewer than 6.
void ListUnknowns(const std::vector<double>& b, int16_t n, int digits) {
    CsvSheet sheet = ScreenTable({"Άγνωστος"_t, "Τιμή"_t});
    for (int i = 1; i <= n; ++i) {
        NextZone();
        NextZone();
        PrintText("X(" + IntText(i) + ") =", false);
        PrintText(NumberText(b[i]));
        AddFigure(sheet, "X(" + IntText(i) + ")", b[i]);
    }
    WarnOfCondition(sheet, digits);
    KeepScreenTable(sheet);
}

// A large system shows how far its reading has come, and Esc leaves it.
void SolveSystemFile(const Text& name) {
    KeyboardWait reading("Ανάγνωση του συστήματος "_t + name, kPathFileAccess);
    ItemReader in(LoadModelText(name, reading));
    const int16_t n = ToInt16(in.NextReal());
    SquareTable a(n);
    std::vector<double> b(size_t(n) + 1);
    PrintText(Text());
    RuleLine(1);
    std::vector<Text> numbers(size_t(n) + 1);
    for (int j = 1; j <= n; ++j) numbers[j] = IntText(j);
    // the equations are laid out ahead of the screen, which is written only
    // with the lines it can show
    PrintRun echo(ScreenPrinter());
    const std::function<void()> flush = [&echo] { echo.Flush(); };
    for (int i = 1; i <= n; ++i) {
        reading.Progress(size_t(n) + size_t(i - 1), 2 * size_t(n), flush);
        ReadEquation(in, echo, i, a, b, numbers);
    }
    echo.Flush();
    in.ExpectEnd();
    RuleLine(1);
    PrintText(Text(), false);
    NextZone();
    PrintText("Συντελεστές:"_t);
    int16_t singular = 0;
    const int digits = TrustedDigits(DBL_EPSILON * SolveEquilibrated(a, b, n, singular));
    // a matrix so near to singular that not one digit of the unknowns can be trusted counts as singular
    if (singular == 1 || digits < 1) {
        PrintText("Σφάλμα - Ανώμαλος Πίνακας"_t);
    } else {
        ListUnknowns(b, n, digits);
        RuleLine(1);
        WarnOfCondition(ScreenPrinter(), digits);
    }
    WaitAnyKey();
}

}  // namespace

void RunLinearSystems() {
    ClearScreen();
    TitleBox("Επίλυση Γραμμικού Συστήματος ( Gauss Method )"_t);
    PrintText(Text());
    Text name = AskDataSource();
    if (name.empty()) name = TypeSystem();
    if (!name.empty()) SolveSystemFile(name);
}
