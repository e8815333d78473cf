// The spreadsheet's formulas, their values, recalculation order and cycles,
// and the texts of its sheet and CSV files.
#include <gtest/gtest.h>

#include <map>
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
        {At("B2").Index(), Value::Of(0.5f)},
    };
    const auto it = cells.find(a.Index());
    return it == cells.end() ? Value() : it->second;
}

Value ValueOf(const Text& formula) {
    const Parsed p = ParseFormula(formula);
    EXPECT_TRUE(p.formula) << formula << ": " << p.error;
    return p.formula ? Evaluate(*p.formula, FixtureCell) : Value();
}

TEST(TabrixFormula, ValueTable) {
    struct Case {
        Text formula;
        float value;
    };
    const Case cases[] = {
        {"1+2*3", 7},         {"(1+2)*3", 9},          {"2-3-4", -5},           {"8/2/2", 2},
        {"-A1*2", -4},        {"--A1", 2},             {"+A1", 2},              {"-(A1+A2)", -5},
        {"a1 + a2", 5},       {"Α1*Β1"_t, 20},         {"A3+1", 1},             {"10/4", 2.5f},
        {"1.5E1+.5", 15.5f},  {"SUM(A1:A3)", 5},       {"SUM(A3:A1)", 5},
        {"MEAN(A1:A4)", 2.5f}, {"AVG(A1:A2)", 2.5f},   {"SUM(A1:B2)", 15.5f},   {"SUM(A1..A2)", 5},
        {"SUM(A1)", 2},       {"SUM(A1:A2, 10)", 15},  {"MEAN(A1:A2; B1*2)", 25.0f / 3.0f},
        {"SUM(A1:A2)/2*B2", 1.25f},
        {"16777216+1", 16777216},  // single precision: 2^24 + 1 rounds back
        {"0.1+0.2", 0.1f + 0.2f},
    };
    for (const Case& c : cases) {
        const Value v = ValueOf(c.formula);
        EXPECT_EQ(v.kind, Value::Number) << c.formula;
        EXPECT_EQ(v.number, c.value) << c.formula;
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
        {"A4+1", CellError::Label},                {"SUM(A4)", CellError::Label},
        {"A5*0", CellError::DivisionByZero},       {"SUM(A1:A5)", CellError::DivisionByZero},
        {"1E38*10", CellError::Overflow},          {"-3E38-3E38", CellError::Overflow},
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
        Text message;
    };
    const Case cases[] = {
        {"", "Bad formula: it is empty"},
        {"1+", "Bad formula: it ends too soon"},
        {"(1+2", "Bad formula: a closing ) is missing"},
        {"1+)", "Bad formula: ) not expected (character 3)"},
        {"2^3", "Bad formula: ^ not expected (character 2)"},
        {"1 2", "Bad formula: 2 not expected (character 3)"},
        {"A1B1", "Bad formula: B1 not expected (character 3)"},
        {"SUM()", "Bad formula: ) not expected (character 5)"},
        {"SUM(A1:)", "Bad formula: ) not expected (character 8)"},
        {".+1", "Bad formula: . not expected (character 1)"},
        {"FOO(A1)", "Bad formula: unknown name FOO (the functions are SUM and MEAN)"},
        {"SUM A1", "Bad formula: SUM needs a range in parentheses, as SUM(A1:A9)"},
        {"A1:A3", "Bad formula: a range such as A1:A9 needs SUM or MEAN"},
        {"SUM(A1:A3+1)", "Bad formula: + not expected (character 10)"},
        {"A100+1", "Bad formula: A100 is not a cell of the sheet (A1 to Z99)"},
        {"AA1", "Bad formula: AA1 is not a cell of the sheet (A1 to Z99)"},
        {"1E39", "Bad formula: 1E39 is too large"},
        {Text(239, '(') + "1", "Bad formula: a closing ) is missing"},
        {Text(241, '1'), "Bad formula: longer than 240 characters"},
    };
    for (const Case& c : cases) {
        const Parsed p = ParseFormula(c.formula);
        EXPECT_FALSE(p.formula) << c.formula;
        EXPECT_EQ(p.error, c.message) << c.formula;
    }
}

TEST(TabrixFormula, ReferencesExpandRangesOnceInSheetOrder) {
    const Parsed p = ParseFormula("SUM(B2:A1)+C3*A1");
    ASSERT_TRUE(p.formula);
    std::vector<Text> cells;
    for (Address a : References(*p.formula)) cells.push_back(AddressText(a));
    EXPECT_EQ(cells, (std::vector<Text>{"A1", "B1", "A2", "B2", "C3"}));
    EXPECT_TRUE(RefersTo(*p.formula, At("B1")));
    EXPECT_FALSE(RefersTo(*p.formula, At("C2")));
}

// ---- the sheet ------------------------------------------------------------------

Text Shown(const Sheet& s, const char* cell) { return ValueText(s.At(At(cell))); }

TEST(TabrixSheet, NumberEntries) {
    Sheet s;
    EXPECT_EQ(s.EnterNumber(At("A1"), " 12.5 "), "");
    EXPECT_EQ(s.At(At("A1")).contents, "12.5");
    EXPECT_EQ(s.At(At("A1")).value.number, 12.5f);
    EXPECT_EQ(s.EnterNumber(At("A2"), "-1E3"), "");
    EXPECT_EQ(Shown(s, "A2"), "-1000");
    EXPECT_EQ(s.EnterNumber(At("A1"), "12abc"), "Not a number: 12abc (a formula goes in with /E)");
    EXPECT_EQ(s.EnterNumber(At("A1"), "1E39"), "Number too large: 1E39");
    EXPECT_EQ(s.At(At("A1")).contents, "12.5");  // a refused entry leaves the cell as it was
    EXPECT_EQ(s.EnterFormula(At("A1"), "A2+"), "Bad formula: it ends too soon");
    EXPECT_EQ(s.At(At("A1")).contents, "12.5");
}

TEST(TabrixSheet, FormulasAreWorkedOutOnEntryAndStaleUntilRecalculated) {
    Sheet s;
    s.EnterNumber(At("A1"), "4");
    EXPECT_EQ(s.EnterFormula(At("A2"), "=  a1*2 "), "");
    EXPECT_EQ(s.At(At("A2")).contents, "A1*2");
    EXPECT_EQ(Shown(s, "A2"), "8");
    EXPECT_FALSE(s.RecalculationDue());
    s.EnterNumber(At("B5"), "1");  // used by no formula
    EXPECT_FALSE(s.RecalculationDue());
    s.EnterNumber(At("A1"), "5");
    EXPECT_TRUE(s.RecalculationDue());
    EXPECT_EQ(Shown(s, "A2"), "8");
    s.Recalculate();
    EXPECT_FALSE(s.RecalculationDue());
    EXPECT_EQ(Shown(s, "A2"), "10");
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
        EXPECT_FALSE(read.RecalculationDue());
    }
}

TEST(TabrixFiles, ReadingIsLenientWithContentsAndStrictWithAddresses) {
    Sheet s;
    ASSERT_EQ(ReadSheetFile("a1 Hello world\n\n  \nB2  7\nC3\nD4 A1+\nE5 'x\n", s), "");
    EXPECT_EQ(SheetFileLines(s), (std::vector<Text>{"A1 'Hello world", "B2 7", "D4 'A1+", "E5 'x"}));
    Sheet kept = FileFixture();
    EXPECT_EQ(ReadSheetFile("A1 1\nX 5\n", kept), "Line 2 names no cell: X 5");
    EXPECT_EQ(SheetFileLines(kept), SheetFileLines(FileFixture()));
}

TEST(TabrixFiles, CsvIsTheValuesOverTheRowsAndColumnsInUse) {
    Sheet s = FileFixture();
    s.EnterLabel(At("A4"), "say \"hi\"");
    s.EnterNumber(At("B4"), "0.25");
    EXPECT_EQ(CsvLines(s), (std::vector<Text>{"5,\"Σύνολο, όλα\","_t, "10,,", ",,#DIV/0", "\"say \"\"hi\"\"\",.25,"}));
    EXPECT_TRUE(CsvLines(Sheet()).empty());
}

}  // namespace
