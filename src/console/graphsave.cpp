// Saving graphics screens as PNG files for NUVRA_GRAPH_DIR.
#include "console/graphsave.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "console/graphics.h"
#include "console/reportgraph.h"

namespace {

// The first "graph-NNN.png" in the folder that does not exist yet, so that the
// graphs of one run and of earlier runs are all kept.
std::string NextGraphPath(const std::filesystem::path& folder) {
    for (unsigned n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "graph-%03u.png", n);
        std::filesystem::path path = folder / name;
        std::error_code error;
        if (!std::filesystem::exists(path, error) && !error) return path.string();
        if (error) Fail(ErrnoToError(error.value()));
    }
}

}  // namespace

std::string SaveGraphicsScreen(const ReportGraph* report) {
    const char* folder = std::getenv("NUVRA_GRAPH_DIR");
    if (!folder || !*folder || CurrentScreenMode() == 0) return std::string();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) Fail(kPathNotFound);
    const std::string path = NextGraphPath(folder);
    SavePng(ComposeGraphics(TheScreen()), path);
    if (report) SaveReportGraph(*report, path.substr(0, path.size() - 4));  // without ".png"
    return path;
}
