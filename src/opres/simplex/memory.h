// Whether this machine can hold a model and the tableau of its solve.
#pragma once
#include <cstdint>

#include "console/cp737.h"

// Fail with error 7 when a model of `kind` with n variables and m constraints
// and its tableau (CheckModelMemory), or the tableau alone
// (CheckTableauMemory), exceed bytesFree, or when bytesFree is 0 the memory
// this machine has available. The tableau has a row for each constraint of
// the problem the passes work on: a "MAX" model's constraints, a "MIN"
// model's variables.
void CheckModelMemory(const Text& kind, int16_t n, int16_t m, double bytesFree = 0);
void CheckTableauMemory(const Text& kind, int16_t n, int16_t m, double bytesFree = 0);
