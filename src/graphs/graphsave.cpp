// Saving graphics screens as PNG files for NUVRA_GRAPH_DIR, with their report
// graphs under the same number.
#include "graphs/graphsave.h"

#include <cstdlib>

#include "console/state.h"
#include "files/keptfiles.h"
#include "graphs/graphics.h"
#include "graphs/reportgraph.h"

// Picks one free number for a whole set of files, then renders and writes them one at a time, and
// keeps the set only after the last write.
std::string SaveGraphicsScreen(const ReportGraph* report) {
    if (CurrentScreenMode() == 0) return std::string();
    const std::string folder = KeepingFolder(std::getenv("NUVRA_GRAPH_DIR"));
    if (folder.empty()) return std::string();
    const std::vector<std::string> screen{".png"}, reports{".svg", ".pdf", "-report.png"};
    std::vector<std::string> made = screen;
    if (report) made.insert(made.end(), reports.begin(), reports.end());
    // Without a report its three suffixes are still passed, as names that must be free but are not
    // written.
    NumberedFiles files(folder, "graph", made, report ? std::vector<std::string>{} : reports);
    files.Write(0, EncodePng(ComposeGraphics(TheScreen())));
    if (report) {
        // Indexes follow the order of `made`: 0 is ".png", 1 ".svg", 2 ".pdf", 3 "-report.png".
        files.Write(1, RenderReportGraph(*report, ReportFormat::Svg));
        files.Write(2, RenderReportGraph(*report, ReportFormat::Pdf));
        files.Write(3, RenderReportGraph(*report, ReportFormat::Png));
    }
    // Must stay last: a failure while rendering or writing skips it, so no partial set remains.
    files.Keep();
    return files.Path(0);
}
