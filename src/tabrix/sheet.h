// The sheet: its cells, entering numbers, labels and formulas, copying,
// recalculation in dependency order after every change, and the texts of its
// sheet file, of the CSV files it writes and reads, and of the data files it
// writes for NUVRA's statistics screens.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "tabrix/formula.h"

enum class CellKind { Empty, Number, Label, Formula };

struct SheetCell {
    CellKind kind = CellKind::Empty;
    Text contents;    // as typed: "12.5", "'Total", "SUM(A1:A3)"
    Formula formula;  // of a formula cell
    Value value;
};

// The cells from `first` (top left) to `last` (bottom right).
struct CellRange {
    Address first, last;
    int Columns() const { return last.col - first.col + 1; }
    int Rows() const { return last.row - first.row + 1; }
};

// The range a typed text names: "A1:B9", "b9..a1" or one cell, blanks around
// the parts allowed; nothing when it names none.
std::optional<CellRange> ParseRange(const Text& text);
// "A1:B9"; one cell as "A1".
Text RangeText(CellRange r);

class Sheet {
public:
    const SheetCell& At(Address a) const { return cells_[size_t(a.Index())]; }

    // Each entry returns the one-line message that refuses it, or the empty
    // text once the cell holds it; every formula is then worked out again. A
    // number is a text that TextToNumber reads whole.
    Text EnterNumber(Address a, const Text& typed);
    Text EnterFormula(Address a, const Text& typed);
    void EnterLabel(Address a, const Text& label);
    void Blank(Address a);

    // Copies the cells of `from` over `to`: the block is laid down from the
    // top left of `to` as many whole times as fit across and down (at least
    // once). Formulas have their relative references moved by the distance
    // copied. Refused with a message, and nothing changed, when the block
    // would run off the sheet or a moved reference would leave it.
    Text Copy(CellRange from, CellRange to);

    // Works out every formula after the formulas it uses, without recursion;
    // those on a cycle of references, and those that use them, show #CYCLE.
    // Returns the formula cells in the order they were worked out.
    std::vector<Address> Recalculate();

    // Whether a cell has changed since the sheet was made, read or saved.
    bool Changed() const { return changed_; }
    void MarkSaved() { changed_ = false; }

    // Fills a new sheet: contents as the sheet file holds them (a label after
    // "'", a number, a formula, or else a label of the whole text) with no
    // recalculation and no change marked; Recalculate works them out after.
    void Put(Address a, const Text& contents);

private:
    Text StoreFormula(Address a, const Text& typed);
    void Store(Address a, SheetCell cell);
    Value WorkOut(const SheetCell& cell) const;
    void Changes();

    std::vector<SheetCell> cells_ = std::vector<SheetCell>(kSheetCells);
    bool changed_ = false;
};

// What a cell shows for its value: a number's RealText, a label's text, an
// error's text, or nothing for an empty cell.
Text ValueText(const SheetCell& cell);

// The sheet file: a line for each non-empty cell, row by row: its address, a
// blank and its contents.
std::vector<Text> SheetFileLines(const Sheet& sheet);
// Reads a sheet file's text into `sheet` and recalculates it. A line that
// names no cell, or holds a number beyond the double range, refuses the whole
// file with a message naming the line, and `sheet` stays as it was.
Text ReadSheetFile(const Text& text, Sheet& sheet);
// The values, comma-separated, a line for each row from 1 to the last row in
// use, over the columns from A to the last in use: numbers with every digit
// they need (ExactNumberText), errors as shown, a label with a comma or a
// quote quoted.
std::vector<Text> CsvLines(const Sheet& sheet);
// Reads the rows of a CSV file (in code page 737, any separator and decimal
// mark that ParseCsv recognises) into `sheet` from A1: fields that are
// numbers become numbers, other fields labels, empty fields stay empty. What
// lies beyond Z or row 99 is left out, and the returned note says so (empty
// when everything was read). Where the file's numbers read with either
// decimal mark and nothing in it tells which (CsvTable::ambiguousItem),
// `decimalComma` is asked with the example item; without it the point is
// the decimal mark.
using DecimalMarkQuestion = std::function<bool(const std::string& item)>;
Text ReadCsvFile(const Text& text, Sheet& sheet, const DecimalMarkQuestion& decimalComma = {});

// The data file of a range of one column (a series: one number a line) or
// two (pairs: "x,y" a line), its numbers as NUVRA's data files write them
// (ExactNumberText); rows without a number in every column (empty
// cells, labels) are left out. Nothing, with `refused` set, for a range of
// more columns or a cell of the range that shows an error.
std::optional<std::vector<Text>> DataFileLines(const Sheet& sheet, CellRange range, Text& refused);
