// Parts that fit into walls: the opening frame and base points written by
// the fitting-part definition (127), the analysis and stretch of such a
// part, and its placement into the straight wall under the cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/api/command.h"
#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/commands/fitpartdef.h"
#include "core/commands/partsplace.h"
#include "core/elements/tests/elementfixture.h"

namespace elmtest {
namespace {

class PartsFit : public ElementTest {
 protected:
  // An object of the type with one prim per drawing function.
  LONG Object(const char* typeName, const std::vector<std::function<void(CAD_FileData&)>>& prims) {
    CAD_FileData& f = Current();
    const short type = CLI_GetObjectTypeId(const_cast<char*>(typeName));
    EXPECT_GT(type, 0) << typeName;
    const LONG o = f.InsertObject(type);
    for (const auto& draw : prims) AddPrim(draw, o);
    return o;
  }
  // A straight wall of the thickness whose outline is the rectangle.
  LONG Wall(double x1, double y1, double x2, double y2, double t) {
    const LONG o = Object("TKMD:壁（平面）", {[&](CAD_FileData& f) {
                            f.DrawMove(x1, y1);
                            f.DrawLineTo(x2, y1);
                            f.DrawLineTo(x2, y2);
                            f.DrawLineTo(x1, y2);
                            f.DrawLineTo(x1, y1);
                          }});
    Current().SetCurObject(o);
    const short type = CLI_GetCurObjectType();
    std::string name = "TKMD:壁厚", value = std::to_string(static_cast<int>(t));
    CLI_SetSystemAttribute(CLI_GetSystemAttTypeId(type, &name[0]), &value[0], 1, 1, 0);
    return o;
  }
  // A door part: its leaf from the hinge (0, 100) up to (0, 950), the swing
  // arcs of the radii about the hinge, and the frame written by 127 from
  // (0, 0) to (900, 100).
  LONG Door(std::vector<double> radii = {850}) {
    std::vector<std::function<void(CAD_FileData&)>> prims = {[](CAD_FileData& f) { f.DrawLine(0, 100, 0, 950); }};
    for (double r : radii) prims.push_back([r](CAD_FileData& f) { f.DrawArc(0, 100, r, 0, 1.570796327, 1.570796327); });
    const LONG o = Object("TKMD:部品", prims);
    EXPECT_TRUE(Starts(127, &FitPartDefCom));
    Click(0, 500);
    EXPECT_EQ(FitPartDefCom.m_step, 1);
    Click(0, 0);
    Click(900, 100);
    EXPECT_EQ(FitPartDefCom.Term(), 1);
    return o;
  }
  // The placement command with the part at (x, y) picked.
  void Pick(double x, double y) {
    CommandState.Command = &PartsPlaceCom;
    CAD_CommandState = 1;
    PartsPlaceCom.Id(391);
    PartsPlaceCom.Init();
    ASSERT_EQ(PartsPlaceCom.LButtonUp(x, y), 1);
  }
  // The stretched doubles of the element records of the kind.
  std::vector<std::vector<double>> Stretched(char kind) {
    std::vector<std::vector<double>> out;
    for (const PARTS_PrimRec& p : PartsPlaceCom.m_primList)
      for (const PARTS_ElementRec& e : p.Elements)
        if (e.Kind == kind) out.push_back(std::vector<double>(e.S, e.S + 7));
    return out;
  }
  // The live line-style-14 prims outside the part's own object.
  std::vector<LONG> FramesPlacedBeside(LONG part) {
    std::vector<LONG> out;
    for (LONG p : LivePrims()) {
      const CAD_PrimRec* r = Current().PrimAt(p);
      if (r->LStyle == 14 && Current().SetCurPrim(p) == 0 && Current().GetCurPrimObject() != part) out.push_back(p);
    }
    return out;
  }
};

TEST_F(PartsFit, TheDefinitionWritesTheFrameAndTheCornersInOrder) {
  const LONG part = Door();
  std::vector<LONG> own;
  for (LONG p : LivePrims())
    if (Current().SetCurPrim(p) == 0 && Current().GetCurPrimObject() == part) own.push_back(p);
  ASSERT_EQ(own.size(), 7u);  // leaf, arc, frame, four corners
  const CAD_PrimRec* frame = Current().PrimAt(own[2]);
  EXPECT_EQ(frame->LStyle, 14);
  const std::vector<Element> lines = Elements(own[2], true);
  const double want[5][2] = {{0, 0}, {0, 100}, {900, 100}, {900, 0}, {0, 0}};
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].kind, 2);
    EXPECT_NEAR(lines[i].v[0], want[i][0], 1e-9) << i;
    EXPECT_NEAR(lines[i].v[1], want[i][1], 1e-9) << i;
    EXPECT_NEAR(lines[i].v[2], want[i + 1][0], 1e-9) << i;
    EXPECT_NEAR(lines[i].v[3], want[i + 1][1], 1e-9) << i;
  }
  for (int i = 0; i < 4; ++i) {
    const std::vector<Element> point = Elements(own[3 + i], true);
    ASSERT_EQ(point.size(), 1u);
    EXPECT_EQ(point[0].kind, 9);
    EXPECT_NEAR(point[0].v[0], want[i][0], 1e-9);
    EXPECT_NEAR(point[0].v[1], want[i][1], 1e-9);
  }
}

TEST_F(PartsFit, TheDefinitionRefusesAFlatFrameAndStepsBackToTheSecondCorner) {
  Object("TKMD:部品", {[](CAD_FileData& f) { f.DrawLine(0, 100, 0, 950); }});
  ASSERT_TRUE(Starts(127, &FitPartDefCom));
  Click(500, 500);  // nothing there
  EXPECT_EQ(FitPartDefCom.m_step, 0);
  Click(0, 500);
  Click(0, 0);
  Messages().clear();
  Click(0, 300);  // on the first corner's x
  EXPECT_TRUE(Shown(1897));
  EXPECT_EQ(FitPartDefCom.m_step, 2);
  Click(900, 100);
  Click(300, 50);
  Click(600, 50);
  Move(700, 50);  // the next event opens the finish button
  EXPECT_EQ(FitPartDefCom.m_points.size(), 6u);
  EXPECT_EQ(CLI_IsTerminateButtonOpen(), 1);
  FitPartDefCom.BackSpace(0, 0);
  EXPECT_EQ(FitPartDefCom.m_step, 3);
  FitPartDefCom.BackSpace(0, 0);
  EXPECT_EQ(FitPartDefCom.m_step, 2);
  EXPECT_EQ(CLI_IsTerminateButtonOpen(), 0);
  // Without base points the finish writes nothing.
  FitPartDefCom.Init();
  EXPECT_EQ(FitPartDefCom.Term(), 0);
}

TEST_F(PartsFit, TheStretchFollowsTheWidthAndTheThickness) {
  Door({850, 700});
  Pick(0, 500);
  ASSERT_EQ(PartsPlaceCom.m_mode, 1);
  EXPECT_NEAR(PartsPlaceCom.m_width0, 900, 1e-9);
  EXPECT_NEAR(PartsPlaceCom.m_thick0, 100, 1e-9);
  // Base point 1 is the lower left corner: the lower face stays.
  PartsPlaceCom.m_thick = 150;
  PartsPlaceCom.StretchFitPart(900);
  double ymin = 1e9, ymax = -1e9, xmax = -1e9;
  for (const auto& l : Stretched(2)) {
    ymin = std::fmin(ymin, std::fmin(l[1], l[3])), ymax = std::fmax(ymax, std::fmax(l[1], l[3]));
    xmax = std::fmax(xmax, std::fmax(l[0], l[2]));
  }
  EXPECT_NEAR(ymin, 0, 1e-9);
  EXPECT_NEAR(ymax, 1000, 1e-9) << "the leaf's top lies in the upper half and follows the upper face";
  EXPECT_NEAR(xmax, 900, 1e-9);
  double params[3] = {1200, 0, 150};
  PartsPlaceCom.SetParam(params);
  PartsPlaceCom.StretchFitPart(PartsPlaceCom.m_width);
  xmax = -1e9;
  for (const auto& l : Stretched(2)) xmax = std::fmax(xmax, std::fmax(l[0], l[2]));
  EXPECT_NEAR(xmax, 1200, 1e-9) << "the right side moves by 300";
  const auto arcs = Stretched(5);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[0][2], 1150, 1e-9) << "a door arc follows the width";
  EXPECT_NEAR(arcs[1][2], 700, 1e-9) << "an arc far from the width keeps its radius";
  EXPECT_NEAR(arcs[0][0], 0, 1e-9) << "the hinge left of the centre stays";
}

TEST_F(PartsFit, ADoorFitsIntoTheWallAtItsThicknessOnTheClickedSide) {
  const LONG part = Door();
  Wall(-500, -3075, 2500, -2925, 150);  // 3000 long, centre line y = -3000
  Pick(0, 500);
  ASSERT_EQ(PartsPlaceCom.m_mode, 1);
  Messages().clear();
  // Below the wall's lower face: the door opens downwards.
  PartsPlaceCom.LButtonUpMove(1000, -3075);
  EXPECT_EQ(PartsPlaceCom.m_wallId >= 0, true);
  EXPECT_TRUE(Shown(1002));
  EXPECT_EQ(PartsPlaceCom.m_orient, 3);
  PartsPlaceCom.LButtonDown(1000, -3075);
  PartsPlaceCom.LButtonUp(1000, -3075);
  const std::vector<LONG> frames = FramesPlacedBeside(part);
  ASSERT_EQ(frames.size(), 1u);
  double x1 = 1e9, x2 = -1e9, y1 = 1e9, y2 = -1e9;
  for (const Element& e : Elements(frames[0], true))
    for (int k = 0; k < 4; k += 2)
      x1 = std::fmin(x1, e.v[k]), x2 = std::fmax(x2, e.v[k]), y1 = std::fmin(y1, e.v[k + 1]),
      y2 = std::fmax(y2, e.v[k + 1]);
  EXPECT_NEAR(y1, -3075, 1e-6) << "the jambs reach the wall's two faces";
  EXPECT_NEAR(y2, -2925, 1e-6);
  EXPECT_NEAR(x2 - x1, 900, 1e-6);
  EXPECT_NEAR(x1, 1000, 1e-6);
  // The swing arc lies on the clicked side, below the wall.
  Current().SetCurPrim(frames[0]);
  const LONG placed = Current().GetCurPrimObject();
  bool arcBelow = false;
  for (LONG p : LivePrims())
    if (Current().SetCurPrim(p) == 0 && Current().GetCurPrimObject() == placed)
      for (const Element& e : Elements(p, true))
        if (e.kind == 5) arcBelow = e.v[1] < -3000 && std::fabs(e.v[2] - 850) < 1e-6;
  EXPECT_TRUE(arcBelow);
  ASSERT_EQ(CLI_SetCurObject(placed), 0);
  char type[64] = {};
  CLI_GetObjectTypeName(CLI_GetCurObjectType(), type);
  EXPECT_STREQ(type, "TKMD:部品");
}

TEST_F(PartsFit, AShortWallTakesNothingAndAnOpenOutlineIsNoFrame) {
  const LONG part = Door();
  Wall(-500, -3075, 300, -2925, 150);  // 800 long
  Pick(0, 500);
  Messages().clear();
  PartsPlaceCom.LButtonUpMove(0, -3075);
  EXPECT_TRUE(Shown(2123));
  PartsPlaceCom.LButtonDown(0, -3075);
  PartsPlaceCom.LButtonUp(0, -3075);
  EXPECT_TRUE(FramesPlacedBeside(part).empty());

  // Four lines in line style 14 that miss closing by 0.01: an ordinary part.
  const LONG open = Object("TKMD:部品", {[](CAD_FileData& f) { f.DrawLine(5000, 100, 5000, 950); },
                                         [](CAD_FileData& f) {
                                           f.DrawLine(5000, 0, 5000, 100);
                                           f.DrawLine(5000, 100, 5900, 100);
                                           f.DrawLine(5900, 100, 5900, 0);
                                           f.DrawLine(5900, 0, 5000.01, 0);
                                         }});
  const std::vector<LONG> all = LivePrims();
  ASSERT_EQ(Current().SetCurPrim(all.back()), 0);
  ASSERT_EQ(Current().GetCurPrimObject(), open);
  ASSERT_EQ(CLI_SetCurPrim(all.back()), 0);
  CLI_SetLStyle(14);
  ASSERT_EQ(Current().PrimAt(all.back())->LStyle, 14);
  Pick(5000, 500);
  EXPECT_EQ(PartsPlaceCom.m_mode, 0);
}

TEST_F(PartsFit, OfTwoFramesTheFirstCountsAndADeepFrameKeepsItsWidth) {
  // A frame 100 wide and 900 deep, written the same way.
  Object("TKMD:部品", {[](CAD_FileData& f) { f.DrawLine(3000, 0, 3000, 900); }});
  ASSERT_TRUE(Starts(127, &FitPartDefCom));
  Click(3000, 500);
  Click(3000, 0);
  Click(3100, 900);
  ASSERT_EQ(FitPartDefCom.Term(), 1);
  Pick(3000, 500);
  ASSERT_EQ(PartsPlaceCom.m_mode, 1);
  EXPECT_NEAR(PartsPlaceCom.m_width0, 100, 1e-9) << "the horizontal sides give the width";
  EXPECT_NEAR(PartsPlaceCom.m_thick0, 900, 1e-9);
  // The door part again, with a second closed frame after its first.
  const LONG part = Door();
  Current().SetCurObject(part);
  const LONG second = AddPrim(
      [](CAD_FileData& f) {
        f.DrawMove(0, 0);
        f.DrawLineTo(0, 300);
        f.DrawLineTo(400, 300);
        f.DrawLineTo(400, 0);
        f.DrawLineTo(0, 0);
      },
      part);
  ASSERT_EQ(CLI_SetCurPrim(second), 0);
  CLI_SetLStyle(14);
  ASSERT_EQ(Current().PrimAt(second)->LStyle, 14);
  Pick(0, 500);
  ASSERT_EQ(PartsPlaceCom.m_mode, 1);
  EXPECT_NEAR(PartsPlaceCom.m_width0, 900, 1e-9);
}

// With an offset the first click on the wall fixes the wall and the second
// chooses the side: the base corner lands the offset from the first click's
// foot, towards the cursor. Shift held keeps the wall the cursor leaves.
TEST_F(PartsFit, AnOffsetPlacementAndShiftKeepTheWall) {
  const LONG part = Door();
  Wall(-500, -3075, 2500, -2925, 150);
  Wall(-500, -5075, 2500, -4925, 150);
  Pick(0, 500);
  double params[3] = {900, 300, 150};
  PartsPlaceCom.SetParam(params);
  Messages().clear();
  PartsPlaceCom.Tab(1000, -3075);
  EXPECT_TRUE(Shown(1784));
  const int first = PartsPlaceCom.m_wallId;
  ASSERT_GE(first, 0);
  HoldKeys(false, true);
  PartsPlaceCom.LButtonUpMove(1000, -5075);
  EXPECT_EQ(PartsPlaceCom.m_wallId, first) << "Shift keeps the wall";
  ReleaseKeys();
  PartsPlaceCom.LButtonUpMove(1000, -3075);
  PartsPlaceCom.LButtonDown(1000, -3075);
  PartsPlaceCom.LButtonUp(1000, -3075);
  ASSERT_EQ(PartsPlaceCom.m_step, 2);
  EXPECT_TRUE(FramesPlacedBeside(part).empty()) << "the first click places nothing";
  PartsPlaceCom.LButtonUpMove(1500, -3075);
  PartsPlaceCom.LButtonDown(1500, -3075);
  PartsPlaceCom.LButtonUp(1500, -3075);
  EXPECT_EQ(PartsPlaceCom.m_step, 1);
  const std::vector<LONG> frames = FramesPlacedBeside(part);
  ASSERT_EQ(frames.size(), 1u);
  double x1 = 1e9;
  for (const Element& e : Elements(frames[0], true)) x1 = std::fmin(x1, std::fmin(e.v[0], e.v[2]));
  EXPECT_NEAR(x1, 1300, 1e-6);
}

// On an arc wall the straight frame gives way to one that follows the
// wall's faces, and the part has no one base point, angle or scale.
TEST_F(PartsFit, OnAnArcWallTheFrameFollowsTheFaces) {
  const LONG part = Door();
  ArcWall(3000, 150);
  Pick(0, 500);
  double params[3] = {900, 0, 150};  // no offset: the offset stays from one part to the next
  PartsPlaceCom.SetParam(params);
  const double c45 = std::cos(0.785398163);
  PartsPlaceCom.LButtonUpMove(3075 * c45, 3075 * c45);
  ASSERT_GE(PartsPlaceCom.m_wallId, 0);
  EXPECT_EQ(PartsPlaceCom.m_arcWall, 1);
  PartsPlaceCom.LButtonDown(3075 * c45, 3075 * c45);
  PartsPlaceCom.LButtonUp(3075 * c45, 3075 * c45);
  const std::vector<LONG> frames = FramesPlacedBeside(part);
  ASSERT_EQ(frames.size(), 1u);
  int arcs = 0;
  for (const Element& e : Elements(frames[0], true))
    if (e.kind == 5) {
      ++arcs;
      EXPECT_TRUE(std::fabs(e.v[2] - 3075) < 1e-6 || std::fabs(e.v[2] - 2925) < 1e-6) << e.v[2];
    }
  EXPECT_EQ(arcs, 2) << "the two faces";
  Current().SetCurPrim(frames[0]);
  const LONG placed = Current().GetCurPrimObject();
  int n = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  ASSERT_EQ(CLI_GetObjectSystemAttr(placed, &n, &attrs), 0);
  std::string anchor = "<none>";
  for (int i = 0; i < n; ++i)
    if (std::string(attrs[i].Name) == "基準点") anchor = attrs[i].Value;
  EXPECT_EQ(anchor, "");
}

}  // namespace
}  // namespace elmtest
