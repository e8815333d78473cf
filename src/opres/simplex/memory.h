// The memory a model and its tableau take, against what this machine has.
#pragma once
#include <cstddef>
#include <cstdint>

#include "console/cp737.h"

// The bytes a model of n variables and m constraints takes, and those of the
// tableau of its kind: m + 1 rows of n + m + 1 columns for "MAX", n + 1 rows
// of m + n + 1 columns for "MIN".
size_t ModelBytes(int16_t n, int16_t m);
size_t TableauBytes(const Text& kind, int16_t n, int16_t m);
// Fails with error 7 when `bytes` exceed bytesFree, or when bytesFree is 0 the
// memory this machine has available.
void CheckMemory(size_t bytes, double bytesFree = 0);
