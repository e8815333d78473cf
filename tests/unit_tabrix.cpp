// The spreadsheet's formulas, their values, recalculation order and cycles,
// and the texts of its sheet and CSV files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tabrix/formula.h"
#include "tabrix/numberformat.h"
#include "tabrix/filetexts.h"
#include "tabrix/sheet.h"

using namespace std::string_literals;

namespace {

// The parsed address is dereferenced without a check, so the text must name a cell of the sheet.
// Tests of refusal call ParseAddress themselves.
Address At(const char* text) { return *ParseAddress(text); }

// Columns and rows count from 0 while the text counts rows from 1. Column letters count as A to Z,
// then AA: IV is 9*26+22, the 256th column, so its index is 255. IV9999 is the last cell, and IW1
// and A10000 lie just past it.
TEST(TabrixAddress, Table) {
    struct Case {
        Text text;
        bool valid;
        int col, row;
    };
    // Greek capitals and small letters are taken as the Latin letter of their key, so τ3 is T3
    // with column 19. A trailing space, a missing row and row 0 are refused.
    const Case cases[] = {
        {"A1", true, 0, 0},   {"z99", true, 25, 98}, {"B12", true, 1, 11}, {"Α7"_t, true, 0, 6},
        {"τ3"_t, true, 19, 2}, {"A0", false, 0, 0},  {"A100", true, 0, 99}, {"AA1", true, 26, 0},
        {"1A", false, 0, 0},  {"A", false, 0, 0},    {"", false, 0, 0},     {"A1 ", false, 0, 0},
        {"IV9999", true, 255, 9998}, {"iw1", false, 0, 0}, {"A10000", false, 0, 0}, {"AZ3", true, 51, 2},
        {"ABC1", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto a = ParseAddress(c.text);
        // The check is fatal because the lines below read the address; a wrong verdict would leave
        // nothing to compare.
        ASSERT_EQ(a.has_value(), c.valid) << c.text;
        // In the refused rows the column and row are only fillers and are not compared.
        if (!a) continue;
        EXPECT_EQ(a->col, c.col) << c.text;
        EXPECT_EQ(a->row, c.row) << c.text;
    }
    // The way back writes Latin capitals, whatever form the address was typed in.
    EXPECT_EQ(AddressText({25, 98}), "Z99");
    EXPECT_EQ(AddressText({2, 0}), "C1");
    EXPECT_EQ(AddressText({26, 0}), "AA1");
    EXPECT_EQ(AddressText({255, 9998}), "IV9999");
}

// The match goes by the key and not by shape or sound: ψ gives C, θ gives U, and final ς gives W
// although Σ gives S. A character that is no letter gives 0.
TEST(TabrixLetters, GreekKeysAreTheirLatinLetters) {
    const std::map<Text, char> cases = {
        {"Α"_t, 'A'}, {"α"_t, 'A'}, {"Τ"_t, 'T'}, {"Ε"_t, 'E'}, {"Η"_t, 'H'}, {"ψ"_t, 'C'},
        {"Σ"_t, 'S'}, {"ς"_t, 'W'}, {"θ"_t, 'U'}, {"ω"_t, 'V'}, {"q", 'Q'},   {"Q", 'Q'},
        {"/", 0},     {"1", 0},     {";", 0},
    };
    // One element of a Text holds a whole Greek letter, so key[0] is the complete key. In UTF-8 it
    // would be only half of one, hence the _t literals and Utf8() for messages.
    for (const auto& [key, letter] : cases) EXPECT_EQ(LatinKey(key[0]), letter) << Utf8(key);
    EXPECT_EQ(LatinUpper("sum(α1:β2)"_t), "SUM(A1:B2)");
}

// The cells the formulas of the value table see.
Value FixtureCell(Address a) {
    // A4 is a label that also carries an error code, while A5 is a real error. A4+1 must therefore
    // give the label error: the code counts only when the kind is Error. A3 is left out on purpose
    // of the tables, which need an empty cell.
    static const std::map<int, Value> cells = {
        {At("A1").Index(), Value::Of(2)},
        {At("A2").Index(), Value::Of(3)},
        {At("A4").Index(), Value{Value::Label, 0, CellError::DivisionByZero, {}}},
        {At("A5").Index(), Value::Failed(CellError::DivisionByZero)},
        {At("B1").Index(), Value::Of(10)},
        {At("B2").Index(), Value::Of(0.5)},
        // C1:C8 the data of a textbook example: mean 5, sample variance 32/7
        {At("C1").Index(), Value::Of(2)}, {At("C2").Index(), Value::Of(4)},
        {At("C3").Index(), Value::Of(4)}, {At("C4").Index(), Value::Of(4)},
        {At("C5").Index(), Value::Of(5)}, {At("C6").Index(), Value::Of(5)},
        {At("C7").Index(), Value::Of(7)}, {At("C8").Index(), Value::Of(9)},
    };
    // A cell not in the map, such as A3, comes back as a default Value. Arithmetic reads it as 0,
    // so A3+1 is 1, while COUNT(A3) is 0.
    const auto it = cells.find(a.Index());
    return it == cells.end() ? Value() : it->second;
}

// A formula that does not parse fails the test here but still returns an empty Value, so the
// remaining rows of a table run. The result must not be evaluated without this check, since there
// would be no formula to dereference.
Value ValueOf(const Text& formula) {
    const Parsed p = ParseFormula(formula);
    EXPECT_TRUE(p.formula) << formula << ": " << Utf8(p.error);
    return p.formula ? Evaluate(*p.formula, FixtureCell) : Value();
}

// Operators of one level group from the left, and signs bind tighter than ^: 2^3^2 is 8^2 = 64 and
// -2^2 is 4. MOD takes the sign of its divisor, so MOD(-7;3) is 2 and MOD(7;-3) is -2. INT goes
// down, so INT(-2.5) is -3, while ROUND takes halves away from zero.
TEST(TabrixFormula, ValueTable) {
    struct Case {
        Text formula;
        double value;
    };
    // MEAN(A1:A4) divides 2+3 by 2, not by 4, since A3 is empty and A4 a label. ROUND(1.005;2)
    // must give 1.01 although the nearest double lies just under 1.005. VAR(1E9+1;1E9+2;1E9+3)
    // must give 1, which subtracting sums of squares near 1E18 would lose. SLOPE and INTERCEPT
    // take the ys first: from (2, 10) and (3, 0.5) come -9.5 and 10+2*9.5 = 29.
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
        // ^ from the left after the signs; the functions added with it
        {"2^3^2", 64},        {"-2^2", 4},             {"2^-1", 0.5},           {"-A1^2", 4},
        {"2*3^2", 18},        {"A1^A2+1", 9},          {"POWER(2;10)", 1024},   {"POWER(-8;1/3*3)", -8},
        {"MOD(7;3)", 1},      {"MOD(-7;3)", 2},        {"MOD(7;-3)", -2},       {"MOD(5.5;2)", 1.5},
        {"EXP(1)", std::exp(1.0)}, {"LN(EXP(2))", 2},  {"LOG10(1000)", 3},      {"PI()", M_PI},
        {"@SUM(A1:A2)", 5},   {"@sum(a1:a2)+1", 6},    {"@avg(a1:a2)", 2.5},
        // COUNT counts the numbers, leaving errors and labels out
        {"COUNT(A1:A5)", 2},  {"COUNT(1/0;A1;A5)", 1},
        {"SUMPRODUCT(A1:A2;B1:B2)", 21.5}, {"SUMPRODUCT(C1:C3)", 10}, {"SUMPRODUCT(A1:A4;A1:A4)", 13},
        {"SLOPE(B1:B2;A1:A2)", -9.5}, {"INTERCEPT(B1:B2;A1:A2)", 29}, {"CORREL(A1:A2;B1:B2)", -1},
        {"CORREL(C1:C4;C5:C8)", 0.5222329678670935},  // Python's statistics.correlation
    };
    for (const Case& c : cases) {
        const Value v = ValueOf(c.formula);
        // The kind is checked as well as the number, since an error or a label could carry a
        // number that happens to match.
        EXPECT_EQ(v.kind, Value::Number) << c.formula;
        // The comparison allows a few units in the last place, so results such as 25/3 need not
        // match to the last bit.
        EXPECT_DOUBLE_EQ(v.number, c.value) << c.formula;
    }
}

// An error in an operand or in a range passes through to the result: A5*0 stays a division by zero
// and does not become 0. Only functions that pick what they read, such as COUNT in the value
// table, leave errors out.
TEST(TabrixFormula, ErrorTable) {
    struct Case {
        Text formula;
        CellError error;
    };
    // Overflow also stands for results that are no real number, such as SQRT(-1), LN(0) and
    // (-8)^(1/3), and for the MEDIAN of no numbers, whereas the MEAN of none is a division by
    // zero. ROUND(1.7976931348623157E308;-308) would round up to 2E308, beyond the largest double.
    // STDEV(A1) has one number and so would divide by 0.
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
        {"0^-1", CellError::DivisionByZero},       {"(-8)^(1/3)", CellError::Overflow},
        {"10^400", CellError::Overflow},           {"MOD(1;0)", CellError::DivisionByZero},
        {"LN(0)", CellError::Overflow},            {"LOG10(-1)", CellError::Overflow},
        {"EXP(1000)", CellError::Overflow},        {"\"a\"+1", CellError::Label},
        {"CORREL(A1:A2;C1:C3)", CellError::Label},  // not of one shape
        {"SLOPE(A1:A1;B1:B1)", CellError::DivisionByZero},
        {"CORREL(C2:C4;A1:A3)", CellError::DivisionByZero},  // no spread in the xs
        {"SUMPRODUCT(A1:A5;A1:A5)", CellError::DivisionByZero},
        {"\"a\"&A5", CellError::DivisionByZero},
    };
    for (const Case& c : cases) {
        const Value v = ValueOf(c.formula);
        // The error code means something only when the kind is Error, so a wrong kind ends the
        // test before the code is read.
        ASSERT_EQ(v.kind, Value::Error) << c.formula;
        // The codes are compared by their texts, so a failure prints names such as #DIV/0 instead
        // of a bare value.
        EXPECT_EQ(ErrorText(v.error), ErrorText(c.error)) << c.formula;
    }
}

// The message comes without its opening "Λάθος τύπος: ", which each test that uses it puts in
// front.
constexpr const char* kTooDeep = "πάνω από 100 επίπεδα παρενθέσεων, συναρτήσεων και προσήμων";

TEST(TabrixFormula, TextsJoinedWithAmpersand) {
    // The & binds more loosely than arithmetic, so "x="&B2*3 joins 1.5. A number joined to a text
    // keeps its leading zero, 0.25, although a cell shows .25. A doubled quote inside a text
    // stands for one quote, and an empty cell joins as nothing.
    const std::pair<Text, Text> cases[] = {
        {"\"a\"&A1", "a2"},          {"A1&A2", "23"},             {"\"x=\"&B2*3", "x=1.5"},
        {"\"\"\"q\"\"\"", "\"q\""},  {"A3&\"!\"", "!"},            {"1/4&\"\"", "0.25"},
        {"\"Σύνολο \"&SUM(A1:A2)"_t, "Σύνολο 5"_t},  // the text keeps its letters
        {"IF(A1>1;\"big\";\"small\")", "big"},  {"1E21&\"\"", "1E+21"},
    };
    for (const auto& [formula, joined] : cases) {
        const Value v = ValueOf(formula);
        // Joining gives a label even when both sides are numbers: A1&A2 is the text 23, not a
        // number.
        EXPECT_EQ(v.kind, Value::Label) << formula;
        EXPECT_EQ(v.text, joined) << formula;
    }
    // Only what stands outside the quotes is put in capitals; a text keeps its letters as typed.
    EXPECT_EQ(FormulaUpper("\"ab\"&a1&\"c\""), "\"ab\"&A1&\"c\"");
}

TEST(TabrixFormula, RefusalTable) {
    struct Case {
        Text formula;
        const char* message;
    };
    // Places in the messages count characters from 1, so the + of SUM(A1:A3+1) is character 10.
    // Signs, functions and parentheses share one limit of 100 levels: 50 signs, SQRT and 50
    // parentheses make 101. With 99 open parentheses the nesting is still allowed, so the
    // complaint is the missing ) instead.
    const Case cases[] = {
        {"", "είναι κενός"},
        {"1+", "τελειώνει απότομα"},
        {"(1+2", "λείπει μια )"},
        {"1+)", "το ) δεν ταιριάζει εδώ (χαρακτήρας 3)"},
        {"2^", "τελειώνει απότομα"},
        {"1&&2", "το & δεν ταιριάζει εδώ (χαρακτήρας 3)"},
        {"\"ab", "λείπει ένα \" στο τέλος του κειμένου"},
        {"1 \"a\"", "το \"a\" δεν ταιριάζει εδώ (χαρακτήρας 3)"},
        {"@A1", "το @ δεν ταιριάζει εδώ (χαρακτήρας 1)"},
        {"PI(1)", "η PI δέχεται κανένα όρισμα"},
        {"MOD(1)", "η MOD δέχεται 2 ορίσματα"},
        {"CORREL(A1:A3;2)", "η CORREL θέλει κελιά ή περιοχές, π.χ. A1:A9"},
        {"LN", "η LN θέλει ορίσματα σε παρενθέσεις, π.χ. LN(A1:A9)"},
        {"1 2", "το 2 δεν ταιριάζει εδώ (χαρακτήρας 3)"},
        {"A1B1", "το B1 δεν ταιριάζει εδώ (χαρακτήρας 3)"},
        {"1<2<3", "το < δεν ταιριάζει εδώ (χαρακτήρας 4)"},
        {"1=>2", "το > δεν ταιριάζει εδώ (χαρακτήρας 3)"},
        {"SUM()", "το ) δεν ταιριάζει εδώ (χαρακτήρας 5)"},
        {"SUM(A1:)", "το ) δεν ταιριάζει εδώ (χαρακτήρας 8)"},
        {".+1", "το . δεν ταιριάζει εδώ (χαρακτήρας 1)"},
        {"$", "το $ δεν είναι κελί του φύλλου (A1 έως IV9999)"},
        {"A$", "το A$ δεν είναι κελί του φύλλου (A1 έως IV9999)"},
        {"FOO(A1)", "άγνωστο όνομα FOO (οι συναρτήσεις είναι στη βοήθεια, H)"},
        {"SUM A1", "η SUM θέλει ορίσματα σε παρενθέσεις, π.χ. SUM(A1:A9)"},
        {"A1:A3", "μια περιοχή όπως A1:A9 μπαίνει σε συνάρτηση, π.χ. SUM(A1:A9)"},
        {"SUM(A1:A3+1)", "το + δεν ταιριάζει εδώ (χαρακτήρας 10)"},
        {"ABS(A1:A3)", "η ABS δεν δέχεται περιοχή"},
        {"ABS(1;2)", "η ABS δέχεται 1 όρισμα"},
        {"ROUND(1;2;3)", "η ROUND δέχεται 1 έως 2 ορίσματα"},
        {"IF(1)", "η IF δέχεται 2 έως 3 ορίσματα"},
        {"A10000+1", "το A10000 δεν είναι κελί του φύλλου (A1 έως IV9999)"},
        {"IW1", "το IW1 δεν είναι κελί του φύλλου (A1 έως IV9999)"},
        {"1E309", "το 1E309 είναι πολύ μεγάλο"},
        {Text(99, '(') + "1", "λείπει μια )"},
        {Text(101, '(') + "1" + Text(101, ')'), kTooDeep},
        {Text(50, '-') + "SQRT(" + Text(50, '(') + "1" + Text(51, ')'), kTooDeep},
        {Text(1001, '1'), "πάνω από 1000 χαρακτήρες"},
    };
    for (const Case& c : cases) {
        const Parsed p = ParseFormula(c.formula);
        EXPECT_FALSE(p.formula) << c.formula;
        // Each refusal begins with the same words, so the table holds only what follows them.
        EXPECT_EQ(Utf8(p.error), std::string("Λάθος τύπος: ") + c.message) << c.formula;
    }
}

// Areas come in the order they are written, with the corners put in order and the $ marks gone:
// B2:A1 gives A1:B2. A single cell is a range from itself to itself.
TEST(TabrixFormula, AreasAreTheCellsAndRangesReferredTo) {
    const Parsed p = ParseFormula("SUM(B2:A1)+C3*$A$1");
    ASSERT_TRUE(p.formula);
    std::vector<Text> areas;
    // The pairs are turned into texts, so a failure shows ranges that can be read.
    for (const auto& [from, to] : Areas(*p.formula)) areas.push_back(RangeText({from, to}));
    EXPECT_EQ(areas, (std::vector<Text>{"A1:B2", "C3", "A1"}));
    // B1 is not written in the formula but lies inside A1:B2, which is enough to refer to it. C2
    // lies beside both areas.
    EXPECT_TRUE(RefersTo(*p.formula, At("B1")));
    EXPECT_FALSE(RefersTo(*p.formula, At("C2")));
    EXPECT_TRUE(ParseFormula(Text(100, '(') + "1" + Text(100, ')')).formula);  // the deepest nesting read
    EXPECT_FALSE(ParseFormula(Text(100, '(') + "1" + Text(100, ')')).tooDeep);
    // The flag tells a formula that nests too deep from other refusals; it turns on between 100
    // and 101 levels.
    EXPECT_TRUE(ParseFormula(Text(101, '(') + "1" + Text(101, ')')).tooDeep);
}

// A part marked with $ stays and the other part moves: two columns right and three rows down, $A1
// becomes $A4 and A$1 becomes C$1. One reference that leaves the sheet refuses the whole formula.
TEST(TabrixFormula, MovedFormulaKeepsTheAbsoluteParts) {
    struct Case {
        Text formula;
        int columns, rows;
        // No value means the formula cannot be moved, because a reference would leave the sheet or
        // because the text is no formula.
        std::optional<Text> moved;
    };
    // The rest of the text stays as it was written, including the .. form of a range. The E3 of
    // 12.5E3 belongs to the number and is not moved as a cell.
    const Case cases[] = {
        {"A1+B2*2", 1, 2, "B3+C4*2"},
        {"$A$1+$A1+A$1+A1", 2, 3, "$A$1+$A4+C$1+C4"},
        {"SUM(A1:A9)/COUNT(A1..A9)", 3, 0, "SUM(D1:D9)/COUNT(D1..D9)"},
        {"SUM($B$1:B1)", 0, 4, "SUM($B$1:B5)"},   // a running total
        {"IF(A1 >= 1E3; A2; 0.5)", 0, -1, std::nullopt},  // A1 moves above the sheet
        {"B2-1", -1, -1, "A1-1"},
        {"Z99", 1, 0, "AA99"},
        {"IV99", 1, 0, std::nullopt},
        {"A9999", 0, 1, std::nullopt},
        {"$IV$9999*2", 5, 5, "$IV$9999*2"},
        {"\"A1\"&A1", 1, 1, "\"A1\"&B2"},  // a text is no reference
        {"12.5E3", 4, 4, "12.5E3"},
        {"A1+", 1, 1, std::nullopt},  // not a formula: nothing to move
    };
    for (const Case& c : cases) EXPECT_EQ(MovedFormula(c.formula, c.columns, c.rows), c.moved) << c.formula;
}

// Unlike a copy, a shift of the sheet also changes $ references, because the cell they name has
// itself moved. A single cell that is deleted becomes #REF, while a range shrinks and becomes #REF
// only when all of it is gone.
TEST(TabrixFormula, ReferencesFollowInsertedAndDeletedRowsAndColumns) {
    struct Case {
        Text formula;
        SheetShift shift;
        Text shifted;
    };
    // The fields are columns or rows, the index from 0 where the change starts, and how many come
    // in (above 0) or go out (below 0). So rowIn puts a row before row 3, rowOut takes row 3 out,
    // and colsOut takes out columns B and C.
    const SheetShift rowIn{false, 2, 1}, rowOut{false, 2, -1}, colIn{true, 1, 1}, colsOut{true, 1, -2};
    // A row put in before row 3 moves A3:A9 as a whole, stretches A1:A9, which it splits, and
    // leaves A1:A2 alone, since it lands after its end. With B and C gone, D1 becomes B1 and A1:E1
    // becomes A1:C1.
    const Case cases[] = {
        {"A1+A3*$A$4", rowIn, "A1+A4*$A$5"},  // absolute references follow their cells too
        {"SUM(A1:A9)", rowIn, "SUM(A1:A10)"},     {"SUM(A3:A9)", rowIn, "SUM(A4:A10)"},
        {"SUM(A1:A2)", rowIn, "SUM(A1:A2)"},      {"A9999+A2", rowIn, "#REF+A2"},
        {"SUM(A2:A9999)", rowIn, "SUM(A2:A9999)"},  // a range pushed past the end keeps what fits
        {"A3*2+A4", rowOut, "#REF*2+A3"},         {"SUM(A1:A9)", rowOut, "SUM(A1:A8)"},
        {"SUM(A3:A9)", rowOut, "SUM(A3:A8)"},     {"SUM(A1..A3)", rowOut, "SUM(A1..A2)"},
        {"SUM(A3:B3)", rowOut, "SUM(#REF)"},      {"SUM(B3:A3)+1", rowOut, "SUM(#REF)+1"},
        {"B1+A1+$C$1", colIn, "C1+A1+$D$1"},      {"SUM(A1:C1)", colIn, "SUM(A1:D1)"},
        {"B1+C1+D1+SUM(A1:E1)", colsOut, "#REF+#REF+B1+SUM(A1:C1)"},
        {"SUM(B1:C9)", colsOut, "SUM(#REF)"},
        {"\"B1\"&B1", colIn, "\"B1\"&C1"},         {"CORREL(A3:A5;B3:B5)", rowOut, "CORREL(A3:A4;B3:B4)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShiftedFormula(c.formula, c.shift), c.shifted) << c.formula;
    // A text that does not parse gives no value, not the text unchanged.
    EXPECT_FALSE(ShiftedFormula("1+", rowIn));
    // #REF has to parse as part of a formula, because a shifted formula is stored and read again
    // from its text.
    EXPECT_TRUE(ParseFormula("SUM(#REF;1)").formula);
    // Evaluating it gives an error of its own, both in a list of arguments and where a function
    // wants a range.
    EXPECT_EQ(ErrorText(Evaluate(*ParseFormula("SUM(#REF;1)").formula, FixtureCell).error), "#REF");
    EXPECT_EQ(ErrorText(Evaluate(*ParseFormula("CORREL(#REF;A1:A2)").formula, FixtureCell).error), "#REF");
}

// ---- the sheet ------------------------------------------------------------------

Text Shown(const Sheet& s, const char* cell) { return ValueText(s.At(At(cell))); }

// The range is dereferenced without a check, like the address in At. A single cell such as B1 is
// accepted too, as a range of one.
CellRange Range(const char* text) { return *ParseRange(text); }

// This is the text the cell holds, with the ' mark of a label and the references of a formula;
// Shown gives the worked-out value instead.
Text Contents(const Sheet& s, const char* cell) { return s.At(At(cell)).contents; }

// The Enter functions return an empty text when they accept an entry and otherwise the message for
// the user. Spaces around a number are dropped, and the value is kept beside the contents.
TEST(TabrixSheet, NumberEntries) {
    Sheet s;
    EXPECT_EQ(s.EnterNumber(At("A1"), " 12.5 "), "");
    EXPECT_EQ(s.At(At("A1")).contents, "12.5");
    EXPECT_EQ(s.At(At("A1")).value.number, 12.5);
    EXPECT_EQ(s.EnterNumber(At("A2"), "-1E3"), "");
    EXPECT_EQ(Shown(s, "A2"), "-1000");
    EXPECT_EQ(Utf8(s.EnterNumber(At("A1"), "12abc")), "Δεν είναι αριθμός ούτε τύπος: 12abc");
    EXPECT_EQ(Utf8(s.EnterNumber(At("A1"), "1E309")), "Πολύ μεγάλος αριθμός: 1E309");
    EXPECT_EQ(s.At(At("A1")).contents, "12.5");  // a refused entry leaves the cell as it was
    // A refused formula must not touch the cell either, even when the cell held a number before.
    EXPECT_EQ(Utf8(s.EnterFormula(At("A1"), "A2+")), "Λάθος τύπος: τελειώνει απότομα");
    EXPECT_EQ(s.At(At("A1")).contents, "12.5");
}

TEST(TabrixSheet, EveryChangeWorksTheFormulasOut) {
    Sheet s;
    s.EnterNumber(At("A1"), "4");
    // The leading =, the spaces after it and those at the end are dropped, and the references
    // become capitals. The contents are therefore not the text as typed.
    EXPECT_EQ(s.EnterFormula(At("A2"), "=  a1*2 "), "");
    EXPECT_EQ(s.At(At("A2")).contents, "A1*2");
    EXPECT_EQ(Shown(s, "A2"), "8");
    // A3 hangs on A1 both directly and through A2, so it comes to three times A1 and is right only
    // if A2 is worked out first.
    s.EnterFormula(At("A3"), "A2+A1");
    // The changes run one after another on the same sheet, each replacing what the last left in
    // A1. With 5 in A1 the result is 10+5 = 15, and with 10/4 it is 5+2.5 = 7.5. A label gives
    // #VALUE, and a blank counts as 0.
    const std::vector<std::pair<std::function<void()>, const char*>> changes = {
        {[&] { s.EnterNumber(At("A1"), "5"); }, "15"},
        {[&] { s.EnterLabel(At("A1"), "x"); }, "#VALUE"},
        {[&] { s.Blank(At("A1")); }, "0"},
        {[&] { s.EnterFormula(At("A1"), "10/4"); }, "7.5"},
        {[&] { s.Copy({At("B9"), At("B9")}, {At("A1"), At("A1")}); }, "0"},  // an empty cell copied
    };
    for (const auto& [change, shown] : changes) {
        change();
        // No call to Recalculate stands between the change and this check; every kind of change
        // has to bring the formulas up to date itself.
        EXPECT_EQ(Shown(s, "A3"), shown);
    }
}

TEST(TabrixSheet, ChangedUntilSaved) {
    Sheet s;
    EXPECT_FALSE(s.Changed());
    s.EnterNumber(At("A1"), "1");
    EXPECT_TRUE(s.Changed());
    // Saving sets the mark that the next checks are measured against.
    s.MarkSaved();
    EXPECT_FALSE(s.Changed());
    s.EnterNumber(At("A1"), "x");  // refused: nothing changed
    s.EnterFormula(At("A1"), "1+");
    EXPECT_FALSE(s.Changed());
    // Working the values out again alters no contents, so it must not make the sheet look unsaved.
    s.Recalculate();
    EXPECT_FALSE(s.Changed());
    s.Blank(At("C3"));  // empty already: nothing changed
    EXPECT_FALSE(s.Changed());
    s.Blank(At("A1"));
    EXPECT_TRUE(s.Changed());
    Sheet read;
    // The formulas are worked out during reading, but a sheet fresh from its file still counts as
    // saved.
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
    // The order holds only the formulas, so the number in A3 is missing from it. A2 comes first
    // because it needs nothing but A3.
    const std::vector<Address> order = s.Recalculate();
    std::vector<Text> names;
    for (Address a : order) names.push_back(AddressText(a));
    EXPECT_EQ(names, (std::vector<Text>{"A2", "A1", "B1", "C1"}));
    // Beyond the exact list, this checks the rule itself: no formula may refer to one at its own
    // place or later. Starting j at i also covers a formula that refers to itself.
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = i; j < order.size(); ++j) EXPECT_FALSE(RefersTo(s.At(order[i]).formula, order[j])) << names[i];
    EXPECT_EQ(Shown(s, "A2"), "10");
    EXPECT_EQ(Shown(s, "A1"), "11");
    // B1 is 11+10 = 21, and C1 is then 21-11 = 10. Any stale value along the way would change one
    // of these.
    EXPECT_EQ(Shown(s, "B1"), "21");
    EXPECT_EQ(Shown(s, "C1"), "10");
}

TEST(TabrixSheet, CyclesShowAnErrorInTheirCellsAndThoseThatUseThem) {
    Sheet s;
    // B1 is still empty here and counts as 0, so there is no cycle yet.
    s.EnterFormula(At("A1"), "B1+1");
    EXPECT_EQ(Shown(s, "A1"), "1");
    s.EnterFormula(At("B1"), "A1+1");  // closes the cycle: both cells show it at once
    EXPECT_EQ(Shown(s, "A1"), "#CYCLE");
    EXPECT_EQ(Shown(s, "B1"), "#CYCLE");
    // C1 is not part of the cycle and only uses it, yet it shows the same error, since A1 has no
    // value to give.
    s.EnterFormula(At("C1"), "A1*2");
    s.EnterNumber(At("D1"), "7");
    // D1 and E1 stand apart from the cycle and must go on being worked out.
    s.EnterFormula(At("E1"), "D1+1");
    // A formula that names its own cell is the shortest cycle.
    s.EnterFormula(At("F1"), "F1");
    EXPECT_EQ(Shown(s, "F1"), "#CYCLE");
    s.Recalculate();
    for (const char* cell : {"A1", "B1", "C1", "F1"}) EXPECT_EQ(Shown(s, cell), "#CYCLE") << cell;
    EXPECT_EQ(Shown(s, "E1"), "8");
    // A number in place of the formula ends the cycle. A1 is then 1+1 = 2 and C1 is 4, so the
    // error must not stick to the cells that showed it.
    s.EnterNumber(At("B1"), "1");  // breaks it
    s.Recalculate();
    EXPECT_EQ(Shown(s, "A1"), "2");
    EXPECT_EQ(Shown(s, "C1"), "4");
}

TEST(TabrixSheet, ChainsAsLongAsTheSheetAndRangesOfWholeColumns) {
    Sheet s;
    Text file = "A1 1\n";
    // The chain has 9998 formulas, each needing the one above it. Following it with one nested
    // call per reference would go that deep on the stack.
    for (int r = 2; r <= kSheetRows; ++r) file += "A" + std::to_string(r) + " A" + std::to_string(r - 1) + "+1\n";
    // B of row r sums 1 to r, which is r*(r+1)/2, so B300 is 300*301/2 = 45150. Each range
    // overlaps the ones before it, which makes many references from few formulas.
    for (int r = 1; r <= 300; ++r) file += "B" + std::to_string(r) + " SUM($A$1:A" + std::to_string(r) + ")\n";
    file += "C1 SUM(B1:B300)\nC2 SUM(A1:IV9999)-C1\n";
    ASSERT_EQ(ReadSheetFile(file, s), "");
    EXPECT_EQ(Shown(s, "A9999"), "9999");
    EXPECT_EQ(Shown(s, "B300"), "45150");
    // The expected total, 4545100, is a whole number that a double holds exactly, so it can be
    // compared without a tolerance.
    double total = 0;
    for (int r = 1; r <= 300; ++r) total += r * (r + 1) / 2.0;
    EXPECT_EQ(s.At(At("C1")).value.number, total);
    EXPECT_EQ(Shown(s, "C2"), "#CYCLE");  // the range holds C2 itself
    // A1 goes from 1 to 0, so the far end drops by one to 9998. The cycle in C2 must not keep the
    // chain from being worked out.
    s.EnterNumber(At("A1"), "0");  // every cell of the chain follows
    EXPECT_EQ(Shown(s, "A9999"), "9998");
}

TEST(TabrixSheet, ARangeOverTheWholeSheetHoldingItselfIsACycle) {
    Sheet s;
    s.EnterNumber(At("A1"), "3");
    // B2 lies inside A1:Z99. The range of column A alone leaves it out, and the sum is then just
    // the 3 in A1.
    s.EnterFormula(At("B2"), "SUM(A1:Z99)");
    EXPECT_EQ(Shown(s, "B2"), "#CYCLE");
    s.EnterFormula(At("B2"), "SUM(A1:A99)");
    EXPECT_EQ(Shown(s, "B2"), "3");
}

// What a text typed on the sheet becomes: its kind, contents and what it shows.
TEST(TabrixSheet, EntriesReadAsASpreadsheetReadsThem) {
    struct Case {
        Text typed;
        CellKind kind;
        Text contents, shown;
    };
    // The contents keep a number as typed, 10% or 1,5, while the shown text uses a decimal point.
    // A label is stored with a ' in front, which also replaces a typed ". A leading = is dropped,
    // but a leading + or @ stays. A1+ is no formula and becomes a label.
    const Case cases[] = {
        {"10%", CellKind::Number, "10%", "10%"},        {"-5%", CellKind::Number, "-5%", "-5%"},
        {"12.5%", CellKind::Number, "12.5%", "12.5%"},  {"1,5", CellKind::Number, "1,5", "1.5"},
        {" 1E3 ", CellKind::Number, "1E3", "1000"},     {".5", CellKind::Number, ".5", ".5"},
        {"-3", CellKind::Number, "-3", "-3"},           {"5.", CellKind::Number, "5.", "5"},
        {"A1+B1", CellKind::Formula, "A1+B1", "5"},     {"sum(a1:b1)", CellKind::Formula, "SUM(A1:B1)", "5"},
        {"@sum(A1:B1)", CellKind::Formula, "@SUM(A1:B1)", "5"},
        {"+A1", CellKind::Formula, "+A1", "2"},         {"-B1", CellKind::Formula, "-B1", "-3"},
        {"=A1*2", CellKind::Formula, "A1*2", "4"},      {"(A1)", CellKind::Formula, "(A1)", "2"},
        {"2*A1", CellKind::Formula, "2*A1", "4"},       {"Α1+1"_t, CellKind::Formula, "A1+1", "3"},
        {"'123", CellKind::Label, "'123", "123"},       {"\"A1+B1", CellKind::Label, "'A1+B1", "A1+B1"},
        {"Total", CellKind::Label, "'Total", "Total"},  {"Σύνολο μαζί"_t, CellKind::Label, "'Σύνολο μαζί"_t, "Σύνολο μαζί"_t},
        {"A1+", CellKind::Label, "'A1+", "A1+"},        {"#7", CellKind::Label, "'#7", "#7"},
    };
    for (const Case& c : cases) {
        // Each entry gets a fresh sheet with 2 in A1 and 3 in B1, so the expected 5 is A1+B1.
        Sheet s;
        s.EnterNumber(At("A1"), "2");
        s.EnterNumber(At("B1"), "3");
        // The refusal is shown as the failure text, and a refused entry stops the test, since the
        // cell would hold nothing to compare.
        ASSERT_EQ(Utf8(s.Enter(At("C1"), c.typed)), "") << Utf8(c.typed);
        EXPECT_EQ(s.At(At("C1")).kind, c.kind) << Utf8(c.typed);
        EXPECT_EQ(s.At(At("C1")).contents, c.contents) << Utf8(c.typed);
        EXPECT_EQ(Shown(s, "C1"), c.shown) << Utf8(c.typed);
    }
    EXPECT_DOUBLE_EQ(*CellNumber("10%"), 0.1);
    // the BASIC type marks are no number syntax; neither is a second mark
    for (const char* typed : {"1D3", "10#", "5!", "1.5.2", "1,5,2", "1E", "12abc"}) {
        // A text that begins like a number but is none is refused rather than quietly kept as a
        // label, which sums would leave out. The cell stays empty.
        Sheet s;
        EXPECT_EQ(Utf8(s.Enter(At("A1"), typed)), std::string("Δεν είναι αριθμός ούτε τύπος: ") + typed) << typed;
        EXPECT_EQ(s.At(At("A1")).kind, CellKind::Empty) << typed;
        EXPECT_FALSE(CellNumber(typed)) << typed;
    }
    Sheet s;
    // A text that starts with + is meant as a formula, so its error is reported, while A1+ in the
    // table above turns into a label.
    EXPECT_EQ(Utf8(s.Enter(At("A1"), "+(1")), "Λάθος τύπος: λείπει μια )");
    // The nesting limit is met before the end of the text, so the message is about depth and not
    // about the missing parentheses.
    EXPECT_EQ(Utf8(s.Enter(At("A1"), "SUM(" + Text(120, '(') + "1")), "Λάθος τύπος: "s + kTooDeep);
    EXPECT_FALSE(s.Changed());
}

TEST(TabrixSheet, ACellsTextHasALimitWhereverItIsMade) {
    Sheet s;
    // The ' mark put before a label counts towards the limit: 999 letters and the mark make
    // exactly 1000. One letter more is refused.
    EXPECT_EQ(s.EnterLabel(At("A1"), Text(kMaxEntry - 1, 'x')), "");
    EXPECT_EQ(s.At(At("A1")).contents.size(), kMaxEntry);
    EXPECT_EQ(Utf8(s.EnterLabel(At("A2"), Text(kMaxEntry, 'x'))), "Ένα κελί χωρά ως 1000 χαρακτήρες");
    // a formula that grows past the limit when its references move is not copied (nor made a label)
    Text sum = "A1";
    while (sum.size() + 3 <= kMaxEntry) sum += "+A1";
    // The formula holds 333 references of two characters and 332 plus signs, 998 in all. Copied to
    // Z99 each A1 becomes Y99, which makes 333*3+332 = 1331 characters.
    ASSERT_EQ(s.EnterFormula(At("B1"), sum), "");
    s.MarkSaved();
    EXPECT_EQ(Utf8(s.Copy(Range("B1"), Range("Z99"))), "Στο Z99 ο τύπος θα ξεπερνούσε τους 1000 χαρακτήρες");
    // After the refusal the target is still empty and the sheet still counts as saved.
    EXPECT_EQ(s.At(At("Z99")).kind, CellKind::Empty);
    EXPECT_FALSE(s.Changed());
    // a copy past the sheet's room is refused before it is made
    EXPECT_EQ(Utf8(s.Copy(Range("A1"), Range("A1:IV9999"))),
              "Το φύλλο χωρά ως 1000000 κελιά με 64 MB κειμένου: η αλλαγή δεν έγινε");
    // Only A1 and B1 hold anything. The target A1:IV9999 has 256*9999 = 2559744 cells, more than
    // twice what is allowed, and none of them may have been made.
    EXPECT_EQ(s.Cells().size(), 2u);
    Sheet read;
    EXPECT_EQ(Utf8(ReadSheetFile("A1 1\nA2 '" + Text(kMaxEntry, 'x') + "\n", read)),
              "Η γραμμή 2 έχει πάνω από 1000 χαρακτήρες");
}

TEST(TabrixSheet, UndoAndRedoWalkTheChanges) {
    Sheet s;
    // With no change made there is nothing to undo, and the call says so by returning false.
    EXPECT_FALSE(s.Undo());
    s.EnterNumber(At("A1"), "1");
    s.EnterFormula(At("A2"), "A1*10");
    // The mark is set after the second change, so that undoing passes through the saved state and
    // out on its other side.
    s.MarkSaved();
    s.EnterNumber(At("A1"), "2");
    s.Copy(Range("A1:A2"), Range("B1"));
    s.Blank(At("A2"));
    // The states run from the newest back to the empty sheet. Five changes give six of them.
    const std::vector<std::vector<Text>> states = {
        {"A1 2", "B1 2", "B2 B1*10"},
        {"A1 2", "B1 2", "A2 A1*10", "B2 B1*10"},
        {"A1 2", "A2 A1*10"},
        {"A1 1", "A2 A1*10"},  // as saved
        {"A1 1"},
        {},
    };
    for (size_t i = 0; i + 1 < states.size(); ++i) {
        EXPECT_EQ(SheetFileLines(s), states[i]) << i;
        // Only the state at index 3 equals the saved one. Undoing past it makes the sheet count as
        // changed again.
        EXPECT_EQ(s.Changed(), i != 3) << i;
        ASSERT_TRUE(s.Undo());
    }
    EXPECT_EQ(SheetFileLines(s), states.back());
    EXPECT_FALSE(s.Undo());
    // The condition lowers i after testing it, so i runs from 4 down to 0 and the states are met
    // in the opposite order, one redo for each of the five changes.
    for (size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(s.Redo());
        EXPECT_EQ(SheetFileLines(s), states[i]) << i;
    }
    EXPECT_FALSE(s.Redo());
    EXPECT_EQ(Shown(s, "B2"), "20");  // worked out after every step
    s.Undo();
    // One undo has left something to redo; the new entry in C1 must throw it away, or a redo would
    // lay an old state over the new one.
    s.EnterNumber(At("C1"), "7");  // a new change: what was undone cannot be redone
    EXPECT_FALSE(s.Redo());
    // a sheet put in place of another is one change
    Sheet other;
    ASSERT_EQ(ReadSheetFile("D4 4\n", other), "");
    // Replacing the whole sheet can be undone in one step, which brings back all its cells, C1
    // among them.
    s.Replace(other);
    EXPECT_EQ(SheetFileLines(s), std::vector<Text>{"D4 4"});
    s.Undo();
    EXPECT_EQ(SheetFileLines(s), (std::vector<Text>{"A1 2", "B1 2", "C1 7", "A2 A1*10", "B2 B1*10"}));
    // the last hundred changes are kept
    for (int i = 0; i < 150; ++i) s.EnterNumber(At("E1"), std::to_string(i));
    int undone = 0;
    while (s.Undo()) ++undone;
    // The 150 entries put 0 to 149 in E1. Taking back the last hundred leaves 49, and older states
    // can no longer be reached.
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(Shown(s, "E1"), "49");
}

// A random sheet's contents as typed: numbers of every form, labels of any
// character, formulas of the functions and operators, and some that nest
// too deep (which a sheet file may hold).
Text RandomEntry(std::mt19937& random) {
    // The result runs from 0 to n-1, so n must be above 0. The cast to unsigned keeps the
    // remainder from being negative.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // References are drawn from the whole sheet, so they are often two letters and four digits
    // long, and mostly name empty cells.
    const auto cell = [&] { return AddressText({pick(kSheetColumns), pick(kSheetRows)}); };
    switch (pick(8)) {
        // Whole numbers run from -1000000 to 999999, and about half of them get a decimal comma.
        case 0: return std::to_string(pick(2000000) - 1000000) + (pick(2) ? "" : "," + std::to_string(pick(1000)));
        case 1: return std::to_string(pick(1000)) + "." + std::to_string(pick(100)) + (pick(2) ? "%" : "E-" + std::to_string(pick(30)));
        // The characters run from 32 to 255. Control characters stay out, since a line break
        // inside a label would split its line in the file. The label may be empty or end in
        // spaces.
        case 2: {
            Text label = "'";
            for (int i = pick(40); i > 0; --i) label += char(32 + pick(224));
            return label;
        }
        case 3: return "SUM(" + cell() + ":" + cell() + ")*" + std::to_string(pick(9)) + "^2";
        case 4: return "IF(" + cell() + ">=1;\"ja \"\"x\"\"\"&" + cell() + ";MOD(" + cell() + ";3))";
        case 5: return "@CORREL(A1:A" + std::to_string(1 + pick(50)) + ";$B$1:B" + std::to_string(1 + pick(50)) + ")";
        // There are 101 to 120 open parentheses, past the limit of 100, and only one is closed.
        // Such a text is kept as it stands instead of being parsed.
        case 6: return Text(size_t(101 + pick(20)), '(') + cell() + ")";
        default: return "-" + cell() + "/" + cell() + "&\"" + Text(size_t(pick(5)), 'x') + "\"";
    }
}

TEST(TabrixFiles, EverySavedSheetReadsBackTheSame) {
    // The seed is fixed, so a failure comes back on the next run and can be followed.
    std::mt19937 random(2027);
    for (int round = 0; round < 30; ++round) {
        Sheet s;
        Text file;
        for (int i = 0; i < 200; ++i) {
            // Two hundred entries fall on 40 by 60 cells, so some land on a cell already filled
            // and replace what it held.
            const Address a{int(random() % 40), int(random() % 60)};
            const Text entry = RandomEntry(random);
            // Put has to accept every text a sheet file may hold, including the formulas that nest
            // too deep and that typing would refuse.
            ASSERT_TRUE(s.Put(a, entry)) << Utf8(entry);
        }
        // The values compared at the end have to be worked out first; the lines of the file hold
        // only contents.
        s.Recalculate();
        const std::vector<Text> lines = SheetFileLines(s);
        for (const Text& line : lines) file += line + "\r\n";
        Sheet read;
        ASSERT_EQ(ReadSheetFile(file, read), "") << round;
        // Writing the sheet that was read must give the very same lines, so nothing is lost or
        // rewritten on the way.
        ASSERT_EQ(SheetFileLines(read), lines) << round;
        // Equal lines do not yet prove equal cells: a text could be read as another kind or give
        // another value. Kind and shown value are therefore compared cell by cell.
        for (const auto& [key, cell] : s.Cells()) {
            const SheetCell& back = read.At(Address::OfIndex(key));
            ASSERT_EQ(back.kind, cell.kind) << Utf8(cell.contents);
            ASSERT_EQ(ValueText(back), ValueText(cell)) << Utf8(cell.contents);
        }
    }
}

TEST(TabrixFiles, AFormulaNestedTooDeepIsKeptAsItsText) {
    // The whole text has 20001 characters. The first 990 of them, all open parentheses, still fit
    // in a line, and they are far beyond the nesting limit.
    const Text deep = Text(10000, '(') + "1" + Text(10000, ')');
    Sheet s;
    Text note;
    ASSERT_EQ(ReadSheetFile("A1 5\nA2 " + deep.substr(0, 990) + "\nA3 A2+1\n", s, &note), "");
    // The cell stays a formula although it cannot be worked out. As a label it would count as
    // nothing in sums instead of passing an error on.
    EXPECT_EQ(s.At(At("A2")).kind, CellKind::Formula);
    EXPECT_EQ(Shown(s, "A2"), "#FORMULA");
    EXPECT_EQ(Shown(s, "A3"), "#FORMULA");  // passed on to what uses it
    // The call succeeds, and the note is the only sign that a formula was kept unread. It names
    // the line and the cell.
    EXPECT_EQ(Utf8(note), "ο τύπος της γραμμής 2 (A2) κρατήθηκε ως κείμενο (#FORMULA)");
    Sheet unread;
    // A text that opens like a formula, ( or +, is kept as an unread formula, while SUM( becomes a
    // label. The note names the first such line and counts the rest, here 1 more.
    ASSERT_EQ(ReadSheetFile("A1 (\nA2 +\nB2 SUM(\n", unread, &note), "");
    EXPECT_EQ(Utf8(note), "ο τύπος της γραμμής 1 (A1) και 1 ακόμη κρατήθηκε ως κείμενο (#FORMULA)");
    EXPECT_EQ(SheetFileLines(unread), (std::vector<Text>{"A1 (", "A2 +", "B2 'SUM("}));  // a word is a label
    // Saving writes the text back unchanged, so a formula that could not be read is not lost.
    EXPECT_EQ(SheetFileLines(s)[1], "A2 " + deep.substr(0, 990));
    // copied as its text, undone as its text
    ASSERT_EQ(s.Copy(Range("A2"), Range("B2")), "");
    EXPECT_EQ(s.At(At("B2")).contents, deep.substr(0, 990));
    EXPECT_EQ(Shown(s, "B2"), "#FORMULA");
    // a file of ten thousand levels is refused by the length of the line, not by a crash
    EXPECT_EQ(Utf8(ReadSheetFile("A1 " + deep + "\n", s)), "Η γραμμή 1 έχει πάνω από 1000 χαρακτήρες");
}

TEST(TabrixSheet, InsertingAndDeletingRowsAndColumns) {
    Sheet s;
    ASSERT_EQ(ReadSheetFile("WIDTH C 12\nA1 1\nA2 2\nA3 3\nB1 SUM(A1:A3)\nB2 A3*10\nC3 'x\n", s), "");
    // The row goes in at index 1. The old rows 2 and 3 move down, the range that spans the place
    // grows to A1:A4, and the reference to A3 follows its cell to A4.
    ASSERT_EQ(s.Shift({false, 1, 1}), "");  // a row before row 2
    EXPECT_EQ(SheetFileLines(s), (std::vector<Text>{"WIDTH C 12", "A1 1", "B1 SUM(A1:A4)", "A3 2", "B3 A4*10", "A4 3",
                                                    "C4 'x"}));
    // The new row is empty, so the sum is still 1+2+3.
    EXPECT_EQ(Shown(s, "B1"), "6");
    ASSERT_EQ(s.Shift({true, 0, 1}), "");  // a column before A: the width goes with C
    EXPECT_EQ(s.Width(3), 12);
    // The width has moved to column D, so column C, which is now the old B, has the default.
    EXPECT_EQ(s.Width(2), kDefaultWidth);
    EXPECT_EQ(Contents(s, "C1"), "SUM(B1:B4)");
    ASSERT_EQ(s.Shift({false, 3, -1}), "");  // row 4 out: B4 (3) goes, and what named it shows #REF
    EXPECT_EQ(Contents(s, "C1"), "SUM(B1:B3)");
    // B4, the cell this formula named, was in the deleted row, so the reference is lost. The sum
    // in C1 only gets shorter and gives 1+2 = 3.
    EXPECT_EQ(Contents(s, "C3"), "#REF*10");
    EXPECT_EQ(Shown(s, "C3"), "#REF");
    EXPECT_EQ(Shown(s, "C1"), "3");
    // The label had moved to D4 and goes with the row.
    EXPECT_EQ(s.At(At("D4")).kind, CellKind::Empty);
    // all three undone at once each
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.Undo());
    EXPECT_EQ(SheetFileLines(s), (std::vector<Text>{"WIDTH C 12", "A1 1", "B1 SUM(A1:A3)", "A2 2", "B2 A3*10", "A3 3",
                                                    "C3 'x"}));
    // nothing is pushed off the sheet
    s.EnterNumber(At("A9999"), "1");
    s.MarkSaved();
    EXPECT_EQ(Utf8(s.Shift({false, 0, 1})), "Η τελευταία γραμμή δεν είναι κενή: η εισαγωγή θα την έβγαζε από το φύλλο");
    s.EnterNumber(At("IV1"), "1");
    EXPECT_EQ(Utf8(s.Shift({true, 5, 1})), "Η τελευταία στήλη δεν είναι κενή: η εισαγωγή θα την έβγαζε από το φύλλο");
    // A refused shift leaves the cell where it was.
    EXPECT_EQ(Contents(s, "IV1"), "1");
}

TEST(TabrixSheet, ColumnWidthsAreKeptInTheSheetFile) {
    Sheet s;
    EXPECT_EQ(s.SetWidth(1, 20), "");
    // The limits 3 and 40 are themselves allowed; 2 and 41 are refused.
    EXPECT_EQ(s.SetWidth(27, 3), "");
    EXPECT_EQ(Utf8(s.SetWidth(2, 41)), "Το πλάτος μιας στήλης είναι από 3 έως 40");
    EXPECT_EQ(Utf8(s.SetWidth(2, 2)), "Το πλάτος μιας στήλης είναι από 3 έως 40");
    s.EnterNumber(At("A1"), "1");
    // The widths stand before the cells, in order of column, and a column of default width has no
    // line.
    EXPECT_EQ(SheetFileLines(s), (std::vector<Text>{"WIDTH B 20", "WIDTH AB 3", "A1 1"}));
    Sheet read;
    ASSERT_EQ(ReadSheetFile("WIDTH B 20\nWIDTH AB 3\nA1 1\n", read), "");
    EXPECT_EQ(SheetFileLines(read), SheetFileLines(s));
    EXPECT_EQ(Utf8(ReadSheetFile("WIDTH B 99\n", read)), "Η γραμμή 1: το πλάτος είναι από 3 έως 40");
    // Setting the default width removes the column's line, and undo brings the 20 back.
    EXPECT_EQ(s.SetWidth(1, kDefaultWidth), "");
    EXPECT_EQ(SheetFileLines(s), (std::vector<Text>{"WIDTH AB 3", "A1 1"}));
    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(s.Width(1), 20);
}

TEST(TabrixFormats, CodesAndTheTextsTheyMake) {
    struct Case {
        const char* code;
        double x;
        const char* text;
    };
    // The letter picks the form and the digits the decimals. T groups with dots and has a decimal
    // comma, and C groups with commas. Halves go away from zero, so -2.5 with F0 is -3, and 2.675
    // with F2 is 2.68. A result that rounds to zero loses its minus sign. P multiplies by 100,
    // which takes 1e307 out of the range of a double and shows #NUM.
    const Case cases[] = {
        {"F2", 1234.567, "1234.57"},       {"f0", -2.5, "-3"},              {"F3", -0.0001, "0.000"},
        {"P0", 0.1, "10%"},                {"P1", 0.12345, "12.3%"},        {"p2", -1.5, "-150.00%"},
        {"T2", 1234.56, "1.234,56"},       {"T0", 1234567.8, "1.234.568"},  {"t2", -999.5, "-999,50"},
        {"C2", 1234.56, "1,234.56"},       {"C0", -1234567, "-1,234,567"},  {"C3", 12, "12.000"},         {"F2", 2.675, "2.68"},           {"T0", 1234.5, "1.235"},
        {"F15", 0.1, "0.100000000000000"}, {"P0", 1e307, "#NUM"},
    };
    for (const Case& c : cases) {
        const auto f = ParseFormatCode(c.code);
        ASSERT_TRUE(f) << c.code;
        EXPECT_EQ(FormattedNumber(c.x, *f), Text(c.text)) << c.code << " " << c.x;
        // Writing a format as its code and reading it again must give the same format, since the
        // sheet file stores the code.
        EXPECT_EQ(ParseFormatCode(FormatCode(*f)), f) << c.code;
    }
    EXPECT_EQ(FormatCode(*ParseFormatCode("g")), "G");
    EXPECT_EQ(FormatCode(*ParseFormatCode("Τ2"_t)), "T2");  // the Greek letter on the key
    // The general format gives no text of its own, so the caller has to show the number in the
    // ordinary way.
    EXPECT_FALSE(FormattedNumber(1, *ParseFormatCode("G")));
    // Decimals run from 0 to 15 and must be given, except with G, which takes none.
    for (const char* bad : {"", "X2", "F", "F16", "G1", "F-1", "F1.5", "F100"}) EXPECT_FALSE(ParseFormatCode(bad)) << bad;
}

TEST(TabrixFormats, KeptInTheFileMovedCopiedAndUndone) {
    Sheet s;
    // A FORMAT line may name a column, here B, or a single cell, here A1.
    ASSERT_EQ(ReadSheetFile("FORMAT B T2\nFORMAT A1 P1\nA1 .25\nB1 1234.5\n", s), "");
    EXPECT_EQ(FormatCode(*s.FormatOf(At("A1"))), "P1");
    EXPECT_EQ(FormatCode(*s.FormatOf(At("B7"))), "T2");  // the column's
    EXPECT_FALSE(s.FormatOf(At("C1")));
    EXPECT_EQ(SheetFileLines(s), (std::vector<Text>{"FORMAT B T2", "FORMAT A1 P1", "A1 .25", "B1 1234.5"}));
    ASSERT_EQ(s.SetCellFormat(At("B1"), *ParseFormatCode("F1")), "");
    EXPECT_EQ(FormatCode(*s.FormatOf(At("B1"))), "F1");  // a cell's own before its column's
    // A copy takes the format along with the contents.
    ASSERT_EQ(s.Copy(Range("A1"), Range("C3")), "");
    EXPECT_EQ(FormatCode(*s.FormatOf(At("C3"))), "P1");
    // The new first row pushes A1 and its format down to A2, and the new A1 has none.
    ASSERT_EQ(s.Shift({false, 0, 1}), "");
    EXPECT_EQ(FormatCode(*s.FormatOf(At("A2"))), "P1");
    EXPECT_FALSE(s.FormatOf(At("A1")));
    ASSERT_EQ(s.SetColumnFormat(1, NumberFormat{}), "");  // General clears a column's
    EXPECT_FALSE(s.FormatOf(At("B9")));
    // There were four changes: a cell's format, a copy, a shift and a column's format. Each is one
    // step, so four undos give back the lines of the file.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(s.Undo());
    EXPECT_EQ(SheetFileLines(s), (std::vector<Text>{"FORMAT B T2", "FORMAT A1 P1", "A1 .25", "B1 1234.5"}));
}

TEST(TabrixSheet, SortingABlockByOneOfItsColumns) {
    // Column B holds one of each kind: the numbers 3, 1 and -2, an error, an empty cell and a
    // text. The letters in column A tell which row went where.
    const Text file = "A1 'b\nB1 3\nA2 'A\nB2 1/0\nA3 'c\nB3 1\nA4 'd\nA5 'e\nB5 -2\nA6 'f\nB6 'x\n"
                      "C1 B1*10\nC3 B3*10+$B$1\nFORMAT B3 F2\n";
    struct Case {
        Text range;
        int key;
        bool descending;
        // The labels are read down the column and joined, so ecbfAd means that the row of e came
        // first.
        Text order;  // the labels of A1:A6 after the sort
    };
    // Descending turns the order round within the numbers or the texts, but numbers still stand
    // before texts, then errors, then empty cells. By column B the numbers -2, 1, 3 belong to e,
    // c, b, which gives ecb or bce.
    const Case cases[] = {
        {"A1:C6", 1, false, "ecbfAd"},  // numbers, texts, errors, empty cells
        {"A1:C6", 1, true, "bcefAd"},   // empty cells last either way
        {"A1:C6", 0, false, "Abcdef"},  // letters in either case together
        {"A1:C6", 0, true, "fedcbA"},
        {"A2:C4", 1, false, "bcAdef"},  // only the block's rows
    };
    for (const Case& c : cases) {
        Sheet s;
        // Each case sorts the file anew, so no order depends on the sort before it.
        ASSERT_EQ(ReadSheetFile(file, s), "");
        ASSERT_EQ(s.Sort(Range(c.range.c_str()), c.key, c.descending), "") << c.range;
        Text order;
        for (int r = 0; r < 6; ++r) order += ValueText(s.At({0, r}));
        EXPECT_EQ(order, c.order) << c.range << c.key << c.descending;
    }
    // the formulas move as copies to their new rows; the formats go with their cells
    Sheet s;
    ASSERT_EQ(ReadSheetFile(file, s), "");
    ASSERT_EQ(s.Sort(Range("A1:C6"), 1, false), "");
    // The formula moved up one row with its cells: B3 became B2, and $B$1 stayed and now reads
    // whatever was sorted into the first row.
    EXPECT_EQ(Contents(s, "C2"), "B2*10+$B$1");  // the row of B3 (1) now second
    EXPECT_EQ(Shown(s, "C2"), "8");  // 1 * 10 and the -2 now in B1
    EXPECT_EQ(FormatCode(*s.FormatOf(At("B2"))), "F2");
    // The old place of the format is left without one; it moved and was not copied.
    EXPECT_FALSE(s.FormatOf(At("B3")));
    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(Contents(s, "C3"), "B3*10+$B$1");
    Sheet up;
    // Sorting by column A would bring row 2 to the top, where the formula in B2 would need the row
    // above row 1. The whole sort is refused, and the sheet still counts as saved.
    ASSERT_EQ(ReadSheetFile("A1 'b\nA2 'a\nB2 A1\n", up), "");
    up.MarkSaved();
    EXPECT_EQ(Utf8(up.Sort(Range("A1:B2"), 0, false)), "Στο B1 μια αναφορά βγαίνει έξω από το φύλλο");
    EXPECT_FALSE(up.Changed());
}

TEST(TabrixSheet, FindingATextOrANumber) {
    Sheet s;
    ASSERT_EQ(ReadSheetFile("A1 'Σύνολο\nC1 12.5\nB2 SUM(A1:A9)\nA3 'total\nB4 'ΣΥΝΟΛΟ\n"_t, s), "");
    // The dash stands for nothing found, so a miss can be compared like an address.
    const auto found = [&](const Text& what, const char* from, bool forward) {
        const auto a = s.Find(what, At(from), forward);
        return a ? AddressText(*a) : Text("-");
    };
    // The search goes row by row and starts after the given cell, which comes last, once the
    // search has gone round the sheet.
    EXPECT_EQ(found("tot", "A1", true), "A3");
    EXPECT_EQ(found("TOT", "A3", true), "A3");  // round the sheet to itself
    EXPECT_EQ(found("12,5", "A1", true), "C1");  // a number as typed in a cell
    // Formulas are searched by their contents, so sum finds the formula in B2 and not the value it
    // shows.
    EXPECT_EQ(found("sum", "A1", true), "B2");   // in a formula's contents
    EXPECT_EQ(found("Σύνολο"_t, "A1", true), "B4");  // the next after the cell searched from
    EXPECT_EQ(found("ΣΥΝ"_t, "A1", true), "B4");
    EXPECT_EQ(found("σύνολο"_t, "B4", true), "A1");  // Greek letters in either case, accents aside
    s.EnterLabel(At("D9"), "Άννα"_t);
    EXPECT_EQ(found("άννα"_t, "A1", true), "D9");
    EXPECT_EQ(found("t", "B4", false), "A3");
    // Going back from A1, the search carries on from the end of the sheet: D9 and B4 have no t,
    // and A3 does.
    EXPECT_EQ(found("t", "A1", false), "A3");   // round the sheet backwards
    EXPECT_EQ(found("zzz", "A1", true), "-");
}

// ---- files ------------------------------------------------------------------------

Sheet FileFixture() {
    // The sheet covers what its files must cope with: a number, a Greek label with a comma in it,
    // a formula typed in small letters and a formula that gives an error.
    Sheet s;
    s.EnterNumber(At("A1"), "5");
    s.EnterLabel(At("B1"), "Σύνολο, όλα"_t);
    s.EnterFormula(At("A2"), "sum(a1:a1)*2");
    s.EnterFormula(At("C3"), "A1/0");
    return s;
}

TEST(TabrixFiles, SheetFileLinesAndReadingThemBack) {
    const std::vector<Text> lines = SheetFileLines(FileFixture());
    // Cells are written row by row and by column within a row. A label has its ' mark, and a
    // formula is written as contents, not as its value.
    EXPECT_EQ(lines, (std::vector<Text>{"A1 5", "B1 'Σύνολο, όλα"_t, "A2 SUM(A1:A1)*2", "C3 A1/0"}));
    for (const char* end : {"\r\n", "\n"}) {
        Text text;
        for (const Text& line : lines) text += line + end;
        Sheet read;
        ASSERT_EQ(ReadSheetFile(text, read), "") << end;
        EXPECT_EQ(SheetFileLines(read), lines);
        // The file holds no values, so 10 shows that the formulas were worked out again on
        // reading.
        EXPECT_EQ(Shown(read, "A2"), "10");
        EXPECT_EQ(Shown(read, "C3"), "#DIV/0");
    }
}

TEST(TabrixFiles, ReadingIsLenientWithContentsAndStrictWithAddresses) {
    Sheet s;
    // Small letters in an address are accepted. Blank lines and an address with nothing after it
    // make no cell, and contents that are neither number nor formula become labels.
    ASSERT_EQ(ReadSheetFile("a1 Hello world\n\n  \nB2  7\nC3\nD4 A1+\nE5 'x\n", s), "");
    EXPECT_EQ(SheetFileLines(s), (std::vector<Text>{"A1 'Hello world", "B2 7", "D4 'A1+", "E5 'x"}));
    // The sheet already holds something, so a failed read can be seen to leave it alone.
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
    // The lines cover A1 to C4, and empty cells leave empty fields, so each row has the same
    // number of them. A text with a comma or a quote is put in quotes with its own quotes doubled,
    // and an error is written as it shows.
    EXPECT_EQ(CsvLines(s), (std::vector<Text>{"5,\"Σύνολο, όλα\","_t, "10,,", ",,#DIV/0",
                                              "\"say \"\"hi\"\"\",.25,.6666666666666666"}));
    // A sheet with nothing in use gives no lines, not one empty line.
    EXPECT_TRUE(CsvLines(Sheet()).empty());
}

// ---- copying -------------------------------------------------------------------------

TEST(TabrixSheet, CopyMovesRelativeReferencesAndTilesTheBlock) {
    Sheet s;
    // The same text serves as the row and as the value, so A1 to A3 hold 1 to 3.
    for (const char* row : {"1", "2", "3"}) s.EnterNumber(At((std::string("A") + row).c_str()), row);
    s.EnterFormula(At("B1"), "A1*$A$1+SUM($A$1:A1)");
    s.EnterLabel(At("C1"), "note");
    ASSERT_EQ(s.Copy(Range("B1"), Range("B2:B3")), "");
    EXPECT_EQ(Contents(s, "B2"), "A2*$A$1+SUM($A$1:A2)");
    EXPECT_EQ(Contents(s, "B3"), "A3*$A$1+SUM($A$1:A3)");
    // B3 is 3*1 for the product and 1+2+3 for the sum, 9 together.
    EXPECT_EQ(Shown(s, "B3"), "9");  // worked out at once
    // a block laid down as many whole times as fit: two rows of B1:C1 over D1:G2
    ASSERT_EQ(s.Copy(Range("B1:C1"), Range("D1:G2")), "");
    // From B1 to D1 is two columns, so A1 becomes C1 and the running range now ends there. The $
    // references stay.
    EXPECT_EQ(Contents(s, "D1"), "C1*$A$1+SUM($A$1:C1)");
    EXPECT_EQ(Contents(s, "E1"), "'note");
    EXPECT_EQ(Contents(s, "F2"), "E2*$A$1+SUM($A$1:E2)");
    EXPECT_EQ(Contents(s, "G2"), "'note");
    EXPECT_EQ(Shown(s, "D1"), "#VALUE");  // C1 is a label
    // a target smaller than the block still takes it once
    ASSERT_EQ(s.Copy(Range("A1:A3"), Range("H5")), "");
    // The target names only H5, yet all three cells are laid down, and H7 gets the third.
    EXPECT_EQ(Contents(s, "H7"), "3");
    // overlapping: each target gets what the source held before the copy
    ASSERT_EQ(s.Copy(Range("A1:A3"), Range("A2")), "");
    // Copying cell by cell without first keeping the source would carry the 1 from A1 down through
    // all three cells.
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
    // The block is two cells wide and IV is the last column, so its second cell would have no
    // place.
    EXPECT_EQ(Utf8(s.Copy(Range("B2:C2"), Range("IV1"))), "Η αντιγραφή βγαίνει έξω από το φύλλο");
    // Copied from B2 to A1, the reference to A1 would need a column before A and a row above 1.
    // The message names the target cell where that happens.
    EXPECT_EQ(Utf8(s.Copy(Range("B2:C2"), Range("A1:C1"))), "Στο A1 μια αναφορά βγαίνει έξω από το φύλλο");
    // C2 alone could have been copied without trouble, but nothing is written once any cell of the
    // copy fails.
    EXPECT_EQ(SheetFileLines(s), before);
    EXPECT_FALSE(s.Changed());
}

// ---- CSV and data files --------------------------------------------------------------

TEST(TabrixFiles, CsvOfAnotherSpreadsheetIsReadIntoTheCells) {
    Sheet s;
    // The fields are split at semicolons, and the comma is the decimal mark. A semicolon inside
    // quotes belongs to the text, and an empty field makes no cell.
    EXPECT_EQ(ReadCsvFile("\"Ύψος\";\"Βάρος\"\r\n1,75;70,5\r\n1,6;\r\n;58\r\n\"a;b\";-2E3\r\n"_t, s), "");
    // Numbers are stored with a decimal point and without an exponent where that is short: 1,75
    // becomes 1.75 and -2E3 becomes -2000.
    EXPECT_EQ(SheetFileLines(s),
              (std::vector<Text>{"A1 'Ύψος"_t, "B1 'Βάρος"_t, "A2 1.75", "B2 70.5", "A3 1.6", "B4 58", "A5 'a;b",
                                 "B5 -2000"}));
    EXPECT_EQ(s.At(At("A2")).value.number, 1.75);
    EXPECT_FALSE(s.Changed());
    // more than the sheet holds: the rest is left out, and the note says so
    Text wide;
    for (int c = 0; c < 300; ++c) wide += (c ? "," : "") + std::to_string(c);
    // The returned text is a note and not a refusal: what fits has been read. Columns 0 to 255 of
    // the 300 are there, so IV1 holds 255.
    EXPECT_FALSE(ReadCsvFile(wide + "\n", s).empty());
    EXPECT_EQ(Shown(s, "IV1"), "255");
    Text tall;
    for (int r = 1; r <= 10050; ++r) tall += std::to_string(r) + "\n";
    EXPECT_FALSE(ReadCsvFile(tall, s).empty());
    EXPECT_EQ(Shown(s, "A9999"), "9999");
    // Ninety-nine commas put the 1 in the hundredth column, which is CV: 3*26+22 = 100.
    EXPECT_EQ(ReadCsvFile(Text(99, ',') + "1\n", s), "");  // beyond Z99, as old sheets stopped
    EXPECT_EQ(Shown(s, "CV1"), "1");
    // The text is cut to 999 characters, because the ' mark of the label takes the last of the
    // 1000.
    EXPECT_EQ(Utf8(ReadCsvFile("1," + Text(1200, 'x') + "\n", s)), "κείμενα κόπηκαν στους 999 χαρακτήρες");
    EXPECT_EQ(Contents(s, "B1").size(), kMaxEntry);
    EXPECT_EQ(ReadCsvFile("x\n1\n", s), "");
}

// The numbers NUVRA reads from the same files: grouped thousands,
// percentages, a Windows-1253 header, and the question of a dot that reads
// either way.
TEST(TabrixFiles, CsvNumbersAsNuvraReadsThem) {
    Sheet s;
    // The dot of 85.337 could be read either way, but 1.234,5 and 44,87% show that the comma is
    // the decimal mark, so the dot groups thousands. A space before the % is allowed.
    EXPECT_EQ(ReadCsvFile("Έσοδα;Μερίδιο\r\n85.337;44,87%\r\n1.234,5;7 %\r\n"_t, s), "");
    EXPECT_EQ(s.At(At("A2")).value.number, 85337);
    EXPECT_EQ(s.At(At("B2")).value.number, .4487);
    EXPECT_EQ(s.At(At("A3")).value.number, 1234.5);
    EXPECT_EQ(s.At(At("B3")).value.number, .07);
    const Text ambiguous = "a;b\n1.234;2\n2.000;3\n";
    std::vector<std::string> asked;
    for (const bool comma : {true, false}) {
        // The function is asked with a number from the file and answers whether the comma is the
        // decimal mark. With yes, 1.234 is read as 1234, and with no as 1.234.
        ReadCsvFile(ambiguous, s, [&](const std::string& item) {
            asked.push_back(item);
            return comma;
        });
        EXPECT_EQ(s.At(At("A2")).value.number, comma ? 1234 : 1.234);
    }
    // The question came once per reading, for the first number in doubt. The 2.000 further down
    // follows the same answer.
    EXPECT_EQ(asked, (std::vector<std::string>{"1.234", "1.234"}));
    ReadCsvFile(ambiguous, s);  // nobody to ask: the point
    EXPECT_EQ(s.At(At("A3")).value.number, 2);
}

// A percentage keeps the form it was written in: the percent format with the
// decimals of the file; other numbers stay in the general form.
TEST(TabrixFiles, CsvPercentagesShowAsWritten) {
    Sheet s;
    // The decimals are counted in each field by itself, so neighbouring cells get different
    // formats: 44,87% two decimals and 7 % none.
    ReadCsvFile("a;b\r\n44,87%;1.234,5%\r\n7 %;-0,5%\r\n3;\r\n"_t, s);
    const struct {
        const char* cell;
        const char* shown;
    } cases[] = {{"A2", "44.87%"}, {"B2", "1234.5%"}, {"A3", "7%"}, {"B3", "-0.5%"}};
    for (const auto& c : cases) {
        const auto format = s.FormatOf(At(c.cell));
        // Without a format there would be nothing to dereference below, so a missing one ends the
        // test here.
        ASSERT_TRUE(format) << c.cell;
        // The cell holds the fraction, 12.345 for 1.234,5%, and the format multiplies by 100
        // again. The shown text has no thousands mark.
        EXPECT_EQ(FormattedNumber(s.At(At(c.cell)).value.number, *format), c.shown) << c.cell;
    }
    EXPECT_EQ(s.FormatOf(At("A2")), (NumberFormat{NumberFormat::Percent, 2}));
    // The 3 was written without a percent sign and gets no format, although it stands in a column
    // of percentages.
    EXPECT_FALSE(s.FormatOf(At("A4")));
    ReadCsvFile("x\n12.5%\n"_t, s);  // decimal points
    EXPECT_EQ(s.FormatOf(At("A2")), (NumberFormat{NumberFormat::Percent, 1}));
}

// The words R and spreadsheets write for a missing value are empty cells in a
// column of numbers, and the note counts them; in a column of words they stay.
TEST(TabrixFiles, CsvMissingWordsAreEmptyCells) {
    Sheet s;
    // Columns x and y hold numbers, and their NA, #N/A, dot, n/a, NaN, dash and nan make the
    // seven. The third column holds words, so its dash and NA stay as labels.
    const Text file = "x;y;name\r\n1;NA;-\r\n#N/A;2;NA\r\n . ;n/a;Bob\r\nNaN;-;x\r\n4;nan;\r\n"_t;
    EXPECT_EQ(Utf8(ReadCsvFile(file, s)), "7 κενές τιμές (NA, -, ...) έγιναν κενά κελιά");
    EXPECT_EQ(SheetFileLines(s),
              (std::vector<Text>{"A1 'x", "B1 'y", "C1 'name", "A2 1", "C2 '-", "B3 2", "C3 'NA", "C4 'Bob",
                                 "C5 'x", "A6 4"}));
    EXPECT_EQ(Utf8(ReadCsvFile("a,b\n1,2\nNA,3\n"_t, s)), "1 κενή τιμή (NA, -, ...) έγινε κενό κελί");
    // With no number in the column there is nothing to say that NA means a missing value.
    EXPECT_EQ(ReadCsvFile("a,b\nNA,x\n"_t, s), "");  // no number anywhere: words
    EXPECT_EQ(Contents(s, "A2"), "'NA");
}

TEST(TabrixFiles, DataFileOfASeriesAndOfPairs) {
    Sheet s;
    s.EnterLabel(At("A1"), "x");
    s.EnterLabel(At("B1"), "y");
    const char* xs[] = {"0.1", "-0.5", "", "1E-8", "12345678.9"};
    const char* ys[] = {"2", "3", "4", "", "1/3"};
    // The data start in row 2, below the headings. An empty text skips the entry, so A4 and B5
    // stay empty.
    for (int i = 0; i < 5; ++i) {
        if (*xs[i]) s.EnterNumber({0, i + 1}, xs[i]);
        // The ys go in as formulas, 1/3 among them, so the data file has to take worked-out values
        // and not contents.
        if (*ys[i]) s.EnterFormula({1, i + 1}, ys[i]);
    }
    Text refused;
    // A series leaves out the heading and the empty cell and closes the gap, so four lines come
    // from six rows.
    EXPECT_EQ(DataFileLines(s, Range("A1:A6"), refused),
              (std::vector<Text>{".1", "-.5", "1E-08", "12345678.9"}));
    // A pair is written only when both of its cells hold numbers. The rows missing an x or a y are
    // dropped whole, so the pairs stay matched.
    EXPECT_EQ(DataFileLines(s, Range("A1:B6"), refused),
              (std::vector<Text>{".1,2", "-.5,3", "12345678.9,.3333333333333333"}));
    // A range without numbers gives an empty list, which is not the same as the missing result of
    // a refusal.
    EXPECT_EQ(DataFileLines(s, Range("C1:C9"), refused), std::vector<Text>{});
    EXPECT_FALSE(DataFileLines(s, Range("A1:C6"), refused));
    EXPECT_EQ(Utf8(refused), "Ένα αρχείο δεδομένων έχει μία στήλη (σειρά) ή δύο (ζεύγη x,y)");
    // An error in the range is not skipped as an empty cell is; it refuses the whole file, and the
    // message names the cell and what it shows.
    s.EnterFormula(At("B3"), "1/0");
    EXPECT_FALSE(DataFileLines(s, Range("A1:B6"), refused));
    EXPECT_EQ(Utf8(refused), "Το B3 δείχνει σφάλμα: #DIV/0");
}

}  // namespace
