// The menu: its four lines of commands on rows 1 to 4, a command chosen by its letter.
#pragma once
#include "tabrix/view.h"

namespace tabrix {

// The menu until a command or Esc; false when the command leaves the program.
bool RunMenu(View& v);

}  // namespace tabrix
