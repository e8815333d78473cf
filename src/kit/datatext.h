// The text of a data file as the readers see it: split into rows of fields
// (a spreadsheet's delimited form or the program's own numbers parted by
// commas, blanks and line ends), its header line, whether it is a table of
// columns, the items of its rows in sequence, and the messages that refuse a
// bad item or an empty field by its line.
#pragma once
#include <optional>
#include <string_view>

#include "console/cp737.h"
#include "files/csv.h"
#include "files/wait.h"

// No more of a data file is read than kItemFileBytes, a few times the largest
// file a screen can use; an item longer than kLongestItem (the most a number
// can be) is a layout error (54).
constexpr size_t kItemFileBytes = size_t(4) << 20;
constexpr size_t kLongestItem = 255;
// Model, network and system files are read up to this size: a model or a
// system may have thousands of variables, far more items than a data file.
constexpr size_t kModelFileBytes = size_t(1) << 30;

// How the numbers of a file are written.
struct NumberForm {
    // A spreadsheet's file: the strict grammar of CsvNumber (no type marks,
    // no "&H", no "D" exponent). Otherwise the console's, as TextToNumber reads.
    bool spreadsheet = false;
    bool decimalComma = false;
};

struct DataText {
    Text fileName;
    CsvTable csv;  // the fields in code page 737
    bool byteOrderMark = false;
    // True when the file goes on past kItemFileBytes: the text ends at the
    // last line end before the limit (at the last separator when there is
    // none), so that no row or item the limit divides is read.
    bool cut = false;
    // The row of the header, -1 when there is none: the first row that holds
    // anything, when none of its items is a number and not all of its fields
    // are missing values.
    int headerRow = -1;
    NumberForm form;
};

// The text of a file in code page 737, as ReadTextFile gives it (failing
// with the file's error number; the character set recognised, a UTF-8
// byte-order mark taken off). With `cut`, a file
// longer than `limit` is cut as DataText::cut says and *cut is set; without,
// it is a layout error (54).
Text DataFileText(const Text& fileName, bool* byteOrderMark = nullptr, bool* cut = nullptr,
                  size_t limit = kItemFileBytes);
// Reads and splits a file, `limit` bytes of it at most; a file that is a
// spreadsheet's by its layout (a byte-order mark, quotes, semicolons or
// tabs) takes its numbers as UseSpreadsheetNumbers says; `progress` as ParseCsv
// has it.
DataText LoadDataText(const Text& fileName, size_t limit = kItemFileBytes, const CsvProgress& progress = {});
// A model or system file (kModelFileBytes at most), its split shown on the
// first half of the strip of `reading`; the reader's rows take the second.
DataText LoadModelText(const Text& fileName, KeyboardWait& reading);
// Reads the file's numbers in a spreadsheet's grammar from now on. When they
// read with either decimal mark and nothing in the file tells which
// (CsvTable::ambiguousItem), the user is asked whether the mark of an
// example item parts thousands or decimals: once for the file (unchanged)
// in a run, the answer kept for the next reading.
void UseSpreadsheetNumbers(DataText& data);

// The number a whole item or field holds in the file's form (blanks around
// it allowed, none inside); nothing for any other text, an empty one included.
std::optional<double> FieldNumber(const NumberForm& form, std::string_view field);
// The same for a text known to be one item (no blanks, tabs or line ends).
std::optional<double> ItemNumber(const NumberForm& form, std::string_view item);

bool IsBlankField(std::string_view field);
// A missing value: a blank field, or one that holds only NA, #N/A, N/A or
// NaN (in any case), "." or "-", as R and spreadsheets write it.
bool IsMissingField(std::string_view field);

// The rows that hold data are every row but the header and those whose
// fields are all blank.
bool IsDataRow(const DataText& data, size_t row);
size_t DataRowCount(const DataText& data);

// True when the file is a table of columns rather than numbers in sequence:
// it has a header, a byte-order mark, a quoted field, semicolons or tabs
// between its fields or a missing value beside a filled one; or it has two
// or more lines and all of them hold the same number m > k (m >= 2) of fields.
// k is the size of the records the screen reads.
bool IsTable(const DataText& data, int k);

// The columns of a table: the widest row (the header's included), without
// the empty fields at the ends of rows that spreadsheets pad them with.
int TableColumns(const DataText& data);
// The name of column c (from 0): its header word, or empty without one.
Text ColumnName(const DataText& data, int c);

// Blanks, tabs and line ends, which part the items inside a field.
inline bool IsItemSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The fields of a row up to its last filled one: those after it are the
// padding spreadsheets write.
size_t UsedFields(const CsvTable::Row& row);

// One item of a file and the line it stands on, for the messages; the text
// is a view into the file's table.
struct FileItem {
    std::string_view text;
    int line = 0;
};

// Shows a refusal of a file on the next free line, waits for a key so that
// it can be read, then fails as a file whose layout is wrong.
[[noreturn]] void RefuseDataFile(const Text& message);
// True for an item or field that would be a number in the file's form but
// for its size: beyond the range of a double (1e999), or so small that it
// would be 0 (1e-400).
bool IsOutOfRangeNumber(const NumberForm& form, std::string_view field);

// "Γραμμή 3: το «abc» δεν είναι αριθμός" and "Γραμμή 3: κενό πεδίο".
Text NotANumberMessage(const FileItem& item);
// "Γραμμή 3: ο αριθμός «1e-400» είναι εκτός ορίων".
Text OutOfRangeMessage(const FileItem& item);
// The message of the two above that fits an item that is no number.
Text UnreadableItemMessage(const NumberForm& form, const FileItem& item);
// "Γραμμή 9: το «5» περισσεύει μετά το τέλος": an item after a whole model.
Text ItemsLeftMessage(const FileItem& item);
Text EmptyFieldMessage(int line);
