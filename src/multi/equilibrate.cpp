#include "multi/equilibrate.h"

#include <algorithm>
#include <cmath>

#include "console/checked.h"

namespace {

// The power of two that brings a largest magnitude m into 1 … 2; 0 for m = 0.
int ScaleExponent(double m) { return m == 0 ? 0 : -std::ilogb(m); }

double Scaled(double x, int exponent) { return Double::Fit(std::ldexp(x, exponent)); }

// Scales the rows of a (and b with them), then its columns; the exponents
// of each row and each column.
void Equilibrate(SquareTable& a, std::vector<double>& b, int16_t n, std::vector<int>& rows, std::vector<int>& columns) {
    for (int i = 1; i <= n; ++i) {
        double m = 0;
        for (int j = 1; j <= n; ++j) m = std::max(m, std::fabs(a(i, j)));
        rows[size_t(i)] = ScaleExponent(m);
        for (int j = 1; j <= n; ++j) a(i, j) = std::ldexp(a(i, j), rows[size_t(i)]);
        b[size_t(i)] = Scaled(b[size_t(i)], rows[size_t(i)]);
    }
    for (int j = 1; j <= n; ++j) {
        double m = 0;
        for (int i = 1; i <= n; ++i) m = std::max(m, std::fabs(a(i, j)));
        columns[size_t(j)] = ScaleExponent(m);
        for (int i = 1; i <= n; ++i) a(i, j) = std::ldexp(a(i, j), columns[size_t(j)]);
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
