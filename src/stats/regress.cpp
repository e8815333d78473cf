// The statistics screen of a set of pairs and their least-squares line, and
// the graph of a fit that it ends with.
#include <algorithm>
#include <cmath>
#include <utility>

#include "console/graphics.h"
#include "console/graphsave.h"
#include "shell/nuvra.h"
#include "shell/pause.h"
#include "stats/fitgraph.h"
#include "stats/regress.h"

namespace {

constexpr int kSteps = 5;         // D: each axis in five steps, six ticks
constexpr int kLeft = 80;         // the Y axis, left edge of the plot
constexpr int kTop = 3;           // the top edge of the plot
constexpr int kYTickStart = 73;   // left end of a Y tick
constexpr int kYNumberRows = 22;  // text rows the Y numbers spread over
constexpr double kRangeRounding = 0.999;
const Text kNumberPicture = "##.#^^^^";

// The modes with a plot of their own, and its width W and height H.
struct OwnPlot {
    int mode;
    int width;
    int height;
};
constexpr OwnPlot kOwnPlots[] = {{2, 530, 176}, {3, 630, 313}, {11, 530, 456}};

// A plot extent that follows a fixed margin, for a screen of `to` instead of
// `from` pixels: its far edge (margin + extent) scaled and rounded.
int ScaledExtent(int margin, int extent, int to, int from) {
    return ToInt16(double(margin + extent) * to / from) - margin;
}

Single Real(int n) { return Single(float(n)); }
template <typename Number>
Number Floor(Number v) { return std::floor(v.value()); }

const OwnPlot& OwnPlotOf(int layoutMode) {
    for (const OwnPlot& p : kOwnPlots)
        if (p.mode == layoutMode) return p;
    Fail(kIllegalFunctionCall);
}

// The text row of the caption "Y / X" and of the X numbers.
int CaptionRow(int layoutMode) { return layoutMode == 11 ? 29 : 25; }
int XNumberRow(int layoutMode) { return layoutMode == 11 ? 30 : 24; }

// The text column of the X number of tick t, from the width of the layout
// mode's own plot: in columns of 8-pixel cells in mode 11 (and in mode 2 when
// asked), in steps of (W + 40) / (D · 10) otherwise.
int XNumberColumn(int layoutMode, int t, XNumberColumns columns) {
    const int width = OwnPlotOf(layoutMode).width;
    const bool cellRule = layoutMode == 11 || (layoutMode == 2 && columns == XNumberColumns::CellRule);
    const Single perStep =
        cellRule ? Real(width + 1) / Real(kSteps * 8) : Real(width + 40) / Real(kSteps * 10);
    return ToInt16(perStep * Real(t) + Real(6));
}

void DrawAxes(Framebuffer& fb, const PlotSize& plot) {
    const int axisRow = plot.height + kTop;
    DrawLine(fb, kLeft, axisRow, plot.width + kLeft - 1, axisRow);
    DrawLine(fb, kLeft, axisRow, kLeft, kTop);
}

// The X tick t, two pixels wide below the X axis, the caption and the tick's number.
template <typename Number>
void DrawXTick(Framebuffer& fb, const GraphFrameOf<Number>& frame, int t, Number step, XNumberColumns columns) {
    const PlotSize& plot = frame.plot;
    const Single px = Real((plot.width - 1) * t) / Real(kSteps) + Real(79);
    DrawLine(fb, px, plot.height + 4, px, plot.height + 6);
    DrawLine(fb, px + Real(1), plot.height + 4, px + Real(1), plot.height + 6);
    MoveCursor(CaptionRow(plot.layoutMode), 1);
    PrintText("Y / X", false);
    MoveCursor(XNumberRow(plot.layoutMode), XNumberColumn(plot.layoutMode, t, columns));
    PrintPicture(kNumberPicture, {frame.xmin + step * Number(t)}, false);
}

// The Y tick t, left of the Y axis, and its number; the numbers run from Ymax
// at the top to Ymin at the bottom.
template <typename Number>
void DrawYTick(Framebuffer& fb, const GraphFrameOf<Number>& frame, int t, Number step) {
    const Single py = Real(t * frame.plot.height) / Real(kSteps) + Real(kTop);
    DrawLine(fb, kYTickStart, py, kLeft, py);
    MoveCursor(ToInt16(Real(t * kYNumberRows) / Real(kSteps) + Real(1)), 1);
    PrintPicture(kNumberPicture, {frame.ymax - step * Number(t)}, true);
}

// The pixel column of x, and the pixel row of y below the top edge `top`.
template <typename Number>
Number PlotX(const GraphFrameOf<Number>& frame, Number x) {
    return (x - frame.xmin) / (frame.xmax - frame.xmin) * Number(frame.plot.width) + Number(kLeft);
}
template <typename Number>
Number PlotY(const GraphFrameOf<Number>& frame, Number y, int top) {
    return (frame.ymax - y) / (frame.ymax - frame.ymin) * Number(frame.plot.height) + Number(top);
}

// The frame of the ranges in the reals of the curve f.
template <typename Number>
GraphFrameOf<Number> RoundRanges(const Series& x, const GraphRanges& ranges, const CurveOf<Number>& f) {
    const Number rounding(kRangeRounding);
    GraphFrameOf<Number> frame{Floor(Number(ranges.xmin) - rounding), Floor(Number(ranges.xmax) + rounding),
                               Number(ranges.ymin), Number(ranges.ymax), PlotSizeOf(ScreenMode)};
    const Number y1 = f(Number(x[ranges.imin]));
    if (y1 < frame.ymin) frame.ymin = y1;
    if (y1 > frame.ymax) frame.ymax = y1;
    const Number y2 = f(Number(x[ranges.imax]));
    if (y2 < frame.ymin)
        frame.ymin = y2;
    else if (y2 > frame.ymax)
        frame.ymax = y2;
    frame.ymax = Floor(frame.ymax + rounding);
    frame.ymin = Floor(frame.ymin - rounding);
    return frame;
}

}  // namespace

GraphRanges FindGraphRanges(const Series& x, const Series& y, int16_t n) {
    GraphRanges r;
    for (int i = 1; i <= n; ++i) {
        if (x[i] > r.xmax) {
            r.xmax = x[i];
            r.imax = int16_t(i);
        }
        if (x[i] < r.xmin) {
            r.xmin = x[i];
            r.imin = int16_t(i);
        }
        if (y[i] > r.ymax) r.ymax = y[i];
        if (y[i] < r.ymin) r.ymin = y[i];
    }
    return r;
}

PlotSize PlotSizeOf(int mode) {
    const ModeSize g = ModeGeometry(mode);
    const OwnPlot* nearest = nullptr;
    long best = 0;
    for (const OwnPlot& p : kOwnPlots) {
        const ModeSize own = ModeGeometry(p.mode);
        if (own.rows != g.rows || own.cols != g.cols) continue;
        const long dw = own.width - g.width;
        const long dh = own.height - g.height;
        if (!nearest || dw * dw + dh * dh < best) {
            nearest = &p;
            best = dw * dw + dh * dh;
        }
    }
    if (!nearest) Fail(kIllegalFunctionCall);
    const ModeSize own = ModeGeometry(nearest->mode);
    return {ScaledExtent(kLeft, nearest->width, g.width, own.width),
            ScaledExtent(kTop, nearest->height, g.height, own.height), nearest->mode};
}

GraphFrame RoundGraphRanges(const Series& x, const GraphRanges& ranges, const Curve& f) {
    return RoundRanges(x, ranges, f);
}

GraphFrameOf<Double> RoundGraphRanges(const Series& x, const GraphRanges& ranges, const CurveOf<Double>& f) {
    return RoundRanges(x, ranges, f);
}

template <typename Number>
void DrawGraphFrame(const GraphFrameOf<Number>& frame, XNumberColumns columns) {
    SetScreenMode(ScreenMode);
    Framebuffer& fb = TheScreen().pixels;
    DrawAxes(fb, frame.plot);
    const Number stepX = (frame.xmax - frame.xmin) / Number(kSteps);
    const Number stepY = (frame.ymax - frame.ymin) / Number(kSteps);
    for (int t = 0; t <= kSteps; ++t) {
        DrawXTick(fb, frame, t, stepX, columns);
        DrawYTick(fb, frame, t, stepY);
    }
    MoveCursor(1, 33);
    PrintText("** Nuvra-Graph **", false);
}
template void DrawGraphFrame(const GraphFrameOf<Single>&, XNumberColumns);
template void DrawGraphFrame(const GraphFrameOf<Double>&, XNumberColumns);

template <typename Number>
void DrawPointMarkers(const GraphFrameOf<Number>& frame, const Series& x, const Series& y, int16_t n) {
    Framebuffer& fb = TheScreen().pixels;
    for (int i = 1; i <= n; ++i) {
        const Number px = PlotX(frame, Number(x[i]));
        const Number py = PlotY(frame, Number(y[i]), kTop);
        SetPixel(fb, px, py);  // the marker's turtle string starts from this pixel
        int penX = ToInt16(px);
        int penY = ToInt16(py);
        DrawTurtle(fb, penX, penY, "U2 L1 D4 R1 U2 NL4 NR3");
    }
}
template void DrawPointMarkers(const GraphFrameOf<Single>&, const Series&, const Series&, int16_t);
template void DrawPointMarkers(const GraphFrameOf<Double>&, const Series&, const Series&, int16_t);

void AwaitGraphKey() {
    RisingTones();
    SaveGraphicsScreen();
    ReadKey();
    SetScreenMode(0);
}

void DrawFitGraph(const Series& x, const Series& y, int16_t n, const GraphRanges& ranges, const CurveOf<Double>& f) {
    const GraphFrameOf<Double> frame = RoundGraphRanges(x, ranges, f);
    DrawGraphFrame(frame);
    DrawPointMarkers(frame, x, y, n);
    Framebuffer& fb = TheScreen().pixels;
    const Double x1 = x[ranges.imin];
    const Double x2 = x[ranges.imax];
    const Double px1 = PlotX(frame, x1);
    const Double py1 = PlotY(frame, f(x1), kTop + 1);
    const Double px2 = PlotX(frame, x2);
    const Double py2 = PlotY(frame, f(x2), kTop + 1);
    SetPixel(fb, px1, py1);
    DrawLine(fb, px1, py1, px2, py2);
    AwaitGraphKey();
}

// ---- the statistics screen ------------------------------------------------------

namespace {

// The smallest and the largest value of positions 1..n.
struct Extent {
    Double min, max;
};

Extent ExtentOf(const Series& s, int16_t n) {
    const auto [lo, hi] = std::minmax_element(s.begin() + 1, s.begin() + 1 + n);
    return {*lo, *hi};
}

// A label followed by a number, without a line end.
void PrintFigure(const char* label, Double value) {
    PrintText(Cp737(label), false);
    PrintNumber(value);
}

// A line with a figure at the left and one at column 40.
void PrintFigurePair(const char* left, Double a, const char* right, Double b) {
    PrintFigure(left, a);
    TabTo(40);
    PrintFigure(right, b);
    EndLine();
}

}  // namespace

void ShowLinearRegression(const Series& x, const Series& y, int16_t n, const LineFit& line) {
    ClearScreen();
    const Extent ex = ExtentOf(x, n);
    const Extent ey = ExtentOf(y, n);
    RuleLine(2);
    CentreLine("Αριθμός στοιχείων του αρχείου "_t + " =" + NumberText(n));
    EndLine();
    PrintFigurePair("X Ελάχιστο       =", ex.min, "Y Ελάχιστο       =", ey.min);
    PrintFigurePair("X Μέγιστο        =", ex.max, "Y Μέγιστο        =", ey.max);
    PrintFigurePair("Πλάτος του X     =", ex.max - ex.min, "Πλάτος του Y     =", ey.max - ey.min);
    PrintFigurePair("Μέση τιμή του X  =", line.meanU, "Mέση τιμή του Y  =", line.meanV);
    EndLine();
    RuleLine(2);

    PrintText("Εξίσωση της Παλινδρομικής Γραμμής ═════>"_t, false);
    TabTo(42);
    PrintText("Y = ", false);
    PrintNumber(line.b);
    PrintText("* X + (", false);
    PrintNumber(line.a);
    PrintText(")", true);

    RuleLine(2);
    EndLine();
    TabTo(10);
    PrintText("Αλλα Στατιστικά στοιχεία :"_t, true);
    EndLine();
    for (const auto& [label, value] : {std::pair{"Συντελεστής Σφαλματος       =", line.standardError},
                                       std::pair{"Σταθερά Απόκλισης του X     =", line.sdU},
                                       std::pair{"Σταθερά Απόκλισης του Y     =", line.sdV},
                                       std::pair{"Συντελεστής Συσχέτισης      =", line.correlation}}) {
        PrintFigure(label, value);
        EndLine();
    }
    EndLine();
    RuleLine(2);
    WaitAnyKey();
    DrawFitGraph(x, y, n, FindGraphRanges(x, y, n),
                 [line](Double v) { return line.b * v + line.a; });
}
