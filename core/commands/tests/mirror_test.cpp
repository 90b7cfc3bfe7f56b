// Mirror through the drawing view: the axis picked, the preview confirmed
// with a click, the copies read back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <utility>
#include <algorithm>
#include <cstring>
#include <functional>

#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/selection.h"
#include "core/commands/mirror.h"
#include "core/commands/transform.h"
#include "core/commands/move.h"
#include "core/api/rubber.h"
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
  // The markers shown, as kind and first values.
  std::vector<std::vector<double>> Markers() {
    CAD_FileData& f = Current();
    std::vector<std::vector<double>> out;
    for (LONG i = 0; i < f.CountMarker(); ++i) {
      CAD_RubberRec r;
      if (f.GetRubberRecord(1, i, &r)) out.push_back({double(r.Kind), r.Value[0], r.Value[1], r.Value[2], r.Value[3]});
    }
    return out;
  }
  // The markers of the axis click then taken (the axis in the preview's
  // step), cleared after.
  std::vector<std::vector<double>> ClickMarkers() {
    std::vector<std::vector<double>> out = Markers();
    Current().ClearMarkers();
    return out;
  }
  // The markers the click should show: the axis, then each selected
  // element as the general read gives it, mirrored and marked one by one.
  std::vector<std::vector<double>> MarkedOneByOne() {
    CAD_FileData& f = Current();
    f.ClearMarkers();
    CLI_LineMarker(MirrorCom.m_axis[0], MirrorCom.m_axis[1], MirrorCom.m_axis[2], MirrorCom.m_axis[3], 1.0);
    for (LONG p : EDT_GatherSelection().Prims)
      for (const Element& e : Elements(p)) {
        if (e.kind < 2) continue;
        double v[7];
        std::copy(e.v, e.v + 7, v);
        EXPECT_TRUE(MirrorCom.MirrorElement(e.kind, v, false));
        EDT_MarkElement(e.kind, v, nullptr);
      }
    return Markers();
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

// The axis click's markers are the axis and each selected element mirrored
// and marked one by one: a polyline goes on from segment to segment, a prim
// that starts where the one before ended goes on from it, a gap starts
// afresh, a circle between them.
TEST_F(Mirror, TheAxisClickMarksEachElementMirroredOneByOne) {
  CAD_FileData& f = Current();
  auto polyline = [&](std::vector<std::pair<double, double>> pts, std::vector<bool> moves) {
    return AddPrim([&](CAD_FileData& d) {
      for (size_t i = 0; i < pts.size(); ++i)
        d.AppendPoint(POINT_DATA | (moves[i] ? POINT_MOVE : POINT_LINE), pts[i].first, pts[i].second);
    });
  };
  const LONG prims[] = {polyline({{0, 0}, {10, 0}, {10, 7.3}, {0.1, 7.3}}, {true, false, false, false}),
                        polyline({{0.1, 7.3}, {-4, 2}}, {true, false}),
                        polyline({{20, 0}, {30, 0}, {30, 1}, {40, 1}}, {true, false, true, false}), AddCircle(5, 5, 3),
                        AddLine(1, 2, 3, 4)};
  for (LONG p : prims) f.AddSelectPrim(p);
  AddLine(60, -100, 61.5, 100);
  ASSERT_TRUE(Starts(232, &MirrorCom));
  Click(60.75, 0);
  ASSERT_EQ(MirrorCom.m_step, 1);
  const std::vector<std::vector<double>> got = ClickMarkers();
  EXPECT_EQ(got, MarkedOneByOne());
  EXPECT_EQ(got.size(), 2u + 4u + 1u + 4u + 1u + 2u);
}

// Prims the fast read of plain polylines must hand on or read exactly as
// the general read: lines after an arc in one prim, a line with no move
// before it (it starts where the prim before it ended), a prim on a layer
// of another scale and origin.
TEST_F(Mirror, TheAxisClickMarksMixedAndScaledPrimsAsTheGeneralReadGivesThem) {
  CAD_FileData& f = Current();
  const LONG drawLayer = CurWindow->FindDrawLayer();
  const LONG other = AddOtherLayer("S", 2, 3, -1.5);
  ASSERT_GE(other, 0);
  struct Case {
    const char* name;
    std::function<void()> draw;
  } cases[] = {
      {"lines, an arc, lines in one prim",
       [&] {
         f.AddSelectPrim(AddPrim([](CAD_FileData& d) {
           d.DrawMove(0, 0), d.DrawLineTo(10, 0), d.DrawLineTo(10, 5);
           d.DrawArc(10, 10, 5, 4.712388981, 1.570796327, 3.141592654);
           d.DrawLineTo(0, 20), d.DrawLineTo(0, 0);
         }));
       }},
      {"a line going on from the prim before",
       [&] {
         f.AddSelectPrim(AddPrim([](CAD_FileData& d) { d.DrawMove(2, 3), d.DrawLineTo(7, 9); }));
         f.AddSelectPrim(AddPrim([](CAD_FileData& d) { d.AppendPoint(POINT_DATA | POINT_LINE, 11, -4); }));
         f.AddSelectPrim(AddLine(1, 1, 4, 1));
       }},
      {"on a layer of another scale and origin",
       [&] {
         CurWindow->SetDrawLayer(other);
         const LONG scaled = AddPrim([](CAD_FileData& d) { d.DrawMove(1, 2), d.DrawLineTo(5, 2), d.DrawLineTo(5, 8); });
         CurWindow->SetDrawLayer(drawLayer);
         f.AddSelectPrim(scaled);
         f.AddSelectPrim(AddLine(-3, 0, -3, 6));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    c.draw();
    AddLine(60, -100, 61.5, 100);
    ASSERT_TRUE(Starts(232, &MirrorCom));
    Click(60.75, 0);
    ASSERT_EQ(MirrorCom.m_step, 1);
    const std::vector<std::vector<double>> got = ClickMarkers();
    EXPECT_GT(got.size(), 2u);
    EXPECT_EQ(got, MarkedOneByOne());
    Click(5000, 5000);  // confirmed: the next case starts afresh
  }
}

}  // namespace
