// The graph of a fit on the graphics screen of GraphicsMode(): two axes with six
// ticks and numbers each, the caption "Y / X", the title, a cross at every
// point and the fitted curve; then the key and back to the text screen.
// The steps are separate functions so that a graph with a curve of its own is
// drawn in the same frame: FindGraphRanges, RoundGraphRanges, DrawGraphFrame,
// DrawPointMarkers, the curve, AwaitGraphKey. DrawFitGraph runs them all with
// the straight segment of a least-squares line. All graph arithmetic is double
// precision; pixel coordinates are rounded when they are drawn.
// With NUVRA_GRAPH_DIR the graph is also kept: the screen as a PNG and, for
// print, a report graph of the same points and fit (console/reportgraph.h).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/checked.h"
#include "console/cp737.h"
#include "graphs/reportgraph.h"
#include "kit/series.h"

// The fitted curve: its value at x.
using Curve = std::function<Double(Double)>;

// The ranges of the points and the positions of the first smallest and the
// first largest X, as one pass over the points finds them.
struct GraphRanges {
    Double xmin = 1E+32;
    Double xmax = -1E+32;
    Double ymin = 1E+32;
    Double ymax = -1E+32;
    int16_t imin = 1;
    int16_t imax = 1;
};

// The pass over positions 1..n in order, starting from ±1E+32; the comparisons
// are strict, so on ties the first position wins.
GraphRanges FindGraphRanges(const Series& x, const Series& y, int16_t n);

// The plot of a graphics mode: width W and height H in pixels, and the mode
// whose text places (the rows and columns of the numbers and the caption) it
// takes: 2, 3 or 11.
struct PlotSize {
    int width;
    int height;
    int layoutMode;
};

// Modes 2, 3 and 11 have their own plots. Another mode takes the plot and the
// text places of the one among them with the same text grid and the nearest
// resolution, the plot's right and bottom edges (80 + W, 3 + H) scaled by the
// ratio of the resolutions: mode 8 that of mode 2 (530 x 176), modes 9 and 10
// that of mode 3 (551 x 315), mode 4 that of mode 3 (551 x 360). A mode with
// no such neighbour (the 40-column modes 1 and 7, which start-up never leaves
// in GraphicsMode()) fails with error 5.
PlotSize PlotSizeOf(int mode);

// A graph's frame: the ranges after rounding and the plot of GraphicsMode().
struct GraphFrame {
    Double xmin;
    Double xmax;
    Double ymin;
    Double ymax;
    PlotSize plot;
};

// Rounds the X range outward to whole units, widens the Y range by the curve
// at X(imin) and X(imax) (the data values, not the rounded bounds), rounds
// the Y range, and takes the plot of GraphicsMode(). The unit is 1, or for a
// range narrower than 1 the power of ten of its width (0.001 for data from
// 0.001 to 0.009), so that small data fill the frame.
GraphFrame RoundGraphRanges(const Series& x, const GraphRanges& ranges, const Curve& f);

// Which rule places the X numbers in the layout of mode 2: its own, or that of
// mode 11 (the columns of 8-pixel cells), as the polynomial graph has it.
enum class XNumberColumns { ByMode, CellRule };

// Switches to GraphicsMode() (cleared) and draws the axes, the ticks, the numbers
// through "##.#^^^^" (with more digits, within its 8 characters, where two
// numbers of an axis would read alike there), the caption "Y / X" and the
// title "** Nuvra-Graph **".
void DrawGraphFrame(const GraphFrame& frame, XNumberColumns columns = XNumberColumns::ByMode);

// A cross at each point 1..n: a bar two pixels wide from two above to two
// below the point and a line on its row from four left to three right.
void DrawPointMarkers(const GraphFrame& frame, const Series& x, const Series& y, int16_t n);

// What the report graph says of a fit: its name (UTF-8), the polynomial
// c[0] + c[1]·X + … + c[m]·X^m (a line has two coefficients), its R², NaN
// where it is not defined, and the names of the axes (UTF-8).
struct FitDescription {
    std::string name;
    std::vector<double> coefficients;
    double r2;
    std::string xName = "X";
    std::string yName = "Y";
};

// Names the axes of `fit` by the header words of X and Y (code page 737, as
// a table's header gave them), where there are two and each is not empty.
void NameAxes(FitDescription& fit, const std::vector<Text>& names);

// The fitted equation as the report's title shows it, highest power first,
// terms with a zero coefficient left out: "Y = 1.5·X² − 0.25·X + 3", where a
// no-break space follows "Y", "=" and each sign, so that a wrapped title
// breaks only before a sign. Up to six significant digits; magnitudes below
// 1e-4 or from 1e6 as "2.5×10⁻⁷"; a NaN coefficient, one beyond the doubles,
// as "(εκτός ορίων)".
std::string EquationText(const std::vector<double>& coefficients);

// The report graph of the points 1..n and the fitted curve f (the
// polynomial of the fit's coefficients, as its screen evaluates it) from the
// smallest to the largest X (a line as its two ends, a curve in 400 steps),
// with the axes X and Y, the fit's name as title and the equation and R²
// below it. Computed in double precision from the series' values.
ReportGraph FitReportGraph(const Series& x, const Series& y, int16_t n, const FitDescription& fit,
                           const Curve& f);

// The rising tones; the screen saved for NUVRA_GRAPH_DIR, with the report
// graph when there is one; one key, discarded; back to text mode 0. A graph
// that cannot be saved (the folder missing or write-protected) is reported
// on the strip of the text screen, once a run, and the screen goes on.
void AwaitGraphKey(const std::optional<ReportGraph>& report = std::nullopt);

// A notice of a graph on the strip (one that could not be kept or drawn),
// for three seconds or until a key, which is used up; then the row is put
// back as it was.
void ShowGraphNotice(const Text& message);

// Runs `draw`, which draws a graph of the data. A graph that cannot be drawn
// at the data's scale (values near 5E-324, whose range has no unit to round
// to, or a frame beyond the doubles) says so on the strip of the text screen
// instead, and the screen goes on.
void DrawGraphOrSaySo(const std::function<void()>& draw);

// The whole graph, the curve being the segment between its values at X(imin)
// and X(imax), drawn one pixel lower than the points; `fit` gives the report
// graph kept with it.
void DrawFitGraph(const Series& x, const Series& y, int16_t n, const GraphRanges& ranges, const Curve& f,
                  const std::optional<FitDescription>& fit = std::nullopt);
