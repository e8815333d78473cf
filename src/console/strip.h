// Messages on the bottom row (ShowStrip), with the row put back as it was
// when they go.
#pragma once
#include <vector>

#include "console/console.h"

class BottomStrip {
public:
    // Shows ">>> message <<<" in the middle of the row (cut to fit).
    explicit BottomStrip(const Text& message);
    // Puts back the cells of the row that still show the strip.
    ~BottomStrip();
    BottomStrip(const BottomStrip&) = delete;
    BottomStrip& operator=(const BottomStrip&) = delete;

private:
    std::vector<Cell> hidden_;  // the row as it was
    std::vector<Cell> shown_;   // the row with the strip
};

// A question on the strip: the text centred over the row but its last
// column, the print position after it. The row, the print position and the
// colours are put back as they were when it goes.
class QuestionStrip {
public:
    explicit QuestionStrip(const Text& question);
    ~QuestionStrip();
    QuestionStrip(const QuestionStrip&) = delete;
    QuestionStrip& operator=(const QuestionStrip&) = delete;

private:
    std::vector<Cell> hidden_;  // the row as it was
    int row_, column_, fg_, bg_;
};

// A notice for the strip: shown over the bottom row while the program next
// waits, until a key comes. Each text is noted once a run; a text noted again
// is not shown again.
void NoteOnStrip(const Text& message);
// Called by the console around each wait for input.
void ShowStripNotice();
void KeyCameAfterNotice();
