// The sheet: its cells, entering numbers, labels and formulas, copying,
// sorting, finding, inserting and deleting rows and columns, widths and
// formats, undoing and redoing changes, and recalculation in dependency order
// after every change.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "tabrix/formula.h"
#include "tabrix/numberformat.h"
#include "tabrix/references.h"

enum class CellKind { Empty, Number, Label, Formula };

struct SheetCell {
    CellKind kind = CellKind::Empty;
    Text contents;    // as the sheet file holds it: "12.5", "10%", "'Total", "SUM(A1:A3)"
    Formula formula;  // of a formula cell; without nodes for one kept as text that cannot be read
    Value value;
};

// The most a sheet holds: cells in use, and bytes of their contents.
constexpr size_t kMaxFilledCells = 1000000;
constexpr size_t kMaxSheetBytes = size_t(64) << 20;
// Changes that can be undone.
constexpr size_t kUndoDepth = 100;
// A column's width: the characters it shows, a blank after them.
constexpr int kDefaultWidth = 8, kNarrowest = 3, kWidest = 40;

// The number a cell's text holds, as a spreadsheet reads it: an optional
// sign, digits with one decimal point or comma, an optional exponent (E),
// and an optional "%" that makes it a hundredth ("10%" is 0.1); infinite
// beyond the double range; nothing for any other text.
std::optional<double> CellNumber(const Text& text);

class ColumnCells;  // the cells column by column, while a sheet recalculates

class Sheet {
public:
    const SheetCell& At(Address a) const;
    // The cells in use, by Address::Index (so row by row).
    const std::map<int, SheetCell>& Cells() const { return cells_; }

    // Each entry returns the one-line message that refuses it, or the empty
    // text once the cell holds it; every formula is then worked out again.
    //
    // What is typed on the sheet: a label after ' or ", a number
    // (CellNumber), a formula after "=", or one that starts with + - @ (
    // or a digit; a text that starts with a letter is a formula when it
    // reads as one and a label when it does not (unless its only fault is
    // nesting too deep).
    Text Enter(Address a, const Text& typed);
    // A number, or else a formula ("+" and the digits start these).
    Text EnterNumber(Address a, const Text& typed);
    Text EnterFormula(Address a, const Text& typed);
    Text EnterLabel(Address a, const Text& label);
    void Blank(Address a);

    // Copies the cells of `from` over `to`: the block is laid down from the
    // top left of `to` as many whole times as fit across and down (at least
    // once). Formulas have their relative references moved by the distance
    // copied. Refused with a message, and nothing changed, when the block
    // would run off the sheet, a moved reference would leave it, a moved
    // formula would grow past kMaxEntry or the sheet past what it holds.
    Text Copy(CellRange from, CellRange to);

    // Sorts the rows of the block by the values in its column `key`:
    // numbers first (by size), then labels and texts (by letter, case
    // aside), then errors, empty cells last, whether ascending or
    // descending; rows with equal keys keep their order. The rows move
    // whole, with their cells' formats; a formula moves as a copy to its new
    // row would (relative references follow it), as the spreadsheets sort.
    // Refused, with nothing changed, when a moved reference would leave the
    // sheet.
    Text Sort(CellRange block, int key, bool descending);

    // The next filled cell after `from` (or before it, `forward` false),
    // in sheet order and round to the start again, whose shown value or
    // contents hold the text, letters in either case, or whose number is
    // the number the text reads as; nothing when none does.
    std::optional<Address> Find(const Text& what, Address from, bool forward) const;

    // Puts the other sheet's cells, widths and formats in place of these, as one
    // change that can be undone (never refused: the other sheet holds no more
    // than a sheet holds).
    void Replace(const Sheet& other);

    // Inserts or deletes rows or columns (SheetShift): the cells after them
    // move, and every formula's references follow the cells they name.
    // Refused, with nothing changed, when an insert would push cells off the
    // sheet or a formula would grow past kMaxEntry.
    Text Shift(SheetShift shift);

    // The widths of columns and the number formats of columns and cells,
    // where set.
    struct Layout {
        std::map<int, int> widths;                 // by column
        std::map<int, NumberFormat> columnFormats;  // by column
        std::map<int, NumberFormat> cellFormats;    // by Address::Index
        bool operator==(const Layout&) const = default;
    };
    const Layout& Looks() const { return layout_; }

    // A column's width, kDefaultWidth unless set; SetWidth refuses one
    // outside kNarrowest..kWidest.
    int Width(int col) const;
    Text SetWidth(int col, int width);

    // The format a cell's number shows in: its own, else its column's;
    // nothing when neither is set.
    std::optional<NumberFormat> FormatOf(Address a) const;
    // Sets a cell's own format, or a column's (General there clears it).
    Text SetCellFormat(Address a, NumberFormat f);
    Text SetColumnFormat(int col, NumberFormat f);

    // Undoes the last change (or redoes the last undone); false when there
    // is none. Up to kUndoDepth changes are kept; a new change drops those
    // undone.
    bool Undo();
    bool Redo();

    // Works out every formula after the formulas it uses, without recursion;
    // those on a cycle of references, and those that use them, show #CYCLE.
    // Returns the formula cells in the order they were worked out.
    std::vector<Address> Recalculate();

    // Whether the sheet differs from what it was when made, read or saved
    // (undoing back to that point makes it the same again).
    bool Changed() const { return state_ != saved_; }
    void MarkSaved() { saved_ = state_; }

    // Fills a new sheet: contents as the sheet file holds them (a label after
    // "'", a number, a formula; a text that starts with a letter and reads
    // as no formula a label; any other text is kept as a formula that shows
    // #FORMULA) with no recalculation, no change marked and nothing to undo;
    // Recalculate works them out after. False, with nothing put, when the
    // sheet is full.
    bool Put(Address a, const Text& contents);
    // A width read from a sheet file, kept when it lies in kNarrowest..kWidest.
    bool PutWidth(int col, int width);
    // A format read from a sheet file: of a column, or of a cell.
    void PutColumnFormat(int col, NumberFormat f) { layout_.columnFormats[col] = f; }
    void PutCellFormat(Address a, NumberFormat f) { layout_.cellFormats[a.Index()] = f; }

private:
    struct CellChange {
        int key;
        Text before, after;  // contents; empty for an empty cell
    };
    struct Change {
        std::vector<CellChange> cells;
        long id, previous = 0;  // the states after and before it
        std::optional<std::pair<Layout, Layout>> layout = {};  // before and after, when it changed
    };
    using NewCells = std::vector<std::pair<int, SheetCell>>;

    Text RoomFor(const NewCells& cells) const;
    Text Apply(NewCells cells, std::optional<Layout> layout = std::nullopt);
    void Commit(NewCells& cells);
    void Restore(const Change& change, bool forward);
    bool Step(std::deque<Change>& from, std::deque<Change>& to, bool forward);
    void Store(int key, SheetCell cell);
    Value WorkOut(const SheetCell& cell, const ColumnCells& columns) const;
    void Each(Address from, Address to, const ColumnCells& columns,
              const std::function<void(const Value&)>& visit) const;

    std::map<int, SheetCell> cells_;
    Layout layout_;
    size_t bytes_ = 0;  // of the contents of the cells in use
    std::deque<Change> done_, undone_;
    long state_ = 0, saved_ = 0, nextId_ = 1;
};

// The one cell made of contents as Sheet::Put reads them.
SheetCell CellOf(const Text& contents);

// What a cell shows for its value: a number's RealText (a hundred times it
// and "%" for a number typed with "%"), a label's text, an error's text, or
// nothing for an empty cell.
Text ValueText(const SheetCell& cell);
// Whether a number cell shows its value as a percentage.
bool ShownAsPercent(const SheetCell& cell);
