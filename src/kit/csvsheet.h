// The tables of the screens as CSV files: a header row and rows of cells,
// written in UTF-8 with commas between the cells and CR LF after each row;
// numbers with every digit they need and a point as the decimal mark; a cell
// with a comma, a quote, a line end or blanks at its ends is quoted.
#pragma once
#include <string>
#include <vector>

#include "console/cp737.h"
#include "console/figure.h"

struct CsvSheet {
    std::vector<Text> header;  // code page 737, as the screens hold texts
    std::vector<std::vector<Text>> rows;
    bool gathering = true;  // false: rows added are dropped (nobody keeps them)
};

// The cell of a number: ExactNumberText, the shortest text that reads back
// as the same double (".5", "1E-08"); that of a figure without a number is
// empty (FigureCell).
Text CsvCell(const Figure& f);

// Adds a row of numbers, and a row of a name and its number (nothing when
// the sheet is not gathering).
void AddNumbers(CsvSheet& sheet, const std::vector<double>& values);
void AddFigures(CsvSheet& sheet, const std::vector<Figure>& values);
void AddFigure(CsvSheet& sheet, const Text& name, const Figure& value);

// True when a file name typed for a report ends in ".csv", in any case.
bool IsCsvFileName(const Text& name);

// The sheet as the bytes of a CSV file.
std::string CsvBytes(const CsvSheet& sheet);

// Writes the sheet to the named file as every save is written (a file is
// replaced whole, a FIFO or device written as it is); fails with the file's
// error number.
void WriteCsvFile(const Text& name, const CsvSheet& sheet);

// The sheet of a screen's table for KeepScreenTable: it gathers its rows
// only when NUVRA_TABLE_DIR is set, so that screens pay nothing otherwise.
CsvSheet ScreenTable(std::vector<Text> header);

// With NUVRA_TABLE_DIR set, writes the sheet there as the next free
// "table-NNN.csv" and returns its path; otherwise does nothing and returns
// the empty text. A table that cannot be written (a folder that does not
// exist, a full disk) leaves the screen as it is: the strip of the next wait
// says why, once, and the empty text is returned.
std::string KeepScreenTable(const CsvSheet& sheet);
