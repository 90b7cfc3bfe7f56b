// The built-in attribute tables: before the default-parameter file is read,
// the start-up empties the four system tables and fills them from these, so
// that the system has every attribute even without "tkmd.sys": 14 line
// styles (1 current), 15 fonts (1 current), 16 colours (1 current) and 20
// hatch patterns (none current), each name 20 bytes wide ending in "＊".
// The patterns read their format lines from the pattern definition files of
// the plug-in folder.
#pragma once

#include "core/shell/folders.h"

#include <string>

void APP_InitSystemLStyles();
void APP_InitSystemFonts();
void APP_InitSystemColors();
// folder: where the pattern definition files lie (a Windows path).
void APP_InitSystemPatterns(const char* folder);
// The four in start-up order, the patterns from the plug-in folder.
void APP_InitSystemAttributes();
