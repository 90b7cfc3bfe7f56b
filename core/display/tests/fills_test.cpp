// Filled outlines: the outline points a fill collects, device discs and
// polygon circles, the records of record mode, plain fills with the brush,
// and gradations swept across the outline's box.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "core/classlib/gdiobj.h"
#include "core/database/outline.h"
#include "core/display/tests/plotfixture.h"
#include "core/geometry/sge_spline.h"

using plotfix::PlotWindow;

namespace {

constexpr double kTwoPi = 6.283185307179586;
const COLORREF kRed = RGB(255, 0, 0);

void UseBrush(PlotWindow& p, COLORREF c) { p.gdi.Brush(::Brush.Create(c)); }

void Box(CAD_WindowData& w, double x1, double y1, double x2, double y2) {
  w.FillMoveTo(x1, y1);
  w.FillLineTo(x2, y1);
  w.FillLineTo(x2, y2);
  w.FillLineTo(x1, y2);
  w.FillLineTo(x1, y1);
}

// A gradation from black on the left to blue on the right.
void BlackToBlueLeftToRight(CAD_WindowData& w) {
  w.m_gradDirection = 2;
  w.m_gradKind = 1;
  w.m_gradColor1 = RGB(0, 0, 0);
  w.m_gradColor2 = RGB(0, 0, 255);
}

std::vector<CAD_OutputRecord> Records() {
  std::vector<CAD_OutputRecord> out;
  for (LONG i = 0; i < CAD_OutputRecords().Count(); ++i) {
    CAD_OutputRecord r;
    CAD_GetOutputRecord(i, &r);
    out.push_back(r);
  }
  return out;
}

TEST(Fills, OutlinePointsOfArcsAndCircles) {
  PlotWindow p;
  // Sweep pi with 36 divisions of the circle: the start and 18 more.
  p.w.BeginFill();
  p.w.FillArc(0, 0, 50, 0, M_PI);
  EXPECT_EQ(CAD_PolyBuffer.Count, 19);
  EXPECT_EQ(CAD_PolyBuffer.Device[0].x, p.Dev(50, 0).x);
  EXPECT_EQ(CAD_PolyBuffer.Device[18].x, p.Dev(-50, 0).x);
  // A tiny sweep still has three sides.
  p.w.BeginFill();
  p.w.FillArc(0, 0, 50, 0, 0.01);
  EXPECT_EQ(CAD_PolyBuffer.Count, 4);
  p.w.EndFill(0);
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);  // used up by the fill

  // polygonOnly 0: a disc of device radius 40 is drawn at once, in the brush.
  UseBrush(p, kRed);
  p.w.BeginFill();
  p.w.FillCircle(0, 0, 40, 0);
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 1);
  EXPECT_EQ(p.w.EndFill(0), 1);
  EXPECT_EQ(p.canvas.At(100, 100), kRed);
  EXPECT_EQ(p.canvas.At(100 + 30, 100), kRed);
  EXPECT_NE(p.canvas.At(100 + 45, 100), kRed);
  // polygonOnly 1: the polygon of the circle divide count.
  p.w.BeginFill();
  p.w.FillCircle(0, 0, 40, 1);
  EXPECT_EQ(CAD_PolyBuffer.Count, 37);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 0);
  // Beyond the largest device radius (2,000 on screen): a polygon too.
  p.w.BeginFill();
  p.w.FillCircle(0, 0, 2001, 0);
  EXPECT_EQ(CAD_PolyBuffer.Count, 37);
  // A circle beside the view adds nothing.
  p.w.BeginFill();
  p.w.FillCircle(500, 0, 40, 1);
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
}

TEST(Fills, OutlineIsBoundedAndClipped) {
  PlotWindow p;
  p.w.BeginFill();
  p.w.FillMoveTo(0, 0);
  for (int i = 1; i <= 5000; ++i) p.w.FillLineTo(i % 2 ? 50 : 0, i * 0.01);
  EXPECT_EQ(CAD_PolyBuffer.Count, CAD_POLY_POINTS);  // the rest dropped
  p.w.EndFill(1);                                    // closing point 4,001 fits
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);

  // Device coordinates stay within 30,000: a segment wholly beyond adds
  // nothing, one that comes in from beyond starts where it enters.
  p.w.BeginFill();
  p.w.FillMoveTo(40000, 0);
  p.w.FillLineTo(50000, 0);
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
  p.w.FillLineTo(0, 0);
  ASSERT_EQ(CAD_PolyBuffer.Count, 2);
  EXPECT_EQ(CAD_PolyBuffer.Device[0].x, 30000);
  EXPECT_EQ(CAD_PolyBuffer.Device[1].x, 100);
}

TEST(Fills, OutlineStaysInDeviceRangeWhilePrintingAndTurned) {
  // Printing: 0.1 mm device units; a far point is cut at device 30,000.
  PlotWindow p;
  p.w.StartMetaFile();
  p.w.BeginFill();
  p.w.FillMoveTo(0, 0);
  p.w.FillLineTo(1e6, 0);
  ASSERT_EQ(CAD_PolyBuffer.Count, 2);
  EXPECT_EQ(CAD_PolyBuffer.Device[1].x, 30000);
  p.w.EndFill(0);

  // A turned view scrolled far from the world origin: at zoom 100 the view
  // centre shows world (0, -400), turned to (400, 0). Its fill is there.
  PlotWindow q(100.0);
  UseBrush(q, kRed);
  q.w.SetDrawAngle(M_PI / 2);
  q.w.m_offsetX = -400.0;
  q.w.BeginFill();
  Box(q.w, -0.2, -400.2, 0.2, -399.8);
  q.w.EndFill(0);
  EXPECT_EQ(q.canvas.At(100, 100), kRed);
  q.w.BeginFill();
  q.w.FillMoveTo(0, -400);
  q.w.FillLineTo(1e6, 1e6);
  ASSERT_EQ(CAD_PolyBuffer.Count, 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(std::abs(CAD_PolyBuffer.Device[i].x) <= 30001 && std::abs(CAD_PolyBuffer.Device[i].y) <= 30001);
}

TEST(Fills, RecordModeWritesTheOutline) {
  PlotWindow p;
  p.w.StartRecord();
  p.w.BeginFill();
  p.w.FillMoveTo(1, 2);
  p.w.FillLineTo(3, 4);
  p.w.FillCircle(5, 6, 7, 0);
  p.w.FillEllipse(1, 2, 3, 4, 0.5);
  double xs[3] = {0, 50, 100}, ys[3] = {0, 30, 0};
  p.w.FillSpline(3, xs, ys);
  EXPECT_EQ(p.w.EndFill(1), 0);
  EXPECT_EQ(p.BlackCount(), 0);
  const std::vector<CAD_OutputRecord> r = Records();
  ASSERT_GE(r.size(), 7u);
  const int kinds[] = {8, 8, 7, 0, 14, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r[i].Kind, kinds[i]) << i;
  EXPECT_DOUBLE_EQ(r[1].V[1], 4.0);
  EXPECT_DOUBLE_EQ(r[3].V[0], 7.0);
  // The spline: its first computed point as kind 1, the others as kind 15,
  // ending on the last control point.
  ASSERT_GT(r.size(), 10u);
  EXPECT_EQ(r[7].Kind, 1);
  EXPECT_DOUBLE_EQ(r[7].V[0], 0.0);
  for (size_t i = 8; i < r.size(); ++i) EXPECT_EQ(r[i].Kind, 15);
  EXPECT_NEAR(r.back().V[0], 100.0, 1e-9);
}

// The sweep of an arc comes from its record: one of many turns (a damaged
// file) fills the whole disc with the divisions of one turn, instead of
// walking every division of every turn.
TEST(Fills, AnArcOfManyTurnsFillsTheDiscOnce) {
  PlotWindow p;
  p.w.StartRecord();
  const struct {
    double sweep;
    LONG records;  // the start and the divisions (36 to the turn)
  } cases[] = {{M_PI, 19}, {1e5, 37}, {-1e5, 37}, {1e12, 37}, {std::nan(""), 4}};
  for (const auto& c : cases) {
    CAD_OutputRecords().Clear();
    p.w.FillArc(0, 0, 50, 0, c.sweep);
    EXPECT_EQ(CAD_OutputRecords().Count(), c.records) << c.sweep;
  }
  CAD_OutputRecord last;
  ASSERT_EQ(CAD_GetOutputRecord(CAD_OutputRecords().Count() - 1, &last), 0);
  CAD_OutputRecords().Clear();
  p.w.FillArc(0, 0, 50, 0, -1e5);
  ASSERT_EQ(CAD_GetOutputRecord(18, &last), 0);
  EXPECT_NEAR(last.V[0], -50.0, 1e-9);  // half way round, clockwise
  EXPECT_NEAR(last.V[1], 0.0, 1e-9);
}

TEST(Fills, PlainFillUsesTheBrushAndGivesThePenBack) {
  PlotWindow p;
  UseBrush(p, kRed);
  const HPEN before = p.gdi.m_pen;
  p.w.m_lineStyle.Id = 4;
  p.w.BeginFill();
  EXPECT_EQ(p.w.m_lineStyle.Id, -1);  // the next line pen is made again
  EXPECT_EQ(p.gdi.m_pen, Pen.Null());
  Box(p.w, -20, -20, 20, 20);
  EXPECT_EQ(p.w.EndFill(0), 1);
  EXPECT_EQ(p.gdi.m_pen, before);
  EXPECT_EQ(p.canvas.At(100, 100), kRed);
  EXPECT_EQ(p.canvas.At(85, 115), kRed);
  EXPECT_NE(p.canvas.At(70, 100), kRed);
  // A gradation of two equal colours is the same plain fill.
  PlotWindow q;
  UseBrush(q, kRed);
  q.w.m_gradDirection = 1;
  q.w.m_gradKind = 1;
  q.w.m_gradColor1 = q.w.m_gradColor2 = RGB(0, 255, 0);
  q.w.BeginFill();
  Box(q.w, -20, -20, 20, 20);
  q.w.EndFill(1);
  EXPECT_EQ(q.canvas.At(100, 100), kRed);
  // An outline of fewer than three points has nothing to sweep.
  q.w.m_gradColor2 = RGB(0, 0, 255);
  q.w.BeginFill();
  q.w.FillMoveTo(-40, -40);
  q.w.FillLineTo(-30, -30);
  EXPECT_EQ(q.w.EndFill(1), 0);
}

TEST(Fills, GradationSweepLinesAndWidths) {
  struct Case {
    const char* name;
    int direction;
    double left, top, right, bottom;
    int printing;
    bool ok;
    int lines, width;
    double stepX, stepY;
  } const cases[] = {
      {"left_to_right_300", 2, 0, 0, 300, 50, 0, true, 300, 1, 1, 0},
      {"left_to_right_2500_widened", 2, 0, 0, 2500, 50, 0, true, 833, 3, 3, 0},
      {"top_to_bottom_1000_kept", 1, 0, 0, 50, 1000, 0, true, 1000, 1, 0, 1},
      {"top_to_bottom_2500", 1, 0, 0, 50, 2500, 0, true, 833, 3, 0, 3},
      {"printing_steps_up", 1, 0, 2500, 50, 0, 1, true, 833, 3, 0, -3},
      {"diagonal_twice_the_height", 3, 0, 0, 100, 100, 0, true, 200, 2, 0, 1},
      {"diagonal_widened", 4, 0, 0, 100, 600, 0, true, 600, 2, 0, 2},
      {"unknown_direction", 5, 0, 0, 100, 100, 0, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAD_GradSweep s{};
    ASSERT_EQ(CAD_GradationSweep(c.direction, c.left, c.top, c.right, c.bottom, c.printing, &s), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(s.Lines, c.lines);
    EXPECT_EQ(s.Width, c.width);
    EXPECT_DOUBLE_EQ(s.StepX, c.stepX);
    EXPECT_DOUBLE_EQ(s.StepY, c.stepY);
  }
  // The diagonal starts below the box's left edge and climbs to its top.
  CAD_GradSweep d{};
  CAD_GradationSweep(3, 10, 20, 110, 70, 0, &d);
  EXPECT_DOUBLE_EQ(d.Y1, 20.0);
  EXPECT_DOUBLE_EQ(d.Y2, -30.0);
}

TEST(Fills, GradationOfAnOutlineAtTheEndsOfTheDeviceRangeStaysInTheView) {
  // A damaged project's outline whose device points lie at the ends of the
  // int range: the sweep covers the device range fills are clipped to.
  for (int direction : {1, 2, 3, 4}) {
    SCOPED_TRACE(direction);
    CAD_GradSweep s{};
    ASSERT_TRUE(CAD_GradationSweep(direction, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, &s));
    EXPECT_GT(s.Lines, 0);
    EXPECT_LE(s.Lines, 1000);
    EXPECT_GT(s.Width, 0);
    EXPECT_LE(s.Width, 121);  // twice the range's 60,000 units in a thousand lines
    EXPECT_GE(s.X1, -30000.0);
    EXPECT_GE(s.Y1, -90000.0);
  }
  CAD_GradSweep s{};
  EXPECT_FALSE(CAD_GradationSweep(1, 0, std::nan(""), 10, 10, 0, &s));
  EXPECT_TRUE(CAD_GradationSweep(2, -1e300, 0, 1e300, 10, 0, &s));
  EXPECT_EQ(s.Lines, 983);  // 60,000 units in lines of 61
  EXPECT_EQ(s.Width, 61);

  // Painted: the visible part of the outline is swept from colour A to B.
  PlotWindow p(1.0, 300);
  BlackToBlueLeftToRight(p.w);
  p.w.BeginFill();
  // A band from one end of the range to the other, rows 100 to 200.
  const POINT corners[4] = {{INT32_MIN, 100}, {INT32_MAX, 100}, {INT32_MAX, 200}, {INT32_MIN, 200}};
  for (const POINT& c : corners) CAD_PolyBuffer.Device[CAD_PolyBuffer.Count++] = c;
  EXPECT_EQ(p.w.EndFill(1), 1);
  for (int x : {0, 150, 299}) {
    EXPECT_EQ(p.canvas.At(x, 60), plotfix::kWhite);  // beyond the wide pens' ends
    EXPECT_EQ(p.canvas.At(x, 240), plotfix::kWhite);
    // Half way through the range: half way from A to B.
    COLORREF c = p.canvas.At(x, 150);
    EXPECT_EQ(GetRValue(c), 0);
    EXPECT_NEAR(GetBValue(c), 128, 2);
  }
}

TEST(Fills, GradationPaintsOneLinePerColumnInsideTheOutline) {
  // 300 units wide: 300 vertical lines, colour A on the left to B on the right.
  PlotWindow p(1.0, 400);
  BlackToBlueLeftToRight(p.w);
  p.w.BeginFill();
  Box(p.w, -100, -50, 200, 50);  // device x 0..300, y 50..150
  EXPECT_EQ(p.w.EndFill(1), 1);
  int painted = 0;
  for (int x = 0; x < 400; ++x) painted += p.canvas.At(x, 100) != plotfix::kWhite;
  EXPECT_EQ(painted, 300);
  EXPECT_EQ(p.canvas.At(0, 100), RGB(0, 0, 0));
  EXPECT_EQ(p.canvas.At(150, 100), RGB(0, 0, 127));
  EXPECT_EQ(p.canvas.At(299, 100), RGB(0, 0, 254));
  EXPECT_EQ(p.canvas.At(150, 40), plotfix::kWhite);  // above the box
}

TEST(Fills, TurningGradationGoesThereAndBack) {
  // Ten rows, kind 3: A, A + 2d, ..., B at step 5, then back by 2d.
  PlotWindow p;
  p.w.m_gradDirection = 1;
  p.w.m_gradKind = 3;
  p.w.m_gradColor1 = RGB(0, 0, 0);
  p.w.m_gradColor2 = RGB(100, 0, 0);
  p.w.BeginFill();
  // A diamond-free band: its top and bottom lie between sweep lines.
  p.w.FillMoveTo(-30, 0.5);
  p.w.FillLineTo(30, 0.5);
  p.w.FillLineTo(30, -9.5);
  p.w.FillLineTo(-30, -9.5);
  p.w.FillLineTo(-30, 0.5);
  p.w.EndFill(1);
  std::vector<int> reds;
  for (int y = 0; y < 200; ++y)
    if (p.canvas.At(100, y) != plotfix::kWhite) reds.push_back(GetRValue(p.canvas.At(100, y)));
  EXPECT_EQ(reds, (std::vector<int>{0, 20, 40, 60, 80, 100, 80, 60, 40, 20}));
  // Kind 4 runs from B.
  PlotWindow q;
  q.w.m_gradDirection = 1;
  q.w.m_gradKind = 4;
  q.w.m_gradColor1 = RGB(0, 0, 0);
  q.w.m_gradColor2 = RGB(100, 0, 0);
  q.w.BeginFill();
  Box(q.w, -30, -9.5, 30, 0.5);
  q.w.EndFill(1);
  std::vector<int> back;
  for (int y = 0; y < 200; ++y)
    if (q.canvas.At(100, y) != plotfix::kWhite) back.push_back(GetRValue(q.canvas.At(100, y)));
  EXPECT_EQ(back, (std::vector<int>{100, 80, 60, 40, 20, 0, 20, 40, 60, 80}));
}

TEST(Fills, CombOutlineCrossedMoreThanAHundredTimesPerLine) {
  // 150 teeth of width 1, two apart: every sweep line through the teeth
  // crosses 300 edges; every tooth is painted and no gap.
  PlotWindow p(1.0, 400);
  p.w.m_gradDirection = 1;
  p.w.m_gradKind = 1;
  p.w.m_gradColor1 = RGB(0, 0, 0);
  p.w.m_gradColor2 = RGB(0, 200, 0);
  p.w.BeginFill();
  p.w.FillMoveTo(-100, -10.5);
  for (int k = 0; k < 150; ++k) {
    const double x = -100 + 2 * k;
    p.w.FillLineTo(x, 20.5);
    p.w.FillLineTo(x + 1, 20.5);
    p.w.FillLineTo(x + 1, 0.5);
    p.w.FillLineTo(x + 2, 0.5);
  }
  p.w.FillLineTo(200, -10.5);
  p.w.FillLineTo(-100, -10.5);
  p.w.EndFill(1);
  int teeth = 0, gaps = 0;
  for (int k = 0; k < 150; ++k) {
    teeth += p.canvas.At(2 * k, 90) != plotfix::kWhite;
    gaps += p.canvas.At(2 * k + 1, 90) != plotfix::kWhite;
  }
  EXPECT_EQ(teeth, 150);
  EXPECT_EQ(gaps, 0);
  EXPECT_NE(p.canvas.At(150, 105), plotfix::kWhite);  // the base is whole
}

TEST(Fills, SizedPointMarkIsADisc) {
  PlotWindow p;
  UseBrush(p, kRed);
  p.w.m_pointMarkMode = 1;
  p.w.m_pointMarkShape = 2;
  p.w.m_pointMarkSize = 20.0;  // radius 10
  p.w.DrawPointMark(0, 0);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 1);
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
  EXPECT_EQ(p.canvas.At(100, 100), kRed);
  EXPECT_EQ(p.canvas.At(107, 100), kRed);
  EXPECT_NE(p.canvas.At(113, 100), kRed);
}

TEST(Fills, EllipseAndSplineOutlines) {
  PlotWindow p;
  UseBrush(p, kRed);
  // The ellipse's division points and the first again.
  p.w.BeginFill();
  p.w.FillEllipse(0, 0, 40, 0, 0.6);
  const int n = p.w.CircleDivCount(40, 0);
  EXPECT_EQ(CAD_PolyBuffer.Count, n + 1);
  EXPECT_EQ(CAD_PolyBuffer.Device[0].x, CAD_PolyBuffer.Device[n].x);
  p.w.EndFill(0);
  EXPECT_EQ(p.canvas.At(100, 100), kRed);
  EXPECT_EQ(p.canvas.At(135, 100), kRed);
  EXPECT_NE(p.canvas.At(100, 100 - 35), kRed);  // minor semi-axis 32
  // A closed spline through four points: smoothed into at least as many
  // points as it has, filled inside.
  PlotWindow q;
  UseBrush(q, kRed);
  double xs[5] = {-40, 0, 40, 0, -40}, ys[5] = {0, 40, 0, -40, 0};
  q.w.BeginFill();
  q.w.FillSpline(5, xs, ys);
  EXPECT_GT(CAD_PolyBuffer.Count, 5);
  q.w.EndFill(0);
  EXPECT_EQ(q.canvas.At(100, 100), kRed);
  // Too many control points to interpolate: nothing is added.
  std::vector<double> many(SGE_SPLINE_MAX + 1, 1.0);
  q.w.BeginFill();
  q.w.FillSpline(SGE_SPLINE_MAX + 1, many.data(), many.data());
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
}

TEST(Fills, PrintedGradationSweepsFromTheTopDown) {
  // While printing y grows upwards: the first colour is at the larger y.
  PlotWindow p;
  p.w.StartMetaFile();
  p.w.m_gradDirection = 1;
  p.w.m_gradKind = 1;
  p.w.m_gradColor1 = RGB(0, 0, 0);
  p.w.m_gradColor2 = RGB(0, 0, 200);
  p.w.BeginFill();
  Box(p.w, 0, 0.05, 20, 10.05);  // device x 0..200, y 0.5..100.5
  p.w.EndFill(1);
  int painted = 0;
  for (int y = 0; y < 300; ++y) painted += p.canvas.At(100, y) != plotfix::kWhite;
  EXPECT_EQ(painted, 100);
  EXPECT_LT(GetBValue(p.canvas.At(100, 100)), 5);
  EXPECT_GT(GetBValue(p.canvas.At(100, 1)), 190);
}

TEST(Outline, SegmentsAndTheirValues) {
  CAD_OutlinePath o;
  o.AddVertex(1, 2);
  o.AddArc(0, 0, 5, 0, 1);
  o.AddEllipseArc(0, 0, 3, 0, 0, 1, 0.5);
  o.AddCircle(1, 1, 1);
  const double bad[7] = {};
  EXPECT_FALSE(o.Add(7, bad));  // kinds end at 6, the spline point
  EXPECT_FALSE(o.Add(0, bad));
  EXPECT_EQ(o.Count(), 4);
  EXPECT_EQ(o.ValueCount(), 2 + 5 + 7 + 3);
  EXPECT_EQ(o.ValueIndex(0), 0);
  EXPECT_EQ(o.ValueIndex(2), 7);
  EXPECT_EQ(o.ValueIndex(3), 14);
  EXPECT_EQ(o.ValueIndex(4), -1);
  EXPECT_DOUBLE_EQ(o.Values()[14], 1.0);
  // Past the first thousand segments the buffer grows instead of losing them.
  for (int i = 0; i < 3000; ++i) o.AddVertex(i, i);
  EXPECT_EQ(o.Count(), 3004);
  EXPECT_DOUBLE_EQ(o.Values()[o.ValueIndex(3003) + 1], 2999.0);
  o.Clear();
  EXPECT_TRUE(o.Empty());
}

}  // namespace
