// The inverse of the basis matrix in product form: B⁻¹ = E_k … E_1, one
// elementary matrix (eta) for each pivot since the slack basis, each kept as
// the nonzero entries of the pivot's column, or the column in full where more
// than half of it is not 0. Vectors are indexed 1 … rows.
#pragma once
#include <cstddef>
#include <vector>

class BasisInverse {
public:
    explicit BasisInverse(int rows) : rows_(rows) {}

    // The slack basis: no etas.
    void Clear();
    // The eta of a pivot in row r on column alpha (B⁻¹ times the entering
    // column, alpha[r] the pivot).
    void Append(int r, const std::vector<double>& alpha);

    // v = B⁻¹·v (v indexed by the model's rows, the result by the basis's).
    void Solve(std::vector<double>& v) const;
    // v = v·B⁻¹ (v indexed by the basis's rows, the result by the model's).
    void SolveTransposed(std::vector<double>& v) const;

    size_t Etas() const { return etas_.size(); }
    // The entries the etas hold.
    size_t Entries() const { return value_.size() + full_.size(); }

private:
    struct Eta {
        int row;
        double pivot;
        bool full;
        // its other entries: row_ and value_ from begin to end, or in full
        // (0 in the pivot's row) full_ from begin to end
        size_t begin, end;
    };
    int rows_;
    std::vector<Eta> etas_;
    std::vector<int> row_;
    std::vector<double> value_, full_;
};
