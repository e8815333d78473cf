// Row updates in vectors. Each lane rounds the multiply and the subtract as
// the scalar operations would (the build forbids contraction into fused
// multiply-adds), so the instruction set chosen at run time changes only the
// speed.
#include "multi/rowupdates.h"

#include <algorithm>

namespace {

// Eight lanes: wider vectors where the processor has them.
using Doubles = double __attribute__((vector_size(64)));
using Words = int64_t __attribute__((vector_size(64)));
constexpr int kLanes = sizeof(Doubles) / sizeof(double);

// By reference: a vector passed by value travels differently with and without
// AVX, and the kernels below are built both ways.
int64_t Largest(const Words& w) {
    int64_t m = 0;
    for (int k = 0; k < kLanes; ++k) m = w[k] > m ? w[k] : m;
    return m;
}

// One vector of row - pivot·d at row[l], stored; its magnitudes raise `largest`.
inline void SubtractLanes(double* row, const double* pivot, const Doubles& d, int l, Words& largest) {
    Doubles a, p;
    std::memcpy(&a, row + l, sizeof a);
    std::memcpy(&p, pivot + l, sizeof p);
    a = a - p * d;
    std::memcpy(row + l, &a, sizeof a);
    Words m;
    std::memcpy(&m, &a, sizeof m);
    m &= kMagnitudeMask;
    largest = largest > m ? largest : m;
}


// Lane by lane: adding d to zeros would turn -0 into +0.
[[gnu::always_inline]] inline void Spread(double d, Doubles& v) {
    for (int k = 0; k < kLanes; ++k) v[k] = d;
}

// Rows × (Vectors · 8) elements at row, updated by every step of the block in
// registers; `bad` collects the lanes that end not finite.
template <int Rows, int Vectors>
[[gnu::always_inline]] inline void UpdateTile(double* row, size_t stride, const StepBlock& block, const double* pivots,
                                              const double* multipliers, Words& bad) {
    // unrolled, so that the tile stays in registers
    Doubles cell[Rows][Vectors];
#pragma GCC unroll 8
    for (int i = 0; i < Rows; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) std::memcpy(&cell[i][v], row + size_t(i) * stride + v * kLanes, sizeof(Doubles));
    for (int s = 0; s < block.steps; ++s) {
        Doubles p[Vectors];
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v)
            std::memcpy(&p[v], pivots + size_t(s) * block.pivotStride + v * kLanes, sizeof(Doubles));
#pragma GCC unroll 8
        for (int i = 0; i < Rows; ++i) {
            Doubles d;
            Spread(multipliers[size_t(i) * block.multiplierStride + size_t(s)], d);
#pragma GCC unroll 4
            for (int v = 0; v < Vectors; ++v) cell[i][v] = cell[i][v] - p[v] * d;
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < Rows; ++i)
#pragma GCC unroll 4
        for (int v = 0; v < Vectors; ++v) {
            std::memcpy(row + size_t(i) * stride + v * kLanes, &cell[i][v], sizeof(Doubles));
            Words m;
            std::memcpy(&m, &cell[i][v], sizeof m);
            bad |= (m & kMagnitudeMask) > kLargestFinite;
        }
}

// The columns from `from` on, past the last whole tile, one by one.
[[gnu::always_inline]] inline bool UpdateColumns(double* row, size_t stride, int rows, int from, int width,
                                                 const StepBlock& block) {
    bool finite = true;
    for (int i = 0; i < rows; ++i)
        for (int c = from; c < width; ++c) {
            double& cell = row[size_t(i) * stride + size_t(c)];
            for (int s = 0; s < block.steps; ++s)
                cell = cell - block.pivots[size_t(s) * block.pivotStride + size_t(c)] *
                                  block.multipliers[size_t(i) * block.multiplierStride + size_t(s)];
            finite = finite && MagnitudeBits(cell) <= kLargestFinite;
        }
    return finite;
}

// Rows rows from `row` on: their whole tiles, then the columns left over.
template <int Rows, int Vectors>
[[gnu::always_inline]] inline bool UpdateRows(double* row, size_t stride, int width, const StepBlock& block,
                                              Words& bad) {
    constexpr int kTile = Vectors * kLanes;
    const int whole = width - width % kTile;
    for (int c = 0; c < whole; c += kTile)
        UpdateTile<Rows, Vectors>(row + c, stride, block, block.pivots + c, block.multipliers, bad);
    return UpdateColumns(row, stride, Rows, whole, width, block);
}

// Groups of Rows rows, the rows left over one at a time.
template <int Rows, int Vectors>
[[gnu::always_inline]] inline bool UpdateBlock(double* first, size_t stride, int rows, int width,
                                               const StepBlock& block) {
    Words bad{};
    bool finite = true;
    StepBlock part = block;
    int i = 0;
    for (; i + Rows <= rows; i += Rows) {
        part.multipliers = block.multipliers + size_t(i) * block.multiplierStride;
        finite = UpdateRows<Rows, Vectors>(first + size_t(i) * stride, stride, width, part, bad) && finite;
    }
    for (; i < rows; ++i) {
        part.multipliers = block.multipliers + size_t(i) * block.multiplierStride;
        finite = UpdateRows<1, Vectors>(first + size_t(i) * stride, stride, width, part, bad) && finite;
    }
    for (int k = 0; k < kLanes; ++k) finite = finite && bad[k] == 0;
    return finite;
}

[[gnu::target("arch=x86-64-v4")]]
bool UpdateBlockWide(double* first, size_t stride, int rows, int width, const StepBlock& block) {
    return UpdateBlock<4, 2>(first, stride, rows, width, block);
}

[[gnu::target("avx2")]]
bool UpdateBlockAvx2(double* first, size_t stride, int rows, int width, const StepBlock& block) {
    return UpdateBlock<4, 1>(first, stride, rows, width, block);
}

bool UpdateBlockPlain(double* first, size_t stride, int rows, int width, const StepBlock& block) {
    return UpdateBlock<2, 1>(first, stride, rows, width, block);
}

using BlockUpdate = bool (*)(double*, size_t, int, int, const StepBlock&);

BlockUpdate ChooseBlockUpdate() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) return UpdateBlockWide;
    if (__builtin_cpu_supports("avx2")) return UpdateBlockAvx2;
    return UpdateBlockPlain;
}

const BlockUpdate kBlockUpdate = ChooseBlockUpdate();

}  // namespace

// Two running maxima, so that each waits on the other's comparison less.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]]
int64_t SubtractMultiple(double* row, const double* pivot, double d, int n) {
    Doubles dd;
    Spread(d, dd);
    Words even{}, odd{};
    int l = 0;
    for (; l + 2 * kLanes <= n; l += 2 * kLanes) {
        SubtractLanes(row, pivot, dd, l, even);
        SubtractLanes(row, pivot, dd, l + kLanes, odd);
    }
    if (l + kLanes <= n) {
        SubtractLanes(row, pivot, dd, l, even);
        l += kLanes;
    }
    int64_t result = std::max(Largest(even), Largest(odd));
    for (; l < n; ++l) {
        row[l] = row[l] - pivot[l] * d;
        result = std::max(result, MagnitudeBits(row[l]));
    }
    return result;
}

bool SubtractMultiples(double* first, size_t stride, int rows, int width, const StepBlock& block) {
    if (rows <= 0 || width <= 0 || block.steps <= 0) return true;
    return kBlockUpdate(first, stride, rows, width, block);
}
