// Mirror through the drawing view: the axis picked, the preview confirmed
// with a click, the copies read back.
#include <gtest/gtest.h>

#include <cmath>

#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/commands/mirror.h"
#include "core/commands/tests/elementfixture.h"

namespace {

class Mirror : public cmdtest::ElementTest {
 protected:
  // Mirrors what is selected about the line prim given by its points.
  void MirrorAbout(double x1, double y1, double x2, double y2) {
    AddLine(x1, y1, x2, y2);
    ASSERT_TRUE(Starts(232, &MirrorCom));
    Click((x1 + x2) / 2, (y1 + y2) / 2);
    ASSERT_EQ(MirrorCom.m_step, 1);
    EXPECT_TRUE(Shown(1304));
    Click(5000, 5000);
  }
  void Clear() {
    for (LONG p : LivePrims()) Current().DeletePrim(p);
    Current().ResetSelectPrim();
  }
};

TEST_F(Mirror, TextsStayReadableAndTakeTheMirroredPlace) {
  struct Case {
    const char* name;
    double angle;
    int code;
    bool verticalAxis;
    double wantAngle;
    int wantCode;
  } cases[] = {
      {"flat, vertical axis", 0, 0x11, true, 0, 0x14},
      {"flat, horizontal axis", 0, 0x11, false, 0, 0x41},
      {"upright, vertical axis", 1.570796327, 0x11, true, 1.570796327, 0x41},
      {"upright, horizontal axis", 1.570796327, 0x11, false, 1.570796327, 0x14},
      {"centred keeps its code", 0, 0x22, true, 0, 0x22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    const LONG text = AddPrim([&](CAD_FileData& f) { f.DrawText(100, 50, c.angle, "AB", uint16_t(c.code)); });
    Current().AddSelectPrim(text);
    if (c.verticalAxis)
      MirrorAbout(200, -1000, 200, 1000);
    else
      MirrorAbout(-1000, 0, 1000, 0);
    std::vector<Element> copy = Last();
    ASSERT_EQ(copy.size(), 1u);
    ASSERT_EQ(copy[0].kind, 7);
    EXPECT_NEAR(copy[0].v[0], c.verticalAxis ? 300 : 100, 1e-6);
    EXPECT_NEAR(copy[0].v[1], c.verticalAxis ? 50 : -50, 1e-6);
    EXPECT_NEAR(std::fmod(copy[0].v[2], 6.283185307), c.wantAngle, 1e-6);
    EXPECT_EQ(int(copy[0].v[5]), c.wantCode);
    EXPECT_EQ(Elements(text)[0].v[0], 100);  // the source stays
  }
}

TEST_F(Mirror, AClockwiseArcIsCopiedCounterClockwiseAndAnEllipseAxisPointsUp) {
  const LONG arc = AddPrim([](CAD_FileData& f) { f.DrawArc(100, 0, 50, 1.570796327, 0, -1.570796327); });
  const LONG ellipse = AddPrim([](CAD_FileData& f) { f.DrawEllipse(100, 300, 30, -30, 0.5); });
  Current().AddSelectPrim(arc);
  Current().AddSelectPrim(ellipse);
  MirrorAbout(0, -1000, 0, 1000);
  std::vector<LONG> live = LivePrims();
  ASSERT_EQ(live.size(), 5u);
  std::vector<Element> a = Elements(live[3]), e = Elements(live[4]);
  ASSERT_EQ(a[0].kind, 5);
  // The quarter from 0 to 90° of a circle round (100, 0) lands on the
  // quarter from 90° to 180° round (-100, 0).
  ExpectArc(a[0], -100, 0, 50, 1.570796327, 3.141592654);
  EXPECT_GT(a[0].v[5], 0);
  ASSERT_EQ(e[0].kind, 10);
  EXPECT_NEAR(e[0].v[0], -100, 1e-6);
  // (30, -30) reflected is (-30, -30), which points down: stored the other way.
  EXPECT_NEAR(e[0].v[2], 30, 1e-6);
  EXPECT_NEAR(e[0].v[3], 30, 1e-6);
}

TEST_F(Mirror, ObjectsKeepTheirAttributesAndAGroupsCopiesFormANewGroup) {
  CAD_FileData& f = Current();
  short type = CLI_SetObjectType(const_cast<char*>("部品"), const_cast<char*>("PT:"));
  LONG object = CLI_InsertObject(type);
  ASSERT_GE(object, 1);
  LONG group = CLI_CreateGroup(const_cast<char*>("G1"));
  ASSERT_GT(group, 0);
  f.SetCurObject(object);
  CLI_SetGroupObject(group);
  AddPrim([&](CAD_FileData& d) { d.DrawLine(10, 0, 20, 0); }, object);
  CLI_SelectGroup(group);
  const LONG objects = f.CountObject();
  MirrorAbout(0, -100, 0, 100);
  EXPECT_EQ(Current().CountObject(), objects + 1);
  std::vector<LONG> live = LivePrims();
  ASSERT_EQ(live.size(), 3u);
  ExpectLine(Elements(live[2])[0], -10, 0, -20, 0);
  const CAD_PrimRec* copy = Current().PrimAt(live[2]);
  ASSERT_NE(copy, nullptr);
  ASSERT_GE(copy->Owner, 1);
  EXPECT_NE(copy->Owner, object);
  ASSERT_EQ(Current().SetCurObject(copy->Owner), 0);
  const LONG newGroup = Current().GetObjectGroup();
  EXPECT_GT(newGroup, 0);
  EXPECT_NE(newGroup, group);
  Undo();
  EXPECT_EQ(LivePrims().size(), 2u);
}

TEST_F(Mirror, AWrongAxisIsRefusedAndAnEmptySelectionAddsNothing) {
  AddCircle(0, 0, 50);
  const LONG text = AddPrim([](CAD_FileData& f) { f.DrawText(100, 50, 0, "AB", 0x11); });
  Menu(232);
  Click(50, 0);  // the circle is not found: nothing is an axis
  EXPECT_TRUE(Shown(1305));
  EXPECT_EQ(MirrorCom.m_step, 0);
  Click(100, 50);  // a text is no axis
  EXPECT_EQ(MirrorCom.m_step, 0);
  (void)text;
  const size_t before = LivePrims().size();
  MirrorAbout(0, -100, 0, 100);
  EXPECT_EQ(LivePrims().size(), before + 1);  // the axis line alone
}

}  // namespace
