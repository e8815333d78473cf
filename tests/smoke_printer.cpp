// "LPT1" through stand-in print commands: the text arrives in UTF-8 with CR LF
// line ends; what the command says is kept off the screen; a command that is
// missing, fails, or leaves part of the text unread is a device error; one
// that never ends is left with Esc.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "failure_code.h"
#include "fake_device.h"
#include "file_bytes.h"
#include "files/channels.h"

namespace {

// Prints to "LPT1" under the given print command; the error number, or 0.
int PrintThrough(const char* command, const Text& text, std::vector<Text> keys = {}) {
    FreshConsole(std::move(keys));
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

struct TempFolder {
    std::string path;
    TempFolder() {
        char dir[] = "/tmp/nuvra-lpt-XXXXXX";
        path = mkdtemp(dir);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

TEST(LinePrinter, StandInCommandGetsTheTextInUtf8AndItsWordsAreKept) {
    TempFolder dir;
    const std::string out = dir.path + "/printed";
    const std::string command = "echo request id is 7; echo warning >&2; cat > '" + out + "'";
    EXPECT_EQ(PrintThrough(command.c_str(), "Μέσος όρος"_t), 0);
    EXPECT_EQ(FileBytes(out), "Μέσος όρος         |\r\n");
    EXPECT_EQ(PrintCommandOutput(), "request id is 7\nwarning\n");
    // Endless words are kept only in part, and do not hold the printing up.
    EXPECT_EQ(PrintThrough("yes | head -c 100000; cat > /dev/null", "a"), 0);
    EXPECT_EQ(PrintCommandOutput().size(), 4096u);
}

TEST(LinePrinter, MissingOrFailingCommandsAreDeviceErrors) {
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
        {"head -c 10 > /dev/null", "short text, longer than ten", kDeviceFault},
        {"true", "a", kDeviceFault},  // ended without reading anything
        {"cat > /dev/null; exit 0", longText, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintThrough(c.command, c.text), c.error) << c.command;
    if (system("command -v lp > /dev/null 2>&1") != 0) {
        EXPECT_EQ(PrintThrough(nullptr, "a"), kDeviceUnavailable);  // the default, lp, is not installed
    }
}

// Whether a process runs (a zombie nobody has reaped yet does not).
bool Running(pid_t pid) {
    const std::string stat = FileBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Esc (or Ctrl-C) gives up a command that does not end, and the command with
// everything it started is ended.
TEST(LinePrinter, ACommandThatNeverEndsIsLeftWithEscOrCtrlC) {
    TempFolder dir;
    const std::string pidFile = dir.path + "/pid";
    const std::string sleeper = "sleep 30 & echo $! > '" + pidFile + "'; wait";
    struct Case {
        std::string command;
        Text key;
    } cases[] = {
        {sleeper, "\x1b"},
        {"sleep 30", "\x03"},
        {"yes", "\x1b"},        // writes without end, never reads
        {"cat > /dev/null; sleep 30", "\x1b"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(PrintThrough(c.command.c_str(), "text", {"x", c.key, "y"}), kDeviceTimeout) << c.command;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.command;
        // The key typed before Esc went with the wait; the one after stays.
        EXPECT_EQ(ReadKey(), "y");
    }
    const pid_t background = pid_t(std::atoi(FileBytes(pidFile).c_str()));
    ASSERT_GT(background, 0);
    usleep(100000);
    EXPECT_FALSE(Running(background)) << "the command's own child outlived it";
    unsetenv("NUVRA_PRINTER");
}

}  // namespace
