// The columns of the scaled problem as the passes read them: the nonzero
// entries of each variable's column, and the slacks' unit columns implied;
// the same entries by rows too, for products with a row: as the nonzero
// entries of each row where the coefficients are sparse, in full where at
// least half of them are not 0.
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

    // f(k, a) for each nonzero entry a in row k of column j.
    template <class F>
    void ForEach(int j, F f) const {
        if (j > vars_) return f(j - vars_, 1.0);
        for (size_t q = start_[size_t(j)]; q < start_[size_t(j) + 1]; ++q) f(row_[q], value_[q]);
    }
    // y·(column j) for y indexed by rows 1 … rows.
    double Dot(const std::vector<double>& y, int j) const;
    // y·(column j) summed in long double, and |y|·|column j|.
    std::pair<long double, double> DotWithSize(const std::vector<double>& y, int j) const;
    // Column j in full, rows 1 … rows.
    std::vector<double> Full(int j) const;
    // out(j) += rho·(column j) for the variables j = 1 … vars, the nonzero
    // entries of rho (indexed by rows) taken row by row.
    void AddRowProducts(const std::vector<double>& rho, std::vector<double>& out) const;
    size_t Entries() const { return value_.size(); }

private:
    int rows_, vars_;
    std::vector<size_t> start_;  // column j's entries at start_[j] … start_[j + 1] - 1
    std::vector<int> row_;
    std::vector<double> value_;
    void GatherRows();

    // sparse: row k's entries at rowStart_[k] … rowStart_[k + 1] - 1;
    // in full: row k at (k - 1)·vars of rowValue_
    bool fullRows_;
    std::vector<size_t> rowStart_;
    std::vector<int> column_;
    std::vector<double> rowValue_;
};
