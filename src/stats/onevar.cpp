// One-variable statistics: the moments of a series in its order of entry, the
// frequency table of its distinct values and its extremes, on three screens.
#include <algorithm>

#include "console/console.h"
#include "shell/methods.h"
#include "shell/pause.h"
#include "stats/dataentry.h"

namespace {

// What the later screens need from the first.
struct Moments {
    Single mean;
    Single sigma;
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
    return AskSaveSeries(x, n) ? n : 0;
}

Single SumInOrder(const Series& x, int16_t n) {
    Single s = 0;
    for (int i = 1; i <= n; ++i) s += x[size_t(i)];
    return s;
}

// The first screen: count, sum, mean, dispersion, probable error, the count
// over the mean and the standard error of the mean, all in the order of entry.
Moments ShowMoments(const Series& x, int16_t n) {
    const Single count = float(n);
    const Single sum = SumInOrder(x, n);
    const Single mean = sum / count;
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

    Single d1 = 0, d2 = 0;
    for (int i = 1; i <= n; ++i) {
        const Single deviation = Single(x[size_t(i)]) - mean;
        d1 += deviation;
        d2 += deviation * deviation;
    }
    const Single sigma = Sqrt(d2 / (count - Single(1)));

    EndLine();
    PrintText("Μεσος (μ)   Διασπορα (σ²)   Τυπ.Αποκλ.(σ)  Μεση Aποκλιση"_t, true);
    RuleLine(1);
    PrintNumber(mean);
    NextZone();
    PrintNumber(Power(sigma, Single(2)));
    NextZone();
    PrintNumber(sigma);
    NextZone();
    PrintNumber(d1);
    EndLine();

    EndLine();
    EndLine();
    PrintTwoZones("Πιθανο Σφαλμα"_t, "     Συντελεστης Διακυμανσης"_t);
    PrintNumber(Single(0.6745f) * sigma);
    NextZone();
    PrintText("", false);
    NextZone();
    PrintNumber(count / mean);
    EndLine();

    EndLine();
    PrintText("Τυπικο Σφαλμα για το ΜΕΣΟ = "_t, false);
    PrintNumber(Sqrt(sigma * (sigma / count)));
    EndLine();
    RuleLine(3);
    EndLine();
    return {mean, sigma};
}

// Ascending, equal values kept in their order: the result of an exchange sort
// that never exchanges equal neighbours.
void SortAscending(Series& x, int16_t n) {
    std::stable_sort(x.begin() + 1, x.begin() + 1 + n, [](float a, float b) { return a < b; });
}

// The second screen: one row per distinct value of the sorted series. Returns
// the sum of the squared values, taken value by value.
Single ShowFrequencyTable(const Series& x, int16_t n, Single mean) {
    ClearScreen();
    PrintText(" #    Τιμη    Συχν   Σχ.Συχν. Μεση Αποκλ      (Μεση.Αποκ)²"_t, true);
    RuleLine(3);
    const Single count = float(n);
    Single q = 0;
    int k = 0;
    for (int j = 1; j <= n; ++j) {
        int f = 1;
        while (j + f <= n && x[size_t(j + f)] == x[size_t(j)]) ++f;
        ++k;
        const Single value = x[size_t(j)];
        const Single deviation = mean - value;
        PrintPicture("#### ####.## #### ####.####  ######.###     #######.#### ",
                     {double(k), value.value(), double(f), (Single(float(f)) / count).value(),
                      deviation.value(), (deviation * deviation).value()});
        j += f - 1;
        q += Single(float(f)) * value * value;
    }
    EndLine();
    return q;
}

// The third screen: largest and smallest value, the root of the sum of squares
// and the mean with its standard error.
void ShowExtremes(const Series& x, int16_t n, Moments m, Single q) {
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
    PrintNumber(m.mean);
    PrintText(" ± "_t, false);
    PrintNumber(m.sigma / Sqrt(Single(float(n))));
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
    const Single q = ShowFrequencyTable(x, n, moments.mean);
    WaitAnyKey();
    ShowExtremes(x, n, moments, q);
    WaitAnyKey();
}
