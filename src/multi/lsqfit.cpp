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
// information. A residual at most RoundingLevel of Y's centred length is
// rounding error, and the fit is exact.
#include "multi/lsqfit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "console/checked.h"

namespace {

using Values = std::vector<Double>;

double RoundingLevel(size_t n, size_t k) { return 8.0 * double(n + k) * DBL_EPSILON; }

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

// A column centred on its mean and divided by its length; `scale` receives
// the length, 0 for a column whose values are all equal.
Values Standardise(const std::vector<double>& v, Double mean, Double& scale) {
    Values c(v.size());
    for (size_t i = 0; i < v.size(); ++i) c[i] = Double(v[i]) - mean;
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

// The Householder reduction of the columns w (each of unit length) to R, the
// same reflections applied to y. Leaves R above and on the diagonal of w
// (R(i, j) = w[j][i]); false when what is left of a column after the earlier
// ones is at most its level.
bool Triangularise(std::vector<Values>& w, Values& y, const Values& levels) {
    const size_t n = y.size(), k = w.size();
    for (size_t j = 0; j < k; ++j) {
        Values& v = w[j];
        const Double sigma = Length(v, j);
        if (sigma <= levels[j]) return false;
        const Double alpha = v[j] < 0 ? sigma : -sigma;
        // u = v[j …] - alpha·e1, and uᵀu / 2 = sigma·(sigma + |v[j]|)
        const Double half = sigma * (sigma + Abs(v[j]));
        v[j] = v[j] - alpha;
        const auto reflect = [&](Values& target) {
            const Double s = Dot(v, target, j) / half;
            for (size_t i = j; i < n; ++i) target[i] = target[i] - s * v[i];
        };
        for (size_t jj = j + 1; jj < k; ++jj) reflect(w[jj]);
        reflect(y);
        v[j] = alpha;
    }
    return true;
}

// Solves R·c = (Qᵀy)[0 … k - 1].
Values BackSubstitute(const std::vector<Values>& r, const Values& qty) {
    const size_t k = r.size();
    Values c(k);
    for (size_t j = k; j-- > 0;) {
        Double sum = qty[j];
        for (size_t jj = j + 1; jj < k; ++jj) sum -= r[jj][j] * c[jj];
        c[j] = sum / r[j][j];
    }
    return c;
}

Double SumOfSquares(const Values& v, size_t from, size_t to) {
    Double sum = 0;
    for (size_t i = from; i < to; ++i) sum += v[i] * v[i];
    return sum;
}

}  // namespace

double Mean(const std::vector<double>& v) {
    const Double first = v[0];
    Double sum = 0;
    for (double x : v) sum += Double(x) - first;
    return first + sum / Double(double(v.size()));
}

std::optional<LeastSquares> FitLeastSquares(const std::vector<std::vector<double>>& columns,
                                            const std::vector<double>& y) {
    const size_t n = y.size(), k = columns.size();
    if (n <= k) return std::nullopt;
    const double level = RoundingLevel(n, k);
    std::vector<Values> w(k);
    Values means(k), scales(k), levels(k);
    for (size_t j = 0; j < k; ++j) {
        means[j] = Mean(columns[j]);
        w[j] = Standardise(columns[j], means[j], scales[j]);
        if (scales[j] == 0) return std::nullopt;
        levels[j] = Double(level) * (Length(Values(columns[j].begin(), columns[j].end())) / scales[j]);
    }
    const Double yMean = Mean(y);
    Double yScale = 0;
    Values qty = Standardise(y, yMean, yScale);
    if (!Triangularise(w, qty, levels)) return std::nullopt;
    const Values c = BackSubstitute(w, qty);

    LeastSquares fit;
    fit.b.assign(k + 1, 0);
    Double constant = yMean;
    for (size_t j = 0; j < k; ++j) {
        const Double b = c[j] * yScale / scales[j];
        fit.b[j + 1] = b;
        constant -= b * means[j];
    }
    fit.b[0] = constant;
    const Double ssr = SumOfSquares(qty, 0, k), sse = SumOfSquares(qty, k, n);
    fit.explained = ssr;
    fit.residual = Sqrt(sse) <= Double(level) * Sqrt(ssr + sse) ? 0.0 : sse.value();
    fit.spread = yScale;
    return fit;
}
