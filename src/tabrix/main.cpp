// Entry point of the spreadsheet: reads the command line and runs TABRIX over the console.
#include <cstdio>

#include "devices/startup.h"
#include "tabrix/tabrix.h"

namespace {

// Hands the program's name, version, usage line and help printer to RunCommandLine together with
// RunTabrix, and returns its result as the exit status. The version and usage texts are shared
// with PrintHelp, so a change here shows in both places.
constexpr const char* kVersion = "TABRIX 1.0, the spreadsheet of NUVRA 1.0";
constexpr const char* kUsage = "usage: tabrix [/B] [--help] [--version]";

void PrintHelp() {
    // The long text goes in as an argument, not as part of the format, so a percent sign added to
    // it would print as it stands. Its adjacent literals join into one string, so each line needs
    // its own newline.
    std::printf("%s\n%s\n%s", kVersion, kUsage,
                "A spreadsheet of 256 columns (A to IV) and 9999 rows in a Greek text console.\n"
                "  /B         silence the tones\n"
                "  --help     show this text\n"
                "  --version  show the version\n"
                "In the sheet: '/' opens the menu, '+' starts a number, ''' a label, '=' a\n"
                "formula, a letter a formula or else a label, F2 edits the cell, Ctrl-Z and\n"
                "Ctrl-Y undo and redo, 'H' shows the help. Sheet files hold a cell a line\n"
                "(\"A1 12.5\"); /L of a .csv file imports it, /X writes a column or a pair\n"
                "of columns as a NUVRA data file.\n"
                "Settings come from the environment as for NUVRA: NUVRA_DISPLAY, and\n"
                "NUVRA_KEYS/NUVRA_DUMP/NUVRA_DATE for headless runs (see the README).\n"
                "Exit status: 0 when left through the menu, 130 after Ctrl-C, 2 for a bad\n"
                "command line or key script, 3 when a key script has run out.\n");
}

}  // namespace

int main(int argc, char** argv) {
    return RunCommandLine(argc, argv, {"tabrix", kVersion, kUsage, PrintHelp}, RunTabrix);
}
