// The customisation sheet as a person works it on a virtual X display: the
// auto-save interval of page 動作 clicked and typed, another tab chosen and
// 動作 again, OK; the interval is the settings object's and the settings
// file's, and the page shows whole again after the other tab. The
// distances of 通り芯・寸法線; a shortcut key refused because another
// command holds it and another one given, which the menu then shows and
// the keys run; the wheel set to zoom, which it does, also after a start
// on the settings file the sheet wrote, which Python's configparser reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/database/custmdata.h"
#include "core/database/windowdata.h"
#include "core/shell/custsheet.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/user/presenter.h"
#include "platform/user/propsheet.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

constexpr const char* kSheet = "カスタマイズ";
enum { kTabs = PSH_TABCONTROL_ID, kInterval = 1067 };

HWND Sheet() {
  HWND h = FindWindowA(nullptr, kSheet);
  return h && IsWindowVisible(h) ? h : nullptr;
}

// A page of the shown sheet (null while the sheet or the page is not there).
HWND PageWin(int page) { return Sheet() ? DLG_CustomizePageWindow(page) : nullptr; }

std::string FieldText() {
  char t[16] = "";
  if (HWND p = PageWin(0)) GetDlgItemTextA(p, kInterval, t, sizeof t);
  return t;
}

bool FieldShown() {
  HWND p = PageWin(0);
  return p && IsWindowVisible(p) && IsWindowVisible(GetDlgItem(p, kInterval));
}

// The xdotool commands that click inside a control of a page, (dx, dy) from
// its corner, in the sheet's X window; `then` follows.
std::string ClickOnPage(int page, int id, int dx, int dy, const std::string& then = "") {
  HWND sheet = Sheet(), p = PageWin(page);
  HWND c = p ? GetDlgItem(p, id) : nullptr;
  if (!c || !IsWindowVisible(c)) return "";
  RECT r, wr;
  GetWindowRect(c, &r);
  GetWindowRect(sheet, &wr);
  const RECT a = present::ShownArea(sheet);
  return ShownWindow(kSheet) + "xdotool mousemove --window $D " + N(r.left + dx - wr.left - a.left) + " " +
         N(r.top + dy - wr.top - a.top) + " sleep 0.2 click 1" + (then.empty() ? "" : " " + then);
}
std::string ClickMiddle(int page, int id, const std::string& then = "") {
  HWND c = PageWin(page) ? GetDlgItem(PageWin(page), id) : nullptr;
  RECT r{};
  if (c) GetClientRect(c, &r);
  return c ? ClickOnPage(page, id, r.right / 2, r.bottom / 2, then) : "";
}

// A click on a tab of the sheet's strip, in its middle.
Step TabStep(int tab, std::function<bool()> done) {
  auto commands = [tab]() -> std::string {
    HWND h = Sheet();
    RECT r{};
    if (!h || !SendDlgItemMessageA(h, kTabs, TCM_GETITEMRECT, WPARAM(tab), LPARAM(&r))) return "";
    return ControlClick(h, kSheet, kTabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  return Step{"tab " + N(tab), commands, std::move(done)};
}

std::string SettingsFile(Session& s) {
  std::ifstream in(s.Dir() + "/tekuma/qzPlugins/Tkmd.ini", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void IntervalTypedAndKept(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"ｶｽﾀﾏｲｽﾞ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return Sheet() != nullptr && FieldText() == "10"; };
  // Into the field at its right end, its two digits taken back, 15 typed.
  steps.push_back(Step{"the interval typed",
                       [] {
                         RECT r{};
                         GetClientRect(GetDlgItem(PageWin(0), kInterval), &r);
                         return ClickOnPage(0, kInterval, r.right - 3, r.bottom / 2,
                                            "sleep 0.2 key BackSpace BackSpace sleep 0.2 type 15");
                       },
                       [] { return FieldText() == "15"; }});
  steps.push_back(TabStep(1, [] { return !FieldShown(); }));
  steps.push_back(TabStep(0, [] { return FieldShown(); }));
  // A picture of the sheet's own X window, and where the field lies in it:
  // right of the digits, inside its frame.
  const std::string png = s.Dir() + "/page-again.png";
  POINT at{-1, -1};
  steps.push_back(Step{"the sheet's picture",
                       [png, &at] {
                         HWND sheet = Sheet();
                         RECT fr, wr;
                         GetWindowRect(GetDlgItem(PageWin(0), kInterval), &fr);
                         GetWindowRect(sheet, &wr);
                         const RECT a = present::ShownArea(sheet);
                         at = POINT{fr.right - 5 - wr.left - a.left, (fr.top + fr.bottom) / 2 - wr.top - a.top};
                         return ShownWindow(kSheet, "D") + "sleep 0.3; import -window $D '" + png + "'";
                       },
                       [] { return true; }});
  steps.push_back(ButtonStep(s, kSheet, "OK", [] { return Sheet() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));

  // The page is drawn whole again after the other tab: the field's white box.
  // (The tab strip lies in the sheet; the page over it.)
  Picture shot;
  ASSERT_TRUE(ReadPng(png, &shot));
  ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < shot.w && at.y < shot.h);
  EXPECT_EQ(shot.At(at.x, at.y), 0xFFFFFFu) << "the field is not drawn";
  EXPECT_EQ(CustmData.GetAutoSaveTime(), 15);
  EXPECT_NE(SettingsFile(s).find("AutoSaveTime=15"), std::string::npos);
}

TEST(X11CustomizeSheet, TheIntervalTypedIntoTheFirstPageIsKeptAndThePageShowsWholeAfterAnotherTab) {
  InChild("custsheet", true, IntervalTypedAndKept);
}

}  // namespace

namespace {

enum { kDistanceA = 1151, kDistancesReset = 1010 };

std::string DistanceA() {
  char t[32] = "";
  if (HWND p = PageWin(5)) GetDlgItemTextA(p, kDistanceA, t, sizeof t);
  return t;
}

bool DistanceShown() {
  HWND p = PageWin(5);
  return p && IsWindowVisible(p) && !FieldShown();
}

double SettingA() {
  double v[7] = {};
  CustmData.GetSunpoParam(v);
  return v[0];
}

// Page "通り芯・寸法線": distance A typed and kept by OK; opened again, the
// reset button brings the defaults into the fields and Cancel keeps what
// was set.
void DistancesTypedAndKept(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"ｶｽﾀﾏｲｽﾞ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return Sheet() != nullptr; };
  steps.push_back(TabStep(5, [] { return DistanceShown() && DistanceA() == "2.5"; }));
  steps.push_back(Step{"distance A typed",
                       [] {
                         RECT r{};
                         GetClientRect(GetDlgItem(PageWin(5), kDistanceA), &r);
                         return ClickOnPage(5, kDistanceA, r.right - 3, r.bottom / 2,
                                            "sleep 0.2 key BackSpace BackSpace BackSpace sleep 0.2 type 5");
                       },
                       [] { return DistanceA() == "5"; }});
  steps.push_back(ButtonStep(s, kSheet, "OK", [] { return Sheet() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(SettingA(), 5.0);
  EXPECT_NE(SettingsFile(s).find("SunpoParam=5"), std::string::npos);

  steps = MenuPathSteps(s, "設定", {"ｶｽﾀﾏｲｽﾞ"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return Sheet() != nullptr; };
  steps.push_back(TabStep(5, [] { return DistanceShown() && DistanceA() == "5"; }));
  steps.push_back(Step{"the reset button", [] { return ClickOnPage(5, kDistancesReset, 10, 6); },
                       [] { return DistanceA() == "2.5"; }});
  steps.push_back(ButtonStep(s, kSheet, "ｷｬﾝｾﾙ", [] { return Sheet() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(SettingA(), 5.0) << "Cancel keeps the distances set before";
}

TEST(X11CustomizeSheet, TheDimensionDistancesAreTypedOnTheirPageAndKeptByOk) {
  InChild("custsunpo", true, DistancesTypedAndKept);
}

}  // namespace

namespace {

enum { kKeyGroups = 1000, kKeyCommands = 1001, kKeyList = 1003, kCtrlBox = 1006, kLineCommand = 311 };

HWND KeysPage() {
  HWND p = PageWin(4);
  return p && IsWindowVisible(p) ? p : nullptr;
}

int RowOf(HWND page, int id, const char* text) {
  return page ? int(SendDlgItemMessageA(page, id, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text))) : -1;
}
// The row of the key list whose item data is the key code.
int KeyRow(unsigned code) {
  HWND l = KeysPage() ? GetDlgItem(KeysPage(), kKeyList) : nullptr;
  for (LRESULT i = 0, n = l ? SendMessageA(l, LB_GETCOUNT, 0, 0) : 0; i < n; ++i)
    if (SendMessageA(l, LB_GETITEMDATA, WPARAM(i), 0) == LRESULT(code)) return int(i);
  return -1;
}

// A click on a row of a list box of a page, once the row is in sight.
std::string ClickRow(int page, int id, int row) {
  HWND l = PageWin(page) ? GetDlgItem(PageWin(page), id) : nullptr;
  RECT r{}, client{}, lw{};
  if (!l || row < 0 || SendMessageA(l, LB_GETITEMRECT, WPARAM(row), LPARAM(&r)) == LB_ERR) return "";
  GetClientRect(l, &client);
  if (r.top < 0 || r.bottom > client.bottom) return "";
  GetWindowRect(l, &lw);
  POINT c{0, 0};
  ClientToScreen(l, &c);
  return ClickOnPage(page, id, (r.left + r.right) / 2 + c.x - lw.left, (r.top + r.bottom) / 2 + c.y - lw.top);
}

// A message box over the sheet (a shown top-level window the sheet owns).
HWND BoxOverSheet() {
  struct Find {
    HWND sheet, found;
  } f{Sheet(), nullptr};
  if (!f.sheet) return nullptr;
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        Find* f = reinterpret_cast<Find*>(p);
        if (h == f->sheet || !IsWindowVisible(h) || GetWindow(h, GW_OWNER) != f->sheet) return TRUE;
        f->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

bool MessageShown(const char* text) {
  for (const script::Shown& m : script::History())
    if (m.text.find(text) != std::string::npos) return true;
  return false;
}

bool InSight(unsigned key) {
  HWND l = KeysPage() ? GetDlgItem(KeysPage(), kKeyList) : nullptr;
  RECT r{}, client{};
  if (!l || SendMessageA(l, LB_GETITEMRECT, WPARAM(KeyRow(key)), LPARAM(&r)) == LB_ERR) return false;
  GetClientRect(l, &client);
  return r.top >= 0 && r.bottom <= client.bottom;
}

// A step that scrolls the key list by clicks on its scroll bar's lower
// arrow, a line a click, until the key's row is in sight.
Step RowInSight(unsigned key) {
  return Step{"the key list scrolled",
              [key] {
                HWND l = KeysPage() ? GetDlgItem(KeysPage(), kKeyList) : nullptr;
                const int row = KeyRow(key);
                if (!l || row < 0) return std::string();
                RECT w{}, client{};
                GetWindowRect(l, &w);
                GetClientRect(l, &client);
                const int height = std::max(1, int(SendMessageA(l, LB_GETITEMHEIGHT, 0, 0)));
                const int top = int(SendMessageA(l, LB_GETTOPINDEX, 0, 0));
                const int lines = std::max(1, row - (top + int(client.bottom) / height - 1));
                std::string clicks;
                for (int i = 0; i < lines; ++i) clicks += " click 1 sleep 0.05";
                return ClickOnPage(4, kKeyList, int(w.right - w.left) - 6, int(w.bottom - w.top) - 6) + clicks;
              },
              [key] { return InSight(key); }};
}

// 設定 → ｶｽﾀﾏｲｽﾞ, ｼｮｰﾄｶｯﾄｷｰ, 汎用作図, "線/２点": Ctrl with N is refused
// ("新規作成" holds it); Ctrl with F12 taken, OK: the menu item shows it
// and the keys start the line.
void ShortcutRefusedAndGiven(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"ｶｽﾀﾏｲｽﾞ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return Sheet() != nullptr; };
  steps.push_back(TabStep(4, [] { return KeysPage() != nullptr; }));
  steps.push_back(Step{"the group 汎用作図",
                       [] { return ClickMiddle(4, kKeyGroups, "sleep 0.4 key Down Down Return"); },
                       [] { return RowOf(KeysPage(), kKeyCommands, "線/２点") >= 0; }});
  steps.push_back(Step{"the command 線/２点",
                       [] { return ClickRow(4, kKeyCommands, RowOf(KeysPage(), kKeyCommands, "線/２点")); },
                       [] {
                         return SendDlgItemMessageA(KeysPage(), kKeyCommands, LB_GETCURSEL, 0, 0) ==
                                RowOf(KeysPage(), kKeyCommands, "線/２点");
                       }});
  steps.push_back(Step{"Ctrl", [] { return ClickOnPage(4, kCtrlBox, 4, 5); },
                       [] { return IsDlgButtonChecked(KeysPage(), kCtrlBox) == BST_CHECKED; }});
  steps.push_back(RowInSight('N'));
  steps.push_back(
      Step{"the key N", [] { return ClickRow(4, kKeyList, KeyRow('N')); }, [] { return BoxOverSheet() != nullptr; }});
  steps.push_back(Step{"Return on the refusal",
                       [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
                       [] { return BoxOverSheet() == nullptr && KeysPage() != nullptr; }});
  steps.push_back(RowInSight(VK_F12));
  steps.push_back(Step{"the key F12", [] { return ClickRow(4, kKeyList, KeyRow(VK_F12)); },
                       [] { return SendDlgItemMessageA(KeysPage(), kKeyList, LB_GETCURSEL, 0, 0) == KeyRow(VK_F12); }});
  steps.push_back(ButtonStep(s, kSheet, "OK", [] { return Sheet() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_TRUE(MessageShown("\"Ctrl+N\"キーは既に使われています"));
  EXPECT_EQ(MenuKeyOf(s, kLineCommand), "ctrl+f12");
  EXPECT_TRUE(s.Do("the keys Ctrl+F12", "xdotool key ctrl+F12", [] { return CLI_GetCurCommandId() == kLineCommand; }));
  EscapeCommand(s);
  const std::string ini = SettingsFile(s);
  EXPECT_NE(ini.find("311="), std::string::npos);
}

TEST(X11CustomizeSheet, AShortcutHeldByAnotherCommandIsRefusedAndAFreeOneRunsTheCommand) {
  InChild("custkeys", true, ShortcutRefusedAndGiven);
}

double ViewZoom(Session& s) {
  double x = 0, y = 0, zoom = 0;
  if (CAD_WindowData* w = s.ViewWindow()) w->GetStatus(&x, &y, &zoom);
  return zoom;
}

// The wheel turned over the middle of the view: the zoom changes.
void WheelZooms(Session& s) {
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const POINT middle = s.InView(c.right / 2, c.bottom / 2);
  const double before = ViewZoom(s);
  EXPECT_TRUE(s.Do("the wheel over the view",
                   "xdotool mousemove --window $W " + N(middle.x) + " " + N(middle.y) + " sleep 0.2 click 4",
                   [&] { return ViewZoom(s) != before; }));
}

// ｲﾝﾃﾘﾏｳｽ: ﾎｲｰﾙ回転 set to 中心固定での縮小・拡大, OK: the wheel zooms.
void WheelSetToZoom(Session& s, const std::string& keep) {
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"ｶｽﾀﾏｲｽﾞ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return Sheet() != nullptr; };
  steps.push_back(TabStep(7, [] { return PageWin(7) && IsWindowVisible(PageWin(7)); }));
  steps.push_back(Step{"ﾎｲｰﾙ回転 set", [] { return ClickMiddle(7, 1047, "sleep 0.4 key Down Down Return"); },
                       [] { return SendDlgItemMessageA(PageWin(7), 1047, CB_GETCURSEL, 0, 0) == 2; }});
  steps.push_back(ButtonStep(s, kSheet, "OK", [] { return Sheet() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  int32_t actions[4] = {};
  CustmData.GetWheelActions(actions);
  EXPECT_EQ(actions[0], 2);
  WheelZooms(s);
  std::filesystem::copy_file(s.Dir() + "/tekuma/qzPlugins/Tkmd.ini", keep + "/Tkmd.ini",
                             std::filesystem::copy_options::overwrite_existing);
}

TEST(X11CustomizeSheet, TheWheelSetToZoomZoomsAlsoAfterAStart) {
  char made[] = "/tmp/tekuma-custwheel-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string keep = made;
  InChild("custwheel", true, [keep](Session& s) { WheelSetToZoom(s, keep); });
  // The file as another program reads it.
  const std::string check =
      "python3 -c \"import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1],encoding='cp932')\n"
      "o=c['その他']\n"
      "assert o['ZMAction1']=='2',o['ZMAction1']\n"
      "assert [o['ZMAction%d'%i] for i in (2,3,4)]==['1','2','3']\n"
      "assert float(c['ウィンドウ']['ZoomRate'])>0\n"
      "assert o['ArcDivide'].count(',')==1\n"
      "\" '" +
      keep + "/Tkmd.ini'";
  EXPECT_EQ(std::system(enc::Cp932ToUtf8(check).c_str()), 0) << "configparser on the settings file";
  // Started again on that file.
  InChild("custwheel2", true, WheelZooms, [keep](Session& s) {
    std::filesystem::copy_file(keep + "/Tkmd.ini", s.Dir() + "/tekuma/qzPlugins/Tkmd.ini",
                               std::filesystem::copy_options::overwrite_existing);
  });
  std::error_code gone;
  std::filesystem::remove_all(keep, gone);
}

}  // namespace
