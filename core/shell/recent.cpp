/*
 * Keeps a small in-memory list of recent projects, mirrors it to and from the settings, and turns
 * it into numbered menu items; a second half reads sections of a profile file into nested popups
 * or looks a link up in them. The recent half rests on g_list and g_count, which loading, adding
 * and clearing change and which saving, opening and menu building read. The address half keeps
 * nothing between calls: its fill and its lookup both go through SectionKeys and KeyValue and read
 * the file anew. In both halves a command id is a base plus an index, so list order and menu order
 * have to agree.
 */
#include "core/shell/recent.h"

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/classlib/window.h"
#include "core/commands/urllist.h"
#include "core/database/custmdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "core/shell/menus.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tools/fuzz/fuzz.h"

namespace {

// Only entries 0 to g_count - 1 are valid, newest at 0. Clearing resets the count alone, so old
// text may remain past it.
APP_RecentEntry g_list[kRecentMax];
int g_count = 0;

void Fill(APP_RecentEntry& e, const char* path, const char* name) {
  sjis::CopyBounded(e.Path, sizeof e.Path, path ? path : "");
  sjis::CopyBounded(e.Name, sizeof e.Name, name ? name : "");
}

}  // namespace

void APP_ClearRecentFiles() { g_count = 0; }
int APP_CountRecentFiles() { return g_count; }
const APP_RecentEntry* APP_GetRecentFile(int i) { return i >= 0 && i < g_count ? &g_list[i] : nullptr; }

void APP_LoadRecentFiles() {
  g_count = 0;
  for (int n = 1; n <= kRecentMax; ++n) {
    char key[32];
    std::snprintf(key, sizeof key, "RecentPath%d", n);
    std::string path = CustmData.GetProfileString("Recent", key, "");
    std::snprintf(key, sizeof key, "RecentPrj%d", n);
    std::string name = CustmData.GetProfileString("Recent", key, "");
    // An entry needs both its path and its name. Gaps close up: if only numbers 1 and 3 are
    // complete, they become entries 0 and 1.
    if (path.empty() || name.empty()) continue;
    Fill(g_list[g_count++], path.c_str(), name.c_str());
  }
}

void APP_SaveRecentFiles() {
  for (int n = 1; n <= kRecentMax; ++n) {
    char pathKey[32], nameKey[32];
    std::snprintf(pathKey, sizeof pathKey, "RecentPath%d", n);
    std::snprintf(nameKey, sizeof nameKey, "RecentPrj%d", n);
    if (n <= g_count) {
      CustmData.WriteProfileString("Recent", pathKey, g_list[n - 1].Path);
      CustmData.WriteProfileString("Recent", nameKey, g_list[n - 1].Name);
    } else {
      // Numbers past the count are deleted, or the next load would bring back entries that a
      // shorter list no longer has.
      CustmData.DeleteProfileKey("Recent", pathKey);
      CustmData.DeleteProfileKey("Recent", nameKey);
    }
  }
}

void APP_AddRecentFile(int nameFromPath, const char* path, const char* projectName) {
  if (!path || !*path) return;
  const char* name = projectName ? projectName : "";
  // 1.
  int found = -1;
  for (int i = 0; i < g_count && found < 0; ++i)
    if (sjis::CompareNoCase(g_list[i].Path, path) == 0) found = i;
  // Renaming happens before the early return below, so an entry already in front still gets its
  // new name.
  if (found >= 0 && !nameFromPath && sjis::CompareNoCase(g_list[found].Name, name) != 0)
    Fill(g_list[found], g_list[found].Path, name);
  // 2.
  if (found == 0) return;
  // 3.
  int drop;
  if (g_count == 0) {
    g_count = 1;
    drop = 0;
  } else {
    if (found < 0 && g_count < kRecentMax) ++g_count;
    // drop is the slot that the shift overwrites. With 3 entries, a new path makes the count 4 and
    // drop 3; with 5 it is 4, and the oldest is lost; a path found at 2 gives 2, so entries 3 and
    // up stay where they are.
    drop = found >= 0 ? found : g_count - 1;
  }
  // Runs from the back, so each entry is copied before its slot is overwritten.
  for (int i = drop; i > 0; --i) g_list[i] = g_list[i - 1];
  // 4.
  std::string own = name;
  if (nameFromPath) {
    // In Shift-JIS the backslash byte 0x5C can also be the second byte of a character, so a plain
    // byte search could split the name in the wrong place.
    const char* slash = sjis::FindLastChar(path, '\\');
    own = slash ? slash + 1 : path;
  }
  Fill(g_list[0], path, own.c_str());
}

void APP_OpenRecentFile(int id) {
  // The central execution passes every command id through here, so ids outside the list must
  // return without a message. Id 21 is entry 0.
  if (id < 21 || id > 20 + g_count) return;
  const APP_RecentEntry& e = g_list[id - 21];
  std::string lf = winpath::LinuxOf(e.Path);
  struct stat st;
  if (lf.empty() || stat(lf.c_str(), &st) != 0) {
    std::string text = std::string("\"") + e.Path + "\" は存在しません。";
    if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text.c_str(), nullptr);
    return;
  }
  // A copy of its own, since e refers into g_list and its text would change if the list shifted
  // while the project opens.
  std::string path = e.Path;
  APP_OpenFilePath(path.c_str());
}

// ---- The recent-file menu -----------------------------------------------------------

namespace {

constexpr int kFirstRecentId = 21;
constexpr size_t kShortPath = 40;
constexpr size_t kNameRoom = 41;
constexpr size_t kFolderRoom = 35;
constexpr size_t kCutName = 30;

HMENU MainMenuOf(CMainFrame* frame) {
  if (frame && frame->m_hWnd)
    if (HMENU m = GetMenu(frame->m_hWnd)) return m;
  return APP_ShellBars.mainMenu;
}

bool HasItem(HMENU menu, UINT id) {
  int position = -1;
  return menu && APP_FindMenuItem(menu, id, &position) != nullptr;
}

}  // namespace

void APP_RecentMenuText(int i, const char* path, const char* name, char* out, size_t size) {
  std::string p = path ? path : "", n = name ? name : "";
  std::string text;
  char number[16];
  // The "&" makes the digit the item's access key; i counts from 0, the menu from 1.
  std::snprintf(number, sizeof number, "&%d ", i + 1);
  if (p.size() < kShortPath) {
    text = number + p + " (" + n + ")";
  } else {
    // Drive, folder, file name and extension, as the C run-time splits them.
    std::string drive = p.size() >= 2 && p[1] == ':' ? p.substr(0, 2) : "";
    std::string rest = p.substr(drive.size());
    const char* slash = sjis::FindLastChar(rest.c_str(), '\\');
    std::string folder = slash ? rest.substr(0, static_cast<size_t>(slash - rest.c_str()) + 1) : "";
    std::string file = rest.substr(folder.size());
    // Searched in the file name alone, so a dot in a folder name is not taken for an extension.
    const char* dot = sjis::FindLastChar(file.c_str(), '.');
    std::string ext = dot ? file.substr(static_cast<size_t>(dot - file.c_str())) : "";
    std::string base = file.substr(0, file.size() - ext.size());
    size_t nameLength = base.size() + ext.size();
    if (nameLength < kNameRoom) {
      std::string joined = drive + folder;
      // The room for drive and folders shrinks as the file name grows. For
      // "C:\work\projects\alpha\building\house01.kmd" the name has 11 bytes and the room is 24:
      // the folder part goes from 32 to 31 to 22 bytes, giving
      // "C:\work\projects\alpha\...\house01.kmd".
      const size_t room = nameLength < kFolderRoom ? kFolderRoom - nameLength : 0;
      while (joined.size() >= room) {
        const char* cut = sjis::FindLastChar(joined.c_str(), '\\');
        // With a room of 0 the size test can't end the loop; it ends here once no backslash is
        // left, often with just the drive.
        if (!cut) break;
        joined.resize(static_cast<size_t>(cut - joined.c_str()));
      }
      text = number + joined + "\\...\\" + base + ext + " (" + n + ")";
    } else {
      // The cut goes through CutLength because a fixed byte count can fall inside a two-byte
      // character.
      std::string cut = base.substr(0, sjis::CutLength(base.c_str(), kCutName));
      text = number + drive + "\\...\\" + cut + "..." + ext + " (" + n + ")";
    }
  }
  if (out && size) sjis::CopyBounded(out, size, text.c_str());
}

int APP_BuildRecentMenu() {
  CMainFrame* frame = APP_GetMainFrame();
  HMENU recent = nullptr;
  if (!frame || !frame->m_hWnd || g_count == 0 || !CLI_GetRecentFileMenu(&recent) || !recent) return 0;
  HMENU main = MainMenuOf(frame);
  // A plug-in's own recent-file menu holds its items outside the main menu:
  // it is asked too, so that a second build changes the items it made.
  auto has = [&](UINT id) { return HasItem(main, id) || HasItem(recent, id); };
  // The list gets a line of its own above it, unless the menu already ends
  // with one (the main menu's File pop-up does: two lines showed).
  const int count = GetMenuItemCount(recent);
  const bool endsWithLine = count > 0 && (GetMenuState(recent, UINT(count - 1), MF_BYPOSITION) & MF_SEPARATOR);
  if (!has(kFirstRecentId) && !endsWithLine) AppendMenuA(recent, MF_SEPARATOR, 0, nullptr);
  for (int i = 0; i < g_count; ++i) {
    char text[512];
    APP_RecentMenuText(i, g_list[i].Path, g_list[i].Name, text, sizeof text);
    UINT id = static_cast<UINT>(kFirstRecentId + i);
    int position = -1;
    // An item that already has the id is changed in place, wherever it sits; only a missing one is
    // appended, so building again doesn't double the items.
    HMENU holder = main ? APP_FindMenuItem(main, id, &position) : nullptr;
    if (!holder) holder = APP_FindMenuItem(recent, id, &position);
    if (holder)
      ModifyMenuA(holder, id, MF_BYCOMMAND | MF_STRING, id, text);
    else
      AppendMenuA(recent, MF_STRING, id, text);
  }
  return 1;
}

// ---- The address list -------------------------------------------------------------

namespace {

constexpr DWORD kKeysMax = 1024;
constexpr DWORD kValueMax = 256;
const char kLinkMark[] = ",URL:";
const char kRootSection[] = "Root:1";
const char kInternetMenu[] = "ｲﾝﾀｰﾈｯﾄDB(&U)";
constexpr int kFixedItems = 3;

std::vector<std::string> SectionKeys(const char* file, const char* section) {
  std::vector<char> buf(kKeysMax, '\0');
  // With a null key the call returns the section's key names, each ended by a zero byte, with one
  // more zero after the last.
  GetPrivateProfileStringA(section, nullptr, "", buf.data(), kKeysMax, file);
  buf.back() = '\0';
  // Two zero bytes at the end guarantee that the walk below stops inside the buffer, even when the
  // section has more keys than fit.
  buf[kKeysMax - 2] = '\0';
  std::vector<std::string> keys;
  for (const char* p = buf.data(); *p; p += std::strlen(p) + 1) keys.emplace_back(p);
  return keys;
}

std::string KeyValue(const char* file, const char* section, const std::string& key) {
  char buf[kValueMax] = "";
  GetPrivateProfileStringA(section, key.c_str(), "", buf, kValueMax, file);
  buf[kValueMax - 1] = '\0';
  return buf;
}

// The names between the runs of "&" ('&' is never a trail byte).
std::vector<std::string> Names(const char* path) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = path; *p; ++p) {
    if (*p == '&') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

struct UrlFill {
  const char* file;
  // Counts across all folders of one fill, so it also gives the next free id.
  int links = 0;
  std::set<std::string> open;  // the sections of the folders above
};

// Adds one section's entries to the menu, recursing for folders. A value containing ",URL:" is a
// link titled by the text before the mark; any other value is a folder, and the whole value names
// its section while the part before the first ':' is its title. "Tools:2" shows as "Tools" and is
// read from section "Tools:2".
void FillSection(UrlFill& f, HMENU menu, const std::string& section, int depth) {
  f.open.insert(section);
  for (const std::string& key : SectionKeys(f.file, section.c_str())) {
    std::string value = KeyValue(f.file, section.c_str(), key);
    size_t mark = value.find(kLinkMark);
    if (mark != std::string::npos) {
      // The 200th link gets id 2000; later ones are skipped, while the loop goes on so that
      // folders still appear.
      if (kUrlFirstId + f.links > kUrlLastId) continue;  // no id left for it
      AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(kUrlFirstId + f.links), value.substr(0, mark).c_str());
      ++f.links;
      continue;
    }
    HMENU sub = CreatePopupMenu();
    if (!sub) continue;
    // Once attached, the popup belongs to its parent menu and is destroyed with it.
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), value.substr(0, value.find(':')).c_str());
    // A folder that is open above, or too deep, stays empty.
    if (depth + 1 < kUrlMenuDepth && !f.open.count(value)) FillSection(f, sub, value, depth + 1);
  }
  // Leaving the section frees its name again, so two sibling folders may show the same section;
  // only nesting inside itself is barred.
  f.open.erase(section);
}

}  // namespace

int APP_LookupUrlIn(const char* file, const char* path, char* outName, char* outAddress) {
  if (outName) outName[0] = '\0';
  if (outAddress) outAddress[0] = '\0';
  if (!file || !path) return 0;
  std::string section = kRootSection;
  for (const std::string& name : Names(path)) {
    for (const std::string& key : SectionKeys(file, section.c_str())) {
      std::string value = KeyValue(file, section.c_str(), key);
      size_t mark = value.find(kLinkMark);
      std::string address = mark == std::string::npos ? "" : value.substr(mark + std::strlen(kLinkMark));
      // The address is cut off before the comparison, so a name can match only the title part.
      if (mark != std::string::npos) value.resize(mark);
      if (value.compare(0, name.size(), name) != 0) continue;
      if (mark != std::string::npos) {
        if (outName) sjis::CopyBounded(outName, kValueMax, value.c_str());
        if (outAddress) sjis::CopyBounded(outAddress, kValueMax, address.c_str());
        return 1;
      }
      // The whole value, number included, is the next section's name. For "Folder&&Link", "Folder"
      // may match "Folder:2", and "Link" is then sought in section "Folder:2". A path that ends on
      // a folder answers 0.
      section = value;
      break;
    }
  }
  return 0;
}

int APP_LookupUrl(const char* path, char* outName, char* outAddress) {
  return APP_LookupUrlIn(URL_ListPath().c_str(), path, outName, outAddress);
}

// Only appends, and numbers from 1801 on each call, so a menu filled before must be emptied first
// or ids repeat. Folders are not in the count returned.
int APP_FillUrlMenu(HMENU menu, const char* file, const char* section) {
  if (!menu || !file || !section) return 0;
  UrlFill f;
  f.file = file;
  FillSection(f, menu, section, 0);
  return f.links;
}

// The address menu is the one the list fills: found by its title.
HMENU CMainFrame::GetUrlMenu() const {
  HMENU bar = MainMenuOf(APP_GetMainFrame());
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
    char text[257] = "";
    GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    // The title must match byte for byte, access key included.
    if (std::strcmp(text, kInternetMenu) == 0) return GetSubMenu(bar, i);
  }
  return nullptr;
}

int APP_InitUrlMenu(HMENU popup) {
  CMainFrame* frame = APP_GetMainFrame();
  HMENU bar = MainMenuOf(frame);
  int position = -1;
  HMENU parent = bar && popup ? APP_FindParentMenu(bar, popup, &position) : nullptr;
  if (!parent) return -1;
  char text[257] = "";
  GetMenuStringA(parent, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  if (std::strcmp(text, kInternetMenu) != 0) return -1;
  // Deletes from the end, since removing an item moves the later ones down a position. The first
  // three items stay, and a deleted folder takes its popup with it.
  for (int i = GetMenuItemCount(popup) - 1; i >= kFixedItems; --i) DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
  return APP_FillUrlMenu(popup, URL_ListPath().c_str(), kRootSection);
}

namespace urlmenu_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& name) {
    std::string file = winpath::ToWindows(name);
    HMENU menu = CreatePopupMenu();
    int links = APP_FillUrlMenu(menu, file.c_str(), kRootSection);
    // At most 200 links fit the id range, whatever the bytes say.
    if (links > kUrlLastId - kUrlFirstId + 1) std::abort();  // ids past their range
    DestroyMenu(menu);
    char title[kValueMax], address[kValueMax];
    for (const char* path : {"A", "Folder&&Link", "&&&", "x&y&&z"}) APP_LookupUrlIn(file.c_str(), path, title, address);
  });
  return 0;
}

}  // namespace urlmenu_fuzz
