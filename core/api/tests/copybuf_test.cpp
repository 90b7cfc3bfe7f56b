// Copy and move by re-drawing, and the copy buffer with its clipboard
// picture, through the programming interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/api/copybuf.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/database/copybuffer.h"
#include "core/database/tests/fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"

namespace {

// One drawn element as Walk reads it back: the numeric kind code (the tests meet 2 for a line and
// 10 for an ellipse) and its first four values, which for a line are x and y of both ends.
struct Element {
  char kind;
  std::vector<double> v;
};

class CopyMove : public fixture::Project {
 protected:
  // The base set-up comes first because f, w and windowId_ are used right after it. The project is
  // then made current, as the interface calls act on the current one.
  void SetUp() override {
    fixture::Project::SetUp();
    fixture::SheetWindow(w, 400.0, 400);
    f->SetCurLayerIdx(0);
    ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
  }
  // Reads a prim's elements in stored order until a kind of 0 ends the walk. A prim that cannot be
  // started gives an empty list, so callers check the size before indexing.
  std::vector<Element> Walk(LONG prim) {
    std::vector<Element> out;
    if (f->StartPrimData(prim) != 0) return out;
    double v[10];
    for (char k = f->GetPrimData(v); k; k = f->GetPrimData(v)) out.push_back({k, std::vector<double>(v, v + 4)});
    return out;
  }
};

}  // namespace

TEST_F(CopyMove, ACopyIsShiftedAndTheOriginalStays) {
  LONG p = Line(1, 2, 3, 4);
  // The shift from (0, 0) to (10, 5) at scale 1 takes (1, 2) to (11, 7) and (3, 4) to (13, 9).
  LONG c = CLI_CopyPrim(p, 0, 0, 10, 5, 0, 1, 1);
  ASSERT_GE(c, 0);
  ASSERT_NE(c, p);
  std::vector<Element> copy = Walk(c), original = Walk(p);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].kind, 2);
  EXPECT_NEAR(copy[0].v[0], 11, 1e-9);
  EXPECT_NEAR(copy[0].v[1], 7, 1e-9);
  EXPECT_NEAR(copy[0].v[2], 13, 1e-9);
  EXPECT_NEAR(copy[0].v[3], 9, 1e-9);
  ASSERT_EQ(original.size(), 1u);
  EXPECT_NEAR(original[0].v[0], 1, 1e-9);
  EXPECT_EQ(CLI_GetPrimObject(), 0);  // the copy belongs to no object
  // A move gives a new index and leaves the old one deleted.
  LONG m = CLI_MovePrim(p, 0, 0, 10, 5, 0, 1, 1);
  ASSERT_GT(m, p);
  EXPECT_TRUE(Prim(p).Flags & PRIM_DELETE);
  EXPECT_NEAR(Walk(m)[0].v[0], 11, 1e-9);
  // Another mode changes nothing.
  LONG count = f->CountPrim();
  // The prim m is valid, so the refusal comes from mode 3 alone.
  EXPECT_EQ(CLI_CopyMovePrim(3, m, 0, 0, 1, 1, 0, 1, 1), -1);
  EXPECT_EQ(f->CountPrim(), count);
}

TEST_F(CopyMove, ACircleScaledToNothingIsDropped) {
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  f->DrawCircle(0, 0, 5);
  f->DrawLine(0, 0, 10, 0);
  LONG c = CLI_CopyPrim(p, 0, 0, 0, 0, 0, 0.0001, 0.0001);
  std::vector<Element> copy = Walk(c);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].kind, 2);
  // Unequal scales turn it into an ellipse of the two radii.
  LONG e = CLI_CopyPrim(p, 0, 0, 0, 0, 0, 2, 1);
  std::vector<Element> ellipse = Walk(e);
  ASSERT_FALSE(ellipse.empty());
  EXPECT_EQ(ellipse[0].kind, 10);
}

TEST_F(CopyMove, AnObjectCopyTakesItsPrimsAndAGroupCopyItsMembers) {
  short type = CLI_SetObjectType(const_cast<char*>("部品"), const_cast<char*>("PT:"));
  LONG o = CLI_InsertObject(type);
  Line(0, 0, 1, 0);
  Line(0, 0, 0, 1);
  LONG copy = CLI_CopyObject(o, 0, 0, 5, 0, 0, 1, 1);
  ASSERT_GT(copy, o);
  EXPECT_EQ(f->GetPrimCount(copy), 2);
  LONG g = CLI_CreateGroup(const_cast<char*>("G"));
  // The group call names only the group and takes the current object, so o has to be made current
  // first.
  CLI_SetCurObject(o);
  CLI_SetGroupObject(g);
  LONG ng = CLI_CopyGroup(g, 0, 0, 0, 5, 0, 1, 1);
  ASSERT_GT(ng, g);
  CLI_StartGroupObject(ng);
  LONG member = CLI_GetGroupObject();
  // The member is a new object, made after the earlier single copy, so its index is higher than
  // that one's.
  ASSERT_GT(member, copy);
  EXPECT_EQ(f->GetPrimCount(member), 2);
  EXPECT_EQ(CLI_GetGroupObject(), -1);
}

TEST_F(CopyMove, CopyingNothingLeavesTheClipboardAlone) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(text), "abc", 4);
  GlobalUnlock(text);
  // After this succeeds the clipboard owns the memory, so the test must not free it.
  SetClipboardData(CF_TEXT, text);
  CloseClipboard();
  EXPECT_EQ(CLI_Copy(), -1);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_METAFILEPICT));
  // With a prim selected: the buffer holds it and the clipboard its picture.
  LONG p = Line(0, 0, 10, 10);
  // The selection is built by hand in both places that hold it: the flag in the prim's record and
  // the project's list of selected prims.
  CAD_PrimRec r = Prim(p);
  r.Flags |= PRIM_SELECT;
  f->PutPrim(p, &r);
  f->m_selPrims.Clear();
  *reinterpret_cast<LONG*>(f->m_selPrims.Ptr(0)) = p;
  ASSERT_EQ(CLI_Copy(), 0);
  EXPECT_EQ(CLI_CountCopyPrim(), 1);
  EXPECT_EQ(CLI_CopyFileId(), fileId_);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_METAFILEPICT));
  double cx = 0, cy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(CLI_GetCopyCenterRect(&cx, &cy, &x1, &y1, &x2, &y2), 0);
  EXPECT_NEAR(cx, 5, 1e-6);
  EXPECT_NEAR(x2, 10, 1e-6);
}

TEST_F(CopyMove, ARectangleCutTakesThePiecesInsideAndLeavesThoseOutside) {
  LONG crossing = Line(-20, 0, 20, 0);
  LONG outside = Line(100, 100, 120, 100);
  for (LONG p : {crossing, outside}) {
    // The lines' extents are brought up to date by hand before the rectangle calls are made.
    f->PrimAt(p)->Flags |= PRIM_SET_SIZE;
    f->RefreshPrimExtent(p);
  }
  // The copy runs before the cut so that the same uncut line serves both checks.
  ASSERT_EQ(CLI_CopyRect(0, -10, 40, 10), 0);
  EXPECT_EQ(CLI_CountCopyPrim(), 1);
  EXPECT_FALSE(Prim(crossing).Flags & PRIM_DELETE);  // a copy changes nothing
  ASSERT_EQ(CLI_CutRect(0, -10, 40, 10), 0);
  EXPECT_TRUE(Prim(crossing).Flags & PRIM_DELETE);
  EXPECT_FALSE(Prim(outside).Flags & PRIM_DELETE);
  // What stays of the crossing line runs from -20 to the border.
  std::vector<Element> rest;
  // The remainder is a new prim of unknown index, so it is found as the one undeleted prim besides
  // the outside line.
  for (LONG i = 0; i < f->CountPrim(); ++i)
    if (i != outside && !(Prim(i).Flags & PRIM_DELETE)) rest = Walk(i);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].kind, 2);
  // The smaller and larger x are compared because the direction of the remaining line is not part
  // of the rule.
  EXPECT_NEAR(std::min(rest[0].v[0], rest[0].v[2]), -20.0, 1e-9);
  EXPECT_NEAR(std::max(rest[0].v[0], rest[0].v[2]), 0.0, 1e-9);
  EXPECT_EQ(CLI_CopyRect(300, 300, 350, 350), -1);  // nothing inside
  // With no current project both calls must refuse; the project is made current again afterwards.
  FileWindowList.SetCurFile(0);
  EXPECT_EQ(CLI_CutRect(0, -10, 40, 10), -1);
  EXPECT_EQ(CLI_CopyRect(0, -10, 40, 10), -1);
  FileWindowList.SetCurFile(fileId_);
}

TEST_F(CopyMove, AnObjectWithoutAMeasurablePointIsNotTakenByARectangle) {
  LONG line = Line(0, 0, 10, 0);
  f->PrimAt(line)->Flags |= PRIM_SET_SIZE;
  f->RefreshPrimExtent(line);
  // An object whose one prim has no geometry has no box to lie inside.
  LONG o = CLI_InsertObject(0);
  // A prim is inserted into the current object, so o is current only while the empty one is made.
  ASSERT_EQ(CLI_SetCurObject(o), 0);
  LONG empty = f->InsertPrim();
  ASSERT_GE(empty, 0);
  CLI_SetCurObject(0);
  // The rectangle surrounds everything, and the cut succeeds because of the line; the object must
  // still be left out.
  ASSERT_EQ(CLI_CutRect(-1000, -1000, 1000, 1000), 0);
  EXPECT_TRUE(Prim(line).Flags & PRIM_DELETE);
  EXPECT_FALSE(Object(o).Flags & OBJECT_DELETE);
  EXPECT_EQ(CLI_CountCopyObject(), 0);
}
