// The simplex solver: its four outcomes and pass counts on small models solved
// by hand, and its optima against an enumeration of the vertices of random models.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "console/failure.h"
#include "opres/linprog.h"

namespace {

LpModel Model(const char* kind, int16_t n, int16_t m, std::vector<float> a, std::vector<float> b,
              std::vector<float> c) {
    return LpModel{kind, n, m, std::move(a), std::move(b), std::move(c)};
}

struct Case {
    const char* name;
    LpModel model;
    SimplexOutcome outcome;
    long passes;
    std::vector<float> x;  // checked when the outcome is optimal
    float z;
};

TEST(SolveSimplex, OutcomesAndPasses) {
    const float tolerance = 0.00001f;
    const Case cases[] = {
        {"max three constraints", Model("MAX", 2, 3, {1, 0, 0, 2, 3, 2}, {4, 12, 18}, {3, 5}),
         SimplexOutcome::Optimal, 3, {2, 6}, 36},
        {"min through the dual", Model("MIN", 2, 2, {1, 1, 1, 3}, {4, 6}, {2, 3}), SimplexOutcome::Optimal, 3,
         {3, 1}, 9},
        {"unbounded", Model("MAX", 2, 1, {1, -1}, {1}, {1, 1}), SimplexOutcome::Unbounded, 2, {}, 0},
        {"no solution", Model("MIN", 2, 2, {-1, 0, 0, -1}, {1, 1}, {1, 1}), SimplexOutcome::NoSolution, 1, {}, 0},
        {"no positive objective coefficient", Model("MAX", 3, 2, {1, 2, 3, 4, 5, 6}, {7, 8}, {0, -1, -2}),
         SimplexOutcome::Optimal, 1, {0, 0, 0}, 0},
        // x2 never enters the basis and is reported as 0
        {"variable outside the basis", Model("MAX", 2, 1, {1, 1}, {4}, {3, 1}), SimplexOutcome::Optimal, 2,
         {4, 0}, 12},
        // an entry of exactly the tolerance still pivots; just above it is optimal at once
        {"entry at the tolerance", Model("MAX", 1, 1, {1}, {1}, {0.00001f}), SimplexOutcome::Optimal, 2, {1},
         0.00001f},
        {"entry above the tolerance", Model("MAX", 1, 1, {1}, {1}, {0.0000099f}), SimplexOutcome::Optimal, 1,
         {0}, 0},
        // lowest column wins the entering tie, first row the ratio tie
        {"ties", Model("MAX", 2, 2, {1, 1, 2, 0}, {2, 4}, {1, 1}), SimplexOutcome::Optimal, 2, {2, 0}, 2},
        // a negative bound: the passes run from the infeasible slack basis all the
        // same and report a point outside the model
        {"negative bound", Model("MAX", 1, 2, {1, 1}, {-1, 3}, {1}), SimplexOutcome::Optimal, 2, {-1}, -1},
        // cycles under these pivot rules: the pass limit 5 n m = 60 ends it
        {"cycling", Model("MAX", 4, 3, {0.5f, -5.5f, -2.5f, 9, 0.5f, -1.5f, -0.5f, 1, 1, 0, 0, 0}, {0, 0, 1},
                          {10, -57, -9, -24}),
         SimplexOutcome::Degenerate, 61, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimplexResult r = SolveSimplex(c.model);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.passes, c.passes);
        if (c.outcome != SimplexOutcome::Optimal) continue;
        EXPECT_NEAR(r.z, c.z, tolerance);
        ASSERT_EQ(r.x.size(), c.x.size());
        for (size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(r.x[j], c.x[j], tolerance) << "X(" << j + 1 << ")";
    }
}

TEST(SolveSimplex, KeepsEveryCellInSinglePrecision) {
    // every cell rounded to float after each operation; the same passes in
    // double give 3 and 1, and 2.774193548, .1290322581, 8.709677419
    struct Exact {
        LpModel model;
        std::vector<float> x;
        float z;
    } cases[] = {
        {Model("MIN", 2, 2, {1, 1, 1, 3}, {4, 6}, {2, 3}), {3.000000238418579f, 0.9999998807907104f}, 9},
        {Model("MAX", 2, 2, {4, 7, 5, 1}, {12, 14}, {3, 3}), {2.774193525314331f, 0.12903229892253876f},
         8.709676742553711f},
    };
    for (const Exact& c : cases) {
        const SimplexResult r = SolveSimplex(c.model);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.z, c.z);
    }
}

TEST(SolveSimplex, FaultsRaiseTheirErrors) {
    auto code = [](const LpModel& m) {
        try {
            SolveSimplex(m);
        } catch (const Failure& f) {
            return int(f.code);
        }
        return 0;
    };
    // the ratio 1e38 / 1e-5 overflows the single range
    EXPECT_EQ(code(Model("MAX", 1, 1, {1e-5f}, {1e38f}, {1})), kOverflow);
    // a tableau too large for memory
    LpModel huge = Model("MAX", 30000, 30000, {}, {}, {});
    EXPECT_EQ(code(huge), kOutOfMemory);
}

// ---- an independent solver: the best vertex of the feasible region ----------------

// Solves the square system s x = r in double; false when it is singular.
bool SolveSquare(std::vector<std::vector<double>> s, std::vector<double> r, std::vector<double>& x) {
    const size_t n = r.size();
    for (size_t k = 0; k < n; ++k) {
        size_t p = k;
        for (size_t i = k + 1; i < n; ++i)
            if (std::fabs(s[i][k]) > std::fabs(s[p][k])) p = i;
        if (std::fabs(s[p][k]) < 1e-9) return false;
        std::swap(s[k], s[p]);
        std::swap(r[k], r[p]);
        for (size_t i = 0; i < n; ++i) {
            if (i == k) continue;
            const double f = s[i][k] / s[k][k];
            for (size_t j = k; j < n; ++j) s[i][j] -= f * s[k][j];
            r[i] -= f * r[k];
        }
    }
    x.resize(n);
    for (size_t i = 0; i < n; ++i) x[i] = r[i] / s[i][i];
    return true;
}

// The optimum over every vertex: n of the m + n constraints (rows and x >= 0) held tight.
double VertexOptimum(const LpModel& model) {
    const size_t n = size_t(model.n), m = size_t(model.m);
    const bool maximise = model.kind == "MAX";
    std::vector<std::vector<double>> rows;
    std::vector<double> bounds;
    for (size_t i = 0; i < m; ++i) {
        rows.emplace_back();
        for (size_t j = 0; j < n; ++j) rows.back().push_back(model.a[i * n + j]);
        bounds.push_back(model.b[i]);
    }
    for (size_t j = 0; j < n; ++j) {
        rows.emplace_back(n, 0.0);
        rows.back()[j] = 1;
        bounds.push_back(0);
    }
    double best = maximise ? -1e300 : 1e300;
    const size_t all = rows.size();
    for (unsigned mask = 0; mask < (1u << all); ++mask) {
        if (size_t(__builtin_popcount(mask)) != n) continue;
        std::vector<std::vector<double>> s;
        std::vector<double> r, x;
        for (size_t k = 0; k < all; ++k)
            if (mask & (1u << k)) {
                s.push_back(rows[k]);
                r.push_back(bounds[k]);
            }
        if (!SolveSquare(s, r, x)) continue;
        bool feasible = true;
        for (size_t j = 0; j < n; ++j) feasible = feasible && x[j] >= -1e-9;
        for (size_t i = 0; i < m; ++i) {
            double lhs = 0;
            for (size_t j = 0; j < n; ++j) lhs += rows[i][j] * x[j];
            feasible = feasible && (maximise ? lhs <= bounds[i] + 1e-9 : lhs >= bounds[i] - 1e-9);
        }
        if (!feasible) continue;
        double z = 0;
        for (size_t j = 0; j < n; ++j) z += model.c[j] * x[j];
        best = maximise ? std::max(best, z) : std::min(best, z);
    }
    return best;
}

// A bounded model with a feasible slack basis: non-negative coefficients with a
// positive one in every column (MAX) or row (MIN), positive bounds, and for MIN
// positive costs.
LpModel RandomModel(std::mt19937& gen, const char* kind) {
    std::uniform_int_distribution<int> size(1, 4), coefficient(0, 9), bound(1, 30), cost(-5, 9);
    const bool maximise = kind[1] == 'A';
    LpModel model{kind, int16_t(size(gen)), int16_t(size(gen)), {}, {}, {}};
    for (int i = 0; i < model.m * model.n; ++i) model.a.push_back(float(coefficient(gen)));
    for (int i = 1; i <= model.m; ++i) {
        model.b.push_back(float(bound(gen)));
        if (!maximise) model.a[size_t(i - 1) * model.n] += 1;
    }
    for (int j = 1; j <= model.n; ++j) {
        model.c.push_back(maximise ? float(cost(gen)) : float(1 + coefficient(gen)));
        if (maximise) model.a[size_t(j - 1)] += 1;
    }
    return model;
}

void ExpectFeasible(const LpModel& model, const std::vector<float>& x) {
    for (int i = 1; i <= model.m; ++i) {
        double lhs = 0;
        for (int j = 1; j <= model.n; ++j) lhs += double(model.A(i, j)) * x[size_t(j - 1)];
        if (model.kind == "MAX")
            EXPECT_LE(lhs, model.b[size_t(i - 1)] + 1e-3) << "row " << i;
        else
            EXPECT_GE(lhs, model.b[size_t(i - 1)] - 1e-3) << "row " << i;
    }
    for (float v : x) EXPECT_GE(v, -1e-4f);
}

TEST(SolveSimplex, AgreesWithTheBestVertexOfRandomModels) {
    std::mt19937 gen(1993);
    for (const char* kind : {"MAX", "MIN"}) {
        for (int round = 0; round < 200; ++round) {
            const LpModel model = RandomModel(gen, kind);
            SCOPED_TRACE(std::string(kind) + " model " + std::to_string(round));
            const SimplexResult r = SolveSimplex(model);
            ASSERT_EQ(r.outcome, SimplexOutcome::Optimal);
            const double best = VertexOptimum(model);
            EXPECT_NEAR(r.z, best, 1e-4 * std::max(1.0, std::fabs(best)));
            ExpectFeasible(model, r.x);
            double z = 0;
            for (int j = 1; j <= model.n; ++j) z += double(model.c[size_t(j - 1)]) * r.x[size_t(j - 1)];
            EXPECT_NEAR(z, best, 1e-3 * std::max(1.0, std::fabs(best)));
        }
    }
}

TEST(SolveSimplex, LargeModelsWithinThePassLimit) {
    // 200 variables and 200 constraints: the limit 5 n m = 200000 passes lies
    // beyond 16 bits; the model solves long before it
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> coefficient(1, 20), bound(50, 500), cost(1, 30);
    LpModel model{"MAX", 200, 200, {}, {}, {}};
    for (int i = 0; i < 200 * 200; ++i) model.a.push_back(float(coefficient(gen)));
    for (int i = 0; i < 200; ++i) model.b.push_back(float(bound(gen)));
    for (int j = 0; j < 200; ++j) model.c.push_back(float(cost(gen)));
    const SimplexResult r = SolveSimplex(model);
    ASSERT_EQ(r.outcome, SimplexOutcome::Optimal);
    EXPECT_LT(r.passes, 5L * 200 * 200);
    ExpectFeasible(model, r.x);
}

}  // namespace
