// The memory of a model and of its solve, and the memory this machine can give.
#include "opres/simplex/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <string>

#include "console/failure.h"

namespace {

// The memory this machine can still give: MemAvailable of /proc/meminfo, else
// its physical memory.
double MachineBytes() {
    std::ifstream info("/proc/meminfo");
    std::string key;
    double kib = 0;
    while (info >> key >> kib) {
        if (key == "MemAvailable:") return kib * 1024;
        info.ignore(256, '\n');
    }
    return double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
}

// What the process may still map under its address-space limit (ulimit -v),
// or infinity without one.
double AddressSpaceLeft() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INFINITY;
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    statm >> pages;
    return std::max(0.0, double(limit.rlim_cur) - pages * double(sysconf(_SC_PAGESIZE)));
}

double AvailableBytes() { return std::min(MachineBytes(), AddressSpaceLeft()); }

// The coefficients, bounds and costs of a model.
size_t ModelBytes(int16_t n, int16_t m) {
    return (size_t(n) * size_t(m) + size_t(n) + size_t(m)) * sizeof(double);
}

// An entry of an eta: its value and its row.
constexpr size_t kEntryBytes = sizeof(double) + sizeof(int);
// A coefficient of the problem: in full by columns and by rows, or where at
// most half are not 0, each of those entries by columns and by rows with its
// index (at most half as many of twice the size and a half).
constexpr size_t kCellBytes = 2 * sizeof(double);
// The vectors as long as a column or a row that the passes keep at once.
constexpr size_t kVectors = 13;

// The problem's columns, its basis inverse at the largest and the vectors of
// the passes. The form of the problem with the model's variables as its
// rows is taken ("MIN") or may be (a "MAX" model through its dual) only
// where it has no more rows than the other, and so holds in this.
size_t SolverBytes(const Text& kind, int16_t n, int16_t m) {
    const size_t rows = size_t(kind == "MAX" ? m : n), vars = size_t(kind == "MAX" ? n : m);
    const size_t etas = std::min(rows, vars) * 7 / 4 + 64;
    return rows * vars * kCellBytes + etas * rows * kEntryBytes + kVectors * (rows + vars + 1) * sizeof(double);
}

void CheckMemory(size_t bytes, double bytesFree) {
    if (double(bytes) > (bytesFree > 0 ? bytesFree : AvailableBytes())) Fail(kOutOfMemory);
}

}  // namespace

void CheckModelMemory(const Text& kind, int16_t n, int16_t m, double bytesFree) {
    CheckMemory(ModelBytes(n, m) + SolverBytes(kind, n, m), bytesFree);
}

void CheckSolverMemory(const Text& kind, int16_t n, int16_t m, double bytesFree) {
    CheckMemory(SolverBytes(kind, n, m), bytesFree);
}
