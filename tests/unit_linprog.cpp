// The simplex solver: every outcome on small models worked by hand (cycling,
// infeasible and unbounded ones, negative bounds and costs, an equality as two
// rows), random models against an exact enumeration of vertices and rays, the
// pass limit, the watch and its progress line, and the memory a model needs.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>

#include "console/state.h"
#include "console/failure.h"
#include "fake_device.h"
#include "opres/simplex/exact.h"
#include "opres/simplex/memory.h"
#include "opres/simplex/problem.h"
#include "opres/simplex/simplex.h"
#include "opres/solveprogress.h"

namespace {

LpModel Model(const char* kind, int16_t n, int16_t m, std::vector<double> a, std::vector<double> b,
              std::vector<double> c) {
    return LpModel{kind, n, m, std::move(a), std::move(b), std::move(c), {}, {}, {}};
}

double Relative(double got, double want) { return std::fabs(got - want) / std::max(1.0, std::fabs(want)); }

struct Case {
    const char* name;
    LpModel model;
    SimplexOutcome outcome;
    std::vector<double> x;  // checked when the outcome is optimal
    double z;
};

TEST(SolveSimplex, ModelsWorkedByHand) {
    const Case cases[] = {
        {"max three constraints", Model("MAX", 2, 3, {1, 0, 0, 2, 3, 2}, {4, 12, 18}, {3, 5}),
         SimplexOutcome::Optimal, {2, 6}, 36},
        {"min through the dual", Model("MIN", 2, 2, {1, 1, 1, 3}, {4, 6}, {2, 3}), SimplexOutcome::Optimal, {3, 1}, 9},
        {"unbounded", Model("MAX", 2, 1, {1, -1}, {1}, {1, 1}), SimplexOutcome::Unbounded, {}, 0},
        {"min without a feasible point", Model("MIN", 2, 2, {-1, 0, 0, -1}, {1, 1}, {1, 1}),
         SimplexOutcome::NoSolution, {}, 0},
        {"no positive objective coefficient", Model("MAX", 3, 2, {1, 2, 3, 4, 5, 6}, {7, 8}, {0, -1, -2}),
         SimplexOutcome::Optimal, {0, 0, 0}, 0},
        {"variable outside the basis", Model("MAX", 2, 1, {1, 1}, {4}, {3, 1}), SimplexOutcome::Optimal, {4, 0}, 12},
        {"a tiny objective still counts", Model("MAX", 1, 1, {1}, {1}, {1e-12}), SimplexOutcome::Optimal, {1}, 1e-12},
        // Beale's model, which cycles under the largest-coefficient rule without a guard
        {"Beale", Model("MAX", 4, 3, {0.25, -8, -1, 9, 0.5, -12, -0.5, 3, 0, 0, 1, 0}, {0, 0, 1}, {0.75, -20, 0.5, -6}),
         SimplexOutcome::Optimal, {1, 0, 1, 0}, 1.25},
        // Chvátal's cycling model
        {"Chvatal", Model("MAX", 4, 3, {0.5, -5.5, -2.5, 9, 0.5, -1.5, -0.5, 1, 1, 0, 0, 0}, {0, 0, 1},
                          {10, -57, -9, -24}),
         SimplexOutcome::Optimal, {1, 0, 1, 0}, 1},
        // x1 + x2 = 4 written as two rows; the slack basis breaks the second
        {"equality as two rows", Model("MAX", 2, 2, {1, 1, -1, -1}, {4, -4}, {-1, -1}), SimplexOutcome::Optimal,
         {4, 0}, -4},
        {"negative bound, feasible", Model("MAX", 1, 2, {-1, 1}, {-2, 5}, {-1}), SimplexOutcome::Optimal, {2}, -2},
        {"negative bound, infeasible", Model("MAX", 1, 2, {1, 1}, {-1, 3}, {1}), SimplexOutcome::NoSolution, {}, 0},
        // x1 - x2 <= -1 and x2 - x1 <= 0 contradict; so does the dual
        {"max with neither side feasible", Model("MAX", 2, 2, {1, -1, -1, 1}, {-1, 0}, {1, 0}),
         SimplexOutcome::NoSolution, {}, 0},
        {"negative cost, optimal", Model("MIN", 2, 2, {-1, 0, 0, 1}, {-3, 1}, {-1, 1}), SimplexOutcome::Optimal,
         {3, 1}, -2},
        {"negative cost, unbounded", Model("MIN", 1, 1, {1}, {1}, {-1}), SimplexOutcome::Unbounded, {}, 0},
        {"min with neither side feasible", Model("MIN", 2, 2, {1, -1, -1, 1}, {1, 0}, {-1, 0}),
         SimplexOutcome::NoSolution, {}, 0},
        // rows a million times apart and a variable a million times smaller
        {"badly scaled", Model("MAX", 2, 2, {1e6, 1e6, 1e-6, 2e-6}, {4e6, 6e-6}, {1e-6, 3e-6}),
         SimplexOutcome::Optimal, {0, 3}, 9e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimplexResult r = SolveSimplex(c.model);
        ASSERT_EQ(r.outcome, c.outcome);
        EXPECT_LT(r.passes, 5 * (c.model.n + c.model.m) + 2);
        if (c.outcome != SimplexOutcome::Optimal) continue;
        EXPECT_LT(Relative(r.z, c.z), 1e-12) << r.z;
        ASSERT_EQ(r.x.size(), c.x.size());
        for (size_t j = 0; j < c.x.size(); ++j) EXPECT_LT(Relative(r.x[j], c.x[j]), 1e-12) << "X(" << j + 1 << ")";
    }
}

// A model with the texts its values were written as, by their places in a, b and c.
LpModel Written(LpModel model, std::unordered_map<size_t, std::string> a, std::unordered_map<size_t, std::string> b) {
    model.aText = std::move(a);
    model.bText = std::move(b);
    return model;
}

// MAX x subject to 3x <= 1.00000000000000005 and x >= .33333333333333335: as
// written, x = .33333333333333335 exactly. Read as the shortest decimals of
// their doubles (1 and .33333333333333337) the rows leave no point.
LpModel ThirdAsWritten(bool texts) {
    const LpModel model = Model("MAX", 1, 2, {3, -1}, {1.00000000000000005, -0.33333333333333335}, {1});
    if (!texts) return model;
    return Written(model, {}, {{0, "1.00000000000000005"}, {1, "-.33333333333333335"}});
}

// MAX x1 - x2 + 1E-7 x3 with x1 = x2 = 1E+07 and x3 <= 1, among 100 idle rows
// and columns: too large to be judged exactly, its optimum is 1E-07.
LpModel PaddedTinyObjective() {
    const int16_t n = 103, m = 103;
    LpModel model = Model("MAX", n, m, std::vector<double>(size_t(n) * m, 0.0), std::vector<double>(m, 1.0),
                          std::vector<double>(n, 0.0));
    const auto at = [&](int i, int j) -> double& { return model.a[size_t(i - 1) * n + size_t(j - 1)]; };
    at(1, 1) = 1, at(1, 2) = -1, model.b[0] = 0;  // x1 <= x2
    at(2, 1) = 1, model.b[1] = 1e7;               // x1 <= 1E+07
    at(3, 1) = -1, model.b[2] = -1e7;             // x1 >= 1E+07
    at(4, 3) = 1;                                 // x3 <= 1
    model.c[0] = 1, model.c[1] = -1, model.c[2] = 1e-7;
    return model;
}

TEST(SolveSimplex, DecimalsAsWrittenAndTheObjectiveItsValuesGive) {
    const Case cases[] = {
        {"feasible only as written", ThirdAsWritten(true), SimplexOutcome::Optimal, {0.33333333333333335},
         0.33333333333333335},
        {"the same read as its doubles", ThirdAsWritten(false), SimplexOutcome::NoSolution, {}, 0},
        {"min, feasible only as written",
         Written(Model("MIN", 1, 2, {-3, 1}, {-1.00000000000000005, 0.33333333333333335}, {1}), {},
                 {{0, "-1.00000000000000005"}, {1, ".33333333333333335"}}),
         SimplexOutcome::Optimal, {0.33333333333333335}, 0.33333333333333335},
        // two bounds of 25 significant digits that one double holds: x <= a < b <= x
        {"25 digits apart", Written(Model("MAX", 1, 2, {1, -1}, {0.1, -0.1}, {1}), {},
                                    {{0, ".1000000000000000000000001"}, {1, "-.1000000000000000000000002"}}),
         SimplexOutcome::NoSolution, {}, 0},
        // coefficients as written: 1.0000000000000000000000001 x <= 1 leaves x below 1
        {"a coefficient of 26 digits", Written(Model("MAX", 1, 2, {1, -1}, {1, -1}, {1}),
                                               {{0, "1.0000000000000000000000001"}}, {}),
         SimplexOutcome::NoSolution, {}, 0},
        {"padded tiny objective", PaddedTinyObjective(), SimplexOutcome::Optimal, {1e7, 1e7, 1}, 1e-7},
        // bounds >= 0: solved through the dual, whose coefficients are the
        // texts negated; max x1 - x2 with x1 - a·x2 <= 1 has the ray x1 = a·x2
        // + 1 where a > 1, and none where a = 1
        {"through the dual, a coefficient of 26 digits",
         Written(Model("MAX", 2, 1, {1, -1}, {1}, {1, -1}), {{1, "-1.0000000000000000000000001"}}, {}),
         SimplexOutcome::Unbounded, {}, 0},
        {"the same read as its doubles", Model("MAX", 2, 1, {1, -1}, {1}, {1, -1}), SimplexOutcome::Optimal, {}, 1},
        // costs >= 0: solved as given, every number negated; 3·x1 >= 1.00000000000000005
        {"min as given, a bound as written",
         Written(Model("MIN", 2, 1, {3, 0}, {1.00000000000000005}, {1, 0}), {}, {{0, "1.00000000000000005"}}),
         SimplexOutcome::Optimal, {0.33333333333333337}, 0.33333333333333337},
        {"the same read as its double", Model("MIN", 2, 1, {3, 0}, {1.00000000000000005}, {1, 0}),
         SimplexOutcome::Optimal, {1.0 / 3}, 1.0 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimplexResult r = SolveSimplex(c.model);
        ASSERT_EQ(r.outcome, c.outcome);
        if (r.outcome != SimplexOutcome::Optimal) continue;
        for (size_t j = 0; j < c.x.size(); ++j) EXPECT_EQ(r.x[j], c.x[j]) << "X(" << j + 1 << ")";
        EXPECT_EQ(r.z, c.z);
    }
}

// Bounds, costs and coefficients far apart within one model: a value or a
// reduced cost far below the model's largest is held to its own scale, and the
// answer is worked out anew from the model before it is taken.
TEST(SolveSimplex, ModelsSpanningManyMagnitudes) {
    const Case cases[] = {
        // 4.58·x2 <= -0.00101 beside a bound of 3280
        {"small negative bound", Model("MAX", 2, 2, {0.00471, 0, 0, 4.58}, {3280, -0.00101}, {-3.77, 9}),
         SimplexOutcome::NoSolution, {}, 0},
        {"small negative bound beside a large one", Model("MAX", 2, 2, {0, 0.0004, 412, 0}, {696, -0.0023}, {-19.1, -26.2}),
         SimplexOutcome::NoSolution, {}, 0},
        {"min without a feasible point",
         Model("MIN", 2, 3, {0, 0.0236, 0, 0, 0.622, -810}, {-2500, 0.0266, 3.03}, {0.073, -8.7}),
         SimplexOutcome::NoSolution, {}, 0},
        {"min with one variable and no feasible point", Model("MIN", 1, 3, {0, 0.0515, 883}, {0.00646, 3120, 4.12}, {13.4}),
         SimplexOutcome::NoSolution, {}, 0},
        {"min unbounded by a small negative cost", Model("MIN", 2, 2, {0.00403, 0, 0, 6520}, {0.0685, -400}, {820, -0.0101}),
         SimplexOutcome::Unbounded, {}, 0},
        // x2 is free to grow and earns 1e-4 beside x1's 1e6
        {"small cost of a free variable", Model("MAX", 2, 1, {1, 0}, {1}, {1e6, 1e-4}), SimplexOutcome::Unbounded, {}, 0},
        {"small negative cost in a min model", Model("MIN", 2, 2, {1, 1, 1, 0}, {1, 1}, {1e6, -1e-4}),
         SimplexOutcome::Unbounded, {}, 0},
        // through the dual: its row worked out anew shows an entry that B⁻¹
        // times its column rounds to 0 (a pivot on it once overflowed)
        {"unbounded, rows of 1e-5 beside 1e4",
         Model("MAX", 3, 4, {0.000782, 0.000693, -0.00193, 0.000333, -0.0107, 0, 79.4, 0.000839, -9700, 0.0423, 0.00624, 0},
               {899, 696, 0.00316, 10800}, {61.3, -1e-05, 2840}),
         SimplexOutcome::Unbounded, {}, 0},
        // its row worked out anew shows an entry that B⁻¹ times its column
        // rounds to 0 (the pivot on it once ended in error 5; glpsol --exact
        // finds no feasible point)
        {"no feasible point, a row entry the column misses",
         Model("MAX", 11, 9,
               {2, -409, 0.0883, -20.3, 648, 0, 6.91, 0.00259, 0.0061, 0.435, 7.96, 0, -442, 0, 0, -49.4, 0, 0.00522,
                -0.0223, 5450, 3.06, 78.9, 517, 0.0428, 0.00472, 0, 8500, -3710, -7.6, 25.5, -25.3, 5830, 3950, 328, 0,
                0, 0, -0.0395, 0, -3830, 0.801, 2820, 0.0212, 0.835, -0.346, 920, 0.00089, 5880, 0.0842, 0, 0, -0.492,
                0, 0, -3.95, 0.00494, 0, -0.00199, -3.59, -0.0253, 0, -1640, 0, 0, -1.68, -327, 0, -3.28, 0, 0, -2.6,
                0, 15.2, -1020, 0, 77.9, 60.2, 8.76, 0.418, 0, 0, 0.0399, 0, 0, 0.616, 8.87, 287, 0.26, 0.59, 870, 0,
                0, 330, 0, 0.00024, 0.0351, 0.00606, 0.00147, -320},
               {-5.7, 0.0094, 0.01482, -161.9, 0.03095, -128, 2001, 3683, -6810},
               {0.0082, 104, -0.028, -3230, 40.1, -5.9, 733, 0.0814, -356, 0.00285, -0.00357}),
         SimplexOutcome::NoSolution, {}, 0},
        // the small bound's variable keeps its value
        {"small value beside a large one", Model("MAX", 2, 2, {1, 0, 0, 1}, {1e6, 1e-4}, {1, 1}), SimplexOutcome::Optimal,
         {1e6, 1e-4}, 1e6 + 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimplexResult r = SolveSimplex(c.model);
        ASSERT_EQ(r.outcome, c.outcome);
        if (c.outcome != SimplexOutcome::Optimal) continue;
        EXPECT_LT(Relative(r.z, c.z), 1e-12) << r.z;
        for (size_t j = 0; j < c.x.size(); ++j) EXPECT_LT(std::fabs(r.x[j] - c.x[j]), 1e-12 * std::fabs(c.x[j])) << "X(" << j + 1 << ")";
    }
}

// A model whose basis at the optimum is ill-conditioned: the values worked
// out anew agree with the exact optimum 44218879.08 (rounded), where values
// carried through the passes were once 1.6e-4 off.
TEST(SolveSimplex, OptimumWorkedOutAnewFromTheModel) {
    const LpModel model = Model("MIN", 9, 11,
                                {8.62, 4.5, 6330, 0, 0, 0, 0.000598, 0, -2850,
                                 0.0783, 0, -176, -1.6, 0, -0.00439, 0, 0.000769, -250,
                                 0.0717, 5420, 0, 0, 2930, 0, 470, 0, 0.000857,
                                 28800, 0.108, -0.0033, 980, 0, 4.68, 0, -0.000207, 5.2,
                                 0.0485, 4320, 0, 0, -263, -32600, 53.2, 0, 7670,
                                 0.00355, 0, 0, 0, -0.292, -49.2, 0.0635, 384, 0.0093,
                                 0.159, 0, -249, 0, -4520, 0, 0.0298, 0.000297, -0.106,
                                 0, -4650, 0.0174, 0.00034, -4370, 0.0516, -23.9, -22, 0.00846,
                                 583, -0.00032, 0.000124, -382, 0.272, 0, -8.7, -4030, 16.5,
                                 0, 14.4, -0.171, 0, 0, 0, 0.69, 0.18, 0.084,
                                 0.001, 8730, 0.0411, -0.0276, 3490, 6240, -4.4, 4300, -277},
                                {430, 38.8, 0.000135, 70600, 0.197, -0.00321, -0.00037, 0.00644, 2580, 0.000255, 7540},
                                {2200, 0.000426, 16, 0.000263, 0.00255, 14900, 940, 0.000184, -4.39});
    const SimplexResult r = SolveSimplex(model);
    ASSERT_EQ(r.outcome, SimplexOutcome::Optimal);
    EXPECT_LT(Relative(r.z, 44218879.08), 1e-9) << r.z;
    // every row holds to within its rounding
    for (int i = 1; i <= model.m; ++i) {
        double lhs = 0, size = 0;
        for (int j = 1; j <= model.n; ++j) lhs += model.A(i, j) * r.x[size_t(j - 1)], size += std::fabs(model.A(i, j) * r.x[size_t(j - 1)]);
        EXPECT_GE(lhs - model.b[size_t(i - 1)], -1e-12 * size) << "row " << i;
    }
}

TEST(SolveSimplex, PassesCountEveryPass) {
    // optimal at once: the one pass that finds no entering column
    EXPECT_EQ(SolveSimplex(Model("MAX", 2, 1, {1, 1}, {1}, {-1, 0})).passes, 1);
    // one pivot, then the pass that finds the optimum
    EXPECT_EQ(SolveSimplex(Model("MAX", 1, 1, {2}, {3}, {1})).passes, 2);
    // unbounded on the first pass: no row limits the entering column
    EXPECT_EQ(SolveSimplex(Model("MAX", 1, 1, {-1}, {1}, {1})).passes, 1);
}

TEST(SolveSimplex, PassLimitAndWatch) {
    const LpModel example = Model("MAX", 2, 3, {1, 0, 0, 2, 3, 2}, {4, 12, 18}, {3, 5});
    // the example needs three passes: two allowed end it on the third
    SimplexResult r = SolveSimplex(example, {}, 2);
    EXPECT_EQ(r.outcome, SimplexOutcome::Degenerate);
    EXPECT_EQ(r.passes, 3);
    EXPECT_EQ(SolveSimplex(example, {}, 3).outcome, SimplexOutcome::Optimal);
    std::vector<long long> seen;
    r = SolveSimplex(example, [&](long long passes) {
        seen.push_back(passes);
        return passes < 2;
    });
    EXPECT_EQ(r.outcome, SimplexOutcome::Stopped);
    EXPECT_EQ(seen, (std::vector<long long>{1, 2}));
}

int FailureCode(const std::function<void()>& f) {
    try {
        f();
    } catch (const Failure& failure) {
        return failure.code;
    }
    return 0;
}

TEST(SolveSimplex, FaultsRaiseTheirErrors) {
    // the optimum 1e300 / 1e-300 lies beyond the double range
    EXPECT_EQ(FailureCode([] { SolveSimplex(Model("MAX", 1, 1, {1e-300}, {1e300}, {1})); }), kOverflow);
    EXPECT_EQ(FailureCode([] { SolveSimplex(Model("MAX", 1, 1, {1e-5}, {1e38}, {1})); }), 0);
}

// The scaling's products with powers of two round as std::ldexp does: results
// below the normal doubles, beyond them, and exponents outside the normal
// powers of two.
TEST(SolveScaling, PowersOfTwoAsLdexpGivesThem) {
    std::mt19937 gen(2027);
    std::uniform_int_distribution<int> exponent(-1100, 1100), place(-1074, 1023);
    std::uniform_real_distribution<double> mantissa(-2, 2);
    for (int k = 0; k < 100000; ++k) {
        const double x = std::ldexp(mantissa(gen), place(gen));
        const int e = exponent(gen);
        ASSERT_EQ(std::bit_cast<uint64_t>(TimesPowerOfTwo(x, e)), std::bit_cast<uint64_t>(std::ldexp(x, e)))
            << x << " times 2^" << e;
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(TimesPowerOfTwo(-0.0, 7)), std::bit_cast<uint64_t>(-0.0));
    EXPECT_EQ(TimesPowerOfTwo(0x1.8p-1000, -74), std::ldexp(0x1.8p-1000, -74));  // rounds to even, below DBL_MIN
}

// Which models a machine of a given memory holds: the solve keeps the
// columns and rows of the problem the passes work on (at the most: a "MAX"
// model's constraints are its rows, a "MIN" model's variables), a basis inverse of up to 1¾ etas a
// basic variable, each as long as a column, and a few vectors; the screen
// counts the model's own numbers too.
TEST(SolveMemory, ModelsByKindAgainstTheMemory) {
    const struct {
        const char* name;
        bool withModel;
        const char* kind;
        int16_t n, m;
        double bytesFree;
        bool fits;
    } cases[] = {
        {"many variables, two rows", false, "MAX", 8000, 2, 1.2e6, true},
        {"many variables, a row each", false, "MIN", 8000, 2, 5e6, false},
        {"many variables, a row each, room enough", false, "MIN", 8000, 2, 1e7, true},
        {"many constraints, a row each", false, "MAX", 1, 32767, 20e6, false},
        {"many constraints, a row each, room enough", false, "MAX", 1, 32767, 40e6, true},
        {"many constraints, one row", false, "MIN", 1, 32767, 4e6, true},
        // the largest model: 8.6 GB of numbers, 17 GB of columns and rows and 23 GB of etas at the most
        {"the largest problem alone", false, "MAX", 32767, 32767, 30e9, false},
        {"the largest problem alone, room enough", false, "MAX", 32767, 32767, 40e9, true},
        {"the largest model and its problem", true, "MAX", 32767, 32767, 40e9, false},
        {"the largest model and its problem, room enough", true, "MAX", 32767, 32767, 50e9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int code = FailureCode([&] {
            if (c.withModel) CheckModelMemory(c.kind, c.n, c.m, c.bytesFree);
            else CheckSolverMemory(c.kind, c.n, c.m, c.bytesFree);
        });
        EXPECT_EQ(code, c.fits ? 0 : kOutOfMemory);
    }
}

// ---- an independent solver: exact vertices and rays ---------------------------------

// A fraction in lowest terms with a positive denominator.
struct Fraction {
    __int128 num = 0, den = 1;

    Fraction(long long n = 0) : num(n) {}  // NOLINT
    static Fraction Of(__int128 n, __int128 d) {
        if (d < 0) n = -n, d = -d;
        __int128 a = n < 0 ? -n : n, b = d;
        while (b != 0) a %= b, std::swap(a, b);
        Fraction f;
        f.num = a == 0 ? 0 : n / a;
        f.den = a == 0 ? 1 : d / a;
        return f;
    }
    friend Fraction operator+(Fraction x, Fraction y) { return Of(x.num * y.den + y.num * x.den, x.den * y.den); }
    friend Fraction operator-(Fraction x, Fraction y) { return Of(x.num * y.den - y.num * x.den, x.den * y.den); }
    friend Fraction operator*(Fraction x, Fraction y) { return Of(x.num * y.num, x.den * y.den); }
    friend Fraction operator/(Fraction x, Fraction y) { return Of(x.num * y.den, x.den * y.num); }
    friend bool operator<(Fraction x, Fraction y) { return x.num * y.den < y.num * x.den; }
    friend bool operator<=(Fraction x, Fraction y) { return !(y < x); }
    bool Zero() const { return num == 0; }
    double Value() const { return double(num) / double(den); }
};

using Vector = std::vector<Fraction>;

// Solves s x = r exactly; nothing when s is singular.
std::optional<Vector> SolveExactly(std::vector<Vector> s, Vector r) {
    const size_t n = r.size();
    for (size_t k = 0; k < n; ++k) {
        size_t p = k;
        while (p < n && s[p][k].Zero()) ++p;
        if (p == n) return std::nullopt;
        std::swap(s[k], s[p]);
        std::swap(r[k], r[p]);
        for (size_t i = 0; i < n; ++i) {
            if (i == k || s[i][k].Zero()) continue;
            const Fraction f = s[i][k] / s[k][k];
            for (size_t j = k; j < n; ++j) s[i][j] = s[i][j] - f * s[k][j];
            r[i] = r[i] - f * r[k];
        }
    }
    for (size_t i = 0; i < n; ++i) r[i] = r[i] / s[i][i];
    return r;
}

Fraction Dot(const Vector& a, const Vector& x) {
    Fraction sum;
    for (size_t j = 0; j < a.size(); ++j) sum = sum + a[j] * x[j];
    return sum;
}

// The largest c·x over the vertices of {g x <= h, e x = f}: every choice of
// inequalities that, held tight with the equalities, fixes one point.
std::optional<Fraction> BestVertex(const std::vector<Vector>& g, const Vector& h, const std::vector<Vector>& e,
                                   const Vector& f, const Vector& c) {
    const size_t n = c.size(), tight = n - e.size();
    std::optional<Fraction> best;
    std::vector<bool> chosen(g.size(), false);
    std::fill(chosen.begin(), chosen.begin() + long(tight), true);
    do {
        std::vector<Vector> s(e);
        Vector r(f);
        for (size_t k = 0; k < g.size(); ++k)
            if (chosen[k]) s.push_back(g[k]), r.push_back(h[k]);
        const std::optional<Vector> x = SolveExactly(s, r);
        if (!x) continue;
        bool inside = true;
        for (size_t k = 0; k < g.size() && inside; ++k) inside = Dot(g[k], *x) <= h[k];
        if (inside && (!best || *best < Dot(c, *x))) best = Dot(c, *x);
    } while (std::prev_permutation(chosen.begin(), chosen.end()));
    return best;
}

struct Exact {
    SimplexOutcome outcome;
    double z;
};

// The model as "maximise c·x over g x <= h" (x >= 0 among the rows): no vertex
// means no feasible point; a ray of the recession cone (scaled to sum 1) along
// which c·x grows means unbounded; else the best vertex is the optimum.
Exact SolveByEnumeration(const LpModel& model) {
    const size_t n = size_t(model.n), m = size_t(model.m);
    const long long sign = model.kind == "MAX" ? 1 : -1;
    std::vector<Vector> g;
    Vector h, zero, c, ones(n, Fraction(1));
    for (size_t i = 0; i < m; ++i) {
        g.emplace_back();
        for (size_t j = 0; j < n; ++j) g.back().push_back(sign * (long long)(model.a[i * n + j]));
        h.push_back(sign * (long long)(model.b[i]));
    }
    for (size_t j = 0; j < n; ++j) {
        g.emplace_back(n, Fraction(0));
        g.back()[j] = -1;
        h.push_back(0);
        c.push_back(sign * (long long)(model.c[j]));
    }
    zero.assign(h.size(), Fraction(0));
    const std::optional<Fraction> best = BestVertex(g, h, {}, {}, c);
    if (!best) return {SimplexOutcome::NoSolution, 0};
    const std::optional<Fraction> ray = BestVertex(g, zero, {ones}, {Fraction(1)}, c);
    if (ray && Fraction(0) < *ray) return {SimplexOutcome::Unbounded, 0};
    return {SimplexOutcome::Optimal, double(sign) * best->Value()};
}

// Integer data of mixed signs, so that every outcome comes up; `degenerate`
// draws from -1, 0, 1 and zero bounds, where ties and cycles are common.
LpModel RandomModel(std::mt19937& gen, const char* kind, bool degenerate) {
    std::uniform_int_distribution<int> size(1, 4), wide(-5, 9), narrow(-1, 1), bound(-10, 30);
    auto draw = [&](bool isBound) {
        if (degenerate) return double(isBound ? std::max(0, narrow(gen)) : narrow(gen));
        return double(isBound ? bound(gen) : wide(gen));
    };
    LpModel model{kind, int16_t(size(gen)), int16_t(size(gen)), {}, {}, {}, {}, {}, {}};
    for (int i = 0; i < model.m * model.n; ++i) model.a.push_back(draw(false));
    for (int i = 0; i < model.m; ++i) model.b.push_back(draw(true));
    for (int j = 0; j < model.n; ++j) model.c.push_back(draw(false));
    return model;
}

void ExpectFeasible(const LpModel& model, const std::vector<double>& x) {
    for (int i = 1; i <= model.m; ++i) {
        double lhs = 0, scale = std::fabs(model.b[size_t(i - 1)]);
        for (int j = 1; j <= model.n; ++j) {
            lhs += model.A(i, j) * x[size_t(j - 1)];
            scale += std::fabs(model.A(i, j) * x[size_t(j - 1)]);
        }
        const double excess = model.kind == "MAX" ? lhs - model.b[size_t(i - 1)] : model.b[size_t(i - 1)] - lhs;
        EXPECT_LE(excess, 1e-12 * std::max(1.0, scale)) << "row " << i;
    }
    for (double v : x) EXPECT_GE(v, 0);
}

TEST(SolveSimplex, AgreesWithTheExactEnumerationOnRandomModels) {
    std::mt19937 gen(1993);
    std::map<SimplexOutcome, int> outcomes;
    for (bool degenerate : {false, true}) {
        for (const char* kind : {"MAX", "MIN"}) {
            for (int round = 0; round < 200; ++round) {
                const LpModel model = RandomModel(gen, kind, degenerate);
                SCOPED_TRACE(std::string(kind) + (degenerate ? " degenerate" : "") + " model " + std::to_string(round));
                const SimplexResult r = SolveSimplex(model);
                const Exact want = SolveByEnumeration(model);
                ++outcomes[want.outcome];
                ASSERT_EQ(r.outcome, want.outcome);
                if (r.outcome != SimplexOutcome::Optimal) continue;
                EXPECT_LT(Relative(r.z, want.z), 1e-12) << r.z << " " << want.z;
                ExpectFeasible(model, r.x);
                EXPECT_LT(Relative(std::inner_product(model.c.begin(), model.c.end(), r.x.begin(), 0.0), want.z), 1e-12);
            }
        }
    }
    // every outcome is tried many times
    for (SimplexOutcome o : {SimplexOutcome::Optimal, SimplexOutcome::Unbounded, SimplexOutcome::NoSolution})
        EXPECT_GE(outcomes[o], 60) << int(o);
}

// Models whose bounds are A x0 for a point x0 of mostly zeros: most vertices
// lie on many more rows than they need, so nearly every pass is degenerate.
LpModel DegenerateModel(std::mt19937& gen, int16_t n, int16_t m) {
    std::uniform_int_distribution<int> coefficient(-5, 9), value(0, 5), zero(0, 9);
    std::vector<double> x0(static_cast<size_t>(n));
    for (double& v : x0) v = zero(gen) < 8 ? 0 : value(gen);
    LpModel model{"MAX", n, m, {}, {}, {}, {}, {}, {}};
    for (int i = 0; i < m; ++i) {
        double b = 0;
        for (int j = 0; j < n; ++j) {
            model.a.push_back(zero(gen) < 4 ? 0 : coefficient(gen));
            b += model.a.back() * x0[size_t(j)];
        }
        model.b.push_back(b);
    }
    // a row that bounds every variable, so that an optimum exists
    model.m = int16_t(m + 1);
    model.a.insert(model.a.end(), size_t(n), 1.0);
    model.b.push_back(10.0 * n);
    for (int j = 0; j < n; ++j) model.c.push_back(coefficient(gen));
    return model;
}

// The "MIN" model whose dual is the "MAX" model given.
LpModel DualOf(const LpModel& model) {
    LpModel dual{"MIN", model.m, model.n, {}, model.c, model.b, {}, {}, {}};
    for (int j = 1; j <= model.n; ++j)
        for (int i = 1; i <= model.m; ++i) dual.a.push_back(model.A(i, j));
    return dual;
}

TEST(SolveSimplex, DegenerateModelsEndWithACertificate) {
    // the optimum x of the model and y of its dual prove each other: both
    // feasible, with equal objectives
    std::mt19937 gen(54);
    std::uniform_int_distribution<int> size(30, 60);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("model " + std::to_string(round));
        const LpModel model = DegenerateModel(gen, int16_t(size(gen)), int16_t(size(gen)));
        const LpModel dual = DualOf(model);
        const SimplexResult x = SolveSimplex(model), y = SolveSimplex(dual);
        ASSERT_EQ(x.outcome, SimplexOutcome::Optimal);
        ASSERT_EQ(y.outcome, SimplexOutcome::Optimal);
        EXPECT_LT(x.passes, 1000);
        ExpectFeasible(model, x.x);
        ExpectFeasible(dual, y.x);
        const double cx = std::inner_product(model.c.begin(), model.c.end(), x.x.begin(), 0.0);
        const double by = std::inner_product(model.b.begin(), model.b.end(), y.x.begin(), 0.0);
        EXPECT_LT(Relative(cx, by), 1e-9) << cx << " " << by;
        EXPECT_LT(Relative(x.z, cx), 1e-9);
    }
}

// The double-precision passes alone, on models with coefficients, bounds and
// costs of two decimals times 10^-3 … 10^3 and both signs, against the exact
// simplex on the same model ("MIN" as the maximum of -c·x over
// -A x <= -b): the outcome, and the objective to 1e-9. Half of them are made
// feasible around a point and bounded (a last row bounds the sum of the
// variables of a "MAX" model; a "MIN" model's costs are positive).
TEST(SolveSimplex, PassesInDoublesOnModelsSpanningManyMagnitudesAgreeWithExactArithmetic) {
    std::mt19937 gen(2612);
    std::uniform_int_distribution<int> digits(-500, 900), power(-3, 3);
    std::uniform_real_distribution<double> chance(0, 1);
    const auto draw = [&] { return digits(gen) / 100.0 * std::pow(10.0, power(gen)); };
    std::map<SimplexOutcome, int> seen;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("model " + std::to_string(round));
        const bool max = round % 2 == 0;
        // a "MAX" model's problem has m rows, a "MIN" model's n: 40 rows of 25 variables
        const int16_t n = max ? 25 : 40, m = max ? 40 : 25;
        LpModel model{max ? "MAX" : "MIN", n, m, {}, {}, {}, {}, {}, {}};
        for (int k = 0; k < n * m; ++k) model.a.push_back(chance(gen) < 0.7 ? draw() : 0);
        for (int j = 0; j < n; ++j) model.c.push_back(draw());
        const bool feasible = round % 4 < 2;
        std::vector<double> point;
        for (int j = 0; j < n; ++j) point.push_back(chance(gen) < 0.5 ? 0 : std::fabs(draw()));
        for (int i = 1; i <= m; ++i) {
            if (feasible && max && i == m) {
                std::fill(model.a.end() - n, model.a.end(), 1.0);
                model.b.push_back(std::accumulate(point.begin(), point.end(), 1.0));
                continue;
            }
            double at = 0;
            for (int j = 1; j <= n; ++j) at += model.A(i, j) * point[size_t(j - 1)];
            model.b.push_back(feasible ? at + (max ? 1 : -1) * std::fabs(draw()) : draw());
        }
        if (feasible && !max)
            for (double& c : model.c) c = std::fabs(c);
        ExactProblem exact{m, n, model.a, model.b, model.c, {}, {}, {}};
        if (!max) {
            for (double& v : exact.a) v = -v;
            for (double& v : exact.b) v = -v;
            for (double& v : exact.c) v = -v;
        }
        std::vector<int> slacks(size_t(m) + 1, 0);
        for (int i = 1; i <= m; ++i) slacks[size_t(i)] = n + i;
        long long passes = 0;
        const ExactAnswer want = SolveExactly(exact, slacks, {}, passes);
        const SimplexResult got = SolveSimplex(model, {}, 0, false);
        const SimplexOutcome outcome = want.end == ExactEnd::Optimal     ? SimplexOutcome::Optimal
                                       : want.end == ExactEnd::Unbounded ? SimplexOutcome::Unbounded
                                                                         : SimplexOutcome::NoSolution;
        ASSERT_EQ(got.outcome, outcome);
        ++seen[outcome];
        if (outcome == SimplexOutcome::Optimal) {
            EXPECT_LT(Relative(got.z, max ? want.objective : -want.objective), 1e-9);
        }
    }
    EXPECT_GE(seen.size(), 2u);  // the draw gives more than one outcome
}

// A model whose feasible points need a basis of condition about 1e15, padded
// with empty rows to 120: the passes in doubles find the ray within a few
// hundred passes, and exact arithmetic judges it unbounded too.
TEST(SolveSimplex, IllConditionedModelUnboundedInDoublesAndExactly) {
    std::vector<double> a = {0.0164, 0.316, 511, 83200, 0.462, -4150, 0, 0, 0,
                             -5800, 0, 633, 0.98, 6.55, -0.461, 0, 0, -0.000123,
                             0, 0, 3.85, 9.5e-05, 0, 0.000774, 62700, -0.0001, 0,
                             -89, 19100, 0, 0.57, 8730, -11400, 3.37, 64.8, 0,
                             0, 4380, -360, 45400, -0.0472, 10, -426, 0.0144, 0.000165,
                             0, -2.07, 0.198, 0, 0, 0, 0, 0.00232, 5900};
    std::vector<double> b = {59.3, 265, 0.435, 0.845, -175, -7.1};
    a.resize(120 * 9, 0.0);
    b.resize(120, 1.0);
    const LpModel model = Model("MAX", 9, 120, a, b, {7.51, -0.279, -110, 3390, 0.288, -1.51, -0.147, 0.000739, -0.00043});
    const SimplexResult doubles = SolveSimplex(model, {}, 0, false);
    EXPECT_EQ(doubles.outcome, SimplexOutcome::Unbounded);
    EXPECT_LT(doubles.passes, 1000);
    const SimplexResult exact = SolveSimplex(model);
    EXPECT_EQ(exact.outcome, SimplexOutcome::Unbounded);
}

// Rows round(1e13 / (i + j + 1 + shift)) of a Hilbert-like matrix, condition
// about 1e15; bounds A·x* and costs A'·y* for whole x*, y* of 1 … 9, so that
// x* is the one optimum (every row tight, every variable basic) of "MAX" and
// "MIN" alike, its objective y*'·A·x* known. Above the size that exact
// arithmetic solves again, the passes in doubles must carry on through the
// growth of entries that such a basis has of its own instead of giving up
// (the pass-limit message), and out of the round of bases that their updates
// take them on ("MIN" and "MAX" 120, shift 1: values or costs worked out
// anew just below 0 at each), and their objective must hold to 6 digits.
TEST(SolveSimplex, IllConditionedModelsAboveTheExactSizeAnswered) {
    const struct {
        const char* kind;
        int16_t size;
        int shift;
    } cases[] = {{"MAX", 110, 1}, {"MAX", 110, 2}, {"MIN", 120, 0}, {"MIN", 120, 1}, {"MAX", 120, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.size) + ", shift " + std::to_string(c.shift));
        const int n = c.size;
        LpModel model{c.kind, c.size, c.size, {}, std::vector<double>(size_t(n)), std::vector<double>(size_t(n)),
                      {}, {}, {}};
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) model.a.push_back(std::round(1e13 / (i + j + 1 + c.shift)));
        std::vector<double> x, y;
        for (int j = 0; j < n; ++j) x.push_back(1 + j * 5 % 9), y.push_back(1 + (j * 7 + 3) % 9);
        long double objective = 0;
        for (int i = 0; i < n; ++i) {
            long double bound = 0, cost = 0;
            for (int j = 0; j < n; ++j) bound += (long double)model.A(i + 1, j + 1) * x[size_t(j)];
            for (int k = 0; k < n; ++k) cost += (long double)model.A(k + 1, i + 1) * y[size_t(k)];
            model.b[size_t(i)] = double(bound);
            model.c[size_t(i)] = double(cost);
        }
        for (int j = 0; j < n; ++j) objective += (long double)model.c[size_t(j)] * x[size_t(j)];
        const SimplexResult r = SolveSimplex(model);
        ASSERT_EQ(r.outcome, SimplexOutcome::Optimal);
        EXPECT_LT(Relative(r.z, double(objective)), 1e-6);
    }
}

// A model feasible around a point of two decimals (mostly 0): coefficients of
// two decimals, 70 in 100 not 0, each bound the row at the point rounded
// outwards to two decimals plus 0 or a whole 1 … 5, whole costs -5 … 9.
LpModel AroundAPoint(std::mt19937& gen, const char* kind, int16_t n, int16_t m) {
    std::uniform_int_distribution<int> coefficient(-500, 900), whole(0, 5), cents(0, 99), cost(-5, 9);
    std::uniform_real_distribution<double> chance(0, 1);
    const double sign = kind[1] == 'A' ? 1 : -1;
    std::vector<double> point;
    for (int j = 0; j < n; ++j) point.push_back(chance(gen) < 2.0 / 3 ? 0 : whole(gen) + cents(gen) / 100.0);
    LpModel model{kind, n, m, {}, {}, {}, {}, {}, {}};
    for (int i = 0; i < m; ++i) {
        double at = 0;
        for (int j = 0; j < n; ++j) {
            const double a = chance(gen) < 0.7 ? coefficient(gen) / 100.0 : 0;
            model.a.push_back(a);
            at += a * point[size_t(j)];
        }
        const double slack = chance(gen) < 0.5 ? 0 : whole(gen);
        model.b.push_back((sign > 0 ? std::floor(100 * at + 1e-6) : std::ceil(100 * at - 1e-6)) / 100 + sign * slack);
    }
    for (int j = 0; j < n; ++j) model.c.push_back(cost(gen));
    return model;
}

// Unbounded "MIN" models (glpsol agrees) whose all-degenerate zero-bound dual
// gathers rounding until its basis is no longer feasible: the basis inverse
// and values are made anew before a pass goes on from them, and a ratio test
// that meets a value far below 0 has the values worked out anew (and the
// bounds perturbed again). All are found unbounded within 20,000 passes
// instead of running to the limit.
TEST(SolveSimplex, RoundingThatBreaksTheBasisIsCaughtBeforeTheNextPass) {
    const struct {
        unsigned seed;
        int16_t size;
    } cases[] = {{2, 300}, {3, 300}, {2, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", size " + std::to_string(c.size));
        std::mt19937 gen(c.seed);
        const SimplexResult r = SolveSimplex(AroundAPoint(gen, "MIN", c.size, c.size), {}, 20000);
        EXPECT_EQ(r.outcome, SimplexOutcome::Unbounded);
    }
}

TEST(SolveSimplex, LargeModelSharedAmongThreads) {
    // 801 x 800 coefficients, 60 in 100 not 0, kept in full: the products
    // with a row of many nonzeros share the columns among threads
    std::mt19937 gen(800);
    const LpModel model = DegenerateModel(gen, 800, 800);
    const SimplexResult x = SolveSimplex(model), y = SolveSimplex(DualOf(model));
    ASSERT_EQ(x.outcome, SimplexOutcome::Optimal);
    ASSERT_EQ(y.outcome, SimplexOutcome::Optimal);
    ExpectFeasible(model, x.x);
    ExpectFeasible(DualOf(model), y.x);
    EXPECT_LT(Relative(x.z, y.z), 1e-9);
}

TEST(SolveSimplex, LargeModelsWithinThePassLimit) {
    // 200 variables and 200 constraints, some bounds negative
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> coefficient(1, 20), bound(50, 500), cost(1, 30);
    LpModel model{"MAX", 200, 200, {}, {}, {}, {}, {}, {}};
    for (int i = 0; i < 200 * 200; ++i) model.a.push_back(coefficient(gen));
    for (int i = 0; i < 200; ++i) model.b.push_back(i % 10 == 0 ? -bound(gen) / 100.0 : bound(gen));
    for (int j = 0; j < 200; ++j) model.c.push_back(j % 2 ? cost(gen) : -cost(gen));
    const SimplexResult r = SolveSimplex(model);
    // the rows with negative bounds cannot hold with x >= 0 and positive coefficients
    EXPECT_EQ(r.outcome, SimplexOutcome::NoSolution);
    for (int i = 0; i < 200; i += 10) model.b[size_t(i)] = -model.b[size_t(i)];
    for (int i = 0; i < 200 * 200; i += 7) model.a[size_t(i)] = -model.a[size_t(i)];
    const SimplexResult s = SolveSimplex(model);
    ASSERT_EQ(s.outcome, SimplexOutcome::Optimal);
    EXPECT_LT(s.passes, 2000);
    ExpectFeasible(model, s.x);
}

// ---- the progress line ------------------------------------------------------------------

// A device that keeps the screen's row 25 (and its colour) whenever the program waits.
struct RowKeepingDevice : FakeDevice {
    std::vector<std::string> row25;
    std::vector<int> attr25;
    void WaitInput(const Screen& screen, Keyboard& keys, double deadline) override {
        row25.push_back(RowText(screen.rows));
        attr25.push_back(screen.At(screen.rows, 2).attr);
        FakeDevice::WaitInput(screen, keys, deadline);
    }
};

TEST(SolveProgress, ShowsThePassesAndStopsOnEscape) {
    auto device = std::make_unique<RowKeepingDevice>();
    RowKeepingDevice& d = *device;
    d.script = {"x", Text(1, 27)};
    InitConsole(std::move(device), {});
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> coefficient(-1, 2), bound(0, 100);
    LpModel model{"MAX", 60, 60, {}, {}, {}, {}, {}, {}};
    for (int i = 0; i < 60 * 60; ++i) model.a.push_back(coefficient(gen));
    for (int i = 0; i < 60; ++i) model.b.push_back(bound(gen));
    model.c.assign(60, 1.0);
    ASSERT_GT(SolveSimplex(model).passes, 20);
    SimplexResult r;
    {
        SolveProgress progress;
        // every pass takes a twentieth of a second
        r = SolveSimplex(model, [&](long long passes) {
            d.now += 0.05;
            return progress(passes);
        });
    }
    EXPECT_EQ(r.outcome, SimplexOutcome::Stopped);
    // in clock ticks of 1/18.2 s: half a second has passed at pass 11, a
    // quarter more at pass 17, where Escape comes (the key "x" is passed over)
    ASSERT_EQ(d.row25.size(), 2u);
    EXPECT_EQ(d.row25[0], (" Simplex: βηματισμός 11   (Esc = διακοπή)" + std::string(39, ' ')));
    EXPECT_EQ(d.row25[1], (" Simplex: βηματισμός 17   (Esc = διακοπή)" + std::string(39, ' ')));
    EXPECT_EQ(d.attr25, (std::vector<int>{0xE0, 0xE0}));  // black on white
    EXPECT_EQ(r.passes, 17);
    // the line is gone once the watch has ended
    EXPECT_EQ(RowText(25), std::string(80, ' '));
    EXPECT_EQ(TheScreen().At(25, 2).attr, 7);
}

TEST(SolveProgress, QuickSolvesShowNothing) {
    FakeDevice& d = FreshConsole({Text(1, 27)});
    SimplexResult r;
    {
        SolveProgress progress;
        r = SolveSimplex(Model("MAX", 2, 3, {1, 0, 0, 2, 3, 2}, {4, 12, 18}, {3, 5}), std::ref(progress));
    }
    EXPECT_EQ(r.outcome, SimplexOutcome::Optimal);
    EXPECT_EQ(d.script.size(), 1u);  // the key was never taken
    EXPECT_EQ(RowText(25), std::string(80, ' '));
}

}  // namespace
