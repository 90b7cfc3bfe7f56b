// The ｳｲﾝﾄﾞｳ menu of the desktop application, chosen with real X input: the
// desktop shows one drawing view, so what its items offer must be seen
// there, or the item is greyed.
#include <gtest/gtest.h>

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
#include "core/database/records.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "host/tests/x11/session.h"
#include "core/shell/projects.h"
#include "core/shell/recent.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "platform/mfc/afxwin.h"

namespace {

using namespace x11app;

// The drop-down of the bar opened by a click on its bar item.
bool OpenMenu(Session& s, const char* barText) {
  POINT bar{}, item{};
  bool enabled = false;
  if (!MenuItemPoints(s, barText, "ﾚｲﾔBOX", &bar, &item, &enabled)) return s.Fail(std::string("no ") + barText);
  return s.Do(std::string("open ") + barText, "xdotool mousemove --window $W " + N(bar.x) + " " + N(bar.y) + " click 1",
              [] { return x11test::MenuWindows().size() == 1; });
}

// Escape for an open menu; the pause lets the key arrive before the next
// step, whose click it would otherwise meet (the menu may be closed already).
bool CloseMenu(Session& s) {
  return s.Do("close the menu", "xdotool key Escape; sleep 0.5", [] { return x11test::MenuWindows().empty(); });
}

// Tile and cascade arrange the windows of the client window the desktop
// hides: greyed, and a click on them runs nothing.
void TileAndCascadeAreGreyed(Session& s) {
  ASSERT_TRUE(OpenMenu(s, "ｳｲﾝﾄﾞｳ"));
  for (const char* text : {"並べて表示", "重ねて表示"}) {
    POINT bar{}, item{};
    bool enabled = true;
    ASSERT_TRUE(MenuItemPoints(s, "ｳｲﾝﾄﾞｳ", text, &bar, &item, &enabled)) << text;
    EXPECT_FALSE(enabled) << text << " is offered, yet moves nothing a person sees";
  }
  POINT bar{}, tile{};
  bool enabled = true;
  ASSERT_TRUE(MenuItemPoints(s, "ｳｲﾝﾄﾞｳ", "並べて表示", &bar, &tile, &enabled));
  ShellControl.m_lastCommand = 0;
  // A greyed item keeps its menu open: Escape closes it.
  ASSERT_TRUE(s.Do("click 並べて表示",
                   "xdotool mousemove --window $W " + N(tile.x) + " " + N(tile.y) +
                       "; sleep 0.2; xdotool click 1; sleep 0.4; xdotool key Escape",
                   [] { return x11test::MenuWindows().empty(); }));
  EXPECT_NE(ShellControl.m_lastCommand, 901);
  EXPECT_NE(s.View(), nullptr);
}

TEST(X11Windows, TileAndCascadeAreGreyed) { InChild("wtile", false, TileAndCascadeAreGreyed); }

// The items after the menu's last separator: the window list.
std::vector<std::string> ListedWindows(HMENU menu, std::vector<UINT>* states = nullptr) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (!GetSubMenu(menu, i) && (state & MF_SEPARATOR)) {
      out.clear();
      if (states) states->clear();
      continue;
    }
    char text[128] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    out.push_back(text);
    if (states) states->push_back(state);
  }
  return out;
}

// A visible combo box or edit field of the frame's bars.
HWND FocusableBox(HWND frame) {
  struct Found {
    HWND h = nullptr;
  } found;
  EnumChildWindows(
      frame,
      [](HWND h, LPARAM p) -> BOOL {
        char cls[64] = "";
        GetClassNameA(h, cls, sizeof cls);
        if ((!strcasecmp(cls, "ComboBox") || !strcasecmp(cls, "Edit")) && IsWindowVisible(h) && IsWindowEnabled(h)) {
          reinterpret_cast<Found*>(p)->h = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.h;
}

HMENU WindowMenu(Session& s) {
  HMENU bar = GetMenu(s.Main());
  return GetSubMenu(bar, ItemPos(bar, "ｳｲﾝﾄﾞｳ"));
}

// The list names the drawing view's project and nothing of the hidden
// client window (where the start-up puts a project window of its own).
void TheListNamesTheView(Session& s) {
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  const size_t documents = app->DocTemplates().front()->Documents().size();
  app->OnFileNew();  // a project window in the hidden client, as the start-up makes one
  ASSERT_GT(app->DocTemplates().front()->Documents().size(), documents);
  CTkmdView* view = s.View();
  ASSERT_NE(view, nullptr);
  const std::string shown = ViewProject();

  ASSERT_TRUE(OpenMenu(s, "ｳｲﾝﾄﾞｳ"));
  std::vector<UINT> states;
  const std::vector<std::string> listed = ListedWindows(WindowMenu(s), &states);
  ASSERT_EQ(listed, std::vector<std::string>{"&1 noname"}) << "the list offers windows nobody sees";
  EXPECT_TRUE(states[0] & MF_CHECKED) << "the view's window is the active one";
  EXPECT_FALSE(states[0] & (MF_GRAYED | MF_DISABLED));

  // Chosen, it keeps the view and its project, and the keys end in the view.
  ASSERT_TRUE(CloseMenu(s));
  // The keys start in a box of a bar: the choice takes them to the view.
  HWND box = FocusableBox(s.Main());
  ASSERT_NE(box, nullptr);
  ::SetFocus(box);
  ASSERT_EQ(GetFocus(), box);
  std::vector<Step> choose = MenuPathSteps(s, "ｳｲﾝﾄﾞｳ", {"&1 noname"});
  ASSERT_FALSE(choose.empty());
  choose.back().done = [&] { return x11test::MenuWindows().empty() && GetFocus() == view->m_hWnd; };
  ASSERT_TRUE(s.Run(choose));
  EXPECT_EQ(s.View(), view);
  EXPECT_EQ(ViewProject(), shown);

  // A closed project leaves no window to list.
  std::vector<Step> close = MenuPathSteps(s, "ﾌｧｲﾙ", {"閉じる"});
  ASSERT_FALSE(close.empty());
  close.back().done = [&s] { return !FileWindowList.FindWindow(s.View()->m_windowId); };
  ASSERT_TRUE(s.Run(close));
  ASSERT_TRUE(OpenMenu(s, "ｳｲﾝﾄﾞｳ"));
  EXPECT_TRUE(ListedWindows(WindowMenu(s)).empty());
  ASSERT_TRUE(s.Do("close the menu", "xdotool key Escape", [] { return x11test::MenuWindows().empty(); }));
}

TEST(X11Windows, TheWindowListNamesTheDrawingViewsProject) { InChild("wlist", false, TheListNamesTheView); }

// The visible top-level windows but the main window (a box, a dialog).
std::vector<HWND> Others(Session& s) {
  struct Tops {
    HWND main;
    std::vector<HWND> found;
  } t{s.Main(), {}};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        Tops* t = reinterpret_cast<Tops*>(p);
        if (w != t->main && IsWindowVisible(w)) t->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&t));
  return t.found;
}


// File → 開く of the project the view shows: the box says it is open and
// names it, and points at no プラス１, which the desktop greys.
void OpenOfTheShownProject(Session& s) {
  CTkmdDoc* doc = APP_GetViewDocument();
  ASSERT_NE(doc, nullptr);
  CAD_FileData* fresh = FileWindowList.FindFile(doc->m_fileId);
  ASSERT_NE(fresh, nullptr);
  const std::string win = winpath::ToWindows(s.Dir() + "/shown.kmd");
  ASSERT_EQ(fresh->SaveProjectFile(win.c_str()), 0);
  ASSERT_EQ(APP_OpenFilePath(win.c_str()), 0);  // as the program opens FILE
  ASSERT_EQ(FileWindowList.CountFile(), 1);
  const std::string shown = ViewProject();
  const LONG fileId = APP_GetViewDocument()->m_fileId;

  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  ASSERT_FALSE(clicks.empty());
  const char kOpen[] = "プロジェクトを開く";
  const size_t before = script::History().size();
  ASSERT_TRUE(s.Run({
      Step{"File, Open", [clicks] { return clicks; }, [&] { return TopShows(kOpen); }},
      Step{"the name", [&] { return TypeAndReturn(kOpen, enc::Cp932ToUtf8(win)); },
           [&] { return !TopShows(kOpen) && !Others(s).empty(); }},
      Step{"Return on the box", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
           [&] { return Others(s).empty(); }},
  }));
  std::string said;
  for (size_t i = before; i < script::History().size(); ++i)
    if (script::History()[i].kind == "messagebox") said = script::History()[i].text;
  EXPECT_NE(said.find("プロジェクトがすでに開かれています。"), std::string::npos) << enc::Cp932ToUtf8(said);
  // Named as the other boxes name files: as it is spelt on the disk.
  EXPECT_NE(said.find(s.Dir() + "/shown.kmd"), std::string::npos)
      << "the box names the file: " << enc::Cp932ToUtf8(said);
  EXPECT_EQ(said.find("プラス１"), std::string::npos) << "the box sends a person to a greyed command";
  EXPECT_EQ(FileWindowList.CountFile(), 1);
  EXPECT_EQ(APP_GetViewDocument()->m_fileId, fileId);
  EXPECT_EQ(ViewProject(), shown);
}

TEST(X11Windows, OpenOfTheShownProjectNamesIt) { InChild("wopen", false, OpenOfTheShownProject); }

// ---- Projects recovered after an abnormal end -----------------------------

// A recovery list and packed copies of `count` projects (a.kmd, b.kmd,
// c.kmd in the session's folder, named recA, recB, recC), as the emergency
// save leaves them, and the start-up's question answered yes.
void LeaveRecovered(Session& s, int count) {
  const std::string temp = s.Dir() + "/tekuma/qzPlugins/Temp";
  std::system(("mkdir -p '" + temp + "'").c_str());
  std::string list = ";This File Created by Tekuma\n";
  for (const char* p : {"a", "b", "c"}) {
    if (p[0] - 'a' >= count) break;
    CAD_FileData f;
    CAD_ProjectInfo info;
    f.GetInfo(&info);
    std::snprintf(info.Name, sizeof info.Name, "rec%c", p[0] - 'a' + 'A');
    f.SetInfo(&info);
    const std::string seed = winpath::ToWindows(s.Dir() + "/seed-" + p + ".kmd");
    const std::string copy = winpath::ToWindows(temp + "/KDT0F" + p + ".KMC");
    if (f.SaveProjectFile(seed.c_str()) != 0 || PKD_SaveKMC(seed.c_str(), copy.c_str()) != 0) {
      s.Fail(std::string("no packed copy of ") + p);
      return;
    }
    list += winpath::ToWindows(s.Dir() + "/" + p + ".kmd") + "," + copy + "\n";
  }
  std::ofstream(temp + "/KIF00F1.TMP", std::ios::binary) << list;
  script::OnMessageBox("前回異常終了", IDYES);
}

std::string ShownPath() {
  CTkmdDoc* doc = APP_GetViewDocument();
  return doc && FileWindowList.FindFile(doc->m_fileId) ? doc->GetPathName() : "";
}

std::string Title(Session& s) {
  char t[256] = "";
  GetWindowTextA(s.Main(), t, sizeof t);
  return t;
}

// The project name a saved file holds, "" when it does not read.
std::string SavedName(const std::string& path) {
  CAD_FileData f;
  if (f.LoadProjectFile(winpath::ToWindows(path).c_str(), 0) != 0) return "";
  CAD_ProjectInfo info;
  f.GetInfo(&info);
  return info.Name;
}

// The questions whether to save, by the project they name.
std::vector<std::string> SaveQuestions() {
  std::vector<std::string> out;
  for (const script::Shown& q : script::History())
    if (q.text.find("が変更されています。") != std::string::npos) out.push_back(q.text.substr(0, q.text.find(' ')));
  return out;
}

// Each recovered project reached through the window: the first shown and
// saved by Ctrl+S, the third chosen from the window list, saved by the
// close's question, the second coming into the view once the third is
// closed, and the exit asking about the one still unsaved, once.
void EachRecoveredProjectIsReached(Session& s) {
  const std::string a = s.Dir() + "/a.kmd", b = s.Dir() + "/b.kmd", c = s.Dir() + "/c.kmd";
  const std::string wa = winpath::ToWindows(a), wb = winpath::ToWindows(b), wc = winpath::ToWindows(c);
  ASSERT_EQ(ShownPath(), wa);
  ASSERT_TRUE(OpenMenu(s, "ｳｲﾝﾄﾞｳ"));
  std::vector<UINT> states;
  EXPECT_EQ(ListedWindows(WindowMenu(s), &states), (std::vector<std::string>{"&1 a.kmd", "&2 b.kmd", "&3 c.kmd"}));
  ASSERT_FALSE(states.empty());
  EXPECT_TRUE(states[0] & MF_CHECKED);
  ASSERT_TRUE(CloseMenu(s));
  EXPECT_EQ(Title(s), "*a.kmd - Tekuma");

  // Ctrl+S saves the first to its own file; the box saying so is closed by Return.
  struct stat st;
  ASSERT_TRUE(s.Run({
      Step{"Ctrl+S", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key ctrl+s"; },
           [&] { return FindWindowA(nullptr, "Tekuma") != nullptr; }},
      Step{"Return on the box", [] { return ShownWindow("Tekuma", "D", true) + "sleep 0.3; xdotool key Return"; },
           [&] { return !FindWindowA(nullptr, "Tekuma"); }},
  }));
  EXPECT_EQ(SavedName(a), "recA");
  EXPECT_FALSE(APP_GetViewDocument()->IsProjectModified());

  // The third, chosen from the list, comes into the view.
  std::vector<Step> choose = MenuPathSteps(s, "ｳｲﾝﾄﾞｳ", {"&3 c.kmd"});
  ASSERT_FALSE(choose.empty());
  choose.back().done = [&] {
    return x11test::MenuWindows().empty() && ShownPath() == wc && Title(s) == "*c.kmd - Tekuma";
  };
  ASSERT_TRUE(s.Run(choose)) << "shown: " << ShownPath() << ", titled " << Title(s);
  EXPECT_EQ(GetFocus(), s.View()->m_hWnd);
  ASSERT_TRUE(OpenMenu(s, "ｳｲﾝﾄﾞｳ"));
  EXPECT_EQ(ListedWindows(WindowMenu(s)), (std::vector<std::string>{"&1 c.kmd", "&2 b.kmd", "&3 a.kmd"}));
  ASSERT_TRUE(CloseMenu(s));

  // Closed with yes to the question: saved, and the second comes.
  std::vector<Step> close = MenuPathSteps(s, "ﾌｧｲﾙ", {"閉じる"});
  ASSERT_FALSE(close.empty());
  close.back().done = [] { return FindWindowA(nullptr, "Tekuma") != nullptr; };
  close.push_back(ButtonStep(s, "Tekuma", "はい(&Y)", [&] { return ShownPath() == wb; }));
  ASSERT_TRUE(s.Run(close));
  EXPECT_EQ(SavedName(c), "recC");
  EXPECT_EQ(SaveQuestions(), std::vector<std::string>{"/recC"});
  ASSERT_TRUE(s.Do("the title", "true", [&] { return Title(s) == "*b.kmd - Tekuma"; }));
  ASSERT_TRUE(OpenMenu(s, "ｳｲﾝﾄﾞｳ"));
  EXPECT_EQ(ListedWindows(WindowMenu(s)), (std::vector<std::string>{"&1 b.kmd", "&2 a.kmd"}));
  ASSERT_TRUE(CloseMenu(s));

  // The exit asks about the second only (the first is saved), and no ends
  // the application without saving it.
  std::vector<Step> exit = MenuPathSteps(s, "ﾌｧｲﾙ", {"終了"});
  ASSERT_FALSE(exit.empty());
  exit.back().done = [] { return FindWindowA(nullptr, "Tekuma") != nullptr; };
  exit.push_back(ButtonStep(s, "Tekuma", "いいえ(&N)", [] { return AfxGetMainWnd() == nullptr; }));
  ASSERT_TRUE(s.Run(exit));
  EXPECT_EQ(SaveQuestions(), (std::vector<std::string>{"/recC", "/recB"}));
  EXPECT_NE(stat(b.c_str(), &st), 0) << "the second was saved after no";
  EXPECT_EQ(SavedName(a), "recA");
  EXPECT_EQ(SavedName(c), "recC");
}

TEST(X11Windows, EachRecoveredProjectIsReachedSavedAndAskedAboutOnce) {
  InChild("wrecover", false, EachRecoveredProjectIsReached, [](Session& s) { LeaveRecovered(s, 3); });
}

// Two recovered: the second chosen from the list and saved by Ctrl+S; the
// first, waiting unseen, is asked about at the exit and saved by yes.
void BothRecoveredProjectsAreSaved(Session& s) {
  const std::string a = s.Dir() + "/a.kmd", b = s.Dir() + "/b.kmd";
  ASSERT_EQ(ShownPath(), winpath::ToWindows(a));
  ASSERT_TRUE(OpenMenu(s, "ｳｲﾝﾄﾞｳ"));
  EXPECT_EQ(ListedWindows(WindowMenu(s)), (std::vector<std::string>{"&1 a.kmd", "&2 b.kmd"}));
  ASSERT_TRUE(CloseMenu(s));
  std::vector<Step> steps = MenuPathSteps(s, "ｳｲﾝﾄﾞｳ", {"&2 b.kmd"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [&] { return x11test::MenuWindows().empty() && Title(s) == "*b.kmd - Tekuma"; };
  steps.push_back(Step{"Ctrl+S", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key ctrl+s"; },
                       [] { return FindWindowA(nullptr, "Tekuma") != nullptr; }});
  steps.push_back(Step{"Return on the box",
                       [] { return ShownWindow("Tekuma", "D", true) + "sleep 0.3; xdotool key Return"; },
                       [&] { return !FindWindowA(nullptr, "Tekuma") && Title(s) == "b.kmd - Tekuma"; }});
  ASSERT_TRUE(s.Run(steps)) << "titled " << Title(s);
  EXPECT_EQ(SavedName(b), "recB");
  EXPECT_EQ(SavedName(a), "") << "the first was saved before anyone asked";

  std::vector<Step> exit = MenuPathSteps(s, "ﾌｧｲﾙ", {"終了"});
  ASSERT_FALSE(exit.empty());
  exit.back().done = [] { return FindWindowA(nullptr, "Tekuma") != nullptr; };
  exit.push_back(ButtonStep(s, "Tekuma", "はい(&Y)", [] { return AfxGetMainWnd() == nullptr; }));
  ASSERT_TRUE(s.Run(exit));
  EXPECT_EQ(SaveQuestions(), std::vector<std::string>{"/recA"});
  EXPECT_EQ(SavedName(a), "recA");
  EXPECT_EQ(SavedName(b), "recB");
}

TEST(X11Windows, TwoRecoveredProjectsAreBothReachedAndSaved) {
  InChild("wrecover2", false, BothRecoveredProjectsAreSaved, [](Session& s) { LeaveRecovered(s, 2); });
}

// A project chosen from the recent projects opens by its path, which the
// open upper-cases to decide the file's kind: the title and the window
// list name the file as the disk spells it.
void TheTitleSpellsTheFileAsTheDiskDoes(Session& s) {
  CTkmdDoc* doc = APP_GetViewDocument();
  ASSERT_NE(doc, nullptr);
  CAD_FileData* fresh = FileWindowList.FindFile(doc->m_fileId);
  ASSERT_NE(fresh, nullptr);
  const std::string win = winpath::ToWindows(s.Dir() + "/Plan-a.kmd");
  ASSERT_EQ(fresh->SaveProjectFile(win.c_str()), 0);
  APP_AddRecentFile(0, win.c_str(), "recent");
  APP_BuildRecentMenu();
  char text[512] = "";
  APP_RecentMenuText(0, win.c_str(), "recent", text, sizeof text);
  const std::string item = APP_CutAtParenthesis(text);  // as menu items are matched
  std::vector<Step> open = MenuPathSteps(s, "ﾌｧｲﾙ", {item.c_str()});
  ASSERT_FALSE(open.empty());
  open.back().done = [&] {
    return winpath::EqualNoCase(ShownPath().c_str(), win.c_str()) && Title(s) == "Plan-a.kmd - Tekuma";
  };
  ASSERT_TRUE(s.Run(open)) << "shown: " << ShownPath() << ", titled " << Title(s);
  ASSERT_TRUE(OpenMenu(s, "ｳｲﾝﾄﾞｳ"));
  EXPECT_EQ(ListedWindows(WindowMenu(s)), std::vector<std::string>{"&1 Plan-a.kmd"});
  ASSERT_TRUE(CloseMenu(s));
}

TEST(X11Windows, TheTitleSpellsTheFileAsTheDiskDoes) { InChild("wtitle", false, TheTitleSpellsTheFileAsTheDiskDoes); }

}  // namespace
