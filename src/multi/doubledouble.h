// Double-double arithmetic: a value held as the unevaluated sum hi + lo of
// two doubles, each sum and product formed without error (the product's
// error from the fused multiply-add), for some 32 significant digits.
#pragma once
#include <cmath>

struct DoubleDouble {
    double hi = 0, lo = 0;

    DoubleDouble() = default;
    DoubleDouble(double x) : hi(x) {}  // NOLINT: a double is exact in it
    DoubleDouble(double h, double l) : hi(h), lo(l) {}

    double Value() const { return hi + lo; }
};

// a + b exactly, as the rounded sum and its error.
inline DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble s = TwoSum(a.hi, b.hi);
    const double lo = s.lo + a.lo + b.lo;
    return TwoSum(s.hi, lo);
}

inline DoubleDouble operator-(DoubleDouble a) { return {-a.hi, -a.lo}; }
inline DoubleDouble operator-(DoubleDouble a, DoubleDouble b) { return a + -b; }

inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    const double p = a.hi * b.hi;
    const double e = std::fma(a.hi, b.hi, -p) + (a.hi * b.lo + a.lo * b.hi);
    return TwoSum(p, e);
}
