// The sheet's cells: reading contents into cells, entering numbers, labels
// and formulas, and what a cell shows.
#include "tabrix/sheet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "console/numbers.h"
#include "kit/pause.h"
#include "tabrix/refusals.h"

using tabrix::IsDigit;
using tabrix::TooLongMessage;

namespace {

// Gives back `i` itself when no digit stands there, which is how CellNumber notices an exponent
// without digits.
size_t SkipDigits(const Text& t, size_t i) {
    while (i < t.size() && IsDigit(t[i])) ++i;
    return i;
}

// At lends this one cell for every address not in the map, so reading an unused cell adds nothing
// to the sheet.
const SheetCell kEmptyCell;

// The text is left empty here: it stays in the cell's contents after the mark, where ValueText and
// WorkOut read it.
Value LabelValue() { return {Value::Label, 0, CellError::DivisionByZero, {}}; }

}  // namespace

// Walks the text once, part by part, and accepts it only if nothing is left over: "12,5%" is read
// as 12.5 and gives 0.125, while "1.2.3" stops at the second point and gives nothing.
std::optional<double> CellNumber(const Text& text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t whole = SkipDigits(text, i);
    size_t end = whole;
    if (end < text.size() && (text[end] == '.' || text[end] == ',')) end = SkipDigits(text, end + 1);
    // The point is taken off the count: "." has length 1 less 1, no digit, and is refused, while
    // "5." and ".5" each have one.
    if (end - i - (end > whole ? 1 : 0) == 0) return std::nullopt;  // no digit
    Text plain = text.substr(0, end);
    std::replace(plain.begin(), plain.end(), ',', '.');
    if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
        size_t digits = end + 1;
        if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
        const size_t exponentEnd = SkipDigits(text, digits);
        if (exponentEnd == digits) return std::nullopt;
        plain += text.substr(end, exponentEnd - end);
        end = exponentEnd;
    }
    const bool percent = end < text.size() && text[end] == '%';
    if (end + (percent ? 1 : 0) != text.size()) return std::nullopt;
    const double x = std::strtod(plain.c_str(), nullptr);
    return percent ? x / 100 : x;
}

// The order of the tests decides the kind: the label mark first, so that '12 stays text, then a
// number, then a formula, and only then a label for text that starts with a letter.
SheetCell CellOf(const Text& contents) {
    if (contents.empty()) return SheetCell();
    if (contents[0] == '\'') return {CellKind::Label, contents, {}, LabelValue()};
    const Text t = Trimmed(contents);
    // A number beyond the double range, such as 1E999, comes back infinite and is not stored as a
    // number.
    if (const auto number = CellNumber(t); number && std::fabs(*number) <= DBL_MAX)
        return {CellKind::Number, t, {}, Value::Of(*number)};
    const Text formula = !t.empty() && t[0] == '=' ? Trimmed(t.substr(1)) : t;
    Parsed parsed = ParseFormula(formula);
    // The contents are kept without the "=", and the value stays empty until Recalculate fills it.
    if (parsed.formula) return {CellKind::Formula, FormulaUpper(formula), std::move(*parsed.formula), Value()};
    // The mark is added to the contents as given, blanks included. A formula nested too deep does
    // not become a label but falls through to the unread formula.
    if (!parsed.tooDeep && LatinKey(t.empty() ? ' ' : t[0])) return {CellKind::Label, "'" + contents, {}, LabelValue()};
    return {CellKind::Formula, t, {}, Value::Failed(CellError::Unread)};
}

// The reference holds while other cells come and go, but not once its own cell is erased.
const SheetCell& Sheet::At(Address a) const {
    const auto it = cells_.find(a.Index());
    return it == cells_.end() ? kEmptyCell : it->second;
}

// Keeps bytes_ equal to the total size of the contents, and erases empty cells so that the map's
// size is the number of cells in use. The limits are not tested here; Put tests them before it
// calls.
void Sheet::Store(int key, SheetCell cell) {
    const auto it = cells_.find(key);
    if (it != cells_.end()) bytes_ -= it->second.contents.size();
    bytes_ += cell.contents.size();
    if (cell.kind == CellKind::Empty) {
        if (it != cells_.end()) cells_.erase(it);
    } else if (it != cells_.end()) {
        it->second = std::move(cell);
    } else {
        cells_.emplace(key, std::move(cell));
    }
}

bool Sheet::Put(Address a, const Text& contents) {
    const int key = a.Index();
    const SheetCell& old = At(a);
    const bool adds = old.kind == CellKind::Empty && !contents.empty();
    // Only a cell that was empty counts as one more, so a full sheet still lets its filled cells
    // be replaced. The old contents are part of bytes_, so taking them off cannot go below zero.
    if ((adds && cells_.size() >= kMaxFilledCells) || bytes_ - old.contents.size() + contents.size() > kMaxSheetBytes)
        return false;
    Store(key, CellOf(contents));
    return true;
}

Text Sheet::EnterNumber(Address a, const Text& typed) {
    const Text t = Trimmed(typed);
    const auto number = CellNumber(t);
    if (!number) {
        // EnterFormula already stores the cell when it succeeds, so an empty answer means the work
        // is done.
        const Text refused = EnterFormula(a, t);
        // Text that starts like a number gets the message naming both readings; other text gets
        // the formula's own error.
        if (refused.empty() || t.empty() || !(IsDigit(t[0]) || t[0] == '.')) return refused;
        return "Δεν είναι αριθμός ούτε τύπος: "_t + t;
    }
    if (!(std::fabs(*number) <= DBL_MAX)) return "Πολύ μεγάλος αριθμός: "_t + t;
    NewCells cells;
    // The text is kept as typed, since the "%" at its end is what ShownAsPercent looks for.
    cells.emplace_back(a.Index(), SheetCell{CellKind::Number, t, {}, Value::Of(*number)});
    return Apply(std::move(cells));
}

Text Sheet::EnterFormula(Address a, const Text& typed) {
    Text t = Trimmed(typed);
    if (!t.empty() && t[0] == '=') t = Trimmed(t.substr(1));
    Parsed parsed = ParseFormula(t);
    if (!parsed.formula) return parsed.error;
    NewCells cells;
    cells.emplace_back(a.Index(), SheetCell{CellKind::Formula, FormulaUpper(t), std::move(*parsed.formula), Value()});
    return Apply(std::move(cells));
}

Text Sheet::EnterLabel(Address a, const Text& label) {
    // The one added is the mark stored before the label.
    if (label.size() + 1 > kMaxEntry) return TooLongMessage();
    NewCells cells;
    cells.emplace_back(a.Index(), SheetCell{CellKind::Label, "'" + label, {}, LabelValue()});
    return Apply(std::move(cells));
}

// Sorts what is typed by its first character. Blank input changes nothing and still answers with
// the empty text, so it does not erase the cell; Blank does that.
Text Sheet::Enter(Address a, const Text& typed) {
    if (!typed.empty() && (typed[0] == '\'' || typed[0] == '"')) return EnterLabel(a, typed.substr(1));
    const Text t = Trimmed(typed);
    if (t.empty()) return Text();
    if (t[0] == '=') return EnterFormula(a, t);
    if (LatinKey(t[0])) {
        const Parsed parsed = ParseFormula(t);
        // Too deep a formula goes to EnterFormula as well, so that its error is shown instead of
        // the text turning into a label.
        if (parsed.formula || parsed.tooDeep) return EnterFormula(a, t);
        return EnterLabel(a, typed);
    }
    if (Text("+-@(.0123456789").find(t[0]) != Text::npos) return EnterNumber(a, t);
    return EnterLabel(a, typed);
}

void Sheet::Blank(Address a) {
    NewCells cells;
    cells.emplace_back(a.Index(), SheetCell());
    Apply(std::move(cells));
}

// With A1 and B1 here and B1 and C1 there, A1 is emptied and B1 and C1 are taken over. No key is
// listed twice, and the single Apply makes it one change to undo.
void Sheet::Replace(const Sheet& other) {
    NewCells cells;
    for (const auto& [key, cell] : cells_)
        if (!other.cells_.count(key)) cells.emplace_back(key, SheetCell());
    for (const auto& [key, cell] : other.cells_) cells.emplace_back(key, cell);
    Apply(std::move(cells), other.layout_);
}

bool ShownAsPercent(const SheetCell& cell) {
    return cell.kind == CellKind::Number && !cell.contents.empty() && cell.contents.back() == '%';
}

Text ValueText(const SheetCell& cell) {
    // Comes before the switch because a label cell's value has no text; Value::Label below serves
    // a formula whose result is text.
    if (cell.kind == CellKind::Label) return cell.contents.substr(1);
    switch (cell.value.kind) {
        case Value::Number:
            // The value is held as a fraction: 0.1 typed as "10%" is multiplied back to 10 before
            // the sign is added.
            return ShownAsPercent(cell) ? RealText(cell.value.number * 100) + "%" : RealText(cell.value.number);
        case Value::Label: return cell.value.text;
        case Value::Error: return ErrorText(cell.value.error);
        default: return Text();
    }
}
