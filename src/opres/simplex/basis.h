// The basis of the passes, and the tolerance that each basic value and each
// reduced cost is held to.
#pragma once
#include <algorithm>
#include <vector>

#include "opres/simplex/tolerances.h"

class Basis {
public:
    // The slack basis of a problem of `rows` rows and `vars` variables.
    Basis(int rows, int vars)
        : rows_(rows), vars_(vars), columns_(size_t(rows) + 1), rowTolerance_(size_t(rows) + 1),
          costTolerance_(size_t(vars + rows + 1) + 1) {
        ToSlacks();
    }

    // The column of the basic variable of each row (index 0 unused).
    const std::vector<int>& Columns() const { return columns_; }
    int Column(int i) const { return columns_[size_t(i)]; }
    // basic[j] is 1 for each column j of the basis.
    std::vector<char> Marks() const {
        std::vector<char> basic(costTolerance_.size(), 0);
        for (int i = 1; i <= rows_; ++i) basic[size_t(Column(i))] = 1;
        return basic;
    }

    // Column e basic in row r: the row's value and the cost of the column
    // that leaves are held to the plain tolerances again.
    void Enter(int r, int e) {
        costTolerance_[size_t(Column(r))] = kCostTolerance;
        rowTolerance_[size_t(r)] = kFeasibilityTolerance;
        columns_[size_t(r)] = e;
    }
    // The basic columns in new rows (index 0 unused), each row's tolerance
    // going with its column; a column new to the basis has the plain one.
    void Arrange(const std::vector<int>& columns) {
        std::vector<double> tolerance(rowTolerance_.size(), kFeasibilityTolerance);
        std::vector<int> rowOf(costTolerance_.size(), 0);
        for (int i = 1; i <= rows_; ++i) rowOf[size_t(Column(i))] = i;
        for (int i = 1; i <= rows_; ++i)
            if (rowOf[size_t(columns[size_t(i)])] != 0) tolerance[size_t(i)] = rowTolerance_[size_t(rowOf[size_t(columns[size_t(i)])])];
        columns_ = columns;
        rowTolerance_.swap(tolerance);
    }
    // The slack basis again, every tolerance plain.
    void ToSlacks() {
        for (int i = 1; i <= rows_; ++i) columns_[size_t(i)] = vars_ + i;
        std::fill(rowTolerance_.begin(), rowTolerance_.end(), kFeasibilityTolerance);
        std::fill(costTolerance_.begin(), costTolerance_.end(), kCostTolerance);
    }

    // Below minus these a basic value is infeasible, a reduced cost improves.
    double RowTolerance(int i) const { return rowTolerance_[size_t(i)]; }
    double CostTolerance(int j) const { return costTolerance_[size_t(j)]; }
    void SetRowTolerance(int i, double tolerance) { rowTolerance_[size_t(i)] = tolerance; }
    void SetCostTolerance(int j, double tolerance) { costTolerance_[size_t(j)] = tolerance; }

private:
    int rows_, vars_;
    std::vector<int> columns_;
    std::vector<double> rowTolerance_, costTolerance_;
};
