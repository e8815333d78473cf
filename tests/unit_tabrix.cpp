// The spreadsheet's formulas, their values, recalculation order and cycles,
// and the texts of its sheet and CSV files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tabrix/formula.h"
#include "tabrix/sheet.h"

namespace {

Address At(const char* text) { return *ParseAddress(text); }

TEST(TabrixAddress, Table) {
    struct Case {
        Text text;
        bool valid;
        int col, row;
    };
    const Case cases[] = {
        {"A1", true, 0, 0},   {"z99", true, 25, 98}, {"B12", true, 1, 11}, {"Α7"_t, true, 0, 6},
        {"τ3"_t, true, 19, 2}, {"A0", false, 0, 0},  {"A100", false, 0, 0}, {"AA1", false, 0, 0},
        {"1A", false, 0, 0},  {"A", false, 0, 0},    {"", false, 0, 0},     {"A1 ", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto a = ParseAddress(c.text);
        ASSERT_EQ(a.has_value(), c.valid) << c.text;
        if (!a) continue;
        EXPECT_EQ(a->col, c.col) << c.text;
        EXPECT_EQ(a->row, c.row) << c.text;
    }
    EXPECT_EQ(AddressText({25, 98}), "Z99");
    EXPECT_EQ(AddressText({2, 0}), "C1");
}

TEST(TabrixLetters, GreekKeysAreTheirLatinLetters) {
    const std::map<Text, char> cases = {
        {"Α"_t, 'A'}, {"α"_t, 'A'}, {"Τ"_t, 'T'}, {"Ε"_t, 'E'}, {"Η"_t, 'H'}, {"ψ"_t, 'C'},
        {"Σ"_t, 'S'}, {"ς"_t, 'W'}, {"θ"_t, 'U'}, {"ω"_t, 'V'}, {"q", 'Q'},   {"Q", 'Q'},
        {"/", 0},     {"1", 0},     {";", 0},
    };
    for (const auto& [key, letter] : cases) EXPECT_EQ(LatinKey(key[0]), letter) << Utf8(key);
    EXPECT_EQ(LatinUpper("sum(α1:β2)"_t), "SUM(A1:B2)");
}

// The cells the formulas of the value table see.
Value FixtureCell(Address a) {
    static const std::map<int, Value> cells = {
        {At("A1").Index(), Value::Of(2)},
        {At("A2").Index(), Value::Of(3)},
        {At("A4").Index(), Value{Value::Label, 0, CellError::DivisionByZero}},
        {At("A5").Index(), Value::Failed(CellError::DivisionByZero)},
        {At("B1").Index(), Value::Of(10)},
        {At("B2").Index(), Value::Of(0.5)},
        // C1:C8 the data of a textbook example: mean 5, sample variance 32/7
        {At("C1").Index(), Value::Of(2)}, {At("C2").Index(), Value::Of(4)},
        {At("C3").Index(), Value::Of(4)}, {At("C4").Index(), Value::Of(4)},
        {At("C5").Index(), Value::Of(5)}, {At("C6").Index(), Value::Of(5)},
        {At("C7").Index(), Value::Of(7)}, {At("C8").Index(), Value::Of(9)},
    };
    const auto it = cells.find(a.Index());
    return it == cells.end() ? Value() : it->second;
}

Value ValueOf(const Text& formula) {
    const Parsed p = ParseFormula(formula);
    EXPECT_TRUE(p.formula) << formula << ": " << Utf8(p.error);
    return p.formula ? Evaluate(*p.formula, FixtureCell) : Value();
}

TEST(TabrixFormula, ValueTable) {
    struct Case {
        Text formula;
        double value;
    };
    const Case cases[] = {
        {"1+2*3", 7},         {"(1+2)*3", 9},          {"2-3-4", -5},           {"8/2/2", 2},
        {"-A1*2", -4},        {"--A1", 2},             {"+A1", 2},              {"-(A1+A2)", -5},
        {"a1 + a2", 5},       {"Α1*Β1"_t, 20},         {"A3+1", 1},             {"10/4", 2.5},
        {"1.5E1+.5", 15.5},   {"SUM(A1:A3)", 5},       {"SUM(A3:A1)", 5},       {"$A$1+A$2*$B1", 32},
        {"MEAN(A1:A4)", 2.5}, {"AVG(A1:A2)", 2.5},     {"SUM(A1:B2)", 15.5},    {"SUM(A1..A2)", 5},
        {"SUM(A1)", 2},       {"SUM(A1:A2, 10)", 15},  {"MEAN(A1:A2; B1*2)", 25.0 / 3.0},
        {"SUM(A1:A2)/2*B2", 1.25},                     {"AVERAGE(A1:A2)", 2.5},
        {"0.1+0.2", 0.1 + 0.2},  // double precision throughout
        {"9007199254740992+1", 9007199254740992.0},
        // the functions of ranges and lists leave empty cells and labels out
        {"MIN(A1:B2)", 0.5},  {"MAX(A1:B2; 11)", 11},  {"MIN(A3:A4)", 0},       {"COUNT(A1:A4)", 2},
        {"COUNT(A3)", 0},     {"COUNT(A1:A2;7;A4)", 3}, {"MEAN(C1:C8)", 5},     {"VAR(C1:C8)", 32.0 / 7.0},
        {"STDEV(C1:C8)", std::sqrt(32.0 / 7.0)},       {"MEDIAN(C1:C8)", 4.5},  {"MEDIAN(C1:C7)", 4},
        {"MEDIAN(B2;A2;A1)", 2}, {"VAR(1E9+1;1E9+2;1E9+3)", 1},
        {"ABS(-A2)", 3},      {"SQRT(16)", 4},         {"INT(2.7)", 2},         {"INT(-2.5)", -3},
        {"ROUND(2.5)", 3},    {"ROUND(-2.5)", -3},     {"ROUND(1.005;2)", 1.01}, {"ROUND(2.675, 2)", 2.68},
        {"ROUND(1234.5;-2)", 1200}, {"ROUND(99.96;1)", 100}, {"ROUND(0.4)", 0}, {"ROUND(0.00051;3)", 0.001},
        {"ROUND(7;1.9)", 7},     {"ROUND(1E308;-400)", 0},
        // comparisons are 1 or 0; IF takes a branch
        {"A1<A2", 1},         {"A1>A2", 0},            {"A1=2", 1},             {"A1<>2", 0},
        {"A2<=3", 1},         {"A2>=4", 0},            {"1+1=2", 1},            {"(A1>1)+(A2>1)", 2},
        {"IF(A1>1;100;200)", 100}, {"IF(A1>5, 100, 200)", 200}, {"IF(A1=3;1)", 0},
        {"IF(A2>2;A1;A1/0)", 2},  // the branch not taken is not worked out
        {"IF(B2;1;2)", 1},    {"SUM(A1:A2;IF(A1<A2;10;0))", 15},
    };
    for (const Case& c : cases) {
        const Value v = ValueOf(c.formula);
        EXPECT_EQ(v.kind, Value::Number) << c.formula;
        EXPECT_DOUBLE_EQ(v.number, c.value) << c.formula;
    }
}

TEST(TabrixFormula, ErrorTable) {
    struct Case {
        Text formula;
        CellError error;
    };
    const Case cases[] = {
        {"A1/0", CellError::DivisionByZero},       {"A1/(A2-3)", CellError::DivisionByZero},
        {"MEAN(A3:A4)", CellError::DivisionByZero},  // no numbers in the range
        {"A4+1", CellError::Label},                {"ABS(A4)", CellError::Label},
        {"A5*0", CellError::DivisionByZero},       {"SUM(A1:A5)", CellError::DivisionByZero},
        {"MAX(A5)", CellError::DivisionByZero},    {"IF(A5;1;2)", CellError::DivisionByZero},
        {"1E308*10", CellError::Overflow},         {"-1E308-1E308", CellError::Overflow},
        {"SQRT(-1)", CellError::Overflow},         {"SUM(1E308;1E308)", CellError::Overflow},
        {"STDEV(A1)", CellError::DivisionByZero},  {"VAR(A3:A4)", CellError::DivisionByZero},
        {"MEDIAN(A3:A4)", CellError::Overflow},    {"ROUND(1.7976931348623157E308;-308)", CellError::Overflow},
    };
    for (const Case& c : cases) {
        const Value v = ValueOf(c.formula);
        ASSERT_EQ(v.kind, Value::Error) << c.formula;
        EXPECT_EQ(ErrorText(v.error), ErrorText(c.error)) << c.formula;
    }
}

TEST(TabrixFormula, RefusalTable) {
    struct Case {
        Text formula;
        const char* message;
    };
    const Case cases[] = {
        {"", "είναι κενός"},
        {"1+", "τελειώνει απότομα"},
        {"(1+2", "λείπει μια )"},
        {"1+)", "το ) δεν ταιριάζει εδώ (χαρακτήρας 3)"},
        {"2^3", "το ^ δεν ταιριάζει εδώ (χαρακτήρας 2)"},
        {"1 2", "το 2 δεν ταιριάζει εδώ (χαρακτήρας 3)"},
        {"A1B1", "το B1 δεν ταιριάζει εδώ (χαρακτήρας 3)"},
        {"1<2<3", "το < δεν ταιριάζει εδώ (χαρακτήρας 4)"},
        {"1=>2", "το > δεν ταιριάζει εδώ (χαρακτήρας 3)"},
        {"SUM()", "το ) δεν ταιριάζει εδώ (χαρακτήρας 5)"},
        {"SUM(A1:)", "το ) δεν ταιριάζει εδώ (χαρακτήρας 8)"},
        {".+1", "το . δεν ταιριάζει εδώ (χαρακτήρας 1)"},
        {"$", "το $ δεν είναι κελί του φύλλου (A1 έως Z99)"},
        {"A$", "το A$ δεν είναι κελί του φύλλου (A1 έως Z99)"},
        {"FOO(A1)", "άγνωστο όνομα FOO (οι συναρτήσεις είναι στη βοήθεια, H)"},
        {"SUM A1", "η SUM θέλει ορίσματα σε παρενθέσεις, π.χ. SUM(A1:A9)"},
        {"A1:A3", "μια περιοχή όπως A1:A9 μπαίνει σε συνάρτηση, π.χ. SUM(A1:A9)"},
        {"SUM(A1:A3+1)", "το + δεν ταιριάζει εδώ (χαρακτήρας 10)"},
        {"ABS(A1:A3)", "η ABS δεν δέχεται περιοχή"},
        {"ABS(1;2)", "η ABS δέχεται 1 όρισμα"},
        {"ROUND(1;2;3)", "η ROUND δέχεται 1 έως 2 ορίσματα"},
        {"IF(1)", "η IF δέχεται 2 έως 3 ορίσματα"},
        {"A100+1", "το A100 δεν είναι κελί του φύλλου (A1 έως Z99)"},
        {"AA1", "το AA1 δεν είναι κελί του φύλλου (A1 έως Z99)"},
        {"1E309", "το 1E309 είναι πολύ μεγάλο"},
        {Text(239, '(') + "1", "λείπει μια )"},
        {Text(241, '1'), "πάνω από 240 χαρακτήρες"},
    };
    for (const Case& c : cases) {
        const Parsed p = ParseFormula(c.formula);
        EXPECT_FALSE(p.formula) << c.formula;
        EXPECT_EQ(Utf8(p.error), std::string("Λάθος τύπος: ") + c.message) << c.formula;
    }
}

TEST(TabrixFormula, ReferencesExpandRangesOnceInSheetOrder) {
    const Parsed p = ParseFormula("SUM(B2:A1)+C3*$A$1");
    ASSERT_TRUE(p.formula);
    std::vector<Text> cells;
    for (Address a : References(*p.formula)) cells.push_back(AddressText(a));
    EXPECT_EQ(cells, (std::vector<Text>{"A1", "B1", "A2", "B2", "C3"}));
    EXPECT_TRUE(RefersTo(*p.formula, At("B1")));
    EXPECT_FALSE(RefersTo(*p.formula, At("C2")));
}

TEST(TabrixFormula, MovedFormulaKeepsTheAbsoluteParts) {
    struct Case {
        Text formula;
        int columns, rows;
        std::optional<Text> moved;
    };
    const Case cases[] = {
        {"A1+B2*2", 1, 2, "B3+C4*2"},
        {"$A$1+$A1+A$1+A1", 2, 3, "$A$1+$A4+C$1+C4"},
        {"SUM(A1:A9)/COUNT(A1..A9)", 3, 0, "SUM(D1:D9)/COUNT(D1..D9)"},
        {"SUM($B$1:B1)", 0, 4, "SUM($B$1:B5)"},   // a running total
        {"IF(A1 >= 1E3; A2; 0.5)", 0, -1, std::nullopt},  // A1 moves above the sheet
        {"B2-1", -1, -1, "A1-1"},
        {"Z99", 1, 0, std::nullopt},
        {"$Z$99*2", 5, 5, "$Z$99*2"},
        {"12.5E3", 4, 4, "12.5E3"},
        {"A1+", 1, 1, std::nullopt},  // not a formula: nothing to move
    };
    for (const Case& c : cases) EXPECT_EQ(MovedFormula(c.formula, c.columns, c.rows), c.moved) << c.formula;
}

// ---- the sheet ------------------------------------------------------------------

Text Shown(const Sheet& s, const char* cell) { return ValueText(s.At(At(cell))); }

TEST(TabrixSheet, NumberEntries) {
    Sheet s;
    EXPECT_EQ(s.EnterNumber(At("A1"), " 12.5 "), "");
    EXPECT_EQ(s.At(At("A1")).contents, "12.5");
    EXPECT_EQ(s.At(At("A1")).value.number, 12.5);
    EXPECT_EQ(s.EnterNumber(At("A2"), "-1E3"), "");
    EXPECT_EQ(Shown(s, "A2"), "-1000");
    EXPECT_EQ(Utf8(s.EnterNumber(At("A1"), "12abc")), "Δεν είναι αριθμός: 12abc (ένας τύπος μπαίνει με /E)");
    EXPECT_EQ(Utf8(s.EnterNumber(At("A1"), "1E309")), "Πολύ μεγάλος αριθμός: 1E309");
    EXPECT_EQ(s.At(At("A1")).contents, "12.5");  // a refused entry leaves the cell as it was
    EXPECT_EQ(Utf8(s.EnterFormula(At("A1"), "A2+")), "Λάθος τύπος: τελειώνει απότομα");
    EXPECT_EQ(s.At(At("A1")).contents, "12.5");
}

TEST(TabrixSheet, EveryChangeWorksTheFormulasOut) {
    Sheet s;
    s.EnterNumber(At("A1"), "4");
    EXPECT_EQ(s.EnterFormula(At("A2"), "=  a1*2 "), "");
    EXPECT_EQ(s.At(At("A2")).contents, "A1*2");
    EXPECT_EQ(Shown(s, "A2"), "8");
    s.EnterFormula(At("A3"), "A2+A1");
    const std::vector<std::pair<std::function<void()>, const char*>> changes = {
        {[&] { s.EnterNumber(At("A1"), "5"); }, "15"},
        {[&] { s.EnterLabel(At("A1"), "x"); }, "#VALUE"},
        {[&] { s.Blank(At("A1")); }, "0"},
        {[&] { s.EnterFormula(At("A1"), "10/4"); }, "7.5"},
        {[&] { s.Copy({At("B9"), At("B9")}, {At("A1"), At("A1")}); }, "0"},  // an empty cell copied
    };
    for (const auto& [change, shown] : changes) {
        change();
        EXPECT_EQ(Shown(s, "A3"), shown);
    }
}

TEST(TabrixSheet, ChangedUntilSaved) {
    Sheet s;
    EXPECT_FALSE(s.Changed());
    s.EnterNumber(At("A1"), "1");
    EXPECT_TRUE(s.Changed());
    s.MarkSaved();
    EXPECT_FALSE(s.Changed());
    s.EnterNumber(At("A1"), "x");  // refused: nothing changed
    s.EnterFormula(At("A1"), "1+");
    EXPECT_FALSE(s.Changed());
    s.Recalculate();
    EXPECT_FALSE(s.Changed());
    s.Blank(At("C3"));
    EXPECT_TRUE(s.Changed());
    Sheet read;
    ASSERT_EQ(ReadSheetFile("A1 1\nA2 A1*2\n", read), "");
    EXPECT_FALSE(read.Changed());
}

TEST(TabrixSheet, RecalculationFollowsTheReferences) {
    // Entered so that every formula first sees empty cells: working them out
    // in sheet order would give wrong values.
    Sheet s;
    s.EnterFormula(At("A1"), "A2+1");
    s.EnterFormula(At("B1"), "SUM(A1:A2)");
    s.EnterFormula(At("A2"), "A3*2");
    s.EnterFormula(At("C1"), "B1-A1");
    s.EnterNumber(At("A3"), "5");
    const std::vector<Address> order = s.Recalculate();
    std::vector<Text> names;
    for (Address a : order) names.push_back(AddressText(a));
    EXPECT_EQ(names, (std::vector<Text>{"A2", "A1", "B1", "C1"}));
    for (size_t i = 0; i < order.size(); ++i)
        for (Address used : References(s.At(order[i]).formula))
            for (size_t j = i; j < order.size(); ++j) EXPECT_FALSE(order[j] == used) << names[i];
    EXPECT_EQ(Shown(s, "A2"), "10");
    EXPECT_EQ(Shown(s, "A1"), "11");
    EXPECT_EQ(Shown(s, "B1"), "21");
    EXPECT_EQ(Shown(s, "C1"), "10");
}

TEST(TabrixSheet, CyclesShowAnErrorInTheirCellsAndThoseThatUseThem) {
    Sheet s;
    s.EnterFormula(At("A1"), "B1+1");
    EXPECT_EQ(Shown(s, "A1"), "1");
    s.EnterFormula(At("B1"), "A1+1");  // closes the cycle: both cells show it at once
    EXPECT_EQ(Shown(s, "A1"), "#CYCLE");
    EXPECT_EQ(Shown(s, "B1"), "#CYCLE");
    s.EnterFormula(At("C1"), "A1*2");
    s.EnterNumber(At("D1"), "7");
    s.EnterFormula(At("E1"), "D1+1");
    s.EnterFormula(At("F1"), "F1");
    EXPECT_EQ(Shown(s, "F1"), "#CYCLE");
    s.Recalculate();
    for (const char* cell : {"A1", "B1", "C1", "F1"}) EXPECT_EQ(Shown(s, cell), "#CYCLE") << cell;
    EXPECT_EQ(Shown(s, "E1"), "8");
    s.EnterNumber(At("B1"), "1");  // breaks it
    s.Recalculate();
    EXPECT_EQ(Shown(s, "A1"), "2");
    EXPECT_EQ(Shown(s, "C1"), "4");
}

TEST(TabrixSheet, ARangeOverTheWholeSheetHoldingItselfIsACycle) {
    Sheet s;
    s.EnterNumber(At("A1"), "3");
    s.EnterFormula(At("B2"), "SUM(A1:Z99)");
    EXPECT_EQ(Shown(s, "B2"), "#CYCLE");
    s.EnterFormula(At("B2"), "SUM(A1:A99)");
    EXPECT_EQ(Shown(s, "B2"), "3");
}

// ---- files ------------------------------------------------------------------------

Sheet FileFixture() {
    Sheet s;
    s.EnterNumber(At("A1"), "5");
    s.EnterLabel(At("B1"), "Σύνολο, όλα"_t);
    s.EnterFormula(At("A2"), "sum(a1:a1)*2");
    s.EnterFormula(At("C3"), "A1/0");
    return s;
}

TEST(TabrixFiles, SheetFileLinesAndReadingThemBack) {
    const std::vector<Text> lines = SheetFileLines(FileFixture());
    EXPECT_EQ(lines, (std::vector<Text>{"A1 5", "B1 'Σύνολο, όλα"_t, "A2 SUM(A1:A1)*2", "C3 A1/0"}));
    for (const char* end : {"\r\n", "\n"}) {
        Text text;
        for (const Text& line : lines) text += line + end;
        Sheet read;
        ASSERT_EQ(ReadSheetFile(text, read), "") << end;
        EXPECT_EQ(SheetFileLines(read), lines);
        EXPECT_EQ(Shown(read, "A2"), "10");
        EXPECT_EQ(Shown(read, "C3"), "#DIV/0");
    }
}

TEST(TabrixFiles, ReadingIsLenientWithContentsAndStrictWithAddresses) {
    Sheet s;
    ASSERT_EQ(ReadSheetFile("a1 Hello world\n\n  \nB2  7\nC3\nD4 A1+\nE5 'x\n", s), "");
    EXPECT_EQ(SheetFileLines(s), (std::vector<Text>{"A1 'Hello world", "B2 7", "D4 'A1+", "E5 'x"}));
    Sheet kept = FileFixture();
    EXPECT_EQ(Utf8(ReadSheetFile("A1 1\nX 5\n", kept)), "Η γραμμή 2 δεν ορίζει κελί: X 5");
    // a number beyond the double range would become a label that sums leave out
    EXPECT_EQ(Utf8(ReadSheetFile("A1 1\nA2 -1e999 \n", kept)), "Η γραμμή 2 έχει πολύ μεγάλο αριθμό: -1e999");
    EXPECT_EQ(SheetFileLines(kept), SheetFileLines(FileFixture()));
}

TEST(TabrixFiles, CsvIsTheValuesOverTheRowsAndColumnsInUse) {
    Sheet s = FileFixture();
    s.EnterLabel(At("A4"), "say \"hi\"");
    s.EnterNumber(At("B4"), "0.25");
    s.EnterFormula(At("C4"), "2/3");
    EXPECT_EQ(CsvLines(s), (std::vector<Text>{"5,\"Σύνολο, όλα\","_t, "10,,", ",,#DIV/0",
                                              "\"say \"\"hi\"\"\",.25,.6666666666666666"}));
    EXPECT_TRUE(CsvLines(Sheet()).empty());
}

// ---- copying -------------------------------------------------------------------------

CellRange Range(const char* text) { return *ParseRange(text); }

Text Contents(const Sheet& s, const char* cell) { return s.At(At(cell)).contents; }

TEST(TabrixSheet, CopyMovesRelativeReferencesAndTilesTheBlock) {
    Sheet s;
    for (const char* row : {"1", "2", "3"}) s.EnterNumber(At((std::string("A") + row).c_str()), row);
    s.EnterFormula(At("B1"), "A1*$A$1+SUM($A$1:A1)");
    s.EnterLabel(At("C1"), "note");
    ASSERT_EQ(s.Copy(Range("B1"), Range("B2:B3")), "");
    EXPECT_EQ(Contents(s, "B2"), "A2*$A$1+SUM($A$1:A2)");
    EXPECT_EQ(Contents(s, "B3"), "A3*$A$1+SUM($A$1:A3)");
    EXPECT_EQ(Shown(s, "B3"), "9");  // worked out at once
    // a block laid down as many whole times as fit: two rows of B1:C1 over D1:G2
    ASSERT_EQ(s.Copy(Range("B1:C1"), Range("D1:G2")), "");
    EXPECT_EQ(Contents(s, "D1"), "C1*$A$1+SUM($A$1:C1)");
    EXPECT_EQ(Contents(s, "E1"), "'note");
    EXPECT_EQ(Contents(s, "F2"), "E2*$A$1+SUM($A$1:E2)");
    EXPECT_EQ(Contents(s, "G2"), "'note");
    EXPECT_EQ(Shown(s, "D1"), "#VALUE");  // C1 is a label
    // a target smaller than the block still takes it once
    ASSERT_EQ(s.Copy(Range("A1:A3"), Range("H5")), "");
    EXPECT_EQ(Contents(s, "H7"), "3");
    // overlapping: each target gets what the source held before the copy
    ASSERT_EQ(s.Copy(Range("A1:A3"), Range("A2")), "");
    EXPECT_EQ(Contents(s, "A2"), "1");
    EXPECT_EQ(Contents(s, "A3"), "2");
    EXPECT_EQ(Contents(s, "A4"), "3");
}

TEST(TabrixSheet, ACopyThatLeavesTheSheetIsRefusedWhole) {
    Sheet s;
    s.EnterFormula(At("B2"), "A1+1");
    s.EnterNumber(At("C2"), "7");
    s.MarkSaved();
    const std::vector<Text> before = SheetFileLines(s);
    EXPECT_EQ(Utf8(s.Copy(Range("B2:C2"), Range("Z1"))), "Η αντιγραφή βγαίνει έξω από το φύλλο");
    EXPECT_EQ(Utf8(s.Copy(Range("B2:C2"), Range("A1:C1"))), "Στο A1 μια αναφορά βγαίνει έξω από το φύλλο");
    EXPECT_EQ(SheetFileLines(s), before);
    EXPECT_FALSE(s.Changed());
}

// ---- CSV and data files --------------------------------------------------------------

TEST(TabrixFiles, CsvOfAnotherSpreadsheetIsReadIntoTheCells) {
    Sheet s;
    EXPECT_EQ(ReadCsvFile("\"Ύψος\";\"Βάρος\"\r\n1,75;70,5\r\n1,6;\r\n;58\r\n\"a;b\";-2E3\r\n"_t, s), "");
    EXPECT_EQ(SheetFileLines(s),
              (std::vector<Text>{"A1 'Ύψος"_t, "B1 'Βάρος"_t, "A2 1.75", "B2 70.5", "A3 1.6", "B4 58", "A5 'a;b",
                                 "B5 -2000"}));
    EXPECT_EQ(s.At(At("A2")).value.number, 1.75);
    EXPECT_FALSE(s.Changed());
    // more than the sheet holds: the rest is left out, and the note says so
    Text wide;
    for (int c = 0; c < 30; ++c) wide += (c ? "," : "") + std::to_string(c);
    EXPECT_FALSE(ReadCsvFile(wide + "\n", s).empty());
    EXPECT_EQ(Shown(s, "Z1"), "25");
    Text tall;
    for (int r = 1; r <= 120; ++r) tall += std::to_string(r) + "\n";
    EXPECT_FALSE(ReadCsvFile(tall, s).empty());
    EXPECT_EQ(Shown(s, "A99"), "99");
    EXPECT_EQ(ReadCsvFile("x\n1\n", s), "");
}

// The numbers NUVRA reads from the same files: grouped thousands,
// percentages, a Windows-1253 header, and the question of a dot that reads
// either way.
TEST(TabrixFiles, CsvNumbersAsNuvraReadsThem) {
    Sheet s;
    EXPECT_EQ(ReadCsvFile("Έσοδα;Μερίδιο\r\n85.337;44,87%\r\n1.234,5;7 %\r\n"_t, s), "");
    EXPECT_EQ(s.At(At("A2")).value.number, 85337);
    EXPECT_EQ(s.At(At("B2")).value.number, .4487);
    EXPECT_EQ(s.At(At("A3")).value.number, 1234.5);
    EXPECT_EQ(s.At(At("B3")).value.number, .07);
    const Text ambiguous = "a;b\n1.234;2\n2.000;3\n";
    std::vector<std::string> asked;
    for (const bool comma : {true, false}) {
        ReadCsvFile(ambiguous, s, [&](const std::string& item) {
            asked.push_back(item);
            return comma;
        });
        EXPECT_EQ(s.At(At("A2")).value.number, comma ? 1234 : 1.234);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"1.234", "1.234"}));
    ReadCsvFile(ambiguous, s);  // nobody to ask: the point
    EXPECT_EQ(s.At(At("A3")).value.number, 2);
}

TEST(TabrixFiles, DataFileOfASeriesAndOfPairs) {
    Sheet s;
    s.EnterLabel(At("A1"), "x");
    s.EnterLabel(At("B1"), "y");
    const char* xs[] = {"0.1", "-0.5", "", "1E-8", "12345678.9"};
    const char* ys[] = {"2", "3", "4", "", "1/3"};
    for (int i = 0; i < 5; ++i) {
        if (*xs[i]) s.EnterNumber({0, i + 1}, xs[i]);
        if (*ys[i]) s.EnterFormula({1, i + 1}, ys[i]);
    }
    Text refused;
    EXPECT_EQ(DataFileLines(s, Range("A1:A6"), refused),
              (std::vector<Text>{".1", "-.5", "1E-08", "12345678.9"}));
    EXPECT_EQ(DataFileLines(s, Range("A1:B6"), refused),
              (std::vector<Text>{".1,2", "-.5,3", "12345678.9,.3333333333333333"}));
    EXPECT_EQ(DataFileLines(s, Range("C1:C9"), refused), std::vector<Text>{});
    EXPECT_FALSE(DataFileLines(s, Range("A1:C6"), refused));
    EXPECT_EQ(Utf8(refused), "Ένα αρχείο δεδομένων έχει μία στήλη (σειρά) ή δύο (ζεύγη x,y)");
    s.EnterFormula(At("B3"), "1/0");
    EXPECT_FALSE(DataFileLines(s, Range("A1:B6"), refused));
    EXPECT_EQ(Utf8(refused), "Το B3 δείχνει σφάλμα: #DIV/0");
}

}  // namespace
