// The scaled problem's columns, gathered once from the model.
#include "opres/simplex/columns.h"

#include <sched.h>

#include <algorithm>
#include <thread>

Columns::Columns(const Problem& p) : rows_(p.Rows()), vars_(p.Vars()), start_(size_t(vars_) + 2, 0) {
    for (int j = 1; j <= vars_; ++j) {
        start_[size_t(j)] = value_.size();
        for (int k = 1; k <= rows_; ++k) {
            const double a = p.ScaledCoefficient(k, j);
            if (a == 0) continue;
            row_.push_back(k);
            value_.push_back(a);
        }
    }
    start_[size_t(vars_) + 1] = value_.size();
    GatherRows();
}

void Columns::GatherRows() {
    const size_t cells = size_t(rows_) * size_t(vars_);
    fullRows_ = 2 * value_.size() >= cells;
    if (fullRows_) {
        rowValue_.assign(cells, 0.0);
        for (int j = 1; j <= vars_; ++j)
            for (size_t q = start_[size_t(j)]; q < start_[size_t(j) + 1]; ++q)
                rowValue_[size_t(row_[q] - 1) * size_t(vars_) + size_t(j - 1)] = value_[q];
        return;
    }
    rowStart_.assign(size_t(rows_) + 2, 0);
    for (int k : row_) ++rowStart_[size_t(k) + 1];
    for (size_t k = 1; k < rowStart_.size(); ++k) rowStart_[k] += rowStart_[k - 1];
    column_.resize(value_.size());
    rowValue_.resize(value_.size());
    std::vector<size_t> next(rowStart_.begin(), rowStart_.end() - 1);
    for (int j = 1; j <= vars_; ++j)
        for (size_t q = start_[size_t(j)]; q < start_[size_t(j) + 1]; ++q) {
            const size_t at = next[size_t(row_[q])]++;
            column_[at] = j;
            rowValue_[at] = value_[q];
        }
}

namespace {

// A product with rows in full shares the columns among threads, one part for
// every kCellsPerPart cells it reads (2 MB) and at most kMostParts; each
// result is summed by one thread in the order of the rows, so the results are
// the same however many threads there are.
constexpr size_t kCellsPerPart = size_t(1) << 18;
constexpr size_t kMostParts = 8;

// The threads this process may run at once: the processors it may run on.
size_t Threads() {
    static const size_t threads = [] {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0) return size_t(std::max(1, CPU_COUNT(&set)));
        return size_t(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return threads;
}

// to(j) += f·row(j), j = 0 … n - 1.
[[gnu::target_clones("avx2", "default")]]
void AddMultiple(double* __restrict to, const double* __restrict row, double f, int n) {
    for (int j = 0; j < n; ++j) to[j] += f * row[j];
}

}  // namespace

void Columns::AddRowProducts(const std::vector<double>& rho, std::vector<double>& out) const {
    if (!fullRows_) {
        for (int k = 1; k <= rows_; ++k) {
            const double f = rho[size_t(k)];
            if (f == 0) continue;
            for (size_t q = rowStart_[size_t(k)]; q < rowStart_[size_t(k) + 1]; ++q)
                out[size_t(column_[q])] += f * rowValue_[q];
        }
        return;
    }
    std::vector<int> used;
    for (int k = 1; k <= rows_; ++k)
        if (rho[size_t(k)] != 0) used.push_back(k);
    const size_t cells = used.size() * size_t(vars_);
    const size_t parts = std::clamp<size_t>(cells / kCellsPerPart, 1, kMostParts);
    const size_t threads = std::min(parts, Threads());
    // columns first … last - 1 (from 0) of every row used
    const auto part = [&](size_t k) {
        const int first = int(k * size_t(vars_) / parts), last = int((k + 1) * size_t(vars_) / parts);
        for (int i : used)
            AddMultiple(out.data() + 1 + first, rowValue_.data() + size_t(i - 1) * size_t(vars_) + size_t(first),
                        rho[size_t(i)], last - first);
    };
    const auto share = [&](size_t first) {
        for (size_t k = first; k < parts; k += threads) part(k);
    };
    std::vector<std::thread> helpers;
    for (size_t w = 1; w < threads; ++w) helpers.emplace_back(share, w);
    share(0);
    for (std::thread& helper : helpers) helper.join();
}

double Columns::Dot(const std::vector<double>& y, int j) const {
    double sum = 0;
    ForEach(j, [&](int k, double a) { sum += a * y[size_t(k)]; });
    return sum;
}

std::pair<long double, double> Columns::DotWithSize(const std::vector<double>& y, int j) const {
    long double sum = 0;
    double size = 0;
    ForEach(j, [&](int k, double a) {
        sum += (long double)(a) * y[size_t(k)];
        size += std::fabs(a * y[size_t(k)]);
    });
    return {sum, size};
}

std::vector<double> Columns::Full(int j) const {
    std::vector<double> column(size_t(rows_) + 1, 0.0);
    ForEach(j, [&](int k, double a) { column[size_t(k)] = a; });
    return column;
}
