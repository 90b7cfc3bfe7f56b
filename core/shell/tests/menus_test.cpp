// The menu bar through the interface, the shortcut menu and the
// interrupting command.
#include <cstring>
#include <string>

#include "core/api/shellsvc.h"
#include "core/api/state.h"
#include "core/api/drawcom.h"
#include "core/shell/menus.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/user/menu.h"

namespace {

using shelltest::ShellTest;

class Menus : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    API_ResetPluginMenus();
  }
  void TearDown() override {
    ShellTest::TearDown();
    API_ResetPluginMenus();
    // A shortcut menu's ids outlast it (the choice arrives after it is
    // gone) until a figure's command starts: left here, a later test's File
    // commands (101 to 199) were taken as shortcut choices.
    for (int32_t& id : APP_ShortcutItems) id = 0;
  }
  HMENU Bar() { return GetMenu(Frame()->m_hWnd); }
  std::string Top(int i) {
    char buf[64] = {};
    GetMenuStringA(Bar(), static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
    return buf;
  }
  int Find(const char* prefix) {
    for (int i = 0; i < GetMenuItemCount(Bar()); ++i)
      if (Top(i).compare(0, std::strlen(prefix), prefix) == 0) return i;
    return -1;
  }
};

TEST_F(Menus, PopupNumbersFollowTheBarAndTheViewMenuTogglesAPopup) {
  ASSERT_TRUE(Start());
  int n = GetMenuItemCount(Bar());
  ASSERT_GT(n, 0);
  char file[] = "ﾌｧｲﾙ(&F)";
  EXPECT_EQ(CLI_GetMenuId(file), 1u);  // cut at "(" and numbered from 1
  int popup = CLI_CreatePopupMenu();
  EXPECT_EQ(popup, n + 1);
  EXPECT_EQ(CLI_AppendMenu(static_cast<unsigned>(popup), 6000, "項目", 1, nullptr), 1);
  EXPECT_EQ(CLI_AppendMenu(0, static_cast<unsigned>(popup), "追加(&X)", 1, nullptr), 1);
  EXPECT_EQ(Top(GetMenuItemCount(Bar()) - 1), "追加(&X)");
  EXPECT_STREQ(API_GetPluginMenu(popup)->Name, "追加");
  // The toggle command took the next free id; the view menu (if the bar has
  // one) holds its checked item.
  CAD_PluginCommandStruct* toggle = API_FindPluginCommand(6001);
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->Type, 2);
  if (Find("表示") >= 0) {
    HMENU view = GetSubMenu(Bar(), Find("表示"));
    EXPECT_TRUE(GetMenuState(view, 6001, MF_BYCOMMAND) & MF_CHECKED);
    int count = GetMenuItemCount(Bar());
    EXPECT_EQ(API_ExecPluginCommand(6001), 1);
    EXPECT_EQ(GetMenuItemCount(Bar()), count - 1);
    EXPECT_EQ(Find("追加"), -1);
    EXPECT_EQ(API_ExecPluginCommand(6001), 1);
    EXPECT_EQ(Find("追加"), count - 1);
  }
  // Moving by name: null to the front, empty to the end, unknown names fail.
  char src[] = "追加", none[] = "ありません", empty[] = "";
  EXPECT_EQ(CLI_MoveMenu(nullptr, src), 1);
  EXPECT_EQ(Find("追加"), 0);
  EXPECT_EQ(CLI_MoveMenu(empty, src), 1);
  EXPECT_EQ(Find("追加"), GetMenuItemCount(Bar()) - 1);
  EXPECT_EQ(CLI_MoveMenu(empty, none), 0);
  HMENU got = nullptr;
  EXPECT_EQ(CLI_GetPopupMenu(src, &got), Find("追加"));
  EXPECT_EQ(CLI_GetPopupMenuId(got), popup);
  EXPECT_EQ(CLI_DeleteMenu(src), 1);
  EXPECT_EQ(Find("追加"), -1);
  EXPECT_EQ(CLI_AppendMenu(1001, 6005, "範囲外", 1, nullptr), 0);
}

class Plain : public CAD_DrawComClass {
 public:
  explicit Plain(int answer) : answer_(answer) {}
  int StartCommand(char*) override {
    ++starts;
    return answer_;
  }
  int EndCommand() override {
    ++ends;
    return 1;
  }
  int starts = 0, ends = 0;

 private:
  int answer_;
};

TEST_F(Menus, ShortcutMenuKeepsAHundredIdsAndTwentySubMenus) {
  CLI_CreateShortCutMenu();
  EXPECT_EQ(API_IsShortCutMenuOpen(), 1);
  char text[] = "項目";
  for (int i = 0; i < 101; ++i) CLI_SetShortCutMenuItem(100 + i, text);
  EXPECT_EQ(GetMenuItemCount(API_GetShortCutSubMenu(0)), 101);
  EXPECT_EQ(APP_ShortcutItems[99], 199);  // the 101st item is shown but its id is not kept
  for (int i = 0; i < 21; ++i) CLI_CreateShortCutMenuPopup(text);
  EXPECT_NE(API_GetShortCutSubMenu(20), nullptr);
  EXPECT_EQ(API_GetShortCutSubMenu(21), nullptr);
  CLI_SetShortCutMenuItem(900, text);  // into the 20th
  EXPECT_EQ(GetMenuItemCount(API_GetShortCutSubMenu(20)), 1);
  // A sub-menu whose items are all greyed shows greyed.
  CLI_SetShortCutMenuStatus(900, 4);
  CLI_PopupShortCutMenu();
  HMENU top = API_GetShortCutSubMenu(0);
  EXPECT_TRUE(GetMenuState(top, static_cast<UINT>(GetMenuItemCount(top) - 1), MF_BYPOSITION) & MF_GRAYED);
  CLI_DestroyShortCutMenu();
  EXPECT_EQ(API_IsShortCutMenuOpen(), 0);
  EXPECT_EQ(API_GetShortCutSubMenu(1), nullptr);
}

TEST_F(Menus, InterruptingCommandsSaveAndGiveBackThePrompt) {
  ASSERT_TRUE(Start());
  char prompt[] = "始点";
  CLI_OutputPrompt(prompt, 0);
  Plain first(1), second(1), refusing(0);
  CLI_SetInterruptCommand(&first);
  EXPECT_EQ(API_GetInterruptCommand(), &first);
  // A second one ends the first; ending it gives back the prompt from
  // before the first, however many followed one another.
  CLI_SetInterruptCommand(&second);
  EXPECT_EQ(first.ends, 1);
  EXPECT_EQ(API_GetInterruptCommand(), &second);
  char other[] = "別";
  CLI_OutputPrompt(other, 0);
  CLI_UnsetInterruptCommand();
  EXPECT_EQ(second.ends, 1);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "始点");
  // One that declines to start is ended at once with the prompt back.
  CLI_OutputPrompt(prompt, 0);
  CLI_SetInterruptCommand(&refusing);
  EXPECT_EQ(API_GetInterruptCommand(), nullptr);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "始点");
}

}  // namespace
