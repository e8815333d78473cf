// The statistics screen of a set of pairs and of their least-squares line,
// followed by the graph of the line.
#pragma once
#include <cstdint>
#include <vector>

#include "kit/series.h"
#include "stats/twovar.h"

// Shows the count, the ranges and means of X and Y, the line Y = b·X + a of
// `line` (the fit of the pairs, the same the reports show), its standard error
// of estimate, both standard deviations and r on the screen; after the key,
// the graph of the points and the line, whose report graph names its axes
// by `names` (the header words of X and Y, where a table gave them). Reads
// positions 1..n only.
void ShowLinearRegression(const Series& x, const Series& y, int16_t n, const LineFit& line,
                          const std::vector<Text>& names = {});
