// The exported drawing object: opening by version word, the filters and
// the walk of visible entities (Navigate) over a drawing of the test's own.
#include "exchange/interface/libdrawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/tests/fixture.h"
#include "exchange/r13/r13drawing.h"
#include "platform/kernel/paths.h"

namespace {

using kadwix_test::TempFolder;

// Zeroing the whole record first puts the entity on layer 0 and in model space unless a test says
// otherwise. The block number is written for an INSERT alone.
CDB_ENTITY Entity(short type, short layer = 0, short block = 0) {
  CDB_ENTITY e;
  std::memset(static_cast<void*>(&e), 0, sizeof e);
  e.common.type = type;
  e.common.layer = layer;
  if (type == CDB_INSERT) e.insert.block = block;
  e.common.thickness = 0;
  return e;
}

// Entities in lists by block (-1 the entities section), walked as the
// drawings walk theirs.
class ListDrawing : public CR13Drawing {
 public:
  // The block and index pair is the cursor that the overrides below share: FirstEntity and
  // GotoEntity set it, NextEntity moves it on, and GetCurrentEntity reads at it.
  ListDrawing(CLibDrawing* owner, int viewFlag) : CR13Drawing(owner, viewFlag) {}
  std::map<short, std::vector<CDB_ENTITY>> lists;
  std::vector<CDB_LAYER_TBL_type> layers;
  short block = -1;
  int index = 0;
  int loads = 1;

  int TriggerLoading() override { return loads; }
  // A block that is unknown or has an empty list answers KDW_NO_ENTITY and leaves the cursor where
  // it was, so a failed entry into a block does not lose the caller's place.
  int32_t FirstEntity(short b) override {
    auto it = lists.find(b);
    if (it == lists.end() || it->second.empty()) return KDW_NO_ENTITY;
    block = b;
    index = 0;
    return KDW_PackEntityId(block, 0);
  }
  // The index stops at the list's size, one past the last entity, so further calls at the end keep
  // answering KDW_NO_ENTITY.
  int32_t NextEntity() override {
    if (index < int(lists[block].size())) ++index;
    return index < int(lists[block].size()) ? KDW_PackEntityId(block, short(index)) : int32_t(KDW_NO_ENTITY);
  }
  int32_t GetCurrentEntity(CDB_ENTITY* record) override {
    auto& l = lists[block];
    if (index >= int(l.size())) return KDW_NO_ENTITY;
    *record = l[size_t(index)];
    return KDW_PackEntityId(block, short(index));
  }
  short GotoEntity(int32_t id) override {
    short i, b;
    // The unpacking hands out the index first and the block second, the reverse of the argument
    // order in KDW_PackEntityId. Swapping i and b would compile and jump to the wrong entity.
    KDW_UnpackEntityId(id, &i, &b);
    block = b;
    index = i;
    return 0;
  }
  int GetLayerTableCount() override { return int(layers.size()); }
  // The index is not checked, so an entity's layer number has to be a valid position in layers: 0
  // or 1 after SetUp, and 2 once a test adds a third.
  CDB_LAYER_TBL_type* GetLayerTable(int i) override { return &layers[size_t(i)]; }
};

// Puts a ListDrawing inside a real CLibDrawing: a registered engine whose Make returns the
// prepared drawing is used for one open of a small AC1009 file. Tests then fill the lists and call
// Navigate through lib.
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stack of entity ids is reached through a free function and not through lib, so ids left
    // by one test would still be there for the next. It is cleared here and again in TearDown.
    KDW_EntityIdStack().Clear();
    drawing = new ListDrawing(&lib, 0);
    CDB_LAYER_TBL_type on{}, off{};
    // The sign of the colour tells the layers apart: 7 makes layer 0 visible, -7 makes layer 1
    // switched off.
    on.color = 7;
    off.color = -7;
    drawing->layers = {on, off};
    KDW_SetR12Engine(&engine);
    TempFolder t;
    // This must come before the open, because Make returns whatever current points to.
    current = drawing;
    ASSERT_EQ(lib.OpenDWGFile(t.Put("a.dwg", "AC1009 and more").c_str(), CDB_OPEN_READ, nullptr), 1);
    KDW_SetR12Engine(nullptr);
  }
  void TearDown() override { KDW_EntityIdStack().Clear(); }

  // The types and thicknesses that Navigate returns until it answers a
  // negative number (bounded, so a walk that would not end fails instead).
  std::vector<int> Walk(short start = -1, short* last = nullptr) {
    // The start is set on the drawing itself, not through lib. Navigate then returns the entity
    // under the cursor first, so a walk begins with entity 0 of the list.
    drawing->FirstEntity(start);
    std::vector<int> got;
    CDB_ENTITY e;
    for (int i = 0; i < 100; ++i) {
      short r = lib.Navigate(&e);
      if (r < 0) {
        if (last) *last = r;
        return got;
      }
      // Type and tag share one number: an ARC (type 8) tagged 4 gives 804. Tags have to stay below
      // 100 to remain readable.
      got.push_back(e.common.type * 100 + int(e.common.thickness));
    }
    ADD_FAILURE() << "the walk does not end";
    return got;
  }
  static CDB_ENTITY Tagged(short type, int tag, short layer = 0) {
    CDB_ENTITY e = Entity(type, layer);
    e.common.thickness = tag;
    return e;
  }

  static ListDrawing* current;
  static CBaseDrawing* Make(CLibDrawing*, int) { return current; }
  static int Open(CBaseDrawing*, const char*, CDB_OPEN_MODE) { return 1; }
  KDW_DrawingEngine engine{Make, Open, Open};
  CLibDrawing lib{0};
  ListDrawing* drawing = nullptr;
};
ListDrawing* Navigation::current = nullptr;

// The INSERT itself is not returned. Its block's CIRCLE and ARC come in its place, ENDBLK leads
// back, and the LINE behind the INSERT follows.
TEST_F(Navigation, InsertsShowTheirBlocksAndTheWalkGoesOnBehindThem) {
  drawing->lists[-1] = {Tagged(CDB_LINE, 1), Entity(CDB_INSERT, 0, 0), Tagged(CDB_LINE, 2)};
  drawing->lists[0] = {Tagged(CDB_CIRCLE, 3), Tagged(CDB_ARC, 4), Entity(CDB_ENDBLK)};
  short last = 0;
  EXPECT_EQ(Walk(-1, &last), (std::vector<int>{101, 303, 804, 102}));
  EXPECT_EQ(last, KDW_NO_ENTITY);
  EXPECT_TRUE(KDW_EntityIdStack().IsEmpty());
}

// With switched-off layers filtered, the POLYLINE on layer 1 takes its vertices and SEQEND along
// although those lie on layer 0. The first entity returned is therefore the LINE, 105.
TEST_F(Navigation, FilteredPolylineGoesWithItsVerticesAndSeqend) {
  lib.SetLayerFlag(1);
  drawing->lists[-1] = {Tagged(CDB_POLYLINE, 1, 1), Tagged(CDB_VERTEX, 2, 0), Tagged(CDB_VERTEX, 3, 0),
                        Tagged(CDB_SEQEND, 4, 0),   Tagged(CDB_LINE, 5, 0),   Tagged(CDB_SEQEND, 6, 1)};
  // A SEQEND is never filtered by its layer.
  EXPECT_EQ(Walk(), (std::vector<int>{105, 1706}));
  lib.ResetFlags();
  EXPECT_EQ(Walk().size(), 6u);
  lib.SetSpaceFlag(2);  // model space filtered
  drawing->lists[-1] = {Tagged(CDB_LINE, 1), Tagged(CDB_LINE, 2)};
  drawing->lists[-1][1].common.paperspace = 1;
  EXPECT_EQ(Walk(), (std::vector<int>{102}));
}

// The walk starts inside block 0 with nothing stacked, so ENDBLK has no place to return to.
// Navigate answers -133, not KDW_NO_ENTITY, and the LINE behind it is not reached.
TEST_F(Navigation, EndblkWithoutInsertEndsTheWalk) {
  drawing->lists[0] = {Tagged(CDB_CIRCLE, 1), Entity(CDB_ENDBLK), Tagged(CDB_LINE, 2)};
  short last = 0;
  EXPECT_EQ(Walk(0, &last), (std::vector<int>{301}));
  EXPECT_EQ(last, -133);
}

// Zero is a valid id here, so it can't serve as the sign of an empty stack. If it did, the walk
// would stop after 301 and lose 105 and 109.
TEST_F(Navigation, ABlockEnteredFromIndexZeroOfBlockZeroStillReturns) {
  // The INSERT at block 0, index 0 stacks the id 0.
  drawing->lists[-1] = {Entity(CDB_INSERT, 0, 0), Tagged(CDB_LINE, 9)};
  drawing->lists[0] = {Entity(CDB_INSERT, 0, 1), Tagged(CDB_LINE, 5), Entity(CDB_ENDBLK)};
  drawing->lists[1] = {Tagged(CDB_CIRCLE, 1), Entity(CDB_ENDBLK)};
  EXPECT_EQ(Walk(), (std::vector<int>{301, 105, 109}));
}

// An INSERT that leads nowhere or back into a block already being walked is passed over: the
// self-inserting block gives its CIRCLE once, 302, then 101. The end of a list without ENDBLK also
// returns to the inserting list.
TEST_F(Navigation, WalksThatCouldNotEndDo) {
  struct Case {
    const char* name;
    std::map<short, std::vector<CDB_ENTITY>> lists;
    short layerFilter;
    std::vector<int> want;
  } cases[] = {
      {"insert_of_unknown_block", {{-1, {Entity(CDB_INSERT, 0, 7), Tagged(CDB_LINE, 1)}}}, 0, {101}},
      {"insert_of_empty_block", {{-1, {Entity(CDB_INSERT, 0, 2), Tagged(CDB_LINE, 1)}}, {2, {}}}, 0, {101}},
      {"self_inserting_block",
       {{-1, {Entity(CDB_INSERT, 0, 0), Tagged(CDB_LINE, 1)}},
        {0, {Tagged(CDB_CIRCLE, 2), Entity(CDB_INSERT, 0, 0), Entity(CDB_ENDBLK)}}},
       0,
       {302, 101}},
      {"blocks_inserting_each_other",
       {{-1, {Entity(CDB_INSERT, 0, 0)}},
        {0, {Entity(CDB_INSERT, 0, 1), Entity(CDB_ENDBLK)}},
        {1, {Tagged(CDB_ARC, 3), Entity(CDB_INSERT, 0, 0), Entity(CDB_ENDBLK)}}},
       0,
       {803}},
      {"vertex_run_without_seqend",
       {{-1, {Tagged(CDB_POLYLINE, 1, 1), Tagged(CDB_VERTEX, 2), Tagged(CDB_VERTEX, 3)}}},
       1,
       {}},
      {"filtered_last_entity", {{-1, {Tagged(CDB_LINE, 1), Tagged(CDB_LINE, 2, 1)}}}, 1, {101}},
      {"block_without_endblk",
       {{-1, {Entity(CDB_INSERT, 0, 0), Tagged(CDB_LINE, 2)}}, {0, {Tagged(CDB_CIRCLE, 1)}}},
       0,
       {301, 102}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KDW_EntityIdStack().Clear();
    drawing->lists = c.lists;
    lib.ResetFlags();
    lib.SetLayerFlag(c.layerFilter);
    EXPECT_EQ(Walk(), c.want);
    EXPECT_TRUE(KDW_EntityIdStack().IsEmpty());
  }
}

// Stopping at the CIRCLE leaves the INSERT's id stacked. The second walk restarts through
// FirstEntity, which does not touch the stack, yet it must give the full result and end with the
// stack empty.
TEST_F(Navigation, AWalkLeftInsideABlockDoesNotLeadTheNextOneAstray) {
  drawing->lists[-1] = {Entity(CDB_INSERT, 0, 0), Tagged(CDB_LINE, 2)};
  drawing->lists[0] = {Tagged(CDB_CIRCLE, 1), Tagged(CDB_ARC, 3), Entity(CDB_ENDBLK)};
  drawing->FirstEntity(-1);
  CDB_ENTITY e;
  ASSERT_EQ(lib.Navigate(&e), 0);  // the CIRCLE, inside the block; the walk stops here
  EXPECT_EQ(e.common.type, CDB_CIRCLE);
  EXPECT_EQ(Walk(), (std::vector<int>{301, 803, 102}));
  EXPECT_TRUE(KDW_EntityIdStack().IsEmpty());
}

TEST_F(Navigation, ADrawingThatCannotLoadAnswersFailure) {
  drawing->loads = 0;
  CDB_ENTITY e;
  EXPECT_EQ(lib.Navigate(&e), -123);
  EXPECT_EQ(lib.GetError(), -405);
}

// Filter bits add up until ResetFlags: 1 and 4 together drop the switched-off layer and the frozen
// one, whose colour is positive. Bit 2 alone drops the visible layer and keeps the switched-off
// one.
TEST_F(Navigation, LayerFilterBitsAndForwarding) {
  CDB_LAYER_TBL_type frozen{};
  frozen.color = 3;
  frozen.flags = 1;
  drawing->layers.push_back(frozen);
  CDB_ENTITY off = Entity(CDB_LINE, 1), on = Entity(CDB_LINE, 0), fr = Entity(CDB_LINE, 2);
  lib.SetLayerFlag(1);
  lib.SetLayerFlag(4);
  EXPECT_EQ(lib.CheckLayerFiltering(&off), 1);
  EXPECT_EQ(lib.CheckLayerFiltering(&fr), 1);
  EXPECT_EQ(lib.CheckLayerFiltering(&on), 0);
  lib.ResetFlags();
  lib.SetLayerFlag(2);
  EXPECT_EQ(lib.CheckLayerFiltering(&on), 1);
  EXPECT_EQ(lib.CheckLayerFiltering(&off), 0);
  EXPECT_EQ(lib.GetLayerTableCount(), 3);
  EXPECT_EQ(lib.PrepareForView(), 1);
}

class Opening : public ::testing::Test {
 protected:
  // The engine registered by a test is a local variable there, so the pointer has to be withdrawn
  // before the next test opens anything.
  void TearDown() override { KDW_SetR12Engine(nullptr); }
  TempFolder t;
};

TEST_F(Opening, VersionWordsAndTheirErrors) {
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    short error;
  } cases[] = {
      {"three_bytes.dwg", "AC1", 0, -402},
      {"r14.dwg", "AC1014 rest of the file", 0, -404},
      // An R13 word without the section locators behind it.
      {"r13.dwg", "AC1012 rest of the file", 0, -402},
      {"text.dxf", "  0\nSECTION\n  2\nHEADER\n", 0, -405},
      // The library's own R12 drawing: too short to hold a DWG trailer.
      {"r12_short.dwg", "AC1009 rest", 0, -405},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLibDrawing lib(0);
    EXPECT_EQ(lib.OpenDWGFile(t.Put(c.name, c.bytes).c_str(), CDB_OPEN_READ, nullptr), c.result);
    EXPECT_EQ(lib.GetError(), c.error);
    EXPECT_EQ(lib.GetDrawing(), nullptr);
  }
  CLibDrawing lib(0);
  // Windows only forms the path and writes no file, which makes this the -401 case.
  EXPECT_EQ(lib.OpenDWGFile(t.Windows("missing.dwg").c_str(), CDB_OPEN_READ, nullptr), 0);
  EXPECT_EQ(lib.GetError(), -401);
  // Without a drawing, forwarding fails and says so.
  EXPECT_EQ(lib.GetLayerTableCount(), -123);
  EXPECT_EQ(lib.GetAllVars(), nullptr);
  EXPECT_STREQ(lib.GetAcadVersion(), "");
}

// An R12 engine in miniature: Dwg accepts everything, while Dxf accepts a file with AC1009 near
// its start and otherwise reports dxfError.
struct R12Stand {
  static short dxfError;
  static CBaseDrawing* Make(CLibDrawing* owner, int viewFlag) { return new CR13Drawing(owner, viewFlag); }
  static int Dwg(CBaseDrawing*, const char*, CDB_OPEN_MODE) { return 1; }
  static int Dxf(CBaseDrawing* d, const char* path, CDB_OPEN_MODE mode) {
    // Other modes are refused without setting an error, so dxfError is set only when the library
    // passes on read mode, even for an open asked for with CDB_OPEN_CREATE.
    if (mode != CDB_OPEN_READ) return 0;
    std::string p = winpath::LinuxOf(path);
    FILE* f = std::fopen(p.c_str(), "rb");
    char buf[64] = {};
    if (f) {
      // Reading at most 63 bytes keeps the last zero in place for strstr. The version word in
      // a.dxf ends at byte 35, well within that. A file that can't be opened leaves the buffer
      // empty and is refused.
      std::fread(buf, 1, sizeof buf - 1, f);
      std::fclose(f);
    }
    if (std::strstr(buf, "AC1009")) return 1;
    d->SetError(dxfError);
    return 0;
  }
};
short R12Stand::dxfError = -408;

TEST_F(Opening, DxfFilesGoToTheR12ReaderAfterTheR13OneRefuses) {
  KDW_DrawingEngine engine{R12Stand::Make, R12Stand::Dwg, R12Stand::Dxf};
  KDW_SetR12Engine(&engine);
  std::string dxf = t.Put("a.dxf", "  0\nSECTION\n  9\n$ACADVER\n  1\nAC1009\n");
  {
    CLibDrawing lib(0);
    EXPECT_EQ(lib.OpenDrawing(dxf.c_str(), "C:\\fonts;C:\\more"), 1);
    ASSERT_NE(lib.GetDrawing(), nullptr);
    EXPECT_STREQ(lib.GetDrawing()->GetSupportPath(), "C:\\fonts;C:\\more");
    // A second open leaves the first drawing and reports why.
    EXPECT_EQ(lib.OpenDXFFile(dxf.c_str(), CDB_OPEN_READ, nullptr), 0);
    // One CLibDrawing takes one drawing: the same file that opened a moment ago is now refused
    // with -400.
    EXPECT_EQ(lib.GetError(), -400);
  }
  {
    // Mode 3 still only reads: nothing is created.
    CLibDrawing lib(0);
    EXPECT_EQ(lib.OpenDXFFile(t.Windows("new.dxf").c_str(), CDB_OPEN_CREATE, nullptr), 0);
    EXPECT_EQ(lib.GetError(), -408);
    EXPECT_FALSE(std::filesystem::exists(t.Linux("new.dxf")));
  }
  {
    CLibDrawing lib(0);
    EXPECT_EQ(lib.OpenDWGFile(t.Put("b.dwg", "AC1009xx").c_str(), CDB_OPEN_READ, nullptr), 1);
    EXPECT_EQ(lib.GetError(), 0);
    // No support path was given to this open, so the drawing reports null, not an empty string.
    EXPECT_EQ(lib.GetDrawing()->GetSupportPath(), nullptr);
  }
}

}  // namespace
