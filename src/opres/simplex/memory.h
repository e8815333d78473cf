// Whether this machine can hold a model and the working store of its solve.
#pragma once
#include <cstdint>

#include "console/cp737.h"

// Fail with error 7 when a model of `kind` with n variables and m constraints
// and the store of its solve (CheckModelMemory), or that store alone
// (CheckSolverMemory), exceed bytesFree, or when bytesFree is 0 the memory
// this machine has available. The store is the columns and rows of the
// problem the passes work on (at the most those of a "MAX" model as given, of
// a "MIN" model's dual: the other form is taken only where it has no more
// rows), its basis inverse at the largest (each of at most 1¾ etas per basic
// variable as long as a column) and a few vectors as long as a row or a
// column.
void CheckModelMemory(const Text& kind, int16_t n, int16_t m, double bytesFree = 0);
void CheckSolverMemory(const Text& kind, int16_t n, int16_t m, double bytesFree = 0);
