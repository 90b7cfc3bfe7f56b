// What the tests of the drawing commands share beyond the view: typed
// parameters with Return, the segments of a stored prim, and prims drawn
// straight into the project as fixtures.
#pragma once

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/api/primdata.h"
#include "core/commands/hatchcmds.h"
#include "core/commands/polygons.h"
#include "core/commands/tests/viewfixture.h"
#include "core/shell/viewctl.h"

namespace cmdtest {

struct Segment {
  double x1, y1, x2, y2;
};

class FigureTest : public ViewTest {
 protected:
  // The values the command objects keep from figure to figure start as
  // they do at load time.
  void SetUp() override {
    ViewTest::SetUp();
    RectDiagonalCom.m_angle = RectCentreCom.m_angle = HatchRectCom.m_angle = 0;
    RegularPolygonCom.m_radius = RegularPolygonCom.m_angle = 0;
    RegularPolygonCom.m_vertices = 3;
    HatchCircleCom.m_radius = 0;
  }
  // Return at the point with the typed values of the parameter fields
  // (index, value); the other fields keep what the command shows.
  void Typed(double x, double y, std::initializer_list<std::pair<int, double>> fields) {
    double v[10] = {};
    ASSERT_NE(CommandState.Command, nullptr);
    CommandState.Command->GetParam(v);
    for (auto& f : fields) v[f.first] = f.second;
    ViewControl.Return(x, y, v);
    Current();
  }
  // The only live prim; fails the test when there is not exactly one.
  LONG OnlyPrim() {
    std::vector<LONG> prims = LivePrims();
    EXPECT_EQ(prims.size(), 1u);
    return prims.empty() ? -1 : prims.back();
  }
  std::vector<Segment> Lines(LONG prim, char kind = PRIMDATA_LINE) {
    std::vector<Segment> out;
    for (const Element& e : Elements(prim))
      if (e.kind == kind) out.push_back({e.v[0], e.v[1], e.v[2], e.v[3]});
    return out;
  }
  int Count(LONG prim, char kind) {
    int n = 0;
    for (const Element& e : Elements(prim)) n += e.kind == kind;
    return n;
  }
  // The segments form one closed chain through the points in order.
  static void ExpectClosedStroke(const std::vector<Segment>& s, const std::vector<std::pair<double, double>>& pts,
                                 double tol = 1e-6) {
    ASSERT_EQ(s.size(), pts.size());
    for (size_t i = 0; i < s.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& a = pts[i];
      const auto& b = pts[(i + 1) % pts.size()];
      EXPECT_NEAR(s[i].x1, a.first, tol);
      EXPECT_NEAR(s[i].y1, a.second, tol);
      EXPECT_NEAR(s[i].x2, b.first, tol);
      EXPECT_NEAR(s[i].y2, b.second, tol);
    }
  }
  // A closed polyline prim through the points, drawn straight into the
  // project as its own undo step.
  LONG AddPolygon(const std::vector<std::pair<double, double>>& pts) {
    return AddPrim([&](CAD_FileData& f) {
      f.DrawMove(pts[0].first, pts[0].second);
      for (size_t i = 1; i < pts.size(); ++i) f.DrawLineTo(pts[i].first, pts[i].second);
      f.DrawLineTo(pts[0].first, pts[0].second);
    });
  }
  // A pointer move to the drawing point; the screen point changes at every
  // move, since the view passes on only moves that go somewhere.
  void Move(double x, double y) {
    moved_ = !moved_;
    ViewTest::Move(x, y, moved_ ? 60 : 40, 50);
  }
  // Every live prim's extent measured, as its first paint does, so that a
  // point finds a prim a command has just made.
  void Measure() {
    for (LONG p : LivePrims()) Current().RefreshPrimExtent(p);
  }
  // A click on a prim made by the figure before.
  void ClickMeasured(double x, double y) {
    Measure();
    Click(x, y);
  }
  // The live prims in table (painting) order.
  std::vector<LONG> Order() { return LivePrims(); }

 private:
  bool moved_ = false;
};

}  // namespace cmdtest
