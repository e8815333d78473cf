// Checked real arithmetic: results are rounded to their own type, and a fault
// raises its error number instead of giving inf or NaN.
//   overflow 6, division by zero 11 (0/0 too), illegal function call 5.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

#include "console/failure.h"

template <typename T>
class Checked {
public:
    constexpr Checked() = default;
    constexpr Checked(T v) : v_(v) {}  // NOLINT: plain values convert freely
    template <typename U>
    explicit Checked(Checked<U> other) : v_(Fit(T(other.value()))) {}

    T value() const { return v_; }
    operator T() const { return v_; }  // NOLINT

    friend Checked operator+(Checked a, Checked b) { return Fit(a.v_ + b.v_); }
    friend Checked operator-(Checked a, Checked b) { return Fit(a.v_ - b.v_); }
    friend Checked operator*(Checked a, Checked b) { return Fit(a.v_ * b.v_); }
    friend Checked operator/(Checked a, Checked b) {
        if (b.v_ == 0) Fail(kDivisionByZero);
        return Fit(a.v_ / b.v_);
    }
    Checked operator-() const { return Checked(-v_); }
    Checked& operator+=(Checked b) { return *this = *this + b; }
    Checked& operator-=(Checked b) { return *this = *this - b; }
    Checked& operator*=(Checked b) { return *this = *this * b; }
    Checked& operator/=(Checked b) { return *this = *this / b; }

    // A value that is not finite is an overflow (or, for NaN, an illegal call).
    static T Fit(T r) {
        if (std::isnan(r)) Fail(kIllegalFunctionCall);
        if (std::isinf(r)) Fail(kOverflow);
        return r;
    }

private:
    T v_ = 0;
};

using Double = Checked<double>;

// A count as a checked double.
inline Double Real(int n) { return Double(double(n)); }

// Transcendental functions: computed in double, rounded to the argument's type.
template <typename T>
Checked<T> Sqrt(Checked<T> x) {
    if (x.value() < 0) Fail(kIllegalFunctionCall);
    return Checked<T>::Fit(T(std::sqrt(double(x.value()))));
}
template <typename T>
Checked<T> Log(Checked<T> x) {
    if (x.value() <= 0) Fail(kIllegalFunctionCall);
    return Checked<T>::Fit(T(std::log(double(x.value()))));
}
template <typename T>
Checked<T> Exp(Checked<T> x) { return Checked<T>::Fit(T(std::exp(double(x.value())))); }
template <typename T>
Checked<T> Power(Checked<T> base, Checked<T> e) {
    double r = std::pow(double(base.value()), double(e.value()));
    if (base.value() == 0 && e.value() < 0) Fail(kDivisionByZero);
    if (std::isnan(r)) Fail(kIllegalFunctionCall);
    return Checked<T>::Fit(T(r));
}
template <typename T>
Checked<T> Sin(Checked<T> x) { return Checked<T>::Fit(T(std::sin(double(x.value())))); }
template <typename T>
Checked<T> Cos(Checked<T> x) { return Checked<T>::Fit(T(std::cos(double(x.value())))); }
template <typename T>
Checked<T> Tan(Checked<T> x) { return Checked<T>::Fit(T(std::tan(double(x.value())))); }
template <typename T>
Checked<T> Atan(Checked<T> x) { return Checked<T>::Fit(T(std::atan(double(x.value())))); }
// The angle of the point (x, y) from the positive x axis, in -π … π, without
// forming y / x: defined for every point, the axis x = 0 and the origin (0) too.
template <typename T>
Checked<T> Atan2(Checked<T> y, Checked<T> x) {
    return Checked<T>::Fit(T(std::atan2(double(y.value()), double(x.value()))));
}
template <typename T>
Checked<T> Abs(Checked<T> x) { return Checked<T>(std::fabs(x.value())); }

// A real that becomes a 16-bit integer: nearest, halves to even; outside
// -32768..32767 it is an overflow.
int16_t ToInt16(double x);

// std::ilogb of x (not 0), read from its bits where it is a normal double.
inline int BinaryExponent(double x) {
    constexpr int kSpecial = 0x7FF;  // infinite or not a number
    const int biased = int((std::bit_cast<uint64_t>(x) >> 52) & kSpecial);
    return biased == 0 || biased == kSpecial ? std::ilogb(x) : biased - 1023;
}
