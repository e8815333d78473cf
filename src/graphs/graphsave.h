// Keeping the graphics screens: with NUVRA_GRAPH_DIR set, a graph screen is
// also written there as a PNG file while the program waits for its key, with
// the report graph of the same figure beside it when there is one.
#pragma once
#include <string>

struct ReportGraph;

// The folder for kept files that an environment variable's value names (the
// value of getenv), or the empty text when the variable is unset or empty; a
// name that is no folder fails with error 76.
std::string KeepingFolder(const char* value);
// The first "stem-NNN.extension" (NNN from 001) in the folder that does not
// exist yet, so that the files of one run and of earlier runs are all kept.
std::string NextNumberedPath(const std::string& folder, const char* stem, const char* extension);

// Saves the current graphics screen (pixels with the text grid drawn over
// them) as the next free "graph-NNN.png" in the folder NUVRA_GRAPH_DIR names
// and returns the file's path. Does nothing (and returns the empty text) when
// the variable is unset or empty, or in text mode. With `report`, the report
// graph goes to "graph-NNN.svg", "graph-NNN.pdf" and "graph-NNN-report.png"
// of the same number. A file that cannot be written fails with its error number.
std::string SaveGraphicsScreen(const ReportGraph* report = nullptr);
