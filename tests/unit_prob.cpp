// The normal integral and point figures, the normal quantile and the binomial
// term, against values known independently of their algorithms.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "prob/binom.h"
#include "prob/zscore.h"

namespace {

int FailureCode(auto&& action) {
    try {
        action();
    } catch (const Failure& f) {
        return f.code;
    }
    return 0;
}

// The standard normal distribution function in double precision.
double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// The integral of exp(-t²/2) from 0 to z.
double KernelArea(double z) { return std::sqrt(2 * M_PI) * (Phi(z) - 0.5); }

TEST(NormalIntegral, SimpsonWithinItsErrorBound) {
    struct Case {
        float z;
        int16_t n;
        double tolerance;  // z h⁴ max|f⁗| / 180 with max|f⁗| = 3, plus single rounding
    };
    const Case cases[] = {
        {0.0f, 10, 0.0}, {1.0f, 10, 2e-6}, {-1.0f, 10, 2e-6}, {2.0f, 20, 3e-6},
        {1.96f, 80, 1e-6}, {6.0f, 40, 1e-4}, {13.0f, 80, 2e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_NEAR(NormalIntegral(c.z, c.n), KernelArea(c.z), c.tolerance);
    }
    EXPECT_EQ(NormalIntegral(0.0f, 10), 0.0f);
}

TEST(NormalPoint, ProbabilityAndDensityOfKnownScores) {
    struct Case {
        float mean, deviation, x;
        double z, p;
    };
    const Case cases[] = {
        {0, 1, 1.96f, 1.96, 0.9750021},    {0, 1, -1.96f, 1.96, 0.0249979},
        {0, 1, 1, 1, 0.8413447},           {100, 15, 130, 2, 0.9772499},
        {100, 15, 55, 3, 0.0013499},       {100, 15, 100, 0, 0.5},
        {-5, 0.5f, -4.5f, 1, 0.8413447},   {0, 1, 4.5f, 4.5, 0.9999966},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const NormalFigures v = NormalPoint(c.mean, c.deviation, c.x);
        EXPECT_NEAR(v.z, c.z, 1e-6 * (1 + c.z));
        EXPECT_NEAR(v.p, c.p, 1.5e-7);
        const double density = std::exp(-c.z * c.z / 2) / (std::sqrt(2 * M_PI) * c.deviation);
        EXPECT_NEAR(v.f, density, 1e-6 * density);
    }
}

TEST(NormalPoint, AgreesWithTheDistributionFunctionOverTheWholeRange) {
    double worst = 0;
    for (float z = -13.0f; z <= 13.0f; z += 0.01f) {
        worst = std::max(worst, std::fabs(double(NormalPoint(0, 1, z).p) - Phi(z)));
    }
    EXPECT_LT(worst, 3e-7);
}

TEST(NormalPoint, CutOffBeyondThirteenAndInvalidDeviation) {
    // a score of exactly 13 is integrated: its density is still above 0
    EXPECT_GT(NormalPoint(1, 1, 14).f, 0.0f);
    for (const float x : {14.01f, 1e30f}) {
        const NormalFigures above = NormalPoint(1, 1, x);
        EXPECT_EQ(above.f, 0.0f);
        EXPECT_EQ(above.p, 1.0f);
        EXPECT_EQ(NormalPoint(1, 1, -x).p, 0.0f);
    }
    for (const float s : {0.0f, -1.0f}) {
        const NormalFigures v = NormalPoint(100, s, 130);
        EXPECT_EQ(v.f, -1.0f);
        EXPECT_EQ(v.p, -1.0f);
    }
    // a score beyond the single range is an overflow
    EXPECT_EQ(FailureCode([] { NormalPoint(100, 1e-30f, 1e30f); }), kOverflow);
}

TEST(NormalQuantile, WithinTheApproximationsErrorOfTheTrueQuantile) {
    struct Case {
        float p;
        double quantile;  // upper-tail quantile of the standard normal distribution
    };
    const Case cases[] = {
        {0.25f, 0.6744898}, {0.1f, 1.2815516}, {0.05f, 1.6448536}, {0.025f, 1.9599640},
        {0.01f, 2.3263479}, {0.001f, 3.0902323}, {1e-6f, 4.7534243}, {1e-10f, 6.3613409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_NEAR(NormalQuantile(c.p), c.quantile, 4.5e-4);
    }
    EXPECT_NEAR(NormalQuantile(0.05f), 1.645211, 1e-6);
    EXPECT_NEAR(NormalQuantile(0.5f), 0.0, 1e-6);
}

TEST(NormalQuantile, AZeroAreaDividesByZero) {
    EXPECT_EQ(FailureCode([] { NormalQuantile(0.0f); }), kDivisionByZero);
}

// Probabilities held exactly in single precision, so the terms are exact
// fractions; the products and powers in single keep them to a few units in
// the last place.
TEST(BinomialTerm, KnownProbabilities) {
    struct Case {
        int16_t n, k;
        float p;
        double term;
    };
    const Case cases[] = {
        {5, 3, 0.25f, 0.087890625},     {5, 0, 0.25f, 0.2373046875},   {10, 5, 0.5f, 0.24609375},
        {20, 10, 0.375f, 0.0924083896}, {30, 7, 0.125f, 0.04500807314}, {100, 50, 0.5f, 0.07958923739},
        {60, 1, 0.0625f, 0.08324086323}, {12, 9, 0.75f, 0.2581036091},  {1, 1, 0.75f, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << "," << c.k << "," << c.p);
        EXPECT_NEAR(BinomialTerm(c.n, c.k, c.p), c.term, 4e-7 * c.term);
    }
}

// The term of the single p and of 1 - p rounded to single (as the term holds
// it), wherever both powers stay in the normal single range.
TEST(BinomialTerm, AgreesWithTheLogGammaFormula) {
    for (int16_t n = 1; n <= 120; n += 7) {
        for (const float p : {0.02f, 0.3f, 0.5f, 0.85f}) {
            const float q = 1.0f - p;
            for (int16_t k = 0; k <= n; ++k) {
                const double logPk = k * std::log(double(p)), logQnk = (n - k) * std::log(double(q));
                if (std::min(logPk, logQnk) < std::log(double(FLT_MIN))) continue;
                const double exact = std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) -
                                              std::lgamma(n - k + 1.0) + logPk + logQnk);
                SCOPED_TRACE(testing::Message() << n << "," << k << "," << p);
                EXPECT_NEAR(BinomialTerm(n, k, p), exact, 4e-7 * exact);
            }
        }
    }
}

TEST(BinomialTerm, EndsOfTheRangeAndInvalidArguments) {
    EXPECT_EQ(BinomialTerm(4, 0, 0), 1.0f);
    EXPECT_EQ(BinomialTerm(4, 2, 0), 0.0f);
    EXPECT_EQ(BinomialTerm(5, 5, 1), 1.0f);
    EXPECT_EQ(BinomialTerm(5, 4, 1), 0.0f);
    struct Case {
        int16_t n, k;
        float p;
    };
    for (const Case c : {Case{0, 0, 0.5f}, Case{-3, 0, 0.5f}, Case{3, -1, 0.5f}, Case{3, 4, 0.5f},
                         Case{3, 1, -0.5f}, Case{3, 1, 1.5f}}) {
        EXPECT_EQ(BinomialTerm(c.n, c.k, c.p), -1.0f);
    }
}

TEST(BinomialTerm, OverflowOfTheProductAndOfTheSingleTerm) {
    // the falling product 270 ... 136 leaves the double range
    EXPECT_EQ(FailureCode([] { BinomialTerm(270, 135, 0.1f); }), kOverflow);
    EXPECT_EQ(FailureCode([] { BinomialTerm(269, 134, 0.1f); }), 0);
    // p^k C beyond the single range although the term itself is tiny
    EXPECT_EQ(FailureCode([] { BinomialTerm(200, 100, 0.999f); }), kOverflow);
}

}  // namespace
