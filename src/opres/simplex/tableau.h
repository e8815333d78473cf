// The tableau of the passes and its pivot kernel: the row updates, the norms
// of the rows and columns that come with them, and the threads that share a
// large tableau's rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Rows 1..rows and columns 1..cols of doubles, all 0 at first; Row(i)[j] is
// cell (i, j) (column 0 exists and stays 0). The last row is the objective
// row, the last column the bounds.
class Tableau {
public:
    Tableau(int rows, int cols);
    // The bytes a tableau of rows x cols takes.
    static size_t Bytes(size_t rows, size_t cols) { return rows * (cols + 1) * sizeof(double); }

    int Constraints() const { return rows_ - 1; }
    int ObjectiveRow() const { return rows_; }
    int BoundColumn() const { return cols_; }
    double* Row(int i) { return cells_.data() + size_t(i - 1) * stride_; }
    const double* Row(int i) const { return cells_.data() + size_t(i - 1) * stride_; }
    double& operator()(int i, int j) { return Row(i)[j]; }
    double operator()(int i, int j) const { return Row(i)[j]; }
    void Clear();

private:
    int rows_, cols_;
    size_t stride_;
    std::vector<double> cells_;
};

// Pivots on a tableau, with the squared lengths of its rows and columns kept
// up to date by the same pass over the cells, and the largest entry they have
// made. Overflow in a pivot fails with error 6, a NaN with error 5.
class PivotKernel {
public:
    explicit PivotKernel(Tableau& t);

    // Divides the pivot row by the pivot and subtracts its multiples from
    // every other row, the objective row too; the norms come anew. The parts
    // of a large tableau are shared among threads, part k to thread k modulo
    // their number.
    void Pivot(int r, int e);
    // The squared lengths of the rows and the columns from the cells.
    void ComputeNorms();

    // The squared norm of column j over the constraint rows, and the sum of
    // the squares of row i.
    double ColumnSquares(int j) const { return squares_[0][size_t(j)]; }
    double RowSquares(int i) const { return rowSquares_[size_t(i)]; }
    // The largest entry that the pivots have made since ResetGrowth.
    double Growth() const { return growth_; }
    void ResetGrowth() { growth_ = 0; }

private:
    uint64_t UpdateRows(int r, int e, size_t k);

    Tableau& t_;
    int h_, g_;
    // squares_[0]: the squared norm of each column over the rows 1..rows; the
    // others: the parts of the sum that the helper threads make
    std::vector<std::vector<double>> squares_;
    std::vector<double> unwanted_;    // where the objective row's squares go
    std::vector<double> rowSquares_;  // the sum of the squares of each row
    double growth_ = 0;
};
