// Starting a program over the console.
#include "console/startup.h"

#include <csignal>
#include <cstdlib>

#include "console/console.h"
#include "console/device.h"

int RunOnConsole(const std::vector<std::string>& args, int (*program)()) {
    std::signal(SIGPIPE, SIG_IGN);  // a print command that stops early is reported, not fatal
    try {
        const char* keys = std::getenv("NUVRA_KEYS");
        InitConsole(keys ? MakeHeadlessDevice(keys) : MakeTerminalDevice(), args);
        return program();
    } catch (const RunEnded& end) {
        ShutdownConsole(false);
        return end.status;
    }
}
