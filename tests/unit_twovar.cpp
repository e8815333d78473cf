// The least-squares line and the figures of fit of the curved forms against
// long-double references, the graph's range rounding and plot sizes, and the
// graph's failures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "graphs/graphics.h"
#include "fake_device.h"
#include "shell/nuvra.h"
#include "kit/fitgraph.h"
#include "stats/twovar.h"
#include "failure_code.h"

namespace {

// A series holding the values at positions 1..n.
Series At1(const std::vector<double>& values) {
    Series s{0.0};
    s.insert(s.end(), values.begin(), values.end());
    return s;
}

Series Mapped(const Series& s, double (*g)(double)) {
    Series out{0.0};
    for (size_t i = 1; i < s.size(); ++i) out.push_back(g(s[i]));
    return out;
}

double Reciprocal(double v) { return 1 / v; }

void ExpectNear(double actual, long double expected, long double relative, const char* what) {
    EXPECT_NEAR(actual, double(expected), double(std::fabs(expected) * relative) + 1e-300) << what;
}

// The pairs of the worked example.
const Series kX = At1({1, 2, 3, 4, 5});
const Series kY = At1({2, 3, 5, 4, 6});

// The line and its figures in long double, the textbook way: means, sums of
// squares and products about them, SSR = b·Sxy, SSE the sum of the squared
// residuals, F = SSR / (SSE / (n - 2)).
struct Reference {
    long double meanU, meanV, sdU, sdV, a, b, r2, r, correlation, f, standardError;
};

Reference ReferenceLine(const Series& u, const Series& v) {
    const int n = int(u.size()) - 1;
    long double mu = 0, mv = 0;
    for (int i = 1; i <= n; ++i) {
        mu += u[size_t(i)];
        mv += v[size_t(i)];
    }
    mu /= n;
    mv /= n;
    long double suu = 0, svv = 0, suv = 0;
    for (int i = 1; i <= n; ++i) {
        suu += (u[size_t(i)] - mu) * (u[size_t(i)] - mu);
        svv += (v[size_t(i)] - mv) * (v[size_t(i)] - mv);
        suv += (u[size_t(i)] - mu) * (v[size_t(i)] - mv);
    }
    const long double b = suv / suu;
    const long double a = mv - b * mu;
    long double sse = 0;
    for (int i = 1; i <= n; ++i) sse += (v[size_t(i)] - a - b * u[size_t(i)]) * (v[size_t(i)] - a - b * u[size_t(i)]);
    const long double r2 = b * suv / svv;
    return {mu, mv, std::sqrt(suu / (n - 1)), std::sqrt(svv / (n - 1)), a, b, r2, std::sqrt(r2),
            suv / std::sqrt(suu * svv), b * suv / (sse / (n - 2)), std::sqrt(sse / (n - 2))};
}

void ExpectFit(const LineFit& actual, const Reference& expected, long double relative) {
    ExpectNear(actual.meanU, expected.meanU, relative, "mean U");
    ExpectNear(actual.meanV, expected.meanV, relative, "mean V");
    ExpectNear(actual.sdU.Value(), expected.sdU, relative, "sd U");
    ExpectNear(actual.sdV.Value(), expected.sdV, relative, "sd V");
    ExpectNear(actual.a.Value(), expected.a, relative, "a");
    ExpectNear(actual.b.AsFigure().Value(), expected.b, relative, "b");
    ExpectNear(actual.r2.Value(), expected.r2, relative, "R2");
    ExpectNear(actual.r.Value(), expected.r, relative, "|R|");
    ExpectNear(actual.correlation.Value(), expected.correlation, relative, "r");
    ExpectNear(actual.f.Value(), expected.f, relative, "F");
    ExpectNear(actual.standardError.Value(), expected.standardError, relative, "standard error");
}

TEST(FitLine, WorkedExampleAndItsTransformedForms) {
    struct Case {
        const char* form;
        Series u, v;
        double a, b, f;
    };
    // a, b and F of the transformed line, to the digits known
    const Case cases[] = {
        {"linear", kX, kY, 1.3, 0.9, 12.789},
        {"Y on ln X", Mapped(kX, std::log), kY, 1.8519, 2.2435, 13.053},
        {"ln Y on X", kX, Mapped(kY, std::log), std::log(1.7689), 0.24849, 13.709},
        {"ln Y on ln X", Mapped(kX, std::log), Mapped(kY, std::log), std::log(2.0179), 0.64102, 22.432},
        {"1/Y on X", kX, Mapped(kY, Reciprocal), 0.515, -0.075, 11.528},
        {"1/Y on 1/X", Mapped(kX, Reciprocal), Mapped(kY, Reciprocal), 0.10880, 0.39678, 42.965},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const LineFit fit = FitLine(c.u, c.v, 5);
        ExpectNear(fit.a.Value(), c.a, 2e-4, "a");
        ExpectNear(fit.b.AsFigure().Value(), c.b, 2e-4, "b");
        ExpectNear(fit.f.Value(), c.f, 2e-4, "F");
        ExpectFit(fit, ReferenceLine(c.u, c.v), 1e-13);
    }
    const LineFit line = FitLine(kX, kY, 5);
    ExpectNear(line.r2.Value(), 0.81, 1e-15, "R2");
    ExpectNear(line.correlation.Value(), 0.9, 1e-15, "r");
    ExpectNear(line.standardError.Value(), std::sqrt(1.9L / 3), 1e-15, "standard error");  // SSE 1.9, n - 2
    ExpectNear(line.sdU.Value(), std::sqrt(2.5L), 1e-15, "sd X");
    ExpectNear(line.sdV.Value(), std::sqrt(2.5L), 1e-15, "sd Y");
}

TEST(FitLine, OffsetAndScatteredData) {
    struct Case {
        const char* what;
        Series u, v;
    };
    const Case cases[] = {
        {"falling scattered decimals", At1({-3.5, 0.25, 1.75, 4, 6.5, 9.125, 12}),
         At1({10.2, 7.9, 8.8, 4.1, 3.3, -0.7, -2.6})},
        {"years as X", At1({1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}),
         At1({3001, 3006, 3007, 3011, 3014, 3017, 3019, 3023, 3026, 3029, 3032})},
        {"both offset far beyond their spread", At1({1e9 + 0.1, 1e9 + 0.2, 1e9 + 0.3, 1e9 + 0.4, 1e9 + 0.5}),
         At1({5e8 + 0.3, 5e8 + 0.2, 5e8 + 0.6, 5e8 + 0.5, 5e8 + 0.7})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectFit(FitLine(c.u, c.v, int16_t(c.u.size() - 1)), ReferenceLine(c.u, c.v), 1e-9);
    }
    // the years in exact fractions: mean Y 33185/11, Sxx = 110, Sxy = 333, Syy = 11128/11
    const LineFit years = FitLine(cases[1].u, cases[1].v, 11);
    ExpectNear(years.b.AsFigure().Value(), 333.0L / 110, 1e-14, "slope");
    ExpectNear(years.a.Value(), 33185.0L / 11 - 333.0L / 110 * 1005, 1e-13, "intercept");
    ExpectNear(years.r2.Value(), 333.0L * 333 * 11 / (110 * 11128.0L), 1e-14, "R2");
    EXPECT_LT(FitLine(cases[0].u, cases[0].v, 7).correlation.Value(), 0);
    EXPECT_GT(FitLine(cases[0].u, cases[0].v, 7).f.Value(), 0);  // F of a falling line
}

// The figures that have no number: an exact line's F is infinite; two
// pairs leave no residual degree of freedom (F and SE are 0 / 0); a constant
// Y leaves nothing to explain (R², |R|, r and F are 0 / 0) and gives the line
// of slope 0 through it.
TEST(FitLine, FiguresWithoutANumber) {
    using K = Figure::Kind;
    constexpr K N = K::kNumber, I = K::kInfinite, U = K::kUndefined;
    struct Case {
        const char* what;
        Series u, v;
        int16_t n;
        K r2, correlation, f, standardError;
        double a, b;
    };
    const Case cases[] = {
        {"the exact line y = 2x + 1", At1({1, 2, 3}), At1({3, 5, 7}), 3, N, N, I, N, 1, 2},
        {"two pairs: the line through them", At1({1, 2}), At1({3, 5}), 2, N, N, U, U, 1, 2},
        {"every Y equal: slope 0", At1({1, 2, 3}), At1({4, 4, 4}), 3, U, U, U, N, 4, 0},
        {"two pairs of equal Y", At1({1, 5}), At1({-2, -2}), 2, U, U, U, U, -2, 0},
        {"a residual", At1({1, 2, 3}), At1({3, 5, 8}), 3, N, N, N, N, 1.0 / 3, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LineFit fit = FitLine(c.u, c.v, c.n);
        EXPECT_EQ(fit.r2.kind(), c.r2);
        EXPECT_EQ(fit.r.kind(), c.r2);
        EXPECT_EQ(fit.correlation.kind(), c.correlation);
        EXPECT_EQ(fit.f.kind(), c.f);
        EXPECT_EQ(fit.standardError.kind(), c.standardError);
        EXPECT_NEAR(fit.a.Value(), c.a, 1e-15);
        EXPECT_NEAR(fit.b.AsFigure().Value(), c.b, 1e-15);
    }
    EXPECT_EQ(FitLine(At1({1, 2, 3}), At1({3, 5, 7}), 3).standardError.Value(), 0);
    EXPECT_EQ(FitLine(At1({1, 2}), At1({3, 5}), 2).r2.Value(), 1);
}

TEST(FitLine, Failures) {
    struct Case {
        const char* what;
        Series u, v;
        int16_t n;
        int16_t code;
    };
    const Case failures[] = {
        {"no pairs", Series{0}, Series{0}, 0, kDivisionByZero},
        {"every X equal", At1({2, 2, 2}), At1({1, 3, 5}), 3, kDivisionByZero},
    };
    for (const Case& c : failures)
        EXPECT_EQ(FailureCode([&] { FitLine(c.u, c.v, c.n); }), c.code) << c.what;
}

// Pairs whose squares leave the double range, above or below: the figures
// are those of the same pairs unscaled, scaled as they go.
TEST(FitLine, PairsNearTheEndsOfTheRange) {
    const Series x = At1({1, 2, 3, 4}), y = At1({3, 5.1, 6.9, 9.3});
    const LineFit plain = FitLine(x, y, 4);
    for (const double scale : {1e-300, 1e-200, 1e200, 1e300}) {
        SCOPED_TRACE(scale);
        Series sx = x, sy = y;
        for (size_t i = 1; i < sx.size(); ++i) {
            sx[i] *= scale;
            sy[i] *= scale;
        }
        const LineFit fit = FitLine(sx, sy, 4);
        ExpectNear(fit.b.AsFigure().Value(), plain.b.AsFigure().Value(), 1e-14, "slope");
        ExpectNear(fit.a.Value() / scale, plain.a.Value(), 1e-13, "intercept");
        ExpectNear(fit.sdU.Value() / scale, plain.sdU.Value(), 1e-14, "sd X");
        ExpectNear(fit.standardError.Value() / scale, plain.standardError.Value(), 1e-13, "standard error");
        ExpectNear(fit.r2.Value(), plain.r2.Value(), 1e-14, "R2");
        ExpectNear(fit.f.Value(), plain.f.Value(), 1e-12, "F");
    }
}

// A slope beyond the doubles, above or below: it is out of range while the
// intercept, the spreads, R² and F are those of exact arithmetic on the
// doubles (as written: slope 1.5E+400, intercept 5E+198, R² 225/226, F 450,
// mirrored; the doubles' own fractions below, to 16 digits), and the
// slope's products with the values of X are in range.
TEST(FitLine, ASlopeBeyondTheDoubles) {
    struct Case {
        const char* what;
        Series u, v;
        long double a, sdU, sdV, standardError, rise;  // rise: slope · X(1)
    };
    const Case cases[] = {
        {"Y near 1E+200 over X near 1E-200", At1({1e-200, 2e-200, 3e-200, 4e-200}),
         At1({1.5e200, 3.2e200, 4.4e200, 6.1e200}), 5.000000000000002e+198L, 1.2909944487358056e-200L, 1.9407902170679515e+200L,
         1.5811388300841916e+199L, 1.5e200L},
        {"Y near 1E-200 over X near 1E+200", At1({1e200, 2e200, 3e200, 4e200}),
         At1({1.5e-200, 3.2e-200, 4.4e-200, 6.1e-200}), 4.999999999999968e-202L, 1.2909944487358056e+200L,
         1.9407902170679515e-200L, 1.5811388300841916e-201L, 1.5e-200L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LineFit fit = FitLine(c.u, c.v, 4);
        EXPECT_EQ(fit.b.AsFigure().kind(), Figure::Kind::kOutOfRange);
        ExpectNear(double(fit.b.Times(c.u[1])), c.rise, 1e-14, "slope times X(1)");
        ASSERT_TRUE(fit.a.IsNumber());
        // the intercept cancels: a mean Y of 3.8 less a rise of 3.75 (times 1E+200 or 1E-200)
        ExpectNear(fit.a.Value(), c.a, 5e-14, "intercept");
        ExpectNear(fit.sdU.Value(), c.sdU, 1e-15, "sd X");
        ExpectNear(fit.sdV.Value(), c.sdV, 1e-15, "sd Y");
        ExpectNear(fit.standardError.Value(), c.standardError, 1e-14, "standard error");
        ExpectNear(fit.r2.Value(), 225.0L / 226, 1e-15, "R2");
        ExpectNear(fit.f.Value(), 450, 1e-13, "F");
    }
    EXPECT_EQ(FailureCode([&] { FitLine(cases[0].u, cases[0].v, 4).b.Times(1.0); }), kOverflow);
}

// g(s) - g(r) at positions 1..n: a work series taken as offsets from g(r).
Series OffsetsFrom(const Series& s, double (*g)(double), double r) {
    Series out{0.0};
    for (size_t i = 1; i < s.size(); ++i) out.push_back(g(s[i]) - g(r));
    return out;
}

TEST(CurveR2, AgainstTheUntransformedY) {
    // the lines are fitted to the offsets of g(Y) from g(2), the first Y, and
    // measured about that Y
    const Double meanY = 4.0;
    const double y0 = kY[1];
    struct Case {
        const char* form;
        bool exponential;
        Series u, v;
        double r2;
    };
    const Case cases[] = {
        {"Y = e^a e^(bX)", true, kX, OffsetsFrom(kY, std::log, y0), 0.76775},
        {"Y = e^a X^b", true, Mapped(kX, std::log), OffsetsFrom(kY, std::log, y0), 0.81958},
        {"Y = 1 / (a + bX)", false, kX, OffsetsFrom(kY, Reciprocal, y0), 0.57199},
        {"Y = X / (b + aX)", false, Mapped(kX, Reciprocal), OffsetsFrom(kY, Reciprocal, y0), 0.80868},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const LineFit fit = FitLine(c.u, c.v, 5);
        const CurveFit curve = c.exponential ? ExpCurveR2(c.u, kY, 5, fit.a.Value(), fit.b, meanY, y0)
                                             : RecipCurveR2(c.u, kY, 5, fit.a.Value(), fit.b, meanY, y0);
        ExpectNear(curve.r2.Value(), c.r2, 2e-4, "R2");
        ExpectNear(curve.r.Value(), std::sqrt(c.r2), 2e-4, "|R|");
        // the F that goes with that R²: (n - 2) · R² / (1 - R²)
        const double r2 = curve.r2.Value();
        ExpectNear(curve.f.Value(), 3 * r2 / (1 - r2), 1e-12, "F");
    }
}

TEST(CurveR2, GuardsAndFailures) {
    // 1 / (1/y0 + U·b + a) = 1 / (U - 1) for y0 = 1: a pole at the first
    // point, which the curve misses without bound: it fits worse than the
    // mean, R² and F are 0.
    const CurveFit guarded = RecipCurveR2(At1({1, 2, 3}), At1({1, 3, 2}), 3, -2.0, Slope{1.0}, 2.0, 1.0);
    EXPECT_EQ(guarded.r2.Value(), 0.0);
    EXPECT_EQ(guarded.r.Value(), 0.0);
    EXPECT_EQ(guarded.f.Value(), 0.0);
    // an exact curve: F is infinite
    const CurveFit exact = ExpCurveR2(At1({0, 1, 2}), At1({1, std::exp(1.0), std::exp(2.0)}), 3, 0.0, Slope{1.0},
                                      (1 + std::exp(1.0) + std::exp(2.0)) / 3, 1.0);
    EXPECT_NEAR(exact.r2.Value(), 1, 1e-15);
    EXPECT_TRUE(exact.f.kind() == Figure::Kind::kInfinite || exact.f.Value() > 1e30);
    EXPECT_EQ(FailureCode([] { ExpCurveR2(At1({1, 2}), At1({1, 3}), 2, 1000.0, Slope{0.0}, 2.0, 1.0); }), kOverflow);
}

TEST(FitGraph, PlotSizesOfTheModes) {
    struct Case {
        int mode, width, height, layout;
    };
    const Case cases[] = {
        {2, 530, 176, 2}, {3, 630, 313, 3}, {11, 530, 456, 11},
        // scaled from the nearest mode with the same text grid
        {8, 530, 176, 2}, {9, 551, 315, 3}, {10, 551, 315, 3}, {4, 551, 360, 3},
    };
    for (const Case& c : cases) {
        const PlotSize p = PlotSizeOf(c.mode);
        EXPECT_EQ(p.width, c.width) << c.mode;
        EXPECT_EQ(p.height, c.height) << c.mode;
        EXPECT_EQ(p.layoutMode, c.layout) << c.mode;
        // the largest X (at 80 + W) and the X ticks stay on the screen
        EXPECT_LT(80 + p.width + 3, ModeGeometry(c.mode).width) << c.mode;
        EXPECT_LT(3 + p.height + 6, ModeGeometry(c.mode).height) << c.mode;
    }
    for (int mode : {0, 1, 7}) EXPECT_EQ(FailureCode([&] { PlotSizeOf(mode); }), kIllegalFunctionCall) << mode;
}

TEST(FitGraph, RangesFindTheFirstExtremes) {
    const GraphRanges r = FindGraphRanges(At1({2, 1, 1, 3, 3}), At1({5, -1, 7, 0, 7}), 5);
    EXPECT_EQ(double(r.xmin), 1.0);
    EXPECT_EQ(double(r.xmax), 3.0);
    EXPECT_EQ(double(r.ymin), -1.0);
    EXPECT_EQ(double(r.ymax), 7.0);
    EXPECT_EQ(r.imin, 2);
    EXPECT_EQ(r.imax, 4);
}

TEST(FitGraph, RangeRoundingAndWideningByTheCurve) {
    FreshConsole();
    KeepGraphicsMode(11);
    struct Case {
        const char* what;
        Series x, y;
        Curve f;
        double xmin, xmax, ymin, ymax;
    };
    const Curve line = [](Double x) { return Double(2.0) * x; };
    const Case cases[] = {
        {"integer bounds: the minimum moves down one", At1({1, 2, 3}), At1({2, 4, 6}), line, 0, 3, 1, 6},
        {"a fraction below 0.001 is rounded down", At1({0.5, 2.0005}), At1({-0.25, 3.5}),
         [](Double) { return Double(1.0); }, -1, 2, -2, 4},
        // the curve at the data's extreme X values 0.5 and 2.5, not at the rounded bounds
        {"widened by the curve at X(imin) and X(imax)", At1({2.5, 0.5}), At1({2, 1}),
         [](Double x) { return x; }, -1, 3, -1, 3},
        {"the second end raises the maximum", At1({0, 4}), At1({1, 1}),
         [](Double x) { return Double(3.0) * x - Double(1.0); }, -1, 4, -2, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GraphFrame frame = RoundGraphRanges(c.x, FindGraphRanges(c.x, c.y, int16_t(c.x.size() - 1)), c.f);
        EXPECT_EQ(double(frame.xmin), c.xmin);
        EXPECT_EQ(double(frame.xmax), c.xmax);
        EXPECT_EQ(double(frame.ymin), c.ymin);
        EXPECT_EQ(double(frame.ymax), c.ymax);
        EXPECT_EQ(frame.plot.width, 530);
    }
}

// Row r of the framebuffer's lit pixels between columns x0 and x1.
std::vector<int> LitColumns(int y, int x0, int x1) {
    std::vector<int> out;
    for (int x = x0; x <= x1; ++x)
        if (TheScreen().pixels.Get(x, y)) out.push_back(x);
    return out;
}

TEST(FitGraph, ScaledFrameOfTheEgaMode) {
    FreshConsole({"x"});
    KeepGraphicsMode(9);
    const Series x = At1({1, 2, 3});
    const GraphFrame frame = RoundGraphRanges(x, FindGraphRanges(x, x, 3), [](Double v) { return v; });
    DrawGraphFrame(frame);
    EXPECT_EQ(CurrentScreenMode(), 9);
    // the X axis on row 3 + 315 from 80 to 79 + 551, the Y axis up to row 3
    EXPECT_EQ(LitColumns(318, 0, 639).size(), 551u + 7u);  // with the Y tick 73..79 of t = 5
    EXPECT_EQ(LitColumns(318, 81, 639).back(), 630);
    EXPECT_TRUE(TheScreen().pixels.Get(80, 3));
    EXPECT_EQ(LitColumns(320, 600, 639), (std::vector<int>{629, 630}));  // the last X tick
    for (int row : {3, 66, 129, 192, 255, 318}) EXPECT_EQ(LitColumns(row, 0, 79).front(), 73) << row;
    // the text places of mode 3
    EXPECT_EQ(RowText(24).substr(72, 8), " 3.0E+00");
    EXPECT_EQ(RowText(25).substr(0, 5), "Y / X");
    EXPECT_EQ(RowText(23).substr(0, 8), " 0.0E+00");
    AwaitGraphKey();
    EXPECT_EQ(CurrentScreenMode(), 0);
}

TEST(FitGraph, EqualHugeValuesFailInsteadOfDrawing) {
    FreshConsole({"x"});
    KeepGraphicsMode(11);
    const Series x = At1({1, 2, 3});
    const Series y = At1({1e17, 1e17, 1e17});
    const Curve flat = [](Double) { return Double(1e17); };  // 1E+17 ± .999 is 1E+17
    EXPECT_EQ(FailureCode([&] { DrawFitGraph(x, y, 3, FindGraphRanges(x, y, 3), flat); }), kDivisionByZero);
}

// The notice goes on the bottom row of whatever grid is showing, centred over
// its first 79 columns in black on white; the row and the print position
// are put back when it goes.
TEST(FitGraph, NoticeOnTheStripOfTheGrid) {
    const Text message = "Το γράφημα δεν φυλάχτηκε: Μη Διαθέσιμη Συσκευή"_t;
    for (int mode : {0, 11}) {
        SCOPED_TRACE(mode);
        FakeDevice& device = FreshConsole({"x"});
        SetScreenMode(mode);
        const int bottom = ScreenRows();
        ASSERT_EQ(bottom, mode == 0 ? 25 : 30);
        MoveCursor(bottom, 1);
        PrintText("under", false);
        MoveCursor(3, 7);
        ShowGraphNotice(message);
        ASSERT_FALSE(device.bottomRows.empty());
        const std::string shown = device.bottomRows.front();
        EXPECT_EQ(shown, std::string(17, ' ') + Utf8(message) + std::string(17, ' '));
        EXPECT_EQ(RowText(bottom), "under" + std::string(75, ' '));
        EXPECT_EQ(TheScreen().row, 3);
        EXPECT_EQ(TheScreen().col, 7);
        EXPECT_EQ(PollKey(), "");  // the key that ended it is used up
    }
}

}  // namespace
