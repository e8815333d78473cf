// The statistics screen of a set of pairs and of their least-squares line,
// followed by the graph of the line.
#pragma once
#include <cstdint>

#include "console/checked.h"
#include "shell/methods.h"

// The sums of one pass over the pairs 1..n in order.
struct PairSums {
    Single x, y, xy, xx, yy;
};
PairSums SumPairs(const Series& x, const Series& y, int16_t n);

// Shows the count, the ranges and means of X and Y, the line Y = β·X + α and
// the standard error, both standard deviations and r on the screen; after the
// key, the graph of the points and the line. Reads positions 1..n only.
void ShowLinearRegression(const Series& x, const Series& y, int16_t n);
