#include "kit/decimals.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <optional>
#include <string>

#include "console/numbers.h"
#include "kit/filenumber.h"

namespace {

// A decimal digits · 10^exponent whose exponent lies beyond this is taken as
// the double it reads as: written so, it holds a value the double range keeps
// only as 0, or more digits than any number is written with.
constexpr long kFarthestExponent = 400;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsTypeMark(char c) { return c == '#' || c == '!' || c == '%' || c == '&'; }

// Walks a number text, digits and the marks of its form.
class Scan {
public:
    explicit Scan(std::string_view text) : text_(text) {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool Accept(char c) {
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }
    bool AcceptUpper(char c) {
        if (std::toupper(static_cast<unsigned char>(Peek())) != c) return false;
        ++pos_;
        return true;
    }
    std::string_view Digits() {
        const size_t start = pos_;
        while (IsDigit(Peek())) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    bool AtEnd() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        return pos_ == text_.size();
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// The exponent after E or D: its sign and digits, 0 when no digit follows
// (the console reads "1.5E" as 1.5); nothing when it has too many digits.
std::optional<long> Exponent(Scan& in) {
    if (!(in.AcceptUpper('E') || in.AcceptUpper('D'))) return 0;
    const bool negative = in.Accept('-');
    if (!negative) in.Accept('+');
    const std::string_view digits = in.Digits();
    if (digits.empty()) return 0;
    long e = 0;
    if (digits.size() > 9 || std::from_chars(digits.data(), digits.data() + digits.size(), e).ec != std::errc())
        return std::nullopt;
    return negative ? -e : e;
}

// A plain decimal's parts: its sign, its digits before and after the point
// (views of the text) and the power of ten of the last digit.
struct PlainParts {
    bool negative = false;
    std::string_view whole, fraction;
    long exponent = 0;
};

// The parts of a text's plain decimal, if it is one.
std::optional<PlainParts> PlainDecimalParts(std::string_view text, char point) {
    Scan in(text);
    PlainParts p;
    p.negative = in.Accept('-');
    if (!p.negative) in.Accept('+');
    p.whole = in.Digits();
    if (in.Accept(point)) p.fraction = in.Digits();
    if (p.whole.empty() && p.fraction.empty()) return std::nullopt;
    const std::optional<long> power = Exponent(in);
    if (!power) return std::nullopt;
    p.exponent = *power - long(p.fraction.size());
    if (IsTypeMark(in.Peek())) in.Accept(in.Peek());
    if (!in.AtEnd()) return std::nullopt;
    return p;
}

ExactDecimal Exact(const PlainParts& p) {
    ExactDecimal d;
    d.digits = mpz_class(std::string(p.whole) + std::string(p.fraction), 10);
    if (p.negative) d.digits = -d.digits;
    d.exponent = p.exponent;
    return d;
}

// The parts as 64-bit digits: at most 18 significant digits always fit.
std::optional<SmallDecimal> Small(const PlainParts& p) {
    constexpr int kDigitsThatFit = 18;
    int64_t digits = 0;
    int significant = 0;
    for (std::string_view part : {p.whole, p.fraction})
        for (char c : part) {
            if (digits == 0 && c == '0') continue;
            if (++significant > kDigitsThatFit) return std::nullopt;
            digits = digits * 10 + (c - '0');
        }
    return SmallDecimal{p.negative ? -digits : digits, p.exponent};
}

// What a number text's decimal is: its own digits, 0 (the decimal of a
// number that reads as 0, whatever its digits), or the binary value of its
// double (a text of another form, or an exponent too far out).
enum class WrittenAs { Digits, Zero, Binary };

WrittenAs WrittenForm(const std::optional<PlainParts>& p, double value) {
    if (p && value == 0) return WrittenAs::Zero;
    if (!p || std::labs(p->exponent) > kFarthestExponent) return WrittenAs::Binary;
    return WrittenAs::Digits;
}

// The text std::to_chars gives for the shortest decimal of v, and its parts
// (views of that text, so it is never copied).
struct ShortestText {
    explicit ShortestText(double v) {
        const char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
        parts = PlainDecimalParts(std::string_view(text, size_t(end - text)), '.');
    }
    ShortestText(const ShortestText&) = delete;
    ShortestText& operator=(const ShortestText&) = delete;

    char text[64];
    std::optional<PlainParts> parts;
};

mpz_class PowerOfTen(long e) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(e));
    return p;
}

// The exact value of a double (every double is a fraction with a power of two below).
ExactDecimal BinaryValue(double v) {
    // a double is m · 2^e with |m| < 2^53; 2^e = 10^e / 5^e for e < 0
    int e2 = 0;
    const double m = std::frexp(v, &e2);
    const double scaled = std::ldexp(m, 53);
    mpz_class digits(scaled);
    e2 -= 53;
    ExactDecimal d;
    if (e2 >= 0) {
        d.digits = digits << static_cast<mp_bitcnt_t>(e2);
        return d;
    }
    mpz_class five;
    mpz_ui_pow_ui(five.get_mpz_t(), 5, static_cast<unsigned long>(-e2));
    d.digits = digits * five;
    d.exponent = e2;
    return d;
}

// d with the trailing zeros of its digits taken into its exponent.
ExactDecimal Trimmed(ExactDecimal d) {
    if (d.digits == 0) return {0, 0};
    while (mpz_divisible_ui_p(d.digits.get_mpz_t(), 10)) {
        d.digits /= 10;
        ++d.exponent;
    }
    return d;
}

bool SameValue(const ExactDecimal& a, const ExactDecimal& b) {
    const ExactDecimal x = Trimmed(a), y = Trimmed(b);
    return x.digits == y.digits && (x.digits == 0 || x.exponent == y.exponent);
}

}  // namespace

ExactDecimal WrittenDecimal(std::string_view text, double value, char point) {
    const std::optional<PlainParts> p = PlainDecimalParts(text, point);
    switch (WrittenForm(p, value)) {
        case WrittenAs::Digits: return Exact(*p);
        case WrittenAs::Zero: return {0, 0};
        case WrittenAs::Binary: break;
    }
    return BinaryValue(value);
}

std::optional<SmallDecimal> SmallWrittenDecimal(std::string_view text, double value, char point) {
    const std::optional<PlainParts> p = PlainDecimalParts(text, point);
    switch (WrittenForm(p, value)) {
        case WrittenAs::Digits: return Small(*p);
        case WrittenAs::Zero: return SmallDecimal{};
        case WrittenAs::Binary: break;
    }
    return std::nullopt;
}

ExactDecimal ShortestDecimal(double v) {
    if (v == 0) return {0, 0};
    const ShortestText shortest(v);
    return shortest.parts ? Exact(*shortest.parts) : BinaryValue(v);
}

std::optional<SmallDecimal> SmallShortestDecimal(double v) {
    if (v == 0) return SmallDecimal{};
    const ShortestText shortest(v);
    return shortest.parts ? Small(*shortest.parts) : std::nullopt;
}

bool NeedsItsText(std::string_view text, double value) {
    constexpr int kDigitsEveryDoubleHolds = 15;
    if (value != 0 && std::fabs(value) < DBL_MIN) return true;
    int significant = 0;
    for (char c : text) {
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') break;
        if (IsDigit(c) && (significant > 0 || c != '0')) ++significant;
    }
    return significant > kDigitsEveryDoubleHolds;
}

mpq_class Rational(const ExactDecimal& d) {
    mpq_class q(d.digits);
    if (d.exponent >= 0) {
        q *= PowerOfTen(d.exponent);
    } else {
        q /= PowerOfTen(-d.exponent);
    }
    q.canonicalize();
    return q;
}

double NearestDouble(const mpq_class& q) {
    const double cut = q.get_d();  // towards 0
    if (!std::isfinite(cut)) return cut;
    const double next = std::nextafter(cut, sgn(q) < 0 ? -INFINITY : INFINITY);
    if (!std::isfinite(next)) return cut;
    const mpq_class below = abs(q - mpq_class(cut)), above = abs(mpq_class(next) - q);
    if (above != below) return above < below ? next : cut;
    return (std::bit_cast<uint64_t>(cut) & 1) == 0 ? cut : next;  // a tie: the even one
}

Text WrittenFileNumberText(std::string_view typed, double value) {
    const ExactDecimal written = Trimmed(WrittenDecimal(typed, value));
    if (SameValue(written, ShortestDecimal(value))) return FileNumberText(value);
    const bool negative = written.digits < 0;
    const std::string digits = mpz_class(abs(written.digits)).get_str();
    const Text text = DigitsNumberText(negative, digits, int(written.exponent + long(digits.size())));
    return (negative ? "" : " ") + text + " ";
}

ExactDecimal DecimalOf(std::string_view text, double value) {
    return text.empty() ? ShortestDecimal(value) : WrittenDecimal(text, value);
}

std::optional<SmallDecimal> SmallDecimalOf(std::string_view text, double value) {
    return text.empty() ? SmallShortestDecimal(value) : SmallWrittenDecimal(text, value);
}
