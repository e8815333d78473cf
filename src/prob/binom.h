// The binomial term: the probability of exactly k successes in n trials.
#pragma once
#include <cstdint>

#include "console/checked.h"

// C(n, k) · p^k · (1 - p)^(n - k), the coefficient in double precision;
// -1 for n < 1, k outside 0..n or p outside 0..1.
Single BinomialTerm(int16_t n, int16_t k, Single p);
