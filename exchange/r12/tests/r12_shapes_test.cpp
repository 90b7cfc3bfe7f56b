// Text styles load their shape and big-font files: beside the drawing, on
// the support path, or from the control-shape file; font files made by the
// test script from the file layouts.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "exchange/interface/shapetable.h"
#include "exchange/r12/tests/r12fixture.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"

namespace {

using r12test::MakeFont;
using r12test::NoControlFile;
using r12test::TempFolder;

struct Style {
  const char* name;
  const char* font;
  const char* bigfont;
};

// An R12 DXF whose STYLE table holds the styles.
std::string StylesDxf(const std::vector<Style>& styles) {
  std::string s = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                  "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nSTYLE\n 70\n" +
                  std::to_string(styles.size()) + "\n";
  for (const Style& st : styles) {
    s += "  0\nSTYLE\n  2\n" + std::string(st.name) + "\n 70\n0\n 40\n0.0\n 41\n1.0\n";
    if (st.font) s += "  3\n" + std::string(st.font) + "\n";
    if (st.bigfont) s += "  4\n" + std::string(st.bigfont) + "\n";
  }
  return s + "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
}

std::string Upper(std::string s) {
  std::vector<char> b(s.begin(), s.end());
  b.push_back(0);
  sjis::ToUpper(b.data());
  return b.data();
}

// Font info (above 10), A (a move of 20 right), B (a vector of 4), and 300.
const char kFont[] = R"([[0,"INFO","0a020000"],[65,"A","081400"],[66,"B","4000"],[300,"BIG","00"]])";

class ShapeFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  }
  // Opens a DXF of the styles in the folder and reads its tables.
  bool Load(CR12Drawing& d, const std::vector<Style>& styles, const char* support = nullptr) {
    std::string path = t.Put("d.dxf", StylesDxf(styles));
    if (!d.OpenDXF(path.c_str(), CDB_OPEN_READ)) return false;
    d.SetSupportPath(support);
    return d.LoadDXF() == 1;
  }
  NoControlFile nc;
  TempFolder t;
};

TEST_F(ShapeFonts, BesideTheDrawingSharedByASecondStyle) {
  MakeFont(t, "shapes", "txt.shx", kFont);
  CR12Drawing d(nullptr, 0);
  ASSERT_TRUE(Load(d, {{"ONE", "txt", nullptr}, {"TWO", "TXT.SHX", nullptr}}));
  CShapeTable* s = d.GetShapeTable();
  ASSERT_EQ(s->GetFontCount(), 2);
  std::string folder = t.Windows("");
  EXPECT_EQ(std::string(s->GetFont(0)->fileName), Upper(folder) + "TXT.SHX");
  // The second style shares the first one's shapes.
  EXPECT_STREQ(s->GetFont(1)->fileName, "");
  EXPECT_EQ(s->GetFont(1)->shapes, s->GetFont(0)->shapes);
  char a[64], b[64];
  EXPECT_EQ(d.GetShapeName(0, 65, a), 0);
  EXPECT_EQ(d.GetShapeName(1, 65, b), 0);
  EXPECT_STREQ(a, "A");
  EXPECT_STREQ(b, "A");
  // 65, 66 and 300: 67 index entries (0 to 66) and one extra shape.
  EXPECT_EQ(s->GetFont(0)->highest, 66);
  EXPECT_EQ(s->GetFont(0)->shapes->index.size(), 67u);
  EXPECT_EQ(s->GetFont(0)->ExtraCount(), 1);
  EXPECT_EQ(s->GetShapeName(0, 300, a), -1);
  const unsigned char* def = nullptr;
  EXPECT_EQ(s->GetShape(0, 300, &def), 5);  // "BIG", its zero, one byte
  EXPECT_STREQ(reinterpret_cast<const char*>(def), "BIG");
  // By name: the highest number is found, in the first style.
  short style = 9, number = 9;
  EXPECT_EQ(d.GetShapeId(style, number, const_cast<char*>("B")), 0);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(number, 66);
  EXPECT_EQ(s->GetShapeId(style, number, "nothing"), -1);
  EXPECT_EQ(style, -1);
  // Widths in units of the above value (10): a move of 20, a vector of 4.
  double w = 0;
  s->GetShapeWithWidth(0, 65, &def, &w);
  EXPECT_DOUBLE_EQ(w, 2.0);
  s->GetShapeWithWidth(0, 66, &def, &w);
  EXPECT_DOUBLE_EQ(w, 0.4);
  d.CloseDWGFile();
}

// A definition's bytes come out whole, zero bytes inside them included.
TEST_F(ShapeFonts, ShapeDataKeepsItsZeroBytes) {
  MakeFont(t, "shapes", "dat.shx", R"([[0,"INFO","0a020000"],[1,"Z","0800140100"]])");
  CR12Drawing d(nullptr, 0);
  ASSERT_TRUE(Load(d, {{"ONE", "dat", nullptr}}));
  char data[16];
  std::memset(data, 0x55, sizeof data);
  ASSERT_EQ(d.GetShapeData(0, 1, data), 0);
  EXPECT_EQ(std::string(data, 6), std::string("\x08\x00\x14\x01\x00\x00", 6));
  EXPECT_EQ(data[6], 0x55);  // nothing past the definition and its zero
  d.CloseDWGFile();
}

// A SHAPE whose font is missing hands out -1 for style and number but keeps
// its own; with the font beside the drawing its values come out.
TEST_F(ShapeFonts, ShapeWithoutItsFontHandsOutMinusOne) {
  const std::string dwg = r12test::MakeDwg(
      t, "s.dwg",
      "{\"tables\": {\"STYLE\": [{\"name\": \"STANDARD\", \"font\": \"txt\"}]},"
      " \"entities\": [{\"type\": 4, \"point\": [1, 2], \"size\": 3, \"shape_number\": 65, \"style\": 0}]}");
  for (bool font : {false, true}) {
    SCOPED_TRACE(font);
    if (font) MakeFont(t, "shapes", "txt.shx", kFont);
    CR12Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDWG(dwg.c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDWG(), 1);
    CDB_ENTITY e;
    ASSERT_EQ(d.GetEntity(0x40000000, &e), 0);
    EXPECT_EQ(e.shape.style, font ? 0 : -1);
    EXPECT_EQ(e.shape.shape_number, font ? 65 : -1);
    EXPECT_EQ(e.shape.size, 3.0);
    const CDB_ENTITY* own = d.GetEntityList()->GetAt(0)->GetRecord();
    EXPECT_EQ(own->shape.style, 0);
    EXPECT_EQ(own->shape.shape_number, 65);
    d.CloseDWGFile();
  }
}

// A DWG STYLE table loads its fonts the same way, deleted styles keeping
// their places.
TEST_F(ShapeFonts, DwgStylesLoadTheirFonts) {
  MakeFont(t, "shapes", "txt.shx", kFont);
  std::string dwg = r12test::MakeDwg(t, "s.dwg", R"({"tables": {"STYLE": [
      {"name": "STANDARD", "font": "txt"}, {"flags": 128, "name": "GONE", "font": "txt"},
      {"name": "ROMAN", "font": "C:\\fonts\\txt.shx", "oblique": 30}]}})");
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDWG(dwg.c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDWG(), 1);
  ASSERT_EQ(d.GetStyleTableCount(), 3);
  EXPECT_NEAR(d.GetStyleTable(2)->oblique, 30.0, 1e-12);
  EXPECT_STREQ(d.GetStyleTable(2)->font_file, "C:\\fonts\\txt.shx");
  CShapeTable* s = d.GetShapeTable();
  ASSERT_EQ(s->GetFontCount(), 3);
  char name[64];
  EXPECT_EQ(d.GetShapeName(1, 65, name), KDW_FAIL);
  EXPECT_EQ(d.GetShapeName(2, 65, name), 0);
  EXPECT_STREQ(name, "A");
  d.CloseDWGFile();
}

// A font found nowhere leaves an empty font in its style's place; fonts on
// the support path load without any control-shape file.
TEST_F(ShapeFonts, MissingFontKeepsItsPlaceAndSupportPathServes) {
  TempFolder other;
  MakeFont(other, "shapes", "mine.shx", kFont);
  CR12Drawing d(nullptr, 0);
  std::string support = "C:\\nowhere;" + other.Windows("");
  support.pop_back();  // a folder without its last separator
  ASSERT_TRUE(Load(d, {{"LOST", "nothere", nullptr}, {"MINE", "Mine", nullptr}}, support.c_str()));
  CShapeTable* s = d.GetShapeTable();
  EXPECT_EQ(s->ControlFileFailed(), 1);
  ASSERT_EQ(s->GetFontCount(), 2);
  char name[64];
  EXPECT_EQ(d.GetShapeName(0, 65, name), KDW_FAIL);
  EXPECT_EQ(d.GetShapeName(1, 65, name), 0);
  EXPECT_STREQ(name, "A");
  EXPECT_EQ(std::string(s->GetFont(1)->fileName), Upper(other.Windows("MINE.SHX")));
  d.CloseDWGFile();
}

// A STYLE's big font attaches; index entries of code 0 after the first go.
TEST_F(ShapeFonts, BigFontAttachesAndDropsPadding) {
  MakeFont(t, "shapes", "txt.shx", kFont);
  MakeFont(t, "bigfont", "kanji.shx",
           R"({"ranges": [[129, 159], [224, 252]], "index": [[0, 4, 100], [33088, 3, 60], [0, 0, 0]],
               "data_pad": 80})");
  CR12Drawing d(nullptr, 0);
  ASSERT_TRUE(Load(d, {{"J", "txt", "kanji"}, {"K", "txt", "KANJI.SHX"}}));
  CShapeTable* s = d.GetShapeTable();
  ASSERT_EQ(s->GetFontCount(), 2);
  const CBigFont* big = s->GetFont(0)->bigFont.get();
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->indexCount, 2);
  EXPECT_EQ(big->index[1].code, 0x8140);
  EXPECT_EQ(big->IsLeadByte(0x81), 1);
  EXPECT_EQ(big->IsLeadByte(0x41), 0);
  // The second style shares it.
  EXPECT_EQ(s->GetFont(1)->bigFont.get(), big);
  EXPECT_STREQ(s->GetFont(1)->bigFontName, "");
  unsigned char* data = nullptr;
  EXPECT_EQ(s->GetBigFontChar(1, 0x81, 0x40, &data), 3);
  delete[] data;
  EXPECT_EQ(s->GetBigFontChar(1, 0x41, 0x40, &data), 0);
  d.CloseDWGFile();
}

// The control-shape file serves fonts found in no folder; with a wrong
// header it is closed and flagged, and fonts on disk still load.
TEST_F(ShapeFonts, ControlShapeFile) {
  MakeFont(t, "control", "KADWX.SDX",
           R"({"fonts": [
               {"name": "CTRL.SHX", "kind": 66, "shapes": [[0, 0, "INFO", "0a020000"], [65, 1.5, "CA", "081400"]]},
               {"name": "WIDE.SHX", "kind": -1, "highest": 400,
                "shapes": [[65, 2.0, "WA", "00"], [300, 0, "W300", "00"], [301, 0, "W301", "00"]]},
               {"name": "KANJI.SHX", "kind": -2, "ranges": [[129, 159]], "index": [[33088, 2, 0]]}]})");
  kernel::SetWindowsFolders(t.Linux("").c_str(), t.Linux("").c_str());
  {
    CR12Drawing d(nullptr, 0);
    ASSERT_TRUE(Load(d, {{"C", "ctrl", "kanji"}, {"W", "WIDE", nullptr}}));
    CShapeTable* s = d.GetShapeTable();
    EXPECT_EQ(s->ControlFileFailed(), 0);
    EXPECT_EQ(s->DirectoryCount(), 3);
    ASSERT_EQ(s->GetFontCount(), 2);
    EXPECT_STREQ(s->GetFont(0)->fileName, "CTRL.SHX");
    char name[64];
    EXPECT_EQ(d.GetShapeName(0, 65, name), 0);
    EXPECT_STREQ(name, "CA");
    ASSERT_NE(s->GetFont(0)->bigFont, nullptr);
    EXPECT_EQ(s->GetFont(0)->bigFont->index.size(), 1u);
    EXPECT_EQ(d.GetShapeName(1, 65, name), 0);
    EXPECT_STREQ(name, "WA");
    EXPECT_EQ(s->GetFont(1)->ExtraCount(), 2);
    d.CloseDWGFile();
  }
  MakeFont(t, "control", "KADWX.SDX", R"({"header": "ZQNT Control Shapez", "fonts": []})");
  MakeFont(t, "shapes", "txt.shx", kFont);
  CR12Drawing e(nullptr, 0);
  ASSERT_TRUE(Load(e, {{"C", "ctrl", nullptr}}));
  EXPECT_EQ(e.GetShapeTable()->ControlFileFailed(), 1);
  // CTRL is nowhere now: the style falls back to TXT.SHX beside the drawing.
  ASSERT_EQ(e.GetShapeTable()->GetFontCount(), 1);
  EXPECT_EQ(std::string(e.GetShapeTable()->GetFont(0)->fileName), Upper(t.Windows("TXT.SHX")));
  e.CloseDWGFile();
}

// Slots that all name one shape: a few fit in the file and load; 1000 over a
// shape of 1000 bytes cannot lie apart in it and are damage (such offsets
// made 2.6 GB from a 200 KB file).
TEST_F(ShapeFonts, ControlShapesSharingOneDefinition) {
  const std::string big = std::string(2000, '1');
  MakeFont(t, "control", "KADWX.SDX",
           R"({"fonts": [{"name": "FEW", "kind": 3, "alias": true, "shapes": [[0, 1.0, "S", "00"]]},
                         {"name": "MANY", "kind": 999, "alias": true, "shapes": [[0, 1.0, "L", ")" + big + R"("]]}]})");
  kernel::SetWindowsFolders(t.Linux("").c_str(), t.Linux("").c_str());
  CShapeTable s(nullptr);
  ASSERT_EQ(s.OpenControlShapes(), 1);
  ASSERT_EQ(s.LoadFont("FEW", nullptr), 1);
  char name[64];
  EXPECT_EQ(s.GetShapeName(0, 3, name), 1);
  EXPECT_STREQ(name, "S");
  EXPECT_EQ(s.LoadFont("MANY", nullptr), 0);
  EXPECT_EQ(s.GetFontCount(), 1);
}

// A table of 20,000 styles, most naming a font and a big font that are
// nowhere: each style walked every font before it for one to share and
// looked for the missing files again (a DXF of 30,000 such styles took 14 s).
// The styles of the font that is there still share the first one's shapes.
TEST_F(ShapeFonts, ManyStylesOfMissingFontsLoadInLinearTime) {
  MakeFont(t, "shapes", "txt.shx", kFont);
  constexpr int kStyles = 20000;
  std::vector<std::string> names;
  for (int i = 0; i < kStyles; ++i) names.push_back("S" + std::to_string(i));
  std::vector<Style> styles;
  for (int i = 0; i < kStyles; ++i)
    styles.push_back(i % 1000 == 999 ? Style{names[size_t(i)].c_str(), "txt", nullptr}
                                     : Style{names[size_t(i)].c_str(), "gone", "gonebig"});
  CR12Drawing d(nullptr, 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Load(d, styles));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Under the sanitizers a second or so; with the walks and the lookups a minute.
  EXPECT_LT(seconds, 10.0);
  CShapeTable* s = d.GetShapeTable();
  ASSERT_EQ(s->GetFontCount(), kStyles);
  // The missing font falls back to TXT.SHX, read once by the first style.
  EXPECT_EQ(std::string(s->GetFont(0)->fileName), Upper(t.Windows("TXT.SHX")));
  EXPECT_EQ(s->GetFont(0)->bigFont, nullptr);
  for (int i : {1, 999, kStyles - 1}) {
    EXPECT_STREQ(s->GetFont(i)->fileName, "") << i;
    EXPECT_EQ(s->GetFont(i)->shapes, s->GetFont(0)->shapes) << i;
  }
  d.CloseDWGFile();
}

// A style's font replaced at its index; a replacement found nowhere leaves
// the empty stand-in there.
TEST_F(ShapeFonts, LoadFontAtReplacesInPlace) {
  MakeFont(t, "shapes", "txt.shx", kFont);
  MakeFont(t, "shapes", "other.shx", R"([[0,"INFO","01020000"],[70,"F","00"]])");
  CR12Drawing d(nullptr, 0);
  ASSERT_TRUE(Load(d, {{"A", "txt", nullptr}, {"B", "txt", nullptr}}));
  CShapeTable* s = d.GetShapeTable();
  // Names are found through an index that follows every change of the fonts.
  short style, number;
  EXPECT_EQ(s->GetShapeId(style, number, "A"), 65);
  EXPECT_EQ(style, 0);
  ASSERT_EQ(s->LoadFontAt("other", 0, nullptr), 1);
  ASSERT_EQ(s->GetFontCount(), 2);
  EXPECT_EQ(s->GetShapeId(style, number, "F"), 70);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(s->GetShapeId(style, number, "A"), 65);
  EXPECT_EQ(style, 1);
  char name[64];
  EXPECT_EQ(s->GetShapeName(0, 70, name), 1);
  EXPECT_STREQ(name, "F");
  // The second style shared the replaced font's shapes and keeps them.
  EXPECT_EQ(s->GetShapeName(1, 65, name), 1);
  EXPECT_STREQ(name, "A");
  EXPECT_EQ(s->LoadFontAt("absent", 1, nullptr), 0);
  EXPECT_EQ(s->GetFontCount(), 2);
  EXPECT_EQ(s->GetShapeName(1, 65, name), -1);
  EXPECT_EQ(s->GetShapeId(style, number, "A"), -1);
  EXPECT_EQ(s->LoadFontAt("txt", 5, nullptr), 0);
  d.CloseDWGFile();
}

// The width walk stays inside its definition and divides by no zero byte.
TEST(ShapeWidth, HostileDefinitionsEndInsideThemselves) {
  CShapeTable s(nullptr);
  const std::vector<std::pair<std::vector<unsigned char>, double>> cases = {
      {{'S', 0, 3, 0, 8, 10, 0, 0}, 10.0},  // a scale divided by 0 is passed over
      {{'S', 0, 9, 5, 0}, 5.0},             // a repeat run cut off by the end
      {{'S', 0, 8, 4}, 0.0},                // a move missing its y
      {{'S', 0, 5, 5, 5, 5, 5, 0x10, 0}, 0.0},  // a fifth push ends the walk
      {{'S', 0, 6, 0x10, 0}, 0.0},          // a pop from an empty stack too
      {{'S', 0, 14, 0x20, 0x10, 0}, 1.0},   // 14: the next vector moves nothing
      {{'S'}, 0.0},                          // a name without its end
  };
  for (const auto& c : cases) {
    double w = s.MeasureShape(c.first.data(), uint32_t(c.first.size()));
    EXPECT_TRUE(std::isfinite(w));
    EXPECT_DOUBLE_EQ(w, c.second);
  }
}

}  // namespace

namespace {

// The font corpus seeds parse as what they are, so the fuzz entry reaches
// the readers; unifont records are sorted by number.
TEST(ShapeFiles, CorpusSeedsParse) {
  const std::string dir = winpath::ToWindows(TEKUMA_SOURCE_DIR "/exchange/interface/tests/corpus/shx");
  CShapeTable s(nullptr);
  char name[64];
  ASSERT_EQ(s.LoadFontFile((dir + "\\shapes.shx").c_str(), nullptr), 1);
  EXPECT_EQ(s.GetShapeName(0, 65, name), 1);
  EXPECT_STREQ(name, "A");
  ASSERT_EQ(s.LoadFontFile((dir + "\\unifont.shx").c_str(), nullptr), 1);
  EXPECT_EQ(s.GetShapeName(1, 65, name), 1);
  EXPECT_EQ(s.GetFont(1)->ExtraCount(), 1);
  EXPECT_EQ(s.GetFont(1)->shapes->extras[0].number, 20320);
  ASSERT_EQ(s.LoadFontFile((dir + "\\big.shx").c_str(), (dir + "\\big.shx").c_str()), 1);
  ASSERT_NE(s.GetFont(2)->bigFont, nullptr);
  EXPECT_EQ(s.GetFont(2)->bigFont->indexCount, 2);
}

}  // namespace
