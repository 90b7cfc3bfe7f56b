// Making, editing and saving R12 drawings through the C interface: a new
// drawing from a template, tables, blocks and entity runs added, the whole
// DWG written beside its target and read back by the library's reader.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r12/tests/r12fixture.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"

namespace {

using r12test::TempFolder;

int32_t Le32(const std::string& b, size_t at) {
  return int32_t(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
                 uint32_t(uint8_t(b[at + 3])) << 24);
}
int Le16(const std::string& b, size_t at) { return int(uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8)); }

void FreeBlock(CDB_STARTBLOCK_ENTITY_type& b) {
  delete[] b.name;
  delete[] b.name2;
  delete[] b.xref_path;
  b.name = b.name2 = b.xref_path = nullptr;
}

// The library's own DWG, made from an ezdxf drawing: the template of the
// tests. Empty when ezdxf cannot run here.
std::string MakeTemplate(const TempFolder& t) {
  if (!r12test::HavePython()) return "";
  int rc = -1;
  std::string out = r12test::RunScript("exchange/r12/tests/make_dxf.py", t.Linux("tpl.dxf") + " ascii", &rc);
  if (rc != 0) return "";
  short h = CDBStartFileReading(t.Windows("tpl.dxf").c_str(), nullptr);
  EXPECT_GE(h, 0);
  if (h < 0) return "";
  EXPECT_EQ(CDBSaveAsDWG(h, t.Windows("tpl.dwg").c_str()), 0);
  CDBEndOperation(h);
  return t.Windows("tpl.dwg");
}

CDB_ENTITY Entity(short h, short type) {
  CDB_ENTITY e;
  EXPECT_EQ(CDBEntityDefault(h, &e, type), 0);
  return e;
}

// Adds through the C interface; the handle text that the drawing gives the
// caller's record is the caller's to free.
int32_t Add(short h, short block, CDB_ENTITY& e) {
  e.common.handle = nullptr;
  const int32_t r = CDBEntityAdd(h, block, &e);
  delete[] e.common.handle;
  e.common.handle = nullptr;
  return r;
}
short AddBlock(short h, CDB_STARTBLOCK_ENTITY_type& b) {
  b.handle = nullptr;
  const short r = CDBBlockAdd(h, &b);
  delete[] b.handle;
  b.handle = nullptr;
  return r;
}

// The types of the entities of a block (-1: the entities section) as read.
std::vector<int> Types(short h, short block) {
  std::vector<int> types;
  for (int32_t id = CDBFirstEntity(h, block); id >= 0; id = CDBNextEntity(h)) {
    CDB_ENTITY e;
    if (CDBGetCurrentEntity(h, &e) < 0) break;
    types.push_back(e.common.type);
    KDW_FreeEntityCopy(&e);
  }
  return types;
}

// What a reader gives back of what was written: the ENDBLK that closes the
// entities section on reading stands last, the one the writer was given
// writes nothing.
std::vector<int> ReadBack(const std::vector<int>& written) {
  std::vector<int> want;
  for (int type : written)
    if (type != CDB_ENDBLK) want.push_back(type);
  want.push_back(CDB_ENDBLK);
  return want;
}

// What every new drawing of these tests gets: a code page, a layer, a block
// of two LINEs, an INSERT run with an ATTRIB and a POLYLINE run of two
// VERTEX entities behind the entities section's ENDBLK, and a LINE; the
// refusals on the way.
void Fill(short h, int entitiesBefore, short* blockOut, int32_t* brickOut) {
  CDB_VAR_VALUE_type v{};
  std::strcpy(v.text, "mac-roman");
  EXPECT_EQ(CDBSetVariableValue(h, const_cast<char*>("DWGCODEPAGE"), &v), 0);
  EXPECT_EQ(CDBSetVariableValue(h, const_cast<char*>("NOSUCHVAR"), &v), KDW_FAIL);
  EXPECT_EQ(CDBGetReadErrorNumber(h), -410);

  CDB_LAYER_TBL_type layer;
  CDBLayerTableDefault(&layer);
  char name[] = "brick";
  layer.name = name;
  layer.color = 4;
  const int32_t brick = *brickOut = CDBLayerTableAdd(h, &layer);
  EXPECT_GE(brick, 0);
  EXPECT_STREQ(name, "BRICK");  // the caller's text upper-cased
  char again[] = "Brick";
  layer.name = again;
  EXPECT_EQ(CDBLayerTableAdd(h, &layer), -5);

  CDB_STARTBLOCK_ENTITY_type block;
  EXPECT_EQ(CDBBlockDefault(h, &block), 0);
  char blockName[] = "door2";
  block.name = blockName;
  const short b = *blockOut = AddBlock(h, block);
  EXPECT_GE(b, 0);
  EXPECT_EQ(AddBlock(h, block), -5);
  char anon[] = "*U";
  block.name = anon;
  EXPECT_EQ(AddBlock(h, block), -5);

  CDB_ENTITY e = Entity(h, CDB_LINE);
  e.line.end[0] = 2;
  e.common.layer = short(brick);
  EXPECT_EQ(Add(h, b, e), 0);
  e.line.end[1] = 3;
  EXPECT_EQ(Add(h, b, e), 1);  // between the first LINE and the ENDBLK

  // The entities section: an INSERT run and a POLYLINE run behind the ENDBLK
  // that loading appended.
  e = Entity(h, CDB_INSERT);
  e.insert.block = b;
  e.insert.attribs_follow = 1;
  EXPECT_EQ(Add(h, -1, e), entitiesBefore);
  char tag[] = "NO", value[] = "12";
  e = Entity(h, CDB_ATTRIB);
  e.attrib.tag = tag;
  e.attrib.value = value;
  e.attrib.height = 1;
  EXPECT_GE(Add(h, -1, e), 0);
  e = Entity(h, CDB_SEQEND);
  EXPECT_GE(Add(h, -1, e), 0);
  e = Entity(h, CDB_POLYLINE);
  e.polyline.vertices_follow = 1;
  EXPECT_GE(Add(h, -1, e), 0);
  for (int i = 0; i < 2; ++i) {
    e = Entity(h, CDB_VERTEX);
    e.vertex.point[0] = i;
    EXPECT_GE(Add(h, -1, e), 0);
  }
  e = Entity(h, CDB_SEQEND);
  EXPECT_GE(Add(h, -1, e), 0);
  e = Entity(h, CDB_LINE);
  EXPECT_GE(Add(h, -1, e), 0);
  e = Entity(h, CDB_ATTRIB);
  EXPECT_EQ(Add(h, -1, e), KDW_FAIL);  // an ATTRIB with no INSERT open
  EXPECT_EQ(CDBGetReadErrorNumber(h), -425);
}

class R12Save : public ::testing::Test {
 protected:
  void SetUp() override {
    tpl = MakeTemplate(t);
    if (tpl.empty()) GTEST_SKIP() << "no python3 with ezdxf for the template";
  }
  r12test::NoControlFile nc;
  TempFolder t;
  std::string tpl;
};

TEST_F(R12Save, NewDrawingFilledAndSavedReadsBack) {
  const std::string out = t.Windows("out.DWG");
  short h = CDBNew(tpl.c_str(), out.c_str());
  ASSERT_GE(h, 0);
  const int entitiesBefore = int(Types(h, -1).size());

  short b = -1;
  int32_t brick = -1;
  Fill(h, entitiesBefore, &b, &brick);
  ASSERT_GE(b, 0);
  ASSERT_GE(brick, 0);
  const std::vector<int> expected = Types(h, -1);
  ASSERT_EQ(CDBSave(h), 0);
  CDBEndOperation(h);

  const std::string bytes = t.Get("out.DWG");
  ASSERT_GT(bytes.size(), 1743u + 154u);
  EXPECT_EQ(bytes.substr(0, 6), "AC1009");
  EXPECT_EQ(Le32(bytes, 20), 1743);  // entities start right after the sentinel
  const size_t trailer = bytes.size() - 154;
  EXPECT_EQ(Le16(bytes, trailer), 16);
  EXPECT_EQ(Le16(bytes, trailer + 2), 138);
  EXPECT_EQ(Le32(bytes, trailer + 4), 1743);
  if (r12test::HavePython()) {
    int rc = -1;
    std::string report = r12test::RunScript("exchange/r12/tests/check_dwg.py", t.Linux("out.DWG"), &rc);
    EXPECT_EQ(rc, 0) << report;
  }

  h = CDBStartFileReading(out.c_str(), nullptr);
  ASSERT_GE(h, 0);
  // The reader appends its own ENDBLK; what the writer was given comes back
  // in order, the section's ENDBLK writing nothing.
  EXPECT_EQ(Types(h, -1), ReadBack(expected));
  CDB_VAR_VALUE_type cp{};
  CDBGetVariableValue(h, const_cast<char*>("DWGCODEPAGE"), &cp);
  EXPECT_STREQ(cp.text, "mac-roman");
  EXPECT_GE(CDBLayerTableFind(h, "BRICK"), 0);
  EXPECT_EQ(Types(h, b), (std::vector<int>{CDB_LINE, CDB_LINE, CDB_ENDBLK}));
  CDB_ENTITY back0;
  ASSERT_GE(CDBGetEntity(h, CDBPackEntityId(b, 1), &back0), 0);
  EXPECT_EQ(back0.line.end[1], 3);
  EXPECT_EQ(back0.common.layer, brick);
  KDW_FreeEntityCopy(&back0);
  CDBEndOperation(h);
}

TEST_F(R12Save, NewDxfDrawingsOpenInEzdxfAndReadBack) {
  for (int binary : {0, 1}) {
    SCOPED_TRACE(binary);
    // No extension: text DXF.
    short h = CDBNew(t.Windows("tpl.dxf").c_str(), t.Windows("first").c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(t.Get("first").find("SECTION"), 5u);
    const int before = int(Types(h, -1).size());
    short b = -1;
    int32_t brick = -1;
    Fill(h, before, &b, &brick);
    ASSERT_GE(b, 0);
    const std::vector<int> written = Types(h, -1);
    const std::string name = binary ? "outb.dxf" : "out.dxf";
    ASSERT_EQ(CDBSaveAsDXF(h, t.Windows(name).c_str(), binary), 0);
    // Saved once under the name, the drawing saves there again in its form.
    ASSERT_EQ(CDBSave(h), 0);
    CDBEndOperation(h);

    const std::string bytes = t.Get(name);
    if (binary) {
      EXPECT_EQ(bytes.substr(0, 22), std::string(KDW_BinaryDxfSentinel, 22));
      EXPECT_EQ(bytes[22], '\0');  // code 0 in one byte
      EXPECT_EQ(bytes.substr(bytes.size() - 13), std::string("\0ENDSEC\0\0EOF\0", 13));
    } else {
      const size_t end = bytes.rfind("ENDSEC");
      ASSERT_NE(end, std::string::npos);
      EXPECT_EQ(bytes.substr(bytes.size() - 5), "EOF\r\n");
      EXPECT_EQ(bytes.find("EOF", end), bytes.size() - 5);
    }
    // The entities section's ENDBLK writes nothing: the only ENDBLK groups
    // are the blocks'.
    int rc = -1;
    const std::string seen = r12test::RunScript("exchange/r12/tests/check_dxf.py", t.Linux(name) + " entities", &rc);
    EXPECT_EQ(rc, 0) << seen;
    EXPECT_EQ(seen.find(binary ? "AUDIT 0\nB " : "AUDIT 0\nRECOVER 0\nB "), 0u) << seen;
    EXPECT_NE(seen.find("B DOOR2 2\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("E INSERT 0\nA NO 12\nE POLYLINE 0\nV 0 0 0\nV 1 0 0\nE LINE 0\n"), std::string::npos)
        << seen;
    int topLevel = 0, listed = 0;
    for (int type : written)
      topLevel += type != CDB_ATTRIB && type != CDB_VERTEX && type != CDB_SEQEND && type != CDB_ENDBLK;
    for (size_t at = seen.find("\nE "); at != std::string::npos; at = seen.find("\nE ", at + 1)) ++listed;
    EXPECT_EQ(listed, topLevel) << seen;

    h = CDBStartFileReading(t.Windows(name).c_str(), nullptr);
    ASSERT_GE(h, 0);
    EXPECT_EQ(Types(h, -1), ReadBack(written));
    EXPECT_EQ(Types(h, b), (std::vector<int>{CDB_LINE, CDB_LINE, CDB_ENDBLK}));
    CDB_VAR_VALUE_type cp{};
    CDBGetVariableValue(h, const_cast<char*>("DWGCODEPAGE"), &cp);
    EXPECT_STREQ(cp.text, "mac-roman");
    EXPECT_GE(CDBLayerTableFind(h, "BRICK"), 0);
    CDBEndOperation(h);
  }
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char two[3];
  for (unsigned char c : bytes) std::snprintf(two, sizeof two, "%02x", c), out += two;
  return out;
}
std::string Latin1ToUtf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A drawing of a code page by its DWG number (22 is Japanese to AutoCAD),
// given a layer and texts in that code page's bytes and saved as DXF, reads
// in ezdxf with the same characters: the header names the code page by a
// name that decodes its bytes.
TEST(R12SaveCodePage, DxfTextsReadInEzdxfAsTheDrawingHoldsThem) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  r12test::NoControlFile nc;
  TempFolder t;
  const struct {
    int number;
    const char* page;  // as the library names it
    const char* dxf;   // as the file names it
    std::string layer, text1, text2, layerUtf8, text1Utf8, text2Utf8;
  } cases[] = {
      {22, "dos932", "ANSI_932", "壁", "日本語の文字", "ｶﾀｶﾅ ﾃｷｽﾄ", enc::Cp932ToUtf8("壁"),
       enc::Cp932ToUtf8("日本語の文字"), enc::Cp932ToUtf8("ｶﾀｶﾅ ﾃｷｽﾄ")},
      {38, "ANSI_932", "ANSI_932", "設備", "配管・ダクト", "１２３", enc::Cp932ToUtf8("設備"),
       enc::Cp932ToUtf8("配管・ダクト"), enc::Cp932ToUtf8("１２３")},
      {30, "ANSI_1252", "ANSI_1252", "CAF\xC9", "Caf\xE9 cr\xE8me", "\xC0 la fa\xE7on", Latin1ToUtf8("CAF\xC9"),
       Latin1ToUtf8("Caf\xE9 cr\xE8me"), Latin1ToUtf8("\xC0 la fa\xE7on")},
      {2, "iso8859-1", "ANSI_1252", "STRA\xDF" "E", "Gr\xF6\xDF" "e", "\xFC" "ber", Latin1ToUtf8("STRA\xDF" "E"),
       Latin1ToUtf8("Gr\xF6\xDF" "e"), Latin1ToUtf8("\xFC" "ber")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string n = std::to_string(c.number);
    const std::string dwg = r12test::MakeDwg(
        t, "cp" + n + ".dwg",
        R"({"header": [[1017, "h", )" + n + R"(]], "tables": {"LAYER": [{"name": "0"}], "LTYPE": [{"name": "CONTINUOUS"}],
            "STYLE": [{"name": "STANDARD", "font": "txt"}]}})");
    const std::string out = "cp" + n + ".dxf";
    short h = CDBNew(dwg.c_str(), t.Windows(out).c_str());
    ASSERT_GE(h, 0);
    CDB_VAR_VALUE_type cp{};
    CDBGetVariableValue(h, const_cast<char*>("DWGCODEPAGE"), &cp);
    EXPECT_STREQ(cp.text, c.page);
    CDB_LAYER_TBL_type layer;
    CDBLayerTableDefault(&layer);
    std::string name = c.layer;
    layer.name = &name[0];
    const int32_t index = CDBLayerTableAdd(h, &layer);
    ASSERT_GE(index, 0);
    std::string values[2] = {c.text1, c.text2};
    for (std::string& v : values) {
      CDB_ENTITY e = Entity(h, CDB_TEXT);
      e.common.layer = short(index);
      e.text.value = &v[0];
      e.text.height = 2.5;
      ASSERT_GE(Add(h, -1, e), 0);
    }
    ASSERT_EQ(CDBSaveAsDXF(h, t.Windows(out).c_str(), 0), 0);
    CDBEndOperation(h);

    int rc = -1;
    const std::string seen = r12test::RunScript("exchange/r12/tests/check_dxf.py", t.Linux(out) + " texts", &rc);
    ASSERT_EQ(rc, 0) << seen;
    EXPECT_EQ(seen.find(std::string("CODEPAGE ") + c.dxf + "\nAUDIT 0\n"), 0u) << seen;
    EXPECT_NE(seen.find("\nL " + Hex(c.layerUtf8) + "\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\nT " + Hex(c.text1Utf8) + "\nT " + Hex(c.text2Utf8) + "\n"), std::string::npos) << seen;
  }
}

// The groups of the ENTITIES section of a text DXF file, one entity each.
std::vector<std::vector<std::pair<int, std::string>>> EntityGroups(const std::string& text) {
  std::vector<std::pair<int, std::string>> all;
  std::istringstream in(text);
  for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    all.emplace_back(std::stoi(code), value);
  }
  std::vector<std::vector<std::pair<int, std::string>>> out;
  bool inside = false;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].first == 2 && all[i].second == "ENTITIES" && i > 0 && all[i - 1].second == "SECTION") inside = true;
    else if (inside && all[i].first == 0 && all[i].second == "ENDSEC") break;
    else if (inside && all[i].first == 0) out.emplace_back();
    if (inside && !out.empty()) out.back().push_back(all[i]);
  }
  return out;
}

std::string Codes(const std::vector<std::pair<int, std::string>>& groups) {
  std::string s;
  for (const auto& g : groups) s += std::to_string(g.first) + (g.first == 0 || g.first == 8 ? "" : "=" + g.second) + " ";
  return s;
}

TEST_F(R12Save, EntityGroupsAndExtendedData) {
  short h = CDBNew(t.Windows("tpl.dxf").c_str(), t.Windows("groups.dxf").c_str());
  ASSERT_GE(h, 0);
  const int before = int(Types(h, -1).size());
  // An application of the drawing for the extended data.
  CDB_APPID_TBL_type app;
  CDBAppidTableDefault(&app);
  char appName[] = "SECOND";
  app.name = appName;
  const int32_t appIndex = CDBAppidTableAdd(h, &app);
  ASSERT_GE(appIndex, 0);
  unsigned char eed[] = {0x01, 0x02, 0x00, 0x00, 0x03, 'a', 'b', 'c', 0x46, 0x05, 0x00, 0x04, 0x03, 0x00, 0x0A, 0xFF};
  eed[1] = uint8_t(appIndex);
  CDB_ENTITY e = Entity(h, CDB_LINE);
  e.common.elevation = 5.0;
  e.line.start[0] = e.line.start[1] = 0.0;
  e.line.end[0] = e.line.end[1] = 0.0;
  e.line.start[2] = 1.0;
  e.line.end[2] = 2.0;
  e.common.eed = eed;
  e.common.eed_size = sizeof eed;
  ASSERT_GE(Add(h, -1, e), 0);
  e = Entity(h, CDB_CIRCLE);
  e.common.elevation = 5.0;
  e.common.thickness = -1.0;  // negative values are written too
  e.circle.radius = 2;
  e.circle.center[0] = e.circle.center[1] = 0.0;
  ASSERT_GE(Add(h, -1, e), 0);
  char hello[] = "Hi";
  e = Entity(h, CDB_TEXT);
  e.text.value = hello;
  e.text.height = 1;
  e.text.halign = 1;
  e.text.align_point[0] = 4;
  ASSERT_GE(Add(h, -1, e), 0);
  e = Entity(h, CDB_INSERT);
  e.insert.block = 0;
  ASSERT_GE(Add(h, -1, e), 0);
  e = Entity(h, CDB_POINT);
  e.common.elevation = -2.0;
  ASSERT_GE(Add(h, -1, e), 0);
  // A text without alignment writes no alignment point, whatever it holds.
  e = Entity(h, CDB_TEXT);
  e.text.value = hello;
  e.text.height = 1;
  e.text.align_point[0] = 3;
  ASSERT_GE(Add(h, -1, e), 0);
  ASSERT_EQ(CDBSave(h), 0);
  ASSERT_EQ(CDBSaveAsDXF(h, t.Windows("groups_b.dxf").c_str(), 1), 0);
  CDBEndOperation(h);

  const auto ents = EntityGroups(t.Get("groups.dxf"));
  ASSERT_EQ(ents.size(), size_t(before - 1 + 6));  // the section's ENDBLK writes nothing
  const size_t at = ents.size() - 6;
  auto has = [](const std::vector<std::pair<int, std::string>>& g, int code) {
    for (const auto& x : g)
      if (x.first == code) return true;
    return false;
  };
  const std::string line = Codes(ents[at]);
  // The LINE keeps its own z beside 38; then its data: the application's
  // name, the text, the number and the chunk in hexadecimal.
  EXPECT_NE(line.find("38=5.0 "), std::string::npos) << line;
  EXPECT_NE(line.find("30=1.0 11=0.0 21=0.0 31=2.0 1001=SECOND 1000=abc 1070=     5 1004=000AFF "), std::string::npos)
      << line;
  const std::string circle = Codes(ents[at + 1]);
  EXPECT_FALSE(has(ents[at + 1], 38)) << circle;
  EXPECT_NE(circle.find("39=-1.0 10=0.0 20=0.0 30=5.0 40=2.0 "), std::string::npos) << circle;
  EXPECT_TRUE(has(ents[at + 2], 72) && has(ents[at + 2], 11)) << Codes(ents[at + 2]);
  EXPECT_FALSE(has(ents[at + 2], 73)) << Codes(ents[at + 2]);
  EXPECT_FALSE(has(ents[at + 5], 72) || has(ents[at + 5], 73) || has(ents[at + 5], 11)) << Codes(ents[at + 5]);
  std::string insert;
  for (const auto& g : ents[at + 3]) insert += std::to_string(g.first) + " ";
  EXPECT_EQ(insert, "0 8 5 2 10 20 30 ");  // the template hands out handles
  EXPECT_NE(Codes(ents[at + 4]).find("38=-2.0 "), std::string::npos) << Codes(ents[at + 4]);
  // In binary the chunk is its length and bytes behind the 16-bit code.
  const std::string bin = t.Get("groups_b.dxf");
  EXPECT_NE(bin.find(std::string("\xFF\xEC\x03\x03\x00\x0A\xFF", 7)), std::string::npos);
}

TEST_F(R12Save, TablesMarkDeletedAndKeepNames) {
  short h = CDBNew(tpl.c_str(), t.Windows("tables.dwg").c_str());
  ASSERT_GE(h, 0);
  const short wall = CDBLayerTableFind(h, "WALL");
  const short door = CDBLayerTableFind(h, "DOOR");
  ASSERT_GE(wall, 0);
  ASSERT_GE(door, 0);
  CDB_LAYER_TBL_type l;
  ASSERT_EQ(CDBLayerTableGet(h, wall, &l), 0);
  char own[] = "WALL", other[] = "DOOR";
  l.name = own;
  l.color = 6;
  EXPECT_EQ(CDBLayerTableModify(h, wall, &l), 1);
  l.name = other;
  EXPECT_EQ(CDBLayerTableModify(h, wall, &l), -5);
  // Renamed: found by its new name only (the index dropped the old one).
  char renamed[] = "PARTITION";
  l.name = renamed;
  EXPECT_EQ(CDBLayerTableModify(h, wall, &l), 1);
  EXPECT_EQ(CDBLayerTableFind(h, "PARTITION"), wall);
  EXPECT_EQ(CDBLayerTableFind(h, "WALL"), KDW_FAIL);

  const short count = CDBLayerTableCount(h);
  EXPECT_EQ(CDBLayerTableDelete(h, door), 0);
  EXPECT_EQ(CDBLayerTableCount(h), count);
  EXPECT_EQ(CDBLayerTableGet(h, door, &l), 2);  // still there, marked
  EXPECT_EQ(CDBLayerTableFind(h, "DOOR"), KDW_FAIL);
  EXPECT_EQ(CDBLayerTableDelete(h, count), KDW_FAIL);  // outside the table

  // Three blocks, the middle one deleted: the others' offsets follow on.
  CDB_STARTBLOCK_ENTITY_type block;
  char names[3][4] = {"B1", "B2", "B3"};
  short numbers[3];
  for (int i = 0; i < 3; ++i) {
    CDBBlockDefault(h, &block);
    block.name = names[i];
    numbers[i] = AddBlock(h, block);
    ASSERT_GE(numbers[i], 0);
    CDB_ENTITY e = Entity(h, CDB_LINE);
    e.line.end[0] = i + 1;
    ASSERT_EQ(Add(h, numbers[i], e), 0);
  }
  const short before = CDBBlockTableCount(h);
  EXPECT_EQ(CDBBlockDelete(h, numbers[1]), 0);
  CDB_BLOCK_TBL rec;
  EXPECT_EQ(CDBBlockTableGet(h, numbers[1], &rec), 2);
  EXPECT_EQ(CDBBlockTableFind(h, "B2"), KDW_FAIL);

  CDB_STARTBLOCK_ENTITY_type got;
  ASSERT_EQ(CDBBlockGet(h, 0, &got), 0);
  CDB_STARTBLOCK_ENTITY_type first;
  ASSERT_EQ(CDBBlockGet(h, -3, &first), 0);
  EXPECT_STREQ(got.name, first.name);
  FreeBlock(got);
  FreeBlock(first);
  EXPECT_EQ(CDBBlockGet(h, before, &got), KDW_FAIL);
  ASSERT_EQ(CDBBlockGet(h, numbers[2], &got), 0);
  EXPECT_STREQ(got.name, "B3");
  FreeBlock(got);
  ASSERT_EQ(CDBSave(h), 0);
  CDBEndOperation(h);

  // The BLOCK records in the file: B1 and B3 take offsets from the blocks
  // start, B3's right behind B1's records.
  const std::string bytes = t.Get("tables.dwg");
  const size_t loc = bytes.size() - 150;
  const int32_t blocksAt = Le32(bytes, loc + 8);
  const int32_t tableAt = Le32(bytes, loc + 28 + 6);
  ASSERT_EQ(Le16(bytes, loc + 28 + 2), 45);
  auto offset = [&](int i) { return Le32(bytes, size_t(tableAt) + 45 * size_t(i) + 35) & 0x00FFFFFF; };
  auto length = [&](int i) { return int32_t(Le16(bytes, size_t(blocksAt) + size_t(offset(i)) + 2)); };
  EXPECT_EQ(uint8_t(bytes[size_t(tableAt) + 45 * size_t(numbers[1])]) & 0x80, 0x80);
  const int32_t o1 = offset(numbers[0]);
  // B1's records: BLOCK, LINE, ENDBLK, one after the other.
  int32_t end1 = o1;
  for (int k = 0; k < 3; ++k) end1 += Le16(bytes, size_t(blocksAt) + size_t(end1) + 2);
  EXPECT_EQ(offset(numbers[2]), end1);
  EXPECT_GT(length(numbers[2]), 0);

  h = CDBStartFileReading(t.Windows("tables.dwg").c_str(), nullptr);
  ASSERT_GE(h, 0);
  EXPECT_EQ(CDBLayerTableFind(h, "DOOR"), KDW_FAIL);
  ASSERT_GE(CDBLayerTableGet(h, wall, &l), 0);
  EXPECT_EQ(l.color, 6);
  EXPECT_EQ(Types(h, numbers[2]), (std::vector<int>{CDB_LINE, CDB_ENDBLK}));
  CDBEndOperation(h);
}

TEST_F(R12Save, FailedSavesLeaveTheOldFile) {
  short h = CDBNew(tpl.c_str(), t.Windows("keep.dwg").c_str());
  ASSERT_GE(h, 0);
  const std::string old = t.Get("keep.dwg");
  const std::string nowhere = t.Windows("no\\such\\folder\\x.dwg");
  EXPECT_EQ(CDBSaveAsDWG(h, nowhere.c_str()), KDW_FAIL);
  EXPECT_EQ(CDBGetReadErrorNumber(h), -401);
  EXPECT_EQ(t.Get("keep.dwg"), old);
  // The drawing still reads and saves to its own file.
  EXPECT_GT(Types(h, -1).size(), 0u);
  EXPECT_EQ(CDBSave(h), 0);
  EXPECT_EQ(t.Get("keep.dwg"), old);  // the same drawing writes the same bytes
  CDBEndOperation(h);

  EXPECT_EQ(CDBNew(tpl.c_str(), nowhere.c_str()), KDW_FAIL);
  EXPECT_EQ(CDBGetReadErrorNumber(KDW_FAIL), -401);
  EXPECT_EQ(CDBNew(t.Windows("missing.dwg").c_str(), t.Windows("y.dwg").c_str()), KDW_FAIL);
}

// The names of the block definitions, walked from the first.
std::vector<std::string> BlockNames(short h) {
  std::vector<std::string> names;
  CDB_STARTBLOCK_ENTITY_type b;
  for (short r = CDBGetFirstBlock(h, &b); r >= 0; r = CDBGetNextBlock(h, &b)) {
    names.push_back(b.name ? b.name : "");
    FreeBlock(b);
  }
  return names;
}

// CDBBlockGet reaches a block by its number, and the cursor is left where
// the walk from the first block would leave it.
TEST_F(R12Save, BlockGetReachesTheBlockAndLeavesTheCursorOnIt) {
  short h = CDBNew(tpl.c_str(), t.Windows("blocks.dxf").c_str());
  ASSERT_GE(h, 0);
  for (int i = 0; i < 300; ++i) {
    CDB_STARTBLOCK_ENTITY_type b;
    CDBBlockDefault(h, &b);
    char name[16];
    std::snprintf(name, sizeof name, "K%d", i);
    b.name = name;
    ASSERT_GE(AddBlock(h, b), 0);
  }
  const std::vector<std::string> names = BlockNames(h);
  ASSERT_EQ(short(names.size()), CDBBlockTableCount(h));
  CDB_STARTBLOCK_ENTITY_type got;
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(CDBBlockGet(h, short(i), &got), 0);
    EXPECT_EQ(std::string(got.name), names[i]);
    FreeBlock(got);
  }
  const short last = short(names.size() - 1);
  for (short n : {short(-3), short(0), short(1), short(150), last}) {
    SCOPED_TRACE(n);
    ASSERT_EQ(CDBBlockGet(h, n, &got), 0);
    FreeBlock(got);
    const size_t at = size_t(n < 0 ? 0 : n);
    ASSERT_GE(CDBGetCurrentBlock(h, &got), 0);
    EXPECT_EQ(std::string(got.name), names[at]);
    FreeBlock(got);
    if (n == last) {
      EXPECT_EQ(CDBGetNextBlock(h, &got), KDW_NO_BLOCK);
    } else {
      ASSERT_GE(CDBGetNextBlock(h, &got), 0);
      EXPECT_EQ(std::string(got.name), names[at + 1]);
      FreeBlock(got);
    }
  }
  EXPECT_EQ(CDBBlockGet(h, short(names.size()), &got), KDW_FAIL);
  CDBEndOperation(h);
}

// Status and id of each VIEWPORT, in order.
std::vector<std::pair<int, int>> Viewports(short h) {
  std::vector<std::pair<int, int>> v;
  CDB_ENTITY e;
  CDBFirstEntity(h, -1);  // a DWG's entities are read at the first navigation
  for (short r = CDBGetFirstViewport(h, &e); r == 0; r = CDBGetNextViewport(h, &e)) {
    v.emplace_back(e.viewport.vport.status, e.viewport.vport.id);
    KDW_FreeEntityCopy(&e);
  }
  return v;
}

// A DWG reader numbers the viewports from the VX table: the save writes it
// from the VIEWPORT records it writes, so a drawing made from DXF keeps its
// viewports' numbers, and so does one read from DWG and saved again.
TEST_F(R12Save, ViewportsKeepTheirNumbersThroughDwgSaves) {
  const std::string out = t.Windows("vp.dwg");
  short h = CDBNew(tpl.c_str(), out.c_str());
  ASSERT_GE(h, 0);
  // A LINE first, so the viewports stand at new addresses.
  CDB_ENTITY line = Entity(h, CDB_LINE);
  ASSERT_GE(Add(h, -1, line), 0);
  for (int16_t k : {1, 2, 3}) {
    CDB_ENTITY v = Entity(h, CDB_VIEWPORT);
    v.common.paperspace = 1;
    v.viewport.vport.status = k;
    v.viewport.vport.id = int16_t(k + 10);
    v.viewport.width = 10.0 * k;
    v.viewport.height = 5;
    ASSERT_GE(Add(h, -1, v), 0);
  }
  ASSERT_EQ(CDBSave(h), 0);
  CDBEndOperation(h);
  const std::vector<std::pair<int, int>> made = {{1, 11}, {2, 12}, {3, 13}};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (r12test::HavePython()) {
      int rc = -1;
      std::string report = r12test::RunScript("exchange/r12/tests/check_dwg.py", t.Linux("vp.dwg"), &rc);
      EXPECT_EQ(rc, 0) << report;
    }
    h = CDBStartFileReading(out.c_str(), nullptr);
    ASSERT_GE(h, 0);
    std::vector<std::pair<int, int>> read = Viewports(h);
    // The template's own viewports come first.
    ASSERT_GE(read.size(), made.size());
    const std::vector<std::pair<int, int>> ours(read.end() - 3, read.end());
    EXPECT_EQ(ours, made);
    // The second round saves what was read from the DWG, with its VX table.
    if (round == 0) {
      EXPECT_EQ(CDBSave(h), 0);
    }
    CDBEndOperation(h);
  }
}

// A caller that only adds and saves has its entities encoded as they come
// (CDBStreamEntities): the DWG holds the bytes of the same drawing whose
// entities stood as objects, at every save; what the stream cannot serve
// (a DXF save, changing an entity, a section that holds records already)
// is refused.
TEST_F(R12Save, StreamedEntitiesSaveTheSameBytes) {
  int rc = -1;
  std::string made = r12test::RunScript("exchange/r12/tests/make_dxf.py", t.Linux("empty.dxf") + " ascii empty", &rc);
  ASSERT_EQ(rc, 0) << made;
  short h = CDBStartFileReading(t.Windows("empty.dxf").c_str(), nullptr);
  ASSERT_GE(h, 0);
  ASSERT_EQ(CDBSaveAsDWG(h, t.Windows("empty.dwg").c_str()), 0);
  CDBEndOperation(h);

  std::string saved[2];
  std::vector<int> objects;  // the entities section of the drawing of objects
  for (int streamed = 0; streamed < 2; ++streamed) {
    SCOPED_TRACE(streamed);
    h = CDBStartFileReading(t.Windows("empty.dwg").c_str(), nullptr);
    ASSERT_GE(h, 0);
    if (streamed) {
      ASSERT_EQ(CDBStreamEntities(h), 0);
      EXPECT_EQ(CDBStreamEntities(h), 0);  // asked again: nothing changes
    }
    const int entitiesBefore = int(Types(h, -1).size());
    short b = -1;
    int32_t brick = -1;
    Fill(h, entitiesBefore, &b, &brick);
    // A text with its value, viewports (the VX table is made from their
    // addresses) and a run after them.
    CDB_ENTITY e = Entity(h, CDB_TEXT);
    char value[] = "R12 TEXT";
    e.text.value = value;
    e.text.height = 2.5;
    ASSERT_GE(Add(h, -1, e), 0);
    for (int16_t k : {1, 2}) {
      e = Entity(h, CDB_VIEWPORT);
      e.common.paperspace = 1;
      e.viewport.vport.status = k;
      e.viewport.vport.id = int16_t(k + 20);
      e.viewport.width = 10.0 * k;
      ASSERT_GE(Add(h, -1, e), 0);
    }
    e = Entity(h, CDB_POLYLINE);
    e.polyline.vertices_follow = 1;
    ASSERT_GE(Add(h, -1, e), 0);
    e = Entity(h, CDB_VERTEX);
    ASSERT_GE(Add(h, -1, e), 0);
    e = Entity(h, CDB_SEQEND);
    const int32_t last = Add(h, -1, e);
    ASSERT_GE(last, 0);
    if (!streamed) objects = Types(h, -1);
    const std::string name = streamed ? "streamed" : "objects";
    ASSERT_EQ(CDBSaveAsDWG(h, t.Windows(name + ".dwg").c_str()), 0);
    saved[streamed] = t.Get(name + ".dwg");
    ASSERT_EQ(CDBSaveAsDWG(h, t.Windows(name + "2.dwg").c_str()), 0);
    EXPECT_EQ(t.Get(name + "2.dwg"), saved[streamed]);
    if (streamed) {
      EXPECT_EQ(CDBSaveAsDXF(h, t.Windows("streamed.dxf").c_str(), 0), KDW_FAIL);
      EXPECT_EQ(CDBGetReadErrorNumber(h), -421);
      EXPECT_EQ(t.Get("streamed.dxf"), "");
      EXPECT_EQ(CDBEntityModify(h, CDBPackEntityId(-1, last), &e), 0);  // no entity there to replace
    } else {
      EXPECT_EQ(CDBStreamEntities(h), KDW_FAIL);  // the section holds records now
      EXPECT_EQ(CDBGetReadErrorNumber(h), -421);
    }
    CDBEndOperation(h);
  }
  EXPECT_GT(saved[0].size(), 1743u + 154u);
  EXPECT_TRUE(saved[0] == saved[1]) << "the streamed drawing's DWG differs";
  if (r12test::HavePython()) {
    std::string report = r12test::RunScript("exchange/r12/tests/check_dwg.py", t.Linux("streamed.dwg"), &rc);
    EXPECT_EQ(rc, 0) << report;
  }
  // Read back, the streamed entities are there, the viewports numbered.
  h = CDBStartFileReading(t.Windows("streamed.dwg").c_str(), nullptr);
  ASSERT_GE(h, 0);
  const std::vector<std::pair<int, int>> viewports = Viewports(h);
  ASSERT_GE(viewports.size(), 2u);
  EXPECT_EQ(viewports.back(), std::make_pair(2, 22));
  EXPECT_EQ(Types(h, -1), ReadBack(objects));
  CDBEndOperation(h);
}

// Every entity's type, section and blocks, as the library reads a drawing.
std::string Shape(short h) {
  std::ostringstream o;
  for (int type : Types(h, -1)) o << type << ' ';
  CDB_STARTBLOCK_ENTITY_type b;
  short k = 0;
  for (short r = CDBGetFirstBlock(h, &b); r >= 0; r = CDBGetNextBlock(h, &b), ++k) {
    o << "\nB " << (b.name ? b.name : "") << ':';
    FreeBlock(b);
    for (int type : Types(h, k)) o << ' ' << type;
  }
  return o.str();
}

std::string SamplesFolder() {
  struct stat st;
  if (const char* e = std::getenv("TEKUMA_DXF_SAMPLES")) return stat(e, &st) == 0 && S_ISDIR(st.st_mode) ? e : "";
  for (const char* rel : {"/../shared/dxf-samples", "/../../shared/dxf-samples"}) {
    std::string d = std::string(TEKUMA_SOURCE_DIR) + rel;
    if (stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return d;
  }
  return "";
}

// ezdxf's reading of a file: its audit count, what recover mended (text
// files), or "FAILED" when it cannot read it at all.
std::string EzdxfVerdict(const std::string& linuxPath, int* rc) {
  const std::string seen = r12test::RunScript("exchange/r12/tests/check_dxf.py", linuxPath + " entities", rc);
  if (*rc != 0) return "FAILED\n" + seen;
  return seen.substr(0, seen.find("\nB "));
}

// 1 when a layer name the library kept fills its record: the file had a
// longer one, which the record holds cut.
bool CutNames(short h) {
  const short n = CDBLayerTableCount(h);
  for (short i = 0; i < n; ++i) {
    CDB_LAYER_TBL_type l{};
    if (CDBLayerTableGet(h, i, &l) >= 0 && l.name && std::strlen(l.name) >= 31) return true;
  }
  return false;
}

// Other programs' R12 files written again in both forms: ezdxf reads them
// as well as it reads the originals (audit clean, recover mending nothing
// the original did not need), and the library reads back the same
// entities, sections and blocks.
TEST(R12SaveSamples, OtherProgramsFilesWrittenAgain) {
  const std::string folder = SamplesFolder();
  if (folder.empty() && std::getenv("CI"))
    FAIL()
        << "CI is set and the DXF sample folder (TEKUMA_DXF_SAMPLES or shared/dxf-samples beside the tree) is missing";
  if (folder.empty()) GTEST_SKIP() << "no DXF sample folder (set TEKUMA_DXF_SAMPLES or put shared/dxf-samples beside the tree)";
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  r12test::NoControlFile nc;
  TempFolder t;
  std::ifstream manifest(folder + "/manifest.tsv");
  ASSERT_TRUE(manifest) << folder;
  int written = 0;
  for (std::string line; std::getline(manifest, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> col;
    std::istringstream cells(line);
    for (std::string c; std::getline(cells, c, '\t');) col.push_back(c);
    if (col.size() < 6 || col[4] != "AC1009") continue;
    SCOPED_TRACE(col[0]);
    const std::string source = folder + "/" + col[0];
    const short src = CDBStartFileReading(winpath::ToWindows(source).c_str(), nullptr);
    if (src < 0) continue;  // refused on reading (the reading tests judge that)
    const std::string want = Shape(src);
    int rc = -1;
    const std::string original = EzdxfVerdict(source, &rc);
    // Names longer than a table record holds come out cut, and a cut name
    // may be one ezdxf refuses: such files are only read back here.
    const bool judgeByEzdxf = rc == 0 && !CutNames(src);
    for (int binary : {0, 1}) {
      const std::string name = binary ? "again_b.dxf" : "again.dxf";
      ASSERT_EQ(CDBSaveAsDXF(src, t.Windows(name).c_str(), binary), 0) << CDBGetReadErrorNumber(src);
      if (judgeByEzdxf) {
        const std::string seen = EzdxfVerdict(t.Linux(name), &rc);
        EXPECT_EQ(rc, 0) << seen;
        EXPECT_EQ(seen.rfind("AUDIT 0", 0), 0u) << seen;
        // Every mend that recover makes it also made in the original.
        std::istringstream fixes(seen);
        for (std::string fix; std::getline(fixes, fix);) {
          if (fix.rfind("F ", 0) == 0) {
            EXPECT_NE(original.find(fix), std::string::npos) << seen;
          }
        }
      }
      const short back = CDBStartFileReading(t.Windows(name).c_str(), nullptr);
      ASSERT_GE(back, 0) << CDBGetReadErrorNumber(back);
      EXPECT_EQ(Shape(back), want);
      CDBEndOperation(back);
      ++written;
    }
    CDBEndOperation(src);
  }
  EXPECT_GT(written, 0);
}

}  // namespace

// A dimension of a drawing read from DXF takes its block from the name it
// holds when it is changed: DXF input counts its blocks, so an index the
// caller brings may name another one.
TEST(R12Edit, ADimensionOfADxfDrawingKeepsItsBlockByName) {
  TempFolder t;
  const char* kBlock = "  0\nBLOCK\n  8\n0\n  2\n%s\n 70\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n%s\n  0\nENDBLK\n  8\n0\n";
  char d1[256], d2[256];
  std::snprintf(d1, sizeof d1, kBlock, "*D1", "*D1");
  std::snprintf(d2, sizeof d2, kBlock, "*D2", "*D2");
  const std::string dxf = std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n") +
                          "  0\nSECTION\n  2\nBLOCKS\n" + d1 + d2 + "  0\nENDSEC\n" +
                          "  0\nSECTION\n  2\nENTITIES\n  0\nDIMENSION\n  8\n0\n  2\n*D2\n 10\n0.0\n 20\n0.0\n"
                          " 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n 70\n0\n  1\n<>\n  0\nENDSEC\n  0\nEOF\n";
  t.Put("dim.dxf", dxf);
  const short h = CDBStartFileReading(t.Windows("dim.dxf").c_str(), nullptr);
  ASSERT_GE(h, 0);
  const int32_t id = CDBFirstEntity(h, -1);
  ASSERT_GE(id, 0);
  CDB_ENTITY e;
  ASSERT_GE(CDBGetCurrentEntity(h, &e), 0);
  ASSERT_EQ(e.common.type, CDB_DIMENSION);
  const int16_t own = e.dimension.block;
  ASSERT_GE(own, 0);
  e.dimension.block = own == 0 ? 1 : 0;
  EXPECT_EQ(CDBEntityModify(h, id, &e), 1);
  KDW_FreeEntityCopy(&e);
  CDB_ENTITY back;
  ASSERT_GE(CDBGetEntity(h, id, &back), 0);
  EXPECT_EQ(back.dimension.block, own);
  KDW_FreeEntityCopy(&back);
  CDBEndOperation(h);
}

// Layer names looked up over and over (every entity's layer) answer what
// the table holds after each change: a record named twice in the file,
// one of them deleted, one renamed, and a layer only the entities name.
TEST(R12Edit, LayerNamesFoundAnewAfterEachChange) {
  TempFolder t;
  auto layer = [](const char* name) {
    return std::string("  0\nLAYER\n  2\n") + name + "\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n";
  };
  auto line = [](const char* name) {
    return std::string("  0\nLINE\n  8\n") + name + "\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n";
  };
  std::string dxf =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n4\n" +
      layer("0") + layer("A") + layer("B") + layer("A") + "  0\nENDTAB\n  0\nENDSEC\n" +
      "  0\nSECTION\n  2\nENTITIES\n";
  for (const char* name : {"A", "B", "NEW", "A", "NEW", "B", "0"}) dxf += line(name);
  t.Put("twice.dxf", dxf + "  0\nENDSEC\n  0\nEOF\n");
  const short h = CDBStartFileReading(t.Windows("twice.dxf").c_str(), nullptr);
  ASSERT_GE(h, 0) << CDBGetReadErrorNumber(h);
  // The layer the entities alone name was added once, behind the others.
  ASSERT_EQ(CDBLayerTableCount(h), 5);
  std::vector<int16_t> layers;
  CDB_ENTITY e;
  for (int32_t id = CDBFirstEntity(h, -1); id >= 0; id = CDBNextEntity(h)) {
    ASSERT_GE(CDBGetCurrentEntity(h, &e), 0);
    if (e.common.type == CDB_LINE) layers.push_back(e.common.layer);
    KDW_FreeEntityCopy(&e);
  }
  EXPECT_EQ(layers, (std::vector<int16_t>{1, 2, 4, 1, 4, 2, 0}));
  // The first of two records of a name is the one found, until it goes.
  EXPECT_EQ(CDBLayerTableFind(h, "A"), 1);
  EXPECT_EQ(CDBLayerTableDelete(h, 1), 0);
  EXPECT_EQ(CDBLayerTableFind(h, "A"), 3);
  CDB_LAYER_TBL_type l;
  ASSERT_EQ(CDBLayerTableGet(h, 3, &l), 0);
  char renamed[] = "C";
  l.name = renamed;
  EXPECT_EQ(CDBLayerTableModify(h, 3, &l), 1);
  EXPECT_EQ(CDBLayerTableFind(h, "A"), KDW_FAIL);
  EXPECT_EQ(CDBLayerTableFind(h, "C"), 3);
  EXPECT_EQ(CDBLayerTableFind(h, "NEW"), 4);
  CDBEndOperation(h);
}
