// The network of the critical-path screen and its forward and backward passes,
// shared by the screen and its unit tables.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Nodes 1..n, each a task with a duration and its predecessor tasks; node 1 is
// the zero-length start. Positions 0 are unused.
struct Network {
    int16_t n = 0;
    std::vector<double> duration;                    // D(k)
    // The text each duration was written as in the file; where there is none
    // (or it is empty) the duration is the shortest decimal of its double.
    std::vector<std::string> written;
    std::vector<std::vector<int16_t>> predecessors;  // the tasks j with A(k, j) = 1
};

enum class TimesEnd {
    Computed,  // every time holds
    Cycle,     // a task depends on itself (cycleTask names it): no times
    Negative,  // a late finish or start fell below 0: no times
};

// The times are summed exactly, in whole units of the smallest decimal place
// the durations were written with; each one shown is the double nearest the
// exact time.
struct NetworkTimes {
    TimesEnd end = TimesEnd::Computed;
    int16_t cycleTask = 0;     // the lowest-numbered task of the cycle found
    bool selfLoop = false;     // the cycle is a task listed as its own predecessor
    double total = 0;          // ES(n)
    std::vector<double> early; // ES(k)
    std::vector<double> late;  // LS(k)
    std::vector<double> slack; // LS(k) - ES(k)
    std::vector<char> critical;  // the slack is exactly 0
    bool summedInGmp = false;    // a duration or a sum did not fit 64 bits

    bool Critical(int k) const { return critical[size_t(k)] != 0; }
};

// The passes in an order where every task comes after its predecessors, so
// their numbering does not matter: forward, then backward, which stops at the
// first late finish or start below 0. A cycle of predecessors ends before any
// pass.
// The sums are done in 64-bit integers where every duration and every sum
// fits them, in GMP otherwise (or always, told Sums::Gmp): the same times.
enum class Sums { Fitting, Gmp };
NetworkTimes ComputeTimes(const Network& network, Sums sums = Sums::Fitting);
