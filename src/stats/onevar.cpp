// One-variable statistics: the moments of a series, the frequency table of its
// distinct values and its extremes, on three screens. Every figure is
// computed in double precision; the sum is compensated and the dispersion is
// summed about the mean, so values that differ only far beyond their leading
// digits keep their spread. The sums are taken over values scaled by powers
// of two, so that data near 1E+300 or 1E-300 give every figure a double
// can hold; one it cannot (the variance of values near 1E+300) is shown as
// out of range.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "kit/csvsheet.h"
#include "kit/dataentry.h"
#include "kit/pause.h"
#include "stats/screens.h"

namespace {

const Double kProbableErrorFactor = 0.6745;

// What the later screens need from the first.
struct Moments {
    SeriesMean mean;
    Figure meanError;  // the standard error of the mean, σ / √n
};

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

// The sums of the deviations from the mean, in the order of entry, of their
// absolute values and of their squares, each deviation times 2^-exponent.
struct Deviations {
    int exponent = 0;
    Double absolute;
    Double squares;
};

Deviations SumDeviations(const Series& x, int16_t n, const SeriesMean& mean) {
    Deviations d;
    d.exponent = DeviationExponent(x, n, mean);
    for (int i = 1; i <= n; ++i) {
        const Double deviation = ScaledDeviation(mean, x[size_t(i)], d.exponent);
        d.absolute += Abs(deviation);
        d.squares += deviation * deviation;
    }
    return d;
}

// σ / μ from σ = sigma · 2^e: both brought to their own powers of two first.
Figure Variation(Double sigma, int e, Double mean) {
    int k = 0;
    const double m = std::frexp(mean.value(), &k);
    return ScaledFigure(sigma / Double(m), e - k);
}

// The first screen: count, sum, mean, variance and standard deviation (the
// divisor n - 1), the mean absolute deviation, the probable error, the
// coefficient of variation σ / μ (left empty for a mean of 0) and the standard
// error of the mean.
Moments ShowMoments(const Series& x, int16_t n) {
    const Double count = Real(n);
    const ScaledSum sum = SeriesSum(x, n);
    const SeriesMean mean = MeanOf(x, n);
    ClearScreen();
    EndLine();
    EndLine();
    RuleLine(3);
    EndLine();
    PrintTwoZones("Πλ.Τιμων"_t, "Αρθροισμα Τιμων"_t);
    PrintFiguresInZones({count, ScaledFigure(sum.scaled, sum.exponent)});
    EndLine();

    // σ = sigma · 2^e, σ² = variance · 2^(2e)
    const Deviations d = SumDeviations(x, n, mean);
    const Double variance = d.squares / (count - Real(1));
    const Double sigma = Sqrt(variance);
    const int e = d.exponent;

    EndLine();
    PrintText("Μεσος (μ)   Διασπορα (σ²)   Τυπ.Αποκλ.(σ)  Μεση Aποκλιση"_t, true);
    RuleLine(1);
    PrintFiguresInZones({mean.Value(), ScaledFigure(variance, 2 * e), ScaledFigure(sigma, e),
                         ScaledFigure(d.absolute / count, e)});

    EndLine();
    EndLine();
    PrintTwoZones("Πιθανο Σφαλμα"_t, "     Συντελεστης Διακυμανσης"_t);
    PrintFigure(ScaledFigure(kProbableErrorFactor * sigma, e));
    ToZone(3);  // under its heading, which starts in zone 2 and reaches over zone 3
    if (mean.Value() != 0) PrintFigure(Variation(sigma, e, mean.Value()));
    EndLine();

    const Figure meanError = ScaledFigure(sigma / Sqrt(count), e);
    EndLine();
    PrintText("Τυπικο Σφαλμα για το ΜΕΣΟ = "_t, false);
    PrintFigure(meanError);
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

// A row of the frequency table: the number, value, count and share through
// their pictures, then the deviation from the mean and its square in theirs
// or, beyond the double range, as their words from the start of the field.
const Text kLeadPicture = "#### ####.## #### ####.####  ";
const Text kDeviationPicture = "######.###     ";
const Text kSquarePicture = "#######.#### ";

void PrintFigureField(const Text& picture, const Figure& value, bool endLine) {
    if (value.IsNumber()) return PrintPicture(picture, {value.Value()}, endLine);
    const Text word = FigureText(value);
    PrintText(word + Text(picture.size() > word.size() ? picture.size() - word.size() : 1, ' '), endLine);
}

void PrintTableRow(const std::vector<double>& lead, const Figure& deviation, const Figure& square) {
    PrintPicture(kLeadPicture, lead, false);
    PrintFigureField(kDeviationPicture, deviation, false);
    PrintFigureField(kSquarePicture, square, true);
}

// The second screen: one row per distinct value of the sorted series, also
// kept as a CSV table with every digit (NUVRA_TABLE_DIR). Returns the root of
// the sum of the squared values, taken value by value in scaled units.
Figure ShowFrequencyTable(const Series& x, int16_t n, const SeriesMean& mean) {
    ClearScreen();
    PrintText(" #    Τιμη    Συχν   Σχ.Συχν. Μεση Αποκλ      (Μεση.Αποκ)²"_t, true);
    RuleLine(3);
    CsvSheet sheet = ScreenTable({"#", "Τιμη"_t, "Συχν"_t, "Σχ.Συχν."_t, "Μεση Αποκλ"_t, "(Μεση.Αποκ)²"_t});
    const Double count = Real(n);
    const int e = mean.exponent;
    Double q = 0;
    int k = 0;
    for (int j = 1; j <= n; ++j) {
        int f = 1;
        while (j + f <= n && x[size_t(j + f)] == x[size_t(j)]) ++f;
        ++k;
        const Double value = x[size_t(j)];
        const Double scaled = -mean.ScaledDeviationOf(value);
        const std::vector<double> lead{double(k), value, double(f), Real(f) / count};
        const Figure deviation = ScaledFigure(scaled.value(), e);
        const Figure square = ScaledFigure(scaled * scaled, 2 * e);
        PrintTableRow(lead, deviation, square);
        std::vector<Figure> cells(lead.begin(), lead.end());
        cells.push_back(deviation);
        cells.push_back(square);
        AddFigures(sheet, cells);
        j += f - 1;
        const Double v = std::ldexp(value.value(), -e);
        q += Real(f) * v * v;
    }
    EndLine();
    KeepScreenTable(sheet);
    return ScaledFigure(Sqrt(q), e);
}

// The third screen: largest and smallest value, the root of the sum of squares
// and the mean with its standard error.
void ShowExtremes(const Series& x, int16_t n, const Moments& m, const Figure& rootOfSquares) {
    ClearScreen();
    RuleLine(2);
    EndLine();
    PrintTwoZones("Μεγιστη τιμη"_t, "Ελαχιστη τιμη"_t);
    PrintInZones({x[size_t(n)], x[1]});
    EndLine();
    PrintText("(ΜΕΣΗ ΑΠΟΚΛΙΣΗ)²="_t, false);
    PrintFigure(rootOfSquares);
    PrintText("<==>  X = ", false);
    PrintNumber(m.mean.Value());
    PrintText(" ± "_t, false);
    PrintFigure(m.meanError);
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
    const Figure rootOfSquares = ShowFrequencyTable(x, n, moments.mean);
    WaitAnyKey();
    ShowExtremes(x, n, moments, rootOfSquares);
    WaitAnyKey();
}
