// Data files split into rows of fields once, for the item readers and the
// column readers alike.
#include "stats/datatext.h"

#include <algorithm>
#include <string_view>

#include "console/console.h"
#include "shell/pause.h"

namespace {

bool IsBlankRow(const CsvTable::Row& row) {
    return std::all_of(row.begin(), row.end(), IsBlankField);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The longest piece of a bad item that a message quotes.
constexpr size_t kQuotedItem = 20;

// The next part of a field between blanks, tabs and line ends from pos on,
// and pos past it; empty when none is left.
std::string_view NextItemOf(std::string_view field, size_t& pos) {
    while (pos < field.size() && IsItemSeparator(field[pos])) ++pos;
    const size_t begin = pos;
    while (pos < field.size() && !IsItemSeparator(field[pos])) ++pos;
    return field.substr(begin, pos - begin);
}

bool HoldsANumber(const NumberForm& form, const CsvTable::Row& row) {
    for (const std::string_view field : row) {
        size_t pos = 0;
        for (std::string_view item; !(item = NextItemOf(field, pos)).empty();)
            if (FieldNumber(form, item)) return true;
    }
    return false;
}

int FindHeader(const DataText& data) {
    for (size_t r = 0; r < data.csv.RowCount(); ++r) {
        const CsvTable::Row row = data.csv.RowAt(r);
        if (IsBlankRow(row)) continue;
        return HoldsANumber(data.form, row) ? -1 : int(r);
    }
    return -1;
}

// An empty field beside one that holds something (a row of one field has none).
bool HasEmptyField(const CsvTable& csv) {
    for (size_t r = 0; r < csv.RowCount(); ++r) {
        const CsvTable::Row row = csv.RowAt(r);
        if (row.size() >= 2 && !IsBlankRow(row) && std::any_of(row.begin(), row.end(), IsBlankField)) return true;
    }
    return false;
}

// Two or more lines that all hold the same number of fields, above k.
bool IsEvenlyWide(const CsvTable& csv, int k) {
    size_t lines = 0, width = 0;
    for (size_t r = 0; r < csv.RowCount(); ++r) {
        const CsvTable::Row row = csv.RowAt(r);
        if (IsBlankRow(row)) continue;
        if (lines++ == 0) width = row.size();
        if (width < 2 || int(width) <= k || row.size() != width) return false;
    }
    return lines >= 2;
}

// Turns the number's text into one TextToNumber reads in full.
std::optional<double> ConsoleNumber(const Text& item) {
    size_t end = 0;
    bool digits = false;
    const double value = TextToNumber(item, &end, &digits);
    if (!digits || end < item.size()) return std::nullopt;
    return value;
}

Text LineText(int line) { return "Γραμμή "_t + std::to_string(line) + ": "; }

// The text up to the last line end, or else the last separator: what a cut
// leaves whole.
void DropCutEnd(Text& text) {
    size_t end = text.find_last_of("\r\n");
    if (end == Text::npos) end = text.find_last_of(",; \t");
    text.erase(end == Text::npos ? 0 : end + 1);
}

}  // namespace

size_t UsedFields(const CsvTable::Row& row) {
    size_t used = row.size();
    while (used > 0 && IsBlankField(row[used - 1])) --used;
    return used;
}

bool IsBlankField(std::string_view field) {
    for (const char c : field)
        if (!IsItemSeparator(c)) return false;
    return true;
}

bool IsDataRow(const DataText& data, size_t row) {
    return int(row) != data.headerRow && !IsBlankRow(data.csv.RowAt(row));
}

size_t DataRowCount(const DataText& data) {
    size_t count = 0;
    for (size_t r = 0; r < data.csv.RowCount(); ++r) count += IsDataRow(data, r) ? 1 : 0;
    return count;
}

Text DataFileText(const Text& fileName, bool* byteOrderMark, bool* cut, size_t limit) {
    Text text = ReadTextFile(fileName, limit, cut);
    if (cut && *cut) DropCutEnd(text);
    // A mark keeps the UTF-8 from being recognised: the text after it is converted here.
    const bool marked = std::string_view(text).starts_with(kByteOrderMark);
    if (marked) {
        text.erase(0, kByteOrderMark.size());
        // the mark says UTF-8: a character code page 737 lacks becomes '?'
        const std::optional<Text> cp = TryCp737(text);
        text = cp ? *cp : Cp737(text);
    }
    if (byteOrderMark) *byteOrderMark = marked;
    return text;
}

DataText LoadDataText(const Text& fileName, size_t limit, const CsvProgress& progress) {
    DataText data;
    data.csv = ParseCsv(DataFileText(fileName, &data.byteOrderMark, &data.cut, limit), progress);
    data.form.decimalComma = data.csv.decimalComma;
    data.form.spreadsheet = data.byteOrderMark || data.csv.quoted || data.csv.separator != ',';
    data.headerRow = FindHeader(data);
    return data;
}

DataText LoadModelText(const Text& fileName, KeyboardWait& reading) {
    return LoadDataText(fileName, kModelFileBytes, [&](size_t done, size_t total) { reading.Progress(done, 2 * total); });
}

std::optional<double> FieldNumber(const NumberForm& form, std::string_view field) {
    size_t pos = 0;
    const std::string_view item = NextItemOf(field, pos);
    if (item.empty() || !NextItemOf(field, pos).empty()) return std::nullopt;  // one item, not none or two
    return ItemNumber(form, item);
}

std::optional<double> ItemNumber(const NumberForm& form, std::string_view item) {
    if (form.spreadsheet) return CsvNumber(item, form.decimalComma);
    return ConsoleNumber(Text(item));
}

bool IsTable(const DataText& data, int k) {
    return data.headerRow >= 0 || data.form.spreadsheet || HasEmptyField(data.csv) || IsEvenlyWide(data.csv, k);
}

int TableColumns(const DataText& data) {
    size_t columns = 0;
    for (size_t r = 0; r < data.csv.RowCount(); ++r) columns = std::max(columns, data.csv.RowAt(r).size());
    return int(columns);
}

Text ColumnName(const DataText& data, int c) {
    if (data.headerRow < 0) return Text();
    const CsvTable::Row header = data.csv.RowAt(size_t(data.headerRow));
    if (size_t(c) >= header.size()) return Text();
    Text name;
    size_t pos = 0;
    for (std::string_view word; !(word = NextItemOf(header[size_t(c)], pos)).empty();)
        name += (name.empty() ? "" : " ") + Text(word);
    return name;
}

void RefuseDataFile(const Text& message) {
    if (CursorColumn() != 1) EndLine();
    PrintText(message, true);
    WaitAnyKey();
    Fail(kBadFileMode);
}

Text NotANumberMessage(const FileItem& item) {
    return LineText(item.line) + "το '"_t + Text(item.text.substr(0, kQuotedItem)) + "' δεν είναι αριθμός"_t;
}

Text EmptyFieldMessage(int line) { return LineText(line) + "κενό πεδίο, λείπει μια τιμή"_t; }
