// The columns' widths and the number formats of columns and cells.
#include <string>

#include "tabrix/sheet.h"

int Sheet::Width(int col) const {
    const auto it = layout_.widths.find(col);
    return it == layout_.widths.end() ? kDefaultWidth : it->second;
}

Text Sheet::SetWidth(int col, int width) {
    if (width < kNarrowest || width > kWidest)
        return "Το πλάτος μιας στήλης είναι από "_t + std::to_string(kNarrowest) + " έως "_t + std::to_string(kWidest);
    Layout layout = layout_;
    // The default width is kept as no entry at all. Resetting a column that has none therefore
    // leaves the layout equal to the old one, and Apply records no change to undo.
    if (width == kDefaultWidth) layout.widths.erase(col);
    else layout.widths[col] = width;
    return Apply({}, layout);
}

// Writes straight to the layout and keeps nothing to undo, which suits a sheet being built from a
// file; SetWidth is the way that can be undone.
bool Sheet::PutWidth(int col, int width) {
    if (width < kNarrowest || width > kWidest) return false;
    if (width != kDefaultWidth) layout_.widths[col] = width;
    return true;
}

std::optional<NumberFormat> Sheet::FormatOf(Address a) const {
    if (const auto it = layout_.cellFormats.find(a.Index()); it != layout_.cellFormats.end()) return it->second;
    if (const auto it = layout_.columnFormats.find(a.col); it != layout_.columnFormats.end()) return it->second;
    return std::nullopt;
}

Text Sheet::SetCellFormat(Address a, NumberFormat f) {
    Layout layout = layout_;
    // A general format is stored here, unlike for a column, because it must hide the column's
    // format in FormatOf.
    layout.cellFormats[a.Index()] = f;
    return Apply({}, layout);
}

Text Sheet::SetColumnFormat(int col, NumberFormat f) {
    Layout layout = layout_;
    if (f.kind == NumberFormat::General) layout.columnFormats.erase(col);
    else layout.columnFormats[col] = f;
    return Apply({}, layout);
}
