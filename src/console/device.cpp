// What each display kind can show.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "console/device.h"
#include "console/failure.h"
#include "console/leaving.h"

// Tells which numbered graphics modes a display kind can show, runs child shells, and supplies the
// date and program name. StartShell forks; the child runs the caller's preparation and then execs,
// while the parent blocks on a pipe until the exec succeeds or its errno arrives. A positive
// result is a running child that still has to be passed to WaitShell; after a negative one there
// is nothing to wait for.
bool DisplayShowsMode(const std::string& kind, int mode) {
    if (mode == 0) return true;
    if (kind == "vga") return mode == 1 || mode == 2 || (mode >= 7 && mode <= 11);
    if (kind == "ega") return mode == 1 || mode == 2 || (mode >= 7 && mode <= 9);
    if (kind == "ega-mono") return mode == 10;
    if (kind == "cga") return mode == 1 || mode == 2;
    if (kind == "olivetti") return mode == 1 || mode == 2 || mode == 4;
    if (kind == "hercules") return mode == 3;
    return false;  // "none" and anything unknown: text only
}

namespace {

// How long a wait for a child sleeps before it looks again.
constexpr int kChildSliceMs = 20;
// How long a child given up has to end on SIGTERM before it is killed.
constexpr int kGraceMs = 500;

[[noreturn]] void ExecShell(const std::string& command, int reportFd) {
    if (command.empty()) {
        const char* shell = std::getenv("SHELL");
        if (!shell || !*shell) shell = "/bin/sh";
        execl(shell, shell, static_cast<char*>(nullptr));
    } else {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    }
    const int err = errno;  // the shell could not be started: tell the parent why
    ssize_t written = write(reportFd, &err, sizeof err);
    (void)written;
    // Skips the exit handlers and stdio buffers inherited from the parent.
    _exit(127);
}

}  // namespace

pid_t StartShell(const std::string& command, const std::function<void()>& prepare) {
    // A pipe that closes itself when the shell starts; an exec that fails
    // writes its errno into it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -ErrnoToError(errno);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        prepare();
        ExecShell(command, report[1]);
    }
    const int forkError = errno;
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return -ErrnoToError(forkError);
    }
    int err = 0;
    ssize_t got;
    while ((got = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == ssize_t(sizeof err)) {
        WaitShell(pid);
        return -ErrnoToError(err);
    }
    return pid;
}

int WaitShell(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -kOutOfMemory;
    // A child killed by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int WaitShellOrLeave(pid_t pid, bool group) {
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (got < 0 && errno != EINTR) return -kOutOfMemory;
        try {
            PollOrLeave(nullptr, 0, kChildSliceMs);
        } catch (const RunEnded&) {
            EndChild(pid, group);
            throw;
        }
    }
}

void EndChild(pid_t pid, bool group) {
    const pid_t target = group ? -pid : pid;
    kill(target, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < kGraceMs; waited += kChildSliceMs) {
        if (waitpid(pid, &status, WNOHANG) != 0) {
            if (group) kill(target, SIGKILL);  // what of the group outlived its leader
            return;
        }
        usleep(kChildSliceMs * 1000);
    }
    kill(target, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string SystemDate() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%m-%d-%Y", &tm);
    return buf;
}

std::string ProgramName() { return program_invocation_short_name; }
