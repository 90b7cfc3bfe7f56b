// The shell's list of the five projects opened or saved most recently,
// newest first, with the project name beside each path; kept in section
// "Recent" of the settings file ("RecentPath%d", "RecentPrj%d", 1 newest),
// and shown as the items 21 to 25 of the recent-file menu.
//
// Also the readers of the address list "UrlList.ini" (the list the
// internet-database commands use, URL_ListPath): the lookup of an
// "&&"-joined path of names, and the fill of the internet-database menu.
// The list is outside data: the fill goes at most kUrlMenuDepth folders
// deep, never into a folder that is already open above it (a list whose
// folders name each other ends), and numbers at most 200 links, 1801 to
// 2000, so that no address takes the ids of the keys above 2000.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/user/menu.h"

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
// Names and numbers the list's items in the recent-file menu (a separator
// first when there were none); 1 when built, 0 without a frame window,
// entries or menu.
int APP_BuildRecentMenu();
// The menu text of entry i ("&1 C:\dir\a.kmd (name)", long paths shortened).
void APP_RecentMenuText(int i, const char* path, const char* name, char* out, size_t size);

// The address list beside the settings (URL_ListPath). Splits the path at
// every run of "&": for each name in turn, the first entry of the current
// section whose value (before ",URL:") begins with the name is taken; a
// link ends the lookup with its name and address (1), a folder becomes the
// current section; a name that matches nothing is passed over. outName and
// outAddress hold 256 bytes each and are emptied first; 0 when no link.
int APP_LookupUrl(const char* path, char* outName, char* outAddress);
int APP_LookupUrlIn(const char* file, const char* path, char* outName, char* outAddress);

constexpr int kUrlFirstId = 1801;
constexpr int kUrlLastId = 2000;
constexpr int kUrlMenuDepth = 16;
// The internet-database popup when it opens: its items from position 3 on
// are replaced by the list's folders (popups) and links (ids from 1801).
// -1 for another popup (left alone); else the number of links.
int APP_InitUrlMenu(HMENU popup);
// Fills the menu from the section of the list file (a Windows path).
int APP_FillUrlMenu(HMENU menu, const char* file, const char* section);

namespace urlmenu_fuzz {
// The bytes as "UrlList.ini": filled into a menu and looked up.
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace urlmenu_fuzz
