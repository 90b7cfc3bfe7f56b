// Hostile and odd input found by fuzzing: records in the wrong table, line
// ends inside texts, misplaced version words, viewport data, anonymous and
// empty names. Each file the library accepts is written in every form and
// read back as the same drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "exchange/r12/tests/r12fixture.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {

using r12test::TempFolder;

const std::string kCorpus = TEKUMA_SOURCE_DIR "/exchange/r12/tests/corpus/";

std::string Read(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

short Open(const std::string& linuxPath) { return CDBStartFileReading(winpath::ToWindows(linuxPath).c_str(), nullptr); }

std::string ErrorOf(short h) {
  char b[200] = {};
  CDBGetReadError(h, b, sizeof b);
  return b;
}

// A record of another kind than its table is refused with the table named;
// no table getter hands out a record of another size.
TEST(R12Hostile, RecordOfAnotherKindInATableIsRefused) {
  r12test::NoControlFile nc;
  struct Case {
    const char* file;
    const char* table;
  } cases[] = {{"dxf/r12-layer-record-in-vport-table.dxf", "VPORT table holds a LAYER record"},
               {"dxf/r12-fuzzer-crash-vport-table.dxf", "VPORT table holds a"},
               {"dxf/convix-dwg-import-appid-in-layer-table.dwg", "STYLE table holds a LAYER record"}};
  TempFolder t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The fuzzer's file has its version word under another name.
    std::string bytes = Read(kCorpus + c.file);
    if (size_t at = bytes.find("$TEKUVER"); at != std::string::npos) bytes.replace(at, 8, "$ACADVER");
    t.Put("in.dxf", bytes);
    const short h = Open(t.Linux("in.dxf"));
    EXPECT_LT(h, 0);
    EXPECT_EQ(CDBGetReadErrorNumber(h), -408);
    EXPECT_NE(ErrorOf(h).find(c.table), std::string::npos) << ErrorOf(h);
    if (h >= 0) CDBEndOperation(h);
  }
}

// Line ends in texts and names never go raw into ASCII DXF: the written
// file holds exactly the entities of the drawing, and reads back with the
// texts as they were.
TEST(R12Hostile, LineEndsInTextsAreEscapedInAsciiDxf) {
  r12test::NoControlFile nc;
  TempFolder t;
  for (const char* file : {"dxf/r12-bin-text-injects-circle.dxf", "dxf/r12-bin-text-with-line-feeds.dxf",
                           "dwg/r12-dwg-layer-name-with-line-feed.dwg"}) {
    SCOPED_TRACE(file);
    const short h = Open(kCorpus + file);
    ASSERT_GE(h, 0) << CDBGetReadErrorNumber(h);
    const std::string want = KDW_R12Describe(h);
    ASSERT_EQ(CDBSaveAsDXF(h, t.Windows("out.dxf").c_str(), 0), 0);
    const std::string bytes = Read(t.Linux("out.dxf"));
    // Every line ends CR LF: no lone LF or CR stands inside a value.
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at " << i;
      }
      if (bytes[i] == '\r') {
        ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at " << i;
      }
    }
    EXPECT_EQ(bytes.find("\r\nCIRCLE\r\n"), std::string::npos);
    const short back = Open(t.Linux("out.dxf"));
    ASSERT_GE(back, 0) << CDBGetReadErrorNumber(back);
    EXPECT_EQ(KDW_R12Describe(back), want);
    CDBEndOperation(back);
    CDBEndOperation(h);
  }
}

// Caret escapes: ^J, ^M and "^ " are read as LF, CR and a caret; other
// carets and a caret that is a trail byte of a double-byte character stay.
TEST(R12Hostile, CaretEscapesReadAndWrittenBothWays) {
  r12test::NoControlFile nc;
  TempFolder t;
  const std::string text = "a^Jb^Mc^ J^x\x81^J";  // 0x81 0x5E is one character, J after it
  t.Put("in.dxf",
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
        "  0\nTEXT\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  1\n" +
            text + "\n  0\nENDSEC\n  0\nEOF\n");
  const short h = Open(t.Linux("in.dxf"));
  ASSERT_GE(h, 0) << CDBGetReadErrorNumber(h);
  CDB_ENTITY e{};
  ASSERT_GE(CDBFirstEntity(h, -1), 0);
  ASSERT_GE(CDBGetCurrentEntity(h, &e), 0);
  ASSERT_EQ(e.common.type, CDB_TEXT);
  EXPECT_EQ(std::string(e.text.value), "a\nb\rc^J^x\x81^J");
  KDW_FreeEntityCopy(&e);
  ASSERT_EQ(CDBSaveAsDXF(h, t.Windows("out.dxf").c_str(), 0), 0);
  EXPECT_NE(Read(t.Linux("out.dxf")).find("\r\na^Jb^Mc^ J^x\x81^J\r\n"), std::string::npos);
  CDBEndOperation(h);
}

// Header names the file gave empty are written empty again, not as the
// defaults their indexes share; a name of the tables still by its record.
TEST(R12Hostile, EmptyHeaderNamesAreWrittenAsRead) {
  r12test::NoControlFile nc;
  TempFolder t;
  t.Put("in.dxf",
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$CELTYPE\n  6\n\n  9\n$DIMSTYLE\n  2\n\n"
        "  9\n$CLAYER\n  8\n0\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n1\n"
        "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n"
        "  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
  const short h = Open(t.Linux("in.dxf"));
  ASSERT_GE(h, 0) << CDBGetReadErrorNumber(h);
  ASSERT_EQ(CDBSaveAsDXF(h, t.Windows("out.dxf").c_str(), 0), 0);
  const std::string out = Read(t.Linux("out.dxf"));
  EXPECT_NE(out.find("$CELTYPE\r\n  6\r\n\r\n"), std::string::npos);
  EXPECT_NE(out.find("$DIMSTYLE\r\n  2\r\n\r\n"), std::string::npos);
  EXPECT_NE(out.find("$CLAYER\r\n  8\r\n0\r\n"), std::string::npos);
  // Set through the interface, the name is the record's or the default's.
  CDB_HEADER_type v{};
  ASSERT_GE(CDBGetAllVariables(h, &v), 0);
  v.celtype = -2;
  CDBSetAllVariables(h, &v);
  ASSERT_EQ(CDBSaveAsDXF(h, t.Windows("set.dxf").c_str(), 0), 0);
  EXPECT_NE(Read(t.Linux("set.dxf")).find("$CELTYPE\r\n  6\r\nBYBLOCK\r\n"), std::string::npos);
  CDBEndOperation(h);
}

// The header's $ACADVER is looked for wherever it stands; a file without
// one is not taken for R12, and a later one does not replace the first.
TEST(R12Hostile, VersionWordFoundWhereverItStands) {
  r12test::NoControlFile nc;
  TempFolder t;
  const std::string head = "  0\nSECTION\n  2\nHEADER\n";
  const std::string tail = "  0\nENDSEC\n  0\nEOF\n";
  const std::string bin(KDW_BinaryDxfSentinel, 22);
  auto group = [](int code, const std::string& v) { return std::string(1, char(code)) + v + std::string(1, '\0'); };
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;
  } cases[] = {
      {"later.dxf", head + "  9\n$INSBASE\n 10\n0\n 20\n0\n 30\n0\n  9\n$ACADVER\n  1\nAC1009\n" + tail, true},
      {"second.dxf", head + "  9\n$ACADVER\n  1\nAC1009\n  9\n$ACADVER\n  1\nAC1015\n" + tail, true},
      {"other_first.dxf", head + "  9\n$ACADVER\n  1\nAC1015\n  9\n$ACADVER\n  1\nAC1009\n" + tail, false},
      {"none.dxf", Read(kCorpus + "dxf/r12-no-acadver-written-unreadable.dxf"), false},
      {"none_b.dxf", Read(kCorpus + "dxf/r12-no-acadver-binary.dxf"), false},
      {"later_b.dxf",
       bin + group(0, "SECTION") + group(2, "HEADER") + group(9, "$CLAYER") + group(8, "0") + group(9, "$ACADVER") +
           group(1, "AC1009") + group(0, "ENDSEC") + group(0, "EOF"),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Put(c.name, c.bytes);
    const short h = Open(t.Linux(c.name));
    EXPECT_EQ(h >= 0, c.opens) << CDBGetReadErrorNumber(h);
    if (h < 0) continue;
    EXPECT_EQ(CDBGetAutoCADVersion(h), 12);
    for (int binary : {0, 1}) {
      ASSERT_EQ(CDBSaveAsDXF(h, t.Windows("again.dxf").c_str(), binary), 0);
      const short back = Open(t.Linux("again.dxf"));
      EXPECT_GE(back, 0) << CDBGetReadErrorNumber(back);
      if (back >= 0) {
        EXPECT_EQ(CDBGetAutoCADVersion(back), 12);
        CDBEndOperation(back);
      }
    }
    CDBEndOperation(h);
  }
}

// The extended data of the first viewport of a file, and its count of
// values; "none" when the file has no viewport.
std::string ViewportData(short h, int* values = nullptr) {
  CDB_ENTITY e{};
  for (int32_t id = CDBFirstEntity(h, -1); id >= 0; id = CDBNextEntity(h)) {
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    if (CDBGetCurrentEntity(h, &e) < 0) break;
    const bool found = e.common.type == CDB_VIEWPORT;
    const std::string data = found ? KDW_R12DescribeEed(h, e) : "";
    KDW_FreeEntityCopy(&e);
    if (found) {
      if (values) *values = int(std::count(data.begin(), data.end(), ':'));
      return data;
    }
  }
  return "none";
}

// A viewport's extended data keeps its values through saves in every form.
TEST(R12Hostile, ViewportDataDoesNotGrowThroughSaves) {
  r12test::NoControlFile nc;
  TempFolder t;
  for (const char* file : {"dwg/records.dwg", "dxf/r12-viewport-mview-data-misread.dxf"}) {
    SCOPED_TRACE(file);
    const short h = Open(kCorpus + file);
    ASSERT_GE(h, 0) << CDBGetReadErrorNumber(h);
    int values = 0;
    const std::string want = ViewportData(h, &values);
    if (std::string(file) == "dwg/records.dwg") {
      EXPECT_EQ(values, 4) << want;
    }
    for (int round = 0; round < 3; ++round) {
      ASSERT_EQ(CDBSaveAsDWG(h, t.Windows("v.dwg").c_str()), 0);
      ASSERT_EQ(CDBSaveAsDXF(h, t.Windows("v.dxf").c_str(), round % 2), 0);
      for (const char* again : {"v.dwg", "v.dxf"}) {
        const short back = Open(t.Linux(again));
        ASSERT_GE(back, 0) << again;
        EXPECT_EQ(ViewportData(back), want) << again << " round " << round;
        CDBEndOperation(back);
      }
    }
    CDBEndOperation(h);
  }
}

// Every file of the corpora that the library accepts, written as ASCII
// DXF, binary DXF and DWG, reads back as the drawing it read.
TEST(R12Hostile, WhatIsAcceptedIsWrittenAndReadBackAlike) {
  r12test::NoControlFile nc;
  size_t files = 0;
  for (const char* dir : {"dxf", "dwg"})
    for (const auto& p : fuzz::CorpusFiles(kCorpus + dir)) {
      SCOPED_TRACE(p.string());
      EXPECT_EQ(KDW_R12RoundTrip(p.string()), "");
      ++files;
    }
  EXPECT_GT(files, 10u);
}

// A layer name longer than its record is cut on a character boundary and
// never inside a \U+ escape; an entity on the long name still finds it.
TEST(R12Hostile, LongLayerNamesAreCutOnWholeCharactersAndEscapes) {
  r12test::NoControlFile nc;
  TempFolder t;
  const std::string a30(30, 'A'), a28(28, 'B'), a31(31, 'C');
  struct Case {
    std::string name, kept;
  } cases[] = {
      {a30 + "日本", a30},        // the double-byte character would pass byte 31
      {a28 + "\\U+65E5XY", a28},  // the escape would be cut
      {a31 + "\\U+65E5", a31},    // cut before the escape
      {"X\\U+65E5" + std::string(30, 'Z'), "X\\U+65E5" + std::string(23, 'Z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Put("long.dxf",
          "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n"
          "  0\nTABLE\n  2\nLAYER\n 70\n1\n  0\nLAYER\n  2\n" +
              c.name +
              "\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n"
              "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n" +
              c.name + "\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n  0\nENDSEC\n  0\nEOF\n");
    const short h = Open(t.Linux("long.dxf"));
    ASSERT_GE(h, 0) << CDBGetReadErrorNumber(h);
    ASSERT_EQ(CDBLayerTableCount(h), 1);
    CDB_LAYER_TBL_type l{};
    ASSERT_EQ(CDBLayerTableGet(h, 0, &l), 0);
    EXPECT_EQ(std::string(l.name), c.kept);
    CDB_ENTITY e{};
    ASSERT_GE(CDBFirstEntity(h, -1), 0);
    ASSERT_GE(CDBGetCurrentEntity(h, &e), 0);
    EXPECT_EQ(e.common.layer, 0);
    KDW_FreeEntityCopy(&e);
    CDBEndOperation(h);
  }
}

}  // namespace
