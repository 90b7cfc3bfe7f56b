// Highlight and hide marks, the hide level, and the selection and moving of
// single points of prims.
#include <gtest/gtest.h>

#include <vector>

#include "core/database/tests/drawfixture.h"

namespace {

using MarksTest = fixture::Drawing;

// The extension bits choose a base (0 gives 0, 0x1 gives 8, 0x10 gives 16, 0x11 gives 24), and the
// three flag bits add 1 to 7, with 0 standing for 8. Level 25 is 24 + 1, so code 1 with 0x11;
// level 16 is 8 + 8, so code 0 with 0x1. Levels above 32 read back as 32, and those below 1 as 8.
TEST(HideLevel, EncodedInThreeFlagBitsAndTwoExtensionBits) {
  struct Case {
    int level, code, ext, readBack;
  } cases[] = {
      {8, 0, 0, 8},      {16, 0, 0x1, 16},  {24, 0, 0x10, 24}, {32, 0, 0x11, 32}, {1, 1, 0, 1},      {7, 7, 0, 7},
      {9, 1, 0x1, 9},    {15, 7, 0x1, 15},  {17, 1, 0x10, 17}, {23, 7, 0x10, 23}, {25, 1, 0x11, 25}, {31, 7, 0x11, 31},
      {33, 0, 0x11, 32}, {40, 0, 0x11, 32}, {0, 0, 0, 8},      {-3, 0, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Starts with all bits set, so the comparison below also proves that encoding clears the ones
    // it doesn't use.
    uint16_t ext = 0xFFFF;
    const uint16_t bits = CAD_FileData::EncodeHideLevel(c.level, &ext);
    EXPECT_EQ(bits >> 12, c.code);
    EXPECT_EQ(ext, c.ext);
    EXPECT_EQ(CAD_FileData::DecodeHideLevel(bits, ext), c.readBack);
  }
}

TEST_F(MarksTest, SetHideLevelKeepsTheOtherBitsOfTheExtensionWord) {
  LONG p = Seg(0, 0, 10, 0);
  f->SetCurPrim(p);
  CAD_PrimExtRec x{};
  f->GetPrimExt(p, &x);
  // A bit outside 0x11, the two that the level occupies in this word.
  x.HideBits = 0x8000;
  f->PutPrimExt(p, &x);
  // These four levels share flag code 0 and differ in the extension word alone, so reading them
  // back depends on that word being stored.
  for (int level : {8, 16, 24, 32}) {
    ASSERT_EQ(f->SetHideLevel(level), 0);
    EXPECT_EQ((Prim(p).Flags >> 12) & 7, 0);
    EXPECT_EQ(f->GetHideLevel(), level);
  }
  f->GetPrimExt(p, &x);
  EXPECT_EQ(x.HideBits & 0x8000, 0x8000);
  f->SetCurPrim(-1);
  EXPECT_EQ(f->SetHideLevel(3), -1);
}

TEST_F(MarksTest, HighlightAndHideShareOneList) {
  LONG p = Seg(0, 0, 10, 0), q = Seg(0, 5, 10, 5);
  EXPECT_EQ(f->HighlightPrim(p, 1), 0);
  // Marking a prim twice is refused and adds no second entry to the list.
  EXPECT_EQ(f->HighlightPrim(p, 1), -1);
  EXPECT_EQ(f->m_highlights.Count(), 1);
  EXPECT_EQ(f->HidePrim(q, 1), 0);
  // Cancelling the highlights forgets the hidden prim's entry too: it stays
  // hidden, and cancelling the hides no longer reaches it.
  f->CancelHighlight();
  EXPECT_FALSE(Prim(p).Flags & PRIM_HIGHLIGHT);
  EXPECT_TRUE(Prim(q).Flags & PRIM_HIDE);
  f->CancelHide();
  EXPECT_TRUE(Prim(q).Flags & PRIM_HIDE);
  // The list no longer holds this prim, so showing it again can't depend on the list.
  EXPECT_EQ(f->ShowHiddenPrims(), 0);
  EXPECT_FALSE(Prim(q).Flags & PRIM_HIDE);
}

TEST_F(MarksTest, HidingAnObjectPassesOverItsDeletedPrims) {
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG a = Seg(0, 0, 10, 0), b = Seg(0, 5, 10, 5);
  f->SetCurObject(-1);
  // Set directly on the prim, so it stays in the object's chain and HideObject has to step over
  // it.
  f->PrimAt(a)->Flags |= PRIM_DELETE;
  EXPECT_EQ(f->HideObject(o, 1), 0);
  EXPECT_TRUE(Prim(b).Flags & PRIM_HIDE);
  EXPECT_FALSE(Prim(a).Flags & PRIM_HIDE);
  // The one live prim is hidden already, so nothing is left to change and the call gives -1.
  EXPECT_EQ(f->HideObject(o, 1), -1);
}

TEST_F(MarksTest, MovePointMovesOneSelectedEndWithUndo) {
  LONG p = Seg(0, 0, 50, 0);
  f->SetUndo();
  // The pick at (49, 1) lies about 1.4 from the end at (50, 0) and far from the other end, so one
  // point is selected.
  ASSERT_EQ(f->SelectPointPoint(49, 1, 1), 1);
  ASSERT_EQ(f->CountSelectPoint(), 1);
  double x, y;
  f->StartSelectPoint();
  EXPECT_EQ(f->GetSelectPoint(&x, &y), 1);
  EXPECT_EQ(x, 50);
  ASSERT_EQ(f->MovePoint(5, 3), 0);
  EXPECT_TRUE(Prim(p).Flags & PRIM_DELETE);
  // The move marks the original deleted and appends a changed copy, which is therefore the last
  // prim. Its end goes from (50, 0) to (55, 3).
  const LONG copy = f->CountPrim() - 1;
  CAD_PrimRec c = Prim(copy);
  ASSERT_EQ(c.PointCount, 2);
  EXPECT_EQ(Point(c.PointStart).X, 0);
  EXPECT_EQ(Point(c.PointStart + 1).X, 55);
  EXPECT_EQ(Point(c.PointStart + 1).Y, 3);
  // The selected point now names the copy.
  CAD_SelPoint sp;
  std::memcpy(&sp, f->m_selPoints.Ptr(0), sizeof sp);
  EXPECT_EQ(sp.Prim, copy);
  f->SetUndo();
  ASSERT_EQ(f->Undo(), 0);
  // Undo swaps the delete flags back. The copy keeps its place in the table, marked deleted.
  EXPECT_FALSE(Prim(p).Flags & PRIM_DELETE);
  EXPECT_TRUE(Prim(copy).Flags & PRIM_DELETE);
}

TEST_F(MarksTest, MovePointInPlaceMovesByTheDrawingUnitsOnAnyLayer) {
  // Layer B of scale 50 with its origin moved by (10, 20): a stored unit is
  // a fiftieth of a drawing unit there.
  CAD_LayerRec b;
  ASSERT_EQ(w->GetLayer(&b, 1), 0);
  b.Scale = 50.0;
  b.OriginX = 10.0;
  b.OriginY = 20.0;
  w->SetLayer(&b, 1);
  LONG p = f->InsertPrim();
  f->PrimAt(p)->Layer = 1;
  f->SetCurPrim(p);
  f->AppendPoint(POINT_DATA | POINT_MOVE, 0, 0);
  f->AppendPoint(POINT_DATA | POINT_LINE, 100, 0);
  Boxed(p);
  // The end is at (12, 20) on the drawing layer.
  ASSERT_EQ(f->SelectPointPoint(12, 20, 1), 1);
  ASSERT_EQ(f->MovePointInPlace(5, 0), 0);
  // The shift of 5 drawing units is 5 * 50 = 250 stored units, so the end goes from 100 to 350.
  // The prim itself changes here, with no copy made.
  EXPECT_NEAR(Point(Prim(p).PointStart + 1).X, 350.0, 1e-9);
  EXPECT_NEAR(Point(Prim(p).PointStart).X, 0.0, 1e-9);
  EXPECT_TRUE(Prim(p).Flags & PRIM_SET_SIZE);
}

// The pick at (49, -0.5) is 0.5 from a's line but about 1.12 from b's nearest point, the shared
// vertex (50, 0), so a is taken.
TEST_F(MarksTest, PointSelectionPrefersTheNearerPrimAndTogglesInModeFour) {
  LONG a = Seg(0, 0, 50, 0), b = Seg(50, 0, 50, 50);
  // Near the shared vertex but nearer to a's line.
  ASSERT_EQ(f->SelectPointPoint(49, -0.5, 1), 1);
  CAD_SelPoint sp;
  ASSERT_EQ(f->CountSelectPoint(), 1);
  std::memcpy(&sp, f->m_selPoints.Ptr(0), sizeof sp);
  EXPECT_EQ(sp.Prim, a);
  (void)b;
  ASSERT_EQ(f->SelectPointPoint(49, -0.5, 4), 1);
  std::memcpy(&sp, f->m_selPoints.Ptr(0), sizeof sp);
  // Picking the same point in mode 4 deselects it by setting Prim to -1. The entry keeps its slot,
  // so code reading the list must pass over such entries.
  EXPECT_EQ(sp.Prim, -1);
  EXPECT_EQ(f->m_pointRepaint.Count(), 1);
  ASSERT_EQ(f->SelectPointRect(-1, -1, 60, 60, 2), 1);
  f->StartSelectPoint();
  std::vector<LONG> once, all;
  double x, y;
  for (LONG n; (n = f->GetSelectPoint(&x, &y)) >= 0;) once.push_back(n);
  // The loop above ran to the end of the selection, so the second reading has to start again.
  f->StartSelectPoint();
  for (LONG n; (n = f->GetSelectPointAll(&x, &y)) >= 0;) all.push_back(n);
  // Two prims with two ends give four points. The vertex (50, 0) belongs to both, which leaves
  // three distinct places.
  EXPECT_EQ(all.size(), 4u);
  EXPECT_EQ(once.size(), 3u);  // the shared vertex once
}

}  // namespace
