// The key decoder of the terminal device: bytes read from the terminal in,
// keys and the terminal's replies out. Every escape sequence is either
// recognised or dropped whole, and replies are never taken for keys. It reads
// no clock: the caller says when bytes came and what time it is, so that an
// unfinished sequence (a lone Esc) is resolved once the escape delay passed.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace terminal {

// What a burst of input bytes meant.
struct KeyInput {
    std::vector<Text> keys;
    bool interrupt = false;        // Ctrl-C
    bool attributes = false;       // a Primary Device Attributes reply arrived
    bool sixel = false;            // ... and it lists sixel graphics (4)
    bool kitty = false;            // the kitty graphics query was answered OK
    bool inlineImages = false;     // XTVERSION named a terminal with inline images
    int cellWidth = 0, cellHeight = 0;  // a cell size reply, in pixels
    int cursorRow = 0, cursorCol = 0;   // a cursor position reply
};

class KeyDecoder {
public:
    using Clock = std::chrono::steady_clock;

    explicit KeyDecoder(std::chrono::milliseconds escDelay) : escDelay_(escDelay) {}

    // Bytes that arrived at `now`: what they complete is decoded into `out`;
    // bytes that may begin a longer sequence wait for the rest.
    void Feed(std::string_view bytes, Clock::time_point now, KeyInput& out);
    // With no more bytes come by `now`: once the escape delay has passed since
    // the last byte, an unfinished sequence is resolved. A lone Esc is the Esc
    // key, anything else unfinished is dropped.
    void Expire(Clock::time_point now, KeyInput& out);

    bool Unfinished() const { return !pending_.empty(); }
    // When Expire resolves what is unfinished.
    Clock::time_point Deadline() const { return lastByte_ + escDelay_; }
    // A cursor position report (CSI row ; col R) is read as such only while
    // one is expected; otherwise it is the key F3 with modifiers.
    void ExpectCursorReport(bool on) { expectCursor_ = on; }

private:
    void Decode(bool flush, KeyInput& out);
    size_t Step(std::string_view s, bool flush, KeyInput& out);
    size_t Escape(std::string_view s, bool flush, KeyInput& out);
    size_t ControlString(std::string_view s, bool flush, KeyInput& out);
    size_t Csi(std::string_view s, bool flush, KeyInput& out);
    void ApplyCsi(std::string_view params, char final, KeyInput& out) const;
    size_t Ss3(std::string_view s, bool flush, KeyInput& out);
    size_t Utf8(std::string_view s, bool flush, KeyInput& out);

    std::chrono::milliseconds escDelay_;
    Clock::time_point lastByte_{};
    std::string pending_;
    bool afterReturn_ = false;
    bool expectCursor_ = false;
};

}  // namespace terminal
