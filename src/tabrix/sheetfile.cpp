// The sheet file: a line for each width, format and filled cell.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "kit/pause.h"
#include "tabrix/filetexts.h"
#include "tabrix/refusals.h"

using tabrix::FullMessage;
using tabrix::IsDigit;

namespace {

const Text kWidthWord = "WIDTH", kFormatWord = "FORMAT";

// A line "FORMAT B F2" or "FORMAT A1 T2": the column or the cell and the format, or nothing.
struct FormatLine {
    // ReadFormatLine fills either the column or the cell, never both, and the reader of the file
    // chooses by which is set.
    std::optional<int> column;
    std::optional<Address> cell;
    NumberFormat format;
};

std::optional<FormatLine> ReadFormatLine(const Text& line) {
    // The blank is part of the comparison, so a longer word that merely begins the same way is not
    // taken for a format line.
    if (line.compare(0, kFormatWord.size() + 1, kFormatWord + " ") != 0) return std::nullopt;
    const Text rest = Trimmed(line.substr(kFormatWord.size() + 1));
    const size_t blank = rest.find(' ');
    if (blank == Text::npos) return std::nullopt;
    const Text target = rest.substr(0, blank);
    const auto format = ParseFormatCode(Trimmed(rest.substr(blank + 1)));
    if (!format) return std::nullopt;
    // A full address wins. Otherwise the target is tried as a column by giving it row 1: "B"
    // becomes "B1", whose column, 1 counting from 0, is the one meant.
    if (const auto cell = ParseAddress(target)) return FormatLine{std::nullopt, cell, *format};
    if (const auto column = ParseAddress(target + "1"); column && target.size() <= 2)
        return FormatLine{column->col, std::nullopt, *format};
    return std::nullopt;
}

// A line "WIDTH B 12": the column and the width, or nothing.
std::optional<std::pair<int, int>> WidthLine(const Text& line) {
    if (line.compare(0, kWidthWord.size() + 1, kWidthWord + " ") != 0) return std::nullopt;
    const Text rest = Trimmed(line.substr(kWidthWord.size() + 1));
    const size_t blank = rest.find(' ');
    // Without a blank the whole rest is taken as the column and the number stays empty, which the
    // check below turns away.
    const auto column = ParseAddress(rest.substr(0, blank) + "1");
    const Text number = blank == Text::npos ? Text() : Trimmed(rest.substr(blank + 1));
    // Digits only, and three at most, keep std::stoi from throwing. The width's range is not
    // judged here: PutWidth does that, so that a well-formed line with a bad width gets its own
    // message instead of being tried as a cell.
    if (!column || number.empty() || number.size() > 3 || !std::all_of(number.begin(), number.end(), IsDigit))
        return std::nullopt;
    return std::make_pair(column->col, std::stoi(number));
}

}  // namespace

std::vector<Text> SheetFileLines(const Sheet& sheet) {
    std::vector<Text> lines;
    lines.reserve(sheet.Cells().size());
    const Sheet::Layout& looks = sheet.Looks();
    for (const auto& [col, width] : looks.widths)
        lines.push_back(kWidthWord + " " + ColumnText(col) + " " + std::to_string(width));
    for (const auto& [col, format] : looks.columnFormats)
        lines.push_back(kFormatWord + " " + ColumnText(col) + " " + FormatCode(format));
    for (const auto& [key, format] : looks.cellFormats)
        lines.push_back(kFormatWord + " " + AddressText(Address::OfIndex(key)) + " " + FormatCode(format));
    // The contents follow a single blank and are written as they stand; the reader splits at the
    // first blank only, so blanks at the start of the contents survive the round trip.
    for (const auto& [key, cell] : sheet.Cells()) lines.push_back(AddressText(Address::OfIndex(key)) + " " + cell.contents);
    return lines;
}

namespace {

Text LineText(int number) { return "Η γραμμή "_t + std::to_string(number); }

}  // namespace

// Gives back an empty text on success, else the reason for refusing the file. The lines go into a
// local sheet, so a refusal at any line leaves the caller's sheet as it was. The note may be null
// and is written only when some formula could not be read.
Text ReadSheetFile(const Text& text, Sheet& sheet, Text* note) {
    Sheet read;
    int unread = 0;
    Text firstUnread;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        // The last line may lack its line end; `start` then passes the text's size and the loop
        // stops.
        if (end == Text::npos) end = text.size();
        Text line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skipped lines still count, so the numbers in the messages are those of the file.
        if (Trimmed(line).empty()) continue;
        if (const auto width = WidthLine(line)) {
            if (!read.PutWidth(width->first, width->second))
                return LineText(number) + ": το πλάτος είναι από "_t + std::to_string(kNarrowest) + " έως "_t +
                       std::to_string(kWidest);
            continue;
        }
        // A format line that cannot be read is not refused here: it goes on to be tried as a cell
        // line, where its first word must be an address.
        if (const auto format = ReadFormatLine(line)) {
            if (format->cell) read.PutCellFormat(*format->cell, format->format);
            else read.PutColumnFormat(*format->column, format->format);
            continue;
        }
        const size_t blank = line.find(' ');
        const auto address = ParseAddress(line.substr(0, blank));
        if (!address) return LineText(number) + " δεν ορίζει κελί: "_t + line.substr(0, 40);
        const Text contents = blank == Text::npos ? Text() : line.substr(blank + 1);
        if (contents.size() > kMaxEntry)
            return LineText(number) + " έχει πάνω από "_t + std::to_string(kMaxEntry) + " χαρακτήρες"_t;
        const auto value = CellNumber(Trimmed(contents));
        // Written as a negated comparison so that it catches infinity and also a NaN, for which
        // every ordered comparison is false.
        if (value && !(std::fabs(*value) <= DBL_MAX))
            return LineText(number) + " έχει πολύ μεγάλο αριθμό: "_t + Trimmed(contents).substr(0, 40);
        if (!read.Put(*address, contents)) return LineText(number) + ": "_t + FullMessage();
        const SheetCell& cell = read.At(*address);
        // Counting comes last in the condition, so only unread formulas are counted, and only the
        // first is described. With three of them the note names the first and adds 2 more.
        if (cell.kind == CellKind::Formula && cell.formula.Unread() && unread++ == 0) {
            firstUnread = "ο τύπος της γραμμής "_t + std::to_string(number) + " (" + AddressText(*address) + ")";
        }
    }
    // Values are worked out once all lines are in, since a formula may name a cell that a later
    // line fills.
    read.Recalculate();
    sheet = std::move(read);
    if (note && unread) {
        *note = firstUnread + (unread > 1 ? " και "_t + std::to_string(unread - 1) + " ακόμη"_t : Text()) +
                " κρατήθηκε ως κείμενο (#FORMULA)"_t;
    }
    return Text();
}
