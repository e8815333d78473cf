// The basis inverse in product form: made anew for a basis of slacks and
// model columns (with and without the kernel's split), then through pivots,
// its solves both ways give B·x = v and y·B = v.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "opres/simplex/factor.h"

namespace {

constexpr int kRows = 12;
using Vector = std::vector<double>;

// A sparse column of the model: a few entries in 1 … 9, the rest 0.
Vector RandomColumn(std::mt19937& gen) {
    Vector column(kRows + 1, 0.0);
    for (int i = 1; i <= kRows; ++i)
        if (gen() % 4 == 0) column[size_t(i)] = 1 + double(gen() % 9);
    column[size_t(1 + gen() % kRows)] = 1 + double(gen() % 9);
    return column;
}

Vector Unit(int i) {
    Vector v(kRows + 1, 0.0);
    v[size_t(i)] = 1;
    return v;
}

// The largest magnitude in v; row r taken for column alpha as the made
// inverse takes it: the largest entry among the rows left.
int LargestRow(const Vector& alpha, const std::vector<char>& taken) {
    int r = 0;
    for (int i = 1; i <= kRows; ++i)
        if (!taken[size_t(i)] && (r == 0 || std::fabs(alpha[size_t(i)]) > std::fabs(alpha[size_t(r)]))) r = i;
    return r;
}

struct Made {
    BasisInverse inverse{kRows};
    std::vector<Vector> basis;  // column of each row, 1 … rows
};

// The slacks of rows 1 … slacks basic, model columns in the other rows,
// then `pivots` random columns entering in turn.
Made MakeBasis(int slacks, bool split, int pivots, unsigned seed) {
    std::mt19937 gen(seed);
    Made m;
    m.basis.assign(kRows + 1, Vector());
    std::vector<char> taken(kRows + 1, 0);
    for (int i = 1; i <= slacks; ++i) taken[size_t(i)] = 1, m.basis[size_t(i)] = Unit(i);
    m.inverse.Clear(split ? taken : std::vector<char>());
    while (std::find(taken.begin() + 1, taken.end(), 0) != taken.end()) {
        const Vector column = RandomColumn(gen);
        Vector alpha = column;
        m.inverse.Solve(alpha);
        const int r = LargestRow(alpha, taken);
        if (std::fabs(alpha[size_t(r)]) < 0.5) continue;
        m.inverse.AppendKernel(r, alpha, column);
        taken[size_t(r)] = 1;
        m.basis[size_t(r)] = column;
    }
    for (int k = 0; k < pivots;) {
        const Vector column = RandomColumn(gen);
        Vector alpha = column;
        m.inverse.Solve(alpha);
        const int r = 1 + int(gen() % kRows);
        if (std::fabs(alpha[size_t(r)]) < 0.5) continue;
        m.inverse.Append(r, alpha);
        m.basis[size_t(r)] = column;
        ++k;
    }
    return m;
}

TEST(BasisInverse, SolvesBothWaysThroughTheKernelAndThePivots) {
    struct Case {
        const char* name;
        int slacks, pivots;
        bool split;
    };
    const Case cases[] = {
        {"no slacks", 0, 0, true},          {"most rows slacks", 9, 0, true},
        {"half slacks, pivots", 6, 5, true}, {"half slacks, kept whole", 6, 5, false},
        {"every row a slack", kRows, 4, true},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            const Made m = MakeBasis(c.slacks, c.split, c.pivots, seed);
            std::mt19937 gen(seed + 100);
            Vector v(kRows + 1, 0.0);
            for (int i = 1; i <= kRows; ++i) v[size_t(i)] = double(int(gen() % 21) - 10);
            // B·x: the basis's column of row r times x(r)
            Vector x = v;
            m.inverse.Solve(x);
            for (int k = 1; k <= kRows; ++k) {
                double sum = 0;
                for (int r = 1; r <= kRows; ++r) sum += m.basis[size_t(r)][size_t(k)] * x[size_t(r)];
                EXPECT_NEAR(sum, v[size_t(k)], 1e-9) << "B·x, row " << k;
            }
            // y·B: y with the basis's column of row r
            Vector y = v;
            m.inverse.SolveTransposed(y);
            for (int r = 1; r <= kRows; ++r) {
                double sum = 0;
                for (int k = 1; k <= kRows; ++k) sum += y[size_t(k)] * m.basis[size_t(r)][size_t(k)];
                EXPECT_NEAR(sum, v[size_t(r)], 1e-9) << "y·B, column of row " << r;
            }
        }
    }
}

}  // namespace
