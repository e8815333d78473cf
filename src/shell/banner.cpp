#include "shell/banner.h"

#include "console/console.h"

void ScrollBanner(const Text& text, int16_t column, int16_t row, int16_t width, Text& key,
                  int16_t& position) {
    const Text s = Text(size_t(width), ' ') + text;
    const int16_t length = int16_t(s.size());
    if (position == 0) position = 1;
    for (;;) {
        MoveCursor(row, column);
        // A position past the end (the caller's text may have become shorter,
        // as the date line does at midnight) shows the string from its start.
        const Text rest = position <= length ? s.substr(size_t(position - 1)) : Text();
        PrintText((rest + s).substr(0, size_t(width)), false);
        const double start = SecondsTimer();
        if (WaitKeyOrTimer(start + 0.12)) {
            key = PollKey();
            return;
        }
        position = position + 1 > length ? 1 : int16_t(position + 1);
    }
}
