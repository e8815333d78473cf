// A device for unit tests: keys from a list, a clock that jumps to deadlines,
// tones recorded.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/state.h"
#include "console/console.h"
#include "console/device.h"

struct FakeDevice : Device {
    std::deque<Text> script;
    double now = 9 * 3600.0;
    std::string today = "12-21-1993";
    std::vector<std::pair<double, double>> tones;
    int beeps = 0;
    std::vector<std::string> bottomRows;  // the last row as each wait showed it

    void WaitInput(const Screen& screen, Keyboard& keys, double deadline) override {
        if (!keys.Empty()) return;
        std::string bottom;
        for (int c = 1; c <= screen.cols; ++c) bottom += GlyphUtf8(screen.At(screen.rows, c).code);
        bottomRows.push_back(bottom);
        if (!script.empty()) {
            keys.Push(script.front());
            script.pop_front();
            return;
        }
        if (deadline < 0) throw RunEnded{3};
        now = deadline;
    }
    double Now() override { return now; }
    std::string Today() override { return today; }
    void Tone(double f, double t) override { tones.emplace_back(f, t); }
    void Beep() override { ++beeps; }
    bool CanShowMode(int mode) override { return DisplayShowsMode("vga", mode); }
    int RunChild(const std::string&, Screen&) override { return 0; }
    void Finish(const Screen&, bool, bool) override {}
};

// Sets up the console over a fresh fake device and returns it.
inline FakeDevice& FreshConsole(std::vector<Text> keys = {}, std::vector<std::string> args = {}) {
    auto device = std::make_unique<FakeDevice>();
    FakeDevice& d = *device;
    for (auto& k : keys) d.script.push_back(k);
    InitConsole(std::move(device), args);
    return d;
}

// Row r of the screen as UTF-8.
inline std::string RowText(int r) {
    const Screen& s = TheScreen();
    std::string out;
    for (int c = 1; c <= s.cols; ++c) out += GlyphUtf8(s.At(r, c).code);
    return out;
}
