#include "core/shell/recent.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/classlib/window.h"
#include "core/database/custmdata.h"
#include "core/shell/globals.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"

namespace {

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
    drop = found >= 0 ? found : g_count - 1;
  }
  for (int i = drop; i > 0; --i) g_list[i] = g_list[i - 1];
  // 4.
  std::string own = name;
  if (nameFromPath) {
    const char* slash = sjis::FindLastChar(path, '\\');
    own = slash ? slash + 1 : path;
  }
  Fill(g_list[0], path, own.c_str());
}

void APP_OpenRecentFile(int id) {
  if (id < 21 || id > 20 + g_count) return;
  const APP_RecentEntry& e = g_list[id - 21];
  std::string lf = winpath::LinuxOf(e.Path);
  struct stat st;
  if (lf.empty() || stat(lf.c_str(), &st) != 0) {
    std::string text = std::string("\"") + e.Path + "\" は存在しません。";
    if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text.c_str(), nullptr);
    return;
  }
  std::string path = e.Path;
  APP_OpenFilePath(path.c_str());
}
