// The program worked from the keyboard, as a draftsman does, through real
// X key presses: menus by their access keys, points and lengths typed into
// the positioning and parameter boxes, the commands' accelerators, and
// dialogs walked by Tab, Shift+Tab, the arrows and Enter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/api/grid.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "core/shell/shellcontrol.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/user/internal.h"
#include "platform/user/menubar.h"
#include "platform/user/propsheet.h"

namespace {

using namespace x11app;

// The bar item whose menu is open, -1 with none.
int OpenBarItem(Session& s) { return x11test::MenuWindows().size() == 1 ? userimpl::MenuBarHot(s.Main()) : -1; }

std::string Keys(const std::string& keys) { return x11test::UntilKeysReachTheProgram() + "xdotool key --delay 300 " + keys; }

// Alt and each bar item's letter (the "F" of "ﾌｧｲﾙ(&F)") open that item's
// menu; Escape closes it again.
std::vector<Step> EveryMenuByItsLetter(Session& s, const std::string& where) {
  std::vector<Step> steps;
  HMENU bar = GetMenu(s.Main());
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
    const int key = userimpl::AccessKey(userimpl::MenuItemLabel(bar, i));
    if (!key) continue;
    const std::string letter(1, static_cast<char>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key));
    steps.push_back({where + ": Alt+" + letter, [letter] { return Keys("alt+" + letter); },
                     [&s, i] { return OpenBarItem(s) == i; }, 10});
    steps.push_back({where + ": Escape after Alt+" + letter, [] { return Keys("Escape"); },
                     [] { return x11test::MenuWindows().empty(); }, 10});
  }
  return steps;
}

// The command of an item reached through the bar's menus by their texts, 0
// when there is no such item.
UINT CommandOf(Session& s, const char* barText, const std::vector<const char*>& path) {
  HMENU menu = GetSubMenu(GetMenu(s.Main()), ItemPos(GetMenu(s.Main()), barText));
  for (size_t k = 0; menu && k + 1 < path.size(); ++k) menu = GetSubMenu(menu, ItemPos(menu, path[k]));
  const int pos = menu ? ItemPos(menu, path.back()) : -1;
  return pos < 0 ? 0 : GetMenuItemID(menu, pos);
}

void MenusByAccessKeys(Session& s) {
  const int bars = GetMenuItemCount(GetMenu(s.Main()));
  ASSERT_GE(bars, 10) << BarTexts(s);
  std::vector<Step> steps = EveryMenuByItsLetter(s, "in the view");
  ASSERT_GE(steps.size(), 20u) << "items of the bar without an access key: " << BarTexts(s);
  ASSERT_TRUE(s.Run(steps));

  // Alt+D, then L (線) and T (２点): the two-point line runs, and no menu
  // is left open.
  const UINT line = CommandOf(s, "汎用作図", {"線", "２点"});
  ASSERT_NE(line, 0u);
  ShellControl.m_lastCommand = 0;
  ASSERT_TRUE(s.Run({
      {"Alt+D", [] { return Keys("alt+d"); }, [&s] { return OpenBarItem(s) == ItemPos(GetMenu(s.Main()), "汎用作図"); }},
      {"L, T", [] { return Keys("l t"); },
       [line] { return x11test::MenuWindows().empty() && ShellControl.m_lastCommand == static_cast<int>(line); }},
  })) << "the last command: " << ShellControl.m_lastCommand;
  // The same with the keyboard focus in the positioning box's X field
  // (shown while the line runs).
  HWND field = APP_ShellBars.positionBox ? GetDlgItem(APP_ShellBars.positionBox, IDC_POS_X) : nullptr;
  ASSERT_NE(field, nullptr);
  RECT r;
  GetWindowRect(field, &r);
  const POINT at = s.OnScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  ASSERT_TRUE(s.Do("click into the X field",
                   "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 1",
                   [field] { return GetFocus() == field; }));
  ASSERT_TRUE(s.Run(EveryMenuByItsLetter(s, "in the X field")));

  ASSERT_TRUE(s.Do("Escape ends the line", Keys("Escape"), [] { return true; }));
}

// 建築作図 has two items of the letter F (階段(&F), FIX窓（円弧）(&F)): the
// letter moves the highlight between them and chooses neither; Enter
// takes the one highlighted.
void SharedLetterMovesTheHighlight(Session& s) {
  HMENU building = GetSubMenu(GetMenu(s.Main()), ItemPos(GetMenu(s.Main()), "建築作図"));
  ASSERT_NE(building, nullptr);
  std::vector<int> withF;
  for (int i = 0; i < GetMenuItemCount(building); ++i)
    if (userimpl::AccessKey(userimpl::MenuItemLabel(building, i)) == 'F') withF.push_back(i);
  ASSERT_EQ(withF.size(), 2u) << "the fixture needs two items of one letter";
  const bool stairsFirst = GetSubMenu(building, withF[0]) != nullptr;
  ASSERT_TRUE(stairsFirst) << "階段 (a cascade) comes first";
  ShellControl.m_lastCommand = 0;
  ASSERT_TRUE(s.Run({
      // F highlights 階段 and Enter opens its cascade: nothing ran.
      {"Alt+B", [] { return Keys("alt+b"); }, [] { return x11test::MenuWindows().size() == 1; }},
      {"F, Enter", [] { return Keys("f Return"); },
       [] { return x11test::MenuWindows().size() == 2 && ShellControl.m_lastCommand == 0; }},
      {"Escape twice", [] { return Keys("Escape Escape"); }, [] { return x11test::MenuWindows().empty(); }},
      // F again goes on to the FIX window, which Enter chooses.
      {"Alt+B again", [] { return Keys("alt+b"); }, [] { return x11test::MenuWindows().size() == 1; }},
      {"F, F, Enter", [] { return Keys("f f Return"); },
       [building, &withF] {
         return x11test::MenuWindows().empty() &&
                ShellControl.m_lastCommand == static_cast<int>(GetMenuItemID(building, withF[1]));
       }},
  })) << "the last command: " << ShellControl.m_lastCommand;
  ASSERT_TRUE(s.Do("Escape ends the window command", Keys("Escape"), [] { return true; }));
}

// ---- Points typed into the positioning box ----------------------------------

using Segment = std::vector<double>;  // x1 y1 x2 y2

// The pen lines (element kind 2) of the live prims.
std::vector<Segment> Lines() {
  std::vector<Segment> out;
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* f = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    double v[7];
    f->StartPrimTrueData(i);
    for (char c; (c = f->GetPrimData(v)) != 0;)
      if (c == 2) out.push_back({v[0], v[1], v[2], v[3]});
  }
  return out;
}

bool HasLine(const std::vector<Segment>& lines, double x1, double y1, double x2, double y2) {
  for (const Segment& l : lines) {
    const bool same = std::fabs(l[0] - x1) < 1e-9 && std::fabs(l[1] - y1) < 1e-9 && std::fabs(l[2] - x2) < 1e-9 &&
                      std::fabs(l[3] - y2) < 1e-9;
    const bool reversed = std::fabs(l[0] - x2) < 1e-9 && std::fabs(l[1] - y2) < 1e-9 &&
                          std::fabs(l[2] - x1) < 1e-9 && std::fabs(l[3] - y1) < 1e-9;
    if (same || reversed) return true;
  }
  return false;
}

std::string Describe(const std::vector<Segment>& lines) {
  std::string out;
  for (const Segment& l : lines)
    out += "(" + std::to_string(l[0]) + "," + std::to_string(l[1]) + ")-(" + std::to_string(l[2]) + "," +
           std::to_string(l[3]) + ") ";
  return out;
}

HWND PositionField(int id) { return APP_ShellBars.positionBox ? GetDlgItem(APP_ShellBars.positionBox, id) : nullptr; }

std::string Fields() {
  std::string out;
  for (int id = IDC_POS_X; id <= IDC_POS_DY; ++id) {
    char t[64] = "";
    if (HWND f = PositionField(id)) GetWindowTextA(f, t, sizeof t);
    out += std::string("[") + t + "]" + (GetFocus() == PositionField(id) ? "*" : "");
  }
  return out + " focus " + N(GetDlgCtrlID(GetFocus())) + " start " + N(APP_ParamStartField);
}

// What is in the focused field replaced by `text` (the caret stands at its
// start once the program has written it).
std::string Typed(const std::string& text) {
  return x11test::KeysFor(text) + x11test::UntilKeysReachTheProgram() +
         "xdotool key shift+End; xdotool type --delay 60 -- '" + text + "'; ";
}

// A command chosen by its menu keys takes its first point typed as X and Y
// and its second as the distances from it, each field reached by Tab and
// the point given by Enter. The first Tab goes to the command's first
// parameter when it has one; the driver's `toX` ends in the X field.
void TypedPoints(Session& s, const std::string& menuKeys, const std::string& toX, double x, double y, double dx,
                 double dy, bool end = true) {
  const size_t before = LivePrims();
  // The pointer rests in the drawing, off the navigation frame, whose zones
  // take no typed point.
  const POINT rest = s.InView(300, 250);
  ASSERT_TRUE(s.Run({
      {"the command by " + menuKeys,
       [menuKeys, rest] {
         return "xdotool mousemove --window $W " + N(rest.x) + " " + N(rest.y) + "; sleep 0.2; " + Keys(menuKeys);
       },
       [] { return x11test::MenuWindows().empty() && IsWindowVisible(PositionField(IDC_POS_X)); }},
      {"on to X", [toX] { return toX; }, [] { return GetFocus() == PositionField(IDC_POS_X); }},
      {"X, Tab, Y, Enter",
       [x, y] { return Typed(N(long(x))) + "xdotool key Tab; " + Typed(N(long(y))) + "xdotool key Return"; },
       [x, y] { return FixPoint.X == x && FixPoint.Y == y; }},
      {"Tab into the X distance", [] { return Keys("Tab"); }, [] { return GetFocus() == PositionField(IDC_POS_DX); }},
      {"dX, Tab, dY, Enter",
       [dx, dy] { return Typed(N(long(dx))) + "xdotool key Tab; " + Typed(N(long(dy))) + "xdotool key Return"; },
       [before] { return LivePrims() > before; }},
  })) << "the lines: " << Describe(Lines()) << " the fixed point " << FixPoint.X << "," << FixPoint.Y << " fields "
       << Fields();
  if (end) {
    ASSERT_TRUE(s.Do("Escape ends the command", Keys("Escape"), [] { return true; }));
  }
}

// Each command with its points typed, and the pen lines it must leave.
void ByTypedPoints(Session& s) {
  struct Case {
    const char* what;
    std::string menuKeys, toX;
    double x, y, dx, dy;
    std::vector<Segment> drawn;
  };
  const std::vector<Case> cases = {
      {"２点 line", "alt+d l t", Keys("Tab"), 1000, 2000, 3000, -500, {{1000, 2000, 4000, 1500}}},
      // 長方形・対角 has a parameter: the first Tab goes there, the second
      // wraps to X.
      {"長方形・対角",
       "alt+d r l",
       Keys("Tab Tab"),
       -2000,
       -1000,
       1500,
       700,
       {{-2000, -1000, -500, -1000}, {-500, -1000, -500, -300}, {-500, -300, -2000, -300}, {-2000, -300, -2000, -1000}}},
      // 壁: its thickness typed into its first parameter, then Tab past the
      // other three to X; the faces stand half the thickness either side.
      {"壁",
       "alt+b w",
       Keys("Tab") + "; " + Typed("200") + "xdotool key --delay 300 Tab Tab Tab Tab",
       0,
       -4000,
       3000,
       0,
       {{0, -4100, 3000, -4100}, {0, -3900, 3000, -3900}, {0, -4100, 0, -3900}, {3000, -4100, 3000, -3900}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TypedPoints(s, c.menuKeys, c.toX, c.x, c.y, c.dx, c.dy);
    const std::vector<Segment> lines = Lines();
    for (const Segment& l : c.drawn) EXPECT_TRUE(HasLine(lines, l[0], l[1], l[2], l[3])) << Describe(lines);
  }
}

// ---- The accelerators of the commands ---------------------------------------

struct Accel {
  const char* keys;  // as xdotool names them
  int command;
};

// The keys of the defaults table whose commands need no selection and open
// no modal window (Ctrl+1, プラス１, is left out: that command is not built
// and its item is greyed); each reaches the central execution, then Escape
// ends what it began.
const std::vector<Accel> kViewKeys = {
    {"Home", 1209},      {"ctrl+Home", 1210},     {"Prior", 1211},         {"Next", 1213},
    {"ctrl+F2", 1212},   {"ctrl+2", 1214},        {"ctrl+3", 1217},
    {"Up", 1203},        {"Down", 1204},          {"Right", 1202},         {"Left", 1201},
    {"F2", 1218},        {"F3", 1219},            {"F4", 1220},            {"ctrl+F5", 1301},
    {"ctrl+F6", 1302},   {"ctrl+F7", 1303},       {"ctrl+shift+F5", 1305}, {"ctrl+shift+F6", 1306},
    {"ctrl+shift+F7", 1307}, {"alt+q", 903},
};

std::vector<Step> AccelSteps(const std::vector<Accel>& keys, const std::string& where,
                             std::function<std::string()> before = nullptr) {
  std::vector<Step> steps;
  for (const Accel& a : keys) {
    const int id = a.command;
    const std::string k = a.keys;
    steps.push_back({where + ": " + k,
                     [k, before] {
                       ShellControl.m_lastCommand = 0;
                       return (before ? before() : std::string()) + Keys(k);
                     },
                     [id] { return ShellControl.m_lastCommand == id; }, 10});
    steps.push_back({where + ": Escape after " + k, [] { return Keys("Escape") + "; sleep 0.3"; },
                     [] { return x11test::MenuWindows().empty(); }, 10});
  }
  return steps;
}

void AcceleratorsReachTheirCommands(Session& s) {
  const POINT rest = s.InView(300, 250);
  ASSERT_TRUE(s.Do("the pointer in the drawing", "xdotool mousemove --window $W " + N(rest.x) + " " + N(rest.y),
                   [] { return true; }));
  EXPECT_TRUE(s.Run(AccelSteps(kViewKeys, "in the view"))) << "the last command: " << ShellControl.m_lastCommand;

  // Keys of each kind (view, selection kind, layer box, the frame's menu)
  // with the focus in the positioning box's X field, shown while a line
  // runs: each begins with the line and a click into the field.
  const std::vector<Accel> fromField = {{"Home", 1209}, {"Prior", 1211}, {"Up", 1203},
                                        {"ctrl+F5", 1301}, {"F4", 1220}, {"alt+q", 903}};
  HWND field = PositionField(IDC_POS_X);
  ASSERT_NE(field, nullptr);
  auto intoField = [&s, field]() -> std::string {
    std::string line = Keys("alt+d l t") + "; sleep 0.5; ";
    RECT r;
    GetWindowRect(field, &r);
    const POINT at = s.OnScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return line + "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 1; sleep 0.3; ";
  };
  std::vector<Step> steps;
  for (const Step& key : AccelSteps(fromField, "in the X field")) {
    // The key's own step starts once the field holds the focus.
    if (key.what.find("Escape") == std::string::npos)
      steps.push_back({"into the field before " + key.what, intoField, [field] { return GetFocus() == field; }, 10});
    steps.push_back(key);
  }
  EXPECT_TRUE(s.Run(steps)) << "the last command: " << ShellControl.m_lastCommand << ", the focus in "
                            << GetDlgCtrlID(GetFocus());
}

// The editing keys on a line the keyboard drew: undo and redo (which act
// while a command runs) with the focus still in the positioning box, then
// the line picked and copied, deleted, brought back, and the commands that
// take a selection started.
void EditingKeys(Session& s) {
  TypedPoints(s, "alt+d l t", Keys("Tab"), 1000, 2000, 3000, -500, false);
  ASSERT_EQ(LivePrims(), 1u);
  ASSERT_TRUE(s.Run({
      {"Ctrl+U in the field", [] { return Keys("ctrl+u"); }, [] { return LivePrims() == 0; }, 10},
      {"Ctrl+R in the field", [] { return Keys("ctrl+r"); }, [] { return LivePrims() == 1; }, 10},
      {"Escape ends the line", [] { return Keys("Escape"); }, [] { return CommandState.Command == nullptr; }, 10},
  })) << "the focus in " << GetDlgCtrlID(GetFocus()) << ", prims " << LivePrims();
  POINT mid{};
  ASSERT_NE(s.ViewWindow(), nullptr);
  s.ViewWindow()->PlotToDevice(2500, 1750, &mid);
  const POINT at = s.InView(mid.x, mid.y);
  auto pick = [at] {
    return Keys("ctrl+F6") + "; sleep 0.3; xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) +
           " sleep 0.2 click 1";
  };
  ASSERT_TRUE(s.Run({
      {"pick the line", pick, [] { return EDT_CountSelection() == 1; }, 10},
      {"Ctrl+C", [] { return Keys("ctrl+c"); }, [] { return ShellControl.m_lastCommand == 214; }, 10},
      {"Delete", [] { return Keys("Delete"); }, [] { return LivePrims() == 0; }, 10},
      {"Ctrl+U", [] { return Keys("ctrl+u"); }, [] { return LivePrims() == 1; }, 10},
  })) << "the last command " << ShellControl.m_lastCommand << ", selected " << EDT_CountSelection() << ", prims "
      << LivePrims();
  const std::vector<Accel> withSelection = {{"F7", 220}, {"F8", 222}, {"ctrl+d", 707}, {"ctrl+f", 708},
                                            {"ctrl+g", 709}, {"ctrl+h", 710}, {"ctrl+x", 213}};
  // Each picks the line anew when the command before let it go.
  EXPECT_TRUE(s.Run(AccelSteps(withSelection, "the line picked", [pick] {
    return EDT_CountSelection() == 1 ? std::string() : pick() + "; sleep 0.3; ";
  }))) << "the last command " << ShellControl.m_lastCommand << ", selected " << EDT_CountSelection();
}

// ---- Dialogs from the keyboard -------------------------------------------------

// The control of that id in the top-level window holding the focus (its
// pages included), null without one.
HWND FocusedDialogItem(int id) {
  HWND top = GetFocus() ? GetAncestor(GetFocus(), GA_ROOT) : nullptr;
  std::vector<HWND> all;
  std::function<void(HWND)> walk = [&](HWND h) {
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      all.push_back(c);
      walk(c);
    }
  };
  if (top) walk(top);
  for (HWND c : all)
    if (GetDlgCtrlID(c) == id && IsWindowVisible(c)) return c;
  return nullptr;
}

bool FocusIs(int id) { return GetFocus() && GetDlgCtrlID(GetFocus()) == id && FocusedDialogItem(id) == GetFocus(); }

bool Checked(int id) {
  HWND c = FocusedDialogItem(id);
  return c && SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The print sheet (Ctrl+P) walked by keys: the focus starts at the page's
// first control, the arrows move in its radio group and choose, Tab and
// Shift+Tab go through the page's controls, the tab and the buttons and
// come round again, Escape cancels.
void PrintSheetByKeys(Session& s) {
  const int tab = PSH_TABCONTROL_ID;
  // 102 用紙枠内を印刷, 113 用紙枠を移動して印刷; 108 ﾌﾟﾘﾝﾀ設定, 109
  // ﾌﾟﾚﾋﾞｭｰ (the buttons between them are greyed on a new drawing).
  std::vector<Step> steps = {
      {"Ctrl+P", [] { return Keys("ctrl+p"); }, [] { return FocusIs(102) && Checked(102); }},
      {"Down", [] { return Keys("Down"); }, [] { return FocusIs(113) && Checked(113) && !Checked(102); }},
      {"Up", [] { return Keys("Up"); }, [] { return FocusIs(102) && Checked(102) && !Checked(113); }},
  };
  const std::vector<int> forward = {108, 109, tab, IDOK, IDCANCEL, 102};
  for (int id : forward)
    steps.push_back({"Tab to " + N(id), [] { return Keys("Tab"); }, [id] { return FocusIs(id); }, 10});
  for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
    const int id = *it;
    steps.push_back({"Shift+Tab to " + N(id), [] { return Keys("shift+Tab"); }, [id] { return FocusIs(id); }, 10});
  }
  steps.push_back({"Escape", [] { return Keys("Escape"); }, [] { return !FocusedDialogItem(102); }, 10});
  EXPECT_TRUE(s.Run(steps)) << "the focus on " << GetDlgCtrlID(GetFocus());
}

// The grid dialog (設定 → ｸﾞﾘｯﾄﾞ → 設定, reached by its menu letters) done
// from the keyboard: Down moves to the dots and chooses them, Tab moves into
// the pitch fields (their text selected, so typing replaces it), Shift+Tab
// goes back (into the group on its checked button), and Enter in a field
// presses the default OK.
void GridDialogByKeys(Session& s) {
  auto shown = [] {
    HWND d = FindWindowA(nullptr, "グリッド設定");
    return d && IsWindowVisible(d) && GetFocus() && IsChild(d, GetFocus());
  };
  ASSERT_TRUE(s.Run({
      {"Alt+S, R, S", [] { return Keys("alt+s r s"); }, [shown] { return shown() && FocusIs(1000); }},
      {"Down", [] { return Keys("Down"); }, [] { return FocusIs(1001) && Checked(1001) && !Checked(1000); }, 10},
      {"Tab, 250", [] { return Keys("Tab") + "; xdotool type --delay 60 250"; }, [] { return FocusIs(1002); }, 10},
      {"Tab, 125", [] { return Keys("Tab") + "; xdotool type --delay 60 125"; }, [] { return FocusIs(1003); }, 10},
      {"Shift+Tab", [] { return Keys("shift+Tab"); }, [] { return FocusIs(1002); }, 10},
      // Back into the shape group: on its checked button, which stays chosen.
      {"Shift+Tab again", [] { return Keys("shift+Tab"); }, [] { return FocusIs(1001) && Checked(1001); }, 10},
      {"Tab", [] { return Keys("Tab"); }, [] { return FocusIs(1002); }, 10},
      {"Enter", [] { return Keys("Return"); }, [] { return !FindWindowA(nullptr, "グリッド設定"); }, 10},
  })) << "the focus on " << GetDlgCtrlID(GetFocus());
  char mode = 0;
  double px = 0, py = 0, ox = 0, oy = 0;
  ASSERT_EQ(CLI_GetGrid(&mode, &px, &py, &ox, &oy), 0);
  EXPECT_EQ(mode, 2) << "dots";
  EXPECT_EQ(px, 250);
  EXPECT_EQ(py, 125);
}

TEST(X11Keys, TheGridDialogIsDoneFromTheKeyboard) { InChild("keys-grid", false, GridDialogByKeys); }

TEST(X11Keys, ThePrintSheetIsWalkedByTabAndArrows) { InChild("keys-print", false, PrintSheetByKeys); }

TEST(X11Keys, TheEditingKeysWorkOnALineTheKeyboardDrew) { InChild("keys-edit", false, EditingKeys); }

TEST(X11Keys, TheDefaultAcceleratorsReachTheirCommands) { InChild("keys-accel", false, AcceleratorsReachTheirCommands); }

TEST(X11Keys, TypedCoordinatesAndDistancesPlaceALineARectangleAndAWallExactly) {
  InChild("keys-typed", false, ByTypedPoints);
}

TEST(X11Keys, AltAndAMenusLetterOpensItFromTheViewAndFromABar) { InChild("keys-menus", false, MenusByAccessKeys); }
TEST(X11Keys, ALetterThatTwoItemsShareMovesBetweenThem) { InChild("keys-sharedletter", false, SharedLetterMovesTheHighlight); }

}  // namespace
