// Copying blocks of cells, their formulas moved with them.
#include <algorithm>
#include <string>

#include "tabrix/refusals.h"
#include "tabrix/sheet.h"

using tabrix::FormulaTooLongMessage;
using tabrix::FullMessage;

namespace {

// The absence of a format counts as well: a source with none of its own clears the target's, so no
// old format is left under the new contents.
void CopyFormat(Sheet::Layout& layout, Address from, Address to) {
    const auto it = layout.cellFormats.find(from.Index());
    if (it == layout.cellFormats.end()) layout.cellFormats.erase(to.Index());
    else layout.cellFormats[to.Index()] = it->second;
}

}  // namespace

Text Sheet::Copy(CellRange from, CellRange to) {
    // Only whole copies are made, and at least one. With a source of 2 columns, a target of 5
    // takes 5 / 2 = 2 copies and its last column is left alone; a target of 1 column still takes
    // the full 2.
    const int across = std::max(1, to.Columns() / from.Columns());
    const int down = std::max(1, to.Rows() / from.Rows());
    // The copies' real extent is measured, since a target smaller than the source is overrun.
    if (to.first.col + across * from.Columns() > kSheetColumns || to.first.row + down * from.Rows() > kSheetRows)
        return "Η αντιγραφή βγαίνει έξω από το φύλλο"_t;
    // Every target's cell is made first, so that a target that overlaps the
    // source copies what the source held, and nothing changes when one is refused.
    NewCells copies;
    Layout layout = layout_;  // the cells' own formats go with them
    size_t filled = 0, bytes = 0;
    for (int i = 0; i < across; ++i)
        for (int j = 0; j < down; ++j)
            for (int r = 0; r < from.Rows(); ++r)
                for (int c = 0; c < from.Columns(); ++c) {
                    const SheetCell& cell = At({from.first.col + c, from.first.row + r});
                    const Address target{to.first.col + i * from.Columns() + c, to.first.row + j * from.Rows() + r};
                    Text contents = cell.contents;
                    if (cell.kind == CellKind::Formula && !cell.formula.Unread()) {
                        // Each repeated copy has its own distance: for a source starting at column
                        // 0 and 2 wide, copied to column 4, the second copy moves formulas by 4 +
                        // 2 = 6 columns.
                        const auto moved = MovedFormula(contents, target.col - from.first.col - c,
                                                        target.row - from.first.row - r);
                        if (!moved) return "Στο "_t + AddressText(target) + " μια αναφορά βγαίνει έξω από το φύλλο"_t;
                        if (moved->size() > kMaxEntry) return FormulaTooLongMessage(target);
                        contents = *moved;
                    }
                    // The targets are all different cells, so the copies' own totals can refuse an
                    // oversized copy early; Apply still weighs them against the rest of the sheet.
                    filled += !contents.empty();
                    bytes += contents.size();
                    if (filled > kMaxFilledCells || bytes > kMaxSheetBytes) return FullMessage();
                    // Blank source cells are put down too, so that they replace what the target
                    // held.
                    copies.emplace_back(target.Index(), CellOf(contents));
                    CopyFormat(layout, Address{from.first.col + c, from.first.row + r}, target);
                }
    return Apply(std::move(copies), layout);
}
