// Number texts, reading numbers, pictures and the real-to-integer rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/checked.h"
#include "console/figure.h"
#include "console/numbers.h"
#include "failure_code.h"

namespace {


// Zero and positive values carry a blank where a minus would stand, and a fraction has no zero
// before its point. In the notes below, k is the count of significant digits and e the power of
// ten of the last one. 1234567 has k = 7 and e = 0, so k + e = 7 stays fixed, while 1e7 has k = 1
// and e = 7, and the sum of 8 brings the exponent form.
TEST(NumberText, SingleTable) {
    struct Case {
        float x;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, " 0"},
        {0.5f, " .5"},
        {-0.5f, "-.5"},
        {100.0f, " 100"},
        {-2.25f, "-2.25"},
        {0.001f, " .001"},
        {1e38f, " 1E+38"},              // 9.99999968E+37 rounds up to one digit
        {0.1234567f, " .1234567"},      // e = -7: still fixed
        {0.0123456f, " .0123456"},
        {0.01234567f, " 1.234567E-02"},  // e = -8: exponent form
        {1e-7f, " .0000001"},
        {1.2e-7f, " 1.2E-07"},
        {1e-8f, " 1E-08"},
        {1.0f / 300.0f, " 3.333333E-03"},
        {1234567.0f, " 1234567"},       // k + e = 7
        {1000000.0f, " 1000000"},
        {12345678.0f, " 1.234568E+07"},
        {12345670.0f, " 1.234567E+07"},  // k + e = 8
        {1e7f, " 1E+07"},
        {123456.25f, " 123456.3"},      // an exact half goes up, not to even
        {9.9999996e-5f, " .0001"},      // the carry moves the point
        {-37.0f, "-37"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.x), c.text) << c.text;
}

TEST(NumberText, DoublesBeyondTheSingleRangeAndDigits) {
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {1e39, " 1E+39"},
        {9999999.0, " 9999999"},       // whole numbers of seven digits are their digits
        {-10000000.0, "-1E+07"},
        {-0.0, " 0"},
        {-2.5e-300, "-2.5E-300"},
        {1000000.1, " 1000000"},        // seven digits are shown
        {0.1, " .1"},                   // the double nearest .1, not a float's
        {3.0303636363636364, " 3.030364"},
        {4.99994e-320, " 4.999944E-320"},  // subnormal: the shortest digits "4.99994E-320" are too few
        {5e-324, " 4.940656E-324"},
        {9999999.5, " 1E+07"},          // an exact half carried into the next power of ten
        {-1234567.5, "-1234568"},
        {123456789012.5, " 1.234568E+11"},  // rounded to tens of thousands
        {0.99999995, " .9999999"},      // the double is just below the half
        {99999995e10, " 1E+18"},
        {1.0000005e-20, " 1.000001E-20"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.x), c.text) << c.text;
}

// Unlike NumberText, this text has no blank before a nonnegative number and takes as many digits
// as the double needs: 0.1 + 0.2 needs seventeen.
TEST(ExactNumberText, ShortestRoundTrip) {
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {0.5, ".5"},
        {-0.25, "-.25"},
        {1000000.1, "1000000.1"},
        {12345678.0, "12345678"},
        {0.1 + 0.2, ".30000000000000004"},
        {1e-8, "1E-08"},
        {1.2345678e-8, "1.2345678E-08"},
        {1e39, "1E+39"},
        {-1.7976931348623157e308, "-1.7976931348623157E+308"},
        {5e-324, "5E-324"},
        {123456.25, "123456.25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExactNumberText(c.x), c.text) << c.text;
        // Compared for exact equality, since one differing bit would break the round trip. It also
        // ties the two functions together: the reader has to accept a missing zero before the
        // point and the E exponent.
        EXPECT_EQ(TextToNumber(ExactNumberText(c.x)), c.x) << c.text;
    }
}

// Up to sixteen digits are shown and the exponent letter is D. The sixteenth digit is rounded from
// the exact value, so 2/3 ends in 6 and not in 7.
TEST(NumberText, DoubleTable) {
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {0.0, " 0"},
        {0.1, " .1"},
        {1.0 / 3.0, " .3333333333333333"},
        {2.0 / 3.0, " .6666666666666666"},  // the 17th digit is 2
        {-12345678.0, "-12345678"},
        {1e20, " 1D+20"},
        {1.5e-17, " 1.5D-17"},
        {0.1f, " .1000000014901161"},        // a float's binary error shows
    };
    for (const Case& c : cases) EXPECT_EQ(NumberTextD(c.x), c.text) << c.text;
}

// Blanks, tabs and line ends are skipped even between digits, so "1 2" reads as 12. Reading stops
// without failure at the first character that cannot continue the number: "&18" is octal and stops
// at the 8 with value 1. After a number, one type mark such as # or % is taken too, hence "12##"
// ends at 3.
TEST(TextToNumber, Table) {
    struct Case {
        const char* text;
        double value;
        // Offset of the first character not consumed; skipped blanks and a lone sign count as
        // consumed.
        size_t end;
        // Tells a value of 0 that was read from one that stands for no number: "-" ends at 1 but
        // has no digits.
        bool digits;
    };
    const Case cases[] = {
        {"", 0, 0, false},
        {"   ", 0, 3, false},
        {"12", 12, 2, true},
        {"1 2", 12, 3, true},
        {" -3.5 ", -3.5, 6, true},
        {"\t1\r\n", 1, 4, true},
        {"+.5", 0.5, 3, true},
        {"- 4", -4, 3, true},
        {"1.2.3", 1.2, 3, true},
        {"12abc", 12, 2, true},
        {"abc", 0, 0, false},
        {"-", 0, 1, false},
        {"1,2", 1, 1, true},
        {"1E3", 1000, 3, true},
        {"2.5e-2", 0.025, 6, true},
        {"1D2", 100, 3, true},
        {"1 d + 2", 100, 7, true},
        {"1E", 1, 2, true},
        {"&H1F", 31, 4, true},
        {"&hff", 255, 4, true},
        {"&O17", 15, 4, true},
        {"&17", 15, 3, true},
        {"&18", 1, 2, true},
        {"&H", 0, 2, false},
        {"12#", 12, 3, true},
        {"12 ! ", 12, 5, true},
        {"12%x", 12, 3, true},
        {"5&", 5, 2, true},
        {"12##", 12, 3, true},
        {"#", 0, 0, false},
        // plain decimals, and texts that only look like them
        {".5", 0.5, 2, true},
        {"5.", 5, 2, true},
        {"-1.5E+07", -1.5e7, 8, true},
        {"1e5", 100000, 3, true},
        {"-inf", 0, 1, false},
        {"nan", 0, 0, false},
        {"0x10", 0, 1, true},
    };
    for (const Case& c : cases) {
        // Both outputs start with values that no row expects, so a call that leaves either one
        // unwritten fails the comparison.
        size_t end = 99;
        bool digits = !c.digits;
        EXPECT_DOUBLE_EQ(TextToNumber(c.text, &end, &digits), c.value) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
        EXPECT_EQ(digits, c.digits) << c.text;
    }
}

// The two ends differ: a value too large fails, one too small for a double quietly becomes 0.
TEST(TextToNumber, ValueBeyondDoubleIsOverflow) {
    EXPECT_EQ(FailureCode([] { TextToNumber("1E400"); }), kOverflow);
    EXPECT_EQ(TextToNumber("1E-400"), 0.0);
}

// A tie goes to the even neighbour, so 37.5 and 38.5 both give 38. The range applies to the
// rounded result: -32768.5 lies outside it but rounds to -32768 and is accepted.
TEST(ToInt16, NearestWithHalvesToEven) {
    struct Case {
        double x;
        int16_t n;
    };
    const Case cases[] = {
        {37.5, 38},   {38.5, 38},         {2.5, 2},          {-2.5, -2},
        {-3.5, -4},   {0.6, 1},           {-0.6, -1},        {1.4999, 1},
        {0.5, 0},     {32767.4, 32767},   {-32768.5, -32768},
    };
    for (const Case& c : cases) EXPECT_EQ(ToInt16(c.x), c.n) << c.x;
}

// 32767.5 is a tie whose even neighbour is 32768, one past the largest value; -32768.6 rounds to
// -32769.
TEST(ToInt16, OutsideRangeIsOverflow) {
    for (double x : {32767.5, -32768.6, -32769.0, 1e10})
        EXPECT_EQ(FailureCode([x] { ToInt16(x); }), kOverflow) << x;
}

TEST(PictureFormat, Table) {
    struct Case {
        Text picture;
        std::vector<double> values;
        Text text;
    };
    const Case cases[] = {
        // fixed fields: rounding, alignment, the leading "0"
        {"###", {2.5}, "  3"},
        {"#.#", {0.04}, "0.0"},
        {"##.#", {0}, " 0.0"},
        {"#.##", {0.5}, "0.50"},
        {"#.# KB", {3.25}, "3.3 KB"},  // halves away from zero
        {"##.#", {-3.25}, "-3.3"},
        {"##.###", {-5.25}, "-5.250"},
        {"#.#", {-0.25}, "-.3"},       // no free position for the "0"
        {"#.#", {0.15}, "0.1"},        // the double is just below .15
        {"#.#", {double(0.15f)}, "0.2"},  // the float is just above
        {"#.##", {0.125}, "0.13"},
        {"#.##", {-0.125}, "-.13"},
        {"##.##", {-0.0}, " 0.00"},    // negative zero has no sign
        {"#.##", {-0.001}, "-.00"},    // a negative value rounded to 0 keeps its sign
        {"#.#", {0.95}, "0.9"},        // the double is just below .95
        {"#.####################", {0.1}, "0.10000000000000000555"},  // every digit of the double
        // overflow: "%" and the fixed form, or the exponent form beyond 4
        {"####.#", {9999.95}, "%10000.0"},
        {"####.##", {1e15}, "% 100.00E+13"},
        {"##########", {18446744073709551616.0}, "% 184467441E+11"},
        {"##.###%", {100}, "%100.000%"},
        {"##.#", {123.4}, "%123.4"},
        {"##.###", {-10.5}, "%-10.500"},
        {"#.#", {9.96}, "%10.0"},      // overflow made by the rounding
        {"### KB", {999.5}, "%1000 KB"},
        {"#", {12345}, "%12345"},
        {"##.#", {1234567}, "% 1.2E+06"},
        // exponent fields
        {"##.#^^^^", {1234.5}, " 1.2E+03"},
        {"##.#^^^^", {double(-0.000345f)}, "-3.5E-04"},
        {"##.#^^^^", {0}, " 0.0E+00"},
        {"##.#^^^^", {9.96}, " 1.0E+01"},
        {"##.#^^^^", {0.125}, " 1.3E-01"},  // an exact half goes up
        {"##.#^^^^", {99.95}, " 1.0E+02"},
        {"#.##^^^^", {0}, " .00E+00"},
        // literals, several fields, fewer values, restart
        {">X:  ##.###", {1.5}, ">X:   1.500"},
        {"#### ####.##", {5}, "   5 "},
        {"##.# ", {1, 2}, " 1.0  2.0 "},
        {"##      #.######   #.######", {0, 0.006737947, 0.006737947},
         " 0      0.006738   0.006738"},
        {" ==>  P(κ):##.###%  ΣP(κ):##.###%"_t, {17.54675, 100},
         " ==>  P(κ):17.547%  ΣP(κ):%100.000%"_t},
        {"#### ####.## #### ####.####  ######.###     #######.#### ",
         {1, 2.5, 3, 0.25, -1.5, 2.25},
         "   1    2.50    3    0.2500      -1.500           2.2500 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFormat(c.picture, c.values), c.text) << c.picture;
}

// Leftover values restart the picture, and one without a field could never use them up, so it is
// refused. Without values the literal text is simply returned.
TEST(PictureFormat, ValuesWithoutFieldsAreIllegal) {
    EXPECT_EQ(FailureCode([] { PictureFormat("KB", {1}); }), kIllegalFunctionCall);
    EXPECT_EQ(PictureFormat("KB", {}), "KB");
}

// The digits a text shows, as an exact decimal: digits without leading or
// trailing zeros and the power of ten of the last one ("1.5E-03" -> 15, -4).
struct ShownDecimal {
    // Empty for zero. The sign is not kept, which lets a negative text be compared with digits
    // taken from |x|.
    std::string digits;
    int exponent = 0;
    bool operator==(const ShownDecimal&) const = default;
    // GoogleTest finds this by argument-dependent lookup and prints it when a comparison fails.
    friend void PrintTo(const ShownDecimal& d, std::ostream* out) { *out << d.digits << "E" << d.exponent; }
};

// Blanks, signs and "%" are passed over, so texts of NumberText and PictureFormat can both be
// read. For "1.5E-03" the digits are 15 with one decimal, and the exponent is -3 - 1 = -4.
ShownDecimal ParseShown(const std::string& text) {
    ShownDecimal d;
    int exponent = 0, decimals = 0;
    bool afterPoint = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == 'E' || c == 'D') {
            // The rest of the text is the exponent, and the loop ends here so that its digits do
            // not join the number's.
            exponent = std::stoi(text.substr(i + 1));
            break;
        }
        if (c == '.') afterPoint = true;
        if (c < '0' || c > '9') continue;
        d.digits += c;
        if (afterPoint) ++decimals;
    }
    d.exponent = exponent - decimals;
    // "1.50" starts as 150 and -2 and becomes 15 and -1, so differently padded texts of one value
    // compare equal.
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    // Dropping leading zeros leaves the exponent alone, because it belongs to the last digit.
    const size_t lead = d.digits.find_first_not_of('0');
    d.digits = lead == std::string::npos ? "" : d.digits.substr(lead);
    // Stripping "0.00" moves the exponent from -2 to 1; resetting it gives zero a single form.
    if (d.digits.empty()) d.exponent = 0;
    return d;
}

// |x| rounded, a half and above up, to n significant digits of its exact
// binary value, from printf's exact expansion.
ShownDecimal ExactlyRounded(double x, int n) {
    // The longest text has 71 digits, a point, an exponent of up to five characters and the
    // terminator, 78 bytes in all.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.70e", std::fabs(x));
    // Leaves out the point, so that digit i of the string has the power of ten point - i.
    std::string all = std::string(1, buffer[0]) + std::string(buffer + 2, std::strchr(buffer, 'e'));
    int point = std::atoi(std::strchr(buffer, 'e') + 1);  // power of ten of the first digit
    std::string kept = all.substr(0, size_t(n));
    // Looking at one digit is enough for rounding halves up. It needs n of at least 1 and below
    // the 71 digits available.
    if (all[size_t(n)] >= '5') {
        // The carry runs left through the nines. For 9.96 and n = 2, "99" becomes "00" and i
        // reaches -1; a 1 is put in front, point rises to 1 and the last zero goes, leaving "10".
        int i = n - 1;
        while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
        if (i >= 0) ++kept[size_t(i)];
        else { kept.insert(kept.begin(), '1'); ++point; kept.pop_back(); }
    }
    // The last kept digit has the power point - n + 1. Passing through ParseShown strips trailing
    // zeros, so both sides of a comparison have the same form.
    return ParseShown(kept + "E" + std::to_string(point - n + 1));
}

TEST(NumberText, SevenDigitsOfTheExactValueOverManyValues) {
    // The fixed seed lets a failure be repeated with the same build.
    std::mt19937_64 random(20261224);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-30, 30), digits(1, 9), subnormal(-323, -308);
    for (int i = 0; i < 200000; ++i) {
        double x = mantissa(random) * std::pow(10.0, exponent(random));
        if (i % 4 == 1) x = float(x);                                    // a float's binary digits
        if (i % 4 == 2) x = std::round(x * 1e4) / 1e4;                   // typed decimals
        // Odd multiples of 1/256 have eight decimals ending in 5, so seven places meet a true tie:
        // .00390625 must give .0039063.
        if (i % 4 == 3) x = std::ldexp(std::round(std::ldexp(x, 8)), -8);  // exact halves
        // Replaces some values by ones around and below the smallest normal double, where fewer
        // binary digits remain.
        if (i % 1000 == 7) x = mantissa(random) * std::pow(10.0, subnormal(random));
        if (i % 2) x = -x;
        const std::string text = NumberText(x);
        ASSERT_EQ(ParseShown(text), ExactlyRounded(x, 7)) << text << " for " << x;
        const int places = digits(random);
        const std::string field = PictureFormat("#######." + std::string(size_t(places), '#'), {x});
        // A field marked "%" may be in the exponent form and is left out. The lower bound keeps
        // the count of significant digits at 1 or more, and keeps zero away from log10.
        if (field[0] != '%' && std::fabs(x) >= std::pow(10.0, -places)) {
            // For 3.25 with one decimal this is 0 + 1 + 1 = 2 digits, expected as 3.3.
            const int significant = int(std::floor(std::log10(std::fabs(x)))) + 1 + places;
            ASSERT_EQ(ParseShown(field), ExactlyRounded(x, significant)) << field << " for " << x;
        }
    }
}

// Neither an infinity nor a NaN has digits to show, and both report the same code.
TEST(NumberText, ValueWithoutTextIsOverflow) {
    EXPECT_EQ(FailureCode([] { NumberText(INFINITY); }), kOverflow);
    EXPECT_EQ(FailureCode([] { PictureFormat("##.#", {NAN}); }), kOverflow);
}

}  // namespace

// A figure without a number takes its word where the number would stand, and
// leaves its CSV cell empty; a number prints as a number does.
TEST(FigureText, WordsInTheNumbersField) {
    struct Case {
        Figure f;
        const char* text;
        const char* cell;
    };
    const Case cases[] = {
        {Figure::Infinite(), " άπειρο", ""},
        {Figure::Undefined(), " αόριστο", ""},
        {Figure::OutOfRange(), " εκτός ορίων", ""},
        {ScaledFigure(1.5, 1024), " εκτός ορίων", ""},   // above the range
        {ScaledFigure(1.5, -1080), " εκτός ορίων", ""},  // below the smallest subnormal
        {ScaledFigure(1.5, -1000), " 1.399895E-301", "1.3998954277548283E-301"},
        {ScaledFigure(0.0, 5000), " 0", "0"},
        {Figure(-2.5), "-2.5", "-2.5"},
        {Figure(0.0), " 0", "0"},
        {Figure(1.0 / 3), " .3333333", ".3333333333333333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FigureText(c.f), Cp737(c.text)) << c.text;
        EXPECT_EQ(FigureCell(c.f), Text(c.cell)) << c.text;
    }
}
