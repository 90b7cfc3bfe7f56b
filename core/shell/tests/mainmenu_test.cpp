// The main menu of the desktop application: whole, every item where the
// command tables put it with their text; every command item either enabled
// and answered by the central execution or greyed; the accelerators typed
// into any window of the application reaching their commands.
#include <fstream>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/shell/menumask.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/base/encoding.h"
#include "platform/user/menu.h"

namespace {

using shelltest::ShellTest;

struct Line {
  std::string path, what;  // what: the id, "popup" or "-"
};

// The menu as the data file states it (texts turned into the system's code page).
std::vector<Line> Expected() {
  std::ifstream in(std::string(TEKUMA_SOURCE_DIR) + "/core/shell/tests/data/mainmenu.txt");
  std::vector<Line> out;
  std::string s;
  while (std::getline(in, s)) {
    if (s.empty() || s[0] == '#') continue;
    size_t tab = s.find('\t');
    out.push_back({enc::Utf8ToCp932(s.substr(0, tab)), s.substr(tab + 1)});
  }
  return out;
}

// An item's text as the menu shows it, without the accelerator after the tab.
std::string Label(HMENU m, int i) {
  char buf[256] = {};
  GetMenuStringA(m, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
  std::string t = buf;
  return t.substr(0, t.find('\t'));
}

// The project windows the window menu lists (ids from 0xFF00, after a
// separator of their own) come and go with the windows: not part of it.
int ItemsBeforeWindowList(HMENU m) {
  int n = GetMenuItemCount(m);
  for (int i = 0; i < n; ++i)
    if (!GetSubMenu(m, i) && GetMenuItemID(m, i) >= 0xFF00) return i > 0 ? i - 1 : 0;
  return n;
}

// What the plug-ins of the plug-in folder add (their commands have ids from
// 6000 on, their pop-ups hold only such) is not the core's menu.
bool PluginItem(HMENU m, int i) {
  HMENU sub = GetSubMenu(m, i);
  if (!sub) return GetMenuItemID(m, i) >= 6000 && GetMenuItemID(m, i) < 0xFF00;
  const int n = GetMenuItemCount(sub);
  for (int k = 0; k < n; ++k)
    if (!PluginItem(sub, k)) return false;
  return n > 0;
}

void Walk(HMENU m, const std::string& prefix, std::vector<Line>* out) {
  for (int i = 0; i < ItemsBeforeWindowList(m); ++i) {
    if (PluginItem(m, i)) continue;
    if (HMENU sub = GetSubMenu(m, i)) {
      out->push_back({prefix + Label(m, i), "popup"});
      Walk(sub, prefix + Label(m, i) + "/", out);
    } else if (GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
      out->push_back({prefix + "-", "-"});
    } else {
      out->push_back({prefix + Label(m, i), std::to_string(GetMenuItemID(m, i))});
    }
  }
}

struct Item {
  HMENU menu;
  int pos;
  UINT id;
};

// The command items in menu order, each popup told that it opens first, as
// the frame is when a person opens it (its update handlers set the states).
void Commands(HWND frame, HMENU m, std::vector<Item>* out) {
  SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m), 0);
  for (int i = 0; i < ItemsBeforeWindowList(m); ++i) {
    if (PluginItem(m, i)) continue;
    if (HMENU sub = GetSubMenu(m, i)) {
      Commands(frame, sub, out);
    } else if (!(GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)) {
      out->push_back({m, i, GetMenuItemID(m, i)});
    }
  }
}

bool Greyed(const Item& it) {
  return (GetMenuState(it.menu, static_cast<UINT>(it.pos), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) != 0;
}

class MainMenu : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    APP_SetDesktopApplication(1);
    main_ = Start();
    ASSERT_NE(main_, nullptr);
    host_ = MakeHostWithView("MainMenuHost");
    ASSERT_NE(APP_GetView(), nullptr);
    // Every dialog and question a command opens is cancelled.
    script::OnDialog("", IDCANCEL, false);
    script::OnMessageBox(
        "",
        [](const std::string&, const std::string&, UINT type) {
          UINT buttons = type & 0xF;
          return buttons == MB_OK ? IDOK : buttons == MB_YESNO ? IDNO : IDCANCEL;
        },
        false);
  }
  void TearDown() override {
    if (host_ && IsWindow(host_)) DestroyWindow(host_);
    ShellTest::TearDown();
    APP_SetDesktopApplication(0);
  }
  HWND main_ = nullptr, host_ = nullptr;
};

TEST_F(MainMenu, IsWholeWithTheTextsAndPlacesOfTheCommandTables) {
  std::vector<Line> shown;
  Walk(GetMenu(main_), "", &shown);
  std::vector<Line> want = Expected();
  ASSERT_GT(want.size(), 250u);
  size_t n = std::min(shown.size(), want.size());
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(enc::Cp932ToUtf8(want[i].path));
    EXPECT_EQ(enc::Cp932ToUtf8(shown[i].path), enc::Cp932ToUtf8(want[i].path));
    EXPECT_EQ(shown[i].what, want[i].what);
  }
  EXPECT_EQ(shown.size(), want.size());
  // The accelerator list wrote its keys into the items.
  char text[64] = {};
  GetMenuStringA(GetMenu(main_), 220, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "移動／回転(&M)\tF7");
  GetMenuStringA(GetMenu(main_), 131, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "印刷(&P)...\tCtrl+P");
}

TEST_F(MainMenu, EveryCommandIsEnabledAndAnsweredOrGreyed) {
  APP_UpdateMenuMask(1);
  std::vector<Item> items;
  Commands(main_, GetMenu(main_), &items);
  ASSERT_GT(items.size(), 200u);
  int enabled = 0, greyed = 0;
  // Exit and close end what the others need: they come last.
  std::vector<Item> last;
  for (const Item& it : items) {
    SCOPED_TRACE("command " + std::to_string(it.id));
    if (it.id == 141 || it.id == 105) {
      last.push_back(it);
      continue;
    }
    // The update handler runs again when its popup opens (a command before
    // may have switched the building drawing mode).
    SendMessageA(main_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(it.menu), 0);
    // Greyed for the moment's state or because nothing answers it; never
    // enabled without an answer.
    if (!APP_IsCommandBuilt(static_cast<int>(it.id))) {
      EXPECT_TRUE(Greyed(it));
    }
    if (Greyed(it)) {
      ++greyed;
      continue;
    }
    ++enabled;
    APP_LastCommand = {0, 0};
    SendMessageA(main_, WM_COMMAND, it.id, 0);  // as the menu sends a choice
    Drain();
    EXPECT_EQ(APP_LastCommand.id, static_cast<int>(it.id));
    EXPECT_EQ(APP_LastCommand.taken, 1);
    CLI_CancelCommand(0);  // Escape: the next item starts from nothing running
    Drain();
  }
  // Drawing, editing, selecting, viewing, the File menu and the settings.
  EXPECT_GT(enabled, 60);
  EXPECT_GT(greyed, 40);  // the element and measuring commands come later
  for (UINT id :
       {311u, 312u, 331u, 341u, 381u, 213u, 214u, 211u, 220u, 1210u, 131u, 102u, 104u, 107u, 371u, 603u, 609u})
    EXPECT_TRUE(APP_IsCommandBuilt(static_cast<int>(id))) << id;
  for (UINT id : {125u, 1216u, 162u, 901u, 902u}) EXPECT_FALSE(APP_IsCommandBuilt(static_cast<int>(id))) << id;
  for (const Item& it : last) {
    SCOPED_TRACE("command " + std::to_string(it.id));
    SendMessageA(main_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(it.menu), 0);
    ASSERT_FALSE(Greyed(it));
  }
}

TEST_F(MainMenu, AnAcceleratorTypedIntoAnyWindowReachesItsCommand) {
  APP_UpdateMenuMask(1);
  struct Case {
    const char* name;
    UINT key;
    bool ctrl;
    int id;
  } cases[] = {{"Ctrl+P prints", 'P', true, 131},
               {"Ctrl+Home shows all", VK_HOME, true, 1210},
               {"Home shows the standard view", VK_HOME, false, 1209},
               {"Ctrl+O opens", 'O', true, 102},
               // Nothing is selected and nothing can be undone: the keys of
               // greyed commands do nothing.
               {"F7 with nothing selected", VK_F7, false, 0},
               {"Ctrl+U with nothing done", 'U', true, 0}};
  HWND view = APP_GetView()->m_hWnd;
  for (HWND target : {view, host_, main_}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      BYTE keys[256] = {};
      keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
      SetKeyboardState(keys);
      APP_LastCommand = {0, 0};
      SetFocus(target);
      PostMessageA(target, WM_KEYDOWN, c.key, 0);
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (!theApp.PreTranslateMessage(&m)) DispatchMessageA(&m);
      BYTE none[256] = {};
      SetKeyboardState(none);
      EXPECT_EQ(APP_LastCommand.id, c.id);
      CLI_CancelCommand(0);
      Drain();
    }
  }
}

}  // namespace
