// The network of the critical-path screen and its forward and backward passes,
// shared by the screen and its unit tables.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Nodes 1..n, each a task with a duration and its predecessor tasks; node 1 is
// the zero-length start. Positions 0 are unused.
struct Network {
    int16_t n = 0;
    std::vector<double> duration;                    // D(k)
    std::vector<std::vector<int16_t>> predecessors;  // the tasks j with A(k, j) = 1
};

enum class TimesEnd {
    Computed,  // every time holds
    Cycle,     // a task depends on itself (cycleTask names it): no times
    Negative,  // a late finish fell below minus the tolerance: no times
};

struct NetworkTimes {
    TimesEnd end = TimesEnd::Computed;
    int16_t cycleTask = 0;     // the lowest-numbered task of the cycle found
    bool selfLoop = false;     // the cycle is a task listed as its own predecessor
    double total = 0;          // ES(n)
    double tolerance = 0;      // slacks up to this are zero
    std::vector<double> early; // ES(k)
    std::vector<double> late;  // LS(k)

    // Critical: a slack within the tolerance of 0.
    bool Critical(int k) const { return std::fabs(late[size_t(k)] - early[size_t(k)]) <= tolerance; }
};

// The passes in an order where every task comes after its predecessors, so
// their numbering does not matter: forward, then backward, which stops at the
// first late finish or start below minus the tolerance. A cycle of
// predecessors ends before any pass.
NetworkTimes ComputeTimes(const Network& network);
