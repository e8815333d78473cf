// The vector kernels of the passes, vectorised where the processor can.
#pragma once

// a·b over i = 0 … n - 1, in four sums (the same order on every machine).
double DotProduct(const double* a, const double* b, int n);

// v(i) += t·u(i), i = 0 … n - 1.
void AddMultiple(double* v, const double* u, double t, int n);
// v(i) -= t·u(i), i = 0 … n - 1.
void SubtractScaled(double* v, const double* u, double t, int n);
