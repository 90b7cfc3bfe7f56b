// Opening, saving and closing projects, as far as the start-up, the main
// frame and the built-in commands need them. Each takes the mode the
// commands give it (the command id, 0 for the close query, 5 for a path).
#pragma once

// Opens a project file: into the drawing view when there is one, else into
// a new project window. 0, or -1 after the message of the failure.
int APP_OpenFilePath(const char* path);
int APP_OpenProject(int mode);
// Saves the current project under its path (asking for one when it has
// none). 0, -1 when it failed or was cancelled.
int APP_SaveProject(int mode);
int APP_SaveProjectAs(int mode);
// Closes the current project, asking first when it holds changes (yes
// saves, no drops them). 0 closed, -1 the user cancelled or the save failed.
int APP_CloseProject(int mode);
