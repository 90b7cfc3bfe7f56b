// Opening R12 drawings, their DWG tables and header block, and the DXF
// header: files made by the struct DWG writer or written here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/libdrawing.h"
#include "exchange/r12/tests/r12fixture.h"

namespace {

using r12test::MakeDwg;
using r12test::NoControlFile;
using r12test::TempFolder;

std::string Dxf(const std::string& body) { return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n" + body; }

const char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";

// A binary DXF: the sentinel, then groups of a code byte and a value.
std::string BinaryDxf(const char* version) {
  std::string s(kSentinel, 22);
  auto text = [&](int code, const std::string& v) {
    s += char(code);
    s += v;
    s += '\0';
  };
  text(0, "SECTION");
  text(2, "HEADER");
  text(9, "$ACADVER");
  text(1, version);
  text(0, "ENDSEC");
  text(0, "EOF");
  return s;
}

// Opening: the version word, the length check, binary recognition and the
// second open, as CR12Drawing and CLibDrawing answer them.
TEST(R12Open, VersionLengthAndFormChecks) {
  NoControlFile nc;
  TempFolder t;
  std::string dwg149 = "AC1009" + std::string(143, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    bool dwg;
    int result;
    short error;
    int kind;
  } cases[] = {
      {"short.dwg", dwg149, true, 0, -405, -1},
      {"enough.dwg", dwg149 + '\0', true, 1, 0, 0},
      {"lower.dwg", "ac1009" + std::string(200, '\0'), true, 0, -404, -1},
      {"r13.dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1012\n", false, 0, -405, -1},
      {"lowver.dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nac1009\n", false, 1, 0, 1},
      {"r13bin.dxf", BinaryDxf("AC1012"), false, 0, -404, 2},
      {"bin.dxf", BinaryDxf("AC1009"), false, 1, 0, 2},
      // The sentinel behind a zero byte is not seen: an ASCII check fails.
      {"hidden.dxf", std::string("  0\n\0", 5) + kSentinel, false, 0, -405, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CR12Drawing d(nullptr, 0);
    std::string path = t.Put(c.name, c.bytes);
    int r = c.dwg ? d.OpenDWG(path.c_str(), CDB_OPEN_READ) : d.OpenDXF(path.c_str(), CDB_OPEN_READ);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(d.GetError(), c.error);
    if (c.result) {
      EXPECT_EQ(d.FileKind(), c.kind);
      EXPECT_STREQ(d.GetFileName(), path.c_str());
      // A second open is refused; the first file stays open.
      EXPECT_EQ(d.OpenDWG(path.c_str(), CDB_OPEN_READ), 0);
      EXPECT_EQ(d.GetError(), -400);
      EXPECT_NE(d.GetInputFile(), nullptr);
      EXPECT_EQ(d.CloseDWGFile(), 1);
    } else {
      EXPECT_EQ(d.GetInputFile(), nullptr);
    }
  }
  // Mode 3 creates the file: nothing to check yet.
  {
    CR12Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDWG(t.Windows("new.dwg").c_str(), CDB_OPEN_CREATE), 1);
    EXPECT_EQ(d.FileKind(), 0);
    d.CloseDWGFile();
  }
  // LoadDWG on a DXF drawing does what LoadDXF does.
  {
    CR12Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDXF(t.Windows("lowver.dxf").c_str(), CDB_OPEN_READ), 1);
    EXPECT_EQ(d.LoadDWG(), 0);
    EXPECT_EQ(d.GetError(), -419);  // it ends without EOF
    d.CloseDWGFile();
  }
  // A path longer than any fixed buffer is kept whole.
  {
    std::string longName = std::string(180, 'n') + ".dwg";
    std::string path = t.Put(longName, dwg149 + '\0');
    CR12Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDWG(path.c_str(), CDB_OPEN_READ), 1);
    EXPECT_EQ(std::string(d.GetFileName()), path);
    d.CloseDWGFile();
  }
  // Through the exported object, which now builds R12 drawings itself.
  CLibDrawing lib;
  EXPECT_EQ(lib.OpenDWGFile(t.Windows("short.dwg").c_str(), CDB_OPEN_READ, nullptr), 0);
  EXPECT_EQ(lib.GetError(), -405);
  EXPECT_EQ(lib.OpenDXFFile(t.Windows("bin.dxf").c_str(), CDB_OPEN_READ, nullptr), 1);
  EXPECT_EQ(lib.LoadDXF(), 1);
  EXPECT_STREQ(lib.GetAllVars()->acadver, "AC1009");
  lib.CloseDWGFile();
}

// DWG tables: deleted records keep their places (VPORT excepted); an empty
// VPORT table stays empty.
TEST(R12DwgTables, DeletedRecordsAndTheActiveViewport) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  NoControlFile nc;
  TempFolder t;
  std::string a = MakeDwg(t, "a.dwg", R"({"tables": {
      "LAYER": [{"name": "0", "color": 7, "ltype": 0}, {"flags": 128, "name": "GONE", "color": 1},
                {"name": "WALL", "color": -3, "ltype": 1}],
      "LTYPE": [{"name": "CONTINUOUS"}, {"name": "DASHED", "description": "__ __", "dashes": [0.5, -0.25]}],
      "VPORT": [{"name": "*ACTIVE", "height": 12.5, "center": [3, 4]}, {"flags": 128, "name": "OLD"}],
      "APPID": [{"name": "ACAD"}],
      "BLOCK": [{"name": "DOOR", "offset": 1090519056}, {"flags": 128, "name": "OLD"}]}})");
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDWG(a.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDWG(), 1);
  EXPECT_EQ(d.GetError(), 0);
  ASSERT_EQ(d.GetLayerTableCount(), 3);
  CDB_LAYER_TBL_type* gone = d.GetLayerTable(1);
  EXPECT_EQ(gone->flags & 0x80, 0x80);
  EXPECT_EQ(gone->name, nullptr);
  EXPECT_EQ(d.GetTable(KDW_R12_LAYER)->Find("GONE"), -1);
  EXPECT_EQ(d.GetTable(KDW_R12_LAYER)->Find("WALL"), 2);
  EXPECT_EQ(d.GetLayerTable(2)->color, -3);
  EXPECT_EQ(d.GetLayerTable(2)->ltype, 1);
  CDB_LTYPE_TBL_type* dashed = d.GetLtypeTable(1);
  EXPECT_STREQ(dashed->description, "__ __");
  ASSERT_EQ(dashed->dash_count, 2);
  EXPECT_EQ(dashed->dashes[1], -0.25);
  EXPECT_EQ(dashed->pattern_length, 0.75);
  EXPECT_EQ(d.GetVportTableCount(), 1);
  EXPECT_EQ(d.GetVportTable(0)->view_height, 12.5);
  EXPECT_EQ(d.GetVportTable(0)->view_center[1], 4.0);
  EXPECT_EQ(d.GetAppidTableCount(), 1);
  // BLOCK records keep their DWG bytes, the offset's top byte cleared; a
  // deleted one keeps its place.
  ASSERT_EQ(d.GetBlockTableCount(), 2);
  EXPECT_STREQ(d.GetBlockTable(0)->name, "DOOR");
  EXPECT_EQ(d.GetBlockTable(1)->flags, 128);
  auto* block = static_cast<CR12BlockRecord*>(d.GetTable(KDW_R12_BLOCK)->GetAt(0));
  EXPECT_EQ(block->DwgRecord()[35], 0x10);
  EXPECT_EQ(block->DwgRecord()[38], 0);
  CR12BlockRecord copy(*block);
  EXPECT_STREQ(copy.NameText(), "DOOR");
  EXPECT_NE(copy.NameText(), block->NameText());
  EXPECT_EQ(copy.DwgRecord()[35], 0);
  // The entities section starts behind the header block and its sentinel.
  ASSERT_EQ(d.GetEntityList()->SeekEntities(), 1);
  EXPECT_EQ(d.GetInputFile()->GetPos(), 1743);
  EXPECT_EQ(d.GetInputFile()->m_inEntities, 1);
  d.CloseDWGFile();
  EXPECT_EQ(d.GetEntityList()->SeekEntities(), 0);

  std::string b = MakeDwg(t, "b.dwg", R"({"header": [[200, "d", 7.5], [208, "d", 2.25], [224, "d", 30.0],
      [266, "d", 1.5707963267948966], [1294, "h", 3]], "tables": {}})");
  CR12Drawing e(nullptr, 0);
  ASSERT_EQ(e.OpenDWG(b.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(e.LoadDWG(), 1);
  // A file without viewport records is read without them (a save would
  // add one the drawing never had); the header keeps the view.
  EXPECT_EQ(e.GetVportTableCount(), 0);
  CDB_HEADER_type* hv = e.GetAllVars();
  EXPECT_EQ(hv->viewctr[0], 7.5);
  EXPECT_EQ(hv->viewctr[1], 2.25);
  EXPECT_EQ(hv->viewsize, 30.0);
  e.CloseDWGFile();
}

// A locator that promises more records than the file holds reads what is
// there and no further.
TEST(R12DwgTables, CountsBeyondTheFileAreNotBelieved) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  NoControlFile nc;
  TempFolder t;
  std::string a = MakeDwg(t, "a.dwg", R"({"tables": {"LAYER": [{"name": "0"}, {"name": "A"}]}})");
  // The LAYER entry of the locator (150 bytes from the end, + 28 + 10) claims 30000.
  std::string bytes = t.Get("a.dwg");
  size_t entry = bytes.size() - 150 + 38;
  bytes[entry + 4] = char(0x30);
  bytes[entry + 5] = char(0x75);
  t.Put("a.dwg", bytes);
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDWG(a.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDWG(), 1);
  EXPECT_LT(d.GetLayerTableCount(), 30000);
  EXPECT_GE(d.GetLayerTableCount(), 2);
  EXPECT_STREQ(d.GetLayerTable(1)->name, "A");
  d.CloseDWGFile();
}

// The DWG header block decoded: handle seed, line type by layer and block,
// tree depth, code pages, the split menu.
TEST(R12DwgHeader, BlockFieldsDecode) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  NoControlFile nc;
  TempFolder t;
  struct Case {
    const char* header;
    const char* var;
    const char* text;
    short value;
  } cases[] = {
      {R"([[1262, "raw", "0000000000001a2b"]])", "handseed", "1A2B", 0},
      {R"([[1262, "raw", "123456789abcdef0"], [1270, "h", 9]])", "handseed", "123456789ABCDEF0", 0},
      {R"([[1262, "raw", "0000000000000000"]])", "handseed", "0", 0},
      {R"([[1270, "h", 9]])", "surfu", nullptr, 9},
      {R"([[797, "h", 32767]])", "celtype", nullptr, -1},
      {R"([[797, "h", 32766]])", "celtype", nullptr, -2},
      {R"([[797, "h", 5]])", "celtype", nullptr, 5},
      {R"([[344, "h", 0]])", "treedepth", nullptr, 3020},
      {R"([[344, "h", 100]])", "treedepth", nullptr, 100},
      {R"([[499, "b", -1]])", "dimtol", nullptr, -1},
      // The numbers as AutoCAD gives them: 17 and 18 are two code pages.
      {R"([[1017, "h", 21]])", "dwgcodepage", "dos869", 0},
      {R"([[1017, "h", 22]])", "dwgcodepage", "dos932", 0},
      {R"([[1017, "h", 23]])", "dwgcodepage", "mac-roman", 0},
      {R"([[1017, "h", 17]])", "dwgcodepage", "dos861", 0},
      {R"([[1017, "h", 18]])", "dwgcodepage", "dos863", 0},
      {R"([[1017, "h", 30]])", "dwgcodepage", "ANSI_1252", 0},
      {R"([[1017, "h", 38]])", "dwgcodepage", "ANSI_932", 0},
      {R"([[1017, "h", 45]])", "dwgcodepage", "undefined", 0},
      {R"([[1017, "h", 99]])", "dwgcodepage", "undefined", 0},
      {R"([[1017, "h", -3]])", "dwgcodepage", "undefined", 0},
      {R"([[404, "raw", "414243444546474849505152535455"], [508, "raw", "5657585960"]])", "menu",
       "ABCDEFGHIPQRSTUVWXY`", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    std::string name = "h" + std::to_string(n++) + ".dwg";
    std::string path = MakeDwg(t, name, std::string(R"({"header": )") + c.header + "}");
    CR12Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDWG(path.c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDWG(), 1);
    CDB_VAR_VALUE_type v;
    short kind = d.GetVariableValue(const_cast<char*>(c.var), &v);
    if (c.text) {
      EXPECT_EQ(kind, CDB_VAR_TEXT);
      EXPECT_STREQ(v.text, c.text);
    } else {
      EXPECT_EQ(kind, CDB_VAR_SHORT);
      EXPECT_EQ(v.shortval, c.value);
    }
    d.CloseDWGFile();
  }
}

// The DXF HEADER section: names resolved once the tables are read, values
// of unknown variables passed over, a section ended by the file's end.
TEST(R12DxfHeader, NamesResolveAndUnknownsPassOver) {
  NoControlFile nc;
  TempFolder t;
  std::string tables =
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n1\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n"
      "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
  std::string path = t.Put(
      "h.dxf", Dxf("  9\n$CLAYER\n  8\n0\n  9\n$CELTYPE\n  6\nByLayer\n  9\n$DIMSTYLE\n  2\n*UNNAMED\n"
                   "  9\n$NOSUCHVAR\n 70\n     5\n  9\n$LTSCALE\n 40\n2.5\n  9\n$MENU\n  1\nABCDEFGHIJKLMNOPQRST\n"
                   "  9\n$TEXTSTYLE\n  7\nNONE\n  9\n$acadver\n  1\nAC1009\n  0\nENDSEC\n") +
                   tables);
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(path.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1);
  CDB_HEADER_type* h = d.GetAllVars();
  EXPECT_EQ(h->clayer, 0);
  EXPECT_EQ(h->celtype, -1);
  EXPECT_EQ(h->dimstyle, -1);
  EXPECT_EQ(h->textstyle, -1);
  EXPECT_EQ(h->ucsname, -1);
  EXPECT_EQ(h->ltscale, 2.5);
  EXPECT_STREQ(h->menu, "ABCDEFGHIJKLMNO");
  EXPECT_STREQ(h->dwgcodepage, "");
  EXPECT_EQ(h->treedepth, 3020);
  EXPECT_STREQ(h->acadver, "AC1009");
  d.CloseDWGFile();

  // Cut off inside the HEADER section: decoded all the same, then the scan
  // for the next section ends at the end of the file with -419.
  std::string cut = t.Put("cut.dxf", Dxf("  9\n$LTSCALE\n 40\n3.0\n"));
  CR12Drawing e(nullptr, 0);
  ASSERT_EQ(e.OpenDXF(cut.c_str(), CDB_OPEN_READ), 1);
  EXPECT_EQ(e.LoadDXF(), 0);
  EXPECT_EQ(e.GetError(), -419);
  EXPECT_EQ(e.GetAllVars()->ltscale, 3.0);
  e.CloseDWGFile();
}

// Lookup by name and new handles.
TEST(R12Header, LookupAndNextHandle) {
  CR12Header h(nullptr);
  CDB_HEADER_type* r = h.GetRecord();
  r->insbase[0] = 1;
  r->insbase[2] = 3;
  std::strcpy(r->menu, "acad");
  r->dimasz = 0.18;
  CDB_VAR_VALUE_type v;
  EXPECT_EQ(h.LookupVariable("insbase", &v), 6);
  EXPECT_EQ(v.point3d[0], 1.0);
  EXPECT_EQ(v.point3d[2], 3.0);
  EXPECT_EQ(h.LookupVariable("MENU", &v), 7);
  EXPECT_STREQ(v.text, "acad");
  EXPECT_EQ(h.LookupVariable("dimasz", &v), 4);
  EXPECT_EQ(v.realval, 0.18);
  EXPECT_EQ(h.LookupVariable("$INSBASE", &v), 0);
  struct {
    const char* seed;
    const char* next;
  } seeds[] = {{"1A2B", "1a2c"}, {"FF", "100"}, {"0", "1"}, {"FFFFFFFF", "100000000"}};
  for (auto& s : seeds) {
    std::strcpy(r->handseed, s.seed);
    EXPECT_STREQ(h.NextHandle(), s.next);
  }
  // Counting on from the seed it left, and from one set in between.
  std::strcpy(r->handseed, "ff");
  EXPECT_STREQ(h.NextHandle(), "100");
  EXPECT_STREQ(h.NextHandle(), "101");
  std::strcpy(r->handseed, "1000");
  EXPECT_STREQ(h.NextHandle(), "1001");
  std::strcpy(r->handseed, "101");
  EXPECT_STREQ(h.NextHandle(), "102");
  // A long run from the seed it leaves: every carry and every new digit.
  std::strcpy(r->handseed, "f9a");
  for (unsigned long long want = 0xf9b; want <= 0x1100a; ++want) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", want);
    ASSERT_STREQ(h.NextHandle(), text);
  }
  // Names in any case, and the joined name older files carry; a name of
  // no code page leaves the number as it was.
  const struct {
    const char* name;
    int result;
    int16_t number;
  } pages[] = {{"dos932", 1, 22},    {"DOS932", 1, 22},    {"ANSI_932", 1, 38},
               {"ansi_1252", 1, 30}, {"mac-roman", 1, 23}, {"dos861dos863", 1, 17},
               {"dos863", 1, 18},    {"EBCDIC", 0, 5},     {"", 0, 5}};
  for (const auto& p : pages) {
    int16_t number = 5;
    char name[40];
    std::strcpy(name, p.name);
    EXPECT_EQ(CR12Header::ConvertCodePage(&number, name, 0), p.result) << p.name;
    EXPECT_EQ(number, p.number) << p.name;
  }
  // What a DXF file says for each: a name other programs decode the bytes
  // by (the Windows name of the same code page where there is one).
  const struct {
    const char* name;
    const char* dxf;
  } dxf[] = {{"dos932", "ANSI_932"},
             {"ANSI_932", "ANSI_932"},
             {"iso8859-1", "ANSI_1252"},
             {"ascii", "ANSI_1252"},
             {"ansi_1250", "ANSI_1250"},
             {"dos850", "dos850"},
             {"mac-roman", "mac-roman"},
             {"gb2312", "ANSI_936"},
             {"undefined", "undefined"},
             {"EBCDIC", "EBCDIC"},
             {"", ""}};
  for (const auto& d : dxf) EXPECT_STREQ(CR12Header::DxfCodePage(d.name), d.dxf) << d.name;
}

// DXF table records: points whose later coordinates come by position, the
// twelve dash slots, two records of one name, an unknown record type.
TEST(R12DxfTables, RecordGroups) {
  NoControlFile nc;
  TempFolder t;
  std::string dashes;
  for (int i = 1; i <= 14; ++i) dashes += " 49\n" + std::to_string(i) + ".0\n";
  std::string body =
      "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n"
      "  0\nTABLE\n  2\nVPORT\n 70\n1\n  0\nVPORT\n  2\n*ACTIVE\n 70\n0\n 12\n5.0\n 99\n7.0\n 40\n9.0\n  0\nENDTAB\n"
      "  0\nTABLE\n  2\nLAYER\n 70\n2\n  0\nLAYER\n  2\nA\n 62\n1\n  6\nLATE\n  0\nLAYER\n  2\nA\n 62\n2\n"
      "  0\nENDTAB\n"
      "  0\nTABLE\n  2\nLTYPE\n 70\n1\n  0\nLTYPE\n  2\nLATE\n 70\n0\n  3\nmany\n 72\n65\n 73\n14\n 40\n105.0\n" +
      dashes +
      "  0\nENDTAB\n"
      "  0\nTABLE\n  2\nSTYLE\n 70\n1\n  0\nSTYLE\n  2\nS\n 70\n0\n 40\n0.0\n 41\n1.0\n 50\n45\n 71\n0\n 42\n0.2\n"
      "  3\nromans\n  4\nbig\n  0\nENDTAB\n"
      "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
  std::string path = t.Put("t.dxf", Dxf(body));
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(path.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1);
  ASSERT_EQ(d.GetVportTableCount(), 1);
  EXPECT_EQ(d.GetVportTable(0)->view_center[0], 5.0);
  EXPECT_EQ(d.GetVportTable(0)->view_center[1], 7.0);
  EXPECT_EQ(d.GetVportTable(0)->view_height, 9.0);
  ASSERT_EQ(d.GetLayerTableCount(), 2);
  EXPECT_EQ(d.GetTable(KDW_R12_LAYER)->Find("A"), 0);
  // Its line type came later in the file and is found once the tables are read.
  EXPECT_EQ(d.GetLayerTable(0)->ltype, 0);
  EXPECT_EQ(d.GetLayerTable(1)->ltype, 0);
  CDB_LTYPE_TBL_type* lt = d.GetLtypeTable(0);
  ASSERT_EQ(lt->dash_count, 14);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lt->dashes[i], i + 1.0);
  EXPECT_EQ(lt->dashes[12], 0.0);
  CDB_STYLE_TBL_type* st = d.GetStyleTable(0);
  EXPECT_NEAR(st->oblique, 45.0, 1e-12);
  EXPECT_STREQ(st->font_file, "romans");
  EXPECT_STREQ(st->bigfont_file, "big");
  d.CloseDWGFile();

  std::string bad = t.Put("bad.dxf", Dxf("  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n1\n"
                                         "  0\nLAYER\n  2\nA\n  0\nCIRCLE\n  0\nENDTAB\n  0\nENDSEC\n  0\nEOF\n"));
  CR12Drawing e(nullptr, 0);
  ASSERT_EQ(e.OpenDXF(bad.c_str(), CDB_OPEN_READ), 1);
  EXPECT_EQ(e.LoadDXF(), 0);
  EXPECT_EQ(e.GetError(), -408);
  EXPECT_EQ(e.GetLayerTableCount(), 1);
  e.CloseDWGFile();
}

// The name index answers as the linear search does through any run of
// adds, replacements, deletions and removals.
TEST(R12Table, NameIndexNeverStale) {
  CR12Drawing d(nullptr, 0);
  CR12Table table(&d, KDW_R12_LAYER);
  const char* names[] = {"0", "A", "B", "WALL", "wall", "*X"};
  std::mt19937 rng(7);
  auto make = [&](const char* name, bool deleted) {
    CR12TableRecord* r = KDW_NewR12Record(&d, KDW_R12_LAYER);
    CDB_LAYER_TBL_type in{};
    in.name = const_cast<char*>(name);
    in.flags = deleted ? 0x80 : 0;
    r->CopyIn(&in);
    return r;
  };
  for (int step = 0; step < 2000; ++step) {
    const char* name = names[rng() % 6];
    int16_t at = table.Count() ? int16_t(rng() % table.Count()) : 0;
    switch (rng() % 5) {
      case 0:
      case 1: table.Add(make(name, false)); break;
      case 2:
        if (table.Count()) table.ReplaceAt(at, make(name, false));
        break;
      case 3:
        // Deleting keeps the record in its place with bit 7 set.
        if (table.Count()) table.ReplaceAt(at, make(name, true));
        break;
      case 4:
        if (table.Count() && rng() % 4 == 0) {
          CR12TableRecord* r = table.GetAt(at);
          table.RemoveAt(at);
          delete r;
        }
        break;
    }
    for (const char* n : names) ASSERT_EQ(table.Find(n), table.FindByScan(n)) << "step " << step << " " << n;
  }
  CR12TableRecord* probe = make("A", false);
  EXPECT_EQ(table.HasName(probe), table.FindByScan("A") >= 0 ? 1 : 0);
  delete probe;
}

// Entities name a drawing's layers in turns, and some names share the
// remembered answers' hash ("L1" and "L19" of forty layers "L0".."L39"
// do): every name is still answered, in any order and after the records
// change under the remembered answers.
TEST(R12Table, LayersNamedInTurnsAllFound) {
  CR12Drawing d(nullptr, 0);
  CR12Table table(&d, KDW_R12_LAYER);
  auto make = [&](const std::string& name) {
    CR12TableRecord* r = KDW_NewR12Record(&d, KDW_R12_LAYER);
    CDB_LAYER_TBL_type in{};
    in.name = const_cast<char*>(name.c_str());
    r->CopyIn(&in);
    return r;
  };
  std::vector<std::string> names{"0"};
  for (int i = 0; i < 40; ++i) names.push_back("L" + std::to_string(i));
  for (const std::string& n : names) table.Add(make(n));
  const auto check = [&](const char* when) {
    std::mt19937 rng(11);
    for (int i = 0; i < 400; ++i) {
      // Pairs in turns, runs of one name, and names at random.
      const std::string& n = i % 4 == 0 ? names[2 + (i / 4) % 2 * 18] : names[rng() % names.size()];
      ASSERT_EQ(table.Find(n.c_str()), table.FindByScan(n.c_str())) << when << " " << n;
      ASSERT_EQ(table.Find(n.c_str()), table.FindByScan(n.c_str())) << when << " " << n << " again";
    }
    EXPECT_EQ(table.Find("L40"), -1) << when;
  };
  check("read");
  // The remembered record replaced by one of another name, then by its own.
  table.ReplaceAt(2, make("L40"));
  EXPECT_EQ(table.Find("L1"), -1);
  EXPECT_EQ(table.Find("L40"), 2);
  table.ReplaceAt(2, make("L1"));
  check("replaced");
  // Every record behind a removed one moves up.
  CR12TableRecord* gone = table.GetAt(1);
  table.RemoveAt(1);
  delete gone;
  names.erase(names.begin() + 1);
  EXPECT_EQ(table.Find("L0"), -1);
  check("one removed");
}

// A name read in its group's buffer, found by one word when it is short,
// answers as the scan does: names of every length about the word's (the
// empty one, 7, 8 and 9 bytes), names one byte apart or one a prefix of
// another, Shift-JIS bytes, junk after the name's zero, and the memo
// filled by either look-up in turns while the records change.
TEST(R12Table, NameInItsBufferFoundAsTheScanFinds) {
  CR12Drawing d(nullptr, 0);
  CR12Table table(&d, KDW_R12_LAYER);
  const std::vector<std::string> names{"",          "0",         "A",        "AB",
                                       "ABCDEFG",   "ABCDEFH",   "ABCDEFGH", "ABCDEFGI",
                                       "ABCDEFGHI", "ABCDEFGHJ", "\x95\xc7", "\x95\xc7\x82\xa0"};
  auto make = [&](const std::string& name, bool deleted) {
    CR12TableRecord* r = KDW_NewR12Record(&d, KDW_R12_LAYER);
    CDB_LAYER_TBL_type in{};
    in.name = const_cast<char*>(name.c_str());
    in.flags = deleted ? 0x80 : 0;
    r->CopyIn(&in);
    return r;
  };
  std::mt19937 rng(5);
  char buffer[kDxfValueSize];
  for (int step = 0; step < 1500; ++step) {
    const std::string& name = names[rng() % names.size()];
    const int16_t at = table.Count() ? int16_t(rng() % table.Count()) : 0;
    switch (rng() % 4) {
      case 0: table.Add(make(name, false)); break;
      case 1:
        if (table.Count()) table.ReplaceAt(at, make(name, rng() % 3 == 0));
        break;
      case 2:
        if (table.Count() && rng() % 3 == 0) {
          CR12TableRecord* r = table.GetAt(at);
          table.RemoveAt(at);
          delete r;
        }
        break;
      default: break;
    }
    for (const std::string& n : names) {
      std::memset(buffer, 'J' + step % 7, sizeof buffer);
      std::memcpy(buffer, n.c_str(), n.size() + 1);
      const int16_t scan = table.FindByScan(n.c_str());
      if (rng() % 2) {
        ASSERT_EQ(table.Find(n.c_str()), scan) << "step " << step << " " << n;
      }
      ASSERT_EQ(table.FindInRoom(buffer), scan) << "step " << step << " " << n;
      ASSERT_EQ(table.FindInRoom(buffer), scan) << "step " << step << " " << n << " again";
      // Its bytes as a read buffer's line holds them, its LF and the next
      // line behind.
      char line[kDxfValueSize];
      std::memset(line, 'K' + step % 5, sizeof line);
      std::memcpy(line, n.c_str(), n.size());
      line[n.size()] = '\n';
      ASSERT_EQ(table.FindInRoom(buffer, line, int32_t(n.size())), scan)
          << "step " << step << " " << n << " in its line";
      ASSERT_EQ(table.Find(n.c_str()), scan) << "step " << step << " " << n << " after";
    }
  }
}

}  // namespace

namespace {

// Records copied in keep their own cut copies; copied out, fresh copies the
// caller owns. A table viewport takes no entity status or id.
TEST(R12Table, CopyInAndOut) {
  CR12Drawing d(nullptr, 0);
  std::string longName(40, 'L');
  double dashes[2] = {0.5, -0.25};
  CDB_LTYPE_TBL_type in{};
  in.name = &longName[0];
  in.description = const_cast<char*>("dash");
  in.dash_count = 2;
  in.dashes = dashes;
  std::unique_ptr<CR12TableRecord> r(KDW_NewR12Record(&d, KDW_R12_LTYPE));
  r->CopyIn(&in);
  auto* kept = static_cast<CDB_LTYPE_TBL_type*>(r->Data());
  EXPECT_EQ(std::string(kept->name), std::string(31, 'L'));
  EXPECT_NE(kept->dashes, dashes);
  CDB_LTYPE_TBL_type out;
  r->CopyOut(&out);
  EXPECT_NE(out.name, kept->name);
  EXPECT_STREQ(out.description, "dash");
  EXPECT_EQ(out.dashes[1], -0.25);
  delete[] out.name;
  delete[] out.description;
  delete[] out.dashes;

  CDB_VPORT_TBL_type v{};
  v.name = const_cast<char*>("*ACTIVE");
  v.status = 3;
  v.id = 4;
  v.view_height = 2.0;
  std::unique_ptr<CR12TableRecord> vp(KDW_NewR12Record(&d, KDW_R12_VPORT));
  vp->CopyIn(&v);
  auto* kv = static_cast<CDB_VPORT_TBL_type*>(vp->Data());
  EXPECT_EQ(kv->status, 0);
  EXPECT_EQ(kv->id, 0);
  EXPECT_EQ(kv->view_height, 2.0);

  // The table's cursor walk and names by index.
  CR12Table table(&d, KDW_R12_APPID);
  for (const char* n : {"ACAD", "TEKUMA"}) {
    CDB_APPID_TBL_type a{};
    a.name = const_cast<char*>(n);
    CR12TableRecord* rec = KDW_NewR12Record(&d, KDW_R12_APPID);
    rec->CopyIn(&a);
    table.Add(rec);
  }
  char name[32];
  EXPECT_EQ(table.GetNameAt(1, name), 1);
  EXPECT_STREQ(name, "TEKUMA");
  EXPECT_EQ(table.GetNameAt(2, name), 0);
  EXPECT_NE(table.First(), nullptr);
  EXPECT_EQ(table.Next(), table.GetAt(1));
  EXPECT_EQ(table.Next(), nullptr);
}

}  // namespace
