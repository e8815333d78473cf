// The pass count on row 25 while a solve runs, and Escape to stop it.
#include "opres/solveprogress.h"

#include "console/console.h"

namespace {

constexpr double kProgressAfter = 0.5;   // seconds of solving before the count shows
constexpr double kProgressEvery = 0.25;  // seconds between two showings
constexpr double kDrawPause = 0.001;     // the pause that draws the screen and takes typed keys
constexpr uint8_t kStripAttr = 0 + 32 * 7;
constexpr char kEsc = 27;

// Row 25 holds `text` from column 2, black on white; blank and plain when empty.
void ShowOnRow25(const Text& text) {
    Screen& s = TheScreen();
    for (int c = 1; c <= s.cols; ++c) {
        const size_t at = size_t(c - 2);
        const bool inText = c >= 2 && at < text.size();
        s.At(s.rows, c) = Cell{uint8_t(inText ? text[at] : ' '), text.empty() ? uint8_t(7) : kStripAttr};
    }
}

}  // namespace

SolveProgress::SolveProgress() : start_(SecondsTimer()) {}

SolveProgress::~SolveProgress() {
    if (shown_ >= 0) ShowOnRow25(Text());
}

bool SolveProgress::operator()(long long passes) {
    const double now = SecondsTimer();
    if (now < start_) start_ = now;  // midnight has passed
    if (now - start_ < kProgressAfter) return true;
    if (shown_ >= 0 && now >= shown_ && now - shown_ < kProgressEvery) return true;
    shown_ = now;
    ShowOnRow25("Simplex: βηματισμός"_t + NumberText(double(passes)) + "   (Esc = διακοπή)"_t);
    PauseSeconds(kDrawPause);
    for (Text key = PollKey(); !key.empty(); key = PollKey())
        if (key == Text(1, kEsc)) return false;
    return true;
}
