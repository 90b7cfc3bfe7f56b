// Projects opened, made, saved and closed without any dialog, message box
// or document window: what plug-ins, converters and the file drop use. A
// quiet project is a project record with one window record and no view; its
// handle is that window's id. The reader or writer is chosen by the file's
// extension (compared without regard to case): ".KMD", ".KMT" and ".KMP"
// are project files, ".KMD2" and ".KMC" packed projects worked on through
// their unpacked copy. The file name a project keeps is the path as given.
//
// Every failure is a result of -1; nothing is shown.
#pragma once

#include "platform/base/wintypes.h"

// The paper table: short side and long side (mm) of paper numbers 0 to 11,
// A0, B0, A1, B1 … A5, B5.
extern const double CAD_PaperSizes[12][2];
// Their names in full-width letters ("Ａ０" … "Ｂ５").
extern const char* const CAD_PaperNames[12];

int QPR_NewProjectQuiet();
int QPR_OpenProjectQuiet(const char* path);
// Mode 2 saves an edited project first; any other mode discards changes.
void QPR_CloseProjectQuiet(int mode, LONG windowId);
// Saves the current project under path, or under its own name when path is
// null or empty; 0, or -1 (the old file stays whole).
int QPR_SaveProject(const char* path);
// The thumbnail of a project save (on at start).
void QPR_SetSaveProjectBitmap(int on);
int QPR_GetSaveProjectBitmap();
// Makes the window (0: the active view's) and its project current; 0, -1.
int QPR_SetCurProject(LONG windowId);
// The drawing of the current project: paper number, width, length,
// orientation and scale; 0, or -1 without a project.
int QPR_SetDrawing(int16_t paper, double width, double length, int16_t orientation, double scale);
// The setting file of parts: the user's copy of
// "<installation>\qzPlugins\Parts.Set" (see kernel::UserCopyToRead and
// UserCopyToWrite: the copy is made for a write).
void QPR_PartsSettingPath(char* out, size_t size, bool forWriting = false);
