// Dot products and multiples of vectors, cloned for AVX2.
#include "opres/simplex/vectors.h"

[[gnu::target_clones("avx2", "default")]]
double DotProduct(const double* __restrict a, const double* __restrict b, int n) {
    double s[4] = {0, 0, 0, 0};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int l = 0; l < 4; ++l) s[l] += a[i + l] * b[i + l];
    for (; i < n; ++i) s[0] += a[i] * b[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

[[gnu::target_clones("avx2", "default")]]
void AddMultiple(double* __restrict v, const double* __restrict u, double t, int n) {
    for (int i = 0; i < n; ++i) v[i] += t * u[i];
}

// In blocks of sixteen, so that the compiler makes vector code of them at -O2.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]]
void SubtractScaled(double* __restrict v, const double* __restrict u, double t, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int l = 0; l < 16; ++l) v[i + l] -= u[i + l] * t;
    for (; i < n; ++i) v[i] -= u[i] * t;
}
