// Gauss-Jordan elimination with full pivoting: solves A·x = b in place,
// leaving the solution in b and the inverse of A in A.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// A square table of doubles with rows and columns 0 … n, all zero when made.
// Rows are contiguous, so row i, column j is Row(i)[j]. The zeros are
// requested from the system rather than written, so a table that the caller
// never fills costs no memory beyond what it touches.
class SquareTable {
public:
    // Fails with error 9 for a negative n and error 7 when the memory is not there.
    explicit SquareTable(int16_t n);

    int16_t Size() const { return n_; }
    size_t Stride() const { return stride_; }
    double* Row(int i) { return cells_.get() + size_t(i) * stride_; }
    const double* Row(int i) const { return cells_.get() + size_t(i) * stride_; }
    double& operator()(int i, int j) { return Row(i)[j]; }
    double operator()(int i, int j) const { return Row(i)[j]; }

private:
    struct FreeCells {
        void operator()(double* p) const { std::free(p); }
    };
    int16_t n_;
    size_t stride_;
    std::unique_ptr<double[], FreeCells> cells_;
};

// The size below which a pivot counts as zero: n · ε · the largest magnitude
// among a(1…n, 1…n), with ε the spacing of doubles at 1. A pivot at or below
// it means the matrix is singular to working precision.
double SingularBound(const SquareTable& a, int16_t n);

// Solves the n equations a(i, 1…n)·x = b(i), i = 1 … n, by Gauss-Jordan
// elimination with full pivoting. On return b(i) holds unknown i and a the
// inverse, with singular = 0; or singular = 1 when the largest element left
// for a pivot is at or below SingularBound (a and b then hold nothing
// usable). A matrix of zeros only is singular. Row 0, column 0 and b(0) stand
// outside the system. Overflow fails with error 6.
void SolveLinearSystem(SquareTable& a, std::vector<double>& b, int16_t n, int16_t& singular);
