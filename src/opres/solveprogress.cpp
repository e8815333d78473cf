// The pass count on row 25 while a solve runs, and Escape to stop it.
#include "opres/solveprogress.h"

#include "console/console.h"

namespace {

constexpr double kProgressAfter = 0.5;   // seconds of solving before the count shows
constexpr double kProgressEvery = 0.25;  // seconds between two showings
constexpr double kDrawPause = 0.001;     // the pause that draws the screen and takes typed keys

}  // namespace

SolveProgress::SolveProgress() : start_(SecondsTimer()) {}

SolveProgress::~SolveProgress() {
    if (shown_ >= 0) ClearStrip();
}

bool SolveProgress::operator()(long long passes) {
    const double now = SecondsTimer();
    if (now < start_) start_ = now;  // midnight has passed
    if (now - start_ < kProgressAfter) return true;
    if (shown_ >= 0 && now >= shown_ && now - shown_ < kProgressEvery) return true;
    shown_ = now;
    // the whole bottom row, the count from column 2
    ShowStrip("Simplex: βηματισμός"_t + NumberText(double(passes)) + "   (Esc = διακοπή)"_t, 2, ScreenColumns());
    PauseSeconds(kDrawPause);
    for (Text key = PollKey(); !key.empty(); key = PollKey())
        if (key == Text(1, kEscKey)) return false;
    return true;
}
