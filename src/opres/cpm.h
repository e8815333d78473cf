// The network of the critical-path screen and its forward and backward passes,
// shared by the screen and its unit tables.
#pragma once
#include <cstdint>
#include <vector>

// Nodes 1..n, each a task with a duration and its predecessor tasks; node 1 is
// the zero-length start. Positions 0 are unused.
struct Network {
    int16_t n = 0;
    std::vector<float> duration;                     // D(k)
    std::vector<std::vector<int16_t>> predecessors;  // the tasks j with A(k, j) = 1
};

struct NetworkTimes {
    bool negative = false;    // a late finish fell below 0: no other value holds
    float total = 0;          // ES(n)
    std::vector<float> early; // ES(k)
    std::vector<float> late;  // LS(k)
};

// The forward pass in node order, then the backward pass in reverse order,
// which stops at the first negative late finish.
NetworkTimes ComputeTimes(const Network& network);
