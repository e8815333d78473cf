// The etas of the basis inverse, applied forwards and backwards.
#include "opres/simplex/factor.h"

#include "opres/simplex/vectors.h"

void BasisInverse::Clear() { ClearForKernel({}); }

void BasisInverse::ClearForKernel(const std::vector<char>& slackRows) {
    slackRows_ = slackRows;
    kernel_ = 0;
    lowerStart_.assign(1, 0);
    lowerRow_.clear();
    lowerValue_.clear();
    etas_.clear();
    row_.clear();
    value_.clear();
    full_.clear();
}

void BasisInverse::AppendKernel(int r, const std::vector<double>& alpha, const std::vector<double>& column) {
    AppendEta(r, alpha, slackRows_);
    ++kernel_;
    for (int i = 1; i <= rows_; ++i) {
        if (slackRows_.empty() || !slackRows_[size_t(i)] || column[size_t(i)] == 0) continue;
        lowerRow_.push_back(i);
        lowerValue_.push_back(column[size_t(i)]);
    }
    lowerStart_.push_back(lowerRow_.size());
}

void BasisInverse::Append(int r, const std::vector<double>& alpha) { AppendEta(r, alpha, {}); }

void BasisInverse::AppendEta(int r, const std::vector<double>& alpha, const std::vector<char>& skip) {
    const auto kept = [&](int i) { return alpha[size_t(i)] != 0 && (skip.empty() || !skip[size_t(i)]); };
    int nonzeros = 0;
    for (int i = 1; i <= rows_; ++i) nonzeros += kept(i);
    if (2 * nonzeros > rows_) {
        const size_t begin = full_.size();
        full_.insert(full_.end(), alpha.begin() + 1, alpha.end());
        for (int i = 1; i <= rows_ && !skip.empty(); ++i)
            if (skip[size_t(i)]) full_[begin + size_t(i - 1)] = 0;
        full_[begin + size_t(r - 1)] = 0;
        etas_.push_back({r, alpha[size_t(r)], true, begin, full_.size()});
        return;
    }
    const size_t begin = value_.size();
    for (int i = 1; i <= rows_; ++i) {
        if (i == r || !kept(i)) continue;
        row_.push_back(i);
        value_.push_back(alpha[size_t(i)]);
    }
    etas_.push_back({r, alpha[size_t(r)], false, begin, value_.size()});
}

void BasisInverse::SubtractLower(std::vector<double>& v) const {
    for (size_t k = 0; k < kernel_; ++k) {
        const double t = v[size_t(etas_[k].row)];
        if (t == 0) continue;
        for (size_t q = lowerStart_[k]; q < lowerStart_[k + 1]; ++q) v[size_t(lowerRow_[q])] -= lowerValue_[q] * t;
    }
}

void BasisInverse::SubtractLowerTransposed(std::vector<double>& v) const {
    for (size_t k = 0; k < kernel_; ++k) {
        double sum = v[size_t(etas_[k].row)];
        for (size_t q = lowerStart_[k]; q < lowerStart_[k + 1]; ++q) sum -= lowerValue_[q] * v[size_t(lowerRow_[q])];
        v[size_t(etas_[k].row)] = sum;
    }
}

// Each eta in turn: the pivot row's value divided by the pivot, and its
// multiples taken from the other rows.
void BasisInverse::Solve(std::vector<double>& v) const {
    for (size_t k = 0; k < etas_.size(); ++k) {
        if (k == kernel_) SubtractLower(v);
        const Eta& eta = etas_[k];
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
    if (kernel_ == etas_.size()) SubtractLower(v);
}

// The etas the other way round: each changes only its pivot row's entry.
void BasisInverse::SolveTransposed(std::vector<double>& v) const {
    for (auto eta = etas_.rbegin(); eta != etas_.rend(); ++eta) {
        if (size_t(etas_.rend() - eta) == kernel_) SubtractLowerTransposed(v);
        double sum = v[size_t(eta->row)];
        if (eta->full) {
            sum -= DotProduct(full_.data() + eta->begin, v.data() + 1, rows_);
        } else {
            for (size_t q = eta->begin; q < eta->end; ++q) sum -= value_[q] * v[size_t(row_[q])];
        }
        v[size_t(eta->row)] = sum / eta->pivot;
    }
}
