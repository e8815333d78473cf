// The sheet: its cells, entering numbers, labels and formulas, recalculation
// in dependency order, and the texts of its sheet file and CSV file.
#pragma once
#include <vector>

#include "tabrix/formula.h"

enum class CellKind { Empty, Number, Label, Formula };

struct SheetCell {
    CellKind kind = CellKind::Empty;
    Text contents;    // as typed: "12.5", "'Total", "SUM(A1:A3)"
    Formula formula;  // of a formula cell
    Value value;
};

class Sheet {
public:
    const SheetCell& At(Address a) const { return cells_[size_t(a.Index())]; }

    // Each entry returns the one-line message that refuses it, or the empty
    // text once the cell holds it. A number is a text that TextToNumber reads
    // whole; a formula is worked out at once over the values the cells hold.
    Text EnterNumber(Address a, const Text& typed);
    Text EnterFormula(Address a, const Text& typed);
    void EnterLabel(Address a, const Text& label);
    void Blank(Address a);
    // Contents as the sheet file holds them: a label after "'", a number, a
    // formula, or else a label of the whole text. Formulas wait for Recalculate.
    void Put(Address a, const Text& contents);

    // Works out every formula after the formulas it uses; those on a cycle of
    // references, and those that use them, show #CYCLE. Returns the formula
    // cells in the order they were worked out.
    std::vector<Address> Recalculate();
    // Whether a cell that a formula uses has changed since the formula was worked out.
    bool RecalculationDue() const { return due_; }

private:
    struct Graph;
    Graph FormulaGraph() const;
    Text StoreFormula(Address a, const Text& typed);
    void Store(Address a, SheetCell cell);
    std::vector<bool> CycleThrough(Address a) const;
    Value WorkOut(const SheetCell& cell) const;

    std::vector<SheetCell> cells_ = std::vector<SheetCell>(kSheetCells);
    bool due_ = false;
};

// What a cell shows for its value: a number's RealText, a label's text, an
// error's text, or nothing for an empty cell.
Text ValueText(const SheetCell& cell);

// The sheet file: a line for each non-empty cell, row by row: its address, a
// blank and its contents.
std::vector<Text> SheetFileLines(const Sheet& sheet);
// Reads a sheet file's text into `sheet` and recalculates it. A line that
// names no cell refuses the whole file with a message naming the line, and
// `sheet` stays as it was.
Text ReadSheetFile(const Text& text, Sheet& sheet);
// The values, comma-separated, a line for each row from 1 to the last row in
// use, over the columns from A to the last in use; a label with a comma or a
// quote is quoted.
std::vector<Text> CsvLines(const Sheet& sheet);
