// The Greek text of each error number (the want of a descriptor as 68 with
// its cause).
#pragma once
#include <cstdint>

#include "console/cp737.h"

// The text that the failure strip shows for an error number.
Text ErrorText(int16_t code);
