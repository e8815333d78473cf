// Starting a program over the console.
#include "console/startup.h"

#include <cstdlib>

#include "console/console.h"
#include "console/device.h"

int RunOnConsole(const std::vector<std::string>& args, int (*program)()) {
    try {
        const char* keys = std::getenv("NUVRA_KEYS");
        InitConsole(keys ? MakeHeadlessDevice(keys) : MakeTerminalDevice(), args);
        return program();
    } catch (const RunEnded& end) {
        ShutdownConsole(false);
        return end.status;
    }
}
