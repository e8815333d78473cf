// Not built yet: the entry returns at once to its menu.
#include "shell/methods.h"

void RunMultipleRegression() {}
