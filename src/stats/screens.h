// The statistics screens that the menus run.
#pragma once
#include <cstdint>

#include "kit/series.h"

// A screen that takes over n pairs x, y (the polynomial regression's, which the
// shell hands to the two-variable screen); `present` as RunPolynomialRegression's.
using PairsScreen = void (*)(Series& x, Series& y, int16_t& n, int16_t& present);

void RunOneVariable();
// At its end the screen offers its pairs to `handOver`.
void RunTwoVariable(PairsScreen handOver);
