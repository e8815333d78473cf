// The references of formulas: which cells a formula names, and its text
// with the references moved for a copy or following the cells when rows or
// columns are put in or taken out.
#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "tabrix/formula.h"

// Whether the formula refers to the cell, alone or inside a range.
bool RefersTo(const Formula& f, Address a);
// The cells and ranges the formula refers to, as (top left, bottom right).
std::vector<std::pair<Address, Address>> Areas(const Formula& f);

// The formula text with its relative references moved by the offset and the
// absolute parts ($) kept, for a formula copied that far; nothing when a
// moved reference falls outside the sheet or the text is no formula.
std::optional<Text> MovedFormula(const Text& text, int columns, int rows);

// Rows or columns put into the sheet (count > 0) or taken out of it (count
// < 0) from row or column `at` (from 0).
struct SheetShift {
    bool columns = false;
    int at = 0, count = 0;

    // Where a row or column goes; nothing for one taken out or pushed off the sheet.
    std::optional<int> Moved(int place) const;
};

// The formula text with its references, absolute ones too, following the
// cells they name as the rows or columns shift; a reference to a cell taken
// out, or a range taken out whole, becomes #REF (a range cut in part keeps
// what remains). Nothing when the text is no formula.
std::optional<Text> ShiftedFormula(const Text& text, SheetShift shift);
