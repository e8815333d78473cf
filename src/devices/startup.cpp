// Starting a program over the console.
#include "devices/startup.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "console/console.h"
#include "console/device.h"
#include "devices/settings.h"
#include "files/channels.h"
#include "files/keptcopy.h"

int RunCommandLine(int argc, char** argv, const CommandLineTexts& texts, int (*program)()) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help") {
            texts.printHelp();
            return 0;
        }
        if (a == "--version") {
            std::cout << texts.version << "\n";
            return 0;
        }
        if (a.starts_with('-')) {
            std::cerr << texts.name << ": unknown option '" << a << "'; " << texts.usage << "\n";
            return 2;
        }
    }
    return RunOnConsole(args, program);
}

int RunOnConsole(const std::vector<std::string>& args, int (*program)()) {
    if (const std::string error = SettingsError(); !error.empty()) {
        std::cerr << program_invocation_short_name << ": " << error << "\n";
        return 2;
    }
    try {
        const char* keys = std::getenv("NUVRA_KEYS");
        InitConsole(keys ? MakeHeadlessDevice(keys) : MakeTerminalDevice(), args);
        NoteLeftCopies();  // copies of old text that a killed run left
        return program();
    } catch (const RunEnded& end) {
        ShutdownConsole(false);
        return end.status;
    }
}
