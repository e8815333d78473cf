// The columns of the scaled problem as the passes read them: the nonzero
// entries of each variable's column, and the slacks' unit columns implied.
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
    // The entries of all the variables' columns.
    size_t Entries() const { return value_.size(); }

private:
    int rows_, vars_;
    std::vector<size_t> start_;  // column j's entries at start_[j] … start_[j + 1] - 1
    std::vector<int> row_;
    std::vector<double> value_;
};
