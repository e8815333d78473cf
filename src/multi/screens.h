// The screens of several variables that the menus run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/series.h"

void RunMultipleRegression();
// With `present` 0 the data are asked for; otherwise x, y hold n pairs and
// `names` the header words of X and Y where a table gave them (code page 737),
// which the report graph names its axes by.
void RunPolynomialRegression(Series& x, Series& y, int16_t& n, int16_t& present, std::vector<std::string>& names);
void RunLinearSystems();
