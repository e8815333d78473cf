// The etas of the basis inverse, applied forwards and backwards.
#include "opres/simplex/factor.h"

#include "opres/simplex/vectors.h"

void BasisInverse::Clear() {
    etas_.clear();
    row_.clear();
    value_.clear();
    full_.clear();
}

void BasisInverse::Append(int r, const std::vector<double>& alpha) {
    int nonzeros = 0;
    for (int i = 1; i <= rows_; ++i) nonzeros += alpha[size_t(i)] != 0;
    if (2 * nonzeros > rows_) {
        const size_t begin = full_.size();
        full_.insert(full_.end(), alpha.begin() + 1, alpha.end());
        full_[begin + size_t(r - 1)] = 0;
        etas_.push_back({r, alpha[size_t(r)], true, begin, full_.size()});
        return;
    }
    const size_t begin = value_.size();
    for (int i = 1; i <= rows_; ++i) {
        if (i == r || alpha[size_t(i)] == 0) continue;
        row_.push_back(i);
        value_.push_back(alpha[size_t(i)]);
    }
    etas_.push_back({r, alpha[size_t(r)], false, begin, value_.size()});
}

// Each eta in turn: the pivot row's value divided by the pivot, and its
// multiples taken from the other rows.
void BasisInverse::Solve(std::vector<double>& v) const {
    for (const Eta& eta : etas_) {
        double& at = v[size_t(eta.row)];
        if (at == 0) continue;
        at /= eta.pivot;
        const double t = at;
        if (eta.full) {
            SubtractMultiple(v.data() + 1, full_.data() + eta.begin, t, rows_);
            continue;
        }
        for (size_t q = eta.begin; q < eta.end; ++q) v[size_t(row_[q])] -= value_[q] * t;
    }
}

// The etas the other way round: each changes only its pivot row's entry.
void BasisInverse::SolveTransposed(std::vector<double>& v) const {
    for (auto eta = etas_.rbegin(); eta != etas_.rend(); ++eta) {
        double sum = v[size_t(eta->row)];
        if (eta->full) {
            sum -= DotProduct(full_.data() + eta->begin, v.data() + 1, rows_);
        } else {
            for (size_t q = eta->begin; q < eta->end; ++q) sum -= value_[q] * v[size_t(row_[q])];
        }
        v[size_t(eta->row)] = sum / eta->pivot;
    }
}
