// Entry point: reads the command line and runs NUVRA over the console.
#include <cstdio>

#include "devices/startup.h"
#include "shell/nuvra.h"

namespace {

// NUVRA_VERSION has to be a string literal, since the compiler joins it to the two pieces beside
// it.
constexpr const char* kVersion = "NUVRA " NUVRA_VERSION " (revision 09/12/93)";
constexpr const char* kUsage = "usage: nuvra [/B] [--help] [--version]";

void PrintHelp() {
    // The help text goes in as an argument, so a percent sign added to it prints as itself.
    std::printf("%s\n%s\n%s", kVersion, kUsage,
                "  /B         silence the tone signals (any case, anywhere on the line)\n"
                "  --help     show this text\n"
                "  --version  show the version\n"
                "Settings come from the environment: NUVRA_DISPLAY, NUVRA_PRINTER,\n"
                "NUVRA_GRAPH_DIR, NUVRA_TABLE_DIR, NUVRA_AUDIO, and\n"
                "NUVRA_KEYS/NUVRA_DUMP/NUVRA_DATE for headless runs (see nuvra(1)).\n");
}

}  // namespace

int main(int argc, char** argv) {
    // The value returned here is the exit status of the process.
    return RunCommandLine(argc, argv, {"nuvra", kVersion, kUsage, PrintHelp}, RunNuvra);
}
