// Typed lists of columns and their short text.
#include "kit/columnlist.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// A column number from 1 written in digits only; nothing for other texts.
std::optional<size_t> ColumnNumber(const Text& t, size_t columns) {
    // The cast to uint8_t is needed because isdigit is undefined for negative values, which Greek
    // letters can be where char is signed. Five digits at most keep std::stoul well inside its
    // range, so it cannot throw.
    if (t.empty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
        return std::nullopt;
    const size_t n = std::stoul(t);
    if (n < 1 || n > columns) return std::nullopt;
    return n - 1;
}

// The columns of one item of the list, appended to `out`.
bool AddItem(const Text& item, const std::vector<Text>& names, std::vector<size_t>& out) {
    // Header words go first, so a column headed "3" is found by that word wherever it stands, and
    // a word with a dash is not split. Of equal words the first column wins.
    const auto named = std::find(names.begin(), names.end(), item);
    // Without the empty test, a blank item would match the first column that has no header word.
    if (!item.empty() && named != names.end()) {
        out.push_back(size_t(named - names.begin()));
        return true;
    }
    const size_t dash = item.find('-');
    if (dash == Text::npos) {
        const std::optional<size_t> c = ColumnNumber(item, names.size());
        if (c) out.push_back(*c);
        return c.has_value();
    }
    // "2-5" appends 1, 2, 3 and 4. An open end such as "2-" leaves an empty side, which
    // ColumnNumber refuses.
    const std::optional<size_t> from = ColumnNumber(Trimmed(item.substr(0, dash)), names.size());
    const std::optional<size_t> to = ColumnNumber(Trimmed(item.substr(dash + 1)), names.size());
    if (!from || !to || *from > *to) return false;
    for (size_t c = *from; c <= *to; ++c) out.push_back(c);
    return true;
}

}  // namespace

std::optional<std::vector<size_t>> ParseColumnList(const Text& typed, const std::vector<Text>& names) {
    std::vector<size_t> columns;
    size_t start = 0;
    for (;;) {
        const size_t comma = typed.find(',', start);
        const Text item = Trimmed(typed.substr(start, comma == Text::npos ? Text::npos : comma - start));
        // A trailing comma leaves one more, empty item, so "2," is refused as a whole.
        if (!AddItem(item, names, columns)) return std::nullopt;
        if (comma == Text::npos) break;
        start = comma + 1;
    }
    // Duplicates are sought in a sorted copy, since the result must keep the order typed; "3,1-4"
    // is refused.
    std::vector<size_t> sorted = columns;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
    return columns;
}

Text ColumnListText(const std::vector<size_t>& columns) {
    Text out;
    // Each pass takes one run of consecutive columns, from i to j: {0, 1, 4} gives "1-2", then
    // "5".
    for (size_t i = 0; i < columns.size();) {
        size_t j = i;
        while (j + 1 < columns.size() && columns[j + 1] == columns[j] + 1) ++j;
        out += (out.empty() ? "" : ",") + std::to_string(columns[i] + 1);
        if (j > i) out += "-" + std::to_string(columns[j] + 1);
        i = j + 1;
    }
    return out;
}
