// The formulas of the spreadsheet, read into trees, and their values:
// numbers, texts in quotes and cell references with + - * / ^ and & (text
// joining), parentheses and comparisons, the functions of ranges and lists
// (SUM, MEAN, MIN, MAX, COUNT, STDEV, VAR, MEDIAN), of pairs of ranges
// (SUMPRODUCT, CORREL, SLOPE, INTERCEPT), of numbers (ABS, SQRT, ROUND, INT,
// MOD, EXP, LN, LOG10, POWER), PI() and IF, in double precision through the
// checked type. References may be absolute ($A$1, A$1, $A1), which matters
// only when a formula is copied.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "console/checked.h"
#include "console/cp737.h"
#include "tabrix/address.h"
#include "tabrix/letters.h"

// The longest text a cell holds (its contents as the sheet file writes them).
constexpr size_t kMaxEntry = 1000;
// The deepest a formula nests parentheses, function calls and signs.
constexpr int kMaxNesting = 100;

// What a cell can show instead of a value.
enum class CellError { DivisionByZero, Cycle, Overflow, Label, Unread, Reference };
// "#DIV/0", "#CYCLE", "#NUM", "#VALUE", "#FORMULA" (a formula kept as text
// that cannot be read), "#REF" (a reference to a deleted cell).
Text ErrorText(CellError e);

// A cell's value as formulas see it.
struct Value {
    enum Kind { Empty, Number, Label, Error } kind = Empty;
    double number = 0;
    CellError error = CellError::DivisionByZero;
    Text text;  // of a formula whose value is a text

    static Value Of(double x) { return {Number, x, CellError::DivisionByZero, {}}; }
    static Value Failed(CellError e) { return {Error, 0, e, {}}; }
    static Value OfText(Text t) { return {Label, 0, CellError::DivisionByZero, std::move(t)}; }
};

// A parsed formula: a tree of nodes held in one vector.
struct Node {
    enum Kind {
        Number, Text, Reference, Range, Deleted, Negate, Add, Subtract, Multiply, Divide, Power, Join,
        Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
        Sum, Mean, Min, Max, Count, Stdev, Var, Median,  // of ranges and lists
        SumProduct, Correl, Slope, Intercept,            // of two ranges of one shape
        Abs, Sqrt, Round, Int, Mod, Exp, Ln, Log10, Pi, If,  // of single values
    } kind;
    double number = 0;          // Number
    Address from, to;           // Reference (from), Range (from top left, to bottom right)
    std::vector<int> operands;  // indices of the operand nodes
    ::Text text = {};           // Text
};

struct Formula {
    std::vector<Node> nodes;
    int root = 0;
    const Node& Root() const { return nodes[size_t(root)]; }
    // A formula kept as its text because it could not be read has no nodes.
    bool Unread() const { return nodes.empty(); }
};

// A formula, or the one-line message that says why the text is none.
struct Parsed {
    std::optional<Formula> formula;
    Text error;
    bool tooDeep = false;  // refused for nesting deeper than kMaxNesting
};
// Reads a formula such as "A1+A2*2", "SUM(A1:A9)/2", "@SUM(A1:A9)" or
// "IF(A1>=0,A1,-A1)"; letters in any case, Greek letters as their keys,
// blanks anywhere between the parts, "@" before a function name as sc writes
// it. A comparison (= <> < > <= >=) is 1 when it holds, else 0. "^" is read
// from the left after the signs, as the spreadsheets read it: 2^3^2 is 64,
// -2^2 is 4.
Parsed ParseFormula(const Text& text);

// x rounded to `digits` decimal places (negative: to tens, hundreds...),
// halves away from zero, on the shortest decimal that reads back as x, so
// that 1.005 rounds to 1.01 as written (ROUND); an overflow fails.
Double RoundDecimal(double x, int digits);

// What a formula reads of the sheet: the value of a cell, and the values of
// the cells of a range that hold something, row by row (when `each` is
// absent, `at` is asked for every cell of the range).
struct CellSource {
    std::function<Value(Address)> at;
    std::function<void(Address from, Address to, const std::function<void(const Value&)>&)> each;
};

// The value of a formula over the cells' values. Empty cells count 0 where a
// number is used; the functions of ranges and lists leave empty cells and
// labels of a range (or of a single cell given to them) out, and COUNT
// leaves out errors too. A label used as a number, a division by zero or a
// number beyond the double range gives the error, and an error of a cell
// that is used passes on; IF works out only the branch it takes.
Value Evaluate(const Formula& f, const CellSource& cells);
Value Evaluate(const Formula& f, const std::function<Value(Address)>& cell);
