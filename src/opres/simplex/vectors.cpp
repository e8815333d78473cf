// Dot products and multiples of vectors, cloned for AVX2.
#include "opres/simplex/vectors.h"

namespace {

// Four doubles summed lane by lane, read from anywhere a double may lie.
using Lanes = double __attribute__((vector_size(32), aligned(8), may_alias));

const Lanes& LanesAt(const double* p) { return *reinterpret_cast<const Lanes*>(p); }

}  // namespace

[[gnu::target_clones("avx2", "default")]]
double DotProduct(const double* __restrict a, const double* __restrict b, int n) {
    Lanes s0 = {}, s1 = {}, s2 = {}, s3 = {};
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        s0 += LanesAt(a + i) * LanesAt(b + i);
        s1 += LanesAt(a + i + 4) * LanesAt(b + i + 4);
        s2 += LanesAt(a + i + 8) * LanesAt(b + i + 8);
        s3 += LanesAt(a + i + 12) * LanesAt(b + i + 12);
    }
    double rest = 0;
    for (; i < n; ++i) rest += a[i] * b[i];
    const Lanes s = (s0 + s1) + (s2 + s3);
    return ((s[0] + s[1]) + (s[2] + s[3])) + rest;
}

[[gnu::target_clones("avx2", "default")]]
void AddMultiple(double* __restrict v, const double* __restrict u, double t, int n) {
    for (int i = 0; i < n; ++i) v[i] += t * u[i];
}

[[gnu::target_clones("avx2", "default")]]
void SubtractMultiple(double* __restrict v, const double* __restrict u, double t, int n) {
    for (int i = 0; i < n; ++i) v[i] -= u[i] * t;
}
