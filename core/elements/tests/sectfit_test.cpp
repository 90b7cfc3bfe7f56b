// Fittings in section and FIX windows in arc walls: placed by clicks, their
// symbols, limits and attribute texts.
#include <gtest/gtest.h>

#include <cmath>

#include "core/api/objects.h"
#include "core/elements/arcfix.h"
#include "core/elements/sectfit.h"
#include "core/elements/tests/elementfixture.h"

namespace elmtest {
namespace {

class SectFit : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    FitSectCom.ForgetCurrent();
    SetMode(0);
  }
};

TEST_F(SectFit, TheBasePositionPlacesTheBox) {
  Menu(509);
  EXPECT_EQ(CommandState.Command, &FitSectCom);
  Type(0, 0, {{0, 800}, {1, 1800}, {2, 0}}, false);
  for (int i = 0; i < 4; ++i) FitSectCom.ShortCut(1365);  // 1 to 5: "左下"
  EXPECT_EQ(FitSectCom.m_base, 5);
  MoveClick(0, 0);
  std::vector<ElementObject> o = OfType("TKMD:開口（断面）");
  ASSERT_EQ(o.size(), 1u);
  Box b = Extent(o[0].prims[0]);
  EXPECT_NEAR((b.x1 + b.x2) / 2, 400, 1e-6);
  EXPECT_NEAR((b.y1 + b.y2) / 2, 900, 1e-6);
  EXPECT_EQ(o[0].Attr("配置原点"), "左下");
  EXPECT_EQ(o[0].Attr("開口高"), "1800");
  for (int i = 0; i < 5; ++i) FitSectCom.ShortCut(1365);
  EXPECT_EQ(FitSectCom.m_base, 1) << "after 9 back to 1";
}

TEST_F(SectFit, GrillesAndLouvresByTheirDivisions) {
  CAD_FitSectPresetRec r;
  r.Type = 0, r.Width = 800, r.Height = 800, r.Count = 8;
  std::vector<ELM_SectPiece> s = ELM_FitSectSymbol(518, 0, 0, r, 1, 0);
  int bars = 0, lines = 0;
  for (const ELM_SectPiece& p : s) {
    if (p.kind == ELM_SectPiece::Outline) {
      ++bars;
      EXPECT_NEAR(std::fabs(p.p[4] - p.p[0]), 20, 1e-9);
    }
    lines += p.kind == ELM_SectPiece::Line;
  }
  EXPECT_EQ(bars, 9);
  EXPECT_EQ(lines, 32);
  // The lattice: four lines a division but the last, inside both outlines.
  r.Type = 2;
  s = ELM_FitSectSymbol(518, 0, 0, r, 1, 0);
  EXPECT_EQ(s.size(), 2u + 4u * 7u);
  // A louvre of one division has no blade; type 3 draws nothing.
  r.Type = 0, r.Count = 1;
  EXPECT_EQ(ELM_FitSectSymbol(519, 0, 0, r, 1, 0).size(), 2u);
  r.Type = 3;
  EXPECT_TRUE(ELM_FitSectSymbol(519, 0, 0, r, 1, 0).empty());
  EXPECT_TRUE(ELM_FitSectSymbol(518, 0, 0, r, 1, 0).empty());

  Menu(518);
  struct Case {
    double typed;
    int kept;
  } counts[] = {{1500, 1000}, {12.7, 12}, {0, 1}, {-3, 1}};
  for (const Case& c : counts) {
    Type(0, 0, {{2, c.typed}}, false);
    EXPECT_EQ(FitSectCom.m_count, c.kept) << c.typed;
  }
  Type(0, 0, {{0, 800}, {1, 800}, {2, 8}, {3, 0}}, false);
  MoveClick(0, 0);
  std::vector<ElementObject> g = OfType("TKMD:面格子（断面）");
  ASSERT_EQ(g.size(), 1u);
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"オブジェクト名", "PLATC:"}, {"タイプ", "タイプ１"}, {"開口巾", "800"}, {"開口高", "800"}, {"分割数", "8"},
      {"配置原点", "中央"}};
  for (const auto& t : texts) EXPECT_EQ(g[0].Attr(t.first).substr(0, t.second.size()), t.second) << t.first;
  // A count from a damaged settings file is brought into range.
  ELM_Setting("面格子(立面)", "type_1", 3) = 1e6;
  FitSectCom.ShortCut(5001);
  EXPECT_EQ(FitSectCom.m_count, 1000);
}

TEST_F(SectFit, KindsWithoutASectionSymbolInsertNothing) {
  for (int id : {512, 514, 517}) {
    SCOPED_TRACE(id);
    Menu(id);
    char* labels[6] = {};
    EXPECT_EQ(FitSectCom.ParamList(labels), 0);
    MoveClick(0, 0);
  }
  EXPECT_EQ(Objects().size(), 0u);
}

TEST_F(SectFit, AnOffsetTakesTwoClicks) {
  Menu(513);
  Type(0, 0, {{0, 1200}, {1, 1200}, {2, 500}}, false);
  MoveClick(1000, 0);
  EXPECT_EQ(FitSectCom.m_step, 1);
  EXPECT_TRUE(Shown(2146));
  MoveClick(1000, 0);  // at the reference x: to the left
  std::vector<ElementObject> o = OfType("TKMD:引違い（断面）");
  ASSERT_EQ(o.size(), 1u);
  Box b = Extent(o[0].prims[0]);
  EXPECT_NEAR((b.x1 + b.x2) / 2, 500, 1e-6);
}

// An arc wall drawn straight into the project: the two face arcs and the
// two end lines of a quarter ring about the origin.
class ArcFix : public ElementTest {};

TEST_F(ArcFix, AWindowAlongTheArcWall) {
  ArcWall(5000, 200);
  Menu(559);
  EXPECT_EQ(CommandState.Command, &FitArcCom);
  // Nothing under the pointer: no wall.
  MoveClick(-3000, -3000);
  EXPECT_TRUE(Shown(2177));
  EXPECT_TRUE(OfType("TKMD:円弧ＦＩＸ窓（平面）").empty());
  Type(0, 0, {{0, 1000}, {2, 30}, {3, 0}, {4, 0}}, false);
  FitArcCom.ShortCut(1365);  // base 2: the window ends at the pointer
  const double a = 0.7;
  MoveClick(5100 * std::cos(a), 5100 * std::sin(a));
  std::vector<ElementObject> w = OfType("TKMD:円弧ＦＩＸ窓（平面）");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NEAR(FitArcCom.m_end, a, 1e-6);
  EXPECT_NEAR(FitArcCom.m_end - FitArcCom.m_start, 1000.0 / 5000.0, 1e-9);
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"オブジェクト名", "PRFIX:"}, {"タイプ", "タイプ１"}, {"開口巾", "1000"}, {"枠厚", "30"}, {"枠出", "0"},
      {"シャッター", "無し"}, {"配置原点", "左"}};
  for (const auto& t : texts) EXPECT_EQ(w[0].Attr(t.first).substr(0, t.second.size()), t.second) << t.first;
  // With no protrusion the band covers a quarter of the thickness beyond
  // each face.
  ELM_FitHost wall;
  wall.thickness = 200, wall.radius = 5000, wall.start = 0, wall.end = 1.570796327, wall.sweep = 1.570796327;
  CAD_FitPlanePresetRec r;
  r.Width1 = 1000, r.Frame = 30, r.Shutter = 1;
  double s = 0, e = 0;
  std::vector<ELM_FitPiece> p = ELM_ArcFixSymbol(wall, 0, 5000, r, 1, 0, &s, &e);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_NEAR(p[0].r1, 5000 + 100 + 50, 1e-9);
  EXPECT_NEAR(p[0].r2, 5000 - 100 - 50, 1e-9);
  EXPECT_NEAR(p[4].p[2], 5000 + 100 + 40, 1e-9) << "the shutter 40 outside";
  EXPECT_LE(e, 1.570796327 - 30.0 / 5000 + 1e-9) << "slid back inside the wall's ends";
  // The glass arc's start is kept within a turn when written.
  for (LONG prim : w[0].prims)
    for (const Element& el : Elements(prim))
      if (el.kind == 5) {
        EXPECT_GE(el.v[3], 0);
        EXPECT_LE(el.v[3], 6.283185307);
      }
}

}  // namespace
}  // namespace elmtest
