// The probability and mathematics screens that the menus run.
#pragma once

void RunNormal();
void RunInverseNormal();
void RunBinomial();
void RunPoisson();
void RunTrigCalculator();
