/*
 * Lays out doubles for files, a leading blank standing where a negative number has its minus.
 */
#include "kit/filenumber.h"

#include "console/numbers.h"

Text FileNumberText(double x) { return Text(x < 0 ? "" : " ") + ExactNumberText(x) + " "; }

void WriteFileNumber(Printer& file, double x) { file.Print(FileNumberText(x), false); }
