// How a number cell shows its value: in general form (every digit that fits),
// with a fixed number of decimals, as a percentage, or with its thousands
// grouped, in the Greek marks (1.234,56) or the point marks (1,234.56).
#pragma once
#include <optional>

#include "console/cp737.h"

struct NumberFormat {
    enum Kind { General, Fixed, Percent, GreekGroups, PointGroups } kind = General;
    int decimals = 0;  // 0 to 15; not used by General
    bool operator==(const NumberFormat&) const = default;
};

// The format's code as typed and kept in the sheet file: "G", "F2", "P1",
// "T2" (1.234,56) or "C2" (1,234.56).
Text FormatCode(NumberFormat f);
// The format a code names, letters in any case and Greek letters as their
// keys; nothing for any other text.
std::optional<NumberFormat> ParseFormatCode(const Text& code);

// The number in the format; nothing for General, whose form depends on the
// room (the grid's ShortNumber).
std::optional<Text> FormattedNumber(double x, NumberFormat f);
