// Waiting for a file, a device or a command without holding up the keyboard.
#pragma once
#include <poll.h>

#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "console/console.h"
#include "console/strip.h"

// One wait for descriptors to become ready. For the first second it waits
// for them alone; then the bottom row says what is waited for, and each step
// waits a short slice for them and lets the keyboard be read, so the screen
// stays live. Esc or Ctrl-C gives up through the failure path with
// `abandonError`. Other keys typed meanwhile are kept (as many as the
// keyboard holds) and put back in the keyboard when the wait ends.
class KeyboardWait {
public:
    KeyboardWait(const Text& what, int16_t abandonError);
    ~KeyboardWait();
    KeyboardWait(const KeyboardWait&) = delete;
    KeyboardWait& operator=(const KeyboardWait&) = delete;

    // One step: waits for one of the descriptors to be ready (revents set),
    // reads the keys once the quiet second is over (unless they were read
    // within the last slice), and tells whether a descriptor is ready.
    bool Step(std::initializer_list<pollfd> fds);
    // Steps until the descriptor is ready for `events`.
    void Until(int fd, short events);
    // For work that waits for nothing but can take long (a large file read
    // or shown), called as it goes: after the quiet second, once a slice, the
    // strip says how far it has come (`done` of `total`), the screen is shown
    // and the keys are read, Esc giving up as in a wait. The other keys stay
    // in the keyboard, for whatever reads keys next. `beforeShow` is called
    // first when the screen is to be shown (to print what is held back).
    void Progress(size_t done, size_t total, const std::function<void()>& beforeShow = nullptr);

private:
    bool TakeKeys();
    void LookAtKeys(bool busy);
    void ShowStrip(const Text& what);

    using Clock = std::chrono::steady_clock;

    Text what_;
    int16_t abandonError_;
    Clock::time_point began_;
    std::optional<BottomStrip> strip_;  // what is waited for, once the quiet second is over
    std::deque<Text> kept_;        // keys typed during the wait, at most a keyboard's buffer of them
    bool droppedKeys_ = false;     // keys beyond those were dropped (and the beep given)
    Clock::time_point keysRead_;
    bool keysCame_ = false;        // the last step took keys: the next looks again at once
    int shownPercent_ = -1;        // what the strip of Progress says
};
