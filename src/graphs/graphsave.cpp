// Saving graphics screens as PNG files for NUVRA_GRAPH_DIR, and the numbered
// names of the files kept in such folders.
#include "graphs/graphsave.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "console/state.h"
#include "graphs/graphics.h"
#include "graphs/reportgraph.h"

std::string KeepingFolder(const char* folder) {
    if (!folder || !*folder) return std::string();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) Fail(kPathNotFound);
    return folder;
}

std::string NextNumberedPath(const std::string& folder, const char* stem, const char* extension) {
    for (unsigned n = 1;; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%03u.%s", stem, n, extension);
        std::filesystem::path path = std::filesystem::path(folder) / name;
        std::error_code error;
        if (!std::filesystem::exists(path, error) && !error) return path.string();
        if (error) Fail(ErrnoToError(error.value()));
    }
}

std::string SaveGraphicsScreen(const ReportGraph* report) {
    if (CurrentScreenMode() == 0) return std::string();
    const std::string folder = KeepingFolder(std::getenv("NUVRA_GRAPH_DIR"));
    if (folder.empty()) return std::string();
    const std::string path = NextNumberedPath(folder, "graph", "png");
    SavePng(ComposeGraphics(TheScreen()), path);
    if (report) SaveReportGraph(*report, path.substr(0, path.size() - 4));  // without ".png"
    return path;
}
