// Not built yet: the entry returns at once to its menu.
#include "shell/methods.h"

void RunPolynomialRegression(Series&, Series&, int16_t&, int16_t&) {}
