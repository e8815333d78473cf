#include "multi/equilibrate.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "console/checked.h"

namespace {

// x · 2^e: a product by an exact power of two rounds as std::ldexp does
// (once, to the nearest), without its call; the far exponents take ldexp.
double TimesPowerOfTwo(double x, int e) {
    constexpr int kLeast = -1022, kMost = 1023;  // the normal powers of two
    if (e < kLeast || e > kMost) return std::ldexp(x, e);
    return x * std::bit_cast<double>(uint64_t(e + 1023) << 52);
}

double Scaled(double x, int exponent) { return Double::Fit(TimesPowerOfTwo(x, exponent)); }

constexpr int kNone = INT_MIN;  // the largest exponent of a row or column of zeros

// A matrix and the powers of two its rows and columns are scaled by: the
// element (i, j) of the scaled matrix has the binary exponent
// e(i, j) + row(i) + column(j). Only the exponents are worked with, so that
// no element falls out of the doubles while the scales are sought; every
// pass reads them from the elements' bits, row by row.
struct Scales {
    Scales(const SquareTable& matrix, int16_t order) : a(matrix), n(order), rows(size_t(n) + 1), columns(size_t(n) + 1) {}
    // Calls visit(k, m, e) for every element that is not 0, with k its row
    // (or column) and m its column (row), each k's elements in the order of m.
    template <typename Visit>
    void EachElement(bool row, Visit visit) const {
        for (int i = 1; i <= n; ++i) {
            const double* elements = a.Row(i);
            for (int j = 1; j <= n; ++j)
                if (elements[j] != 0) visit(row ? i : j, row ? j : i, BinaryExponent(elements[j]));
        }
    }

    const SquareTable& a;
    int16_t n;
    std::vector<int> rows, columns;
};

// Adds `change(largest exponent after scaling)` to the scale of every row (or
// column) that is not all zeros. The largest of each depends on its own
// scale alone of its side, so they are all found first.
template <typename Change>
void Rescale(Scales& s, bool row, Change change) {
    std::vector<int> largest(size_t(s.n) + 1, kNone);
    s.EachElement(row, [&](int k, int m, int e) {
        const int i = row ? k : m, j = row ? m : k;
        largest[size_t(k)] = std::max(largest[size_t(k)], e + s.rows[size_t(i)] + s.columns[size_t(j)]);
    });
    std::vector<int>& own = row ? s.rows : s.columns;
    for (int k = 1; k <= s.n; ++k)
        if (largest[size_t(k)] != kNone) own[size_t(k)] += change(largest[size_t(k)]);
}

// The scales of the rows (or columns) that make the mean exponent of each
// row's (column's) elements 0, given the scales of the other side; returns
// the largest change. Each sum adds its elements in the order of m.
double CentreExponents(const Scales& s, bool row, std::vector<double>& own, const std::vector<double>& other) {
    std::vector<double> sums(size_t(s.n) + 1, 0.0);
    std::vector<int> counts(size_t(s.n) + 1, 0);
    s.EachElement(row, [&](int k, int m, int e) {
        sums[size_t(k)] += e + other[size_t(m)];
        ++counts[size_t(k)];
    });
    double largest = 0;
    for (int k = 1; k <= s.n; ++k) {
        if (counts[size_t(k)] == 0) continue;
        const double next = -sums[size_t(k)] / counts[size_t(k)];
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
        for (int j = 1; j <= n; ++j) a(i, j) = TimesPowerOfTwo(a(i, j), rows[size_t(i)] + columns[size_t(j)]);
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
