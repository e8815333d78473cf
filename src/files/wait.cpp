#include "files/wait.h"

#include <algorithm>
#include <string>

#include "console/device.h"
#include "console/leaving.h"
#include "console/state.h"
#include "console/strip.h"

namespace {

// How long one step waits for the descriptors before the keys are read.
constexpr int kSliceMs = 20;
// How long a wait goes unannounced.
constexpr auto kQuiet = std::chrono::seconds(1);

constexpr char kCtrlC = 3;
// The terminal ends the run with this status for Ctrl-C (128 + SIGINT).
constexpr int kInterruptStatus = 130;
// How many typed keys one step takes at most: a paste is read at the pace the
// keys come (and Esc behind it is seen), yet the descriptors are still
// watched between steps.
constexpr size_t kKeysPerStep = size_t(1) << 18;

}  // namespace

KeyboardWait::KeyboardWait(const Text& what, int16_t abandonError)
    : what_(what), abandonError_(abandonError), began_(Clock::now()), keysRead_(began_) {}

KeyboardWait::~KeyboardWait() {
    strip_.reset();
    for (const Text& key : kept_) TheKeyboard().Push(key);
}

bool KeyboardWait::Step(std::initializer_list<pollfd> fds) {
    // The first second the descriptors alone are waited for: most waits end
    // within it and leave the keys (and a headless script) untouched.
    // (A slice at a time: what ends a command is not a descriptor.)
    const bool quiet = Clock::now() - began_ < kQuiet;
    std::vector<pollfd> polled(fds);
    bool ready = false;
    // While keys keep coming (a paste, a key script) they are taken without
    // a slice's pause between them.
    if (PollOrLeave(polled.data(), nfds_t(polled.size()), keysCame_ ? 0 : kSliceMs) > 0)
        ready = std::any_of(polled.begin(), polled.end(), [](const pollfd& p) { return p.revents != 0; });
    // Something that is always ready (a command that writes without end)
    // still lets the keys be read once a slice.
    const auto now = Clock::now();
    if (quiet || (ready && !keysCame_ && now - keysRead_ < std::chrono::milliseconds(kSliceMs))) return ready;
    keysRead_ = now;
    if (!strip_) ShowStrip(what_);
    LookAtKeys(false);
    return ready;
}

void KeyboardWait::Progress(size_t done, size_t total, const std::function<void()>& beforeShow) {
    const auto now = Clock::now();
    if (now - began_ < kQuiet || now - keysRead_ < std::chrono::milliseconds(kSliceMs)) return;
    keysRead_ = now;
    if (beforeShow) beforeShow();
    const int percent = total > 0 ? int(std::min<size_t>(100, done * 100 / total)) : 0;
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        strip_.reset();
        ShowStrip(what_ + " " + std::to_string(percent) + "%");
    }
    LookAtKeys(true);
    // The keys typed stay for whatever reads keys next, but those that leave.
    Keyboard& keys = TheKeyboard();
    if (keys.Holds(Text(1, kEscKey)) || keys.Holds(Text(1, kCtrlC))) {
        keys.Clear();
        Fail(abandonError_);
    }
}

// Shows the screen and reads the keys: in a wait, until the next clock tick
// or a key, then taking the keys typed; in busy work, without waiting, the
// keys left in the keyboard. Ctrl-C, as a key, gives up the wait, not the
// program.
void KeyboardWait::LookAtKeys(bool busy) {
    try {
        if (busy) {
            ShowScreenNow();
        } else {
            WaitKeyOrTimer(SecondsTimer());
            keysCame_ = TakeKeys();
        }
    } catch (const RunEnded& end) {
        if (end.status != kInterruptStatus || end.bySignal) throw;
        kept_.clear();
        Fail(abandonError_);
    }
}

void KeyboardWait::Until(int fd, short events) {
    while (!Step({pollfd{fd, events, 0}})) {
    }
}

// Reads what has been typed, the keyboard first, then the device again at
// once for as long as keys come; true when any came. The keys kept are
// bounded as the keyboard's buffer is: those beyond it are dropped with one
// beep.
bool KeyboardWait::TakeKeys() {
    Keyboard& keys = TheKeyboard();
    for (size_t taken = 0; taken < kKeysPerStep; ++taken) {
        Text key = keys.Empty() ? PollKey() : keys.Pop();
        if (key.empty()) return taken > 0;
        if (key.size() == 1 && (key[0] == kEscKey || key[0] == kCtrlC)) {
            kept_.clear();  // typed for what is now abandoned
            Fail(abandonError_);
        }
        if (kept_.size() < Keyboard::kTypeAhead) {
            kept_.push_back(std::move(key));
        } else if (!droppedKeys_) {
            droppedKeys_ = true;
            Beep();
        }
    }
    return true;
}

// What is waited for, cut so that the way out always shows.
void KeyboardWait::ShowStrip(const Text& what) {
    const Text hint = ", Esc = εγκατάλειψη"_t;
    const size_t room = size_t(std::max(0, ScreenColumns() - 9 - int(hint.size())));
    strip_.emplace(what.substr(0, room) + hint);
}
