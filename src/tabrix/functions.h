// The functions a formula may call: their names and the arguments each
// takes, and the arithmetic of the ones that work on lists of numbers, on
// pairs of ranges and on single numbers.
#pragma once
#include <vector>

#include "console/checked.h"
#include "tabrix/formula.h"

namespace tabrix {

// A cell's error, thrown while a formula is worked out.
struct Fault {
    CellError error;
};

// A result that must be finite.
Double Finite(double x);

// A function: its name, its node, how many arguments it takes, and what
// they may be.
struct Function {
    enum Arguments { Values, Lists, Areas } arguments;  // numbers; numbers and ranges; cells and ranges
    const char* name;
    Node::Kind kind;
    size_t fewest, most;
};

// The function of a name (in upper case); nothing for no function.
const Function* FunctionNamed(const Text& name);
// "1 όρισμα", "2 έως 3 ορίσματα": how many arguments the function takes.
Text ArgumentCount(const Function& f);

// The sum of the numbers.
double Total(const std::vector<double>& xs);
// SUM, MEAN, MIN, MAX, COUNT, VAR, STDEV or MEDIAN of the numbers.
double Statistic(Node::Kind kind, const std::vector<double>& xs);

// The pairs of numbers of two ranges of one shape, position by position,
// where both cells hold a number.
struct Pairs {
    std::vector<double> xs, ys;
};

// Sums of the deviations about the means: of the xs squared, the ys
// squared and their products.
struct Deviations {
    double meanX = 0, meanY = 0, xx = 0, yy = 0, xy = 0;

    explicit Deviations(const Pairs& p);
};

// Python's and the spreadsheets' remainder: of the divisor's sign.
Double Remainder(Double a, Double b);
Double Logarithm10(Double x);

}  // namespace tabrix
