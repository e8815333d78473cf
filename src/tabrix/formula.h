// Cell addresses, the formulas of the spreadsheet and their evaluation:
// numbers and cell references with + - * /, parentheses and comparisons, the
// functions of ranges and lists (SUM, MEAN, MIN, MAX, COUNT, STDEV, VAR,
// MEDIAN), of one number (ABS, SQRT, ROUND, INT) and IF, in double precision
// through the checked type. References may be absolute ($A$1, A$1, $A1),
// which matters only when a formula is copied.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "console/cp737.h"

constexpr int kSheetColumns = 26;  // A to Z
constexpr int kSheetRows = 99;
constexpr int kSheetCells = kSheetColumns * kSheetRows;
// The longest formula or typed entry.
constexpr size_t kMaxEntry = 240;

struct Address {
    int col = 0;  // 0 is column A
    int row = 0;  // 0 is row 1
    bool operator==(const Address&) const = default;
    int Index() const { return row * kSheetColumns + col; }
    static Address OfIndex(int i) { return {i % kSheetColumns, i / kSheetColumns}; }
};

// "B12" for column 1, row 11.
Text AddressText(Address a);
// The address a whole text names ("b12" too); nothing when it names no cell of the sheet.
std::optional<Address> ParseAddress(const Text& text);

// The Latin letter of the key that types a letter on a Greek keyboard (so
// "Α" and "α" give 'A', "Τ" gives 'T', "ς" gives 'W'), a Latin letter in upper
// case, or 0 for any other character.
char LatinKey(char c);
// The text with every letter replaced by its LatinKey.
Text LatinUpper(const Text& text);

// What a cell can show instead of a value.
enum class CellError { DivisionByZero, Cycle, Overflow, Label };
// "#DIV/0", "#CYCLE", "#NUM", "#VALUE".
Text ErrorText(CellError e);

// A cell's value as formulas see it.
struct Value {
    enum Kind { Empty, Number, Label, Error } kind = Empty;
    double number = 0;
    CellError error = CellError::DivisionByZero;

    static Value Of(double x) { return {Number, x, CellError::DivisionByZero}; }
    static Value Failed(CellError e) { return {Error, 0, e}; }
};

// A parsed formula: a tree of nodes held in one vector.
struct Node {
    enum Kind {
        Number, Reference, Range, Negate, Add, Subtract, Multiply, Divide,
        Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
        Sum, Mean, Min, Max, Count, Stdev, Var, Median,  // of ranges and lists
        Abs, Sqrt, Round, Int, If,                       // of single values
    } kind;
    double number = 0;         // Number
    Address from, to;          // Reference (from), Range (from top left, to bottom right)
    std::vector<int> operands;  // indices of the operand nodes
};

struct Formula {
    std::vector<Node> nodes;
    int root = 0;
    const Node& Root() const { return nodes[size_t(root)]; }
};

// A formula, or the one-line message that says why the text is none.
struct Parsed {
    std::optional<Formula> formula;
    Text error;
};
// Reads a formula such as "A1+A2*2", "SUM(A1:A9)/2" or "IF(A1>=0,A1,-A1)";
// letters in any case, Greek letters as their keys, blanks anywhere between
// the parts. A comparison (= <> < > <= >=) is 1 when it holds, else 0.
Parsed ParseFormula(const Text& text);

// The formula text with its relative references moved by the offset and the
// absolute parts ($) kept, for a formula copied that far; nothing when a
// moved reference falls outside the sheet or the text is no formula.
std::optional<Text> MovedFormula(const Text& text, int columns, int rows);

// Whether the formula refers to the cell, alone or inside a range.
bool RefersTo(const Formula& f, Address a);
// Every cell the formula refers to, ranges expanded, each once, in sheet order.
std::vector<Address> References(const Formula& f);

// The value of a formula over the cells' values. Empty cells count 0 where a
// number is used; the functions of ranges and lists leave empty cells and
// labels of a range (or of a single cell given to them) out. A label used as
// a number, a division by zero or a number beyond the double range gives the
// error, and an error of a cell that is used passes on; IF works out only the
// branch it takes.
Value Evaluate(const Formula& f, const std::function<Value(Address)>& cell);
