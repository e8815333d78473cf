// Gauss-Jordan elimination with full pivoting: solves A·x = b in place,
// leaving the solution in b and the inverse of A in A.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// A square table of single-precision values with rows and columns 0 … n, all
// zero when made. Rows are contiguous, so row i, column j is Row(i)[j]. The
// zeros are requested from the system rather than written, so a table that
// the caller never fills costs no memory beyond what it touches.
class SquareTable {
public:
    // Fails with error 9 for a negative n and error 7 when the memory is not there.
    explicit SquareTable(int16_t n);

    int16_t Size() const { return n_; }
    size_t Stride() const { return stride_; }
    float* Row(int i) { return cells_.get() + size_t(i) * stride_; }
    const float* Row(int i) const { return cells_.get() + size_t(i) * stride_; }
    float& operator()(int i, int j) { return Row(i)[j]; }
    float operator()(int i, int j) const { return Row(i)[j]; }

private:
    struct FreeCells {
        void operator()(float* p) const { std::free(p); }
    };
    int16_t n_;
    size_t stride_;
    std::unique_ptr<float[], FreeCells> cells_;
};

// Solves the n equations a(i, 1…n)·x = b(i), i = 1 … n, by Gauss-Jordan
// elimination with full pivoting. On return b(i) holds unknown i and a the
// inverse, with singular = 0; or singular = 1 when a pivot column had to be
// taken twice (a and b then hold nothing usable). Row 0, column 0 and b(0)
// stand outside the system and must be 0: a matrix of zeros only takes a(0, 0)
// as its pivot and fails with division by zero. Overflow fails with error 6.
void SolveLinearSystem(SquareTable& a, std::vector<float>& b, int16_t n, int16_t& singular);
