// The frame of the programming interface: the current project and window
// that every CLI_ function acts on, the open projects, their files, undo
// steps and information, the settings that plug-ins read, memory blocks that
// live until the next command starts, and the table capacities.
//
// Without a current project a function does nothing and answers -1 for a
// status, change, lookup or index, 0 for a count or predicate, null for a
// text. Ids of projects and windows count from 1; window 0 stands for the
// drawing view's window, or the first window when there is no drawing view.
#pragma once

#include "core/database/initdata.h"
#include "platform/base/wintypes.h"

// The defaults of new projects.
struct CLI_CustmFileNewAttrTag {
  char Paper;
  char Orientation;
  char ScaleIndex;
  double Scale;
};

// ----- Current project, window and open projects -----
int CLI_SetCurProject(LONG windowId);
int CLI_SetCurWindow(LONG windowId);
LONG CLI_GetCurFile();
LONG CLI_GetCurWindow();
LONG CLI_GetCurWinFile();
LONG CLI_GetFileId(LONG index);
LONG CLI_CountFile();
int CLI_CountProject();
LONG CLI_InsertFile();
int CLI_DeleteFile(LONG fileId);
// The open project named exactly projectName: its file path; the current
// project stays current.
int CLI_GetFileName(char* projectName, char* outPath);

// ----- Project life cycle and files -----
int CLI_NewProject();
int CLI_NewProject(int);
int CLI_OpenProject(char* path);
// Closes the project of a window (0: the drawing view's) through the close
// command 105. An edited project: mode 0 drops the changes, 1 closes, 2
// saves first, any other mode leaves it open.
void CLI_CloseProject(int mode, LONG windowId);
int CLI_Load(char* path);
int CLI_Save(char* path);
int CLI_LoadSetFile(char* path);
int CLI_SaveSetFile(char* path);
int CLI_LoadPathFile(char* path);
int CLI_SavePathFile(char* path);
int CLI_SetTkmdMode(int mode);
int CLI_GetTkmdMode();

// ----- Undo -----
int CLI_SetUndo();
void CLI_ClearUndo();

// ----- Project information -----
// The texts are cut to their fields (name 60, date 10, comment 101 bytes) on
// a character boundary; readers get at most those and a NUL.
int CLI_SetProjectName(char* name);
int CLI_GetProjectName(char* out);
int CLI_SetProjectDate(char* date);
int CLI_GetProjectDate(char* out);
int CLI_SetProjectComment(char* comment);
int CLI_GetProjectComment(char* out);
int CLI_SetEditFlag(int flag);
int CLI_GetEditFlag(int* out);
int CLI_SetFileName(char* path);
int CLI_GetFileName(char* out);

// ----- Settings that plug-ins read -----
char* CLI_GetProjectPath();
char* CLI_GetCustmPrjPath();
void CLI_SetProjectPath(char* path);
char* CLI_GetPartsPath();
void CLI_SetPartsPath(char* path);
void CLI_GetCustmFileNewAttr(CLI_CustmFileNewAttrTag* out);
char CLI_GetCustmArcDivide(int* second);
char CLI_GetCustmTextAngle();
short CLI_GetCustmTabStop();
void CLI_SetPrjFolder(char* folder);
// Makes a new empty file "~KM....TMP" in the temporary folder and gives its
// path (out of at least 260 bytes); 1, or 0 with out empty when none could
// be made. Files made so are removed when the core library is unloaded.
int CLI_GetTempFileName(char* out);

// ----- Memory blocks and capacities -----
void* CLI_AllocateMemory(unsigned size);
void CLI_FreeMemory();
void CLI_InitCadInitData();
void CLI_GetCadInitData(CAD_InitDataStruct* out);
// 1 when every count is at least 1 (then stored), else 0 and nothing changes.
int CLI_SetCadInitData(CAD_InitDataStruct* in);
