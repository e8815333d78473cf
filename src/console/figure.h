// A figure of a result that may have no finite value, and its printed forms.
// An F whose residual is a true 0 is infinite; a ratio of two zeros (a
// standard error without residual degrees of freedom, the R² of a constant
// Y) has no value at all; a figure worked out in scaled units may lie beyond
// the double range, above or below it (the variance of values near 1E+300
// or 1E-300). Such a figure is shown as its word in the field its number
// would take, the same word on every screen and in every report, and as an
// empty cell in a CSV table; no stand-in number is ever made up.
#pragma once
#include <cmath>
#include <functional>

#include "console/checked.h"
#include "console/cp737.h"

class Figure {
public:
    enum class Kind { kNumber, kInfinite, kUndefined, kOutOfRange };

    Figure(double value) : value_(value) {}  // NOLINT: a number is a figure
    Figure(Double value) : value_(value.value()) {}  // NOLINT
    static Figure Infinite() { return Figure(Kind::kInfinite); }
    static Figure Undefined() { return Figure(Kind::kUndefined); }
    static Figure OutOfRange() { return Figure(Kind::kOutOfRange); }

    Kind kind() const { return kind_; }
    bool IsNumber() const { return kind_ == Kind::kNumber; }
    // The number; 0 for a figure without one.
    double Value() const { return value_; }
    // The number, or NaN for a figure without one (the report graph's blank).
    double ValueOrNan() const { return IsNumber() ? value_ : std::nan(""); }

private:
    explicit Figure(Kind kind) : kind_(kind) {}
    Kind kind_ = Kind::kNumber;
    double value_ = 0;
};

// v · 2^e: the number where it is a double (a subnormal one too), out of
// range where it overflows or where a v that is not 0 would become 0.
Figure ScaledFigure(double v, int e);

// The value `compute` gives, out of range where it fails with overflow (a
// fitted value at an X far beyond the data); other failures go on.
Figure OverflowAsOutOfRange(const std::function<double()>& compute);

// NumberText of a number; the word of the others after the blank that stands
// for a sign (" άπειρο", " αόριστο", " εκτός ορίων"), so that it starts
// where a number would.
Text FigureText(const Figure& f);
// A CSV cell: the shortest text that reads back as the number, empty for the others.
Text FigureCell(const Figure& f);
