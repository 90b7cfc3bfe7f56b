// Elements placed again keeping their attributes (241 copy, 242 move): the
// element commands take the source's sizes and texts, the move keeps the
// source's id; and the section beam with its own re-creation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/api/highlight.h"
#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/commands/keepattr.h"
#include "core/commands/selection.h"
#include "core/database/filedata.h"
#include "core/elements/columns.h"
#include "core/elements/fittings.h"
#include "core/elements/sectbeam.h"
#include "core/elements/sectfit.h"
#include "core/elements/tests/elementfixture.h"
#include "core/shell/buildmode.h"

// The platform names a function of its own so.
#undef GetObject

namespace elmtest {
namespace {

class Recreate : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    script::Reset();
    FitPlaneCom.ForgetCurrent();
  }
  LONG IdOf(LONG object) {
    CAD_ObjectRec r{};
    Current().GetObject(object, &r);
    return r.Id;
  }
  bool Highlighted(LONG object) {
    CAD_ObjectRec r{};
    Current().GetObject(object, &r);
    const CAD_PrimRec* p = Current().PrimAt(r.FirstPrim);
    return p && (p->Flags & PRIM_HIGHLIGHT);
  }
  // As a person does: the object selection first, then the object.
  void Select(LONG object) {
    Menu(1303);
    Current().ResetSelectObject();
    CLI_SelectObject(object);
  }
  bool Told(const char* text) {
    for (const script::Shown& h : script::History())
      if (h.text == text) return true;
    return false;
  }
  // A user text that must come over unchanged.
  void Note(LONG object, const char* type, const char* name, const char* value) {
    CLI_SetCurObject(object);
    std::string n = std::string("TKMD:") + name, v = value;
    const short t = CLI_GetObjectTypeId(const_cast<char*>(type));
    const short no = CLI_SetSystemAttType(t, &n[0]);
    CLI_SetSystemAttribute(no, &v[0], 1, 0, 0);
  }
};

TEST_F(Recreate, ADoorMovedTwiceInOneRunIsOneDoorWithTheSourcesIdAndTexts) {
  ELM_Setting("壁", "param", 0) = 150;
  Menu(505);
  TwoPoints(0, 0, 6000, 0, 6000, 0);
  Menu(511);
  Type(1000, 40, {{0, 800}, {1, 0}, {2, 30}, {3, 10}, {4, 0}}, false);
  Step(1000, 75);
  MoveClick(1000, 40);
  std::vector<ElementObject> doors = OfType("TKMD:片側開き（平面）");
  ASSERT_EQ(doors.size(), 1u);
  const LONG source = doors[0].object, id = IdOf(source);
  Note(source, "TKMD:片側開き（平面）", "部屋名", "玄関");
  const std::vector<std::pair<std::string, std::string>> texts = Objects().back().attrs;
  Select(source);
  Menu(242);
  EXPECT_EQ(CommandState.Command, &FitPlaneCom);
  EXPECT_TRUE(Highlighted(source));
  Step(3000, 75);
  MoveClick(3000, 40);
  Step(5000, 75);
  MoveClick(5000, 40);
  doors = OfType("TKMD:片側開き（平面）");
  ASSERT_EQ(doors.size(), 1u) << "each placement replaces the one before";
  EXPECT_EQ(IdOf(doors[0].object), id);
  EXPECT_EQ(doors[0].attrs, texts);
  EXPECT_TRUE(Highlighted(doors[0].object));
  Box cut = Extent(doors[0].prims[0]);
  EXPECT_NEAR((cut.x1 + cut.x2) / 2, 5000, 1e-6);
  // Another command ends the run: the next door is a door of its own.
  Menu(505);
  Menu(511);
  EXPECT_EQ(FitPlaneCom.Keep().mode, 0);
}

TEST_F(Recreate, ACopiedFixWindowKeepsItsSource) {
  ELM_Setting("壁", "param", 0) = 150;
  Menu(505);
  TwoPoints(0, 0, 6000, 0, 6000, 0);
  Menu(516);
  Type(1000, 40, {{0, 600}, {2, 30}, {3, 10}, {4, 0}}, false);
  Step(1000, 75);
  MoveClick(1000, 40);
  std::vector<ElementObject> w = OfType("TKMD:ＦＩＸ窓（平面）");
  ASSERT_EQ(w.size(), 1u);
  Select(w[0].object);
  Menu(241);
  Type(4000, 40, {{0, 1200}}, false);  // placed wider: the texts still come from the source
  Step(4000, 75);
  MoveClick(4000, 40);
  w = OfType("TKMD:ＦＩＸ窓（平面）");
  ASSERT_EQ(w.size(), 2u);
  // All texts but the numbered object name, which the copy has of its own.
  using Texts = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Texts(w[1].attrs.begin() + 1, w[1].attrs.end()), Texts(w[0].attrs.begin() + 1, w[0].attrs.end()));
  EXPECT_EQ(w[1].Attr("開口巾"), "600");
  EXPECT_NE(IdOf(w[1].object), IdOf(w[0].object));
}

TEST_F(Recreate, AColumnTurnedAndMovedKeepsIdTextsAndTurn) {
  Menu(501);
  Type(0, 0, {{4, 30}}, false);
  Step(0, 0);
  Drag(0, 0, 0, 0);
  std::vector<ElementObject> c = OfType("TKMD:角柱（平面）");
  ASSERT_EQ(c.size(), 1u);
  const LONG source = c[0].object, id = IdOf(source);
  Note(source, "TKMD:角柱（平面）", "柱符号", "C1");
  const auto texts = OfType("TKMD:角柱（平面）")[0].attrs;
  Select(source);
  Menu(242);
  EXPECT_EQ(CommandState.Command, &SColPlaneCom);
  Step(3000, 0);
  Drag(3000, 0, 3000, 0);
  c = OfType("TKMD:角柱（平面）");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(IdOf(c[0].object), id);
  EXPECT_EQ(c[0].attrs, texts);
  EXPECT_TRUE(Highlighted(c[0].object));
  const std::vector<Segment> s = Lines(c[0].prims[0]);
  ASSERT_FALSE(s.empty());
  EXPECT_NEAR(std::atan2(s[0].y2 - s[0].y1, s[0].x2 - s[0].x1), 30 / 360.0 * 6.283185307, 1e-6);
  // Copied twice: two new columns, the source stays.
  Select(c[0].object);
  Menu(241);
  Step(6000, 0);
  Drag(6000, 0, 6000, 0);
  Step(9000, 0);
  Drag(9000, 0, 9000, 0);
  EXPECT_EQ(OfType("TKMD:角柱（平面）").size(), 3u);
  Menu(505);
  EXPECT_EQ(SColPlaneCom.Keep().mode, 0) << "another command ends the run";
}

TEST_F(Recreate, TheSectionBeamPlacedAndReplaced) {
  SetMode(0);
  Menu(504);
  EXPECT_EQ(CommandState.Command, &GirderSectCom);
  // Released where it was pressed: centred on the point.
  Type(0, 0, {{0, 300}, {1, 500}, {2, 60}, {3, 0}, {4, 0}}, false);
  Step(0, 0);
  Drag(0, 0, 0, 0);
  std::vector<ElementObject> b = OfType("TKMD:梁（断面）");
  ASSERT_EQ(b.size(), 1u);
  ExpectClosedStroke(Lines(b[0].prims[0]), {{-150, -250}, {150, -250}, {150, 250}, {-150, 250}});
  EXPECT_EQ(b[0].Attr("オブジェクト名").substr(0, 4), "GIR:");
  EXPECT_EQ(b[0].Attr("梁厚"), "300");
  EXPECT_EQ(b[0].Attr("Ｘ方向寄寸"), "60");
  // Dragged right past one thickness: the left face lies at the offset.
  Step(0, 0);
  Drag(0, 0, 1000, 0);
  b = OfType("TKMD:梁（断面）");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NEAR(Extent(b[1].prims[0]).x1, -60, 1e-6);
  GirderSectCom.InputAngle(3.141592654);
  EXPECT_NEAR(ELM_Setting("梁(断面)", "param", 4), 180, 1e-6);
  // Mode 2: the new beam takes the old one's id, the old one goes.
  SetMode(1);
  const LONG id = IdOf(b[0].object);
  Select(b[0].object);
  Menu(242);
  EXPECT_EQ(CommandState.Command, &GirderSectCom) << "the section beam, started from plan";
  EXPECT_EQ(CLI_GetBildDrawMode(), 1) << "and plan mode is back";
  Step(5000, 0);
  Drag(5000, 0, 5000, 0);
  b = OfType("TKMD:梁（断面）");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(IdOf(b.back().object), id);
  // Thickness 0: the release is refused.
  Menu(532);
  Menu(504);
  ELM_Setting("梁(断面)", "param", 0) = 0;
  Step(0, 0);
  Drag(0, 0, 0, 0);
  EXPECT_TRUE(Shown(2044));
  EXPECT_EQ(OfType("TKMD:梁（断面）").size(), 2u);
}

TEST_F(Recreate, ASectionGrilleMovedKeepsItsIdSizesAndCount) {
  SetMode(0);
  FitSectCom.ForgetCurrent();
  Menu(518);
  Type(0, 0, {{0, 900}, {1, 700}, {2, 6}, {3, 0}}, false);
  MoveClick(0, 0);
  std::vector<ElementObject> g = OfType("TKMD:面格子（断面）");
  ASSERT_EQ(g.size(), 1u);
  const LONG id = IdOf(g[0].object);
  // Other sizes typed for the next grille do not reach the moved one.
  Type(0, 0, {{0, 500}, {1, 500}, {2, 3}, {3, 0}}, false);
  Select(g[0].object);
  Menu(242);
  EXPECT_EQ(CommandState.Command, &FitSectCom);
  MoveClick(3000, 0);
  g = OfType("TKMD:面格子（断面）");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(IdOf(g[0].object), id);
  EXPECT_EQ(g[0].Attr("開口巾"), "900");
  EXPECT_EQ(g[0].Attr("開口高"), "700");
  EXPECT_EQ(g[0].Attr("分割数"), "6");
  // Centred on the new point as the source was on its own.
  Box b;
  for (LONG p : g[0].prims) {
    const Box e = Extent(p);
    b.x1 = std::min(b.x1, e.x1), b.x2 = std::max(b.x2, e.x2), b.y1 = std::min(b.y1, e.y1), b.y2 = std::max(b.y2, e.y2);
  }
  EXPECT_NEAR((b.x1 + b.x2) / 2, 3000, 1e-6);
  EXPECT_NEAR((b.y1 + b.y2) / 2, 0, 1e-6);
  EXPECT_GE(b.x2 - b.x1, 900 - 1e-6);
  EXPECT_LT(b.x2 - b.x1, 1000);
  SetMode(1);
}

TEST_F(Recreate, SelectionsThatDoNotFitAreTold) {
  Menu(241);
  EXPECT_TRUE(Told("対象ｵﾌﾞｼﾞｪｸﾄが選択されていません。"));
  EXPECT_EQ(CommandState.Command, &SelObjectCom);
  Menu(501);
  Step(0, 0);
  Drag(0, 0, 0, 0);
  Step(3000, 0);
  Drag(3000, 0, 3000, 0);
  std::vector<ElementObject> c = OfType("TKMD:角柱（平面）");
  ASSERT_EQ(c.size(), 2u);
  Current().ResetSelectObject();
  CLI_SelectObject(c[0].object);
  CLI_SelectObject(c[1].object);
  Menu(242);
  EXPECT_TRUE(Told("ｵﾌﾞｼﾞｪｸﾄを１つだけ選択して下さい。"));
  ELM_Setting("壁", "param", 0) = 150;
  Menu(505);
  TwoPoints(0, 2000, 3000, 2000, 3000, 2000);
  Select(OfType("TKMD:壁（平面）")[0].object);
  Menu(241);
  EXPECT_TRUE(Told("対象外のｵﾌﾞｼﾞｪｸﾄが選択されています。"));
  EXPECT_EQ(CommandState.Command, &SelObjectCom);
}

}  // namespace
}  // namespace elmtest
