// The banner that scrolls through a window while a menu waits for a key.
#pragma once
#include <cstdint>

#include "console/cp737.h"

// Scrolls the text through the window of `width` cells at (row, column), one
// step every 0.12 s, until a key comes; returns it in `key`. `position` (1-based
// into the scroll string, 0 = start) is kept by the caller between calls.
void ScrollBanner(const Text& text, int16_t column, int16_t row, int16_t width, Text& key,
                  int16_t& position);
