// Objects and prims: insertion, chains, replacement by a copy, copies,
// deletion, the current object and prim.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/database/projectfile.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/fixture.h"

using fixture::Project;

namespace {
class Prims : public Project {};
}  // namespace

TEST_F(Prims, PrimWithoutRecordTakesTheCurrentAttributesAndNoOwner) {
  f->SetCurColor(3);
  f->SetCurLStyle(2);
  f->SetCurFont(4);
  f->SetCurPattern(7);
  f->SetCurBack(5);
  f->SetCurLayerIdx(2);
  f->SetCurObject(-1);
  fixture::LogCapture log;
  LONG p = f->InsertPrim();
  EXPECT_EQ(log.Take(), std::vector<std::string>{"Insert Prim:PRJID=" + std::to_string(f->GetFileId()) +
                                                 ", Idx=" + std::to_string(p)});
  CAD_PrimRec r = Prim(p);
  EXPECT_EQ(r.Owner, 0);
  EXPECT_EQ(r.Next, -1);
  EXPECT_EQ(r.Color, 3);
  EXPECT_EQ(r.LStyle, 2);
  EXPECT_EQ(r.Font, 4);
  EXPECT_EQ(r.Pattern, 7);
  EXPECT_EQ(r.Back, 5);
  EXPECT_EQ(r.Layer, 2);
  EXPECT_EQ(r.PointStart, -1);
  EXPECT_EQ(r.MinX, 1000000000);
  EXPECT_EQ(r.MaxY, -1000000000);
  EXPECT_TRUE(r.Flags & PRIM_SET_SIZE);
  EXPECT_EQ(f->GetCurPrim(), -1);  // the current prim is not changed
  EXPECT_EQ(f->GetEditFlag(), 1);
}

TEST_F(Prims, PrimsOfTheCurrentObjectFormItsChain) {
  LONG o = f->InsertObject(0);
  EXPECT_EQ(o, 1);  // after the sentinel
  f->SetCurObject(o);
  LONG a = f->InsertPrim();
  LONG loose = -1;
  {
    CAD_PrimRec g;
    CAD_InitPrimRec(g);
    g.Flags |= PRIM_GROUP;
    g.Owner = 9;  // a group id
    loose = f->InsertPrim(&g);
  }
  LONG b = f->InsertPrim();
  LONG c = f->InsertPrim();
  EXPECT_EQ(Object(o).FirstPrim, a);
  EXPECT_EQ(Prim(a).Next, b);
  EXPECT_EQ(Prim(b).Next, c);
  EXPECT_EQ(Prim(c).Next, -1);
  EXPECT_EQ(Prim(loose).Next, -1);  // group prims take no part in chains
  EXPECT_EQ(f->GetPrimCount(o), 3);
  f->DeletePrim(b);
  ASSERT_EQ(f->StartObjectPrim(o), 0);
  EXPECT_EQ(f->GetObjectPrim(), a);
  EXPECT_EQ(f->GetObjectPrim(), c);
  EXPECT_EQ(f->GetObjectPrim(), -1);
  EXPECT_EQ(f->StartObjectPrim(99), -1);
  EXPECT_EQ(f->GetObjectPrim(), -1);
}

TEST_F(Prims, ThousandsOfPrimsReadBackUnchanged) {
  LONG first = f->CountPrim();
  for (int i = 0; i < 3000; ++i) {
    LONG p = f->InsertPrim();
    ASSERT_EQ(p, first + i);
    if (i == 10) f->SetCurPrim(p);
  }
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(Prim(first + i).Id, first + i + 1) << i;
  EXPECT_EQ(f->GetCurPrim(), first + 10);
}

// Room asked for before a bulk insertion: the tables do not move while the
// prims come, what was there stays, and the insertion is still undone as
// one step.
TEST_F(Prims, ReservedRoomTakesABulkInsertionWithoutMoving) {
  const LONG kept = Line(1, 2, 3, 4);
  const CAD_PrimRec keptRec = Prim(kept);
  f->SetUndo();
  const LONG first = f->CountPrim(), firstPoint = f->CountPrimPoint();
  f->ReservePrims(3000, 6000);
  const char* prims = f->m_prims.Ptr(first);
  const char* points = f->m_points.Ptr(firstPoint);
  f->m_prims.Count(first);
  f->m_points.Count(firstPoint);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(Line(i, 0, i, 5), first + i);
  EXPECT_EQ(f->m_prims.Ptr(first), prims);
  EXPECT_EQ(f->m_points.Ptr(firstPoint), points);
  EXPECT_EQ(f->CountPrimPoint(), firstPoint + 6000);
  CAD_PointRec last{};
  ASSERT_EQ(f->GetPointAt(0, firstPoint + 5999, &last), 0);
  EXPECT_EQ(last.X, 2999);
  EXPECT_EQ(last.Y, 5);
  const CAD_PrimRec keptNow = Prim(kept);
  EXPECT_EQ(std::memcmp(&keptRec, &keptNow, sizeof keptRec), 0);
  // Past the room the tables grow as before.
  ASSERT_EQ(Line(0, 0, 1, 1), first + 3000);
  f->SetUndo();
  ASSERT_EQ(f->Undo(), 0);
  for (LONG i = first; i <= first + 3000; ++i) ASSERT_TRUE(Prim(i).Flags & PRIM_DELETE) << i;
  EXPECT_FALSE(Prim(kept).Flags & PRIM_DELETE);
}

TEST_F(Prims, ModifyKeepsTheOldRecordDeletedAndMovesTheSelection) {
  LONG p = Line(0, 0, 10, 0);
  // Select it with a selected point on it.
  CAD_PrimRec r = Prim(p);
  r.Flags |= PRIM_SELECT;
  f->PutPrim(p, &r);
  *reinterpret_cast<LONG*>(f->m_selPrims.Add()) = p;
  CAD_SelPoint sp{p, 1};
  std::memcpy(f->m_selPoints.Add(), &sp, sizeof sp);
  f->SetUndo();
  LONG before = f->GetUndoMarker();

  f->SetCurLayerIdx(2);
  LONG n = f->ModifyPrim(p, 2);
  ASSERT_GT(n, p);
  EXPECT_TRUE(Prim(p).Flags & PRIM_DELETE);
  EXPECT_FALSE(Prim(p).Flags & PRIM_SELECT);
  EXPECT_EQ(Prim(n).Layer, 2);
  EXPECT_TRUE(Prim(n).Flags & PRIM_SELECT);
  EXPECT_FALSE(Prim(n).Flags & PRIM_DELETE);
  EXPECT_EQ(Prim(n).PointStart, Prim(p).PointStart);  // geometry kept
  EXPECT_EQ(List(f->m_selPrims), std::vector<LONG>{n});
  EXPECT_EQ(List(f->m_primRepaint), std::vector<LONG>{p});
  CAD_SelPoint moved, repaint;
  std::memcpy(&moved, f->m_selPoints.Ptr(0), sizeof moved);
  std::memcpy(&repaint, f->m_pointRepaint.Ptr(0), sizeof repaint);
  EXPECT_EQ(moved.Prim, n);
  EXPECT_EQ(repaint.Prim, p);

  // Undo of the step brings the old record back.
  f->SetUndo();
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_FALSE(Prim(p).Flags & PRIM_DELETE);
  EXPECT_TRUE(Prim(n).Flags & PRIM_DELETE);
  EXPECT_EQ(f->GetUndoMarker(), before);
}

TEST_F(Prims, ModifyWithNewGeometryAndIntoTheCurrentObject) {
  LONG p = Line(0, 0, 10, 0);
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG n = f->ModifyPrim(p, 1 | 4);
  EXPECT_EQ(Prim(n).Owner, o);
  EXPECT_EQ(Prim(n).PointStart, -1);
  EXPECT_EQ(Prim(n).PointCount, 0);
  EXPECT_TRUE(Prim(n).Flags & PRIM_SET_SIZE);
  EXPECT_EQ(Object(o).FirstPrim, n);
  EXPECT_EQ(f->ModifyPrim(f->CountPrim(), 0), -1);
}

TEST_F(Prims, ModifyRefusesSharedPrimsIntoAnObject) {
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG p = Line(0, 0, 1, 1);
  f->InsertLinkObject(o, 5, 5, 0);
  ASSERT_TRUE(Prim(p).Flags & PRIM_ORIGIN);
  LONG count = f->CountPrim();
  EXPECT_EQ(f->ModifyPrim(p, 1), -2);
  EXPECT_EQ(f->CountPrim(), count);
  EXPECT_FALSE(Prim(p).Flags & PRIM_DELETE);
}

TEST_F(Prims, CopyGetsItsOwnPoints) {
  LONG p = Line(0, 0, 10, 0);
  LONG points = f->CountPrimPoint();
  LONG c = f->CopyPrim(p, 0);
  EXPECT_EQ(Prim(c).PointCount, 2);
  EXPECT_EQ(Prim(c).PointStart, points);
  EXPECT_EQ(f->CountPrimPoint(), points + 2);
  EXPECT_EQ(Point(points + 1).X, 10.0);
  LONG e = f->CopyPrim(p, 5);
  EXPECT_EQ(Prim(e).PointStart, -1);
  EXPECT_EQ(Prim(e).MinX, 1000000000);
}

TEST_F(Prims, APrimLikeAnotherTakesItsRecordAndPointsOfItsOwn) {
  const LONG model = Line(0, 0, 10, 0);
  f->RefreshPrimExtent(model);
  CAD_PrimRec* m = f->PrimAt(model);
  m->Color = 4, m->LStyle = 3, m->Back = 2, m->Flags |= PRIM_HIDE_PARTNER;
  CAD_PrimExtRec ext{};
  ext.HideBits = 0x10;
  ASSERT_EQ(f->PutPrimExt(model, &ext), 0);
  auto point = [](uint32_t kind, double x, double y) {
    CAD_PointRec r{};
    r.Code = POINT_DATA | kind, r.X = x, r.Y = y;
    return r;
  };
  const CAD_PointRec run[] = {point(POINT_MOVE, -3.5, 2), point(POINT_LINE, 4, 7.25), point(POINT_MOVE, 20, 20),
                              point(POINT_LINE, 21, -1)};
  f->SetCurPrim(-1);
  const LONG points = f->CountPrimPoint();
  fixture::LogCapture log;
  const LONG p = f->InsertPrimLike(model, run, 4);
  EXPECT_TRUE(log.Take().empty());
  ASSERT_EQ(p, model + 1);
  EXPECT_EQ(f->GetCurPrim(), -1);
  const CAD_PrimRec r = Prim(p), a = Prim(model);
  EXPECT_EQ(r.Id, a.Id + 1);
  EXPECT_EQ(r.Color, 4);
  EXPECT_EQ(r.LStyle, 3);
  EXPECT_EQ(r.Back, 2);
  EXPECT_EQ(r.Layer, a.Layer);
  EXPECT_EQ(r.Owner, a.Owner);
  EXPECT_EQ(r.Flags, a.Flags);  // the box measured, as the model's
  EXPECT_EQ(r.Next, -1);
  EXPECT_EQ(r.PointStart, points);
  EXPECT_EQ(r.PointCount, 4);
  CAD_PrimExtRec got{};
  ASSERT_GE(f->GetPrimExt(p, &got), 0);
  EXPECT_EQ(got.HideBits, 0x10);
  for (LONG i = 0; i < 4; ++i) {
    EXPECT_EQ(Point(points + i).Code, run[i].Code) << i;
    EXPECT_EQ(Point(points + i).X, run[i].X) << i;
    EXPECT_EQ(Point(points + i).Y, run[i].Y) << i;
  }
  // The box the decoder measures from the points.
  f->PrimAt(p)->Flags |= PRIM_SET_SIZE;
  const CAD_PrimRec mine = Prim(p);
  f->RefreshPrimExtent(p);
  const CAD_PrimRec measured = Prim(p);
  EXPECT_EQ(mine.MinX, measured.MinX);
  EXPECT_EQ(mine.MinY, measured.MinY);
  EXPECT_EQ(mine.MaxX, measured.MaxX);
  EXPECT_EQ(mine.MaxY, measured.MaxY);
  EXPECT_EQ(measured.MinX, -3);  // boxes are cut toward zero
  EXPECT_EQ(measured.MaxY, 20);
  // Refused, nothing added: a run that does not start with a move, a text
  // piece, no points, a model that is not there or that shares its points.
  const LONG prims = f->CountPrim(), all = f->CountPrimPoint();
  const CAD_PointRec lineFirst[] = {point(POINT_LINE, 0, 0), point(POINT_LINE, 1, 1)};
  CAD_PointRec text[] = {point(POINT_MOVE, 0, 0), point(POINT_LINE, 1, 1)};
  text[1].Code = STRING_DATA;
  EXPECT_EQ(f->InsertPrimLike(model, lineFirst, 2), -1);
  EXPECT_EQ(f->InsertPrimLike(model, text, 2), -1);
  EXPECT_EQ(f->InsertPrimLike(model, run, 0), -1);
  EXPECT_EQ(f->InsertPrimLike(model, nullptr, 4), -1);
  EXPECT_EQ(f->InsertPrimLike(prims, run, 4), -1);
  EXPECT_EQ(f->InsertPrimLike(-1, run, 4), -1);
  f->PrimAt(model)->Flags |= PRIM_LINK;
  EXPECT_EQ(f->InsertPrimLike(model, run, 4), -1);
  EXPECT_EQ(f->CountPrim(), prims);
  EXPECT_EQ(f->CountPrimPoint(), all);
}

TEST_F(Prims, DeleteAndCurrentPrim) {
  LONG a = Line(0, 0, 1, 0);
  LONG b = Line(0, 0, 2, 0);
  ASSERT_EQ(f->SetCurPrim(a), 0);
  fixture::LogCapture log;
  EXPECT_EQ(f->DeletePrim(b), 0);
  EXPECT_EQ(log.Take(), std::vector<std::string>{"Delete Prim:PRJID=" + std::to_string(f->GetFileId()) +
                                                 ", Idx=" + std::to_string(b)});
  // A deleted prim cannot become current; the current one stays.
  EXPECT_EQ(f->SetCurPrim(b), -1);
  EXPECT_EQ(f->GetCurPrim(), a);
  EXPECT_EQ(f->SetCurPrim(f->CountPrim()), -1);
  EXPECT_EQ(f->GetCurPrim(), a);
  EXPECT_EQ(f->SetCurPrim(-5), -1);
  EXPECT_EQ(f->GetCurPrim(), -1);
  EXPECT_EQ(f->DeletePrim(-1), -1);
  f->SetCurPrim(a);
  f->DeletePrim(a);
  EXPECT_EQ(f->GetCurPrim(), -1);
}

TEST_F(Prims, DeleteSelectedObjectLeavesAHoleInTheSelection) {
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG p = f->InsertPrim();
  CAD_ObjectRec r = Object(o);
  r.Flags |= OBJECT_SELECT;
  f->PutObject(o, &r);
  *reinterpret_cast<LONG*>(f->m_selObjects.Add()) = o;
  EXPECT_EQ(f->CountSelectObject(), 1);
  EXPECT_EQ(f->DeleteObject(o), 0);
  EXPECT_EQ(List(f->m_selObjects), std::vector<LONG>{-1});
  EXPECT_EQ(f->CountSelectObject(), 0);
  EXPECT_TRUE(Object(o).Flags & OBJECT_DELETE);
  EXPECT_FALSE(Object(o).Flags & OBJECT_SELECT);
  EXPECT_TRUE(Prim(p).Flags & PRIM_DELETE);
  EXPECT_EQ(f->GetCurObject(), -1);
  EXPECT_EQ(List(f->m_objectRepaint), std::vector<LONG>{o});
  EXPECT_EQ(f->DeleteObject(f->CountObject()), -1);
}

TEST_F(Prims, ModifyObjectMovesTheSelectionAndKeepsTheType) {
  LONG o = f->InsertObject(4);
  CAD_ObjectRec r = Object(o);
  r.Flags |= OBJECT_SELECT;
  f->PutObject(o, &r);
  *reinterpret_cast<LONG*>(f->m_selObjects.Add()) = o;
  LONG n = f->ModifyObject(o, 0);
  ASSERT_GT(n, o);
  EXPECT_TRUE(Object(o).Flags & OBJECT_DELETE);
  EXPECT_EQ(Object(n).Type, 4);
  EXPECT_EQ(Object(n).Id, Object(o).Id);
  EXPECT_TRUE(Object(n).Flags & OBJECT_SELECT);
  EXPECT_EQ(Object(n).FirstPrim, -1);
  EXPECT_EQ(List(f->m_selObjects), std::vector<LONG>{n});
  EXPECT_EQ(List(f->m_objectRepaint), std::vector<LONG>{o});
  EXPECT_EQ(f->ModifyObject(0, 1), -1);  // the sentinel is no object
}

TEST_F(Prims, CopyObjectTakesTheCopiedValuesAndANewSerial) {
  CAD_ObjectTypeRec t{};
  t.Id = 7;
  std::memcpy(f->m_objectTypes.Add(), &t, sizeof t);
  LONG o = f->InsertObject(7);
  EXPECT_EQ(Object(o).Serial, 1);
  C_DIMEXT* block = f->AttrBlock(1, o);
  ASSERT_NE(block, nullptr);
  CAD_AttrRec keep{}, drop{};
  keep.ObjectId = Object(o).Id;
  keep.No = 1;
  keep.Flags = ATTRIBUTE_COPY;
  std::strcpy(keep.Text, "W1");
  drop = keep;
  drop.No = 2;
  drop.Flags = 0;
  std::memcpy(block->Ptr(block->Count()), &keep, sizeof keep);
  std::memcpy(block->Ptr(block->Count()), &drop, sizeof drop);
  LONG c = f->CopyObject(o);
  EXPECT_EQ(Object(c).Serial, 2);
  EXPECT_NE(Object(c).Id, Object(o).Id);
  block = f->AttrBlock(1, c);
  int copied = 0;
  for (LONG i = 0; i < block->Count(); ++i) {
    CAD_AttrRec a;
    std::memcpy(&a, block->Ptr(i), sizeof a);
    if (a.ObjectId == Object(c).Id) {
      ++copied;
      EXPECT_STREQ(a.Text, "W1");
    }
  }
  EXPECT_EQ(copied, 1);
}

TEST_F(Prims, AttributeBlocksFollowObjectIndices) {
  while (f->CountObject() < 251) f->InsertObject(0);
  EXPECT_NE(f->AttrBlock(1, 250), nullptr);
  EXPECT_NE(f->AttrBlock(2, 250), nullptr);
  EXPECT_NE(f->AttrStampBlock(1, 250), nullptr);
  EXPECT_EQ(f->m_sysValueBlocks.Count(), 3);
  EXPECT_EQ(f->AttrBlock(1, 300), nullptr);
}

namespace {
// Everything a line prim leaves in a project: the records of the prim,
// point, stamp and count tables, the objects' chains, the undo notes and
// the current prim and object.
struct LineTrace {
  std::vector<std::string> tables;
  std::vector<std::string> notes;
  LONG curPrim = 0, curObject = 0, ids = 0;
};

std::string Bytes(C_DIM& t) {
  std::string s;
  for (LONG i = 0; i < t.Count(); ++i) s.append(t.Ptr(i), t.Length());
  return s;
}
std::string Bytes(C_DIMEXT& t) {
  std::string s;
  for (LONG i = 0; i < t.Count(); ++i) s.append(t.Ptr(i), t.Length());
  return s;
}

struct LineCase {
  LONG object;
  int16_t layer, color, lstyle;
  double x1, y1, x2, y2;
  bool logged;
};

// Lines into the sentinel, a plain object (twice, so that they chain and
// share an undo note), a selected object, no object, an origin and its
// link (whose prims share points), on a layer of another scale and origin
// and under a turned drawing, and one with the command log on.
const LineCase kLineCases[] = {
    {0, 0, 3, 2, 0, 0, 10, 0, false},
    {1, 1, 4, 5, -1.5, 2.25, 7, 8, false},
    {1, 1, 4, 6, 7, 8, 9, 1, false},
    {2, 0, 1, 2, 1e6, -1e6, 3, 4, false},
    {99, 0, 1, 2, 0, 0, 1, 1, false},
    {3, 0, 5, 2, 0, 0, 4, 4, false},
    {4, 2, 6, 3, 1, 1, 2, 2, false},
    {1, 0, 7, 2, 0.1, 0.2, 0.3, 0.4, true},
    {0, 2, 2, 1, 123.456, 0, 0, 123.456, false},
};

class LinePrims : public Project {
 protected:
  LineTrace Run(bool whole) {
    LONG plain = f->InsertObject(0), selected = f->InsertObject(0), origin = f->InsertObject(0);
    EXPECT_EQ(plain, 1);
    CAD_ObjectRec o = Object(selected);
    o.Flags |= OBJECT_SELECT;
    f->PutObject(selected, &o);
    f->SetCurObject(origin);
    Line(0, 0, 10, 0);
    {
      fixture::BufferAngle unturned(0.0);
      EXPECT_EQ(f->InsertLinkObject(origin, 100, 50, 0.5), 4);
    }
    w->SetDrawAngle(0.25);
    f->SetUndo();
    for (const LineCase& c : kLineCases) {
      f->SetCurLayerIdx(c.layer);
      std::unique_ptr<fixture::LogCapture> log;
      if (c.logged) log = std::make_unique<fixture::LogCapture>();
      if (whole) {
        const LONG before = f->CountPrim();
        const LONG p = f->InsertLinePrim(c.object, c.color, c.lstyle, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(p, c.object == 99 ? -1 : before) << c.object;
      } else if (f->SetCurObject(c.object) == 0) {
        const LONG p = f->InsertPrim();
        f->SetCurPrim(p);
        f->SetCurPrimColor(c.color);
        f->SetCurPrimLStyle(c.lstyle);
        f->DrawLine(c.x1, c.y1, c.x2, c.y2);
      }
    }
    LineTrace t;
    t.tables = {Bytes(f->m_prims),      Bytes(f->m_primExts),   Bytes(f->m_points),
                Bytes(f->m_primStamps), Bytes(f->m_primCounts), Bytes(f->m_objects)};
    for (const auto& step : f->m_undoTouched)
      for (const auto& n : step)
        t.notes.push_back(std::to_string(n.table) + " " + std::to_string(n.index) + " " + std::to_string(n.pos));
    t.curPrim = f->GetCurPrim();
    t.curObject = f->GetCurObject();
    t.ids = f->m_primIdCounter;
    w->SetDrawAngle(0.0);
    return t;
  }
};
}  // namespace

// The whole-line call leaves the project as the six calls it stands for.
TEST_F(LinePrims, MadeWholeAsByItsSteps) {
  const LineTrace steps = Run(false);
  TearDown();
  SetUp();
  const LineTrace whole = Run(true);
  ASSERT_EQ(steps.tables.size(), whole.tables.size());
  for (size_t i = 0; i < steps.tables.size(); ++i) EXPECT_TRUE(steps.tables[i] == whole.tables[i]) << "table " << i;
  EXPECT_EQ(steps.notes, whole.notes);
  EXPECT_EQ(steps.curPrim, whole.curPrim);
  EXPECT_EQ(steps.curObject, whole.curObject);
  EXPECT_EQ(steps.ids, whole.ids);
  // Not a trace of nothing: every line but the one without an object made
  // a prim, and the link's shares its origin's points.
  EXPECT_GE(whole.ids, 1 + 8 + 1);
  EXPECT_FALSE(whole.notes.empty());
}

// A prim without extension values has its record left to the table's zeros
// where no record ever stood. It must read, undo, save and reload as a prim
// whose zeros were written, also in a slot a record with values once held
// (condensing moves the records down and leaves their old bytes behind).
TEST_F(Prims, ExtensionRecordLeftToTheTablesZerosIsAZeroRecord) {
  CAD_PrimExtRec values{};
  values.GradKind = 2, values.GradColor1 = 5, values.HideBits = 0x30, values.GradRgb = 0x123456;
  values.GradParam = 0.75;
  const LONG gone = Line(0, 0, 1, 0);
  ASSERT_EQ(f->PutPrimExt(Line(0, 0, 2, 0), &values), 0);
  ASSERT_EQ(f->DeletePrim(gone), 0);
  ASSERT_EQ(f->Condense(), 1);
  ASSERT_EQ(f->CountPrim(), 1);  // the prim of values moved to 0; slot 1 still holds its old bytes
  const LONG kept = 0;
  f->SetUndo();
  const LONG reused = Line(0, 1, 3, 1);  // the slot of those bytes
  const LONG fresh = Line(0, 2, 4, 2);   // a slot never given out
  const LONG written = Line(0, 3, 5, 3);
  const CAD_PrimExtRec zero{};
  ASSERT_EQ(f->PutPrimExt(written, &zero), 0);  // zeros stored by hand
  ASSERT_EQ(reused, 1);
  f->SetUndo();
  auto ext = [](CAD_FileData& p, LONG i) {
    CAD_PrimExtRec e;
    std::memset(&e, 0xAB, sizeof e);
    EXPECT_GE(p.GetPrimExt(i, &e), 0) << i;
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&e), reinterpret_cast<uint8_t*>(&e) + sizeof e);
  };
  const std::vector<uint8_t> zeros(sizeof(CAD_PrimExtRec), 0);
  auto expectZero = [&](CAD_FileData& p, const char* when) {
    for (LONG i : {reused, fresh, written}) EXPECT_EQ(ext(p, i), zeros) << when << ", prim " << i;
    EXPECT_EQ(ext(p, kept), ext(*f, kept)) << when;
  };
  expectZero(*f, "inserted");
  EXPECT_NE(ext(*f, kept), zeros);
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_TRUE(Prim(fresh).Flags & PRIM_DELETE);
  expectZero(*f, "undone");
  ASSERT_EQ(f->Redo(), 0);
  EXPECT_FALSE(Prim(fresh).Flags & PRIM_DELETE);
  expectZero(*f, "redone");
  // Saved: the three records are zero bytes in the file, and come back so.
  filetest::TempDir dir;
  ASSERT_EQ(f->SaveProjectFile(dir.Win("z.kmd").c_str()), CAD_FILE_OK) << CAD_FileProblem();
  const std::vector<uint8_t> file = filetest::ReadFile(dir.Host("z.kmd"));
  const filetest::Block exts = filetest::Find(filetest::Blocks(file), 20);
  ASSERT_EQ(exts.count, 4u);
  for (LONG i : {reused, fresh, written})
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + exts.body + i * 40, file.begin() + exts.body + i * 40 + 40), zeros)
        << "saved prim " << i;
  CAD_FileData loaded;
  loaded.Init();
  ASSERT_EQ(loaded.LoadProjectFile(dir.Win("z.kmd").c_str(), 0), CAD_FILE_OK) << CAD_FileProblem();
  ASSERT_EQ(loaded.CountPrim(), 4);
  expectZero(loaded, "reloaded");
}
