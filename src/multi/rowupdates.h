// The row updates of the Gauss-Jordan elimination, row(c) = row(c) - p(c)·d:
// one multiply and one subtract, each rounded on its own (no fused
// multiply-add), whichever instruction set runs them, so that every result
// is that of the plain scalar operations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The bits of |x|: for finite magnitudes they order as the magnitudes do (as
// signed integers too, the sign bit being clear), and any value above
// kLargestFinite is an infinity or not a number.
constexpr int64_t kMagnitudeMask = 0x7fffffffffffffff;
constexpr int64_t kLargestFinite = 0x7fefffffffffffff;
inline int64_t MagnitudeBits(double x) {
    int64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits & kMagnitudeMask;
}

// row(l) = row(l) - pivot(l)·d for l = 0 … n - 1; returns the largest
// magnitude of the results, as bits.
int64_t SubtractMultiple(double* row, const double* pivot, double d, int n);

// A block of rows × width elements, rows `stride` apart from `first`, updated
// by `steps` consecutive steps: for step s = 0 … steps - 1 in turn,
//   row_i(c) = row_i(c) - pivot_s(c) · multiplier_i(s),
// with pivot_s at pivots + s·pivotStride and multiplier_i(s) at
// multipliers[i·multiplierStride + s]. Every element sees its steps in order,
// so the result is that of SubtractMultiple called step by step, row by row;
// the block is done in tiles held in registers across all its steps. False
// when a result is not finite (an infinity or a not-a-number stays one
// through later steps, so an overflow on the way shows in the end).
struct StepBlock {
    const double* pivots;
    size_t pivotStride;
    const double* multipliers;
    size_t multiplierStride;
    int steps;
};
bool SubtractMultiples(double* first, size_t stride, int rows, int width, const StepBlock& block);
