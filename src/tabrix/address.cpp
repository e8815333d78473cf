// Cell addresses and ranges: the texts that name them.
#include "tabrix/address.h"

#include <algorithm>
#include <string>

#include "kit/pause.h"
#include "tabrix/letters.h"

using tabrix::IsDigit;
using tabrix::IsLetter;

Text ColumnText(int col) {
    if (col < 26) return Text(1, char('A' + col));
    // Two-letter names have no zero digit, hence the 1 taken from the first letter: for 255, 255 /
    // 26 = 9 gives 'I' and 255 % 26 = 21 gives 'V'.
    return Text(1, char('A' + col / 26 - 1)) + char('A' + col % 26);
}

Text AddressText(Address a) { return ColumnText(a.col) + std::to_string(a.row + 1); }

std::optional<Address> ParseAddress(const Text& text) {
    const Text t = LatinUpper(text);
    size_t letters = 0;
    while (letters < t.size() && IsLetter(t[letters])) ++letters;
    const size_t digits = t.size() - letters;
    // At most four digits reach std::stoi below, so it cannot overflow.
    if (letters < 1 || letters > 2 || digits < 1 || digits > 4) return std::nullopt;
    if (!std::all_of(t.begin() + long(letters), t.end(), IsDigit)) return std::nullopt;
    // The inverse of ColumnText: IV is (8 + 1) * 26 + 21 = 255.
    const int col = letters == 1 ? t[0] - 'A' : (t[0] - 'A' + 1) * 26 + t[1] - 'A';
    const int row = std::stoi(t.substr(letters));
    // Two letters can reach ZZ, column 701, and the digits can be 0000, so the bounds still need
    // checking.
    if (col >= kSheetColumns || row < 1 || row > kSheetRows) return std::nullopt;
    return Address{col, row - 1};
}

std::optional<CellRange> ParseRange(const Text& text) {
    const Text t = Trimmed(text);
    size_t split = t.find(':'), length = 1;
    if (split == Text::npos && (split = t.find("..")) != Text::npos) length = 2;
    const auto a = ParseAddress(Trimmed(t.substr(0, split)));
    // Without a separator the first part was the whole text, and that one cell serves as both
    // corners.
    const auto b = split == Text::npos ? a : ParseAddress(Trimmed(t.substr(split + length)));
    if (!a || !b) return std::nullopt;
    // Columns and rows are ordered separately, so any two opposite corners will do: B1:A9 becomes
    // A1:B9.
    return CellRange{{std::min(a->col, b->col), std::min(a->row, b->row)},
                     {std::max(a->col, b->col), std::max(a->row, b->row)}};
}

Text RangeText(CellRange r) {
    if (r.first == r.last) return AddressText(r.first);
    return AddressText(r.first) + ":" + AddressText(r.last);
}
