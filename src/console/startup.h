// Starting a program over the console: the headless device when NUVRA_KEYS
// names a key script, the terminal otherwise.
#pragma once
#include <string>
#include <vector>

// Sets up the console for the command line `args` and runs `program`, which
// returns the exit status after shutting the console down itself. A run that
// the device ends (a key script that has run out) shuts down here and gives
// the device's status. A setting with a value it does not take (settings.h)
// ends the run before it starts, with a message and status 2.
int RunOnConsole(const std::vector<std::string>& args, int (*program)());
