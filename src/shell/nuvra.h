// The main module: start-up, the main loop, the menus, the date line, the
// command shell and the spreadsheet launch.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/cp737.h"

extern int16_t MainChoice;
extern int16_t BannerActive;
extern Text RevisionDate;
extern Text ErrorMessage;

struct MenuItem {
    int16_t row;
    int16_t column;
    const char* label;        // UTF-8 in the source, CP737 when shown
    const char* description;
};

// Runs a menu over `count` entries of `table`; `selected` in and out (0: Esc).
void RunMenu(int16_t& selected, int16_t count, bool automatic, const MenuItem* table);
Text GreekUpper(const Text& text);
Text MenuKeyFold(const Text& text);
void SubmenuFrame();
void StatisticsMenu();
void ProbabilityMenu();
void ResearchMenu();
Text DateLine();
void DrawMainScreen();
void OnFailure(int16_t code);

// The whole program over a console that has been set up; returns the exit status.
int RunNuvra();
