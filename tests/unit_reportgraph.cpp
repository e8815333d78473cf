// Report graphs: the tick rule, plain numbers, the equation text, the graph a
// fit gives and its three formats rendered through cairo.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphs/reportgraph.h"
#include "kit/fitgraph.h"

namespace {

// The 6 passed below is a target, not a limit: a span of 4.4 gets nine ticks at step 0.5, while
// one of 10.12 gets five at step 2. Ticks are multiples of the step, so they seldom fall on the
// ends of the range.
TEST(NiceTicks, StepsOfOneTwoOrFiveInsideTheRange) {
    struct Case {
        double lo, hi;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {0.8, 5.2, {1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5}},
        {2.1, 7.9, {3, 4, 5, 6, 7}},
        {-3.3, 3.3, {-3, -2, -1, 0, 1, 2, 3}},
        {-0.46, 9.66, {0, 2, 4, 6, 8}},
        {0.0012, 0.0071, {0.002, 0.003, 0.004, 0.005, 0.006, 0.007}},
        {-1e7, 4.2e7, {-1e7, 0, 1e7, 2e7, 3e7, 4e7}},
        {99.5, 100.5, {99.6, 99.8, 100, 100.2, 100.4}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = NiceTicks(c.lo, c.hi, 6);
        ASSERT_EQ(got.size(), c.ticks.size()) << c.lo << " " << c.hi;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-9 * std::fabs(c.hi)) << c.lo;
        // A first tick of 0 must not carry a minus sign, which the comparison above can't see
        // because -0.0 equals 0. The range from -0.46 is the case at risk: rounding -0.46 / 2 up
        // gives -0.0.
        EXPECT_FALSE(std::signbit(got[0]) && got[0] == 0);
    }
    // A range without width, or with an infinite end, has no usable step and gives no ticks.
    EXPECT_TRUE(NiceTicks(2, 2, 6).empty());
    EXPECT_TRUE(NiceTicks(0, INFINITY, 6).empty());
}

TEST(NiceTicks, ARangeOfAFewRoundingStepsEndsWithDistinctTicks) {
    // Spans of two to four doubles: the multiples of the step there are more
    // than a double holds, so the same value came back for every next tick.
    const std::pair<double, double> ranges[] = {
        {1e9, 1e9 + 4.76837158203125e-07}, {1e16, 1e16 + 4}, {-1e17, -1e17 + 16}, {1e300, std::nextafter(1e300, 2e300)}};
    for (const auto& [lo, hi] : ranges) {
        const std::vector<double> ticks = NiceTicks(lo, hi, 6);
        // Here 6 does bound the count. Near 1e9 doubles lie 2^-23 apart, about 1.19e-7, so that
        // range spans four steps and holds only five different values.
        EXPECT_LE(ticks.size(), 6u) << lo;
        for (size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_TRUE(ticks[i] >= lo && ticks[i] <= hi) << lo;
            if (i > 0) {
                // Strictly greater, so that a repeated value fails as well as a step back.
                EXPECT_GT(ticks[i], ticks[i - 1]) << lo;
            }
        }
    }
}

TEST(PlainNumber, DecimalsOfTheStepAndATrueMinus) {
    struct Case {
        double value, step;
        const char* text;
    };
    // The step alone sets the decimals: 0.5 gives one, 0.05 two, 1 none. Large values keep all
    // their digits without an exponent, and a negative value that rounds to zero loses its sign.
    // In the third text the escape ends after four hex digits, so its last 3 is the number.
    const Case cases[] = {
        {2.5, 0.5, "2.5"},        {3, 1, "3"},          {-3, 1, "\u22123"},     {0.002, 0.001, "0.002"},
        {-1e-17, 0.2, "0.0"},     {4e7, 1e7, "40000000"}, {100.2, 0.2, "100.2"}, {0.25, 0.05, "0.25"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlainNumber(c.value, c.step), c.text) << c.value;
}

// The text with each '~' a no-break space.
std::string NoBreak(std::string text) {
    // The search may restart at the beginning each time because the replacement holds no '~', so
    // the loop ends.
    for (size_t at; (at = text.find('~')) != std::string::npos;) text.replace(at, 1, "\u00a0");
    return text;
}

TEST(EquationText, HighestPowerFirstSignsAndPowersOfTen) {
    struct Case {
        std::vector<double> c;
        const char* text;
    };
    // Coefficients come constant first, index being the power. Zero terms are left out unless
    // nothing else remains. Six significant digits are kept, so 9.99999996e-5 rounds up into the
    // next power of ten. The only ordinary spaces stand before the sign of a later term, which
    // keeps each sign with its number when lines break at spaces.
    const Case cases[] = {
        {{1.3, 0.9}, "Y~=~0.9·X +~1.3"},
        {{-1.3, -0.9}, "Y~=~−0.9·X −~1.3"},
        {{3, -0.25, 1.5}, "Y~=~1.5·X² −~0.25·X +~3"},
        {{0, 2}, "Y~=~2·X"},
        {{0, 0}, "Y~=~0"},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-7}, "Y~=~1×10⁻⁷·X¹¹ +~1"},
        {{2.5e6, 1.0 / 3}, "Y~=~0.333333·X +~2.5×10⁶"},
        {{9.99999996e-5}, "Y~=~1×10⁻⁴"},
        {{1, 2, std::nan("")}, "Y~=~(εκτός~ορίων)·X² +~2·X +~1"},  // a coefficient beyond the doubles
    };
    for (const Case& c : cases) EXPECT_EQ(EquationText(c.c), NoBreak(c.text));
}

TEST(WrapWords, GreedyLinesThatKeepTheirSpaces) {
    struct Case {
        const char* text;
        double width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Y = a  R2", 100, {"Y = a  R2"}},
        {"aa bb  cc", 5, {"aa bb", "cc"}},        // the spaces at a break are dropped
        {"aa bb  cc", 7, {"aa bb", "cc"}},
        {" abcdefgh ij ", 3, {"abcdefgh", "ij"}},  // a word too wide stands alone
        {"   ", 3, {}},
    };
    // One unit per byte stands in for a font's measure, so widths can be counted by hand: "aa bb"
    // is exactly 5 and still fits.
    const auto bytes = [](const std::string& s) { return double(s.size()); };
    for (const Case& c : cases) EXPECT_EQ(WrapWords(c.text, c.width, bytes), c.lines) << c.text;
}

// The fit's series count from 1; element 0 is a filler that must not turn up among the points.
Series At1(Series v) {
    v.insert(v.begin(), 0.0);
    return v;
}

TEST(FitReportGraph, PointsTitleAndTheCurveBetweenTheExtremeX) {
    // The x values are out of order on purpose: the points keep the data's order, while the curve
    // runs from the smallest x, 1, to the largest, 5.
    const Series x = At1({3, 1, 5, 2});
    const Series y = At1({5, 2, 6, 3});
    const ReportGraph line =
        FitReportGraph(x, y, 4, {"Γραμμική", {1.0, 1.0}, 0.25}, [](Double v) { return v + Double(1); });
    EXPECT_EQ(line.title, "Γραμμική");
    EXPECT_EQ(line.subtitle, NoBreak("Y~=~1·X +~1        R²~=~0.2500"));
    EXPECT_EQ((std::pair{line.xName, line.yName}), (std::pair<std::string, std::string>{"X", "Y"}));
    EXPECT_EQ(line.points.size(), 4u);
    EXPECT_EQ(line.points[0], (std::pair{3.0, 5.0}));
    ASSERT_EQ(line.curve.size(), 2u);  // a line: its two ends
    // The curve's heights come from the function passed in, here v + 1: 1 gives 2 and 5 gives 6.
    EXPECT_EQ(line.curve.front(), (std::pair{1.0, 2.0}));
    EXPECT_EQ(line.curve.back(), (std::pair{5.0, 6.0}));

    FitDescription named{"Γραμμική", {1.0, 1.0}, 0.25};
    named.xName = "Ύψος (cm)";
    named.yName = "Βάρος";
    const ReportGraph axes = FitReportGraph(x, y, 4, named, [](Double v) { return v + Double(1); });
    EXPECT_EQ((std::pair{axes.xName, axes.yName}), (std::pair<std::string, std::string>{"Ύψος (cm)", "Βάρος"}));

    // A NaN as the third value selects the wording for an undefined R², and the square term makes
    // the curve a sampled one.
    const ReportGraph parabola = FitReportGraph(x, y, 4, {"", {0, 0, 1}, NAN}, [](Double v) { return v * v; });
    EXPECT_EQ(parabola.subtitle, NoBreak("Y~=~1·X²        R²~δεν~ορίζεται"));
    ASSERT_EQ(parabola.curve.size(), 401u);
    for (const auto& [cx, cy] : parabola.curve) EXPECT_DOUBLE_EQ(cy, cx * cx);
    EXPECT_EQ(parabola.curve.front().first, 1.0);
    // The last sample must be exactly the largest x, with no rounding left over from stepping.
    EXPECT_EQ(parabola.curve.back().first, 5.0);
}

ReportGraph Sample() {
    return {"Γραμμική παλινδρόμηση", "Y = 2·X        R² = 1.0000", "X", "Y",
            {{1, 2}, {2, 4}, {3, 6}}, {{1, 2}, {3, 6}}};
}

TEST(RenderReportGraph, EachFormatAndTheOddValues) {
    const ReportGraph g = Sample();
    EXPECT_TRUE(RenderReportGraph(g, ReportFormat::Svg).find("<svg") != std::string::npos);
    EXPECT_TRUE(RenderReportGraph(g, ReportFormat::Pdf).starts_with("%PDF-"));
    const std::string png = RenderReportGraph(g, ReportFormat::Png);
    // The size reads below reach byte 23, so a shorter result has to stop the test here.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // PNG stores its numbers high byte first. The cast to uint8_t comes before widening, since a
    // negative char would otherwise fill the upper bits with ones.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    // Width and height follow the 8-byte signature and the first chunk's 4-byte length and 4-byte
    // type, hence offsets 16 and 20.
    EXPECT_EQ(be32(16), 1600u);
    EXPECT_EQ(be32(20), 1200u);
    // no points, one point, non-finite and huge values: still a page
    ReportGraph odd = g;
    // A single point leaves both axes without a span, and in the last set the difference of the
    // extremes, 3.4e308, overflows a double to infinity.
    for (const auto& points : std::vector<std::vector<std::pair<double, double>>>{
             {},
             {{5, 5}},
             {{NAN, 1}, {1, INFINITY}, {2, 3}},
             {{0, 0}, {1, 1e300}},
             {{-1.7e308, -1.7e308}, {1.7e308, 1.7e308}}}) {
        odd.points = points;
        odd.curve = points;
        EXPECT_TRUE(RenderReportGraph(odd, ReportFormat::Pdf).starts_with("%PDF-"));
    }
}

}  // namespace
