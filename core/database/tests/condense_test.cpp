// Condensing in memory and the data check: indices renumbered as a
// condensing save renumbers them, values found again through their object,
// and the repair keeping the last of several value runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/database/filedata.h"
#include "core/database/tables.h"
#include "core/database/tests/fixture.h"

namespace {

class Condense : public fixture::Project {
 protected:
  // n objects of type 1 (index 1..n), each with a line of length i and the
  // system value 3 holding "v<i>".
  void Objects(int n) {
    int16_t type = f->SetObjectType("wall", "WAL:");
    ASSERT_GT(type, 0);
    for (const char* name : {"a", "b", "c", "d"}) f->SetAttType(1, type, name);
    for (int i = 1; i <= n; ++i) {
      LONG o = f->InsertObject(type);
      ASSERT_EQ(o, i);
      f->SetCurObject(o);
      Line(0, 0, i, 0);
      f->SetCurObject(o);
      ASSERT_GE(f->AddAttribute(1, 3, ("v" + std::to_string(i)).c_str(), 0, 0, 0), 0);
    }
  }
  std::string Value(LONG object, int16_t no) {
    f->SetCurObject(object);
    char out[256] = {};
    int copy = 0, mask = 0, seq = 0;
    if (f->GetAttribute(1, no, out, &copy, &mask, &seq) < 0) return "(none)";
    return out;
  }
  double LineLength(LONG prim) {
    CAD_PrimRec p = Prim(prim);
    CAD_PointRec end = Point(p.PointStart + p.PointCount - 1);
    return end.X;
  }
};

TEST_F(Condense, NothingDeletedChangesNothing) {
  Objects(3);
  LONG objects = f->CountObject(), prims = f->CountPrim(), points = f->CountPrimPoint();
  EXPECT_EQ(f->Condense(), 0);
  EXPECT_EQ(f->CountObject(), objects);
  EXPECT_EQ(f->CountPrim(), prims);
  EXPECT_EQ(f->CountPrimPoint(), points);
}

TEST_F(Condense, ADeletedObjectMovesTheLaterOnesDown) {
  Objects(250);
  CAD_ObjectRec before = Object(200);
  LONG prim200 = Object(200).FirstPrim;
  double length = LineLength(prim200);
  ASSERT_EQ(Value(200, 3), "v200");
  f->SetUndo();
  ASSERT_EQ(f->DeleteObject(150), 0);
  LONG points = f->CountPrimPoint();
  ASSERT_EQ(f->Condense(), 1);
  EXPECT_EQ(f->CountObject(), 250);  // the sentinel and 249
  EXPECT_EQ(f->CountPrim(), 249);
  EXPECT_LT(f->CountPrimPoint(), points);
  CAD_ObjectRec moved = Object(199);
  EXPECT_EQ(moved.Id, before.Id);
  EXPECT_EQ(moved.Serial, before.Serial);
  ASSERT_GE(moved.FirstPrim, 0);
  EXPECT_EQ(Prim(moved.FirstPrim).Owner, 199);
  EXPECT_DOUBLE_EQ(LineLength(moved.FirstPrim), length);
  EXPECT_EQ(f->GetPrimCount(199), 1);
  EXPECT_EQ(Value(199, 3), "v200");
  EXPECT_EQ(Value(149, 3), "v149");
  EXPECT_EQ(Value(150, 3), "v151");
  EXPECT_EQ(f->GetEditFlag(), 1);
  // Undo has nothing left to take back.
  EXPECT_EQ(f->GetUndoStep(), 1);
  f->Undo();
  EXPECT_EQ(f->CountObject(), 250);
  EXPECT_EQ(Object(199).Id, before.Id);
  EXPECT_EQ(f->Condense(), 0);
}

TEST_F(Condense, TheDataCheckKeepsTheLastOfTwoRuns) {
  Objects(2);
  f->SetCurObject(1);
  ASSERT_GE(f->AddAttribute(1, 4, "x", 0, 0, 0), 0);
  ASSERT_GE(f->AddAttribute(1, 3, "second", 0, 0, 0), 0);
  // A value whose object does not exist.
  C_DIMEXT* block = f->AttrBlock(1, 1);
  ASSERT_NE(block, nullptr);
  CAD_AttrRec orphan{};
  orphan.ObjectId = 9999;
  orphan.No = 3;
  std::strcpy(orphan.Text, "lost");
  ASSERT_GE(cad::Append(*block, orphan), 0);
  LONG count = block->Count();
  f->SetEditFlag(0);

  EXPECT_EQ(f->CheckData(0), 1);
  EXPECT_EQ(block->Count(), count);  // nothing changed without repair
  EXPECT_EQ(f->GetEditFlag(), 0);
  EXPECT_EQ(f->CheckData(1), 0);
  EXPECT_EQ(f->GetEditFlag(), 1);
  EXPECT_EQ(Value(1, 3), "second");
  EXPECT_EQ(Value(1, 4), "x");
  EXPECT_EQ(Value(2, 3), "v2");
  bool orphanLive = false;
  for (LONG i = 0; i < block->Count(); ++i) {
    const CAD_AttrRec* r = cad::At<CAD_AttrRec>(*block, i);
    if (r->ObjectId == 9999 && !(r->Flags & ATTRIBUTE_DELETE)) orphanLive = true;
  }
  EXPECT_FALSE(orphanLive);
  EXPECT_EQ(f->CheckData(0), 0);
}

TEST_F(Condense, TheDataCheckFindsBrokenObjectsAndPrims) {
  Objects(2);
  EXPECT_EQ(f->CheckData(0), 0);
  CAD_ObjectRec o = Object(2);
  o.Serial = 0;
  f->PutObject(2, &o);
  EXPECT_EQ(f->CheckData(0), 1);
  EXPECT_EQ(f->CheckData(1), 0);
  EXPECT_TRUE(Object(2).Flags & OBJECT_DELETE);
  EXPECT_EQ(f->CheckData(0), 0);  // its values went with it
  // A prim whose points run past the table.
  LONG p = Line(0, 0, 1, 1);
  CAD_PrimRec r = Prim(p);
  r.PointCount = 1000;
  f->PutPrim(p, &r);
  EXPECT_EQ(f->CheckData(0), 1);
  EXPECT_EQ(f->CheckData(1), 0);
  EXPECT_TRUE(Prim(p).Flags & PRIM_DELETE);
}

}  // namespace
