// What other programs need of the engine's DXF files, one behaviour a
// case: MTEXT kept whole and cut into groups they take, dimension kinds as
// DXF means them, the code page a file declares, the release of a file
// without $ACADVER, binary previews as bytes, and the R13/R14 named-object
// dictionary without entries that point at nothing.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/tests/groups.h"
#include "engine/tests/fixture.h"

namespace {

using dxf_test::Groups;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The (code, value) pairs of an ASCII file.
std::vector<std::pair<int, std::string>> AsciiGroups(const std::string& bytes) {
  std::vector<std::pair<int, std::string>> out;
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      lines.push_back(cur);
      cur.clear();
      ++i;
    } else {
      cur += bytes[i];
    }
  }
  for (size_t i = 0; i + 1 < lines.size(); i += 2) out.emplace_back(std::stoi(lines[i]), lines[i + 1]);
  return out;
}

Groups Header(const char* acadver, const char* codepage) {
  Groups g{{0, "SECTION"}, {2, "HEADER"}};
  if (acadver) g.insert(g.end(), {{9, "$ACADVER"}, {1, acadver}});
  if (codepage) g.insert(g.end(), {{9, "$DWGCODEPAGE"}, {3, codepage}});
  g.insert(g.end(), {{0, "ENDSEC"}});
  return g;
}

class DxfInterop : public EngineTest {
 protected:
  int32_t ReadGroups(Groups g, dxf_test::Form form = dxf_test::kCrLf) {
    std::string path = Path(form == dxf_test::kBinary ? "in.bin.dxf" : "in.dxf");
    std::ofstream(path, std::ios::binary) << dxf_test::Encode(g, form);
    int32_t n = CDBStartFileReading(path.c_str());
    EXPECT_GE(n, 0) << RWE_Registry().Message();
    return n;
  }
};

TEST_F(DxfInterop, MtextKeepsAllItsTextAndIsWrittenInGroupsOfAtMost250Bytes) {
  // 601 bytes of Shift-JIS: one byte, then double-byte characters, given
  // in three groups as another writer cut them.
  std::string a = "a", b, c;
  for (int i = 0; i < 124; ++i) a += "あ";
  for (int i = 0; i < 125; ++i) b += "い";
  for (int i = 0; i < 51; ++i) c += "う";
  const std::string whole = a + b + c;
  ASSERT_EQ(whole.size(), 601u);
  Groups g = Header("AC1015", "ANSI_932");
  g.insert(g.end(), {{0, "SECTION"}, {2, "ENTITIES"}, {0, "MTEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"},
                     {40, "2.5"}, {3, a}, {3, b}, {1, c}, {0, "ENDSEC"}, {0, "EOF"}});
  int32_t n = ReadGroups(g);
  ASSERT_GE(n, 0);
  auto* m = static_cast<CRweMtext*>(Drawing(n)->blocks.model.first);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetType(), RWE_MTEXT);
  EXPECT_EQ(std::string(m->text), whole);  // every group 3 in order, then group 1

  std::string out = Path("out.dxf");
  ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
  std::string joined;
  bool inMtext = false;
  int pieces = 0;
  for (const auto& [code, value] : AsciiGroups(Bytes(out))) {
    if (code == 0) inMtext = value == "MTEXT";
    if (!inMtext || (code != 1 && code != 3)) continue;
    EXPECT_LE(value.size(), 250u);
    // No piece ends in the lead byte of a character.
    size_t i = 0;
    while (i < value.size()) {
      auto lead = uint8_t(value[i]);
      i += (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
    }
    EXPECT_EQ(i, value.size()) << "piece " << pieces << " cut inside a character";
    joined += value;
    ++pieces;
  }
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(joined, whole);
  CDBEndOperation(n);
}

TEST_F(DxfInterop, DimensionKindsComeFromTheLowBitsOfGroup70) {
  struct Case {
    const char* name;
    const char* acadver;
    const char* group70;  // null: no group 70
    bool markers;         // AcDbAlignedDimension then AcDbRotatedDimension
    int32_t kind;
    double rotationDegrees;
  } cases[] = {
      {"R12 aligned", "AC1009", "1", false, RWE_DIM_ALIGNED, 0.0},
      {"R12 rotated with its own block", "AC1009", "32", false, RWE_DIM_LINEAR, 30.0},
      {"R2000 rotated with both markers", "AC1015", "32", true, RWE_DIM_LINEAR, 30.0},
      {"R2000 aligned with a moved text", "AC1015", "161", false, RWE_DIM_ALIGNED, 0.0},
      {"ordinate of X type", "AC1015", "102", false, RWE_DIM_ORDINATE, 0.0},
      {"radius", "AC1015", "36", false, RWE_DIM_RADIUS, 0.0},
      {"no group 70", "AC1015", nullptr, true, RWE_DIM_LINEAR, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Groups g = Header(c.acadver, nullptr);
    g.insert(g.end(), {{0, "SECTION"}, {2, "ENTITIES"}, {0, "DIMENSION"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}});
    if (c.group70) g.push_back({70, c.group70});
    if (c.markers) g.push_back({100, "AcDbAlignedDimension"});
    g.insert(g.end(), {{13, "0"}, {23, "0"}, {33, "0"}, {14, "5"}, {24, "0"}, {34, "0"}});
    if (c.rotationDegrees != 0.0) g.push_back({50, "30"});
    if (c.markers) g.push_back({100, "AcDbRotatedDimension"});
    g.insert(g.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    int32_t n = ReadGroups(g);
    ASSERT_GE(n, 0);
    auto* d = static_cast<CRweDimension*>(Drawing(n)->blocks.model.first);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, c.kind);
    EXPECT_NEAR(RWE_RadToDeg(d->dimRotation), c.rotationDegrees, 1e-9);
    // Written and read again, the kind and the rotation stay.
    std::string out = Path("dim.dxf");
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    int32_t m = CDBStartFileReading(out.c_str());
    ASSERT_GE(m, 0);
    auto* e = static_cast<CRweDimension*>(Drawing(m)->blocks.model.first);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, c.kind);
    EXPECT_NEAR(e->dimRotation, d->dimRotation, 1e-9);
    CDBEndOperation(m);
    CDBEndOperation(n);
  }
}

TEST_F(DxfInterop, TheCodePageAFileDeclaresIsKeptAndWrittenAgain) {
  struct Case {
    const char* declared;  // null: none
    const char* kept;
  } cases[] = {{"ANSI_1251", "ANSI_1251"}, {"ANSI_932", "ANSI_932"}, {nullptr, "ANSI_1252"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared ? c.declared : "none");
    Groups g = Header("AC1015", c.declared);
    g.insert(g.end(), {{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}});
    int32_t n = ReadGroups(g);
    ASSERT_GE(n, 0);
    RWE_HEADER h;
    ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
    EXPECT_STREQ(h.DWGCODEPAGE, c.kept);
    std::string out = Path("cp.dxf");
    ASSERT_EQ(CDBSaveAsDxf14(n, out.c_str(), 0), 0);
    EXPECT_NE(Bytes(out).find(std::string("$DWGCODEPAGE\r\n3\r\n") + c.kept + "\r\n"), std::string::npos);
    CDBEndOperation(n);
  }
}

TEST_F(DxfInterop, AFileWithoutAcadverIsOfR12) {
  int32_t n = ReadGroups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"}, {0, "ENDSEC"}, {0, "EOF"}});
  ASSERT_GE(n, 0);
  char v[16] = {};
  ASSERT_EQ(CDBGetDrawingVersion(n, v), 0);
  EXPECT_STREQ(v, "AC1009");
  CDBEndOperation(n);
}

TEST_F(DxfInterop, BinaryPreviewsAreALengthByteAndTheRawBytes) {
  Groups g = Header("AC1015", nullptr);
  g.insert(g.end(), {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"},
                     {5, "1F"}, {2, "*Model_Space"}, {310, "0102FF"}, {0, "ENDTAB"}, {0, "ENDSEC"},
                     {0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}});
  int32_t n = ReadGroups(g);
  ASSERT_GE(n, 0);
  std::string out = Path("pre.dxf");
  ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 1), 0);
  std::string bytes = Bytes(out);
  // Code 310 (two bytes), the length 3, the three bytes.
  EXPECT_NE(bytes.find(std::string("\x36\x01\x03\x01\x02\xFF", 6)), std::string::npos);
  EXPECT_EQ(bytes.find("0102FF"), std::string::npos);
  CDBEndOperation(n);
}

// Departure kept in engine/README.md: the words for this section say that
// R13 and R14 output "never contain LAYOUT, ACDBDICTIONARYWDFLT or the layout
// and plot-settings dictionaries, even when the named-object dictionary lists
// "ACAD_LAYOUT", "ACAD_PLOTSETTINGS" and "ACAD_PLOTSTYLENAME": those entries
// are still written as entries of the named-object dictionary". Entries that
// point at nothing are left out instead; R2000 output has them.
TEST_F(DxfInterop, R13AndR14NamedObjectDictionaryNamesOnlyObjectsWritten) {
  std::string path = Path("new15.dxf");
  int32_t n = CDBNew(path.c_str(), 15);
  ASSERT_GE(n, 0);
  for (int v = 13; v <= 15; ++v) {
    SCOPED_TRACE(v);
    std::string out = Path("nod.dxf");
    ASSERT_EQ(v == 13 ? CDBSaveAsDxf13(n, out.c_str(), 0)
              : v == 14 ? CDBSaveAsDxf14(n, out.c_str(), 0)
                        : CDBSaveAsDxf15(n, out.c_str(), 0),
              0);
    std::string bytes = Bytes(out);
    for (const char* entry : {"ACAD_LAYOUT", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"})
      EXPECT_EQ(bytes.find(std::string("3\r\n") + entry + "\r\n") != std::string::npos, v == 15) << entry;
    EXPECT_EQ(bytes.find("0\r\nACDBDICTIONARYWDFLT\r\n") != std::string::npos, v == 15);
    EXPECT_EQ(bytes.find("0\r\nACDBPLACEHOLDER\r\n") != std::string::npos, v == 15);
  }
  CDBEndOperation(n);
}

}  // namespace
