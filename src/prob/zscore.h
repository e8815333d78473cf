// The normal distribution: the kernel exp(-x²/2), the distribution function,
// the figures of one value, and the upper-tail quantile.
#pragma once

#include "console/checked.h"

// Standard score, density and cumulative probability of one value.
struct NormalFigures {
    Double z, f, p;
};

// exp(-x·x/2): the argument negated, multiplied by itself and halved.
Double NormalKernel(Double x);
// P(value <= z) for the standard normal distribution, from the complementary
// error function, so that a tail keeps its relative precision.
Double StandardNormal(Double z);
// Z = |X - M| / S, the density at X and P(value <= X); F = P = -1 for S <= 0.
NormalFigures NormalPoint(Double mean, Double deviation, Double x);
// For 0 < p <= 0.5 the score whose upper-tail area is p, to a relative 1e-15
// or so; a zero area divides by zero.
Double NormalQuantile(Double p);
