// The function library of formulas: the table of names and arguments, the
// statistics of lists and pairs, rounding, remainders and logarithms.
#include "tabrix/functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tabrix {

// Finds functions by name in one table and works out their numbers. Statistic picks a list routine
// by node kind, and Deviations gathers the sums for pairs in one pass, both in plain double.
// Remainder, Logarithm10 and RoundDecimal hand computed results to Finite instead. Input without
// an answer, such as an empty list for a mean or a zero divisor, throws a Fault carrying the
// cell's error.
Double Finite(double x) { return Double::Fit(x); }

constexpr size_t kAny = 255;
// Each row gives the argument sort, name, node and the fewest and most arguments. Several names
// may share a node, as MEAN, AVG and AVERAGE do.
constexpr Function kFunctions[] = {
    {Function::Lists, "SUM", Node::Sum, 1, kAny},        {Function::Lists, "MEAN", Node::Mean, 1, kAny},
    {Function::Lists, "AVG", Node::Mean, 1, kAny},       {Function::Lists, "AVERAGE", Node::Mean, 1, kAny},
    {Function::Lists, "MIN", Node::Min, 1, kAny},        {Function::Lists, "MAX", Node::Max, 1, kAny},
    {Function::Lists, "COUNT", Node::Count, 1, kAny},    {Function::Lists, "STDEV", Node::Stdev, 1, kAny},
    {Function::Lists, "VAR", Node::Var, 1, kAny},        {Function::Lists, "MEDIAN", Node::Median, 1, kAny},
    {Function::Areas, "SUMPRODUCT", Node::SumProduct, 1, kAny},
    {Function::Areas, "CORREL", Node::Correl, 2, 2},     {Function::Areas, "SLOPE", Node::Slope, 2, 2},
    {Function::Areas, "INTERCEPT", Node::Intercept, 2, 2},
    {Function::Values, "ABS", Node::Abs, 1, 1},          {Function::Values, "SQRT", Node::Sqrt, 1, 1},
    {Function::Values, "ROUND", Node::Round, 1, 2},      {Function::Values, "INT", Node::Int, 1, 1},
    {Function::Values, "MOD", Node::Mod, 2, 2},          {Function::Values, "POWER", Node::Power, 2, 2},
    {Function::Values, "EXP", Node::Exp, 1, 1},          {Function::Values, "LN", Node::Ln, 1, 1},
    {Function::Values, "LOG10", Node::Log10, 1, 1},      {Function::Values, "PI", Node::Pi, 0, 0},
    {Function::Values, "IF", Node::If, 2, 3},
};

// The match is exact, so the name must already be in upper case. The pointer leads into the
// constant table and stays valid throughout the run.
const Function* FunctionNamed(const Text& name) {
    for (const Function& f : kFunctions)
        if (name == f.name) return &f;
    return nullptr;
}

Text ArgumentCount(const Function& f) {
    if (f.fewest == f.most) return f.most == 0 ? "κανένα όρισμα"_t : std::to_string(f.most) + (f.most == 1 ? " όρισμα"_t : " ορίσματα"_t);
    return std::to_string(f.fewest) + " έως "_t + std::to_string(f.most) + " ορίσματα"_t;
}

// The statistics of a list of numbers, worked out in double.
double Total(const std::vector<double>& xs) {
    double total = 0;
    for (double x : xs) total += x;
    return total;
}

namespace {

double Mean(const std::vector<double>& xs) {
    if (xs.empty()) throw Fault{CellError::DivisionByZero};
    return Total(xs) / double(xs.size());
}

// The sample variance (divided by n - 1), from the deviations about the mean.
double Variance(const std::vector<double>& xs) {
    if (xs.size() < 2) throw Fault{CellError::DivisionByZero};
    const double mean = Mean(xs);
    double squares = 0;
    for (double x : xs) squares += (x - mean) * (x - mean);
    return squares / double(xs.size() - 1);
}

// Takes its own copy, because sorting must not reorder the caller's list.
double Median(std::vector<double> xs) {
    if (xs.empty()) throw Fault{CellError::Overflow};
    std::sort(xs.begin(), xs.end());
    const size_t half = xs.size() / 2;
    return xs.size() % 2 ? xs[half] : (xs[half - 1] + xs[half]) / 2;
}

}  // namespace

double Statistic(Node::Kind kind, const std::vector<double>& xs) {
    switch (kind) {
        case Node::Sum: return Total(xs);
        case Node::Mean: return Mean(xs);
        // The test for an empty list gives 0 and keeps the end iterator from being dereferenced.
        case Node::Min: return xs.empty() ? 0 : *std::min_element(xs.begin(), xs.end());
        case Node::Max: return xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end());
        case Node::Count: return double(xs.size());
        case Node::Var: return Variance(xs);
        case Node::Stdev: return std::sqrt(Variance(xs));
        // Every kind without a case above ends up here, so a new statistic needs its own case.
        default: return Median(xs);
    }
}

// Walks by the length of xs, so ys must be at least as long.
Deviations::Deviations(const Pairs& p) {
    if (p.xs.size() < 2) throw Fault{CellError::DivisionByZero};
    meanX = Mean(p.xs);
    meanY = Mean(p.ys);
    for (size_t i = 0; i < p.xs.size(); ++i) {
        const double dx = p.xs[i] - meanX, dy = p.ys[i] - meanY;
        xx += dx * dx;
        yy += dy * dy;
        xy += dx * dy;
    }
}

// Python's and the spreadsheets' remainder: of the divisor's sign.
Double Remainder(Double a, Double b) {
    if (b.value() == 0) throw Fault{CellError::DivisionByZero};
    double r = std::fmod(a.value(), b.value());
    // fmod takes the dividend's sign, so a nonzero result of the other sign moves by one divisor:
    // -7 and 3 give -1, then 2.
    if (r != 0 && (r < 0) != (b.value() < 0)) r += b.value();
    return Finite(r);
}

Double Logarithm10(Double x) {
    if (x.value() <= 0) throw Fault{CellError::Overflow};
    return Finite(std::log10(x.value()));
}

}  // namespace tabrix


Double RoundDecimal(double x, int digits) {
    if (x == 0 || !std::isfinite(x)) return x;
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // so 2.675 rounds as written, not by its binary tail.
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific).ptr;
    const std::string text(buf, end);
    const size_t e = text.find('e');
    // A single digit has no point ("5e+00", e at 1), so there is nothing more to join.
    std::string mantissa = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : std::string());
    const int point = std::atoi(text.c_str() + e + 1) + 1;  // |x| = 0.mantissa x 10^point
    // Of 2.675 to 2 decimals, point 1 gives keep 3: "267" stays, the next 5 rounds up, and
    // "268e-2" is read back. The clamp prevents int overflow and still reaches past any double's
    // digits.
    const int keep = point + std::clamp(digits, -400, 400);
    if (keep >= int(mantissa.size())) return x;
    if (keep < 0) return std::copysign(0.0, x);
    const bool up = mantissa[size_t(keep)] >= '5';
    mantissa.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && mantissa[size_t(i)] == '9') mantissa[size_t(i--)] = '0';
        // A carry through all nines needs a new leading digit: 9.96 to 1 decimal goes from "99" to
        // "00" to "100", times 10^-1.
        if (i >= 0) ++mantissa[size_t(i)];
        else mantissa.insert(mantissa.begin(), '1');
    }
    // Empty only when keep is 0 and nothing was rounded up, as for 0.4 to 0 decimals; 0.6 has
    // become "1" by now.
    if (mantissa.empty()) return std::copysign(0.0, x);
    // The kept digits as a whole number, times 10^(point - keep).
    const std::string rounded = mantissa + "e" + std::to_string(point - keep);
    const double value = std::strtod(rounded.c_str(), nullptr);
    return tabrix::Finite(std::copysign(value, x));
}
