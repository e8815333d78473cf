// Exact decimals: the decimal a number text was written as, in every form
// the console reads, the double nearest a fraction (ties to even), which
// texts a double may not hold, and the file text of a typed number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kit/decimals.h"

namespace {

// A fraction in lowest terms from "p/q", or "1e-k" for 10^-k.
mpq_class Exact(const std::string& text) {
    if (text.rfind("1e-", 0) == 0) return mpq_class(mpz_class(1), mpz_class("1" + std::string(std::stoul(text.substr(3)), '0')));
    mpq_class q(text);
    q.canonicalize();
    return q;
}

TEST(Decimals, WrittenAsTyped) {
    const struct {
        const char* text;
        double value;  // the double the text reads as
        char point;
        const char* exact;  // the fraction it stands for
    } cases[] = {
        {"1983.9992828369140625", 1983.9992828369140625, '.', "19839992828369140625/10000000000000000"},
        {"  7.03 ", 7.03, '.', "703/100"},
        {"+2.50", 2.5, '.', "5/2"},
        {"-.5E+3", -500, '.', "-500"},
        {"1.5D2", 150, '.', "150"},
        {"12#", 12, '.', "12"},
        {"1.5E", 1.5, '.', "3/2"},  // an exponent without digits counts for nothing
        {"0,25", 0.25, ',', "1/4"},
        {".1000000000000000000000001", 0.1, '.', "1000000000000000000000001/10000000000000000000000000"},
        // a value below the normal doubles keeps its written digits
        {"1E-320", 1e-320, '.', "1e-320"},
        // other forms stand for the double they read as; a decimal below the
        // double range for the 0 it reads as
        {"&H1F", 31, '.', "31"},
        {"1E-400", 0, '.', "0"},
        {"1E-99999999999", 0, '.', "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Rational(WrittenDecimal(c.text, c.value, c.point)), Exact(c.exact));
    }
}

TEST(Decimals, ShortestAndNearest) {
    EXPECT_EQ(Rational(ShortestDecimal(0.1)), Exact("1/10"));
    EXPECT_EQ(Rational(ShortestDecimal(-1983.9992828369140625)), Exact("-1983999282836914/1000000000000"));
    EXPECT_EQ(Rational(ShortestDecimal(0)), mpq_class(0));
    const double two53 = std::ldexp(1.0, 53);
    const struct {
        const char* exact;
        double nearest;
    } cases[] = {
        {"1/3", 1.0 / 3},
        {"1/10", 0.1},
        {"9007199254740993", two53},          // 2^53 + 1: a tie, to the even 2^53
        {"9007199254740995", two53 + 4},      // 2^53 + 3: a tie, to the even 2^53 + 4
        {"-9007199254740993", -two53},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exact);
        EXPECT_EQ(NearestDouble(Exact(c.exact)), c.nearest);
    }
}

TEST(Decimals, WhichTextsTheDoubleMayNotHold) {
    const struct {
        const char* text;
        double value;
        bool needs;
    } cases[] = {
        {".1", 0.1, false},
        {"1.23456789012345", 1.23456789012345, false},  // 15 significant digits
        {"1.234567890123456", 1.234567890123456, true},
        {"0.000000000000000000001", 1e-21, false},     // leading zeros are not significant
        {"12345678901234567890E-5", 123456789012345.6789, true},
        {"1E-310", 1e-310, true},                       // below the normal doubles
    };
    for (const auto& c : cases) EXPECT_EQ(NeedsItsText(c.text, c.value), c.needs) << c.text;
}

TEST(Decimals, TypedNumbersAsTheFileHoldsThem) {
    const struct {
        const char* typed;
        double value;
        const char* file;
    } cases[] = {
        {".1", 0.1, " .1 "},
        {"-2.50", -2.5, "-2.5 "},
        {"1E3", 1000, " 1000 "},
        {"0.10000000000000000001", 0.1, " .10000000000000000001 "},
        {"1983.9992828369140625", 1983.9992828369140625, " 1983.9992828369140625 "},
        {"1.0000000000000000000000001E+30", 1e30, " 1.0000000000000000000000001E+30 "},
    };
    for (const auto& c : cases) EXPECT_EQ(WrittenFileNumberText(c.typed, c.value), c.file) << c.typed;
}

}  // namespace
