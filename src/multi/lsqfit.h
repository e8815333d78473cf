// Least squares with a constant term, Y = b(0) + b(1)·X1 + … + b(k)·Xk,
// through a Householder QR factorisation of the centred and scaled columns.
// The normal equations are never formed, so the fit keeps about as many
// digits as the data allow rather than half of them.
#pragma once
#include <optional>
#include <vector>

// The sums of squares about the mean of Y are given as the fractions of
// Y's squared spread that the fit explains and leaves, with the spread
// itself (the length of Y about its mean): R², F and the standard error are
// ratios of these, and forming the sums themselves would leave the double
// range for values far smaller or larger than 1 (below 1E-154 or above
// 1E+154) where every figure shown is well inside it.
struct LeastSquares {
    std::vector<double> b;  // b[0] the constant term, b[j] the coefficient of column j
    double explained = 0;   // regression sum of squares / spread²
    double residual = 0;    // residual sum of squares / spread²; 0 for a fit exact to working precision
    double spread = 0;      // √(Σ (Y - mean)²); 0 when every Y is equal, and then both fractions are 0
};

// The mean of v (at least one value), taken about its first value: values
// that are all equal give that value exactly, and centred on it, exact zeros.
double Mean(const std::vector<double>& v);

// columns[j - 1][i] is Xj of observation i, y[i] its Y, i = 0 … n - 1.
// Nothing when the columns and the constant term are linearly dependent to
// working precision (judged against the size of the values as read, since
// that is what their rounding is relative to), or when there are no more
// observations than columns.
// Overflow fails with error 6.
std::optional<LeastSquares> FitLeastSquares(const std::vector<std::vector<double>>& columns,
                                            const std::vector<double>& y);
