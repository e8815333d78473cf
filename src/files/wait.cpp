#include "files/wait.h"

#include <algorithm>

#include "console/device.h"
#include "console/state.h"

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
    HideStrip();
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
    if (poll(polled.data(), nfds_t(polled.size()), keysCame_ ? 0 : kSliceMs) > 0)
        ready = std::any_of(polled.begin(), polled.end(), [](const pollfd& p) { return p.revents != 0; });
    // Something that is always ready (a command that writes without end)
    // still lets the keys be read once a slice.
    const auto now = Clock::now();
    if (quiet || (ready && !keysCame_ && now - keysRead_ < std::chrono::milliseconds(kSliceMs))) return ready;
    keysRead_ = now;
    if (hiddenRow_.empty()) ShowStrip();
    try {
        WaitKeyOrTimer(SecondsTimer());  // until the next clock tick, or a key
    } catch (const RunEnded& end) {
        if (end.status != kInterruptStatus) throw;
        kept_.clear();
        Fail(abandonError_);  // Ctrl-C gives up the wait, not the program
    }
    keysCame_ = TakeKeys();
    return ready;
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

// The bottom row as the failure strip has it: reverse video over all but the
// last column, the message between marks in the middle.
void KeyboardWait::ShowStrip() {
    const int width = ScreenColumns() - 1;
    const Text hint = ", Esc = εγκατάλειψη"_t;
    const size_t room = size_t(std::max(0, width - 8 - int(hint.size())));
    const Text message = ">>> " + what_.substr(0, room) + hint + " <<<";
    hiddenRow_ = BottomRow();
    ::ShowStrip(message, 1 + (width - int(message.size())) / 2, width);
}

void KeyboardWait::HideStrip() {
    if (hiddenRow_.empty()) return;
    ClearStrip(hiddenRow_);
    hiddenRow_.clear();
}
