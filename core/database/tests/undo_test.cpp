// Undo and redo: step counters, the flips of records stamped with a step,
// the purge of undone steps, and the selections and repaint lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/tables.h"

namespace {

LONG LongAt(C_DIM& list, LONG i) {
  LONG v;
  std::memcpy(&v, list.Ptr(i), sizeof v);
  return v;
}
std::vector<LONG> Longs(C_DIM& list) {
  std::vector<LONG> out;
  for (LONG i = 0; i < list.Count(); ++i) out.push_back(LongAt(list, i));
  return out;
}

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = std::make_unique<CAD_FileData>();
    f->Init();
  }
  // A project as loading leaves it: cleared history, pending flag set.
  void AsLoaded() {
    f->ClearUndo();
    f->SetUndoPending(1);
  }
  CAD_PrimRec& Prim(LONG i) { return *reinterpret_cast<CAD_PrimRec*>(f->m_prims.Ptr(i)); }
  CAD_ObjectRec& Object(LONG i) { return *reinterpret_cast<CAD_ObjectRec*>(f->m_objects.Ptr(i)); }
  CAD_UndoStamp& PrimStamp(LONG i) { return *reinterpret_cast<CAD_UndoStamp*>(f->m_primStamps.Ptr(i)); }
  bool Deleted(LONG i) { return (Prim(i).Flags & PRIM_DELETE) != 0; }
  LONG NewPrim() {
    f->SetCurObject(-1);
    return f->InsertPrim();
  }
  void Select(LONG prim) {
    Prim(prim).Flags |= PRIM_SELECT;
    LONG v = prim;
    std::memcpy(f->m_selPrims.Add(), &v, sizeof v);
  }
  std::unique_ptr<CAD_FileData> f;
};

TEST_F(UndoTest, NewProjectKeepsWhatPrecedesTheFirstStepInTheBase) {
  NewPrim();
  EXPECT_EQ(f->SetUndo(), 2);
  EXPECT_EQ(f->GetUndoStep(), 2);
  EXPECT_EQ(f->GetUndoMarker(), 2);
  EXPECT_EQ(f->Undo(), -1);
  EXPECT_FALSE(Deleted(0));
  EXPECT_EQ(PrimStamp(0).Created, 1);
}

// The first command of a new project closes the empty base step as it
// starts: what it draws is step 2, and undo takes it back.
TEST_F(UndoTest, NewProjectsFirstCommandCanBeUndone) {
  EXPECT_EQ(f->SetUndo(), 2);
  EXPECT_EQ(f->SetUndo(), 2);
  NewPrim();
  EXPECT_EQ(f->SetUndo(), 3);
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_TRUE(Deleted(0));
  EXPECT_EQ(f->Undo(), -1);
  ASSERT_EQ(f->Redo(), 0);
  EXPECT_FALSE(Deleted(0));
}

TEST_F(UndoTest, LoadedProjectCountsFromStepTwo) {
  NewPrim();  // on file
  AsLoaded();
  EXPECT_EQ(f->SetUndo(), 2);  // closes the base step, empty
  EXPECT_EQ(f->SetUndo(), 2);  // nothing pending: unchanged
  LONG p = NewPrim();
  EXPECT_EQ(PrimStamp(p).Created, 2);
  EXPECT_EQ(f->SetUndo(), 3);
  EXPECT_EQ(f->GetUndoMarker(), 3);
  EXPECT_EQ(f->Undo(), 0);
  EXPECT_EQ(f->GetUndoMarker(), 2);
  EXPECT_TRUE(Deleted(p));
  EXPECT_FALSE(Deleted(0));
  EXPECT_EQ(PrimStamp(p).Created, -2);
  EXPECT_EQ(f->Undo(), -1);
  EXPECT_EQ(f->GetUndoMarker(), 2);
}

TEST_F(UndoTest, UndoThenRedoRestoresRecordsFlagsAndStamps) {
  AsLoaded();
  f->SetUndo();  // the base step closed
  LONG a = NewPrim();
  LONG b = NewPrim();
  f->SetUndo();  // step 2 closed
  f->DeletePrim(a);
  LONG c = NewPrim();
  f->SetUndo();  // step 3 closed
  ASSERT_EQ(f->GetUndoMarker(), 4);
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_FALSE(Deleted(a));
  EXPECT_TRUE(Deleted(c));
  EXPECT_EQ(PrimStamp(a).Deleted, -3);
  EXPECT_EQ(f->m_reverseRepaint, 1);
  ASSERT_EQ(f->Redo(), 0);
  EXPECT_EQ(f->GetUndoMarker(), 4);
  EXPECT_TRUE(Deleted(a));
  EXPECT_FALSE(Deleted(b));
  EXPECT_FALSE(Deleted(c));
  EXPECT_EQ(PrimStamp(a).Created, 2);
  EXPECT_EQ(PrimStamp(a).Deleted, 3);
  EXPECT_EQ(PrimStamp(c).Created, 3);
  EXPECT_EQ(f->Redo(), -1);
}

TEST_F(UndoTest, NewChangeAfterUndoDiscardsTheRedoHistory) {
  AsLoaded();
  f->SetUndo();
  LONG a = NewPrim();
  f->SetUndo();  // step 2
  LONG b = NewPrim();
  f->SetUndo();             // step 3
  ASSERT_EQ(f->Undo(), 0);  // undoes 3
  ASSERT_EQ(f->Undo(), 0);  // undoes 2
  EXPECT_TRUE(Deleted(a));
  EXPECT_TRUE(Deleted(b));
  LONG c = NewPrim();  // purges 2 and 3, stamped with the marker
  EXPECT_EQ(f->GetUndoStep(), 2);
  EXPECT_EQ(PrimStamp(c).Created, 2);
  EXPECT_EQ(PrimStamp(a).Created, 0);
  EXPECT_EQ(PrimStamp(b).Created, 0);
  EXPECT_EQ(f->Redo(), -1);
  EXPECT_TRUE(Deleted(a));
  EXPECT_TRUE(Deleted(b));
  f->SetUndo();
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_TRUE(Deleted(c));
  EXPECT_TRUE(Deleted(a));  // final: not brought back by the reused step number
}

TEST_F(UndoTest, PrimMadeAndDeletedInOneStepStaysDeleted) {
  AsLoaded();
  f->SetUndo();
  LONG p = NewPrim();
  f->DeletePrim(p);
  f->SetUndo();
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_TRUE(Deleted(p));
  ASSERT_EQ(f->Redo(), 0);
  EXPECT_TRUE(Deleted(p));
}

TEST_F(UndoTest, UndoOfDeletingASelectedPrimRestoresItUnselectedAndRepaints) {
  AsLoaded();
  LONG p = NewPrim();
  f->SetUndo();
  f->SetUndo();
  Select(p);
  f->DeletePrim(p);
  Prim(p).Flags |= PRIM_SELECT;  // still flagged as the display left it
  f->SetUndo();
  f->m_primRepaint.Clear();
  f->m_reverseRepaint = 0;
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_FALSE(Deleted(p));
  EXPECT_FALSE(Prim(p).Flags & PRIM_SELECT);
  EXPECT_EQ(f->m_selPrims.Count(), 0);
  std::vector<LONG> repaint = Longs(f->m_primRepaint);
  EXPECT_NE(std::find(repaint.begin(), repaint.end(), p), repaint.end());
  EXPECT_EQ(f->m_reverseRepaint, 1);
}

TEST_F(UndoTest, UndoOfAnObjectWithTwoPrimsDeletesAllThreeAndDropsSelections) {
  AsLoaded();
  f->InsertObject(0);  // the sentinel
  f->SetUndo();
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG p1 = f->InsertPrim();
  LONG p2 = f->InsertPrim();
  f->SetUndo();
  ASSERT_EQ(Prim(p1).Owner, o);
  Object(o).Flags |= OBJECT_SELECT;
  LONG v = o;
  std::memcpy(f->m_selObjects.Add(), &v, sizeof v);
  Select(p1);
  f->m_primRepaint.Clear();
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_TRUE(Object(o).Flags & OBJECT_DELETE);
  EXPECT_TRUE(Deleted(p1));
  EXPECT_TRUE(Deleted(p2));
  EXPECT_FALSE(Object(o).Flags & OBJECT_SELECT);
  EXPECT_FALSE(Prim(p1).Flags & PRIM_SELECT);
  EXPECT_EQ(f->m_selObjects.Count(), 0);
  EXPECT_EQ(f->m_selPrims.Count(), 0);
  // Prims are flipped from the last index down.
  std::vector<LONG> repaint = Longs(f->m_primRepaint);
  ASSERT_GE(repaint.size(), 2u);
  EXPECT_EQ(repaint[repaint.size() - 2], p2);
  EXPECT_EQ(repaint.back(), p1);
}

// Objects made in turn with their prims, as an import makes its parts: the
// step notes one run of each, and undo, redo and a purge still reach every
// record of both runs.
TEST_F(UndoTest, PartsMadeInTurnWithTheirPrimsKeepOneRunEach) {
  AsLoaded();
  f->InsertObject(0);  // the sentinel
  f->SetUndo();
  std::vector<LONG> objects, prims;
  for (int i = 0; i < 40; ++i) {
    objects.push_back(f->InsertObject(0));
    f->SetCurObject(objects.back());
    prims.push_back(f->InsertPrim());
    prims.push_back(f->InsertPrim());
  }
  f->SetCurObject(-1);
  const LONG step = f->GetUndoMarker();
  f->SetUndo();
  ASSERT_LT(static_cast<size_t>(step), f->m_undoTouched.size());
  EXPECT_EQ(f->m_undoTouched[static_cast<size_t>(step)].size(), 2u);
  ASSERT_EQ(f->Undo(), 0);
  for (LONG o : objects) EXPECT_TRUE(Object(o).Flags & OBJECT_DELETE) << o;
  for (LONG p : prims) EXPECT_TRUE(Deleted(p)) << p;
  ASSERT_EQ(f->Redo(), 0);
  for (LONG o : objects) EXPECT_FALSE(Object(o).Flags & OBJECT_DELETE) << o;
  for (LONG p : prims) EXPECT_FALSE(Deleted(p)) << p;
  // Undone and overwritten by a new step: every stamp of the runs forgets it.
  ASSERT_EQ(f->Undo(), 0);
  NewPrim();
  for (LONG p : prims) EXPECT_EQ(PrimStamp(p).Created, 0) << p;
}

TEST_F(UndoTest, UndoOfObjectTwoHundredFiftyFlagsItsValuesInBlockTwo) {
  AsLoaded();
  for (int i = 0; i < 250; ++i) f->InsertObject(0);
  f->SetUndo();
  LONG o = f->InsertObject(0);
  ASSERT_EQ(o, 250);
  f->SetCurObject(o);
  ASSERT_EQ(f->SetAttribute(1, 1, "value", 0, 0, 0), 0);
  ASSERT_EQ(f->SetAttribute(2, 1, "user value", 0, 0, 0), 0);
  f->SetUndo();
  ASSERT_EQ(f->Undo(), 0);
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT* block = f->AttrBlock(kind, 250);
    ASSERT_EQ(block, reinterpret_cast<C_DIMEXT*>((kind == 1 ? f->m_sysValueBlocks : f->m_userValueBlocks).Ptr(2)));
    ASSERT_EQ(block->Count(), 1);
    EXPECT_TRUE(reinterpret_cast<CAD_AttrRec*>(block->Ptr(0))->Flags & ATTRIBUTE_DELETE);
  }
  ASSERT_EQ(f->Redo(), 0);
  EXPECT_FALSE(reinterpret_cast<CAD_AttrRec*>(f->AttrBlock(1, 250)->Ptr(0))->Flags & ATTRIBUTE_DELETE);
}

TEST_F(UndoTest, RestoredTextPrimIsSizedAgain) {
  AsLoaded();
  LONG p = NewPrim();
  f->SetCurPrim(p);
  f->AppendPoint(POINT_DATA | TEXT_ORIGIN, 0, 0);
  CAD_PointRec* text = reinterpret_cast<CAD_PointRec*>(f->m_points.Ptr(f->AppendPoint(STRING_DATA | TEXT_END, 0, 0)));
  std::memcpy(text->Text, "A", 2);
  f->SetUndo();
  f->SetUndo();
  f->DeletePrim(p);
  f->SetUndo();
  Prim(p).Flags &= static_cast<uint16_t>(~PRIM_SET_SIZE);
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_TRUE(Prim(p).Flags & PRIM_SET_SIZE);
}

TEST_F(UndoTest, StampsForMissingOrExistingIndicesChangeNothing) {
  NewPrim();
  AsLoaded();
  ASSERT_EQ(f->SetUndo(), 2);
  f->StampDeletePrim(5);       // no such stamp
  f->StampInsertPrim(0);       // already stamped
  EXPECT_EQ(f->SetUndo(), 2);  // nothing became pending
  EXPECT_EQ(PrimStamp(0).Created, 0);
  EXPECT_EQ(PrimStamp(0).Deleted, 0);
}

TEST_F(UndoTest, ClearUndoSizesAndZeroesEveryStampArray) {
  NewPrim();
  NewPrim();
  f->SetUndo();
  f->m_primStamps.Count(1);  // one stamp missing
  f->ClearUndo();
  EXPECT_EQ(f->m_primStamps.Count(), 2);
  EXPECT_EQ(PrimStamp(0).Created, 0);
  EXPECT_EQ(PrimStamp(1).Created, 0);
  EXPECT_EQ(f->GetUndoStep(), 1);
  EXPECT_EQ(f->GetUndoMarker(), 1);
}

// A load clears the stamps of every prim, block by block: stamps left from
// before in every block, and some missing at the end, all read zero after.
TEST_F(UndoTest, ClearUndoZeroesStampsInEveryBlock) {
  const LONG per = LONG(f->m_primStamps.m_perBlock);
  ASSERT_GT(per, 1);
  const LONG n = per * 2 + per / 2;
  CAD_PrimRec p;
  CAD_InitPrimRec(p);
  for (LONG i = 0; i < n; ++i) ASSERT_GE(cad::Append(f->m_prims, p), 0);
  for (LONG i = 0; i < n; ++i) std::memset(f->m_primStamps.Ptr(i), 0x5A, sizeof(CAD_UndoStamp));
  f->m_primStamps.Count(n - per);  // the last stamps missing, the block of the first of them partly
  f->ClearUndo();
  ASSERT_EQ(f->m_primStamps.Count(), n);
  LONG dirty = 0;
  for (LONG i = 0; i < n; ++i) dirty += PrimStamp(i).Created != 0 || PrimStamp(i).Deleted != 0;
  EXPECT_EQ(dirty, 0);
}

TEST_F(UndoTest, OpenStepStaysInForceThroughUndoOfThePreviousStep) {
  AsLoaded();
  f->SetUndo();
  LONG a = NewPrim();
  f->SetUndo();        // step 2 closed
  LONG b = NewPrim();  // stamped 3, not closed
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_TRUE(Deleted(a));
  EXPECT_FALSE(Deleted(b));
}

}  // namespace
