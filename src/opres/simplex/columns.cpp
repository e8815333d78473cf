// The scaled problem's columns, gathered once from the model, and their
// products with a row.
#include "opres/simplex/columns.h"

#include <algorithm>

#include "opres/simplex/threads.h"
#include "opres/simplex/vectors.h"

namespace {

// A product with the columns in full shares them among threads, one part for
// every kCellsPerPart cells it reads (2 MB; by rows, where the row vector is
// mostly 0, kRowCellsPerPart, 8 MB: below that the threads cost more than
// they save) and at most kMostParts; each result is summed by one thread in
// the order of the rows.
constexpr size_t kCellsPerPart = size_t(1) << 18;
constexpr size_t kRowCellsPerPart = size_t(1) << 20;
constexpr size_t kMostParts = 8;

// f(k, j) for every coefficient, in blocks of kBlock columns, so that the
// model's numbers are read in runs whichever way round the problem takes them.
template <class F>
void EachCoefficient(int rows, int vars, F f) {
    constexpr int kBlock = 64;
    for (int first = 1; first <= vars; first += kBlock)
        for (int k = 1; k <= rows; ++k)
            for (int j = first; j <= std::min(vars, first + kBlock - 1); ++j) f(k, j);
}

}  // namespace

Columns::Columns(const Problem& p) : rows_(p.Rows()), vars_(p.Vars()) {
    full_ = 2 * p.Nonzeros() >= size_t(rows_) * size_t(vars_);
    if (full_) {
        value_.resize(size_t(rows_) * size_t(vars_));
        rowValue_.resize(value_.size());
        EachCoefficient(rows_, vars_, [&](int k, int j) {
            const double a = p.ScaledCoefficient(k, j);
            value_[size_t(j - 1) * size_t(rows_) + size_t(k - 1)] = a;
            rowValue_[size_t(k - 1) * size_t(vars_) + size_t(j - 1)] = a;
        });
        return;
    }
    GatherColumns(p);
    GatherRows();
}

void Columns::GatherColumns(const Problem& p) {
    start_.assign(size_t(vars_) + 2, 0);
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
}

void Columns::GatherRows() {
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

void Columns::AddRowProducts(const std::vector<double>& rho, std::vector<double>& out) const {
    if (full_) return AddFullProducts(rho, out);
    for (int k = 1; k <= rows_; ++k) {
        const double f = rho[size_t(k)];
        if (f == 0) continue;
        for (size_t q = rowStart_[size_t(k)]; q < rowStart_[size_t(k) + 1]; ++q) out[size_t(column_[q])] += f * rowValue_[q];
    }
}

// Each column's product with rho: where rho is mostly 0, the multiples of
// the rows where it is not added up in the order of the rows; otherwise each
// column's dot product with rho. The columns in parts among threads.
void Columns::AddFullProducts(const std::vector<double>& rho, std::vector<double>& out) const {
    std::vector<int> used;
    for (int k = 1; k <= rows_; ++k)
        if (rho[size_t(k)] != 0) used.push_back(k);
    const bool few = 4 * used.size() < size_t(rows_);
    const size_t cells = (few ? used.size() : size_t(rows_)) * size_t(vars_);
    const size_t parts = std::clamp<size_t>(cells / (few ? kRowCellsPerPart : kCellsPerPart), 1, kMostParts);
    ShareParts(parts, [&](size_t p) {
        const int first = 1 + int(p * size_t(vars_) / parts), last = int((p + 1) * size_t(vars_) / parts);
        if (few) {
            for (int k : used) AddMultiple(out.data() + first, FullRow(k) + (first - 1), rho[size_t(k)], last - first + 1);
            return;
        }
        for (int j = first; j <= last; ++j) out[size_t(j)] += DotProduct(FullColumn(j), rho.data() + 1, rows_);
    });
}

double Columns::Dot(const std::vector<double>& y, int j) const {
    if (full_ && j <= vars_) return DotProduct(FullColumn(j), y.data() + 1, rows_);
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
    if (full_ && j <= vars_) {
        std::copy(FullColumn(j), FullColumn(j) + rows_, column.begin() + 1);
        return column;
    }
    ForEach(j, [&](int k, double a) { column[size_t(k)] = a; });
    return column;
}
