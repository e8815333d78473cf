// Gauss-Jordan elimination with full pivoting: the worked systems, singular
// and zero matrices, faults, bit-for-bit agreement with the plain loops on
// matrices full of ties, and a system of 1000 unknowns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "multi/eqsolv.h"
#include "scalar_eqsolv.h"

namespace {

using Rows = std::vector<std::vector<float>>;

struct System {
    SquareTable a;
    std::vector<float> b;
    int16_t n;
};

System MakeSystem(const Rows& rows, const std::vector<float>& rhs) {
    const auto n = int16_t(rows.size());
    System s{SquareTable(n), std::vector<float>(n + 1), n};
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) s.a(i, j) = rows[i - 1][j - 1];
        s.b[i] = rhs[i - 1];
    }
    return s;
}

int16_t Solve(System& s) {
    int16_t singular = -1;
    SolveLinearSystem(s.a, s.b, s.n, singular);
    return singular;
}

// The error number a solve fails with, 0 when it returns.
template <typename Solver>
int FailureCode(Solver solve, System& s, int16_t& singular) {
    try {
        solve(s.a, s.b, s.n, singular);
    } catch (const Failure& f) {
        return f.code;
    }
    return 0;
}
int FailureCode(System& s) {
    int16_t singular = -1;
    return FailureCode(SolveLinearSystem, s, singular);
}

bool SameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

struct Worked {
    const char* name;
    Rows a;
    std::vector<float> b;
    std::vector<float> x;    // expected solution
    Rows inverse;            // expected inverse (empty: not checked)
    float tolerance;
};

TEST(SolveLinearSystem, WorkedSystems) {
    const Worked cases[] = {
        {"one equation", {{2}}, {4}, {2}, {{0.5f}}, 0},
        {"symmetric 3x3", {{13, -8, -3}, {-8, 10, -1}, {-3, -1, 11}}, {20, -5, 0}, {3, 2, 1}, {}, 2e-6f},
        // first pivot 3 at row 1, column 2: rows exchanged, inverse columns put back
        {"exchange", {{1, 3}, {2, 1}}, {5, 5}, {2, 1}, {{-0.2f, 0.6f}, {0.4f, -0.2f}}, 2.5e-7f},
        {"permutation", {{0, 0, 4}, {0, 2, 0}, {1, 0, 0}}, {8, 6, 5}, {5, 3, 2},
         {{0, 0, 1}, {0, 0.5f, 0}, {0.25f, 0, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        System s = MakeSystem(c.a, c.b);
        ASSERT_EQ(Solve(s), 0);
        for (int i = 1; i <= s.n; ++i) EXPECT_NEAR(s.b[i], c.x[i - 1], c.tolerance * std::fabs(c.x[i - 1]));
        for (size_t i = 0; i < c.inverse.size(); ++i)
            for (size_t j = 0; j < c.inverse.size(); ++j)
                EXPECT_NEAR(s.a(int(i) + 1, int(j) + 1), c.inverse[i][j], c.tolerance + 1e-7f) << i << "," << j;
    }
}

TEST(SolveLinearSystem, SingularMatrices) {
    const Rows cases[] = {
        {{1, 2}, {2, 4}},                    // found by the final test
        {{2, 2}, {2, 2}},                    // equal largest values
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}},   // found by the search of step 3
        {{1, 1, 0}, {1, 1, 0}, {0, 0, 1}},
    };
    for (const auto& rows : cases) {
        System s = MakeSystem(rows, std::vector<float>(rows.size(), 1));
        EXPECT_EQ(Solve(s), 1) << rows.size() << " rows, first " << rows[0][0];
    }
}

TEST(SolveLinearSystem, FaultsGoToTheFailurePath) {
    // a matrix of zeros only takes the outside element (0, 0) as its pivot
    System zeros = MakeSystem({{0, 0}, {0, 0}}, {1, 2});
    EXPECT_EQ(FailureCode(zeros), kDivisionByZero);
    System one = MakeSystem({{0}}, {5});
    EXPECT_EQ(FailureCode(one), kDivisionByZero);
    // a tiny second pivot overflows the division of the right-hand side
    System tiny = MakeSystem({{1, 0}, {0, 1e-30f}}, {1, 3e38f});
    EXPECT_EQ(FailureCode(tiny), kOverflow);
    // the elimination of the right-hand side overflows
    System sum = MakeSystem({{1, 0.5f}, {0.5f, 1}}, {3e38f, -3e38f});
    EXPECT_EQ(FailureCode(sum), kOverflow);
    // tiny pivots make the inverse grow past the range
    System growth = MakeSystem({{0, 0, -1e-10f}, {-1e-9f, 5e-27f, -9e-22f}, {-5e-26f, 0, -6e-9f}}, {0, 0, 0});
    EXPECT_EQ(FailureCode(growth), kOverflow);
    // a singular matrix whose repeated pivot is exchanged back off the
    // diagonal, bringing a zero there: the search fails at step 3
    System repeated = MakeSystem({{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}, {1, 1, 1});
    EXPECT_EQ(FailureCode(repeated), kDivisionByZero);
}

// Small integer entries make equal magnitudes common, so the pivot choices
// among ties, the singular ends and the column order must all agree with the
// plain loops, down to the last bit of every element; entries of wild
// magnitudes make both fail, with the same error.
TEST(SolveLinearSystem, AgreesBitForBitWithPlainLoops) {
    std::mt19937 random(1993);
    std::uniform_int_distribution<int> small(-1, 1), exponent(-37, 37);
    std::uniform_real_distribution<float> real(-10, 10);
    const auto entry = [&](int kind) {
        if (kind == 0) return float(small(random));
        if (kind == 1) return real(random);
        return float(small(random)) * std::pow(10.0f, float(exponent(random)));
    };
    int singulars = 0, faults = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const auto n = int16_t(1 + trial % 13);
        const int kind = trial % 3;
        System fast{SquareTable(n), std::vector<float>(n + 1), n};
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) fast.a(i, j) = entry(kind);
            fast.b[i] = float(small(random));
        }
        System plain{SquareTable(n), fast.b, n};
        std::memcpy(plain.a.Row(0), fast.a.Row(0), sizeof(float) * plain.a.Stride() * plain.a.Stride());
        int16_t fastSingular = -1, plainSingular = -1;
        const int code = FailureCode(SolveLinearSystem, fast, fastSingular);
        ASSERT_EQ(code, FailureCode(ScalarSolveLinearSystem, plain, plainSingular)) << "trial " << trial;
        if (code != 0) {
            ++faults;
            continue;
        }
        ASSERT_EQ(fastSingular, plainSingular) << "trial " << trial;
        singulars += fastSingular;
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(SameBits(fast.b[i], plain.b[i])) << "trial " << trial << " b " << i;
            for (int j = 1; j <= n; ++j)
                ASSERT_TRUE(SameBits(fast.a(i, j), plain.a(i, j))) << "trial " << trial << " a " << i << "," << j << " " << fast.a(i, j) << " " << plain.a(i, j);
        }
    }
    // the ties produce singular matrices, the wild magnitudes faults
    EXPECT_GT(singulars, 10);
    EXPECT_GT(faults, 10);
}

TEST(SolveLinearSystem, ThousandUnknowns) {
    constexpr int16_t n = 1000;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> entry(-1, 1);
    System s{SquareTable(n), std::vector<float>(n + 1), n};
    SquareTable original(n);
    std::vector<double> x(n + 1);
    for (int j = 1; j <= n; ++j) x[j] = (j % 7) - 3 + 0.25 * (j % 4);
    for (int i = 1; i <= n; ++i) {
        double sum = 0;
        for (int j = 1; j <= n; ++j) {
            const float v = float(entry(random) + (i == j ? 40.0 : 0.0));
            s.a(i, j) = original(i, j) = v;
            sum += double(v) * x[j];
        }
        s.b[i] = float(sum);
    }
    ASSERT_EQ(Solve(s), 0);
    double worst = 0;
    for (int j = 1; j <= n; ++j) worst = std::max(worst, std::fabs(s.b[j] - x[j]));
    EXPECT_LT(worst, 2e-5);
    // the inverse stands in the order of the unknowns: original · inverse = I
    for (int i = 1; i <= n; i += 111)
        for (int j = 1; j <= n; ++j) {
            double dot = 0;
            for (int k = 1; k <= n; ++k) dot += double(original(i, k)) * s.a(k, j);
            ASSERT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-5) << i << "," << j;
        }
}

}  // namespace
