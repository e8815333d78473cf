// Screen utilities every screen uses: tone signals, the key prompt on row 25,
// centred lines, rules, the title box and the trimmed texts of numbers.
#pragma once
#include <cstdint>
#include <vector>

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
// Each value printed as a number in its own print zone, from zone 1, and the
// line ended: a row of values under the headings of a table. A figure without
// a number takes its word there (PrintFigure).
void PrintInZones(const std::vector<double>& values);
void PrintFiguresInZones(const std::vector<Figure>& values);

// Overloads for literal arguments, where the caller keeps no text.
inline void CentreLine(Text&& text) { CentreLine(text); }
inline void TitleBox(Text&& title) { TitleBox(title); }
