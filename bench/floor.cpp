// The floor of a heavy screen: what any program must do for it, done
// directly. It reads the file, computes the screen's figures and makes the
// text of every number the screen shows with std::to_chars, and prints only
// the size of those texts. `floor onevar|linsys|cpm FILE`.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "floor_io.h"

namespace {

using floor_io::ReadNumbers;
using floor_io::Texts;

// Mean and dispersion, then the sorted frequency table with each value's
// relative frequency, deviation from the mean and its square.
void OneVariable(const std::vector<double>& values, Texts& out) {
    std::vector<double> x = values;
    const double n = double(x.size());
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / n;
    double squares = 0, absolute = 0;
    for (double v : x) {
        squares += (v - mean) * (v - mean);
        absolute += std::fabs(v - mean);
    }
    const double sd = std::sqrt(squares / n);
    for (double f : {n, mean * n, mean, squares / n, sd, absolute / n, 0.6745 * sd, sd / mean, sd / std::sqrt(n)})
        out.Add(f);
    std::stable_sort(x.begin(), x.end());
    size_t k = 0;
    for (size_t i = 0; i < x.size();) {
        size_t j = i;
        while (j < x.size() && x[j] == x[i]) ++j;
        const double deviation = mean - x[i];
        for (double v : {double(++k), x[i], double(j - i), double(j - i) / n, deviation, deviation * deviation})
            out.Add(v);
        i = j;
    }
    out.Add(x.back());
    out.Add(x.front());
}

// N, then N rows of N coefficients and the right-hand side: every equation
// shown, solved by Gauss-Jordan with partial pivoting, the unknowns shown.
void LinearSystem(const std::vector<double>& numbers, Texts& out) {
    const size_t n = size_t(numbers.at(0));
    const size_t width = n + 1;
    std::vector<double> a(numbers.begin() + 1, numbers.begin() + 1 + std::ptrdiff_t(n * width));
    for (double v : a) out.Add(v);
    for (size_t k = 0; k < n; ++k) {
        size_t pivot = k;
        for (size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i * width + k]) > std::fabs(a[pivot * width + k])) pivot = i;
        for (size_t j = 0; j < width; ++j) std::swap(a[k * width + j], a[pivot * width + j]);
        const double p = a[k * width + k];
        for (size_t j = k; j < width; ++j) a[k * width + j] /= p;
        for (size_t i = 0; i < n; ++i) {
            if (i == k) continue;
            const double f = a[i * width + k];
            if (f == 0) continue;
            for (size_t j = k; j < width; ++j) a[i * width + j] -= f * a[k * width + j];
        }
    }
    for (size_t i = 0; i < n; ++i) out.Add(a[i * width + n]);
}

// N, then for each node 2..N its duration, predecessor count and
// predecessors: the network shown, the forward and backward passes and the
// table of every node.
void CriticalPath(const std::vector<double>& numbers, Texts& out) {
    const size_t n = size_t(numbers.at(0));
    std::vector<double> duration(n + 1, 0), es(n + 1, 0), lf(n + 1, 0);
    std::vector<std::vector<size_t>> before(n + 1), after(n + 1);
    size_t p = 1;
    for (size_t k = 2; k <= n; ++k) {
        duration[k] = numbers.at(p++);
        const size_t count = size_t(numbers.at(p++));
        out.Add(duration[k]);
        for (size_t c = 0; c < count; ++c) {
            const size_t j = size_t(numbers.at(p++));
            before[k].push_back(j);
            after[j].push_back(k);
            out.Add(double(j));
        }
    }
    for (size_t k = 2; k <= n; ++k)
        for (size_t j : before[k]) es[k] = std::max(es[k], es[j] + duration[j]);
    const double total = es[n];
    std::fill(lf.begin(), lf.end(), total);
    for (size_t k = n; k >= 1; --k)
        for (size_t j : after[k]) lf[k] = std::min(lf[k], lf[j] - duration[j]);
    out.Add(total);
    for (size_t k = 1; k <= n; ++k)
        for (double v : {double(k), duration[k], es[k], lf[k] - duration[k], lf[k] - duration[k] - es[k]}) out.Add(v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor onevar|linsys|cpm FILE\n");
        return 2;
    }
    const std::string screen = argv[1];
    const std::vector<double> numbers = ReadNumbers(argv[2]);
    Texts out;
    if (screen == "onevar") OneVariable(numbers, out);
    else if (screen == "linsys") LinearSystem(numbers, out);
    else if (screen == "cpm") CriticalPath(numbers, out);
    else return 2;
    std::printf("%zu\n", out.Size());
    return 0;
}
