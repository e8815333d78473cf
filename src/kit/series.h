// The data series that the screens share.
#pragma once
#include <vector>

// A series of values at positions 1 to n (position 0 unused).
using Series = std::vector<double>;
