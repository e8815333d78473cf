// Starting a program over the console.
#include "console/startup.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "console/console.h"
#include "console/device.h"
#include "console/settings.h"

int RunOnConsole(const std::vector<std::string>& args, int (*program)()) {
    if (const std::string error = SettingsError(); !error.empty()) {
        std::cerr << program_invocation_short_name << ": " << error << "\n";
        return 2;
    }
    // InitConsole is inside the try because making the terminal device can itself throw RunEnded,
    // with status 1 for an unusable terminal.
    try {
        // Set but empty still chooses the headless device; only an unset variable gives the
        // terminal.
        const char* keys = std::getenv("NUVRA_KEYS");
        InitConsole(keys ? MakeHeadlessDevice(keys) : MakeTerminalDevice(), args);
        return program();
    } catch (const RunEnded& end) {
        ShutdownConsole(false);
        return end.status;
    }
}
