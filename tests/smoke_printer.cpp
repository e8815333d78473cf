// "LPT1" through stand-in print commands: the text arrives in UTF-8 with CR LF
// line ends, and a command that is missing, fails or takes only part of the
// text is a device error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "failure_code.h"
#include "file_bytes.h"

namespace {

// Prints to "LPT1" under the given print command; the error number, or 0.
int PrintThrough(const char* command, const Text& text) {
    if (command) setenv("NUVRA_PRINTER", command, 1);
    else unsetenv("NUVRA_PRINTER");
    return FailureCode([&] {
        OpenOutput(1, "lpt1");
        Channel(1).Print(text, false);
        Channel(1).TabTo(20);
        Channel(1).Print("|");
        CloseChannel(1);
    });
}

TEST(LinePrinter, StandInCommandGetsTheTextInUtf8) {
    char dir[] = "/tmp/nuvra-lpt-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string out = std::string(dir) + "/printed";
    const std::string command = "cat > '" + out + "'";
    EXPECT_EQ(PrintThrough(command.c_str(), "Μέσος όρος"_t), 0);
    EXPECT_EQ(FileBytes(out), "Μέσος όρος         |\r\n");
    unlink(out.c_str());
    rmdir(dir);
}

TEST(LinePrinter, MissingOrFailingCommandsAreDeviceErrors) {
    std::signal(SIGPIPE, SIG_IGN);  // as the program has it
    const std::string longText(200000, 'x');
    struct Case {
        const char* command;
        Text text;
        int error;
    } cases[] = {
        {"no-such-print-command-here", "a", kDeviceUnavailable},
        {"exit 1", "a", kDeviceFault},
        {"kill -KILL $$", "a", kDeviceFault},
        {"head -c 10 > /dev/null", longText, kDeviceFault},  // took only part of it
    };
    for (const Case& c : cases) EXPECT_EQ(PrintThrough(c.command, c.text), c.error) << c.command;
    if (system("command -v lp > /dev/null 2>&1") != 0) {
        EXPECT_EQ(PrintThrough(nullptr, "a"), kDeviceUnavailable);  // the default, lp, is not installed
    }
}

}  // namespace
