// The least-squares line of the two-variable screen and the figures of fit of
// its curved regression forms, all in single precision.
#pragma once
#include <cstdint>

#include "console/checked.h"
#include "shell/methods.h"

// The line V = a + b·U through positions 1..n of two work series, with the
// means, the standard deviations (divisor n - 1), R², |R| and F.
struct LineFit {
    Single meanU, meanV;
    Single sdU, sdV;
    Single a, b;
    Single r2, r;
    Single f;
};
LineFit FitLine(const Series& u, const Series& v, int16_t n);

// R² and |R| of a curved form measured against the untransformed Y.
struct CurveFit {
    Single r2, r;
};
// The curve Y = e^(U·b + a), for the logarithmic forms.
CurveFit ExpCurveR2(const Series& u, const Series& y, int16_t n, Single a, Single b, Single meanY);
// The curve Y = 1 / (U·b + a), for the hyperbolic forms; a zero denominator counts as 1e-6.
CurveFit RecipCurveR2(const Series& u, const Series& y, int16_t n, Single a, Single b, Single meanY);
