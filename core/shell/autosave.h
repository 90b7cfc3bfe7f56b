// Auto-save and recovery.
//
// While the user works, timer 1 of the main window saves a copy of every
// modified project as a packed ".KMC" into the auto-save folder, and a
// recovery list "KIFxxxx.TMP" there records which copy belongs to which
// project. The emergency save writes the same copies and list. A normal exit
// drops every copy and the list, so only an abnormal end leaves them; the
// next start offers the saved copies, opens them under their projects'
// paths, marked modified, and deletes them at its exit.
//
// Nothing here touches another process's files: each run holds a lock on
// its own list (a ".LCK" companion) for its lifetime, a list is only read
// when no live run holds it and this user owns it, and leftover temporary
// entries are cleared only in this user's own temporary folder, while no
// other run of this user is alive and when untouched for an hour. Listed copy paths are outside input:
// only ".KMC" files inside the auto-save folder are opened or deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

// One project with an auto-saved copy (516 bytes in the system's list).
struct APP_RecoveryEntry {
  uint32_t FileId;
  char ProjectPath[256];  // "0" for a project without a file name
  char CopyPath[256];     // empty until the first copy
};

// Mode 8 auto-save, 2 emergency save, 0 the exit's close of every project.
// 0, or in mode 2 the result of the first failing save.
int APP_SaveAll(int mode);
// The save of the current project to its auto-save copy (modes 2 and 8 of
// the project save); 0, or -1.
int APP_SaveAutoCopy(int mode);
int APP_FindRecoveryEntry(long fileId);
// Deletes the project's copy with its companions and rewrites the list.
void APP_DropRecoveryEntry(long fileId);
const std::vector<APP_RecoveryEntry>& APP_RecoveryEntries();
// The recovery list of this run ("" before the first auto-save).
std::string APP_RecoveryListPath();
// The auto-save folder of the settings (Windows text, no trailing "\").
std::string APP_AutoSaveFolder();

// The timer procedure: nothing while a modal dialog runs, no window is open
// or a mouse button is down; else APP_SaveAll(8).
void APP_AutoSaveTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
// The same without the mouse test (the interface's save-now call).
void APP_AutoSaveNow();

// Opens an auto-saved copy as the project of projectPath ("0": none),
// marked modified; 0, or -1.
int APP_OpenRecovered(const char* projectPath, const char* copyPath);
// The recovery at start-up: leftover temporary entries, the write test of
// the auto-save folder, and the offer of every recovery list left behind.
// The number of projects opened.
int APP_RecoverAutoSaved();

// Files the shut-down deletes, in list order.
void APP_AddExitDelete(const char* path);
void APP_DeleteExitFiles();
const std::vector<std::string>& APP_ExitDeletes();

// ----- The recovery list as text ----------------------------------------------
constexpr char kRecoveryHeader[] = ";This File Created by Tekuma";
struct APP_RecoveryLine {
  std::string project;  // "0" for none
  std::string copy;
};
// Reads a list's bytes: 0 and its lines (each cut at its last comma; a line
// without a comma is skipped), or -1 when the first line does not begin with
// the header.
int APP_ParseRecoveryList(const char* data, size_t size, std::vector<APP_RecoveryLine>& out);

namespace recovery_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}

// The interface's calls: the switch, interval (minutes; 0 keeps it) and
// folder stored and written to the settings file at once, the timer and
// the emergency trap following the switch; read back (the folder buffer
// holds at least 256 bytes); one round now unless a modal dialog runs.
void CLI_SetAutoSaveCond(int on, int minutes, char* folder);
void CLI_GetAutoSaveCond(int* on, int* minutes, char* folder);
void CLI_AutoSaveNow();
