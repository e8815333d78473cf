// Starting a program over the console.
#include "devices/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/device.h"
#include "devices/settings.h"
#include "files/channels.h"
#include "files/keptcopy.h"

// Words are checked left to right before anything runs, so the first that starts with '-' decides:
// "/B --help" prints the help, "-x --help" gives status 2. argc must be at least 1, since the copy
// starts at argv + 1.
int RunCommandLine(int argc, char** argv, const CommandLineTexts& texts, int (*program)()) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help") {
            texts.printHelp();
            return 0;
        }
        if (a == "--version") {
            std::printf("%s\n", texts.version);
            return 0;
        }
        if (a.starts_with('-')) {
            std::fprintf(stderr, "%s: unknown option '%s'; %s\n", texts.name, a.c_str(), texts.usage);
            return 2;
        }
    }
    return RunOnConsole(args, program);
}

int RunOnConsole(const std::vector<std::string>& args, int (*program)()) {
    if (const std::string error = SettingsError(); !error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
        return 2;
    }
    try {
        const char* keys = std::getenv("NUVRA_KEYS");
        // Only a null pointer picks the terminal: NUVRA_KEYS set but empty still gives the
        // headless device.
        InitConsole(keys ? MakeHeadlessDevice(keys) : MakeTerminalDevice(), args);
        NoteLeftCopies();  // copies of old text that a killed run left
        return program();
    } catch (const RunEnded& end) {
        // Also reached when the set-up above throws RunEnded before program has run; other
        // exceptions pass through.
        ShutdownConsole(false);
        return end.status;
    }
}
