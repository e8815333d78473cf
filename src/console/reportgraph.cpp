// Report graphs through cairo: one drawing on a page of 800 x 600 units,
// written as SVG, PDF or (at twice the scale) PNG.
#include "console/reportgraph.h"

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
#include "console/graphics.h"

namespace {

// The plot's rectangle on the page, leaving room for the title above, the
// tick numbers and axis names left and below.
constexpr double kPlotLeft = 100;
constexpr double kPlotRight = 770;
constexpr double kPlotTop = 90;
constexpr double kPlotBottom = 520;
constexpr int kTickTarget = 6;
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

// Page coordinates of data values.
struct Mapping {
    Range x, y;
    double X(double v) const { return kPlotLeft + x.Fraction(v) * (kPlotRight - kPlotLeft); }
    double Y(double v) const { return kPlotBottom - y.Fraction(v) * (kPlotBottom - kPlotTop); }
};

Mapping MappingOf(const ReportGraph& g) {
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
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Text placed by a point of its box: `alignX` 0 puts its left edge at x, 0.5
// its middle, 1 its right edge; `alignY` the same from top to bottom.
void PlaceText(cairo_t* cr, const std::string& text, double x, double y, double alignX, double alignY) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, x - e.x_bearing - e.width * alignX, y - e.y_bearing - e.height * alignY);
    cairo_show_text(cr, text.c_str());
}

void SetGrey(cairo_t* cr, double level) { cairo_set_source_rgb(cr, level, level, level); }

void Line(cairo_t* cr, double x1, double y1, double x2, double y2) {
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

// Grid lines, tick marks and numbers of both axes, then the frame.
void DrawAxes(cairo_t* cr, const Mapping& m) {
    SetFont(cr, 13, false);
    cairo_set_line_width(cr, 1);
    const std::vector<double> xs = NiceTicks(m.x.lo, m.x.hi, kTickTarget);
    const std::vector<double> ys = NiceTicks(m.y.lo, m.y.hi, kTickTarget);
    const double xStep = xs.size() > 1 ? xs[1] - xs[0] : 1;
    const double yStep = ys.size() > 1 ? ys[1] - ys[0] : 1;
    for (double v : xs) {
        const double px = m.X(v);
        SetGrey(cr, 0.88);
        Line(cr, px, kPlotTop, px, kPlotBottom);
        SetGrey(cr, 0);
        Line(cr, px, kPlotBottom, px, kPlotBottom + 6);
        PlaceText(cr, PlainNumber(v, xStep), px, kPlotBottom + 10, 0.5, 0);
    }
    for (double v : ys) {
        const double py = m.Y(v);
        SetGrey(cr, 0.88);
        Line(cr, kPlotLeft, py, kPlotRight, py);
        SetGrey(cr, 0);
        Line(cr, kPlotLeft - 6, py, kPlotLeft, py);
        PlaceText(cr, PlainNumber(v, yStep), kPlotLeft - 10, py, 1, 0.5);
    }
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, kPlotLeft, kPlotTop, kPlotRight - kPlotLeft, kPlotBottom - kPlotTop);
    cairo_stroke(cr);
}

void DrawAxisNames(cairo_t* cr, const ReportGraph& g) {
    SetFont(cr, 15, true);
    SetGrey(cr, 0);
    PlaceText(cr, g.xName, (kPlotLeft + kPlotRight) / 2, kPlotBottom + 40, 0.5, 0);
    cairo_save(cr);
    cairo_translate(cr, 22, (kPlotTop + kPlotBottom) / 2);
    cairo_rotate(cr, -M_PI / 2);
    PlaceText(cr, g.yName, 0, 0, 0.5, 0);
    cairo_restore(cr);
}

void DrawTitle(cairo_t* cr, const ReportGraph& g) {
    SetGrey(cr, 0);
    SetFont(cr, 20, true);
    PlaceText(cr, g.title, kReportWidth / 2.0, 18, 0.5, 0);
    SetFont(cr, 15, false);
    PlaceText(cr, g.subtitle, kReportWidth / 2.0, 52, 0.5, 0);
}

// The curve inside the plot only; a non-finite value breaks it.
void DrawCurve(cairo_t* cr, const Mapping& m, const ReportGraph& g) {
    cairo_save(cr);
    cairo_rectangle(cr, kPlotLeft, kPlotTop, kPlotRight - kPlotLeft, kPlotBottom - kPlotTop);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.80, 0.10, 0.10);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    bool drawing = false;
    for (const auto& [x, y] : g.curve) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            drawing = false;
            continue;
        }
        // Far outside the page cairo's fixed-point coordinates would wrap.
        const double px = std::clamp(m.X(x), -1e5, 1e5), py = std::clamp(m.Y(y), -1e5, 1e5);
        if (drawing)
            cairo_line_to(cr, px, py);
        else
            cairo_move_to(cr, px, py);
        drawing = true;
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawPoints(cairo_t* cr, const Mapping& m, const ReportGraph& g) {
    cairo_set_source_rgb(cr, 0.10, 0.25, 0.65);
    for (const auto& [x, y] : g.points) {
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        cairo_new_sub_path(cr);
        cairo_arc(cr, m.X(x), m.Y(y), 4, 0, 2 * M_PI);
    }
    cairo_fill(cr);
}

void DrawGraph(cairo_t* cr, const ReportGraph& g) {
    SetGrey(cr, 1);
    cairo_paint(cr);
    const Mapping m = MappingOf(g);
    DrawAxes(cr, m);
    DrawCurve(cr, m, g);
    DrawPoints(cr, m, g);
    DrawAxisNames(cr, g);
    DrawTitle(cr, g);
}

// cairo and fontconfig keep the fonts they have found until the program
// ends; they are released then, so that a leak checker sees only what the
// program itself still holds.
void ReleaseFontsAtExit() {
    static const bool registered = [] {
        std::atexit([] {
            cairo_debug_reset_static_data();
            FcFini();
        });
        return true;
    }();
    (void)registered;
}

cairo_surface_t* SurfaceFor(ReportFormat format, std::string* out) {
    switch (format) {
        case ReportFormat::Svg:
            return cairo_svg_surface_create_for_stream(AppendBytes, out, kReportWidth, kReportHeight);
        case ReportFormat::Pdf:
            return cairo_pdf_surface_create_for_stream(AppendBytes, out, kReportWidth, kReportHeight);
        case ReportFormat::Png: break;
    }
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, kReportWidth * kPngScale, kReportHeight * kPngScale);
}

}  // namespace

std::vector<double> NiceTicks(double lo, double hi, int target) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || target < 1) return {};
    const double raw = (hi - lo) / target;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    const double step = (norm < 1.5 ? 1 : norm < 3.5 ? 2 : norm < 7.5 ? 5 : 10) * magnitude;
    std::vector<double> ticks;
    for (double k = std::ceil(lo / step); k * step <= hi; ++k) {
        const double v = k * step;
        ticks.push_back(v == 0 ? 0.0 : v);  // no negative zero
    }
    return ticks;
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
    cairo_t* cr = cairo_create(surface);
    if (format == ReportFormat::Png) cairo_scale(cr, kPngScale, kPngScale);
    DrawGraph(cr, graph);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (format == ReportFormat::Png && status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_write_to_png_stream(surface, AppendBytes, &out);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) Fail(kOutOfMemory);
    return out;
}

void SaveReportGraph(const ReportGraph& graph, const std::string& stem) {
    WriteFileBytes(stem + ".svg", RenderReportGraph(graph, ReportFormat::Svg));
    WriteFileBytes(stem + ".pdf", RenderReportGraph(graph, ReportFormat::Pdf));
    WriteFileBytes(stem + "-report.png", RenderReportGraph(graph, ReportFormat::Png));
}
