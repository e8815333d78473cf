// The range checks of a line of numbers typed on the binomial and Poisson
// screens: each check the line fails prints its message after the typed text
// (or alone on the next line) and sounds the rising tones.
#pragma once

#include "console/cp737.h"

class LineChecks {
public:
    // When `fails`, the message and the tones; the line is then refused.
    void Check(bool fails, const Text& message);
    bool Passed() const { return passed_; }

private:
    bool passed_ = true;
};
