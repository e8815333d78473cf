// The help screen of TABRIX: its keys, commands, functions and errors.
#pragma once
#include "tabrix/view.h"

namespace tabrix {

// Two pages of twenty-three lines at most: the last row is the key hint's,
// and the one before it stays clear so that nothing scrolls. Any key goes
// to the next page, Esc back to the sheet.
void ShowHelpScreen(View& v);

}  // namespace tabrix
