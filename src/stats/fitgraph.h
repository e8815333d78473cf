// The graph of a fit on the graphics screen of ScreenMode: two axes with six
// ticks and numbers each, the caption "Y / X", the title, a cross at every
// point and the fitted curve; then the key and back to the text screen.
// The steps are separate functions so that a graph with a curve of its own is
// drawn in the same frame: FindGraphRanges, RoundGraphRanges, DrawGraphFrame,
// DrawPointMarkers, the curve, AwaitGraphKey. DrawFitGraph runs them all with
// the straight segment of a least-squares line. The graph computes in the reals
// of its curve: the two-variable graph in double, so that points far from 0
// and close together (X about 1E9, a few units apart) keep their places; the
// polynomial graph in single. Pixel coordinates are rounded when they are drawn.
#pragma once
#include <cstdint>
#include <functional>

#include "console/checked.h"
#include "shell/methods.h"

// The fitted curve: its value at x.
template <typename Real>
using CurveOf = std::function<Real(Real)>;
using Curve = CurveOf<Single>;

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
// in ScreenMode) fails with error 5.
PlotSize PlotSizeOf(int mode);

// A graph's frame: the ranges after rounding and the plot of ScreenMode.
template <typename Real>
struct GraphFrameOf {
    Real xmin;
    Real xmax;
    Real ymin;
    Real ymax;
    PlotSize plot;
};
using GraphFrame = GraphFrameOf<Single>;

// Rounds the X range outward to integers, widens the Y range by the curve at
// X(imin) and X(imax) (the data values, not the rounded bounds), rounds the Y
// range, and takes the plot of ScreenMode; in the reals of the curve.
GraphFrame RoundGraphRanges(const Series& x, const GraphRanges& ranges, const Curve& f);
GraphFrameOf<Double> RoundGraphRanges(const Series& x, const GraphRanges& ranges, const CurveOf<Double>& f);

// Which rule places the X numbers in the layout of mode 2: its own, or that of
// mode 11 (the columns of 8-pixel cells), as the polynomial graph has it.
enum class XNumberColumns { ByMode, CellRule };

// Switches to ScreenMode (cleared) and draws the axes, the ticks, the numbers
// through "##.#^^^^", the caption "Y / X" and the title "** Nuvra-Graph **".
template <typename Real>
void DrawGraphFrame(const GraphFrameOf<Real>& frame, XNumberColumns columns = XNumberColumns::ByMode);

// A cross at each point 1..n: a bar two pixels wide from two above to two
// below the point and a line on its row from four left to three right.
template <typename Real>
void DrawPointMarkers(const GraphFrameOf<Real>& frame, const Series& x, const Series& y, int16_t n);

// The rising tones; the screen saved for NUVRA_GRAPH_DIR; one key, discarded;
// back to text mode 0.
void AwaitGraphKey();

// The whole graph, the curve being the segment between its values at X(imin)
// and X(imax), drawn one pixel lower than the points.
void DrawFitGraph(const Series& x, const Series& y, int16_t n, const GraphRanges& ranges, const CurveOf<Double>& f);
