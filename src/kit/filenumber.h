// A number as the system and observation files hold it: laid out like
// NumberText (a blank or "-", the digits, one blank) but with every digit the
// value needs to read back identical.
#pragma once
#include "console/console.h"
#include "console/numbers.h"

inline void PrintFileNumber(Printer& file, double x) {
    file.Print((x < 0 ? Text() : Text(" ")) + ExactNumberText(x) + " ", false);
}
