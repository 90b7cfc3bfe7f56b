// The shell services of the interface that plug-ins call for file types,
// folders, the command line, titles and the main title. Texts are cut to
// their kept buffers on a character boundary.
#pragma once

#include "platform/base/wintypes.h"

// Appends a file type (name 31, pattern 11 bytes at most); always 1.
int CLI_RegisterFileType(char* name, char* pattern, int (*reader)(char* path, LONG fileId, LONG windowId, int mode),
                         int (*writer)(char* path, int), int flag);
// The path a registered reader or writer is being called for (out of at least 260 bytes).
void CLI_DllGetFileName(char* out);
// The plug-in folder, built on the first call; the same buffer every time.
char* CLI_GetTkmdDirectory();
// A copy of the application's command line (at most 295 characters).
char* CLI_GetCommandLine();
void CLI_SetMainTitle(char* title);
// The kept main title, "Tekuma Plugin" while none was set.
char* API_GetMainTitle();
void CLI_SetTitle(char* title);
char* CLI_GetDrawWindowTitle(LONG windowId);
// 1 when the bytes of text occur in the file, else 0.
int API_FileContainsString(const char* path, const char* text);

class CAD_DrawComClass;
class C_MAINWINDOW;

// ----- Commands -----
// The menu number word: the last command id kept by command routing.
int CLI_GetMenuNo();
void CLI_ExecCurCommandInit();
// Installs a command that interrupts the current one (ending one installed
// before); one whose StartCommand answers 0 is ended at once.
void CLI_SetInterruptCommand(CAD_DrawComClass* command);
// Ends it: its EndCommand, the interrupted prompt back, the interrupted id
// the menu number again. 0.
int CLI_UnsetInterruptCommand();
CAD_DrawComClass* API_GetInterruptCommand();
void CLI_SetPickHook(int (*hook)(double* x, double* y));
void CLI_CommandEvent(int);
void CLI_OutputWarning(char*, int);
void CLI_OutputIndicator(LONG, LONG, char*);

// ----- Cursor and fields -----
short CLI_CursorType();
void CLI_CursorType(short type);
void CLI_CursorLength(int length);
int CLI_CursorLength();
void CLI_SetParamBoxInitPosition(int field);
int CLI_GetParamBoxInitPosition();
void CLI_ShowDecimals(int value);
int CLI_ShowDecimals();
void CLI_UseFrameMenu(int use);
int CLI_UseFrameMenu();
void CLI_ShowFrameMenu(int shown);
int CLI_ShowUseFrameMenu();

// ----- Main window -----
HWND CLI_GetMainWindow();
char* CLI_GetMainWindow2();
void CLI_GetMainWindow(C_MAINWINDOW** out);
int CLI_GetMainWindowRect(int* x, int* y, int* width, int* height);
void CLI_MoveMainWindow(int x, int y, int width, int height);
void CLI_RedrawMainWindow();
void CLI_SetToolBarIcon(int button, int icon);
int API_GetToolBarIcon(int button);
// Loads the named icon from the first module holding it (the core, then the
// plug-ins) and makes it the main frame's icon; the name is kept.
void CLI_SetMainIcon(char* name);
const char* API_GetMainIcon();

// ----- Progress -----
// One progress display at a time: the frame's progress status bar while the
// frame's status bar (or that progress bar) shows, else the progress dialog.
void CLI_CreateProgressBar(char* title);
void CLI_SetProgressBarUnit(char* unit);
void CLI_SetProgressBarRange(unsigned long total);
void CLI_SetProgressBarCount(unsigned long count);
void CLI_DestroyProgressBar();

// ----- Help -----
// Opens the help file (folder empty: the application folder) at a context
// through one help object made on the first call, and notes that a plug-in
// opened help (the help key then skips its own).
void CLI_OpenHelp(char* folder, char* file, int context);
extern int APP_HelpOpened;

// ----- Gradation -----
// The prim's gradation from its extension record: 0; -1 without a current
// project or for an index outside the table (the outputs untouched).
int CLI_GetGradation(LONG prim, char* type, char* direction, char* third, short* colour1, short* colour2,
                     double* value);
// Both colours from the record's 32-bit colour word.
int CLI_GetGradation(LONG prim, char* type, char* direction, char* third, unsigned long* colour1,
                     unsigned long* colour2, double* value);
// The unsigned-long colour form changes nothing: -1.
int CLI_SetGradation(char type, char direction, char third, unsigned long colour1, unsigned long colour2, double value);

// Refills the line-style, font, colour and pattern boxes of the system menu
// bar from the current project's tables (the system tables without one).
void CLI_UpdateSystemMenu();
