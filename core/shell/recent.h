// The shell's list of the five projects opened or saved most recently,
// newest first, with the project name beside each path; kept in section
// "Recent" of the settings file ("RecentPath%d", "RecentPrj%d", 1 newest).
// The menu items of the list (ids 21 to 25) are built by the recent-file menu.
#pragma once

constexpr int kRecentMax = 5;

struct APP_RecentEntry {
  char Path[256];
  char Name[62];
};

void APP_LoadRecentFiles();
void APP_SaveRecentFiles();
// Puts the path first (an entry of the same path, compared without regard to
// case, moves up; the sixth drops out). nameFromPath: the name is the path's
// file name and extension; else the given name (which also renames the
// entry found).
void APP_AddRecentFile(int nameFromPath, const char* path, const char* projectName);
int APP_CountRecentFiles();
const APP_RecentEntry* APP_GetRecentFile(int index);
// Ids 21 to 20 + count open their entry; a missing file is said and stays listed.
void APP_OpenRecentFile(int id);
void APP_ClearRecentFiles();
