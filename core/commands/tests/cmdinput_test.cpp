// What a running command gets besides its clicks: the parameter box on the
// screen, the interrupting command, and its own shortcut menu and keys.
#include <string>
#include <vector>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/commands/tests/viewfixture.h"
#include "core/api/styles.h"
#include "core/database/custmdata.h"
#include "core/dialogs/gradation.h"
#include "core/shell/addons.h"
#include "core/shell/inputbox.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "platform/user/controls.h"
#include "platform/user/menu.h"

namespace {

using cmdtest::ViewTest;

std::vector<std::string> g_calls;
char* S(const char* s) { return const_cast<char*>(s); }

class Probe : public CAD_DrawComClass {
 public:
  explicit Probe(std::string n) : name(std::move(n)) {}
  int start = 1;
  double values[6] = {1.256, 2.5, 3, 0, 0, 0};
  double set[6] = {};
  char a[8] = "長さ", b[8] = "角度", c[8] = "幅";
  int Init() override { return Note("Init"); }
  int EndCommand() override { return Note("EndCommand"), 1; }
  int StartCommand(char*) override { return Note("StartCommand"), start; }
  int LButtonDown(double, double) override { return Note("LButtonDown"); }
  int LButtonUp(double, double) override { return Note("LButtonUp"); }
  int RButtonDown(double, double) override {
    Note("RButtonDown");
    if (menu) {
      CLI_CreateShortCutMenu();
      CLI_SetShortCutMenuItem(5001, S("一"));
      CLI_CreateShortCutMenuPopup(S("副"));
      CLI_SetShortCutMenuItem(5002, S("二"));
      CLI_CreateShortCutMenuPopupEnd();
      CLI_SetShortCutMenuSeparator();
      CLI_SetShortCutMenuItem(5003, S("三"));
      CLI_SetShortCutMenuStatus(5002, 4);
      CLI_SetAccelerator(5004);
      CLI_PopupShortCutMenu();
    }
    return 0;
  }
  int ShortCut(int id) override {
    items.push_back(id);
    return Note("ShortCut");
  }
  int ParamList(char** labels) override {
    labels[0] = a, labels[1] = b, labels[2] = c;
    return 3;
  }
  int ParamMask(int* flags) override {
    flags[1] = 1;  // the angle is shown, not edited
    return 0;
  }
  int GetParam(double* v) override {
    for (int i = 0; i < 6; ++i) v[i] = values[i];
    return 0;
  }
  void SetParam(double* v) override {
    for (int i = 0; i < 6; ++i) set[i] = v[i];
  }
  int Note(const char* what) {
    g_calls.push_back(name + "." + what);
    return 0;
  }
  std::string name;
  bool menu = false;
  std::vector<int> items;
};

class Input : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    g_calls.clear();
    position_ = Box();
    params_ = Box();
    for (int i = 0; i < 4; ++i) Child(position_, IDC_POS_X + i, "EDIT");
    for (int i = 0; i < 6; ++i) {
      Child(params_, IDC_PARAM_1 + i, "EDIT");
      Child(params_, IDC_PARAM_LABEL_1 + i, "STATIC");
    }
    APP_ShellBars.positionBox = position_;
    APP_ShellBars.paramBox = params_;
  }
  void TearDown() override {
    CLI_UnsetInterruptCommand();
    APP_ShellBars = APP_ShellBarsRec();
    DestroyWindow(position_);
    DestroyWindow(params_);
    ViewTest::TearDown();
  }
  static HWND Box() {
    return CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 60, nullptr, nullptr, nullptr, nullptr);
  }
  static void Child(HWND parent, int id, const char* cls) {
    CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, parent,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  HWND Field(int i) { return GetDlgItem(params_, IDC_PARAM_1 + i); }
  // Shown in its box (the boxes themselves stay hidden in the test).
  static bool Showing(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }
  std::string Text(HWND w) {
    char t[128] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
  }
  HWND position_ = nullptr, params_ = nullptr;
};

TEST_F(Input, TheParameterBoxShowsTheCommandsFieldsAndReadsThemBack) {
  Probe p("p");
  ASSERT_EQ(DRW_StartCommand(&p, 311), 1);
  EXPECT_EQ(Text(GetDlgItem(params_, IDC_PARAM_LABEL_1)), "長さ");
  EXPECT_EQ(Text(GetDlgItem(params_, IDC_PARAM_LABEL_1 + 2)), "幅");
  // Cut after the second decimal, not rounded; a masked field is shown but
  // not editable; fields past the count are hidden.
  EXPECT_EQ(Text(Field(0)), "1.25");
  EXPECT_EQ(Text(Field(1)), "2.5");
  EXPECT_TRUE(IsWindowEnabled(Field(0)));
  EXPECT_TRUE(Showing(Field(1)));
  EXPECT_FALSE(IsWindowEnabled(Field(1)));
  EXPECT_FALSE(Showing(Field(3)));
  // A pointer move shows what the command answers now.
  p.values[0] = 7;
  Move(10, 20);
  EXPECT_EQ(Text(Field(0)), "7");
  // Typed values reach SetParam before Tab; the disabled field gives the
  // value last shown, whatever its text says.
  SetWindowTextA(Field(0), "12.5");
  SetWindowTextA(Field(1), "99");
  SetWindowTextA(Field(2), "4");
  Key(2004);
  EXPECT_EQ(p.set[0], 12.5);
  EXPECT_EQ(p.set[1], 2.5);
  EXPECT_EQ(p.set[2], 4);
  // Escape stops the command and empties the box.
  Key(2002);
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_TRUE(Shown(1000));
  EXPECT_EQ(Text(Field(0)), "");
  EXPECT_FALSE(Showing(Field(0)));
  EXPECT_EQ(Text(GetDlgItem(params_, IDC_PARAM_LABEL_1)), "");
}

TEST_F(Input, ReturnTakesThePointTypedInThePositioningBox) {
  Menu(311);
  Click(0, 0);
  SetWindowTextA(GetDlgItem(position_, IDC_POS_X), "30");
  SetWindowTextA(GetDlgItem(position_, IDC_POS_Y), "40");
  Key(2001);
  auto live = LivePrims();
  ASSERT_EQ(live.size(), 1u);
  auto els = Elements(live[0]);
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].v[2], 30);
  EXPECT_EQ(els[0].v[3], 40);
}

TEST_F(Input, AnInterruptingCommandTakesThePointerUntilItEnds) {
  Probe running("run"), first("first"), second("second");
  ASSERT_EQ(DRW_StartCommand(&running, 311), 1);
  ShellControl.OutputPrompt(const_cast<char*>("いつもの"));
  APP_MenuNo = 0;
  g_calls.clear();
  CLI_SetInterruptCommand(&first);
  // A second one ends the first before it starts.
  CLI_SetInterruptCommand(&second);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first.StartCommand", "first.Init", "first.EndCommand",
                                               "second.StartCommand", "second.Init"}));
  g_calls.clear();
  Click(5, 5);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"second.LButtonDown", "second.LButtonUp"}));
  ShellControl.OutputPrompt(const_cast<char*>("割り込み"));
  // Escape ends the interruption: the running command's prompt and id come back.
  g_calls.clear();
  CLI_UnsetInterruptCommand();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"second.EndCommand"}));
  EXPECT_STREQ(ShellControl.GetRequestedPrompt(), "いつもの");
  EXPECT_EQ(APP_MenuNo, 311);
  EXPECT_EQ(CommandState.Command, &running);
  // One that refuses to start is ended at once.
  g_calls.clear();
  Probe no("no");
  no.start = 0;
  CLI_SetInterruptCommand(&no);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"no.StartCommand", "no.EndCommand"}));
  EXPECT_EQ(ViewInput.interrupt, nullptr);
}

TEST_F(Input, TheCommandsShortcutMenuChoiceComesBackThroughShortCut) {
  Probe p("p");
  p.menu = true;
  ASSERT_EQ(DRW_StartCommand(&p, 311), 1);
  std::vector<std::string> shown;
  script::OnPopupMenu("", [&](HMENU m) {
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      char t[32] = "";
      GetMenuStringA(m, UINT(i), t, sizeof t, MF_BYPOSITION);
      shown.push_back(t);
    }
    EXPECT_EQ(GetMenuState(m, 5002, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The sub-menu has no enabled item: it is greyed itself.
    EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    return 5003u;
  });
  At(60, 60, WM_RBUTTONDOWN, MK_RBUTTON);
  Drain();
  EXPECT_EQ(shown, (std::vector<std::string>{"一", "副", "", "三"}));
  EXPECT_EQ(p.items, std::vector<int>{5003});
  // The command's own key reaches it the same way.
  PostMessageA(Frame()->m_hWnd, WM_COMMAND, 5004, 0);
  Drain();
  EXPECT_EQ(p.items, (std::vector<int>{5003, 5004}));
  // A new figure forgets both lists: the ids go to the central execution again.
  CLI_CommandInit();
  PostMessageA(Frame()->m_hWnd, WM_COMMAND, 5003, 0);
  Drain();
  EXPECT_EQ(p.items.size(), 2u);
}

int Swallow() { return 1; }

TEST_F(Input, EscapeIsAPlugInsWhenItsHookSaysSoAndElseClearsAnIdleSelection) {
  Menu(311);
  APP_SetAddOnHook("TKMD_CustmEscape", Swallow);
  Key(2002);
  APP_SetAddOnHook("TKMD_CustmEscape", nullptr);
  EXPECT_NE(CommandState.Command, nullptr);
  Key(2002);
  EXPECT_EQ(CommandState.Command, nullptr);
  LONG p = AddLine(0, 0, 10, 0);
  Current().AddSelectPrim(p);
  Key(2002);
  EXPECT_FALSE(Current().IsSelectPrim(p));
}

TEST_F(Input, AStartingCommandTakesItsRegisteredStylesAndClosesTheGradationWindow) {
  CAD_CustmCommandStruct entry;
  ASSERT_EQ(CustmData.FindCommand(311, &entry, 0), 0);
  const CAD_CustmCommandStruct kept = entry;
  entry.LStyle = -1, entry.Color = 3, entry.Font = -1, entry.Pattern = -1;
  ASSERT_EQ(CustmData.ModifyCommand(311, &entry), 0);
  CAD_FileData& f = Current();
  for (short id = 1; id <= 8; ++id) {
    CAD_ColorStruct c{};
    c.Id = id;
    f.m_colors.Set(&c, f.m_colors.Count());
  }
  CLI_SetCurColor(1);
  const short lstyle = CLI_GetCurLStyle();
  CLI_GradationDlg(1);
  ASSERT_EQ(CLI_GradationDlg(), 1);
  // The window keeps what is chosen in it; the outline colour starts as the current one.
  HWND w = FindWindowA(nullptr, "ｸﾞﾗﾃﾞｰｼｮﾝ");
  ASSERT_NE(w, nullptr);
  script::PressButton(w, 1240);  // 縦
  script::PressButton(w, 1247);  // the third sample: colour 1 to 2 and back
  // The outline shown: the window's values outlast it, and a run before
  // this one may have left the switch on (a press would turn it off).
  if (IsDlgButtonChecked(w, 1244) != BST_CHECKED) script::PressButton(w, 1244);
  ASSERT_EQ(IsDlgButtonChecked(w, 1244), static_cast<UINT>(BST_CHECKED));
  Menu(311);
  EXPECT_EQ(CLI_GetCurColor(), 3);
  EXPECT_EQ(CLI_GetCurLStyle(), lstyle);  // -1 leaves it
  EXPECT_EQ(CLI_GradationDlg(), 0);
  char type = 0, direction = 0, outline = 9;
  short c1 = 0, c2 = 0, oc = 0;
  double angle = 5;
  CLI_GetGradationInfo(&type, &direction, &outline, &c1, &c2, &oc, &angle);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(direction, 3);
  EXPECT_EQ(outline, 1);
  EXPECT_EQ(c1, 1);
  EXPECT_EQ(c2, 8);
  EXPECT_EQ(oc, 1);  // the current colour when the window opened
  EXPECT_EQ(angle, 0.0);
  CustmData.ModifyCommand(311, &kept);
}

}  // namespace
