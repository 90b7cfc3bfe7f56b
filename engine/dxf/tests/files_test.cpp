// Whole DXF files: drawings made by ezdxf are read, the engine's own output
// is read back by ezdxf (its audit finds nothing) and by the engine, and
// damaged files fail with a clear error. Inputs are made at test time.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/dxf_load.h"
#include "engine/dxf/tests/compare.h"
#include "engine/tests/fixture.h"
#include "tools/fuzz/fuzz.h"
#include "tools/testing/onecpu.h"

namespace {

const std::string kData = TEKUMA_TEST_DATA;

std::string Make(const std::string& path, const char* version, int binary, int lines, int layers, bool extra) {
  std::string cmd = "/usr/bin/python3 " + kData + "/make_dxf.py '" + path + "' " + version + " " +
                    std::to_string(binary) + " " + std::to_string(lines) + " " + std::to_string(layers) +
                    (extra ? " --extra" : "") + " 2>&1";
  return Shell(cmd);
}

// ezdxf's view of a file: audit errors, model-space entities, layers.
struct Outside {
  int errors = -1, entities = -1, layers = -1;
  std::string version;
};
Outside Check(const std::string& path) {
  std::istringstream in(Shell("/usr/bin/python3 " + kData + "/check_dxf.py '" + path + "' 2>/dev/null"));
  Outside o;
  in >> o.errors >> o.entities >> o.layers >> o.version;
  return o;
}

int Count(const CRweBlockRecord& r) {
  int n = 0;
  for (CRweEntity* e = r.first; e; e = e->next) ++n;
  return n;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DxfFiles : public EngineTest {};

TEST_F(DxfFiles, TenThousandLinesOnTwentyLayers) {
  struct Case {
    const char* version;
    int binary;
    const char* acadver;
  } cases[] = {{"R12", 0, "AC1009"}, {"R12", 1, "AC1009"}, {"R2000", 0, "AC1015"}, {"R2000", 1, "AC1015"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + (c.binary ? " binary" : " ascii"));
    std::string path = Path("lines.dxf");
    ASSERT_EQ(Make(path, c.version, c.binary, 10000, 20, false), "");
    int32_t n = CDBStartFileReading(path.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    CRweDrawing* d = Drawing(n);
    EXPECT_EQ(Count(d->blocks.model), 10000);
    for (int i = 0; i < 20; ++i) {
      std::string name = "L" + std::to_string(i);
      EXPECT_NE(d->layers.HandleByName(name.c_str()), 0u) << name;
    }
    // Every line lies on its layer by name.
    int onL7 = 0;
    RWE_HANDLE l7 = d->layers.HandleByName("l7");
    for (CRweEntity* e = d->blocks.model.first; e; e = e->next) onL7 += e->layer == l7;
    EXPECT_EQ(onL7, 500);
    EXPECT_EQ(d->header.DXFVERSION, c.acadver[5] == '9' ? 12 : 15);
    char ver[16] = {0};
    CDBGetDrawingVersion(n, ver);
    EXPECT_STREQ(ver, c.acadver);  // the release the file names
    CDBEndOperation(n);
  }
}

// The reader's threads follow the processors the process may use, not the
// machine's count: pinned to one, it reads alone (no read ahead, no parts).
TEST(DxfThreads, FollowTheAffinity) {
  const char* forced = std::getenv("KADRIX40_THREADS");
  std::string keep = forced ? forced : "";
  unsetenv("KADRIX40_THREADS");
  testing_support::OneProcessor pin;
  ASSERT_TRUE(pin.ok());
  const int pinned = RWE_DxfReadThreads();
  pin.Release();
  const int all = RWE_DxfReadThreads();
  if (forced) setenv("KADRIX40_THREADS", keep.c_str(), 1);
  EXPECT_EQ(pinned, 1);
  EXPECT_EQ(all, std::min(pin.Before(), 4));
}

// A file read ahead by the helper thread gives the drawing that the same
// bytes give read from memory by the reader alone, in both forms; the long
// texts make reloads at tokens that start before the bytes read ahead, and
// a file cut short fails alike. An R12 file's helper is stopped where its
// entities begin, with a request perhaps under way, and the reader reads
// on from the window it holds.
TEST_F(DxfFiles, ReadAheadReadsAsTheSameBytesInMemory) {
  struct Case {
    const char* version;
    int binary;
    bool longTexts, cut;
  } cases[] = {{"R2000", 0, false, false}, {"R2000", 0, true, false}, {"R2000", 1, false, false},
               {"R2000", 0, false, true},  {"R2000", 1, false, true}, {"R12", 0, false, false},
               {"R12", 1, false, false},   {"R12", 0, true, false}};
  const bool helper = RWE_DxfReadThreads() > 1;
  CRweBitReader::readAheadAnySize = true;
  CRweBitReader::awaitHelper = true;  // a busy machine would leave the reader reading alone
  struct Reset {
    ~Reset() { CRweBitReader::awaitHelper = CRweBitReader::readAheadAnySize = false; }
  } reset;  // also when a check ends the test early: later tests hold the helper
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + (c.binary ? " binary" : " ascii") + (c.longTexts ? " with long texts" : "") +
                 (c.cut ? " cut short" : ""));
    std::string path = Path("ahead.dxf");
    ASSERT_EQ(Make(path, c.version, c.binary, 6000, 7, true), "");
    std::string bytes = Bytes(path);
    const bool r12 = std::string(c.version) == "R12";
    if (c.longTexts) {
      size_t at = bytes.find("ENTITIES\n");
      ASSERT_NE(at, std::string::npos);
      std::string texts;
      for (int i = 0; i < 60; ++i) {
        size_t n = 100 + size_t(i) * 7919 % 20300;  // up to nearly the longest line
        texts += "  0\nTEXT\n  8\nLONG\n 10\n" + std::to_string(i) + ".5\n 20\n1.0\n 40\n2.5\n  1\n" +
                 std::string(n, char('a' + i % 26)) + "\n";
      }
      bytes.insert(at + 9, texts);
    }
    if (c.cut) bytes.resize(bytes.size() * 3 / 5);
    if (c.longTexts || c.cut) std::ofstream(path, std::ios::binary) << bytes;
    int before = CRweBitReader::windowsReadAhead;
    RWE_Registry().ClearMessage();
    int32_t n = CDBStartFileReading(path.c_str());
    if (helper && !r12) {
      EXPECT_GT(CRweBitReader::windowsReadAhead, before + 3);
    }
    CRweDrawing* memory = new CRweDrawing("ahead.dxf");
    if (c.cut) {
      EXPECT_LT(n, 0);
      std::string text = RWE_Registry().Message();
      EXPECT_EQ(RWE_DxfLoadMemory(memory, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                RWE_DRAWING_CORRUPTED);
      EXPECT_EQ(text, RWE_Registry().Message());
      EXPECT_FALSE(text.empty());
      delete memory;
      continue;
    }
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    ASSERT_EQ(RWE_DxfLoadMemory(memory, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    DrawingDiff diff(Drawing(n), memory, 0.0);
    diff.All();
    for (const std::string& l : diff.lines) ADD_FAILURE() << l;
    EXPECT_GE(diff.entities, c.longTexts ? 6060 : 6000);
    delete memory;
    CDBEndOperation(n);
  }
}

// A helper that the system does not run (its processor busy) never holds
// the reader up: the reader takes each request back and reads the window
// itself, and the drawing is the same.
TEST_F(DxfFiles, AHelperThatDoesNotRunLeavesTheReaderReadingByItself) {
  if (RWE_DxfReadThreads() < 2) GTEST_SKIP() << "one processor: no helper starts";
  std::string path = Path("held.dxf");
  ASSERT_EQ(Make(path, "R2000", 0, 6000, 7, true), "");
  std::string bytes = Bytes(path);
  CRweBitReader::readAheadAnySize = true;
  CRweBitReader::helperHeld = true;
  const int before = CRweBitReader::windowsReadAhead;
  int32_t n = CDBStartFileReading(path.c_str());
  CRweBitReader::helperHeld = false;
  CRweBitReader::readAheadAnySize = false;
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  EXPECT_EQ(CRweBitReader::windowsReadAhead, before);
  CRweDrawing* memory = new CRweDrawing("held.dxf");
  ASSERT_EQ(RWE_DxfLoadMemory(memory, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  DrawingDiff diff(Drawing(n), memory, 0.0);
  diff.All();
  for (const std::string& l : diff.lines) ADD_FAILURE() << l;
  EXPECT_GE(diff.entities, 6000);
  delete memory;
  CDBEndOperation(n);
}

TEST_F(DxfFiles, WrittenFilesReadBackOutsideAndInside) {
  std::string in = Path("in.dxf");
  ASSERT_EQ(Make(in, "R2000", 0, 200, 5, true), "");
  int32_t n = CDBStartFileReading(in.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  CRweDrawing* d = Drawing(n);
  int entities = Count(d->blocks.model);
  EXPECT_EQ(entities, 204);
  // The Shift-JIS text keeps its bytes.
  bool sjis = false;
  for (CRweEntity* e = d->blocks.model.first; e; e = e->next)
    if (e->GetType() == RWE_TEXT) sjis = std::strcmp(static_cast<CRweText*>(e)->text, "日本語の文字") == 0;
  EXPECT_TRUE(sjis);

  std::string r14 = Path("out14.dxf");
  ASSERT_EQ(CDBSaveAsDxf14(n, r14.c_str(), 0), 0);
  std::string bytes = Bytes(r14);
  EXPECT_EQ(bytes.substr(0, 70), std::string("0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1014\r\n9\r\n"
                                             "$ACADMAINTVER\r\n70\r\n0\r\n")
                                     .substr(0, 70));
  Outside o = Check(r14);
  EXPECT_EQ(o.errors, 0);
  EXPECT_EQ(o.entities, entities);
  EXPECT_EQ(o.layers, d->layers.count);

  std::string r2000b = Path("out15b.dxf");
  ASSERT_EQ(CDBSaveAsDxf15(n, r2000b.c_str(), 1), 0);
  EXPECT_EQ(Bytes(r2000b).substr(0, 18), "AutoCAD Binary DXF");
  Outside ob = Check(r2000b);
  EXPECT_EQ(ob.errors, 0);
  EXPECT_EQ(ob.entities, entities);
  EXPECT_EQ(ob.layers, d->layers.count);
  EXPECT_EQ(ob.version, "AC1015");

  // Read back by the engine: the same entities, field by field for lines.
  int32_t m = CDBStartFileReading(r2000b.c_str());
  ASSERT_GE(m, 0) << RWE_Registry().Message();
  CRweDrawing* back = Drawing(m);
  ASSERT_EQ(Count(back->blocks.model), entities);
  CRweEntity* a = d->blocks.model.first;
  CRweEntity* b = back->blocks.model.first;
  for (; a && b; a = a->next, b = b->next) {
    ASSERT_EQ(a->GetType(), b->GetType());
    EXPECT_EQ(a->handle, b->handle);
    EXPECT_STREQ(d->layers.NameOfHandle(a->layer), back->layers.NameOfHandle(b->layer));
    if (a->GetType() == RWE_LINE) {
      auto* la = static_cast<CRweLine*>(a);
      auto* lb = static_cast<CRweLine*>(b);
      EXPECT_EQ(la->start.x, lb->start.x);
      EXPECT_EQ(la->end.y, lb->end.y);
    }
  }
  CDBEndOperation(m);
  CDBEndOperation(n);
}

TEST_F(DxfFiles, EntitiesOnlyAndMissingEntities) {
  std::string only = Path("only.dxf");
  std::ofstream(only) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWALLS\n10\n1\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n"
                         "0\nENDSEC\n0\nEOF\n";
  int32_t n = CDBStartFileReading(only.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  CRweDrawing* d = Drawing(n);
  EXPECT_EQ(Count(d->blocks.model), 1);
  EXPECT_NE(d->layers.HandleByName("WALLS"), 0u);
  EXPECT_NE(d->layers.HandleByName("0"), 0u);
  EXPECT_NE(d->blocks.model.first->handle, 0u);
  CDBEndOperation(n);

  std::string none = Path("none.dxf");
  std::ofstream(none) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nENDSEC\n"
                         "0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n0\nEOF\n";
  EXPECT_EQ(CDBStartFileReading(none.c_str()), -1);
  EXPECT_EQ(CDBGetLastError(), -408);
  char msg[128] = {0};
  CDBGetLastErrorMsg(msg, sizeof msg);
  EXPECT_STREQ(msg, "Invalid dxf file");  // what the caller is shown
}

// A damaged file whose TABLES come after its ENTITIES: the records the
// read made for the entities' names (and the defaults) take the file's
// records of those names, in any letter case, so that a lookup finds the
// file's colour and linetype and a save writes each name once. Before, the
// file's records came second (two "0" layers, "Walls" and "WALLS", block
// records "Door" with the file's block and an empty "DOOR") and no lookup
// found them. Records the file itself repeats are still kept.
TEST_F(DxfFiles, TablesAfterTheEntitiesFillTheRecordsTheEntitiesMade) {
  const std::string late = std::string(TEKUMA_SOURCE_DIR) + "/engine/tests/corpus/dxf/tables_after_entities.dxf";
  int32_t n = CDBStartFileReading(late.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  CRweDrawing* d = Drawing(n);
  EXPECT_EQ(d->layers.Count(), 2);
  auto* walls = static_cast<CRweLayerRecord*>(d->layers.FindByName("walls"));
  auto* zero = static_cast<CRweLayerRecord*>(d->layers.FindByName("0"));
  auto* dashed = static_cast<CRweLtypeRecord*>(d->ltypes.FindByName("dashed"));
  ASSERT_TRUE(walls && zero && dashed);
  EXPECT_STREQ(walls->name, "WALLS");
  EXPECT_EQ(walls->color, 3);
  EXPECT_EQ(zero->color, 5);
  EXPECT_STREQ(dashed->description, "Dashed __ __");
  EXPECT_EQ(walls->ltype, dashed->handle);
  EXPECT_EQ(d->ltypes.Count(), 4);  // BYBLOCK, BYLAYER, CONTINUOUS and DASHED
  const CRweEntity* line = d->blocks.model.first;
  ASSERT_TRUE(line && line->next);
  EXPECT_EQ(line->layer, walls->handle);
  EXPECT_EQ(line->ltype, dashed->handle);
  ASSERT_EQ(d->blocks.count, 1);
  const CRweBlockRecord* door = d->blocks.RecordAt(0);
  EXPECT_STREQ(door->name, "DOOR");
  EXPECT_EQ(Count(*door), 1);  // the file's block
  EXPECT_EQ(static_cast<const CRweInsert*>(line->next)->block, door->handle);
  CDBEndOperation(n);

  // In the usual order a record the file repeats stays a record of its own.
  std::string twice = Path("twice.dxf");
  std::ofstream(twice) << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nA\n62\n1\n0\nLAYER\n2\na\n62\n2\n"
                          "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n0\nENDSEC\n0\nEOF\n";
  n = CDBStartFileReading(twice.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  d = Drawing(n);
  EXPECT_EQ(d->layers.Count(), 2);
  EXPECT_EQ(static_cast<CRweLayerRecord*>(d->layers.FindByName("a"))->color, 1);
  CDBEndOperation(n);
}

// The header read before late tables (or without any) keeps its current
// layer, linetype and text style and $SNAPANG: the defaults made for the
// entities set them to "0", BYLAYER, STANDARD and 0, and a save wrote those.
TEST_F(DxfFiles, TheHeaderReadBeforeTheTablesKeepsItsCurrentRecords) {
  const std::string head =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$CLAYER\n8\nWalls\n9\n$CELTYPE\n6\nDashed\n"
      "9\n$TEXTSTYLE\n7\nNotes\n9\n$SNAPANG\n50\n30.0\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n100\n8\nWalls\n6\nDashed\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nTEXT\n5\n101\n8\n0\n7\nNotes\n10\n0\n20\n0\n40\n1\n1\nx\n0\nENDSEC\n";
  const std::string tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n5\n14\n2\nDASHED\n70\n0\n3\nD\n72\n65\n73\n0\n40\n0\n"
      "0\nENDTAB\n0\nTABLE\n2\nLAYER\n0\nLAYER\n5\n10\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
      "0\nLAYER\n5\n11\n2\nWALLS\n70\n0\n62\n3\n6\nDASHED\n0\nENDTAB\n"
      "0\nTABLE\n2\nSTYLE\n0\nSTYLE\n5\n12\n2\nNOTES\n70\n0\n40\n0\n41\n1\n3\ntxt\n0\nENDTAB\n0\nENDSEC\n";
  const struct {
    const char* name;
    std::string text;
  } files[] = {{"tables_last.dxf", head + tables + "0\nEOF\n"}, {"no_tables.dxf", head + "0\nEOF\n"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string in = Path(f.name), out = Path((std::string("saved_") + f.name).c_str());
    std::ofstream(in) << f.text;
    int32_t n = CDBStartFileReading(in.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    CRweDrawing* d = Drawing(n);
    const CRweObject* walls = d->layers.FindByName("walls");
    const CRweObject* dashed = d->ltypes.FindByName("dashed");
    const CRweObject* notes = d->styles.FindByName("notes");
    ASSERT_TRUE(walls && dashed && notes);
    EXPECT_EQ(d->header.CLAYER, walls->handle);
    EXPECT_EQ(d->defaultLayer, walls->handle);
    EXPECT_EQ(d->header.CELTYPE, dashed->handle);
    EXPECT_EQ(d->header.TEXTSTYLE, notes->handle);
    EXPECT_DOUBLE_EQ(d->header.SNAPANG, 30.0);
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    CDBEndOperation(n);
    std::string saved = Bytes(out);
    saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end());
    std::transform(saved.begin(), saved.end(), saved.begin(), [](char c) { return char(std::tolower(c)); });
    for (const char* v : {"$clayer\n8\nwalls\n", "$celtype\n6\ndashed\n", "$textstyle\n7\nnotes\n"})
      EXPECT_NE(saved.find(v), std::string::npos) << v;
  }
}

// The records a read makes before late tables (the defaults, a layer an
// entity names) took handles from the counter that the file gives later:
// the stand-in layer took the INSERT's 101 and a save renumbered the INSERT.
// Every handle of the file's entities is written again, none twice, and the
// records the entities' names made keep the handles of the file's records
// that fill them.
TEST_F(DxfFiles, EntitiesBeforeTheTablesKeepTheirHandles) {
  const std::string late = std::string(TEKUMA_SOURCE_DIR) + "/engine/tests/corpus/dxf/tables_after_entities.dxf";
  const std::string out = Path("saved.dxf");
  int32_t n = CDBStartFileReading(late.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
  CDBEndOperation(n);
  std::string saved = Bytes(out);
  saved.erase(std::remove(saved.begin(), saved.end(), '\r'), saved.end());
  std::istringstream groups(saved);
  std::map<std::string, std::string> kindOf;    // handle -> the kind written with it
  std::map<std::string, std::string> handleOf;  // kind and name of a record -> its handle
  std::string code, value, kind, handle;
  while (std::getline(groups, code) && std::getline(groups, value)) {
    if (code == "0") kind = value, handle.clear();
    if ((code == "5" && kind != "DIMSTYLE") || code == "105") {
      handle = value;
      EXPECT_TRUE(kindOf.emplace(value, kind).second) << "handle " << value << " of " << kind << " and "
                                                      << kindOf[value];
    }
    if (code == "2" && kind != "TABLE" && kind != "SECTION") handleOf.emplace(kind + " " + value, handle);
  }
  EXPECT_EQ(kindOf["100"], "LINE");
  EXPECT_EQ(kindOf["101"], "INSERT");
  EXPECT_EQ(kindOf["30"], "LINE");  // the block's
  EXPECT_EQ(handleOf["LAYER WALLS"], "11");
  EXPECT_EQ(handleOf["LTYPE DASHED"], "14");
  EXPECT_EQ(handleOf["BLOCK_RECORD DOOR"], "20");
  EXPECT_EQ(handleOf["BLOCK_RECORD *Model_Space"], "1F");
}

// The handles of the model and paper spaces' entities are taken as the
// entities are written. One that is 0 or met before (in a table, another
// entity, a vertex) is found there, and the file is written again whole
// after every handle is fixed: its bytes are those of the next save, which
// finds nothing to fix, and no handle is written twice. The first entity of
// a handle keeps it. The drawing read first lacks the objects a save adds,
// so its faults are fixed before the write; the drawing its save gives is
// whole, and the faults put into it are found while it is written.
TEST_F(DxfFiles, SpacesEntitiesThatNeedNewHandlesAreWrittenAgain) {
  const std::string in = Path("spaces.dxf"), whole = Path("spaces_whole.dxf");
  std::ofstream(in) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1014\n9\n$HANDSEED\n5\n200\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n"
                       "0\nLINE\n5\n40\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                       "0\nLINE\n5\n40\n8\n0\n10\n1\n20\n1\n30\n0\n11\n2\n21\n2\n31\n0\n"
                       "0\nPOLYLINE\n5\n50\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n"
                       "0\nVERTEX\n5\n51\n8\n0\n10\n0\n20\n0\n30\n0\n0\nVERTEX\n5\n52\n8\n0\n10\n3\n20\n0\n30\n0\n"
                       "0\nSEQEND\n5\n53\n8\n0\n"
                       "0\nLINE\n5\n60\n67\n1\n8\n0\n10\n0\n20\n0\n30\n0\n11\n4\n21\n4\n31\n0\n"
                       "0\nENDSEC\n0\nEOF\n";
  // Every handle a save wrote (a DIMSTYLE's 105 in place of its 5) and the
  // count of entities.
  auto handles = [](const std::string& path, int* entities) {
    std::string text = Bytes(path);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::istringstream groups(text);
    std::map<std::string, std::string> kindOf;
    std::string code, value, kind;
    bool inEntities = false;
    *entities = 0;
    while (std::getline(groups, code) && std::getline(groups, value)) {
      if (code == "2" && kind == "SECTION") inEntities = value == "ENTITIES";
      if (code == "0") {
        kind = value;
        inEntities = inEntities && value != "ENDSEC";
        *entities += inEntities && value != "VERTEX" && value != "SEQEND";
      }
      if ((code == "5" && kind != "DIMSTYLE") || code == "105") {
        EXPECT_TRUE(kindOf.emplace(value, kind).second)
            << path << ": handle " << value << " of " << kind << " and " << kindOf[value];
      }
    }
    return kindOf;
  };
  int n = CDBStartFileReading(in.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  ASSERT_EQ(Drawing(n)->blocks.model.first->next->handle, 0x40u);  // the fault as read
  ASSERT_EQ(CDBSaveAsDxf14(n, whole.c_str(), 0), 0);
  CDBEndOperation(n);
  int entities = 0;
  auto kindOf = handles(whole, &entities);
  EXPECT_EQ(entities, 4);
  EXPECT_EQ(kindOf["40"], "LINE");
  EXPECT_EQ(kindOf["50"], "POLYLINE");

  struct Case {
    const char* what;
    std::function<void(CRweDrawing*)> fault;
  };
  const Case cases[] = {
      {"a handle two lines hold",
       [](CRweDrawing* d) { d->blocks.model.first->next->handle = d->blocks.model.first->handle; }},
      {"a line of handle 0", [](CRweDrawing* d) { d->blocks.model.first->next->handle = 0; }},
      {"a layer's handle", [](CRweDrawing* d) { d->blocks.model.first->handle = d->layers.GetRecord(0)->handle; }},
      {"a vertex's handle a line holds",
       [](CRweDrawing* d) {
         auto* p = static_cast<CRwePolyline*>(d->blocks.model.first->next->next);
         ASSERT_EQ(p->GetType(), RWE_POLYLINE);
         ASSERT_TRUE(p->SetVertexHandle(1, d->blocks.model.first->handle));
       }},
      {"a paper space line of a model space line's handle",
       [](CRweDrawing* d) { d->blocks.paper.first->handle = d->blocks.model.first->next->handle; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int m = CDBStartFileReading(whole.c_str());
    ASSERT_GE(m, 0) << RWE_Registry().Message();
    CRweDrawing* d = Drawing(m);
    ASSERT_NE(d->blocks.paper.first, nullptr);
    const RWE_HANDLE first = d->blocks.model.first->handle;
    c.fault(d);
    const std::string once = Path("spaces_once.dxf"), again = Path("spaces_again.dxf");
    ASSERT_EQ(CDBSaveAsDxf14(m, once.c_str(), 0), 0);
    ASSERT_EQ(CDBSaveAsDxf14(m, again.c_str(), 0), 0);
    CDBEndOperation(m);
    EXPECT_EQ(Bytes(once), Bytes(again));
    handles(once, &entities);
    EXPECT_EQ(entities, 4);
    if (std::string(c.what) != "a layer's handle") {
      char hex[20];
      std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(first));
      EXPECT_EQ(handles(once, &entities)[hex], "LINE");
    }
  }
}

// Extended data naming an application the APPID table lacks: the
// application is registered only once the whole file is read, so its new
// handle is none that the file gives later (here the next line's, which
// was the drawing's next free handle when the first line was read).
TEST_F(DxfFiles, UnregisteredApplicationTakesAFreeHandle) {
  std::string in = Path("noreg.dxf");
  std::ofstream(in) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                       "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n5\n9\n70\n1\n"
                       "0\nAPPID\n5\n12\n2\nACAD\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n"
                       "0\nLINE\n5\n40\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                       "1001\nNOREG\n1000\nno record\n"
                       "0\nLINE\n5\n41\n8\n0\n10\n1\n20\n1\n30\n0\n11\n2\n21\n2\n31\n0\n"
                       "0\nENDSEC\n0\nEOF\n";
  int32_t n = CDBStartFileReading(in.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  CRweDrawing* d = Drawing(n);
  CRweObject* app = d->appids.FindByName("NOREG");
  ASSERT_NE(app, nullptr);
  CRweEntity* first = d->blocks.model.first;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->handle, 0x41u);
  // Above every handle of the file, and the handle map holds it once.
  EXPECT_GT(app->handle, 0x41u);
  int entries = 0;
  for (int32_t i = 0; i < d->handleMap->Count(); ++i) entries += d->handleMap->Entry(i)->handle == app->handle;
  EXPECT_EQ(entries, 1) << std::hex << app->handle;
  // The line's extended data names the application through its handle.
  RWE_SetCurrentDrawing(d);
  CRweEedCursor c;
  c.Reset(first);
  RWE_EED r;
  ASSERT_EQ(c.FirstApp(&r), RWE_OK);
  EXPECT_STREQ(r.value.text, "NOREG");
  ASSERT_EQ(c.FirstData(&r), RWE_OK);
  EXPECT_STREQ(r.value.text, "no record");
  // Written and read again, the application keeps its record and handle.
  for (int binary = 0; binary < 2; ++binary) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    std::string out = Path("noreg_out.dxf");
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), binary), 0);
    Outside o = Check(out);
    EXPECT_EQ(o.errors, 0);
    EXPECT_EQ(o.entities, 2);
    int32_t m = CDBStartFileReading(out.c_str());
    ASSERT_GE(m, 0);
    CRweObject* back = Drawing(m)->appids.FindByName("NOREG");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->handle, app->handle);
    CDBEndOperation(m);
  }
  CDBEndOperation(n);
}

// The records of a saved ASCII file ("LINE", or a table record as "LAYER
// name") with their extended-data groups in file order, as "code value".
std::map<std::string, std::vector<std::string>> EedGroupsOf(const std::string& path) {
  std::string text = Bytes(path);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  std::istringstream groups(text);
  std::map<std::string, std::vector<std::string>> of;
  std::string code, value, kind, key;
  while (std::getline(groups, code) && std::getline(groups, value)) {
    const int c = std::atoi(code.c_str());
    if (c == 0) kind = key = value;
    if (c == 2 && key == kind && kind != "SECTION" && kind != "TABLE") of[key = kind + " " + value];
    if (c >= 1000) of[key].push_back(std::to_string(c) + " " + value);
  }
  return of;
}

// A layer that extended data names (1003) before the read has met its
// record was dropped from the data: one the file's late TABLES give, one a
// later record of the same table gives (the usual order), and one the file
// never gives. Each is kept now, bound by name once the whole file is read;
// a layer the file lacks is made, as for an entity's layer. The saved
// file, and that file's binary form read and saved again, hold every group
// in its place (the applications here are bound at the end too, which
// moves the items behind their reference).
TEST_F(DxfFiles, ExtendedDataKeepsLayersNamedBeforeTheirRecords) {
  using Groups = std::vector<std::string>;
  const std::string corpus = std::string(TEKUMA_SOURCE_DIR) + "/engine/tests/corpus/dxf/";
  const struct {
    const char* file;
    std::map<std::string, Groups> eed;
  } cases[] = {
      {"eed_layers_before_late_tables.dxf",
       {{"LINE", {"1001 APP1", "1003 LATER", "1000 note", "1003 NEVER", "1003 0", "1070 7"}}}},
      {"eed_layer_later_in_its_table.dxf",
       {{"LAYER A", {"1001 APP1", "1003 B", "1003 A"}},
        {"LINE", {"1001 APP1", "1003 B", "1003 Never", "1000 after"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string ascii = Path("eed.dxf"), binary = Path("eed_b.dxf"), again = Path("eed_again.dxf");
    int32_t n = CDBStartFileReading((corpus + c.file).c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    ASSERT_EQ(CDBSaveAsDxf15(n, ascii.c_str(), 0), 0);
    ASSERT_EQ(CDBSaveAsDxf15(n, binary.c_str(), 1), 0);
    CDBEndOperation(n);
    int32_t m = CDBStartFileReading(binary.c_str());
    ASSERT_GE(m, 0) << RWE_Registry().Message();
    ASSERT_EQ(CDBSaveAsDxf15(m, again.c_str(), 0), 0);
    CDBEndOperation(m);
    for (const std::string& out : {ascii, again}) {
      SCOPED_TRACE(out);
      auto saved = EedGroupsOf(out);
      for (const auto& [owner, groups] : c.eed) {
        EXPECT_EQ(saved[owner], groups) << owner;
        // Every layer named has its record in the saved table.
        for (const std::string& g : groups) {
          if (g.compare(0, 5, "1003 ") == 0) {
            EXPECT_EQ(saved.count("LAYER " + g.substr(5)), 1u) << g;
          }
        }
      }
    }
    Outside o = Check(ascii);
    EXPECT_EQ(o.errors, 0);
    EXPECT_EQ(o.entities, 1);
  }
}

// A second outside reader: GDAL's ogrinfo lists every entity of the
// engine's ASCII files (R14 and R2000) by kind and by layer as the engine
// holds them. This GDAL reads no binary DXF, not even ezdxf's.
TEST_F(DxfFiles, OgrinfoListsTheWrittenEntities) {
  if (access("/usr/bin/ogrinfo", X_OK) != 0)
    GTEST_SKIP() << "ogrinfo (Debian gdal-bin) is not installed: the second outside reader is left out";
  std::string in = Path("ogr_in.dxf");
  ASSERT_EQ(Make(in, "R2000", 0, 50, 5, true), "");
  int32_t n = CDBStartFileReading(in.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  CRweDrawing* d = Drawing(n);
  std::map<std::string, int> kinds, layers;
  const std::map<int16_t, std::string> kSub = {{RWE_LINE, "AcDbEntity:AcDbLine"},
                                               {RWE_CIRCLE, "AcDbEntity:AcDbCircle"},
                                               {RWE_ARC, "AcDbEntity:AcDbCircle:AcDbArc"},
                                               {RWE_LWPOLYLINE, "AcDbEntity:AcDbPolyline"},
                                               {RWE_TEXT, "AcDbEntity:AcDbText:AcDbText"}};
  int total = 0;
  for (CRweEntity* e = d->blocks.model.first; e; e = e->next, ++total) {
    auto k = kSub.find(e->GetType());
    ++kinds[k == kSub.end() ? "?" : k->second];
    ++layers[d->layers.NameOfHandle(e->layer)];
  }
  ASSERT_EQ(total, 54);
  for (int version : {14, 15}) {
    SCOPED_TRACE(version);
    std::string out = Path("ogr_out.dxf");
    ASSERT_EQ(version == 14 ? CDBSaveAsDxf14(n, out.c_str(), 0) : CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    std::istringstream lines(Shell("/usr/bin/ogrinfo -ro -al '" + out + "' 2>&1"));
    std::map<std::string, int> okinds, olayers;
    std::string line;
    int features = -1;
    const std::string kSubKey = "SubClasses (String) = ", kLayerKey = "Layer (String) = ";
    while (std::getline(lines, line)) {
      EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
      EXPECT_EQ(line.find("FAILURE"), std::string::npos) << line;
      size_t at;
      if ((at = line.find(kSubKey)) != std::string::npos) ++okinds[line.substr(at + kSubKey.size())];
      if ((at = line.find(kLayerKey)) != std::string::npos) ++olayers[line.substr(at + kLayerKey.size())];
      if ((at = line.find("Feature Count: ")) != std::string::npos) features = std::atoi(line.c_str() + at + 15);
    }
    EXPECT_EQ(features, total);
    EXPECT_EQ(okinds, kinds);
    EXPECT_EQ(olayers, layers);
  }
  CDBEndOperation(n);
}

TEST_F(DxfFiles, NewR14DrawingObjectsSection) {
  std::string path = Path("new14.dxf");
  int32_t n = CDBNew(path.c_str(), 14);
  ASSERT_GE(n, 0);
  std::string bytes = Bytes(path);
  size_t at = bytes.find("0\r\nSECTION\r\n2\r\nOBJECTS\r\n");
  ASSERT_NE(at, std::string::npos);
  // The worked example of this section writes no owner (330) in R13 and
  // R14 files: "0 DICTIONARY, 5 19, 100 AcDbDictionary, ...; 0 DICTIONARY,
  // 5 1A, 102 {ACAD_REACTORS, 102 }, 100 AcDbDictionary; ...". Other
  // readers must then mend three owners; every object here names its owner
  // (a departure kept in engine/README.md).
  std::string expected =
      "0\r\nSECTION\r\n2\r\nOBJECTS\r\n0\r\nDICTIONARY\r\n5\r\n19\r\n330\r\n0\r\n100\r\nAcDbDictionary\r\n"
      "3\r\nACAD_GROUP\r\n350\r\n1A\r\n3\r\nACAD_MLINESTYLE\r\n350\r\n1B\r\n"
      "0\r\nDICTIONARY\r\n5\r\n1A\r\n102\r\n{ACAD_REACTORS\r\n330\r\n19\r\n102\r\n}\r\n330\r\n19\r\n100\r\n"
      "AcDbDictionary\r\n0\r\nDICTIONARY\r\n5\r\n1B\r\n102\r\n{ACAD_REACTORS\r\n330\r\n19\r\n102\r\n}\r\n"
      "330\r\n19\r\n100\r\nAcDbDictionary\r\n3\r\nSTANDARD\r\n350\r\n1C\r\n0\r\nMLINESTYLE\r\n5\r\n1C\r\n102\r\n"
      "{ACAD_REACTORS\r\n330\r\n1B\r\n102\r\n}\r\n330\r\n1B\r\n"
      "100\r\nAcDbMlineStyle\r\n2\r\nSTANDARD\r\n70\r\n0\r\n3\r\n\r\n62\r\n-1\r\n51\r\n90.0\r\n52\r\n90."
      "0\r\n"
      "71\r\n2\r\n49\r\n0.5\r\n62\r\n-1\r\n6\r\nBYLAYER\r\n49\r\n-0.5\r\n62\r\n-1\r\n6\r\nBYLAYER\r\n0\r\nENDSEC\r\n";
  EXPECT_EQ(bytes.substr(at, expected.size()), expected);
  Outside o = Check(path);
  EXPECT_EQ(o.errors, 0);
  EXPECT_EQ(o.entities, 0);
  CDBEndOperation(n);
}

TEST_F(DxfFiles, TextsWithLineBreaksCannotBreakTheStream) {
  std::string in = Path("text.dxf");
  std::ofstream(in) << "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\nfirst\n0\nENDSEC\n0\nEOF\n";
  int32_t n = CDBStartFileReading(in.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  CRweDrawing* d = Drawing(n);
  auto* t = static_cast<CRweText*>(d->blocks.model.first);
  t->text = "a\r\n0\r\nEOF";  // a caller's text with a line break
  std::string out = Path("text14.dxf");
  ASSERT_EQ(CDBSaveAsDxf14(n, out.c_str(), 0), 0);
  Outside o = Check(out);
  EXPECT_EQ(o.errors, 0);
  EXPECT_EQ(o.entities, 1);
  int32_t m = CDBStartFileReading(out.c_str());
  ASSERT_GE(m, 0);
  EXPECT_STREQ(static_cast<CRweText*>(Drawing(m)->blocks.model.first)->text, "a  0  EOF");
  CDBEndOperation(m);
  CDBEndOperation(n);
}

TEST_F(DxfFiles, FailedSaveLeavesTheOldFile) {
  std::string in = Path("keep.dxf");
  ASSERT_EQ(Make(in, "R2000", 0, 10, 2, false), "");
  int32_t n = CDBStartFileReading(in.c_str());
  ASSERT_GE(n, 0);
  std::string before = Bytes(in);
  EXPECT_NE(CDBSaveAsDxf14(n, "/nonexistent-dir/x.dxf", 0), 0);
  // A full disk: the write into the device fails and is reported.
  if (access("/dev/full", W_OK) == 0) {
    CRweDrawing* d = Drawing(n);
    RWE_SetCurrentDrawing(d);
    RWE_DxfWrite& w = RWE_DxfOut();
    int fd = open("/dev/full", O_WRONLY);
    w.drawing = d;
    w.out.Reset(fd);
    w.drawing->WriteDxfEntitiesSection();
    for (int i = 0; i < 200; ++i) w.drawing->WriteDxfEntitiesSection();
    EXPECT_FALSE(w.out.Flush());
    close(fd);
  }
  EXPECT_EQ(Bytes(in), before);
  CDBEndOperation(n);
}

// A binary DXF built group by group, each value in the width of its code.
struct BinaryDxf {
  std::string bytes = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22);
  void Code(int c) {
    bytes += char(c & 0xFF);
    bytes += char((c >> 8) & 0xFF);
  }
  BinaryDxf& T(int c, const std::string& v) {
    Code(c);
    bytes += v;
    bytes += '\0';
    return *this;
  }
  BinaryDxf& I16(int c, int16_t v) {
    Code(c);
    bytes.append(reinterpret_cast<const char*>(&v), 2);
    return *this;
  }
  BinaryDxf& I32(int c, int32_t v) {
    Code(c);
    bytes.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  BinaryDxf& R(int c, double v) {
    Code(c);
    bytes.append(reinterpret_cast<const char*>(&v), 8);
    return *this;
  }
};

// Damaged and hostile input: each case gives its result and, for a failure,
// its text; none crashes or hangs, and the memory a read takes stays within
// a few times the file's size whatever its counts say.
TEST_F(DxfFiles, DamagedInputFailsCleanly) {
  std::string path = Path("big.dxf");
  ASSERT_EQ(Make(path, "R2000", 0, 20, 2, true), "");
  std::string good = Bytes(path);
  const std::string ents = "0\nSECTION\n2\nENTITIES\n";
  const std::string end = "0\nENDSEC\n0\nEOF\n";
  std::string repeated = ents + "0\nHATCH\n8\n0\n";
  for (int i = 0; i < 2000; ++i) repeated += "91\n1000\n";
  std::string bigEed(300, 'e');
  std::string bigChunk(400, 'A');
  BinaryDxf bin;
  bin.T(0, "SECTION").T(2, "ENTITIES").T(0, "LINE").T(8, "0").R(10, 1.0);
  BinaryDxf wrongKind;
  wrongKind.T(0, "SECTION").R(10, 7.5).T(2, "ENTITIES").T(0, "LINE").T(8, "0").R(10, 1.0).T(0, "ENDSEC").T(0, "EOF");
  BinaryDxf hugeBin;
  hugeBin.T(0, "SECTION").T(2, "ENTITIES").T(0, "LWPOLYLINE").T(8, "0").I32(90, 0x7FFFFFFF).R(10, 1.0);
  hugeBin.T(0, "ENDSEC").T(0, "EOF");

  struct Case {
    const char* name;
    std::string bytes;
    int32_t result;
    const char* text;  // the failure's text
  } cases[] = {
      {"cut in half", good.substr(0, good.size() / 2), -408, "Invalid Dxf File"},
      {"no end of file", ents + "0\nLINE\n8\n0\n0\nENDSEC\n", -408, "Invalid Dxf File"},
      {"no entities section", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", -408, "Invalid dxf file"},
      {"empty", "", -408, "Invalid file format!"},
      {"huge count", ents + "0\nLWPOLYLINE\n8\n0\n90\n2000000000\n10\n1\n20\n2\n" + end, -408, "Invalid dxf file"},
      {"huge multiline count", ents + "0\nMLINE\n8\n0\n72\n32767\n73\n2\n" + end, -408, "Invalid dxf file"},
      {"huge hatch count", ents + "0\nHATCH\n8\n0\n91\n99999999\n" + end, -408, "Invalid dxf file"},
      {"counts repeated", repeated + end, -408, "Invalid dxf file"},
      {"negative count", ents + "0\nLWPOLYLINE\n8\n0\n90\n-5\n10\n1\n20\n2\n" + end, 0, ""},
      {"code no number", ents + "xx\nLINE\n0\nEOF\n", -408, "Invalid dxf file"},
      {"code out of range", ents + "0\nLINE\n40000\n1\n" + end, -408, "Invalid dxf file"},
      {"real of the wrong kind", ents + "0\nLINE\n8\n0\n10\nabc\n20\n2\n" + end, 0, ""},
      {"line longer than the window", ents + "0\nTEXT\n1\n" + std::string(30000, 'a') + "\n" + end, -408,
       "Invalid dxf file"},
      {"text longer than its item", ents + "0\nLINE\n8\n0\n1001\nACAD\n1000\n" + bigEed + "\n" + end, 0, ""},
      {"chunk longer than its item", ents + "0\nLINE\n8\n0\n1001\nACAD\n1004\n" + bigChunk + "\n1070\n3\n" + end, 0,
       ""},
      {"binary cut inside a text", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\x02\0ENTI", 38), -408,
       "Invalid Dxf File"},
      {"binary cut inside a real", bin.bytes.substr(0, bin.bytes.size() - 3), -408, "Invalid Dxf File"},
      {"binary cut inside a code", bin.bytes + std::string(1, '\x0b'), -408, "Invalid Dxf File"},
      {"binary numeric group where a name stands", wrongKind.bytes, 0, ""},
      {"binary huge count", hugeBin.bytes, -408, "Invalid dxf file"},
      // One linetype only, and a layer the file does not define: the layer
      // is made without reaching past the table.
      {"short linetype table",
       "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n70\n0\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n"
       "0\nENDTAB\n0\nENDSEC\n" +
           ents + "0\nLINE\n8\nNEWLAYER\n" + end,
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RWE_Registry().ClearMessage();
    CRweDrawing* d = new CRweDrawing("damaged.dxf");
    size_t before = d->pool->PoolHeap().BytesInUse() + d->pool->MapHeap().BytesInUse();
    int32_t r = RWE_DxfLoadMemory(d, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    size_t taken = d->pool->PoolHeap().BytesInUse() + d->pool->MapHeap().BytesInUse() - before;
    // Default tables and blocks take their own few hundred kilobytes.
    EXPECT_LE(taken, 8 * c.bytes.size() + (1u << 20));
    EXPECT_EQ(r, c.result);
    if (c.result != 0) {
      EXPECT_STREQ(RWE_Registry().Message(), c.text);
    }
    if (r == 0) {
      CRweEntity* e = d->blocks.model.first;
      ASSERT_NE(e, nullptr);
      std::string name = c.name;
      if (name == "short linetype table") {
        auto* layer = static_cast<CRweLayerRecord*>(d->layers.FindByName("NEWLAYER"));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->ltype, 0u);  // no CONTINUOUS in the table
        EXPECT_EQ(e->layer, layer->handle);
      }
      if (name == "negative count") {
        EXPECT_EQ(static_cast<CRweLwpolyline*>(e)->vertexCount, 0);
      }
      if (name == "real of the wrong kind") {
        EXPECT_EQ(static_cast<CRweLine*>(e)->start.x, 0.0);
      }
      if (name == "binary numeric group where a name stands") {
        EXPECT_EQ(static_cast<CRweLine*>(e)->start.x, 1.0);
      }
      if (name.rfind("text longer", 0) == 0 || name.rfind("chunk longer", 0) == 0) {
        RWE_SetCurrentDrawing(d);
        CRweEedCursor cur;
        cur.Reset(e);
        RWE_EED item;
        ASSERT_EQ(cur.FirstApp(&item), RWE_OK);
        ASSERT_EQ(cur.FirstData(&item), RWE_OK);
        if (name[0] == 't') {
          EXPECT_EQ(item.code, 1000);
          EXPECT_EQ(std::strlen(item.value.text), 255u);  // cut to what an item holds
        } else {
          EXPECT_EQ(item.code, 1070);  // the chunk is left out whole, the rest kept
          EXPECT_EQ(item.value.i16, 3);
        }
        RWE_SetCurrentDrawing(nullptr);
      }
    }
    // The same bytes as a file, read ahead by the helper thread: the same
    // outcome and failure text, and the same drawing.
    std::string file = Path("damaged.dxf");
    std::ofstream(file, std::ios::binary) << c.bytes;
    RWE_Registry().ClearMessage();
    CRweBitReader::readAheadAnySize = true;
    int32_t n = CDBStartFileReading(file.c_str());
    CRweBitReader::readAheadAnySize = false;
    EXPECT_EQ(n >= 0, r == 0);
    if (n < 0) {
      EXPECT_STREQ(RWE_Registry().Message(), c.text);
    } else if (r == 0) {
      DrawingDiff diff(Drawing(n), d, 0.0);
      diff.All();
      for (const std::string& l : diff.lines) ADD_FAILURE() << l;
      CDBEndOperation(n);
    }
    delete d;
  }
}

// The HEADER section's names: in any case; "$D..." names by the dimension
// reader, an unknown one passed over with its value; the R2000 names (a
// point among them, whose reader takes the code after it) only from an
// R2000 file.
TEST_F(DxfFiles, HeaderVariablesByNameAndRelease) {
  struct Case {
    const char* acadver;
    int version;
    bool r2000;
  } cases[] = {{"AC1014", 14, false}, {"ac1015", 15, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acadver);
    std::string in = Path("header.dxf");
    std::ofstream(in) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" << c.acadver
                      << "\n9\n$dimscale\n40\n2.5\n9\n$DXYZ\n70\n7\n9\n$UCSORGTOP\n10\n7\n20\n8\n30\n9\n"
                         "9\n$INSUNITS\n70\n6\n9\n$CECOLOR\n62\n256\n9\n$SURFV\n70\n12\n9\n$DimAtFit\n70\n3\n"
                         "9\n$dwgcodepage\n3\nANSI_932\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    int32_t n = CDBStartFileReading(in.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const CRweHeader& h = Drawing(n)->header;
    EXPECT_EQ(h.DXFVERSION, c.version);
    EXPECT_EQ(h.DIMSCALE, 2.5);
    EXPECT_EQ(h.DIMFIT, 3);
    EXPECT_STREQ(h.DWGCODEPAGE, "ANSI_932");
    EXPECT_EQ(h.CECOLOR, -1);
    EXPECT_EQ(h.SURFV, 12);
    EXPECT_NE(h.SURFU, 12);  // its own variable only
    if (c.r2000) {
      EXPECT_EQ(h.UCSORGTOP.x, 7.0);
      EXPECT_EQ(h.UCSORGTOP.z, 9.0);
      EXPECT_EQ(h.INSUNITS, 6);
    } else {
      EXPECT_NE(h.UCSORGTOP.x, 7.0);
      EXPECT_NE(h.INSUNITS, 6);
    }
    CDBEndOperation(n);
  }
}

// Anonymous dimension blocks named "*D" (as an R2000 DWG file leaves them)
// take the names the reader collected, in order, and fresh names once those
// run out; every write starts again at the first, and another drawing has
// its own list.
TEST_F(DxfFiles, AnonymousDimensionNames) {
  std::string in = Path("dims.dxf");
  std::ofstream(in) << "0\nSECTION\n2\nHEADER\n9\n$"
                       "ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nDA\n70\n1\n10\n0\n20\n"
                       "0\n30\n0\n0\nENDBLK\n8\n0\n"
                       "0\nBLOCK\n8\n0\n2\nDB\n70\n1\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n0\nDIMENSION\n8\n0\n2\nDA\n70\n32\n0\nDIMENSION\n8\n0\n2\nDB\n70\n32\n"
                       "0\nENDSEC\n0\nEOF\n";
  for (int drawing = 0; drawing < 2; ++drawing) {
    SCOPED_TRACE(drawing);
    int32_t n = CDBStartFileReading(in.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    CRweDrawing* d = Drawing(n);
    ASSERT_GE(d->blocks.count, 2);
    for (int i = 0; i < 2; ++i) {
      CRweBlockRecord* r = d->blocks.RecordAt(i);
      r->name = "*D";
      if (r->blockEntity) r->blockEntity->name = "*D";
    }
    static const char* kCollected[] = {"*D7"};
    d->version = 15;
    d->dimNames = kCollected;
    d->dimNameCount = 1;
    std::string out = Path("dims15.dxf");
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    EXPECT_STREQ(d->blocks.RecordAt(0)->name, "*D7");
    EXPECT_STREQ(d->blocks.RecordAt(1)->name, "*D1");  // the first name no block has
    std::string bytes = Bytes(out);
    EXPECT_NE(bytes.find("2\r\n*D7\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("2\r\n*D1\r\n"), std::string::npos);
    // A second write finds the names given and keeps them.
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    EXPECT_STREQ(d->blocks.RecordAt(0)->name, "*D7");
    EXPECT_STREQ(d->blocks.RecordAt(1)->name, "*D1");
    EXPECT_EQ(d->dimNameCursor, 0);
    d->dimNames = nullptr;
    d->dimNameCount = 0;
    CDBEndOperation(n);
  }
}

TEST_F(DxfFiles, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/engine/tests/corpus/dxf";
  size_t fed = fuzz::ReplayCorpus(dir, rwe_dxf_fuzz::FuzzOne);
  EXPECT_GT(fed, 3u);
  EXPECT_EQ(fuzz::MutateCorpus(dir, rwe_dxf_fuzz::FuzzOne, 3000), 3000u);
}

}  // namespace
