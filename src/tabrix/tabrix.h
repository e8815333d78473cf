// TABRIX, the small spreadsheet that NUVRA's main menu starts.
#pragma once

// Runs the spreadsheet over a console that has been set up, until "/Q";
// shuts the console down and returns the exit status.
int RunTabrix();
