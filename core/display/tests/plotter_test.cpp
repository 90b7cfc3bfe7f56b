// The polyline plotter: batches, runs and their last pixel, clipping to the
// view, dashes along polylines, transparent styles, output records, spline
// smoothing and the device marks, seen on the pixels of a memory canvas and
// on the points the buffer holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/display/plotrun.h"
#include "core/display/tests/plotfixture.h"

using plotfix::PlotWindow;

namespace {

void Line(CAD_WindowData& w, double x1, double y1, double x2, double y2) {
  w.PolyMoveTo(x1, y1);
  w.PolyLineTo(x2, y2);
}

// Black pixels of the canvas outside the client area (0..size).
int BlackOutside(const PlotWindow& p, int size = 200) {
  int n = 0;
  for (int y = 0; y < p.canvas.h; ++y)
    for (int x = 0; x < p.canvas.w; ++x)
      if ((x > size || y > size) && p.Black(x, y)) ++n;
  return n;
}

TEST(Plotter, PolylineIsDrawnWithoutItsEndPixel) {
  PlotWindow p;
  Line(p.w, -50, 0, 50, 0);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
  EXPECT_TRUE(p.Black(50, 100));
  EXPECT_TRUE(p.Black(149, 100));
  EXPECT_FALSE(p.Black(150, 100));  // the last run gets no extra pixel
  EXPECT_EQ(p.BlackCount(), 100);
}

TEST(Plotter, FullBufferGoesOnFromItsLastPoint) {
  PlotWindow p;
  // 4,000 points on one spot, then the 4,001st far from it: only the batch
  // restarted from the 4,000th point can draw the line to it.
  p.w.PolyMoveTo(-50, 0);
  for (int i = 1; i < CAD_POLY_POINTS; ++i) p.w.PolyLineTo(-50, 0);
  EXPECT_EQ(CAD_PolyBuffer.Count, CAD_POLY_POINTS);
  p.w.PolyLineTo(50, 0);
  EXPECT_EQ(CAD_PolyBuffer.Count, 2);
  EXPECT_DOUBLE_EQ(CAD_PolyBuffer.X[0], -50.0);
  p.w.FlushPolyBuffer();
  EXPECT_TRUE(p.Black(60, 100));
  EXPECT_TRUE(p.Black(140, 100));
}

TEST(Plotter, MoveAfterMoveDrawsNothing) {
  PlotWindow p;
  p.w.PolyMoveTo(0, 0);
  p.w.PolyMoveTo(10, 10);
  EXPECT_EQ(CAD_PolyBuffer.Count, 1);
  EXPECT_DOUBLE_EQ(CAD_PolyBuffer.X[0], 10.0);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 0);
  EXPECT_EQ(p.BlackCount(), 0);
}

TEST(Plotter, WithoutDeviceNothingIsKept) {
  PlotWindow p;
  CurGdi = nullptr;
  Line(p.w, -50, 0, 50, 0);
  p.w.SplineLineTo(0, 10);
  p.w.StartRecord();
  p.w.PolyMoveTo(1, 1);
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
  EXPECT_EQ(CAD_OutputRecords().Count(), 0);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 0);
}

TEST(Plotter, RunsEndedByANewRunGetTheirLastPixel) {
  for (int width : {1, 2}) {
    SCOPED_TRACE(width);
    PlotWindow p;
    CAD_PenWidth = width;
    p.w.ResetPolyBuffer();
    p.w.PolySegMoveTo(-50, 0);
    p.w.PolySegLineTo(0, 0);
    p.w.PolySegMoveTo(-50, 20);
    p.w.PolySegLineTo(0, 20);
    EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
    // One-pixel pens only: a wider pen covers its end anyway.
    EXPECT_EQ(p.Black(100, 100), width == 1);
    EXPECT_FALSE(p.Black(101, 100));
    EXPECT_TRUE(p.Black(99, 80));
    EXPECT_FALSE(p.Black(100, 80));  // the last run of the buffer has none
  }
}

// A polyline seen whole is drawn at once by the flush: its device points
// must be the view mapping's own, bit for bit, and its runs those of the
// general plot, at zooms whose points fall between pixels.
TEST(Plotter, APolylineSeenWholeIsDrawnAtTheMappingsPoints) {
  for (double zoom : {1.0, 1.37, 0.61}) {
    SCOPED_TRACE(zoom);
    PlotWindow p(zoom);
    std::vector<POINT> want;
    p.w.PolyMoveTo(-60.3, -40.7);
    want.push_back(p.Dev(-60.3, -40.7));
    for (int i = 1; i <= 12; ++i) {
      const double x = -60.3 + i * 9.71, y = -40.7 + (i % 3) * 23.45 + i * 0.37;
      p.w.PolyLineTo(x, y);
      want.push_back(p.Dev(x, y));
    }
    EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
    Canvas ref(p.canvas.w, p.canvas.h);
    Polyline(ref.dc, want.data(), int(want.size()));
    EXPECT_EQ(std::memcmp(p.canvas.px, ref.px, size_t(ref.w) * ref.h * 4), 0);

    // Two runs in one buffer take the general plot: the first gets its last
    // pixel, the second none.
    PlotWindow q(zoom);
    q.w.ResetPolyBuffer();
    q.w.PolySegMoveTo(-50.2, 10.4);
    q.w.PolySegLineTo(20.6, 30.9);
    q.w.PolySegMoveTo(-50.2, -30.1);
    q.w.PolySegLineTo(40.3, -10.8);
    EXPECT_EQ(q.w.FlushPolyBuffer(), 1);
    Canvas two(q.canvas.w, q.canvas.h);
    POINT a[3] = {q.Dev(-50.2, 10.4), q.Dev(20.6, 30.9), {}};
    a[2] = {a[1].x + 1, a[1].y};
    Polyline(two.dc, a, 3);
    POINT b[2] = {q.Dev(-50.2, -30.1), q.Dev(40.3, -10.8)};
    Polyline(two.dc, b, 2);
    EXPECT_EQ(std::memcmp(q.canvas.px, two.px, size_t(two.w) * two.h * 4), 0);
  }
}

// The whole run maps both coordinates of a point at once: its device points
// are the mapping's own at half-pixel ties, on the view's edges (device
// coordinates below zero among them) and with the view panned.
TEST(Plotter, WholeRunsRoundTiesAndEdgesAsTheMapping) {
  int negative = 0;
  for (double zoom : {1.0, 2.0, 0.5}) {
    for (double pan : {0.0, 0.25, -3.75}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " pan " << pan);
      PlotWindow p(zoom);
      p.w.m_offsetX = pan;
      p.w.m_offsetY = -pan;
      const double* r = p.w.m_viewRect;
      // Quarter units, within the view: every tie of a half pixel comes.
      auto at = [&](double lo, double hi, int k) { return std::min(hi, std::ceil((lo + (hi - lo) * k / 40) * 4) / 4); };
      std::vector<std::pair<double, double>> pts = {{r[0], r[1]}, {r[2], r[3]}, {r[0], r[3]}, {r[2], r[1]}};
      for (int k = 0; k <= 40; ++k) pts.push_back({at(r[0], r[2], k), at(r[1], r[3], (k * 7) % 41)});
      p.w.PolyMoveTo(pts[0].first, pts[0].second);
      for (size_t i = 1; i < pts.size(); ++i) p.w.PolyLineTo(pts[i].first, pts[i].second);
      EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
      for (size_t i = 0; i < pts.size(); ++i) {
        const POINT want = p.Dev(pts[i].first, pts[i].second);
        EXPECT_EQ(CAD_PolyBuffer.Device[i].x, want.x) << pts[i].first;
        EXPECT_EQ(CAD_PolyBuffer.Device[i].y, want.y) << pts[i].second;
        negative += want.x < 0 || want.y < 0;
      }
    }
  }
  EXPECT_GT(negative, 0);
}

// A held paint's plain lines map their ends as the mapping does at
// half-pixel ties and on the view's edges, and draw what the flushed buffer
// draws, whether the view's edges lie on the device's first pixel, a little
// before it (device values just below zero round to it) or further out
// (where a view is panned past its rectangle).
TEST(Plotter, HeldPlainLinesRoundTiesAndEdgesAsTheMapping) {
  for (double zoom : {1.0, 2.0, 0.5}) {
    for (double pan : {0.0, -0.1, -0.125, -0.3, 0.25, -3.75}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " pan " << pan);
      PlotWindow p(zoom), want(zoom);
      for (PlotWindow* q : {&p, &want}) q->w.m_offsetX = pan, q->w.m_offsetY = -pan;
      const double* r = p.w.m_viewRect;
      auto at = [&](double lo, double hi, int k) { return std::min(hi, std::ceil((lo + (hi - lo) * k / 40) * 4) / 4); };
      std::vector<CAD_PointRec> recs;
      auto add = [&](uint32_t code, double x, double y) {
        CAD_PointRec rec{};
        rec.Code = code;
        rec.X = x;
        rec.Y = y;
        recs.push_back(rec);
      };
      const double corners[][2] = {{r[0], r[1]}, {r[2], r[3]}, {r[0], r[3]}, {r[2], r[1]}};
      for (const auto& c : corners) add(POINT_DATA | POINT_MOVE, c[0], c[1]), add(POINT_DATA | POINT_LINE, 0.0, 0.0);
      for (int k = 0; k <= 40; ++k) {
        add(POINT_DATA | POINT_MOVE, at(r[0], r[2], k), at(r[1], r[3], (k * 7) % 41));
        add(POINT_DATA | POINT_LINE, at(r[0], r[2], 40 - k), r[1] + 0.25 * (k % 3));
      }
      CAD_HeldPlotSettings held(p.w);
      for (size_t i = 0; i < recs.size(); i += 2) {
        CurGdi = &p.gdi;  // each window draws on its own canvas
        const int got =
            CAD_PlotPlainLine(p.w, reinterpret_cast<const char*>(&recs[i]), sizeof(CAD_PointRec), 1.0, 0.0, 0.0);
        const POINT d0 = CAD_PolyBuffer.Device[0], d1 = CAD_PolyBuffer.Device[1];
        CurGdi = &want.gdi;
        want.w.ResetPolyBuffer();
        Line(want.w, recs[i].X, recs[i].Y, recs[i + 1].X, recs[i + 1].Y);
        EXPECT_EQ(got, want.w.FlushPolyBuffer()) << i;
        auto inside = [&](const CAD_PointRec& q) { return q.X >= r[0] && q.X <= r[2] && q.Y >= r[1] && q.Y <= r[3]; };
        if (inside(recs[i]) && inside(recs[i + 1])) {
          const POINT w0 = p.Dev(recs[i].X, recs[i].Y), w1 = p.Dev(recs[i + 1].X, recs[i + 1].Y);
          EXPECT_TRUE(d0.x == w0.x && d0.y == w0.y && d1.x == w1.x && d1.y == w1.y) << i;
        }
      }
      EXPECT_EQ(std::memcmp(p.canvas.px, want.canvas.px, size_t(p.canvas.w) * p.canvas.h * 4), 0);
    }
  }
}

// A prim's plain run plots as its points put into the buffer one by one
// and flushed, with the paint's settings held or not: runs seen whole, cut
// by the view's edge, with a move of their own first or not, through a
// layer transform; a run with any other point draws nothing and answers -1.
TEST(Plotter, APlainRunPlotsAsItsPointsFlushed) {
  auto rec = [](uint32_t code, double x, double y) {
    CAD_PointRec r{};
    r.Code = code;
    r.X = x;
    r.Y = y;
    return r;
  };
  constexpr uint32_t kMove = POINT_DATA | POINT_MOVE, kLine = POINT_DATA | POINT_LINE;
  const struct {
    const char* name;
    std::vector<CAD_PointRec> run;
    bool plain;
  } cases[] = {
      {"inside", {rec(kMove, -60.3, -40.7), rec(kLine, 20.6, 30.9), rec(kLine, 45.2, -12.25)}, true},
      {"no move of its own", {rec(kLine, -10.5, 4.25), rec(kLine, 30.75, 8.5)}, true},
      {"cut by the edge", {rec(kMove, -20.0, 5.0), rec(kLine, 150.0, 40.0), rec(kLine, 20.0, -130.0)}, true},
      {"one point", {rec(kMove, 3.0, 4.0)}, true},
      {"a move after the first", {rec(kMove, -20.0, 5.0), rec(kLine, 10.0, 5.0), rec(kMove, 10.0, 30.0)}, false},
      {"a text piece", {rec(kMove, -20.0, 5.0), rec(STRING_DATA | POINT_DATA | POINT_LINE, 10.0, 5.0)}, false},
      {"more than the buffer holds", std::vector<CAD_PointRec>(CAD_POLY_POINTS + 1, rec(kLine, 1.0, 2.0)), false},
  };
  for (bool held : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (held ? ", held" : ""));
      const double ratio = 1.25, offsetX = -3.5, offsetY = 2.75;
      PlotWindow want(1.37);
      int wanted = -1;
      if (c.plain) {
        want.w.ResetPolyBuffer();
        for (size_t k = 0; k < c.run.size(); ++k) {
          const double x = c.run[k].X * ratio + offsetX, y = c.run[k].Y * ratio + offsetY;
          if (c.run[k].Code & POINT_MOVE)
            want.w.PolyMoveTo(x, y);
          else
            want.w.PolyLineTo(x, y);
        }
        wanted = want.w.FlushPolyBuffer();
      }
      PlotWindow p(1.37);
      std::unique_ptr<CAD_HeldPlotSettings> settings;
      if (held) settings = std::make_unique<CAD_HeldPlotSettings>(p.w);
      const int got = CAD_PlotPlainRun(p.w, reinterpret_cast<const char*>(c.run.data()), sizeof(CAD_PointRec),
                                       LONG(c.run.size()), ratio, offsetX, offsetY);
      EXPECT_EQ(got, wanted);
      EXPECT_EQ(CAD_PolyBuffer.Count, 0);
      EXPECT_EQ(std::memcmp(p.canvas.px, want.canvas.px, size_t(p.canvas.w) * p.canvas.h * 4), 0);
      if (c.plain && c.run.size() > 1) {
        EXPECT_EQ(BlackOutside(p), 0);
      }
    }
}

// A prim's plain circle or arc plots as its records decoded and drawn by
// DrawArc, then flushed: device circles and arcs, seen whole, cut by the
// view's edge or outside it, chords of small arcs, arcs too short for the
// device, clockwise arcs, the arc that ends at 0 with the smallest sweep.
// Curves that DrawArc divides into points, records of other codes and a
// paint without its settings held answer -1 and draw nothing.
TEST(Plotter, APlainCurvePlotsAsDrawArcDrawsIt) {
  auto rec = [](uint32_t code, double x, double y) {
    CAD_PointRec r{};
    r.Code = code;
    r.X = x;
    r.Y = y;
    return r;
  };
  constexpr uint32_t kCentre = POINT_DATA | CENTER_POINT, kRadius = LENGTH1_DATA | CIRCLE_RADIUS;
  constexpr uint32_t kArcRadius = LENGTH1_DATA | RADIUS_DATA, kAngles = ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE;
  auto circle = [&](double x, double y, double r) {
    return std::vector<CAD_PointRec>{rec(kCentre, x, y), rec(kRadius, r, 0)};
  };
  auto arc = [&](double x, double y, double r, double a0, double a1, double sweep) {
    return std::vector<CAD_PointRec>{rec(kCentre, x, y), rec(kArcRadius, r, sweep), rec(kAngles, a0, a1)};
  };
  const struct {
    const char* name;
    std::vector<CAD_PointRec> run;
    bool plain;
  } cases[] = {
      {"circle inside", circle(10.3, -5.6, 30.2), true},
      {"circle over the edge", circle(72.0, 3.4, 30.0), true},
      {"circle outside", circle(300.0, 260.0, 10.0), true},
      {"circle beyond the device's radius", circle(0.0, 0.0, 1700.0), false},
      {"arc inside", arc(1.5, -2.25, 40.0, 0.3, 2.0, 1.7), true},
      {"arc over the edge", arc(70.0, 0.0, 40.0, -1.0, 1.0, 2.0), true},
      {"arc of more than half a turn", arc(-4.0, 6.0, 30.0, 0.5, 0.2, 5.98), true},
      {"clockwise arc", arc(1.5, -2.25, 40.0, 2.0, 0.3, -1.7), true},
      {"whole turn as an arc", arc(1.5, -2.25, 20.0, 0.0, 0.0, 6.2831853), true},
      {"small arc: a chord", arc(-20.0, 10.0, 3.0, 0.4, 2.9, 2.5), true},
      {"clockwise chord", arc(-20.0, 10.0, 3.0, 2.9, 0.4, -2.5), true},
      {"chord over the edge", arc(80.1, 10.0, 3.0, 0.4, 2.9, 2.5), true},
      {"chord ending at 0 with the smallest sweep", arc(-20.0, 10.0, 3.0, 1.0, 0.0, 0.001), true},
      {"too short for the device's arc", arc(5.0, 5.0, 40.0, 1.0, 1.02, 0.02), true},
      {"no sweep", arc(5.0, 5.0, 40.0, 1.0, 1.0, 5e-6), true},
      {"sweep under a degree", arc(5.0, 5.0, 40.0, 1.0, 1.01, 0.01), false},
      {"arc beyond the device's radius", arc(0.0, 0.0, 1700.0, 0.3, 2.0, 1.7), false},
      {"centre of another code", {rec(kCentre | LENGTH2_DATA, 1.0, 2.0), rec(kRadius, 5.0, 0)}, false},
      {"radius of another code", {rec(kCentre, 1.0, 2.0), rec(kRadius | LENGTH2_DATA, 5.0, 0)}, false},
      {"angles of another code",
       {rec(kCentre, 1.0, 2.0), rec(kArcRadius, 30.0, 1.0), rec(kAngles | POINT_DATA, 0.5, 1.5)},
       false},
      {"a circle followed by a record", {rec(kCentre, 1.0, 2.0), rec(kRadius, 5.0, 0), rec(kAngles, 0.5, 1.5)}, false},
  };
  for (bool held : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (held ? ", held" : ""));
      const double ratio = 1.25, offsetX = -3.5, offsetY = 2.75;
      const bool drawn = held && c.plain;
      PlotWindow want;
      int wantedFlag = 0;
      if (drawn) {
        const CAD_PointRec& centre = c.run[0];
        const double cx = centre.X * ratio + offsetX, cy = centre.Y * ratio + offsetY, r = c.run[1].X * ratio;
        want.w.ResetPolyBuffer();
        if (c.run.size() == 2)
          want.w.DrawArc(cx, cy, r, 0, 0, 6.283185307);
        else
          want.w.DrawArc(cx, cy, r, c.run[2].X, c.run[2].Y, c.run[1].Y);
        want.w.FlushPolyBuffer();
        wantedFlag = CAD_PolyBuffer.OutputFlag;
      }
      PlotWindow p;
      std::unique_ptr<CAD_HeldPlotSettings> settings;
      if (held) settings = std::make_unique<CAD_HeldPlotSettings>(p.w);
      const int got = CAD_PlotPlainCurve(p.w, reinterpret_cast<const char*>(c.run.data()), sizeof(CAD_PointRec),
                                         LONG(c.run.size()), ratio, offsetX, offsetY);
      EXPECT_EQ(got, drawn ? 1 : -1);
      EXPECT_EQ(CAD_PolyBuffer.Count, 0);
      EXPECT_EQ(CAD_PolyBuffer.OutputFlag, wantedFlag);
      EXPECT_EQ(std::memcmp(p.canvas.px, want.canvas.px, size_t(p.canvas.w) * p.canvas.h * 4), 0);
      if (drawn && std::string(c.name) != "circle outside" && std::string(c.name) != "no sweep") {
        EXPECT_GT(p.BlackCount(), 0);
      }
    }
}

// The near sine and cosine stay well within their slack of the library's
// over the angles they take, quarter and eighth turns among them, and take
// no other.
TEST(Plotter, NearSinesAndCosinesAreTheLibrarys) {
  std::vector<double> angles;
  for (int k = -81; k <= 81; ++k)
    for (double d : {-1e-15, 0.0, 1e-15, 1e-9}) angles.push_back(k * M_PI / 4 + d);
  for (int i = 0; i <= 200000; ++i) angles.push_back(-64.0 + 128.0 * i / 200000);
  double worst = 0.0;
  for (const double a : angles) {
    if (std::fabs(a) > 64.0) continue;
    double s = 9, c = 9;
    ASSERT_TRUE(CAD_NearSinCos(a, &s, &c)) << a;
    worst = std::max({worst, std::fabs(s - std::sin(a)), std::fabs(c - std::cos(a))});
  }
  EXPECT_LT(worst, 1e-14);
  for (const double a : {64.5, -100.0, 1e300, std::nan(""), HUGE_VAL}) {
    double s = 9, c = 9;
    EXPECT_FALSE(CAD_NearSinCos(a, &s, &c)) << a;
    EXPECT_EQ(s, 9);
  }
}

// Arcs and circles of every size, place and sweep, as the recorders store
// them (the end angle brought into one turn), drawn by the plain way and by
// DrawArc into pictures of their own, 40 at a time: the same pixels.
TEST(Plotter, PlainCurvesOfEverySortDrawAsDrawArc) {
  uint32_t seed = 7;
  auto next = [&](double lo, double hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * ((seed >> 8) / 16777216.0);
  };
  const double ratio = 1.25, offsetX = -3.5, offsetY = 2.75;
  int plain = 0;
  for (int batch = 0; batch < 25; ++batch) {
    std::vector<std::vector<CAD_PointRec>> curves;
    for (int k = 0; k < 40; ++k) {
      CAD_PointRec c{}, r{}, a{};
      c.Code = POINT_DATA | CENTER_POINT;
      c.X = next(-95, 95), c.Y = next(-95, 95);
      r.X = k % 3 == 0 ? next(0.3, 4.0) : next(0.3, 70.0);
      if (k % 5 == 0) {
        r.Code = LENGTH1_DATA | CIRCLE_RADIUS;
        curves.push_back({c, r});
        continue;
      }
      r.Code = LENGTH1_DATA | RADIUS_DATA;
      const double start = next(0, 6.283185307179586), sweep = next(-6.3, 6.3);
      r.Y = sweep;
      a.Code = ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE;
      a.X = start;
      a.Y = std::fmod(start + sweep + 6.283185307179586, 6.283185307179586);
      curves.push_back({c, r, a});
    }
    PlotWindow want;
    for (const auto& run : curves) {
      const double cx = run[0].X * ratio + offsetX, cy = run[0].Y * ratio + offsetY, r = run[1].X * ratio;
      want.w.ResetPolyBuffer();
      if (run.size() == 2)
        want.w.DrawArc(cx, cy, r, 0, 0, 6.283185307);
      else
        want.w.DrawArc(cx, cy, r, run[2].X, run[2].Y, run[1].Y);
      want.w.FlushPolyBuffer();
    }
    PlotWindow p;
    CAD_HeldPlotSettings settings(p.w);
    for (const auto& run : curves) {
      p.w.ResetPolyBuffer();
      if (CAD_PlotPlainCurve(p.w, reinterpret_cast<const char*>(run.data()), sizeof(CAD_PointRec), LONG(run.size()),
                             ratio, offsetX, offsetY) < 0) {
        const double cx = run[0].X * ratio + offsetX, cy = run[0].Y * ratio + offsetY, r = run[1].X * ratio;
        if (run.size() == 2)
          p.w.DrawArc(cx, cy, r, 0, 0, 6.283185307);
        else
          p.w.DrawArc(cx, cy, r, run[2].X, run[2].Y, run[1].Y);
        p.w.FlushPolyBuffer();
      } else {
        ++plain;
      }
    }
    SCOPED_TRACE(batch);
    EXPECT_EQ(std::memcmp(p.canvas.px, want.canvas.px, size_t(p.canvas.w) * p.canvas.h * 4), 0);
  }
  // Nearly all of them take the plain way (the others are under a degree).
  EXPECT_GT(plain, 25 * 40 * 9 / 10);
}

TEST(Plotter, SegmentsAreClippedToTheView) {
  PlotWindow p;
  // Out through the right edge, along outside, and back in.
  p.w.PolyMoveTo(-50, 0);
  p.w.PolyLineTo(150, 0);
  p.w.PolyLineTo(150, 50);
  p.w.PolyLineTo(50, 50);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
  EXPECT_EQ(BlackOutside(p), 0);
  EXPECT_TRUE(p.Black(199, 100));
  EXPECT_FALSE(p.Black(200, 100));  // the run ends at the edge
  EXPECT_TRUE(p.BlackAt(60, 50));
  EXPECT_TRUE(p.BlackAt(99, 50));

  // A buffer wholly outside draws nothing and reports nothing.
  PlotWindow q;
  q.w.PolyMoveTo(150, 0);
  q.w.PolyLineTo(150, 50);
  EXPECT_EQ(q.w.FlushPolyBuffer(), 0);
  EXPECT_EQ(q.BlackCount(), 0);
}

TEST(Plotter, FarLinesKeepTheirPlace) {
  PlotWindow p;
  // y = x / 2 from a billion units away on either side.
  Line(p.w, -1e9, -0.5e9, 1e9, 0.5e9);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
  for (double x : {-90.0, -40.0, 0.0, 30.0, 90.0}) EXPECT_TRUE(p.BlackNear(x, x / 2, 1)) << x;
  EXPECT_EQ(BlackOutside(p), 0);
  // A nearly vertical line twelve orders of magnitude long.
  PlotWindow q;
  Line(q.w, 3, -1e12, 5, 1e12);
  q.w.FlushPolyBuffer();
  EXPECT_TRUE(q.BlackNear(4, 0, 1));
  EXPECT_TRUE(q.BlackNear(4, 90, 1));
  EXPECT_EQ(q.canvas.Box(plotfix::kBlack).left, 104);
  EXPECT_EQ(q.canvas.Box(plotfix::kBlack).right, 104);
}

TEST(Plotter, PrintingDrawsSolidLinesUnclippedAndDashesClipped) {
  // Zoom 10: the view is [-10, 10] square; printing maps 1 mm to 10 units.
  PlotWindow p(10.0);
  p.w.StartMetaFile();
  Line(p.w, 0, 5, 25, 5);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
  EXPECT_TRUE(p.Black(50, 50));
  EXPECT_TRUE(p.Black(200, 50));  // world 20, beyond the view
  // Unclipped far points reach the device at the ends of its range.
  Line(p.w, -1e12, 8, 1e12, 8);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
  EXPECT_TRUE(p.Black(0, 80));
  EXPECT_TRUE(p.Black(299, 80));

  PlotWindow q(10.0);
  q.w.StartMetaFile();
  q.w.m_wysiwygMode = 1;
  q.w.m_lineStyle.LineType = 2;
  q.w.m_lineStyle.Pitch[0] = 100;
  Line(q.w, 0, 5, 25, 5);
  EXPECT_EQ(q.w.FlushPolyBuffer(), 1);
  EXPECT_TRUE(q.Black(50, 50));
  EXPECT_FALSE(q.Black(150, 50));
}

TEST(Plotter, DashesCarryOverVertices) {
  // Pitch 3, 1 on segments of 2 and 5: the dash the vertex cut is finished
  // on the second segment (1 more), then a gap of 1 and a dash of 3.
  PlotWindow p(10.0);
  p.w.m_wysiwygMode = 1;
  p.w.m_lineStyle.LineType = 2;
  p.w.m_lineStyle.Pitch[0] = 3;
  p.w.m_lineStyle.Pitch[1] = 1;
  p.w.PolyMoveTo(0, 0);
  p.w.PolyLineTo(2, 0);
  p.w.PolyLineTo(2, 5);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
  EXPECT_TRUE(p.Black(110, 100));
  EXPECT_TRUE(p.Black(120, 95));   // 0.5 up: the rest of the cut dash
  EXPECT_FALSE(p.Black(120, 85));  // the gap from 1 to 2
  EXPECT_TRUE(p.Black(120, 70));   // the dash from 2 to 5
  EXPECT_EQ(CAD_PolyBuffer.DashIndex, 2);
  EXPECT_NEAR(CAD_PolyBuffer.DashCarry, 0.0, 1e-9);
}

TEST(Plotter, DashCyclesOfTheLineTypes) {
  struct Case {
    int lineType;
    double pitch[6];
    double x;
    bool black;
  } cases[] = {
      // dash 4, gap 1, dot 1, gap 1 from x = -9
      {4, {4, 1, 1, 1}, -7, true},
      {4, {4, 1, 1, 1}, -4.5, false},
      {4, {4, 1, 1, 1}, -3.5, true},
      {4, {4, 1, 1, 1}, -2.5, false},
      {4, {4, 1, 1, 1}, 0, true},
      {4, {4, 1, 1, 1}, 3.5, true},
      // dash 4, gap 1, dot 1, gap 1, dot 1, gap 1: from -9 the second dot
      // spans -2 .. -1 and the next dash starts at 0
      {5, {4, 1, 1, 1, 1, 1}, -1.5, true},
      {5, {4, 1, 1, 1, 1, 1}, -0.5, false},
      {5, {4, 1, 1, 1, 1, 1}, 1, true},
      // dotted: the two-length cycle as the dashes
      {3, {1, 2}, -8.5, true},
      {3, {1, 2}, -7, false},
      {3, {1, 2}, -5.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lineType << " at " << c.x);
    PlotWindow p(10.0);
    p.w.m_wysiwygMode = 1;
    p.w.m_lineStyle.LineType = static_cast<char>(c.lineType);
    std::memcpy(p.w.m_lineStyle.Pitch, c.pitch, sizeof c.pitch);
    Line(p.w, -9, 0, 9, 0);
    p.w.FlushPolyBuffer();
    EXPECT_EQ(p.BlackAt(c.x, 0), c.black);
  }
}

TEST(Plotter, DashLengthsOfPrintSizeStylesFollowTheWorkLayer) {
  PlotWindow p;
  p.w.m_lineStyle.Pitch[2] = 1.5;
  EXPECT_DOUBLE_EQ(p.w.DashLength(3), 1.5);
  p.w.m_lineStyle.SizeType = 2;
  p.w.m_workLayer.Scale = 50.0;
  EXPECT_DOUBLE_EQ(p.w.DashLength(3), 75.0);
}

TEST(Plotter, TinyDashesOnALongLineEnd) {
  // A dash of a millionth of a unit on a line across the view: the walk is
  // bounded and the line still drawn.
  PlotWindow p;
  p.w.m_wysiwygMode = 1;
  p.w.m_lineStyle.LineType = 2;
  p.w.m_lineStyle.Pitch[0] = 1e-6;
  p.w.m_lineStyle.Pitch[1] = 1e-6;
  Line(p.w, -90, 0, 90, 0);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
  EXPECT_TRUE(p.BlackAt(80, 0));
  // Lengths of 0 take the rest of the segment.
  PlotWindow q;
  q.w.m_wysiwygMode = 1;
  q.w.m_lineStyle.LineType = 2;
  Line(q.w, -90, 0, 90, 0);
  q.w.FlushPolyBuffer();
  EXPECT_TRUE(q.BlackAt(80, 0));
}

TEST(Plotter, UndrawnStylesStillReportOutput) {
  struct Case {
    const char* name;
    int lineType, flags, wysiwyg, rubber, printing;
    bool drawn;
  } cases[] = {
      {"transparent_wysiwyg", 6, 0, 1, 0, 0, false},     {"transparent_rubber_band", 6, 0, 1, 1, 0, true},
      {"transparent_plain_screen", 6, 0, 0, 0, 0, true}, {"transparent_printing", 6, 0, 0, 0, 1, false},
      {"unprinted_flag_printing", 1, 1, 0, 0, 1, false}, {"unprinted_flag_on_screen", 1, 1, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotWindow p;
    p.w.m_lineStyle.LineType = static_cast<char>(c.lineType);
    p.w.m_lineStyle.Flags = static_cast<char>(c.flags);
    p.w.m_wysiwygMode = c.wysiwyg;
    p.w.m_rubberMode = c.rubber;
    if (c.printing) p.w.StartMetaFile();
    const double y = c.printing ? 5 : 0;  // on the canvas in either mode
    p.w.PolyMoveTo(1, y);
    EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 0);  // a skipped move reports nothing
    p.w.PolyLineTo(9, y);
    EXPECT_EQ(p.w.FlushPolyBuffer(), 1);
    EXPECT_EQ(p.BlackCount() > 0, c.drawn);
  }
}

TEST(Plotter, RecordModeWritesOutputRecords) {
  PlotWindow p;
  p.w.StartRecord();
  p.w.PolyMoveTo(1, 2);
  p.w.PolyLineTo(3, 4);
  p.w.PolySegMoveTo(5, 6);
  p.w.PolySegLineTo(7, 8);
  p.w.SplineLineTo(9, 10);
  p.w.DrawPointMark(11, 12);
  p.w.BeginHatchRecord();
  p.w.EndHatchRecord();
  p.w.AddOutputRecord(5, 4, 1, 2, 3, 4);
  p.w.AddOutputRecord(12, 7, 1, 2, 3, 4, 5, 6, 7);
  EXPECT_EQ(p.w.FlushPolyBuffer(), 0);
  EXPECT_EQ(p.BlackCount(), 0);
  struct Want {
    int kind;
    double a, b;
  } want[] = {{1, 1, 2},  {2, 3, 4}, {9, 5, 6}, {10, 7, 8}, {13, 9, 10}, {6, 11, 12}, {18, 0, 0},
              {19, 0, 0}, {5, 1, 2}, {0, 3, 4}, {12, 1, 2}, {0, 3, 4},   {0, 5, 6},   {0, 7, 0}};
  ASSERT_EQ(CAD_OutputRecords().Count(), static_cast<LONG>(sizeof want / sizeof want[0]));
  for (LONG i = 0; i < CAD_OutputRecords().Count(); ++i) {
    SCOPED_TRACE(i);
    CAD_OutputRecord r;
    ASSERT_EQ(CAD_GetOutputRecord(i, &r), 0);
    EXPECT_EQ(r.Kind, want[i].kind);
    EXPECT_EQ(r.V[0], want[i].a);
    EXPECT_EQ(r.V[1], want[i].b);
  }
  CAD_OutputRecord r;
  EXPECT_EQ(CAD_GetOutputRecord(-1, &r), -1);
  EXPECT_EQ(CAD_GetOutputRecord(CAD_OutputRecords().Count(), &r), -1);
}

TEST(Plotter, SplineRunsAreSmoothed) {
  PlotWindow p;
  p.w.PolyMoveTo(-50, 0);
  p.w.SplineLineTo(0, 50);
  p.w.SplineLineTo(50, 0);
  p.w.PlotPolyBuffer();
  // 141 device units of control polygon at 5 units a division: 28.
  EXPECT_EQ(CAD_PolyBuffer.Count, 29);
  for (int i = 1; i < CAD_PolyBuffer.Count; ++i) ASSERT_EQ(CAD_PolyBuffer.Kind[i], CAD_POLY_LINE);
  EXPECT_TRUE(p.BlackNear(0, 50, 1));
  EXPECT_FALSE(p.BlackNear(-25, 25, 2));  // the curve bulges beyond the chord
  CAD_PolyBuffer.Count = 0;

  // Zoomed in the divisions stop at 2,000.
  PlotWindow z(100.0);
  z.w.PolyMoveTo(-50, 0);
  z.w.SplineLineTo(0, 50);
  z.w.SplineLineTo(50, 0);
  z.w.PlotPolyBuffer();
  EXPECT_EQ(CAD_PolyBuffer.Count, 2001);
  CAD_PolyBuffer.Count = 0;

  // Two points, and more points than a spline takes: the control polygon.
  for (int n : {2, 102}) {
    SCOPED_TRACE(n);
    PlotWindow q;
    q.w.PolyMoveTo(-60, 0);
    for (int i = 1; i < n; ++i) q.w.SplineLineTo(-60 + 120.0 * i / (n - 1), (i % 2) * 20);
    q.w.PlotPolyBuffer();
    EXPECT_EQ(CAD_PolyBuffer.Count, n);
    EXPECT_EQ(CAD_PolyBuffer.Kind[n - 1], CAD_POLY_LINE);
    EXPECT_EQ(q.w.FlushPolyBuffer(), 1);
    EXPECT_TRUE(q.BlackAt(-60, 0));
  }
}

TEST(Plotter, LongSplineRunsContinueAsPolylines) {
  PlotWindow p;
  p.w.PolyMoveTo(-90, 0);
  for (int i = 1; i <= CAD_POLY_POINTS + 10; ++i) p.w.SplineLineTo(-90 + 180.0 * i / 4010, 0);
  EXPECT_LE(CAD_PolyBuffer.Count, CAD_POLY_POINTS);
  p.w.FlushPolyBuffer();
  EXPECT_TRUE(p.BlackAt(-80, 0));
  EXPECT_TRUE(p.BlackAt(89, 0));
}

TEST(Plotter, PlainPointMarks) {
  PlotWindow p;
  p.w.m_pointMarkMode = 0;
  p.w.DrawPointMark(0, 0);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 1);
  const int diag[][2] = {{97, 97},   {98, 98},   {99, 99},   {100, 100}, {97, 103}, {98, 102}, {99, 101},
                         {103, 103}, {102, 102}, {101, 101}, {103, 97},  {102, 98}, {101, 99}};
  for (const auto& d : diag) EXPECT_TRUE(p.Black(d[0], d[1])) << d[0] << "," << d[1];
  EXPECT_EQ(p.BlackCount(), 13);

  // Outside the view, and while printing, a plain mark is not drawn.
  PlotWindow q;
  q.w.DrawPointMark(150, 0);
  q.w.StartMetaFile();
  q.w.DrawPointMark(10, 10);
  EXPECT_EQ(q.BlackCount(), 0);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 0);
}

TEST(Plotter, SizedPointMarksAreWorldCrosses) {
  PlotWindow p;
  p.w.m_pointMarkMode = 1;
  p.w.m_pointMarkShape = 1;
  p.w.m_pointMarkSize = 20.0;  // half-size 10 at work-layer scale 1
  p.w.DrawPointMark(0, 0);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 1);
  EXPECT_EQ(CAD_PolyBuffer.Count, 0);
  EXPECT_TRUE(p.BlackAt(-10, -10));
  EXPECT_TRUE(p.BlackAt(5, 5));
  EXPECT_TRUE(p.BlackAt(5, -5));
  EXPECT_TRUE(p.BlackAt(-5, 5));
  EXPECT_FALSE(p.BlackNear(-12, -12, 0));
}

TEST(Plotter, CrossXAndRectangleMarks) {
  PlotWindow p;
  p.w.DrawCrossMark(0, 0);
  EXPECT_EQ(p.BlackCount(), 19);
  EXPECT_TRUE(p.Black(95, 100));
  EXPECT_TRUE(p.Black(104, 100));
  EXPECT_TRUE(p.Black(100, 95));
  EXPECT_TRUE(p.Black(100, 104));
  p.w.DrawCrossMark(150, 0);  // outside the view
  EXPECT_EQ(p.BlackCount(), 19);

  PlotWindow x;
  x.w.m_wysiwygMode = 1;
  x.w.m_lineStyle.LineType = 6;  // no suppression for this mark
  x.w.DrawXMark(0, 0);
  EXPECT_EQ(x.BlackCount(), 13);
  EXPECT_EQ(CAD_PolyBuffer.OutputFlag, 0);
  x.w.DrawXMark(40000, 0);  // beyond the device's range
  EXPECT_EQ(x.BlackCount(), 13);

  PlotWindow r;
  r.w.DrawDeviceRect(-10, -10, 10, 10);
  EXPECT_TRUE(r.Black(90, 90));
  EXPECT_TRUE(r.Black(110, 95));
  const int drawn = r.BlackCount();
  r.w.DrawDeviceRect(-10, -10, 40000, 10);
  EXPECT_EQ(r.BlackCount(), drawn);
  r.w.m_wysiwygMode = 1;
  r.w.m_lineStyle.LineType = 6;
  r.w.DrawDeviceRect(-50, -50, 50, 50);
  EXPECT_EQ(r.BlackCount(), drawn);
}

TEST(Plotter, WorldRectanglesAndCornerSides) {
  PlotWindow p;
  p.w.DrawWorldRect(-10, -10, 10, 10);
  EXPECT_TRUE(p.BlackAt(-10, 0));
  EXPECT_TRUE(p.BlackAt(10, 0));
  EXPECT_TRUE(p.BlackAt(0, -10));
  EXPECT_TRUE(p.BlackAt(0, 10));

  struct Case {
    int skipBottom, skipRight;
    bool top, right;
  } cases[] = {{0, 0, true, true}, {1, 0, false, true}, {0, 1, true, false}, {1, 1, false, false}};
  for (const Case& c : cases) {
    PlotWindow q;
    q.w.DrawCornerSides(-10, -10, 10, 10, c.skipBottom, c.skipRight);
    EXPECT_EQ(q.BlackAt(0, 10), c.top);
    EXPECT_EQ(q.BlackAt(10, 0), c.right);
    EXPECT_FALSE(q.BlackAt(-10, 0));
  }
}

}  // namespace
