// Keeping the graphics screens: with NUVRA_GRAPH_DIR set, a graph screen is
// also written there as a PNG file while the program waits for its key.
#pragma once
#include <string>

// Saves the current graphics screen (pixels with the text grid drawn over
// them) as the next free "graph-NNN.png" in the folder NUVRA_GRAPH_DIR names
// and returns the file's path. Does nothing (and returns the empty text) when
// the variable is unset or empty, or in text mode. A file that cannot be
// written fails with its error number.
std::string SaveGraphicsScreen();
