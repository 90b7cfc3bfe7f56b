// The line-style and hatch-pattern registrations as a person meets them on a
// virtual X display: each opened from the File menu's registration cascade,
// a new entry registered and then changed, one bad value refused with its
// message (nothing written), and the new entry chosen in the system menu
// bar's box and drawn: the line comes out broken, the rectangle hatched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/api/styles.h"
#include "core/database/filedata.h"
#include "core/database/records.h"
#include "core/shell/dialogbars.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

constexpr const char* kLineTitle = "線種の設定";
constexpr const char* kPatternTitle = "ハッチングパターンの設定";
// The message boxes of the dialogs carry the program's own caption.
constexpr const char* kBoxTitle = "Tekuma";

HWND LineDialog() { return ShownWithControl(kLineTitle, 141); }
HWND PatternDialog() { return ShownWithControl(kPatternTitle, 171); }

std::string Text(HWND dlg, int id) {
  char t[64] = "";
  if (dlg) GetDlgItemTextA(dlg, id, t, sizeof t);
  return t;
}

// The driver's words that click at a point of the screen inside the
// dialog of that title (a dropped list over it included).
std::string ClickAt(const char* title, POINT screen) {
  HWND dlg = FindWindowA(nullptr, title);
  if (!dlg) return "";
  RECT wr;
  GetWindowRect(dlg, &wr);
  const RECT a = present::ShownArea(dlg);
  return ShownWindow(title) + "xdotool mousemove --window $D " + N(screen.x - wr.left - a.left) + " " +
         N(screen.y - wr.top - a.top) + " sleep 0.2 click 1";
}

// The screen point at the middle of row `row` of a list.
bool RowPoint(HWND list, int row, POINT* at) {
  RECT item{};
  if (!list || SendMessageA(list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
    return false;
  *at = POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(list, at);
  return true;
}

// Clicks into a field of the dialog, takes out what it holds and types.
Step Retype(const char* title, HWND (*dialog)(), int id, const std::string& text) {
  return Step{"retype " + N(id),
              [title, dialog, id, text] {
                std::string keys = "sleep 0.2 key End";
                for (int i = 0; i < 22; ++i) keys += " BackSpace";
                return ControlClick(dialog(), title, id, 8, 6, keys + " type --delay 60 '" + text + "'");
              },
              [dialog, id, text] { return Text(dialog(), id) == text; }};
}

// A drop-down box of the dialog opened by a click on its arrow, then its
// row `row` clicked in the dropped list.
std::vector<Step> PickFromBox(const char* title, HWND (*dialog)(), int id, int row, std::function<bool()> done) {
  return {Step{"open box " + N(id),
               [title, dialog, id] {
                 RECT r{};
                 GetClientRect(GetDlgItem(dialog(), id), &r);
                 return ControlClick(dialog(), title, id, r.right - 5, 6);
               },
               [] { return DroppedList() != nullptr; }},
          Step{"row " + N(row) + " of box " + N(id),
               [title, row] {
                 POINT p{};
                 return RowPoint(DroppedList(), row, &p) ? ClickAt(title, p) : std::string();
               },
               std::move(done)}};
}

// A row of the always-open name list of the pattern dialog clicked.
Step PickPatternRow(int row, std::function<bool()> done) {
  return Step{"pattern row " + N(row),
              [row] {
                HWND list = nullptr;
                for (HWND c = GetWindow(GetDlgItem(PatternDialog(), 101), GW_CHILD); c && !list;
                     c = GetWindow(c, GW_HWNDNEXT)) {
                  char cls[16] = "";
                  GetClassNameA(c, cls, sizeof cls);
                  if (std::string(cls) == "ComboLBox") list = c;
                }
                POINT p{};
                return RowPoint(list, row, &p) ? ClickAt(kPatternTitle, p) : std::string();
              },
              std::move(done)};
}

// Return pressed on the message box of a refusal; done once it is gone and
// the focus is back in the dialog on field `id`.
Step AnswerRefusal(HWND (*dialog)(), int id) {
  return Step{"Return on the refusal", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
              [dialog, id] {
                HWND d = dialog();
                return WindowsTitled(kBoxTitle) == 0 && d && GetFocus() == GetDlgItem(d, id);
              }};
}

std::vector<std::string> BoxesSince(size_t from) {
  std::vector<std::string> said;
  for (size_t i = from; i < script::History().size(); ++i)
    if (script::History()[i].kind == "messagebox") said.push_back(script::History()[i].text);
  return said;
}

// The entry of a style box of the system menu bar carrying `id` chosen by
// a click on the box and one on the entry in its list.
std::vector<Step> ChooseInBar(Session& s, CDataComboBox& box, long id, std::function<bool()> done) {
  const Step open{"open the bar's box",
                  [&s, &box] {
                    RECT r;
                    GetWindowRect(box.m_hWnd, &r);
                    const POINT at = s.OnScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                    return "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 1";
                  },
                  [] { return DroppedList() != nullptr; }};
  const Step choose{"choose entry " + N(id),
                    [&s, &box, id]() -> std::string {
                      int pick = -1;
                      for (int i = 0; i < box.GetCount(); ++i)
                        if (long(box.GetItemData(i)) == id) pick = i;
                      POINT p{};
                      if (pick < 0 || !RowPoint(DroppedList(), pick, &p)) return "";
                      p = s.OnScreen(p);
                      return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
                    },
                    [done] { return !DroppedList() && done(); }};
  return {open, choose};
}

// A drawing command chosen through the menus, then the entry of the bar's
// box (a command takes its own default style when it starts), then the
// points clicked: one more prim.
bool DrawWith(Session& s, const std::vector<const char*>& path, CDataComboBox& box, long id,
              std::function<bool()> chosen, const std::vector<POINT>& points) {
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", path);
  if (steps.empty()) return false;
  steps.back().done = [] { return x11test::MenuWindows().empty(); };
  for (const Step& st : ChooseInBar(s, box, id, chosen)) steps.push_back(st);
  const size_t before = LivePrims();
  steps.push_back(ClicksInView(s, "draw", points, [before] { return LivePrims() == before + 1; }));
  return s.Run(steps);
}

// The last live prim of the view's drawing.
const CAD_PrimRec* LastPrim() {
  CAD_FileData* f = ViewFile();
  if (!f) return nullptr;
  for (LONG i = f->CountPrim() - 1; i >= 0; --i)
    if (!(f->PrimAt(i)->Flags & PRIM_DELETE)) return f->PrimAt(i);
  return nullptr;
}

// Runs of pixels unlike the background along a row of the screen, from x0 to x1.
int InkRuns(const Picture& p, int y, int x0, int x1, uint32_t background) {
  int runs = 0;
  bool in = false;
  for (int x = x0; x <= x1; ++x) {
    const bool ink = p.At(x, y) != background;
    if (ink && !in) ++runs;
    in = ink;
  }
  return runs;
}

CAD_LStyleStruct LStyleOf(short id) {
  CAD_LStyleStruct s{};
  CLI_GetLStyle(id, &s);
  return s;
}
CAD_PatternStruct PatternOf(short id) {
  CAD_PatternStruct p{};
  CLI_GetPattern(id, &p);
  return p;
}

// A step that only notes what the dialog shows now.
Step Note(std::function<void()> note) {
  return Step{"note", [] { return std::string("sleep 0.1"); }, [note] {
                note();
                return true;
              }};
}

template <class V>
void Append(std::vector<Step>& to, const V& more) {
  to.insert(to.end(), more.begin(), more.end());
}

void RegisterALineStyleAndDrawWithIt(Session& s) {
  const LONG count = CLI_CountLStyle();
  const short id = short(CLI_GetLStyleMaxId() + 1);
  std::vector<Step> steps = MenuPathSteps(s, "ﾌｧｲﾙ", {"登録", "線種"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return LineDialog() != nullptr; };
  std::vector<std::string> cut;
  steps.push_back(Note([&cut] { cut = CutTexts(LineDialog()); }));
  steps.push_back(TypeIntoDialogField(kLineTitle, 101, "dots"));
  steps.push_back(ClickControlStep(kLineTitle, 112, [] {
    return IsDlgButtonChecked(LineDialog(), 112) == BST_CHECKED && IsWindowEnabled(GetDlgItem(LineDialog(), 121));
  }));
  steps.push_back(TypeIntoDialogField(kLineTitle, 121, "3"));
  steps.push_back(TypeIntoDialogField(kLineTitle, 122, "2"));
  // A letter is no interval: the field beeps and stays as it was.
  steps.push_back(Step{"a letter into interval 2",
                       [] { return ControlClick(LineDialog(), kLineTitle, 122, 8, 6, "sleep 0.2 key End type x"); },
                       [] { return Text(LineDialog(), 122) == "2"; }});
  steps.push_back(TypeIntoDialogField(kLineTitle, 141, "0.5"));
  steps.push_back(ButtonStep(s, kLineTitle, "新規登録", [count] { return CLI_CountLStyle() == count + 1; }));
  CAD_LStyleStruct made{};
  steps.push_back(Note([&made, id] { made = LStyleOf(id); }));
  // Changed: picked from the name box, made dash-dot. Its third and fourth
  // intervals are asked for first; the refused update writes nothing.
  Append(steps, PickFromBox(kLineTitle, LineDialog, 101, 0,
                            [] { return IsWindowEnabled(GetDlgItem(LineDialog(), 13)) != FALSE; }));
  steps.push_back(ClickControlStep(kLineTitle, 113, [] { return IsWindowEnabled(GetDlgItem(LineDialog(), 124)); }));
  const size_t before = script::History().size();
  steps.push_back(ButtonStep(s, kLineTitle, "更新", [] { return WindowsTitled(kBoxTitle) == 1; }));
  steps.push_back(AnswerRefusal(LineDialog, 123));
  int typeAfterRefusal = 0;
  steps.push_back(Note([&typeAfterRefusal, id] { typeAfterRefusal = LStyleOf(id).LineType; }));
  steps.push_back(TypeIntoDialogField(kLineTitle, 123, "1"));
  steps.push_back(TypeIntoDialogField(kLineTitle, 124, "2"));
  steps.push_back(ButtonStep(s, kLineTitle, "更新", [id] { return LStyleOf(id).LineType == 4; }));
  steps.push_back(ButtonStep(s, kLineTitle, "閉じる", [] { return LineDialog() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_TRUE(cut.empty()) << "cut short: " << cut.front();
  EXPECT_STREQ(made.Name, "dots");
  EXPECT_EQ(made.LineType, 3);
  EXPECT_EQ(double(made.Pitch[1]), 2.0);
  EXPECT_EQ(BoxesSince(before), std::vector<std::string>{"0.0 より大きい値を入力して下さい。[線の間隔３]"});
  EXPECT_EQ(typeAfterRefusal, 3) << "the refused update wrote nothing";
  EXPECT_EQ(double(LStyleOf(id).Pitch[3]), 2.0);
  EXPECT_EQ(CLI_GetCurLStyle(), 1) << "closing after a change makes style 1 current";

  CSystemMenuBar* bar = APP_GetSystemMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(DrawWith(s, {"線", "２点"}, bar->m_lstyle, id, [id] { return CLI_GetCurLStyle() == id; },
                       {{120, 300}, {420, 300}}));
  const CAD_PrimRec* line = LastPrim();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->LStyle, id);
  Picture shot;
  ASSERT_TRUE(s.Screenshot("dash-dot", &shot));
  const POINT a = s.InView(140, 300), b = s.InView(400, 300);
  const uint32_t background = shot.At(a.x, a.y - 12);
  // A solid line would be one run; dash-dot is many (the row of the line
  // is looked for a pixel either side of where it was clicked).
  int runs = 0;
  for (int dy = -2; dy <= 2; ++dy) runs = std::max(runs, InkRuns(shot, a.y + dy, a.x, b.x, background));
  EXPECT_GE(runs, 6);
}

void RegisterAPatternAndHatchWithIt(Session& s) {
  const LONG count = CLI_CountPattern();
  const short id = short(CLI_GetPatternMaxId() + 1);
  std::vector<Step> steps = MenuPathSteps(s, "ﾌｧｲﾙ", {"登録", "ﾊｯﾁﾝｸﾞﾊﾟﾀｰﾝ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return PatternDialog() != nullptr; };
  std::vector<std::string> cut;
  CAD_PatternStruct model{};
  steps.push_back(Note([&cut, &model] {
    cut = CutTexts(PatternDialog());
    CLI_GetPattern(short(1), &model);
  }));
  // The first built-in pattern listed (no hatching is not) as the model:
  // its fields are loaded.
  steps.push_back(PickPatternRow(0, [] { return !Text(PatternDialog(), 151).empty(); }));
  steps.push_back(Retype(kPatternTitle, PatternDialog, 101, "naname5"));
  steps.push_back(Retype(kPatternTitle, PatternDialog, 151, "5"));
  steps.push_back(ButtonStep(s, kPatternTitle, "新規登録", [count] { return CLI_CountPattern() == count + 1; }));
  CAD_PatternStruct made{};
  steps.push_back(Note([&made, id] { made = PatternOf(id); }));
  // Changed: picked again, turned. A turn past a whole one is refused.
  steps.push_back(PickPatternRow(0, [] { return IsWindowEnabled(GetDlgItem(PatternDialog(), 13)) != FALSE; }));
  steps.push_back(Retype(kPatternTitle, PatternDialog, 171, "400"));
  const size_t before = script::History().size();
  steps.push_back(ButtonStep(s, kPatternTitle, "更新", [] { return WindowsTitled(kBoxTitle) == 1; }));
  steps.push_back(AnswerRefusal(PatternDialog, 171));
  double angleAfterRefusal = -1;
  steps.push_back(Note([&angleAfterRefusal, id] { angleAfterRefusal = PatternOf(id).Angle; }));
  steps.push_back(Retype(kPatternTitle, PatternDialog, 171, "0"));
  steps.push_back(ButtonStep(s, kPatternTitle, "更新", [id] { return double(PatternOf(id).Angle) == 0.0; }));
  steps.push_back(ButtonStep(s, kPatternTitle, "閉じる", [] { return PatternDialog() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_TRUE(cut.empty()) << "cut short: " << cut.front();
  EXPECT_STREQ(made.Name, "naname5");
  EXPECT_STREQ(made.FormatName, model.FormatName);
  EXPECT_EQ(double(made.RepeatX), 5.0);
  EXPECT_EQ(BoxesSince(before), std::vector<std::string>{"入力範囲(-359.9 ～ 359.9)を越えています。[回転角度]"});
  EXPECT_EQ(angleAfterRefusal, double(model.Angle)) << "the refused update wrote nothing";

  CSystemMenuBar* bar = APP_GetSystemMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(DrawWith(s, {"ﾊｯﾁﾝｸﾞ", "矩形"}, bar->m_pattern, id, [id] { return CLI_GetCurPattern() == id; },
                       {{150, 150}, {450, 330}}));
  const CAD_PrimRec* hatch = LastPrim();
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->Pattern, id);
  Picture shot;
  ASSERT_TRUE(s.Screenshot("hatched", &shot));
  // The hatch's lines cross a row through the middle of the rectangle many
  // times: they are the model's slanted lines at the new, closer interval.
  const POINT a = s.InView(160, 240), b = s.InView(440, 240);
  const POINT outside = s.InView(100, 100);
  EXPECT_GE(InkRuns(shot, a.y, a.x, b.x, shot.At(outside.x, outside.y)), 4);
}

TEST(X11Registration, ALineStyleIsRegisteredChangedAndDrawn) {
  InChild("regline", false, RegisterALineStyleAndDrawWithIt);
}

TEST(X11Registration, AHatchPatternIsRegisteredChangedAndUsed) {
  InChild("regpattern", false, RegisterAPatternAndHatchWithIt);
}

}  // namespace
