// Gauss-Jordan elimination with full pivoting over a SquareTable, in double
// precision, giving the results of the plain loops bit for bit.
//
// Each step of the plain loops divides the pivot row and subtracts a multiple
// of it from every other row: element (r, c) becomes a(r, c) - p(c)·d(r), one
// multiply and one subtract, each rounded on its own (no fused multiply-add).
// Only the rows and columns not yet pivoted decide the next pivot, so only
// they are brought up to date at once; the rows already pivoted and the
// columns already pivoted (where the inverse grows) are brought up to date
// every kBlock steps, from the recorded pivot rows p and multipliers d. Every
// element still sees the same operations in the same order, so the result is
// the same; but the deferred ones are done while a row stays in the nearest
// cache, against pivot rows that stay in the next one, instead of sweeping the
// whole table from memory at every step.
//
// To keep both parts contiguous, the rows and columns are physically reordered
// as they are pivoted: working row and column k hold the pivot of step k, and
// those after k the part still open. Labels remember where each working row and
// column stands in the plain loops (the plain row exchange of a step only
// exchanges two labels), and the table is put back in that order at the end.
//
// The open rows are updated a step at a time, their largest magnitude taken
// on the way for the next pivot search. The deferred updates of a block are
// applied to tiles of a few rows by a few vectors of columns held in
// registers through all the block's steps: the pivot rows are read once for
// the rows of a tile, and the table once a block. Each lane rounds as the
// scalar operation would, whichever instruction set runs it. An overflow
// fails at once in the open rows, and at the end of the block in the
// deferred part (an infinity stays one, so none is missed).
#include "multi/eqsolv.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "console/checked.h"
#include "multi/rowupdates.h"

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

// Steps whose deferred updates are gathered before they are applied.
constexpr int kBlock = 32;

void FailOnOverflow(int64_t magnitude) {
    if (magnitude > kLargestFinite) Fail(kOverflow);
}

// The row and column (in the plain loops' order) of one step's pivot.
struct Step {
    int row = 0;
    int col = 0;
};

class Elimination {
public:
    Elimination(SquareTable& a, std::vector<double>& b, int n)
        : a_(a), b_(b), n_(n), steps_(size_t(n) + 1), rowLabel_(size_t(n) + 1), colLabel_(size_t(n) + 1),
          rowAt_(size_t(n) + 1), rowOpen_(size_t(n) + 1), pivots_(size_t(kBlock) * a.Stride()),
          multipliers_(a.Stride() * kBlock) {
        for (int i = 0; i <= n; ++i) rowLabel_[i] = colLabel_[i] = rowAt_[i] = i;
    }

    // Runs the steps; false when the matrix is singular.
    bool Run() {
        const int64_t bound = MagnitudeBits(SingularBound(a_, n_));
        ScanAllRows();
        for (int k = 1; k <= n_; ++k) {
            if ((k - 1) % kBlock == 0) first_ = k;
            if (!ChoosePivot(k, bound)) {
                ApplyDeferred(k - 1);  // an overflow there counts as in the plain loops
                return false;
            }
            TakePivot(k);
            DividePivotRow(k);
            EliminatePivotedRows(k);
            EliminateOpenRows(k);
            if (k % kBlock == 0 || k == n_) ApplyDeferred(k);
        }
        PutInPlainOrder();
        RestoreColumnOrder();
        return true;
    }

private:
    double* Pivot(int step) { return &pivots_[size_t(step - first_) * a_.Stride()]; }
    double& Multiplier(int row, int step) { return multipliers_[size_t(row) * kBlock + size_t(step - first_)]; }

    void ScanAllRows() {
        for (int j = 1; j <= n_; ++j) {
            int64_t m = 0;
            for (int k = 1; k <= n_; ++k) m = std::max(m, MagnitudeBits(a_(j, k)));
            rowOpen_[j] = m;
        }
    }

    // The largest magnitude among the open rows and columns k … n, the first
    // in the plain loops' order of rows, then columns; false when it is at or
    // below the bound.
    bool ChoosePivot(int k, int64_t bound) {
        int row = 0;
        int64_t big = 0;
        for (int r = k; r <= n_; ++r)
            if (rowOpen_[r] > big || (rowOpen_[r] == big && row && rowLabel_[r] < rowLabel_[row])) {
                big = rowOpen_[r];
                row = r;
            }
        if (big <= bound) return false;
        int col = 0;
        for (int c = k; c <= n_; ++c)
            if (MagnitudeBits(a_(row, c)) == big && (!col || colLabel_[c] < colLabel_[col])) col = c;
        pivotRow_ = row;
        pivotCol_ = col;
        return true;
    }

    // The plain loops exchange the pivot's row with the row numbered as its
    // column: here the two labels (and right-hand sides) are exchanged. The
    // pivot row is brought up to date and moved with its column to working
    // position k.
    void TakePivot(int k) {
        const int irow = rowLabel_[pivotRow_], icol = colLabel_[pivotCol_];
        steps_[k] = {irow, icol};
        if (irow != icol) {
            const int other = rowAt_[icol];
            std::swap(rowLabel_[pivotRow_], rowLabel_[other]);
            rowAt_[irow] = other;
            rowAt_[icol] = pivotRow_;
            std::swap(b_[irow], b_[icol]);
        }
        for (int s = first_; s < k; ++s) Replay(pivotRow_, s, 1, s);
        SwapRows(pivotRow_, k);
        SwapColumns(pivotCol_, k);
    }

    void SwapRows(int r, int k) {
        if (r == k) return;
        std::swap_ranges(a_.Row(r) + 1, a_.Row(r) + 1 + n_, a_.Row(k) + 1);
        std::swap_ranges(&Multiplier(r, first_), &Multiplier(r, first_) + kBlock, &Multiplier(k, first_));
        std::swap(rowLabel_[r], rowLabel_[k]);
        rowAt_[rowLabel_[r]] = r;
        rowAt_[rowLabel_[k]] = k;
    }

    void SwapColumns(int c, int k) {
        if (c == k) return;
        for (int r = 1; r <= n_; ++r) std::swap(a_(r, c), a_(r, k));
        for (int s = first_; s < k; ++s) std::swap(Pivot(s)[c], Pivot(s)[k]);
        std::swap(colLabel_[c], colLabel_[k]);
    }

    void DividePivotRow(int k) {
        double* row = a_.Row(k);
        const Double piv = row[k];
        row[k] = 1;
        for (int l = 1; l <= n_; ++l) row[l] = Double(row[l]) / piv;
        std::memcpy(Pivot(k), row, sizeof(double) * a_.Stride());
        b_[rowLabel_[k]] = Double(b_[rowLabel_[k]]) / piv;
    }

    // b(r) = b(r) - b(pivot)·d for the row at working position r.
    void EliminateRightSide(int r, int k, Double d) {
        b_[rowLabel_[r]] = Double(b_[rowLabel_[r]]) - Double(b_[rowLabel_[k]]) * d;
    }

    // The rows pivoted before step k need only their value in column k now,
    // for their multiplier: that one element is brought up to date and
    // eliminated; the rest of the row waits.
    void EliminatePivotedRows(int k) {
        const double p = Pivot(k)[k];
        for (int r = 1; r < k; ++r) {
            double& cell = a_(r, k);
            for (int s = std::max(r + 1, first_); s < k; ++s) cell = cell - Pivot(s)[k] * Multiplier(r, s);
            FailOnOverflow(MagnitudeBits(cell));
            const double d = cell;
            Multiplier(r, k) = d;
            cell = 0 - p * d;
            FailOnOverflow(MagnitudeBits(cell));
            EliminateRightSide(r, k, d);
        }
    }

    // The open rows are eliminated in the pivot's column and the open ones,
    // their largest open magnitude kept for the next search.
    void EliminateOpenRows(int k) {
        // every other step from the last row back, so that a step starts on
        // the rows that the one before left in the cache
        const bool down = k % 2 == 1;
        for (int i = k + 1; i <= n_; ++i) EliminateOpenRow(down ? i : n_ + k + 1 - i, k);
    }

    void EliminateOpenRow(int r, int k) {
        const double* pivot = Pivot(k);
        double* row = a_.Row(r);
        const double d = row[k];
        Multiplier(r, k) = d;
        row[k] = 0 - pivot[k] * d;
        FailOnOverflow(MagnitudeBits(row[k]));
        rowOpen_[r] = SubtractMultiple(row + k + 1, pivot + k + 1, d, n_ - k);
        FailOnOverflow(rowOpen_[r]);
        EliminateRightSide(r, k, d);
    }

    // Step s's update of row r over the working columns from … to - 1.
    void Replay(int r, int s, int from, int to) {
        if (to <= from) return;
        FailOnOverflow(SubtractMultiple(a_.Row(r) + from, Pivot(s) + from, Multiplier(r, s), to - from));
    }

    // Applies the updates of steps first_ … last that were deferred: to the
    // columns pivoted before each step, and in the rows pivoted before it
    // also to the columns still open after the block (the columns pivoted in
    // between had theirs when they were pivoted). The rows pivoted within the
    // block start at the step after their own; every other row takes every
    // step on the columns pivoted before the block (and, pivoted, on those
    // still open), in tiles, and on the block's own columns the steps after
    // each.
    void ApplyDeferred(int last) {
        if (last < first_) return;
        for (int r = first_; r <= last; ++r)
            for (int s = r + 1; s <= last; ++s) {
                Replay(r, s, 1, s);
                Replay(r, s, last + 1, n_ + 1);
            }
        UpdateRectangle(1, first_, 1, first_, last);
        UpdateRectangle(1, first_, last + 1, n_ + 1, last);
        UpdateRectangle(last + 1, n_ + 1, 1, first_, last);
        for (int r = 1; r <= n_; ++r)
            if (r < first_ || r > last)
                for (int s = first_ + 1; s <= last; ++s) Replay(r, s, first_, s);
    }

    // Every step first_ … last on working rows [rowFrom, rowTo) and columns [colFrom, colTo).
    void UpdateRectangle(int rowFrom, int rowTo, int colFrom, int colTo, int last) {
        if (rowTo <= rowFrom || colTo <= colFrom) return;
        const StepBlock block{Pivot(first_) + colFrom, a_.Stride(), &Multiplier(rowFrom, first_), kBlock,
                              last - first_ + 1};
        if (!SubtractMultiples(a_.Row(rowFrom) + colFrom, a_.Stride(), rowTo - rowFrom, colTo - colFrom, block))
            Fail(kOverflow);
    }

    // Working row r, column c to the plain loops' row rowLabel(r), column colLabel(c).
    void PutInPlainOrder() {
        for (int r = 1; r <= n_; ++r)
            while (rowLabel_[r] != r) {
                const int target = rowLabel_[r];
                std::swap_ranges(a_.Row(r) + 1, a_.Row(r) + 1 + n_, a_.Row(target) + 1);
                std::swap(rowLabel_[r], rowLabel_[target]);
            }
        for (int c = 1; c <= n_; ++c)
            while (colLabel_[c] != c) {
                const int target = colLabel_[c];
                for (int r = 1; r <= n_; ++r) std::swap(a_(r, c), a_(r, target));
                std::swap(colLabel_[c], colLabel_[target]);
            }
    }

    // The row exchanges permuted the columns of the inverse; undo them in
    // reverse order of the steps.
    void RestoreColumnOrder() {
        for (int l = n_; l >= 1; --l) {
            const int p = steps_[l].row, q = steps_[l].col;
            if (p == q) continue;
            for (int k = 1; k <= n_; ++k) std::swap(a_(k, p), a_(k, q));
        }
    }

    SquareTable& a_;
    std::vector<double>& b_;
    const int n_;
    std::vector<Step> steps_;
    std::vector<int> rowLabel_;   // working row → row of the plain loops
    std::vector<int> colLabel_;   // working column → column of the plain loops
    std::vector<int> rowAt_;      // row of the plain loops → working row
    std::vector<int64_t> rowOpen_;    // largest open magnitude of each open working row
    std::vector<double> pivots_;      // the divided pivot rows of the block's steps
    std::vector<double> multipliers_; // per working row, its multiplier at each step of the block
    int first_ = 1;               // the block's first step
    int pivotRow_ = 0, pivotCol_ = 0;
};

}  // namespace

void SolveLinearSystem(SquareTable& a, std::vector<double>& b, int16_t n, int16_t& singular) {
    Elimination elimination(a, b, n);
    singular = elimination.Run() ? 0 : 1;
}
