// Inserting and deleting rows and columns: the cells, widths and formats
// after them move, and the formulas follow the cells they name.
#include "tabrix/refusals.h"
#include "tabrix/sheet.h"

using tabrix::FormulaTooLongMessage;

namespace {

// The columns' widths and formats, and the cells' formats, where the shift takes them.
Sheet::Layout ShiftedLayout(const Sheet::Layout& layout, SheetShift shift) {
    Sheet::Layout moved;
    // When rows shift, the columns stay where they are, so widths and column formats are carried
    // over unchanged.
    const auto column = [&](int col) { return shift.columns ? shift.Moved(col) : std::optional<int>(col); };
    for (const auto& [col, width] : layout.widths)
        if (const auto to = column(col)) moved.widths[*to] = width;
    for (const auto& [col, format] : layout.columnFormats)
        if (const auto to = column(col)) moved.columnFormats[*to] = format;
    for (const auto& [key, format] : layout.cellFormats) {
        Address a = Address::OfIndex(key);
        // A reference into `a`, so that assigning the new place below also changes the index the
        // format is stored under.
        int& along = shift.columns ? a.col : a.row;
        if (const auto to = shift.Moved(along)) {
            along = *to;
            moved.cellFormats[a.Index()] = format;
        }
    }
    return moved;
}

}  // namespace

// Works out every filled cell's new place and contents first, and hands them to Apply as one
// change, so a refusal leaves the sheet alone and one undo takes the whole shift back.
Text Sheet::Shift(SheetShift shift) {
    const auto along = [&](Address& a) -> int& { return shift.columns ? a.col : a.row; };
    std::map<int, SheetCell> moved;
    for (const auto& [key, cell] : cells_) {
        Address a = Address::OfIndex(key);
        const auto to = shift.Moved(along(a));
        // No new place means two things: on an insertion the cell would be pushed off the sheet,
        // which is refused; on a deletion it lies in the deleted part and is dropped.
        if (!to && shift.count > 0)
            return shift.columns ? "Η τελευταία στήλη δεν είναι κενή: η εισαγωγή θα την έβγαζε από το φύλλο"_t
                                 : "Η τελευταία γραμμή δεν είναι κενή: η εισαγωγή θα την έβγαζε από το φύλλο"_t;
        if (!to) continue;
        along(a) = *to;
        Text contents = cell.contents;
        // Formulas in cells that stay put are rewritten too, since they may name cells that move.
        if (cell.kind == CellKind::Formula && !cell.formula.Unread()) contents = *ShiftedFormula(contents, shift);
        if (contents.size() > kMaxEntry)
            return FormulaTooLongMessage(a);
        moved.emplace(a.Index(), CellOf(contents));
    }
    NewCells cells;
    // Commit touches only the cells it is given, so places left empty need a blank cell. If A2 is
    // the only filled cell and moves to A3, A2 gets a blank here and A3 its contents below;
    // without the blank, A2 would keep its old contents.
    for (const auto& [key, cell] : cells_)
        if (!moved.count(key)) cells.emplace_back(key, SheetCell());
    for (auto& [key, cell] : moved) cells.emplace_back(key, std::move(cell));
    return Apply(std::move(cells), ShiftedLayout(layout_, shift));
}
