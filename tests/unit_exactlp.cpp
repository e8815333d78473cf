// The exact simplex: each outcome from the slack basis (a search for a
// feasible point first where it is needed, a redundant row, Beale's cycling
// model under Bland's rule, values read as decimals), answers proved at once
// from a given basis, and the watch.
#include <gtest/gtest.h>

#include "opres/simplex/exact.h"

namespace {

ExactProblem Problem(int rows, int vars, std::vector<double> a, std::vector<double> b, std::vector<double> c) {
    return ExactProblem{rows, vars, std::move(a), std::move(b), std::move(c), {}, {}, {}};
}

std::vector<int> SlackBasis(const ExactProblem& p) {
    std::vector<int> basis(size_t(p.rows) + 1, 0);
    for (int i = 1; i <= p.rows; ++i) basis[size_t(i)] = p.vars + i;
    return basis;
}

struct Case {
    const char* name;
    ExactProblem problem;
    ExactEnd end;
    std::vector<double> values;  // variables 1 … vars, when optimal
    double objective;
};

TEST(SolveExactly, EveryOutcomeFromTheSlackBasis) {
    const Case cases[] = {
        {"optimal", Problem(3, 2, {1, 0, 0, 2, 3, 2}, {4, 12, 18}, {3, 5}), ExactEnd::Optimal, {2, 6}, 36},
        // 3·y = 1: a third, rounded once
        {"a value no double holds", Problem(1, 1, {3}, {1}, {1}), ExactEnd::Optimal, {1.0 / 3}, 1.0 / 3},
        {"unbounded", Problem(1, 2, {1, -1}, {1}, {1, 1}), ExactEnd::Unbounded, {}, 0},
        {"infeasible", Problem(2, 1, {1, -1}, {1, -2}, {1}), ExactEnd::Infeasible, {}, 0},
        // y1 + y2 = 4 as two rows, then an optimum on it
        {"equality as two rows", Problem(2, 2, {1, 1, -1, -1}, {4, -4}, {-1, -2}), ExactEnd::Optimal, {4, 0}, -4},
        // a row that repeats another
        {"a redundant row", Problem(3, 1, {-1, -1, 1}, {-2, -2, 5}, {-1}), ExactEnd::Optimal, {2}, -2},
        {"Beale", Problem(3, 4, {0.25, -8, -1, 9, 0.5, -12, -0.5, 3, 0, 0, 1, 0}, {0, 0, 1}, {0.75, -20, 0.5, -6}),
         ExactEnd::Optimal, {1, 0, 1, 0}, 1.25},
        // bounds and costs nine orders apart, held exactly
        {"far apart", Problem(2, 2, {1, 0, 0, 4.58}, {3280, -0.00101}, {-3.77, 9}), ExactEnd::Infeasible, {}, 0},
        {"tiny cost of a free variable", Problem(1, 2, {1, 0}, {1}, {1e6, 1e-4}), ExactEnd::Unbounded, {}, 0},
        // values as the decimals they read as: y >= 3 and 7.03·y <= 21.09 meet at
        // y = 3, where the doubles nearest 7.03 and 21.09 leave no point at all
        {"decimals, not their doubles", Problem(2, 1, {-3.5, 7.03}, {-10.5, 21.09}, {-1}), ExactEnd::Optimal, {3}, -3},
        // 1e-05 · y <= 3e-05, written with exponents
        {"decimals with exponents", Problem(1, 1, {1e-5}, {3e-5}, {2.5e-7}), ExactEnd::Optimal, {3}, 7.5e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long long passes = 0;
        const ExactAnswer a = SolveExactly(c.problem, SlackBasis(c.problem), {}, passes);
        ASSERT_EQ(a.end, c.end);
        if (c.end != ExactEnd::Optimal) continue;
        EXPECT_EQ(a.objective, c.objective);
        for (size_t j = 0; j < c.values.size(); ++j) EXPECT_EQ(a.values[j + 1], c.values[j]) << "y" << j + 1;
    }
}

TEST(SolveExactly, DualsAreTheRowsPrices) {
    // max 3y1 + 5y2: rows 2 and 3 bind, with prices 3/2 and 1
    long long passes = 0;
    const ExactProblem p = Problem(3, 2, {1, 0, 0, 2, 3, 2}, {4, 12, 18}, {3, 5});
    const ExactAnswer a = SolveExactly(p, SlackBasis(p), {}, passes);
    ASSERT_EQ(a.end, ExactEnd::Optimal);
    EXPECT_EQ(a.duals, (std::vector<double>{0, 0, 1.5, 1}));
}

TEST(SolveExactly, AGivenBasisProvesTheAnswerWithoutPasses) {
    const ExactProblem p = Problem(3, 2, {1, 0, 0, 2, 3, 2}, {4, 12, 18}, {3, 5});
    long long passes = 0;
    // the optimal basis: y1, y2 and the slack of row 1
    ExactAnswer a = SolveExactly(p, {0, 1, 2, 3}, {}, passes);
    EXPECT_EQ(a.end, ExactEnd::Optimal);
    EXPECT_EQ(a.objective, 36);
    EXPECT_EQ(passes, 0);
    // a basis whose second row cannot be raised: no feasible point, at once
    const ExactProblem q = Problem(2, 1, {1, 2}, {4, -1}, {1});
    a = SolveExactly(q, SlackBasis(q), {}, passes);
    EXPECT_EQ(a.end, ExactEnd::Infeasible);
    EXPECT_EQ(passes, 0);
    // a basis that repeats a column: the repeat is left out and the passes go on
    a = SolveExactly(p, {0, 2, 2, 5}, {}, passes);
    EXPECT_EQ(a.end, ExactEnd::Optimal);
    EXPECT_EQ(a.objective, 36);
    EXPECT_GT(passes, 0);
}

TEST(SolveExactly, TheWatchStopsIt) {
    const ExactProblem p = Problem(3, 2, {1, 0, 0, 2, 3, 2}, {4, 12, 18}, {3, 5});
    long long passes = 0;
    std::vector<long long> seen;
    const ExactAnswer a = SolveExactly(p, SlackBasis(p), [&](long long n) {
        seen.push_back(n);
        return false;
    }, passes);
    EXPECT_EQ(a.end, ExactEnd::Stopped);
    EXPECT_EQ(seen, (std::vector<long long>{1}));
}

}  // namespace
