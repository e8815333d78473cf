// Data entry shared by the method screens: the data-source question, the
// items of data files, keyboard entry of series and pairs, and the write form.
#include "stats/dataentry.h"

#include "console/console.h"
#include "shell/pause.h"

namespace {

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Puts a value at position p (from 1), growing the series when it is shorter.
void Store(Series& s, int16_t p, double value) {
    if (s.size() <= size_t(p)) s.resize(size_t(p) + 1);
    s[size_t(p)] = value;
}

// The one-line notices at the limit of a series; k = 2 counts pairs.
void NoticeFileLimit(int k, int16_t used) {
    PrintText(k == 1 ? "Χρησιμοποιήθηκαν μόνο οι πρώτες "_t + IntText(used) + " τιμές του αρχείου"_t
                     : "Χρησιμοποιήθηκαν μόνο τα πρώτα "_t + IntText(used) + " ζεύγη του αρχείου"_t,
              true);
    // The screen is cleared soon after a file is read: the notice stays for a
    // few seconds, or until a key, which is then used up.
    PauseSeconds(3);
    FlushKeys();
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

}  // namespace

// ---- reading items --------------------------------------------------------------

ItemReader::ItemReader(const Text& fileName) : text_(ReadTextFile(fileName, kItemFileBytes, &cut_)) {
    if (cut_) text_.erase(text_.find_last_of(", \t\r\n") + 1);  // the item the cut divides is not read
    while (pos_ < text_.size() && IsSeparator(text_[pos_])) ++pos_;
}

bool ItemReader::AtEnd() const { return pos_ >= text_.size() && !cut_; }

// The reader always stands at the start of the next item or at the end, so the
// separators after an item are passed as it is read.
Text ItemReader::NextItem() {
    if (pos_ >= text_.size()) Fail(cut_ ? kBadFileMode : kInputPastEnd);
    const size_t begin = pos_;
    while (pos_ < text_.size() && !IsSeparator(text_[pos_])) ++pos_;
    if (pos_ - begin > kLongestItem) Fail(kBadFileMode);
    Text item = text_.substr(begin, pos_ - begin);
    while (pos_ < text_.size() && IsSeparator(text_[pos_])) ++pos_;
    return item;
}

double ItemReader::NextReal() { return TextToNumber(NextItem()); }

// ---- data files -------------------------------------------------------------------

Text AskDataSource() {
    return FieldInput("> Αρχείο Δεδομένων (<CR> = πληκτρολόγιο):"_t, false, false, {Field::Text}).Str(0);
}

int16_t ReadDataFile(const Text& name, int k, Series& x, Series* y) {
    ItemReader in(name);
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
    if (!in.AtEnd()) NoticeFileLimit(k, n);
    return n;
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

Double SeriesSum(const Series& x, int16_t n) {
    Double sum, lost;
    for (int i = 1; i <= n; ++i) {
        const Double v = x[size_t(i)];
        const Double t = sum + v;
        // the low digits that the addition dropped, from the smaller term
        lost += Abs(sum) >= Abs(v) ? (sum - t) + v : (v - t) + sum;
        sum = t;
    }
    return sum + lost;
}

SeriesMean MeanOf(const Series& x, int16_t n) {
    SeriesMean m;
    m.high = SeriesSum(x, n) / Double(n);
    Double deviations;
    for (int i = 1; i <= n; ++i) deviations += Double(x[size_t(i)]) - m.high;
    m.low = deviations / Double(n);
    return m;
}

// ---- keyboard entry ---------------------------------------------------------------

bool IsRefusedZero(const Text& typed) { return TextToNumber(typed) == 0 && typed != "0"; }

int16_t EnterSeries(Series& x) {
    EndLine();
    EndLine();
    PrintText(Text(52, char(223)), true);
    PrintText("Δωστε τις τιμες και μετα την τελευταια πατηστε Enter"_t, true);
    PrintText(Text(52, char(220)), true);
    EndLine();
    int16_t n = 0;
    while (n < kSeriesLimit) {
        const Text typed = AskPosition(int16_t(n + 1), 1).Str(0);
        if (typed.empty()) break;
        if (IsRefusedZero(typed)) continue;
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
    while (n < kSeriesLimit) {
        const FieldValues pair = AskPosition(int16_t(n + 1), 2);
        const Text& tx = pair.Str(0);
        const Text& ty = pair.Str(1);
        if (tx + ty == "..") break;
        if (IsRefusedZero(tx) && IsRefusedZero(ty)) continue;
        Store(x, int16_t(n + 1), TextToNumber(tx));
        Store(y, int16_t(n + 1), TextToNumber(ty));
        ++n;
    }
    F10Text("");
    if (n == kSeriesLimit) NoticeKeyboardLimit(2);
    return n;
}

// ---- the save questions -------------------------------------------------------------

bool AskSaveSeries(const Series& x, int16_t n) {
    if (n == 0) return false;
    const Text name = FieldInput("> Ονομα Αρχειου Αποθηκευσης:"_t, false, false, {Field::Text}).Str(0);
    if (name.empty()) return false;
    SaveDataFile(name, 1, x, nullptr, n);
    return true;
}

void AskSavePairs(const Series& x, const Series& y, int16_t n) {
    Text name = FieldInput("> Ονομα Αρχείου Αποθήκευσης:"_t, false, true, {Field::Text}).Str(0);
    if (name.empty()) {
        name = "2VAR.DAT";
        PrintText(name, false);
    }
    EndLine();
    SaveDataFile(name, 2, x, &y, n);
}
