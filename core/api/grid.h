// The interface's grid calls, over the current window's grid: the mode
// (0 none, 1 lines, 2 dots, …), the pitch and the origin. -1 without a
// current window.
#pragma once

int CLI_GetGrid(char* mode, double* px, double* py, double* ox, double* oy);
int CLI_SetGrid(char mode, double px, double py, double ox, double oy);
