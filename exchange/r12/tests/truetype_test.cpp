// The font functions over TrueType files: fontTools builds the small fonts
// and reads IPA Gothic for comparison; the fonts hang on a drawing handle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

#include "exchange/interface/cdb.h"
#include "exchange/interface/truetype.h"
#include "exchange/r12/tests/r12fixture.h"
#include "platform/kernel/paths.h"
#include "platform/user/msgbox.h"
#include "platform/user/script.h"

using r12test::NoControlFile;
using r12test::TempFolder;

namespace {

const char kScript[] = "exchange/interface/tests/make_ttf.py";
const char kIpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    h = CDBStartFileReading(r12test::MakeDwg(t, "d.dwg", "{}").c_str(), nullptr);
    ASSERT_GE(h, 0);
  }
  void TearDown() override {
    CDBEndOperation(h);
    script::Reset();
  }
  std::string Build(const std::string& kind) {
    int rc = -1;
    std::string out = r12test::RunScript(kScript, "build " + kind + " " + t.Linux(kind + ".ttf"), &rc);
    EXPECT_EQ(rc, 0) << out;
    return t.Windows(kind + ".ttf");
  }
  // One character as the dump of make_ttf.py writes it (simple and empty
  // glyphs), from the library's walks.
  std::string Dump(short font, unsigned code) {
    std::ostringstream s;
    if (SetCurrentChar(h, font, uint16_t(code)) != 1) return "records?";
    unsigned short advance = 0;
    short lsb = 0;
    EXPECT_EQ(GetWidth(h, font, &advance, &lsb), 0);
    EXPECT_EQ(SetGlyf(h, font, 1), 0);
    const short contours = GetContourCount(h, font);
    s << code << ' ' << advance << ' ' << lsb << ' ' << contours;
    if (contours == 0) return s.str();
    s << " ends " << GetFirstEndPoint(h, font);
    for (short c = 1; c < contours; ++c) s << ',' << GetNextEndPoint(h, font);
    EXPECT_EQ(GetNextEndPoint(h, font), -123);
    const short points = GetPointCount(h, font);
    FNT_POINT p;
    s << " steps";
    for (short k = 0; k < points; ++k) {
      EXPECT_EQ(k ? GetNextPoint(h, font, &p) : GetFirstPoint(h, font, &p), 0);
      s << (k ? "," : " ") << p.x << ':' << p.y << ':' << p.onCurve;
    }
    EXPECT_EQ(GetNextPoint(h, font, &p), -123);
    return s.str();
  }
  NoControlFile nc;
  TempFolder t;
  short h = -1;
};

TEST_F(FontTest, SimpleEmptyAndCompositeGlyphs) {
  const short f = InitFont(h, Build("small").c_str());
  ASSERT_EQ(f, 0);
  // The first contour's first points (100, 0) and (150, 20) come out as steps.
  EXPECT_EQ(Dump(f, 'A'), "65 600 100 2 ends 2,5 steps 100:0:1,50:20:1,0:80:1,50:-100:1,60:0:1,-30:50:1");
  EXPECT_EQ(Dump(f, ' '), "32 500 0 0");
  // A code outside every map is glyph 0, the empty .notdef.
  EXPECT_EQ(Dump(f, 'z'), "122 500 0 0");

  // The composite: its own metrics, one record per component.
  ASSERT_EQ(SetCurrentChar(h, f, 'C'), 2);
  unsigned short advance;
  short lsb;
  ASSERT_EQ(GetWidth(h, f, &advance, &lsb), 0);
  EXPECT_EQ(advance, 650);
  EXPECT_EQ(lsb, 10);
  user_compGlyfData d{};
  ASSERT_EQ(SetGlyf(h, f, 1), 0);
  ASSERT_EQ(GetGlyfData(h, f, &d), 0);
  EXPECT_EQ(d.scaleType, 0);  // no scale: left as it was
  EXPECT_EQ(d.argument1, 10);
  EXPECT_EQ(d.argument2, 20);
  EXPECT_EQ(GetContourCount(h, f), 2);
  ASSERT_EQ(SetGlyf(h, f, 2), 0);
  ASSERT_EQ(GetGlyfData(h, f, &d), 0);
  EXPECT_EQ(d.scaleType, 2);
  EXPECT_EQ(d.argument1, 300);
  EXPECT_EQ(d.argument2, -5);
  EXPECT_DOUBLE_EQ(d.xScale, 0.5);
  EXPECT_DOUBLE_EQ(d.yScale, 0.75);
  EXPECT_EQ(GetContourCount(h, f), 1);
  EXPECT_EQ(GetPointCount(h, f), 4);
  EXPECT_EQ(GetFirstEndPoint(h, f), 3);
  EXPECT_EQ(SetGlyf(h, f, 3), -123);
  EXPECT_EQ(SetGlyf(h, f, 0), -123);
  EXPECT_TRUE(script::History().empty());
}

// A composite's points are numbered in 16 bits: 60000 are read, 90000 are
// damage (components naming one large glyph again and again made gigabytes).
TEST_F(FontTest, CompositePointsPastSixteenBitsAreDamage) {
  const short f = InitFont(h, Build("crowded").c_str());
  ASSERT_EQ(f, 0);
  ASSERT_EQ(SetCurrentChar(h, f, 'D'), 2);
  ASSERT_EQ(SetGlyf(h, f, 2), 0);
  EXPECT_EQ(GetPointCount(h, f), 30000);
  EXPECT_EQ(SetCurrentChar(h, f, 'E'), -123);
  EXPECT_EQ(SetGlyf(h, f, 1), -123);
  // The font still reads its other characters.
  EXPECT_EQ(SetCurrentChar(h, f, 'P'), 1);
  EXPECT_EQ(GetPointCount(h, f), 30000);
  EXPECT_TRUE(script::History().empty());
}

TEST_F(FontTest, MapChoiceFollowsTheGlyphCount) {
  // Both maps and at most 256 glyphs: format 0 answers, so 300 is unmapped.
  const short small = InitFont(h, Build("small").c_str());
  EXPECT_EQ(SetCurrentChar(h, small, 300), -123);
  EXPECT_EQ(SetCurrentChar(h, small, 'B'), 1);
  // Over 256 glyphs: format 4 maps 300 to the last glyph.
  const short many = InitFont(h, Build("many").c_str());
  ASSERT_EQ(many, 1);
  ASSERT_EQ(SetCurrentChar(h, many, 300), 1);
  unsigned short advance = 0;
  short lsb;
  ASSERT_EQ(GetWidth(h, many, &advance, &lsb), 0);
  EXPECT_EQ(advance, 777);
}

TEST_F(FontTest, FailuresAndTheirMessageBoxes) {
  // No format-0 or format-4 map: the box, and no font is added.
  EXPECT_EQ(InitFont(h, Build("nomap").c_str()), -123);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].text, "Cmap table format0 and format4 not found");
  EXPECT_EQ(script::History()[0].type, MB_OK);
  EXPECT_EQ(InitFont(h, t.Windows("missing.ttf").c_str()), -123);
  EXPECT_EQ(InitFont(h, t.Put("cut.ttf", std::string("\0\1\0\0\0\7", 6)).c_str()), -123);
  EXPECT_EQ(script::History().size(), 1u);

  const short f = InitFont(h, Build("small").c_str());
  ASSERT_EQ(f, 0);  // the failed ones left no entry
  const short g = InitFont(h, Build("small").c_str());
  ASSERT_EQ(g, 1);
  EXPECT_EQ(ExitFont(h, f), 0);
  // The emptied number fails; the other keeps its number.
  EXPECT_EQ(SetCurrentChar(h, f, 'A'), -123);
  EXPECT_EQ(SetCurrentChar(h, g, 'A'), 1);
  FNT_POINT p;
  struct {
    short font;
    short result;
  } const bad[] = {{f, GetContourCount(h, f)}, {5, GetPointCount(h, 5)}, {-1, GetFirstEndPoint(h, -1)},
                   {f, GetNextEndPoint(h, f)}, {f, GetFirstPoint(h, f, &p)}, {f, GetNextPoint(h, f, &p)}};
  for (const auto& b : bad) EXPECT_EQ(b.result, -123) << b.font;
  ASSERT_EQ(script::History().size(), 7u);
  EXPECT_EQ(script::History()[6].text, "Invalid Handle Passed");
  // The other functions say nothing about a bad number.
  EXPECT_EQ(SetGlyf(h, f, 1), -123);
  EXPECT_EQ(GetWidth(h, 9, nullptr, nullptr), -123);
  EXPECT_EQ(script::History().size(), 7u);

  // An unknown drawing handle.
  EXPECT_EQ(InitFont(200, Build("small").c_str()), -123);
  EXPECT_EQ(CDBGetReadErrorNumber(200), -422);
  EXPECT_EQ(GetContourCount(200, g), -123);
}

TEST_F(FontTest, IpaGothicAgreesWithFontTools) {
  if (access(kIpaGothic, R_OK) != 0) GTEST_SKIP() << "no " << kIpaGothic;
  const short f = InitFont(h, winpath::ToWindows(kIpaGothic).c_str());
  ASSERT_GE(f, 0);
  // ASCII, kana and kanji: "A g 0 @ ~ space あ ア ん ー 漢 字 図 面 鬱".
  const char codes[] = "65 103 48 64 126 32 12354 12450 12435 12540 28450 23383 22259 38754 39729";
  int rc = -1;
  std::istringstream expected(r12test::RunScript(kScript, std::string("dump ") + kIpaGothic + " " + codes, &rc));
  ASSERT_EQ(rc, 0);
  int compared = 0;
  for (std::string line; std::getline(expected, line); ++compared) {
    const unsigned code = unsigned(std::stoul(line));
    EXPECT_EQ(Dump(f, code), line);
  }
  EXPECT_GE(compared, 10);  // composites are left out of the comparison
}

}  // namespace
