// Lists of table columns as a user types them: numbers from 1, ranges and
// header words, parted by commas ("2-5,7", "Ύψος, Βάρος"); and the short
// text of such a list for a default.
#pragma once
#include <optional>
#include <vector>

#include "console/cp737.h"

// The columns (from 0, in the order typed) that `typed` names among those
// whose header words are `names` (one a column, empty where there is none):
// a number 1 … names.size(), a range "a-b" with a <= b, or a header word
// (blanks around it ignored). Nothing when an item is none of these, or
// names a column twice, or the list is empty.
std::optional<std::vector<size_t>> ParseColumnList(const Text& typed, const std::vector<Text>& names);

// The columns (from 0, ascending) as the shortest list of numbers from 1 and
// ranges: {1, 2, 3, 4, 6} gives "2-5,7".
Text ColumnListText(const std::vector<size_t>& columns);
