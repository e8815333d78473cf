// Least squares with a constant term, Y = b(0) + b(1)·X1 + … + b(k)·Xk,
// through a Householder QR factorisation of the centred and scaled columns.
// The normal equations are never formed, so the fit keeps about as many
// digits as the data allow rather than half of them.
#pragma once
#include <functional>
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
    double residual = 0;    // residual sum of squares / spread²; a true 0 only for an exact fit
    double spread = 0;      // √(Σ (Y - mean)²); 0 when every Y is equal, and then both fractions are 0
    // What the trust in the coefficients is judged from: the columns centred
    // and scaled to unit length (standardised[j][i]), the triangle R they
    // reduce to (r[j][i] = R(i, j), i ≤ j), the columns' means and lengths
    // about them, the count and the residuals in Y's units.
    std::vector<std::vector<double>> standardised;
    std::vector<std::vector<double>> r;
    std::vector<double> means, scales;
    size_t count = 0;
    std::vector<double> residuals;
};

// The mean of v (at least one value), taken about its first value: values
// that are all equal give that value exactly, and centred on it, exact zeros.
double Mean(const std::vector<double>& v);

// columns[j - 1][i] is Xj of observation i, y[i] its Y, i = 0 … n - 1.
// Nothing when the columns and the constant term are linearly dependent to
// working precision (judged against the size of the values as read, since
// that is what their rounding is relative to), or when there are no more
// observations than columns.
//
// The coefficients are refined against residuals summed in twice the
// working precision, and the fit is exact (residual 0) only when those
// residuals are at the rounding level of the data's own terms,
// |Y| + |b(0)| + Σ |b(j)·Xj| of each observation: a small residual that is
// real stays in the figures however large the values fitted.
//
// Columns that are themselves rounded (the powers of a variable) can come
// with `exact`, the residual y(i) - b(0) - Σ b(j)·Xj(i) of observation i
// worked out from what the columns were rounded from: the refinement then
// settles on the fit of the unrounded columns.
// Overflow fails with error 6.
using ExactResidual = std::function<double(const std::vector<double>& b, size_t i)>;
std::optional<LeastSquares> FitLeastSquares(const std::vector<std::vector<double>>& columns,
                                            const std::vector<double>& y, const ExactResidual& exact = {});

// How far the coefficients of shown columns can be trusted, each shown
// column a combination of the fitted ones: shown column j (j = 0 … k) is
// Σ basis[j][i] · column i over i = 0 … j, column 0 the constant 1 (the
// powers of X in those of the variable a polynomial was fitted in, say).
struct CoefficientTrust {
    // A bound on the relative error of each shown coefficient: the first-
    // order change in the fitted ones that perturbations of the data can
    // make (ε relative to each Y, `perturbation` in each fitted column),
    // carried through the change of basis with the rounding of the change
    // itself, where terms far larger than a coefficient cancel in it.
    std::vector<double> relative;
};
// The perturbation of fitted column l (1 … k) at observation i.
using ColumnPerturbation = std::function<double(size_t i, size_t l)>;
CoefficientTrust TrustOfCoefficients(const LeastSquares& fit, const std::vector<std::vector<double>>& basis,
                                     const ColumnPerturbation& perturbation);
// ε relative to each value: columns that are data of their own.
ColumnPerturbation RelativePerturbation(const std::vector<std::vector<double>>& columns);
// The basis of the fitted columns themselves: the identity of order k + 1.
std::vector<std::vector<double>> FittedBasis(size_t k);
