// Entry point: reads the command line and runs NUVRA over the console.
#include <iostream>
#include <string>
#include <vector>

#include "console/startup.h"
#include "shell/nuvra.h"

namespace {

constexpr const char* kVersion = "NUVRA 1.0 (revision 09/12/93)";

void PrintUsage() {
    std::cout << kVersion << "\n"
              << "Usage: nuvra [/B]\n"
                 "  /B         silence the tone signals\n"
                 "  --help     show this text\n"
                 "  --version  show the version\n"
                 "Settings come from the environment: NUVRA_DISPLAY, NUVRA_PRINTER,\n"
                 "NUVRA_GRAPH_DIR, NUVRA_AUDIO, and NUVRA_KEYS/NUVRA_DUMP/NUVRA_DATE for\n"
                 "headless runs (see the README).\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help") {
            PrintUsage();
            return 0;
        }
        if (a == "--version") {
            std::cout << kVersion << "\n";
            return 0;
        }
    }
    return RunOnConsole(args, RunNuvra);
}
