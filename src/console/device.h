// A device shows the console's grid and supplies keys, time, sound and the
// hand-over of the terminal to child processes. The console calls it; the
// program never talks to a device directly.
#pragma once
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "console/cp737.h"

class Screen;
class Keyboard;

class Device {
public:
    virtual ~Device() = default;

    // Blocks until a key has been pushed into the keyboard or the clock reaches
    // `deadline` (seconds since midnight; a negative deadline waits for a key
    // only). Shows the screen first. Returns at once when a key is already waiting.
    virtual void WaitInput(const Screen& screen, Keyboard& keys, double deadline) = 0;

    // Moves keys the user has already typed into the keyboard without waiting
    // (a headless script delivers keys only when the program waits).
    virtual void TakeTypedKeys(Keyboard&) {}

    // While the program works without waiting (a large file read): shows the
    // screen and moves the keys typed so far into the keyboard. A headless
    // script gives only an Esc or Ctrl-C that comes next, the keys that leave
    // such work; its other keys are for the program's waits.
    virtual void ShowWhileBusy(const Screen&, Keyboard& keys) { TakeTypedKeys(keys); }

    // Seconds since midnight.
    virtual double Now() = 0;
    // Today's date as "mm-dd-yyyy".
    virtual std::string Today() = 0;

    // A tone of `freq` hertz for `ticks` clock ticks of 1/18.2 s (already
    // silenced by the caller where the switch says so), and the alarm beep.
    virtual void Tone(double freq, double ticks) = 0;
    virtual void Beep() = 0;

    // The window's size in character cells, [rows, columns]; 80 x 25 for a
    // device without a window of its own.
    virtual std::pair<int, int> WindowSize() { return {25, 80}; }

    // Whether the display can show a graphics mode.
    virtual bool CanShowMode(int mode) = 0;

    // Runs a command line through /bin/sh -c, or the interactive shell when
    // `command` is empty, and waits for it. Returns its exit status, or minus
    // the error number when no shell could be started (see StartShell). The
    // screen is drawn anew afterwards.
    virtual int RunChild(const std::string& command, Screen& screen) = 0;
    // The same for another program of this system (the spreadsheet), which a
    // headless run hands the rest of its key script and its snapshot file.
    virtual int RunProgram(const std::string& command, Screen& screen) { return RunChild(command, screen); }

    // The program is ending; `byUser` is false when the run ended otherwise.
    // With `keepScreen` the last screen stays visible on the terminal.
    virtual void Finish(const Screen& screen, bool byUser, bool keepScreen) = 0;
};

// The display kind from NUVRA_DISPLAY (auto resolved by the device): which of
// the numbered graphics modes it can show.
bool DisplayShowsMode(const std::string& kind, int mode);

// Thrown by a device when the run must end now (a headless script has run out):
// the program unwinds and exits with `status`.
struct RunEnded {
    int status;
    bool bySignal = false;  // a leaving signal, not a key (Ctrl-C) or the script
};

// The device for a headless run when NUVRA_KEYS is set (keys from the script,
// virtual time, snapshots to NUVRA_DUMP); fails with a message on standard
// error and RunEnded{2} when the script cannot be read.
std::unique_ptr<Device> MakeHeadlessDevice(const std::string& scriptPath);
// The terminal device (ncursesw).
std::unique_ptr<Device> MakeTerminalDevice();

// The name that messages on standard error begin with: the running
// program's own ("nuvra", "tabrix").
std::string ProgramName();

// Today's date from the system clock as "mm-dd-yyyy".
std::string SystemDate();

// Starts a child that runs the command line through /bin/sh -c, or the
// user's interactive shell ($SHELL, else /bin/sh) for an empty one, after
// `prepare` has run in the child. Returns the child's pid, or minus the error
// number when no shell could be started (7 when no process could be made,
// kNoDescriptor when no descriptor could be had, else the file error of
// the shell program).
pid_t StartShell(const std::string& command, const std::function<void()>& prepare);
// Waits for a child of StartShell: its exit status, 128 + the signal that
// killed it, or -7 when it cannot be waited for.
int WaitShell(pid_t pid);
// The same with the leaving signals taken (see leaving.h): a child given up
// so is ended (EndChild; `group`: the child leads a process group of its
// own) before the run unwinds.
int WaitShellOrLeave(pid_t pid, bool group);
// Ends a child that is given up: SIGTERM, SIGKILL if it has not ended
// after half a second, and reaps it.
void EndChild(pid_t pid, bool group);
