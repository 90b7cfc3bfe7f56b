// PLACEHOLDER (see the header): to be deleted when the shell-frame work is merged.
#include "core/shell/placeholder_shellframe.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/classlib/app.h"
#include "core/classlib/mainwnd.h"
#include "core/shell/cmdlog.h"
#include "core/shell/frames.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/windows.h"

namespace {

// Not owned: APP_SetView stores the pointer and nothing here deletes the view, so it must be set
// to null before the view goes away. The accessors below answer null or 0 while it is null.
CTkmdView* g_view = nullptr;
std::vector<unsigned long> g_shown;
LRESULT LibraryFrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }
C_MAINWINDOW g_libMainWindow(1001, LibraryFrameProc, "TKMD_FRAME");

std::string Ini() { return APP_SettingsPath(); }

}  // namespace

std::string APP_PluginFolder() { return std::string(App.Directory()) + "\\qzPlugins"; }

// The folder is made at every call, before the path is converted, so that a file written under the
// returned path finds its folder in place.
std::string APP_UserPluginFolder() {
  std::string linux = kernel::ConfigFolder() + "/qzPlugins";
  kernel::MakeFolders(linux);
  return winpath::ToWindows(linux);
}

std::string APP_SettingsPath() { return APP_UserPluginFolder() + "\\Tkmd.ini"; }

int CUST_GetProfileInt(const char* section, const char* key, int defaultValue) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, Ini().c_str()));
}

// A missing key gives defaultValue; a value longer than the buffer comes back cut to 1023 bytes.
std::string CUST_GetProfileString(const char* section, const char* key, const char* defaultValue) {
  char buf[1024] = {};
  GetPrivateProfileStringA(section, key, defaultValue, buf, sizeof buf, Ini().c_str());
  return buf;
}

void CUST_WriteProfileLong(const char* section, const char* key, long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", value);
  WritePrivateProfileStringA(section, key, buf, Ini().c_str());
}

int CUST_Init() { return APP_LoadMessageFiles(); }

// Up to ten names are read. A value without a backslash is a file of APP_PluginFolder; one with a
// backslash is taken as it stands. The files are read here just to test them, and their bytes are
// dropped again.
int APP_LoadMessageFiles() {
  std::vector<std::string> slots(10);
  for (int i = 1; i <= 10; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "Msg%d", i);
    std::string v = CUST_GetProfileString("ディレクトリ", key, "");
    if (!v.empty()) slots[i - 1] = v.find('\\') == std::string::npos ? APP_PluginFolder() + "\\" + v : v;
  }
  // The first two slots have default names, so these two files are needed even when the settings
  // name none; slots 3 to 10 are skipped while empty.
  if (slots[0].empty()) slots[0] = APP_PluginFolder() + "\\tkmdmsg1.msg";
  if (slots[1].empty()) slots[1] = APP_PluginFolder() + "\\tkmdmsg2.msg";
  // A failure does not end the loop, so that each bad file gets its own message box before the
  // closing one and the result 0.
  bool failed = false;
  for (const std::string& s : slots) {
    if (s.empty()) continue;
    std::string bytes;
    if (!kernel::ReadWholeFile(winpath::LinuxOf(s.c_str()), bytes)) {
      std::string text = "ﾒｯｾｰｼﾞﾌｧｲﾙが見つかりません (" + s + ")";
      MessageBoxA(GetFocus(), text.c_str(), "Tekuma", MB_OK);
      failed = true;
    } else if (bytes.size() < 6) {
      std::string text = "正しいﾒｯｾｰｼﾞﾌｧｲﾙではありません (" + s + ")";
      MessageBoxA(GetFocus(), text.c_str(), "Tekuma", MB_OK);
      failed = true;
    }
  }
  if (failed) {
    MessageBoxA(GetFocus(), "いくつかのﾒｯｾｰｼﾞﾌｧｲﾙが読み込めなかった為、Tekumaの起動ができませんでした。", "Tekuma", MB_OK);
    return 0;
  }
  return 1;
}

// Nothing is displayed: the number is appended to the list that APP_ShownMessages hands out, in
// the order of the calls.
void CLI_OutputMessage(unsigned long number) { g_shown.push_back(number); }
const std::vector<unsigned long>& APP_ShownMessages() { return g_shown; }

void APP_OpenCommandLog(int on, int sizeMB) {
  APP_CmdLogSettings& s = APP_CmdLog();
  s.on = on;
  s.sizeMB = sizeMB;
  s.folder = APP_UserPluginFolder();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_mon counts from 0, so January is stored as 0 + 1 = 1, while tm_mday already counts from 1.
  s.month = tm.tm_mon + 1;
  s.day = tm.tm_mday;
  s.hour = tm.tm_hour;
  s.minute = tm.tm_min;
}
void APP_FlushCommandLog() { APP_FlushLog(); }
void APP_CloseCommandLog() { APP_FlushLog(); }
void APP_LogCommandStart(int id) { APP_WriteLog(0, "[%ld]が開始されました", static_cast<LONG>(id)); }

// Null when there is no main window or it is not a CMainFrame, so callers have to test the result.
CMainFrame* APP_GetMainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
CTkmdView* APP_GetView() { return g_view; }
void APP_SetView(CTkmdView* view) { g_view = view; }
C_WINDOW* APP_LibMainWindow() { return &g_libMainWindow; }
CTkmdDoc* APP_GetViewDocument() { return g_view ? g_view->GetDocument() : nullptr; }
long APP_GetViewWindowId() { return g_view ? g_view->m_windowId : 0; }

// Goes through templates, documents and views in turn and ends at the first match; views of
// another class are passed over by the cast.
CTkmdView* APP_FindViewByWindow(long windowId) {
  CWinApp* app = AfxGetApp();
  if (!app) return nullptr;
  for (CDocTemplate* t : app->DocTemplates())
    for (CDocument* d : t->Documents())
      for (CView* v : d->Views())
        if (CTkmdView* tv = dynamic_cast<CTkmdView*>(v))
          if (tv->m_windowId == windowId) return tv;
  return nullptr;
}

int APP_CountDocuments() {
  CWinApp* app = AfxGetApp();
  int n = 0;
  if (app)
    for (CDocTemplate* t : app->DocTemplates()) n += static_cast<int>(t->Documents().size());
  return n;
}

void APP_UpdatePickButtons(int) {}
void APP_ToggleCursorConstraint(int) {}
void APP_UpdateSelectButtons(int) {}
