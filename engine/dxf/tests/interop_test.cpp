// What other programs need of the engine's DXF files, one behaviour a
// case: MTEXT kept whole and cut into groups they take, dimension kinds as
// DXF means them, the code page a file declares, the release of a file
// without $ACADVER, binary previews as bytes, and the R13/R14 named-object
// dictionary without entries that point at nothing, and a vertex that
// keeps its own extended data and groups.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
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
    const std::string sentinel =
        form == dxf_test::kBinary ? std::string("AutoCAD Binary DXF\r\n\x1a", 21) + std::string(1, '\0') : "";
    std::ofstream(path, std::ios::binary) << sentinel + dxf_test::Encode(g, form);
    int32_t n = CDBStartFileReading(path.c_str());
    EXPECT_GE(n, 0) << RWE_Registry().Message();
    return n;
  }
  // The first entity of a drawing's model space (0 when there is none),
  // and the model space's block record.
  RWE_HANDLE FirstInModelSpace(int32_t n, RWE_HANDLE* block) {
    RWE_HANDLE* model = nullptr;
    RWE_HANDLE* first = nullptr;
    EXPECT_EQ(CDBBlockTableFindHandle(n, "*MODEL_SPACE", &model), 0);
    if (!model) return 0;
    *block = *model;
    EXPECT_EQ(CDBFirstEntity(n, block, &first), 0);
    return first ? *first : 0;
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

// A block record keeps every preview chunk, however many: a count cut to
// 16 bits wrote none of 40,000 and 5 of 65,541.
TEST_F(DxfInterop, EveryPreviewChunkOfABlockRecordIsWrittenAgain) {
  for (int chunks : {100, 40000, 65541}) {
    SCOPED_TRACE(chunks);
    Groups g = Header("AC1015", nullptr);
    g.insert(g.end(), {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"},
                       {5, "1F"}, {2, "*Model_Space"}, {0, "BLOCK_RECORD"}, {5, "20"}, {2, "PV"}});
    for (int i = 0; i < chunks; ++i) g.push_back({310, i == chunks - 1 ? "FF" : "00"});
    g.insert(g.end(), {{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {5, "21"},
                       {8, "0"}, {2, "PV"}, {70, "0"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}, {5, "22"}, {8, "0"},
                       {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}});
    int32_t n = ReadGroups(g, dxf_test::kLf);
    ASSERT_GE(n, 0);
    std::string out = Path("chunks.dxf");
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    int written = 0;
    std::string last;
    for (const auto& [code, value] : AsciiGroups(Bytes(out)))
      if (code == 310) ++written, last = value;
    EXPECT_EQ(written, chunks);
    EXPECT_EQ(last, "FF");
    CDBEndOperation(n);
  }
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

namespace {

// A polyline whose first vertex carries extended data and a group the
// engine does not decode (91, the vertex identifier of later releases), and
// whose own extended data is not its vertices'.
Groups OddVertexFile() {
  Groups g = Header("AC1015", nullptr);
  g.insert(g.end(), {{0, "SECTION"}, {2, "ENTITIES"},
                     {0, "POLYLINE"}, {5, "20"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDb2dPolyline"}, {66, "1"},
                     {10, "0"}, {20, "0"}, {30, "0"}, {1001, "TEKAPP"}, {1000, "pline"},
                     {0, "VERTEX"}, {5, "21"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbVertex"},
                     {100, "AcDb2dVertex"}, {10, "1"}, {20, "2"}, {30, "0"}, {42, "0.5"}, {91, "12345"},
                     {1001, "TEKAPP"}, {1000, "vertex one"}, {1070, "7"}, {1010, "1.5"}, {1020, "2.5"},
                     {1030, "3.5"},
                     {0, "VERTEX"}, {5, "22"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbVertex"},
                     {100, "AcDb2dVertex"}, {10, "3"}, {20, "4"}, {30, "0"},
                     {0, "SEQEND"}, {5, "23"}, {100, "AcDbEntity"}, {8, "0"},
                     {0, "ENDSEC"}, {0, "EOF"}});
  return g;
}

// The bytes of a file's ENTITIES section, from its name to its end.
std::string EntitiesSection(const std::string& bytes) {
  const size_t a = bytes.find("ENTITIES");
  const size_t b = a == std::string::npos ? a : bytes.find("ENDSEC", a);
  return b == std::string::npos ? std::string() : bytes.substr(a, b - a);
}

// The groups of each VERTEX of an ASCII file, in order.
std::vector<std::vector<std::pair<int, std::string>>> VertexGroups(const std::string& bytes) {
  std::vector<std::vector<std::pair<int, std::string>>> out;
  bool in = false;
  for (const auto& [code, value] : AsciiGroups(bytes)) {
    if (code == 0) {
      in = value == "VERTEX";
      if (in) out.emplace_back();
    }
    if (in) out.back().emplace_back(code, value);
  }
  return out;
}

}  // namespace

TEST_F(DxfInterop, AVertexKeepsItsExtendedDataAndGroupsTheEngineDoesNotDecode) {
  for (dxf_test::Form form : {dxf_test::kCrLf, dxf_test::kBinary}) {
    SCOPED_TRACE(form == dxf_test::kBinary ? "binary" : "ASCII");
    const int binary = form == dxf_test::kBinary;
    const std::string in = Path(binary ? "odd.bin.dxf" : "odd.dxf");
    std::ofstream(in, std::ios::binary) << (binary ? std::string("AutoCAD Binary DXF\r\n\x1a", 21) + '\0' : "") +
                                                 dxf_test::Encode(OddVertexFile(), form);
    int32_t n = CDBStartFileReading(in.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const std::string first = Path("first.dxf"), second = Path("second.dxf"), r14 = Path("r14.dxf");
    ASSERT_EQ(CDBSaveAsDxf15(n, first.c_str(), binary), 0);
    ASSERT_EQ(CDBSaveAsDxf14(n, r14.c_str(), 0), 0);
    CDBEndOperation(n);
    // What the engine wrote reads back and its entities are written again
    // byte for byte (the tables' records the first read made get other
    // handles).
    int32_t m = CDBStartFileReading(first.c_str());
    ASSERT_GE(m, 0);
    ASSERT_EQ(CDBSaveAsDxf15(m, second.c_str(), binary), 0);
    CDBEndOperation(m);
    const std::string entities = EntitiesSection(Bytes(first));
    EXPECT_NE(entities.find("vertex one"), std::string::npos);
    EXPECT_EQ(entities, EntitiesSection(Bytes(second)));

    std::string ascii = first;
    if (binary) {
      // The groups of the binary file, as ASCII.
      int32_t k = CDBStartFileReading(first.c_str());
      ASSERT_GE(k, 0);
      ascii = Path("first.ascii.dxf");
      ASSERT_EQ(CDBSaveAsDxf15(k, ascii.c_str(), 0), 0);
      CDBEndOperation(k);
    }
    auto vertices = VertexGroups(Bytes(ascii));
    ASSERT_EQ(vertices.size(), 2u);
    using G = std::vector<std::pair<int, std::string>>;
    ASSERT_GE(vertices[0].size(), 8u);
    EXPECT_EQ(G(vertices[0].end() - 8, vertices[0].end()),
              (G{{42, "0.5"}, {91, "12345"}, {1001, "TEKAPP"}, {1000, "vertex one"}, {1070, "7"}, {1010, "1.5"},
                 {1020, "2.5"}, {1030, "3.5"}}));
    auto has = [](const G& gs, int code, const std::string& v) {
      for (const auto& [c, x] : gs)
        if (c == code && x == v) return true;
      return false;
    };
    // The polyline's extended data stays its own.
    EXPECT_FALSE(has(vertices[0], 1000, "pline"));
    EXPECT_FALSE(has(vertices[1], 1001, "TEKAPP"));
    int plines = 0;
    for (const auto& [c, x] : AsciiGroups(Bytes(ascii))) plines += c == 1000 && x == "pline";
    EXPECT_EQ(plines, 1);
    // A file of another release gets the extended data but not the group
    // of the file's own release.
    auto r14Vertices = VertexGroups(Bytes(r14));
    ASSERT_EQ(r14Vertices.size(), 2u);
    EXPECT_FALSE(has(r14Vertices[0], 91, "12345"));
    EXPECT_TRUE(has(r14Vertices[0], 1000, "vertex one"));
    // ezdxf finds the extended data on the vertex.
    const std::string xdata = Shell(
        "/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
        "p = d.modelspace().query('POLYLINE')[0]; print(p.vertices[0].get_xdata('TEKAPP'), "
        "p.vertices[1].has_xdata('TEKAPP'))\" '" + first + "' 2>&1");
    EXPECT_NE(xdata.find("vertex one"), std::string::npos) << xdata;
    EXPECT_NE(xdata.find("(1070, 7)"), std::string::npos) << xdata;
    EXPECT_NE(xdata.find("False"), std::string::npos) << xdata;
  }
}

TEST_F(DxfInterop, VerticesOfAReadPolylineWalkChangeAndKeepTheirSeqend) {
  // An R12 file: every object gets a new handle, so the vertices' handles
  // run on from the polyline's.
  Groups g{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"},
           {0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}};
  for (int i = 0; i < 3; ++i)
    g.insert(g.end(), {{0, "VERTEX"}, {8, "0"}, {10, std::to_string(i)}, {20, std::to_string(i * i)}, {30, "0"}});
  g.insert(g.end(), {{0, "SEQEND"}, {8, "0"}, {0, "ENDSEC"}, {0, "EOF"}});
  int32_t n = ReadGroups(g);
  ASSERT_GE(n, 0);
  RWE_HANDLE block = 0;
  RWE_HANDLE pline = FirstInModelSpace(n, &block);
  ASSERT_NE(pline, 0u);

  RWE_ENTITY v, kept;
  std::vector<RWE_HANDLE> handles;
  ASSERT_EQ(CDBGetFirstVertex(n, &pline, &v), 0);
  kept = v;
  do {
    EXPECT_EQ(v.vertex.location.x, double(handles.size()));
    handles.push_back(*v.handle);
  } while (CDBGetNextVertex(n, &v) == 0);
  ASSERT_EQ(handles.size(), 3u);
  EXPECT_EQ(handles[1], handles[0] + 1);
  EXPECT_EQ(handles[2], handles[0] + 2);
  // The handle a walk handed out still names its vertex after the polyline
  // has grown past its room.
  RWE_ENTITY add;
  ASSERT_EQ(CDBEntityDefault(n, &add, RWE_VERTEX), 0);
  for (int i = 0; i < 20; ++i) {
    add.vertex.location = {100.0 + i, 0, 0};
    ASSERT_EQ(CDBAddVertex(n, &pline, &add), 0);
  }
  EXPECT_EQ(*kept.handle, handles[0]);
  kept.vertex.location.x = 42;
  kept.vertex.bulge = 0.5;
  ASSERT_EQ(CDBVertexModify(n, &pline, &kept), 0);
  ASSERT_EQ(CDBGetFirstVertex(n, &pline, &v), 0);
  EXPECT_EQ(*v.handle, handles[0]);
  EXPECT_EQ(v.vertex.location.x, 42.0);
  EXPECT_EQ(v.vertex.bulge, 0.5);
  int count = 1;
  while (CDBGetNextVertex(n, &v) == 0) ++count;
  EXPECT_EQ(count, 23);
  EXPECT_EQ(v.vertex.location.x, 119.0);

  // The SEQEND the file gave stays the polyline's when the polyline is
  // changed through the interface.
  auto seqendOf = [&](const std::string& path) {
    std::string handle, owner;
    bool in = false;
    int seqends = 0;
    for (const auto& [code, value] : AsciiGroups(Bytes(path))) {
      if (code == 0) {
        in = value == "SEQEND";
        seqends += in;
      }
      if (in && code == 5) handle = value;
      if (in && code == 330) owner = value;
    }
    EXPECT_EQ(seqends, 1);
    return handle + " " + owner;
  };
  const std::string before = Path("before.dxf"), after = Path("after.dxf");
  ASSERT_EQ(CDBSaveAsDxf15(n, before.c_str(), 0), 0);
  RWE_ENTITY p;
  ASSERT_EQ(CDBGotoEntity(n, &pline), 0);
  ASSERT_EQ(CDBGetCurrentEntity(n, &p), 0);
  p.polyline.flags = 1;
  ASSERT_EQ(CDBEntityModify(n, &block, &p), 0);
  ASSERT_EQ(CDBSaveAsDxf15(n, after.c_str(), 0), 0);
  const std::string s = seqendOf(before);
  EXPECT_EQ(s, seqendOf(after));
  char owner[32];
  std::snprintf(owner, sizeof owner, " %llX", static_cast<unsigned long long>(pline));
  EXPECT_NE(s.find(owner), std::string::npos) << s;
  CDBEndOperation(n);
}

TEST_F(DxfInterop, APolylineReadOrWrittenWithMemoryRefusedFailsCleanly) {
  // Vertices enough that their arrays are blocks of their own, with odd
  // handles, extended data and kept groups.
  Groups g = Header("AC1015", nullptr);
  g.insert(g.end(), {{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {5, "20"}, {8, "0"}, {66, "1"},
                     {70, "64"}});
  for (int i = 0; i < 3000; ++i) {
    char h[16];
    std::snprintf(h, sizeof h, "%X", 0x100 + 3 * i);
    g.insert(g.end(), {{0, "VERTEX"}, {5, h}, {8, "0"}, {10, std::to_string(i)}, {20, "1"}, {30, "2"},
                       {70, i % 2 ? "128" : "192"}, {71, "1"}, {42, "0.5"}});
    if (i % 1000 == 0) g.insert(g.end(), {{91, "7"}, {1001, "TEKAPP"}, {1070, std::to_string(i)}});
  }
  g.insert(g.end(), {{0, "SEQEND"}, {5, "30"}, {8, "0"}, {62, "1"}, {0, "ENDSEC"}, {0, "EOF"}});
  const std::string in = Path("big.dxf"), out = Path("out.dxf");
  std::ofstream(in, std::ios::binary) << dxf_test::Encode(g, dxf_test::kLf);
  std::ofstream(out, std::ios::binary) << "old";
  int refused = 0;
  int32_t n = -1;
  for (long k = 0; k < 400 && n < 0; ++k) {
    SCOPED_TRACE(k);
    RWE_TestFailAllocations(k);
    n = CDBStartFileReading(in.c_str());
    RWE_TestFailAllocations(-1);
    if (n < 0) {
      EXPECT_LT(CDBGetLastError(), 0);
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  ASSERT_GE(n, 0);
  // A write refused at any step leaves the file before it whole.
  bool written = false;
  for (long k = 0; k < 40 && !written; ++k) {
    SCOPED_TRACE(k);
    RWE_TestFailAllocations(k);
    written = CDBSaveAsDxf15(n, out.c_str(), 0) == 0;
    RWE_TestFailAllocations(-1);
    if (!written) {
      EXPECT_EQ(Bytes(out), "old");
    }
  }
  ASSERT_TRUE(written);
  EXPECT_EQ(VertexGroups(Bytes(out)).size(), 3000u);
  CDBEndOperation(n);
}

TEST_F(DxfInterop, AVertexKeepsItsOwnColourAndLinetype) {
  // An R12 polyline of colour 1 and the file's default linetype whose first
  // vertex has colour 3 and linetype DASHED of its own, the second nothing,
  // the third its polyline's colour again.
  Groups g{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"},
           {0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {8, "0"}, {62, "1"}, {66, "1"},
           {10, "0"}, {20, "0"}, {30, "0"},
           {0, "VERTEX"}, {8, "0"}, {6, "DASHED"}, {62, "3"}, {10, "0"}, {20, "0"}, {30, "0"},
           {0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "0"}, {30, "0"},
           {0, "VERTEX"}, {8, "0"}, {62, "1"}, {10, "2"}, {20, "0"}, {30, "0"},
           {0, "SEQEND"}, {8, "0"}, {0, "ENDSEC"}, {0, "EOF"}};
  for (dxf_test::Form form : {dxf_test::kCrLf, dxf_test::kBinaryR12}) {
    SCOPED_TRACE(form == dxf_test::kCrLf ? "ASCII" : "binary");
    std::string text = dxf_test::Encode(g, form);
    if (form == dxf_test::kBinaryR12) text = std::string("AutoCAD Binary DXF\r\n\x1a", 21) + '\0' + text;
    const std::string in = Path("colours.dxf");
    std::ofstream(in, std::ios::binary) << text;
    int32_t n = CDBStartFileReading(in.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    RWE_HANDLE block = 0;
    RWE_HANDLE pline = FirstInModelSpace(n, &block);
    ASSERT_NE(pline, 0u);
    RWE_ENTITY p;
    ASSERT_EQ(CDBGetCurrentEntity(n, &p), 0);
    const RWE_HANDLE plineLtype = p.ltype ? *p.ltype : 0;
    auto ltypeName = [&](const RWE_HANDLE* h) {
      RWE_LTYPE_TBL t;
      RWE_HANDLE x = h ? *h : 0;
      return CDBGetLtypeTable(n, &x, &t) == 0 && t.name ? std::string(t.name) : std::string("?");
    };
    // The walk answers each vertex's own colour and linetype, else the
    // polyline's; a vertex added after the read (the arrays grow) takes
    // the polyline's, and a changed one keeps its own.
    RWE_ENTITY add;
    ASSERT_EQ(CDBEntityDefault(n, &add, RWE_VERTEX), 0);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(CDBAddVertex(n, &pline, &add), 0);
    RWE_ENTITY v;
    ASSERT_EQ(CDBGetFirstVertex(n, &pline, &v), 0);
    v.vertex.location.y = 7;
    ASSERT_EQ(CDBVertexModify(n, &pline, &v), 0);
    std::vector<std::pair<int, std::string>> seen;
    ASSERT_EQ(CDBGetFirstVertex(n, &pline, &v), 0);
    EXPECT_EQ(v.vertex.location.y, 7.0);
    do {
      seen.emplace_back(v.color, ltypeName(v.ltype));
      if (seen.size() > 1) {
        EXPECT_EQ(v.ltype ? *v.ltype : 0, plineLtype);
      }
    } while (CDBGetNextVertex(n, &v) == 0);
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen[0], std::make_pair(3, std::string("DASHED")));
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, 1) << i;

    // What is written carries them, as ezdxf reads it, in both forms.
    for (int binary = 0; binary < 2; ++binary) {
      const std::string out = Path(binary ? "out.bin.dxf" : "out.dxf");
      ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), binary), 0);
      const std::string got = Shell(
          "/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
          "p = d.modelspace().query('POLYLINE')[0]; "
          "print(p.dxf.color, [(v.dxf.color, v.dxf.linetype) for v in p.vertices][:3])\" '" + out + "' 2>&1");
      EXPECT_EQ(got, "1 [(3, 'DASHED'), (1, 'BYLAYER'), (1, 'BYLAYER')]\n") << binary;
    }
    CDBEndOperation(n);
  }
}

TEST_F(DxfInterop, EveryHandleWrittenIsUniqueAndTheFirstOfEachKeepsIt) {
  // Entity handles near and far: a run from 0x100, the two sides of 2^23,
  // far ones in their thousands, each kind also repeated, and entities
  // without one. A far handle moves the counter past 2^23. (ezdxf gives a
  // repeated handle a new one as it reads, so the file itself is looked at.)
  std::vector<std::string> handles;
  auto hex = [](uint64_t h) {
    char b[24];
    std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(h));
    return std::string(b);
  };
  for (int i = 0; i < 500; ++i) handles.push_back(hex(0x100 + i));
  handles.push_back(hex((1u << 23) - 1));
  handles.push_back(hex(1u << 23));
  for (int i = 0; i < 3000; ++i) handles.push_back(hex(0x10000000ULL + 7 * uint64_t(i)));
  handles.push_back(hex(0xFFFFFFFFFFFFULL));
  const size_t distinct = handles.size();
  for (size_t i = 0; i < distinct; i += 50) handles.push_back(handles[i]);
  handles.push_back(hex(1u << 23));
  handles.push_back("");
  handles.push_back("0");
  Groups g = Header("AC1015", nullptr);
  g.insert(g.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
  for (const std::string& h : handles) {
    g.push_back({0, "LINE"});
    if (!h.empty()) g.push_back({5, h});
    g.insert(g.end(), {{8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "0"}});
  }
  g.insert(g.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  int32_t n = ReadGroups(g);
  ASSERT_GE(n, 0);
  // Twice: the second save meets the handles the first one gave out.
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    const std::string out = Path("out.dxf");
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    std::set<std::string> seen;
    std::vector<std::string> lines;
    std::string type;
    for (const auto& [code, value] : AsciiGroups(Bytes(out))) {
      if (code == 0) type = value;
      if (code != 5 && !(code == 105 && type == "DIMSTYLE")) continue;
      EXPECT_NE(value, "0");
      EXPECT_TRUE(seen.insert(value).second) << value << " written twice";
      if (type == "LINE") lines.push_back(value);
    }
    ASSERT_EQ(lines.size(), handles.size());
    // The first entity of each handle keeps it, in file order.
    for (size_t i = 0; i < distinct; ++i) EXPECT_EQ(lines[i], handles[i]) << i;
  }
  CDBEndOperation(n);
}

TEST_F(DxfInterop, ALineBreakInALayerOrLinetypeNameIsWrittenAsABlank) {
  // Names as a caller may have set them, short and past 64 bytes; the
  // entities name them by handle.
  Groups g = Header("AC1015", nullptr);
  g.insert(g.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
  for (int i = 0; i < 3; ++i)
    g.insert(g.end(), {{0, "LINE"}, {8, "L" + std::to_string(i)}, {6, "T" + std::to_string(i)}, {10, "0"}, {20, "0"},
                       {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"}});
  g.insert(g.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  int32_t n = ReadGroups(g);
  ASSERT_GE(n, 0);
  CRweDrawing* d = Drawing(n);
  const std::string longName = std::string(70, 'x') + "\r\n" + std::string(5, 'y');
  const std::string names[3] = {"two\nlines", longName, "plain"};
  for (int i = 0; i < 3; ++i) {
    const std::string layer = "L" + std::to_string(i), ltype = "T" + std::to_string(i);
    CRweObject* l = d->layers.FindByName(layer.c_str());
    ASSERT_NE(l, nullptr) << layer;
    l->name = d->CopyText(names[i].c_str());
    if (!d->ltypes.FindByName(ltype.c_str())) {
      ASSERT_NE(d->ltypes.MakeRecord(ltype.c_str()), nullptr);
    }
    CRweObject* t = d->ltypes.FindByName(ltype.c_str());
    ASSERT_NE(t, nullptr);
    t->name = d->CopyText(("lt " + names[i]).c_str());
  }
  const std::string out = Path("out.dxf");
  ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
  std::vector<std::string> layers, ltypes;
  std::string type;
  for (const auto& [code, value] : AsciiGroups(Bytes(out))) {
    if (code == 0) type = value;
    if (type != "LINE") continue;
    if (code == 8) layers.push_back(value);
    if (code == 6) ltypes.push_back(value);
  }
  auto blank = [](std::string s) {
    for (char& c : s)
      if (c == '\r' || c == '\n') c = ' ';
    return s;
  };
  ASSERT_EQ(layers.size(), 3u);
  ASSERT_EQ(ltypes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(layers[i], blank(names[i]));
    EXPECT_EQ(ltypes[i], blank("lt " + names[i]));
  }
  CDBEndOperation(n);
}

TEST_F(DxfInterop, EachSaveNamesTheLinetypesOfItsOwnDrawing) {
  // Two drawings whose linetypes share a handle under other names; the
  // second has many more linetypes. Saved one after the other, each entity
  // names its own drawing's linetype.
  auto drawing = [&](const char* name, int others) {
    Groups g = Header("AC1015", nullptr);
    g.insert(g.end(), {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {5, "5"}, {70, "1"}});
    for (int i = -1; i < others; ++i) {
      char h[16];
      std::snprintf(h, sizeof h, "%X", i < 0 ? 0x30 : 0x100 + i);
      g.insert(g.end(), {{0, "LTYPE"}, {5, h}, {2, i < 0 ? name : "EXTRA" + std::to_string(i)}, {70, "0"}, {3, ""},
                         {72, "65"}, {73, "0"}, {40, "0"}});
    }
    g.insert(g.end(), {{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    for (int i = 0; i < 3; ++i)
      g.insert(g.end(), {{0, "LINE"}, {8, "0"}, {6, name}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"},
                         {31, "0"}});
    g.insert(g.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return ReadGroups(g);
  };
  const int32_t a = drawing("DASHED", 0), b = drawing("CENTER", 200);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  for (int32_t n : {a, b, a}) {
    const std::string out = Path("out.dxf");
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    std::vector<std::string> names;
    std::string type;
    for (const auto& [code, value] : AsciiGroups(Bytes(out))) {
      if (code == 0) type = value;
      if (type == "LINE" && code == 6) names.push_back(value);
    }
    EXPECT_EQ(names, std::vector<std::string>(3, n == a ? "DASHED" : "CENTER"));
  }
  CDBEndOperation(a);
  CDBEndOperation(b);
}

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = c >= 'a' && c <= 'z' ? char(c - 32) : c;
  return s;
}

// What a reader such as AutoCAD needs of a file's tables, checked on its
// groups (ezdxf quietly makes the missing records itself, so its audit
// cannot tell): the standard records, no negative table count, and every
// layer, linetype and text style that the header, a layer or an entity
// names found in its table. Each fault as a line; none for a good file.
std::vector<std::string> TableFaults(const std::string& bytes) {
  const auto groups = AsciiGroups(bytes);
  std::map<std::string, std::set<std::string>> records;  // table -> names
  std::vector<std::pair<std::string, std::string>> refs;  // table, name named
  std::vector<std::string> faults;
  std::string section, table, kind;
  bool head = false, named = false;
  for (size_t i = 0; i < groups.size(); ++i) {
    const auto& [code, value] = groups[i];
    if (code == 0 && value == "SECTION" && i + 1 < groups.size()) {
      section = groups[i + 1].second;
      continue;
    }
    if (code == 0) {
      kind = value;
      named = false;
      if (section == "TABLES" && value == "TABLE" && i + 1 < groups.size()) {
        table = groups[++i].second;
        records[table];
        head = true;
      } else if (value == "ENDTAB") {
        table.clear();
      } else {
        head = false;
      }
      continue;
    }
    if (section == "HEADER" && code == 9 && i + 1 < groups.size()) {
      const char* t = value == "$CLAYER" ? "LAYER" : value == "$CELTYPE" ? "LTYPE"
                      : value == "$TEXTSTYLE" ? "STYLE" : value == "$DIMSTYLE" ? "DIMSTYLE" : nullptr;
      if (t) refs.emplace_back(t, groups[++i].second);
    } else if (section == "TABLES" && !table.empty()) {
      if (head && code == 70 && std::stoi(value) < 0) faults.push_back(table + " table count " + value);
      if (!head && code == 2 && !named) records[table].insert(Upper(value)), named = true;
      if (!head && table == "LAYER" && code == 6) refs.emplace_back("LTYPE", value);
    } else if (section == "BLOCKS" || section == "ENTITIES") {
      if (code == 8) refs.emplace_back("LAYER", value);
      if (code == 6) refs.emplace_back("LTYPE", value);
      if (code == 7 && kind == "TEXT") refs.emplace_back("STYLE", value);
    }
  }
  const std::pair<const char*, std::vector<const char*>> standard[] = {
      {"VPORT", {"*ACTIVE"}},        {"LTYPE", {"BYBLOCK", "BYLAYER", "CONTINUOUS"}},
      {"LAYER", {"0"}},              {"STYLE", {"STANDARD"}},
      {"APPID", {"ACAD"}},           {"DIMSTYLE", {"STANDARD"}},
      {"BLOCK_RECORD", {"*MODEL_SPACE", "*PAPER_SPACE"}}};
  for (const auto& [t, names] : standard) {
    if (!records.count(t)) faults.push_back(std::string("no ") + t + " table");
    for (const char* n : names)
      if (records.count(t) && !records[t].count(n)) faults.push_back(std::string(t) + " without " + n);
  }
  for (const auto& [t, name] : refs)
    if (!records[t].count(Upper(name))) faults.push_back(t + " \"" + name + "\" named but not in the table");
  return faults;
}

}  // namespace

TEST_F(DxfInterop, AFileWithoutTheStandardTablesIsWrittenWithThem) {
  const Groups r12{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}};
  const Groups r2000{{0, "SECTION"}, {2, "HEADER"},   {9, "$ACADVER"}, {1, "AC1015"},
                     {9, "$DIMSTYLE"}, {2, "ISO-25"}, {0, "ENDSEC"}};
  auto layer = [](const char* name, const char* handle, const char* ltype) {
    Groups g{{0, "LAYER"}};
    if (handle) g.push_back({5, handle});
    g.insert(g.end(), {{2, name}, {70, "0"}, {62, "7"}});
    if (ltype) g.push_back({6, ltype});
    return g;
  };
  auto ltype = [](const char* name) {
    return Groups{{0, "LTYPE"}, {2, name}, {70, "0"}, {3, ""}, {72, "65"}, {73, "0"}, {40, "0"}};
  };
  auto cat = [](std::initializer_list<Groups> parts) {
    Groups all;
    for (const Groups& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Groups lines{{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},  {8, "WALLS"}, {10, "0"}, {20, "0"},
                     {11, "1"},      {21, "1"},       {0, "TEXT"},  {8, "WALLS"}, {10, "0"}, {20, "0"},
                     {40, "2.5"},    {1, "a"},        {0, "ENDSEC"}, {0, "EOF"}};
  const Groups tablesEnd{{0, "ENDTAB"}, {0, "ENDSEC"}};
  struct Case {
    const char* name;
    Groups file;
    int32_t madeRecords;  // records the save adds to the drawing's tables
  } cases[] = {
      {"R2000 tables of one LAYER table: a layer with an empty linetype, one naming CONTINUOUS",
       cat({r2000, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {70, "2"}},
            layer("0", "10", "CONTINUOUS"), layer("WALLS", "11", ""), tablesEnd, lines}),
       -1},
      {"R12 LAYER table only (an R12 writer's file), a block on a layer no table holds",
       cat({r12, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, "1"}},
            layer("1", nullptr, "CONTINUOUS"), tablesEnd,
            {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "BLK"}, {2, "B1"}, {70, "0"}, {10, "0"}, {20, "0"},
             {30, "0"}, {3, "B1"}, {0, "LINE"}, {8, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "ENDBLK"},
             {8, "BLK"}, {0, "ENDSEC"}},
            {{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {8, "1"}, {2, "B1"}, {10, "0"}, {20, "0"}, {0, "LINE"},
             {8, "1"}, {6, "CONTINUOUS"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "ENDSEC"}, {0, "EOF"}}}),
       -1},
      {"R12 LTYPE table of DASHED alone, a layer without group 6",
       cat({r12, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {70, "1"}, {0, "LTYPE"}, {2, "DASHED"},
                  {70, "0"}, {3, "__ __"}, {72, "65"}, {73, "2"}, {40, "0.75"}, {49, "0.5"}, {49, "-0.25"}},
            {{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2"}}, layer("0", nullptr, "DASHED"),
            layer("WALLS", nullptr, nullptr), tablesEnd, lines}),
       -1},
      {"R12 file that has every standard record: nothing is made",
       cat({r12, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "VPORT"}, {70, "1"}, {0, "VPORT"}, {2, "*ACTIVE"},
                  {70, "0"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "LTYPE"}, {70, "1"}},
            ltype("BYBLOCK"), ltype("BYLAYER"), ltype("CONTINUOUS"),
            {{0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {70, "2"}}, layer("0", nullptr, "CONTINUOUS"),
            layer("WALLS", nullptr, "CONTINUOUS"),
            {{0, "ENDTAB"}, {0, "TABLE"}, {2, "STYLE"}, {70, "1"}, {0, "STYLE"}, {2, "STANDARD"}, {70, "0"},
             {40, "0"}, {41, "1"}, {3, "txt"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "APPID"}, {70, "1"}, {0, "APPID"},
             {2, "ACAD"}, {70, "0"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "DIMSTYLE"}, {70, "1"}, {0, "DIMSTYLE"},
             {2, "STANDARD"}, {70, "0"}},
            tablesEnd, lines}),
       0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t n = ReadGroups(c.file);
    ASSERT_GE(n, 0);
    CRweDrawing* d = Drawing(n);
    auto records = [d] {
      return d->vports.count + d->ltypes.count + d->layers.count + d->styles.count + d->appids.count +
             d->dimStyles.count;
    };
    const int32_t before = records();
    for (int32_t version : {13, 14, 15}) {
      SCOPED_TRACE(version);
      const std::string out = Path("out.dxf");
      ASSERT_EQ(CDBSaveAsDxf(n, out.c_str(), version), 0);
      for (const std::string& f : TableFaults(Bytes(out))) ADD_FAILURE() << f;
      // ezdxf reads it without a complaint (its audit mends nothing).
      const std::string said = Shell("/usr/bin/python3 " + std::string(TEKUMA_TEST_DATA) + "/check_dxf.py '" + out + "' 2>/dev/null");
      EXPECT_EQ(said.substr(0, 2), "0 ") << said;
    }
    if (c.madeRecords >= 0) {
      EXPECT_EQ(records() - before, c.madeRecords);
    }
    // The layer that named no linetype is drawn solid.
    if (auto* walls = static_cast<CRweLayerRecord*>(d->layers.FindByName("WALLS"))) {
      EXPECT_STRCASEEQ(d->ltypes.NameOfHandle(walls->ltype), "CONTINUOUS");
    }
    CDBEndOperation(n);
  }
}

TEST_F(DxfInterop, ALayerKeepsTheLinetypeItNamesWhereverTheFileGivesIt) {
  const Groups head{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"},
                    {0, "SECTION"}, {2, "TABLES"}};
  const Groups layers{{0, "TABLE"}, {2, "LAYER"},  {70, "1"}, {0, "LAYER"},  {2, "WALLS"},
                      {70, "0"},    {62, "3"},     {6, "DASHED"}, {0, "ENDTAB"}};
  const Groups ltypes{{0, "TABLE"}, {2, "LTYPE"}, {70, "1"},   {0, "LTYPE"}, {2, "DASHED"}, {70, "0"}, {3, "__ __"},
                      {72, "65"},   {73, "2"},    {40, "0.75"}, {49, "0.5"}, {49, "-0.25"}, {0, "ENDTAB"}};
  const Groups endTables{{0, "ENDSEC"}};
  const Groups line{{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "WALLS"}, {6, "DASHED"}, {10, "0"},
                    {20, "0"},      {11, "1"},       {21, "1"},   {0, "ENDSEC"}, {0, "EOF"}};
  const Groups none{{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "WALLS"}, {10, "0"}, {20, "0"},
                    {11, "1"},      {21, "1"},       {0, "ENDSEC"}, {0, "EOF"}};
  auto cat = [](std::initializer_list<Groups> parts) {
    Groups all;
    for (const Groups& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* name;
    Groups file;
    int dashes;  // of the layer's linetype record
  } cases[] = {
      {"the LTYPE table after the LAYER table", cat({head, layers, ltypes, endTables, none}), 2},
      {"no LTYPE table, an entity names it", cat({head, layers, endTables, line}), 0},
      {"no LTYPE table, nothing else names it", cat({head, layers, endTables, none}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t n = ReadGroups(c.file);
    ASSERT_GE(n, 0);
    CRweDrawing* d = Drawing(n);
    auto* walls = static_cast<CRweLayerRecord*>(d->layers.FindByName("WALLS"));
    ASSERT_NE(walls, nullptr);
    auto* lt = static_cast<CRweLtypeRecord*>(d->ltypes.FindByHandle(walls->ltype));
    ASSERT_NE(lt, nullptr);
    EXPECT_STREQ(lt->name, "DASHED");
    EXPECT_EQ(lt->dashCount, c.dashes);
    EXPECT_EQ(d->ltypes.FindByName("DASHED"), lt);  // one record of the name
    const std::string out = Path("out.dxf");
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    for (const std::string& f : TableFaults(Bytes(out))) ADD_FAILURE() << f;
    const auto groups = AsciiGroups(Bytes(out));
    bool inWalls = false, named = false;
    for (const auto& [code, value] : groups) {
      if (code == 0) inWalls = false;
      if (code == 2 && value == "WALLS") inWalls = true;
      if (inWalls && code == 6) named = value == "DASHED";
    }
    EXPECT_TRUE(named) << "layer WALLS is not written with DASHED";
    CDBEndOperation(n);
  }
}

TEST_F(DxfInterop, BlocksOfAnR2000FileWithoutTheirBlockRecordsGetRecords) {
  // ezdxf reads such a file (it makes the records); the engine refused it.
  const Groups file{{0, "SECTION"}, {2, "HEADER"},   {9, "$ACADVER"}, {1, "AC1015"},  {0, "ENDSEC"},
                    {0, "SECTION"}, {2, "TABLES"},   {0, "TABLE"},    {2, "LAYER"},   {5, "2"},
                    {70, "1"},      {0, "LAYER"},    {5, "10"},       {2, "0"},       {70, "0"},
                    {62, "7"},      {6, "CONTINUOUS"}, {0, "ENDTAB"}, {0, "ENDSEC"},  {0, "SECTION"},
                    {2, "BLOCKS"},  {0, "BLOCK"},    {5, "20"},       {8, "0"},       {2, "B1"},
                    {70, "0"},      {10, "0"},       {20, "0"},       {30, "0"},      {3, "B1"},
                    {0, "LINE"},    {5, "21"},       {8, "0"},        {10, "0"},      {20, "0"},
                    {11, "1"},      {21, "1"},       {0, "ENDBLK"},   {5, "22"},      {8, "0"},
                    {0, "ENDSEC"},  {0, "SECTION"},  {2, "ENTITIES"}, {0, "INSERT"},  {5, "30"},
                    {8, "0"},       {2, "B1"},       {10, "0"},       {20, "0"},      {0, "LINE"},
                    {5, "9A"},      {8, "0"},        {10, "0"},       {20, "0"},      {11, "1"},
                    {21, "1"},      {0, "ENDSEC"},   {0, "EOF"}};
  const int32_t n = ReadGroups(file);
  ASSERT_GE(n, 0);
  CRweDrawing* d = Drawing(n);
  CRweBlockRecord* b = d->blocks.FindByName("B1");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->first, nullptr);
  EXPECT_EQ(b->first->handle, 0x21u);
  // The record's handle is past every handle of the file (the last entity's 9A).
  EXPECT_GT(b->handle, 0x9Au);
  const std::string out = Path("out.dxf");
  ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
  for (const std::string& f : TableFaults(Bytes(out))) ADD_FAILURE() << f;
  const std::string said = Shell("/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
                                 "print(len(d.blocks.get('B1')), len(d.audit().errors))\" '" + out + "' 2>&1");
  EXPECT_EQ(said, "1 0\n");
  CDBEndOperation(n);
}

// The linetype scale, elevation, thickness and extrusion are kept apart from
// the entity, and only for an entity that gives one of them a value of its
// own (a value equal to the default, as some writers give every entity,
// makes nothing): each reader's path (ASCII, binary) keeps them, the DXF
// and DWG writers write them as read, and an entity without them is
// written without their groups.
TEST_F(DxfInterop, FieldsRarelySetAreKeptOnlyWhereTheyHoldValuesOfTheirOwn) {
  const Groups entities{{0, "LINE"}, {5, "31"},   {8, "0"},      {10, "0"},     {20, "0"},  {30, "0"},   {11, "1"},
                        {21, "1"},   {31, "0"},   {0, "LINE"},   {5, "32"},     {8, "0"},   {48, "0.5"}, {39, "2.5"},
                        {10, "0"},   {20, "0"},   {30, "0"},     {11, "1"},     {21, "1"},  {31, "0"},   {210, "0"},
                        {220, "0"},  {230, "-1"}, {0, "CIRCLE"}, {5, "33"},     {8, "0"},   {48, "1"},   {39, "0"},
                        {10, "2"},   {20, "2"},   {30, "0"},     {40, "1"},     {210, "0"}, {220, "0"},  {230, "1"},
                        {0, "ARC"},  {5, "34"},   {8, "0"},      {38, "4"},     {10, "2"},  {20, "2"},   {30, "0"},
                        {40, "1"},   {50, "0"},   {51, "90"},    {0, "ENDSEC"}, {0, "EOF"}};
  struct Expect {
    RWE_HANDLE handle;
    bool apart;
    double ltscale, elevation, thickness, extrusionZ;
  } expect[] = {{0x31, false, 1.0, 0.0, 0.0, 1.0},
                {0x32, true, 0.5, 0.0, 2.5, -1.0},
                {0x33, false, 1.0, 0.0, 0.0, 1.0},
                {0x34, true, 1.0, 4.0, 0.0, 1.0}};
  auto check = [&expect](CRweDrawing* d, bool fromDxf) {
    CRweEntity* e = d->blocks.model.first;
    for (const Expect& x : expect) {
      SCOPED_TRACE(x.handle);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->handle, x.handle);
      // A DWG read gives a drawn entity its elevation where a DXF file has
      // it in the point: the fields read, not where they are kept, are
      // what the DWG side is held to.
      if (fromDxf) {
        EXPECT_EQ(e->more != nullptr, x.apart);
      }
      EXPECT_EQ(e->Ltscale(), x.ltscale);
      EXPECT_EQ(e->Thickness(), x.thickness);
      EXPECT_EQ(e->Extrusion().z, x.extrusionZ);
      EXPECT_EQ(e->Extrusion().x, 0.0);
      if (fromDxf) {
        EXPECT_EQ(e->Elevation(), x.elevation);
      }
      e = e->next;
    }
  };
  for (dxf_test::Form form : {dxf_test::kCrLf, dxf_test::kBinary}) {
    SCOPED_TRACE(form);
    Groups g = Header("AC1015", nullptr);
    g.insert(g.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
    g.insert(g.end(), entities.begin(), entities.end());
    const int32_t n = ReadGroups(g, form);
    ASSERT_GE(n, 0);
    check(Drawing(n), true);
    // Written as DXF: each entity's own groups, nothing for the others.
    const std::string out = Path("apart.dxf");
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    std::map<std::string, std::set<int>> codes;
    std::string handle;
    for (const auto& [code, value] : AsciiGroups(Bytes(out))) {
      if (code == 0) handle.clear();
      if (code == 5 && handle.empty()) handle = value;
      if (!handle.empty() && (code == 48 || code == 39 || code == 210 || code == 230)) codes[handle].insert(code);
    }
    EXPECT_EQ(codes["31"], std::set<int>{});
    EXPECT_EQ(codes["32"], (std::set<int>{39, 48, 210, 230}));
    EXPECT_EQ(codes["33"], std::set<int>{});
    EXPECT_EQ(codes["34"], std::set<int>{});
    // Written as DWG and read again: the same values.
    const std::string dwg = Path("apart.dwg");
    ASSERT_EQ(CDBSaveAs15(n, dwg.c_str()), 0);
    const int32_t m = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(m, 0) << RWE_Registry().Message();
    check(Drawing(m), false);
    CDBEndOperation(m);
    CDBEndOperation(n);
  }
}
