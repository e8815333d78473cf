// Gauss-Jordan elimination with full pivoting over a SquareTable, in double
// precision.
//
// Every step divides the pivot row and subtracts its multiples from all other
// rows, one multiply and one subtract per element, each rounded on its own (no
// fused multiply-add), in the order of the columns. The subtraction of a row
// is done four columns at a time; each lane rounds exactly as the scalar
// operation would, so the results are those of the plain loop, bit for bit,
// whichever instruction set runs it. While a row is updated its largest
// magnitude is taken, overall (to catch an overflow) and over the columns not
// yet pivoted (for the next pivot search), so the search costs no extra pass.
#include "multi/eqsolv.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "console/checked.h"

SquareTable::SquareTable(int16_t n) : n_(n), stride_(size_t(n) + 1) {
    if (n < 0) Fail(kSubscriptOutOfRange);
    cells_.reset(static_cast<double*>(std::calloc(stride_ * stride_, sizeof(double))));
    if (!cells_) Fail(kOutOfMemory);
}

double SingularBound(const SquareTable& a, int16_t n) {
    double largest = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) largest = std::max(largest, std::fabs(a(i, j)));
    return double(n) * DBL_EPSILON * largest;
}

namespace {

using Doubles = double __attribute__((vector_size(32)));
using Words = uint64_t __attribute__((vector_size(32)));
constexpr int kLanes = sizeof(Doubles) / sizeof(double);

// The bits of |x|: for finite magnitudes they order as the magnitudes do, and
// any value above kLargestFinite is an infinity or not a number.
constexpr uint64_t kMagnitudeMask = 0x7fffffffffffffffu;
constexpr uint64_t kLargestFinite = 0x7fefffffffffffffu;
uint64_t MagnitudeBits(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits & kMagnitudeMask;
}

// Largest magnitudes (as bits) of the values of a row: over all its columns,
// and over the columns still open for a pivot.
struct Magnitudes {
    uint64_t all = 0;
    uint64_t open = 0;
};

// By reference: a vector passed by value travels differently with and without
// AVX, and the kernel below is built both ways.
uint64_t Largest(const Words& w) {
    uint64_t m = 0;
    for (int k = 0; k < kLanes; ++k) m = w[k] > m ? w[k] : m;
    return m;
}

// row(l) = row(l) - pivot(l)·dum for l = 0 … n - 1; open(l) is all ones for a
// column open for a pivot, else 0.
[[gnu::target_clones("avx2", "default")]]
Magnitudes EliminateRow(double* row, const double* pivot, double dum, const uint64_t* open, int n) {
    Doubles d;  // lane by lane: adding dum to zeros would turn -0 into +0
    for (int k = 0; k < kLanes; ++k) d[k] = dum;
    Words all{}, inOpen{};
    int l = 0;
    for (; l + kLanes <= n; l += kLanes) {
        Doubles a, p;
        std::memcpy(&a, row + l, sizeof a);
        std::memcpy(&p, pivot + l, sizeof p);
        a = a - p * d;
        std::memcpy(row + l, &a, sizeof a);
        Words m, o;
        std::memcpy(&m, &a, sizeof m);
        std::memcpy(&o, open + l, sizeof o);
        m &= kMagnitudeMask;
        all = all > m ? all : m;
        m &= o;
        inOpen = inOpen > m ? inOpen : m;
    }
    Magnitudes result{Largest(all), Largest(inOpen)};
    for (; l < n; ++l) {
        row[l] = row[l] - pivot[l] * dum;
        const uint64_t m = MagnitudeBits(row[l]);
        if (m > result.all) result.all = m;
        if ((m & open[l]) > result.open) result.open = m & open[l];
    }
    return result;
}

// The row and column of one step's pivot.
struct Step {
    int16_t row = 0;
    int16_t col = 0;
};

class Elimination {
public:
    Elimination(SquareTable& a, std::vector<double>& b, int16_t n)
        : a_(a), b_(b), n_(n), steps_(size_t(n) + 1), open_(size_t(n) + 1, ~uint64_t(0)),
          rowOpen_(size_t(n) + 1), rowDone_(size_t(n) + 1) {}

    // Runs the steps; false when the matrix is singular.
    bool Run() {
        const uint64_t bound = MagnitudeBits(SingularBound(a_, n_));
        ScanAllRows();
        for (int16_t i = 1; i <= n_; ++i) {
            if (!ChoosePivot(bound)) return false;
            TakePivot(i);
            DividePivotRow();
            EliminateOtherRows();
        }
        RestoreColumnOrder();
        return true;
    }

private:
    void ScanAllRows() {
        for (int j = 1; j <= n_; ++j) {
            uint64_t m = 0;
            for (int k = 1; k <= n_; ++k) m = std::max(m, MagnitudeBits(a_(j, k)));
            rowOpen_[j] = m;
        }
    }

    // The first largest magnitude in the order of rows, then columns, among the
    // rows and columns not yet pivoted; false when it is at or below the bound.
    bool ChoosePivot(uint64_t bound) {
        uint64_t big = 0;
        int16_t row = 0;
        for (int16_t j = 1; j <= n_; ++j)
            if (!rowDone_[j] && rowOpen_[j] > big) {
                big = rowOpen_[j];
                row = j;
            }
        if (big <= bound) return false;
        for (int16_t k = 1; k <= n_; ++k)
            if (open_[k] && MagnitudeBits(a_(row, k)) == big) {
                irow_ = row;
                icol_ = k;
                return true;
            }
        return false;  // not reached: the row's largest open magnitude is in an open column
    }

    // Records the pivot and brings it onto the diagonal: row icol then holds
    // the pivot row, and is not searched again.
    void TakePivot(int16_t i) {
        open_[icol_] = 0;
        rowDone_[icol_] = true;
        steps_[i] = {irow_, icol_};
        if (irow_ == icol_) return;
        std::swap_ranges(a_.Row(irow_) + 1, a_.Row(irow_) + 1 + n_, a_.Row(icol_) + 1);
        std::swap(b_[irow_], b_[icol_]);
    }

    void DividePivotRow() {
        double* row = a_.Row(icol_);
        const Double piv = row[icol_];
        row[icol_] = 1;
        for (int l = 1; l <= n_; ++l) row[l] = Double(row[l]) / piv;
        b_[icol_] = Double(b_[icol_]) / piv;
    }

    void EliminateOtherRows() {
        const double* pivot = a_.Row(icol_) + 1;
        const Double bPivot = b_[icol_];
        for (int ll = 1; ll <= n_; ++ll) {
            if (ll == icol_) continue;
            double* row = a_.Row(ll);
            const double dum = row[icol_];
            row[icol_] = 0;
            const Magnitudes m = EliminateRow(row + 1, pivot, dum, &open_[1], n_);
            if (m.all > kLargestFinite) Fail(kOverflow);
            rowOpen_[ll] = m.open;
            b_[ll] = Double(b_[ll]) - bPivot * Double(dum);
        }
    }

    // The row exchanges permuted the columns of the inverse; undo them in
    // reverse order of the steps.
    void RestoreColumnOrder() {
        for (int16_t l = n_; l >= 1; --l) {
            const int16_t p = steps_[l].row, q = steps_[l].col;
            if (p == q) continue;
            for (int k = 1; k <= n_; ++k) std::swap(a_(k, p), a_(k, q));
        }
    }

    SquareTable& a_;
    std::vector<double>& b_;
    const int16_t n_;
    std::vector<Step> steps_;
    std::vector<uint64_t> open_;     // all ones for a column not yet pivoted
    std::vector<uint64_t> rowOpen_;  // largest open magnitude of each row
    std::vector<bool> rowDone_;      // the row holds an earlier pivot
    int16_t irow_ = 0, icol_ = 0;
};

}  // namespace

void SolveLinearSystem(SquareTable& a, std::vector<double>& b, int16_t n, int16_t& singular) {
    Elimination elimination(a, b, n);
    singular = elimination.Run() ? 0 : 1;
}
