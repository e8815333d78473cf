// The least-squares line of the two-variable screen and the figures of fit of
// its curved regression forms, all in double precision.
#pragma once
#include <cstdint>

#include "console/checked.h"
#include "console/figure.h"
#include "kit/series.h"

// A slope kept as scaled · 2^exponent: it may lie beyond the double range (Y
// near 1E+200 over X near 1E-200 rises about 1.5E+400 a unit) while its
// products with the data's values, the rises over their steps, do not.
struct Slope {
    Double scaled;
    int exponent = 0;
    // The slope itself: out of range beyond the doubles.
    Figure AsFigure() const { return ScaledFigure(scaled, exponent); }
    // slope · t, rounded once; fails with overflow where it is beyond the range.
    Double Times(Double t) const;
};

// The line V = a + b·U through positions 1..n of two work series, from the
// means and the sums of squares and products about them, with its figures:
// the standard deviations (divisor n - 1), R², |R| and the signed correlation
// r, the regression F = SSR / (SSE / (n - 2)) and the standard error of
// estimate √(SSE / (n - 2)). A ratio of two zeros has no value: R², |R| and
// r of a constant V, F and the standard error of two pairs (and F of a
// constant V); F of an exact line through more than two is infinite. A
// constant V gives the line of slope 0 through its value. A figure beyond
// the double range (the slope, the intercept, a spread) is out of range.
struct LineFit {
    Double meanU, meanV;
    Figure sdU = 0, sdV = 0;
    Figure a = 0;
    Slope b;
    Figure r2 = 0, r = 0;
    Figure correlation = 0;
    Figure f = 0;
    Figure standardError = 0;
};
LineFit FitLine(const Series& u, const Series& v, int16_t n);

// R², |R| and F of a curved form measured against the untransformed Y:
// R² = 1 - SSE / SST about the mean of Y and F = (SST - SSE) / (SSE / (n - 2));
// a curve that fits worse than the mean has R² = 0 and F = 0; the figures
// are undefined and infinite as those of the line.
struct CurveFit {
    Figure r2 = 0, r = 0;
    Figure f = 0;
};
// The curves are measured about y0, a value of Y from which the form's line
// was fitted to the offsets g(Y) - g(y0) (g = ln or 1/Y): each residual is
// Y - y0 less the curve's own offset from y0, so that a close fit to values
// far from 0 keeps its digits.
// The curve Y = y0 · e^(U·b + a), for the logarithmic forms.
CurveFit ExpCurveR2(const Series& u, const Series& y, int16_t n, Double a, const Slope& b, Double meanY, Double y0);
// The curve Y = 1 / (1/y0 + U·b + a), for the hyperbolic forms; a curve with
// a pole at one of the points fits worse than the mean.
CurveFit RecipCurveR2(const Series& u, const Series& y, int16_t n, Double a, const Slope& b, Double meanY,
                      Double y0);
