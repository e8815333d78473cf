// Data files split into rows of fields once, for the item readers and the
// column readers alike.
#include "kit/datatext.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <tuple>

#include "console/console.h"
#include "files/channels.h"
#include "kit/pause.h"

namespace {

bool IsBlankRow(const CsvTable::Row& row) {
    return std::all_of(row.begin(), row.end(), IsBlankField);
}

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
        const bool allMissing = std::all_of(row.begin(), row.end(), IsMissingField);  // "NA;NA" is data
        return HoldsANumber(data.form, row) || allMissing ? -1 : int(r);
    }
    return -1;
}

// A missing value beside a field that holds something (a row of one field has none).
bool HasMissingField(const CsvTable& csv) {
    for (size_t r = 0; r < csv.RowCount(); ++r) {
        const CsvTable::Row row = csv.RowAt(r);
        if (row.size() >= 2 && !IsBlankRow(row) && std::any_of(row.begin(), row.end(), IsMissingField)) return true;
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

// A digit other than 0 before the exponent of a number in the console's form.
bool HasNonZeroMantissa(std::string_view item) {
    const std::string_view mantissa = item.substr(0, item.find_first_of("EeDd"));
    return mantissa.find_first_of("123456789") != std::string_view::npos;
}

// The value of an item that TextToNumber reads in full, or why it has none.
struct ConsoleReading {
    std::optional<double> value;
    bool outOfRange = false;
};

ConsoleReading ReadConsoleNumber(std::string_view item) {
    size_t end = 0;
    bool digits = false;
    double value = 0;
    try {
        value = TextToNumber(item, &end, &digits);
    } catch (const Failure& failure) {
        if (failure.code != kOverflow) throw;
        return {std::nullopt, true};
    }
    if (!digits || end < item.size()) return {};
    if (value == 0 && HasNonZeroMantissa(item)) return {std::nullopt, true};  // underflowed
    return {value, false};
}

Text LineText(int line) { return "Γραμμή "_t + std::to_string(line) + ": "; }

// The text up to the last line end, or else the last separator: what a cut
// leaves whole.
void DropCutEnd(Text& text) {
    size_t end = text.find_last_of("\r\n");
    if (end == Text::npos) end = text.find_last_of(",; \t");
    text.erase(end == Text::npos ? 0 : end + 1);
}

// A field without the blanks, tabs and line ends around it.
std::string_view WithoutSeparators(std::string_view field) {
    const size_t first = field.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return field.substr(first, field.find_last_not_of(" \t\r\n") + 1 - first);
}

// The words that programs write for a missing value, in any case.
constexpr std::string_view kMissingWords[] = {"NA", "#N/A", "N/A", "NAN", ".", "-"};

bool IsMissingWord(std::string_view word) {
    const auto same = [&](std::string_view missing) {
        return std::equal(word.begin(), word.end(), missing.begin(), missing.end(),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    };
    return std::any_of(std::begin(kMissingWords), std::end(kMissingWords), same);
}

// The answers given for files whose decimal mark was asked, by the file's
// device, inode, size and time of change: a file that changes is asked anew.
using FileIdentity = std::tuple<dev_t, ino_t, off_t, long, long>;
std::map<FileIdentity, bool>& DecimalMarkAnswers() {
    static std::map<FileIdentity, bool> answers;
    return answers;
}

std::optional<FileIdentity> IdentityOf(const Text& fileName) {
    struct stat st {};
    if (stat(FileSystemName(fileName).c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, long(st.st_mtim.tv_sec), long(st.st_mtim.tv_nsec)};
}

// The value of an item with the mark it holds read as grouping and as decimal.
Text ReadingOf(const std::string& item, bool decimalComma) {
    const std::optional<double> value = CsvNumber(item, decimalComma);
    return value ? ExactNumberText(*value) : Text("?");
}

// Asks whether the dot (or the comma) of an item that reads either way parts
// thousands or decimals; true for a decimal comma.
bool AskDecimalComma(const std::string& item) {
    const bool dot = item.find('.') != std::string::npos;
    const Text shown = Text(item).substr(0, kQuotedItem);
    if (CursorColumn() != 1) EndLine();
    PrintText("Στο αρχείο '"_t + shown + "': " + (dot ? "η τελεία"_t : "το κόμμα"_t) +
                  " χωρίζει χιλιάδες ή δεκαδικά;"_t,
              true);
    const Text prompt = "> 1 = χιλιάδες ("_t + ReadingOf(item, dot) + "), 2 = δεκαδικά ("_t +
                        ReadingOf(item, !dot) + "):";
    for (;;) {
        const int16_t answer = InputInteger(prompt);
        if (answer == 1 || answer == 2) return (answer == 1) == dot;
    }
}

// The decimal mark of a file whose numbers read either way: the answer given
// for the same file before, or the user's.
bool DecimalCommaOf(const Text& fileName, const std::string& item) {
    const std::optional<FileIdentity> identity = IdentityOf(fileName);
    if (identity) {
        const auto known = DecimalMarkAnswers().find(*identity);
        if (known != DecimalMarkAnswers().end()) return known->second;
    }
    const bool comma = AskDecimalComma(item);
    if (identity) DecimalMarkAnswers()[*identity] = comma;
    return comma;
}

}  // namespace

bool IsMissingField(std::string_view field) {
    const std::string_view text = WithoutSeparators(field);
    return text.empty() || IsMissingWord(text);
}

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
    Text text = ReadTextFile(fileName, limit, cut, byteOrderMark);
    if (cut && *cut) DropCutEnd(text);
    return text;
}

DataText LoadDataText(const Text& fileName, size_t limit, const CsvProgress& progress) {
    DataText data;
    data.fileName = fileName;
    data.csv = ParseCsv(DataFileText(fileName, &data.byteOrderMark, &data.cut, limit), progress);
    data.form.decimalComma = data.csv.decimalComma;
    if (data.byteOrderMark || data.csv.quoted || data.csv.separator != ',') UseSpreadsheetNumbers(data);
    data.headerRow = FindHeader(data);
    return data;
}

DataText LoadModelText(const Text& fileName, KeyboardWait& reading) {
    return LoadDataText(fileName, kModelFileBytes, [&](size_t done, size_t total) { reading.Progress(done, 2 * total); });
}

void UseSpreadsheetNumbers(DataText& data) {
    const bool unsettled = !data.form.spreadsheet && !data.csv.ambiguousItem.empty();
    data.form.spreadsheet = true;
    if (unsettled) data.form.decimalComma = DecimalCommaOf(data.fileName, data.csv.ambiguousItem);
}

std::optional<double> FieldNumber(const NumberForm& form, std::string_view field) {
    // the whole field, so that "44,87 %" is one number
    if (form.spreadsheet) return CsvNumber(WithoutSeparators(field), form.decimalComma);
    size_t pos = 0;
    const std::string_view item = NextItemOf(field, pos);
    if (item.empty() || !NextItemOf(field, pos).empty()) return std::nullopt;  // one item, not none or two
    return ItemNumber(form, item);
}

std::optional<double> ItemNumber(const NumberForm& form, std::string_view item) {
    if (form.spreadsheet) return CsvNumber(item, form.decimalComma);
    return ReadConsoleNumber(item).value;
}

bool IsOutOfRangeNumber(const NumberForm& form, std::string_view field) {
    if (form.spreadsheet) return CsvNumberOutOfRange(field, form.decimalComma);
    size_t pos = 0;
    return ReadConsoleNumber(NextItemOf(field, pos)).outOfRange;
}

bool IsTable(const DataText& data, int k) {
    return data.headerRow >= 0 || data.form.spreadsheet || HasMissingField(data.csv) || IsEvenlyWide(data.csv, k);
}

int TableColumns(const DataText& data) {
    size_t columns = 0;
    for (size_t r = 0; r < data.csv.RowCount(); ++r) columns = std::max(columns, UsedFields(data.csv.RowAt(r)));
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

Text OutOfRangeMessage(const FileItem& item) {
    return LineText(item.line) + "ο αριθμός '"_t + Text(item.text.substr(0, kQuotedItem)) + "' είναι εκτός ορίων"_t;
}

Text UnreadableItemMessage(const NumberForm& form, const FileItem& item) {
    return IsOutOfRangeNumber(form, item.text) ? OutOfRangeMessage(item) : NotANumberMessage(item);
}

Text ItemsLeftMessage(const FileItem& item) {
    return LineText(item.line) + "το '"_t + Text(item.text.substr(0, kQuotedItem)) +
           "' περισσεύει μετά το τέλος"_t;
}

Text EmptyFieldMessage(int line) { return LineText(line) + "κενό πεδίο, λείπει μια τιμή"_t; }
