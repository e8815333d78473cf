// Entry point: reads the command line and runs NUVRA over the console.
#include <iostream>
#include <string>
#include <vector>

#include "console/startup.h"
#include "shell/nuvra.h"

namespace {

constexpr const char* kVersion = "NUVRA " NUVRA_VERSION " (revision 09/12/93)";
constexpr const char* kUsage = "usage: nuvra [/B] [--help] [--version]";

void PrintHelp() {
    std::cout << kVersion << "\n"
              << kUsage << "\n"
                 "  /B         silence the tone signals (any case, anywhere on the line)\n"
                 "  --help     show this text\n"
                 "  --version  show the version\n"
                 "Settings come from the environment: NUVRA_DISPLAY, NUVRA_PRINTER,\n"
                 "NUVRA_GRAPH_DIR, NUVRA_AUDIO, and NUVRA_KEYS/NUVRA_DUMP/NUVRA_DATE for\n"
                 "headless runs (see nuvra(1)).\n";
}

}  // namespace

// The first option decides: --help and --version print their text, any other
// word that starts with '-' is refused. Every other word is left to the
// program, which looks only for "/B".
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help") {
            PrintHelp();
            return 0;
        }
        if (a == "--version") {
            std::cout << kVersion << "\n";
            return 0;
        }
        if (a.starts_with('-')) {
            std::cerr << "nuvra: unknown option '" << a << "'; " << kUsage << "\n";
            return 2;
        }
    }
    return RunOnConsole(args, RunNuvra);
}
