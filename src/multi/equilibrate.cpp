#include "multi/equilibrate.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "console/checked.h"

namespace {

double Scaled(double x, int exponent) { return Double::Fit(std::ldexp(x, exponent)); }

constexpr int kNone = INT_MIN;  // the exponent of a 0

// A matrix and the powers of two its rows and columns are scaled by: the
// element (i, j) of the scaled matrix has the binary exponent
// e(i, j) + row(i) + column(j). Only the exponents are worked with, so that
// no element falls out of the doubles while the scales are sought.
struct Scales {
    Scales(const SquareTable& matrix, int16_t order) : a(matrix), n(order), rows(size_t(n) + 1), columns(size_t(n) + 1) {}
    int Exponent(int i, int j) const { return a(i, j) == 0 ? kNone : std::ilogb(a(i, j)); }
    // The largest exponent of row k (or column k) after scaling; kNone for zeros only.
    int Largest(int k, bool row) const {
        int largest = kNone;
        for (int m = 1; m <= n; ++m) {
            const int i = row ? k : m, j = row ? m : k;
            if (const int e = Exponent(i, j); e != kNone)
                largest = std::max(largest, e + rows[size_t(i)] + columns[size_t(j)]);
        }
        return largest;
    }

    const SquareTable& a;
    int16_t n;
    std::vector<int> rows, columns;
};

// Adds `change(largest exponent)` to the scale of every row (or column).
template <typename Change>
void Rescale(Scales& s, bool row, Change change) {
    for (int k = 1; k <= s.n; ++k)
        if (const int largest = s.Largest(k, row); largest != kNone) (row ? s.rows : s.columns)[size_t(k)] += change(largest);
}

// The scales of the rows (or columns) that make the mean exponent of each
// row's (column's) elements 0, given the scales of the other side; returns
// the largest change.
double CentreExponents(const Scales& s, bool row, std::vector<double>& own, const std::vector<double>& other) {
    double largest = 0;
    for (int k = 1; k <= s.n; ++k) {
        double sum = 0;
        int count = 0;
        for (int m = 1; m <= s.n; ++m) {
            const int i = row ? k : m, j = row ? m : k;
            if (const int e = s.Exponent(i, j); e != kNone) {
                sum += e + other[size_t(m)];
                ++count;
            }
        }
        if (count == 0) continue;
        const double next = -sum / count;
        largest = std::max(largest, std::fabs(next - own[size_t(k)]));
        own[size_t(k)] = next;
    }
    return largest;
}

// Balances the exponents first: scales of the rows and columns that bring
// the exponents of the elements as near to 0 as they go together (least
// squares, by centring the rows and the columns in turn: Curtis and Reid's
// scaling). A matrix that is a regular one with its rows and its columns
// multiplied by any sizes is then near that regular one, where one pass
// over the rows and then the columns can be fooled (a column of 1E+290 in
// every row would leave the rest of each row near 1E-140). Then brings the
// largest magnitude of every row, and then of every column, into 1 … 2.
void Balance(Scales& s) {
    std::vector<double> rows(size_t(s.n) + 1), columns(size_t(s.n) + 1);
    for (int pass = 0; pass < 100; ++pass) {
        const double change = CentreExponents(s, true, rows, columns);
        if (std::max(change, CentreExponents(s, false, columns, rows)) < 0.25) break;
    }
    for (int k = 1; k <= s.n; ++k) {
        s.rows[size_t(k)] = int(std::lround(rows[size_t(k)]));
        s.columns[size_t(k)] = int(std::lround(columns[size_t(k)]));
    }
    const auto bringToOne = [](int largest) { return -largest; };
    Rescale(s, true, bringToOne);
    Rescale(s, false, bringToOne);
}

// Scales the rows and columns of a (and b with the rows) by powers of two
// that balance them; the exponents of each row and each column. Each element
// is scaled once, by the sum of its row's and its column's.
void Equilibrate(SquareTable& a, std::vector<double>& b, int16_t n, std::vector<int>& rows, std::vector<int>& columns) {
    Scales s(a, n);
    Balance(s);
    rows = s.rows;
    columns = s.columns;
    for (int i = 1; i <= n; ++i) {
        b[size_t(i)] = Scaled(b[size_t(i)], rows[size_t(i)]);
        for (int j = 1; j <= n; ++j) a(i, j) = std::ldexp(a(i, j), rows[size_t(i)] + columns[size_t(j)]);
    }
}

// The largest sum of magnitudes of a column.
double OneNorm(const SquareTable& a, int16_t n) {
    double largest = 0;
    for (int j = 1; j <= n; ++j) {
        double sum = 0;
        for (int i = 1; i <= n; ++i) sum += std::fabs(a(i, j));
        largest = std::max(largest, sum);
    }
    return largest;
}

}  // namespace

double SolveEquilibrated(SquareTable& a, std::vector<double>& b, int16_t n, int16_t& singular) {
    std::vector<int> rows(size_t(n) + 1), columns(size_t(n) + 1);
    Equilibrate(a, b, n, rows, columns);
    const double norm = OneNorm(a, n);
    SolveLinearSystem(a, b, n, singular);
    if (singular != 0) return 0;
    const double condition = norm * OneNorm(a, n);
    // x = C·y and A⁻¹ = C · (R·A·C)⁻¹ · R
    for (int i = 1; i <= n; ++i) {
        b[size_t(i)] = Scaled(b[size_t(i)], columns[size_t(i)]);
        for (int j = 1; j <= n; ++j) a(i, j) = Scaled(a(i, j), columns[size_t(i)] + rows[size_t(j)]);
    }
    return condition;
}
