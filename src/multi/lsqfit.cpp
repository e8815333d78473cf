// The fit: every column (and Y) is centred on its mean and divided by its
// length, the columns are reduced to an upper triangle R by Householder
// reflections that are applied to Y as well, and R·c = Qᵀy is solved by back
// substitution. Qᵀy splits Y's squared length into the part the columns
// explain (its first k entries) and the residual (the rest), so both sums of
// squares are sums of squares, never a difference of large sums.
//
// A column is dependent on the earlier ones when what is left of it after
// they are taken out is at most RoundingLevel of its length as read, about 0
// rather than about its mean: the rounding of its values is relative to
// them, so X2 = X1 + 1000000 leaves a difference of some 1E-10 that is no
// information.
//
// The residual that Qᵀy leaves is only as good as ε times Y's length: for a
// close fit to large values (a polynomial of order 10 through values near
// 1E+13 with a residual of some 0.5) that is all its digits. So the residual
// of the coefficients is worked out again in double-double arithmetic
// (error-free sums and products), and the same factorisation solves for the
// correction it calls for; two such steps leave coefficients and residuals
// good to working precision, and the residual is then compared with the
// rounding level of each observation's own terms.
#include "multi/lsqfit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "console/checked.h"
#include "multi/doubledouble.h"

namespace {

using Values = std::vector<Double>;

constexpr int kRefinements = 2;

double RoundingLevel(size_t n, size_t k) { return 8.0 * double(n + k) * DBL_EPSILON; }

// Residuals at most ε times the length of the observations' terms are what
// the rounding of the data and of the coefficients leaves: exact fits of up
// to 250 observations and order 18 leave some 0.15 of it, while a residual of
// .1 to .9 on a polynomial of order 10 through values near 1E+13 is 7 times it.
constexpr double kExactLevel = DBL_EPSILON;

Double LargestMagnitude(const Values& v, size_t from = 0) {
    Double m = 0;
    for (size_t i = from; i < v.size(); ++i) m = std::max(m.value(), std::fabs(v[i].value()));
    return m;
}

// Euclidean length of v[from …], scaled first so that no square overflows.
Double Length(const Values& v, size_t from = 0) {
    const Double largest = LargestMagnitude(v, from);
    if (largest == 0) return 0;
    Double sum = 0;
    for (size_t i = from; i < v.size(); ++i) {
        const Double t = v[i] / largest;
        sum += t * t;
    }
    return largest * Sqrt(sum);
}

// A column centred on `mean` and divided by its length; `scale` receives
// the length, 0 for a column whose values are all equal.
Values Standardise(const Values& v, Double mean, Double& scale) {
    Values c(v.size());
    for (size_t i = 0; i < v.size(); ++i) c[i] = v[i] - mean;
    scale = Length(c);
    if (scale != 0)
        for (Double& t : c) t = t / scale;
    return c;
}

Double Dot(const Values& u, const Values& w, size_t from) {
    Double sum = 0;
    for (size_t i = from; i < u.size(); ++i) sum += u[i] * w[i];
    return sum;
}

// The Householder reduction of unit columns to R: column j holds R(0 … j, j)
// in its first j + 1 entries and the tail of reflection j below them; the
// reflection's first entry and uᵀu / 2 are kept beside, so that Qᵀ can be
// applied again to any vector.
class Factorisation {
public:
    explicit Factorisation(std::vector<Values> columns) : w_(std::move(columns)), heads_(w_.size()), halves_(w_.size()) {}

    // False when what is left of a column after the earlier ones is at most its level.
    bool Triangularise(const Values& levels) {
        for (size_t j = 0; j < w_.size(); ++j) {
            Values& v = w_[j];
            const Double sigma = Length(v, j);
            if (sigma <= levels[j]) return false;
            const Double alpha = v[j] < 0 ? sigma : -sigma;
            // u = v[j …] - alpha·e1, and uᵀu / 2 = sigma·(sigma + |v[j]|)
            halves_[j] = sigma * (sigma + Abs(v[j]));
            heads_[j] = v[j] - alpha;
            v[j] = heads_[j];
            for (size_t jj = j + 1; jj < w_.size(); ++jj) Reflect(j, w_[jj]);
            v[j] = alpha;
        }
        return true;
    }

    // target = Qᵀ target.
    void ApplyQt(Values& target) {
        for (size_t j = 0; j < w_.size(); ++j) {
            const Double diagonal = w_[j][j];
            w_[j][j] = heads_[j];
            Reflect(j, target);
            w_[j][j] = diagonal;
        }
    }

    // Solves R·c = qty[0 … k - 1].
    Values BackSubstitute(const Values& qty) const {
        const size_t k = w_.size();
        Values c(k);
        for (size_t j = k; j-- > 0;) {
            Double sum = qty[j];
            for (size_t jj = j + 1; jj < k; ++jj) sum -= w_[jj][j] * c[jj];
            c[j] = sum / w_[j][j];
        }
        return c;
    }

    size_t Size() const { return w_.size(); }

    // R as columns of their first j + 1 entries.
    std::vector<std::vector<double>> Triangle() const {
        std::vector<std::vector<double>> r(w_.size());
        for (size_t j = 0; j < w_.size(); ++j) r[j].assign(w_[j].begin(), w_[j].begin() + long(j + 1));
        return r;
    }

private:
    void Reflect(size_t j, Values& target) const {
        const Values& v = w_[j];
        const Double s = Dot(v, target, j) / halves_[j];
        for (size_t i = j; i < target.size(); ++i) target[i] = target[i] - s * v[i];
    }

    std::vector<Values> w_;
    Values heads_, halves_;
};

Double SumOfSquares(const Values& v, size_t from, size_t to) {
    Double sum = 0;
    for (size_t i = from; i < to; ++i) sum += v[i] * v[i];
    return sum;
}

// The observations and the coefficients in the data's own units.
struct Problem {
    const std::vector<std::vector<double>>& columns;
    const std::vector<double>& y;
    const ExactResidual& exact;

    // y(i) - b(0) - Σ b(j)·Xj(i), in double-double, or as the caller works it out.
    Double Residual(const std::vector<double>& b, size_t i) const {
        if (exact) return Double::Fit(exact(b, i));
        DoubleDouble sum = TwoSum(y[i], -b[0]);
        for (size_t j = 0; j < columns.size(); ++j) sum = sum - DoubleDouble(b[j + 1]) * DoubleDouble(columns[j][i]);
        return Double::Fit(sum.Value());
    }
    Values Residuals(const std::vector<double>& b) const {
        Values r(y.size());
        for (size_t i = 0; i < y.size(); ++i) r[i] = Residual(b, i);
        return r;
    }
    // |y(i)| + |b(0)| + Σ |b(j)·Xj(i)|: what the residual's rounding is relative to.
    Values TermSizes(const std::vector<double>& b) const {
        Values s(y.size());
        for (size_t i = 0; i < y.size(); ++i) {
            Double t = std::fabs(y[i]) + std::fabs(b[0]);
            for (size_t j = 0; j < columns.size(); ++j) t += Abs(Double(b[j + 1]) * Double(columns[j][i]));
            s[i] = t;
        }
        return s;
    }
};

Values AsValues(const std::vector<double>& v) { return Values(v.begin(), v.end()); }

}  // namespace

double Mean(const std::vector<double>& v) {
    const Double first = v[0];
    Double sum = 0;
    for (double x : v) sum += Double(x) - first;
    return first + sum / Double(double(v.size()));
}

namespace {

// The coefficients in the data's units of the standardised fit c of
// (Y - yMean) / yScale, and the correction of them when c is fitted to a
// residual: the constant term is `mean` less the other terms at the means.
void AddCoefficients(std::vector<double>& b, const Values& c, Double mean, Double yScale, const LeastSquares& ls) {
    Double constant = mean;
    for (size_t j = 0; j < c.size(); ++j) {
        const Double bj = c[j] * yScale / Double(ls.scales[j]);
        b[j + 1] = Double(b[j + 1]) + bj;
        constant -= bj * Double(ls.means[j]);
    }
    b[0] = Double(b[0]) + constant;
}

// One step of refinement: the residuals' own least-squares fit, added.
void Refine(Factorisation& qr, const Problem& problem, LeastSquares& ls) {
    const Values r = problem.Residuals(ls.b);
    const std::vector<double> plain(r.begin(), r.end());
    const Double mean = Mean(plain);
    Double length = 0;
    Values t = Standardise(r, mean, length);
    if (length == 0) {
        ls.b[0] = Double(ls.b[0]) + mean;
        return;
    }
    qr.ApplyQt(t);
    AddCoefficients(ls.b, qr.BackSubstitute(t), mean, length, ls);
}

// The length of the least-squares residual: that of the coefficients b, less
// the part of it that the columns still explain. Rounding b to doubles
// leaves a residual that far exceeds the true one's last digits (ε times the
// values fitted); its part outside the columns does not.
Double ResidualLength(Factorisation& qr, const Problem& problem, const std::vector<double>& b) {
    const Values r = problem.Residuals(b);
    Double length = 0;
    Values t = Standardise(r, Mean(std::vector<double>(r.begin(), r.end())), length);
    if (length == 0) return 0;
    qr.ApplyQt(t);
    return length * Sqrt(SumOfSquares(t, qr.Size(), t.size()));
}

}  // namespace

std::optional<LeastSquares> FitLeastSquares(const std::vector<std::vector<double>>& columns,
                                            const std::vector<double>& y, const ExactResidual& exact) {
    const size_t n = y.size(), k = columns.size();
    if (n <= k) return std::nullopt;
    const double level = RoundingLevel(n, k);
    LeastSquares ls;
    ls.count = n;
    ls.means.resize(k);
    ls.scales.resize(k);
    std::vector<Values> w(k);
    Values levels(k);
    for (size_t j = 0; j < k; ++j) {
        ls.means[j] = Mean(columns[j]);
        Double scale = 0;
        const Values column = AsValues(columns[j]);
        w[j] = Standardise(column, ls.means[j], scale);
        if (scale == 0) return std::nullopt;
        ls.scales[j] = scale;
        levels[j] = Double(level) * (Length(column) / scale);
    }
    ls.standardised.assign(k, {});
    for (size_t j = 0; j < k; ++j) ls.standardised[j].assign(w[j].begin(), w[j].end());
    const Double yMean = Mean(y);
    Double yScale = 0;
    Values qty = Standardise(AsValues(y), yMean, yScale);
    Factorisation qr(std::move(w));
    if (!qr.Triangularise(levels)) return std::nullopt;
    qr.ApplyQt(qty);
    ls.b.assign(k + 1, 0);
    ls.residuals.assign(n, 0);
    ls.r = qr.Triangle();
    ls.spread = yScale;
    if (yScale == 0) {
        ls.b[0] = yMean;
        return ls;
    }
    AddCoefficients(ls.b, qr.BackSubstitute(qty), yMean, yScale, ls);
    const Problem problem{columns, y, exact};
    for (int step = 0; step < kRefinements; ++step) Refine(qr, problem, ls);

    ls.explained = SumOfSquares(qty, 0, k);
    const Double residual = ResidualLength(qr, problem, ls.b) / yScale;
    if (residual <= Double(kExactLevel) * Length(problem.TermSizes(ls.b)) / yScale) return ls;
    ls.residual = residual * residual;
    const Values r = problem.Residuals(ls.b);
    ls.residuals.assign(r.begin(), r.end());
    return ls;
}

std::vector<std::vector<double>> FittedBasis(size_t k) {
    std::vector<std::vector<double>> basis(k + 1);
    for (size_t j = 0; j <= k; ++j) {
        basis[j].assign(j + 1, 0);
        basis[j][j] = 1;
    }
    return basis;
}

namespace {

using Matrix = std::vector<std::vector<double>>;  // columns

// The fitted columns (0 the constant) in the columns of the factorisation,
// the constant 1/√n then the standardised ones: the constant is √n times the
// first, column i its mean times that plus its length times its own.
Matrix FittedColumns(const LeastSquares& fit) {
    const size_t k = fit.r.size();
    const double root = std::sqrt(double(fit.count));
    Matrix m(k + 1, std::vector<double>(k + 1, 0));
    m[0][0] = root;
    for (size_t i = 1; i <= k; ++i) {
        m[i][0] = root * fit.means[i - 1];
        m[i][i] = fit.scales[i - 1];
    }
    return m;
}

// m·v for a square matrix held as columns.
std::vector<double> Times(const Matrix& m, const std::vector<double>& v) {
    std::vector<double> product(m.size(), 0);
    for (size_t j = 0; j < m.size(); ++j)
        for (size_t row = 0; row < m[j].size(); ++row) product[row] += m[j][row] * v[j];
    return product;
}

Matrix Product(const Matrix& a, const Matrix& b) {
    Matrix p;
    for (const auto& column : b) p.push_back(Times(a, column));
    return p;
}

Matrix Transposed(const Matrix& m) {
    Matrix t(m.size(), std::vector<double>(m.size(), 0));
    for (size_t c = 0; c < m.size(); ++c)
        for (size_t row = 0; row < m[c].size(); ++row) t[row][c] = m[c][row];
    return t;
}

// R of the factorisation with the constant's 1 before it, as columns of k + 1.
Matrix FullTriangle(const LeastSquares& fit) {
    const size_t k = fit.r.size();
    Matrix r(k + 1, std::vector<double>(k + 1, 0));
    r[0][0] = 1;
    for (size_t j = 0; j < k; ++j)
        for (size_t row = 0; row <= j; ++row) r[j + 1][row + 1] = fit.r[j][row];
    return r;
}

Matrix UpperInverse(const Matrix& m) {
    const size_t k = m.size();
    Matrix inverse(k, std::vector<double>(k, 0));
    for (size_t c = 0; c < k; ++c) {
        std::vector<double>& x = inverse[c];
        for (size_t row = c + 1; row-- > 0;) {
            double sum = row == c ? 1 : 0;
            for (size_t j = row + 1; j <= c; ++j) sum -= m[j][row] * x[j];
            x[row] = sum / m[row][row];
        }
    }
    return inverse;
}

// The bound on |δb| of the fitted coefficients b, to first order in
// perturbations ΔX(i, l) of the fitted columns and ε·|Y(i)| of Y, with
// S = W·M (W the constant 1/√n and the standardised columns, M the fitted
// columns in them): |S⁺|·(ε·|Y| + ΔX·|b|) + |(SᵀS)⁻¹|·ΔXᵀ·|r|, where
// S⁺ = M⁻¹·(RᵀR)⁻¹·Wᵀ and (SᵀS)⁻¹ = M⁻¹·(RᵀR)⁻¹·M⁻ᵀ.
std::vector<double> FittedErrors(const LeastSquares& fit, const ColumnPerturbation& perturbation) {
    const size_t k = fit.r.size(), n = fit.count;
    const Matrix m = FittedColumns(fit);
    const Matrix mInverse = UpperInverse(m), rInverse = UpperInverse(FullTriangle(fit));
    Matrix normal(k + 1, std::vector<double>(k + 1, 0));  // (RᵀR)⁻¹ = R⁻¹·R⁻ᵀ
    for (size_t i = 0; i <= k; ++i)
        for (size_t j = 0; j <= k; ++j)
            for (size_t l = std::max(i, j); l <= k; ++l) normal[j][i] += rInverse[l][i] * rInverse[l][j];
    const Matrix g = Product(mInverse, normal);
    const Matrix gram = Product(g, Transposed(mInverse));

    const double root = 1 / std::sqrt(double(n));
    const auto w = [&](size_t i, size_t l) { return l == 0 ? root : fit.standardised[l - 1][i]; };
    std::vector<double> errors(k + 1, 0), residualTerm(k + 1, 0);  // ΔXᵀ·|r| by column
    for (size_t i = 0; i < n; ++i) {
        double fitted = 0, shift = 0;  // Y(i) less its residual; ΔX·|b| of the row
        std::vector<double> pseudo(k + 1, 0);  // column i of S⁺
        for (size_t c = 0; c <= k; ++c) {
            double s = 0;
            for (size_t l = 0; l <= k; ++l) {
                s += w(i, l) * m[c][l];
                pseudo[c] += g[l][c] * w(i, l);
            }
            fitted += s * fit.b[c];
            if (c > 0) {
                const double dx = perturbation(i, c);
                shift += dx * std::fabs(fit.b[c]);
                residualTerm[c] += dx * std::fabs(fit.residuals[i]);
            }
        }
        const double size = DBL_EPSILON * (std::fabs(fitted) + std::fabs(fit.residuals[i])) + shift;
        for (size_t c = 0; c <= k; ++c) errors[c] += std::fabs(pseudo[c]) * size;
    }
    for (size_t j = 0; j <= k; ++j)
        for (size_t l = 0; l <= k; ++l) errors[j] += std::fabs(gram[l][j]) * residualTerm[l];
    return errors;
}

}  // namespace

CoefficientTrust TrustOfCoefficients(const LeastSquares& fit, const std::vector<std::vector<double>>& basis,
                                     const ColumnPerturbation& perturbation) {
    const size_t k = fit.r.size();
    CoefficientTrust trust{std::vector<double>(k + 1, std::numeric_limits<double>::infinity())};
    // the fitted coefficients b = U·a, U(i, j) = basis[j][i]
    Matrix u(k + 1, std::vector<double>(k + 1, 0));
    for (size_t j = 0; j <= k; ++j)
        for (size_t i = 0; i <= j; ++i) u[j][i] = basis[j][i];
    const Matrix inverse = UpperInverse(u);
    const std::vector<double> a = Times(inverse, fit.b);
    const std::vector<double> errors = FittedErrors(fit, perturbation);
    for (size_t j = 0; j <= k; ++j) {
        double bound = 0;
        for (size_t i = j; i <= k; ++i)
            bound += std::fabs(inverse[i][j]) * (errors[i] + DBL_EPSILON * double(k + 1) * std::fabs(fit.b[i]));
        if (a[j] != 0 && std::isfinite(bound)) trust.relative[j] = bound / std::fabs(a[j]);
    }
    return trust;
}

ColumnPerturbation RelativePerturbation(const std::vector<std::vector<double>>& columns) {
    return [&columns](size_t i, size_t l) { return DBL_EPSILON * std::fabs(columns[l - 1][i]); };
}
