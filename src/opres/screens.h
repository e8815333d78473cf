// The operations research screens that the menus run.
#pragma once

void RunLinearProgram();
void RunCriticalPath();
void RunBreakEven();
