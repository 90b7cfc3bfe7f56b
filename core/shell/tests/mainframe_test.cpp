// The main frame as the start-up leaves it: its layout under the bars, the
// help texts of the prompt line, the context help, the application message
// and the refresh of external files when it gets the focus.
#include <dlfcn.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "core/api/shellsvc.h"
#include "core/classlib/app.h"
#include "core/api/drawcom.h"
#include "core/database/filedata.h"
#include "core/database/windowdata.h"
#include "core/io/filedialog.h"
#include "core/shell/pluginloader.h"
#include "core/database/filelist.h"
#include "core/dialogs/commandtext.h"
#include "core/dialogs/layerdlgs.h"
#include "core/shell/buildmode.h"
#include "core/shell/contexthelp.h"
#include "core/shell/menumask.h"
#include "core/shell/tests/shellfixture.h"

namespace {

using shelltest::ShellTest;

class MainFrame : public ShellTest {};

int Height(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r.bottom - r.top;
}

// The active project window keeps a client one pixel high: the frame shrinks
// to its caption, menu and docked bars, in place, and takes no activation
// from the window the user works in.
TEST_F(MainFrame, LayoutShrinksTheFrameToItsBarsWithoutTakingTheActivation) {
  HWND main = Start();
  ASSERT_NE(main, nullptr);
  BOOL maximised = FALSE;
  CMDIChildWnd* child = Frame()->MDIGetActive(&maximised);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(maximised);
  RECT client;
  ::GetClientRect(child->m_hWnd, &client);
  EXPECT_EQ(client.bottom - client.top, 1);
  RECT before;
  GetWindowRect(main, &before);
  EXPECT_EQ(before.right - before.left, 220);
  EXPECT_LT(before.bottom - before.top, 100);

  // A bar docked at the top makes the frame taller by the bar, no more; the
  // frame stays where it was and the host's window stays active.
  HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  SetActiveWindow(host);
  ASSERT_EQ(GetActiveWindow(), host);
  Frame()->ShowControlBar(&Frame()->m_mainBar, TRUE, FALSE);
  Frame()->DockControlBar(&Frame()->m_mainBar, AFX_IDW_DOCKBAR_TOP);
  RECT bar;
  GetWindowRect(Frame()->m_mainBar.m_hWnd, &bar);
  RECT after;
  GetWindowRect(main, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right - after.left, 220);
  EXPECT_EQ(Height(main), (before.bottom - before.top) + (bar.bottom - bar.top));
  ::GetClientRect(child->m_hWnd, &client);
  EXPECT_EQ(client.bottom - client.top, 1);
  EXPECT_EQ(GetActiveWindow(), host);
  DestroyWindow(host);
}

// While a menu item is highlighted the prompt line says what it does: the
// recent projects and the addresses by their ranges, any other command by its
// one-line description; with nothing highlighted the running command's prompt
// is back.
TEST_F(MainFrame, AHighlightedMenuItemPutsItsHelpOnThePromptLine) {
  HWND main = Start();
  ASSERT_NE(main, nullptr);
  ShellControl.OutputPrompt("始点を指示してください");
  const std::string prompt = ShellControl.GetShownPrompt();
  const std::string recent = "指定されたﾌﾟﾛｼﾞｪｸﾄを開きます。", url = "指定されたURLを表示します。";
  ASSERT_EQ(std::string(APP_GetCommandHelp(301)), "点を作図します。");
  struct Case {
    const char* name;
    UINT id, flags;
    std::string shown;
  } cases[] = {
      {"first recent", 21, MF_HILITE, recent},
      {"last of the recent range", 30, MF_HILITE, recent},
      {"first address", 1801, MF_HILITE, url},
      {"an address id no item carries", 1850, MF_HILITE, url},
      {"last address", 2000, MF_HILITE, url},
      {"past the addresses", 2001, MF_HILITE, APP_GetCommandHelp(2001)},
      {"a drawing command", 301, MF_HILITE, "点を作図します。"},
      {"a pop-up", 0, MF_HILITE | MF_POPUP, prompt},
      {"the menu closed", 0, 0xFFFF, prompt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame()->m_statusBar.SetPrompt("-");
    HMENU menu = c.flags == 0xFFFF ? nullptr : GetSubMenu(GetMenu(main), 0);
    SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(c.id, c.flags), reinterpret_cast<LPARAM>(menu));
    EXPECT_EQ(Frame()->m_statusBar.GetPaneText(0), c.shown);
  }
}

// The help contexts the help viewer was opened at, in order.
std::vector<int> HelpContexts() {
  std::vector<int> out;
  for (const auto& s : script::History())
    if (s.kind == "winhelp" && s.type == HELP_CONTEXT) out.push_back(s.answer);
  return out;
}

// F1 (the help command of the accelerators) opens the help at the context of
// the moment: the running command, shifted for section drawing or folded for
// the measuring range; the bar under the pointer; or, while another window
// is active, the layer box or the menu number.
TEST_F(MainFrame, F1OpensTheHelpOfTheMoment) {
  HWND main = Start();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(CurFile, nullptr);
  CAD_DrawComClass command;
  struct Case {
    const char* name;
    unsigned id;
    int mode;  // the building drawing command in force
    int context;
  } cases[] = {
      {"a drawing command", 311, APP_PLAN_DRAWING_COMMAND, 311},
      {"a wall in plan drawing", 501, APP_PLAN_DRAWING_COMMAND, 501},
      {"a wall in section drawing", 501, APP_SECTION_DRAWING_COMMAND, 2000000501},
      {"a command not shifted in section drawing", 505, APP_SECTION_DRAWING_COMMAND, 505},
      {"the range folded to one page", 1405, APP_PLAN_DRAWING_COMMAND, 391},
  };
  SetCursorPos(2000, 2000);  // over no bar
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    APP_SetBuildingDrawMode(c.mode);
    command.Id(c.id);
    CommandState.Command = &command;
    SetActiveWindow(main);
    script::Reset();
    MSG key{main, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
    ASSERT_TRUE(theApp.PreTranslateMessage(&key));  // the accelerator took it
    Drain();
    EXPECT_EQ(HelpContexts(), std::vector<int>{c.context});
  }
  // The coordinate box under the pointer gives its own page.
  Frame()->ShowControlBar(&Frame()->m_coordinateBox, TRUE, FALSE);
  RECT box;
  GetWindowRect(Frame()->m_coordinateBox.m_hWnd, &box);
  SetCursorPos((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  EXPECT_EQ(APP_ContextHelpId(), 1156u);
  SetCursorPos(2000, 2000);
  CommandState.Command = nullptr;

  // Another window active: the menu number, with the measuring range folded.
  HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  SetActiveWindow(other);
  APP_MenuNo = 903;
  EXPECT_EQ(APP_ContextHelpId(), 903u);
  APP_MenuNo = 730;
  EXPECT_EQ(APP_ContextHelpId(), 712u);
  APP_CustmHelpId = 8;  // a customisation page open
  EXPECT_EQ(APP_ContextHelpId(), 8u);
  APP_CustmHelpId = 0;
  DestroyWindow(other);
  // WM_HELP (from a window without the accelerator) does the same.
  script::Reset();
  SendMessageA(main, WM_HELP, 0, 0);
  EXPECT_EQ(HelpContexts().size(), 1u);
}

// The plug-ins hear of the start-up's end, of the application message's
// code 9 (with its value; unknown codes do nothing), and of the close: the
// exit question first, while the projects are still open, then the end.
TEST_F(MainFrame, ThePluginsHooksComeAtStartMessageAndClose) {
  const std::string dll = std::string(TEKUMA_BINARY_DIR) + "/testplugins/shell/TestHooks.dll";
  AfxSetArguments({"/DLL=" + Win(dll)});
  HWND main = Start();
  AfxSetArguments({});
  ASSERT_NE(main, nullptr);
  void* module = dlopen(dll.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr) << "the command line's module was not loaded";
  auto calls = reinterpret_cast<int (*)(const char*)>(dlsym(module, "HookCalls"));
  ASSERT_NE(calls, nullptr);
  const int before = calls("UserMessage");
  EXPECT_EQ(SendMessageA(main, kAppUserMessage, 9, 42), 0);
  EXPECT_EQ(calls("UserMessage"), before + 42);
  SendMessageA(main, kAppUserMessage, 7, 1000);
  EXPECT_EQ(calls("UserMessage"), before + 42);
  auto order = reinterpret_cast<const char* (*)()>(dlsym(module, "HookOrder"));
  ASSERT_NE(order, nullptr);
  EXPECT_STREQ(order(), "Init2;");
  CloseApplication();
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  EXPECT_STREQ(order(), "Init2;QueryExit;Term;");
  dlclose(module);
  App.FreeDLL();
  APP_ForgetPluginEntries();
}

// The frame's caption is the main title a plug-in set, else the product's.
TEST_F(MainFrame, TheCaptionIsTheMainTitle) {
  char title[] = "図面ｼｽﾃﾑ";
  CLI_SetMainTitle(title);
  HWND main = Start();
  ASSERT_NE(main, nullptr);
  char caption[64] = {};
  GetWindowTextA(main, caption, sizeof caption);
  EXPECT_STREQ(caption, "図面ｼｽﾃﾑ");
  EXPECT_EQ(Frame()->m_strTitle, "図面ｼｽﾃﾑ");
  char none[] = "";
  CLI_SetMainTitle(none);
}

// Back in the application, an external file changed meanwhile is read again;
// the current project stays what it was.
TEST_F(MainFrame, GettingTheFocusReloadsChangedExternalFiles) {
  HWND main = Start();
  ASSERT_NE(main, nullptr);
  CAD_FileData* f = CurFile;
  ASSERT_NE(f, nullptr);
  const LONG current = FileWindowList.GetCurFile();
  const std::string linux = dir_ + "/note.txt";
  shelltest::WriteText(linux, "old");
  utimbuf t{1700000000, 1700000000};
  utime(linux.c_str(), &t);
  std::string path = Win(linux);
  const LONG ext = f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1);
  ASSERT_GT(ext, 0);
  ASSERT_EQ(f->SetExternalFilePass(ext, EXTERNAL_TEXT, &path[0]), 0);
  ASSERT_EQ(f->LoadExternalText(ext, path.c_str()), 0);
  auto text = [&] {
    std::vector<char> out(CAD_EXT_TEXT_MAX, 0);
    f->GetExternalText(ext, out.data());
    return std::string(out.data());
  };
  ASSERT_EQ(text(), "old");
  shelltest::WriteText(linux, "new text");
  t = {1700000100, 1700000100};
  utime(linux.c_str(), &t);
  // Another project is current while the focus comes back.
  const LONG other = FileWindowList.InsertFile();
  ASSERT_EQ(FileWindowList.SetCurFile(current), 0);
  SendMessageA(main, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(text(), "new text");
  EXPECT_EQ(FileWindowList.GetCurFile(), current);
  FileWindowList.DeleteFile(other);
}

// The coordinate box's mirror buttons: each command toggles its own; a
// command that starts releases both.
TEST_F(MainFrame, MirrorButtonsToggleAndAStartingCommandReleasesThem) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(APP_IsMirrorX(), 0);
  ShellControl.ExecCommand(1331);
  EXPECT_EQ(APP_IsMirrorX(), 1);
  EXPECT_EQ(APP_IsMirrorY(), 0);
  ShellControl.ExecCommand(1332);
  EXPECT_EQ(APP_IsMirrorY(), 1);
  ShellControl.ExecCommand(1332);
  EXPECT_EQ(APP_IsMirrorY(), 0);
  ShellControl.ExecCommand(1332);
  ShellControl.ExecCommand(311);  // the two-point line starts
  ASSERT_NE(CommandState.Command, nullptr);
  EXPECT_EQ(APP_IsMirrorX(), 0);
  EXPECT_EQ(APP_IsMirrorY(), 0);
}

std::string g_readByPlugin;
int PluginReader(char* path, LONG, LONG, int) {
  g_readByPlugin = path;
  return 0;
}

// A dropped file of a plug-in's file type goes to its reader, whatever the
// case of its extension; it is not taken for a picture to import.
TEST_F(MainFrame, ADroppedFileOfAPluginTypeGoesToItsReader) {
  HWND main = Start();
  ASSERT_NE(main, nullptr);
  FileDialogs.AddFileType("図面変換", "*.zzq", PluginReader, nullptr, 0);
  const std::string linux = dir_ + "/drawing.ZzQ";
  shelltest::WriteText(linux, "not a project");
  g_readByPlugin.clear();
  script::Reset();
  ASSERT_TRUE(script::DropFiles(main, {Win(linux)}, POINT{5, 5}));
  Drain();
  EXPECT_TRUE(winpath::EqualNoCase(g_readByPlugin.c_str(), Win(linux).c_str())) << g_readByPlugin;
  for (const auto& shown : script::History()) EXPECT_EQ(shown.text.find("ﾄﾞﾛｯﾌﾟされたﾌｧｲﾙ"), std::string::npos);
  FileDialogs.ClearFileTypes();
}

}  // namespace
