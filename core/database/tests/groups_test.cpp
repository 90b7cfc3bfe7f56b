// Groups: records and names, making and dissolving under undo, selection
// by point and by rectangle, the iterators and the extent of a group.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/groupgeom.h"
#include "core/database/tests/logcapture.h"
#include "core/database/windowdata.h"
#include "platform/gdi/tests/canvas.h"

namespace {

class GroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = std::make_unique<CAD_FileData>();
    f->Init();
    f->SetFileId(4);
    f->InsertObject(0);  // the sentinel
    f->ClearUndo();
    f->SetUndoPending(1);
    f->SetUndo();
    w = std::make_unique<CAD_WindowData>();
    w->Init();
    // One drawing layer, untransformed: prims on layer 0 are shown.
    CAD_LayerRec layer{};
    layer.Mode = 1;
    layer.Scale = 1.0;
    std::memcpy(w->m_layers.Add(), &layer, sizeof layer);
    CurWindow = nullptr;
  }
  void TearDown() override { CurWindow = nullptr; }
  CAD_PrimRec& Prim(LONG i) { return *reinterpret_cast<CAD_PrimRec*>(f->m_prims.Ptr(i)); }
  CAD_ObjectRec& Object(LONG i) { return *reinterpret_cast<CAD_ObjectRec*>(f->m_objects.Ptr(i)); }
  // A loose line prim from (x1, y1) to (x2, y2), its box filled.
  LONG Line(double x1, double y1, double x2, double y2) {
    f->SetCurObject(-1);
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    f->AppendPoint(POINT_DATA | POINT_MOVE, x1, y1);
    f->AppendPoint(POINT_DATA | POINT_LINE, x2, y2);
    Box(p);
    return p;
  }
  void Box(LONG p) {
    GRP_Box b;
    f->ExtendByPrim(p, b);
    Prim(p).MinX = static_cast<LONG>(std::floor(b.xmin));
    Prim(p).MinY = static_cast<LONG>(std::floor(b.ymin));
    Prim(p).MaxX = static_cast<LONG>(std::ceil(b.xmax));
    Prim(p).MaxY = static_cast<LONG>(std::ceil(b.ymax));
  }
  void Select(LONG p) {
    Prim(p).Flags |= PRIM_SELECT;
    std::memcpy(f->m_selPrims.Add(), &p, sizeof p);
  }
  void SelectObject(LONG o) {
    Object(o).Flags |= OBJECT_SELECT;
    std::memcpy(f->m_selObjects.Add(), &o, sizeof o);
  }
  // Live prims that are members of group g (directly or through objects).
  std::vector<LONG> Members(LONG g) {
    std::vector<LONG> out;
    f->StartGroupPrim(g);
    for (LONG p; (p = f->GetGroupPrim()) >= 0;) out.push_back(p);
    f->StartGroupObject(g);
    for (LONG o; (o = f->GetGroupObject()) >= 0;) {
      for (LONG p = Object(o).FirstPrim; p >= 0; p = Prim(p).Next) {
        if (!(Prim(p).Flags & PRIM_DELETE)) out.push_back(p);
      }
    }
    return out;
  }
  // A group made of loose prims through the selection.
  LONG GroupOf(std::vector<LONG> prims) {
    for (LONG p : prims) Select(p);
    EXPECT_EQ(f->SetGroup(), 0);
    return f->m_groupIdCounter;
  }
  std::unique_ptr<CAD_FileData> f;
  std::unique_ptr<CAD_WindowData> w;
};

TEST_F(GroupsTest, DefaultNamesCarryTheIdAndIdsAreNeverReused) {
  LogCapture log;
  f->m_groupIdCounter = 6;
  EXPECT_EQ(f->InsertGroup(""), 7);
  EXPECT_EQ(f->InsertGroup(nullptr), 8);
  char name[32];
  ASSERT_EQ(f->GetGroupName(7, name), 0);
  EXPECT_EQ(std::string(name), std::string("グループ") + "7");
  EXPECT_EQ(f->InsertGroup("A"), 9);
  EXPECT_EQ(f->CopyGroup(9), 10);
  ASSERT_EQ(f->GetGroupName(10, name), 0);
  EXPECT_STREQ(name, "A");
  EXPECT_EQ(f->CopyGroup(42), 0);
  EXPECT_EQ(f->GetGroupName(42, name), -1);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(f->GetGroupIdByName("A"), 9);
  EXPECT_EQ(f->GetGroupIdByName("B"), 0);
  EXPECT_EQ(f->GetGroupId(0), 7);
  EXPECT_EQ(f->GetGroupId(9), 0);
  EXPECT_EQ(f->CountGroup(), 4);
  CAD_GroupRec rec;
  EXPECT_EQ(f->GetGroupAt(&rec, 3), 0);
  EXPECT_EQ(rec.Id, 10);
  EXPECT_EQ(rec.Flags, 0);
  EXPECT_EQ(f->GetGroupAt(&rec, 4), -1);
  std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Insert Group:PRJID=4, GrpName=, GrpId=7");
  EXPECT_EQ(lines[2], "Insert Group:PRJID=4, GrpName=A, GrpId=9");
}

TEST_F(GroupsTest, LongNamesAreCutToTheFieldOnACharacterBoundary) {
  // Nine two-byte characters and a third byte of a tenth: 19 bytes fit.
  std::string name;
  for (int i = 0; i < 12; ++i) name += "漢";
  LONG id = f->InsertGroup(name.c_str());
  char out[32];
  ASSERT_EQ(f->GetGroupName(id, out), 0);
  EXPECT_EQ(std::string(out), name.substr(0, 18));
}

TEST_F(GroupsTest, SetGroupGroupsLoosePrimsAndLeavesPrimsOfObjects) {
  LogCapture log;
  LONG a = Line(0, 0, 1, 0);
  LONG b = Line(0, 1, 1, 1);
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG c = f->InsertPrim();
  Select(a);
  Select(b);
  Select(c);
  log.Clear();  // the lines of the prims and the object
  ASSERT_EQ(f->SetGroup(), 1);
  LONG g = f->m_groupIdCounter;
  std::vector<LONG> m = Members(g);
  ASSERT_EQ(m.size(), 2u);
  for (LONG p : m) {
    EXPECT_TRUE(Prim(p).Flags & PRIM_GROUP);
    EXPECT_FALSE(Prim(p).Flags & PRIM_SELECT);
  }
  EXPECT_TRUE(Prim(a).Flags & PRIM_DELETE);
  EXPECT_FALSE(Prim(c).Flags & PRIM_DELETE);
  EXPECT_FALSE(Prim(c).Flags & PRIM_GROUP);
  EXPECT_EQ(f->m_selPrims.Count(), 0);
  std::vector<std::string> lines = log.Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "Set Group Start:PRJID=4");
  // Among the replacement's own lines (modify and insert) stands the group's.
  std::string moved = "Set Prim to Group:OldPrim=" + std::to_string(a) + ", NewPrim=" + std::to_string(m[0]);
  EXPECT_NE(std::find(lines.begin(), lines.end(), moved), lines.end());
  EXPECT_EQ(lines.back(), "Set Group End");
}

TEST_F(GroupsTest, SetGroupWithNothingSelectedMakesNoGroup) {
  EXPECT_EQ(f->SetGroup(), -1);
  EXPECT_EQ(f->CountGroup(), 0);
}

TEST_F(GroupsTest, ObjectsJoinWithTheirPrimsAndUndoTakesTheGroupingBack) {
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG p1 = f->InsertPrim();
  LONG p2 = f->InsertPrim();
  f->SetUndo();
  SelectObject(o);
  ASSERT_EQ(f->SetGroup(), 0);
  LONG g = f->m_groupIdCounter;
  std::vector<LONG> m = Members(g);
  EXPECT_EQ(m.size(), 2u);
  EXPECT_TRUE(Object(o).Flags & OBJECT_DELETE);
  f->SetUndo();
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_TRUE(Members(g).empty());
  EXPECT_FALSE(Object(o).Flags & OBJECT_DELETE);
  EXPECT_FALSE(Prim(p1).Flags & PRIM_DELETE);
  EXPECT_FALSE(Prim(p2).Flags & PRIM_DELETE);
  EXPECT_EQ(f->CountGroup(), 1);  // the record is not undone
}

TEST_F(GroupsTest, ResetGroupLeavesNoMemberAndKeepsTheRecord) {
  LONG g = GroupOf({Line(0, 0, 1, 1), Line(2, 2, 3, 3)});
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  f->InsertPrim();
  Object(o).GroupId = g;
  ASSERT_EQ(Members(g).size(), 3u);
  EXPECT_EQ(f->ResetGroup(g), 0);
  EXPECT_TRUE(Members(g).empty());
  for (LONG i = 0; i < f->m_prims.Count(); ++i) {
    if (!(Prim(i).Flags & PRIM_DELETE)) {
      EXPECT_FALSE((Prim(i).Flags & PRIM_GROUP) && Prim(i).Owner == g);
    }
  }
  EXPECT_EQ(f->CountGroup(), 1);
  EXPECT_EQ(f->ResetGroup(-1), -1);
}

TEST_F(GroupsTest, UndoingAnUngroupDoesNotBringBackPrimsDeletedBefore) {
  LONG g = GroupOf({Line(0, 0, 1, 1), Line(2, 2, 3, 3)});
  std::vector<LONG> m = Members(g);
  f->SetUndo();
  f->DeletePrim(m[0]);  // deleted long before the ungroup
  f->SetUndo();
  f->SetUndo();
  LONG before = f->m_prims.Count();
  ASSERT_EQ(f->ResetGroup(g), 0);
  EXPECT_EQ(f->m_prims.Count(), before + 1);  // only the live member was copied
  f->SetUndo();
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_TRUE(Prim(m[0]).Flags & PRIM_DELETE);
  EXPECT_FALSE(Prim(m[1]).Flags & PRIM_DELETE);
  EXPECT_EQ(Members(g), std::vector<LONG>{m[1]});
}

TEST_F(GroupsTest, UngroupingTheSelectedGroupsMovesThemToTheRepaintList) {
  EXPECT_EQ(f->ResetSelectedGroups(), -1);
  LONG g1 = GroupOf({Line(0, 0, 1, 1)});
  LONG g2 = GroupOf({Line(5, 5, 6, 6)});
  std::memcpy(f->m_selGroups.Add(), &g1, sizeof g1);
  std::memcpy(f->m_selGroups.Add(), &g2, sizeof g2);
  ASSERT_EQ(f->ResetSelectedGroups(), 0);
  EXPECT_TRUE(Members(g1).empty());
  EXPECT_TRUE(Members(g2).empty());
  EXPECT_EQ(f->m_selGroups.Count(), 0);
  EXPECT_EQ(f->m_groupRepaint.Count(), 2);
}

TEST_F(GroupsTest, RectangleSelectionByScanMode) {
  LONG inside = GroupOf({Line(1, 1, 2, 2), Line(2, 2, 3, 1)});
  LONG crossing = GroupOf({Line(4, 4, 20, 4)});
  LONG outside = GroupOf({Line(30, 30, 31, 31)});
  EXPECT_EQ(f->SelectGroupRect(0, 0, 10, 10, 1), 0);  // no window
  CurWindow = w.get();
  f->SetScanMode(1);
  ASSERT_EQ(f->SelectGroupRect(0, 0, 10, 10, 1), 1);
  EXPECT_EQ(f->CountSelectGroup(), 1);
  f->StartSelectGroup();
  EXPECT_EQ(f->GetSelectGroup(), inside);
  EXPECT_EQ(f->GetSelectGroup(), -1);
  for (LONG p : Members(inside)) EXPECT_TRUE(Prim(p).Flags & PRIM_SELECT);
  f->SetScanMode(0);
  ASSERT_EQ(f->SelectGroupRect(10, 10, 0, 0, 1), 1);  // corners in either order
  EXPECT_EQ(f->CountSelectGroup(), 2);
  f->StartSelectGroup();
  std::vector<LONG> got = {f->GetSelectGroup(), f->GetSelectGroup()};
  EXPECT_EQ(got, (std::vector<LONG>{inside, crossing}));
  (void)outside;
}

TEST_F(GroupsTest, DeselectedEntriesAreSkippedAndNotCounted) {
  LONG g1 = GroupOf({Line(1, 1, 2, 2)});
  LONG g2 = GroupOf({Line(5, 5, 6, 6)});
  CurWindow = w.get();
  f->SetScanMode(1);
  ASSERT_EQ(f->SelectGroupRect(0, 0, 10, 10, 1), 1);
  ASSERT_EQ(f->CountSelectGroup(), 2);
  ASSERT_EQ(f->SelectGroupRect(0, 0, 3, 3, 3), 1);  // deselect g1
  EXPECT_EQ(f->CountSelectGroup(), 1);
  EXPECT_EQ(f->StartSelectGroup(), 2);
  EXPECT_EQ(f->GetSelectGroup(), g2);
  EXPECT_EQ(f->GetSelectGroup(), -1);
  for (LONG p : Members(g1)) EXPECT_FALSE(Prim(p).Flags & PRIM_SELECT);
  ASSERT_EQ(f->SelectGroupRect(0, 0, 10, 10, 4), 1);  // toggle both
  EXPECT_EQ(f->CountSelectGroup(), 1);
  EXPECT_EQ(f->ResetSelectGroup(), 0);
  EXPECT_EQ(f->CountSelectGroup(), 0);
  for (LONG p : Members(g1)) EXPECT_FALSE(Prim(p).Flags & PRIM_SELECT);
  for (LONG p : Members(g2)) EXPECT_FALSE(Prim(p).Flags & PRIM_SELECT);
}

TEST_F(GroupsTest, PointPickAlternatesBetweenEquallyNearGroups) {
  LONG g1 = GroupOf({Line(0, -0.5, 10, -0.5)});
  LONG g2 = GroupOf({Line(0, 0.5, 10, 0.5)});
  // A loaded work layer in a view of 12 pixels per unit: the 12-pixel pick
  // margin is one unit.
  w->SetDrawLayer(0);
  w->SetWorkLayer(0);
  w->m_drawLayer.DisplayRatio = 12.0;
  CurWindow = w.get();
  EXPECT_EQ(f->SelectGroupPoint(5, 0, 5), 0);  // nothing to repeat
  ASSERT_EQ(f->SelectGroupPoint(5, 0, 1), 2);
  f->StartSelectGroup();
  EXPECT_EQ(f->GetSelectGroup(), g1);
  ASSERT_GE(f->SelectGroupPoint(5, 0, 5), 1);
  EXPECT_EQ(f->CountSelectGroup(), 1);
  f->StartSelectGroup();
  EXPECT_EQ(f->GetSelectGroup(), g2);
  ASSERT_GE(f->SelectGroupPoint(5, 0, 5), 1);
  EXPECT_EQ(f->CountSelectGroup(), 1);
  f->StartSelectGroup();
  EXPECT_EQ(f->GetSelectGroup(), g1);
  EXPECT_EQ(f->SelectGroupPoint(50, 50, 1), 0);
}

TEST_F(GroupsTest, ExtentCoversEveryKindOfMemberAndIgnoresHiddenOnes) {
  LONG g = GroupOf({Line(0, 0, 1, 1)});
  // An ellipse member: measured with or without a window.
  f->SetCurObject(-1);
  LONG e = f->InsertPrim();
  f->SetCurPrim(e);
  f->m_curScale = 1;
  f->m_curOffsetX = f->m_curOffsetY = 0;
  f->DrawEllipse(10, 0, 4, 0, 0.6);  // semi-minor axis 3.2
  Prim(e).Flags |= PRIM_GROUP;
  Prim(e).Owner = g;
  LONG hidden = Line(-50, -50, -40, -40);
  Prim(hidden).Flags |= PRIM_GROUP | PRIM_HIDE;
  Prim(hidden).Owner = g;
  double cx, cy, x1, y1, x2, y2;
  ASSERT_EQ(f->GetGroupRect(g, &cx, &cy, &x1, &y1, &x2, &y2, 1, 0), 1);
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(y1, -3.2);
  EXPECT_NEAR(x2, 14, 1e-9);
  EXPECT_NEAR(y2, 3.2, 1e-9);
  EXPECT_NEAR(cx, 7, 1e-9);
  EXPECT_NEAR(cy, 0, 1e-9);
  double untouched = 123;
  EXPECT_EQ(f->GetGroupRect(99, &untouched, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0), 0);
  EXPECT_EQ(untouched, 123);
}

TEST_F(GroupsTest, EllipseHasADistanceWithoutAWindow) {
  f->SetCurObject(-1);
  LONG e = f->InsertPrim();
  f->SetCurPrim(e);
  f->m_curScale = 1;
  f->m_curOffsetX = f->m_curOffsetY = 0;
  f->DrawEllipse(0, 0, 5, 0, 0.8);  // semi-minor axis 3
  double d = -1;
  ASSERT_TRUE(f->PrimDistance(Prim(e), 0, 10, &d));
  EXPECT_NEAR(d, 7, 0.01);
  const double px[5] = {4, 4, 6, 6, 4}, py[5] = {-1, 1, 1, -1, -1};
  EXPECT_EQ(f->IsPrimInArea(&Prim(e), 5, px, py), 1);
  const double qx[5] = {-1, -1, 1, 1, -1}, qy[5] = {-1, 1, 1, -1, -1};
  EXPECT_EQ(f->IsPrimInArea(&Prim(e), 5, qx, qy), 0);  // inside the ellipse, off its outline
}

TEST_F(GroupsTest, StoredLayoutIsTwentySixBytes) {
  CAD_GroupRec g{};
  g.Id = 0x0A0B0C0D;
  g.Flags = GROUP_DELETE;
  std::strncpy(g.Name, "グループ12", sizeof g.Name);
  std::vector<uint8_t> b = CAD_Encode(g);
  ASSERT_EQ(b.size(), 26u);
  EXPECT_EQ(b[0], 0x0D);
  EXPECT_EQ(b[3], 0x0A);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(b[6], 0x83);  // グ
  EXPECT_EQ(b[7], 0x4F);
  CAD_GroupRec back{};
  ASSERT_TRUE(CAD_Decode(b.data(), b.size(), back));
  EXPECT_STREQ(back.Name, "グループ12");
}

}  // namespace

namespace {

TEST_F(GroupsTest, LongSplineMembersAreMeasuredWithoutOverrunningAnyBuffer) {
  LONG g = f->InsertGroup("S");
  for (int n : {5, 150}) {
    f->SetCurObject(-1);
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    f->m_curScale = 1;
    f->m_curOffsetX = f->m_curOffsetY = 0;
    std::vector<double> xs, ys;
    for (int i = 0; i < n; ++i) {
      xs.push_back(i);
      ys.push_back(i % 2 ? 1 : -1);
    }
    ASSERT_GE(f->DrawSpline(n, xs.data(), ys.data()), 0);
    Prim(p).Flags |= PRIM_GROUP;
    Prim(p).Owner = g;
  }
  double x1, y1, x2, y2;
  ASSERT_EQ(f->GetGroupRect(g, nullptr, nullptr, &x1, &y1, &x2, &y2, 1, 0), 1);
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_NEAR(x2, 149, 1e-9);
  EXPECT_LE(y1, -1);
  EXPECT_GE(y2, 1);
}

}  // namespace

namespace {

TEST_F(GroupsTest, RectangleSelectionTakesOnlyGroupsOnShownLayers) {
  CAD_LayerRec hidden{};
  hidden.Mode = 5;
  hidden.Scale = 1.0;
  std::memcpy(w->m_layers.Add(), &hidden, sizeof hidden);
  LONG shown = GroupOf({Line(1, 1, 2, 2)});
  LONG off = GroupOf({Line(3, 3, 4, 4)});
  for (LONG p : Members(off)) Prim(p).Layer = 1;
  CurWindow = w.get();
  f->SetScanMode(1);
  ASSERT_EQ(f->SelectGroupRect(0, 0, 10, 10, 1), 1);
  ASSERT_EQ(f->CountSelectGroup(), 1);
  f->StartSelectGroup();
  EXPECT_EQ(f->GetSelectGroup(), shown);
}

TEST_F(GroupsTest, GroupObjectIterationStopsAtTheObjectsCountedWhenItStarted) {
  LONG g = f->InsertGroup("G");
  LONG o1 = f->InsertObject(0);
  Object(o1).GroupId = g;
  f->StartGroupObject(g);
  LONG o2 = f->InsertObject(0);
  Object(o2).GroupId = g;
  EXPECT_EQ(f->GetGroupObject(), o1);
  EXPECT_EQ(f->GetGroupObject(), -1);
  f->StartGroupObject(g);
  EXPECT_EQ(f->GetGroupObject(), o1);
  EXPECT_EQ(f->GetGroupObject(), o2);
  EXPECT_EQ(f->GetGroupObject(), -1);
}

}  // namespace

namespace {

// The group paint passes on a memory canvas with the real painter: each prim
// has a colour of its own, so the colours on the canvas tell which prims
// were painted.
TEST_F(GroupsTest, PaintPassesDrawLiveShownMembersInsideTheView) {
  // Grouping replaces the prims by copies: take the members afterwards.
  LONG g = GroupOf({Line(1, 1, 2, 2), Line(2, 2, 3, 3)});
  std::vector<LONG> m = Members(g);
  ASSERT_EQ(m.size(), 2u);
  LONG near1 = m[0];
  Prim(m[1]).Flags |= PRIM_HIDE;
  LONG g2 = GroupOf({Line(50, 50, 60, 60)});
  ASSERT_EQ(Members(g2).size(), 1u);
  LONG far = Members(g2)[0];
  // An object of the first group: one prim shown, one on a layer the window
  // does not paint, one deleted (both with the shown prim's geometry).
  LONG o = f->InsertObject(3);
  f->SetCurObject(o);
  LONG shown = f->InsertPrim();
  f->SetCurPrim(shown);
  f->AppendPoint(POINT_DATA | POINT_MOVE, 4, 4);
  f->AppendPoint(POINT_DATA | POINT_LINE, 5, 5);
  Box(shown);
  LONG off = f->InsertPrim();
  LONG gone = f->InsertPrim();
  Prim(off) = Prim(shown);
  Prim(off).Layer = 1;
  Prim(gone) = Prim(shown);
  Prim(gone).Flags |= PRIM_DELETE;
  Object(o).GroupId = g;
  CAD_LayerRec notShown{};
  notShown.Mode = 5;
  notShown.Scale = 1.0;
  std::memcpy(w->m_layers.Add(), &notShown, sizeof notShown);

  // A colour for each prim: red, green and blue channels of its own.
  const std::vector<LONG> prims = {near1, m[1], far, shown, off, gone};
  for (size_t i = 0; i < prims.size(); ++i) {
    CAD_ColorStruct c{};
    c.Id = int16_t(i + 2);
    c.Red = int16_t(40 * (i + 1));
    c.Green = 10;
    c.Blue = int16_t(200 - 30 * i);
    f->m_colors.Set(&c, -1);
    Prim(prims[i]).Color = uint8_t(c.Id);
  }
  auto colourOf = [&](LONG prim) {
    for (size_t i = 0; i < prims.size(); ++i)
      if (prims[i] == prim) return RGB(40 * (i + 1), 10, 200 - 30 * i);
    return RGB(0, 0, 0);
  };

  // A window of 120 x 120 pixels onto a sheet of 100 mm at scale 1.
  Color.GetColor();
  Canvas canvas(120, 120);
  C_GDI gdi;
  gdi.DC(canvas.dc);
  gdi.Init();
  CAD_LayerRec drawing{};
  std::strcpy(drawing.Name, "layer");
  drawing.Mode = 1;
  drawing.Scale = 1.0;
  drawing.Width = drawing.Length = 100.0;
  w->SetLayer(&drawing, 0);
  w->SetDrawLayer(0);
  w->SetWorkLayer(0);
  w->SetDrawSize(120, 120);
  CAD_FileData* oldFile = CurFile;
  const int oldHighlight = CAD_HighlightSelect;
  CAD_HighlightSelect = 0;  // members keep their own colours while selected
  CurFile = f.get();
  CurWindow = w.get();
  CurGdi = &gdi;
  auto painted = [&]() {
    std::vector<LONG> got;
    for (LONG p : prims)
      if (canvas.Count(colourOf(p)) > 0) got.push_back(p);
    std::sort(got.begin(), got.end());
    return got;
  };
  auto sorted = [](std::vector<LONG> v) {
    std::sort(v.begin(), v.end());
    return v;
  };

  // Ten pixels a unit round (5, 5): the view reaches from -1 to 11.
  w->SetStatus(5.0, 5.0, 10.0);
  w->SetDrawSize(120, 120);
  EXPECT_EQ(f->PaintSelectGroups(), 0);  // nothing selected
  EXPECT_TRUE(painted().empty());

  f->SetScanMode(0);
  ASSERT_EQ(f->SelectGroupRect(0, 0, 100, 100, 1), 1);
  ASSERT_EQ(f->CountSelectGroup(), 2);
  LONG resets = w->GdiCacheResets();
  EXPECT_EQ(f->PaintSelectGroups(), 2);
  EXPECT_EQ(painted(), sorted({near1, shown}));
  EXPECT_EQ(w->GdiCacheResets(), resets + 1);

  // After the reset the same members are repainted from the repaint list;
  // a wider view takes in the far group too.
  f->ResetSelectGroup();
  canvas.Fill(RGB(255, 255, 255));
  w->SetStatus(50.0, 50.0, 1.0);
  w->SetDrawSize(120, 120);
  EXPECT_EQ(f->PaintResetGroups(), 3);
  EXPECT_EQ(painted(), sorted({near1, far, shown}));
  canvas.Fill(RGB(255, 255, 255));
  CurWindow = nullptr;
  EXPECT_EQ(f->PaintResetGroups(), 0);  // no window: nothing drawn
  EXPECT_TRUE(painted().empty());

  CurGdi = nullptr;
  CurFile = oldFile;
  CAD_HighlightSelect = oldHighlight;
}

}  // namespace

namespace {

GRP_Element ArcElement(double cx, double cy, double r, double start, double sweep) {
  GRP_Element e;
  e.kind = 5;
  const double v[7] = {cx, cy, r, start, start + sweep, sweep, 0};
  std::copy(v, v + 7, e.v);
  return e;
}

TEST(GroupGeometry, ArcMembersHaveTheirTrueBoxWhicheverWayTheyAreStored) {
  constexpr double kPi = 3.141592654;
  struct Case {
    const char* name;
    double start, sweep;
    double xmin, ymin, xmax, ymax;  // of the arc of radius 2 about (1, 1)
  } cases[] = {
      {"upper_half_ccw", 0, kPi, -1, 1, 3, 3},
      {"upper_half_cw", kPi, -kPi, -1, 1, 3, 3},
      {"across_zero_cw", 0.5, -1.0, 1 + 2 * std::cos(0.5), 1 + 2 * std::sin(-0.5), 3, 1 + 2 * std::sin(0.5)},
      // A start turned past a whole turn is still the same arc.
      {"start_beyond_a_turn", 6.283185307 + kPi, kPi, -1, -1, 3, 1},
      {"whole_turn", 0.3, -6.283185307, -1, -1, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GRP_Box b;
    GRP_ExtendBox(ArcElement(1, 1, 2, c.start, c.sweep), b);
    EXPECT_NEAR(b.xmin, c.xmin, 1e-8);
    EXPECT_NEAR(b.ymin, c.ymin, 1e-8);
    EXPECT_NEAR(b.xmax, c.xmax, 1e-8);
    EXPECT_NEAR(b.ymax, c.ymax, 1e-8);
  }
}

TEST(GroupGeometry, DistancesToCirclesAndArcs) {
  constexpr double kPi = 3.141592654;
  struct Case {
    const char* name;
    GRP_Element e;
    double x, y, dist, tol;
  } cases[] = {
      {"arc_radial", ArcElement(0, 0, 10, 0, kPi), 3, 4, 5, 1e-9},
      {"arc_radial_cw", ArcElement(0, 0, 10, kPi, -kPi), 3, 4, 5, 1e-9},
      {"arc_beside_an_end", ArcElement(0, 0, 10, 0, kPi), 13, -4, 5, 1e-9},
      {"arc_at_its_centre", ArcElement(0, 0, 10, 0, kPi), 0, 0, 10, 1e-9},
      // Too near the centre for a line through it: the division still
      // measures the arc, within the sagitta of its chords.
      {"arc_just_off_its_centre", ArcElement(0, 0, 10, 0, kPi), 0.0002, 0, 10, 0.01},
      {"arc_whole_turn", ArcElement(0, 0, 10, 1, 6.283185307), 0, -13, 3, 1e-9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double d = -1;
    ASSERT_TRUE(GRP_ElementDistance(c.e, c.x, c.y, &d));
    EXPECT_NEAR(d, c.dist, c.tol);
  }
  GRP_Element circle;
  circle.kind = 4;
  circle.v[0] = 5;
  circle.v[1] = 5;
  circle.v[2] = 2;
  double d = -1;
  ASSERT_TRUE(GRP_ElementDistance(circle, 5, 7.5, &d));
  EXPECT_NEAR(d, 0.5, 1e-12);
  // A circle shrunk to a point is as far as its centre.
  circle.v[2] = 0;
  ASSERT_TRUE(GRP_ElementDistance(circle, 5, 7.5, &d));
  EXPECT_NEAR(d, 2.5, 1e-12);
}

}  // namespace

namespace {

TEST_F(GroupsTest, HugeGroupIdsFromAFileCostNoMoreThanTheirGroups) {
  // A group id near the top of the range (as a damaged file may hold): the
  // selection passes size their tables by the groups, not by the id.
  LONG g = GroupOf({Line(1, 1, 2, 2)});
  LONG huge = 0x7FFFFFF0;
  reinterpret_cast<CAD_GroupRec*>(f->m_groups.Ptr(f->m_groups.Count() - 1))->Id = huge;
  for (LONG p : Members(g)) Prim(p).Owner = huge;
  CAD_GroupMembers m = f->GatherGroupMembers();
  EXPECT_EQ(m.prims.size(), static_cast<size_t>(f->m_groups.Count()));
  ASSERT_GE(m.Slot(huge), 0);
  EXPECT_EQ(m.prims[static_cast<size_t>(m.Slot(huge))].size(), 1u);
  CurWindow = w.get();
  f->SetScanMode(1);
  ASSERT_EQ(f->SelectGroupRect(0, 0, 10, 10, 1), 1);
  f->StartSelectGroup();
  EXPECT_EQ(f->GetSelectGroup(), huge);
}

TEST_F(GroupsTest, GroupExtentInStoredOrDisplayedForm) {
  // A member on a layer drawn at twice the scale of the drawing layer: the
  // stored form is measured with trueData 1, the form the window shows with 0.
  CAD_LayerRec half{};
  half.Mode = 1;
  half.Scale = 0.5;
  std::memcpy(w->m_layers.Add(), &half, sizeof half);
  CAD_LayerRec drawing;
  ASSERT_EQ(w->FindDrawLayer(), 0);
  ASSERT_EQ(w->GetLayer(&drawing, 0), 0);
  ASSERT_EQ(w->SetLayer(&drawing, 0), 0);  // the window takes it as its drawing layer
  CurWindow = w.get();
  LONG p = Line(1, 1, 3, 2);
  Prim(p).Layer = 1;
  LONG g = GroupOf({p});
  double cx, cy, x1, y1, x2, y2;
  ASSERT_EQ(f->GetGroupRect(g, &cx, &cy, &x1, &y1, &x2, &y2, 1, 0), 1);
  EXPECT_DOUBLE_EQ(x1, 1);
  EXPECT_DOUBLE_EQ(x2, 3);
  EXPECT_DOUBLE_EQ(y2, 2);
  ASSERT_EQ(f->GetGroupRect(g, &cx, &cy, &x1, &y1, &x2, &y2, 0, 0), 1);
  EXPECT_DOUBLE_EQ(x1, 2);
  EXPECT_DOUBLE_EQ(y1, 2);
  EXPECT_DOUBLE_EQ(x2, 6);
  EXPECT_DOUBLE_EQ(y2, 4);
  EXPECT_DOUBLE_EQ(cx, 4);
}

TEST_F(GroupsTest, ATextAlignmentThatIsNoAlignmentCountsAsNone) {
  // A text element whose alignment value is huge, negative or not a number
  // is framed from its origin, as alignment 0.
  const double values[][7] = {{10, 20, 0, 4, 2, 1e20, 0}, {10, 20, 0, 4, 2, -3, 0}, {10, 20, 0, 4, 2, NAN, 0}};
  for (const auto& v : values) {
    GRP_Element e;
    GRP_TextFrame(v, e);
    ASSERT_EQ(e.xs.size(), 4u);
    EXPECT_DOUBLE_EQ(e.xs[0], 10);
    EXPECT_DOUBLE_EQ(e.ys[0], 20);
    EXPECT_DOUBLE_EQ(e.xs[2], 14);
    EXPECT_DOUBLE_EQ(e.ys[2], 22);
  }
  // A right- and top-aligned text for comparison.
  const double aligned[7] = {10, 20, 0, 4, 2, 0x04 | 0x10, 0};
  GRP_Element e;
  GRP_TextFrame(aligned, e);
  EXPECT_DOUBLE_EQ(e.xs[0], 6);
  EXPECT_DOUBLE_EQ(e.ys[0], 18);
}

}  // namespace
