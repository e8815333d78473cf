// The etas of the basis inverse, applied forwards and backwards.
#include "opres/simplex/factor.h"

#include "opres/simplex/vectors.h"

// Starts again with no etas. Rows not marked in slackRows make up the kernel, numbered from 1 in
// kernelRows_, and position_ maps a row back to its number, 0 for a slack row. With 4 rows and row
// 2 marked, kernelRows_ is 0, 1, 3, 4 and position_ is 0, 1, 0, 2, 3. An empty slackRows puts
// every row in the kernel.
void BasisInverse::Clear(const std::vector<char>& slackRows) {
    slackRows_ = slackRows;
    kernelRows_.assign(1, 0);
    position_.assign(size_t(rows_) + 1, 0);
    for (int i = 1; i <= rows_; ++i) {
        if (!slackRows_.empty() && slackRows_[size_t(i)]) continue;
        position_[size_t(i)] = int(kernelRows_.size());
        kernelRows_.push_back(i);
    }
    kernelEtas_.clear();
    kernelPivot_.clear();
    lowerStart_.assign(1, 0);
    lowerRow_.clear();
    lowerValue_.clear();
    etas_.clear();
    row_.clear();
    value_.clear();
    full_.clear();
}

// Row r must be a kernel row, since position_ gives 0 for the others. The eta keeps alpha on the
// kernel rows alone; the entries of `column` in slack rows become the next column of L, in step
// with kernelPivot_.
void BasisInverse::AppendKernel(int r, const std::vector<double>& alpha, const std::vector<double>& column) {
    Store(kernelEtas_, position_[size_t(r)], Gather(alpha), int(kernelRows_.size()) - 1);
    kernelPivot_.push_back(r);
    for (int i = 1; i <= rows_ && !slackRows_.empty(); ++i) {
        if (!slackRows_[size_t(i)] || column[size_t(i)] == 0) continue;
        lowerRow_.push_back(i);
        lowerValue_.push_back(column[size_t(i)]);
    }
    lowerStart_.push_back(lowerRow_.size());
}

void BasisInverse::Append(int r, const std::vector<double>& alpha) { Store(etas_, r, alpha, rows_); }

void BasisInverse::Store(std::vector<Eta>& etas, int r, const std::vector<double>& alpha, int n) {
    int nonzeros = 0;
    for (int i = 1; i <= n; ++i) nonzeros += alpha[size_t(i)] != 0;
    // With n = 4, three nonzeros are stored in full and two as pairs of row and value.
    if (2 * nonzeros > n) {
        const size_t begin = full_.size();
        full_.insert(full_.end(), alpha.begin() + 1, alpha.begin() + 1 + n);
        // The pivot lives in the eta itself; the 0 in its place lets the full loops run over all n
        // rows without counting the pivot row again.
        full_[begin + size_t(r - 1)] = 0;
        etas.push_back({r, alpha[size_t(r)], true, begin, full_.size()});
        return;
    }
    const size_t begin = value_.size();
    for (int i = 1; i <= n; ++i) {
        if (i == r || alpha[size_t(i)] == 0) continue;
        row_.push_back(i);
        value_.push_back(alpha[size_t(i)]);
    }
    etas.push_back({r, alpha[size_t(r)], false, begin, value_.size()});
}

std::vector<double> BasisInverse::Gather(const std::vector<double>& v) const {
    std::vector<double> w(kernelRows_.size());
    for (size_t p = 1; p < kernelRows_.size(); ++p) w[p] = v[size_t(kernelRows_[p])];
    return w;
}

void BasisInverse::Scatter(const std::vector<double>& w, std::vector<double>& v) const {
    for (size_t p = 1; p < kernelRows_.size(); ++p) v[size_t(kernelRows_[p])] = w[p];
}

// Reads kernel rows and writes slack rows only, so the order of k does not matter.
void BasisInverse::SubtractLower(std::vector<double>& v) const {
    for (size_t k = 0; k < kernelPivot_.size(); ++k) {
        const double t = v[size_t(kernelPivot_[k])];
        if (t == 0) continue;
        for (size_t q = lowerStart_[k]; q < lowerStart_[k + 1]; ++q) v[size_t(lowerRow_[q])] -= lowerValue_[q] * t;
    }
}

// Here the slack rows are read and the kernel rows written, each losing its column of L times the
// slack values.
void BasisInverse::SubtractLowerTransposed(std::vector<double>& v) const {
    for (size_t k = 0; k < kernelPivot_.size(); ++k) {
        double sum = v[size_t(kernelPivot_[k])];
        for (size_t q = lowerStart_[k]; q < lowerStart_[k + 1]; ++q) sum -= lowerValue_[q] * v[size_t(lowerRow_[q])];
        v[size_t(kernelPivot_[k])] = sum;
    }
}

// The kernel (K⁻¹ on its rows, then L), then the pivots' etas.
void BasisInverse::Solve(std::vector<double>& v) const {
    if (slackRows_.empty()) {
        Forward(kernelEtas_, v, rows_);
    } else if (!kernelEtas_.empty()) {
        std::vector<double> w = Gather(v);
        Forward(kernelEtas_, w, int(kernelRows_.size()) - 1);
        Scatter(w, v);
        SubtractLower(v);
    }
    Forward(etas_, v, rows_);
}

// Undoes the order of Solve: the newest pivots first, then L, then the kernel. L must come before
// the kernel's etas, which need the kernel rows with the slack rows' share already taken off.
void BasisInverse::SolveTransposed(std::vector<double>& v) const {
    Backward(etas_, v, rows_);
    if (slackRows_.empty()) return Backward(kernelEtas_, v, rows_);
    if (kernelEtas_.empty()) return;
    SubtractLowerTransposed(v);
    std::vector<double> w = Gather(v);
    Backward(kernelEtas_, w, int(kernelRows_.size()) - 1);
    Scatter(w, v);
}

// Each eta in turn: the pivot row's value divided by the pivot, and its
// multiples taken from the other rows.
void BasisInverse::Forward(const std::vector<Eta>& etas, std::vector<double>& v, int n) const {
    for (const Eta& eta : etas) {
        double& at = v[size_t(eta.row)];
        // A 0 in the pivot row leaves v unchanged by this eta. Otherwise, with pivot 4 in row 2
        // and 3 in row 1, v = (5, 8) gives t = 2 and becomes (-1, 2).
        if (at == 0) continue;
        at /= eta.pivot;
        const double t = at;
        if (eta.full) {
            SubtractScaled(v.data() + 1, full_.data() + eta.begin, t, n);
            continue;
        }
        for (size_t q = eta.begin; q < eta.end; ++q) v[size_t(row_[q])] -= value_[q] * t;
    }
}

// The etas the other way round: each changes only its pivot row's entry.
void BasisInverse::Backward(const std::vector<Eta>& etas, std::vector<double>& v, int n) const {
    for (auto eta = etas.rbegin(); eta != etas.rend(); ++eta) {
        // With that same eta, v = (1, 10) gives (10 - 3·1) / 4 = 1.75 in row 2, and row 1 stays 1.
        double sum = v[size_t(eta->row)];
        if (eta->full) {
            sum -= DotProduct(full_.data() + eta->begin, v.data() + 1, n);
        } else {
            for (size_t q = eta->begin; q < eta->end; ++q) sum -= value_[q] * v[size_t(row_[q])];
        }
        v[size_t(eta->row)] = sum / eta->pivot;
    }
}
