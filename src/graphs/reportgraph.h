// Graphs drawn for print through cairo: the points and the fitted curve in
// their own units, plain tick numbers, the axis names and a title, as SVG,
// PDF and a large anti-aliased PNG. Text is UTF-8 in DejaVu Sans, which has
// the Greek letters.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ReportGraph {
    std::string title;     // first line, e.g. the kind of fit
    std::string subtitle;  // below it: the fitted equation and R², wrapped to the page's width
                           // at its spaces (a no-break space U+00A0 holds its neighbours together)
    std::string xName, yName;
    std::vector<std::pair<double, double>> points;
    std::vector<std::pair<double, double>> curve;  // a polyline; cut at the plot's edges
};

enum class ReportFormat { Svg, Pdf, Png };

// The page: 800 x 600 points for SVG and PDF; the PNG is drawn at twice that,
// 1600 x 1200 pixels.
constexpr int kReportWidth = 800;
constexpr int kReportHeight = 600;

// The graph as the bytes of a file of `format`. Non-finite values among the
// points and the curve are left out; with nothing finite the axes run 0 to 1.
std::string RenderReportGraph(const ReportGraph& graph, ReportFormat format);

// The ticks of an axis over [lo, hi]: the multiples of a step of 1, 2 or 5
// times a power of ten that lie in the range, about `target` of them.
std::vector<double> NiceTicks(double lo, double hi, int target);
// The words of `text` (split at its spaces) laid greedily into lines whose
// `measure` is at most `width`; a word wider than that stands on a line of
// its own. On a line the words keep the spaces that were between them.
std::vector<std::string> WrapWords(const std::string& text, double width,
                                   const std::function<double(const std::string&)>& measure);

// A tick number in plain decimals, as many as the step between ticks needs,
// with a true minus sign: 2.5 and step 0.5 give "2.5", -3 and step 1 give "−3".
std::string PlainNumber(double value, double step);
