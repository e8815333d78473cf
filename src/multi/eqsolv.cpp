// Gauss-Jordan elimination with full pivoting over a SquareTable.
//
// Every step divides the pivot row and subtracts its multiples from all other
// rows, one single-precision multiply and one subtract per element, in the
// order of the columns. The subtraction of a row is done eight columns at a
// time; each lane rounds exactly as the scalar operation would, so the results
// are those of the plain loop, bit for bit. While a row is updated its largest
// magnitude is taken, overall (to catch an overflow) and over the columns not
// yet pivoted (for the next pivot search), so the search costs no extra pass.
#include "multi/eqsolv.h"

#include <cstring>
#include <utility>

#include "console/checked.h"

SquareTable::SquareTable(int16_t n) : n_(n), stride_(size_t(n) + 1) {
    if (n < 0) Fail(kSubscriptOutOfRange);
    cells_.reset(static_cast<float*>(std::calloc(stride_ * stride_, sizeof(float))));
    if (!cells_) Fail(kOutOfMemory);
}

namespace {

using Floats = float __attribute__((vector_size(32)));
using Words = uint32_t __attribute__((vector_size(32)));
constexpr int kLanes = sizeof(Floats) / sizeof(float);

// The bits of |x|: for finite magnitudes they order as the magnitudes do, and
// any value above kLargestFinite is an infinity or not a number.
constexpr uint32_t kMagnitudeMask = 0x7fffffff;
constexpr uint32_t kLargestFinite = 0x7f7fffff;
uint32_t MagnitudeBits(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits & kMagnitudeMask;
}

// Largest magnitudes (as bits) of the values of a row: over all its columns,
// and over the columns still open for a pivot.
struct Magnitudes {
    uint32_t all = 0;
    uint32_t open = 0;
};

// By reference: a vector passed by value travels differently with and without
// AVX, and the kernel below is built both ways.
uint32_t Largest(const Words& w) {
    uint32_t m = 0;
    for (int k = 0; k < kLanes; ++k) m = w[k] > m ? w[k] : m;
    return m;
}

// row(l) = row(l) - pivot(l)·dum for l = 0 … n - 1; open(l) is all ones for a
// column open for a pivot, else 0.
[[gnu::target_clones("avx2", "default")]]
Magnitudes EliminateRow(float* row, const float* pivot, float dum, const uint32_t* open, int n) {
    Floats d;  // lane by lane: adding dum to zeros would turn -0 into +0
    for (int k = 0; k < kLanes; ++k) d[k] = dum;
    Words all{}, inOpen{};
    int l = 0;
    for (; l + kLanes <= n; l += kLanes) {
        Floats a, p;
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
        const uint32_t m = MagnitudeBits(row[l]);
        if (m > result.all) result.all = m;
        if ((m & open[l]) > result.open) result.open = m & open[l];
    }
    return result;
}

// One row of the work table.
struct StepRecord {
    int16_t pivotRow = 0;
    int16_t pivotCol = 0;
    int16_t used = 0;  // indexed by column: how often it was the pivot column
};

class Elimination {
public:
    Elimination(SquareTable& a, std::vector<float>& b, int16_t n)
        : a_(a), b_(b), n_(n), table_(size_t(n) + 1), open_(size_t(n) + 1, ~0u), rowOpen_(size_t(n) + 1) {}

    // Runs the steps; false when a pivot column was taken twice.
    bool Run() {
        for (int i = 1; i <= n_; ++i) {
            if (repeated_) return false;
            if (i == 1) ScanAllRows();
            ChoosePivot();
            TakePivot(i);
            DividePivotRow();
            EliminateOtherRows();
        }
        RestoreColumnOrder();
        for (int i = 1; i <= n_; ++i)
            if (table_[i].used != 1) return false;
        return true;
    }

private:
    void ScanAllRows() {
        for (int j = 1; j <= n_; ++j) {
            uint32_t m = 0;
            for (int k = 1; k <= n_; ++k) m = std::max(m, MagnitudeBits(a_(j, k)));
            rowOpen_[j] = m;
        }
    }

    // The first largest magnitude in the order of rows, then columns, among the
    // rows and columns not yet pivoted; when every one is zero the previous
    // pivot stands.
    void ChoosePivot() {
        uint32_t big = 0;
        int16_t row = 0;
        for (int j = 1; j <= n_; ++j)
            if (table_[j].used == 0 && rowOpen_[j] > big) {
                big = rowOpen_[j];
                row = j;
            }
        if (big == 0) return;
        for (int k = 1; k <= n_; ++k)
            if (open_[k] && MagnitudeBits(a_(row, k)) == big) {
                irow_ = row;
                icol_ = k;
                return;
            }
    }

    // Records the pivot and brings it onto the diagonal.
    void TakePivot(int16_t i) {
        if (++table_[icol_].used > 1) repeated_ = true;
        open_[icol_] = 0;
        table_[i].pivotRow = irow_;
        table_[i].pivotCol = icol_;
        if (irow_ == icol_) return;
        std::swap_ranges(a_.Row(irow_) + 1, a_.Row(irow_) + 1 + n_, a_.Row(icol_) + 1);
        std::swap(b_[irow_], b_[icol_]);
    }

    void DividePivotRow() {
        float* row = a_.Row(icol_);
        const Single piv = row[icol_];
        row[icol_] = 1;
        for (int l = 1; l <= n_; ++l) row[l] = Single(row[l]) / piv;
        b_[icol_] = Single(b_[icol_]) / piv;
    }

    void EliminateOtherRows() {
        const float* pivot = a_.Row(icol_) + 1;
        const Single bPivot = b_[icol_];
        for (int ll = 1; ll <= n_; ++ll) {
            if (ll == icol_) continue;
            float* row = a_.Row(ll);
            const float dum = row[icol_];
            row[icol_] = 0;
            const Magnitudes m = EliminateRow(row + 1, pivot, dum, &open_[1], n_);
            if (m.all > kLargestFinite) Fail(kOverflow);
            rowOpen_[ll] = m.open;
            b_[ll] = Single(b_[ll]) - bPivot * Single(dum);
        }
    }

    // The row exchanges permuted the columns of the inverse; undo them in
    // reverse order of the steps.
    void RestoreColumnOrder() {
        for (int16_t l = n_; l >= 1; --l) {
            const int16_t p = table_[l].pivotRow, q = table_[l].pivotCol;
            if (p == q) continue;
            for (int k = 1; k <= n_; ++k) std::swap(a_(k, p), a_(k, q));
        }
    }

    SquareTable& a_;
    std::vector<float>& b_;
    const int16_t n_;
    std::vector<StepRecord> table_;
    std::vector<uint32_t> open_;     // all ones for a column not yet pivoted
    std::vector<uint32_t> rowOpen_;  // largest open magnitude of each row
    int16_t irow_ = 0, icol_ = 0;
    bool repeated_ = false;
};

}  // namespace

void SolveLinearSystem(SquareTable& a, std::vector<float>& b, int16_t n, int16_t& singular) {
    singular = 0;
    Elimination elimination(a, b, n);
    singular = elimination.Run() ? 0 : 1;
}
