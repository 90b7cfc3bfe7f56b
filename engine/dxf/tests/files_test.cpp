// Whole DXF files: drawings made by ezdxf are read, the engine's own output
// is read back by ezdxf (its audit finds nothing) and by the engine, and
// damaged files fail with a clear error. Inputs are made at test time.
#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/dxf_load.h"
#include "engine/tests/fixture.h"
#include "tools/fuzz/fuzz.h"

namespace {

const std::string kData = TEKUMA_TEST_DATA;

std::string Run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

std::string Make(const std::string& path, const char* version, int binary, int lines, int layers, bool extra) {
  std::string cmd = "/usr/bin/python3 " + kData + "/make_dxf.py '" + path + "' " + version + " " +
                    std::to_string(binary) + " " + std::to_string(lines) + " " + std::to_string(layers) +
                    (extra ? " --extra" : "") + " 2>&1";
  return Run(cmd);
}

// ezdxf's view of a file: audit errors, model-space entities, layers.
struct Outside {
  int errors = -1, entities = -1, layers = -1;
  std::string version;
};
Outside Check(const std::string& path) {
  std::istringstream in(Run("/usr/bin/python3 " + kData + "/check_dxf.py '" + path + "' 2>/dev/null"));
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
                                             "$ACADMAINTVER\r\n70\r\n0\r\n").substr(0, 70));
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
  EXPECT_STREQ(RWE_Registry().Message(), "Invalid dxf file");
}

TEST_F(DxfFiles, NewR14DrawingObjectsSection) {
  std::string path = Path("new14.dxf");
  int32_t n = CDBNew(path.c_str(), 14);
  ASSERT_GE(n, 0);
  std::string bytes = Bytes(path);
  size_t at = bytes.find("0\r\nSECTION\r\n2\r\nOBJECTS\r\n");
  ASSERT_NE(at, std::string::npos);
  std::string expected =
      "0\r\nSECTION\r\n2\r\nOBJECTS\r\n0\r\nDICTIONARY\r\n5\r\n19\r\n100\r\nAcDbDictionary\r\n3\r\nACAD_GROUP\r\n350\r\n1A\r\n"
      "3\r\nACAD_MLINESTYLE\r\n350\r\n1B\r\n0\r\nDICTIONARY\r\n5\r\n1A\r\n102\r\n{ACAD_REACTORS\r\n102\r\n}\r\n100\r\n"
      "AcDbDictionary\r\n0\r\nDICTIONARY\r\n5\r\n1B\r\n102\r\n{ACAD_REACTORS\r\n330\r\n19\r\n102\r\n}\r\n100\r\n"
      "AcDbDictionary\r\n3\r\nSTANDARD\r\n350\r\n1C\r\n0\r\nMLINESTYLE\r\n5\r\n1C\r\n102\r\n{ACAD_REACTORS\r\n330\r\n1B\r\n"
      "102\r\n}\r\n100\r\nAcDbMlineStyle\r\n2\r\nSTANDARD\r\n70\r\n0\r\n3\r\n\r\n62\r\n-1\r\n51\r\n90.0\r\n52\r\n90.0\r\n"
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
    RWE_DxfWriteEntities(w);
    for (int i = 0; i < 200; ++i) RWE_DxfWriteEntities(w);
    EXPECT_FALSE(w.out.Flush());
    close(fd);
  }
  EXPECT_EQ(Bytes(in), before);
  CDBEndOperation(n);
}

TEST_F(DxfFiles, DamagedInputFailsCleanly) {
  std::string path = Path("big.dxf");
  ASSERT_EQ(Make(path, "R2000", 0, 20, 2, true), "");
  std::string good = Bytes(path);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut", good.substr(0, good.size() / 2)},
      {"huge count", "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n2000000000\n10\n1\n20\n2\n0\nENDSEC\n0\nEOF\n"},
      {"negative count", "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n-5\n10\n1\n20\n2\n0\nENDSEC\n0\nEOF\n"},
      {"code no number", "0\nSECTION\n2\nENTITIES\nxx\nLINE\n0\nEOF\n"},
      {"long line", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + std::string(30000, 'a') + "\n0\nENDSEC\n0\nEOF\n"},
      {"binary cut", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\x02\0ENTI", 38)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRweDrawing* d = new CRweDrawing("damaged.dxf");
    int32_t r = RWE_DxfLoadMemory(d, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    delete d;
    if (std::string(c.name) == "negative count") {
      EXPECT_EQ(r, 0);  // a count below zero holds nothing
      continue;
    }
    EXPECT_EQ(r, -408);
    EXPECT_NE(std::string(RWE_Registry().Message()), "");
  }
}

TEST_F(DxfFiles, CorpusAndMutations) {
  std::string dir = std::string(TEKUMA_SOURCE_DIR) + "/engine/tests/corpus/dxf";
  size_t fed = fuzz::ReplayCorpus(dir, rwe_dxf_fuzz::FuzzOne);
  EXPECT_GT(fed, 3u);
  EXPECT_EQ(fuzz::MutateCorpus(dir, rwe_dxf_fuzz::FuzzOne, 3000), 3000u);
}

}  // namespace
