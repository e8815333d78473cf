/*
 * Works out figures that may leave the double range and gives their printed forms. Range faults
 * become a kind of Figure, and the text functions choose by that kind, so the 0 stored in a figure
 * without a number never gets printed.
 */
#include "console/figure.h"

#include <cmath>

#include "console/failure.h"
#include "console/numbers.h"

namespace {

// The words of the figures without a number, in code page 737.
Text InfiniteWord() { return "άπειρο"_t; }
Text UndefinedWord() { return "αόριστο"_t; }
Text OutOfRangeWord() { return "εκτός ορίων"_t; }

}  // namespace

Figure ScaledFigure(double v, int e) {
    const double r = std::ldexp(v, e);
    // 1 · 2^1024 gives infinity and 1 · 2^-1100 gives 0, both out of range.
    if (std::isinf(r) || (r == 0 && v != 0)) return Figure::OutOfRange();
    return r;
}

Figure OverflowAsOutOfRange(const std::function<double()>& compute) {
    try {
        return compute();
    } catch (const Failure& failure) {
        if (failure.code != kOverflow) throw;
        return Figure::OutOfRange();
    }
}

Text FigureText(const Figure& f) {
    switch (f.kind()) {
        case Figure::Kind::kNumber: break;
        case Figure::Kind::kInfinite: return " " + InfiniteWord();
        case Figure::Kind::kUndefined: return " " + UndefinedWord();
        case Figure::Kind::kOutOfRange: return " " + OutOfRangeWord();
    }
    return NumberText(f.Value());
}

Text FigureCell(const Figure& f) { return f.IsNumber() ? ExactNumberText(f.Value()) : Text(); }
