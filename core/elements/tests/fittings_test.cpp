// Doors and windows in plan walls: placed through the menu and the cursor,
// their symbols and attribute texts, the parameter box's limits, and the
// redraw of a stored fitting through the exported entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/windows.h"
#include "core/commands/selection.h"
#include "core/elements/fittings.h"
#include "core/elements/tests/elementfixture.h"

namespace elmtest {
namespace {

class Fittings : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    FitPlaneCom.ForgetCurrent();
  }
  // A wall of the thickness along the x axis from 0 to the length.
  void Wall(double thickness, double length = 4000) {
    ELM_Setting("壁", "param", 0) = thickness;
    Menu(505);
    TwoPoints(0, 0, length, 0, length, 0);
  }
  int Style(LONG prim) { return Current().PrimAt(prim)->LStyle; }
  // The prims of the object that hold one element of the kind.
  std::vector<LONG> WithKind(const ElementObject& o, char kind) {
    std::vector<LONG> out;
    for (LONG p : o.prims)
      for (const Element& e : Elements(p))
        if (e.kind == kind) {
          out.push_back(p);
          break;
        }
    return out;
  }
};

TEST_F(Fittings, AHingedDoorGoesIntoTheWallUnderTheCursor) {
  Wall(150);
  Menu(511);
  Type(2000, 40, {{0, 800}, {1, 800}, {2, 30}, {3, 10}, {4, 0}}, false);
  // Over the upper face, then inside the wall: the wall found on its
  // outline stays; left of its centre line, the first hand.
  Step(2000, 75);
  MoveClick(2000, 40);
  std::vector<ElementObject> doors = OfType("TKMD:片側開き（平面）");
  ASSERT_EQ(doors.size(), 1u);
  const ElementObject& d = doors[0];
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"オブジェクト名", "PKATA:"}, {"開口巾１", "800"}, {"開口巾２", "800"}, {"枠厚", "30"}, {"枠出", "10"},
      {"開口部表示タイプ", "単線表示"}, {"シャッター", "無し"}, {"配置原点", "中央"}};
  for (const auto& t : texts) EXPECT_EQ(d.Attr(t.first).substr(0, t.second.size()), t.second) << t.first;
  // Cut-out, two jambs, per leaf an arc and a line, the face line.
  ASSERT_EQ(d.prims.size(), 8u);
  EXPECT_EQ(Style(d.prims[0]), 14);
  Box cut = Extent(d.prims[0]);
  EXPECT_NEAR(cut.x1, 1170, 1e-6);
  EXPECT_NEAR(cut.x2, 2830, 1e-6);
  EXPECT_NEAR(cut.y1, -75, 1e-6);
  EXPECT_NEAR(cut.y2, 75, 1e-6);
  Box jamb = Extent(d.prims[1]);
  EXPECT_NEAR(jamb.x1, 1170, 1e-6);
  EXPECT_NEAR(jamb.x2, 1200, 1e-6);
  EXPECT_NEAR(jamb.y1, -85, 1e-6);
  EXPECT_NEAR(jamb.y2, 85, 1e-6);
  std::vector<LONG> arcs = WithKind(d, 5);
  ASSERT_EQ(arcs.size(), 2u);
  const double hinges[2] = {1200, 2800};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Style(arcs[i]), 2);
    const Element a = Elements(arcs[i])[0];
    EXPECT_NEAR(a.v[0], hinges[i], 1e-6);
    EXPECT_NEAR(a.v[1], 75, 1e-6);
    EXPECT_NEAR(a.v[2], 800, 1e-6);
    EXPECT_NEAR(std::fabs(a.v[5]), 1.570796327, 1e-6);
  }
  const std::vector<Segment> face = Lines(d.prims.back());
  ASSERT_EQ(face.size(), 1u);
  EXPECT_EQ(Style(d.prims.back()), 2);
  EXPECT_NEAR(face[0].y1, 75, 1e-6);
  EXPECT_NEAR(std::fabs(face[0].x2 - face[0].x1), 1600, 1e-6);
}

TEST_F(Fittings, SlidingUnitsRepeatAndTheBoxKeepsItsLimits) {
  ELM_FitInput in;
  in.kind = 513;
  in.host.kind = 1, in.host.thickness = 150;
  in.host.p1[0] = 0, in.host.p2[0] = 6000;
  in.mode = 2;  // left: the fitting starts at the base point
  in.base[0] = 1000;
  in.rec.Width1 = 800, in.rec.Frame = 30, in.rec.Protrusion = 10, in.rec.Subtype = 1, in.rec.Repeat = 3;
  EXPECT_DOUBLE_EQ(ELM_FitTotalWidth(513, in.rec), 2460);
  in.rec.Repeat = 2;
  std::vector<ELM_FitPiece> s = ELM_FitPlaneSymbol(in);
  std::vector<std::pair<double, double>> jambs;
  for (const ELM_FitPiece& p : s)
    if (p.jamb && p.kind == ELM_FitPiece::Quad)
      jambs.push_back({std::min(p.p[0], p.p[2]) - 1000, std::max(p.p[0], p.p[2]) - 1000});
  ASSERT_EQ(jambs.size(), 3u);  // the left one, then one after each unit
  EXPECT_NEAR(jambs[1].first, 800, 1e-6);
  EXPECT_NEAR(jambs[1].second, 830, 1e-6);
  EXPECT_NEAR(jambs[2].first, 1630, 1e-6);
  EXPECT_NEAR(jambs[2].second, 1660, 1e-6);

  Menu(513);
  struct Case {
    double typed, kept;
  } repeats[] = {{0, 1}, {5000, 1000}, {2.7, 2}};
  for (const Case& c : repeats) {
    Type(0, 0, {{5, c.typed}}, false);
    EXPECT_EQ(FitPlaneCom.m_repeat, c.kept) << c.typed;
  }
  // A repeat from a damaged settings file is brought into range too.
  ELM_Setting("引違い(平面)", "type_1", 4) = 1e6;
  EXPECT_EQ(FitPlaneCom.ShortCut(5001), 1);
  EXPECT_EQ(FitPlaneCom.m_repeat, 1000);
  CAD_FitPlanePresetRec p;
  ASSERT_EQ(FitPlaneCom.GetPreset(1, &p), 1);
  EXPECT_EQ(p.Repeat, 1000);
  EXPECT_EQ(FitPlaneCom.GetPreset(5, &p), 0);
  // Width 0 keeps the width for every kind but the doors with two leaves.
  Type(0, 0, {{0, 0}, {5, 1}}, false);
  EXPECT_EQ(FitPlaneCom.m_w1, 800);
}

TEST_F(Fittings, WithoutAWallTheFittingHangsOffTheCursorByItsPlacement) {
  Menu(509);
  Type(0, 0, {{0, 1000}, {4, 0}}, false);
  FitPlaneCom.ShortCut(1365);
  FitPlaneCom.ShortCut(1365);  // centre, left, right
  Move(5000, 5000);
  EXPECT_EQ(FitPlaneCom.m_hostId, -1);
  EXPECT_NEAR(FitPlaneCom.m_base[0], 4000, 1e-6);
  EXPECT_NEAR(FitPlaneCom.m_base[1], 5000, 1e-6);
  // The opening's shutter line: 40 outside the face, 100 beyond both ends.
  ELM_FitInput in;
  in.kind = 509, in.host.kind = 1, in.host.thickness = 150, in.host.p2[0] = 6000;
  in.mode = 2, in.base[0] = 1000, in.rec.Width1 = 800, in.rec.Shutter = 1;
  const std::vector<ELM_FitPiece> s = ELM_FitPlaneSymbol(in);
  ASSERT_FALSE(s.empty());
  const ELM_FitPiece& line = s.back();
  ASSERT_TRUE(line.shutter);
  EXPECT_EQ(line.style, 10);
  EXPECT_NEAR(line.p[0], 900, 1e-6);
  EXPECT_NEAR(line.p[2], 1900, 1e-6);
  EXPECT_NEAR(line.p[1], 75 + 40, 1e-6);
  // A shutter flag other than 0 or 1 draws nothing.
  in.rec.Shutter = 2;
  EXPECT_TRUE(ELM_FitPlaneSymbol(in).empty());
}

// A click that misses every wall places nothing: the command waits for a wall.
TEST_F(Fittings, AClickOffEveryWallPlacesNothing) {
  Wall(150);
  Menu(511);
  const LONG prims = Current().CountPrim();
  MoveClick(2000, 3000);
  EXPECT_TRUE(OfType("TKMD:片側開き（平面）").empty());
  EXPECT_EQ(Current().CountPrim(), prims);
  EXPECT_EQ(FitPlaneCom.m_hostId, -1);
  // The wall clicked next takes the door (found on its face, kept inside it).
  Step(2000, 75);
  MoveClick(2000, 40);
  EXPECT_EQ(OfType("TKMD:片側開き（平面）").size(), 1u);
}

TEST_F(Fittings, ARedrawReplacesTheStoredFittingOnlyWhenAsked) {
  Wall(150);
  Menu(511);
  Type(2000, 40, {{0, 800}, {1, 0}, {2, 30}, {3, 10}, {4, 0}}, false);
  Step(2000, -75);
  MoveClick(2000, -40);  // the lower face
  std::vector<ElementObject> doors = OfType("TKMD:片側開き（平面）");
  ASSERT_EQ(doors.size(), 1u);
  const LONG old = doors[0].object;
  double values[6] = {1000, 0, 30, 10, 250, 7}, previous[6] = {800, 0, 30, 10, 0, 1}, base[2] = {2000, 0};
  const int quadrant = ELM_FitPlaneQuadrant(old, nullptr, previous, 0);
  CLI_SetHiddenMode(1);
  const LONG records = Current().CountObject();
  CLI_DrawFitPlaneObject(old, const_cast<char*>("片側開き（平面）"), values, previous, base, 1, 0, 0, 0);
  EXPECT_EQ(Current().CountObject(), records) << "a preview writes no record";
  EXPECT_EQ(CLI_GetHiddenMode(), 1);
  EXPECT_EQ(values[4], 0) << "the offset is not redrawn";
  EXPECT_EQ(values[5], 1.0) << "nor a repeat but a sliding door's";
  // A name outside the table changes nothing.
  CLI_DrawFitPlaneObject(old, const_cast<char*>("窓"), values, previous, base, 1, 1, 0, 0);
  EXPECT_EQ(Current().CountObject(), records);
  CLI_DrawFitPlaneObject(old, const_cast<char*>("片側開き（平面）"), values, previous, base, 1, 1, 0, 0);
  doors = OfType("TKMD:片側開き（平面）");
  ASSERT_EQ(doors.size(), 1u);
  EXPECT_NE(doors[0].object, old);
  EXPECT_EQ(doors[0].Attr("開口巾１"), "1000");
  EXPECT_EQ(doors[0].Attr("配置原点"), "中央");
  EXPECT_EQ(ELM_FitPlaneQuadrant(doors[0].object, nullptr, previous, 0), quadrant);
  Box cut = Extent(doors[0].prims[0]);
  EXPECT_NEAR((cut.x1 + cut.x2) / 2, 2000, 1e-6) << "the same base point";
  EXPECT_EQ(CLI_GetHiddenMode(), 1) << "hidden mode as it was";
  CLI_SetHiddenMode(0);
}

TEST_F(Fittings, QuadrantsOfStoredObjectsWithFewRecordsAreZero) {
  // A FIX window type with a lone line: no records to tell its side from.
  const LONG o = AddPolyline({{0, 0}, {100, 0}});
  (void)o;
  short t = CLI_GetObjectTypeId(const_cast<char*>("TKMD:引違い（平面）"));
  ASSERT_NE(t, 0);
  CAD_FileData& f = Current();
  const LONG obj = f.InsertObject(t);
  f.SetCurObject(obj);
  LONG p = f.InsertPrim();
  f.SetCurPrim(p);
  f.DrawLine(0, 0, 100, 0);
  f.RefreshPrimExtent(p);
  double previous[6] = {};
  EXPECT_EQ(ELM_FitPlaneQuadrant(obj, nullptr, previous, 0), 0);
}

}  // namespace
}  // namespace elmtest

namespace elmtest {
namespace {

class ArcHostFittings : public Fittings {};

TEST_F(ArcHostFittings, ADoorInAnArcWallCutsItAlongTheArcs) {
  ArcWall(5000, 200);
  Menu(511);
  Type(0, 0, {{0, 800}, {1, 0}, {2, 30}, {3, 10}, {4, 0}}, false);
  const double a = 0.7;
  Step(5100 * std::cos(a), 5100 * std::sin(a));  // onto the outer face, then inside the wall
  MoveClick(5060 * std::cos(a), 5060 * std::sin(a));
  std::vector<ElementObject> doors = OfType("TKMD:片側開き（平面）");
  ASSERT_EQ(doors.size(), 1u);
  // The cut-out is a ring about the wall's centre out to the jambs' outer
  // corners: the faces and the protrusion beyond each.
  std::vector<double> radii;
  for (const Element& e : Elements(doors[0].prims[0]))
    if (e.kind == 5) {
      EXPECT_NEAR(e.v[0], 0, 1e-6);
      EXPECT_NEAR(e.v[1], 0, 1e-6);
      radii.push_back(e.v[2]);
    }
  ASSERT_EQ(radii.size(), 2u);
  std::sort(radii.begin(), radii.end());
  EXPECT_NEAR(radii[0], 4890, 1e-6);
  EXPECT_NEAR(radii[1], 5110, 1e-6);
  EXPECT_EQ(doors[0].Attr("開口巾１"), "800");
}

}  // namespace
}  // namespace elmtest
