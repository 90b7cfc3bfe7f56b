// A DWG load reads each object record where it stands in the file's read
// buffer, and copies only one that crosses the buffer's end: records of
// every length on either side of those ends must come whole.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/r12/r12drawing.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13tables.h"
#include "platform/kernel/paths.h"

TEST(R13DwgLoad, RecordsAcrossTheReadBuffersEndsComeWhole) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // TEXTs of growing length, then LINEs and CIRCLEs of coordinates that
  // take more bits as they grow: records of many sizes meet the buffer's
  // ends at many places. One object of more than 32 KiB (a preview image)
  // is longer than the buffer itself.
  constexpr int kTexts = 120, kLines = 6000, kCircles = 1000;
  std::string texts;
  for (int i = 0; i < kTexts; ++i)
    texts += std::string(i ? "," : "") + R"({"type": "TEXT", "insert": [0, 0], "text": ")" +
             std::string(size_t(1 + i), 'A') + "\"}";
  kadwix_test::TempFolder t;
  int rc = -1;
  const std::string out = r12test::RunScript(
      "exchange/r13/tests/make_dwg13.py",
      "dwg '" + t.Linux("in.dwg") + "' '" + t.Linux("in.dxf") +
          "' '{\"preview\": {\"60\": 33000}, \"generate\": " + "{\"lines\": " + std::to_string(kLines) +
          ", \"circles\": " + std::to_string(kCircles) + ", \"layers\": 3}, \"entities\": [" + texts + "]}'",
      &rc);
  ASSERT_EQ(rc, 0) << out;
  CR13Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDWG(winpath::ToWindows(t.Linux("in.dwg")).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDWG(), 1);
  EXPECT_EQ(d.DescribeDwgSkips(), "");
  CR13EntityList* list = d.GetEntitiesList();
  int lines = 0, circles = 0, textsRead = 0;
  for (int k = 0; k < list->GetCount(); ++k) {
    const CDB_ENTITY& e = list->GetAt(k)->Record();
    if (e.common.type == CDB_TEXT) {
      ASSERT_NE(e.text.value, nullptr);
      EXPECT_EQ(std::string(e.text.value), std::string(size_t(1 + textsRead), 'A')) << "entity " << k;
      ++textsRead;
    } else if (e.common.type == CDB_LINE) {
      const double i = lines++;
      EXPECT_EQ(e.line.start[0], i) << "entity " << k;
      EXPECT_EQ(e.line.start[1], 0.5 * i) << "entity " << k;
      EXPECT_EQ(e.line.end[0], i + 1.25) << "entity " << k;
      EXPECT_EQ(e.line.end[1], 2 * i) << "entity " << k;
    } else if (e.common.type == CDB_CIRCLE) {
      const double i = circles++;
      EXPECT_EQ(e.circle.center[1], -i) << "entity " << k;
      EXPECT_EQ(e.circle.radius, 1 + i) << "entity " << k;
    }
  }
  EXPECT_EQ(textsRead, kTexts);
  EXPECT_EQ(lines, kLines);
  EXPECT_EQ(circles, kCircles);
}

namespace {

// A walk of a drawing's entities section and blocks through the drawing's
// cursor: each record's bytes (of its kind for the kinds whose records hold
// no pointers of their own; the common part for the INSERT and ENDBLK),
// its handle's text and its extended data in place of their pointers.
// A record's bytes as WalkRecords gives them.
std::string RecordBytes(const CDB_ENTITY& e) {
  const short t = e.common.type;
  // Whole records but for those that point at texts of their own; a
  // TEXT's value as its text.
  const bool whole = t != CDB_ENDBLK && t != CDB_ATTRIB && t != CDB_ATTDEF;
  std::string bytes(reinterpret_cast<const char*>(&e),
                    whole ? KDW_EntityRecordSize(t) : sizeof(CDB_COMMON_ENTITY_type));
  if (t == CDB_TEXT)
    bytes.replace(size_t(reinterpret_cast<const char*>(&e.text.value) - reinterpret_cast<const char*>(&e)),
                  sizeof e.text.value, e.text.value ? e.text.value : "-");
  bytes.replace(
      offsetof(CDB_COMMON_ENTITY_type, eed), sizeof e.common.eed,
      e.common.eed ? std::string(reinterpret_cast<const char*>(e.common.eed), size_t(e.common.eed_size)) : "-");
  bytes.replace(offsetof(CDB_COMMON_ENTITY_type, handle), sizeof e.common.handle,
                e.common.handle ? e.common.handle : "-");
  return bytes;
}

std::vector<std::string> WalkRecords(CR13Drawing& d, std::vector<CDB_ENTITY>* kept = nullptr) {
  std::vector<std::string> out;
  auto walk = [&](short block) {
    CDB_ENTITY e;
    for (int32_t id = d.FirstEntity(block); id >= 0; id = d.NextEntity()) {
      if (d.GetCurrentEntity(&e) < 0) continue;
      out.push_back(RecordBytes(e));
      if (kept) kept->push_back(e);
      KDW_FreeEntityCopy(&e);
    }
  };
  walk(-1);
  for (short b = 0; b < d.GetBlockList()->GetCount(); ++b) walk(b);
  return out;
}

void HoldEveryEntity(CR13Drawing& d) {
  auto hold = [](CR13EntityList* list) {
    for (int i = 0; list && i < list->GetCount(); ++i) ASSERT_NE(list->GetAt(i), nullptr);
  };
  hold(d.GetEntitiesList());
  for (short b = 0; b < d.GetBlockList()->GetCount(); ++b) hold(d.GetBlockList()->GetAt(b)->GetEntityList());
}

}  // namespace

namespace {
// The fixture writer's DWG in.dwg (and its DXF twin in.dxf) of a
// description, in the folder; false, with what the writer said in *out,
// when it fails.
bool MakeFixture(kadwix_test::TempFolder& t, const std::string& description, std::string* out) {
  int rc = -1;
  *out = r12test::RunScript("exchange/r13/tests/make_dwg13.py",
                            "dwg '" + t.Linux("in.dwg") + "' '" + t.Linux("in.dxf") + "' '" + description + "'", &rc);
  return rc == 0;
}
}  // namespace

// The entities of values alone a DWG load leaves undecoded (packed, their
// object records left in the file) copy out as the records their objects give: a
// drawing whose every entity is first taken as an object, as an edit takes
// it, walks as one left as loaded — after a layer is deleted, under a
// filter, in a block, in paper space, with extended data, written again by
// a later save, longer than the read buffer, or damaged. A record a walk
// handed out keeps its handle's text once its entity is held.
TEST(R13DwgLoad, UndecodedEntitiesCopyOutAsHeldOnes) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  std::string out;
  ASSERT_TRUE(MakeFixture(t, R"({
      "layers": [{"name": "WALL", "color": 1}, {"name": "DOOR", "color": 3}],
      "entities": [{"type": "LINE", "layer": "WALL", "start": [-9000, -3000, 1], "end": [9000, -3000, 2]},
                   {"type": "CIRCLE", "layer": "DOOR", "center": [1, 2, 3], "radius": 3, "color": 5},
                   {"type": "ARC", "layer": "DOOR", "center": [4, 4, 0], "radius": 2, "start_angle": 0.5,
                    "end_angle": 2.0, "ltype": "CONTINUOUS"},
                   {"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0], "eed_size": 4},
                   {"type": "LINE", "start": [2, 0, 0], "end": [3, 1, 0], "eed_size": 200, "eed_bytes": 2},
                   {"type": "LINE", "layer": "WALL", "start": [5, 0, 0], "end": [6, 1, 0]},
                   {"type": "INSERT", "block": "B", "insert": [7, 8, 0]},
                   {"type": "ELLIPSE", "center": [1, 2, 0], "major": [3, 0, 0], "ratio": 0.5},
                   {"type": "ELLIPSE", "center": [4, 5, 0], "major": [0, 2, 0], "ratio": 0.25, "start": 1},
                   {"type": "SOLID", "corners": [[0, 0], [4, 0], [0, 3], [4, 3]]},
                   {"type": "TRACE", "corners": [[0, 5], [4, 5], [0, 6], [4, 6]]},
                   {"type": "XLINE", "point": [1, 2, 0], "direction": [0.6, 0.8, 0]},
                   {"type": "RECORD", "fields": {"type": 27, "point": [1, 1, 0]}},
                   {"type": "RECORD", "fields": {"type": 28, "c1": [0, 0, 0], "c2": [3, 0, 0],
                                                 "c3": [3, 2, 0], "c4": [0, 2, 0]}},
                   {"type": "RECORD", "fields": {"type": 40, "point": [0, 0, 0], "direction": [0.6, 0.8, 0]}}],
      "paper": [{"type": "LINE", "start": [5, 5, 0], "end": [6, 6, 0]},
                {"type": "CIRCLE", "center": [5, 5, 0], "radius": 1}],
      "rewritten": {"1": {"radius": 7.5, "center": [10, 20, 0]}}, "preview": {"5": 33000},
      "blocks": [{"name": "B", "entities": [{"type": "LINE", "layer": "DOOR", "start": [0, 0, 0], "end": [1, 0, 0]},
                                            {"type": "ARC", "center": [0, 0, 0], "radius": 1, "start_angle": 0,
                                             "end_angle": 1}]}]})",
                          &out))
      << out;
  const std::string path = winpath::ToWindows(t.Linux("in.dwg"));
  CR13Drawing held(nullptr, 0), loaded(nullptr, 0);
  for (CR13Drawing* d : {&held, &loaded}) {
    ASSERT_EQ(d->OpenDWG(path.c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d->LoadDWG(), 1);
  }
  // The damaged LINE is found by the load, not by a walk.
  EXPECT_EQ(loaded.DescribeDwgSkips(), "1 entities failed to read");
  HoldEveryEntity(held);
  // Indexes are taken at the first copy, against the tables as they are then.
  const short door = loaded.GetTable(51)->FindIndexByName("DOOR");
  ASSERT_GT(door, 0);
  for (CR13Drawing* d : {&held, &loaded}) ASSERT_EQ(d->LayerTableDelete(door), 1);

  std::vector<CDB_ENTITY> kept;
  const std::vector<std::string> walked = WalkRecords(loaded, &kept);
  EXPECT_EQ(walked, WalkRecords(held));
  // Fourteen in model space, two in paper space and the ENDBLK; two in the
  // block and its ENDBLK.
  EXPECT_EQ(walked.size(), 20u);
  for (CR13Drawing* d : {&held, &loaded}) d->SetEntityFilter(0, 1);
  EXPECT_EQ(WalkRecords(loaded), WalkRecords(held));
  for (CR13Drawing* d : {&held, &loaded}) d->SetEntityFilter(0, 0);

  std::vector<std::string> handles;
  for (const CDB_ENTITY& e : kept) handles.push_back(e.common.handle ? e.common.handle : "-");
  HoldEveryEntity(loaded);
  EXPECT_EQ(WalkRecords(loaded), walked);
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_STREQ(kept[i].common.handle, handles[i].c_str()) << i;
}

// A layer's index is the one its handle finds in the layer table as it is
// at the entity's first copy, whatever copies of entities on the same layer
// found before the table changed: a layer moved ahead of it, the layer's
// own record destroyed, layer "0" of another handle.
// An entity whose record fails to read (its extended data's application
// byte says no handle) is counted and carried over by a DWG save under its
// own handle, after a LINE the straight decoding took: a short record the
// straight decoding refuses after reading its handle, and one over 4,096
// bytes that it refuses before, which leaves the pass to read the handle.
TEST(R13DwgLoad, DamagedRecordsAreCarriedUnderTheirOwnHandles) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  for (const size_t eedBytes : {size_t(4), size_t(5000)}) {
    SCOPED_TRACE(eedBytes);
    kadwix_test::TempFolder t;
    std::string out;
    ASSERT_TRUE(MakeFixture(t,
                            R"({"entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0]},
        {"type": "RECORD", "fields": {"type": 19, "start": [2, 0, 0], "end": [3, 1, 0], "count": 64,
                                      "eed": [["12", ")" +
                                std::string(2 * eedBytes, 'A') + R"("]]}},
        {"type": "CIRCLE", "center": [1, 1, 0], "radius": 2}]})",
                            &out))
        << out;
    CR13Drawing loaded(nullptr, 0);
    ASSERT_EQ(loaded.OpenDWG(winpath::ToWindows(t.Linux("in.dwg")).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(loaded.LoadDWG(), 1);
    EXPECT_EQ(loaded.DescribeDwgSkips(), "1 entities failed to read");
    const std::vector<std::string> walked = WalkRecords(loaded);
    std::vector<int32_t> handles;
    for (int i = 0; i < loaded.GetObjectMap()->GetCount(); ++i) handles.push_back(loaded.GetObjectMap()->GetAt(i).key);
    CBaseDrawing* saving = &loaded;
    ASSERT_EQ(saving->SaveAsDWG(t.Windows("out.dwg").c_str()), 0) << loaded.GetError();

    CR13Drawing saved(nullptr, 0);
    ASSERT_EQ(saved.OpenDWG(winpath::ToWindows(t.Linux("out.dwg")).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(saved.LoadDWG(), 1);
    // The damaged record came over whole, and nothing else in its place.
    EXPECT_EQ(saved.DescribeDwgSkips(), "1 entities failed to read");
    EXPECT_EQ(WalkRecords(saved), walked);
    for (const int32_t h : handles) EXPECT_NE(saved.GetObjectMap()->Find(h), nullptr) << std::hex << h;
  }
}

TEST(R13DwgLoad, LayerIndexesFollowTheTableBetweenCopies) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  std::string out;
  ASSERT_TRUE(MakeFixture(t, R"({
      "layers": [{"name": "WALL", "color": 1}, {"name": "DOOR", "color": 3}],
      "entities": [{"type": "LINE", "layer": "WALL", "start": [0, 0, 0], "end": [1, 0, 0]},
                   {"type": "LINE", "layer": "WALL", "start": [0, 1, 0], "end": [1, 1, 0]},
                   {"type": "LINE", "start": [0, 2, 0], "end": [1, 2, 0]},
                   {"type": "LINE", "start": [0, 3, 0], "end": [1, 3, 0]}]})",
                          &out))
      << out;
  struct Case {
    const char* change;
    void (*apply)(CR13Drawing&);
    // The second WALL and "0" entities' layers then (-2: the index of the
    // layer's name; layer "0" by its handle is 0 wherever it stands).
    short wall, zero;
  };
  const Case cases[] = {
      {"nothing", [](CR13Drawing&) {}, -2, 0},
      {"DOOR moved to the head",
       [](CR13Drawing& d) { d.GetTable(51)->MoveToHead(d.GetTable(51)->GetHandleByName("DOOR")); }, -2, 0},
      {"WALL's record destroyed",
       [](CR13Drawing& d) {
         CR13SymbolTable* layers = d.GetTable(51);
         layers->MoveToHead(layers->GetHandleByName("WALL"));
         layers->DeleteFirst();
       },
       -1, 0},
      {"layer 0 of DOOR's handle, DOOR at the head",
       [](CR13Drawing& d) {
         CR13SymbolTable* layers = d.GetTable(51);
         d.SetLayer0Handle(layers->GetHandleByName("DOOR"));
         layers->MoveToHead(layers->GetHandleByName("DOOR"));
       },
       -2, -2},
  };
  for (const Case& c : cases) {
    CR13Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDWG(winpath::ToWindows(t.Linux("in.dwg")).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDWG(), 1);
    CR13EntityList* list = d.GetEntitiesList();
    ASSERT_EQ(list->GetCount(), 5) << c.change;
    CDB_ENTITY e;
    // The first of each layer copied before the change, the second after.
    ASSERT_EQ(list->CopyAt(0, &e), 1);
    EXPECT_EQ(e.common.layer, d.GetTable(51)->FindIndexByName("WALL")) << c.change;
    ASSERT_EQ(list->CopyAt(2, &e), 1);
    EXPECT_EQ(e.common.layer, 0) << c.change;
    c.apply(d);
    const short wall = d.GetTable(51)->FindIndexByName("WALL");
    ASSERT_EQ(list->CopyAt(1, &e), 1);
    EXPECT_EQ(e.common.layer, c.wall == -2 ? wall : c.wall) << c.change;
    ASSERT_EQ(list->CopyAt(3, &e), 1);
    // Layer "0" found by a handle that is now another layer's: where its
    // record stands.
    EXPECT_EQ(e.common.layer, c.zero == -2 ? d.GetTable(51)->FindIndexByName("0") : c.zero) << c.change;
  }
}

// So too a line type's, a block's and a text style's: the index a copy
// gives is the one the handle finds in its table as it is at that copy,
// whatever copies of entities with the same reference found before.
TEST(R13DwgLoad, LtypeBlockAndStyleIndexesFollowTheirTablesBetweenCopies) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  std::string out;
  ASSERT_TRUE(MakeFixture(t, R"({
      "entities": [{"type": "LINE", "ltype": "CONTINUOUS", "start": [0, 0, 0], "end": [1, 0, 0]},
                   {"type": "INSERT", "block": "B", "insert": [1, 0, 0]},
                   {"type": "TEXT", "text": "A", "insert": [2, 0]},
                   {"type": "LINE", "ltype": "CONTINUOUS", "start": [0, 1, 0], "end": [1, 1, 0]},
                   {"type": "INSERT", "block": "B", "insert": [1, 1, 0]},
                   {"type": "TEXT", "text": "B", "insert": [2, 1]}],
      "blocks": [{"name": "B", "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 0, 0]}]},
                 {"name": "C", "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [0, 1, 0]}]}]})",
                          &out))
      << out;
  // A table, the name of the record the entities refer to, and another.
  struct Case {
    int table;
    const char* name;
    const char* other;  // moved to the head of the table
    bool destroy;       // the record destroyed instead
  };
  const Case cases[] = {
      {57, "CONTINUOUS", "BYBLOCK", false}, {57, "CONTINUOUS", "", true}, {49, "B", "C", false}, {49, "B", "", true},
      {53, "STANDARD", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.table) + " " + c.name + (c.destroy ? " destroyed" : " moved behind"));
    CR13Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDWG(winpath::ToWindows(t.Linux("in.dwg")).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDWG(), 1);
    CR13EntityList* list = d.GetEntitiesList();
    ASSERT_GE(list->GetCount(), 6);
    CR13SymbolTable* table = d.GetTable(c.table);
    ASSERT_NE(table, nullptr);
    const std::string handle = table->GetHandleByName(c.name) ? table->GetHandleByName(c.name) : "";
    ASSERT_FALSE(handle.empty());
    // What a record's copy says of the reference.
    const auto index = [&](int at) {
      CDB_ENTITY e;
      std::memset(static_cast<void*>(&e), 0, sizeof e);
      EXPECT_EQ(list->CopyAt(at, &e), 1);
      const short i = c.table == 57 ? e.common.ltype : c.table == 49 ? e.insert.block : e.text.style;
      KDW_FreeEntityCopy(&e);
      return i;
    };
    // The first entity of the kind copied before the change, the second after.
    const int first = c.table == 57 ? 0 : c.table == 49 ? 1 : 2;
    const short before = table->FindIndexByHandle(handle.c_str());
    ASSERT_GE(before, 0);
    EXPECT_EQ(index(first), before);
    if (c.destroy) {
      table->MoveToHead(handle.c_str());
      table->DeleteFirst();
    } else {
      const char* other = table->GetHandleByName(c.other);
      ASSERT_NE(other, nullptr);
      table->MoveToHead(other);
    }
    const short now = table->FindIndexByHandle(handle.c_str());
    if (c.destroy) {
      EXPECT_EQ(now, -1);
    }
    EXPECT_EQ(index(first + 3), now);
  }
}

// A walk through the drawing's cursor with a filter set and cleared part
// way, and copies by identifier after it, give from a drawing left as
// loaded the records, identifiers and order that one whose every entity is
// held gives, each kind copied over a record of another kind (whose bytes
// it must all replace) and over one of its own.
TEST(R13DwgLoad, FilteredWalksAndCopiesByIdMatchHeldEntities) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  std::string out;
  ASSERT_TRUE(MakeFixture(t, R"({
      "layers": [{"name": "WALL", "color": 1}, {"name": "OFF", "color": 3, "off": true}],
      "entities": [{"type": "LINE", "layer": "WALL", "start": [0, 0, 0], "end": [1, 0, 0]},
                   {"type": "RECORD", "fields": {"type": 18, "center": [1, 2, 3], "radius": 1, "color": 5}},
                   {"type": "LINE", "layer": "OFF", "start": [0, 1, 0], "end": [1, 1, 0]},
                   {"type": "RECORD", "fields": {"type": 17, "center": [5, 6, 0], "radius": 2, "start": 1, "end": 2}},
                   {"type": "RECORD", "fields": {"type": 1, "text": "first", "insert": [1, 2], "height": 2}},
                   {"type": "CIRCLE", "layer": "OFF", "center": [3, 3, 0], "radius": 4},
                   {"type": "INSERT", "layer": "OFF", "block": "B", "insert": [7, 8, 0]},
                   {"type": "RECORD", "fields": {"type": 8, "insert": [1, 2, 0], "columns": 3, "rows": 2,
                                                 "colspacing": 1.5, "rowspacing": 2}},
                   {"type": "RECORD", "fields": {"type": 1, "text": "second", "insert": [3, 4], "height": 1}},
                   {"type": "ARC", "layer": "WALL", "center": [0, 0, 0], "radius": 3, "start_angle": 0.5,
                    "end_angle": 2.5},
                   {"type": "ELLIPSE", "center": [1, 2, 0], "major": [3, 0, 0], "ratio": 0.5}],
      "paper": [{"type": "LINE", "layer": "OFF", "start": [5, 5, 0], "end": [6, 6, 0]},
                {"type": "RECORD", "fields": {"type": 1, "text": "paper"}},
                {"type": "RECORD", "fields": {"type": 7, "insert": [1, 1, 1]}}],
      "blocks": [{"name": "B", "entities": [{"type": "LINE", "layer": "OFF", "start": [0, 0, 0], "end": [1, 0, 0]},
                                            {"type": "RECORD", "fields": {"type": 1, "text": "in B"}}]}]})",
                          &out))
      << out;
  const std::string path = winpath::ToWindows(t.Linux("in.dwg"));
  CR13Drawing held(nullptr, 0), loaded(nullptr, 0);
  for (CR13Drawing* d : {&held, &loaded}) {
    ASSERT_EQ(d->OpenDWG(path.c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d->LoadDWG(), 1);
  }
  HoldEveryEntity(held);
  // Each record and its identifier; a record copied over bytes the copy
  // must replace (the one before it, else a fill).
  struct Walked {
    std::vector<std::string> records;
    std::vector<int32_t> ids;
  };
  const auto walk = [](CR13Drawing& d, int setAt, int clearAt, short layer, short space) {
    Walked w;
    CDB_ENTITY e;
    std::memset(static_cast<void*>(&e), 0xA5, sizeof e);
    int at = 0;
    for (short block = -1; block < d.GetBlockList()->GetCount(); ++block)
      for (int32_t id = d.FirstEntity(block); id >= 0; id = d.NextEntity(), ++at) {
        if (at == setAt) d.SetEntityFilter(layer, space);
        if (at == clearAt) d.SetEntityFilter(0, 0);
        const int32_t got = d.GetCurrentEntity(&e);
        w.ids.push_back(got);
        if (got < 0) continue;
        w.records.push_back(RecordBytes(e));
        KDW_FreeEntityCopy(&e);
      }
    d.SetEntityFilter(0, 0);
    return w;
  };
  const Walked all = walk(held, -1, -1, 0, 0);
  // Eleven in model space, three in paper space and the ENDBLK; two in the
  // block and its ENDBLK.
  ASSERT_EQ(all.records.size(), 18u);
  struct Case {
    const char* what;
    short layer, space;
    int setAt, clearAt;  // the walk's steps (-1: never)
  };
  const Case cases[] = {
      {"none", 0, 0, -1, -1},
      {"layers off, from the start", 1, 0, 0, -1},
      {"layers on, set and cleared part way", 2, 0, 3, 9},
      {"paper space, set part way", 0, 1, 5, -1},
      {"model space, cleared part way", 0, 2, 0, 12},
      {"layers off and paper space, set late", 1, 1, 14, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Walked h = walk(held, c.setAt, c.clearAt, c.layer, c.space);
    const Walked l = walk(loaded, c.setAt, c.clearAt, c.layer, c.space);
    EXPECT_EQ(l.ids, h.ids);
    EXPECT_EQ(l.records, h.records);
    // Each filter takes something out (the fixture has entities of each).
    if (c.setAt >= 0) {
      EXPECT_LT(h.records.size(), all.records.size());
    }
  }
  // By identifier after a walk, in reverse, each over the one before.
  std::vector<std::string> byId[2];
  CR13Drawing* const drawings[2] = {&held, &loaded};
  for (int k = 0; k < 2; ++k) {
    walk(*drawings[k], -1, -1, 0, 0);
    CDB_ENTITY e;
    std::memset(static_cast<void*>(&e), 0x5A, sizeof e);
    for (auto id = all.ids.rbegin(); id != all.ids.rend(); ++id) {
      ASSERT_GE(drawings[k]->GetEntity(*id, &e), 0) << *id;
      byId[k].push_back(RecordBytes(e));
      KDW_FreeEntityCopy(&e);
    }
  }
  EXPECT_EQ(byId[1], byId[0]);
  EXPECT_EQ(byId[1], std::vector<std::string>(all.records.rbegin(), all.records.rend()));
}

// The lookups by handle text that the first copies of packed entities make
// answer as the table's own search does, each text asked again and again
// and the table changed between: handles of one to eight characters (one
// to four bytes), two of the same low byte, longer ones, unknown ones, a
// leading zero, an empty text; records moved, destroyed and given another
// handle; layer "0" named by a record's handle.
TEST(R13DwgLoad, HandleLookupsAnswerAsTheTablesOwnSearch) {
  const char* const handles[] = {"1",    "A",     "FF",       "1FF",       "2A0",
                                 "ABCD", "12345", "ABCDEF01", "123456789", "FEDCBA9876543210"};
  const char* const asked[] = {
      "1",    "A",  "FF", "1FF",      "2A0", "ABCD",      "12345", "ABCDEF01", "123456789", "FEDCBA9876543210",
      "BEEF", "0A", "",   "FFFFFFFF", "2FF", "1ABCDEF01", "0ABCD"};
  for (const short type : {51, 57, 53, 49}) {
    CR13Drawing d(nullptr, 0);
    CR13SymbolTable* table = d.GetTable(type);
    ASSERT_NE(table, nullptr) << type;
    for (size_t i = 0; i < std::size(handles); ++i) {
      CR13TableRecord* r = KDW_NewR13Record(&d, type);
      r->SetName(("N" + std::to_string(i)).c_str());
      r->SetHandle(handles[i]);
      if (type == 57) r->m_number = short(20 + i);
      table->AddTail(r);
    }
    table->Reindex();
    const auto check = [&](const char* stage) {
      for (int round = 0; round < 2; ++round)
        for (const char* h : asked) {
          const short expected = table->FindIndexByHandle(h);
          const short got = type == 51 ? d.LayerIndexByHandle(table, h) : d.TableIndexByHandle(table, h);
          EXPECT_EQ(got, expected) << type << ", " << stage << ": \"" << h << "\"";
        }
    };
    check("as made");
    table->MoveToHead("ABCD");
    check("one moved to the head");
    table->MoveToHead("1FF");
    table->DeleteFirst();
    check("one destroyed");
    table->GetRecordAt(2)->SetHandle("2FF");
    table->Reindex();
    check("one given another handle");
    if (type == 51) {
      d.SetLayer0Handle("FF");
      check("layer 0 of a record's handle");
      d.SetLayer0Handle("BEEF");
      check("layer 0 of an unknown handle");
    }
  }
  // Thousands of records a few handles apart, asked a few at first and then
  // all, while the answers' places grow; then with the records moved.
  for (const short type : {57, 49}) {
    CR13Drawing d(nullptr, 0);
    CR13SymbolTable* table = d.GetTable(type);
    for (int i = 0; i < 3000; ++i) {
      CR13TableRecord* r = KDW_NewR13Record(&d, type);
      char h[16];
      std::snprintf(h, sizeof h, "%X", 0x100 + 3 * i);
      r->SetName(("N" + std::to_string(i)).c_str());
      r->SetHandle(h);
      if (type == 57) r->m_number = short(i);
      table->AddTail(r);
    }
    table->Reindex();
    const auto ask = [&](int count, int step, const char* stage) {
      for (int round = 0; round < 2; ++round)
        for (int i = 0; i < count; i += step) {
          char h[16];
          std::snprintf(h, sizeof h, "%X", 0x100 + 3 * i + (i % 7 == 6 ? 1 : 0));
          ASSERT_EQ(d.TableIndexByHandle(table, h), table->FindIndexByHandle(h)) << type << ", " << stage << ": " << h;
        }
    };
    ask(40, 1, "a few");
    ask(3000, 1, "all");
    ask(3000, 7, "every seventh");
    table->MoveToHead(table->GetRecordAt(2999)->GetHandle());
    ask(3000, 1, "the last moved to the head");
  }
}

namespace {
std::string Slurp(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char b[4096];
    for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) s.append(b, n);
    std::fclose(f);
  }
  return s;
}

void Spill(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(std::fclose(f), 0);
}
}  // namespace

// The entities a load leaves undecoded are decoded later from the bytes the
// load read, not from the file again: a file emptied, or its objects'
// bytes changed, under an open drawing changes none of its entities, and
// the drawing then saves as one whose file stayed. An attribute and a
// vertex kept packed in their owner's run are among them: a vertex keeps
// its own polyline's elevation and extrusion, not those of the polyline
// read last.
TEST(R13DwgLoad, UndecodedEntitiesOutliveTheirFileChanging) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  std::string out;
  ASSERT_TRUE(MakeFixture(t,
                          R"({
      "layers": [{"name": "WALL", "color": 1}],
      "entities": [{"type": "LINE", "layer": "WALL", "start": [-9000, -3000, 1], "end": [9000, -3000, 2]},
                   {"type": "CIRCLE", "center": [1, 2, 3], "radius": 3, "color": 5},
                   {"type": "ARC", "layer": "WALL", "center": [4, 4, 0], "radius": 2, "start_angle": 0.5,
                    "end_angle": 2.0},
                   {"type": "INSERT", "block": "B", "insert": [7, 8, 0]},
                   {"type": "INSERT", "block": "C", "layer": "WALL", "insert": [1, 2, 3], "scale": [2, 3, 4],
                    "rotation": 0.75},
                   {"type": "MINSERT", "block": "B", "insert": [0, 5, 0], "columns": 3, "rows": 2,
                    "column_spacing": 10, "row_spacing": 20},
                   {"type": "INSERT", "block": "B", "insert": [9, 9, 0], "attribs": [{"tag": "T", "text": "V"}]},
                   {"type": "RUN", "owner": {"type": 16}, "owned": [{"type": 11, "location": [1, 2, 3]},
                                                                   {"type": 11, "location": [4, 5, 6]}]},
                   {"type": "RUN", "owner": {"type": 15, "elevation": 2.5, "extrusion": [0, 0, -1]},
                    "owned": [{"type": 10, "location": [1, 1, 0], "bulge": 0.5},
                              {"type": 10, "location": [2, 1, 0], "startwidth": -1}]},
                   {"type": "TEXT", "layer": "WALL", "text": "ABC", "insert": [1, 2], "height": 3.5,
                    "rotation": 0.5},
                   {"type": "TEXT", "text": ")" +
                              std::string(300, 'L') +
                              R"(", "insert": [3, 4]}],
      "paper": [{"type": "LINE", "start": [5, 5, 0], "end": [6, 6, 0]},
                {"type": "RUN", "owner": {"type": 15}, "owned": [{"type": 10, "location": [3, 3, 0]}]}],
      "blocks": [{"name": "B", "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 0, 0]}]},
                 {"name": "C", "entities": [{"type": "INSERT", "block": "B", "insert": [4, 0, 0]},
                                            {"type": "TEXT", "text": "", "insert": [0, 1]}]}]})",
                          &out))
      << out;
  const std::string bytes = Slurp(t.Linux("in.dwg"));
  ASSERT_GT(bytes.size(), 200u);
  // Past the file header the objects begin: every byte of them changed.
  std::string changed = bytes;
  for (size_t i = 100; i < changed.size(); ++i) changed[i] = char(changed[i] ^ 0x5A);
  Spill(t.Linux("kept.dwg"), bytes);
  CR13Drawing kept(nullptr, 0);
  ASSERT_EQ(kept.OpenDWG(winpath::ToWindows(t.Linux("kept.dwg")).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(kept.LoadDWG(), 1);
  HoldEveryEntity(kept);
  const std::vector<std::string> expected = WalkRecords(kept);
  ASSERT_EQ(kept.SaveAsDXF(t.Windows("kept.dxf").c_str(), 0), 0) << kept.GetError();
  const std::string expectedDxf = Slurp(t.Linux("kept.dxf"));
  ASSERT_FALSE(expectedDxf.empty());

  for (const std::string& now : {std::string(), changed}) {
    SCOPED_TRACE(now.empty() ? "emptied" : "changed");
    Spill(t.Linux("in.dwg"), bytes);
    CR13Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDWG(winpath::ToWindows(t.Linux("in.dwg")).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDWG(), 1);
    const std::vector<std::string> loaded = WalkRecords(d);
    EXPECT_EQ(loaded, expected);
    Spill(t.Linux("in.dwg"), now);
    HoldEveryEntity(d);
    EXPECT_EQ(WalkRecords(d), loaded);
    ASSERT_EQ(d.SaveAsDXF(t.Windows("out.dxf").c_str(), 0), 0) << d.GetError();
    EXPECT_EQ(Slurp(t.Linux("out.dxf")), expectedDxf);
  }
}

// The usual LINE, CIRCLE, ARC, INSERT (attributes following or not),
// MINSERT, TEXT, SOLID, TRACE and the polylines and vertices of each kind
// are decoded from their bits straight into their packed form; every other entity (extended data, a preview, a text too
// long to keep packed) goes through its kind's object. A drawing loaded each way walks, holds and saves alike: each
// kind with every field at its default and away from it (values of the short bit codes and full ones, a negative zero,
// a number that is none), colours of each code, its own line type, in
// model and paper space and in a block, after enough entities for handles
// of two bytes; fields of their usual values beside one that is not (the
// usual ones are seen together, in each kind's own order).
TEST(R13DwgLoad, StraightDecodingMatchesTheGeneralPath) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  std::string out;
  const std::string longText(300, 'W'), keptText(254, 'K');
  ASSERT_TRUE(MakeFixture(t,
                          R"({
      "generate": {"lines": 300, "layers": 3},
      "blocks": [{"name": "B", "entities": [
          {"type": "RECORD", "fields": {"type": 19, "start": [1, 2, 3], "end": [0, 1, 0], "color": 3}},
          {"type": "RECORD", "fields": {"type": 1, "text": "in B", "insert": [1, 1], "generation": 4}},
          {"type": "RECORD", "fields": {"type": 8, "insert": [1, 2, 0], "columns": 2, "rows": 3}},
          {"type": "RECORD", "fields": {"type": 17, "center": [0, 0, 0], "radius": 1, "start": 0.5, "end": 1}},
          {"type": "RECORD", "fields": {"type": 31, "corners": [[0, 0], [1, 0.5], [1, -0.5], [1, -0.5]]}},
          {"type": "RECORD", "fields": {"type": 31, "corners": [[2, 0], [1, 0.5], [1, -0.5], [1, -0.5]],
                                        "color": 0, "bylayer": 0}},
          {"type": "RUN", "owner": {"type": 30, "m": 1, "n": 1}, "owned": [{"type": 12, "location": [1, 2, 3]}]}]}],
      "entities": [
          {"type": "RECORD", "fields": {"type": 19}},
          {"type": "RECORD", "fields": {"type": 19, "start": [1, 0, -0.0], "end": [1e300, -1e-300, NaN],
                                        "thickness": 2.5, "extrusion": [0.6, 0, 0.8]}},
          {"type": "RECORD", "fields": {"type": 19, "start": [2, 3, 4], "end": [5, 6, 7], "color": 300,
                                        "ltscale": 0.5, "bylayer": 0}},
          {"type": "RECORD", "fields": {"type": 19, "start": [2, 3, 4], "end": [5, 6, 7], "color": 0,
                                        "ltscale": 0, "thickness": 1, "extrusion": [0, 0, -1]}},
          {"type": "RECORD", "fields": {"type": 19, "start": [1, 1, 1], "end": [1, 1, 1], "color": 7,
                                        "eed": [["12", "000300414243"]]}},
          {"type": "RECORD", "fields": {"type": 19, "start": [1, 2, 0], "end": [3, 4, 0], "extrusion": [0, 1, 0]}},
          {"type": "RECORD", "fields": {"type": 18}},
          {"type": "RECORD", "fields": {"type": 18, "center": [1, 2, 0], "radius": 3, "extrusion": [0, 1, 0]}},
          {"type": "RECORD", "fields": {"type": 18, "center": [1, 2, 3], "radius": 1, "thickness": -1,
                                        "extrusion": [0, 1, 0], "color": 256, "bylayer": 0}},
          {"type": "RECORD", "fields": {"type": 17}},
          {"type": "RECORD", "fields": {"type": 17, "center": [5, 6, -7], "radius": 2.5, "start": 3.5,
                                        "end": 1, "thickness": 1, "color": 255}},
          {"type": "RECORD", "fields": {"type": 7}},
          {"type": "RECORD", "fields": {"type": 7, "insert": [1, 2, 3], "scale": [2, 1, -0.5], "rotation": 0.7,
                                        "extrusion": [0, 0, -1], "color": 5}},
          {"type": "RECORD", "fields": {"type": 7, "insert": [4, 5, 6], "extrusion": [0, 0, -1]}},
          {"type": "RECORD", "fields": {"type": 7, "insert": [4, 5, 6], "scale": [1, 1, 0]}},
          {"type": "INSERT", "block": "B", "insert": [7, 8, 0]},
          {"type": "INSERT", "block": "B", "insert": [9, 8, 0], "attribs": [{"tag": "NO", "text": "1"}]},
          {"type": "RECORD", "fields": {"type": 8, "insert": [1, 2, 0], "columns": 1, "rows": 1}},
          {"type": "RECORD", "fields": {"type": 8, "insert": [1, 2, 0], "columns": 4, "rows": -2,
                                        "colspacing": 1.5, "rowspacing": 1}},
          {"type": "RECORD", "fields": {"type": 1, "height": 0, "width": 0}},
          {"type": "RECORD", "fields": {"type": 1, "text": "A", "elevation": 2, "insert": [1, 2], "align": [3, 4],
                                        "extrusion": [0, 0, -1], "thickness": 1, "oblique": 0.2,
                                        "rotation": 1.5, "height": 1, "width": 0.8, "generation": 2,
                                        "halign": 255, "valign": 3, "color": 2, "bylayer": 0}},
          {"type": "RECORD", "fields": {"type": 1, "text": "B", "extrusion": [0, 0, 0], "thickness": 1}},
          {"type": "RECORD", "fields": {"type": 1, "text": "C", "oblique": 0.3}},
          {"type": "RECORD", "fields": {"type": 1, "text": ")" +
                              keptText + R"("}},
          {"type": "RECORD", "fields": {"type": 1, "text": ")" +
                              longText + R"("}},
          {"type": "RECORD", "fields": {"type": 31}},
          {"type": "RECORD", "fields": {"type": 31, "thickness": 1.5, "elevation": -2, "extrusion": [0, 0, -1],
                                        "corners": [[1, 2], [3, -0.0], [1e300, NaN], [-1e-300, 4]], "color": 1}},
          {"type": "RECORD", "fields": {"type": 31, "corners": [[0, 0], [1, 0], [0, 1], [1, 1]],
                                        "extrusion": [0, 1, 0]}},
          {"type": "RECORD", "fields": {"type": 31, "corners": [[0, 0], [1, 0], [0, 1], [1, 1]], "elevation": 3}},
          {"type": "RECORD", "fields": {"type": 31, "corners": [[0, 0], [1, 0], [0, 1], [1, 1]],
                                        "eed": [["12", "000300414243"]]}},
          {"type": "RECORD", "fields": {"type": 32, "corners": [[5, 5], [6, 5], [5, 6], [6, 6]]}},
          {"type": "RECORD", "fields": {"type": 32, "corners": [[5, 5], [6, 5], [5, 6], [6, 6]], "thickness": 2,
                                        "ltscale": 2}},
          {"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0], "eed_size": 4},
          {"type": "CIRCLE", "center": [1, 1, 0], "radius": 2},
          {"type": "RUN", "owner": {"type": 16}, "owned": [{"type": 11, "location": [1, 2, 3]},
                                                          {"type": 11, "flags": 255, "location": [-0.0, 1e300, NaN]}]},
          {"type": "RUN", "owner": {"type": 16, "spline": 2, "closed": 3, "color": 5},
           "owned": [{"type": 11, "flags": 1, "color": 0, "bylayer": 0}]},
          {"type": "RUN", "owner": {"type": 30, "flags": 33, "curve": 6, "m": 2, "n": -3, "mdensity": 300,
                                    "ndensity": 1},
           "owned": [{"type": 12, "flags": 64, "location": [1, 1, 1]}, {"type": 12, "flags": 7}]},
          {"type": "RUN", "owner": {"type": 29, "vertices": 2, "faces": 1},
           "owned": [{"type": 13, "flags": 255, "location": [4, 5, 6]}, {"type": 14, "faces": [1, -2, 300, 0]},
                     {"type": 14}]},
          {"type": "RUN", "owner": {"type": 15, "elevation": 2.5, "extrusion": [0, 1, 0]},
           "owned": [{"type": 14, "faces": [1, 2, 3, 4]}, {"type": 11, "location": [1, 2, 3]}]},
          {"type": "RUN", "owner": {"type": 30, "eed": [["12", "000300414243"]]},
           "owned": [{"type": 12, "location": [7, 8, 9], "eed": [["12", "000300414243"]]}]}],
      "paper": [{"type": "RECORD", "fields": {"type": 19, "start": [5, 5, 0], "end": [6, 6, 0]}},
                {"type": "RUN", "owner": {"type": 29}, "owned": [{"type": 14, "faces": [4, 3, 2, 1]}]},
                {"type": "RECORD", "fields": {"type": 1, "text": "paper"}},
                {"type": "RECORD", "fields": {"type": 7, "insert": [1, 1, 1]}},
                {"type": "RECORD", "fields": {"type": 31, "corners": [[0, 0], [1, 0], [0, 1], [1, 1]]}}],
      "preview": {"3": 40}})",
                          &out))
      << out;
  const std::string path = winpath::ToWindows(t.Linux("in.dwg"));
  CR13Drawing straight(nullptr, 0), general(nullptr, 0);
  general.SetDirectDecode(false);
  for (CR13Drawing* d : {&straight, &general}) {
    ASSERT_EQ(d->OpenDWG(path.c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d->LoadDWG(), 1);
  }
  EXPECT_EQ(straight.DescribeDwgSkips(), general.DescribeDwgSkips());
  const std::vector<std::string> walked = WalkRecords(general);
  ASSERT_GT(walked.size(), 320u);
  EXPECT_EQ(WalkRecords(straight), walked);
  // The second walk copies what the first resolved.
  EXPECT_EQ(WalkRecords(straight), walked);
  for (const auto& [name, form] : {std::pair<const char*, int>{"a.dxf", 0}, {"b.dxf", 1}, {"c.dwg", 2}}) {
    SCOPED_TRACE(name);
    const std::string s = std::string("s") + name, g = std::string("g") + name;
    CBaseDrawing* ds = &straight;
    CBaseDrawing* dg = &general;
    if (form == 2) {
      ASSERT_EQ(ds->SaveAsDWG(t.Windows(s).c_str()), 0) << straight.GetError();
      ASSERT_EQ(dg->SaveAsDWG(t.Windows(g).c_str()), 0) << general.GetError();
    } else {
      ASSERT_EQ(straight.SaveAsDXF(t.Windows(s).c_str(), form), 0) << straight.GetError();
      ASSERT_EQ(general.SaveAsDXF(t.Windows(g).c_str(), form), 0) << general.GetError();
    }
    const std::string bytes = Slurp(t.Linux(s));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, Slurp(t.Linux(g)));
  }
  // Held as objects, decoded again from the kept records, they still walk alike.
  HoldEveryEntity(straight);
  EXPECT_EQ(WalkRecords(straight), walked);
}

namespace {
// A fixture's description with `entities` (a run of records) in model
// space, in paper space and in a block, each between plain INSERTs, beside
// `lines` generated lines.
std::string RunInEverySpace(const std::string& entities, int lines) {
  const std::string plain = R"({"type": "RECORD", "fields": {"type": 7, "insert": [9, 9, 0]}})";
  const std::string run = plain + ", " + entities + ", " + plain;
  return R"({"generate": {"lines": )" + std::to_string(lines) +
         R"(, "layers": 2}, "blocks": [{"name": "B", "entities": [{"type": "LINE",
            "start": [0, 0, 0], "end": [1, 0, 0]}]}, {"name": "R", "entities": [)" +
         run + R"(]}], "entities": [)" + run + R"(], "paper": [)" + run + "]}";
}
}  // namespace

// The runs an INSERT or POLYLINE owns (attributes or vertices, then a
// SEQEND) come in after their owner, in the order written, whether the
// owner stands in model space, paper space or a block, among plain INSERTs
// read before and after them (handles of two bytes): of none, one and many
// attributes, of 2D, 3D, polyface and mesh polylines, with extended data on
// owner and owned, a SEQEND missing. The straight decoding and the general
// path give the same walk and the same saves.
TEST(R13DwgLoad, OwnedRunsFollowTheirOwnersAlikeOnBothPaths) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  const std::string eed = R"("eed": [["12", "000300414243"]])";
  struct Case {
    const char* name;
    std::string entity;  // the owner as the fixture writer takes it
    short ownerType;
    std::vector<short> owned;  // the kinds it owns, in order
    bool seqend;
    std::vector<std::string> tags;  // the attributes' tags
  } cases[] = {
      {"insert without attributes",
       R"({"type": "INSERT", "block": "B", "insert": [1, 2, 0]})",
       CDB_INSERT,
       {},
       false,
       {}},
      {"one attribute",
       R"({"type": "INSERT", "block": "B", "insert": [3, 4, 0], "attribs": [{"tag": "T1", "text": "a"}]})",
       CDB_INSERT,
       {CDB_ATTRIB},
       true,
       {"T1"}},
      {"many attributes",
       R"({"type": "INSERT", "block": "B", "insert": [5, 6, 0], "attribs": [{"tag": "M1", "text": "x"},
           {"tag": "M2", "text": ""}, {"tag": "M3", "text": "long value of an attribute"}, {"tag": "M4", "text": "y"},
           {"tag": "M5", "text": "z"}]})",
       CDB_INSERT,
       {CDB_ATTRIB, CDB_ATTRIB, CDB_ATTRIB, CDB_ATTRIB, CDB_ATTRIB},
       true,
       {"M1", "M2", "M3", "M4", "M5"}},
      {"attributes with extended data",
       R"({"type": "RUN", "owner": {"type": 7, "insert": [7, 7, 0], "attribs": 1, )" + eed + R"(},
           "owned": [{"type": 2, "tag": "E1", "text": "v", )" +
           eed + R"(}, {"type": 2, "tag": "E2"}]})",
       CDB_INSERT,
       {CDB_ATTRIB, CDB_ATTRIB},
       true,
       {"E1", "E2"}},
      {"two vertices",
       R"({"type": "POLYLINE", "vertices": [[11, 1], [12, 2]]})",
       CDB_POLYLINE,
       {CDB_VERTEX, CDB_VERTEX},
       true,
       {}},
      {"many vertices with widths",
       R"({"type": "POLYLINE", "vertices": [[21, 1, 0.5], [22, 2, -0.25], [23, 3], [24, 4], [25, 5], [26, 6, 2]]})",
       CDB_POLYLINE,
       std::vector<short>(6, CDB_VERTEX),
       true,
       {}},
      {"2D polyline at an elevation, extended data",
       R"({"type": "RUN", "owner": {"type": 15, "elevation": 2.5, "extrusion": [0, 0, -1], )" + eed + R"(},
           "owned": [{"type": 10, "location": [1, 1, 0], "bulge": 0.5, )" +
           eed + R"(},
                     {"type": 10, "location": [2, 1, 0], "startwidth": -1}]})",
       CDB_POLYLINE,
       {CDB_VERTEX, CDB_VERTEX},
       true,
       {}},
      {"3D polyline",
       R"({"type": "RUN", "owner": {"type": 16, "closed": 1},
           "owned": [{"type": 11, "location": [1, 2, 3]}, {"type": 11, "location": [4, 5, 6]},
                     {"type": 11, "location": [7, 8, 9]}]})",
       CDB_POLYLINE,
       {CDB_VERTEX, CDB_VERTEX, CDB_VERTEX},
       true,
       {}},
      {"polyface",
       R"({"type": "RUN", "owner": {"type": 29, "vertices": 3, "faces": 1},
           "owned": [{"type": 13, "flags": 192, "location": [0, 0, 0]}, {"type": 13, "flags": 192, "location": [1, 0, 0]},
                     {"type": 13, "flags": 192, "location": [0, 1, 0]}, {"type": 14, "faces": [1, 2, -3, 0]}]})",
       CDB_POLYLINE,
       {CDB_VERTEX, CDB_VERTEX, CDB_VERTEX, CDB_VERTEX},
       true,
       {}},
      {"mesh",
       R"({"type": "RUN", "owner": {"type": 30, "m": 2, "n": 2},
           "owned": [{"type": 12, "location": [0, 0, 1]}, {"type": 12, "location": [1, 0, 2]},
                     {"type": 12, "location": [0, 1, 3]}, {"type": 12, "location": [1, 1, 4]}]})",
       CDB_POLYLINE,
       std::vector<short>(4, CDB_VERTEX),
       true,
       {}},
      {"SEQEND missing",
       R"({"type": "RUN", "owner": {"type": 15}, "owned": [{"type": 10, "location": [3, 3, 0]}], "seqend": false})",
       CDB_POLYLINE,
       {CDB_VERTEX},
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kadwix_test::TempFolder t;
    std::string out;
    const std::string description = RunInEverySpace(c.entity, 300);
    ASSERT_TRUE(MakeFixture(t, description, &out)) << out << description;
    const std::string path = winpath::ToWindows(t.Linux("in.dwg"));
    CR13Drawing straight(nullptr, 0), general(nullptr, 0);
    general.SetDirectDecode(false);
    for (CR13Drawing* d : {&straight, &general}) {
      ASSERT_EQ(d->OpenDWG(path.c_str(), CDB_OPEN_READ), 1);
      ASSERT_EQ(d->LoadDWG(), 1);
      EXPECT_EQ(d->DescribeDwgSkips(), "");
    }
    // Each owner (an entity of its kind not at x 9), what it owns in order,
    // its SEQEND, then the plain INSERT written after it.
    std::vector<CDB_ENTITY> records;
    const std::vector<std::string> walked = WalkRecords(general, &records);
    int owners = 0;
    for (size_t at = 0; at < records.size(); ++at) {
      if (records[at].common.type != c.ownerType || (c.ownerType == CDB_INSERT && records[at].insert.point[0] == 9))
        continue;
      SCOPED_TRACE(owners);
      ++owners;
      const size_t end = at + 1 + c.owned.size();
      ASSERT_LT(end + (c.seqend ? 1 : 0), records.size());
      std::vector<short> owned;
      for (size_t i = at + 1; i < end; ++i) owned.push_back(records[i].common.type);
      EXPECT_EQ(owned, c.owned);
      if (c.seqend) {
        EXPECT_EQ(records[end].common.type, CDB_SEQEND);
      }
      const CDB_ENTITY& next = records[end + (c.seqend ? 1 : 0)];
      EXPECT_EQ(next.common.type, CDB_INSERT);
      EXPECT_EQ(next.insert.point[0], 9);
    }
    EXPECT_EQ(owners, 3);
    // The attributes' tags, read apart (the walk's copies are freed): the
    // file's only attributes are the case's, three times.
    std::vector<std::string> tags, expected;
    for (int k = 0; k < 3; ++k) expected.insert(expected.end(), c.tags.begin(), c.tags.end());
    CDB_ENTITY e;
    for (short b = -1; b < general.GetBlockList()->GetCount(); ++b)
      for (int32_t id = general.FirstEntity(b); id >= 0; id = general.NextEntity())
        if (general.GetCurrentEntity(&e) >= 0) {
          if (e.common.type == CDB_ATTRIB) tags.emplace_back(e.attrib.tag ? e.attrib.tag : "");
          KDW_FreeEntityCopy(&e);
        }
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(WalkRecords(straight), walked);
    for (const auto& [name, form] : {std::pair<const char*, int>{"a.dxf", 0}, {"c.dwg", 2}}) {
      SCOPED_TRACE(name);
      const std::string s = std::string("s") + name, g = std::string("g") + name;
      CBaseDrawing* ds = &straight;
      CBaseDrawing* dg = &general;
      const int savedS = form == 2 ? ds->SaveAsDWG(t.Windows(s).c_str()) : straight.SaveAsDXF(t.Windows(s).c_str(), 0);
      const int savedG = form == 2 ? dg->SaveAsDWG(t.Windows(g).c_str()) : general.SaveAsDXF(t.Windows(g).c_str(), 0);
      EXPECT_EQ(savedS, savedG);
      EXPECT_EQ(straight.GetError(), general.GetError());
      EXPECT_EQ(Slurp(t.Linux(s)), Slurp(t.Linux(g)));
    }
  }
}

// A vertex reads the elevation and extrusion of the polyline read before
// it, which in a file that holds every owner before the runs (as this one
// does) is the last owner's: each takes its own owner's, a packed POLYLINE
// or an INSERT that owns vertices, whichever path read it.
TEST(R13DwgLoad, VerticesTakeTheirOwnersValuesNotThoseReadBefore) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  std::string out;
  ASSERT_TRUE(MakeFixture(t, R"({"entities": [
      {"type": "RUN", "owner": {"type": 15, "elevation": 2.5, "extrusion": [0, 0, -1]},
       "owned": [{"type": 10, "location": [1, 1, 0]}]},
      {"type": "RUN", "owner": {"type": 7, "insert": [7, 7, 0], "attribs": 1, "extrusion": [0, 1, 0]},
       "owned": [{"type": 11, "location": [1, 2, 3]}, {"type": 10, "location": [4, 5, 0]}]},
      {"type": "RUN", "owner": {"type": 16}, "owned": [{"type": 11, "location": [6, 7, 8]}]}]})",
                          &out))
      << out;
  for (const bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "straight" : "general");
    CR13Drawing d(nullptr, 0);
    d.SetDirectDecode(direct);
    ASSERT_EQ(d.OpenDWG(winpath::ToWindows(t.Linux("in.dwg")).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDWG(), 1);
    // The extrusions of the owners, and of each vertex beside its owner's;
    // the 2D POLYLINE's vertex at its elevation.
    std::vector<std::vector<double>> owners, vertices, theirOwners;
    std::vector<double> elevations;
    CDB_ENTITY e;
    for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
      if (d.GetCurrentEntity(&e) < 0) continue;
      const std::vector<double> x(e.common.extrusion, e.common.extrusion + 3);
      if (e.common.type == CDB_POLYLINE || e.common.type == CDB_INSERT) owners.push_back(x);
      if (e.common.type == CDB_VERTEX && !owners.empty()) {
        vertices.push_back(x);
        theirOwners.push_back(owners.back());
        if (owners.size() == 1) elevations = {e.vertex.point[2], e.common.elevation};
      }
      KDW_FreeEntityCopy(&e);
    }
    EXPECT_EQ(owners, (std::vector<std::vector<double>>{{0, 0, -1}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices, theirOwners);
    EXPECT_EQ(elevations, (std::vector<double>{2.5, 2.5}));
  }
}

// A run whose SEQEND the input lacks (a POLYLINE's vertices, an INSERT's
// attributes, none at all behind a POLYLINE), in model space, paper space
// and a block, read from the DWG and from its DXF twin, saves in every form
// with a SEQEND closing the run, and the file reads back with the same
// entities otherwise, in their order.
TEST(R13DwgLoad, RunsWithoutTheirSeqendSaveClosedInEveryForm) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  const struct {
    const char* name;
    const char* entity;
    int runs;  // runs in the entity text
    int open;  // of them without their SEQEND
  } cases[] = {
      {"polyline",
       R"({"type": "RUN", "owner": {"type": 15}, "owned": [{"type": 10, "location": [3, 3, 0]},
           {"type": 10, "location": [4, 3, 0]}], "seqend": false})",
       1, 1},
      {"polyline without vertices", R"({"type": "RUN", "owner": {"type": 15}, "owned": [], "seqend": false})", 1, 1},
      {"insert with attributes",
       R"({"type": "RUN", "owner": {"type": 7, "insert": [7, 7, 0], "attribs": 1},
           "owned": [{"type": 2, "tag": "E1", "text": "v"}, {"type": 2, "tag": "E2"}], "seqend": false})",
       1, 1},
      // Two open runs one after the other and a closed one behind them: each
      // SEQEND goes in its own place.
      {"two open runs in a row",
       R"({"type": "RUN", "owner": {"type": 15}, "owned": [{"type": 10, "location": [1, 1, 0]}], "seqend": false},
          {"type": "RUN", "owner": {"type": 7, "insert": [5, 5, 0], "attribs": 1},
           "owned": [{"type": 2, "tag": "E3"}], "seqend": false},
          {"type": "RUN", "owner": {"type": 15}, "owned": [{"type": 10, "location": [2, 2, 0]}]})",
       3, 2},
  };
  // The kinds a walk meets, a SEQEND marked apart; and those with the
  // SEQENDs left out.
  auto kinds = [](CR13Drawing& d) {
    std::vector<short> out;
    CDB_ENTITY e;
    for (short b = -1; b < d.GetBlockList()->GetCount(); ++b)
      for (int32_t id = d.FirstEntity(b); id >= 0; id = d.NextEntity())
        if (d.GetCurrentEntity(&e) >= 0) {
          out.push_back(e.common.type);
          KDW_FreeEntityCopy(&e);
        }
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kadwix_test::TempFolder t;
    std::string out;
    const std::string description = RunInEverySpace(c.entity, 20);
    ASSERT_TRUE(MakeFixture(t, description, &out)) << out << description;
    {
      // The DXF input: the drawing written as ASCII DXF, its SEQENDs taken
      // out (each from its 0 group to the next): the DXF input's runs are
      // all open.
      CR13Drawing d(nullptr, 0);
      ASSERT_EQ(d.OpenDWG(winpath::ToWindows(t.Linux("in.dwg")).c_str(), CDB_OPEN_READ), 1);
      ASSERT_EQ(d.LoadDWG(), 1);
      ASSERT_EQ(d.SaveAsDXF(t.Windows("full.dxf").c_str(), 0), 0);
      std::istringstream in(Slurp(t.Linux("full.dxf")));
      std::string code, value, dxf;
      bool skipping = false;
      int dropped = 0;
      while (std::getline(in, code) && std::getline(in, value)) {
        if (std::atoi(code.c_str()) == 0) {
          skipping = value.rfind("SEQEND", 0) == 0;
          dropped += skipping;
        }
        if (!skipping) dxf += code + "\n" + value + "\n";
      }
      ASSERT_EQ(dropped, 3 * c.runs);
      t.Put("in.dxf", dxf);
    }
    for (const char* input : {"in.dwg", "in.dxf"}) {
      SCOPED_TRACE(input);
      const bool dwg = std::strcmp(input, "in.dwg") == 0;
      CR13Drawing d(nullptr, 0);
      const std::string path = winpath::ToWindows(t.Linux(input));
      ASSERT_EQ(dwg ? d.OpenDWG(path.c_str(), CDB_OPEN_READ) : d.OpenDXF(path.c_str(), CDB_OPEN_READ), 1);
      ASSERT_EQ(dwg ? d.LoadDWG() : d.LoadDXF(), 1);
      // What was read, with a SEQEND behind each open run.
      const std::vector<short> read = kinds(d);
      std::vector<short> expected;
      int closed = 0;
      for (size_t i = 0; i < read.size(); ++i) {
        expected.push_back(read[i]);
        const short owned = read[i] == CDB_POLYLINE ? CDB_VERTEX : read[i] == CDB_INSERT ? CDB_ATTRIB : 0;
        if (!owned) continue;
        size_t j = i + 1;
        while (j < read.size() && read[j] == owned) expected.push_back(read[j++]);
        if ((owned == CDB_VERTEX || j > i + 1) && (j == read.size() || read[j] != CDB_SEQEND)) {
          expected.push_back(CDB_SEQEND);
          ++closed;
        }
        i = j - 1;
      }
      EXPECT_EQ(closed, 3 * (dwg ? c.open : c.runs));
      const struct {
        const char* name;
        int form;  // 0 ASCII DXF, 1 binary DXF, 2 DWG
      } forms[] = {{"a.dxf", 0}, {"b.dxf", 1}, {"c.dwg", 2}};
      for (const auto& f : forms) {
        if (f.form == 2 && !dwg) continue;  // a DWG is written over its DWG input alone
        SCOPED_TRACE(f.name);
        const std::string saved = t.Windows(std::string(input) + f.name);
        ASSERT_EQ(f.form == 2 ? d.SaveAsDWG(saved.c_str()) : d.SaveAsDXF(saved.c_str(), f.form), 0) << d.GetError();
        CR13Drawing back(nullptr, 0);
        ASSERT_EQ(f.form == 2 ? back.OpenDWG(saved.c_str(), CDB_OPEN_READ) : back.OpenDXF(saved.c_str(), CDB_OPEN_READ),
                  1);
        ASSERT_EQ(f.form == 2 ? back.LoadDWG() : back.LoadDXF(), 1);
        EXPECT_EQ(kinds(back), expected);
      }
      // The drawing holds the SEQENDs it wrote.
      EXPECT_EQ(kinds(d), expected);
    }
  }
}

// A drawing's end with its packed entities: an entity a caller took out
// before stays whole and its storage stands, while the packed entities go
// (the pool holds no more than the taken one's own allocations); without
// one taken, the pool goes at once (the sanitizers' leak check sees it).
TEST(R13DwgLoad, EndFreesPackedEntitiesAndKeepsWhatACallerHolds) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  std::string out;
  ASSERT_TRUE(MakeFixture(t, R"({"generate": {"lines": 300, "layers": 2}})", &out)) << out;
  const std::string path = winpath::ToWindows(t.Linux("in.dwg"));
  for (const bool take : {true, false}) {
    SCOPED_TRACE(take ? "one taken" : "none taken");
    auto* d = new CR13Drawing(nullptr, 0);
    ASSERT_EQ(d->OpenDWG(path.c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d->LoadDWG(), 1);
    CR13EntityList* list = d->GetEntitiesList();
    ASSERT_GT(list->GetCount(), 300);
    ASSERT_TRUE(d->m_anyUndecoded);
    CR13Entity* taken = take ? list->RemoveHead() : nullptr;
    const std::string handle = taken ? taken->GetHandle() : "";
    delete d;
    if (!taken) continue;
    EXPECT_EQ(taken->GetHandle(), handle);
    CR12EntityPool* pool = CR12EntityPool::PoolOf(taken);
    ASSERT_NE(pool, nullptr);
    EXPECT_LE(pool->Live(), 2u);
    delete taken;
  }
}

// Blocks as a DWG load takes them in: names of every length (those that
// fit a record's own room, those just past it, a long one), a block with no
// entities and one no INSERT names come in with their names, handles and
// entities, find their records by name and handle, and come back alike
// from a DWG save. A record renamed from a short name to a long one and
// back, and to its own name, keeps the name.
TEST(R13DwgLoad, BlocksOfEveryNameLengthComeInWhole) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  const std::vector<std::string> names = {"A",
                                          std::string(22, 'B'),
                                          std::string(23, 'C'),
                                          std::string(24, 'D'),
                                          std::string(25, 'E'),
                                          std::string(200, 'F'),
                                          "EMPTY",
                                          "UNUSED"};
  std::string blocks, inserts;
  for (const std::string& n : names) {
    if (!blocks.empty()) blocks += ", ";
    const int lines = n == "EMPTY" ? 0 : int(n.size() % 3) + 1;
    std::string entities;
    for (int k = 0; k < lines; ++k)
      entities += std::string(k ? ", " : "") + R"({"type": "LINE", "start": [0, 0, 0], "end": [)" +
                  std::to_string(k + 1) + ", 0, 0]}";
    blocks += R"({"name": ")" + n + R"(", "entities": [)" + entities + "]}";
    if (n != "UNUSED") inserts += R"(, {"type": "INSERT", "block": ")" + n + R"(", "insert": [1, 0, 0]})";
  }
  std::string out;
  ASSERT_TRUE(MakeFixture(t,
                          R"({"entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0]})" + inserts +
                              R"(], "blocks": [)" + blocks + "]}",
                          &out))
      << out;
  // Each named block's record and BLOCK entity, its entities (ENDBLK aside)
  // and the INSERTs' block indexes, from the file given.
  const auto check = [&](const std::string& file) {
    SCOPED_TRACE(file);
    CR13Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDWG(winpath::ToWindows(t.Linux(file)).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDWG(), 1);
    CR13SymbolTable* table = d.GetTable(49);
    ASSERT_NE(table, nullptr);
    for (const std::string& n : names) {
      SCOPED_TRACE(n.substr(0, 30));
      const short b = d.GetBlockList()->Find(n.c_str());
      ASSERT_GE(b, 0);
      CR13Block* block = d.GetBlockList()->GetAt(b);
      EXPECT_EQ(std::string(block->GetBlockEntity()->GetName()), n);
      EXPECT_EQ(std::string(block->GetBlockEntity()->Record().block.name2), n);
      const char* handle = table->GetHandleByName(n.c_str());
      ASSERT_NE(handle, nullptr);
      const short at = table->FindIndexByHandle(handle);
      ASSERT_GE(at, 0);
      EXPECT_EQ(std::string(table->GetRecordAt(at)->GetName()), n);
      // Its LINEs, then its ENDBLK.
      std::vector<short> kinds;
      CDB_ENTITY e;
      for (int32_t id = d.FirstEntity(b); id >= 0; id = d.NextEntity()) {
        ASSERT_GE(d.GetCurrentEntity(&e), 0);
        kinds.push_back(e.common.type);
        KDW_FreeEntityCopy(&e);
      }
      std::vector<short> want(n == "EMPTY" ? 0 : n.size() % 3 + 1, CDB_LINE);
      want.push_back(CDB_ENDBLK);
      EXPECT_EQ(kinds, want);
      EXPECT_EQ(block->GetEntityList()->GetCount(), int(want.size()));
    }
    // The INSERTs name their blocks' records in order.
    std::vector<std::string> named;
    CDB_ENTITY e;
    for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
      ASSERT_GE(d.GetCurrentEntity(&e), 0);
      if (e.common.type == CDB_INSERT) {
        const CR13TableRecord* record = table->GetRecordAt(e.insert.block);
        named.push_back(record ? record->GetName() : "?");
      }
      KDW_FreeEntityCopy(&e);
    }
    std::vector<std::string> want(names.begin(), names.end() - 1);
    EXPECT_EQ(named, want);
    if (file == "in.dwg") {
      ASSERT_EQ(d.SaveAsDWG(t.Windows("saved.dwg").c_str()), 0) << d.GetError();
    }
  };
  check("in.dwg");
  check("saved.dwg");

  CR13Drawing d(nullptr, 0);
  CR13TableRecord* r = KDW_NewR13Record(&d, 49);
  ASSERT_NE(r, nullptr);
  for (const std::string& n : {std::string("S"), std::string(40, 'L'), std::string(23, 'M'), std::string()}) {
    r->SetName(n.c_str());
    EXPECT_EQ(std::string(r->GetName()), n);
    r->SetName(r->GetName());
    EXPECT_EQ(std::string(r->GetName()), n);
    r->SetHandle(n.c_str());
    r->SetHandle(r->GetHandle());
    EXPECT_EQ(std::string(r->GetHandle()), n);
  }
  delete r;
}
