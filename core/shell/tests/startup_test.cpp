#include <sys/stat.h>

#include "core/api/frame.h"
#include "core/api/styles.h"
#include "core/classlib/app.h"
#include "core/classlib/registry.h"
#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
#include "core/database/styletables.h"
#include "core/shell/menus.h"
#include "core/shell/projects.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/kernel/files.h"
#include "platform/user/menu.h"
#include "platform/ole/ole.h"

namespace {

using shelltest::ReadText;
using shelltest::ShellTest;

// The texts of a menu's items, cut at their "(", with "-" for a separator.
std::vector<std::string> Items(HMENU m) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(m); ++i) {
    if (!GetSubMenu(m, i) && (GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)) {
      out.push_back("-");
      continue;
    }
    char buf[64] = {};
    GetMenuStringA(m, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
    out.push_back(APP_CutAtParenthesis(buf));
  }
  return out;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class Startup : public ShellTest {};

TEST_F(Startup, RunsThePhasesReducesTheMenuAndOpensTheFirstDocument) {
  Settings("CmdLog=1\r\n");
  HWND main = Start();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(APP_StartupComplete, 1);
  EXPECT_EQ(GetDllApp(), &theApp);
  EXPECT_EQ(Vantic_DllMain(nullptr, 0, nullptr), 1);
  EXPECT_EQ(GetDllMainWnd(), main);  // a second call does not start again
  EXPECT_EQ(APP_CountDocuments(), 1);
  // Without "tkmd.sys" the system tables hold the built-ins, and the first
  // document's project copied them: what is drawn there has colour 1.
  EXPECT_EQ(CLI_CountSystemPattern(), 20);
  ASSERT_GT(FileWindowList.CountFile(), 0);
  EXPECT_EQ(CLI_CountColor(), 16);
  EXPECT_EQ(CLI_CountFont(), 15);
  EXPECT_EQ(CLI_CountLStyle(), 14);
  EXPECT_EQ(CLI_GetCurColor(), 1);

  HMENU bar = GetMenu(main);
  EXPECT_EQ(Items(bar), (std::vector<std::string>{"ﾌｧｲﾙ", "応用", "ｳｲﾝﾄﾞｳ"}));
  EXPECT_EQ(Items(GetSubMenu(bar, 0)), (std::vector<std::string>{"印刷", "ﾌﾟﾘﾝﾀ設定", "-"}));
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 131u);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 1), 132u);
  EXPECT_EQ(Items(GetSubMenu(bar, 1)), (std::vector<std::string>{"計測", "使用要素数ｶｳﾝﾄ"}));
  // The window menu ends with the list of project windows.
  std::vector<std::string> window = Items(GetSubMenu(bar, 2));
  ASSERT_EQ(window.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(window.begin(), window.begin() + 4),
            (std::vector<std::string>{"ﾚｲﾔBOX", "ﾚｲﾔ一覧", "-", "-"}));
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 2), 4), 0xFF00u);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 2), 0), 903u);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 2), 1), 911u);

  // The main window is the small top-most frame with its title; the bars are hidden.
  RECT r;
  GetWindowRect(main, &r);
  EXPECT_EQ(r.right - r.left, 220);
  EXPECT_TRUE(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_TOPMOST);
  char title[64] = {};
  GetWindowTextA(main, title, sizeof title);
  EXPECT_STREQ(title, "Tekuma Plugin");
  EXPECT_FALSE(IsWindowVisible(Frame()->m_mainBar.m_hWnd));

  // Phase two left the main window's class for a second instance.
  char cls[256] = {};
  GetClassNameA(main, cls, sizeof cls);
  ASSERT_EQ(Registry.Create("Setting"), 0);
  char stored[1024] = {};
  EXPECT_EQ(Registry.GetString("ClassName", stored), 0);
  Registry.Close();
  EXPECT_STREQ(stored, cls);

  // Phases one and three wrote their log lines; the idle time flushes them.
  theApp.OnIdle(0);
  std::string log = ReadText(winpath::LinuxOf(APP_CmdLogPath().c_str()));
  for (const char* line : {"ﾍﾙﾌﾟを初期化しました", "ﾌﾟﾘﾝﾀを初期化しました", "ｳｨﾝﾄﾞｳの作成を終了しました"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(APP_CmdLogPath().rfind(Win(Config("qzPlugins")), 0), 0u);
}

TEST_F(Startup, LeavesItsSettingsInTheUsersConfigurationFolder) {
  ASSERT_NE(Start(), nullptr);
  CloseApplication();
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  EXPECT_TRUE(Exists(Config("qzPlugins/tkmd.sys")));
  EXPECT_NE(ReadText(Config("qzPlugins/Tkmd.ini")).find("WysiwygMode="), std::string::npos);
  // The placement and the class name went to the registry tree there.
  EXPECT_TRUE(Exists(dir_ + "/tekuma/registry"));
  EXPECT_EQ(theApp.GetProfileInt("Settings", "Length", 0), 44u);
}

TEST_F(Startup, AMissingSecondMessageFileFailsAfterTwoBoxes) {
  msg2_ = Win(dir_ + "/gone/tkmdmsg2.msg");
  EXPECT_EQ(Start(), nullptr);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  const auto& shown = script::History();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "ﾒｯｾｰｼﾞﾌｧｲﾙが見つかりません (" + msg2_ + ")");
  EXPECT_EQ(shown[0].caption, "Tekuma");
  EXPECT_EQ(shown[1].text, "いくつかのﾒｯｾｰｼﾞﾌｧｲﾙが読み込めなかった為、Tekumaの起動ができませんでした。");
  // The failed start left the thread and the application as they were: a
  // start with the file there succeeds in the same process.
  EXPECT_EQ(CoInitializeCount(), 0);
  msg2_.clear();
  EXPECT_NE(Start(), nullptr);
}

TEST_F(Startup, OleAlreadyInitialisedOnTheThreadFailsTheStart) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(Start(), nullptr);
  CoUninitialize();
  EXPECT_NE(Start(), nullptr);
}

TEST_F(Startup, ASecondInstanceHandsItsFileToTheFirst) {
  ASSERT_NE(Start(), nullptr);
  // A project to hand over.
  ASSERT_GT(FileWindowList.CountFile(), 0);
  std::string path = Win(dir_ + "/handed.kmd");
  ASSERT_EQ(FileWindowList.FindFile(FileWindowList.GetFileId(0))->SaveProjectFile(path.c_str()), 0);
  // The second start finds the first by its class, writes "OpenFile", sends
  // code 5 and stops; the first opens the file and deletes the value.
  std::string text = "\"" + path + "\"";
  App.CmdLine(&text[0]);
  EXPECT_EQ(ShellControl.CheckSingleInstance(), 0);
  EXPECT_EQ(APP_StartupFile, path);
  EXPECT_EQ(APP_CountDocuments(), 2);
  ASSERT_EQ(Registry.Create("Setting"), 0);
  char left[1024] = {};
  EXPECT_EQ(Registry.GetString("OpenFile", left), -1);
  Registry.Close();
  // With no file to hand over the second start only stops.
  char empty[1] = "";
  App.CmdLine(empty);
  EXPECT_EQ(ShellControl.CheckSingleInstance(), 0);
  EXPECT_EQ(APP_CountDocuments(), 2);
}

TEST_F(Startup, ShutdownWritesTkmdSysThatTheNextStartReads) {
  ASSERT_NE(Start(), nullptr);
  CAD_LStyleStruct s{};
  std::strcpy(s.Name, "kept line");
  s.Id = 77;
  s.LineType = 1;
  ASSERT_GE(SystemLStyleTable.Set(&s, -1), 0);
  CloseApplication();
  ASSERT_TRUE(Exists(Config("qzPlugins/tkmd.sys")));
  SystemLStyleTable.Init();
  CAD_LStyleStruct back{};
  ASSERT_LT(SystemLStyleTable.Get(&back, 77), 0);
  ASSERT_NE(Start(), nullptr);
  ASSERT_GE(SystemLStyleTable.Get(&back, 77), 0);
  EXPECT_STREQ(back.Name, "kept line");
}

// The shut-down frees the menus the plug-ins made and the unpacked copies of
// packed projects, and forgets both, so that the next start in the process
// numbers its own bar and finds no copy that is gone.
TEST_F(Startup, ShutdownFreesPluginMenusAndUnpackedCopies) {
  ASSERT_NE(Start(), nullptr);
  int attached = CLI_CreatePopupMenu(), loose = CLI_CreatePopupMenu();
  ASSERT_GT(attached, 0);
  ASSERT_EQ(loose, attached + 1);
  HMENU a = API_GetPluginMenu(attached)->Menu, b = API_GetPluginMenu(loose)->Menu;
  ASSERT_EQ(CLI_AppendMenu(0, unsigned(attached), "追加(&A)", 0, nullptr), 1);
  char folder[MAX_PATH] = {};
  ASSERT_EQ(PKD_MakeTempFolder(folder, sizeof folder), 0);
  std::string member = std::string(folder) + "\\plan.kmd";
  HANDLE f = CreateFileA(member.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  AddTempFile("C:\\work\\plan.kmd2", member.c_str());
  AddTempFolder("C:\\work\\plan.kmd2", member.c_str(), folder);
  const int before = PKD_GetTempKMD2Count();

  CloseApplication();
  EXPECT_FALSE(IsMenu(a));
  EXPECT_FALSE(IsMenu(b));
  EXPECT_EQ(API_CountPluginMenus(), 0);
  EXPECT_EQ(GetFileAttributesA(folder), INVALID_FILE_ATTRIBUTES);
  EXPECT_GE(before, 1);
  EXPECT_EQ(PKD_GetTempKMD2Count(), 0);
  char project[MAX_PATH] = {};
  EXPECT_EQ(PKD_GetTempKMD("C:\\work\\plan.kmd2", project), -1);

  ASSERT_NE(Start(), nullptr);
  // The new bar's pop-ups, not the old ones, and plug-in menus after them.
  int again = CLI_CreatePopupMenu();
  EXPECT_EQ(again, attached);
  ASSERT_NE(API_GetPluginMenu(1), nullptr);
  EXPECT_TRUE(IsMenu(API_GetPluginMenu(1)->Menu));
}

// Opening a project in the drawing view closes the project the view showed
// before (unchanged, so without a question): none is left listed without a
// document, and the next start in the process has only its own first project.
TEST_F(Startup, ShutdownDropsProjectsNoDocumentShows) {
  ASSERT_NE(Start(), nullptr);
  HWND host = MakeHostWithView("StartupHost");
  ASSERT_NE(host, nullptr);
  Drain();
  ASSERT_EQ(CLI_SetCurProject(0), 0);
  std::string kmd = dir_ + "/kept.kmd";
  ASSERT_EQ(CurFile->SaveProjectFile(Win(kmd).c_str()), 0);
  const LONG files = FileWindowList.CountFile();
  ASSERT_EQ(APP_OpenFilePath(Win(kmd).c_str()), 0);
  ASSERT_EQ(FileWindowList.CountFile(), files);
  CloseApplication();
  DestroyWindow(host);
  EXPECT_EQ(FileWindowList.CountFile(), 0);
  EXPECT_EQ(FileWindowList.CountWindow(), 0);
  EXPECT_EQ(CurFile, nullptr);
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(FileWindowList.CountFile(), 1);
  EXPECT_EQ(FileWindowList.CountWindow(), 1);
}

// The saved placement gives the place and the width; only a placement
// without a rectangle falls back to the creation width. The height is the
// layout's: the frame shows no more than its caption, menu and bars.
TEST_F(Startup, SavedPlacementKeepsTheSavedSize) {
  struct Case {
    const char* name;
    int right, bottom, width;
  } cases[] = {{"saved rectangle", 410, 320, 400}, {"no rectangle", 0, 0, 220}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theApp.SetRegistryKey("Marolek");
    theApp.WriteProfileInt("Settings", "Length", 44);
    theApp.WriteProfileInt("Settings", "PosLeft", 10);
    theApp.WriteProfileInt("Settings", "PosTop", 20);
    theApp.WriteProfileInt("Settings", "PosRight", c.right);
    theApp.WriteProfileInt("Settings", "PosBottom", c.bottom);
    HWND main = Start();
    ASSERT_NE(main, nullptr);
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, c.width);
    RECT client;
    ASSERT_NE(Frame()->MDIGetActive(), nullptr);
    ::GetClientRect(Frame()->MDIGetActive()->m_hWnd, &client);
    EXPECT_EQ(client.bottom - client.top, 1);
    EXPECT_LT(r.bottom - r.top, 100);
    // The close saves the placement again: start the next case afresh.
    script::OnMessageBox("", IDNO, false);
    SendMessageA(main, WM_CLOSE, 0, 0);
    Drain();
  }
}

}  // namespace
