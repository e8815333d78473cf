#include "console/figure.h"

#include "console/numbers.h"

Text InfiniteWord() { return "άπειρο"_t; }
Text UndefinedWord() { return "αόριστο"_t; }

Text FigureText(const Figure& f) {
    switch (f.kind()) {
        case Figure::Kind::kNumber: break;
        case Figure::Kind::kInfinite: return " " + InfiniteWord();
        case Figure::Kind::kUndefined: return " " + UndefinedWord();
    }
    return NumberText(f.Value());
}

Text FigureCell(const Figure& f) { return f.IsNumber() ? ExactNumberText(f.Value()) : Text(); }
