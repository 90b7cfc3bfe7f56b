// Walls, partitions, beams and floors drawn by clicks and drags, their
// presets and shortcut menu, and the wall search on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/elements/elemcom.h"
#include "core/elements/straight.h"
#include "core/elements/tests/elementfixture.h"
#include "core/elements/wallscan.h"
#include "platform/user/menu.h"
#include "platform/user/script.h"

namespace elmtest {
namespace {

class Straight : public ElementTest {
 protected:
  void ExpectCorners(LONG prim, const std::vector<std::pair<double, double>>& corners) {
    ExpectClosedStroke(Lines(prim), corners);
  }
};

TEST_F(Straight, AWallWithoutSettingsIsACentredBandWithItsSizes) {
  Menu(505);
  double v[6] = {};
  EXPECT_EQ(WallCom.GetParam(v), 4);
  EXPECT_EQ(v[0], 100);
  EXPECT_EQ(v[1], 60);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[3], 0);
  Type(0, 0, {{0, 120}, {1, 60}}, false);
  TwoPoints(0, 0, 1000, 0, 1000, 0);
  std::vector<ElementObject> walls = OfType("TKMD:壁（平面）");
  ASSERT_EQ(walls.size(), 1u);
  ASSERT_EQ(walls[0].prims.size(), 1u);
  ExpectCorners(walls[0].prims[0], {{0, -60}, {0, 60}, {1000, 60}, {1000, -60}});
  EXPECT_EQ(walls[0].Attr("オブジェクト名"), "WAL:1");  // numbered: the prefix and the object's number
  EXPECT_EQ(walls[0].Attr("壁厚"), "120");
  EXPECT_EQ(walls[0].Attr("寄寸"), "60");
  EXPECT_EQ(walls[0].Attr("壁符号"), "");  // free attributes stay unwritten
  EXPECT_EQ(WallCom.m_step, 0);            // ready for the next wall
}

TEST_F(Straight, TheSideRuleAndTheExtensions) {
  Menu(505);
  struct Case {
    double offset, e1, e2, sideY;
    double y1, y2, x1, x2;
  } cases[] = {
      {0, 0, 0, 500, 0, 120, 0, 1000},     // dragged left past the thickness: right face on the line
      {0, 0, 0, -500, -120, 0, 0, 1000},   // and right
      {0, 0, 0, 100, -60, 60, 0, 1000},    // within the thickness: centred
      {60, 100, -50, 0, -60, 60, -100, 950},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sideY);
    Type(0, 0, {{0, 120}, {1, c.offset}, {2, c.e1}, {3, c.e2}}, false);
    const size_t before = OfType("TKMD:壁（平面）").size();
    TwoPoints(0, 0, 1000, 0, 500, c.sideY);
    std::vector<ElementObject> walls = OfType("TKMD:壁（平面）");
    ASSERT_EQ(walls.size(), before + 1);
    Box b = Extent(walls.back().prims[0]);
    EXPECT_NEAR(b.y1, c.y1, 1e-6);
    EXPECT_NEAR(b.y2, c.y2, 1e-6);
    EXPECT_NEAR(b.x1, c.x1, 1e-6);
    EXPECT_NEAR(b.x2, c.x2, 1e-6);
  }
  // Return right after the first point: a centred wall; a thickness of 0
  // typed is not taken.
  Type(0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false);
  EXPECT_EQ(ELM_Setting("壁", "param", 0), 120);
  MoveClick(0, 2000);
  Type(1000, 2000, {});
  Box b = Extent(OfType("TKMD:壁（平面）").back().prims[0]);
  EXPECT_NEAR(b.y1, 1940, 1e-6);
  EXPECT_NEAR(b.y2, 2060, 1e-6);
}

TEST_F(Straight, SectionModeWritesTheSectionTypeAndTheFloor) {
  SetMode(0);
  Menu(505);
  TwoPoints(0, 0, 0, 3000, 0, 3000);
  EXPECT_EQ(OfType("TKMD:壁（断面）").size(), 1u);
  Menu(507);
  TwoPoints(0, 3000, 5000, 3000, 5000, 3000);
  std::vector<ElementObject> floors = OfType("TKMD:床（断面）");
  ASSERT_EQ(floors.size(), 1u);
  EXPECT_EQ(floors[0].Attr("オブジェクト名").substr(0, 4), "SLA:");
  EXPECT_EQ(floors[0].Attr("床厚"), "120");
  SetMode(1);
  Menu(504);
  TwoPoints(0, 0, 5000, 0, 5000, 0);
  std::vector<ElementObject> beams = OfType("TKMD:梁（平面）");
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_EQ(beams[0].Attr("梁巾"), "300");
}

TEST_F(Straight, APartitionIsHatchedNamesItsPatternAndRefusesItsFirstPoint) {
  CAD_FileData& f = Current();
  CAD_PatternStruct rec{};
  std::strcpy(rec.Name, "斜線");
  rec.Id = 3;
  rec.RepeatX = rec.RepeatY = 100;
  if (f.m_patterns.Modify(&rec) < 0) f.m_patterns.Set(&rec, -1);
  CAD_PatFormStruct line{};
  line.FormatId = 3;
  line.Kind = 1;
  line.Value[2] = 100;
  f.m_patterns.SetFormat(&line, f.m_patterns.CountFormat());
  ASSERT_EQ(f.m_patterns.SetCur(3), 0);
  Menu(544);
  MoveClick(0, 0);
  Step(2000, 0);
  Messages().clear();
  Drag(2000, 0, 0, 0);  // released on the first point
  EXPECT_TRUE(Shown(2071));
  EXPECT_EQ(PartitionCom.m_step, 2);
  EXPECT_TRUE(OfType("TKMD:間仕切壁（平面）").empty());
  Drag(2000, 0, 2000, 0);
  std::vector<ElementObject> walls = OfType("TKMD:間仕切壁（平面）");
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_EQ(walls[0].Attr("オブジェクト名").substr(0, 4), "PAT:");
  EXPECT_EQ(walls[0].Attr("壁厚"), "65");
  EXPECT_EQ(walls[0].Attr("ハッチングパターン"), std::string(rec.Name));
  EXPECT_GT(Count(walls[0].prims[0], 2), 4);  // the outline and its hatch lines

  // Without a pattern: no hatching and an empty name.
  ASSERT_EQ(f.m_patterns.SetCur(0), 0);
  TwoPoints(0, 1000, 2000, 1000, 2000, 1000);
  walls = OfType("TKMD:間仕切壁（平面）");
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_EQ(walls[1].Attr("ハッチングパターン"), "");
  EXPECT_EQ(Count(walls[1].prims[0], 2), 4);
}

TEST_F(Straight, PresetsTheirLabelsAndTheShortcutMenu) {
  CAD_ElemPresetRec r{};
  EXPECT_EQ(WallCom.GetPreset(0, &r), 0);
  EXPECT_EQ(WallCom.GetPreset(5, &r), 0);
  ASSERT_EQ(WallCom.GetPreset(4, &r), 1);
  EXPECT_EQ(r.Values[0], 180);
  EXPECT_EQ(WallCom.SetPreset(5, r), 0);
  // Every label of one command is as long as the others, whatever digits.
  EXPECT_EQ(WallCom.PresetLabel(1), "壁１(厚:100 寄:60)");
  EXPECT_EQ(WallCom.PresetLabel(1).size(), WallCom.PresetLabel(2).size());
  r.Values[0] = 1e300;
  ASSERT_EQ(WallCom.SetPreset(3, r), 1);
  const std::string huge = WallCom.PresetLabel(3);
  EXPECT_EQ(huge.size(), WallCom.PresetLabel(1).size());
  EXPECT_EQ(huge.back(), ')');
  EXPECT_GT(huge.size(), 300u);

  Menu(505);
  std::vector<std::string> offered;
  script::OnPopupMenu("", [&offered](HMENU m) {
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      char text[512] = {};
      GetMenuStringA(m, i, text, sizeof text, MF_BYPOSITION);
      offered.push_back(text);
    }
    return UINT(5002);
  });
  Type(0, 0, {{2, 30}}, false);  // an extension, which presets leave alone
  RightClick(0, 0);
  Drain();
  ASSERT_EQ(offered.size(), 8u);
  EXPECT_EQ(offered[0], "取り消し");
  EXPECT_EQ(offered[2], WallCom.PresetLabel(1));
  EXPECT_EQ(offered[7], "設定．．．");
  EXPECT_EQ(ELM_Setting("壁", "param", 0), 120);
  EXPECT_EQ(ELM_Setting("壁", "param", 2), 30);

  // The size dialog writes the presets back; the current preset loads.
  r.Values[0] = 150;  // a size the dialog's fields can show
  ASSERT_EQ(WallCom.SetPreset(3, r), 1);
  script::OnDialog("ATTR_WALL_PLANE", [](HWND d) {
    SetDlgItemTextA(d, 1022, "250");  // preset 2's thickness
    script::PressButton(d, 1);
  });
  EXPECT_EQ(WallCom.ShortCut(5005), 0);
  EXPECT_EQ(ELM_Setting("壁", "param", 0), 250);
  EXPECT_EQ(ELM_Setting("壁", "type_2", 0), 250);
}

TEST_F(Straight, TheWallSearchFindsTheWallUnderTheCursor) {
  Menu(505);
  Type(0, 0, {{0, 120}, {1, 60}}, false);
  TwoPoints(0, 0, 1000, 0, 1000, 0);
  TwoPoints(1000, 1000, 0, 1000, 0, 1000);  // drawn right to left
  std::vector<ElementObject> walls = OfType("TKMD:壁（平面）");
  ASSERT_EQ(walls.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const double y = 1000.0 * i;
    double t = 0, angle = 9, a[4], b[4], cs[2], ce[2], c1[2], c2[2], c3[2], c4[2];
    int arc = 1;
    const int found = ELM_ScanWallOutline(-5, -1, 500, y + 60, &t, &angle, a, b, cs, ce, c1, c2, c3, c4, &arc);
    ASSERT_EQ(found, walls[i].prims[0]);
    EXPECT_EQ(t, 120);
    EXPECT_NEAR(angle, 0, 1e-9);
    EXPECT_EQ(arc, 0);
    EXPECT_NEAR(cs[0], 0, 1e-6);
    EXPECT_NEAR(cs[1], y, 1e-6);
    EXPECT_NEAR(ce[0], 1000, 1e-6);
    EXPECT_NEAR(ce[1], y, 1e-6);
    // Inside the wall but off its outline: the wall kept; outside, none.
    EXPECT_EQ(ELM_ScanWallOutline(-5, found, 500, y + 20, &t, &angle, a, b, cs, ce, c1, c2, c3, c4, &arc), found);
    EXPECT_EQ(ELM_ScanWallOutline(-5, found, 500, i ? 1300 : -300, &t, &angle, a, b, cs, ce, c1, c2, c3, c4, &arc), -1);
    EXPECT_EQ(angle, 0);
  }
  // A line of no wall gives current back; a wall prim without its closed
  // outline gives 2207.
  AddLine(0, 3000, 1000, 3000);
  double t = 0, angle = 0, a[4], b[4], cs[2], ce[2], c1[2], c2[2], c3[2], c4[2];
  int arc = 0;
  EXPECT_EQ(ELM_ScanWallOutline(-5, -1, 500, 3000, &t, &angle, a, b, cs, ce, c1, c2, c3, c4, &arc), -5);
  ASSERT_GE(ELM_BeginElement("TKMD:壁（平面）", 1, 1), 0);
  CLI_DrawLine(0, 5000, 1000, 5000);
  Current().RefreshPrimExtent(LivePrims().back());
  Messages().clear();
  EXPECT_EQ(ELM_ScanWallOutline(-5, -1, 500, 5000, &t, &angle, a, b, cs, ce, c1, c2, c3, c4, &arc), -1);
  EXPECT_TRUE(Shown(2207));
}

// An arc wall keeps the search while the point lies within half its
// thickness of the mid circle, on either side; beyond, it lets go.
TEST_F(Straight, TheArcWallSearchKeepsOnlyPointsWithinTheWall) {
  const char* type = "TKMD:円弧壁（平面）";
  ASSERT_GE(ELM_BeginElement(type, 1, 1), 0);
  const double q = 1.570796327;
  CLI_DrawArc(0, 0, 1060, 0, q, q);
  CLI_DrawLine(0, 1060, 0, 940);
  CLI_DrawArc(0, 0, 940, q, 0, -q);
  CLI_DrawLine(940, 0, 1060, 0);
  Current().RefreshPrimExtent(LivePrims().back());
  ELM_WriteAttributes(type, {"120", "0", "0"});
  const LONG wall = LivePrims().back();
  double t = 0, centre[2] = {}, radius = 0, start = 0, end = 0, sweep = 0;
  const double c45 = std::cos(q / 2), s45 = std::sin(q / 2);
  const int found = ELM_ScanArcWallOutline(-5, -1, 1060 * c45, 1060 * s45, &t, centre, &radius, &start, &end, &sweep);
  ASSERT_EQ(found, wall);
  EXPECT_EQ(t, 120);
  EXPECT_NEAR(radius, 1000, 1e-6);
  EXPECT_NEAR(centre[0], 0, 1e-9);
  EXPECT_EQ(ELM_ScanArcWallOutline(-5, found, 1000 * c45, 1000 * s45, &t, centre, &radius, &start, &end, &sweep),
            found);
  for (double r : {1500.0, 500.0}) {
    double keep = radius;
    EXPECT_EQ(ELM_ScanArcWallOutline(-5, found, r * c45, r * s45, &t, centre, &keep, &start, &end, &sweep), -1) << r;
    EXPECT_EQ(keep, 0);
  }
}

TEST(WallGeometry, SmallHelpers) {
  double p[2] = {0, 0};
  ELM_OffsetPointByCode(p, 10, 20, 5);
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[1], 20);
  ELM_OffsetPointByCode(p, 10, 20, 0);
  ELM_OffsetPointByCode(p, 10, 20, 10);
  EXPECT_EQ(p[0], 10);
  double a[2] = {0, 0}, b[2] = {10, 0}, q[2] = {3, 4}, out[2];
  ELM_MirrorPointAcrossLine(a, b, q, out);
  EXPECT_NEAR(out[0], 3, 1e-12);
  EXPECT_NEAR(out[1], -4, 1e-12);
  double on[2] = {3, 0};
  ELM_MirrorPointAcrossLine(a, b, on, out);
  EXPECT_EQ(out[1], 0);
  double p1[2], p2[2], p3[2], p4[2];
  ELM_RotatedRectCorners(0, 0, 100, 800, 50, 0, 2, p1, p2, p3, p4);
  EXPECT_NEAR(p1[0], -50, 1e-9);
  EXPECT_NEAR(p2[0], 850, 1e-9);
  EXPECT_NEAR(p3[1], 100, 1e-9);
  EXPECT_NEAR(p4[0], -50, 1e-9);
  EXPECT_NEAR(p4[1], 100, 1e-9);
}

}  // namespace
}  // namespace elmtest
