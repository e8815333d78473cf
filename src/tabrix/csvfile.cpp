// CSV files: the sheet's values written as one, and one read into a sheet.
#include <algorithm>
#include <string>

#include "console/numbers.h"
#include "files/csv.h"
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
enum class Filled { Put, Shortened, NoRoom };

// Puts a field of a CSV file into a cell: a number, or a label with its line
// ends made blanks, cut to what a cell holds.
Filled PutField(Sheet& sheet, Address a, std::string_view field, bool decimalComma) {
    const auto number = CsvNumber(field, decimalComma);
    if (number) return sheet.Put(a, ExactNumberText(*number)) ? Filled::Put : Filled::NoRoom;
    if (field.empty()) return Filled::Put;
    Text label(field);
    std::replace_if(label.begin(), label.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (!sheet.Put(a, "'" + label.substr(0, kMaxEntry - 1))) return Filled::NoRoom;
    return label.size() > kMaxEntry - 1 ? Filled::Shortened : Filled::Put;
}

}  // namespace

Text ReadCsvFile(const Text& text, Sheet& sheet, const DecimalMarkQuestion& decimalComma) {
    const CsvTable table = ParseCsv(text);
    const bool comma = table.ambiguousItem.empty() || !decimalComma ? table.decimalComma
                                                                     : decimalComma(table.ambiguousItem);
    Sheet read;
    bool cut = table.RowCount() > size_t(kSheetRows), shortened = false;
    for (size_t r = 0; r < table.RowCount() && r < size_t(kSheetRows); ++r) {
        const CsvTable::Row row = table.RowAt(r);
        cut = cut || row.size() > size_t(kSheetColumns);
        for (size_t c = 0; c < row.size() && c < size_t(kSheetColumns); ++c) {
            const Filled put = PutField(read, {int(c), int(r)}, row[c], comma);
            cut = cut || put == Filled::NoRoom;
            shortened = shortened || put == Filled::Shortened;
        }
    }
    read.Recalculate();
    sheet = std::move(read);
    Text note = cut ? "όσα δεν χωρούσαν στο φύλλο (ως IV9999) έμειναν έξω"_t : Text();
    if (shortened)
        note += (note.empty() ? "" : "; ") + "κείμενα κόπηκαν στους "_t + std::to_string(kMaxEntry - 1) + " χαρακτήρες"_t;
    return note;
}
