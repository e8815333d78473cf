// The tableau's cells and the pivot kernel: vectorised row updates that also
// sum the squares and find the largest magnitude, shared among threads.
#include "opres/simplex/tableau.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "console/failure.h"

namespace {

// A pivot shares the rows of a tableau among up to kMostParts parts, one for
// every kCellsPerPart cells (2 MB), which as many threads as the process may
// run on (and no more than there are parts) update.
constexpr size_t kCellsPerPart = size_t(1) << 18;
constexpr size_t kMostParts = 8;

// The magnitude bits of a double: finite magnitudes order as the values do;
// above kLargestFinite lie infinity and then the NaNs.
constexpr uint64_t kMagnitudeMask = 0x7fffffffffffffffull;
constexpr uint64_t kLargestFinite = 0x7fefffffffffffffull;
constexpr uint64_t kInfinityBits = 0x7ff0000000000000ull;

using Doubles = double __attribute__((vector_size(32)));
using Words = uint64_t __attribute__((vector_size(32)));
constexpr int kLanes = sizeof(Doubles) / sizeof(double);

uint64_t LargestWord(const Words& w) {
    uint64_t m = 0;
    for (int k = 0; k < kLanes; ++k) m = w[k] > m ? w[k] : m;
    return m;
}

// What a row update finds out about the new row: the largest magnitude bits
// (above those of the largest finite double: an infinity or a NaN) and the
// sum of the squares.
struct RowSums {
    uint64_t largest = 0;
    double squares = 0;
};

// row(l) = row(l) - pivot(l)·f for l = 0 … n - 1 (with f = 0 the row stays),
// and squares(l) += row(l)² of the new row; so neither a fault nor the norms
// of the columns and rows that the pricing uses cost an extra pass over the
// tableau.
[[gnu::target_clones("avx2", "default")]]
RowSums UpdateRow(double* row, const double* pivot, double f, double* squares, int n) {
    Doubles d;
    for (int k = 0; k < kLanes; ++k) d[k] = f;
    Words largest{};
    Doubles sum{};
    int l = 0;
    for (; l + kLanes <= n; l += kLanes) {
        Doubles a, p, q;
        std::memcpy(&a, row + l, sizeof a);
        std::memcpy(&p, pivot + l, sizeof p);
        std::memcpy(&q, squares + l, sizeof q);
        a = a - p * d;
        const Doubles a2 = a * a;
        q = q + a2;
        sum = sum + a2;
        std::memcpy(row + l, &a, sizeof a);
        std::memcpy(squares + l, &q, sizeof q);
        Words w;
        std::memcpy(&w, &a, sizeof w);
        w &= kMagnitudeMask;
        largest = largest > w ? largest : w;
    }
    RowSums result{LargestWord(largest), 0};
    for (int k = 0; k < kLanes; ++k) result.squares += sum[k];
    for (; l < n; ++l) {
        row[l] = row[l] - pivot[l] * f;
        squares[l] += row[l] * row[l];
        result.squares += row[l] * row[l];
        uint64_t w;
        std::memcpy(&w, &row[l], sizeof w);
        result.largest = std::max(result.largest, w & kMagnitudeMask);
    }
    return result;
}

// An infinity is an overflow (error 6), a NaN an illegal call (error 5).
void CheckMagnitude(uint64_t largest) {
    if (largest > kInfinityBits) Fail(kIllegalFunctionCall);
    if (largest > kLargestFinite) Fail(kOverflow);
}

// One part of the rows for every kCellsPerPart cells of the tableau; set by
// the size alone, so that the sums (and the passes) are the same on every
// machine, however many threads share the parts.
size_t Parts(int h, int g) { return std::clamp<size_t>(size_t(h) * size_t(g) / kCellsPerPart, 1, kMostParts); }

// The threads this process may run at once: the processors it may run on.
size_t Threads() {
    static const size_t threads = [] {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0) return size_t(std::max(1, CPU_COUNT(&set)));
        return size_t(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return threads;
}

}  // namespace

Tableau::Tableau(int rows, int cols) : rows_(rows), cols_(cols), stride_(size_t(cols) + 1) {
    try {
        cells_.assign(size_t(rows) * stride_, 0.0);
    } catch (const std::bad_alloc&) {
        Fail(kOutOfMemory);
    }
}

void Tableau::Clear() { std::fill(cells_.begin(), cells_.end(), 0.0); }

PivotKernel::PivotKernel(Tableau& t)
    : t_(t), h_(t.ObjectiveRow()), g_(t.BoundColumn()),
      squares_(Parts(h_, g_), std::vector<double>(size_t(g_) + 1, 0.0)), unwanted_(size_t(g_) + 1, 0.0),
      rowSquares_(size_t(h_) + 1, 0.0) {
    ComputeNorms();
}

void PivotKernel::ComputeNorms() {
    std::fill(squares_[0].begin(), squares_[0].end(), 0.0);
    for (int i = 1; i < h_; ++i)
        rowSquares_[size_t(i)] = UpdateRow(t_.Row(i) + 1, t_.Row(i) + 1, 0, squares_[0].data() + 1, g_).squares;
}

void PivotKernel::Pivot(int r, int e) {
    double* pivotRow = t_.Row(r);
    const double p = pivotRow[e];
    for (int j = 1; j <= g_; ++j) pivotRow[j] /= p;
    pivotRow[e] = 1;
    for (std::vector<double>& part : squares_) std::fill(part.begin(), part.end(), 0.0);
    std::vector<uint64_t> largest(squares_.size(), 0);
    const RowSums pivotSums = UpdateRow(pivotRow + 1, pivotRow + 1, 0, squares_[0].data() + 1, g_);
    largest[0] = pivotSums.largest;
    rowSquares_[size_t(r)] = pivotSums.squares;
    const size_t parts = squares_.size(), threads = std::min(parts, Threads());
    const auto update = [this, r, e, parts, threads, &largest](size_t first) {
        for (size_t k = first; k < parts; k += threads) largest[k] = std::max(largest[k], UpdateRows(r, e, k));
    };
    std::vector<std::thread> helpers;
    for (size_t w = 1; w < threads; ++w) {
        try {
            helpers.emplace_back(update, w);
        } catch (const std::system_error&) {
            update(w);  // no thread to be had: its parts are done here
        }
    }
    update(0);
    for (std::thread& helper : helpers) helper.join();
    for (size_t k = 1; k < squares_.size(); ++k)
        for (int j = 1; j <= g_; ++j) squares_[0][size_t(j)] += squares_[k][size_t(j)];
    const uint64_t most = *std::max_element(largest.begin(), largest.end());
    CheckMagnitude(most);
    double mostValue;
    std::memcpy(&mostValue, &most, sizeof mostValue);
    growth_ = std::max(growth_, mostValue);
}

// Part k of the rows other than the pivot row r, each less its multiple of
// the pivot row; their squares go to squares_[k].
uint64_t PivotKernel::UpdateRows(int r, int e, size_t k) {
    const double* pivotRow = t_.Row(r);
    const int parts = int(squares_.size());
    const int first = 1 + int(k) * h_ / parts, last = (int(k) + 1) * h_ / parts;
    uint64_t largest = 0;
    for (int i = first; i <= last; ++i) {
        if (i == r) continue;
        double* row = t_.Row(i);
        double* squares = i == h_ ? unwanted_.data() : squares_[k].data();  // no norms for the objective row
        const RowSums sums = UpdateRow(row + 1, pivotRow + 1, row[e], squares + 1, g_);
        largest = std::max(largest, sums.largest);
        rowSquares_[size_t(i)] = sums.squares;
        row[e] = 0;
    }
    return largest;
}
