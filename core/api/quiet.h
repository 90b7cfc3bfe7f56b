// The interface's quiet project calls, over core/database/quietproject.h:
// projects made, opened, saved and closed without any dialog or view, for
// plug-ins and converters. A quiet project's handle is its window's id.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

int CLI_NewProjectQuiet();
int CLI_OpenProjectQuiet(char* path);
// Mode 2 saves an edited project first; any other mode discards changes.
void CLI_CloseProjectQuiet(int mode, LONG windowId);
int CLI_SaveProject(char* path);
int CLI_SetSaveProjectBitmap(int on);
int CLI_SetDrawing(int16_t paper, double width, double length, int16_t orientation, double scale);
