// The procedures that the menus run: the method screens' entry points and the
// main menu's own.
#pragma once
#include "multi/screens.h"
#include "opres/screens.h"
#include "prob/screens.h"
#include "stats/screens.h"

void RunSpreadsheet();
void DosShell();
void ShowHelp();
