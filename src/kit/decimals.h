// Exact decimals for the methods that judge their figures exactly (the
// critical path, the exact judging of linear programs): a value is the
// decimal it was typed or written as, every digit of it, not the double
// nearest to it.
#pragma once
#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/cp737.h"

// digits · 10^exponent.
struct ExactDecimal {
    mpz_class digits;
    long exponent = 0;
};

// The decimal a number text holds: an optional sign, digits with at most one
// point (or `point`), an optional E or D exponent and a type mark (# ! % &),
// blanks around it. `value` is the double the text was read as: a text of
// another form (&H, &O), or one whose decimal lies far outside the double
// range (it read as 0), stands for `value` itself.
ExactDecimal WrittenDecimal(std::string_view text, double value, char point = '.');
// The same decimal when its digits fit 64 bits, nothing otherwise (or when
// the text stands for the binary value of its double): sums of these are done
// without GMP.
struct SmallDecimal {
    int64_t digits = 0;
    long exponent = 0;
};
std::optional<SmallDecimal> SmallWrittenDecimal(std::string_view text, double value, char point = '.');
std::optional<SmallDecimal> SmallShortestDecimal(double v);
// The shortest decimal that reads back as v: the number a file or the
// keyboard gave when it had no more than 17 significant digits.
ExactDecimal ShortestDecimal(double v);
// The decimal a value stands for: the one its text was written as, or the
// shortest one of its double where it has no text; the Small form as above.
ExactDecimal DecimalOf(std::string_view text, double value);
std::optional<SmallDecimal> SmallDecimalOf(std::string_view text, double value);
mpq_class Rational(const ExactDecimal& d);
// Whether the decimal of a number text may differ from the shortest decimal
// of the double `value` it reads as: a text of more than 15 significant
// digits, or a value below the normal doubles (which hold fewer). Every
// decimal of at most 15 significant digits is the shortest of its double.
bool NeedsItsText(std::string_view text, double value);
// The double nearest q, ties to even.
double NearestDouble(const mpq_class& q);
// A number as the model and network files hold it (FileNumberText), with the
// digits as typed where they say more than the double's shortest decimal.
Text WrittenFileNumberText(std::string_view typed, double value);
