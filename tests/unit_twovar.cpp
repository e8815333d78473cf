// The least-squares line and the figures of fit of the curved forms, the
// graph's range rounding and plot sizes, and the graph's failures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "console/graphics.h"
#include "fake_device.h"
#include "shell/nuvra.h"
#include "stats/fitgraph.h"
#include "stats/twovar.h"

namespace {

// A series holding the values at positions 1..n.
Series At1(const std::vector<double>& values) {
    Series s{0.0f};
    for (double v : values) s.push_back(float(v));
    return s;
}

Series Mapped(const Series& s, double (*g)(double)) {
    Series out{0.0f};
    for (size_t i = 1; i < s.size(); ++i) out.push_back(float(g(s[i])));
    return out;
}

double Reciprocal(double v) { return 1 / v; }

int16_t FailureCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& f) {
        return f.code;
    }
    return 0;
}

void ExpectNear(double actual, double expected, double relative, const char* what) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * relative + 1e-9) << what;
}

// The pairs of the worked example.
const Series kX = At1({1, 2, 3, 4, 5});
const Series kY = At1({2, 3, 5, 4, 6});

// The line and its figures in double precision, to compare a single-precision fit with.
LineFit ReferenceLine(const Series& u, const Series& v) {
    const int n = int(u.size()) - 1;
    double mu = 0, mv = 0;
    for (int i = 1; i <= n; ++i) {
        mu += u[i] / double(n);
        mv += v[i] / double(n);
    }
    double suu = 0, svv = 0, suv = 0;
    for (int i = 1; i <= n; ++i) {
        suu += (u[i] - mu) * (u[i] - mu);
        svv += (v[i] - mv) * (v[i] - mv);
        suv += (u[i] - mu) * (v[i] - mv);
    }
    const double b = suv / suu;
    const double r2 = suv * suv / (suu * svv);
    const double ssr = b * suv;
    LineFit fit;
    fit.meanU = float(mu);
    fit.meanV = float(mv);
    fit.sdU = float(std::sqrt(suu / (n - 1)));
    fit.sdV = float(std::sqrt(svv / (n - 1)));
    fit.a = float(mv - b * mu);
    fit.b = float(b);
    fit.r2 = float(r2);
    fit.r = float(std::sqrt(r2));
    fit.f = float((n - 2) * ssr / (svv - ssr));
    return fit;
}

void ExpectFit(const LineFit& actual, const LineFit& expected, double relative) {
    ExpectNear(actual.meanU, expected.meanU, relative, "mean U");
    ExpectNear(actual.meanV, expected.meanV, relative, "mean V");
    ExpectNear(actual.sdU, expected.sdU, relative, "sd U");
    ExpectNear(actual.sdV, expected.sdV, relative, "sd V");
    ExpectNear(actual.a, expected.a, relative, "a");
    ExpectNear(actual.b, expected.b, relative, "b");
    ExpectNear(actual.r2, expected.r2, relative, "R2");
    ExpectNear(actual.r, expected.r, relative, "|R|");
    ExpectNear(actual.f, expected.f, relative, "F");
}

TEST(FitLine, WorkedExampleAndItsTransformedForms) {
    struct Case {
        const char* form;
        Series u, v;
        double a, b, r2, f;
    };
    const Case cases[] = {
        {"linear", kX, kY, 1.3, 0.9, 0.81, 12.789},
        {"Y on ln X", Mapped(kX, std::log), kY, 1.8519, 2.2435, 0.81312, 13.053},
        {"ln Y on X", kX, Mapped(kY, std::log), std::log(1.7689), 0.24849, 0, 13.709},
        {"ln Y on ln X", Mapped(kX, std::log), Mapped(kY, std::log), std::log(2.0179), 0.64102, 0, 22.432},
        {"1/Y on X", kX, Mapped(kY, Reciprocal), 0.515, -0.075, 0, 11.528},
        {"1/Y on 1/X", Mapped(kX, Reciprocal), Mapped(kY, Reciprocal), 0.10880, 0.39678, 0, 42.965},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const LineFit fit = FitLine(c.u, c.v, 5);
        ExpectNear(fit.a, c.a, 2e-4, "a");
        ExpectNear(fit.b, c.b, 2e-4, "b");
        if (c.r2 != 0) ExpectNear(fit.r2, c.r2, 2e-4, "R2");
        ExpectNear(fit.f, c.f, 2e-4, "F");
        ExpectFit(fit, ReferenceLine(c.u, c.v), 2e-5);
    }
    const LineFit line = FitLine(kX, kY, 5);
    ExpectNear(line.sdU, std::sqrt(2.5), 1e-6, "sd X");
    ExpectNear(line.sdV, std::sqrt(2.5), 1e-6, "sd Y");
}

TEST(FitLine, AgreesWithDoublePrecisionOnScatteredPairs) {
    const Series u = At1({-3.5, 0.25, 1.75, 4, 6.5, 9.125, 12});
    const Series v = At1({10.2, 7.9, 8.8, 4.1, 3.3, -0.7, -2.6});
    ExpectFit(FitLine(u, v, 7), ReferenceLine(u, v), 1e-5);
    EXPECT_LT(float(FitLine(u, v, 7).b), 0);
}

TEST(FitLine, GuardsAndFailures) {
    // An exact fit: SSE is replaced by 1e-36, so F = SSR / 1e-36 (8 / 1e-36 here).
    const LineFit exact = FitLine(At1({1, 2, 3}), At1({2, 4, 6}), 3);
    EXPECT_FLOAT_EQ(exact.r2, 1);
    EXPECT_FLOAT_EQ(exact.f, 8e36f);
    struct Case {
        const char* what;
        Series u, v;
        int16_t n;
        int16_t code;
    };
    const Case failures[] = {
        {"no pairs", Series{0}, Series{0}, 0, kDivisionByZero},
        {"every X equal", At1({2, 2, 2}), At1({1, 3, 5}), 3, kDivisionByZero},
        {"every Y equal", At1({1, 2, 3}), At1({3, 3, 3}), 3, kDivisionByZero},
        {"exact fit, F beyond the range", At1({1, 2, 3}), At1({1000, 2000, 3000}), 3, kOverflow},
    };
    for (const Case& c : failures)
        EXPECT_EQ(FailureCode([&] { FitLine(c.u, c.v, c.n); }), c.code) << c.what;
}

TEST(CurveR2, AgainstTheUntransformedY) {
    const Single meanY = 4.0f;
    struct Case {
        const char* form;
        bool exponential;
        Series u, v;
        double r2;
    };
    const Case cases[] = {
        {"Y = e^a e^(bX)", true, kX, Mapped(kY, std::log), 0.76775},
        {"Y = e^a X^b", true, Mapped(kX, std::log), Mapped(kY, std::log), 0.81958},
        {"Y = 1 / (a + bX)", false, kX, Mapped(kY, Reciprocal), 0.57199},
        {"Y = X / (b + aX)", false, Mapped(kX, Reciprocal), Mapped(kY, Reciprocal), 0.80868},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const LineFit fit = FitLine(c.u, c.v, 5);
        const CurveFit curve = c.exponential ? ExpCurveR2(c.u, kY, 5, fit.a, fit.b, meanY)
                                             : RecipCurveR2(c.u, kY, 5, fit.a, fit.b, meanY);
        ExpectNear(curve.r2, c.r2, 2e-4, "R2");
        ExpectNear(curve.r, std::sqrt(c.r2), 2e-4, "|R|");
    }
}

TEST(CurveR2, GuardsAndFailures) {
    // t = U·b + a is 0 at the first point: 1e-6 stands in for it, the curve
    // then misses by about 1e6, and the negative R² becomes 0.
    const CurveFit guarded = RecipCurveR2(At1({1, 2}), At1({1, 3}), 2, -1.0f, 1.0f, 2.0f);
    EXPECT_EQ(float(guarded.r2), 0.0f);
    EXPECT_EQ(float(guarded.r), 0.0f);
    EXPECT_EQ(FailureCode([] { ExpCurveR2(At1({1, 2}), At1({1, 3}), 2, 100.0f, 0.0f, 2.0f); }), kOverflow);
    // Every Y at its mean: S1 = 0 is not guarded.
    EXPECT_EQ(FailureCode([] { RecipCurveR2(At1({1, 2}), At1({2, 2}), 2, 1.0f, 1.0f, 2.0f); }), kDivisionByZero);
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
    EXPECT_EQ(float(r.xmin), 1.0f);
    EXPECT_EQ(float(r.xmax), 3.0f);
    EXPECT_EQ(float(r.ymin), -1.0f);
    EXPECT_EQ(float(r.ymax), 7.0f);
    EXPECT_EQ(r.imin, 2);
    EXPECT_EQ(r.imax, 4);
}

TEST(FitGraph, RangeRoundingAndWideningByTheCurve) {
    FreshConsole();
    ScreenMode = 11;
    struct Case {
        const char* what;
        Series x, y;
        Curve f;
        float xmin, xmax, ymin, ymax;
    };
    const Curve line = [](Single x) { return Single(2.0f) * x; };
    const Case cases[] = {
        {"integer bounds: the minimum moves down one", At1({1, 2, 3}), At1({2, 4, 6}), line, 0, 3, 1, 6},
        {"a fraction below 0.001 is rounded down", At1({0.5f, 2.0005f}), At1({-0.25f, 3.5f}),
         [](Single) { return Single(1.0f); }, -1, 2, -2, 4},
        // the curve at the data's extreme X values 0.5 and 2.5, not at the rounded bounds
        {"widened by the curve at X(imin) and X(imax)", At1({2.5f, 0.5f}), At1({2, 1}),
         [](Single x) { return x; }, -1, 3, -1, 3},
        {"the second end raises the maximum", At1({0, 4}), At1({1, 1}),
         [](Single x) { return Single(3.0f) * x - Single(1.0f); }, -1, 4, -2, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GraphFrame frame = RoundGraphRanges(c.x, FindGraphRanges(c.x, c.y, int16_t(c.x.size() - 1)), c.f);
        EXPECT_EQ(float(frame.xmin), c.xmin);
        EXPECT_EQ(float(frame.xmax), c.xmax);
        EXPECT_EQ(float(frame.ymin), c.ymin);
        EXPECT_EQ(float(frame.ymax), c.ymax);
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
    ScreenMode = 9;
    const Series x = At1({1, 2, 3});
    const GraphFrame frame = RoundGraphRanges(x, FindGraphRanges(x, x, 3), [](Single v) { return v; });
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
    ScreenMode = 11;
    const Series x = At1({1, 2, 3});
    const Series y = At1({1e10, 1e10, 1e10});
    const Curve flat = [](Single) { return Single(1e10f); };
    EXPECT_EQ(FailureCode([&] { DrawFitGraph(x, y, 3, FindGraphRanges(x, y, 3), flat); }), kDivisionByZero);
}

}  // namespace
