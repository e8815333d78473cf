// Delimited files: the separator and decimal mark recognised from the text,
// quoting, line ends and missing values; and the numbers of single fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/csv.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Copies the table into plain nested vectors, so one == compares it with the literal rows of a
// case. Each row keeps its own width: a row of one empty field, {""}, differs from {"", ""}, and a
// table without rows gives an empty Rows.
Rows RowsOf(const CsvTable& t) {
    Rows rows;
    for (size_t r = 0; r < t.RowCount(); ++r) {
        const CsvTable::Row row = t.RowAt(r);
        rows.emplace_back(row.begin(), row.end());
    }
    return rows;
}

// Collects the line each row starts on, counted from 1. This is not the row index plus one once a
// quoted field runs over line ends.
std::vector<int> LinesOf(const CsvTable& t) {
    std::vector<int> lines;
    for (size_t r = 0; r < t.RowCount(); ++r) lines.push_back(t.LineOf(r));
    return lines;
}

TEST(CsvParse, Table) {
    struct Case {
        const char* name;
        // Where a byte-order mark opens the text, the character after \xBF must not be a hex
        // digit, because the escape would take it in. "name" is fine since n is none; a header
        // such as "a" would need a second string literal.
        std::string bytes;
        // The comma is also the expected answer when nothing in the text separates fields, as in
        // "7\n8\n" or an empty text.
        char separator;
        // One answer for the whole file. It is false when no number needs a comma: integers alone
        // give false, and so does "4,x", which is no number and so does not count for the comma.
        bool decimalComma;
        // Fields are expected as text, with decimal commas still in them; turning them into
        // numbers is left to CsvNumber. Rows are not padded to a common width: "1,,3\n,\n4,5,\n"
        // gives three, two and three fields.
        Rows rows;
    };
    const Case cases[] = {
        {"comma, LF", "x,y\n1.5,2\n", ',', false, {{"x", "y"}, {"1.5", "2"}}},
        {"semicolon with decimal commas", "x;y\r\n1,5;-2,25\r\n3;4\r\n", ';', true,
         {{"x", "y"}, {"1,5", "-2,25"}, {"3", "4"}}},
        {"semicolon with decimal points", "1.5;2\n3;4,x\n", ';', false, {{"1.5", "2"}, {"3", "4,x"}}},
        {"semicolon, integers only", "1;2\n3;4", ';', false, {{"1", "2"}, {"3", "4"}}},
        {"tab with decimal commas", "a\tb\n0,5\t1E3\n", '\t', true, {{"a", "b"}, {"0,5", "1E3"}}},
        {"tab wins over commas inside numbers", "1,5\t2,5\n3,5\t4\n", '\t', true, {{"1,5", "2,5"}, {"3,5", "4"}}},
        {"byte-order mark and CR line ends", "\xEF\xBB\xBFname;v\r1;2\r", ';', false, {{"name", "v"}, {"1", "2"}}},
        {"missing values kept", "1,,3\n,\n4,5,\n", ',', false, {{"1", "", "3"}, {"", ""}, {"4", "5", ""}}},
        {"empty line inside kept, trailing dropped", "1\n\n3\n\n\r\n", ',', false, {{"1"}, {""}, {"3"}}},
        {"quoted separators, quotes and line ends", "\"a,b\",\"say \"\"hi\"\"\"\n\"two\nlines\",x\n", ',', false,
         {{"a,b", "say \"hi\""}, {"two\nlines", "x"}}},
        {"quoted semicolons do not choose the separator", "\"a;b\",c\n\"d;e\",f\n", ',', false,
         {{"a;b", "c"}, {"d;e", "f"}}},
        {"quoted number with a decimal comma", "\"1,5\";2\n", ';', true, {{"1,5", "2"}}},
        {"commas: quoted decimal commas", "x,y\n\"1,5\",2\n\"-0,25\",\"1,250\"\n", ',', true,
         {{"x", "y"}, {"1,5", "2"}, {"-0,25", "1,250"}}},
        {"commas: a decimal point rules the comma out", "\"1,5\",2.5\n", ',', false, {{"1,5", "2.5"}}},
        {"semicolons: three decimals are decimals", "1,250;2\n", ';', true, {{"1,250", "2"}}},
        {"blanks kept around plain fields, dropped around quoted", " a , \"b\" \n", ',', false, {{" a ", "b"}}},
        {"text after a closing quote kept, the fields after it unshifted", "\"a\"\"b\"x y,2\n3,\"\"\n", ',', false,
         {{"a\"bx y", "2"}, {"3", ""}}},
        {"quote inside a plain field is literal", "5\" disk,3\n", ',', false, {{"5\" disk", "3"}}},
        {"unterminated quote takes the rest", "\"open,1\n2", ',', false, {{"open,1\n2"}}},
        {"no separator: one field a line", "7\n8\n", ',', false, {{"7"}, {"8"}}},
        {"empty text", "", ',', false, {}},
        {"only a byte-order mark", "\xEF\xBB\xBF", ',', false, {}},
    };
    for (const Case& c : cases) {
        const CsvTable t = ParseCsv(c.bytes);
        // The checks do not stop the loop, so one failing case leaves the others to run; the
        // streamed name tells which one failed.
        EXPECT_EQ(t.separator, c.separator) << c.name;
        EXPECT_EQ(t.decimalComma, c.decimalComma) << c.name;
        EXPECT_EQ(RowsOf(t), c.rows) << c.name;
    }
}

TEST(CsvParse, LinesOfRowsAndQuoting) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> lines;
        bool quoted;
    };
    const Case cases[] = {
        {"one row a line, any line end", "1\r\n2\r3\n\n5\n", {1, 2, 3, 4, 5}, false},
        {"a quoted field over lines", "a,\"x\r\ny\ry\nz\"\n2,3\n", {1, 5}, true},
        {"empty lines at the end give no row", "1\n\n\n", {1}, false},
    };
    for (const Case& c : cases) {
        const CsvTable t = ParseCsv(c.bytes);
        EXPECT_EQ(LinesOf(t), c.lines) << c.name;
        EXPECT_EQ(t.quoted, c.quoted) << c.name;
    }
}

TEST(CsvNumber, Table) {
    struct Case {
        const char* field;
        // The mark decides what the other one may do. With a decimal point, "12,500" is 12500 and
        // "1,5" is no number; with a decimal comma, "1,5" is 1.5 and "1.5" is no number.
        bool decimalComma;
        // Empty means the field is refused, which is distinct from zero: "0e-400" is 0, while
        // "1e-400" is not zero and too small for a double, so it gives nothing. Present values are
        // compared with ==, so "44,87%" has to be the very double of 0.4487, not one close to it.
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1.5", false, 1.5},      {"-2", false, -2.0},     {" +3.25 ", false, 3.25}, {".5", false, 0.5},
        {"5.", false, 5.0},       {"1E3", false, 1000.0},  {"2.5e-2", false, 0.025}, {"1,5", true, 1.5},
        {"-,25", true, -0.25},    {"1e+2", true, 100.0},   {"0.1", false, 0.1},      {"1e-400", false, {}},
        {"1,5", false, {}},       {"1.5", true, {}},       {"", false, {}},          {" ", false, {}},
        {".", false, {}},         {"-", false, {}},        {"1e", false, {}},        {"1e+", false, {}},
        {"abc", false, {}},       {"1.2.3", false, {}},    {"1 2", false, {}},       {"inf", false, {}},
        {"nan", false, {}},       {"0x10", false, {}},     {"1e999", false, {}},     {"1d3", false, {}},
        {"0e-400", false, 0.0},   {"0,000", true, 0.0},
        // thousands grouped by the other mark, in threes after one to three digits
        {"85.337", true, 85337.0},       {"1.234,56", true, 1234.56},   {"-1.234.567", true, -1234567.0},
        {"1,234.5", false, 1234.5},      {"12,500", false, 12500.0},    {"1.2345", true, {}},
        {"1234.567", true, {}},          {"1.23", true, {}},            {".234", true, {}},
        {"0.500", true, {}},             {"-0,250", false, {}},
        {"1.234e3", true, {}},           {"1,234.5", true, {}},         {"1.234,5", false, {}},
        // percentages are hundredths, as the spreadsheet holds them
        {"44,87%", true, 0.4487},        {"44,87 %", true, 0.4487},     {"-5%", false, -0.05},
        {"1.234,5%", true, 12.345},      {"%", false, {}},              {"5%%", false, {}},
        {"1e2%", false, {}},             {"% 5", false, {}},
    };
    for (const Case& c : cases) {
        // Some fields, such as "1,234.5", stand in the table under both marks, so the message
        // needs the mark to identify the case.
        EXPECT_EQ(CsvNumber(c.field, c.decimalComma), c.value) << c.field << " comma=" << c.decimalComma;
    }
}

// The plain decimal that screens keeping every written digit take: the same
// number as CsvNumber, digit for digit.
TEST(CsvNumberText, PlainDecimalOfTheField) {
    // Blanks and grouping marks go, and the decimal comma becomes a point. A percentage gets the
    // exponent e-2 instead of a shifted point, so 44,87% keeps its digits as 44.87e-2. A field
    // that CsvNumber refuses, such as "1e-400", has no text either.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"1.234,5", "1234.5"}, {"-85.337", "-85337"}, {" 0,1 ", "0.1"},
        {"44,87%", "44.87e-2"}, {"1e-3", "1e-3"}, {"abc", {}}, {"1e-400", {}},
    };
    for (const auto& [field, text] : cases) EXPECT_EQ(CsvNumberText(field, true), text) << field;
    // With the point as decimal mark the roles swap: here the comma is the grouping that is
    // dropped.
    EXPECT_EQ(CsvNumberText("1,234.5", false), "1234.5");
    EXPECT_EQ(CsvNumberText("2.5e-2", false), "2.5e-2");
}

// Which decimal mark a table uses, from the numbers that need one of them;
// a file whose numbers read either way keeps one as the item to ask about.
TEST(CsvParse, DecimalMark) {
    struct Case {
        const char* name;
        std::string bytes;
        bool decimalComma;
        // The first number in the file that reads both ways, or empty once something settles the
        // mark. While the question is open decimalComma is still false, under which CsvNumber
        // takes "1,250" as 1250.
        std::string ambiguous;
    };
    // Numbers that can only be read one way are counted against each other: "1.5;2,5" and "3.5;4"
    // give two points to one comma, so the point wins. In "85.337;163,9" only the second number
    // counts, as the dot may be grouping. The separator matters too: "1,250" between semicolons
    // settles for the comma, but quoted between commas it stays open.
    const Case cases[] = {
        {"Greek export: grouping beside decimal commas", "a;b\n85.337;163,9\n1.200;2,5\n", true, ""},
        {"grouping and decimals in one number", "a;b\n1.234,56;1\n", true, ""},
        {"percentages with decimal commas", "p;q\n44,87%;1\n", true, ""},
        {"R write.csv2", "\"\";\"x\"\n\"1\";1,5\n\"2\";NA\n", true, ""},
        {"points only", "a;b\n1.5;2\n", false, ""},
        {"more points than commas", "a;b\n1.5;2,5\n3.5;4\n", false, ""},
        {"dots in threes between semicolons: asked", "a;b\n1.234;2\n2.000;3\n3.500;1\n", false, "1.234"},
        {"dots in threes between tabs: asked", "a\tb\n1.250\t2\n", false, "1.250"},
        {"dots in threes between commas: asked", "a,b\n1.234,2\n2.001,3\n", false, "1.234"},
        {"ssconvert in Greek settings: grouping alone", "x\n85.337\n49.465\n", false, "85.337"},
        {"an ordinary decimal tells", "a,b\n1.234,2\n2.000,3.5\n", false, ""},
        {"a comma in threes between semicolons: decimal", "1,250;2\n", true, ""},
        {"a quoted comma in threes between commas: asked", "\"1,250\",\"12,500\"\n", false, "1,250"},
        {"quoted grouping beside decimal points", "\"1,250.5\",2.5\n", false, ""},
        {"integers only", "1;2\n3;4\n", false, ""},
        {"a first 0 groups nothing: a decimal point", "a;b\n0.500;1.234\n", false, ""},
        // the count may stop early, but only where the fields left cannot turn it
        {"commas ahead until the last row: a tie is the point", "1,5;2,5\n3.5;4.5\n", false, ""},
        {"commas ahead by more than the fields left", "1,5;2,5;3,5\n4.5\n", true, ""},
        {"points ahead by more than the fields left", "1.5;2.5;3.5\n4,5\n", false, ""},
    };
    for (const Case& c : cases) {
        const CsvTable t = ParseCsv(c.bytes);
        EXPECT_EQ(t.decimalComma, c.decimalComma) << c.name;
        EXPECT_EQ(t.ambiguousItem, c.ambiguous) << c.name;
    }
}

// A file's fields read back through CsvNumber with the decimal mark found.
TEST(CsvNumber, FieldsOfADecimalCommaFile) {
    const CsvTable t = ParseCsv("x;y\n1,25;3\n;-0,5\n");
    // The readings below pass this mark on, so they would mean nothing if it were wrong.
    ASSERT_TRUE(t.decimalComma);
    // The header line counts as row 0, so the numbers are in rows 1 and 2. Stopping here on a
    // wrong count keeps the indexing below within the table.
    ASSERT_EQ(t.RowCount(), 3u);
    EXPECT_EQ(CsvNumber(t.RowAt(1)[0], t.decimalComma), 1.25);
    // A line that begins with the separator has an empty first field, which reads as no value and
    // not as 0. Keeping that field is what leaves -0,5 in the second column.
    EXPECT_EQ(CsvNumber(t.RowAt(2)[0], t.decimalComma), std::nullopt);
    EXPECT_EQ(CsvNumber(t.RowAt(2)[1], t.decimalComma), -0.5);
}

}  // namespace
