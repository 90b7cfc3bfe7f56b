// Circles and arcs as device shapes or polygons by their device size and
// position, dashed arcs, the division count of ellipses, ellipses and
// elliptic arcs as points, and construction lines stretched across the view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/display/tests/plotfixture.h"

using plotfix::PlotWindow;

namespace {

constexpr double kTwoPi = 6.283185307179586;

TEST(Curves, CirclesBeyondTheDeviceRadiusBecomePolygons) {
  struct Case {
    const char* name;
    bool printing;
    int printCircleMode;
    double r, cx;  // world units: pixels on screen, tenths of pixels printing
    bool polygon;
  } cases[] = {
      {"screen_2000_device_circle", false, 0, 2000, 0, false},
      {"screen_2001_polygon", false, 0, 2001, 0, true},
      {"print_mode0_3000_device_circle", true, 0, 300, 0, false},
      {"print_mode0_3001_polygon", true, 0, 300.1, 0, true},
      {"print_mode1_30000_device_circle", true, 1, 3000, 0, false},
      {"print_mode1_box_past_32000_polygon", true, 1, 2000, 1500, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotWindow p;
    p.w.m_circleDivCount = 8;
    p.w.m_printCircleMode = c.printCircleMode;
    if (c.printing) p.w.StartMetaFile();
    p.w.PlotArc(c.cx, 0, c.r, 0, 0, kTwoPi);
    EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 1);
    EXPECT_EQ(CAD_PolyBuffer.Count, c.polygon ? 9 : 0);
    if (c.polygon) {
      EXPECT_DOUBLE_EQ(CAD_PolyBuffer.X[0], c.cx + c.r);
      EXPECT_NEAR(CAD_PolyBuffer.X[8], c.cx + c.r, 1e-9);
      EXPECT_NEAR(CAD_PolyBuffer.Y[2], c.r, 1e-9);
    }
    CAD_PolyBuffer.Count = 0;
  }
}

TEST(Curves, DeviceCircleIsRoundInATurnedView) {
  for (bool printing : {false, true}) {
    SCOPED_TRACE(printing);
    PlotWindow p;
    p.w.SetDrawAngle(0.5);
    if (printing) p.w.StartMetaFile();
    // Printing maps a millimetre to 10 units: centre and radius so that the
    // circle lands on the canvas either way.
    const double cx = printing ? 12 : 0, cy = printing ? 5 : 0, r = printing ? 4 : 40;
    p.w.PlotArc(cx, cy, r, 0, 0, kTwoPi);
    EXPECT_EQ(CAD_PolyBuffer.Count, 0);
    RECT box = p.canvas.Box(plotfix::kBlack);
    EXPECT_EQ(box.right - box.left, box.bottom - box.top);
    EXPECT_NEAR(box.right - box.left, 80, 1);
  }
}

TEST(Curves, SmallArcsAreChordsAndTinySweepsPolygons) {
  PlotWindow p;
  p.w.PlotArc(0, 0, 4, 0, M_PI, M_PI);  // device radius 4: a chord
  EXPECT_EQ(CAD_PolyBuffer.Count, 2);
  EXPECT_DOUBLE_EQ(CAD_PolyBuffer.X[1], -4.0);
  p.w.FlushPolyBuffer();
  EXPECT_FALSE(p.Black(100, 96));

  PlotWindow q;
  q.w.PlotArc(0, 0, 5, 0, M_PI, M_PI);  // radius 5: the device's arc
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
  EXPECT_TRUE(q.Black(100, 95));
  EXPECT_FALSE(q.BlackNear(0, -5, 1));

  // Half a degree is a polygon of at least 3 segments, whatever its radius.
  PlotWindow s;
  const double half = 0.5 * M_PI / 180;
  s.w.PlotArc(0, 0, 50, 1.0, 1.0 + half, half);
  EXPECT_EQ(CAD_PolyBuffer.Count, 4);
  EXPECT_NEAR(CAD_PolyBuffer.X[3], 50 * std::cos(1.0 + half), 1e-9);
  CAD_PolyBuffer.Count = 0;

  // A sweep below 1e-5 draws nothing.
  PlotWindow t;
  t.w.PlotArc(0, 0, 50, 1.0, 1.0, 5e-6);
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 0);
}

TEST(Curves, ClockwiseArcsRunFromTheirEnd) {
  PlotWindow p;
  // From 90 degrees clockwise to 0: the first quadrant.
  p.w.PlotArc(0, 0, 50, M_PI / 2, 0, -M_PI / 2);
  EXPECT_TRUE(p.BlackNear(50 * std::cos(M_PI / 4), 50 * std::sin(M_PI / 4), 1));
  EXPECT_FALSE(p.BlackNear(-50 * std::cos(M_PI / 4), -50 * std::sin(M_PI / 4), 2));

  // The same as a polygon (device radius above 2,000, zoomed in): the
  // points run counter-clockwise from 0 to 90 degrees.
  PlotWindow q(50.0);
  q.w.PlotArc(0, 0, 50, M_PI / 2, 0, -M_PI / 2);
  ASSERT_EQ(CAD_PolyBuffer.Count, 10);  // 36 a circle: 9 for a quarter, and the start
  EXPECT_NEAR(CAD_PolyBuffer.X[0], 50, 1e-9);
  EXPECT_NEAR(CAD_PolyBuffer.Y[9], 50, 1e-9);
  CAD_PolyBuffer.Count = 0;
}

TEST(Curves, ArcEndingAtZeroWithTheSmallestSweepIsWhole) {
  PlotWindow p;
  p.w.DrawArc(0, 0, 50, 0, 0, 0.001);
  EXPECT_EQ(CAD_PolyBuffer.Count, 37);  // start and 36 points to 2 pi
  CAD_PolyBuffer.Count = 0;
}

TEST(Curves, NoDivisionsLeaveOnlyTheStartPoint) {
  PlotWindow p;
  p.w.m_circleDivCount = 0;
  p.w.PlotArc(0, 0, 2001, 0, 0, kTwoPi);
  EXPECT_EQ(CAD_PolyBuffer.Count, 1);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
  EXPECT_EQ(p.BlackCount(), 0);
}

// The angles of an arc come from its record: an end angle many turns past
// the start (a damaged file) divides the arc they bound within one turn,
// instead of walking every turn between them.
TEST(Curves, ArcAnglesManyTurnsApartAreDividedWithinOneTurn) {
  for (double end : {1e5, -1e5, 1e12}) {
    SCOPED_TRACE(end);
    PlotWindow p;
    p.w.m_circleDivCount = 8;
    // A radius beyond the device's largest circle: divided into segments.
    p.w.PlotArc(0, 0, 2001, 0, end, 1.0);
    double span = std::fmod(end, kTwoPi);
    if (span < 0) span += kTwoPi;
    int n = static_cast<int>(span * 8 / kTwoPi);
    if (n < 3) n = 3;
    ASSERT_EQ(CAD_PolyBuffer.Count, n + 1);
    EXPECT_NEAR(CAD_PolyBuffer.X[n], 2001 * std::cos(span), 1e-6);
    EXPECT_NEAR(CAD_PolyBuffer.Y[n], 2001 * std::sin(span), 1e-6);
    CAD_PolyBuffer.Count = 0;
  }
}

TEST(Curves, CirclesOutsideTheViewAreNotDrawn) {
  PlotWindow p;
  p.w.PlotArc(200, 0, 99, 0, 0, kTwoPi);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 0);
  p.w.PlotArc(200, 0, 100, 0, 0, kTwoPi);  // touches the view's edge
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 1);
}

TEST(Curves, TransparentArcsOnlyReport) {
  PlotWindow p;
  p.w.m_wysiwygMode = 1;
  p.w.m_lineStyle.LineType = 6;
  p.w.DrawArc(0, 0, 40, 0, M_PI, M_PI);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 1);
  EXPECT_EQ(p.BlackCount(), 0);
}

TEST(Curves, RecordModeWritesCirclesAndArcs) {
  PlotWindow p;
  p.w.StartRecord();
  p.w.DrawArc(1, 2, 3, 0, 0, kTwoPi);
  p.w.DrawArc(1, 2, 3, 0.5, 1.5, 1.0);
  p.w.DrawEllipse(1, 2, 3, 4, 0.5);
  p.w.DrawEllipseArc(1, 2, 3, 4, 0.25, 1.0, 0.5);
  EXPECT_EQ(p.w.CircleDivCount(100, 0), 0);
  const int kinds[] = {3, 0, 4, 0, 0, 11, 0, 0, 12, 0, 0, 0};
  ASSERT_EQ(CAD_OutputRecords().Count(), 12);
  for (int i = 0; i < 12; ++i) {
    CAD_OutputRecord r;
    ASSERT_EQ(CAD_GetOutputRecord(i, &r), 0);
    EXPECT_EQ(r.Kind, kinds[i]) << i;
  }
  CAD_OutputRecord r;
  CAD_GetOutputRecord(1, &r);  // the radius
  EXPECT_EQ(r.V[0], 3.0);
  CAD_GetOutputRecord(4, &r);  // end angle and sweep of the arc
  EXPECT_EQ(r.V[0], 1.5);
  EXPECT_EQ(r.V[1], 1.0);
  CAD_GetOutputRecord(11, &r);  // eccentricity of the elliptic arc
  EXPECT_EQ(r.V[0], 0.5);
  EXPECT_EQ(p.BlackCount(), 0);
}

// Black on the circle of world radius r at angle a (zoom 5).
bool DashAt(PlotWindow& p, double r, double a) { return p.BlackNear(r * std::cos(a), r * std::sin(a), 1); }

TEST(Curves, DashedArcsStartAtTheirStartAngle) {
  PlotWindow p(5.0);
  p.w.m_wysiwygMode = 1;
  p.w.m_lineStyle.LineType = 2;
  p.w.m_lineStyle.Pitch[0] = 5;
  p.w.m_lineStyle.Pitch[1] = 5;
  p.w.DrawArc(0, 0, 10, 0, 2, 2);  // pieces of 0.5 radians, gaps of 0.5
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 1);
  EXPECT_TRUE(DashAt(p, 10, 0.25));
  EXPECT_FALSE(DashAt(p, 10, 0.75));
  EXPECT_TRUE(DashAt(p, 10, 1.25));
  EXPECT_FALSE(DashAt(p, 10, 1.75));

  // Clockwise: the pattern walks back from the start angle.
  PlotWindow q(5.0);
  q.w.m_wysiwygMode = 1;
  q.w.m_lineStyle.LineType = 2;
  q.w.m_lineStyle.Pitch[0] = 5;
  q.w.m_lineStyle.Pitch[1] = 5;
  q.w.DrawArc(0, 0, 10, 2, 0, -2);
  EXPECT_TRUE(DashAt(q, 10, 1.75));
  EXPECT_FALSE(DashAt(q, 10, 1.25));
  EXPECT_TRUE(DashAt(q, 10, 0.75));
  EXPECT_FALSE(DashAt(q, 10, 0.25));

  // In rubber-band mode the arc is drawn whole.
  PlotWindow s(5.0);
  s.w.m_wysiwygMode = 1;
  s.w.m_rubberMode = 1;
  s.w.m_lineStyle.LineType = 2;
  s.w.m_lineStyle.Pitch[0] = 5;
  s.w.m_lineStyle.Pitch[1] = 5;
  s.w.DrawArc(0, 0, 10, 0, 2, 2);
  EXPECT_TRUE(DashAt(s, 10, 0.75));
}

TEST(Curves, DashedArcsWithDegeneratePatternsEnd) {
  struct Case {
    const char* name;
    double pitch0, pitch1, sweep;
  } cases[] = {
      {"zero_lengths_draw_the_whole_arc", 0, 0, 2},
      {"tiny_lengths_are_bounded", 1e-9, 1e-9, 2},
      {"dash_longer_than_a_full_circle", 1000, 5, kTwoPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotWindow p(5.0);
    p.w.m_wysiwygMode = 1;
    p.w.m_lineStyle.LineType = 2;
    p.w.m_lineStyle.Pitch[0] = c.pitch0;
    p.w.m_lineStyle.Pitch[1] = c.pitch1;
    p.w.DrawArc(0, 0, 10, 0, std::fmod(c.sweep, kTwoPi), c.sweep);
    p.w.FlushPolyBuffer();
    EXPECT_TRUE(DashAt(p, 10, 0.75));
    EXPECT_TRUE(DashAt(p, 10, 1.75));
  }
}

TEST(Curves, DivisionCountFollowsTheDeviceCircumference) {
  struct Case {
    double circumference;
    int want;
  } cases[] = {{100, 20}, {170, 34}, {60, 16}, {2000, 360}, {115, 22}, {0, 16}};
  PlotWindow p;
  for (const Case& c : cases) {
    const double a = c.circumference / kTwoPi;
    EXPECT_EQ(p.w.CircleDivCount(a * 0.6, a * 0.8), c.want) << c.circumference;
  }
  p.w.m_circleDivide = 10;
  EXPECT_EQ(p.w.CircleDivCount(100 / kTwoPi, 0), 16);
  EXPECT_EQ(p.w.CircleDivCount(400 / kTwoPi, 0), 40);
  p.w.m_circleDivide = 0;  // no division by zero
  EXPECT_EQ(p.w.CircleDivCount(100 / kTwoPi, 0), 100);
}

TEST(Curves, EllipsesAreClosedPolygons) {
  PlotWindow p;
  p.w.DrawEllipse(0, 0, 50, 0, 0.6);  // minor semi-axis 40
  const int n = p.w.CircleDivCount(50, 0);
  EXPECT_EQ(n, 62);
  ASSERT_EQ(CAD_PolyBuffer.Count, n + 1);
  EXPECT_NEAR(CAD_PolyBuffer.X[0], 50, 1e-9);
  EXPECT_EQ(CAD_PolyBuffer.X[n], CAD_PolyBuffer.X[0]);
  EXPECT_EQ(CAD_PolyBuffer.Y[n], CAD_PolyBuffer.Y[0]);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
  EXPECT_TRUE(p.BlackNear(0, 40, 1));
  EXPECT_TRUE(p.BlackNear(-50, 0, 1));

  PlotWindow q;
  q.w.DrawEllipse(0, 0, 50, 0, 1.5);  // no such ellipse
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
}

TEST(Curves, EllipticArcsRunFromStartToEnd) {
  PlotWindow p;
  p.w.DrawEllipseArc(0, 0, 50, 0, 0, M_PI, 0.6);
  ASSERT_GE(CAD_PolyBuffer.Count, 3);
  const int last = CAD_PolyBuffer.Count - 1;
  EXPECT_NEAR(CAD_PolyBuffer.X[0], 50, 1e-6);
  EXPECT_NEAR(CAD_PolyBuffer.X[last], -50, 1e-6);
  EXPECT_NEAR(CAD_PolyBuffer.Y[last], 0, 1e-6);
  p.w.FlushPolyBuffer();
  EXPECT_TRUE(p.BlackNear(0, 40, 1));
  EXPECT_FALSE(p.BlackNear(0, -40, 2));

  // The finest division with a start and an end off the division points:
  // 360 points and two more, all kept.
  PlotWindow q;
  EXPECT_EQ(q.w.CircleDivCount(400, 0), 360);
  q.w.DrawEllipseArc(0, 0, 400, 0, 0.001, 6.28, 0.5);
  EXPECT_GE(CAD_PolyBuffer.Count, 360);
  EXPECT_LE(CAD_PolyBuffer.Count, 362);
  CAD_PolyBuffer.Count = 0;
}

TEST(Curves, ConstructionLinesReachTheViewEdges) {
  struct Case {
    const char* name;
    double in[4], out[4];
  } cases[] = {
      {"horizontal", {0, 0, 1, 0}, {-100, 0, 100, 0}},
      {"vertical", {0, 0, 0, 1}, {0, -100, 0, 100}},
      {"slanted", {0, 10, 10, 15}, {-100, -40, 100, 60}},
      // Through two corners of the view: the corners are crossings too.
      {"diagonal", {0, 0, 1, 1}, {-100, -100, 100, 100}},
      {"misses_the_view", {0, 300, 1, 301}, {0, 300, 1, 301}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotWindow p;
    double line[4];
    std::memcpy(line, c.in, sizeof line);
    p.w.ExtendLineToView(line);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(line[i], c.out[i], 1e-9) << i;
  }
  // Without a device or without a drawing layer the points stay.
  PlotWindow p;
  double line[4] = {0, 0, 1, 0};
  CurGdi = nullptr;
  p.w.ExtendLineToView(line);
  EXPECT_EQ(line[0], 0.0);
  CurGdi = &p.gdi;
  p.w.m_drawLayer.Name[0] = '\0';
  p.w.ExtendLineToView(line);
  EXPECT_EQ(line[2], 1.0);
}

}  // namespace
