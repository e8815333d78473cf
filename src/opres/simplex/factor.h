// The inverse of the basis matrix in product form: B⁻¹ = E_k … E_1, one
// elementary matrix (eta) for each pivot since the slack basis, each kept as
// the nonzero entries of the pivot's column, or the column in full where more
// than half of it is not 0. Vectors are indexed 1 … rows.
//
// An inverse made anew for a basis of slacks S and model columns (the
// kernel) keeps the kernel's etas on the rows outside S only, and the
// kernel's own entries in the rows of S: with B = [K 0; L I] (rows outside
// S first), B⁻¹·v = [K⁻¹·v1; v2 - L·K⁻¹·v1]. The etas of a random sparse
// model's kernel fill in: kept on the rows of S they would be dense columns
// of the whole length. The kernel's etas work on the rows outside S
// gathered into a vector of their own, so that they are dense where the
// kernel is. A dense model's L is dense too: its inverse is kept without
// the split.
#pragma once
#include <cstddef>
#include <vector>

class BasisInverse {
public:
    explicit BasisInverse(int rows) : rows_(rows) {}

    // The slack basis, its slacks in the rows marked in slackRows (indexed
    // 1 … rows) the ones the kernel keeps; with none marked (or slackRows
    // empty) the kernel's etas are kept on every row.
    void Clear(const std::vector<char>& slackRows = {});
    // The eta of the kernel's column `column` (the model's) pivoting in row
    // r, alpha being B⁻¹ times it; all before any Append.
    void AppendKernel(int r, const std::vector<double>& alpha, const std::vector<double>& column);
    // The eta of a pivot in row r on column alpha (B⁻¹ times the entering
    // column, alpha[r] the pivot).
    void Append(int r, const std::vector<double>& alpha);

    // v = B⁻¹·v (v indexed by the model's rows, the result by the basis's).
    void Solve(std::vector<double>& v) const;
    // v = v·B⁻¹ (v indexed by the basis's rows, the result by the model's).
    void SolveTransposed(std::vector<double>& v) const;

    size_t Etas() const { return kernelEtas_.size() + etas_.size(); }
    // The entries the etas hold.
    size_t Entries() const { return value_.size() + full_.size() + lowerValue_.size(); }

private:
    struct Eta {
        int row;
        double pivot;
        bool full;
        // its other entries: row_ and value_ from begin to end, or in full
        // (0 in the pivot's row) full_ from begin to end
        size_t begin, end;
    };
    // The eta of alpha (indexed 1 … n) added to etas.
    void Store(std::vector<Eta>& etas, int r, const std::vector<double>& alpha, int n);
    // v = E·v through etas in turn, and v = v·E through them the other way
    // round (v indexed 1 … n).
    void Forward(const std::vector<Eta>& etas, std::vector<double>& v, int n) const;
    void Backward(const std::vector<Eta>& etas, std::vector<double>& v, int n) const;
    // The kernel's rows of v, gathered (1 … kernel rows) and put back.
    std::vector<double> Gather(const std::vector<double>& v) const;
    void Scatter(const std::vector<double>& w, std::vector<double>& v) const;
    // v(S) -= L·v(kernel), and v(kernel) -= v(S)·L.
    void SubtractLower(std::vector<double>& v) const;
    void SubtractLowerTransposed(std::vector<double>& v) const;

    int rows_;
    std::vector<char> slackRows_;  // S (empty: none)
    std::vector<int> kernelRows_;  // the rows outside S, from 1; position_ the way back
    std::vector<int> position_;
    std::vector<Eta> kernelEtas_;  // on the kernel's rows
    std::vector<int> kernelPivot_;  // each kernel eta's pivot row
    // L: for kernel eta k, lowerRow_/lowerValue_ from lowerStart_[k] to lowerStart_[k + 1]
    std::vector<size_t> lowerStart_ = {0};
    std::vector<int> lowerRow_;
    std::vector<double> lowerValue_;
    std::vector<Eta> etas_;  // the pivots' since
    std::vector<int> row_;
    std::vector<double> value_, full_;
};
