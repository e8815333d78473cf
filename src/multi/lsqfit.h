// Least squares with a constant term, Y = b(0) + b(1)·X1 + … + b(k)·Xk,
// through a Householder QR factorisation of the centred and scaled columns.
// The normal equations are never formed, so the fit keeps about as many
// digits as the data allow rather than half of them.
#pragma once
#include <optional>
#include <vector>

struct LeastSquares {
    std::vector<double> b;  // b[0] the constant term, b[j] the coefficient of column j
    double ssr = 0;         // regression sum of squares, about the mean of Y
    double sse = 0;         // residual sum of squares; 0 for a fit exact to working precision
};

// The mean of v (at least one value), taken about its first value: values
// that are all equal give that value exactly, and centred on it, exact zeros.
double Mean(const std::vector<double>& v);

// columns[j - 1][i] is Xj of observation i, y[i] its Y, i = 0 … n - 1.
// Nothing when the columns and the constant term are linearly dependent to
// working precision, or when there are no more observations than columns.
// Overflow fails with error 6.
std::optional<LeastSquares> FitLeastSquares(const std::vector<std::vector<double>>& columns,
                                            const std::vector<double>& y);
