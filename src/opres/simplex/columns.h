// The columns of the scaled problem as the passes read them, the slacks'
// unit columns implied: where at least half of the coefficients are not 0,
// every column in full and every row in full beside them; otherwise the
// nonzero entries of each column, and the same entries by rows. The rows serve
// products with a row vector that is mostly 0.
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "opres/simplex/problem.h"

class Columns {
public:
    explicit Columns(const Problem& p);

    int Rows() const { return rows_; }
    int Vars() const { return vars_; }
    // Columns 1 … vars are the variables, vars + i the slack of row i.
    int Count() const { return vars_ + rows_; }
    // Whether the variables' columns are held in full (at least half their
    // entries are not 0).
    bool Dense() const { return full_; }

    // f(k, a) for each nonzero entry a in row k of column j.
    template <class F>
    void ForEach(int j, F f) const {
        if (j > vars_) return f(j - vars_, 1.0);
        if (full_) {
            const double* column = FullColumn(j);
            for (int k = 1; k <= rows_; ++k)
                if (column[k - 1] != 0) f(k, column[k - 1]);
            return;
        }
        for (size_t q = start_[size_t(j)]; q < start_[size_t(j) + 1]; ++q) f(row_[q], value_[q]);
    }
    // y·(column j) for y indexed by rows 1 … rows.
    double Dot(const std::vector<double>& y, int j) const;
    // y·(column j) summed in long double, and |y|·|column j|.
    std::pair<long double, double> DotWithSize(const std::vector<double>& y, int j) const;
    // Column j in full, rows 1 … rows.
    std::vector<double> Full(int j) const;
    // out(j) += rho·(column j) for the variables j = 1 … vars (rho indexed
    // by rows).
    void AddRowProducts(const std::vector<double>& rho, std::vector<double>& out) const;

private:
    const double* FullColumn(int j) const { return value_.data() + size_t(j - 1) * size_t(rows_); }
    const double* FullRow(int k) const { return rowValue_.data() + size_t(k - 1) * size_t(vars_); }
    void GatherColumns(const Problem& p);
    void GatherRows();
    void AddFullProducts(const std::vector<double>& rho, std::vector<double>& out) const;

    int rows_, vars_;
    bool full_ = false;
    // in full: column j at (j - 1)·rows of value_ and row k at (k - 1)·vars
    // of rowValue_; otherwise its nonzero
    // entries at start_[j] … start_[j + 1] - 1 of row_ and value_, and row
    // k's at rowStart_[k] … rowStart_[k + 1] - 1 of column_ and rowValue_
    std::vector<size_t> start_;
    std::vector<int> row_;
    std::vector<double> value_;
    std::vector<size_t> rowStart_;
    std::vector<int> column_;
    std::vector<double> rowValue_;
};
