// The etas of the basis inverse, applied forwards and backwards.
#include "opres/simplex/factor.h"

void BasisInverse::Clear() {
    etas_.clear();
    row_.clear();
    value_.clear();
}

void BasisInverse::Append(int r, const std::vector<double>& alpha) {
    const size_t begin = value_.size();
    for (int i = 1; i <= rows_; ++i) {
        if (i == r || alpha[size_t(i)] == 0) continue;
        row_.push_back(i);
        value_.push_back(alpha[size_t(i)]);
    }
    etas_.push_back({r, alpha[size_t(r)], begin, value_.size()});
}

// Each eta in turn: the pivot row's value divided by the pivot, and its
// multiples taken from the other rows.
void BasisInverse::Solve(std::vector<double>& v) const {
    for (const Eta& eta : etas_) {
        double& at = v[size_t(eta.row)];
        if (at == 0) continue;
        at /= eta.pivot;
        const double t = at;
        for (size_t q = eta.begin; q < eta.end; ++q) v[size_t(row_[q])] -= value_[q] * t;
    }
}

// The etas the other way round: each changes only its pivot row's entry.
void BasisInverse::SolveTransposed(std::vector<double>& v) const {
    for (auto eta = etas_.rbegin(); eta != etas_.rend(); ++eta) {
        double sum = v[size_t(eta->row)];
        for (size_t q = eta->begin; q < eta->end; ++q) sum -= value_[q] * v[size_t(row_[q])];
        v[size_t(eta->row)] = sum / eta->pivot;
    }
}
