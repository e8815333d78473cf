// The statistics screens that the menus run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/series.h"

// A screen that takes over n pairs x, y and the header words of X and Y
// (the polynomial regression's, which the shell hands to the two-variable
// screen); `present` and `names` as RunPolynomialRegression's.
using PairsScreen = void (*)(Series& x, Series& y, int16_t& n, int16_t& present, std::vector<std::string>& names);

void RunOneVariable();
// At its end the screen offers its pairs to `handOver`.
void RunTwoVariable(PairsScreen handOver);
