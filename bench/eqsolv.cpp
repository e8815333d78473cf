// Times the Gauss-Jordan solver against the same steps as plain checked
// loops, Eigen's FullPivLU and PartialPivLU (solve and inverse) and LAPACK
// dgesv with dgetri, all in double precision, on random well-conditioned
// systems; also reading a system file of a million numbers and the number
// texts its display needs. Every figure printed is a ratio of two times.
#include <Eigen/Dense>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "kit/dataentry.h"
#include "kit/datatext.h"
#include "kit/pause.h"
#include "multi/eqsolv.h"
#include "../tests/scalar_eqsolv.h"

extern "C" {
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
}

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A diagonally dominant random system: a(i, j) in [-1, 1], a(i, i) + n / 4.
struct Problem {
    int16_t n;
    std::vector<double> a;  // row-major n × n
    std::vector<double> b;
};

Problem MakeProblem(int16_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> entry(-1, 1);
    Problem p{n, std::vector<double>(size_t(n) * n), std::vector<double>(n)};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) p.a[size_t(i) * n + j] = entry(random) + (i == j ? double(n) / 4 : 0.0);
        p.b[i] = entry(random);
    }
    return p;
}

void Load(const Problem& p, SquareTable& a, std::vector<double>& b) {
    for (int i = 1; i <= p.n; ++i) {
        std::memcpy(a.Row(i) + 1, &p.a[size_t(i - 1) * p.n], sizeof(double) * p.n);
        b[i] = p.b[i - 1];
    }
}

// Best time of `runs` calls of solve(a, b, n, singular) on fresh copies.
template <typename Solve>
double TimeTable(const Problem& p, int runs, Solve solve, SquareTable& a, std::vector<double>& b) {
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        Load(p, a, b);
        int16_t singular = 0;
        const auto start = Clock::now();
        solve(a, b, p.n, singular);
        best = std::min(best, Seconds(start));
    }
    return best;
}

// Decomposition, solve and inverse by Eigen's LU (FullPivLU or PartialPivLU).
template <typename LU>
double TimeEigen(const Problem& p, int runs) {
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        Eigen::MatrixXd a = Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
            p.a.data(), p.n, p.n);
        Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(p.b.data(), p.n);
        const auto start = Clock::now();
        LU lu(a);
        Eigen::VectorXd x = lu.solve(b);
        Eigen::MatrixXd inverse = lu.inverse();
        best = std::min(best, Seconds(start));
        if (!std::isfinite(x(0) + inverse(0, 0))) std::puts("eigen: no solution");
    }
    return best;
}

double TimeLapack(const Problem& p, int runs) {
    double best = 1e9;
    const int n = p.n, one = 1;
    for (int r = 0; r < runs; ++r) {
        std::vector<double> a(size_t(n) * n), b = p.b;  // column-major: the transpose of the rows
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) a[size_t(j) * n + i] = p.a[size_t(i) * n + j];
        std::vector<int> pivots(n);
        int info = 0, lwork = 64 * n;
        std::vector<double> work(lwork);
        const auto start = Clock::now();
        dgesv_(&n, &one, a.data(), &n, pivots.data(), b.data(), &n, &info);
        dgetri_(&n, a.data(), &n, pivots.data(), work.data(), &lwork, &info);
        best = std::min(best, Seconds(start));
        if (info != 0) std::puts("lapack: singular");
    }
    return best;
}

bool SameBits(const SquareTable& x, const SquareTable& y, const std::vector<double>& bx, const std::vector<double>& by) {
    const size_t cells = x.Stride() * x.Stride();
    return std::memcmp(x.Row(0), y.Row(0), cells * sizeof(double)) == 0 &&
           std::memcmp(bx.data(), by.data(), bx.size() * sizeof(double)) == 0;
}

// Returns the solver's time at N = 1000.
double CompareSolvers() {
    std::puts("| N | solver / plain loops (a) | solver / Eigen FullPivLU (b) | solver / Eigen PartialPivLU (c) "
              "| solver / LAPACK dgesv+dgetri (d) | bits = (a) |");
    std::puts("|---|---|---|---|---|---|");
    double solve1000 = 0;
    for (const int16_t n : {int16_t(100), int16_t(300), int16_t(1000), int16_t(2000)}) {
        const Problem p = MakeProblem(n, 1993u + unsigned(n));
        const int runs = n >= 1000 ? 5 : 10;
        SquareTable fast(n), plain(n);
        std::vector<double> bFast(n + 1), bPlain(n + 1);
        const double tFast = TimeTable(p, runs, SolveLinearSystem, fast, bFast);
        const double tPlain = TimeTable(p, n >= 1000 ? 1 : 3, ScalarSolveLinearSystem, plain, bPlain);
        const double tFull = TimeEigen<Eigen::FullPivLU<Eigen::MatrixXd>>(p, runs);
        const double tPartial = TimeEigen<Eigen::PartialPivLU<Eigen::MatrixXd>>(p, runs);
        const double tLapack = TimeLapack(p, runs);
        std::printf("| %d | %.2f | %.2f | %.2f | %.2f | %s |\n", n, tFast / tPlain, tFast / tFull, tFast / tPartial,
                    tFast / tLapack, SameBits(fast, plain, bFast, bPlain) ? "yes" : "NO");
        if (n == 1000) solve1000 = tFast;
    }
    return solve1000;
}

// A system file of N = 999 (a million numbers) read through ItemReader, and
// the RealText of every coefficient that the screen shows while reading, as
// multiples of `solve`.
void TimeReading(const char* folder, double solve) {
    constexpr int n = 999;
    const std::string name = std::string(folder) + "/bench-system.dat";
    {
        std::ofstream out(name, std::ios::binary);
        std::mt19937 random(5);
        std::uniform_int_distribution<int> digits(-99999, 99999);
        out << n << "\r\n";
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j <= n; ++j) out << (j ? "," : "") << digits(random) / 1000.0;
            out << "\r\n";
        }
    }
    auto start = Clock::now();
    ItemReader in(LoadDataText(Text(name.begin(), name.end()), kModelFileBytes));  // the screen's own limit
    const double open = Seconds(start);
    std::vector<double> values;
    values.reserve(size_t(n) * (n + 1) + 1);
    start = Clock::now();
    while (!in.AtEnd()) values.push_back(in.NextReal());
    const double read = Seconds(start);
    start = Clock::now();
    size_t chars = 0;
    for (size_t k = 1; k < values.size(); ++k) chars += RealText(values[k]).size();
    const double texts = Seconds(start);
    std::remove(name.c_str());
    std::printf("\n| reading %zu numbers, time / solve at N = 1000 | ItemReader made (file read) | NextReal for all "
                "| RealText for all |\n", values.size());
    std::puts("|---|---|---|---|");
    std::printf("| %zu characters shown | %.2f | %.2f | %.2f |\n", chars, open / solve, read / solve, texts / solve);
}

}  // namespace

int main(int argc, char** argv) {
    const double solve = CompareSolvers();
    if (argc > 1) TimeReading(argv[1], solve);
}
