// The screens of several variables that the menus run.
#pragma once
#include <cstdint>

#include "kit/series.h"

void RunMultipleRegression();
// With `present` 0 the data are asked for; otherwise x, y hold n pairs.
void RunPolynomialRegression(Series& x, Series& y, int16_t& n, int16_t& present);
void RunLinearSystems();
