// Least squares through the orthogonal factorisation: a fit against the
// normal equations solved in long double, exact fits, dependence judged
// relative to the columns' size, and data whose squares leave the range.
#include <gtest/gtest.h>

#include <cmath>

#include "multi/lsqfit.h"

namespace {

using Columns = std::vector<std::vector<double>>;

// Eight observations of two variables with a residual.
const Columns kColumns = {{1, 2, 3, 4, 5, 6, 7, 8}, {2, 1, 4, 3, 6, 5, 8, 9}};
const std::vector<double> kY = {3.1, 2.9, 7.2, 6.8, 11.1, 10.7, 15.2, 16.9};

// The same fit from the normal equations in long double (Cramer's rule on 3 x 3).
std::vector<long double> NormalEquationFit(const Columns& x, const std::vector<double>& y) {
    long double m[3][4] = {};
    for (size_t i = 0; i < y.size(); ++i) {
        const long double v[4] = {1, x[0][i], x[1][i], y[i]};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) m[r][c] += v[r] * v[c];
    }
    const auto det = [&](int replaced) {
        long double a[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) a[r][c] = c == replaced ? m[r][3] : m[r][c];
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const long double d = det(-1);
    return {det(0) / d, det(1) / d, det(2) / d};
}

TEST(FitLeastSquares, AgreesWithTheNormalEquationsInLongDouble) {
    const auto fit = FitLeastSquares(kColumns, kY);
    ASSERT_TRUE(fit);
    const std::vector<long double> b = NormalEquationFit(kColumns, kY);
    for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(fit->b[j], double(b[j]), 1e-13 * std::fabs(double(b[j]))) << j;
    long double mean = 0, sst = 0, sse = 0;
    for (double v : kY) mean += v / 8.0L;
    for (size_t i = 0; i < kY.size(); ++i) {
        sst += (kY[i] - mean) * (kY[i] - mean);
        const long double e = kY[i] - b[0] - b[1] * kColumns[0][i] - b[2] * kColumns[1][i];
        sse += e * e;
    }
    const double squared = fit->spread * fit->spread;
    EXPECT_NEAR(squared, double(sst), 1e-13 * double(sst));
    EXPECT_NEAR(fit->residual * squared, double(sse), 1e-12 * double(sse));
    EXPECT_NEAR(fit->explained * squared, double(sst - sse), 1e-12 * double(sst));
}

TEST(FitLeastSquares, AnExactFitHasNoResidual) {
    std::vector<double> y;
    for (size_t i = 0; i < 8; ++i) y.push_back(0.3 + 1.7 * kColumns[0][i] - 0.9 * kColumns[1][i]);
    const auto fit = FitLeastSquares(kColumns, y);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->residual, 0);
    EXPECT_DOUBLE_EQ(fit->explained, 1);
    const double expected[] = {0.3, 1.7, -0.9};
    for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(fit->b[j], expected[j], 1e-14) << j;
    // every Y equal: nothing to explain, nothing left
    const auto flat = FitLeastSquares(kColumns, std::vector<double>(8, 0.1));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->explained + flat->residual + flat->spread, 0);
    EXPECT_EQ(flat->b[0], 0.1);
}

// A fit is exact only when its residual is at the rounding level of the
// observations' own terms: a residual far below Y's size, but real, stays.
TEST(FitLeastSquares, ExactOnlyWhenExact) {
    struct Case {
        const char* what;
        double scale;   // of the plane's coefficients
        double offset;  // added to Y: tiny against Y, but more than its rounding
        bool exact;
    };
    const Case cases[] = {
        {"the plane", 1, 0, true},
        {"the plane near 1E+13", 1e13, 0, true},
        {"near 1E+13, residuals of .1 to .9", 1e13, 1, false},
        {"near 1, residuals of 1E-9", 1, 1e-9, false},
        {"near 1, residuals of 1E-17: below Y's rounding", 1, 1e-17, true},
    };
    const double pattern[] = {.3, -.7, .1, .9, -.5, .2, -.8, .4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> y;
        for (size_t i = 0; i < 8; ++i)
            y.push_back(c.scale * (0.3 + 1.7 * kColumns[0][i] - 0.9 * kColumns[1][i]) + c.offset * pattern[i]);
        const auto fit = FitLeastSquares(kColumns, y);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->residual == 0, c.exact);
        if (c.exact) continue;
        // the residual sum of squares, from the normal equations in long double
        const std::vector<long double> b = NormalEquationFit(kColumns, y);
        long double sse = 0;
        for (size_t i = 0; i < 8; ++i) {
            const long double e = y[i] - b[0] - b[1] * kColumns[0][i] - b[2] * kColumns[1][i];
            sse += e * e;
        }
        EXPECT_NEAR(fit->residual * fit->spread * fit->spread, double(sse), 1e-3 * double(sse));
    }
}

TEST(FitLeastSquares, DependenceIsJudgedRelativeToTheColumns) {
    Columns tripled = {kColumns[0], {}}, decimal = {{}, {}}, constant = {kColumns[0], std::vector<double>(8, 2.5)};
    Columns offset = {{}, {}};
    for (size_t i = 0; i < 8; ++i) {
        tripled[1].push_back(3 * kColumns[0][i] + 1);
        // X2 = X1 + 0.1 in decimals: the rounding of each sum leaves no exact dependence
        decimal[0].push_back(0.1 * double(i) + 0.7);
        decimal[1].push_back(decimal[0][i] + 0.1);
        // X2 = X1 + 1000000: each X2 rounded to some 1E-10, far above the
        // rounding level of the centred column but not of the values read
        offset[0].push_back(0.1 * kColumns[1][i]);
        offset[1].push_back(offset[0][i] + 1e6);
    }
    for (const Columns& dependent : {tripled, decimal, constant, offset})
        EXPECT_FALSE(FitLeastSquares(dependent, kY));
    // no more observations than columns
    EXPECT_FALSE(FitLeastSquares({{1, 2}, {3, 5}}, {1, 2}));
    EXPECT_FALSE(FitLeastSquares({}, {}));
    // a small but real difference between two columns is fitted, at any scale
    Columns close = kColumns;
    for (size_t i = 0; i < 8; ++i) close[1][i] = kColumns[0][i] + 1e-6 * kColumns[1][i];
    for (const double scale : {1e-150, 1.0, 1e150}) {
        Columns scaled = close;
        for (auto& column : scaled)
            for (double& v : column) v *= scale;
        const auto fit = FitLeastSquares(scaled, kY);
        ASSERT_TRUE(fit) << scale;
        EXPECT_GT(fit->explained, 0) << scale;
    }
}

TEST(FitLeastSquares, ValuesWhoseSquaresLeaveTheRangeAreFitted) {
    const auto unscaled = FitLeastSquares(kColumns, kY);
    ASSERT_TRUE(unscaled);
    const std::vector<long double> b = NormalEquationFit(kColumns, kY);
    for (const double scale : {1e-200, 1e200}) {
        Columns x = kColumns;
        for (auto& column : x)
            for (double& v : column) v *= scale;
        const auto fit = FitLeastSquares(x, kY);
        ASSERT_TRUE(fit) << scale;
        EXPECT_NEAR(fit->b[1] * scale, double(b[1]), 1e-12 * std::fabs(double(b[1]))) << scale;
        // Y that small or large: the sums of squares would leave the range,
        // their fractions of Y's spread do not
        std::vector<double> y = kY;
        for (double& v : y) v *= scale;
        const auto scaledY = FitLeastSquares(kColumns, y);
        ASSERT_TRUE(scaledY) << scale;
        EXPECT_NEAR(scaledY->spread / scale, unscaled->spread, 1e-14 * unscaled->spread) << scale;
        EXPECT_NEAR(scaledY->residual, unscaled->residual, 1e-12 * unscaled->residual) << scale;
        EXPECT_NEAR(scaledY->b[2] / scale, unscaled->b[2], 1e-12 * std::fabs(unscaled->b[2])) << scale;
    }
}

}  // namespace
