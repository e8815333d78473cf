// Screen utilities every screen uses: tone signals, the key prompt on row 25,
// centred lines, rules, the title box and the trimmed texts of numbers.
#pragma once
#include <cstdint>

#include "console/console.h"

void RisingTones();
void FallingTones();
void FlushKeys();
void CentreLine(Text& text);
void WaitAnyKey();
void RuleLine(int16_t style);
void TitleBox(Text& title);
Text IntText(int16_t n);
Text RealText(double x);

// Overloads for literal arguments, where the caller keeps no text.
inline void CentreLine(Text&& text) { CentreLine(text); }
inline void TitleBox(Text&& title) { TitleBox(title); }
