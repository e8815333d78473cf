// The procedures that the menus run, one per method screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A series of values at positions 1 to n (position 0 unused).
using Series = std::vector<double>;

// Statistics submenu
void RunOneVariable();
void RunTwoVariable();
void RunMultipleRegression();
// With `present` 0 the data are asked for; otherwise x, y hold n pairs and
// `names` the header words of X and Y where a table gave them (code page 737),
// which the report graph names its axes by.
void RunPolynomialRegression(Series& x, Series& y, int16_t& n, int16_t& present, std::vector<std::string>& names);

// Probability and mathematics submenu
void RunNormal();
void RunInverseNormal();
void RunBinomial();
void RunPoisson();
void RunLinearSystems();
void RunTrigCalculator();

// Operations research submenu
void RunLinearProgram();
void RunCriticalPath();
void RunBreakEven();

// Main menu
void RunSpreadsheet();
void DosShell();
void ShowHelp();
