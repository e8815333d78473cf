// The scaled problem's columns, gathered once from the model.
#include "opres/simplex/columns.h"

Columns::Columns(const Problem& p) : rows_(p.Rows()), vars_(p.Vars()), start_(size_t(vars_) + 2, 0) {
    for (int j = 1; j <= vars_; ++j) {
        start_[size_t(j)] = value_.size();
        for (int k = 1; k <= rows_; ++k) {
            const double a = p.ScaledCoefficient(k, j);
            if (a == 0) continue;
            row_.push_back(k);
            value_.push_back(a);
        }
    }
    start_[size_t(vars_) + 1] = value_.size();
}

double Columns::Dot(const std::vector<double>& y, int j) const {
    double sum = 0;
    ForEach(j, [&](int k, double a) { sum += a * y[size_t(k)]; });
    return sum;
}

std::pair<long double, double> Columns::DotWithSize(const std::vector<double>& y, int j) const {
    long double sum = 0;
    double size = 0;
    ForEach(j, [&](int k, double a) {
        sum += (long double)(a) * y[size_t(k)];
        size += std::fabs(a * y[size_t(k)]);
    });
    return {sum, size};
}

std::vector<double> Columns::Full(int j) const {
    std::vector<double> column(size_t(rows_) + 1, 0.0);
    ForEach(j, [&](int k, double a) { column[size_t(k)] = a; });
    return column;
}
