#include "console/leaving.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include "console/device.h"

namespace {

volatile sig_atomic_t gWaiting = 0;  // a wait is in its poll
volatile sig_atomic_t gHolding = 0;  // HeldStretch scopes open
volatile sig_atomic_t gPending = 0;  // a leaving signal the wait is to act on
volatile sig_atomic_t gLeaving = 0;  // the signal the run unwinds for
int gWakeFds[2] = {-1, -1};
void (*gBusy)(int) = nullptr;

// Held for the wait; a second signal while the run already unwinds ends it at once.
void OnLeavingSignal(int sig) {
    if (gLeaving == 0 && (gWaiting || gHolding || gPending)) {
        gPending = sig;
        WakeWait();
        return;
    }
    if (gBusy) gBusy(sig);
}

void DrainWakes() {
    char drain[64];
    while (read(gWakeFds[0], drain, sizeof drain) > 0) {
    }
}

}  // namespace

bool HoldLeavingSignals(void (*busy)(int)) {
    if (gWakeFds[0] < 0 && pipe2(gWakeFds, O_CLOEXEC | O_NONBLOCK) != 0) gWakeFds[0] = gWakeFds[1] = -1;
    gBusy = busy;
    struct sigaction sa {};
    sa.sa_handler = OnLeavingSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    return gWakeFds[0] >= 0;
}

void WakeWait() {
    if (gWakeFds[1] < 0) return;
    const int saved = errno;
    const char c = 1;
    const ssize_t written = write(gWakeFds[1], &c, 1);
    (void)written;  // a full pipe already wakes the wait
    errno = saved;
}

int PollOrLeave(pollfd* fds, nfds_t count, int timeoutMs) {
    std::vector<pollfd> all(fds, fds + count);
    all.push_back({gWakeFds[0], POLLIN, 0});
    gWaiting = 1;
    int ready = gPending ? 0 : poll(all.data(), all.size(), timeoutMs);
    gWaiting = 0;
    if (ready > 0 && (all.back().revents & POLLIN)) {
        DrainWakes();
        --ready;
    }
    std::copy(all.begin(), all.end() - 1, fds);
    TakeLeavingSignal();
    return ready;
}

HeldStretch::HeldStretch() { gHolding = gHolding + 1; }
HeldStretch::~HeldStretch() { gHolding = gHolding - 1; }

void TakeLeavingSignal() {
    if (const int sig = gPending; sig != 0 && gLeaving == 0) {
        gLeaving = sig;
        throw RunEnded{128 + sig, true};
    }
}

int LeavingSignal() { return gLeaving; }
