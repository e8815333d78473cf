// Data entry shared by the method screens: the data-source question, reading
// numbers from data files, keyboard entry of series and pairs, and saving what
// was typed in the write form (one record a line, numbers joined by commas).
#pragma once
#include <cstdint>
#include <vector>

#include "console/checked.h"
#include "console/cp737.h"
#include "shell/methods.h"

// The most values a series holds: the limit of its 16-bit count.
constexpr int16_t kSeriesLimit = 32767;

// Reads the items of a text file in sequence. Items are separated by commas,
// blanks, tabs and line ends (LF or CR LF); separators before an item are
// skipped. The whole file is read when the reader is made (failing with the
// file's error number), so the channel is never left open. No more of a file
// is read than kItemFileBytes, a few times the largest file a screen can use;
// an item that goes on past that point, or is longer than kLongestItem (the
// most a number can be), is a layout error (54).
constexpr size_t kItemFileBytes = size_t(4) << 20;
constexpr size_t kLongestItem = 255;
class ItemReader {
public:
    explicit ItemReader(const Text& fileName);
    // True when only separators remain.
    bool AtEnd() const;
    // The next item as text; reading past the end fails with error 62.
    Text NextItem();
    // The next item converted by TextToNumber.
    double NextReal();

private:
    bool cut_ = false;  // the file goes on past the text (set as text_ is read)
    Text text_;
    size_t pos_ = 0;
};

// "> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):" at the print position; the typed
// file name, or the empty text for the keyboard.
Text AskDataSource();

// Reads records of k numbers (k = 1: one series; k = 2: x then y) from the
// named file into positions 1..n of the series (grown as needed, position 0
// unused) and returns n. With k = 1 the first number is read before the end is
// tested, so a file with no number fails with error 62; with k = 2 an empty
// file gives 0, and a lone x at the end fails with error 62. At most
// kSeriesLimit records are read: when the file holds more, a one-line notice
// says how many were used and stays 3 seconds or until a key (used up).
// Values beyond the double range fail with error 6.
int16_t ReadDataFile(const Text& name, int k, Series& x, Series* y = nullptr);

// Keyboard entry of a numbered series / numbered pairs (F10 types the end mark
// ".,."); return the count. Refused zero texts ask the same position again.
// At kSeriesLimit values the entry ends after a one-line notice, as if the
// next answer were empty (EnterPairs clears the F10 text on every return).
int16_t EnterSeries(Series& x);
int16_t EnterPairs(Series& x, Series& y);

// The save question after keyboard entry of one series: false (the screen
// ends) for n = 0 or an empty answer; otherwise the series is saved.
bool AskSaveSeries(const Series& x, int16_t n);
// The save question after keyboard entry of pairs (n > 0): an empty answer
// takes "2VAR.DAT", printed after the prompt; the pairs are always saved.
void AskSavePairs(const Series& x, const Series& y, int16_t n);

// Writes positions 1..n in the write form on channel 3 and closes it: one
// record a line ending in CR LF, k numbers joined by single commas.
void SaveDataFile(const Text& name, int k, const Series& x, const Series* y, int16_t n);

// The text a number has in a data file: every digit it needs to read back
// identical, in the style of NumberText without its blank.
Text DataFileNumber(double x);

// The sum of positions 1..n, compensated (Neumaier) so that it does not
// depend on the order of entry: 1E16, 1, -1E16 sum to 1.
Double SeriesSum(const Series& x, int16_t n);

// The mean of positions 1..n as high + low: high is the sum over n, low the
// mean of the deviations from high, which high cannot hold for values far
// from 0 (1000000000.1 and its neighbours). Deviations from it keep their
// digits; n = 0 divides by zero.
struct SeriesMean {
    Double high, low;
    Double Value() const { return high + low; }
    Double DeviationOf(Double x) const { return (x - high) - low; }
};
SeriesMean MeanOf(const Series& x, int16_t n);

// True when a typed answer is refused as a typing error: it converts to 0
// while its text is not exactly "0".
bool IsRefusedZero(const Text& typed);
