// The project file: block order and header, byte layouts against a file put
// together by hand, identical saves, condensing saves, the checks of a load,
// refusal of damaged files, and saves that never lose the previous file.
#include "core/database/projectfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "core/database/dbfuzz.h"
#include "core/database/filedata.h"
#include "core/database/tables.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/fixture.h"

// Last: the reader's headers bring the platform, which names a function of
// its own so.
#include "core/database/projectload.h"
#include "core/database/recordstream.h"
#undef GetObject

using filetest::Block;
using filetest::Blocks;
using filetest::ReadFile;

namespace {

class ProjectFileTest : public fixture::Project {
 protected:
  // An object with n two-point lines; its index.
  LONG ObjectWithLines(int n, double y = 0.0) {
    LONG o = f->InsertObject(1);
    f->SetCurObject(o);
    for (int i = 0; i < n; ++i) Line(i, y, i + 1, y + 1);
    return o;
  }
  std::vector<uint8_t> Save(const std::string& name) {
    EXPECT_EQ(f->SaveProjectFile(dir.Win(name).c_str()), CAD_FILE_OK) << CAD_FileProblem();
    return ReadFile(dir.Host(name));
  }
  filetest::TempDir dir;
};

// A second record to load into, as the callers give a fresh one.
struct Loaded {
  Loaded() { p.Init(); }
  CAD_FileData p;
  CAD_PrimRec Prim(LONG i) {
    CAD_PrimRec r{};
    EXPECT_EQ(p.GetPrim(i, &r), 0);
    return r;
  }
  CAD_PointRec Point(LONG i) {
    CAD_PointRec r{};
    EXPECT_EQ(p.GetPointAt(0, i, &r), 0);
    return r;
  }
};

TEST_F(ProjectFileTest, WritesHeaderThenEveryBlockInOrder) {
  ObjectWithLines(2);
  std::vector<uint8_t> b = Save("a.kmd");
  std::vector<Block> blocks = Blocks(b);
  const uint16_t tags[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 13, 14, 15, 18, 19};
  const uint16_t kinds[] = {2, 2, 3, 3, 3, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  const uint32_t sizes[] = {256, 212, 46, 32, 32, 198, 72, 222, 24, 22, 22, 56, 40, 20, 66, 26, 78, 26};
  ASSERT_EQ(blocks.size(), 18u);
  ASSERT_EQ(blocks.back().end, b.size());
  for (size_t i = 0; i < 18; ++i) {
    EXPECT_EQ(blocks[i].tag, tags[i]) << i;
    EXPECT_EQ(blocks[i].kind, kinds[i]) << i;
    EXPECT_EQ(blocks[i].size, sizes[i]) << i;
  }
  // Release text at 0 and the layer-order marker at 16 of the header block.
  const uint8_t* h = b.data() + blocks[0].body;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h)), "Rel. 5.0");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 16)), "ﾚｲﾔ表示順序");
  EXPECT_EQ(std::memcmp(h + 16, "\xDA\xB2\xD4\x95\x5C\x8E\xA6\x8F\x87\x8F\x98", 11), 0);
  for (size_t i = 16 + 12; i < 256; ++i) ASSERT_EQ(h[i], 0) << i;
  for (size_t i = 9; i < 16; ++i) ASSERT_EQ(h[i], 0) << i;
  // Three layers, two objects (sentinel and one), two prims of two points.
  EXPECT_EQ(filetest::Find(blocks, 8).count, 3u);
  EXPECT_EQ(filetest::Find(blocks, 9).count, 2u);
  EXPECT_EQ(filetest::Find(blocks, 12).count, 2u);
  EXPECT_EQ(filetest::Find(blocks, 13).count, 4u);
  EXPECT_EQ(f->GetEditFlag(), 0);
}

TEST_F(ProjectFileTest, TwoSavesOfAnUnchangedProjectAreIdenticalWithoutSelection) {
  LONG o = ObjectWithLines(3);
  cad::At<CAD_PrimRec>(f->m_prims, 1)->Flags |= PRIM_SELECT | PRIM_HIGHLIGHT;
  cad::At<CAD_ObjectRec>(f->m_objects, o)->Flags |= OBJECT_SELECT;
  std::vector<uint8_t> a = Save("a.kmd");
  std::vector<uint8_t> b = Save("b.kmd");
  EXPECT_EQ(a, b);
  // The flags stay in memory and are never written.
  EXPECT_TRUE(Prim(1).Flags & PRIM_SELECT);
  const Block prims = filetest::Find(Blocks(a), 12);
  for (uint32_t i = 0; i < prims.count; ++i)
    EXPECT_EQ(filetest::U16(a, prims.body + i * 56 + 4) & (PRIM_SELECT | PRIM_HIGHLIGHT), 0) << i;
  const Block objects = filetest::Find(Blocks(a), 9);
  EXPECT_EQ(filetest::U16(a, objects.body + o * 24 + 10) & OBJECT_SELECT, 0);
  // Nothing to leave out: the condense switch makes no difference.
  f->SetCondense(0);
  EXPECT_EQ(Save("c.kmd"), a);
}

TEST_F(ProjectFileTest, CondensingSaveRenumbersOwnersNextsAndPointStarts) {
  LONG gone = f->InsertObject(1);
  f->DeleteObject(gone);
  LONG o = ObjectWithLines(10);
  ASSERT_EQ(o, 2);
  ASSERT_EQ(f->DeletePrim(5), 0);
  std::vector<uint8_t> b = Save("c.kmd");
  EXPECT_EQ(f->CountPrim(), 10);  // memory keeps every record

  std::vector<Block> blocks = Blocks(b);
  const Block prims = filetest::Find(blocks, 12);
  ASSERT_EQ(prims.count, 9u);
  EXPECT_EQ(filetest::U32(b, prims.header + 12), 10u);  // parameter: the count before
  EXPECT_EQ(filetest::Find(blocks, 13).count, 18u);
  EXPECT_EQ(filetest::Find(blocks, 20).count, 9u);
  EXPECT_EQ(filetest::Find(blocks, 9).count, 2u);
  for (uint32_t i = 0; i < 9; ++i) {
    size_t at = prims.body + i * 56;
    EXPECT_EQ(int32_t(filetest::U32(b, at + 16)), 1) << "owner " << i;
    EXPECT_EQ(int32_t(filetest::U32(b, at + 20)), i == 8 ? -1 : int32_t(i + 1)) << "next " << i;
    EXPECT_EQ(int32_t(filetest::U32(b, at + 24)), int32_t(2 * i)) << "point start " << i;
  }

  Loaded g;
  ASSERT_EQ(g.p.LoadProjectFile(dir.Win("c.kmd").c_str(), 0), CAD_FILE_OK) << CAD_FileProblem();
  ASSERT_EQ(g.p.CountPrim(), 9);
  EXPECT_EQ(g.p.GetPrimCount(1), 9);
  // Prim 6 of the old drawing is prim 5 now, with its own points.
  EXPECT_DOUBLE_EQ(g.Point(g.Prim(5).PointStart).X, 6.0);
  CAD_ObjectRec obj;
  ASSERT_EQ(g.p.GetObject(1, &obj), 0);
  EXPECT_EQ(obj.FirstPrim, 0);
}

// Whatever a condensing save would leave out makes it condense, wherever it
// lies; with nothing to leave out it writes the tables as they are. A point
// that no prim draws shows which: only a condensed file leaves it out.
TEST(ProjectFileCondense, AnythingToLeaveOutCondensesTheSave) {
  struct Case {
    const char* name;
    std::function<void(CAD_FileData&)> change;
    bool condensed;
  };
  const Case cases[] = {
      {"nothing", [](CAD_FileData&) {}, false},
      {"deleted prim", [](CAD_FileData& p) { cad::At<CAD_PrimRec>(p.m_prims, 2)->Flags |= PRIM_DELETE; }, true},
      {"prim past the points",
       [](CAD_FileData& p) { cad::At<CAD_PrimRec>(p.m_prims, 2)->PointStart = p.m_points.Count(); }, true},
      {"deleted object", [](CAD_FileData& p) { cad::At<CAD_ObjectRec>(p.m_objects, 2)->Flags |= OBJECT_DELETE; }, true},
      {"deleted value",
       [](CAD_FileData& p) {
         CAD_AttrRec v{};
         v.ObjectId = 1;
         v.Flags = ATTRIBUTE_DELETE;
         cad::Append(*p.AttrBlock(1, 1), v);
       },
       true},
      {"deleted value past the last object's block",
       [](CAD_FileData& p) {
         ASSERT_TRUE(p.EnsureAttrBlocks(150));
         CAD_AttrRec v{};
         v.ObjectId = 151;
         v.Flags = ATTRIBUTE_DELETE;
         cad::Append(*p.AttrBlock(2, 150), v);
       },
       true},
      {"attribute type of id 0", [](CAD_FileData& p) { cad::Append(p.m_userAttTypes, CAD_AttTypeRec{}); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    filetest::TempDir dir;
    CAD_FileData p;
    p.Init();
    p.SetFileId(-79);  // shown in no window
    cad::Append(p.m_objects, CAD_ObjectRec{0, 0, 0, 0, 0, 0, -1});
    for (LONG o = 1; o <= 2; ++o) cad::Append(p.m_objects, CAD_ObjectRec{o, o, 1, 0, 0, 0, 2 * (o - 1)});
    for (LONG i = 0; i < 4; ++i) {
      CAD_PrimRec r;
      CAD_InitPrimRec(r);
      r.Id = i + 1;
      r.Flags = PRIM_OBJECT;
      r.Owner = 1 + i / 2;
      r.Next = i % 2 == 0 ? i + 1 : -1;
      r.PointStart = 3 * i;
      r.PointCount = 2;  // the third point of each run is drawn by none
      cad::Append(p.m_prims, r);
      cad::Append(p.m_primExts, CAD_PrimExtRec{});
    }
    for (LONG k = 0; k < 12; ++k) {
      CAD_PointRec r{};
      r.Code = POINT_DATA | POINT_LINE;
      r.X = double(k);
      cad::Append(p.m_points, r);
    }
    ASSERT_TRUE(p.EnsureAttrBlocks(2));
    c.change(p);
    ASSERT_EQ(p.SaveProjectFile(dir.Win("c.kmd").c_str()), CAD_FILE_OK) << CAD_FileProblem();
    std::vector<uint8_t> b = ReadFile(dir.Host("c.kmd"));
    const Block points = filetest::Find(Blocks(b), PRJ_TAG_POINTS);
    ASSERT_EQ(points.tag, PRJ_TAG_POINTS);
    if (c.condensed)
      EXPECT_LT(points.count, 12u);
    else
      EXPECT_EQ(points.count, 12u);
    EXPECT_EQ(filetest::U32(b, points.header + 12), 12u);  // the parameter keeps the count in memory
  }
}

TEST_F(ProjectFileTest, CondensingSaveNeverGivesALinkPrimAnotherPrimsPoints) {
  LONG o = f->InsertObject(1);
  f->SetCurObject(o);
  Line(0, 0, 1, 1);                     // prim 0: points 0-1
  LONG dropped = Line(50, 50, 60, 60);  // prim 1: points 2-3, deleted below
  LONG origin = Line(7, 7, 8, 8);       // prim 2: points 4-5, a deleted origin
  LONG orphan = Line(30, 30, 40, 40);   // prim 3: points 6-7, a link without origin
  f->DeletePrim(dropped);
  CAD_PrimRec* po = cad::At<CAD_PrimRec>(f->m_prims, origin);
  po->Flags |= PRIM_ORIGIN | PRIM_DELETE;
  CAD_PrimRec linked = *po;  // a link prim drawing the origin's run
  linked.Flags = PRIM_LINK | PRIM_OBJECT;
  linked.Id = 99;
  cad::Append(f->m_prims, linked);  // prim 4
  cad::Append(f->m_primExts, CAD_PrimExtRec{});
  cad::At<CAD_PrimRec>(f->m_prims, orphan)->Flags |= PRIM_LINK;
  Save("l.kmd");

  Loaded g;
  ASSERT_EQ(g.p.LoadProjectFile(dir.Win("l.kmd").c_str(), 0), CAD_FILE_OK) << CAD_FileProblem();
  ASSERT_EQ(g.p.CountPrim(), 4);                            // prims 0, 2, 3, 4
  EXPECT_DOUBLE_EQ(g.Point(g.Prim(1).PointStart).X, 7.0);   // the deleted origin keeps its points
  EXPECT_DOUBLE_EQ(g.Point(g.Prim(2).PointStart).X, 30.0);  // the orphan keeps its own
  EXPECT_EQ(g.Prim(3).PointStart, g.Prim(1).PointStart);    // the link draws its origin's
  EXPECT_EQ(g.p.CountPrimPoint(), 6);
}

TEST_F(ProjectFileTest, LoadRebuildsWhatTheFileDoesNotStore) {
  LONG o = ObjectWithLines(3);
  ASSERT_EQ(f->AddAttribute(1, 3, "一二三四五六七八九十", 1, 0, 0), 0);  // 20 bytes: two records
  ASSERT_EQ(f->AddAttribute(2, 1, "user", 0, 1, 0), 0);
  cad::At<CAD_PrimRec>(f->m_prims, 2)->Flags |= PRIM_HIDE;
  Save("r.kmd");

  Loaded g;
  g.p.m_primIdCounter = 500;  // a project loaded earlier had larger ids
  ASSERT_EQ(g.p.LoadProjectFile(dir.Win("r.kmd").c_str(), 0), CAD_FILE_OK);
  EXPECT_EQ(g.p.m_primIdCounter, f->m_primIdCounter);
  EXPECT_EQ(g.p.m_layerIdCounter, f->m_layerIdCounter);
  EXPECT_EQ(g.p.m_objectIdCounter, f->m_objectIdCounter);
  EXPECT_EQ(g.p.GetEditFlag(), 0);
  EXPECT_EQ(g.p.m_hiddenPrims, 1);
  EXPECT_EQ(g.p.GetPrimCount(o), 3);
  EXPECT_EQ(g.p.GetUndoStep(), 1);
  EXPECT_EQ(g.p.CountLayer(), 3);
  CAD_LayerRec l;
  EXPECT_EQ(g.p.GetLayer(&l, 2), 1);  // layer id 2 at position 1
  char text[64];
  int copy, mask, seq;
  ASSERT_EQ(g.p.SetCurObject(o), 0);
  ASSERT_GE(g.p.GetAttribute(1, 3, text, &copy, &mask, &seq), 0);
  EXPECT_STREQ(text, "一二三四五六七八九十");
  EXPECT_EQ(copy, 1);
  ASSERT_GE(g.p.GetAttribute(2, 1, text, &copy, &mask, &seq), 0);
  EXPECT_STREQ(text, "user");
  EXPECT_EQ(mask, 1);
  // The chain is the object's prims in index order.
  EXPECT_EQ(g.Prim(0).Next, 1);
  EXPECT_EQ(g.Prim(2).Next, -1);
  for (LONG i = 0; i < 3; ++i) {
    CAD_PrimRec a = Prim(i), c = g.Prim(i);
    EXPECT_EQ(std::memcmp(&a, &c, sizeof a), 0) << i;
  }
}

// A load into a project that was edited: the prim counts, the prim stamps
// and the attribute values' stamps the edits left (also past the counts the
// load lowers them to) all start again from zero.
TEST_F(ProjectFileTest, LoadOverAnEditedProjectLeavesNoCountOrStampOfIt) {
  char text[64];
  int copy, mask, seq;
  // A value of the current object deleted as the commands delete one: the
  // object's values gathered, then the one deleted.
  auto deleteValue = [&](int16_t n) { return f->FindAttributeFast(1) > 0 && f->DeleteAttribute(1, n) == 0; };
  const LONG o = ObjectWithLines(3);
  ASSERT_EQ(f->AddAttribute(1, 1, "a", 0, 0, 0), 0);
  Save("small.kmd");
  for (int k = 0; k < 3; ++k) {
    ObjectWithLines(5, k + 1.0);  // the current object
    for (int16_t n = 1; n <= 6; ++n) ASSERT_EQ(f->AddAttribute(1, n, "v", 0, 0, 0), 0);
    f->SetUndo();
    ASSERT_TRUE(deleteValue(2));
    f->SetUndo();
    ASSERT_EQ(f->DeletePrim(f->CountPrim() - 1), 0);
  }
  ASSERT_EQ(f->SetCurObject(o), 0);
  ASSERT_TRUE(deleteValue(1));
  f->SetUndo();

  ASSERT_EQ(f->LoadProjectFile(dir.Win("small.kmd").c_str(), 0), CAD_FILE_OK) << CAD_FileProblem();
  ASSERT_EQ(f->CountPrim(), 3);
  EXPECT_EQ(f->GetPrimCount(o), 3);
  EXPECT_EQ(f->Undo(), -1);
  ASSERT_EQ(f->m_primStamps.Count(), 3);
  for (LONG i = 0; i < 3; ++i) {
    const auto* st = reinterpret_cast<const CAD_UndoStamp*>(f->m_primStamps.Ptr(i));
    EXPECT_TRUE(st->Created == 0 && st->Deleted == 0) << "prim " << i;
  }
  C_DIMEXT* values = f->AttrBlock(1, o);
  C_DIMEXT* stamps = f->AttrStampBlock(1, o);
  ASSERT_TRUE(values && stamps);
  ASSERT_EQ(values->Count(), 1);
  ASSERT_EQ(stamps->Count(), 1);
  const auto* st = reinterpret_cast<const CAD_UndoStamp*>(stamps->Ptr(0));
  EXPECT_TRUE(st->Created == 0 && st->Deleted == 0);
  // What the stamps now say holds: a value deleted after the load comes back by undo.
  ASSERT_EQ(f->SetCurObject(o), 0);
  f->SetUndo();
  ASSERT_TRUE(deleteValue(1));
  f->SetUndo();
  EXPECT_LT(f->GetAttribute(1, 1, text, &copy, &mask, &seq), 0);
  ASSERT_EQ(f->Undo(), 0);
  ASSERT_EQ(f->SetCurObject(o), 0);
  ASSERT_GE(f->GetAttribute(1, 1, text, &copy, &mask, &seq), 0);
  EXPECT_STREQ(text, "a");
}

// A load into a fresh project, whose attribute blocks had no stamps before:
// a value deleted and one added right after the load, in objects of two
// blocks, are taken back by undo and done again by redo.
TEST_F(ProjectFileTest, ValuesChangedRightAfterAFreshLoadUndoAndRedo) {
  char text[64];
  int copy, mask, seq;
  const LONG first = ObjectWithLines(1);
  ASSERT_EQ(f->AddAttribute(1, 1, "a", 0, 0, 0), 0);
  LONG last = first;
  while (last < 150) last = ObjectWithLines(1, double(last));  // in the second block of values
  ASSERT_EQ(f->AddAttribute(1, 1, "kept", 0, 0, 0), 0);
  Save("values.kmd");
  Loaded l;
  CAD_FileData& p = l.p;
  ASSERT_EQ(p.LoadProjectFile(dir.Win("values.kmd").c_str(), 0), CAD_FILE_OK) << CAD_FileProblem();
  auto has = [&](LONG o, int16_t n) {
    return p.SetCurObject(o) == 0 && p.GetAttribute(1, n, text, &copy, &mask, &seq) >= 0;
  };
  p.SetUndo();
  ASSERT_EQ(p.SetCurObject(last), 0);
  ASSERT_TRUE(p.FindAttributeFast(1) > 0 && p.DeleteAttribute(1, 1) == 0);
  ASSERT_EQ(p.SetCurObject(first), 0);
  ASSERT_EQ(p.AddAttribute(1, 2, "new", 0, 0, 0), 0);
  p.SetUndo();
  ASSERT_FALSE(has(last, 1));
  ASSERT_TRUE(has(first, 2));
  ASSERT_EQ(p.Undo(), 0);
  ASSERT_TRUE(has(last, 1));
  EXPECT_STREQ(text, "kept");
  EXPECT_FALSE(has(first, 2));
  EXPECT_TRUE(has(first, 1));
  ASSERT_EQ(p.Redo(), 0);
  EXPECT_FALSE(has(last, 1));
  EXPECT_TRUE(has(first, 2));
}

TEST_F(ProjectFileTest, FileWithoutMarkerLosesLayerOrders) {
  CAD_LayerRec* l = reinterpret_cast<CAD_LayerRec*>(f->m_layers.Ptr(0));
  l->FillOrder = 3;
  l->LineOrder = 4;
  CAD_LayerRec wl;
  w->GetLayer(&wl, 0);
  wl.FillOrder = 3;
  wl.LineOrder = 4;
  w->SetLayer(&wl, 0);
  f->SetNuriMode(3);
  std::vector<uint8_t> b = Save("m.kmd");
  Loaded kept;
  ASSERT_EQ(kept.p.LoadProjectFile(dir.Win("m.kmd").c_str(), 0), CAD_FILE_OK);
  CAD_LayerRec r;
  kept.p.GetLayerAt(&r, 0);
  EXPECT_EQ(r.FillOrder, 3);
  EXPECT_EQ(r.LineOrder, 4);
  EXPECT_EQ(kept.p.GetNuriMode(), 3);

  std::memset(b.data() + 12 + 16, 0, 240);
  filetest::WriteFile(dir.Host("m.kmd"), b);
  Loaded lost;
  ASSERT_EQ(lost.p.LoadProjectFile(dir.Win("m.kmd").c_str(), 0), CAD_FILE_OK);
  lost.p.GetLayerAt(&r, 0);
  EXPECT_EQ(r.FillOrder, 0);
  EXPECT_EQ(r.LineOrder, 0);
  EXPECT_EQ(lost.p.GetNuriMode(), 1);
}

TEST_F(ProjectFileTest, RepairMendsIndicesThatAPlainLoadRefuses) {
  LONG p = Line(0, 0, 1, 1);  // owner 0: not on any chain
  cad::At<CAD_PrimRec>(f->m_prims, p)->Next = -5;
  f->SetCondense(0);
  Save("n.kmd");
  Loaded plain;
  Line(5, 5, 6, 6);
  EXPECT_EQ(plain.p.LoadProjectFile(dir.Win("n.kmd").c_str(), 0), CAD_FILE_FAULTY);
  EXPECT_NE(CAD_FileProblem().find("prim 0"), std::string::npos) << CAD_FileProblem();
  EXPECT_EQ(plain.p.CountPrim(), 0);
  Loaded mended;
  ASSERT_EQ(mended.p.LoadProjectFile(dir.Win("n.kmd").c_str(), 1), CAD_FILE_OK);
  EXPECT_EQ(mended.Prim(0).Next, -1);
}

// One way of spoiling a saved file, and what its load must answer.
struct Damage {
  const char* name;
  LONG expected;
  std::function<void(std::vector<uint8_t>&)> spoil;
};

// The prim field at `offset` of prim `i` set to `value`.
std::function<void(std::vector<uint8_t>&)> PrimField(uint32_t i, size_t offset,
                                                     std::function<int32_t(size_t, size_t)> value) {
  return [=](std::vector<uint8_t>& b) {
    std::vector<Block> blocks = Blocks(b);
    const Block prims = filetest::Find(blocks, 12);
    size_t points = filetest::Find(blocks, 13).count;
    filetest::PutU32(b, prims.body + i * 56 + offset, uint32_t(value(prims.count, points)));
  };
}

std::function<void(std::vector<uint8_t>&)> CutBlock(uint16_t tag, long delta) {
  return [=](std::vector<uint8_t>& b) {
    const Block k = filetest::Find(Blocks(b), tag);
    b.resize(size_t(long(k.end) + delta));
  };
}

std::function<void(std::vector<uint8_t>&)> DropBlock(uint16_t tag) {
  return [=](std::vector<uint8_t>& b) {
    const Block k = filetest::Find(Blocks(b), tag);
    b.erase(b.begin() + long(k.header), b.begin() + long(k.end));
  };
}

// A load for the objects alone answers as a whole load with repair does,
// with the same problem, and lists the same.
void ExpectObjectsLoadLikeWholeLoad(const std::string& path, const std::string& name) {
  Loaded whole, objects;
  const LONG result = whole.p.LoadProjectFile(path.c_str(), 1);
  const std::string problem = CAD_FileProblem();
  EXPECT_EQ(objects.p.LoadProjectObjects(path.c_str()), result) << name;
  EXPECT_EQ(CAD_FileProblem(), problem) << name;
  if (result == CAD_FILE_OK) {
    EXPECT_EQ(project_fuzz::ObjectsListing(objects.p), project_fuzz::ObjectsListing(whole.p)) << name;
  }
}

TEST_F(ProjectFileTest, AnObjectsLoadListsWhatAWholeLoadDoesWithoutThePoints) {
  const int16_t part = f->SetObjectType("TKMD:部品", "PARTS:");
  const int16_t name = f->SetAttType(1, part, "TKMD:部品名"), note = f->SetAttType(2, part, "TKMD:備考");
  ASSERT_GT(name, 0);
  ASSERT_GT(note, 0);
  // A part whose first prim is deleted, with a value of several records.
  LONG desk = f->InsertObject(part);
  f->SetCurObject(desk);
  f->AddAttribute(1, name, "机", 0, 0, 0);
  f->AddAttribute(2, note, "とても長い備考の値は幾つもの記録になる", 0, 0, 0);
  const LONG first = Line(0, 0, 1, 1);
  Line(1, 1, 2, 2);
  Line(2, 2, 3, 3);
  ASSERT_EQ(f->DeletePrim(first), 0);
  // A part whose prims are all deleted.
  LONG gone = f->InsertObject(part);
  f->SetCurObject(gone);
  f->AddAttribute(1, name, "消", 0, 0, 0);
  ASSERT_EQ(f->DeletePrim(Line(5, 5, 6, 6)), 0);
  // Two objects of a group, and a prim of the group itself.
  const LONG group = f->InsertGroup("Group_Parts");
  ASSERT_GT(group, 0);
  for (double x : {10.0, 20.0}) {
    ObjectWithLines(2, x);
    f->SetGroupObject(group);
  }
  f->SetCurObject(0);
  Line(30, 0, 31, 0);
  ASSERT_EQ(f->SetGroupPrim(group), 0);
  f->SetCondense(0);
  Save("parts.kmp");

  Loaded whole, objects;
  ASSERT_EQ(whole.p.LoadProjectFile(dir.Win("parts.kmp").c_str(), 1), CAD_FILE_OK) << CAD_FileProblem();
  ASSERT_EQ(objects.p.LoadProjectObjects(dir.Win("parts.kmp").c_str()), CAD_FILE_OK) << CAD_FileProblem();
  const std::string listing = project_fuzz::ObjectsListing(whole.p);
  EXPECT_EQ(project_fuzz::ObjectsListing(objects.p), listing);
  EXPECT_NE(listing.find("sys TKMD:部品名=机 user TKMD:備考=とても長い備考の値は幾つもの記録になる"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("group " + std::to_string(group) + " Group_Parts"), std::string::npos) << listing;
  const CAD_PrimRec loose = objects.Prim(objects.p.CountPrim() - 1);
  EXPECT_TRUE(loose.Flags & PRIM_GROUP);
  EXPECT_EQ(loose.Owner, group);
  EXPECT_GT(whole.p.CountPrimPoint(), 0);
  EXPECT_EQ(objects.p.CountPrimPoint(), 0) << "the points are not read";
}

TEST_F(ProjectFileTest, DamagedFilesAreRefusedAndReplaceNothing) {
  ObjectWithLines(4);
  f->SetCondense(0);
  std::vector<uint8_t> good = Save("good.kmd");
  const std::vector<Damage> cases = {
      {"cut_inside_points", CAD_FILE_DAMAGED, CutBlock(13, -30)},
      {"cut_inside_a_header", CAD_FILE_DAMAGED, [](std::vector<uint8_t>& b) { b.resize(b.size() - 30); }},
      {"cut_after_prims", CAD_FILE_DAMAGED, CutBlock(12, 0)},
      {"header_only", CAD_FILE_DAMAGED, CutBlock(1, 0)},
      {"missing_prims", CAD_FILE_DAMAGED, DropBlock(12)},
      {"missing_layers", CAD_FILE_DAMAGED, DropBlock(8)},
      {"wrong_record_size", CAD_FILE_DAMAGED,
       [](std::vector<uint8_t>& b) { filetest::PutU32(b, filetest::Find(Blocks(b), 9).header + 4, 23); }},
      {"size_times_count_past_64_bits", CAD_FILE_DAMAGED,
       [](std::vector<uint8_t>& b) {
         size_t at = filetest::Find(Blocks(b), 12).header;
         filetest::PutU32(b, at + 4, 0xFFFFFFF0u);
         filetest::PutU32(b, at + 8, 0xFFFFFFF0u);
       }},
      {"garbage_kind", CAD_FILE_DAMAGED, [](std::vector<uint8_t>& b) { b[filetest::Find(Blocks(b), 14).header] = 9; }},
      {"next_equal_to_count", CAD_FILE_FAULTY, PrimField(0, 20, [](size_t n, size_t) { return int32_t(n); })},
      {"layer_equal_to_count", CAD_FILE_FAULTY,
       [](std::vector<uint8_t>& b) {
         const Block prims = filetest::Find(Blocks(b), 12);
         b[prims.body + 56 + 12] = 3;
         b[prims.body + 56 + 13] = 0;
       }},
      {"run_past_points", CAD_FILE_FAULTY, PrimField(3, 24, [](size_t, size_t pts) { return int32_t(pts - 1); })},
      {"owner_beyond_objects", CAD_FILE_FAULTY, PrimField(1, 16, [](size_t, size_t) { return 2; })},
      {"negative_owner", CAD_FILE_FAULTY, PrimField(1, 16, [](size_t, size_t) { return -3; })},
      {"huge_layer_id", CAD_FILE_FAULTY,
       [](std::vector<uint8_t>& b) { filetest::PutU32(b, filetest::Find(Blocks(b), 8).body, 0x7F000000); }},
  };
  for (const Damage& d : cases) {
    std::vector<uint8_t> b = good;
    d.spoil(b);
    filetest::WriteFile(dir.Host("bad.kmd"), b);
    ExpectObjectsLoadLikeWholeLoad(dir.Win("bad.kmd"), d.name);
    Loaded g;
    ASSERT_EQ(g.p.LoadProjectFile(dir.Win("good.kmd").c_str(), 0), CAD_FILE_OK);
    LONG before = g.p.CountPrim();
    EXPECT_EQ(g.p.LoadProjectFile(dir.Win("bad.kmd").c_str(), 0), d.expected) << d.name;
    EXPECT_FALSE(CAD_FileProblem().empty()) << d.name;
    EXPECT_EQ(g.p.CountPrim(), before) << d.name;
    EXPECT_EQ(g.p.CountLayer(), 3) << d.name;
    EXPECT_EQ(g.p.GetPrimCount(1), 4) << d.name;
    if (d.expected == CAD_FILE_FAULTY) {
      // Repair makes every index point inside its table.
      ASSERT_EQ(g.p.LoadProjectFile(dir.Win("bad.kmd").c_str(), 1), CAD_FILE_OK) << d.name;
      for (LONG i = 0; i < g.p.CountPrim(); ++i) {
        CAD_PrimRec r = g.Prim(i);
        EXPECT_TRUE(r.Owner >= 0 && r.Owner < g.p.CountObject()) << d.name;
        EXPECT_TRUE(r.Layer >= 0 && r.Layer < g.p.CountLayer()) << d.name;
        EXPECT_LE(r.PointStart + r.PointCount, g.p.CountPrimPoint()) << d.name;
      }
    }
  }
  Loaded none;
  EXPECT_EQ(none.p.LoadProjectFile(dir.Win("absent.kmd").c_str(), 0), CAD_FILE_FAILED);
}

TEST_F(ProjectFileTest, OlderFileWithoutExtensionsGetsZeroExtensions) {
  ObjectWithLines(2);
  std::vector<uint8_t> b = Save("o.kmd");
  for (uint16_t tag : {18, 19, 20}) DropBlock(tag)(b);
  filetest::WriteFile(dir.Host("o.kmd"), b);
  Loaded g;
  ASSERT_EQ(g.p.LoadProjectFile(dir.Win("o.kmd").c_str(), 0), CAD_FILE_OK) << CAD_FileProblem();
  EXPECT_EQ(g.p.m_primExts.Count(), 2);
  CAD_PrimExtRec e;
  ASSERT_EQ(g.p.GetPrimExt(1, &e), 0);
  EXPECT_EQ(e.GradKind, 0);
}

// Zero extension records among others come back as stored, also into a
// table whose region already held records (whose bytes are then no zeros).
TEST_F(ProjectFileTest, ZeroAndOtherExtensionsLoadAsStoredIntoFreshOrUsedTables) {
  ObjectWithLines(7);
  for (LONG i : {1, 4, 5}) {
    CAD_PrimExtRec* e = cad::At<CAD_PrimExtRec>(f->m_primExts, i);
    ASSERT_NE(e, nullptr);
    e->GradKind = uint8_t(i);
    e->GradRgb = 0x10203u * uint32_t(i);
    e->GradParam = 0.25 * double(i);
    e->Reserved2[15] = 1;  // the last stored byte alone
  }
  Save("x.kmd");
  auto expectSame = [&](CAD_FileData& p) {
    ASSERT_EQ(p.m_primExts.Count(), 7);
    for (LONG i = 0; i < 7; ++i)
      EXPECT_EQ(std::memcmp(cad::At<CAD_PrimExtRec>(p.m_primExts, i), cad::At<CAD_PrimExtRec>(f->m_primExts, i),
                            sizeof(CAD_PrimExtRec)),
                0)
          << "extension " << i;
  };
  Loaded fresh;
  ASSERT_EQ(fresh.p.LoadProjectFile(dir.Win("x.kmd").c_str(), 0), CAD_FILE_OK) << CAD_FileProblem();
  expectSame(fresh.p);

  CAD_FileData used;
  used.Init();
  CAD_PrimExtRec full;
  std::memset(&full, 0xAB, sizeof full);
  for (int i = 0; i < 20; ++i) ASSERT_GE(cad::Append(used.m_primExts, full), 0);
  cad::BlockReader rd;
  ASSERT_TRUE(rd.Open(dir.Win("x.kmd").c_str()));
  cad::LoadedIds ids;
  ASSERT_TRUE(cad::ReadProjectBlocks(rd, used, ids, nullptr)) << rd.Problem();
  expectSame(used);
}

TEST_F(ProjectFileTest, FailedSaveKeepsThePreviousFileAndLeavesNoTemporary) {
  ObjectWithLines(2);
  std::vector<uint8_t> first = Save("s.kmd");
  ObjectWithLines(200);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  void (*prev)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  LONG r = f->SaveProjectFile(dir.Win("s.kmd").c_str());
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, prev);
  EXPECT_EQ(r, CAD_FILE_FAILED);
  EXPECT_EQ(f->GetEditFlag(), 1);
  EXPECT_EQ(ReadFile(dir.Host("s.kmd")), first);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"s.kmd"});
  // Into a folder that does not exist: nothing is made.
  EXPECT_EQ(f->SaveProjectFile(dir.Win("no\\such\\t.kmd").c_str()), CAD_FILE_FAILED);
  EXPECT_EQ(dir.Names().size(), 1u);
  // A later save replaces the file whole.
  std::vector<uint8_t> second = Save("s.kmd");
  EXPECT_GT(second.size(), first.size());
  EXPECT_EQ(dir.Names().size(), 1u);
}

// Replacing a big file lets the old one go on another thread; whatever the
// save replaces (a big file, a FIFO that nobody writes to), it never waits
// for it, the file then holds the project, and no descriptor stays open.
TEST_F(ProjectFileTest, ReplacingBigFilesAndFifosLeavesNothingOpen) {
  ObjectWithLines(3);
  const std::vector<uint8_t> want = Save("want.kmd");
  auto openFiles = [] {
    std::vector<std::string> names = filetest::TempDir::NamesIn("/proc/self/fd");
    return names.size();
  };
  const size_t before = openFiles();
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"big file", [](const std::string& host) { filetest::WriteFile(host, std::vector<uint8_t>(17u << 20, 0x5A)); }},
      {"fifo", [](const std::string& host) { ASSERT_EQ(mkfifo(host.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(dir.Host("t.kmd").c_str());
    c.make(dir.Host("t.kmd"));
    EXPECT_EQ(Save("t.kmd"), want);
    size_t now = openFiles();
    for (int wait = 0; wait < 200 && now != before; ++wait) {
      usleep(10000);
      now = openFiles();
    }
    EXPECT_EQ(now, before);
  }
}

TEST_F(ProjectFileTest, LogLines) {
  fixture::LogCapture log;
  std::string path = dir.Win("x.kmd");
  f->SaveProjectFile(path.c_str());
  Loaded g;
  g.p.SetFileId(7);
  g.p.LoadProjectFile(path.c_str(), 1);
  std::vector<std::string> lines = log.Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Save Project File:PRJID=" + std::to_string(f->GetFileId()) + ", Path=" + path);
  EXPECT_EQ(lines[1], "Load Project File:PRJID=7, Path=" + path + ", Flg=1");
}

// ---------------------------------------------------------------------------
// The bytes of a small project, put together from the record layouts.

TEST(ProjectFileBytes, SmallProjectMatchesTheLayoutsFieldByField) {
  filetest::TempDir dir;
  CAD_FileData p;
  p.Init();
  p.SetFileId(-77);  // shown in no window
  CAD_ProjectInfo info{};
  std::strcpy(info.Name, "テスト");
  std::strcpy(info.Date, "2026/12/16");
  std::strcpy(info.Comment, "c");
  info.EditFlag = 1;
  info.Scale = 100.0;
  info.Width = 420.0;
  info.Length = 297.0;
  info.PaperNo = 3;
  info.Orientation = 2;
  info.SavedPlan = 1;
  info.FillOrder = 2;
  p.m_info = info;
  CAD_ObjectTypeRec type{};
  type.Id = 1;
  type.MaxSerial = 7;
  std::strcpy(type.Name, "壁");
  std::strcpy(type.DefaultName, "W");
  cad::Append(p.m_objectTypes, type);
  CAD_PlanRec plan{};
  plan.Id = 1;
  std::strcpy(plan.Name, "1F");
  std::strcpy(plan.Date, "2026/12/16");
  plan.PaperNo = 3;
  plan.Orientation = 2;
  plan.Width = 420.0;
  plan.Length = 297.0;
  std::memcpy(p.m_plans.Add(), &plan, sizeof plan);
  CAD_PlanLayer pl{};
  pl.PlanId = 1;
  pl.LayerId = 1;
  pl.Mode = 2;
  pl.Unit = 1;
  pl.Scale = 100.0;
  pl.Width = 420.0;
  pl.Length = 297.0;
  std::memcpy(p.m_planLayers.Add(), &pl, sizeof pl);
  CAD_LayerRec layer{};
  layer.Id = 1;
  layer.UserNo = 5;
  std::strcpy(layer.Name, "A");
  layer.FillOrder = 1;
  layer.LineOrder = 2;
  layer.Mode = 2;
  layer.Orientation = 1;
  layer.Unit = 1;
  layer.OriginX = 10.0;
  layer.OriginY = 20.0;
  layer.Scale = 50.0;
  layer.Width = 420.0;
  layer.Length = 297.0;
  layer.DisplayRatio = 1.0;
  std::memcpy(p.m_layers.Add(), &layer, sizeof layer);
  CAD_ObjectRec sentinel{0, 0, 0, 0, 0, 0, -1};
  CAD_ObjectRec wall{1, 7, 1, OBJECT_SELECT, 1, 0, 0};
  cad::Append(p.m_objects, sentinel);
  cad::Append(p.m_objects, wall);
  ASSERT_TRUE(p.EnsureAttrBlocks(1));
  CAD_AttrRec value{};
  value.ObjectId = 1;
  value.No = 1;
  value.Flags = ATTRIBUTE_COPY;
  std::strcpy(value.Text, "abc");
  cad::Append(*p.AttrBlock(1, 1), value);
  CAD_PrimRec prim{};
  prim.Id = 1;
  prim.Flags = PRIM_OBJECT | PRIM_SELECT;
  prim.Color = 2;
  prim.LStyle = 1;
  prim.Owner = 1;
  prim.Next = -1;
  prim.PointStart = 0;
  prim.PointCount = 2;
  prim.EnvStart = -1;
  prim.MaxX = 100;
  prim.MaxY = 50;
  cad::Append(p.m_prims, prim);
  CAD_PrimExtRec ext{};
  ext.GradKind = 1;
  ext.GradPattern = 2;
  ext.GradColor1 = 3;
  ext.GradColor2 = 4;
  ext.GradOutline = 1;
  ext.HideBits = 0x10;
  ext.GradRgb = 0x00FF00;
  ext.GradParam = 0.5;
  cad::Append(p.m_primExts, ext);
  CAD_PointRec a{}, b{};
  a.Code = POINT_DATA | POINT_MOVE;
  b.Code = POINT_DATA | POINT_LINE;
  b.X = 100.0;
  b.Y = 50.0;
  cad::Append(p.m_points, a);
  cad::Append(p.m_points, b);
  CAD_GroupRec group{};
  group.Id = 1;
  std::strcpy(group.Name, "G1");
  cad::Append(p.m_groups, group);
  CAD_ExternalRec dropped{};  // id 0: never written
  cad::Append(p.m_externals, dropped);

  filetest::Bytes x;
  x.Header(2, 1, 256, 1, 0).Text("Rel. 5.0", 16).Text("ﾚｲﾔ表示順序", 240);
  x.Header(2, 2, 212, 1, 0).Text("テスト", 61).Text("2026/12/16", 11).Text("c", 102);
  x.I16(0).F64(100).F64(420).F64(297).I16(3).I16(2).I16(1).I16(2).Zeros(4);
  x.Header(3, 3, 46, 1, 1).I16(1).I32(7).Text("壁", 28).Text("W", 12);
  x.Header(3, 4, 32, 0, 0);
  x.Header(3, 5, 32, 0, 0);
  x.Header(4, 6, 198, 1, 1).I16(1).Text("1F", 61).Text("", 101).Text("2026/12/16", 11);
  x.U8(3).U8(2).U8(0).F64(420).F64(297).Zeros(4);
  x.Header(4, 7, 72, 1, 1).I32(1).I32(1).U8(2).Zeros(2).U8(1);
  x.F64(0).F64(0).F64(100).F64(420).F64(297).Zeros(20);
  x.Header(4, 8, 222, 1, 1).I32(1).I32(5).Text("A", 61).Text("", 97).I16(1).I16(2);
  x.U8(2).U8(0).U8(1).U8(1).F64(10).F64(20).F64(50).F64(420).F64(297).F64(1);
  x.Header(3, 9, 24, 2, 2);
  x.I32(0).I32(0).I16(0).U16(0).I32(0).I32(0).I32(-1);
  x.I32(1).I32(7).I16(1).U16(0).I32(1).I32(0).I32(0);
  x.Header(3, 10, 22, 1, 1).I32(1).I16(1).U8(ATTRIBUTE_COPY).Text("abc", 14).U8(0);
  x.Header(3, 11, 22, 0, 0);
  x.Header(3, 12, 56, 1, 1).I32(1).U16(PRIM_OBJECT).U16(0).U8(2).U8(1).U8(0).U8(0).I16(0).I16(0);
  x.I32(1).I32(-1).I32(0).I32(2).I32(-1).I32(0).I32(0).I32(0).I32(100).I32(50);
  x.Header(3, 20, 40, 1, 1).U8(1).U8(2).U8(3).U8(4).I16(1).U16(0x10).U32(0x00FF00).Zeros(4);
  x.F64(0.5).Zeros(16);
  x.Header(3, 13, 20, 2, 2).U32(POINT_DATA | POINT_MOVE).F64(0).F64(0);
  x.U32(POINT_DATA | POINT_LINE).F64(100).F64(50);
  x.Header(3, 14, 66, 0, 0);
  x.Header(3, 15, 26, 1, 1).I32(1).U16(0).Text("G1", 20);
  x.Header(3, 18, 78, 0, 1);  // the record of id 0 is left out; the parameter keeps 1
  x.Header(3, 19, 26, 0, 0);

  ASSERT_EQ(p.SaveProjectFile(dir.Win("small.kmd").c_str()), CAD_FILE_OK) << CAD_FileProblem();
  std::vector<uint8_t> written = ReadFile(dir.Host("small.kmd"));
  ASSERT_EQ(written.size(), x.b.size());
  for (size_t i = 0; i < written.size(); ++i) ASSERT_EQ(int(written[i]), int(x.b[i])) << "byte " << i;

  // And back: every record as it was, less the flags a save clears.
  CAD_FileData q;
  q.Init();
  ASSERT_EQ(q.LoadProjectFile(dir.Win("small.kmd").c_str(), 0), CAD_FILE_OK);
  CAD_LayerRec lr;
  ASSERT_EQ(q.GetLayerAt(&lr, 0), 0);
  EXPECT_EQ(std::memcmp(&lr, &layer, sizeof lr), 0);
  CAD_PlanRec pr;
  ASSERT_EQ(q.GetPlan(&pr, 0), 0);
  EXPECT_EQ(std::memcmp(&pr, &plan, sizeof pr), 0);
  CAD_PrimRec back;
  ASSERT_EQ(q.GetPrim(0, &back), 0);
  prim.Flags = PRIM_OBJECT;
  EXPECT_EQ(std::memcmp(&back, &prim, sizeof back), 0);
  CAD_PrimExtRec eb;
  ASSERT_EQ(q.GetPrimExt(0, &eb), 0);
  EXPECT_EQ(std::memcmp(&eb, &ext, sizeof eb), 0);
  EXPECT_EQ(q.CountObject(), 2);
  EXPECT_EQ(q.m_externals.Count(), 0);
}

// Tables of many records, with every byte of every field and of the gaps
// between fields random: each saved block is, byte for byte, its records
// encoded one at a time by their own writers (selection and highlight
// flags cleared, values flattened: deleted ones left out, only the kept
// flags, the text's bytes after its end zeroed). The tables run over many
// buffers of the file writer, and the objects alone fill more than one, so
// that a byte left unwritten in a later record would show an earlier one.
TEST(ProjectFileBytes, BigTablesMatchTheirRecordsOneByOne) {
  filetest::TempDir dir;
  CAD_FileData p;
  p.Init();
  p.SetFileId(-78);  // shown in no window
  p.SetCondense(0);  // the records are random: nothing is left out
  uint64_t seed = 99;
  auto next = [&]() { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL, uint32_t(seed >> 33); };
  auto fill = [&](auto& rec) {
    uint8_t* b = reinterpret_cast<uint8_t*>(&rec);
    for (size_t i = 0; i < sizeof rec; ++i) b[i] = uint8_t(next());
  };
  constexpr LONG kObjects = 12000, kPrims = 12000, kPoints = 40000;
  for (LONG i = 0; i < kObjects; ++i) {
    CAD_ObjectRec o;
    fill(o);
    ASSERT_GE(cad::Append(p.m_objects, o), 0);
  }
  for (LONG i = 0; i < kPrims; ++i) {
    CAD_PrimRec r;
    CAD_PrimExtRec e;
    fill(r);
    fill(e);
    ASSERT_GE(cad::Append(p.m_prims, r), 0);
    ASSERT_GE(cad::Append(p.m_primExts, e), 0);
  }
  for (LONG i = 0; i < kPoints; ++i) {
    CAD_PointRec r;
    fill(r);
    if (i % 3 == 0)
      r.Code |= STRING_DATA;
    else
      r.Code &= ~uint32_t(STRING_DATA);
    ASSERT_GE(cad::Append(p.m_points, r), 0);
  }
  ASSERT_TRUE(p.EnsureAttrBlocks(kObjects - 1));
  for (int kind = 1; kind <= 2; ++kind)
    for (LONG o = 0; o < kObjects; o += 7) {
      for (int k = 0; k < 3; ++k) {
        CAD_AttrRec v;
        fill(v);
        // A text ending anywhere in its field, or filling it.
        int end = int(next() % 16);
        if (end < 14) v.Text[end] = 0;
        ASSERT_GE(cad::Append(*p.AttrBlock(kind, o), v), 0);
      }
    }

  ASSERT_EQ(p.SaveProjectFile(dir.Win("big.kmd").c_str()), CAD_FILE_OK) << CAD_FileProblem();
  std::vector<uint8_t> b = ReadFile(dir.Host("big.kmd"));
  std::vector<Block> blocks = Blocks(b);
  ASSERT_FALSE(blocks.empty());
  ASSERT_EQ(blocks.back().end, b.size());

  auto expectBlock = [&](uint16_t tag, size_t size, const std::vector<uint8_t>& want, uint32_t count) {
    SCOPED_TRACE(tag);
    const Block k = filetest::Find(blocks, tag);
    ASSERT_EQ(k.tag, tag);
    EXPECT_EQ(k.size, size);
    ASSERT_EQ(k.count, count);
    EXPECT_EQ(filetest::U32(b, k.header + 12), count);  // the parameter
    ASSERT_EQ(k.end - k.body, want.size());
    size_t at = 0;
    while (at < want.size() && b[k.body + at] == want[at]) ++at;
    EXPECT_EQ(at, want.size()) << "first byte that differs, record " << (at / size);
  };
  auto append = [](std::vector<uint8_t>& out, const std::vector<uint8_t>& rec) {
    out.insert(out.end(), rec.begin(), rec.end());
  };

  std::vector<uint8_t> want;
  for (LONG i = 0; i < kObjects; ++i) {
    CAD_ObjectRec o = *cad::At<CAD_ObjectRec>(p.m_objects, i);
    o.Flags &= uint16_t(~OBJECT_SELECT);
    append(want, CAD_Encode(o));
  }
  expectBlock(PRJ_TAG_OBJECTS, kObjectRecSize, want, kObjects);

  for (int kind = 1; kind <= 2; ++kind) {
    want.clear();
    uint32_t n = 0;
    for (LONG o = 0; o < kObjects; o += 100) {
      C_DIMEXT* block = p.AttrBlock(kind, o);
      for (LONG i = 0; block && i < block->Count(); ++i) {
        CAD_AttrRec v = *cad::At<CAD_AttrRec>(*block, i);
        if (v.Flags & ATTRIBUTE_DELETE) continue;
        CAD_AttrRec out{};
        out.ObjectId = v.ObjectId;
        out.No = v.No;
        out.Flags = v.Flags & (ATTRIBUTE_COPY | ATTRIBUTE_MASK | ATTRIBUTE_SEQNO);
        for (size_t c = 0; c < sizeof v.Text && (c == 0 || v.Text[c - 1] != 0); ++c) out.Text[c] = v.Text[c];
        append(want, CAD_Encode(out));
        ++n;
      }
    }
    ASSERT_GT(n, 0u);
    expectBlock(kind == 1 ? PRJ_TAG_SYS_VALUES : PRJ_TAG_USER_VALUES, kAttrRecSize, want, n);
  }

  want.clear();
  for (LONG i = 0; i < kPrims; ++i) {
    CAD_PrimRec r = *cad::At<CAD_PrimRec>(p.m_prims, i);
    r.Flags &= uint16_t(~(PRIM_SELECT | PRIM_HIGHLIGHT));
    append(want, CAD_Encode(r));
  }
  expectBlock(PRJ_TAG_PRIMS, kPrimRecSize, want, kPrims);

  want.clear();
  for (LONG i = 0; i < kPrims; ++i) append(want, CAD_Encode(*cad::At<CAD_PrimExtRec>(p.m_primExts, i)));
  expectBlock(PRJ_TAG_PRIM_EXTS, kPrimExtRecSize, want, kPrims);

  want.clear();
  for (LONG i = 0; i < kPoints; ++i) append(want, CAD_Encode(*cad::At<CAD_PointRec>(p.m_points, i)));
  expectBlock(PRJ_TAG_POINTS, kPointRecSize, want, kPoints);

  // The selection stays in memory.
  bool anySelected = false;
  for (LONG i = 0; i < kPrims; ++i) anySelected |= (cad::At<CAD_PrimRec>(p.m_prims, i)->Flags & PRIM_SELECT) != 0;
  EXPECT_TRUE(anySelected);
}

}  // namespace

namespace {

// Random damage of every kind: whatever a load answers, it never reads
// outside the file or its tables, and a repaired load leaves every index
// inside its table.
TEST_F(ProjectFileTest, RandomDamageNeverEscapesTheTables) {
  LONG o = ObjectWithLines(6);
  f->SetCurObject(o);
  f->AddAttribute(1, 2, "value", 0, 0, 0);
  f->SetCondense(0);
  std::vector<uint8_t> good = Save("good.kmd");
  uint32_t seed = 12345;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  int answered[4] = {0, 0, 0, 0};
  for (int round = 0; round < 80; ++round) {
    std::vector<uint8_t> b = good;
    int flips = 1 + int(next() % 4);
    for (int k = 0; k < flips; ++k) b[next() % b.size()] = uint8_t(next());
    if (round % 7 == 0) b.resize(next() % b.size());
    filetest::WriteFile(dir.Host("fuzz.kmd"), b);
    ExpectObjectsLoadLikeWholeLoad(dir.Win("fuzz.kmd"), "round " + std::to_string(round));
    for (int repair = 0; repair <= 1; ++repair) {
      Loaded g;
      LONG r = g.p.LoadProjectFile(dir.Win("fuzz.kmd").c_str(), repair);
      ASSERT_TRUE(r == CAD_FILE_OK || r == CAD_FILE_DAMAGED || r == CAD_FILE_FAULTY) << round;
      ++answered[-r];
      if (r != CAD_FILE_OK) continue;
      for (LONG i = 0; i < g.p.CountPrim(); ++i) {
        CAD_PrimRec p = g.Prim(i);
        ASSERT_GE(p.Next, -1);
        ASSERT_LT(p.Next, g.p.CountPrim());
        ASSERT_GE(p.Layer, 0);
        ASSERT_LT(p.Layer, g.p.CountLayer());
        ASSERT_LE(int64_t(p.PointStart) + p.PointCount, g.p.CountPrimPoint());
        if (!(p.Flags & PRIM_GROUP)) {
          ASSERT_LT(p.Owner, g.p.CountObject());
        }
      }
    }
  }
  EXPECT_GT(answered[0], 0);
  EXPECT_GT(answered[2], 0);
  EXPECT_GT(answered[3], 0);
}

}  // namespace

// The file's flat values go to the blocks of their objects' places, in
// file order: objects' values interleaved, ids that are no object's, values
// of no live object, over several blocks of objects; with ids close to the
// objects' count and with ids far beyond it.
TEST(ProjectFileValues, FlatValuesGoToTheirObjectsBlocksInFileOrder) {
  constexpr LONG kObjects = 250;
  const std::function<LONG(LONG)> schemes[] = {
      [](LONG i) { return 2 * i; },                                 // every second id
      [](LONG i) { return i % 3 ? 2 * i : 2 * i + 50000000 + i; },  // some far beyond
  };
  for (const auto& idOf : schemes) {
    CAD_FileData p;
    p.Init();
    p.SetFileId(-79);  // shown in no window
    std::map<LONG, LONG> placeOf;
    ASSERT_GE(cad::Append(p.m_objects, CAD_ObjectRec{0, 0, 0, 0, 0, 0, -1}), 0);
    for (LONG i = 1; i <= kObjects; ++i) {
      ASSERT_GE(cad::Append(p.m_objects, CAD_ObjectRec{idOf(i), 1, 1, 0, 0, 0, -1}), 0);
      placeOf[idOf(i)] = i;
    }
    const LONG goneId = idOf(kObjects) + 2;
    ASSERT_GE(cad::Append(p.m_objects, CAD_ObjectRec{goneId, 1, 1, OBJECT_DELETE, 0, 0, -1}), 0);
    struct Value {
      LONG id;
      int16_t no;
      uint8_t flags;
    };
    std::vector<Value> flat;
    for (int16_t round = 1; round <= 3; ++round)
      for (LONG i = kObjects; i >= 1; i -= round)
        flat.push_back({idOf(i), round, uint8_t(round == 2 ? ATTRIBUTE_MASK : 0)});
    flat.push_back({idOf(7) + 1, 1, 0});             // an id no object has
    flat.push_back({goneId, 1, 0});                  // the deleted object's
    flat.push_back({0, 1, 0});                       // no object
    flat.push_back({idOf(9), 4, ATTRIBUTE_DELETE});  // a deleted value
    flat.push_back({idOf(9), 5, 0});                 // after it, the same object again
    for (int kind = 1; kind <= 2; ++kind) {
      C_DIMEXT& t = kind == 1 ? p.m_sysValuesFile : p.m_userValuesFile;
      for (size_t k = 0; k < flat.size(); ++k) {
        if (kind == 2 && k % 3) continue;  // fewer of the second kind
        CAD_AttrRec v{};
        v.ObjectId = flat[k].id;
        v.No = flat[k].no;
        v.Flags = flat[k].flags;
        std::snprintf(v.Text, sizeof v.Text, "v%u", unsigned(k % 100000));
        ASSERT_GE(cad::Append(t, v), 0);
      }
    }
    // Twice: the second pass finds the blocks of the first and refills them.
    for (int pass = 0; pass < 2; ++pass) {
      ASSERT_EQ(p.DistributeAttrValues(), 0);
      for (int kind = 1; kind <= 2; ++kind) {
        for (LONG b = 0; b <= kObjects / 100; ++b) {
          std::vector<std::string> want, got;
          for (size_t k = 0; k < flat.size(); ++k) {
            auto at = placeOf.find(flat[k].id);
            if ((kind == 2 && k % 3) || at == placeOf.end() || at->second / 100 != b ||
                (flat[k].flags & ATTRIBUTE_DELETE))
              continue;
            want.push_back(std::to_string(flat[k].id) + "/" + std::to_string(flat[k].no) + "/" +
                           std::to_string(flat[k].flags) + "/v" + std::to_string(k));
          }
          C_DIMEXT* block = p.AttrBlock(kind, b * 100);
          ASSERT_NE(block, nullptr);
          for (LONG i = 0; i < block->Count(); ++i) {
            const CAD_AttrRec& v = *cad::At<CAD_AttrRec>(*block, i);
            got.push_back(std::to_string(v.ObjectId) + "/" + std::to_string(v.No) + "/" + std::to_string(v.Flags) +
                          "/" + v.Text);
          }
          EXPECT_EQ(got, want) << "ids " << idOf(kObjects) << " pass " << pass << " kind " << kind << " block " << b;
        }
      }
    }
  }
}

// A value reaches its block with the flags a project keeps and nothing of
// the file's spare byte; its text whole, to the last of its bytes.
TEST(ProjectFileValues, DistributedValueKeepsItsKeptFlagsAndWholeText) {
  CAD_FileData p;
  p.Init();
  p.SetFileId(-80);  // shown in no window
  ASSERT_GE(cad::Append(p.m_objects, CAD_ObjectRec{0, 0, 0, 0, 0, 0, -1}), 0);
  ASSERT_GE(cad::Append(p.m_objects, CAD_ObjectRec{5, 1, 1, 0, 0, 0, -1}), 0);
  CAD_AttrRec v{};
  v.ObjectId = 5;
  v.No = 3;
  v.Flags = ATTRIBUTE_COPY | ATTRIBUTE_MASK | ATTRIBUTE_SEQNO | 0xF0;
  std::memcpy(v.Text, "ABCDEFGHIJKLMN", sizeof v.Text);  // no terminator
  v.Reserved = 0x5A;
  ASSERT_GE(cad::Append(p.m_sysValuesFile, v), 0);
  ASSERT_EQ(p.DistributeAttrValues(), 0);
  C_DIMEXT* block = p.AttrBlock(1, 1);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->Count(), 1);
  const CAD_AttrRec& got = *cad::At<CAD_AttrRec>(*block, 0);
  EXPECT_EQ(got.ObjectId, 5);
  EXPECT_EQ(got.No, 3);
  EXPECT_EQ(got.Flags, ATTRIBUTE_COPY | ATTRIBUTE_MASK | ATTRIBUTE_SEQNO);
  EXPECT_EQ(std::string(got.Text, sizeof got.Text), "ABCDEFGHIJKLMN");
  EXPECT_EQ(got.Reserved, 0);
}
