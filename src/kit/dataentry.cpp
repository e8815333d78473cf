// Data entry shared by the method screens: the data-source question, the
// items of data files, keyboard entry of series and pairs, and the write form.
#include "kit/dataentry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "files/channels.h"
#include "kit/columnlist.h"
#include "kit/pause.h"
#include "kit/questions.h"

namespace {

// Puts a value at position p (from 1), growing the series when it is shorter.
void Store(Series& s, int16_t p, double value) {
    if (s.size() <= size_t(p)) s.resize(size_t(p) + 1);
    s[size_t(p)] = value;
}

// A one-line notice while a file is read. The screen is cleared soon after,
// so it stays for a few seconds, or until a key, which is then used up.
void HoldNotice(const Text& notice) {
    PrintText(notice, true);
    PauseSeconds(3);
    FlushKeys();
}

// The notices at the limit of a series; k = 2 counts pairs.
void NoticeFileLimit(int k, int16_t used) {
    HoldNotice(k == 1 ? "Χρησιμοποιήθηκαν μόνο οι πρώτες "_t + IntText(used) + " τιμές του αρχείου"_t
                      : "Χρησιμοποιήθηκαν μόνο τα πρώτα "_t + IntText(used) + " ζεύγη του αρχείου"_t);
}

// The notice of the values (k = 1) or rows (k = 2) of a table passed over for
// an empty field.
void NoticeSkipped(int k, long skipped) {
    const Text count = std::to_string(skipped);
    const bool one = skipped == 1;
    HoldNotice(k == 1 ? (one ? "Παραλείφθηκε 1 κενή τιμή του αρχείου"_t
                             : "Παραλείφθηκαν "_t + count + " κενές τιμές του αρχείου"_t)
                      : (one ? "Παραλείφθηκε 1 γραμμή του αρχείου με κενή τιμή"_t
                             : "Παραλείφθηκαν "_t + count + " γραμμές του αρχείου με κενή τιμή"_t));
}

void NoticeKeyboardLimit(int k) {
    PrintText("Συμπληρώθηκαν "_t + IntText(kSeriesLimit) + (k == 1 ? " τιμές"_t : " ζεύγη"_t) +
                  ", το όριο: τέλος εισαγωγής"_t,
              true);
}

// The numbered prompt of keyboard entry: position p as a printed number, then "? ".
FieldValues AskPosition(int16_t p, size_t fields) {
    PrintNumber(p);
    return FieldInput("", true, false, std::vector<Field>(fields, Field::Text));
}

// At most this many digits make a plain integer: a double holds every such integer.
constexpr size_t kPlainDigits = 15;

}  // namespace

// ---- reading items --------------------------------------------------------------

ItemReader::ItemReader(const Text& fileName) : ItemReader(LoadDataText(fileName)) {}

ItemReader::ItemReader(DataText data, bool skipMissing) : data_(std::move(data)), skipMissing_(skipMissing) {
    EnterRow(0);
    Seek();
}

bool ItemReader::AtEnd() const { return stop_ == Stop::kEnd && !data_.cut; }

void ItemReader::EnterRow(size_t row) {
    row_ = row;
    field_ = pos_ = 0;
    used_ = row < data_.csv.RowCount() ? UsedFields(data_.csv.RowAt(row)) : 0;
}

// The items of a field lie between blanks, tabs and line ends; a blank field
// before the last filled one of its row is a stop of its own.
void ItemReader::Seek() {
    for (;;) {
        if (row_ >= data_.csv.RowCount()) {
            stop_ = Stop::kEnd;
            return;
        }
        if (field_ >= used_) {
            EnterRow(row_ + 1);
            continue;
        }
        const std::string_view field = data_.csv.RowAt(row_)[field_];
        const size_t from = pos_;
        while (pos_ < field.size() && IsItemSeparator(field[pos_])) ++pos_;
        if (pos_ < field.size()) {
            for (end_ = pos_ + 1; end_ < field.size() && !IsItemSeparator(field[end_]);) ++end_;
            if (!skipMissing_ || int(row_) == data_.headerRow || !IsMissingField(field.substr(pos_, end_ - pos_))) {
                stop_ = Stop::kItem;
                return;
            }
            ++skipped_;
            pos_ = end_;
            continue;
        }
        if (from == 0) {  // the whole field is blank
            stop_ = Stop::kEmptyField;
            return;
        }
        ++field_;
        pos_ = 0;
    }
}

FileItem ItemReader::Take() {
    if (stop_ == Stop::kEnd) Fail(data_.cut ? kBadFileMode : kInputPastEnd);
    const int line = data_.csv.LineOf(row_);
    if (stop_ == Stop::kEmptyField) RefuseDataFile(EmptyFieldMessage(line));
    if (end_ - pos_ > kLongestItem) Fail(kBadFileMode);
    const FileItem item{data_.csv.RowAt(row_)[field_].substr(pos_, end_ - pos_), line};
    pos_ = end_;
    Seek();
    return item;
}

Text ItemReader::NextItem() { return Text(Take().text); }

double ItemReader::NextReal() { return NextNumberItem().second; }

WrittenNumber ItemReader::NextWritten() {
    const auto [item, value] = NextNumberItem();
    return WrittenAs(item, value);
}

std::optional<WrittenNumber> ItemReader::NextWrittenIfNumber() {
    const std::optional<std::pair<std::string_view, double>> number = NextItemIfNumber();
    if (!number) return std::nullopt;
    return WrittenAs(number->first, number->second);
}

std::optional<double> ItemReader::NextRealIfNumber() {
    const std::optional<std::pair<std::string_view, double>> number = NextItemIfNumber();
    if (!number) return std::nullopt;
    return number->second;
}

std::pair<std::string_view, double> ItemReader::NextNumberItem() {
    if (const std::optional<std::pair<std::string_view, double>> number = NextItemIfNumber()) return *number;
    // the header's words are passed over by the first number
    if (stop_ != Stop::kEnd && int(row_) == data_.headerRow) {
        EnterRow(row_ + 1);
        Seek();
    }
    const FileItem item = Take();
    const std::optional<double> value = ItemNumber(data_.form, item.text);
    if (!value) RefuseDataFile(UnreadableItemMessage(data_.form, item));
    return {item.text, *value};
}

std::optional<std::pair<std::string_view, double>> ItemReader::NextItemIfNumber() {
    if (stop_ != Stop::kItem || int(row_) == data_.headerRow || end_ - pos_ > kLongestItem) return std::nullopt;
    const std::string_view item = data_.csv.RowAt(row_)[field_].substr(pos_, end_ - pos_);
    const std::optional<double> value = ItemNumber(data_.form, item);
    if (!value) return std::nullopt;
    pos_ = end_;
    Seek();
    return std::pair{item, *value};
}

WrittenNumber ItemReader::WrittenAs(std::string_view item, double value) const {
    if (data_.form.spreadsheet) return WrittenNumber{value, Text(*CsvNumberText(item, data_.form.decimalComma))};
    return WrittenNumber{value, Text(item)};
}

size_t ItemReader::NextPlainIntegers(double* out, size_t count) {
    size_t taken = 0;
    while (taken < count && stop_ == Stop::kItem && !skipMissing_ && !data_.form.spreadsheet &&
           int(row_) != data_.headerRow) {
        const std::string_view field = data_.csv.RowAt(row_)[field_];
        // the items of this field, as Seek finds them, their digits read on the way
        while (taken < count) {
            int64_t value = 0;
            size_t at = pos_;
            const size_t last = std::min(end_, pos_ + kPlainDigits);
            for (; at < last && field[at] >= '0' && field[at] <= '9'; ++at) value = value * 10 + (field[at] - '0');
            if (at != end_) return taken;  // the item is another
            out[taken++] = double(value);
            for (pos_ = end_; pos_ < field.size() && IsItemSeparator(field[pos_]);) ++pos_;
            if (pos_ == field.size()) break;
            for (end_ = pos_ + 1; end_ < field.size() && !IsItemSeparator(field[end_]);) ++end_;
        }
        if (pos_ == field.size()) Seek();
    }
    return taken;
}

void ItemReader::ExpectEnd() {
    if (AtEnd()) return;
    if (stop_ != Stop::kItem) Fail(kBadFileMode);  // the rows go on past what was read
    RefuseDataFile(ItemsLeftMessage(Take()));
}

// ---- data files -------------------------------------------------------------------

Text AskDataSource() {
    return FieldInput("> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):"_t, false, false, {Field::Text}).Str(0);
}

namespace {

// The longest piece of a header word the column question shows.
constexpr size_t kShownName = 20;

// "Στήλες:" and each column as "number=header word", when the table has a header.
void ListColumns(const DataText& data, int columns) {
    if (data.headerRow < 0) return;
    PrintText("Στήλες:"_t, false);
    for (int c = 0; c < columns; ++c) {
        const Text name = ColumnName(data, c).substr(0, kShownName);
        PrintText(" " + std::to_string(c + 1) + "=" + (name.empty() ? Text("?") : name) + " ", false);
    }
    EndLine();
}

// Asks for `count` column numbers (1 … the table's columns) in one answer,
// until all of them are in range; returns them counted from 0.
std::vector<size_t> AskColumns(const DataText& data, const Text& what, size_t count) {
    const int columns = TableColumns(data);
    ListColumns(data, columns);
    const Text prompt = "> "_t + what + " (1-" + std::to_string(columns) + "):";
    for (;;) {
        const FieldValues answer = FieldInput(prompt, false, false, std::vector<Field>(count, Field::Integer));
        std::vector<size_t> chosen;
        for (size_t i = 0; i < count; ++i) {
            const int c = answer.Int(i);
            if (c >= 1 && c <= columns) chosen.push_back(size_t(c - 1));
        }
        if (chosen.size() == count) return chosen;
    }
}

// The columns a screen reading records of k reads: all k when the table has
// no more, otherwise the ones the user names.
std::vector<size_t> ChooseColumns(const DataText& data, int k) {
    if (TableColumns(data) == k) return k == 1 ? std::vector<size_t>{0} : std::vector<size_t>{0, 1};
    return k == 1 ? AskColumns(data, "Στήλη των τιμών"_t, 1) : AskColumns(data, "Στήλες των Χ,Υ"_t, 2);
}

std::string_view FieldOf(const CsvTable::Row& row, size_t column) {
    return column < row.size() ? row[column] : std::string_view();
}

// The number of a field that is not blank; a field that is no number is refused by its line.
double TableNumber(const DataText& data, size_t row, size_t column) {
    const FileItem item{FieldOf(data.csv.RowAt(row), column), data.csv.LineOf(row)};
    const std::optional<double> value = FieldNumber(data.form, item.text);
    if (!value) RefuseDataFile(UnreadableItemMessage(data.form, item));
    return *value;
}

// The item reading of a file in the program's own form.
int16_t ReadRecords(ItemReader& in, int k, Series& x, Series* y) {
    int16_t n = 0;
    if (k == 1) {
        do {
            Store(x, int16_t(n + 1), in.NextReal());
            ++n;
        } while (!in.AtEnd() && n < kSeriesLimit);
    } else {
        while (!in.AtEnd() && n < kSeriesLimit) {
            Store(x, int16_t(n + 1), in.NextReal());
            Store(*y, int16_t(n + 1), in.NextReal());
            ++n;
        }
    }
    if (in.Skipped() > 0) NoticeSkipped(k, in.Skipped());
    if (!in.AtEnd()) NoticeFileLimit(k, n);
    return n;
}

// The row reading of a table: the chosen columns of each data row; a row
// with an empty chosen field is passed over and counted.
int16_t ReadColumns(const DataText& data, int k, Series& x, Series* y, std::vector<Text>* names) {
    const size_t dataRows = DataRowCount(data);
    if (dataRows == 0 && k == 1) Fail(kInputPastEnd);
    if (dataRows == 0) return 0;
    const std::vector<size_t> chosen = ChooseColumns(data, k);
    if (names && data.headerRow >= 0)
        for (const size_t c : chosen) names->push_back(ColumnName(data, int(c)));
    int16_t n = 0;
    long skipped = 0;
    bool more = false;
    for (size_t row = 0; row < data.csv.RowCount(); ++row) {
        if (!IsDataRow(data, row)) continue;
        std::vector<double> values;
        bool missing = false;
        for (size_t column : chosen) {
            // a bad item is refused, even beside an empty one
            if (IsMissingField(FieldOf(data.csv.RowAt(row), column)))
                missing = true;
            else
                values.push_back(TableNumber(data, row, column));
        }
        if (missing) {
            ++skipped;
            continue;
        }
        if (n == kSeriesLimit) {
            more = true;
            break;
        }
        ++n;
        Store(x, n, values[0]);
        if (k == 2) Store(*y, n, values[1]);
    }
    if (data.cut && !more) Fail(kBadFileMode);  // the rows go on past what was read
    if (skipped > 0) NoticeSkipped(k, skipped);
    if (more) NoticeFileLimit(k, n);
    if (k == 1 && n == 0) Fail(kInputPastEnd);
    return n;
}

}  // namespace

int16_t ReadDataFile(const Text& name, int k, Series& x, Series* y, std::vector<Text>* names) {
    DataText data = LoadDataText(name);
    if (IsTable(data, k)) {
        UseSpreadsheetNumbers(data);  // a table's numbers are a spreadsheet's: "50%" is 0.5
        // A single column is a sequence under its header, as "x y" over "1 2".
        if (TableColumns(data) >= std::max(k, 2) || DataRowCount(data) == 0) return ReadColumns(data, k, x, y, names);
    }
    ItemReader in(std::move(data), k == 1);  // a missing value would shift the pairs
    return ReadRecords(in, k, x, y);
}

namespace {

// True when every data field of column c is a number or a missing value,
// and one at least a number.
bool IsNumberColumn(const DataText& data, size_t c) {
    bool any = false;
    for (size_t row = 0; row < data.csv.RowCount(); ++row) {
        if (!IsDataRow(data, row)) continue;
        const std::string_view field = FieldOf(data.csv.RowAt(row), c);
        if (IsMissingField(field)) continue;
        if (!FieldNumber(data.form, field)) return false;
        any = true;
    }
    return any;
}

// R's row names: a first column under an empty header word that holds text
// or the numbers 1 … n of the rows.
bool IsRowNames(const DataText& data) {
    if (data.headerRow < 0 || !ColumnName(data, 0).empty()) return false;
    double expected = 1;
    for (size_t row = 0; row < data.csv.RowCount(); ++row) {
        if (!IsDataRow(data, row)) continue;
        const std::optional<double> value = FieldNumber(data.form, FieldOf(data.csv.RowAt(row), 0));
        if (!value) return true;
        if (*value != expected++) return false;
    }
    return true;
}

// The columns that the fit may take, and those it takes unless told otherwise.
struct ColumnChoice {
    std::vector<Text> names;  // the header word of each column, empty where none
    std::vector<bool> numbers;
    std::vector<size_t> offered;  // the number columns, R's row names left out
};

ColumnChoice NumberColumns(const DataText& data, int columns) {
    ColumnChoice choice;
    const bool rowNames = IsRowNames(data);
    for (int c = 0; c < columns; ++c) {
        choice.names.push_back(ColumnName(data, c));
        choice.numbers.push_back(IsNumberColumn(data, size_t(c)));
        if (choice.numbers.back() && !(c == 0 && rowNames)) choice.offered.push_back(size_t(c));
    }
    return choice;
}

// The columns a typed list names when all of them hold numbers; a column
// without numbers is named in a message.
std::optional<std::vector<size_t>> NumberColumnsTyped(const Text& typed, const ColumnChoice& choice) {
    const std::optional<std::vector<size_t>> list = ParseColumnList(typed, choice.names);
    if (!list) return std::nullopt;
    for (const size_t c : *list) {
        if (choice.numbers[c]) continue;
        PrintText("Η στήλη "_t + std::to_string(c + 1) + " δεν έχει αριθμούς"_t, true);
        return std::nullopt;
    }
    return list;
}

size_t AskDependent(const ColumnChoice& choice) {
    const Text prompt =
        "> Στήλη της εξαρτημένης μεταβλητής Υ (1-"_t + std::to_string(choice.names.size()) + "):";
    for (;;) {
        const auto list = NumberColumnsTyped(InputLine(prompt), choice);
        if (list && list->size() == 1) return list->front();
    }
}

// The X columns: a typed list, or for an empty answer the offered columns
// other than Y; at least one and at most kMostVariables, Y not among them.
std::vector<size_t> AskExplanatory(const ColumnChoice& choice, size_t dependent) {
    std::vector<size_t> others;
    for (const size_t c : choice.offered)
        if (c != dependent) others.push_back(c);
    const Text prompt = "> Στήλες των Χ (<CR> = "_t + ColumnListText(others) + "):";
    for (;;) {
        const Text typed = InputLine(prompt);
        const auto list = typed.empty() ? std::optional(others) : NumberColumnsTyped(typed, choice);
        if (!list || list->empty()) continue;
        if (list->size() > size_t(kMostVariables))
            PrintText("Το πολύ "_t + IntText(kMostVariables) + " μεταβλητές Χ"_t, true);
        else if (std::find(list->begin(), list->end(), dependent) == list->end())
            return *list;
    }
}

// The data rows whose chosen fields all hold a value, at most kSeriesLimit,
// with the notices of the rows passed over and of the limit.
std::vector<size_t> CompleteRows(const DataText& data, const std::vector<size_t>& chosen) {
    std::vector<size_t> rows;
    long skipped = 0;
    bool more = false;
    for (size_t row = 0; row < data.csv.RowCount(); ++row) {
        if (!IsDataRow(data, row)) continue;
        const CsvTable::Row fields = data.csv.RowAt(row);
        if (std::any_of(chosen.begin(), chosen.end(), [&](size_t c) { return IsMissingField(FieldOf(fields, c)); })) {
            ++skipped;
        } else if (rows.size() == size_t(kSeriesLimit)) {
            more = true;
        } else {
            rows.push_back(row);
        }
    }
    if (skipped > 0) NoticeSkipped(2, skipped);
    if (more) HoldNotice("Χρησιμοποιήθηκαν μόνο οι πρώτες "_t + IntText(kSeriesLimit) + " παρατηρήσεις του αρχείου"_t);
    return rows;
}

}  // namespace

ObservationItems ReadObservationItems(const Text& name) {
    DataText data = LoadDataText(name);
    const int columns = TableColumns(data);
    if (!IsTable(data, 1) || columns < 2) return {ItemReader(std::move(data)), {}};
    if (data.cut) Fail(kBadFileMode);  // far more rows than a fit can take
    UseSpreadsheetNumbers(data);
    ListColumns(data, columns);
    const ColumnChoice choice = NumberColumns(data, columns);
    const size_t dependent = AskDependent(choice);
    std::vector<size_t> chosen = AskExplanatory(choice, dependent);
    ObservationItems out{ItemReader(DataText()), {}};
    for (const size_t c : chosen) out.names.push_back(choice.names[c]);
    chosen.push_back(dependent);  // Y last, as the own form has it
    const std::vector<size_t> rows = CompleteRows(data, chosen);
    // The items in the own form's order, a row each: the counts, then every
    // observation with its Y last.
    DataText items;
    items.form = data.form;
    for (const size_t count : {rows.size(), chosen.size() - 1}) {
        items.csv.AddRow(0);
        items.csv.AddField(std::to_string(count));
    }
    for (const size_t row : rows) {
        items.csv.AddRow(data.csv.LineOf(row));
        for (const size_t c : chosen) items.csv.AddField(FieldOf(data.csv.RowAt(row), c));
    }
    out.items = ItemReader(std::move(items));
    return out;
}

Text DataFileNumber(double x) { return ExactNumberText(x); }

void SaveDataFile(const Text& name, int k, const Series& x, const Series* y, int16_t n) {
    OpenOutput(3, name);
    Printer& out = Channel(3);
    for (int p = 1; p <= n; ++p) {
        Text record = DataFileNumber(x[size_t(p)]);
        if (k == 2) record += "," + DataFileNumber((*y)[size_t(p)]);
        out.Print(record, true);
    }
    CloseChannel(3);
}

namespace {

// The exponent of the power of two just above the largest magnitude of
// positions 1..n; 0 when they are all 0.
int MagnitudeExponent(const Series& x, int16_t n) {
    double largest = 0;
    for (int i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(x[size_t(i)]));
    return largest == 0 ? 0 : std::ilogb(largest) + 1;
}

}  // namespace

ScaledSum SeriesSum(const Series& x, int16_t n) {
    ScaledSum result;
    result.exponent = MagnitudeExponent(x, n);
    Double sum, lost;
    for (int i = 1; i <= n; ++i) {
        const Double v = std::ldexp(x[size_t(i)], -result.exponent);
        const Double t = sum + v;
        // the low digits that the addition dropped, from the smaller term
        lost += Abs(sum) >= Abs(v) ? (sum - t) + v : (v - t) + sum;
        sum = t;
    }
    result.scaled = sum + lost;
    return result;
}

SeriesMean MeanOf(const Series& x, int16_t n) {
    const ScaledSum sum = SeriesSum(x, n);
    SeriesMean m;
    m.exponent = sum.exponent;
    m.high = sum.scaled / Double(n);
    Double deviations;
    for (int i = 1; i <= n; ++i) deviations += m.ScaledDeviationOf(x[size_t(i)]);
    m.low = deviations / Double(n);
    return m;
}

int DeviationExponent(const Series& x, int16_t n, const SeriesMean& mean) {
    double largest = 0;
    for (int i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(double(mean.ScaledDeviationOf(x[size_t(i)]))));
    return largest == 0 ? 0 : std::ilogb(largest) + 1 + mean.exponent;
}

Double ScaledDeviation(const SeriesMean& mean, Double x, int e) {
    return std::ldexp(double(mean.ScaledDeviationOf(x)), mean.exponent - e);
}

// ---- keyboard entry ---------------------------------------------------------------

bool IsRefusedZero(const Text& typed) { return TextToNumber(typed) == 0 && typed != "0"; }

namespace {

// A typed number beyond the range: "Overflow" under it, and the position is
// asked again, so that a slip neither ends the entry nor loses what was typed.
bool IsOverflowing(const Text& typed) {
    try {
        TextToNumber(typed);
        return false;
    } catch (const Failure& f) {
        if (f.code != kOverflow) throw;
    }
    PrintText("Overflow", true);
    return true;
}

}  // namespace

int16_t EnterSeries(Series& x) {
    EndLine();
    EndLine();
    PrintText(Text(52, char(223)), true);
    PrintText("Δωστε τις τιμες και μετα την τελευταια πατηστε Enter"_t, true);
    PrintText(Text(52, char(220)), true);
    EndLine();
    int16_t n = 0;
    const TypedValuesGuard guard([&n] { return long(n); });
    while (n < kSeriesLimit) {
        const Text typed = AskPosition(int16_t(n + 1), 1).Str(0);
        if (typed.empty()) break;
        if (IsOverflowing(typed) || IsRefusedZero(typed)) continue;
        Store(x, int16_t(n + 1), TextToNumber(typed));
        ++n;
    }
    if (n == kSeriesLimit) NoticeKeyboardLimit(1);
    return n;
}

int16_t EnterPairs(Series& x, Series& y) {
    EndLine();
    PrintText(Text(46, char(223)), true);
    PrintText("Δώστε τιμές για τα Χ,Υ ανά δύο και μέσω κόμμα"_t, true);
    PrintText("    Μετά την τελευταία τιμή πάτα F10 ('.,.') "_t, true);
    PrintText(Text(46, char(223)), true);
    EndLine();
    F10Text(".,.\r");
    int16_t n = 0;
    const TypedValuesGuard guard([&n] { return 2L * n; });
    while (n < kSeriesLimit) {
        const FieldValues pair = AskPosition(int16_t(n + 1), 2);
        const Text& tx = pair.Str(0);
        const Text& ty = pair.Str(1);
        if (tx + ty == "..") break;
        if (IsOverflowing(tx) || IsOverflowing(ty) || (IsRefusedZero(tx) && IsRefusedZero(ty))) continue;
        Store(x, int16_t(n + 1), TextToNumber(tx));
        Store(y, int16_t(n + 1), TextToNumber(ty));
        ++n;
    }
    F10Text("");
    if (n == kSeriesLimit) NoticeKeyboardLimit(2);
    return n;
}

// ---- the save questions -------------------------------------------------------------

void AskSaveSeries(const Series& x, int16_t n) {
    if (n == 0) return;
    const TypedValuesGuard guard([n] { return long(n); });
    const Text name = AskSaveName([](bool) {
        return FieldInput("> Ονομα Αρχειου Αποθηκευσης:"_t, false, false, {Field::Text}).Str(0);
    });
    if (!name.empty()) SaveDataFile(name, 1, x, nullptr, n);
}

bool AskSavePairs(const Series& x, const Series& y, int16_t n) {
    const TypedValuesGuard guard([n] { return 2L * n; });
    const Text name = AskSaveName([](bool again) {
        const Text offered = again ? Text() : Text("2VAR.DAT");
        const Text typed = FieldInput("> Ονομα Αρχείου Αποθήκευσης:"_t, false, true, {Field::Text}, offered).Str(0);
        EndLine();
        return typed;
    });
    if (name.empty()) return false;
    SaveDataFile(name, 2, x, &y, n);
    return true;
}
