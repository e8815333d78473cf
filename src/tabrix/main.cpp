// Entry point of the spreadsheet: runs TABRIX over the console.
#include <string>
#include <vector>

#include "console/startup.h"
#include "tabrix/tabrix.h"

int main(int argc, char** argv) { return RunOnConsole(std::vector<std::string>(argv + 1, argv + argc), RunTabrix); }
