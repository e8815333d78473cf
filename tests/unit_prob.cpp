// The normal distribution function, point figures and quantile, and the
// binomial term, against references computed here in long double (64-bit
// mantissa, its own erfcl) or exactly.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "prob/binom.h"
#include "prob/zscore.h"
#include "failure_code.h"

namespace {

const long double kRootHalf = 0.7071067811865475244008443621048490393L;
const long double kRootTwoPi = 2.5066282746310005024157652848110452530L;

double RelativeError(double value, long double reference) {
    if (reference == 0) return std::fabs(value);
    return double(std::fabs((value - reference) / reference));
}

// P(value <= z) in long double.
long double PhiL(long double z) { return 0.5L * std::erfc(-z * kRootHalf); }

// The upper tail less p, near one half from the error function so that it
// keeps its relative precision as z goes to 0.
long double TailExcessL(long double z, long double p) {
    if (p >= 0.25L) return (0.5L - p) - 0.5L * std::erf(z * kRootHalf);
    return 0.5L * std::erfc(z * kRootHalf) - p;
}

// The upper-tail quantile in long double: Newton's iteration from √(-2 ln p),
// above the root, run until it stands still, on a tail that long double holds
// to about 1e-19.
long double QuantileL(long double p) {
    long double z = std::sqrt(-2 * std::log(p));
    for (int i = 0; i < 1000; ++i) {
        const long double density = std::exp(-z * z / 2) / kRootTwoPi;
        const long double next = z + TailExcessL(z, p) / density;
        if (next == z) break;
        z = next;
    }
    return z;
}

TEST(StandardNormal, MatchesTheLongDoubleDistributionFunction) {
    // the lower tail keeps its relative precision far out, up to the rounding
    // of z / √2, whose relative error the tail magnifies by about z²
    for (double z = -37.5; z <= 8.5; z += 0.125) {
        SCOPED_TRACE(z);
        EXPECT_LT(RelativeError(StandardNormal(z), PhiL(z)), 1e-15 + 3e-16 * z * z);
    }
    EXPECT_EQ(StandardNormal(0), 0.5);
    EXPECT_EQ(StandardNormal(-1e200), 0.0);
    EXPECT_EQ(StandardNormal(1e200), 1.0);
}

TEST(NormalPoint, ScoreDensityAndProbability) {
    struct Case {
        double mean, deviation, x;
    };
    const Case cases[] = {
        {0, 1, 1.96},   {0, 1, -1.96},   {0, 1, 0},     {100, 15, 130},    {100, 15, 55},
        {100, 15, 100}, {-5, 0.5, -4.5}, {0, 1, 4.5},   {0, 2.5, -30},     {1e6, 1e-3, 1e6 + 1e-3},
        {0, 1, -37},    {3, 1e-300, 3},  {0, 1e-10, 3e-10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mean << " " << c.deviation << " " << c.x);
        const NormalFigures v = NormalPoint(c.mean, c.deviation, c.x);
        const long double z = std::fabs((long double)c.x - c.mean) / c.deviation;
        const long double signedZ = c.x < c.mean ? -z : z;
        EXPECT_LT(RelativeError(v.z, z), 1e-12);
        EXPECT_LT(RelativeError(v.p, PhiL(signedZ)), 1e-15 + 3e-16 * z * z);
        EXPECT_LT(RelativeError(v.f, std::exp(-z * z / 2) / (kRootTwoPi * c.deviation)), 1e-12);
    }
}

TEST(NormalPoint, BeyondTheCutOffAndInvalidDeviations) {
    // near a score of 40 the kernel and the small tail fall below any double
    for (const double x : {39.5, 40.01, 1e200}) {
        const NormalFigures above = NormalPoint(0, 1, x);
        EXPECT_EQ(above.f, 0.0);
        EXPECT_EQ(above.p, 1.0);
        EXPECT_EQ(NormalPoint(0, 1, -x).p, 0.0);
    }
    for (const double s : {0.0, -1.0}) {
        const NormalFigures v = NormalPoint(100, s, 130);
        EXPECT_EQ(v.f, -1.0);
        EXPECT_EQ(v.p, -1.0);
    }
    // a score beyond the double range is an overflow
    EXPECT_EQ(FailureCode([] { NormalPoint(100, 1e-300, 1e300); }), kOverflow);
    EXPECT_EQ(FailureCode([] { NormalPoint(-1e308, 1, 1e308); }), kOverflow);
}

TEST(NormalQuantile, WithinAUnitInTheTwelfthDigitFromTinyAreasToOneHalf) {
    // every tenth of a decade from 1e-10 to 0.5, and areas whose score is
    // close to 0, where only a relative residual keeps the digits
    std::vector<double> areas;
    for (int tenth = -100; tenth < -3; ++tenth) areas.push_back(std::pow(10.0, tenth / 10.0));
    for (const double p : {0.05, 0.025, 0.25, 0.3, 0.45, 0.4999, 0.5 - 1e-9, 0.5 - 1e-13,
                           0.49999999999999994, 1e-20, 1e-100, 1e-300}) {
        areas.push_back(p);
    }
    for (const double p : areas) {
        SCOPED_TRACE(p);
        EXPECT_LT(RelativeError(NormalQuantile(p), QuantileL(p)), 1e-12);
    }
    EXPECT_NEAR(NormalQuantile(0.05), 1.6448536269514722, 1e-15);
    EXPECT_EQ(NormalQuantile(0.5), 0.0);
}

TEST(NormalQuantile, AreasAtTheEndsOfTheDoubleRange) {
    // below the smallest normal double the density has no digits to refine
    // with; the starting approximation still gives the score to 1e-4
    for (const double p : {1e-310, 4.9e-324}) {
        SCOPED_TRACE(p);
        EXPECT_LT(RelativeError(NormalQuantile(p), QuantileL(p)), 1e-4);
    }
    EXPECT_EQ(FailureCode([] { NormalQuantile(0.0); }), kDivisionByZero);
}

// The exact terms of probabilities that binary fractions hold exactly.
TEST(BinomialTerm, ExactProbabilities) {
    struct Case {
        int16_t n, k;
        double p;
        long double term;
    };
    const Case cases[] = {
        {5, 3, 0.25, 0.087890625L},          {5, 0, 0.25, 0.2373046875L},
        {10, 5, 0.5, 0.24609375L},           {1, 1, 0.75, 0.75L},
        {12, 9, 0.75, 0.25810360908508300781L},  // 220 · 3^9 / 4^12
        {4, 2, 0.5, 0.375L},                 {3, 3, 0.5, 0.125L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << "," << c.k << "," << c.p);
        EXPECT_LT(RelativeError(BinomialTerm(c.n, c.k, c.p), c.term), 1e-14);
    }
}

// C(n, k) p^k (1 - p)^(n - k) by the plain product in long double, whose range
// holds C(1000, 500) and the powers; its rounding stays below 1e-16.
long double ProductTerm(int n, int k, double p) {
    long double c = 1;
    for (int j = 1; j <= k; ++j) c = c * (n - k + j) / j;
    return c * std::pow((long double)p, k) * std::pow(1.0L - (long double)p, n - k);
}

TEST(BinomialTerm, AgreesWithTheLongDoubleProductUpToAThousandTrials) {
    for (const int n : {1, 7, 50, 269, 270, 500, 1000}) {
        for (const double p : {0.001, 0.1, 0.3, 0.5, 0.85, 0.999}) {
            for (int k = 0; k <= n; k += n / 50 + 1) {
                const long double reference = ProductTerm(n, k, p);
                if (reference < 1e-280L) continue;  // below the range the screen shows
                SCOPED_TRACE(testing::Message() << n << "," << k << "," << p);
                EXPECT_LT(RelativeError(BinomialTerm(int16_t(n), int16_t(k), p), reference), 1e-11);
            }
        }
    }
}

TEST(BinomialTerm, TheTermsOfTheLargestCountAddUpToOne) {
    const int16_t n = 32767;
    long double sum = 0;
    for (int k = 0; k <= n; ++k) sum += BinomialTerm(n, int16_t(k), 0.3);
    EXPECT_NEAR(double(sum), 1.0, 1e-9);
    // the term at the mean, against the normal approximation's 1 / √(2π n p q)
    EXPECT_NEAR(BinomialTerm(n, 9830, 0.3), 1 / std::sqrt(2 * M_PI * n * 0.3 * 0.7), 1e-6);
}

TEST(BinomialTerm, EndsOfTheRangeAndInvalidArguments) {
    EXPECT_EQ(BinomialTerm(4, 0, 0), 1.0);
    EXPECT_EQ(BinomialTerm(4, 2, 0), 0.0);
    EXPECT_EQ(BinomialTerm(5, 5, 1), 1.0);
    EXPECT_EQ(BinomialTerm(5, 4, 1), 0.0);
    // a term far below the double range is 0, not a failure
    EXPECT_EQ(BinomialTerm(30000, 0, 0.5), 0.0);
    struct Case {
        int16_t n, k;
        double p;
    };
    for (const Case c : {Case{0, 0, 0.5}, Case{-3, 0, 0.5}, Case{3, -1, 0.5}, Case{3, 4, 0.5},
                         Case{3, 1, -0.5}, Case{3, 1, 1.5}}) {
        EXPECT_EQ(BinomialTerm(c.n, c.k, c.p), -1.0);
    }
}

}  // namespace
