// Gauss-Jordan elimination with full pivoting: the worked systems, singular
// matrices in every row order, the relative bound, faults, bit-for-bit
// agreement with the plain loops on matrices full of ties, and a system of
// 1000 unknowns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include "multi/condition.h"
#include "multi/eqsolv.h"
#include "multi/equilibrate.h"
#include "scalar_eqsolv.h"

namespace {

using Rows = std::vector<std::vector<double>>;

struct System {
    SquareTable a;
    std::vector<double> b;
    int16_t n;
};

System MakeSystem(const Rows& rows, const std::vector<double>& rhs) {
    const auto n = int16_t(rows.size());
    System s{SquareTable(n), std::vector<double>(n + 1), n};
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

bool SameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

struct Worked {
    const char* name;
    Rows a;
    std::vector<double> b;
    std::vector<double> x;   // expected solution
    Rows inverse;            // expected inverse (empty: not checked)
    double tolerance;        // relative, for x; absolute for the inverse
};

TEST(SolveLinearSystem, WorkedSystems) {
    const Worked cases[] = {
        {"one equation", {{2}}, {4}, {2}, {{0.5}}, 0},
        {"symmetric 3x3", {{13, -8, -3}, {-8, 10, -1}, {-3, -1, 11}}, {20, -5, 0}, {3, 2, 1}, {}, 4 * DBL_EPSILON},
        // first pivot 3 at row 1, column 2: rows exchanged, inverse columns put back
        {"exchange", {{1, 3}, {2, 1}}, {5, 5}, {2, 1}, {{-0.2, 0.6}, {0.4, -0.2}}, 2 * DBL_EPSILON},
        {"permutation", {{0, 0, 4}, {0, 2, 0}, {1, 0, 0}}, {8, 6, 5}, {5, 3, 2},
         {{0, 0, 1}, {0, 0.5, 0}, {0.25, 0, 0}}, 0},
        // the bound is relative: a matrix of tiny elements is as regular as any
        {"tiny scale", {{2e-300, 1e-300}, {1e-300, 3e-300}}, {5e-300, 5e-300}, {2, 1}, {}, 4 * DBL_EPSILON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        System s = MakeSystem(c.a, c.b);
        ASSERT_EQ(Solve(s), 0);
        for (int i = 1; i <= s.n; ++i) EXPECT_NEAR(s.b[i], c.x[i - 1], c.tolerance * std::fabs(c.x[i - 1]));
        for (size_t i = 0; i < c.inverse.size(); ++i)
            for (size_t j = 0; j < c.inverse.size(); ++j)
                EXPECT_NEAR(s.a(int(i) + 1, int(j) + 1), c.inverse[i][j], c.tolerance) << i << "," << j;
    }
}

// Each singular matrix in every order of its rows: whether a zero row comes
// first or last, a dependent row exact or left a rounding error away from
// dependent, the answer is the same.
TEST(SolveLinearSystem, SingularMatricesInEveryRowOrder) {
    const struct {
        const char* name;
        Rows rows;
    } cases[] = {
        {"row 2 twice row 1", {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}},
        {"zero row", {{0, 0, 0}, {0, 1, 0}, {3, 0, 2}}},
        {"equal largest values", {{2, 2}, {2, 2}}},
        {"zeros only", {{0, 0}, {0, 0}}},
        {"one zero", {{0}}},
        // row 3 = row 1 + row 2 in decimals that binary cannot hold exactly
        {"rounded dependence", {{0.1, 0.2, 0.7}, {0.3, 0.6, 1.1}, {0.4, 0.8, 1.8}}},
        {"dependent columns", {{1, 3, 4, 2}, {2, 1, 3, 5}, {7, 1, 8, 0}, {1, 1, 2, 1}}},
    };
    for (const auto& c : cases) {
        std::vector<int> order(c.rows.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        do {
            Rows rows;
            for (int i : order) rows.push_back(c.rows[size_t(i)]);
            System s = MakeSystem(rows, std::vector<double>(rows.size(), 1));
            EXPECT_EQ(Solve(s), 1) << c.name << ", first row " << order[0];
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(SolveLinearSystem, TheBoundIsNTimesEpsilonTimesTheLargestElement) {
    System s = MakeSystem({{4, 1}, {1, 0}}, {0, 0});
    EXPECT_EQ(SingularBound(s.a, 2), 2 * DBL_EPSILON * 4);
    // the second pivot is exactly what is left of a(2, 2): a pivot just above
    // the bound is taken, one at it is not
    const double bound = 2 * DBL_EPSILON * 4;
    for (const auto& [left, singular] : {std::pair{2 * bound, 0}, std::pair{bound, 1}}) {
        System t = MakeSystem({{4, 0}, {0, left}}, {1, 1});
        EXPECT_EQ(Solve(t), singular) << left;
    }
    // a nearly singular but regular matrix: Hilbert's of order 8 is solved
    Rows hilbert(8, std::vector<double>(8));
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) hilbert[size_t(i)][size_t(j)] = 1.0 / (i + j + 1);
    System h = MakeSystem(hilbert, std::vector<double>(8, 1));
    EXPECT_EQ(Solve(h), 0);
    // its solution for b = 1 is (-8, 504, -7560, 46200, -138600, 216216, -168168, 51480)
    EXPECT_NEAR(h.b[8], 51480, 51480 * 1e-6);
}

TEST(SolveLinearSystem, FaultsGoToTheFailurePath) {
    // the elimination of the right-hand side overflows
    System sum = MakeSystem({{1, 0.5}, {0.5, 1}}, {1.7e308, -1.7e308});
    EXPECT_EQ(FailureCode(sum), kOverflow);
    // the division of the right-hand side by the pivot overflows
    System divide = MakeSystem({{0.5, 0}, {0, 1}}, {1.7e308, 1});
    EXPECT_EQ(FailureCode(divide), kOverflow);
    // an element of the matrix grows past the range
    System growth = MakeSystem({{1.5e308, 1.5e308}, {-1.5e308, 1.5e308}}, {0, 0});
    EXPECT_EQ(FailureCode(growth), kOverflow);
}

// Small integer entries make equal magnitudes common, so the pivot choices
// among ties, the singular ends and the column order must all agree with the
// plain loops, down to the last bit of every element; entries of wild
// magnitudes make both fail, with the same error.
TEST(SolveLinearSystem, AgreesBitForBitWithPlainLoops) {
    std::mt19937 random(1993);
    std::uniform_int_distribution<int> small(-1, 1);
    std::uniform_real_distribution<double> real(-10, 10);
    const auto entry = [&](int kind) {
        if (kind == 0) return double(small(random));
        if (kind == 1) return real(random);
        return small(random) == 0 ? double(small(random)) : real(random) * 1.7e307;  // near the top of the range
    };
    int singulars = 0, faults = 0, solved = 0;
    for (int trial = 0; trial < 600; ++trial) {
        // mostly small, every tenth large enough for several blocks of deferred updates
        const auto n = int16_t(trial % 10 == 9 ? 40 + trial % 70 : 1 + trial % 13);
        const int kind = trial % 3;
        System fast{SquareTable(n), std::vector<double>(n + 1), n};
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) fast.a(i, j) = entry(kind);
            fast.b[i] = kind == 2 ? entry(kind) : double(small(random));
        }
        System plain{SquareTable(n), fast.b, n};
        std::memcpy(plain.a.Row(0), fast.a.Row(0), sizeof(double) * plain.a.Stride() * plain.a.Stride());
        int16_t fastSingular = -1, plainSingular = -1;
        const int code = FailureCode(SolveLinearSystem, fast, fastSingular);
        ASSERT_EQ(code, FailureCode(ScalarSolveLinearSystem, plain, plainSingular)) << "trial " << trial;
        if (code != 0) {
            ++faults;
            continue;
        }
        ASSERT_EQ(fastSingular, plainSingular) << "trial " << trial;
        singulars += fastSingular;
        if (fastSingular) continue;
        ++solved;
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(SameBits(fast.b[i], plain.b[i])) << "trial " << trial << " b " << i;
            for (int j = 1; j <= n; ++j)
                ASSERT_TRUE(SameBits(fast.a(i, j), plain.a(i, j))) << "trial " << trial << " a " << i << "," << j;
        }
    }
    // the ties produce singular matrices, the wild magnitudes faults
    EXPECT_GT(singulars, 10);
    EXPECT_GT(faults, 10);
    EXPECT_GT(solved, 300);
}

// Equilibrated by powers of two, a system is the same system: rows of 1E-200
// and 1E+200 no longer make a regular matrix singular. The condition of the
// scaled matrix tells the digits to trust: Hilbert's matrices lose them as
// their order grows, and a dependent matrix is still singular.
TEST(SolveEquilibrated, ScaledRowsAndTheDigitsToTrust) {
    Rows wellConditioned(6, std::vector<double>(6));
    const std::vector<double> x{1, -2, 3, 0.5, -1, 2, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) wellConditioned[size_t(i)][size_t(j)] = (i == j ? 10.0 : 1.0 / (1 + i + 2 * j));
    struct Case {
        const char* what;
        Rows a;
        std::vector<double> rowScale;  // applied to the rows and their constant terms
        int digits;                    // 0: singular
        std::vector<double> columnScale = {};  // applied to the columns: x(j) becomes x(j) / scale
    };
    const auto hilbert = [](int n) {
        Rows h(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n)));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) h[size_t(i)][size_t(j)] = 1.0 / (i + j + 1);
        return h;
    };
    const Case cases[] = {
        {"6 x 6 with rows of 1E-200 and 1E+200", wellConditioned, {1e-200, 1e200, 1, 1e-200, 1e200, 3}, 7},
        {"6 x 6 unscaled", wellConditioned, std::vector<double>(6, 1), 7},
        {"Hilbert 4", hilbert(4), std::vector<double>(4, 1), 7},
        {"Hilbert 8", hilbert(8), std::vector<double>(8, 1), 5},
        {"Hilbert 12", hilbert(12), std::vector<double>(12, 1), 0},
        {"dependent rows", {{1, 2}, {2, 4}}, {1e-200, 1e200}, 0},
        // every row holds an element of 1E+290 beside one of 1E-290: scaled by
        // its row alone, the small one would fall below the doubles
        {"6 x 6 with columns of 1E-290 and 1E+290", wellConditioned, std::vector<double>(6, 1), 7,
         {1, 1e-290, 1, 1e290, 1, 1}},
        {"6 x 6 with rows and columns scaled", wellConditioned, {1e-100, 1, 1e100, 1, 1, 1}, 7,
         {1e-200, 1, 1e200, 1, 1, 1}},
        {"6 x 6 with columns from 1E-290 to 1E+290", wellConditioned, std::vector<double>(6, 1), 7,
         {1e-150, 1e150, 1e-100, 1e100, 1e-290, 1e290}},
        // a column of 1E+290 in all rows but one: a pass over the rows and then
        // the columns, or halving the largest of each in turn, would leave the
        // rest of those rows near 1E-140, the matrix singular to the doubles
        {"6 x 6 with a zero and columns from 1E-290 to 1E+290",
         {{18, 9, 8, -5, 2, 6},
          {9, 13, -9, 6, -1, 8},
          {-2, -3, 26, 8, 8, 6},
          {3, -5, -2, 15, 7, 3},
          {-9, -7, -4, 9, 12, 0},
          {-9, -1, 6, 3, 4, 23}},
         std::vector<double>(6, 1),
         7,
         {1e-150, 1e150, 1e-100, 1e100, 1e-290, 1e290}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t n = c.a.size();
        const std::vector<double> columnScale = c.columnScale.empty() ? std::vector<double>(n, 1) : c.columnScale;
        Rows rows = c.a;
        std::vector<double> b(n);
        for (size_t i = 0; i < n; ++i) {
            long double sum = 0;
            for (size_t j = 0; j < n; ++j) sum += (long double)c.a[i][j] * x[j];
            for (size_t j = 0; j < n; ++j) rows[i][j] *= c.rowScale[i] * columnScale[j];
            b[i] = double(sum) * c.rowScale[i];
        }
        System s = MakeSystem(rows, b);
        int16_t singular = -1;
        const double condition = SolveEquilibrated(s.a, s.b, s.n, singular);
        const int digits = singular ? 0 : TrustedDigits(DBL_EPSILON * condition);
        EXPECT_EQ(digits, c.digits) << condition;
        if (c.digits == 0) continue;
        // each unknown within the bound ε·κ of the largest
        for (size_t j = 0; j < n; ++j)
            EXPECT_NEAR(s.b[int(j) + 1] * columnScale[j], x[j], DBL_EPSILON * condition * 3) << j;
    }
}

TEST(SolveLinearSystem, ThousandUnknowns) {
    constexpr int16_t n = 1000;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> entry(-1, 1);
    System s{SquareTable(n), std::vector<double>(n + 1), n};
    SquareTable original(n);
    std::vector<long double> x(n + 1);
    for (int j = 1; j <= n; ++j) x[j] = (j % 7) - 3 + 0.25 * (j % 4);
    for (int i = 1; i <= n; ++i) {
        long double sum = 0;
        for (int j = 1; j <= n; ++j) {
            const double v = entry(random) + (i == j ? 40.0 : 0.0);
            s.a(i, j) = original(i, j) = v;
            sum += v * x[j];
        }
        s.b[i] = double(sum);
    }
    ASSERT_EQ(Solve(s), 0);
    long double worst = 0;
    for (int j = 1; j <= n; ++j) worst = std::max(worst, std::fabs(s.b[j] - x[j]));
    EXPECT_LT(worst, 1e-13L);
    // the inverse stands in the order of the unknowns: original · inverse = I
    for (int i = 1; i <= n; i += 111)
        for (int j = 1; j <= n; ++j) {
            long double dot = 0;
            for (int k = 1; k <= n; ++k) dot += (long double)original(i, k) * s.a(k, j);
            ASSERT_NEAR(double(dot), i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
        }
}

}  // namespace
