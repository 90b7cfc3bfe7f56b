// The layer list (ｳｲﾝﾄﾞｳ → ﾚｲﾔ一覧) as a person works it on a virtual X
// display: each row's preview box shows its layer's lines in their colours,
// to one scale for all rows; the red frame shows the row picked by a click
// on its box; a double click makes the row's layer the drawing layer; the
// spin and the page field move between pages of six.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

constexpr const char* kList = "レイヤ一覧";
constexpr int kFirstBox = 2013, kPageField = 2027, kSpin = 2032;

// The dialog itself: of the windows of that title, the one holding the boxes
// (a message box of the dialog has the same caption).
HWND List() { return ShownWithControl(kList, kFirstBox); }

std::string Text(int id) {
  char t[128] = "";
  if (HWND h = List()) GetDlgItemTextA(h, id, t, sizeof t);
  return t;
}

// What the box of a row has drawn at a point of its own (its surface).
COLORREF BoxPixel(int row, int x, int y) {
  HWND box = List() ? GetDlgItem(List(), kFirstBox + row) : nullptr;
  if (!box) return CLR_INVALID;
  HDC dc = GetDC(box);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(box, dc);
  return c;
}
// Where the frame's top-left stroke runs: 3 pixels in, 5 along.
bool Framed(int row) { return BoxPixel(row, 8, 3) == RGB(255, 0, 0); }

uint32_t Rgb(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

// A colour of the table to draw with, unlike the boxes, their frames and
// the selection marks, and unlike `other`.
short PenColour(short other, COLORREF* rgb) {
  for (LONG i = 0; i < CLI_CountColor(); ++i) {
    CAD_ColorStruct c{};
    if (CLI_GetColor(i, &c) != 0 || c.Id == other) continue;
    const COLORREF v = RGB(c.Red, c.Green, c.Blue);
    if (v == RGB(255, 255, 255) || v == RGB(0, 0, 0) || v == RGB(255, 0, 0) || v == RGB(200, 200, 200) ||
        v == GetSysColor(COLOR_BTNFACE))
      continue;
    *rgb = v;
    return c.Id;
  }
  return -1;
}

// A line of that colour on the layer at a plan position.
void Line(short plan, LONG pos, short colour, double x1, double y1, double x2, double y2) {
  CLI_SetCurLayer(short(CLI_GetLayerIdx(plan, pos)));
  const LONG prim = CLI_InsertPrim();
  ASSERT_GE(prim, 0);
  CLI_SetCurPrim(prim);
  CLI_SetColor(colour);
  CLI_DrawLine(x1, y1, x2, y2);
}

// The screenshot of the list and where each box lies in it.
struct Shot {
  Picture pic;
  RECT boxes[6]{};
  int Count(int row, uint32_t rgb, bool upperHalf) const {
    const RECT& r = boxes[row];
    const LONG mid = (r.top + r.bottom) / 2;
    int n = 0;
    for (LONG y = upperHalf ? r.top : mid; y < (upperHalf ? mid : r.bottom); ++y)
      for (LONG x = r.left; x < r.right; ++x)
        if (x >= 0 && y >= 0 && x < pic.w && y < pic.h && pic.At(int(x), int(y)) == rgb) ++n;
    return n;
  }
  // A point of the box away from its lines and the frame.
  uint32_t Inside(int row) const {
    return pic.At(int(boxes[row].right - 20), int((boxes[row].top + boxes[row].bottom) / 2));
  }
};

Step ShotStep(const std::string& png, Shot* shot) {
  return Step{"the list's picture",
              [png, shot] {
                HWND dlg = List();
                if (!dlg) return std::string();
                RECT wr;
                GetWindowRect(dlg, &wr);
                const RECT a = present::ShownArea(dlg);
                for (int r = 0; r < 6; ++r) {
                  RECT b;
                  GetWindowRect(GetDlgItem(dlg, kFirstBox + r), &b);
                  OffsetRect(&b, -wr.left - a.left, -wr.top - a.top);
                  shot->boxes[r] = b;
                }
                return ShownWindow(kList, "D") + "sleep 0.4; import -window $D '" + png + "'";
              },
              [] { return true; }};
}

// A click (or two) inside a row's box.
Step BoxStep(int row, const std::string& then, std::function<bool()> done) {
  return Step{"box " + N(row) + (then.empty() ? "" : " twice"),
              [row, then] { return ControlClick(List(), kList, kFirstBox + row, 30, 12, then); }, std::move(done)};
}

void PreviewsFramePagesAndSpin(Session& s) {
  CTkmdView* view = s.View();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CLI_SetCurProject(view->m_windowId), 0);
  const short plan = CLI_GetCurPlan();
  for (const char* n : {"L1", "L2", "L3", "L4", "L5", "L6"}) ASSERT_GE(AddViewLayer(n), 0);
  ASSERT_EQ(CLI_SetCurProject(view->m_windowId), 0);
  // The plan positions of the rows, as the list shows them: the management
  // layer is never listed.
  std::vector<LONG> rows;
  std::vector<std::string> names;
  for (LONG pos = 0; pos < CLI_CountLayer(plan); ++pos) {
    if (CLI_GetLayerId(plan, pos) == CLI_GetControlLayerId()) continue;
    CLI_LayerStruct l{};
    ASSERT_EQ(CLI_GetLayer(plan, &l, pos), 0);
    rows.push_back(pos);
    names.push_back(l.Name);
  }
  ASSERT_EQ(rows.size(), 7u) << "the fixture wants seven listed layers: two pages";
  COLORREF rgbA = 0, rgbB = 0;
  const short a = PenColour(-1, &rgbA), b = PenColour(a, &rgbB);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_NE(rgbA, rgbB);
  // Row 0 low in the drawing, row 2 high: drawn to one scale, row 2's line
  // stands in the upper half of its box and row 0's in the lower half.
  Line(plan, rows[0], a, 0, 0, 1000, 0);
  Line(plan, rows[2], b, 0, 500, 1000, 500);
  const LONG firstDrawing = [&] {
    for (size_t i = 0; i < rows.size(); ++i)
      if (CLI_GetLayerMode(plan, rows[i]) == 1) return LONG(i);
    return LONG(-1);
  }();
  ASSERT_GE(firstDrawing, 0);

  std::vector<Step> steps = MenuPathSteps(s, "ｳｲﾝﾄﾞｳ", {"ﾚｲﾔ一覧"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return List() != nullptr && Framed(0); };
  Shot first, picked, second;
  steps.push_back(ShotStep(s.Dir() + "/first.png", &first));
  // A click on row 3's box picks it: the frame leaves row 0.
  steps.push_back(BoxStep(3, "", [] { return Framed(3) && !Framed(0); }));
  steps.push_back(ShotStep(s.Dir() + "/picked.png", &picked));
  // 非表示 acts on the picked row.
  steps.push_back(ButtonStep(s, kList, "非表示", [&] { return CLI_GetLayerMode(plan, rows[3]) == 5; }));
  // A double click on row 2's box makes its layer the drawing layer.
  steps.push_back(BoxStep(2, "click 1", [&] { return CLI_GetLayerMode(plan, rows[2]) == 1; }));
  // The spin's upper arrow: the second page, its one row framed.
  steps.push_back(Step{"the spin up",
                       [] {
                         RECT r{};
                         GetClientRect(GetDlgItem(List(), kSpin), &r);
                         return ControlClick(List(), kList, kSpin, r.right / 2, 2);
                       },
                       [&] { return Text(2000) == names[6] && Text(2001).empty() && Framed(0); }});
  steps.push_back(ShotStep(s.Dir() + "/second.png", &second));
  // A click on an empty (grey) box picks nothing: 非表示 still acts on row 0.
  steps.push_back(BoxStep(4, "", [] { return true; }));
  steps.push_back(ButtonStep(s, kList, "非表示", [&] { return CLI_GetLayerMode(plan, rows[6]) == 5; }));
  // A page past the last typed into the field: the message, the page kept.
  steps.push_back(Step{"page 5 typed",
                       [] {
                         RECT r{};
                         GetClientRect(GetDlgItem(List(), kPageField), &r);
                         return ControlClick(List(), kList, kPageField, r.right - 3, r.bottom / 2,
                                             "sleep 0.2 key End BackSpace BackSpace 5 sleep 0.2 key Tab");
                       },
                       [] { return WindowsTitled(kList) == 2; }});
  steps.push_back(Step{"Return on the message",
                       [] { return x11test::UntilKeysReachTheProgram() + "xdotool key Return"; },
                       [] {
                         return WindowsTitled(kList) == 1 && Text(kPageField) == "2" &&
                                GetFocus() == GetDlgItem(List(), kPageField);
                       }});
  // The spin's lower arrow: back on the first page.
  steps.push_back(Step{"the spin down",
                       [] {
                         RECT r{};
                         GetClientRect(GetDlgItem(List(), kSpin), &r);
                         return ControlClick(List(), kList, kSpin, r.right / 2, r.bottom - 3);
                       },
                       [&] { return Text(2000) == names[0] && Text(kPageField) == "1"; }});
  steps.push_back(ButtonStep(s, kList, "閉じる", [] { return List() == nullptr; }));
  const size_t before = script::History().size();
  ASSERT_TRUE(s.Run(steps));

  bool told = false;
  for (size_t i = before; i < script::History().size(); ++i)
    told = told || script::History()[i].text == "ページ範囲外です。";
  EXPECT_TRUE(told) << "a page past the last is refused with the message";

  // The first page: white boxes, row 0's line low and row 2's high, each
  // only in its own box, the frame on row 0.
  ASSERT_TRUE(ReadPng(s.Dir() + "/first.png", &first.pic));
  for (int r = 0; r < 6; ++r) EXPECT_EQ(first.Inside(r), 0xFFFFFFu) << "row " << r << " holds a layer: a white box";
  EXPECT_GT(first.Count(0, Rgb(rgbA), false), 10) << "row 0's line in its colour, low in the box";
  EXPECT_EQ(first.Count(0, Rgb(rgbA), true), 0);
  EXPECT_GT(first.Count(2, Rgb(rgbB), true), 10) << "row 2's line high in its box: one scale for all rows";
  EXPECT_EQ(first.Count(2, Rgb(rgbB), false), 0);
  EXPECT_EQ(first.Count(0, Rgb(rgbB), true) + first.Count(0, Rgb(rgbB), false), 0) << "a layer's lines stay in its box";
  for (int r : {1, 3, 4, 5})
    EXPECT_EQ(first.Count(r, Rgb(rgbA), true) + first.Count(r, Rgb(rgbB), true) + first.Count(r, Rgb(rgbA), false) +
                  first.Count(r, Rgb(rgbB), false),
              0)
        << "row " << r << " has no lines";
  EXPECT_GT(first.Count(0, 0xFF0000u, true), 20) << "the frame stands on row 0";
  EXPECT_EQ(first.Count(3, 0xFF0000u, true), 0);

  // Row 3 picked: the frame moved there, as the screen shows it.
  ASSERT_TRUE(ReadPng(s.Dir() + "/picked.png", &picked.pic));
  EXPECT_GT(picked.Count(3, 0xFF0000u, true), 20) << "the frame follows the click";
  EXPECT_EQ(picked.Count(0, 0xFF0000u, true), 0) << "the old frame is gone";

  // The second page: one layer, the empty rows grey.
  ASSERT_TRUE(ReadPng(s.Dir() + "/second.png", &second.pic));
  EXPECT_EQ(second.Inside(0), 0xFFFFFFu);
  for (int r = 1; r < 6; ++r) EXPECT_EQ(second.Inside(r), 0xC8C8C8u) << "row " << r << " is empty: grey";

  // The double click: row 2's layer draws, the layer that drew before is edited.
  EXPECT_EQ(CLI_GetLayerMode(plan, rows[2]), 1);
  if (size_t(firstDrawing) != 2) {
    EXPECT_EQ(CLI_GetLayerMode(plan, rows[size_t(firstDrawing)]), 2);
  }
  EXPECT_EQ(CLI_GetLayerMode(plan, rows[3]), 5);
}

TEST(X11LayerList, PreviewsFramePagesAndSpin) { InChild("layerlist", false, PreviewsFramePagesAndSpin); }

}  // namespace
