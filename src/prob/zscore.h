// The normal distribution: the kernel exp(-x²/2), its integral from 0 by
// Simpson's rule, the figures of one value, and the upper-tail quantile.
#pragma once
#include <cstdint>

#include "console/checked.h"

// Standard score, density and cumulative probability of one value.
struct NormalFigures {
    Single z, f, p;
};

// exp(-x·x/2): the argument negated, multiplied by itself and halved.
Single NormalKernel(Single x);
// Simpson's rule with n (even) intervals for the integral of the kernel from 0 to z.
Single NormalIntegral(Single z, int16_t n);
// Z = |X - M| / S, the density at X and P(value <= X); F = P = -1 for S <= 0.
NormalFigures NormalPoint(Single mean, Single deviation, Single x);
// For 0 < p <= 0.5 the score whose upper-tail area is p, by a rational approximation.
Single NormalQuantile(Single p);
