// Cell addresses, the formulas of the spreadsheet and their evaluation:
// numbers and cell references with + - * / and parentheses, and SUM and MEAN
// of ranges, in single precision through the checked type.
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
    float number = 0;
    CellError error = CellError::DivisionByZero;

    static Value Of(float x) { return {Number, x, CellError::DivisionByZero}; }
    static Value Failed(CellError e) { return {Error, 0, e}; }
};

// A parsed formula: a tree of nodes held in one vector.
struct Node {
    enum Kind { Number, Reference, Range, Negate, Add, Subtract, Multiply, Divide, Sum, Mean } kind;
    float number = 0;          // Number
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
// Reads a formula such as "A1+A2*2" or "SUM(A1:A9)/2"; letters in any case,
// Greek letters as their keys, blanks anywhere between the parts.
Parsed ParseFormula(const Text& text);

// Whether the formula refers to the cell, alone or inside a range.
bool RefersTo(const Formula& f, Address a);
// Every cell the formula refers to, ranges expanded, each once, in sheet order.
std::vector<Address> References(const Formula& f);

// The value of a formula over the cells' values. Empty cells count 0; SUM and
// MEAN leave empty cells and labels of a range out; a label used as a number,
// a division by zero or an overflow gives the error, and an error of a cell
// that is used passes on.
Value Evaluate(const Formula& f, const std::function<Value(Address)>& cell);
