// One-variable statistics: the moments of a series, the frequency table of its
// distinct values and its extremes, on three screens. Every figure is
// computed in double precision; the sum is compensated and the dispersion is
// summed about the mean, so values that differ only far beyond their leading
// digits keep their spread.
#include <algorithm>

#include "console/console.h"
#include "shell/methods.h"
#include "shell/pause.h"
#include "stats/csvsheet.h"
#include "stats/dataentry.h"

namespace {

const Double kProbableErrorFactor = 0.6745;

// What the later screens need from the first.
struct Moments {
    SeriesMean mean;
    Double meanError;  // the standard error of the mean, σ / √n
};

Double Real(int n) { return double(n); }

// Two items on one line, in zones 1 and 2.
void PrintTwoZones(const Text& first, const Text& second) {
    PrintText(first, false);
    NextZone();
    PrintText(second, true);
}

// The series from the keyboard or a data file; 0 when the screen ends without data.
int16_t EnterData(Series& x) {
    MoveCursor(5, 1);
    const Text name = AskDataSource();
    if (!name.empty()) return ReadDataFile(name, 1, x);
    const int16_t n = EnterSeries(x);
    AskSaveSeries(x, n);
    return n;
}

// The sums of the deviations from the mean, in the order of entry: of their
// absolute values and of their squares.
struct Deviations {
    Double absolute;
    Double squares;
};

Deviations SumDeviations(const Series& x, int16_t n, const SeriesMean& mean) {
    Deviations d;
    for (int i = 1; i <= n; ++i) {
        const Double deviation = mean.DeviationOf(x[size_t(i)]);
        d.absolute += Abs(deviation);
        d.squares += deviation * deviation;
    }
    return d;
}

// The first screen: count, sum, mean, variance and standard deviation (the
// divisor n - 1), the mean absolute deviation, the probable error, the
// coefficient of variation σ / μ (left empty for a mean of 0) and the standard
// error of the mean.
Moments ShowMoments(const Series& x, int16_t n) {
    const Double count = Real(n);
    const Double sum = SeriesSum(x, n);
    const SeriesMean mean = MeanOf(x, n);
    ClearScreen();
    EndLine();
    EndLine();
    RuleLine(3);
    EndLine();
    PrintTwoZones("Πλ.Τιμων"_t, "Αρθροισμα Τιμων"_t);
    PrintNumber(count);
    NextZone();
    PrintNumber(sum);
    EndLine();
    EndLine();

    const Deviations d = SumDeviations(x, n, mean);
    const Double variance = d.squares / (count - Real(1));
    const Double sigma = Sqrt(variance);

    EndLine();
    PrintText("Μεσος (μ)   Διασπορα (σ²)   Τυπ.Αποκλ.(σ)  Μεση Aποκλιση"_t, true);
    RuleLine(1);
    PrintNumber(mean.Value());
    NextZone();
    PrintNumber(variance);
    NextZone();
    PrintNumber(sigma);
    NextZone();
    PrintNumber(d.absolute / count);
    EndLine();

    EndLine();
    EndLine();
    PrintTwoZones("Πιθανο Σφαλμα"_t, "     Συντελεστης Διακυμανσης"_t);
    PrintNumber(kProbableErrorFactor * sigma);
    NextZone();
    PrintText("", false);
    NextZone();
    if (mean.Value() != 0) PrintNumber(sigma / mean.Value());
    EndLine();

    const Double meanError = sigma / Sqrt(count);
    EndLine();
    PrintText("Τυπικο Σφαλμα για το ΜΕΣΟ = "_t, false);
    PrintNumber(meanError);
    EndLine();
    RuleLine(3);
    EndLine();
    return {mean, meanError};
}

// Ascending, equal values kept in their order: the result of an exchange sort
// that never exchanges equal neighbours.
void SortAscending(Series& x, int16_t n) {
    std::stable_sort(x.begin() + 1, x.begin() + 1 + n);
}

// The second screen: one row per distinct value of the sorted series, also
// kept as a CSV table with every digit (NUVRA_TABLE_DIR). Returns the sum of
// the squared values, taken value by value.
Double ShowFrequencyTable(const Series& x, int16_t n, const SeriesMean& mean) {
    ClearScreen();
    PrintText(" #    Τιμη    Συχν   Σχ.Συχν. Μεση Αποκλ      (Μεση.Αποκ)²"_t, true);
    RuleLine(3);
    CsvSheet sheet = ScreenTable({"#", "Τιμη"_t, "Συχν"_t, "Σχ.Συχν."_t, "Μεση Αποκλ"_t, "(Μεση.Αποκ)²"_t});
    const Double count = Real(n);
    Double q = 0;
    int k = 0;
    for (int j = 1; j <= n; ++j) {
        int f = 1;
        while (j + f <= n && x[size_t(j + f)] == x[size_t(j)]) ++f;
        ++k;
        const Double value = x[size_t(j)];
        const Double deviation = -mean.DeviationOf(value);
        const std::vector<double> row{double(k), value, double(f), Real(f) / count, deviation, deviation * deviation};
        PrintPicture("#### ####.## #### ####.####  ######.###     #######.#### ", row);
        AddNumbers(sheet, row);
        j += f - 1;
        q += Real(f) * value * value;
    }
    EndLine();
    KeepScreenTable(sheet);
    return q;
}

// The third screen: largest and smallest value, the root of the sum of squares
// and the mean with its standard error.
void ShowExtremes(const Series& x, int16_t n, const Moments& m, Double q) {
    ClearScreen();
    RuleLine(2);
    EndLine();
    PrintTwoZones("Μεγιστη τιμη"_t, "Ελαχιστη τιμη"_t);
    PrintNumber(x[size_t(n)]);
    NextZone();
    PrintNumber(x[1]);
    EndLine();
    EndLine();
    PrintText("(ΜΕΣΗ ΑΠΟΚΛΙΣΗ)²="_t, false);
    PrintNumber(Sqrt(q));
    PrintText("<==>  X = ", false);
    PrintNumber(m.mean.Value());
    PrintText(" ± "_t, false);
    PrintNumber(m.meanError);
    EndLine();
    RuleLine(2);
    EndLine();
    EndLine();
}

}  // namespace

void RunOneVariable() {
    Series x(1);
    TitleBox("Στατιστικη Αναλυση Μιας Μεταβλητης"_t);
    const int16_t n = EnterData(x);
    if (n == 0) return;
    const Moments moments = ShowMoments(x, n);
    SortAscending(x, n);
    WaitAnyKey();
    const Double q = ShowFrequencyTable(x, n, moments.mean);
    WaitAnyKey();
    ShowExtremes(x, n, moments, q);
    WaitAnyKey();
}
