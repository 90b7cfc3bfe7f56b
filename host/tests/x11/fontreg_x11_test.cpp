// The font registration (ﾌｧｲﾙ → 登録 → ﾌｫﾝﾄ) as a person works it on a
// virtual X display: a font added by its name and size, another picked
// from the name list and made larger, a size of 0 refused with its message,
// a third picked and deleted; the table holds the result when the dialog
// closes, and a text that uses the enlarged font is drawn larger. The font
// box's last entry opens the dialog as well.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/database/windowdata.h"
#include "core/shell/dialogbars.h"
#include "core/shell/globals.h"
#include "core/dialogs/fontlist.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

constexpr const char* kTitle = "フォントの設定";
constexpr int kName = 101, kSize = 121, kWidth = 180;

HWND Dialog() { return ShownWithControl(kTitle, kName); }
std::string Text(int id) { return TopItemText(kTitle, id); }
bool Enabled(int id) {
  HWND d = Dialog();
  return d && IsWindowEnabled(GetDlgItem(d, id));
}

bool Has(const char* name, CAD_FontStruct* out = nullptr) {
  for (LONG i = 0; i < CLI_CountFont(); ++i) {
    CAD_FontStruct f{};
    if (CLI_GetFont(i, &f) == 0 && std::strcmp(f.Name, name) == 0) {
      if (out) *out = f;
      return true;
    }
  }
  return false;
}

// A field of the dialog emptied and `text` typed into it.
Step Retype(int id, const std::string& text, std::function<bool()> done) {
  return Step{"type " + text + " into " + N(id),
              [id, text] {
                return ControlClick(Dialog(), kTitle, id, 10, 8,
                                    "sleep 0.2 key End key --repeat 24 --delay 20 BackSpace" +
                                        (text.empty() ? std::string() : " type --delay 80 '" + text + "'"));
              },
              std::move(done)};
}

// The name list opened by a click on its arrow, and the name's row clicked.
std::vector<Step> PickName(Session& s, const char* name) {
  const std::string n = name;
  Step open{"open the name list",
            [] {
              HWND d = Dialog();
              RECT r{};
              GetWindowRect(GetDlgItem(d, kName), &r);
              return ControlClick(d, kTitle, kName, int(r.right - r.left) - 6, 8);
            },
            [] { return DroppedList() != nullptr; }};
  Step choose{"choose " + n,
              [&s, n]() -> std::string {
                HWND list = DroppedList();
                const LRESULT row = SendDlgItemMessageA(Dialog(), kName, CB_FINDSTRINGEXACT, WPARAM(-1),
                                                        LPARAM(n.c_str()));
                RECT item{};
                if (!list || row < 0 ||
                    SendMessageA(list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
                  return "";
                POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
                ClientToScreen(list, &p);
                p = s.OnScreen(p);
                return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
              },
              [n] { return !DroppedList() && Text(kName) == n; }};
  return {open, choose};
}

// A font of the view's project at the table's front.
short AddFont(const char* name, double size) {
  CAD_FontStruct f{};
  std::strcpy(f.Name, name);
  f.Id = short(CLI_GetFontMaxId() + 1);
  f.SizeType = 2;
  std::strcpy(f.FaceName, "ＭＳ 明朝");
  f.Size = size, f.Width = size / 2, f.LineSpace = size + 1;
  EXPECT_EQ(CLI_SetFont(&f, LONG(0)), 0);
  return f.Id;
}

// A pure red of the colour table.
short Red() {
  for (LONG i = 0; i < CLI_CountColor(); ++i) {
    CAD_ColorStruct c{};
    if (CLI_GetColor(i, &c) == 0 && c.Red == 255 && c.Green == 0 && c.Blue == 0) return c.Id;
  }
  return -1;
}

// Red pixels of the drawing view as its surface holds them.
int RedInView(Session& s) {
  const Picture p = s.Surface();
  RECT v{};
  GetClientRect(s.View()->m_hWnd, &v);
  POINT a{0, 0}, b{v.right, v.bottom};
  ClientToScreen(s.View()->m_hWnd, &a);
  ClientToScreen(s.View()->m_hWnd, &b);
  a = s.OnScreen(a), b = s.OnScreen(b);
  int n = 0;
  for (LONG y = std::max<LONG>(0, a.y); y < std::min<LONG>(p.h, b.y); ++y)
    for (LONG x = std::max<LONG>(0, a.x); x < std::min<LONG>(p.w, b.x); ++x) n += p.At(int(x), int(y)) == 0xFF0000u;
  return n;
}

void AddChangeRefuseDelete(Session& s) {
  // The font list the update writes: the session's own.
  DLG_SetFontListPath(winpath::ToWindows(s.Dir() + "/dxf.fnt").c_str());
  CTkmdView* view = s.View();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CLI_SetCurProject(view->m_windowId), 0);
  const short old = AddFont("Old", 3.0);
  const short mark = AddFont("Mark", 5.0);
  ASSERT_GT(old, 0);
  const short red = Red();
  ASSERT_GT(red, 0) << "the colour table has no pure red";
  // A red text in the font at the middle of the view.
  RECT c{};
  GetClientRect(view->m_hWnd, &c);
  CAD_WindowData* w = s.ViewWindow();
  ASSERT_NE(w, nullptr);
  w->SetDrawSize(c.right, c.bottom);
  double x = 0, y = 0;
  w->ScreenToWorld(c.right / 3, c.bottom / 2, &x, &y);
  const LONG prim = CLI_InsertPrim();
  ASSERT_GE(prim, 0);
  CLI_SetCurPrim(prim);
  CLI_SetColor(red);
  CLI_SetFont(mark);
  std::string text = "ABCDEF";
  CLI_DrawText(x, y, 0, &text[0], 0x11);
  CLI_RedrawProject();
  int before = 0;
  ASSERT_TRUE(s.Do("the text painted", "sleep 0.3", [&] { return (before = RedInView(s)) > 0; }));

  std::vector<Step> steps = MenuPathSteps(s, "ﾌｧｲﾙ", {"登録", "ﾌｫﾝﾄ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  std::vector<std::string> cut;
  steps.back().done = [&cut] {
    if (!Dialog()) return false;
    cut = CutTexts(Dialog());
    return true;
  };
  // Added: a name and a size typed, 新規登録 clicked.
  steps.push_back(Retype(kName, "Big", [] { return Text(kName) == "Big" && Enabled(12); }));
  steps.push_back(Retype(kSize, "7", [] { return Text(kSize) == "7" && Text(kWidth) == "3.5"; }));
  steps.push_back(ButtonStep(s, kTitle, "新規登録", [] { return Has("Big"); }));
  // Changed: Mark picked from the list, its size doubled, 更新 clicked.
  for (const Step& p : PickName(s, "Mark")) steps.push_back(p);
  steps.back().done = [d = steps.back().done] { return d() && Text(kSize) == "5.0" && Enabled(13); };
  steps.push_back(Retype(kSize, "10", [] { return Text(kSize) == "10"; }));
  steps.push_back(ButtonStep(s, kTitle, "更新", [mark] {
    CAD_FontStruct f{};
    return CLI_GetFont(mark, &f) == 0 && f.Size == 10.0;
  }));
  // Refused: a size of 0 for a new name; the message, Return, nothing added.
  steps.push_back(Retype(kName, "Bad", [] { return Text(kName) == "Bad" && Enabled(12); }));
  steps.push_back(Retype(kSize, "0", [] { return Text(kSize) == "0"; }));
  steps.push_back(ButtonStep(s, kTitle, "新規登録", [] { return WindowsTitled(kTitle) == 2; }));
  steps.push_back(Step{"Return on the message",
                       [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
                       [] {
                         // The focus on the size field: its edit inside the combo box.
                         HWND size = GetDlgItem(Dialog(), kSize), f = GetFocus();
                         return WindowsTitled(kTitle) == 1 && f && (f == size || GetParent(f) == size);
                       }});
  // Deleted: Old picked, 削除 clicked.
  for (const Step& p : PickName(s, "Old")) steps.push_back(p);
  steps.back().done = [d = steps.back().done] { return d() && Enabled(14); };
  steps.push_back(ButtonStep(s, kTitle, "削除", [] { return !Has("Old"); }));
  steps.push_back(ButtonStep(s, kTitle, "閉じる", [] { return Dialog() == nullptr; }));
  const size_t shown = script::History().size();
  ASSERT_TRUE(s.Run(steps));

  EXPECT_TRUE(cut.empty()) << "cut short: " << (cut.empty() ? "" : cut[0]);
  bool told = false;
  for (size_t i = shown; i < script::History().size(); ++i)
    told = told || script::History()[i].text == "0.0 より大きい値を入力して下さい。[ﾌｫﾝﾄｻｲｽﾞ]";
  EXPECT_TRUE(told) << "a size of 0 is refused with its message";

  ASSERT_EQ(CLI_SetCurProject(view->m_windowId), 0);
  CAD_FontStruct big{}, changed{};
  ASSERT_TRUE(Has("Big", &big));
  EXPECT_DOUBLE_EQ(big.Size, 7.0);
  EXPECT_DOUBLE_EQ(big.Width, 3.5);
  ASSERT_TRUE(Has("Mark", &changed));
  EXPECT_EQ(changed.Id, mark);
  EXPECT_DOUBLE_EQ(changed.Size, 10.0);
  EXPECT_FALSE(Has("Old"));
  EXPECT_FALSE(Has("Bad"));
  const std::vector<DLG_FontListLine> lines = DLG_ReadFontList(DLG_FontListPath().c_str());
  ASSERT_EQ(lines.size(), 1u) << "the update wrote the changed font's line";
  EXPECT_EQ(lines[0].Name, "Mark");
  EXPECT_DOUBLE_EQ(lines[0].Size, 10.0);
  EXPECT_EQ(CLI_GetCurFont(), 1) << "closing after a change makes font 1 current";
  // The text in the enlarged font: about four times the ink.
  int after = 0;
  EXPECT_TRUE(s.Do("the text painted anew", "sleep 0.3", [&] { return (after = RedInView(s)) > 2 * before; }))
      << before << " red pixels before, " << after << " after";
}

// The font box of the system menu bar opened by a click, its last entry
// "(登   録)" clicked: the dialog opens, listing the new font; 閉じる.
void OpenedFromTheFontBox(Session& s) {
  CSystemMenuBar* bar = APP_GetSystemMenuBar();
  ASSERT_NE(bar, nullptr);
  CDataComboBox& box = bar->m_font;
  ASSERT_GE(box.GetCount(), 2);
  ASSERT_EQ(box.GetLBText(box.GetCount() - 1), "      (登   録)");
  RECT r;
  GetWindowRect(box.m_hWnd, &r);
  const POINT at = s.OnScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  const Step open{"open the font box",
                  [at] { return "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 1"; },
                  [] { return DroppedList() != nullptr; }};
  const Step choose{"choose its last entry",
                    [&s, &box]() -> std::string {
                      HWND list = DroppedList();
                      RECT item{};
                      const int last = box.GetCount() - 1;
                      if (!list || SendMessageA(list, LB_GETITEMRECT, WPARAM(last), reinterpret_cast<LPARAM>(&item)) ==
                                       LB_ERR)
                        return "";
                      POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
                      ClientToScreen(list, &p);
                      p = s.OnScreen(p);
                      return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
                    },
                    [] {
                      HWND d = Dialog();
                      return d && SendDlgItemMessageA(d, kName, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Big")) >= 0;
                    }};
  ASSERT_TRUE(s.Run({open, choose, ButtonStep(s, kTitle, "閉じる", [] { return Dialog() == nullptr; })}));
}

TEST(X11FontRegistration, AddChangeRefuseDelete) {
  InChild("fontreg", false, [](Session& s) {
    AddChangeRefuseDelete(s);
    if (!::testing::Test::HasFatalFailure()) OpenedFromTheFontBox(s);
  });
}

}  // namespace
