// The Greek text of each error number.
#pragma once
#include <cstdint>

#include "console/cp737.h"

// The text that the failure strip shows for an error number.
Text ErrorText(int16_t code);
