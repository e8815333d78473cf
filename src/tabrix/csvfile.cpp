// CSV files: the sheet's values written as one, and one read into a sheet.
#include <algorithm>
#include <string>

#include "console/numbers.h"
#include "files/csv.h"
#include "kit/datatext.h"
#include "tabrix/filetexts.h"

namespace {

// A number with every digit it needs to read back the same; a label (or a
// formula's text) quoted when it holds a comma or a quote.
Text CsvField(const SheetCell& cell) {
    if (cell.value.kind == Value::Number) return ExactNumberText(cell.value.number);
    Text v = ValueText(cell);
    if (cell.value.kind != Value::Label || v.find_first_of(",\"") == Text::npos) return v;
    Text quoted = "\"";
    for (char c : v) quoted += c == '"' ? Text("\"\"") : Text(1, c);
    return quoted + "\"";
}

}  // namespace

std::vector<Text> CsvLines(const Sheet& sheet) {
    int rows = 0, cols = 0;
    for (const auto& [key, cell] : sheet.Cells()) {
        const Address a = Address::OfIndex(key);
        rows = std::max(rows, a.row + 1);
        cols = std::max(cols, a.col + 1);
    }
    std::vector<Text> lines;
    for (int row = 0; row < rows; ++row) {
        Text line;
        for (int col = 0; col < cols; ++col) line += (col ? "," : "") + CsvField(sheet.At({col, row}));
        lines.push_back(line);
    }
    return lines;
}

namespace {

// How a field went into the sheet.
enum class Filled { Put, Shortened, NoRoom, Missing };

// The columns, up to the sheet's last, that hold a number in some field: in
// them the words of a missing value (NA, "-") are empty cells.
std::vector<bool> NumberColumns(const CsvTable& table, bool decimalComma) {
    std::vector<bool> numbers(kSheetColumns, false);
    for (size_t r = 0; r < table.RowCount() && r < size_t(kSheetRows); ++r) {
        const CsvTable::Row row = table.RowAt(r);
        for (size_t c = 0; c < row.size() && c < numbers.size(); ++c)
            if (!numbers[c] && CsvNumber(row[c], decimalComma)) numbers[c] = true;
    }
    return numbers;
}

// The percent format with the decimals a percentage was written with
// ("44,87%" is P2); nothing for a field that is no percentage.
std::optional<NumberFormat> PercentFormat(std::string_view field, bool decimalComma) {
    const std::optional<std::string> plain = CsvNumberText(field, decimalComma);
    if (!plain || !plain->ends_with("e-2")) return std::nullopt;  // a percentage reads as hundredths
    const size_t point = plain->find('.');
    const int decimals = point == std::string::npos ? 0 : int(plain->size() - 3 - point - 1);
    return NumberFormat{NumberFormat::Percent, std::min(decimals, 15)};
}

// Puts a number into a cell, a percentage with its format.
Filled PutNumber(Sheet& sheet, Address a, std::string_view field, bool decimalComma, double number) {
    if (!sheet.Put(a, ExactNumberText(number))) return Filled::NoRoom;
    if (const auto percent = PercentFormat(field, decimalComma)) sheet.PutCellFormat(a, *percent);
    return Filled::Put;
}

// Puts a field of a CSV file into a cell: a number, nothing for a missing
// value in a column of numbers, or a label with its line ends made blanks,
// cut to what a cell holds.
Filled PutField(Sheet& sheet, Address a, std::string_view field, bool decimalComma, bool numberColumn) {
    if (const auto number = CsvNumber(field, decimalComma)) return PutNumber(sheet, a, field, decimalComma, *number);
    if (field.empty()) return Filled::Put;
    if (numberColumn && IsMissingField(field)) return Filled::Missing;
    Text label(field);
    std::replace_if(label.begin(), label.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (!sheet.Put(a, "'" + label.substr(0, kMaxEntry - 1))) return Filled::NoRoom;
    return label.size() > kMaxEntry - 1 ? Filled::Shortened : Filled::Put;
}

// The note of the missing values made empty cells: "3 κενές τιμές (NA, -, ...) έγιναν κενά κελιά".
Text MissingNote(long missing) {
    if (missing == 1) return "1 κενή τιμή (NA, -, ...) έγινε κενό κελί"_t;
    return std::to_string(missing) + " κενές τιμές (NA, -, ...) έγιναν κενά κελιά"_t;
}

void AddNote(Text& note, const Text& part) { note += (note.empty() ? "" : "; ") + part; }

}  // namespace

Text ReadCsvFile(const Text& text, Sheet& sheet, const DecimalMarkQuestion& decimalComma) {
    const CsvTable table = ParseCsv(text);
    const bool comma = table.ambiguousItem.empty() || !decimalComma ? table.decimalComma
                                                                     : decimalComma(table.ambiguousItem);
    const std::vector<bool> numberColumns = NumberColumns(table, comma);
    Sheet read;
    bool cut = table.RowCount() > size_t(kSheetRows), shortened = false;
    long missing = 0;
    for (size_t r = 0; r < table.RowCount() && r < size_t(kSheetRows); ++r) {
        const CsvTable::Row row = table.RowAt(r);
        cut = cut || row.size() > size_t(kSheetColumns);
        for (size_t c = 0; c < row.size() && c < size_t(kSheetColumns); ++c) {
            const Filled put = PutField(read, {int(c), int(r)}, row[c], comma, numberColumns[c]);
            cut = cut || put == Filled::NoRoom;
            shortened = shortened || put == Filled::Shortened;
            missing += put == Filled::Missing;
        }
    }
    read.Recalculate();
    sheet = std::move(read);
    Text note;
    if (missing > 0) AddNote(note, MissingNote(missing));
    if (cut) AddNote(note, "όσα δεν χωρούσαν στο φύλλο (ως IV9999) έμειναν έξω"_t);
    if (shortened) AddNote(note, "κείμενα κόπηκαν στους "_t + std::to_string(kMaxEntry - 1) + " χαρακτήρες"_t);
    return note;
}
