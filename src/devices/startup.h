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

// The texts of a program's command line.
struct CommandLineTexts {
    const char* name;     // "nuvra", the start of every message
    const char* version;  // the line --version prints
    const char* usage;    // "usage: nuvra [/B] [--help] [--version]"
    void (*printHelp)();  // what --help prints
};

// The command line both programs share: the first of --help and --version
// prints its text (status 0); any other word that starts with '-' is one
// line of usage on standard error (status 2); every other word is left to
// the program, which looks only for "/B", and RunOnConsole runs it.
int RunCommandLine(int argc, char** argv, const CommandLineTexts& texts, int (*program)());
