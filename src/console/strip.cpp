#include "console/strip.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <set>

BottomStrip::BottomStrip(const Text& message) {
    Screen& s = TheScreen();
    const int width = s.cols - 1;
    const Text shown = ">>> " + message.substr(0, size_t(std::max(0, width - 8))) + " <<<";
    hidden_.assign(&s.At(s.rows, 1), &s.At(s.rows, 1) + s.cols);
    const int first = 1 + (width - int(shown.size())) / 2;
    for (int c = 1; c <= width; ++c) {
        const int i = c - first;
        s.At(s.rows, c) = Cell{uint8_t(i >= 0 && i < int(shown.size()) ? shown[size_t(i)] : ' '), 0 + 32 * 7};
    }
    shown_.assign(&s.At(s.rows, 1), &s.At(s.rows, 1) + s.cols);
}

BottomStrip::~BottomStrip() {
    Screen& s = TheScreen();
    if (int(hidden_.size()) != s.cols) return;
    for (int c = 1; c <= s.cols; ++c) {
        Cell& cell = s.At(s.rows, c);
        const Cell& strip = shown_[size_t(c - 1)];
        if (cell.code == strip.code && cell.attr == strip.attr) cell = hidden_[size_t(c - 1)];
    }
}

namespace {

struct Notices {
    std::set<Text> noted;
    std::deque<Text> waiting;
    std::unique_ptr<BottomStrip> shown;
};

Notices& TheNotices() {
    static Notices notices;
    return notices;
}

}  // namespace

void NoteOnStrip(const Text& message) {
    Notices& n = TheNotices();
    if (n.noted.insert(message).second) n.waiting.push_back(message);
}

void ShowStripNotice() {
    Notices& n = TheNotices();
    if (n.shown || n.waiting.empty()) return;
    n.shown = std::make_unique<BottomStrip>(n.waiting.front());
    n.waiting.pop_front();
}

void KeyCameAfterNotice() { TheNotices().shown.reset(); }
