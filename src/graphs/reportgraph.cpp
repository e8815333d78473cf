// Report graphs through cairo: one drawing on a page of 800 x 600 units,
// written as SVG, PDF or (at twice the scale) PNG.
#include "graphs/reportgraph.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "console/failure.h"
#include "console/library.h"
#include "graphs/graphics.h"

namespace {

// cairo and fontconfig are opened when the first graph is drawn.
#define CAIRO_FUNCTIONS(F) \
    F(cairo_arc) \
    F(cairo_clip) \
    F(cairo_create) \
    F(cairo_debug_reset_static_data) \
    F(cairo_destroy) \
    F(cairo_fill) \
    F(cairo_image_surface_create) \
    F(cairo_line_to) \
    F(cairo_move_to) \
    F(cairo_new_sub_path) \
    F(cairo_paint) \
    F(cairo_pdf_surface_create_for_stream) \
    F(cairo_rectangle) \
    F(cairo_restore) \
    F(cairo_rotate) \
    F(cairo_save) \
    F(cairo_scale) \
    F(cairo_select_font_face) \
    F(cairo_set_font_size) \
    F(cairo_set_line_join) \
    F(cairo_set_line_width) \
    F(cairo_set_source_rgb) \
    F(cairo_show_text) \
    F(cairo_status) \
    F(cairo_stroke) \
    F(cairo_surface_destroy) \
    F(cairo_surface_finish) \
    F(cairo_surface_status) \
    F(cairo_surface_write_to_png_stream) \
    F(cairo_svg_surface_create_for_stream) \
    F(cairo_text_extents) \
    F(cairo_translate)
LAZY_FUNCTIONS(CairoFunctions, FindCairo, "libcairo.so.2", CAIRO_FUNCTIONS)
#define FONTCONFIG_FUNCTIONS(F) F(FcFini)
LAZY_FUNCTIONS(FontconfigFunctions, FindFontconfig, "libfontconfig.so.1", FONTCONFIG_FUNCTIONS)

// Without cairo no graph file can be made: the device is unavailable.
const CairoFunctions& Cairo() {
    const CairoFunctions* functions = FindCairo();
    if (!functions) Fail(kDeviceUnavailable);
    return *functions;
}

// The plot's rectangle on the page, leaving room for the title above, the
// tick numbers and axis names left and below. Its top moves down by a line
// step for each line of the subtitle past the first, its left edge right
// where the widest Y number needs more room.
constexpr double kPlotLeft = 100;
constexpr double kPlotRight = 770;
constexpr double kPlotTop = 90;
constexpr double kPlotBottom = 520;
constexpr double kSubtitleTop = 52;
constexpr double kSubtitleLineStep = 20;
constexpr double kSubtitleSize = 15;
constexpr double kSubtitleWidth = kReportWidth - 40;
constexpr int kTickTarget = 6;
constexpr double kTickSize = 13;
constexpr double kTickGap = 10;      // between the frame and a tick's number
constexpr double kYNameRoom = 40;    // left of the Y numbers, for the axis name
constexpr double kNumberSpace = 12;  // at least between two X numbers
constexpr double kPageMargin = 4;
constexpr int kPngScale = 2;
constexpr const char* kFontFamily = "DejaVu Sans";

struct Range {
    double lo = INFINITY;
    double hi = -INFINITY;

    void Take(double v) {
        if (!std::isfinite(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool Empty() const { return !(lo <= hi); }
    // Half the width: finite for any finite bounds, where the width may not be.
    double HalfSpan() const { return hi / 2 - lo / 2; }
    // Where v lies in the range, 0 at lo and 1 at hi.
    double Fraction(double v) const { return (v / 2 - lo / 2) / HalfSpan(); }
};

// A range with a margin of 5 % each side, so that no point lies on the frame;
// a single value gets a width of its own, nothing the range 0 to 1.
Range Padded(Range r) {
    if (r.Empty()) return {0, 1};
    const double half = r.HalfSpan();
    const double pad = half > 0 ? half * 0.1 : (r.lo != 0 ? std::fabs(r.lo) * 0.1 : 1);
    constexpr double kMax = std::numeric_limits<double>::max();
    return {std::max(r.lo - pad, -kMax), std::min(r.hi + pad, kMax)};
}

// Page coordinates of data values, in the plot from (left, top) to
// (kPlotRight, kPlotBottom).
struct Mapping {
    Range x, y;
    double left = kPlotLeft;
    double top = kPlotTop;
    double X(double v) const { return left + x.Fraction(v) * (kPlotRight - left); }
    double Y(double v) const { return kPlotBottom - y.Fraction(v) * (kPlotBottom - top); }
};

// The padded ranges of the finite points and curve values, in the plot's first place.
Mapping RangesOf(const ReportGraph& g) {
    Range x, y;
    for (const auto& list : {&g.points, &g.curve})
        for (const auto& [px, py] : *list) {
            if (!std::isfinite(px) || !std::isfinite(py)) continue;
            x.Take(px);
            y.Take(py);
        }
    return {Padded(x), Padded(y)};
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void SetFont(cairo_t* cr, double size, bool bold) {
    Cairo().cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    Cairo().cairo_set_font_size(cr, size);
}

// Text placed by a point of its box: `alignX` 0 puts its left edge at x, 0.5
// its middle, 1 its right edge; `alignY` the same from top to bottom.
void PlaceText(cairo_t* cr, const std::string& text, double x, double y, double alignX, double alignY) {
    cairo_text_extents_t e;
    Cairo().cairo_text_extents(cr, text.c_str(), &e);
    Cairo().cairo_move_to(cr, x - e.x_bearing - e.width * alignX, y - e.y_bearing - e.height * alignY);
    Cairo().cairo_show_text(cr, text.c_str());
}

double InkWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    Cairo().cairo_text_extents(cr, text.c_str(), &e);
    return e.width;
}

void SetGrey(cairo_t* cr, double level) { Cairo().cairo_set_source_rgb(cr, level, level, level); }

// The ticks of an axis and the step their numbers are written to.
struct Ticks {
    std::vector<double> values;
    double step = 1;
    std::string Number(size_t i) const { return PlainNumber(values[i], step); }
};

Ticks TicksOf(const Range& r, int target) {
    Ticks t{NiceTicks(r.lo, r.hi, target)};
    if (t.values.size() > 1) t.step = t.values[1] - t.values[0];
    return t;
}

// The middle of an X number of that width under the tick at px, moved in
// from the page's edges where it would reach past them.
double XNumberMiddle(double px, double width) {
    return std::max(kPageMargin + width / 2, std::min(px, kReportWidth - kPageMargin - width / 2));
}

// Whether the X numbers (in the tick font) stand apart from each other.
bool XNumbersApart(cairo_t* cr, const Mapping& m, const Ticks& t) {
    double lastRight = -INFINITY;
    for (size_t i = 0; i < t.values.size(); ++i) {
        const double width = InkWidth(cr, t.Number(i));
        const double middle = XNumberMiddle(m.X(t.values[i]), width);
        if (middle - width / 2 < lastRight + kNumberSpace) return false;
        lastRight = middle + width / 2;
    }
    return true;
}

// The most X ticks, about the target or fewer, whose numbers stand apart.
Ticks XTicksThatFit(cairo_t* cr, const Mapping& m) {
    for (int target = kTickTarget; target > 1; --target)
        if (Ticks t = TicksOf(m.x, target); XNumbersApart(cr, m, t)) return t;
    return TicksOf(m.x, 1);
}

// Where the parts stand on the page: the subtitle's lines, the plot and the ticks.
struct Layout {
    std::vector<std::string> subtitle;
    Mapping m;
    Ticks x, y;
};

void Line(cairo_t* cr, double x1, double y1, double x2, double y2) {
    Cairo().cairo_move_to(cr, x1, y1);
    Cairo().cairo_line_to(cr, x2, y2);
    Cairo().cairo_stroke(cr);
}

// Grid lines, tick marks and numbers of both axes, then the frame.
void DrawAxes(cairo_t* cr, const Layout& l) {
    const Mapping& m = l.m;
    SetFont(cr, kTickSize, false);
    Cairo().cairo_set_line_width(cr, 1);
    for (size_t i = 0; i < l.x.values.size(); ++i) {
        const double px = m.X(l.x.values[i]);
        SetGrey(cr, 0.88);
        Line(cr, px, m.top, px, kPlotBottom);
        SetGrey(cr, 0);
        Line(cr, px, kPlotBottom, px, kPlotBottom + 6);
        const std::string number = l.x.Number(i);
        PlaceText(cr, number, XNumberMiddle(px, InkWidth(cr, number)), kPlotBottom + kTickGap, 0.5, 0);
    }
    for (size_t i = 0; i < l.y.values.size(); ++i) {
        const double py = m.Y(l.y.values[i]);
        SetGrey(cr, 0.88);
        Line(cr, m.left, py, kPlotRight, py);
        SetGrey(cr, 0);
        Line(cr, m.left - 6, py, m.left, py);
        PlaceText(cr, l.y.Number(i), m.left - kTickGap, py, 1, 0.5);
    }
    Cairo().cairo_set_line_width(cr, 1.5);
    Cairo().cairo_rectangle(cr, m.left, m.top, kPlotRight - m.left, kPlotBottom - m.top);
    Cairo().cairo_stroke(cr);
}

void DrawAxisNames(cairo_t* cr, const Mapping& m, const ReportGraph& g) {
    SetFont(cr, 15, true);
    SetGrey(cr, 0);
    PlaceText(cr, g.xName, (m.left + kPlotRight) / 2, kPlotBottom + 40, 0.5, 0);
    Cairo().cairo_save(cr);
    Cairo().cairo_translate(cr, 22, (m.top + kPlotBottom) / 2);
    Cairo().cairo_rotate(cr, -M_PI / 2);
    PlaceText(cr, g.yName, 0, 0, 0.5, 0);
    Cairo().cairo_restore(cr);
}

// The subtitle's lines as they fit the page in its font.
std::vector<std::string> SubtitleLines(cairo_t* cr, const ReportGraph& g) {
    SetFont(cr, kSubtitleSize, false);
    return WrapWords(g.subtitle, kSubtitleWidth, [cr](const std::string& text) {
        cairo_text_extents_t e;
        Cairo().cairo_text_extents(cr, text.c_str(), &e);
        return e.x_advance;
    });
}

// The subtitle's lines, the plot moved down below them and right of the
// widest Y number, the Y ticks and as many X ticks as stand apart.
Layout LayOut(cairo_t* cr, const ReportGraph& g) {
    Layout l{SubtitleLines(cr, g), RangesOf(g), {}, {}};
    l.y = TicksOf(l.m.y, kTickTarget);
    if (l.subtitle.size() > 1) l.m.top += kSubtitleLineStep * double(l.subtitle.size() - 1);
    SetFont(cr, kTickSize, false);
    double widest = 0;
    for (size_t i = 0; i < l.y.values.size(); ++i) widest = std::max(widest, InkWidth(cr, l.y.Number(i)));
    l.m.left = std::max(kPlotLeft, kYNameRoom + widest + kTickGap);
    l.x = XTicksThatFit(cr, l.m);
    return l;
}

void DrawTitle(cairo_t* cr, const ReportGraph& g, const std::vector<std::string>& subtitle) {
    SetGrey(cr, 0);
    SetFont(cr, 20, true);
    PlaceText(cr, g.title, kReportWidth / 2.0, 18, 0.5, 0);
    SetFont(cr, kSubtitleSize, false);
    for (size_t i = 0; i < subtitle.size(); ++i)
        PlaceText(cr, subtitle[i], kReportWidth / 2.0, kSubtitleTop + kSubtitleLineStep * double(i), 0.5, 0);
}

// The curve inside the plot only; a non-finite value breaks it.
void DrawCurve(cairo_t* cr, const Mapping& m, const ReportGraph& g) {
    Cairo().cairo_save(cr);
    Cairo().cairo_rectangle(cr, m.left, m.top, kPlotRight - m.left, kPlotBottom - m.top);
    Cairo().cairo_clip(cr);
    Cairo().cairo_set_source_rgb(cr, 0.80, 0.10, 0.10);
    Cairo().cairo_set_line_width(cr, 2.2);
    Cairo().cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    bool drawing = false;
    for (const auto& [x, y] : g.curve) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            drawing = false;
            continue;
        }
        // Far outside the page cairo's fixed-point coordinates would wrap.
        const double px = std::clamp(m.X(x), -1e5, 1e5), py = std::clamp(m.Y(y), -1e5, 1e5);
        if (drawing)
            Cairo().cairo_line_to(cr, px, py);
        else
            Cairo().cairo_move_to(cr, px, py);
        drawing = true;
    }
    Cairo().cairo_stroke(cr);
    Cairo().cairo_restore(cr);
}

void DrawPoints(cairo_t* cr, const Mapping& m, const ReportGraph& g) {
    Cairo().cairo_set_source_rgb(cr, 0.10, 0.25, 0.65);
    for (const auto& [x, y] : g.points) {
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        Cairo().cairo_new_sub_path(cr);
        Cairo().cairo_arc(cr, m.X(x), m.Y(y), 4, 0, 2 * M_PI);
    }
    Cairo().cairo_fill(cr);
}

void DrawGraph(cairo_t* cr, const ReportGraph& g) {
    SetGrey(cr, 1);
    Cairo().cairo_paint(cr);
    const Layout l = LayOut(cr, g);
    DrawAxes(cr, l);
    DrawCurve(cr, l.m, g);
    DrawPoints(cr, l.m, g);
    DrawAxisNames(cr, l.m, g);
    DrawTitle(cr, g, l.subtitle);
}

// cairo and fontconfig keep the fonts they have found until the program
// ends; they are released then, so that a leak checker sees only what the
// program itself still holds.
void ReleaseFontsAtExit() {
    static const bool registered = [] {
        std::atexit([] {
            if (const CairoFunctions* cairo = FindCairo()) cairo->cairo_debug_reset_static_data();
            if (const FontconfigFunctions* fontconfig = FindFontconfig()) fontconfig->FcFini();
        });
        return true;
    }();
    (void)registered;
}

cairo_surface_t* SurfaceFor(ReportFormat format, std::string* out) {
    switch (format) {
        case ReportFormat::Svg:
            return Cairo().cairo_svg_surface_create_for_stream(AppendBytes, out, kReportWidth, kReportHeight);
        case ReportFormat::Pdf:
            return Cairo().cairo_pdf_surface_create_for_stream(AppendBytes, out, kReportWidth, kReportHeight);
        case ReportFormat::Png: break;
    }
    return Cairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, kReportWidth * kPngScale, kReportHeight * kPngScale);
}

}  // namespace

std::vector<double> NiceTicks(double lo, double hi, int target) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || target < 1) return {};
    const double raw = (hi - lo) / target;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    const double step = (norm < 1.5 ? 1 : norm < 3.5 ? 2 : norm < 7.5 ? 5 : 10) * magnitude;
    // At most 1.5 * target + 1 multiples lie in the range. Where the step is
    // below the rounding of the values, k + i is k again, or two multiples
    // are the same double: each tick is kept once and the count stays bounded.
    const double first = std::ceil(lo / step);
    std::vector<double> ticks;
    for (int i = 0; i <= 2 * target + 1; ++i) {
        const double v = (first + i) * step;
        if (v > hi) break;
        if (!ticks.empty() && v <= ticks.back()) continue;
        ticks.push_back(v == 0 ? 0.0 : v);  // no negative zero
    }
    return ticks;
}

std::vector<std::string> WrapWords(const std::string& text, double width,
                                   const std::function<double(const std::string&)>& measure) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = std::min(text.find_first_not_of(' ', at), text.size());
        if (start == text.size()) break;
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string gap = text.substr(at, start - at), word = text.substr(start, end - start);
        if (line.empty() || measure(line + gap + word) > width) {
            if (!line.empty()) lines.push_back(line);
            line = word;
        } else {
            line += gap + word;
        }
        at = end;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string PlainNumber(double value, double step) {
    const int decimals = std::clamp(int(-std::floor(std::log10(std::fabs(step)) + 1e-9)), 0, 15);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string text = buf;
    if (text[0] != '-') return text;
    if (text.find_first_not_of("-0.") == std::string::npos) return text.substr(1);  // a rounded -0
    return "\u2212" + text.substr(1);
}

std::string RenderReportGraph(const ReportGraph& graph, ReportFormat format) {
    ReleaseFontsAtExit();
    std::string out;
    cairo_surface_t* surface = SurfaceFor(format, &out);
    cairo_t* cr = Cairo().cairo_create(surface);
    if (format == ReportFormat::Png) Cairo().cairo_scale(cr, kPngScale, kPngScale);
    DrawGraph(cr, graph);
    cairo_status_t status = Cairo().cairo_status(cr);
    Cairo().cairo_destroy(cr);
    if (format == ReportFormat::Png && status == CAIRO_STATUS_SUCCESS)
        status = Cairo().cairo_surface_write_to_png_stream(surface, AppendBytes, &out);
    Cairo().cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = Cairo().cairo_surface_status(surface);
    Cairo().cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) Fail(kOutOfMemory);
    return out;
}
