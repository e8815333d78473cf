// Number formats: their codes and the texts they make.
#include "tabrix/numberformat.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tabrix/formula.h"

namespace {

constexpr int kMostDecimals = 15;

const char kCodes[] = {'G', 'F', 'P', 'T', 'C'};

// The digits of x with `decimals` decimals, rounded as ROUND rounds, the
// point as the mark.
Text FixedDigits(double x, int decimals) {
    try {
        x = RoundDecimal(x, decimals);
    } catch (const Failure&) {
        // rounded up past the largest double: the digits as they are
    }
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
    Text t = buf;
    if (t.find_first_not_of("-0.") == Text::npos && t[0] == '-') t.erase(0, 1);  // no "-0.00"
    return t;
}

// The whole part's digits grouped by three with `group`, the decimal point made `point`.
Text Grouped(const Text& fixed, char group, char point) {
    const bool negative = !fixed.empty() && fixed[0] == '-';
    const Text digits = negative ? fixed.substr(1) : fixed;
    const size_t dot = digits.find('.');
    const Text whole = digits.substr(0, dot);
    Text out;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) out += group;
        out += whole[i];
    }
    if (dot != Text::npos) out += point + digits.substr(dot + 1);
    return (negative ? "-" : "") + out;
}

}  // namespace

Text FormatCode(NumberFormat f) {
    const Text letter(1, kCodes[f.kind]);
    return f.kind == NumberFormat::General ? letter : letter + std::to_string(f.decimals);
}

std::optional<NumberFormat> ParseFormatCode(const Text& code) {
    const Text t = LatinUpper(code);
    if (t.empty()) return std::nullopt;
    for (int kind = 0; kind < int(sizeof kCodes); ++kind) {
        if (t[0] != kCodes[kind]) continue;
        if (kind == NumberFormat::General) return t.size() == 1 ? std::optional(NumberFormat{}) : std::nullopt;
        const Text digits = t.substr(1);
        if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != Text::npos)
            return std::nullopt;
        const int decimals = std::stoi(digits);
        if (decimals > kMostDecimals) return std::nullopt;
        return NumberFormat{NumberFormat::Kind(kind), decimals};
    }
    return std::nullopt;
}

std::optional<Text> FormattedNumber(double x, NumberFormat f) {
    if (f.kind == NumberFormat::Percent && !std::isfinite(x * 100)) return ErrorText(CellError::Overflow);
    switch (f.kind) {
        case NumberFormat::General: return std::nullopt;
        case NumberFormat::Fixed: return FixedDigits(x, f.decimals);
        case NumberFormat::Percent: return FixedDigits(x * 100, f.decimals) + "%";
        case NumberFormat::GreekGroups: return Grouped(FixedDigits(x, f.decimals), '.', ',');
        case NumberFormat::PointGroups: return Grouped(FixedDigits(x, f.decimals), ',', '.');
    }
    return std::nullopt;
}
