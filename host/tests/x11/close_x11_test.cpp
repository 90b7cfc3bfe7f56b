// A person closes the project from the File menu of the main window: the
// view shows nothing of the closed drawing and the title names no project;
// File → New brings a drawing back.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/statusbar.h"
#include "host/tests/x11/session.h"

namespace {

using namespace x11app;

bool ViewShowsAProject(Session& s) {
  CTkmdView* v = s.View();
  return v && FileWindowList.FindWindow(v->m_windowId) != nullptr;
}

// The status bar's rectangle and zoom panes.
std::string ViewPanes() {
  CPromptStatusBar* bar = APP_GetStatusBar();
  return bar ? bar->GetPaneText(2) + "|" + bar->GetPaneText(3) : "no bar";
}

std::string Title(Session& s) {
  char t[256] = "";
  GetWindowTextA(s.Main(), t, sizeof t);
  return t;
}

// How many colours the view's area shows on the screen (every other pixel).
size_t ViewColours(Session& s, const char* name) {
  Picture shot;
  if (!s.Screenshot(name, &shot)) return 0;
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const POINT o = s.InView(0, 0);
  std::set<uint32_t> seen;
  for (int y = 0; y < c.bottom; y += 2)
    for (int x = 0; x < c.right; x += 2) seen.insert(shot.At(o.x + x, o.y + y));
  return seen.size();
}

void CloseThenNew(Session& s) {
  ASSERT_TRUE(ViewShowsAProject(s));
  EXPECT_EQ(FileWindowList.CountFile(), 1) << "a project nobody sees is open beside the view's";
  ASSERT_GT(ViewColours(s, "open"), 1u) << "the paper and its navigation frame";
  EXPECT_NE(ViewPanes(), "|") << "an open view shows its rectangle and zoom";
  std::vector<Step> close = MenuPathSteps(s, "ﾌｧｲﾙ", {"閉じる"});
  ASSERT_FALSE(close.empty());
  close.back().done = [&s] { return !ViewShowsAProject(s); };
  ASSERT_TRUE(s.Run(close));
  EXPECT_EQ(ViewColours(s, "closed"), 1u) << "the closed drawing is still on the screen";
  EXPECT_EQ(Title(s), "Tekuma");
  EXPECT_EQ(ViewPanes(), "|") << "the closed view's rectangle and zoom stay in the status bar";
  EXPECT_TRUE(GetMenuState(GetMenu(s.Main()), 103, MF_BYCOMMAND) & MF_GRAYED) << "上書き保存 with no project";

  std::vector<Step> made = MenuPathSteps(s, "ﾌｧｲﾙ", {"新規作成"});
  ASSERT_FALSE(made.empty());
  made.push_back(ButtonStep(s, "プロジェクト変更設定", "OK(&Y)", [&s] { return ViewShowsAProject(s); }));
  ASSERT_TRUE(s.Run(made));
  EXPECT_GT(ViewColours(s, "new"), 1u);
  EXPECT_EQ(Title(s), "noname - Tekuma");
}

TEST(X11Close, TheClosedProjectLeavesTheViewAndTheTitle) { InChild("close", false, CloseThenNew); }

}  // namespace
