// The leaving signals, SIGINT, SIGTERM and SIGHUP. One that comes while the
// program waits (for keys, a file, a device, a command) is taken by the wait,
// which unwinds the run as RunEnded{128 + signal}: temporary files are
// removed, children ended and the terminal restored on the way out. One that
// comes while the program is busy ends it at once through the device's own
// ending.
#pragma once
#include <poll.h>

// Installs the handlers (again, after a child had Ctrl-C for itself); `busy`
// ends the program for a signal that came outside a wait. False when the
// wake-up pipe cannot be made: a signal then still ends a wait's poll, but
// one that comes just before the poll begins waits for its timeout.
bool HoldLeavingSignals(void (*busy)(int));
// Wakes the wait now without ending it (safe in a signal handler).
void WakeWait();
// As poll(), and ended early by WakeWait or a leaving signal; a leaving
// signal, come before or during the wait, unwinds the run from here (once:
// the waits of the way out are not ended again).
int PollOrLeave(pollfd* fds, nfds_t count, int timeoutMs);
// The leaving signal the run unwinds for, or 0.
int LeavingSignal();

// Holds the leaving signals over a stretch that a signal must not cut (a
// save from its temporary file to its rename, a kept file from its making to
// its last byte): one that comes meanwhile waits for TakeLeavingSignal or the
// next wait.
class HeldStretch {
public:
    HeldStretch();
    ~HeldStretch();
    HeldStretch(const HeldStretch&) = delete;
    HeldStretch& operator=(const HeldStretch&) = delete;
};
// Unwinds the run for a leaving signal that has come and was held.
void TakeLeavingSignal();
