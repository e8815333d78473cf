/*
 * Lays messages over the bottom row and puts the row back on destruction. BottomStrip keeps the
 * row from before and after drawing, so that it can tell its own cells from later output;
 * QuestionStrip restores the whole row with the print position and colours. NoteOnStrip queues
 * texts in one shared Notices, ShowStripNotice shows the front one, and KeyCameAfterNotice
 * destroys it.
 */
#include "console/strip.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <set>

#include "console/state.h"

BottomStrip::BottomStrip(const Text& message) : hidden_(BottomRow()) {
    const int width = ScreenColumns() - 1;
    // On 80 columns width is 79 and the message is cut to 71, as the marks take 8; a shown text of
    // 11 starts at column 35.
    const Text shown = ">>> " + message.substr(0, size_t(std::max(0, width - 8))) + " <<<";
    ShowStrip(shown, 1 + (width - int(shown.size())) / 2, width);
    shown_ = BottomRow();
}

BottomStrip::~BottomStrip() {
    std::vector<Cell> row = BottomRow();
    if (row.size() != hidden_.size() || row.size() != shown_.size()) return;  // the screen changed its size
    for (size_t c = 0; c < row.size(); ++c)
        if (row[c] == shown_[c]) row[c] = hidden_[c];
    ClearStrip(row);
}

// The print position is kept as it stands, a column past the row's end
// (a line printed to its end) included.
QuestionStrip::QuestionStrip(const Text& question)
    : hidden_(BottomRow()), row_(TheScreen().row), column_(TheScreen().col), fg_(TheScreen().fg),
      bg_(TheScreen().bg) {
    const Screen& s = TheScreen();
    const Text shown = question.substr(0, size_t(s.cols - 1));
    const int from = 1 + (s.cols - 1 - int(shown.size())) / 2;
    ClearStrip();
    ShowStrip(shown, from, s.cols - 1);
    MoveCursor(s.rows, from + int(shown.size()));
}

QuestionStrip::~QuestionStrip() {
    ClearStrip(hidden_);
    Screen& s = TheScreen();
    s.row = row_;
    s.col = column_;
    s.fg = fg_;
    s.bg = bg_;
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
    // The insert reports false for a text already in noted, which keeps texts after they were
    // shown, so a repeat is not queued.
    if (n.noted.insert(message).second) n.waiting.push_back(message);
}

void ShowStripNotice() {
    Notices& n = TheNotices();
    if (n.shown || n.waiting.empty()) return;
    n.shown = std::make_unique<BottomStrip>(n.waiting.front());
    n.waiting.pop_front();
}

void KeyCameAfterNotice() { TheNotices().shown.reset(); }
