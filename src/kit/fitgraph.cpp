// The graph of a fit: the ranges, the frame of the graphics mode, the point
// markers, the straight curve of a least-squares line and the key that ends it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphs/graphics.h"
#include "graphs/graphsave.h"
#include "kit/errortab.h"
#include "kit/fitgraph.h"
#include "kit/pause.h"

namespace {

constexpr int kSteps = 5;         // D: each axis in five steps, six ticks
constexpr int kLeft = 80;         // the Y axis, left edge of the plot
constexpr int kTop = 3;           // the top edge of the plot
constexpr int kYTickStart = 73;   // left end of a Y tick
const Double kRangeRounding = 0.999;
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

Double Floor(Double v) { return std::floor(v.value()); }

const OwnPlot& OwnPlotOf(int layoutMode) {
    for (const OwnPlot& p : kOwnPlots)
        if (p.mode == layoutMode) return p;
    Fail(kIllegalFunctionCall);
}

// The text row of the caption "Y / X" and of the X numbers. In mode 11 the
// caption shares the last row with the X numbers, left of the first of them
// (column 6), since the row above holds the lowest Y number.
int CaptionRow(int layoutMode) { return layoutMode == 11 ? 30 : 25; }
int XNumberRow(int layoutMode) { return layoutMode == 11 ? 30 : 24; }

// The text column of the X number of tick t, from the width of the layout
// mode's own plot: in columns of 8-pixel cells in mode 11 (and in mode 2 when
// asked), in steps of (W + 40) / (D · 10) otherwise.
int XNumberColumn(int layoutMode, int t, XNumberColumns columns) {
    const int width = OwnPlotOf(layoutMode).width;
    const bool cellRule = layoutMode == 11 || (layoutMode == 2 && columns == XNumberColumns::CellRule);
    const Double perStep =
        cellRule ? Real(width + 1) / Real(kSteps * 8) : Real(width + 40) / Real(kSteps * 10);
    return ToInt16(perStep * Real(t) + Real(6));
}

void DrawAxes(Framebuffer& fb, const PlotSize& plot) {
    const int axisRow = plot.height + kTop;
    DrawLine(fb, kLeft, axisRow, plot.width + kLeft - 1, axisRow);
    DrawLine(fb, kLeft, axisRow, kLeft, kTop);
}

// The most characters a tick number takes: the width of the picture.
constexpr int kTickWidth = 8;

bool AllDistinct(std::vector<Text> texts) {
    std::sort(texts.begin(), texts.end());
    return std::adjacent_find(texts.begin(), texts.end()) == texts.end();
}

// The values in a printf format, right-aligned in kTickWidth characters;
// nothing when one of them is longer or two read alike.
std::optional<std::vector<Text>> DistinctTexts(const std::vector<double>& values, const char* format, int digits) {
    std::vector<Text> texts;
    for (const double v : values) {
        char buf[64];
        std::snprintf(buf, sizeof buf, format, digits, v == 0 ? 0.0 : v);  // no "-0"
        const Text t = buf;
        if (t.size() > size_t(kTickWidth)) return std::nullopt;
        texts.push_back(Text(size_t(kTickWidth) - t.size(), ' ') + t);
    }
    if (!AllDistinct(texts)) return std::nullopt;
    return texts;
}

// The numbers of the six ticks of an axis, from `first` in steps of `step`:
// through the picture "##.#^^^^"; where two of them would read alike there
// ("1.9E+02" twice), with the fewest digits that tell all six apart in 8
// characters, in the exponent form or else in plain decimals.
std::vector<Text> TickNumbers(Double first, Double step) {
    std::vector<double> values;
    std::vector<Text> texts;
    for (int t = 0; t <= kSteps; ++t) {
        values.push_back((first + step * Real(t)).value());
        texts.push_back(PictureFormat(kNumberPicture, {values.back()}));
    }
    if (AllDistinct(texts)) return texts;
    for (int digits = 2; digits <= 3; ++digits)
        if (auto exponent = DistinctTexts(values, "%.*E", digits)) return *exponent;
    for (int digits = 0; digits < kTickWidth; ++digits)
        if (auto plain = DistinctTexts(values, "%.*f", digits)) return *plain;
    return texts;
}

// The X tick t, two pixels wide below the X axis, the caption and the tick's number.
void DrawXTick(Framebuffer& fb, const GraphFrame& frame, int t, const Text& number, XNumberColumns columns) {
    const PlotSize& plot = frame.plot;
    const Double px = Real((plot.width - 1) * t) / Real(kSteps) + Real(79);
    DrawLine(fb, px, plot.height + 4, px, plot.height + 6);
    DrawLine(fb, px + Real(1), plot.height + 4, px + Real(1), plot.height + 6);
    MoveCursor(CaptionRow(plot.layoutMode), 1);
    PrintText("Y / X", false);
    MoveCursor(XNumberRow(plot.layoutMode), XNumberColumn(plot.layoutMode, t, columns));
    PrintText(number, false);
}

// The text row beside a Y tick: the row whose cells hold the tick's pixel
// row. In modes 2 and 3 these are the rows t * 22 / D + 1 (1, 5, 10, 14, 19,
// 23); in mode 11 they follow the taller plot down to row 29.
int YNumberRow(Double py) { return ToInt16(py) / ModeGeometry(CurrentScreenMode()).cellHeight + 1; }

// The Y tick t, left of the Y axis, and its number beside it; the numbers run
// from Ymax at the top to Ymin at the bottom.
void DrawYTick(Framebuffer& fb, const GraphFrame& frame, int t, const Text& number) {
    const Double py = Real(t * frame.plot.height) / Real(kSteps) + Real(kTop);
    DrawLine(fb, kYTickStart, py, kLeft, py);
    MoveCursor(YNumberRow(py), 1);
    // Not ending the line: in mode 11 the lowest number stands on the last row
    // of the scrolling area, where a line end would move the whole grid up.
    PrintText(number, false);
}

// The unit that a range is rounded outward to: 1, or for a range below 1 the
// power of ten of its width, so that data between 0 and 0.01 fill the frame
// as data between 0 and 10 do.
Double RangeUnit(Double low, Double high) {
    const Double width = high - low;
    if (!(width > 0) || width >= 1) return 1;
    return std::pow(10.0, std::floor(std::log10(width.value())));
}

// The range rounded outward in its unit: the top up to the next whole unit
// (a fraction below 0.001 of one rounded down), the bottom down by one unit
// at least.
void RoundRange(Double& low, Double& high) {
    const Double unit = RangeUnit(low, high);
    high = Floor(high / unit + kRangeRounding) * unit;
    low = Floor(low / unit - kRangeRounding) * unit;
}

// The pixel column of x, and the pixel row of y below the top edge `top`.
Double PlotX(const GraphFrame& frame, Double x) {
    return (x - frame.xmin) / (frame.xmax - frame.xmin) * Real(frame.plot.width) + Real(kLeft);
}
Double PlotY(const GraphFrame& frame, Double y, int top) {
    return (frame.ymax - y) / (frame.ymax - frame.ymin) * Real(frame.plot.height) + Real(top);
}

// ---- the report graph ----------------------------------------------------------

constexpr int kReportCurveSteps = 400;
// Holds a sign to its term and R² to its value where the report wraps the line.
constexpr const char* kNoBreak = "\u00a0";

// The exponent of a power as superscript digits, nothing for 1.
std::string Superscript(int n) {
    static const char* const kDigits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    if (n == 1) return "";
    std::string out = n < 0 ? "⁻" : "";
    for (char d : std::to_string(n < 0 ? -n : n)) out += kDigits[d - '0'];
    return out;
}

// A coefficient's magnitude in six significant digits, in plain decimals or,
// for very small and large ones, as a power of ten; NaN, for a coefficient
// beyond the doubles, as the words that say so.
std::string Coefficient(double magnitude) {
    if (std::isnan(magnitude)) return std::string("(εκτός") + kNoBreak + "ορίων)";
    char buf[64];
    if (magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e6)) {
        std::snprintf(buf, sizeof buf, "%.6g", magnitude);
        return buf;
    }
    int exponent = int(std::floor(std::log10(magnitude)));
    std::snprintf(buf, sizeof buf, "%.6g", magnitude / std::pow(10.0, exponent));
    if (std::string(buf) == "10") {  // 9.9999996 rounded up: one power higher
        ++exponent;
        std::snprintf(buf, sizeof buf, "1");
    }
    return std::string(buf) + "×10" + Superscript(exponent);
}

std::string R2Text(double r2) {
    const std::string r2Is = std::string("R²") + kNoBreak;
    if (std::isnan(r2)) return r2Is + "δεν" + kNoBreak + "ορίζεται";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", r2);
    return r2Is + "=" + kNoBreak + buf;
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
    GraphFrame frame{ranges.xmin, ranges.xmax, ranges.ymin, ranges.ymax, PlotSizeOf(GraphicsMode())};
    RoundRange(frame.xmin, frame.xmax);
    const Double y1 = f(x[ranges.imin]);
    if (y1 < frame.ymin) frame.ymin = y1;
    if (y1 > frame.ymax) frame.ymax = y1;
    const Double y2 = f(x[ranges.imax]);
    if (y2 < frame.ymin)
        frame.ymin = y2;
    else if (y2 > frame.ymax)
        frame.ymax = y2;
    RoundRange(frame.ymin, frame.ymax);
    return frame;
}

void DrawGraphFrame(const GraphFrame& frame, XNumberColumns columns) {
    SetScreenMode(GraphicsMode());
    Framebuffer& fb = ScreenPixels();
    DrawAxes(fb, frame.plot);
    const std::vector<Text> xNumbers = TickNumbers(frame.xmin, (frame.xmax - frame.xmin) / Real(kSteps));
    const std::vector<Text> yNumbers = TickNumbers(frame.ymax, (frame.ymin - frame.ymax) / Real(kSteps));
    for (int t = 0; t <= kSteps; ++t) {
        DrawXTick(fb, frame, t, xNumbers[size_t(t)], columns);
        DrawYTick(fb, frame, t, yNumbers[size_t(t)]);
    }
    MoveCursor(1, 33);
    PrintText("** Nuvra-Graph **", false);
}

void DrawPointMarkers(const GraphFrame& frame, const Series& x, const Series& y, int16_t n) {
    Framebuffer& fb = ScreenPixels();
    for (int i = 1; i <= n; ++i) {
        const Double px = PlotX(frame, x[i]);
        const Double py = PlotY(frame, y[i], kTop);
        SetPixel(fb, px, py);  // the marker's turtle string starts from this pixel
        int penX = ToInt16(px);
        int penY = ToInt16(py);
        DrawTurtle(fb, penX, penY, "U2 L1 D4 R1 U2 NL4 NR3");
    }
}

namespace {

// Keeps the graph for NUVRA_GRAPH_DIR. A folder that cannot take it does not
// stop the screen: the first such failure of a run is given back to be
// shown, later ones pass unseen.
std::optional<int16_t> KeepGraph(const std::optional<ReportGraph>& report) {
    static bool reported = false;
    try {
        SaveGraphicsScreen(report ? &*report : nullptr);
    } catch (const Failure& failure) {
        if (reported) return std::nullopt;
        reported = true;
        return failure.code;
    }
    return std::nullopt;
}

}  // namespace

void ShowGraphNotice(const Text& message) {
    const std::vector<Cell> under = BottomRow();
    // over the row but its last column, the text's middle at the row's
    const int width = ScreenColumns() - 1;
    const int blanks = ToInt16(std::max(0.0, (ScreenColumns() - double(message.size())) / 2));
    ShowStrip(message.substr(0, size_t(width)), blanks + 1, width);
    PauseSeconds(3);
    FlushKeys();
    ClearStrip(under);
}

void DrawGraphOrSaySo(const std::function<void()>& draw) {
    try {
        draw();
    } catch (const Failure& failure) {
        if (failure.code != kOverflow && failure.code != kDivisionByZero && failure.code != kIllegalFunctionCall)
            throw;
        if (CurrentScreenMode() != 0) SetScreenMode(0);
        ShowGraphNotice("Το γράφημα δεν σχεδιάζεται σε αυτή την κλίμακα: "_t + ErrorText(failure.code));
    }
}

void AwaitGraphKey(const std::optional<ReportGraph>& report) {
    RisingTones();
    const std::optional<int16_t> failed = KeepGraph(report);
    ReadKey();
    SetScreenMode(0);
    if (failed) ShowGraphNotice("Το γράφημα δεν φυλάχτηκε: "_t + ErrorText(*failed));
}

std::string EquationText(const std::vector<double>& coefficients) {
    std::string out;
    for (size_t k = coefficients.size(); k-- > 0;) {
        const double c = coefficients[k];
        if (c == 0) continue;
        if (out.empty())
            out = c < 0 ? "−" : "";
        else
            out += std::string(c < 0 ? " −" : " +") + kNoBreak;
        out += Coefficient(std::fabs(c));
        if (k > 0) out += "·X" + Superscript(int(k));
    }
    return std::string("Y") + kNoBreak + "=" + kNoBreak + (out.empty() ? std::string("0") : out);
}

void NameAxes(FitDescription& fit, const std::vector<Text>& names) {
    if (names.size() != 2) return;
    if (!names[0].empty()) fit.xName = Utf8(names[0]);
    if (!names[1].empty()) fit.yName = Utf8(names[1]);
}

ReportGraph FitReportGraph(const Series& x, const Series& y, int16_t n, const FitDescription& fit,
                           const Curve& f) {
    ReportGraph g;
    g.title = fit.name;
    g.subtitle = EquationText(fit.coefficients) + "        " + R2Text(fit.r2);
    g.xName = fit.xName;
    g.yName = fit.yName;
    for (int i = 1; i <= n; ++i) g.points.emplace_back(x[size_t(i)], y[size_t(i)]);
    if (n < 1) return g;
    const GraphRanges ranges = FindGraphRanges(x, y, n);
    const double from = x[size_t(ranges.imin)], to = x[size_t(ranges.imax)];
    const int steps = fit.coefficients.size() <= 2 ? 1 : kReportCurveSteps;
    for (int i = 0; i <= steps; ++i) {
        const double v = from + (to - from) * i / steps;
        g.curve.emplace_back(v, f(v).value());
    }
    return g;
}

void DrawFitGraph(const Series& x, const Series& y, int16_t n, const GraphRanges& ranges, const Curve& f,
                  const std::optional<FitDescription>& fit) {
    const GraphFrame frame = RoundGraphRanges(x, ranges, f);
    DrawGraphFrame(frame);
    DrawPointMarkers(frame, x, y, n);
    Framebuffer& fb = ScreenPixels();
    const Double x1 = x[ranges.imin];
    const Double x2 = x[ranges.imax];
    const Double px1 = PlotX(frame, x1);
    const Double py1 = PlotY(frame, f(x1), kTop + 1);
    const Double px2 = PlotX(frame, x2);
    const Double py2 = PlotY(frame, f(x2), kTop + 1);
    SetPixel(fb, px1, py1);
    DrawLine(fb, px1, py1, px2, py2);
    AwaitGraphKey(fit ? std::optional(FitReportGraph(x, y, n, *fit, f)) : std::nullopt);
}
