// Keeping the graphics screens: with NUVRA_GRAPH_DIR set, a graph screen is
// also written there as a PNG file while the program waits for its key, with
// the report graph of the same figure beside it when there is one.
#pragma once
#include <string>

struct ReportGraph;

// Saves the current graphics screen (pixels with the text grid drawn over
// them) as "graph-NNN.png" in the folder NUVRA_GRAPH_DIR names, under the
// first number whose four names are all free, and returns the file's path.
// Does nothing (and returns the empty text) when the variable is unset or
// empty, or in text mode. With `report`, the report graph goes to
// "graph-NNN.svg", "graph-NNN.pdf" and "graph-NNN-report.png" of the same
// number. A file that cannot be written fails with its error number, and
// none of the number's files stays.
std::string SaveGraphicsScreen(const ReportGraph* report = nullptr);
