// Data entry shared by the method screens: the data-source question, reading
// numbers from data files, keyboard entry of series and pairs, and saving what
// was typed in the write form (one record a line, numbers joined by commas).
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "console/checked.h"
#include "console/cp737.h"
#include "kit/datatext.h"
#include "kit/series.h"

// The most values a series holds: the limit of its 16-bit count.
constexpr int16_t kSeriesLimit = 32767;

// Reads the items of a data, system, model or network file in sequence: the
// fields of its lines, parted by the file's separator (comma, semicolon or
// tab), blanks and line ends (LF, CR LF or CR). The whole file is read when
// the reader is made (failing with the file's error number), so the channel
// is never left open. An empty field with another after it on its line, and
// an item that is not a number where a number is read, are refused by their
// line (a message, a key, then error 54); a first line with no number at all
// is a header, passed over by the first number read.
// A file longer than kItemFileBytes is read up to that point: an item past
// it fails with error 54, as does an item longer than kLongestItem.
// A number of a file and the text it was written as.
struct WrittenNumber {
    double value = 0;
    Text text;
};

class ItemReader {
public:
    explicit ItemReader(const Text& fileName);
    // With `skipMissing`, the missing words of IsMissingField ("NA", "." …)
    // outside the header are passed over and counted, as a series reads them.
    explicit ItemReader(DataText data, bool skipMissing = false);
    // True when no item remains.
    bool AtEnd() const;
    // The next item as text; reading past the end fails with error 62.
    Text NextItem();
    // The next item as a number: the whole item, in the file's form.
    double NextReal();
    // The same, with the text it was written as (a decimal comma as a
    // point): for the screens that take every written digit.
    WrittenNumber NextWritten();
    // The same when the next item is a number that NextWritten reads without
    // a word; otherwise nothing is taken, for NextWritten to say what is wrong.
    std::optional<WrittenNumber> NextWrittenIfNumber();
    // NextReal when the next item is a number and no word; otherwise nothing
    // is taken, for NextReal to say what is wrong.
    std::optional<double> NextRealIfNumber();
    // Reads the items ahead that are plain integers (at most 15 digits and
    // nothing else) straight from the file's text into `out`, up to `count`
    // of them, stopping before any other item or stop; returns how many. Each
    // reads as NextWritten reads it, and none needs its text (NeedsItsText).
    size_t NextPlainIntegers(double* out, size_t count);
    // Refuses the file by the line of the first item left, if any: for files
    // that hold one model, network or system and nothing after it.
    void ExpectEnd();
    // How many missing words were passed over so far.
    long Skipped() const { return skipped_; }

private:
    // Where the reader stands: at an item, at an empty field with a filled
    // one after it on its line, or at the end.
    enum class Stop { kItem, kEmptyField, kEnd };
    // From the cursor on, to the next stop.
    void Seek();
    void EnterRow(size_t row);
    // The item at the cursor, and the cursor past it to the next stop.
    FileItem Take();
    // The next item and its number, the item a view into the file's table;
    // the item is refused where it is no number.
    std::pair<std::string_view, double> NextNumberItem();
    // The same when the next item is a number and no word; otherwise nothing
    // is taken.
    std::optional<std::pair<std::string_view, double>> NextItemIfNumber();
    // A number read from `item` with the text it was written as.
    WrittenNumber WrittenAs(std::string_view item, double value) const;

    DataText data_;
    size_t row_ = 0, field_ = 0;  // the field the cursor is in
    size_t pos_ = 0, end_ = 0;    // the item at the cursor: [pos_, end_) of the field
    size_t used_ = 0;             // UsedFields of the row
    Stop stop_ = Stop::kEnd;
    bool skipMissing_ = false;
    long skipped_ = 0;
};

// "> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):" at the print position; the typed
// file name, or the empty text for the keyboard.
Text AskDataSource();

// Reads records of k numbers (k = 1: one series; k = 2: x then y) from the
// named file into positions 1..n of the series (grown as needed, position 0
// unused) and returns n.
//
// A file in the program's own form (numbers parted by commas, blanks and line
// ends) is read item by item: with k = 1 the first number is read before the
// end is tested, so a file with no number fails with error 62; with k = 2 an
// empty file gives 0, and a lone x at the end fails with error 62.
//
// A table (IsTable) is read in a spreadsheet's grammar of numbers. With two
// or more columns, and at least k, it is read row by row: when it has more
// columns than k, the user is asked which column holds the values (k = 1) or
// X and Y (k = 2). A row whose chosen field is missing (IsMissingField:
// empty, NA, #N/A ...) is passed over, and a
// one-line notice says how many were (3 seconds or a key, used up); with
// k = 1 a table without a value fails with error 62. A table of one column
// is read item by item, its header passed over.
//
// At most kSeriesLimit records are read: when the file holds more, a one-line
// notice says how many were used. A value that is not a number, or one
// beyond the range of a double either way (1e999, 1e-400), is refused by its
// line.
// With `names`, the header words of the columns read (k of them, empty
// where the column has none) are put there for a table with a header.
int16_t ReadDataFile(const Text& name, int k, Series& x, Series* y = nullptr, std::vector<Text>* names = nullptr);

// The most explanatory variables a multiple regression takes.
constexpr int16_t kMostVariables = 99;

// The items of an observation file for the multiple regression (the count of
// observations, the count of variables, then each observation's X1 … Xn and
// its Y) and the header words of X1 … Xn (none for the program's own form,
// empty for a column without one).
struct ObservationItems {
    ItemReader items;
    std::vector<Text> names;
};

// A file in the program's own form gives its items as they are. A table of
// two or more columns is read row by row, after asking which column holds
// the dependent variable Y and which the X's, each answer a list of column
// numbers, ranges and header words ("2-5,7"); only columns of numbers (and
// missing values) may be chosen, and an empty answer for the X's takes every
// other one but a first column of R's row names (under an empty header word,
// holding text or 1 … n). Columns not chosen may hold anything; a row with a
// missing value in a chosen column is passed over with a notice, and at most
// kSeriesLimit rows are taken.
ObservationItems ReadObservationItems(const Text& name);

// Keyboard entry of a numbered series / numbered pairs (F10 types the end mark
// ".,."); return the count. Refused zero texts ask the same position again.
// At kSeriesLimit values the entry ends after a one-line notice, as if the
// next answer were empty (EnterPairs clears the F10 text on every return).
int16_t EnterSeries(Series& x);
int16_t EnterPairs(Series& x, Series& y);

// The save question after keyboard entry of one series (none for n = 0): an
// empty answer saves nothing. A name that exists is replaced only on a yes
// (AskSaveName); the series stays for the statistics either way.
void AskSaveSeries(const Series& x, int16_t n);
// The save question after keyboard entry of pairs (n > 0), "2VAR.DAT"
// offered as the answer; an empty answer saves nothing. A name that exists
// is replaced only on a yes; after a no, the name is asked with nothing offered.
// True when the pairs were saved.
bool AskSavePairs(const Series& x, const Series& y, int16_t n);

// Writes positions 1..n in the write form on channel 3 and closes it: one
// record a line ending in CR LF, k numbers joined by single commas.
void SaveDataFile(const Text& name, int k, const Series& x, const Series* y, int16_t n);

// The text a number has in a data file: every digit it needs to read back
// identical, in the style of NumberText without its blank.
Text DataFileNumber(double x);

// The sum of positions 1..n as scaled · 2^exponent: compensated (Neumaier),
// so that it does not depend on the order of entry (1E16, 1, -1E16 sum to
// 1), and taken over the values divided by the power of two just above the
// largest magnitude, so that it never leaves the range on the way (two
// values of 1.5E+308 sum to 3E+308, which a double cannot hold).
struct ScaledSum {
    Double scaled;
    int exponent = 0;
};
ScaledSum SeriesSum(const Series& x, int16_t n);

// The mean of positions 1..n as (high + low) · 2^exponent, the values
// scaled as for their sum: high is the scaled sum over n, low the mean of the
// deviations from high, which high cannot hold for values far from 0
// (1000000000.1 and its neighbours). Deviations from it keep their digits;
// n = 0 divides by zero.
struct SeriesMean {
    Double high, low;
    int exponent = 0;
    Double Value() const { return std::ldexp((high + low).value(), exponent); }
    // x - mean, in the scaled units: within ±2.
    Double ScaledDeviationOf(Double x) const { return (Double(std::ldexp(x.value(), -exponent)) - high) - low; }
};
SeriesMean MeanOf(const Series& x, int16_t n);

// The exponent e of the power of two just above the largest deviation from
// the mean among positions 1..n (0 when there is none): the deviations times
// 2^-e lie within ±1, so that their squares and products neither leave the
// range nor vanish below it, for values near 1E+300 and 1E-300 alike.
int DeviationExponent(const Series& x, int16_t n, const SeriesMean& mean);
// A deviation times 2^-e, exactly (a power of two).
Double ScaledDeviation(const SeriesMean& mean, Double x, int e);

// True when a typed answer is refused as a typing error: it converts to 0
// while its text is not exactly "0".
bool IsRefusedZero(const Text& typed);
