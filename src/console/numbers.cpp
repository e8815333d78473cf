// Number texts, reading numbers and picture formatting, all done on the exact
// decimal expansion of the binary value so that rounding follows the decimal
// digits a user would write down.
#include "console/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/checked.h"

namespace {

// The digits of a non-negative decimal value 0.d1d2d3... x 10^point, as a
// view: no leading or trailing zeros, empty for zero.
struct DigitsView {
    std::string_view digits;
    int point = 0;

    bool IsZero() const { return digits.empty(); }
    // Appends the digits from position `from` up to (not including) `to`,
    // counted from the first significant one; positions outside `digits` are
    // zeros. `Out` is a Text or a NumberChars.
    template <class Out>
    void AppendDigits(Out& out, int from, int to) const {
        const int size = int(digits.size());
        if (from < 0) out.append(size_t(std::min(to, 0) - from), '0');
        const int begin = std::clamp(from, 0, size), end = std::clamp(to, 0, size);
        if (end > begin) out.append(digits.data() + begin, size_t(end - begin));
        if (to > std::max(from, size)) out.append(size_t(to - std::max(from, size)), '0');
    }
};

// The same value with its digits kept in a string, for the digits worked
// out one by one (the exact expansion, rounding).
struct Decimal {
    std::string digits;
    int point = 0;

    bool IsZero() const { return digits.empty(); }
    DigitsView View() const { return {digits, point}; }
};

void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// The decimal digits of |x|, enough of them that rounding to `significant`
// digits gives what the exact expansion gives: printf's correctly rounded
// digits carry a margin of 40 beyond the rounding place, far more than any
// run of nines a double can hold there. Slow; used only to settle a half.
Decimal ExactDigits(double x, int significant) {
    constexpr int kAllDigits = 800, kMargin = 40;
    const int count = std::clamp(significant + kMargin, kMargin, kAllDigits);
    char buffer[kAllDigits + 16];
    std::snprintf(buffer, sizeof buffer, "%.*e", count, std::fabs(x));
    Decimal d;
    const std::string text = buffer;
    const size_t e = text.find('e');
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    d.point = std::atoi(text.c_str() + e + 1) + 1;
    StripTrailingZeros(d);
    if (d.digits == "0") d.digits.clear();
    return d;
}

// Sets d to the shortest digits that read back as |x| (std::to_chars). A
// value that is not finite has no text: it is an overflow.
void ShortestDigits(double x, Decimal& d) {
    if (!std::isfinite(x)) Fail(kOverflow);
    d.digits.clear();
    d.point = 0;
    if (x == 0) return;
    char buffer[32];
    const char* const end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x),
                                    std::chars_format::scientific).ptr;
    const char* const e = std::find(static_cast<const char*>(buffer), end, 'e');
    d.digits.assign(1, buffer[0]);
    if (e - buffer > 2) d.digits.append(buffer + 2, size_t(e - buffer - 2));
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    d.point = exponent + 1;
    StripTrailingZeros(d);
}

// Keeps the first n significant digits (n may be 0 or negative), rounding a
// half and above up; a carry out of the first digit moves the point.
void RoundToDigits(Decimal& d, int n) {
    if (d.IsZero() || n >= int(d.digits.size())) return;
    if (n < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    const bool up = d.digits[size_t(n)] >= '5';
    d.digits.resize(size_t(n));
    if (up) {
        int i = n - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') d.digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++d.digits[size_t(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    StripTrailingZeros(d);
}

// |x| rounded, a half and above up, to n significant digits of its exact
// value. Up to 15 digits the rounding place is far coarser than a normal
// double's spacing, so the shortest digits S round the same way as the exact
// value, except when S itself is the half (n + 1 digits ending in 5): the
// exact value may lie on either side of it, or on it. That case, more digits
// than 15 and the subnormal doubles (whose spacing is coarse) take the exact
// expansion. `d` holds the shortest digits of x on entry and the rounded ones
// on return.
void RoundShortestDigits(double x, int n, Decimal& d) {
    constexpr int kMostShortcutDigits = 15;
    const bool half = int(d.digits.size()) == n + 1 && d.digits.back() == '5';
    const bool subnormal = x != 0 && std::fabs(x) < std::numeric_limits<double>::min();
    if (half || subnormal || n > kMostShortcutDigits) d = ExactDigits(x, n);
    RoundToDigits(d, n);
}

// The powers 0 to 27 of a base, as far as they fit in 64 bits.
constexpr std::array<uint64_t, 28> Powers(uint64_t base) {
    std::array<uint64_t, 28> powers{};
    uint64_t p = 1;
    for (uint64_t& power : powers) {
        power = p;
        p = p <= ~uint64_t(0) / base ? p * base : 0;
    }
    return powers;
}
constexpr std::array<uint64_t, 28> kPowersOfFive = Powers(5);  // all of them fit
constexpr std::array<uint64_t, 28> kPowersOfTen = Powers(10);  // up to 10^19

// |x| x 10^places rounded to a whole number, a half up, worked out exactly
// from the double's binary digits: |x| = m x 2^e, so the product is
// m x 5^places x 2^(places + e) (a shift of a 128-bit number), or for
// negative places m x 2^(places + e) / 5^-places. Nothing when the result
// does not fit in 64 bits, |places| > 27 or x is not finite.
std::optional<uint64_t> ScaledToWhole(double x, int places) {
    using Wide = unsigned __int128;
    constexpr Wide kMost = ~uint64_t(0);
    if (!std::isfinite(x) || std::abs(places) >= int(kPowersOfFive.size())) return std::nullopt;
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const int biased = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    const uint64_t mantissa = biased == 0 ? fraction : fraction | (uint64_t(1) << 52);
    const int shift = (biased == 0 ? -1074 : biased - 1075) + places;
    const uint64_t five = kPowersOfFive[size_t(std::abs(places))];
    Wide whole = 0;
    if (places >= 0) {
        const Wide product = Wide(mantissa) * five;  // below 2^117
        if (shift >= 0) {
            if (shift > 63 || product > (kMost >> shift)) return std::nullopt;
            return uint64_t(product << shift);
        }
        const int drop = -shift;
        if (drop > 120) return 0;  // below a half of the last place
        whole = (product >> drop) + ((product >> (drop - 1)) & 1);
    } else {
        constexpr int kMostShift = 64;
        if (shift > kMostShift) return std::nullopt;
        if (shift < -kMostShift) return 0;  // below 2^-11
        const Wide numerator = shift >= 0 ? Wide(mantissa) << shift : Wide(mantissa);
        const Wide denominator = shift >= 0 ? Wide(five) : Wide(five) << -shift;
        whole = (2 * numerator + denominator) / (2 * denominator);
    }
    if (whole > kMost) return std::nullopt;
    return uint64_t(whole);
}

// |x| rounded to n significant digits (1 to 17), a half up, from its scaled
// whole value, where that fits: d set to the digits written into `room`. The
// digits before the point are first taken from the binary exponent, which
// gives them or one fewer; one more try corrects that. False when x is 0 or
// out of the scaling's reach.
bool SignificantDigitsByScaling(double x, int n, std::span<char, 24> room, DigitsView& d) {
    constexpr int kMostDigits = 17;
    if (x == 0 || !std::isfinite(x) || n < 1 || n > kMostDigits) return false;
    const uint64_t top = kPowersOfTen[size_t(n)];  // n + 1 digits
    // floor(e log10 2) in integers, exact for every binary exponent of a double
    int point = ((BinaryExponent(x) * 78913) >> 18) + 1;
    for (int attempt = 0; attempt < 2; ++attempt, ++point) {
        const std::optional<uint64_t> whole = ScaledToWhole(x, n - point);
        if (!whole || *whole < top / 10) return false;
        if (*whole > top) continue;  // one digit too many before the point
        if (*whole == top) {  // rounded up to the next power of ten
            room[0] = '1';
            d = DigitsView{std::string_view(room.data(), 1), point + 1};
            return true;
        }
        uint64_t digits = *whole;
        while (digits % 10 == 0) digits /= 10;
        const char* end = std::to_chars(room.data(), room.data() + room.size(), digits).ptr;
        d = DigitsView{std::string_view(room.data(), size_t(end - room.data())), point};
        return true;
    }
    return false;
}

// The digits of |x| rounded to n significant digits, or to `places` decimals.
// The texts are made one at a time, so each kind has one room that is used
// again: no allocation for any number.
DigitsView RoundedDigits(double x, int n) {
    static char quick[24];
    DigitsView rounded;
    if (SignificantDigitsByScaling(x, n, quick, rounded)) return rounded;
    static Decimal d;
    ShortestDigits(x, d);
    RoundShortestDigits(x, n, d);
    return d.View();
}
DigitsView RoundedToPlaces(double x, int places) {
    static Decimal d;
    ShortestDigits(x, d);
    RoundShortestDigits(x, d.point + places, d);
    return d.View();
}

// An exponent: its sign and at least two digits.
template <class Out>
void AppendExponent(Out& out, int e) {
    out.push_back(e < 0 ? '-' : '+');
    char digits[8];
    const char* end = std::to_chars(digits, digits + sizeof digits, std::abs(e)).ptr;
    if (end - digits < 2) out.push_back('0');
    out.append(digits, size_t(end - digits));
}

// The console's text of the digits d: fixed form while they stay within
// `precision` places, else the exponent form with `mark` before the exponent.
template <class Out>
void AppendDecimalText(Out& out, const DigitsView& d, int precision, char mark) {
    if (d.IsZero()) return out.push_back('0');
    const int k = int(d.digits.size());
    const int e = d.point - k;  // |x| = digits x 10^e
    if (std::abs(e) <= precision && d.point <= precision) {
        d.AppendDigits(out, 0, d.point);
        if (d.point < k) {
            out.push_back('.');
            d.AppendDigits(out, d.point, k);
        }
        return;
    }
    out.push_back(d.digits[0]);
    if (k > 1) {
        out.push_back('.');
        out.append(d.digits.data() + 1, size_t(k - 1));
    }
    out.push_back(mark);
    AppendExponent(out, d.point - 1);
}

// The console's text of a value rounded to `precision` significant digits.
NumberChars RoundedNumberChars(double x, int precision, char mark) {
    NumberChars out;
    out.push_back(x < 0 ? '-' : ' ');
    // A whole number of at most `precision` digits is its own digits.
    if (std::fabs(x) < 1e15 && x == double(int64_t(x))) {
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, int64_t(std::fabs(x))).ptr;
        if (end - digits <= precision) {
            out.append(digits, size_t(end - digits));
            return out;
        }
    }
    AppendDecimalText(out, RoundedDigits(x, precision), precision, mark);
    return out;
}

// ---- Reading numbers ----

// Walks a text, skipping blanks, tabs, CR and LF before every character.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    size_t Position() {
        SkipBlanks();
        return pos_;
    }
    // The next character that is not a blank, or 0 at the end.
    char Peek() {
        SkipBlanks();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    char PeekUpper() { return char(std::toupper(static_cast<unsigned char>(Peek()))); }
    void Advance() { ++pos_; }
    bool Accept(char c) {
        if (Peek() != c) return false;
        Advance();
        return true;
    }
    bool AcceptUpper(char c) {
        if (PeekUpper() != c) return false;
        Advance();
        return true;
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the run of decimal digits at the reader to `out`.
void ReadDigits(Reader& in, std::string& out) {
    while (IsDecimalDigit(in.Peek())) {
        out += in.Peek();
        in.Advance();
    }
}

// The value of a digit in the given base, or -1 when it is none.
int DigitValue(char c, int base) {
    const int upper = std::toupper(static_cast<unsigned char>(c));
    int v = -1;
    if (upper >= '0' && upper <= '9') v = upper - '0';
    if (upper >= 'A' && upper <= 'F') v = upper - 'A' + 10;
    return v < base ? v : -1;
}

// The digits of a hexadecimal or octal number after its "&H", "&O" or "&".
double ReadBasedNumber(Reader& in, int base, bool& digits) {
    double value = 0;
    for (int v; (v = DigitValue(in.Peek(), base)) >= 0; in.Advance()) {
        value = value * base + v;
        digits = true;
    }
    return value;
}

// A decimal number: digits with at most one point, then an optional E or D
// exponent. The clean text is handed to std::from_chars for a correctly
// rounded value.
double ReadDecimalNumber(Reader& in, bool& digits) {
    std::string clean;
    ReadDigits(in, clean);
    if (in.Accept('.')) {
        clean += '.';
        ReadDigits(in, clean);
    }
    digits = clean.find_first_of("0123456789") != std::string::npos;
    if (!digits) return 0;
    if (in.AcceptUpper('E') || in.AcceptUpper('D')) {
        std::string exponent;
        if (in.Peek() == '+' || in.Peek() == '-') {
            exponent += in.Peek();
            in.Advance();
        }
        ReadDigits(in, exponent);
        if (exponent.find_first_of("0123456789") != std::string::npos) clean += "e" + exponent;
    }
    double value = 0;
    const char* const end = clean.data() + clean.size();
    if (std::from_chars(clean.data(), end, value).ec == std::errc::result_out_of_range) {
        value = std::strtod(clean.c_str(), nullptr);  // the underflow to zero, or the overflow
        if (std::isinf(value)) Fail(kOverflow);
    }
    return value;
}

bool IsTypeMark(char c) { return c == '#' || c == '!' || c == '%' || c == '&'; }

// ---- Pictures ----

// One numeric field of a picture: its place and its shape.
struct Field {
    size_t begin = 0;
    size_t end = 0;   // one past the field, "^^^^" included
    int before = 0;   // "#" positions before the point
    int after = 0;    // "#" positions after the point
    bool point = false;
    bool exponent = false;
};

bool StartsField(const Text& picture, size_t i) {
    if (picture[i] == '#') return true;
    return picture[i] == '.' && i + 1 < picture.size() && picture[i + 1] == '#';
}

// The first field that starts at or after `from`, if there is one.
std::optional<Field> NextField(const Text& picture, size_t from) {
    size_t i = from;
    while (i < picture.size() && !StartsField(picture, i)) ++i;
    if (i == picture.size()) return std::nullopt;
    Field f;
    f.begin = i;
    for (; i < picture.size(); ++i) {
        if (picture[i] == '#') {
            ++(f.point ? f.after : f.before);
        } else if (picture[i] == '.' && !f.point) {
            f.point = true;
        } else {
            break;
        }
    }
    if (picture.compare(i, 4, "^^^^") == 0) {
        f.exponent = true;
        i += 4;
    }
    f.end = i;
    return f;
}

// The exponent form of a field: a sign position, before - 1 digits (the first
// not 0), the point and the `after` digits, then E and the exponent.
void AppendExponentField(Text& out, double x, const Field& f) {
    const int lead = f.before - 1;
    const DigitsView d = RoundedDigits(x, lead + f.after);
    const int e = d.IsZero() ? 0 : d.point - lead;
    out += x < 0 ? '-' : ' ';
    d.AppendDigits(out, 0, lead);
    if (f.point) {
        out += '.';
        d.AppendDigits(out, lead, lead + f.after);
    }
    out += 'E';
    AppendExponent(out, e);
}

// The digits of a fixed field's value rounded to its decimals: those before
// the point without leading zeros (none when they are 0) and the `after` ones.
struct FixedDigits {
    std::string_view integer;
    std::string_view fraction;
};

// The digits of |x| rounded to `places` decimals, a half up, written into
// `buffer` from its integer scaled value, where that fits.
std::optional<FixedDigits> FixedDigitsByScaling(double x, int places, std::span<char, 64> buffer) {
    const std::optional<uint64_t> whole = ScaledToWhole(x, places);
    if (!whole) return std::nullopt;
    char digits[24];  // none for 0
    const int count = *whole == 0 ? 0 : int(std::to_chars(digits, digits + sizeof digits, *whole).ptr - digits);
    const int integer = std::max(count - places, 0);
    char* p = std::copy(digits, digits + integer, buffer.data());
    p = std::fill_n(p, places - (count - integer), '0');  // between the point and the digits
    p = std::copy(digits + integer, digits + count, p);
    const std::string_view text(buffer.data(), size_t(p - buffer.data()));
    return FixedDigits{text.substr(0, size_t(integer)), text.substr(size_t(integer))};
}

// The same digits from the exact expansion, kept in `room`.
FixedDigits FixedDigitsByExpansion(double x, int places, std::string& room) {
    const DigitsView d = RoundedToPlaces(x, places);
    d.AppendDigits(room, 0, d.point);
    const size_t integer = room.size();
    d.AppendDigits(room, d.point, d.point + places);
    const std::string_view all(room);
    return {all.substr(0, integer), all.substr(integer)};
}

// A fixed field: rounded to `after` decimals, right-aligned in `before`
// positions; "%" and a wider text (or the exponent form) when it overflows.
void AppendFixedField(Text& out, double x, const Field& f) {
    std::array<char, 64> buffer;
    std::string room;
    const std::optional<FixedDigits> quick = FixedDigitsByScaling(x, f.after, buffer);
    const FixedDigits d = quick ? *quick : FixedDigitsByExpansion(x, f.after, room);
    const int sign = x < 0 ? 1 : 0;
    int integer = int(d.integer.size());  // digits before the point
    const bool zeroBeforePoint = integer == 0 && !f.point;
    if (zeroBeforePoint) integer = 1;
    const int missing = sign + integer - f.before;
    constexpr int kMostMissingInFixedForm = 4;
    if (missing > kMostMissingInFixedForm) {
        out += '%';
        AppendExponentField(out, x, f);
        return;
    }
    if (missing > 0) {
        out += '%';
    } else {
        const bool leadingZero = integer == 0 && missing < 0;
        out.append(size_t(f.before - sign - integer - (leadingZero ? 1 : 0)), ' ');
        if (sign) out += '-';
        if (leadingZero) out += '0';
    }
    if (missing > 0 && sign) out += '-';
    if (zeroBeforePoint) out += '0';
    else out += d.integer;
    if (f.point) {
        out += '.';
        out += d.fraction;
    }
}

void AppendField(Text& out, double x, const Field& f) {
    if (f.exponent) AppendExponentField(out, x, f);
    else AppendFixedField(out, x, f);
}

// The fields of a picture, in order. Screens print the same picture row
// after row, so the last one parsed is kept.
const std::vector<Field>& FieldsOf(const Text& picture) {
    static Text parsed;
    static std::vector<Field> fields;
    if (picture != parsed || fields.empty()) {
        fields.clear();
        for (auto f = NextField(picture, 0); f; f = NextField(picture, f->end)) fields.push_back(*f);
        parsed = picture;
    }
    return fields;
}

// The common item first: a plain decimal number ("12", "-.5", "1.5E+07")
// and nothing else, read straight by std::from_chars.
std::optional<double> PlainDecimal(std::string_view text) {
    if (text.empty() || !(IsDecimalDigit(text[0]) || text[0] == '-' || text[0] == '.')) return std::nullopt;
    double value = 0;
    const char* const last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value);
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return std::nullopt;  // "-inf" too
    return value;
}

}  // namespace

NumberChars NumberCharsOf(double x) { return RoundedNumberChars(x, 7, 'E'); }
NumberChars NumberCharsOfD(double x) { return RoundedNumberChars(x, 16, 'D'); }

Text NumberText(double x) { return Text(NumberCharsOf(x).View()); }

namespace {

Text AllDigitsText(bool negative, const DigitsView& d) {
    constexpr int kConsoleDigits = 7;
    const int precision = std::max(kConsoleDigits, int(d.digits.size()));
    Text out = negative ? "-" : "";
    AppendDecimalText(out, d, precision, 'E');
    return out;
}

}  // namespace

Text ExactNumberText(double x) {
    Decimal d;
    ShortestDigits(x, d);
    return AllDigitsText(x < 0, d.View());
}

Text DigitsNumberText(bool negative, const std::string& digits, int point) {
    return AllDigitsText(negative, DigitsView{digits, point});
}

Text NumberTextD(double x) { return Text(NumberCharsOfD(x).View()); }

double TextToNumber(std::string_view text, size_t* end, bool* digits) {
    if (const std::optional<double> plain = PlainDecimal(text)) {
        if (end) *end = text.size();
        if (digits) *digits = true;
        return *plain;
    }
    Reader in(text);
    bool negative = false;
    if (in.Peek() == '+' || in.Peek() == '-') {
        negative = in.Peek() == '-';
        in.Advance();
    }
    bool any = false;
    double value = 0;
    if (in.Accept('&')) {
        int base = 8;
        if (in.AcceptUpper('H')) {
            base = 16;
        } else {
            in.AcceptUpper('O');
        }
        value = ReadBasedNumber(in, base, any);
    } else {
        value = ReadDecimalNumber(in, any);
    }
    if (any && IsTypeMark(in.Peek())) in.Advance();
    if (end) *end = in.Position();
    if (digits) *digits = any;
    return negative ? -value : value;
}

Text PictureFormat(const Text& picture, const std::vector<double>& values) {
    Text out;
    AppendPictureFormat(out, picture, values);
    return out;
}

void AppendPictureFormat(Text& out, const Text& picture, const std::vector<double>& values) {
    const std::vector<Field>& fields = FieldsOf(picture);
    size_t pos = 0, next = 0;  // the text printed up to pos; the next field
    for (double value : values) {
        if (next == fields.size()) {
            if (fields.empty()) Fail(kIllegalFunctionCall);
            out.append(picture, pos);  // more values than fields: start over
            pos = next = 0;
        }
        const Field& field = fields[next++];
        out.append(picture, pos, field.begin - pos);
        AppendField(out, value, field);
        pos = field.end;
    }
    out.append(picture, pos, next < fields.size() ? fields[next].begin - pos : Text::npos);
}

int16_t ToInt16(double x) {
    // a whole number in range is itself (the common count or node of a file)
    if (x >= -32768 && x <= 32767 && x == double(int(x))) return int16_t(x);
    double n = std::floor(x);
    const double rest = x - n;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(n, 2.0) != 0)) n += 1;
    if (!(n >= -32768 && n <= 32767)) Fail(kOverflow);
    return int16_t(n);
}
