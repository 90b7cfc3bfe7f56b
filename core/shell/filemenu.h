// The File-menu entries that open other parts' dialogs (file input and
// output 107, the registrations of line styles 121, fonts 122 and hatching
// patterns 124, saved-project printing 135), and the print of one saved
// project file through a project that no window shows. Each entry answers 1.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

int APP_MoveProjectFiles();
int APP_OpenLineStyleRegistration();
int APP_OpenFontRegistration();
int APP_OpenPatternRegistration();
int APP_PrintSavedProjects();
// Loads the file into a project record and window record of its own, asks
// for plan, layers and options ("SAVEPRINT_LAYER", with owner disabled
// meanwhile), prints that window and removes every record and unpacked
// copy it made. Always 1.
int APP_PrintSavedProject(HWND owner, char* path);
