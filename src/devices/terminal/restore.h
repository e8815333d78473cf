// Giving the terminal back on every way out, and the signals. The bytes that
// restore the terminal are prepared in advance, so that a signal handler can
// send them with write() alone. SIGINT, SIGTERM and SIGHUP end a busy program
// at once and unwind a waiting one (console/leaving.h); crash signals restore
// the terminal and take their course; SIGWINCH is noted for the next wait.
#pragma once

namespace terminal {

// Keeps the terminal's modes from before the start; RestoreShellModes sets them again.
void SaveShellModes();
void RestoreShellModes();

// The handlers, before curses starts, which then leaves them alone; false
// when the pipe through which a handler wakes a wait cannot be made.
bool InstallSignalHandlers();

// Called once curses knows the terminal: from then on a signal restores it.
void ArmRestorer();
// Once the program gives the terminal back itself.
void DisarmRestorer();

// A child gets Ctrl-C and Ctrl-\ while it runs; the handlers come back after it.
void LeaveInterruptsToChild();
void TakeInterruptsBack();

// Waits up to timeoutMs (-1: without limit) for input on fd or a signal;
// true when input is ready. A leaving signal unwinds the run from here.
bool WaitForInput(int fd, int timeoutMs);
// True once for every change of the terminal's size.
bool TakeResize();

// Curses gives the terminal back with writes that block. While one of these
// lives, an alarm bounds them: when it rings the output goes to /dev/null.
class RestoreDeadline {
public:
    RestoreDeadline();
    ~RestoreDeadline();
    RestoreDeadline(const RestoreDeadline&) = delete;
    RestoreDeadline& operator=(const RestoreDeadline&) = delete;
};

}  // namespace terminal
