// Painting the sheet: the status line, the column letters, the rows of
// cells (numbers in their formats or their shortest form), the help line.
#include "tabrix/painting.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/numbers.h"
#include "kit/pause.h"

namespace tabrix {

namespace {

const Text kHelpLine = " / Μενού  + Αριθμός  ' Ετικέτα  = Τύπος  H Βοήθεια  Βέλη PgUp PgDn Home: κίνηση"_t;

// The number rounded to `digits` significant digits, as RealText writes it.
// Near the largest double the rounded figure may lie beyond it (1.8E+308):
// that text is kept as it is, already in RealText's exponent form.
Text RoundedText(double x, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*G", digits, x);
    const double rounded = std::strtod(buf, nullptr);
    return std::isfinite(rounded) ? RealText(rounded) : Text(buf);
}

// A number with every digit it needs where that fits in `width`, else its
// RealText, with fewer digits where that does not fit.
Text ShortNumber(double x, size_t width) {
    if (Text exact = ExactNumberText(x); exact.size() <= width) return exact;
    Text t = RealText(x);
    for (int digits = 6; t.size() > width && digits >= 1; --digits) t = RoundedText(x, digits);
    return t;
}

// A number's value as its format shows it; without a format, in at most
// `width` characters, "%" after a hundred times it for a number typed with "%".
Text NumberShown(const SheetCell& cell, std::optional<NumberFormat> format, size_t width) {
    if (format) return FormattedNumber(cell.value.number, *format).value_or(ShortNumber(cell.value.number, width));
    if (!ShownAsPercent(cell)) return ShortNumber(cell.value.number, width);
    return ShortNumber(cell.value.number * 100, width - 1) + "%";
}

// The text cut to `width` characters, ending in "..." where it was cut.
Text Abridged(const Text& text, size_t width) {
    return text.size() <= width ? text : text.substr(0, width - 3) + "...";
}

// "A3: SUM(A1:A2) = 42", a number's value with every digit it needs.
// Contents too long for the line are cut short, so that the value always
// shows; a label's value takes at most half the room.
Text StatusText(const View& v) {
    const SheetCell& cell = v.sheet.At(v.cursor);
    const Text address = AddressText(v.cursor) + ":";
    if (cell.kind == CellKind::Empty) return address;
    const size_t room = size_t(Width()) - address.size() - Text(" ").size() - Text(" = ").size();
    const bool plainNumber = cell.value.kind == Value::Number && !ShownAsPercent(cell);
    const Text value = Abridged(plainNumber ? ExactNumberText(cell.value.number) : ValueText(cell), room / 2);
    return address + " " + Abridged(cell.contents, room - value.size()) + " = " + value;
}

// Where the shown column starts on a grid row's text, from 0.
size_t Offset(const View& v, int shown) {
    size_t offset = 0;
    for (int i = 0; i < shown; ++i) offset += size_t(Span(v.sheet, v.corner.col + i));
    return offset;
}

int ColumnStart(const View& v, int shown) { return kRowLabelWidth + 1 + int(Offset(v, shown)); }

void DrawColumnLetters(const View& v) {
    Text letters(kRowLabelWidth, ' ');
    for (int i = 0; i < ShownColumns(v); ++i) {
        const int col = v.corner.col + i;
        letters += Fitted(Text(size_t(Span(v.sheet, col) / 2), ' ') + ColumnText(col), size_t(Span(v.sheet, col)));
    }
    PrintAt(kLetterRow, 1, Fitted(letters, size_t(Width())), kBright);
}

// The cells of a row as shown: numbers and errors to the right of the
// column, a blank after them; labels from its left, running on over empty cells.
Text GridRowText(const View& v, int row) {
    const int shown = ShownColumns(v);
    Text line(Offset(v, shown), ' ');
    for (int i = 0; i < shown; ++i) {
        const SheetCell& cell = v.sheet.At({v.corner.col + i, row});
        const size_t start = Offset(v, i);
        if (cell.kind == CellKind::Empty) continue;
        if (cell.value.kind == Value::Label) {  // a label, or a formula's text
            int end = i + 1;
            while (end < shown && v.sheet.At({v.corner.col + end, row}).kind == CellKind::Empty) ++end;
            const Text label = ValueText(cell).substr(0, Offset(v, end) - start);
            line.replace(start, label.size(), label);
            continue;
        }
        const size_t room = size_t(v.sheet.Width(v.corner.col + i));
        const Address a{v.corner.col + i, row};
        Text value = cell.value.kind == Value::Number ? NumberShown(cell, v.sheet.FormatOf(a), room)
                                                      : ValueText(cell).substr(0, room);
        if (value.size() > room) value = Text(room, '#');  // no shorter form fits
        line.replace(start + room - value.size(), value.size(), value);
    }
    return line;
}

void DrawGridRow(const View& v, int shown) {
    const int row = v.corner.row + shown;
    const int screenRow = kFirstGridRow + shown;
    const Text number = std::to_string(row + 1);
    PrintAt(screenRow, 1, Fitted(Text(number.size() < 3 ? 3 - number.size() : 0, ' ') + number, kRowLabelWidth),
            kBright);
    const Text cells = GridRowText(v, row);
    PrintAt(screenRow, kRowLabelWidth + 1, Fitted(cells, size_t(Width() - kRowLabelWidth)), kNormal);
    if (row != v.cursor.row) return;
    const int column = v.cursor.col - v.corner.col;
    PrintAt(screenRow, ColumnStart(v, column), cells.substr(Offset(v, column), size_t(Span(v.sheet, v.cursor.col))),
            kBlack, kNormal);
}

void DrawHelpLine() {
    PrintAt(HelpRow(), 1, kHelpLine, kBlack, kNormal);
    TabTo(Width());
    SetColours(kNormal, kBlack);
}

}  // namespace

Text Fitted(const Text& text, size_t width) {
    Text t = text.substr(0, width);
    t.resize(width, ' ');
    return t;
}

void PrintAt(int row, int column, const Text& text, int foreground, int background) {
    MoveCursor(row, column);
    SetColours(foreground, background);
    PrintText(text, false);
}

void ParkCursor(const View& v) {
    MoveCursor(kFirstGridRow + v.cursor.row - v.corner.row, ColumnStart(v, v.cursor.col - v.corner.col));
    SetColours(kNormal, kBlack);
}

void DrawSheet(const View& v, const Text& line) {
    PrintAt(kStatusRow, 1, Fitted(StatusText(v), size_t(Width())), kNormal);
    PrintAt(kMessageRow, 1, Fitted(line, size_t(Width())), kNormal);
    DrawColumnLetters(v);
    for (int i = 0; i < ShownRows(); ++i) DrawGridRow(v, i);
    DrawHelpLine();
    ParkCursor(v);
}

}  // namespace tabrix
