// The binomial term: the probability of exactly k successes in n trials.
#pragma once
#include <cstdint>

#include "console/checked.h"

// C(n, k) · p^k · (1 - p)^(n - k), formed through the logarithms of its
// factors, so that no factorial or power leaves the double range; -1 for
// n < 1, k outside 0..n or p outside 0..1.
Double BinomialTerm(int16_t n, int16_t k, Double p);
