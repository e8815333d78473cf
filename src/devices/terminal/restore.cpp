#include "devices/terminal/restore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "console/leaving.h"
#include "devices/terminal/capabilities.h"

namespace terminal {

namespace {

// The bytes that put the terminal back (attributes, cursor, normal screen) and
// its modes from before the start.
struct Restorer {
    char bytes[512];
    size_t length = 0;
    termios shellModes{};
    volatile sig_atomic_t armed = 0;
};
Restorer gRestorer;

volatile sig_atomic_t gResized = 0;

// How long giving the terminal back may take: a terminal that nobody reads
// (its output buffer full) is given up after that.
constexpr int kRestoreLimitMs = 1000;

int MillisecondsSince(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

// Writes the bytes within the time limit, the descriptor made non-blocking
// for the while. Safe in a signal handler.
void WriteWithinLimit(int fd, const char* bytes, size_t length) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (size_t done = 0; done < length;) {
        const ssize_t n = write(fd, bytes + done, length - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) break;
        const int left = kRestoreLimitMs - MillisecondsSince(start);
        if (left <= 0) break;
        pollfd out{fd, POLLOUT, 0};
        poll(&out, 1, left);
    }
    fcntl(fd, F_SETFL, flags);
}

void RestoreTerminalNow() {
    if (!gRestorer.armed) return;
    gRestorer.armed = 0;
    WriteWithinLimit(STDOUT_FILENO, gRestorer.bytes, gRestorer.length);
    tcsetattr(STDIN_FILENO, TCSANOW, &gRestorer.shellModes);
}

void OnRestoreAlarm(int) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

// Ends the program for a signal that arrived while it was busy: SIGINT with
// status 130, the others by their default action once the handler returns.
void EndBySignal(int sig) {
    RestoreTerminalNow();
    if (sig == SIGINT) _exit(130);
    signal(sig, SIG_DFL);
    raise(sig);
}

// SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGQUIT: restore, then let the signal take its course.
void OnCrashSignal(int sig) {
    RestoreTerminalNow();
    signal(sig, SIG_DFL);
    raise(sig);
}

void OnResize(int) {
    gResized = 1;
    WakeWait();
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGQUIT};

void Handle(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

}  // namespace

void SaveShellModes() { tcgetattr(STDIN_FILENO, &gRestorer.shellModes); }

void RestoreShellModes() { tcsetattr(STDIN_FILENO, TCSANOW, &gRestorer.shellModes); }

bool InstallSignalHandlers() {
    if (!HoldLeavingSignals(EndBySignal)) return false;
    for (int sig : kCrashSignals) Handle(sig, OnCrashSignal);
    Handle(SIGWINCH, OnResize);
    return true;
}

void ArmRestorer() {
    // CAN ends an escape sequence or sixel image that a signal cut short.
    std::string bytes = "\x18\x1b\\";
    for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) AppendCapability(bytes, cap);
    bytes += "\r\n";
    gRestorer.length = std::min(bytes.size(), sizeof gRestorer.bytes);
    std::memcpy(gRestorer.bytes, bytes.data(), gRestorer.length);
    gRestorer.armed = 1;
}

void DisarmRestorer() { gRestorer.armed = 0; }

void LeaveInterruptsToChild() {
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
}

void TakeInterruptsBack() {
    HoldLeavingSignals(EndBySignal);
    Handle(SIGQUIT, OnCrashSignal);
}

bool WaitForInput(int fd, int timeoutMs) {
    pollfd in{fd, POLLIN, 0};
    return PollOrLeave(&in, 1, timeoutMs) > 0 && (in.revents & (POLLIN | POLLHUP | POLLERR));
}

bool TakeResize() {
    if (!gResized) return false;
    gResized = 0;
    return true;
}

RestoreDeadline::RestoreDeadline() {
    struct sigaction sa {};
    sa.sa_handler = OnRestoreAlarm;  // no SA_RESTART: a blocked write returns
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    itimerval limit{};
    limit.it_value.tv_sec = kRestoreLimitMs / 1000;
    limit.it_value.tv_usec = (kRestoreLimitMs % 1000) * 1000;
    setitimer(ITIMER_REAL, &limit, nullptr);
}

RestoreDeadline::~RestoreDeadline() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    signal(SIGALRM, SIG_DFL);
}

}  // namespace terminal
