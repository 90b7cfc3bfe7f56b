// Measuring, partial regions and the simple-DTP texts and tables as a new
// user meets them on a virtual X display, from the menus, the measuring bar
// and the keys: the figures the result dialogs show for known shapes
// (computed here, and whole in their fields), the area of clicked points
// and of a rectangle's prims, the prompt after a rectangle zoom, odd input
// (a point twice, parallel lines, points on one line, cancelled and closed
// dialogs), the counts, the prim information, a region named in its dialog
// and summed; a table typed with tabs, its rules dragged and its cells set
// from its menu; a text mask, a refused file, a text edited and written back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/dtptext.h"
#include "core/api/styles.h"
#include "core/api/extobj.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/commands/dtp.h"
#include "core/commands/measure.h"
#include "core/commands/measurearea.h"
#include "core/commands/measurecount.h"
#include "core/commands/pickmodes.h"
#include "core/commands/transform.h"
#include "core/shell/bitmapbar.h"
#include "core/shell/frames.h"
#include "core/database/custmdata.h"
#include "core/elements/regions.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/sge_split.h"
#include "core/shell/globals.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/viewctl.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "platform/user/treeview.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

const char kResult[] = "計測結果";

// How far the text of a shown static runs past its control (0 when whole).
int Overrun(const std::string& title, int id) {
  HWND dlg = ShownTop(title);
  HWND c = dlg ? GetDlgItem(dlg, id) : nullptr;
  if (!c || !IsWindowVisible(c)) return 0;
  char text[256] = "";
  GetWindowTextA(c, text, sizeof text);
  HDC dc = GetDC(c);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(c, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
  SelectObject(dc, old);
  ReleaseDC(c, dc);
  RECT r{};
  GetClientRect(c, &r);
  return size.cx > r.right ? int(size.cx - r.right) : 0;
}

// How far the widest line of a shown list box runs past what the list can
// show, scrolled sideways as far as it goes (0 when every line is whole).
int ListOverrun(const std::string& title, int id) {
  HWND dlg = ShownTop(title);
  HWND list = dlg ? GetDlgItem(dlg, id) : nullptr;
  if (!list) return 0;
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  int widest = 0;
  const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char t[512] = "";
    if (SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0) >= LRESULT(sizeof t)) continue;
    SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(t));
    SIZE size{};
    GetTextExtentPoint32A(dc, t, int(std::strlen(t)), &size);
    widest = std::max(widest, int(size.cx));
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  RECT r{};
  GetClientRect(list, &r);
  int reach = r.right;
  if (GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL)
    reach = std::max(reach, int(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0)));
  return widest > reach ? widest - reach : 0;
}

Step ReadStep(const std::string& what, std::function<bool()> read) {
  return Step{what, [] { return std::string("sleep 0.2"); }, std::move(read)};
}

Step ClickControl(const std::string& title, int id, std::function<bool()> done, int dx = 20, int dy = 6,
                  const std::string& then = "") {
  return Step{"click control " + N(id) + " of " + enc::Cp932ToUtf8(title),
              [title, id, dx, dy, then] {
                HWND dlg = ShownTop(title);
                return dlg ? ControlClick(dlg, title.c_str(), id, dx, dy, then) : std::string();
              },
              std::move(done)};
}

POINT ViewPoint(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return POINT{sx, sy};
}

void Repaint(Session& s) {
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  UpdateWindow(s.View()->m_hWnd);
}

// A figure with the decimals the results show (halves away from zero).
std::string Fixed(double v) {
  const char* t = SGE_RoundOff2_02(v, CustmData.GetRoundSurvey());
  return t ? t : "";
}

// One measurement: a click at a view point, the result dialog's two
// results read, its OK pressed.
struct Shown2 {
  std::string label1, result1, label2, result2;
  int overrun = 0;
};
std::vector<Step> MeasureAt(Session& s, POINT at, Shown2* out) {
  std::vector<Step> steps;
  steps.push_back(ClicksInView(s, "the figure", {at}, [] { return ShownTop(kResult) != nullptr; }));
  steps.push_back(ReadStep("read the result", [out] {
    out->label1 = TopItemText(kResult, 1039), out->result1 = TopItemText(kResult, 1042);
    HWND second = GetDlgItem(ShownTop(kResult), 1043);
    const bool two = second && IsWindowVisible(second);
    out->label2 = two ? TopItemText(kResult, 1041) : "", out->result2 = two ? TopItemText(kResult, 1043) : "";
    out->overrun = 0;
    for (int id : {1039, 1042, 1041, 1043}) out->overrun += Overrun(kResult, id);
    return !out->result1.empty();
  }));
  steps.push_back(ClickControl(kResult, 2, [] { return !ShownTop(kResult); }));
  return steps;
}

// Known figures side by side in the view, each about a fifth of its height.
struct Figures {
  double r = 0;                       // the radius of the round ones
  double cx[4] = {}, cy = 0;          // circle, fan, circular segment, ellipse centres
};
Figures Draw(Session& s) {
  Figures f;
  RECT client;
  GetClientRect(s.View()->m_hWnd, &client);
  double x0, y0, x1, y1;
  s.ViewWindow()->ScreenToWorld(client.right / 10, client.bottom / 2, &x0, &y0);
  s.ViewWindow()->ScreenToWorld(client.right * 9 / 10, client.bottom / 2, &x1, &y1);
  const double step = (x1 - x0) / 4;
  f.r = std::floor(step / 3 / 100) * 100;
  f.cy = std::round(y0);
  for (int i = 0; i < 4; ++i) f.cx[i] = std::round(x0 + step * (i + 0.5));
  EXPECT_GE(CLI_CreatePrimCircle(f.cx[0], f.cy, f.r, 0, 0), 0);
  EXPECT_GE(CLI_CreatePrimFan(f.cx[1], f.cy, f.r, 0, 90, 0, 0), 0);
  // A circular segment: a quarter arc and its chord from the arc's end to
  // its start.
  const LONG seg = CLI_InsertPrim();
  EXPECT_GE(seg, 0);
  CLI_SetCurPrim(seg);
  CLI_DrawArc(f.cx[2], f.cy, f.r, 0, 1.570796327, 1.570796327);
  CLI_DrawLine(f.cx[2], f.cy + f.r, f.cx[2] + f.r, f.cy);
  // An ellipse 2r wide and r high.
  EXPECT_GE(CLI_CreatePrimEllipse(f.cx[3], f.cy, 2 * f.r, f.r, 0, 0, 0), 0);
  Repaint(s);
  return f;
}

void FiguresMeasured(Session& s) {
  const Figures f = Draw(s);
  ASSERT_GT(f.r, 0);
  const double pi = 3.141592654, r = f.r;
  Shown2 circle, fan, segment, radius, ellipseLength, arcLength;
  // The area of one prim each (the area command starts on one prim).
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"計測", "面積"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &SurveyAreaCom && SurveyAreaCom.m_mode == 1; };
  for (auto [at, out] : {std::pair{ViewPoint(s, f.cx[0] - r, f.cy), &circle},
                         std::pair{ViewPoint(s, f.cx[1] + r * std::cos(0.7), f.cy + r * std::sin(0.7)), &fan},
                         std::pair{ViewPoint(s, f.cx[2] + r * std::cos(0.7), f.cy + r * std::sin(0.7)), &segment}}) {
    std::vector<Step> m = MeasureAt(s, at, out);
    steps.insert(steps.end(), m.begin(), m.end());
  }
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(circle.label1, "面積");
  EXPECT_EQ(circle.result1, Fixed(pi * r * r / 1e6) + "㎡") << enc::Cp932ToUtf8(circle.result1);
  EXPECT_EQ(fan.result1, Fixed(pi * r * r / 4 / 1e6) + "㎡") << enc::Cp932ToUtf8(fan.result1);
  EXPECT_EQ(segment.result1, Fixed((pi / 4 - 0.5) * r * r / 1e6) + "㎡") << enc::Cp932ToUtf8(segment.result1);
  EXPECT_EQ(circle.overrun + fan.overrun + segment.overrun, 0);

  // The two axes of the ellipse, then the lengths of the ellipse and the
  // quarter arc with its chord.
  steps = MenuPathSteps(s, "応用", {"計測", "半径"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &SurveyRadiusCom; };
  std::vector<Step> m = MeasureAt(s, ViewPoint(s, f.cx[3], f.cy + r / 2), &radius);
  steps.insert(steps.end(), m.begin(), m.end());
  std::vector<Step> next = MenuPathSteps(s, "応用", {"計測", "ﾌﾟﾘﾐﾃｨﾌﾞ長さ"});
  ASSERT_FALSE(next.empty());
  next.back().done = [] { return CommandState.Command == &SurveyPrimLengthCom; };
  steps.insert(steps.end(), next.begin(), next.end());
  m = MeasureAt(s, ViewPoint(s, f.cx[3] + r, f.cy), &ellipseLength);
  steps.insert(steps.end(), m.begin(), m.end());
  m = MeasureAt(s, ViewPoint(s, f.cx[2] + r * std::cos(0.7), f.cy + r * std::sin(0.7)), &arcLength);
  steps.insert(steps.end(), m.begin(), m.end());
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(radius.label1, "長径");
  EXPECT_EQ(radius.result1, Fixed(2 * r) + "㎜") << enc::Cp932ToUtf8(radius.result1);
  EXPECT_EQ(radius.label2, "短径");
  EXPECT_EQ(radius.result2, Fixed(r) + "㎜") << enc::Cp932ToUtf8(radius.result2);
  // The ellipse's perimeter (Ramanujan's formula is exact to far below the
  // 360 chords' own shortfall), and the quarter arc plus its chord.
  const double a = r, b = r / 2, h = (a - b) * (a - b) / ((a + b) * (a + b));
  const double perimeter = pi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
  EXPECT_EQ(ellipseLength.label1, "ﾌﾟﾘﾐﾃｨﾌﾞの延べ長さ");
  EXPECT_NEAR(std::atof(ellipseLength.result1.c_str()), perimeter, perimeter * 1e-4)
      << enc::Cp932ToUtf8(ellipseLength.result1);
  EXPECT_EQ(arcLength.result1, Fixed(r * 1.570796327 + r * std::sqrt(2.0)) + "㎜")
      << enc::Cp932ToUtf8(arcLength.result1);
  EXPECT_EQ(radius.overrun + ellipseLength.overrun + arcLength.overrun, 0)
      << "a result text runs past its field";
}

TEST(X11MeasureWalk, KnownFiguresShowTheirAreasAxesAndLengths) { InChild("measurewalk-figures", false, FiguresMeasured); }

// A closed spline through 24 points of a circle measures about the
// circle's area and length; an infinite line's length is named, not
// numbered; two lines crossing in their middles measure the angle between
// the halves where they were picked.
void CurvesAndRays(Session& s) {
  RECT client;
  GetClientRect(s.View()->m_hWnd, &client);
  double cx, cy, ex, ey;
  s.ViewWindow()->ScreenToWorld(client.right / 4, client.bottom / 2, &cx, &cy);
  s.ViewWindow()->ScreenToWorld(client.right / 4 + client.bottom / 5, client.bottom / 2, &ex, &ey);
  cx = std::round(cx), cy = std::round(cy);
  const double r = std::round(ex - cx), pi = 3.141592654;
  std::vector<double> xs, ys;
  for (int i = 0; i <= 24; ++i) xs.push_back(cx + r * std::cos(2 * pi * (i % 24) / 24)), ys.push_back(cy + r * std::sin(2 * pi * (i % 24) / 24));
  ASSERT_GE(CLI_CreatePrimSpline(int(xs.size()), xs.data(), ys.data(), 0, 0), 0);
  // The ray, upwards right of the spline; the cross, right of it.
  const double rx = cx + 1.6 * r, kx = cx + 3.2 * r;
  ASSERT_GE(CLI_CreatePrimInfinityLine(rx, cy - r, rx + 1, cy + r, 0, 0), 0);
  ASSERT_GE(CLI_CreatePrimLine(kx - r, cy - r, kx + r, cy + r, 0, 0), 0);  // 45 degrees
  ASSERT_GE(CLI_CreatePrimLine(kx - r, cy, kx + r, cy, 0, 0), 0);          // level
  Repaint(s);
  Shown2 area, length, ray, angle;
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"計測", "面積"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &SurveyAreaCom && SurveyAreaCom.m_mode == 1; };
  std::vector<Step> m = MeasureAt(s, ViewPoint(s, cx + r * std::cos(0.13), cy + r * std::sin(0.13)), &area);
  steps.insert(steps.end(), m.begin(), m.end());
  std::vector<Step> next = MenuPathSteps(s, "応用", {"計測", "ﾌﾟﾘﾐﾃｨﾌﾞ長さ"});
  ASSERT_FALSE(next.empty());
  next.back().done = [] { return CommandState.Command == &SurveyPrimLengthCom; };
  steps.insert(steps.end(), next.begin(), next.end());
  for (auto [at, out] : {std::pair{ViewPoint(s, cx + r * std::cos(0.13), cy + r * std::sin(0.13)), &length},
                         std::pair{ViewPoint(s, rx + 0.25, cy - r / 2), &ray}}) {
    m = MeasureAt(s, at, out);
    steps.insert(steps.end(), m.begin(), m.end());
  }
  next = MenuPathSteps(s, "応用", {"計測", "角度"});
  ASSERT_FALSE(next.empty());
  next.back().done = [] { return CommandState.Command == &SurveyAngleCom; };
  steps.insert(steps.end(), next.begin(), next.end());
  // The level line's right half, then the slanting line's upper half.
  steps.push_back(ClicksInView(s, "the level line's right half", {ViewPoint(s, kx + r * 0.7, cy)},
                               [] { return SurveyAngleCom.m_state == 1; }));
  m = MeasureAt(s, ViewPoint(s, kx + r * 0.6, cy + r * 0.6), &angle);
  steps.insert(steps.end(), m.begin(), m.end());
  EXPECT_TRUE(s.Run(steps));
  const double circleArea = pi * r * r / 1e6, circleLength = 2 * pi * r;
  EXPECT_NEAR(std::atof(area.result1.c_str()), circleArea, circleArea * 0.005) << enc::Cp932ToUtf8(area.result1);
  EXPECT_NEAR(std::atof(length.result1.c_str()), circleLength, circleLength * 0.005) << enc::Cp932ToUtf8(length.result1);
  EXPECT_EQ(ray.result1, "［無限線］");
  EXPECT_EQ(angle.result1, Fixed(45) + "°") << enc::Cp932ToUtf8(angle.result1);
  EXPECT_EQ(angle.result2, Fixed(315) + "°") << enc::Cp932ToUtf8(angle.result2);
}

TEST(X11MeasureWalk, ASplineCircleARayAndACross) { InChild("measurewalk-curves", false, CurvesAndRays); }

// A hatched rectangle: its area and length are those of its outline
// alone, whatever hatching the view draws inside it.
void HatchedRectangle(Session& s) {
  double x0, y0, x1, y1;
  s.ViewWindow()->ScreenToWorld(200, 400, &x0, &y0);
  s.ViewWindow()->ScreenToWorld(400, 250, &x1, &y1);
  x0 = std::round(x0), y0 = std::round(y0), x1 = std::round(x1), y1 = std::round(y1);
  CAD_PatternStruct pattern{};
  ASSERT_EQ(CLI_GetPattern(short(1), &pattern), 0) << "no hatch pattern 1";
  CLI_PrimAttrTag attr{CLI_GetCurLStyle(), CLI_GetCurFont(), CLI_GetCurColor(), CLI_GetCurColor(), 1, 0, 0};
  double xs[] = {x0, x1, x1, x0, x0}, ys[] = {y0, y0, y1, y1, y0};
  ASSERT_GE(CLI_CreatePrimPolyLine(5, xs, ys, CLI_GetDrawLayer(), attr), 0);
  Repaint(s);
  Shown2 area, length;
  const POINT edge = ViewPoint(s, (x0 + x1) / 2, y0);
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"計測", "面積"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &SurveyAreaCom && SurveyAreaCom.m_mode == 1; };
  std::vector<Step> m = MeasureAt(s, edge, &area);
  steps.insert(steps.end(), m.begin(), m.end());
  std::vector<Step> next = MenuPathSteps(s, "応用", {"計測", "ﾌﾟﾘﾐﾃｨﾌﾞ長さ"});
  ASSERT_FALSE(next.empty());
  next.back().done = [] { return CommandState.Command == &SurveyPrimLengthCom; };
  steps.insert(steps.end(), next.begin(), next.end());
  m = MeasureAt(s, edge, &length);
  steps.insert(steps.end(), m.begin(), m.end());
  EXPECT_TRUE(s.Run(steps));
  const double w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
  EXPECT_EQ(area.result1, Fixed(w * h / 1e6) + "㎡") << enc::Cp932ToUtf8(area.result1);
  EXPECT_EQ(length.result1, Fixed(2 * (w + h)) + "㎜") << enc::Cp932ToUtf8(length.result1);
}

TEST(X11MeasureWalk, AHatchedRectangleMeasuresItsOutline) { InChild("measurewalk-hatch", false, HatchedRectangle); }

// The measuring bar, opened from its button of the main bar: its area
// button measures a circle, its sum button opens the area sum.
void FromTheMeasuringBar(Session& s) {
  CMainFrame* f = APP_GetMainFrame();
  ASSERT_NE(f, nullptr);
  CGroupToolBar& bar = f->m_groupBars[7];
  ASSERT_EQ(bar.m_openedBy, 601u);
  double cx, cy, ex, ey;
  s.ViewWindow()->ScreenToWorld(250, 300, &cx, &cy);
  s.ViewWindow()->ScreenToWorld(350, 300, &ex, &ey);
  cx = std::round(cx), cy = std::round(cy);
  const double r = std::round(ex - cx);
  ASSERT_GE(CLI_CreatePrimCircle(cx, cy, r, 0, 0), 0);
  Repaint(s);
  Shown2 circle;
  std::vector<Step> steps = {ToolButtonStep(s, &f->m_mainBar, 601, [&bar] { return bar.IsBarVisible() != 0; }),
                             ToolButtonStep(s, &bar, 606, [] { return CommandState.Command == &SurveyAreaCom; })};
  std::vector<Step> m = MeasureAt(s, ViewPoint(s, cx, cy - r), &circle);
  steps.insert(steps.end(), m.begin(), m.end());
  const std::string sum = "部分面積表示";
  // The bar went with its choice: it is opened again.
  steps.push_back(ToolButtonStep(s, &f->m_mainBar, 601, [&bar] { return bar.IsBarVisible() != 0; }));
  steps.push_back(ToolButtonStep(s, &bar, 609, [sum] { return ShownTop(sum) != nullptr; }));
  steps.push_back(ClickControl(sum, 1, [sum] { return !ShownTop(sum) && !CommandState.Command; }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(circle.result1, Fixed(3.141592654 * r * r / 1e6) + "㎡") << enc::Cp932ToUtf8(circle.result1);
}

TEST(X11MeasureWalk, TheMeasuringBarsButtons) { InChild("measurewalk-bar", false, FromTheMeasuringBar); }

// The pixels of a view strip that differ between two pictures of the view.
int Changed(const Picture& a, const Picture& b, RECT r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (x < a.w && y < a.h && x < b.w && y < b.h && a.At(x, y) != b.At(x, y)) ++n;
  return n;
}

// The area of points clicked one by one: after each click, with the
// pointer held still, the edges clicked so far show; End closes the
// outline and the result is the area of the points taken. In the middle a
// rectangle zoom is chosen from the menu: once it is done the prompt line
// asks for the measurement's next point again, before the pointer moves.
void ClickedArea(Session& s) {
  std::string started;
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"計測", "面積"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &SurveyAreaCom; };
  // F9 steps the way of measuring on: from one prim to clicked points.
  const POINT in = s.InView(300, 300);
  steps.push_back(Step{"F9 in the view",
                       [in] { return "xdotool mousemove --window $W " + N(in.x) + " " + N(in.y) + " sleep 0.3 key F9"; },
                       [] { return SurveyAreaCom.m_mode == 2; }});
  EXPECT_TRUE(s.Run(steps));
  if (SurveyAreaCom.m_mode != 2) return;

  const POINT p1{150, 300}, p2{450, 300}, p3{450, 150};
  Picture before, after;
  steps.clear();
  steps.push_back(ClicksInView(s, "the first point", {p1}, [] { return SurveyAreaCom.m_count == 1; }));
  steps.push_back(ReadStep("the view with one point", [&] {
    before = s.Surface();
    return before.w > 0;
  }));
  steps.push_back(ClicksInView(s, "the second point", {p2}, [] { return SurveyAreaCom.m_count == 3; }));
  steps.push_back(ReadStep("the view held still after the second point", [&] {
    after = s.Surface();
    return after.w > 0;
  }));
  EXPECT_TRUE(s.Run(steps));
  // The middle of the first edge, away from both points' marks.
  const POINT from = s.InView(220, 297), to = s.InView(380, 304);
  const RECT strip{from.x, from.y, to.x, to.y};
  EXPECT_GT(Changed(before, after, strip), 40) << "the first edge does not show after the second click";

  // The rectangle zoom from the menu, its two corners, then the prompt.
  started = ShellControl.GetShownPrompt();
  std::string during;
  steps = MenuPathSteps(s, "表示", {"矩形拡大"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return ViewInput.zoomRectOn != 0; };
  steps.push_back(ClicksInView(s, "the zoom's first corner", {{100, 100}}, [] { return ZoomRectCom.m_count == 1; }));
  steps.push_back(ReadStep("the prompt during the zoom", [&] {
    during = ShellControl.GetShownPrompt();
    return true;
  }));
  steps.push_back(ClicksInView(s, "the zoom's second corner", {{600, 450}}, [] { return !ViewInput.zoomRectOn; }));
  std::string afterZoom;
  steps.push_back(ReadStep("the prompt after the zoom", [&] {
    afterZoom = ShellControl.GetShownPrompt();
    return true;
  }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_NE(during.find("矩形拡大"), std::string::npos) << "during the zoom: \"" << enc::Cp932ToUtf8(during) << "\"";
  EXPECT_EQ(afterZoom, started) << "the prompt line shows \"" << enc::Cp932ToUtf8(afterZoom) << "\"";
  EXPECT_EQ(CommandState.Command, &SurveyAreaCom);
  ASSERT_EQ(SurveyAreaCom.m_count, 3) << "the zoom took a point of the measurement";

  // The third point in the zoomed view, then End.
  std::vector<double> xs, ys;
  Shown2 area;
  steps.clear();
  steps.push_back(ClicksInView(s, "the third point", {p3}, [&] {
    if (SurveyAreaCom.m_count != 5) return false;
    for (int i : {0, 1, 4}) xs.push_back(SurveyAreaCom.m_px[size_t(i)]), ys.push_back(SurveyAreaCom.m_py[size_t(i)]);
    return true;
  }));
  steps.push_back(Step{"End", [] { return std::string("xdotool key End"); }, [] { return ShownTop(kResult) != nullptr; }});
  steps.push_back(ReadStep("read the area", [&] {
    area.result1 = TopItemText(kResult, 1042);
    return !area.result1.empty();
  }));
  steps.push_back(ClickControl(kResult, 2, [] { return !ShownTop(kResult); }));
  EXPECT_TRUE(s.Run(steps));
  ASSERT_EQ(xs.size(), 3u);
  const double shoelace = std::fabs((xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0])) / 2;
  EXPECT_GT(shoelace, 0);
  EXPECT_EQ(area.result1, Fixed(shoelace / 1e6) + "㎡") << enc::Cp932ToUtf8(area.result1);
}

TEST(X11MeasureWalk, ClickedPointsShowTheirEdgesAndAZoomGivesThePromptBack) {
  InChild("measurewalk-area", false, ClickedArea);
}

// The item of a right-button menu in the view after `items` items and
// `separators` separators (the menu opened by the step before).
Step PopupItem(Session& s, int items, int separators, std::function<bool()> done) {
  return Step{"menu item " + N(items),
              [&s, items, separators] {
                const std::vector<HWND> open = x11test::MenuWindows();
                if (open.size() != 1) return std::string();
                RECT r;
                GetWindowRect(open[0], &r);
                const POINT p = s.OnScreen(POINT{r.left + 30, r.top + 2 + 20 * items + 8 * separators + 10});
                return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
              },
              [done] { return x11test::MenuWindows().empty() && done(); }};
}
Step RightClick(Session& s, POINT at) {
  const POINT p = s.InView(at.x, at.y);
  return Step{"the right button in the view",
              [p] { return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 3"; },
              [] { return x11test::MenuWindows().size() == 1; }};
}

// The area of every prim in a rectangle: a rectangle over nothing is
// refused and its first corner stays; the next corner takes in two closed
// rectangles and a text, and the sum is of the two. Then points clicked on
// one line enclose nothing: End says so instead of doing nothing.
void AreaModes(Session& s) {
  double x0, y0, x1, y1;
  s.ViewWindow()->ScreenToWorld(150, 350, &x0, &y0);
  s.ViewWindow()->ScreenToWorld(250, 350, &x1, &y1);
  x0 = std::round(x0), y0 = std::round(y0);
  const double a = std::round(x1 - x0);  // a side of the first rectangle
  double xs[] = {x0, x0 + a, x0 + a, x0, x0}, ys[] = {y0, y0, y0 + a / 2, y0 + a / 2, y0};
  ASSERT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
  double xs2[] = {x0 + 2 * a, x0 + 3 * a, x0 + 3 * a, x0 + 2 * a, x0 + 2 * a}, ys2[] = {y0, y0, y0 + a, y0 + a, y0};
  ASSERT_GE(CLI_CreatePrimPolyLine(5, xs2, ys2, 0, 0), 0);
  ASSERT_GE(CLI_CreatePrimText(x0 + a * 1.5, y0 + a / 4, 0, const_cast<char*>("ABC"), 1, 1, 0, 0), 0);
  Repaint(s);
  const POINT empty1 = ViewPoint(s, x0 - a / 2, y0 + 2 * a), empty2 = ViewPoint(s, x0 + a, y0 + 3 * a);
  const POINT all = ViewPoint(s, x0 + 3.5 * a, y0 - a / 2);
  Shown2 sum;
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"計測", "面積"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &SurveyAreaCom; };
  steps.push_back(RightClick(s, {300, 200}));
  steps.push_back(PopupItem(s, 3, 1, [] { return SurveyAreaCom.m_mode == 3; }));
  steps.push_back(ClicksInView(s, "a rectangle over nothing", {empty1, empty2}, [] {
    return SurveyAreaCom.m_count == 1 && std::string(ShellControl.GetErrorText()).find("ありません") != std::string::npos;
  }));
  std::vector<Step> m = MeasureAt(s, all, &sum);
  steps.insert(steps.end(), m.begin(), m.end());
  EXPECT_TRUE(s.Run(steps)) << "the error line: " << enc::Cp932ToUtf8(ShellControl.GetErrorText());
  EXPECT_EQ(sum.result1, Fixed((a * a / 2 + a * a) / 1e6) + "㎡") << enc::Cp932ToUtf8(sum.result1);

  // Points on one line.
  steps = {RightClick(s, {300, 200}), PopupItem(s, 2, 1, [] { return SurveyAreaCom.m_mode == 2; }),
           ClicksInView(s, "three points on a line", {{150, 150}, {250, 150}, {350, 150}},
                        [] { return SurveyAreaCom.m_count == 5; }),
           Step{"End", [] { return std::string("xdotool key End"); },
                [] { return std::string(ShellControl.GetErrorText()).find("閉じません") != std::string::npos; }}};
  EXPECT_TRUE(s.Run(steps)) << "End over points on a line: the error line shows \""
                            << enc::Cp932ToUtf8(ShellControl.GetErrorText()) << "\", " << SurveyAreaCom.m_count
                            << " entries";
  EXPECT_FALSE(ShownTop(kResult));
  // The three points stay as clicked: a fourth off the line and the finish
  // button measure the triangle they make.
  EXPECT_EQ(SurveyAreaCom.m_count, 5);
  std::vector<double> px, py;
  Shown2 triangle;
  steps = {ClicksInView(s, "a point off the line", {{250, 300}}, [&] {
             if (SurveyAreaCom.m_count != 7) return false;
             for (int i = 0; i < 7; ++i)
               if (i == 0 || i % 2 == 1) px.push_back(SurveyAreaCom.m_px[size_t(i)]), py.push_back(SurveyAreaCom.m_py[size_t(i)]);
             return true;
           }),
           // This time the finish button, offered again after the refusal.
           ButtonStep(s, "計測", "終了", [] { return ShownTop(kResult) != nullptr; }),
           ReadStep("read the area", [&] {
             triangle.result1 = TopItemText(kResult, 1042);
             return !triangle.result1.empty();
           }),
           ClickControl(kResult, 2, [] { return !ShownTop(kResult); })};
  EXPECT_TRUE(s.Run(steps));
  ASSERT_EQ(px.size(), 4u);
  double twice = 0;
  for (size_t i = 0; i < px.size(); ++i) {
    const size_t j = (i + 1) % px.size();
    twice += px[i] * py[j] - px[j] * py[i];
  }
  EXPECT_GT(std::fabs(twice), 0);
  EXPECT_EQ(triangle.result1, Fixed(std::fabs(twice) / 2 / 1e6) + "㎡") << enc::Cp932ToUtf8(triangle.result1);
}

TEST(X11MeasureWalk, AreasInARectangleAndOfPointsOnALine) { InChild("measurewalk-modes", false, AreaModes); }

// ---- Partial regions ----------------------------------------------------------------

const char kSetTitle[] = "部分領域設定";

std::string ComboItem(const char* title, int id, int index) {
  HWND dlg = ShownTop(title);
  HWND c = dlg ? GetDlgItem(dlg, id) : nullptr;
  char t[256] = "";
  if (!c || SendMessageA(c, CB_GETLBTEXTLEN, WPARAM(index), 0) >= LRESULT(sizeof t)) return "";
  if (SendMessageA(c, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(t)) < 0) return "";
  return t;
}

// A closed outline made a partial region: the setting dialog shows its
// area, takes the names typed and 減算; the sum lists the region with a
// minus sign and its formula. The next region offers the typed room name
// first; its Cancel makes nothing.
void RegionSet(Session& s) {
  double x0, y0;
  s.ViewWindow()->ScreenToWorld(200, 400, &x0, &y0);
  x0 = std::round(x0 / 100) * 100, y0 = std::round(y0 / 100) * 100;
  double xs[] = {x0, x0 + 3600, x0 + 3600, x0, x0}, ys[] = {y0, y0, y0 + 2700, y0 + 2700, y0};
  ASSERT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
  double xs2[] = {x0 + 5000, x0 + 7700, x0 + 7700, x0 + 5000, x0 + 5000}, ys2[] = {y0, y0, y0 + 3600, y0 + 3600, y0};
  ASSERT_GE(CLI_CreatePrimPolyLine(5, xs2, ys2, 0, 0), 0);
  Repaint(s);
  std::string area;
  std::vector<Step> steps = MenuPathSteps(s, "建築作図", {"部分領域", "領域作成"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &AreaCom; };
  steps.push_back(ClicksInView(s, "the outline", {ViewPoint(s, x0 + 1800, y0)}, [] { return AreaCom.Chosen().size() == 1; }));
  steps.push_back(Step{"End", [] { return std::string("xdotool key End"); }, [] { return ShownTop(kSetTitle) != nullptr; }});
  steps.push_back(ReadStep("the area shown", [&] {
    area = TopItemText(kSetTitle, 104);
    return !area.empty();
  }));
  steps.push_back(ClickControl(kSetTitle, 101, [] { return TopItemText(kSetTitle, 101) == "A"; }, 10, 6,
                               "sleep 0.2 type --delay 40 A"));
  steps.push_back(ClickControl(kSetTitle, 102, [] { return TopItemText(kSetTitle, 102) == "1F"; }, 10, 6,
                               "sleep 0.2 type --delay 40 1F"));
  steps.push_back(ClickControl(kSetTitle, 103, [] { return TopItemText(kSetTitle, 103) == "LDK"; }, 10, 6,
                               "sleep 0.2 type --delay 40 LDK"));
  steps.push_back(ClickControl(kSetTitle, 202, [] { return IsDlgButtonChecked(ShownTop(kSetTitle), 202) == BST_CHECKED; }, 4, 4));
  steps.push_back(ClickControl(kSetTitle, 1, [] { return !ShownTop(kSetTitle); }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(area, "9.72 m2");

  const std::string sum = "部分面積表示";
  std::string text;
  steps = MenuPathSteps(s, "建築作図", {"部分領域", "面積表示"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [&] {
    text = TopItemText(sum, 101);
    return text.find("LDK") != std::string::npos;
  };
  steps.push_back(ClickControl(sum, 1, [sum] { return !ShownTop(sum); }));
  EXPECT_TRUE(s.Run(steps)) << enc::Cp932ToUtf8(TopItemText(sum, 101));
  EXPECT_NE(text.find("A\t1F\tLDK\t-9.72 m2\t3.6x2.7\t["), std::string::npos) << enc::Cp932ToUtf8(text);

  std::string first;
  const size_t regions = LivePrims();
  steps = MenuPathSteps(s, "建築作図", {"部分領域", "領域作成"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &AreaCom; };
  steps.push_back(ClicksInView(s, "the second outline", {ViewPoint(s, x0 + 6350, y0)}, [] { return AreaCom.Chosen().size() == 1; }));
  steps.push_back(Step{"End", [] { return std::string("xdotool key End"); }, [] { return ShownTop(kSetTitle) != nullptr; }});
  steps.push_back(ReadStep("the rooms offered", [&] {
    first = ComboItem(kSetTitle, 103, 0);
    return true;
  }));
  steps.push_back(ClickControl(kSetTitle, 2, [] { return !ShownTop(kSetTitle); }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(first, "LDK");
  EXPECT_EQ(LivePrims(), regions) << "the cancelled region was made";
}

TEST(X11MeasureWalk, APartialRegionNamedInItsDialogIsSummed) { InChild("measurewalk-region", false, RegionSet); }

// ---- The object count in a rectangle --------------------------------------------------

CLI_ObjectTypeAttrTag Attr(const char* name, const char* value) {
  CLI_ObjectTypeAttrTag a{};
  std::snprintf(a.Name, sizeof a.Name, "%s", name);
  std::snprintf(a.Value, sizeof a.Value, "%s", value);
  return a;
}

// A partial region of a square, as the region command makes it.
void Region(double x, double y, double side) {
  std::vector<CLI_ObjectTypeAttrTag> sys = {Attr("区分", "A"), Attr("階", "1F"), Attr("部屋", "R"), Attr("面積", "0"),
                                            Attr("面積計算方法", "加算")};
  ASSERT_GT(CLI_CreateObjectStart(const_cast<char*>("TKMD:部分領域"), int(sys.size()), 0, sys.data(), nullptr,
                                  const_cast<char*>("部分領域:")),
            0);
  double xs[] = {x, x + side, x + side, x, x}, ys[] = {y, y, y + side, y + side, y};
  EXPECT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
  CLI_CreateObjectEnd();
}

// The type taken from a clicked object, counted inside a rectangle of two
// more clicks: the first click picks, it is no corner.
void CountInRectangle(Session& s) {
  double x0, y0, x1, y1;
  s.ViewWindow()->ScreenToWorld(150, 400, &x0, &y0);
  s.ViewWindow()->ScreenToWorld(200, 400, &x1, &y1);
  x0 = std::round(x0), y0 = std::round(y0);
  const double side = std::round(x1 - x0);
  for (int i = 0; i < 3; ++i) Region(x0 + 2 * side * i, y0, side);
  // A layer of the longest name a layer takes: its line is reachable whole.
  ASSERT_GE(AddViewLayer(std::string(60, 'L').c_str()), 0);
  Repaint(s);
  const std::string options = "計測－数";
  std::vector<std::string> lines;
  int hidden = 0;  // pixels of the widest line that the list cannot show
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"計測", "数"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [options] { return ShownTop(options) != nullptr; };
  steps.push_back(ClickControl(options, 1061, [options] { return IsDlgButtonChecked(ShownTop(options), 1061) == BST_CHECKED; }, 4, 4));
  steps.push_back(ClickControl(options, 1059, [options] { return IsDlgButtonChecked(ShownTop(options), 1059) == BST_CHECKED; }, 4, 4));
  steps.push_back(ClickControl(options, 1, [options] { return !ShownTop(options) && CommandState.Command == &SurveyCountCom; }));
  steps.push_back(ClicksInView(s, "pick a region", {ViewPoint(s, x0 + side / 2, y0)}, [] { return SurveyCountCom.m_type > 0; }));
  steps.push_back(ClicksInView(s, "the rectangle round two", {ViewPoint(s, x0 - side / 2, y0 - side / 2), ViewPoint(s, x0 + 3.5 * side, y0 + 1.5 * side)},
                               [&] {
                                 lines = ListBoxLines(kResult, 1053);
                                 if (lines.empty()) return false;
                                 hidden = ListOverrun(kResult, 1053);
                                 return true;
                               }));
  steps.push_back(ClickControl(kResult, 2, [] { return !ShownTop(kResult); }));
  EXPECT_TRUE(s.Run(steps));
  char expected[128];
  std::snprintf(expected, sizeof expected, "%-30s %d", s.ViewWindow()->DrawLayer().Name, 2);
  bool found = false;
  for (const std::string& l : lines) found = found || l == expected;
  EXPECT_TRUE(found) << "no line \"" << enc::Cp932ToUtf8(expected) << "\" among " << lines.size();
  EXPECT_EQ(hidden, 0) << "the long layer's line is cut";
}

TEST(X11MeasureWalk, ObjectsOfAPickedTypeCountedInARectangle) { InChild("measurewalk-count", false, CountInRectangle); }

// ---- The attributes of one prim -------------------------------------------------------

const char kInfo[] = "計測－属性表示";

std::vector<std::string> InfoLines() { return ListBoxLines(kInfo, 1053); }

// The numbers after each of the labels in a line ("始角:" ...).
double After(const std::string& line, const char* label) {
  const size_t at = line.find(label);
  return at == std::string::npos ? -1e300 : std::atof(line.c_str() + at + std::strlen(label));
}

// 属性表示 of an arc picked by the coordinate box's prim selection names the
// kind and lists the centre, radius and angles; Ctrl held on OK adds the
// prim's number on top.
void PrimInformation(Session& s) {
  double cx, cy, ex, ey;
  s.ViewWindow()->ScreenToWorld(300, 300, &cx, &cy);
  s.ViewWindow()->ScreenToWorld(450, 300, &ex, &ey);
  cx = std::round(cx), cy = std::round(cy);
  const double r = std::round(ex - cx);
  ASSERT_GE(CLI_CreatePrimArc(cx, cy, r, 30, 60, 0, 0), 0);
  Repaint(s);
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  const POINT onArc = ViewPoint(s, cx + r * std::cos(1.0), cy + r * std::sin(1.0));
  std::vector<std::string> lines, numbered;
  std::string kind;
  std::vector<Step> steps = {ToolButtonStep(s, &frame->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
           ClicksInView(s, "pick the arc", {onArc}, [] { return EDT_CountSelection() == 1; })};
  std::vector<Step> menu = MenuPathSteps(s, "応用", {"計測", "属性表示"});
  ASSERT_FALSE(menu.empty());
  menu.back().done = [] { return !InfoLines().empty(); };
  steps.insert(steps.end(), menu.begin(), menu.end());
  steps.push_back(ReadStep("read the information", [&] {
    kind = TopItemText(kInfo, 1056);
    lines = InfoLines();
    return !lines.empty();
  }));
  steps.push_back(ClickControl(kInfo, 2, [] { return InfoLines().size() == 4; }, 20, 6,
                               "" /* the click below holds Ctrl */));
  steps.back().commands = [] {
    HWND dlg = ShownTop(kInfo);
    return dlg ? "xdotool keydown ctrl; sleep 0.2; " + ControlClick(dlg, kInfo, 2, 20, 6) + "; sleep 0.3; xdotool keyup ctrl"
               : std::string();
  };
  steps.push_back(ReadStep("read the numbered list", [&] {
    numbered = InfoLines();
    return true;
  }));
  steps.push_back(ClickControl(kInfo, 2, [] { return !ShownTop(kInfo); }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(kind, "円弧");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(After(lines[0], "X="), cx, 0.01);
  EXPECT_NEAR(After(lines[0], "Y="), cy, 0.01);
  EXPECT_NEAR(After(lines[1], "="), r, 0.01) << enc::Cp932ToUtf8(lines[1]);
  EXPECT_NEAR(After(lines[2], "始角:"), 30, 0.01) << enc::Cp932ToUtf8(lines[2]);
  EXPECT_NEAR(After(lines[2], "終角:"), 90, 0.01) << enc::Cp932ToUtf8(lines[2]);
  EXPECT_NEAR(After(lines[2], "相対:"), 60, 0.01) << enc::Cp932ToUtf8(lines[2]);
  ASSERT_EQ(numbered.size(), 4u);
  EXPECT_EQ(numbered[0].rfind("ﾌﾟﾘﾐﾃｨﾌﾞ番号=", 0), 0u) << enc::Cp932ToUtf8(numbered[0]);
}

TEST(X11MeasureWalk, PrimInformationOfAnArcWithCtrlOk) { InChild("measurewalk-info", false, PrimInformation); }

// ---- Odd input to the distance, angle, count and the counting dialogs ---------------

// A second click on the first point is refused and the first point stays;
// an L of two lines measures 90 and 270 degrees; parallel lines are
// refused; a cancelled count leaves no command; the element count lists
// the drawing's lines; the area sum of a drawing without regions says so.
void OddInput(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"計測", "２点長さ"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &SurveyDistanceCom; };
  steps.push_back(ClicksInView(s, "one point twice", {{200, 200}, {200, 200}}, [] {
    return SurveyDistanceCom.m_state == 1 && std::string(ShellControl.GetErrorText()).find("始点と同じ点") != std::string::npos;
  }));
  // The next point measures; Escape closes the result and the command
  // waits for the next first point.
  steps.push_back(ClicksInView(s, "another point", {{350, 200}}, [] { return ShownTop(kResult) != nullptr; }));
  steps.push_back(Step{"Escape into the result", [] { return ShownWindow(kResult, "D", true) + "sleep 0.3; xdotool key Escape"; },
                       [] { return !ShownTop(kResult) && CommandState.Command == &SurveyDistanceCom && SurveyDistanceCom.m_state == 0; }});
  EXPECT_TRUE(s.Run(steps)) << "the error line shows \"" << enc::Cp932ToUtf8(ShellControl.GetErrorText()) << "\"";
  EXPECT_FALSE(ShownTop(kResult));

  // The angle: an L, picked near the far ends; then two parallel lines.
  double ox, oy, ex, ey;
  s.ViewWindow()->ScreenToWorld(150, 400, &ox, &oy);
  s.ViewWindow()->ScreenToWorld(350, 400, &ex, &ey);
  ox = std::round(ox), oy = std::round(oy);
  const double len = std::round(ex - ox);
  ASSERT_GE(CLI_CreatePrimLine(ox, oy, ox + len, oy, 0, 0), 0);
  ASSERT_GE(CLI_CreatePrimLine(ox, oy, ox, oy + len, 0, 0), 0);
  ASSERT_GE(CLI_CreatePrimLine(ox + 2 * len, oy, ox + 3 * len, oy, 0, 0), 0);
  ASSERT_GE(CLI_CreatePrimLine(ox + 2 * len, oy + len / 2, ox + 3 * len, oy + len / 2, 0, 0), 0);
  Repaint(s);
  Shown2 angle;
  steps = MenuPathSteps(s, "応用", {"計測", "角度"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &SurveyAngleCom; };
  steps.push_back(ClicksInView(s, "the L's first side", {ViewPoint(s, ox + len * 0.8, oy)},
                               [] { return SurveyAngleCom.m_state == 1; }));
  std::vector<Step> m = MeasureAt(s, ViewPoint(s, ox, oy + len * 0.8), &angle);
  steps.insert(steps.end(), m.begin(), m.end());
  steps.push_back(ClicksInView(s, "the parallel lines", {ViewPoint(s, ox + 2.5 * len, oy), ViewPoint(s, ox + 2.5 * len, oy + len / 2)},
                               [] {
                                 return SurveyAngleCom.m_state == 1 &&
                                        std::string(ShellControl.GetErrorText()).find("交わりません") != std::string::npos;
                               }));
  EXPECT_TRUE(s.Run(steps)) << "the error line shows \"" << enc::Cp932ToUtf8(ShellControl.GetErrorText()) << "\"";
  EXPECT_EQ(angle.label1, "角度１");
  EXPECT_EQ(angle.result1, Fixed(90) + "°") << enc::Cp932ToUtf8(angle.result1);
  EXPECT_EQ(angle.result2, Fixed(270) + "°") << enc::Cp932ToUtf8(angle.result2);
  EXPECT_FALSE(ShownTop(kResult));

  // The count's options cancelled: the angle command ends with it.
  const std::string options = "計測－数";
  steps = MenuPathSteps(s, "応用", {"計測", "数"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [options] { return ShownTop(options) != nullptr; };
  steps.push_back(ClickControl(options, 2, [options] { return !ShownTop(options) && !CommandState.Command; }));
  EXPECT_TRUE(s.Run(steps)) << "a cancelled count leaves no command";

  // The element count of the project: the four lines and nothing else.
  const std::string counts = "使用要素数表示";
  std::vector<std::string> listed;
  steps = MenuPathSteps(s, "応用", {"使用要素数ｶｳﾝﾄ"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [&] {
    listed = ListBoxLines(counts.c_str(), 1004);
    return listed.size() == 9;
  };
  // Down in the tree: the plan, whose layers hold the same lines; then
  // per object type: there are none.
  std::vector<std::string> plan, objects;
  steps.push_back(Step{"Down in the tree", [counts] { return ShownWindow(counts, "D", true) + "xdotool key Down"; },
                       [&] {
                         HWND tree = GetDlgItem(ShownTop(counts), 1161);
                         HTREEITEM at = tree ? TreeView_GetSelection(tree) : nullptr;
                         if (!at || at == TreeView_GetRoot(tree)) return false;
                         plan = ListBoxLines(counts.c_str(), 1004);
                         return true;
                       }});
  steps.push_back(ClickControl(counts, 1162, [&] {
    objects = ListBoxLines(counts.c_str(), 1004);
    return objects.size() == 1;
  }, 4, 4));
  steps.push_back(ClickControl(counts, 2, [counts] { return !ShownTop(counts); }));
  EXPECT_TRUE(s.Run(steps));
  ASSERT_EQ(listed.size(), 9u);
  EXPECT_EQ(listed[0], "線分　　　： 4");
  EXPECT_EQ(listed[3], "円弧　　　： 0");
  ASSERT_EQ(plan.size(), 9u);
  EXPECT_EQ(plan[0], "線分　　　： 4");
  EXPECT_EQ(objects, std::vector<std::string>{"ｵﾌﾞｼﾞｪｸﾄはありません"});

  // The area sum of a drawing without partial regions.
  const std::string sum = "部分面積表示";
  std::string text;
  steps = MenuPathSteps(s, "建築作図", {"部分領域", "面積表示"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [&] {
    text = TopItemText(sum, 101);
    return !text.empty();
  };
  steps.push_back(ClickControl(sum, 1, [sum] { return !ShownTop(sum); }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(text, "部分領域が設定されていません。");
  EXPECT_EQ(CommandState.Command, nullptr);
}

TEST(X11MeasureWalk, OddInputIsRefusedAndEmptyCountsSaySo) { InChild("measurewalk-odd", false, OddInput); }

// A layer name wider than the element count's tree: the tree gets a
// sideways bar, and a click on the bar's right end scrolls the name's end
// into the tree.
void LongNamesScrollSideways(Session& s) {
  ASSERT_GE(AddViewLayer("一階平面図の家具と設備の配置を描く補助のレイヤ"), 0);
  const std::string counts = "使用要素数表示";
  auto tree = [counts] { return ShownTop(counts) ? GetDlgItem(ShownTop(counts), 1161) : nullptr; };
  // The widest item's text rectangle, in the tree's client coordinates.
  auto widest = [tree] {
    RECT best{0, 0, 0, 0};
    HWND t = tree();
    HTREEITEM plan = t ? TreeView_GetChild(t, TreeView_GetRoot(t)) : nullptr;
    for (HTREEITEM i = plan ? TreeView_GetChild(t, plan) : nullptr; i; i = TreeView_GetNextSibling(t, i)) {
      RECT r{};
      if (TreeView_GetItemRect(t, i, &r, TRUE) && r.right - r.left > best.right - best.left) best = r;
    }
    return best;
  };
  RECT before{}, after{};
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"使用要素数ｶｳﾝﾄ"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [tree] { return tree() != nullptr; };
  steps.push_back(Step{"the plan opened", [counts] { return ShownWindow(counts, "D", true) + "xdotool key Down Right"; },
                       [tree, widest, &before] {
                         SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
                         before = widest();
                         return before.right > 0 && GetScrollInfo(tree(), SB_HORZ, &si) &&
                                si.nMax >= static_cast<int>(si.nPage);
                       }});
  steps.push_back(Step{"the sideways bar's right end",
                       [counts, tree] {
                         RECT w;
                         GetWindowRect(tree(), &w);
                         const int dx = w.right - w.left - GetSystemMetrics(SM_CXVSCROLL) - 5,
                                   dy = w.bottom - w.top - GetSystemMetrics(SM_CYHSCROLL) / 2 - 1;
                         return ControlClick(ShownTop(counts), counts.c_str(), 1161, dx, dy);
                       },
                       [tree, widest, &after] {
                         after = widest();
                         return GetScrollPos(tree(), SB_HORZ) > 0;
                       }});
  steps.push_back(ClickControl(counts, 2, [counts] { return !ShownTop(counts); }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_LT(after.right, before.right);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
}

TEST(X11MeasureWalk, ALayerNameWiderThanTheCountsTreeScrollsSideways) {
  InChild("measurewalk-treescroll", false, LongNamesScrollSideways);
}

// ---- The table ---------------------------------------------------------------------

const char kTableTitle[] = "ＤＴＰ簡易機能－表作成";
const char kSaveTitle[] = "書き込むﾃｷｽﾄﾌｧｲﾙの指定";

CAD_FileData* Drawing() {
  CTkmdDoc* doc = APP_GetViewDocument();
  return doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
}

// The live tables of the drawing.
std::vector<LONG> Tables() {
  std::vector<LONG> out;
  CAD_FileData* f = Drawing();
  for (LONG i = 0; f && i < f->CountExternal(); ++i) {
    const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(f->m_externals, i);
    if (r && r->Id != 0 && !(r->Flag & EXTERNAL_DELETE) && r->Kind == EXTERNAL_TABLE) out.push_back(r->Id);
  }
  return out;
}

void TableTyped(Session& s) {
  const std::string file = s.Dir() + "/table.txt", winFile = winpath::ToWindows(file);
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"表作成"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return ShownTop(kTableTitle) != nullptr; };
  // Two rows of two fields: Tab between the fields, Return between the rows.
  steps.push_back(ClickControl(
      kTableTitle, 101, [] { return TopItemText(kTableTitle, 101) == "room\tarea\r\nhall\t12"; }, 20, 20,
      "sleep 0.2; xdotool type --delay 40 room; xdotool key Tab; xdotool type --delay 40 area; xdotool key Return; "
      "xdotool type --delay 40 hall; xdotool key Tab; xdotool type --delay 40 12"));
  steps.push_back(ButtonStep(s, kTableTitle, "OK(\x1EY\x1Fﾊ)", [] { return ShownTop(kSaveTitle) != nullptr; }));
  steps.push_back(Step{"name the table's file", [winFile] { return TypeAndReturn(kSaveTitle, winFile); },
                       [] { return !ShownTop(kSaveTitle) && !ShownTop(kTableTitle) && CommandState.Command == &DtpTextCom; }});
  RECT client;
  GetClientRect(s.View()->m_hWnd, &client);
  const POINT centre{client.right / 2, client.bottom / 2};
  steps.push_back(ClicksInView(s, "place the table", {centre}, [] { return Tables().size() == 1; }));
  const bool ran = s.Run(steps);
  EXPECT_TRUE(ran) << "the text box holds \"" << enc::Cp932ToUtf8(TopItemText(kTableTitle, 101)) << "\"";
  if (!ran) return;
  std::ifstream in(file, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), "room\tarea\r\nhall\t12");
  const LONG table = Tables()[0];
  int16_t columns = 0, rows = 0;
  ASSERT_EQ(CLI_GetTableClmRow(table, &columns, &rows), 0);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(rows, 2);

  // Escape ends the placing; PageUp twice zooms in on the table, a click
  // selects it; its inner rule dragged far past the left border leaves no
  // column of negative width.
  auto pixels = [&s] { return ViewPoint(s, 1000, 0).x - ViewPoint(s, 0, 0).x; };
  const int before = pixels();
  EXPECT_TRUE(s.Run({Step{"Escape, then PageUp twice",
                          [] { return std::string("xdotool key Escape sleep 0.3 key Page_Up sleep 0.5 key Page_Up"); },
                          [before, pixels] { return !CommandState.Command && pixels() >= 1.8 * before; }}})) << before << " -> " << pixels();
  double t[4] = {}, c0[4] = {};
  ASSERT_EQ(CLI_SizeExternalObject(table, &t[0], &t[1], &t[2], &t[3]), 0);
  ASSERT_EQ(CLI_GetCellSize(table, 0, 0, &c0[0], &c0[1], &c0[2], &c0[3]), 0);
  const POINT inside = ViewPoint(s, (c0[0] + c0[2]) / 2, (c0[1] + c0[3]) / 2);
  const POINT rule = ViewPoint(s, c0[2], (c0[1] + c0[3]) / 2), far = ViewPoint(s, t[0] - (t[2] - t[0]), (c0[1] + c0[3]) / 2);
  const POINT a = s.InView(rule.x, rule.y), b = s.InView(far.x, far.y);
  steps = {ClicksInView(s, "select the table", {inside}, [table] { return CLI_GetSelectExternal() == table; }),
           Step{"drag the inner rule far to the left",
                [a, b] {
                  return "xdotool mousemove --window $W " + N(a.x) + " " + N(a.y) + " sleep 0.4 mousedown 1 sleep 0.3 " +
                         "mousemove --window $W " + N((a.x + b.x) / 2) + " " + N(a.y) + " sleep 0.3 mousemove --window $W " +
                         N(b.x) + " " + N(b.y) + " sleep 0.3 mouseup 1 sleep 0.3";
                },
                [table, t] {
                  double now[4] = {};
                  return CLI_SizeExternalObject(table, &now[0], &now[1], &now[2], &now[3]) == 0 && now[2] != t[2];
                }}};
  EXPECT_TRUE(s.Run(steps)) << "the rule did not move";
  double after[4] = {};
  ASSERT_EQ(CLI_SizeExternalObject(table, &after[0], &after[1], &after[2], &after[3]), 0);
  EXPECT_LT(after[0], after[2]) << "the table turned inside out";
  EXPECT_NEAR(after[0], t[0], 1e-6) << "the left border moved; table " << t[0] << " " << t[2] << " -> " << after[0] << " " << after[2] << " rule from " << c0[2];
  for (int16_t col = 0; col < 2; ++col) {
    double c[4] = {};
    ASSERT_EQ(CLI_GetCellSize(table, col, 0, &c[0], &c[1], &c[2], &c[3]), 0);
    EXPECT_GT(c[2] - c[0], 0) << "column " << col << " from " << c[0] << " to " << c[2];
  }

  // The cell menu of the lower right cell: 右寄せ for that cell; then the
  // scope 列全体を変更 and 水平線を非表示 for its whole column.
  double c11[4] = {};
  ASSERT_EQ(CLI_GetCellSize(table, 1, 1, &c11[0], &c11[1], &c11[2], &c11[3]), 0);
  const POINT cell = s.InView(ViewPoint(s, (c11[0] + c11[2]) / 2, (c11[1] + c11[3]) / 2).x,
                              ViewPoint(s, (c11[0] + c11[2]) / 2, (c11[1] + c11[3]) / 2).y);
  // The right button on the cell, then the item after `items` items and
  // `separators` separators of the menu.
  auto menuItem = [&s, cell](int items, int separators, std::function<bool()> done) {
    return std::vector<Step>{
        Step{"the right button on the cell",
             [cell] {
               return "xdotool mousemove --window $W " + N(cell.x - 2) + " " + N(cell.y) + " sleep 0.2 mousemove --window $W " +
                      N(cell.x) + " " + N(cell.y) + " sleep 0.3 click 3";
             },
             [] { return x11test::MenuWindows().size() == 1; }},
        Step{"the cell menu's item " + N(items),
             [&s, items, separators] {
               const std::vector<HWND> open = x11test::MenuWindows();
               if (open.size() != 1) return std::string();
               RECT r;
               GetWindowRect(open[0], &r);
               const POINT p = s.OnScreen(POINT{r.left + 30, r.top + 2 + 20 * items + 8 * separators + 10});
               return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
             },
             [done] { return x11test::MenuWindows().empty() && done(); }}};
  };
  const int before00 = CLI_GetCellAlign(table, 0, 0), line00 = CLI_GetCellLine(table, 0, 0);
  steps = menuItem(2, 0, [table] { return (CLI_GetCellAlign(table, 1, 1) & 0xF) == 0x4; });
  for (const std::vector<Step>& more : {menuItem(10, 3, [] { return true; }), menuItem(7, 2, [table] {
         return (CLI_GetCellLine(table, 1, 0) & 0x100) && (CLI_GetCellLine(table, 1, 1) & 0x100);
       })})
    steps.insert(steps.end(), more.begin(), more.end());
  EXPECT_TRUE(s.Run(steps)) << "align " << CLI_GetCellAlign(table, 1, 1) << " lines " << CLI_GetCellLine(table, 1, 0)
                            << " " << CLI_GetCellLine(table, 1, 1);
  EXPECT_EQ(CLI_GetCellAlign(table, 1, 0) & 0xF, 0x1) << "the cell above changed too";
  EXPECT_EQ(CLI_GetCellAlign(table, 0, 0), before00);
  EXPECT_EQ(CLI_GetCellLine(table, 0, 0), line00);
}

// The live text objects of the drawing.
std::vector<LONG> Texts() {
  std::vector<LONG> out;
  CAD_FileData* f = Drawing();
  for (LONG i = 0; f && i < f->CountExternal(); ++i) {
    const CAD_ExternalRec* r = cad::At<CAD_ExternalRec>(f->m_externals, i);
    if (r && r->Id != 0 && !(r->Flag & EXTERNAL_DELETE) && r->Kind == EXTERNAL_TEXT) out.push_back(r->Id);
  }
  return out;
}

const char kTextTitle[] = "ＤＴＰ簡易機能－文字列編集";

// Whether a message box beginning with that text was shown since the history's entry
// `from`, and what was shown, for a failure.
bool Told(size_t from, const std::string& text) {
  for (size_t i = from; i < script::History().size(); ++i)
    if (script::History()[i].kind == "messagebox" && script::History()[i].text.rfind(text, 0) == 0) return true;
  return false;
}
std::string Boxes(size_t from) {
  std::string shown;
  for (size_t i = from; i < script::History().size(); ++i)
    shown += script::History()[i].kind + ": " + enc::Cp932ToUtf8(script::History()[i].text) + "\n";
  return shown;
}

// A text mask: 0 by 0 is refused with the dialog left open, 3 rows by 10
// columns places an empty frame of that block; a chosen file that is no
// text is refused by name of the reason.
void TextMask(Session& s) {
  const size_t boxes = script::History().size();
  script::OnMessageBox("", IDOK, false);
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"文字列編集"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return ShownTop(kTextTitle) != nullptr; };
  steps.push_back(ClickControl(kTextTitle, 1019, [] {
    return IsDlgButtonChecked(ShownTop(kTextTitle), 1019) == BST_CHECKED && !IsWindowEnabled(GetDlgItem(ShownTop(kTextTitle), 13));
  }, 4, 4));
  steps.push_back(ButtonStep(s, kTextTitle, "OK(\x1EY\x1Fﾊ)", [boxes] { return Told(boxes, "行数又は桁数を正しく入力して下さい。"); }));
  steps.push_back(ReadStep("the dialog stays", [] { return ShownTop(kTextTitle) != nullptr; }));
  steps.push_back(ClickControl(kTextTitle, 1020, [] { return TopItemText(kTextTitle, 1020) == "3"; }, 10, 6,
                               "sleep 0.2 key ctrl+a sleep 0.1 type 3"));
  steps.push_back(ClickControl(kTextTitle, 1021, [] { return TopItemText(kTextTitle, 1021) == "10"; }, 10, 6,
                               "sleep 0.2 key ctrl+a sleep 0.1 type 10"));
  steps.push_back(ButtonStep(s, kTextTitle, "OK(\x1EY\x1Fﾊ)",
                             [] { return !ShownTop(kTextTitle) && CommandState.Command == &DtpTextCom; }));
  steps.push_back(ClicksInView(s, "place the mask", {{300, 250}}, [] { return Texts().size() == 1; }));
  const bool ran = s.Run(steps);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(Told(boxes, "行数又は桁数を正しく入力して下さい。")) << Boxes(boxes);
  if (!ran) return;
  double r[4] = {}, w = 0, h = 0;
  ASSERT_EQ(CLI_SizeExternalObject(Texts()[0], &r[0], &r[1], &r[2], &r[3]), 0);
  ASSERT_EQ(CLI_DtpGetTextRect(CLI_GetCurFont(), 10, 3, &w, &h), 0);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  EXPECT_NEAR((r[2] - r[0]) / (r[3] - r[1]), w / h, 0.01 * w / h) << "the frame is not a block of 10 by 3";

  // The mask selected and the dialog opened on it: its rows and columns
  // are read back from its frame.
  std::string rowsShown, columnsShown;
  const POINT mask = ViewPoint(s, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
  steps = {Step{"Escape", [] { return std::string("xdotool key Escape"); }, [] { return !CommandState.Command; }},
           ClicksInView(s, "select the mask", {mask}, [] { return CLI_GetSelectExternal() == Texts()[0]; })};
  std::vector<Step> again = MenuPathSteps(s, "編集", {"文字列編集"});
  ASSERT_FALSE(again.empty());
  again.back().done = [] { return ShownTop(kTextTitle) != nullptr; };
  steps.insert(steps.end(), again.begin(), again.end());
  steps.push_back(ReadStep("rows and columns", [&] {
    rowsShown = TopItemText(kTextTitle, 1020), columnsShown = TopItemText(kTextTitle, 1021);
    return true;
  }));
  steps.push_back(ButtonStep(s, kTextTitle, "ｷｬﾝｾﾙ(\x1EN\x1Fｲ)", [] { return !ShownTop(kTextTitle) && !CommandState.Command; }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_EQ(rowsShown, "3");
  EXPECT_EQ(columnsShown, "10");

  // A file with a form feed near its start is no text: the read refuses it.
  const std::string file = s.Dir() + "/page.txt", winFile = winpath::ToWindows(file);
  std::ofstream(file, std::ios::binary) << "first page\f second page";
  const size_t before = script::History().size();
  const char kOpenTitle[] = "取り込むﾃｷｽﾄﾌｧｲﾙの指定";
  steps = {ClicksInView(s, "paper", {{60, 60}}, [] { return CLI_GetSelectExternal() <= 0; })};
  std::vector<Step> menu = MenuPathSteps(s, "編集", {"文字列編集"});
  ASSERT_FALSE(menu.empty());
  menu.back().done = [] { return ShownTop(kTextTitle) != nullptr; };
  steps.insert(steps.end(), menu.begin(), menu.end());
  steps.push_back(ClickControl(kTextTitle, 1018, [] { return IsWindowEnabled(GetDlgItem(ShownTop(kTextTitle), 13)) != 0; }, 4, 4));
  steps.push_back(ButtonStep(s, kTextTitle, "読み込み(\x1ER\x1Fﾖ)", [kOpenTitle] { return ShownTop(kOpenTitle) != nullptr; }));
  steps.push_back(Step{"name the file", [winFile, kOpenTitle] { return TypeAndReturn(kOpenTitle, winFile); },
                       [before, kOpenTitle] {
                         return !ShownTop(kOpenTitle) && Told(before, "指定されたファイルは、テキストファイルではありません。");
                       }});
  steps.push_back(ButtonStep(s, kTextTitle, "ｷｬﾝｾﾙ(\x1EN\x1Fｲ)", [] { return !ShownTop(kTextTitle) && !CommandState.Command; }));
  EXPECT_TRUE(s.Run(steps));
  EXPECT_TRUE(Told(before, "指定されたファイルは、テキストファイルではありません。")) << Boxes(before);
  EXPECT_EQ(Texts().size(), 1u);
  script::Reset();
}

TEST(X11MeasureWalk, ATextMaskOfRowsAndColumnsAndARefusedFile) { InChild("measurewalk-mask", false, TextMask); }

// The overwrite question (the text dialog's caption, its file's name in
// 1156), shown.
HWND OverwriteBox() { return ShownWithControl(kTextTitle, 1157); }

// A text read from its file and placed, then selected and edited: the
// overwrite question's OK writes the file and the object shows the new
// text where the old one began.
void TextEdited(Session& s) {
  const std::string file = s.Dir() + "/memo.txt", winFile = winpath::ToWindows(file);
  std::ofstream(file, std::ios::binary) << "first line";
  const char kOpenTitle[] = "取り込むﾃｷｽﾄﾌｧｲﾙの指定";
  std::vector<Step> steps = MenuPathSteps(s, "編集", {"文字列編集"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return ShownTop(kTextTitle) != nullptr; };
  steps.push_back(ClickControl(kTextTitle, 1018, [] { return IsWindowEnabled(GetDlgItem(ShownTop(kTextTitle), 13)) != 0; }, 4, 4));
  steps.push_back(ButtonStep(s, kTextTitle, "読み込み(\x1ER\x1Fﾖ)", [kOpenTitle] { return ShownTop(kOpenTitle) != nullptr; }));
  steps.push_back(Step{"name the file", [winFile, kOpenTitle] { return TypeAndReturn(kOpenTitle, winFile); },
                       [kOpenTitle] { return !ShownTop(kOpenTitle) && TopItemText(kTextTitle, 101) == "first line"; }});
  // Its format: centred (the paragraph choices go grey), tabs of 4.
  const char kFormat[] = "ＤＴＰ簡易機能－文字列編集／表示ﾌｫｰﾏｯﾄ";
  steps.push_back(ClickControl(kTextTitle, 14, [kFormat] { return ShownTop(kFormat) != nullptr; }));
  steps.push_back(ClickControl(kFormat, 202, [kFormat] { return !IsWindowEnabled(GetDlgItem(ShownTop(kFormat), 208)); }, 4, 4));
  steps.push_back(ClickControl(kFormat, 1013, [kFormat] { return IsDlgButtonChecked(ShownTop(kFormat), 1013) == BST_CHECKED; }, 4, 4));
  steps.push_back(ClickControl(kFormat, 1, [kFormat] { return !ShownTop(kFormat); }));
  steps.push_back(ButtonStep(s, kTextTitle, "OK(\x1EY\x1Fﾊ)", [] { return !ShownTop(kTextTitle) && CommandState.Command == &DtpTextCom; }));
  steps.push_back(ClicksInView(s, "place the text", {{300, 250}}, [] { return Texts().size() == 1; }));
  EXPECT_TRUE(s.Run(steps));
  ASSERT_EQ(Texts().size(), 1u);
  CAD_ExternalRec placed{};
  ASSERT_EQ(Drawing()->GetExternal(&placed, Texts()[0]), 0);
  EXPECT_EQ(placed.Dtp & 0xF, 2u) << "not centred: " << placed.Dtp;
  EXPECT_EQ(placed.Tab, 4);
  double r[4] = {};
  ASSERT_EQ(CLI_SizeExternalObject(Texts()[0], &r[0], &r[1], &r[2], &r[3]), 0);

  steps = {Step{"Escape", [] { return std::string("xdotool key Escape"); }, [] { return !CommandState.Command; }},
           ClicksInView(s, "select the text", {ViewPoint(s, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2)},
                        [] { return CLI_GetSelectExternal() == Texts()[0]; })};
  std::vector<Step> again = MenuPathSteps(s, "編集", {"文字列編集"});
  ASSERT_FALSE(again.empty());
  again.back().done = [] { return TopItemText(kTextTitle, 101) == "first line"; };
  steps.insert(steps.end(), again.begin(), again.end());
  steps.push_back(ClickControl(kTextTitle, 101, [] { return TopItemText(kTextTitle, 101) == "first line\r\nsecond\tline"; },
                               60, 6, "sleep 0.2 key ctrl+End sleep 0.1 key Return type --delay 40 second; xdotool key Tab; "
                                      "xdotool type --delay 40 line"));
  std::string named;
  steps.push_back(ButtonStep(s, kTextTitle, "OK(\x1EY\x1Fﾊ)", [&named] {
    HWND box = OverwriteBox();
    char t[300] = "";
    if (box) GetDlgItemTextA(box, 1156, t, sizeof t);
    named = t;
    return box != nullptr;
  }));
  // The question has the text dialog's caption: its default button, OK,
  // is pressed by the Return key.
  steps.push_back(Step{"Return in the question", [] { return std::string("sleep 0.3; xdotool key Return"); },
                       [] { return !OverwriteBox() && !ShownTop(kTextTitle); }});
  EXPECT_TRUE(s.Run(steps)) << "the box holds \"" << enc::Cp932ToUtf8(TopItemText(kTextTitle, 101)) << "\"";
  std::ifstream in(file, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), "first line\r\nsecond\tline");
  EXPECT_EQ(strcasecmp(named.c_str(), winFile.c_str()), 0) << "the question names " << enc::Cp932ToUtf8(named);
  ASSERT_EQ(Texts().size(), 1u);
  std::vector<char> text(32001, '\0');
  ASSERT_GE(Drawing()->GetExternalText(Texts()[0], text.data()), 0);
  EXPECT_STREQ(text.data(), "first line\r\nsecond\tline");
  double now[4] = {};
  ASSERT_EQ(CLI_SizeExternalObject(Texts()[0], &now[0], &now[1], &now[2], &now[3]), 0);
  EXPECT_NEAR(now[0], r[0], 1e-6);
  EXPECT_NEAR(now[1], r[1], 1e-6);
}

TEST(X11MeasureWalk, ATextReadFromItsFileIsEditedAndWrittenBack) { InChild("measurewalk-edit", false, TextEdited); }

// Closed by the window manager's close (Alt+F4), each dialog is a
// Cancel: the count's options end the running command, the table dialog
// places nothing, the region dialog makes no region.
void ClosedByTheCloseBox(Session& s) {
  const std::string options = "計測－数";
  auto closeBox = [](const std::string& title, std::function<bool()> done) {
    return Step{"Alt+F4 into " + enc::Cp932ToUtf8(title),
                [title] {
                  // The window manager closes the window it holds active: the
                  // dialog is made so first, and a close that a busy machine
                  // lost is asked again while the dialog still shows.
                  return ShownWindow(title, "D", true) +
                         "for i in 1 2 3; do timeout 5 xdotool windowactivate --sync $D 2>/dev/null; sleep 0.3; "
                         "xdotool key alt+F4; sleep 2; " +
                         x11test::XWindow("--name '^" + enc::Cp932ToUtf8(title) + "$'", false, 0) +
                         " >/dev/null 2>&1 || break; done";
                },
                std::move(done)};
  };
  std::vector<Step> steps = MenuPathSteps(s, "応用", {"計測", "２点長さ"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &SurveyDistanceCom; };
  std::vector<Step> more = MenuPathSteps(s, "応用", {"計測", "数"});
  ASSERT_FALSE(more.empty());
  more.back().done = [options] { return ShownTop(options) != nullptr; };
  steps.insert(steps.end(), more.begin(), more.end());
  steps.push_back(closeBox(options, [options] { return !ShownTop(options) && !CommandState.Command; }));
  EXPECT_TRUE(s.Run(steps)) << "the count's options closed by the close box";

  more = MenuPathSteps(s, "編集", {"表作成"});
  ASSERT_FALSE(more.empty());
  more.back().done = [] { return ShownTop(kTableTitle) != nullptr; };
  more.push_back(closeBox(kTableTitle, [] { return !ShownTop(kTableTitle) && !CommandState.Command; }));
  more.push_back(ClicksInView(s, "a click on the paper", {{300, 250}}, [] { return true; }));
  EXPECT_TRUE(s.Run(more)) << "the table dialog closed by the close box";
  EXPECT_TRUE(Tables().empty());

  // A closed outline, the region dialog closed.
  double x0, y0;
  s.ViewWindow()->ScreenToWorld(200, 400, &x0, &y0);
  x0 = std::round(x0), y0 = std::round(y0);
  double xs[] = {x0, x0 + 3000, x0 + 3000, x0, x0}, ys[] = {y0, y0, y0 + 2000, y0 + 2000, y0};
  ASSERT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
  Repaint(s);
  const size_t prims = LivePrims();
  more = MenuPathSteps(s, "建築作図", {"部分領域", "領域作成"});
  ASSERT_FALSE(more.empty());
  more.back().done = [] { return CommandState.Command == &AreaCom; };
  more.push_back(ClicksInView(s, "the outline", {ViewPoint(s, x0 + 1500, y0)}, [] { return AreaCom.Chosen().size() == 1; }));
  more.push_back(ButtonStep(s, "部分領域", "終了", [] { return ShownTop(kSetTitle) != nullptr; }));
  more.push_back(closeBox(kSetTitle, [] { return !ShownTop(kSetTitle); }));
  EXPECT_TRUE(s.Run(more)) << "the region dialog closed by the close box";
  EXPECT_EQ(LivePrims(), prims) << "a region was made";
}

TEST(X11MeasureWalk, DialogsClosedByTheCloseBoxAreCancelled) { InChild("measurewalk-close", true, ClosedByTheCloseBox); }

TEST(X11MeasureWalk, ATableIsTypedWithTabsBetweenItsFields) { InChild("measurewalk-table", false, TableTyped); }

}  // namespace
