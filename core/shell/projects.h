// The File-menu routines that move a project between the drawing database
// and the disk: open, save, save as and close, with the checks around them.
// Each takes a mode: the command id (102 to 105), 0 for the save the close
// question asks for, 2 for the emergency save and the recovery open, 5 for
// opening a path the caller gave, 8 for the auto-save.
//
// The kind of a file is its upper-cased extension: ".KMD" (written with its
// ".SET", ".PTH" and the 200 x 120 thumbnail ".BMP"), ".KMT" (a template,
// opened untitled), ".KMP" (parts, with "Parts.Set" of the plug-in folder),
// ".KMD2" and ".KMC" (packed, worked on through an unpacked copy), ".TMP"
// (never opened) and any other: the reader or writer a plug-in registered.
// Projects are shown in the drawing view; the routines act on its window.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

class CTkmdDoc;
// A new document of the drawing template bound to the project's window, in
// a child frame of its own (null when none can be made).
CTkmdDoc* APP_NewDocumentFor(LONG fileId, LONG windowId);

// 1 when a project was opened (or the open ended with the already-open
// message); 0 when the dialog was cancelled or the file could not be read
// (then no record of it is left).
int APP_OpenProject(int mode);
// Opens an auto-saved copy (mode 2): the project takes the recorded path
// ("0": none) and stays marked edited. APP_OpenProject's answer.
int APP_OpenAutoSavedCopy(const char* projectPath, const char* copyPath);
// Opens a path (upper-cased, mode 5). 0 when it opened, -1 when not.
int APP_OpenFilePath(const char* path);
// Set while the main frame handles files dropped on it (a message box of
// the drop may let the next drop in, which is then passed by); the net-open
// dialog then leaves an unreadable type to the drop's own message.
extern bool APP_DropInProgress;
// 0 when saved; -1 when nothing could be saved or the user cancelled.
int APP_SaveProject(int mode);
int APP_SaveProjectAs(int mode);
// Closes the view's window and every other window of its project, asking
// first when it holds changes (a plug-in's "TKMD_CustmQueryClose" answer of
// 1 or more stands for the user's). 0 when the project was closed; -1 when
// there was nothing to close, the close was cancelled or the save failed.
int APP_CloseProject(int mode);
// Command 101: a new project in the drawing view (the project dialog of a
// new project when one is set), which replaces the one it showed: that
// project is asked about when modified and then closed. Without a drawing
// view the new project gets a window of its own. 0 when made; -1 when the
// question was cancelled, its save failed or no project could be made.
int APP_NewProject();

// The question before a modified project goes: "%s が変更されています。\n
// 保存しますか？" with its title, a plug-in's "TKMD_CustmQueryClose" answer
// of 1 or more standing for the user's. IDYES, IDNO or IDCANCEL; IDNO for a
// project without changes.
int APP_AskSaveProject(LONG fileId);
// Whether the project holds changes (its edit flag or its document's flag).
bool APP_IsProjectModified(LONG fileId);
// Saves one project: the drawing view's as the save command does (asking
// a name when it has none), another under its own file name (asked when it
// has none). 0 when saved, -1 when not (the user was told why).
int APP_SaveOneProject(LONG fileId);
// Before the application ends: every modified project, the drawing view's
// first, is asked about (yes saves it). 0 when the end may go on; -1 when
// a question was cancelled or a save failed.
int APP_QuerySaveAll();

// The message of a project file that cannot be read: the system's
// "読み込めません。", then the file as Linux names it and why (detail: the
// reader's own reason, when it gave one).
std::string APP_CannotReadText(const char* path, const std::string& detail);
// The part after the system's text: the file and why, on lines of their own.
std::string APP_FileAndWhy(const char* path, const std::string& detail);
// A file's name as a box shows it: as Linux names it, in Shift-JIS.
std::string APP_ShownPath(const char* path);
// Why a file cannot be read that lies with the file system (none there, a
// folder, no permission, empty), in Japanese; "" for a readable file.
std::string APP_FileSystemProblem(const char* path);

// Opens the layer box when the registry's "LBoxVisible" says it was open as
// the last project closed and it is not open now.
void APP_ReopenLayerBox();
// which 0: the drive of the project folder; 1: of the present path. Warns
// when less than 10 MB are free, listing every drive's free space.
void APP_CheckDiskSpace(int which);
// How the check measures a Linux folder's file system: free bytes, -1 when
// it cannot be measured (tests put their own here).
extern long long (*APP_MeasureFreeBytes)(const char* linuxFolder);
// Removes leading blanks (a text of at most 63 characters). 1.
int APP_TrimLeftBlanks(char* text);

// The copy that modes 2 and 8 write to and read from (set by the auto-save).
void APP_SetAutoSaveCopy(const char* copyPath);
// The save dialog over the project kinds and registered types: the chosen
// path, or "" when cancelled.
std::string APP_AskProjectPath();
// The file-dialog filter of the project kinds and the registered types.
std::string APP_ProjectFilter(bool save);

// Command 108: deletes project files with their companions (".SET",
// ".PTH", ".BMP" of a project kind, ".KML" of ".DXF" and ".OPD"): the older
// shell lists a folder ("FILEDELETE_LIST"), the newer asks for one file.
// Always 1.
int APP_DeleteProjects(int mode);
// The project name and comment for a save under a new name ("PROJECT_NAME"),
// starting from the given ones: 1 with the new texts (the name without
// leading blanks, never empty), 0 when the dialog was closed without them.
int APP_AskProjectName(const char* name, const char* comment, std::string* outName, std::string* outComment);
// The older shell's open: the folder of a file chosen in the plain dialog
// listed ("FILEOPEN_LIST"); the chosen path, "" when cancelled.
std::string APP_OpenProjectList();
// The older shell's file input and output ("FILEMOVE_LIST", over the
// filter) and saved-drawing print ("SAVEPRINT_LIST") lists, each over the
// folder of a file chosen in the plain dialog. Always 1.
int APP_RunMoveList(const std::string& filter);
int APP_RunSavedPrintList();

// Command 109: asks, checks the current project and, when it finds damage
// and the user agrees, repairs it. 0 without a current project, else 1.
int APP_CheckProjectData();
// Command 132: the printer dialog over the main window. 1.
int APP_PrinterSetup();
