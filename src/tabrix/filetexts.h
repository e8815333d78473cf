// The texts of the files TABRIX reads and writes: its sheet file, CSV
// files, and the data files it writes for NUVRA's statistics screens.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tabrix/sheet.h"

// The sheet file: a line "WIDTH B 12" for each column of a width set, a
// line "FORMAT B F2" for each column's format and "FORMAT A1 T2" for each
// cell's (FormatCode), then a line for each non-empty cell, row by row: its
// address, a blank and its contents.
std::vector<Text> SheetFileLines(const Sheet& sheet);
// Reads a sheet file's text into `sheet` (a new sheet made of it) and
// recalculates it. A line that names no cell, holds contents longer than
// kMaxEntry or a number beyond the double range, or a file with more than a
// sheet holds, refuses the whole file with a message naming the line, and
// `sheet` stays as it was. Formulas kept as text that cannot be read are
// named in `note` (the first one's line and cell, and how many more).
Text ReadSheetFile(const Text& text, Sheet& sheet, Text* note = nullptr);
// The values, comma-separated, a line for each row from 1 to the last row in
// use, over the columns from A to the last in use: numbers with every digit
// they need (ExactNumberText), errors as shown, a label with a comma or a
// quote quoted.
std::vector<Text> CsvLines(const Sheet& sheet);
// Reads the rows of a CSV file (in code page 737, any separator and decimal
// mark that ParseCsv recognises) into `sheet` from A1: fields that are
// numbers become numbers, other fields labels, empty fields stay empty. What
// lies beyond the sheet's columns and rows (or its room) is left out, and
// the returned note says so (empty when everything was read). Where the
// file's numbers read with either decimal mark and nothing in it tells which
// (CsvTable::ambiguousItem), `decimalComma` is asked with the example item;
// without it the point is the decimal mark.
using DecimalMarkQuestion = std::function<bool(const std::string& item)>;
Text ReadCsvFile(const Text& text, Sheet& sheet, const DecimalMarkQuestion& decimalComma = {});

// The data file of a range of one column (a series: one number a line) or
// two (pairs: "x,y" a line), its numbers as NUVRA's data files write them
// (ExactNumberText); rows without a number in every column (empty
// cells, labels) are left out. Nothing, with `refused` set, for a range of
// more columns or a cell of the range that shows an error.
std::optional<std::vector<Text>> DataFileLines(const Sheet& sheet, CellRange range, Text& refused);
