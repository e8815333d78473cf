// Numbers as the data, model and network files hold them: laid out like
// NumberText (a blank or "-", the digits, one blank) but with every digit the
// value needs to read back as exactly the same double.
#pragma once
#include "console/console.h"

Text FileNumberText(double x);
// Writes FileNumberText(x) to the file without ending its line.
void WriteFileNumber(Printer& file, double x);
