// Pattern definition files: header and name, shape lines and their values,
// blanks, pieces of long lines, text-mode line ends, damaged input.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/database/patternfile.h"
#include "core/database/styletables.h"
#include "platform/kernel/paths.h"

namespace {

// Files written into a folder of their own, named by Windows paths.
class PatternFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's with the generated suffix, so the template must be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/tekuma-patfile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // rmdir removes only an empty folder, so the files go first. A name written twice in one test,
  // such as edge.pat, is listed twice; its second remove just fails.
  void TearDown() override {
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  // Binary mode puts CR LF, lone CR and Ctrl-Z on disk exactly as given. The temporary stream
  // closes at the end of its statement, so the bytes are flushed before a loader opens the file.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    files_.push_back(path);
    return winpath::ToWindows(path);
  }

  std::string dir_;
  // Host paths, as remove needs them; the tests themselves get the Windows form from Write.
  std::vector<std::string> files_;
};

// Collects the shapes stored under one id, in table order. The result of GetFormat needs no check,
// as the index stays below CountFormat.
std::vector<CAD_PatFormStruct> Lines(CAD_PatternTable& t, int16_t id) {
  std::vector<CAD_PatFormStruct> out;
  for (LONG i = 0; i < t.CountFormat(); ++i) {
    CAD_PatFormStruct f;
    t.GetFormat(&f, i);
    if (f.FormatId == id) out.push_back(f);
  }
  return out;
}

// Names a shared fixture, which is not entered in files_, so TearDown leaves it in place.
std::string DataPath(const char* name) { return winpath::ToWindows(std::string(TEKUMA_TEST_DATA) + "/" + name); }

}  // namespace

TEST_F(PatternFiles, BrickFileLoadsItsLineArcAndCircle) {
  // The fixture has CR LF line ends, a Shift-JIS name and a comment line.
  const std::string path = DataPath("brick.pat");
  CAD_PatternTable t;
  char name[19];
  ASSERT_EQ(t.LoadFormatName(path.c_str(), name), 0);
  EXPECT_STREQ(name, "レンガ");
  ASSERT_EQ(t.LoadFormatData(path.c_str(), 7), 0);
  std::vector<CAD_PatFormStruct> l = Lines(t, 7);
  ASSERT_EQ(l.size(), 3u);

  EXPECT_EQ(l[0].Kind, PATFORM_LINE);
  // One code per value: 0 for a plain number, 1 to 5 for DX, DY, DX/2, DY/2 and OF. Here the third
  // value of the line is DX.
  const char lineConst[5] = {0, 0, 1, 0, 0};
  EXPECT_EQ(std::memcmp(l[0].Const, lineConst, 5), 0);
  EXPECT_EQ(l[0].Value[0], 0.0);
  EXPECT_EQ(l[0].Value[1], 0.5);
  EXPECT_EQ(l[0].Value[3], 0.5);

  EXPECT_EQ(l[1].Kind, PATFORM_ARC);
  const char arcConst[5] = {3, 2, 4, 0, 0};
  EXPECT_EQ(std::memcmp(l[1].Const, arcConst, 5), 0);
  EXPECT_EQ(l[1].Value[3], 0.0);
  EXPECT_EQ(l[1].Value[4], 180.0);

  EXPECT_EQ(l[2].Kind, PATFORM_CIRCLE);
  // A circle has three values, so the last two codes must stay 0.
  const char circleConst[5] = {5, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(l[2].Const, circleConst, 5), 0);
  EXPECT_EQ(l[2].Value[1], -1.25);
  EXPECT_EQ(l[2].Value[2], 2500.0);
}

TEST_F(PatternFiles, HeaderFailures) {
  struct Case {
    const char* name;
    std::string text;
    LONG want;
  };
  // -2 means the first line lacks the opening word in its exact case; -3 means the word is there
  // but the version is not on the same line. Blanks do not count, so "V e r 1.0" passes.
  const Case cases[] = {
      {"empty", "", -2},
      {"version_on_line_2", "TekumaPattern\nVer1.0\nLINE1,2,3,4;\n", -3},
      {"version_only", "Ver1.0\nname;\n", -2},
      {"other_case", "tekumapattern ver1.0\nname;\n", -2},
      {"words_together", "TekumaPatternVer1.0\nname;\n", 0},
      {"blanks_inside", "Tekuma Pattern  V e r 1.0\nname;\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(std::string(c.name) + ".pat", c.text);
    CAD_PatternTable t;
    // This shape sits under the id loaded below. A load that is accepted moves older shapes of its
    // id to id 0, so a refused file that had already begun to change the table would show as a
    // count other than 1.
    CAD_PatFormStruct keep{};
    keep.FormatId = 3;
    keep.Kind = 1;
    t.SetFormat(&keep, 0);
    // The junk proves that a refused load itself empties the name.
    char name[19] = "junk";
    EXPECT_EQ(t.LoadFormatName(path.c_str(), name), c.want);
    if (c.want != 0) {
      EXPECT_STREQ(name, "");
    }
    EXPECT_EQ(t.LoadFormatData(path.c_str(), 3), c.want);
    // A refused file changes nothing.
    if (c.want != 0) {
      EXPECT_EQ(Lines(t, 3).size(), 1u);
    }
  }
  CAD_PatternTable t;
  char name[19];
  EXPECT_EQ(t.LoadFormatName(winpath::ToWindows(dir_ + "/missing.pat").c_str(), name), -1);
  EXPECT_EQ(t.LoadFormatData(winpath::ToWindows(dir_ + "/missing.pat").c_str(), 1), -1);
  EXPECT_EQ(t.LoadFormatName(nullptr, name), -1);
}

TEST_F(PatternFiles, NameLine) {
  struct Case {
    const char* label;
    std::string line2;
    // The size passed to the loader, terminator included; the real buffer is 64 bytes in each
    // case.
    size_t size;
    const char* want;
  };
  const Case cases[] = {
      {"semicolon_crlf", "Brick;\r\n", 19, "Brick"},
      {"blanks_removed", " B r i c k ; tail\n", 19, "Brick"},
      {"no_semicolon_no_break", "Brick\r\n", 19, "Brick"},
      {"no_line_2", "", 19, ""},
      // 18 characters fit a pattern record; a double-byte character that
      // would straddle the cut is left out whole.
      {"cut_to_18", "ABCDEFGHIJKLMNOPQRSTUVWXYZ;\n", 19, "ABCDEFGHIJKLMNOPQR"},
      {"cut_on_character", "ABCDEFGHIJKLMNOPQ漢字;\n", 19, "ABCDEFGHIJKLMNOPQ"},
      {"larger_buffer", "ABCDEFGHIJKLMNOPQ漢字;\n", 64, "ABCDEFGHIJKLMNOPQ漢字"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = Write(std::string(c.label) + ".pat", "TekumaPattern Ver1.0\n" + c.line2);
    CAD_PatternTable t;
    char name[64];
    // With no zero byte in the buffer beforehand, the comparison holds only if the loader writes
    // the terminator, also when there is no second line and the name is empty.
    std::memset(name, 'z', sizeof name);
    ASSERT_EQ(t.LoadFormatName(path.c_str(), name, c.size), 0);
    EXPECT_STREQ(name, c.want);
  }
}

TEST_F(PatternFiles, ShapeLinesAndTheirCounts) {
  struct Case {
    const char* label;
    std::string body;  // after the header and the name
    // -4 reports at least one damaged shape line. It does not stop the load: the damaged line is
    // stored with the values it has, and later lines are still read.
    LONG want;
    std::vector<int> counts;  // per stored line: the values read
  };
  // A value counts only once a separator or line break ends it. "LINE1,2,3,4" at the end of the
  // file therefore yields three values and -4, while the same text with a line break yields four
  // and 0.
  const Case cases[] = {
      {"blanks_count_for_nothing", "L I N E 1 , 2 , D X / 2 , 4 ;\n", 0, {4}},
      {"last_value_at_eof_without_separator", "LINE1,2,3,4", -4, {3}},
      {"last_value_ended_by_line_break", "LINE1,2,3,4\n", 0, {4}},
      {"other_lines_skipped", "\n; comment\nREM LINE\nline1,2,3,4;\nCIRCLE1,2,3;\n", 0, {3}},
      // The line break ends a third, empty value.
      {"too_few_then_good", "ARC1,2;\nLINE1,2,3,4;\n", -4, {3, 4}},
      {"extra_values_ignored", "CIRCLE1,2,3,4,5,6;\n", 0, {3}},
      {"empty_tokens_are_zero", "LINE,,,;\n", 0, {4}},
      {"bare_keyword", "LINE\n", -4, {1}},
      {"ctrl_z_ends_the_file",
       "CIRCLE1,2,3;\n\x1A"
       "LINE1,2,3;\n",
       0,
       {3}},
      {"lone_cr_separates", "CIRCLE1\r2\r3\r\n", 0, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = Write(std::string(c.label) + ".pat", "TekumaPattern Ver1.0\nN;\n" + c.body);
    CAD_PatternTable t;
    EXPECT_EQ(t.LoadFormatData(path.c_str(), 2), c.want);
    std::vector<CAD_PatFormStruct> l = Lines(t, 2);
    ASSERT_EQ(l.size(), c.counts.size());
    for (size_t i = 0; i < l.size(); ++i) {
      // The values read are the first ones; the rest stay 0.
      for (int k = c.counts[i]; k < 5; ++k) EXPECT_EQ(l[i].Value[k], 0.0) << i << "," << k;
    }
  }
  // The blank-laden line reads DX/2 as its third value.
  std::string path = Write("dx2.pat", "TekumaPattern Ver1.0\nN;\nL I N E 1 , 2 , D X / 2 , 4 ;\n");
  CAD_PatternTable t;
  ASSERT_EQ(t.LoadFormatData(path.c_str(), 2), 0);
  CAD_PatFormStruct f;
  ASSERT_EQ(t.GetFormat(&f, 0), 0);
  // Code 3 is DX/2; the values around it keep their places.
  EXPECT_EQ(f.Const[2], 3);
  EXPECT_EQ(f.Value[0], 1.0);
  EXPECT_EQ(f.Value[3], 4.0);
}

TEST_F(PatternFiles, LongLinesAreReadInPiecesOf255) {
  // The first piece ends inside the blanks: its last token has no separator.
  std::string line = "LINE1,2,3" + std::string(300, ' ') + ",4;\n";
  std::string path = Write("long.pat", "TekumaPattern Ver1.0\nN;\n" + line + "CIRCLE1,2,3;\n");
  CAD_PatternTable t;
  EXPECT_EQ(t.LoadFormatData(path.c_str(), 1), -4);
  // The first piece holds the 9 characters of "LINE1,2,3" and 246 blanks. The other 54 blanks and
  // ",4;" form a piece with no keyword, which is skipped, so only the damaged line and the circle
  // are stored.
  ASSERT_EQ(t.CountFormat(), 2);
  CAD_PatFormStruct f;
  t.GetFormat(&f, 0);
  EXPECT_EQ(f.Kind, PATFORM_LINE);
  EXPECT_EQ(f.Value[1], 2.0);
  EXPECT_EQ(f.Value[2], 0.0);
  t.GetFormat(&f, 1);
  EXPECT_EQ(f.Kind, PATFORM_CIRCLE);

  // 254 characters and the break make one piece; 255 characters leave the
  // break to the next piece, so the last value has no separator.
  struct Case {
    size_t blanks;
    LONG want;
    LONG values;
  };
  // "CIRCLE1,2," is 10 characters; with 243 blanks and the 3 that makes 254, and the break is the
  // 255th. One more blank pushes the break into a piece of its own, which stores nothing, so the
  // count is 1 both times.
  for (const Case& c : {Case{243, 0, 3}, Case{244, -4, 2}}) {
    SCOPED_TRACE(c.blanks);
    std::string l = "CIRCLE1,2," + std::string(c.blanks, ' ') + "3\n";
    path = Write("edge.pat", "TekumaPattern Ver1.0\nN;\n" + l);
    CAD_PatternTable u;
    EXPECT_EQ(u.LoadFormatData(path.c_str(), 1), c.want);
    ASSERT_EQ(u.CountFormat(), 1);
    u.GetFormat(&f, 0);
    EXPECT_EQ(f.Value[2], c.values == 3 ? 3.0 : 0.0);
  }
}

TEST_F(PatternFiles, OverlongTokensAreNoValues) {
  // 99 characters still read as a number; 100 make the line damaged.
  std::string ok99 = "1" + std::string(97, '0') + "5";  // 99 characters
  std::string bad100 = std::string(100, '7');
  std::string path = Write("tokens.pat", "TekumaPattern Ver1.0\nN;\nCIRCLE" + ok99 + ",2,3;\n");
  CAD_PatternTable t;
  EXPECT_EQ(t.LoadFormatData(path.c_str(), 1), 0);
  CAD_PatFormStruct f;
  t.GetFormat(&f, 0);
  // All 99 digits must be read: dropping the last one would give about 1e97. The 5 itself is far
  // below the precision of a double at this size.
  EXPECT_DOUBLE_EQ(f.Value[0], 1e98 + 5);

  path = Write("tokens2.pat", "TekumaPattern Ver1.0\nN;\nCIRCLE" + bad100 + ",2,3;\n");
  CAD_PatternTable u;
  EXPECT_EQ(u.LoadFormatData(path.c_str(), 1), -4);
  u.GetFormat(&f, 0);
  // The overlong token still takes up its place as 0, so 2 and 3 do not move forward.
  EXPECT_EQ(f.Value[0], 0.0);
  EXPECT_EQ(f.Value[1], 2.0);
  EXPECT_EQ(f.Value[2], 3.0);
}

TEST_F(PatternFiles, LoadingTwiceUnderOneIdKeepsTheFirstUnderZero) {
  std::string a = Write("a.pat", "TekumaPattern Ver1.0\nA;\nLINE1,1,1,1;\nCIRCLE1,1,1;\n");
  std::string b = Write("b.pat", "TekumaPattern Ver1.0\nB;\nARC2,2,2,2,2;\n");
  CAD_PatternTable t;
  ASSERT_EQ(t.LoadFormatData(a.c_str(), 4), 0);
  ASSERT_EQ(t.LoadFormatData(b.c_str(), 4), 0);
  // The line and circle of the first file are not removed but renumbered to id 0, so the table
  // keeps growing with each reload.
  EXPECT_EQ(Lines(t, 0).size(), 2u);
  std::vector<CAD_PatFormStruct> l = Lines(t, 4);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].Kind, PATFORM_ARC);
  // The iteration over the id finds the new run.
  CAD_PatFormStruct f;
  ASSERT_EQ(t.StartFormatData(4), 0);
  EXPECT_EQ(t.GetFormatData(&f), 0);
  EXPECT_EQ(f.Value[0], 2.0);
  // The run under id 4 holds one arc; the second call reports its end and does not go on to the
  // shapes under id 0.
  EXPECT_EQ(t.GetFormatData(&f), -1);
}

TEST(PatternValues, NumbersAsTheRunTimeReadsThem) {
  struct Case {
    const char* token;
    double want;
  };
  // The longest leading part that forms a decimal number counts: "12abc" gives 12, and "1e" gives
  // 1 because no exponent digits follow. Today's strtod would read "0x10" as 16 and accept "inf"
  // and "nan", so it cannot simply stand in here.
  const Case cases[] = {
      {"1.5", 1.5}, {"-2e3", -2000}, {"+.5", 0.5},    {"5.", 5.0},  {"1e", 1.0},   {"12abc", 12.0},
      {"abc", 0.0}, {"", 0.0},       {"0x10", 0.0},   {"inf", 0.0}, {"nan", 0.0},  {".", 0.0},
      {"-", 0.0},   {"\t7", 7.0},    {"1E+2", 100.0}, {"0.1", 0.1}, {"DX/3", 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(CAD_PatternNumber(c.token), c.want) << c.token;
}

TEST(PatternValues, ShapeParser) {
  CAD_PatFormStruct f;
  // Starts as true so that the check after the first call proves the parser clears it even when
  // the line is no shape.
  bool damaged = true;
  EXPECT_EQ(CAD_ParsePatternShape("COMMENT", &f, &damaged), -1);
  EXPECT_FALSE(damaged);
  EXPECT_EQ(CAD_ParsePatternShape("ARCDX,DY,DX/2,DY/2,OF;", &f, &damaged), 5);
  EXPECT_FALSE(damaged);
  const char codes[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(std::memcmp(f.Const, codes, 5), 0);
  // A symbol is kept only as its code; the number beside it stays 0.
  for (double v : f.Value) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(f.FormatId, 0);
  // Symbols are exact: "dx" and "DX2" are numbers (0).
  EXPECT_EQ(CAD_ParsePatternShape("CIRCLEdx,DX2,OF\n", &f, &damaged), 3);
  EXPECT_EQ(f.Const[0], 0);
  EXPECT_EQ(f.Const[1], 0);
  EXPECT_EQ(f.Const[2], 5);
  // A double-byte character whose trail byte is no separator stays in its token.
  EXPECT_EQ(CAD_ParsePatternShape("CIRCLE表,2;", &f, &damaged), 2);
  // Two values were read where a circle needs three.
  EXPECT_TRUE(damaged);
  // Kinds run from 1 to 3; one outside them has no values.
  EXPECT_EQ(CAD_PatternShapeCount(4), 0);
}

TEST_F(PatternFiles, DamagedFilesFailClearly) {
  // Random damage to a sound file: every load answers one of the results,
  // and what is stored stays within its record.
  const std::string sound =
      "TekumaPattern Ver1.0\r\nレンガ;\r\nLINE0,0.5,DX,0.5;\r\nARCDX/2,DY,DY/2,0,180;\r\n"
      "CIRCLEOF,-1.25,2.5e3;\r\n";
  // The fixed seed lets a failing round be repeated with the same build.
  std::mt19937 rng(20261216);
  // The literal is split after \xFF because a hex escape would otherwise swallow the digits that
  // follow.
  const char alphabet[] =
      "LINEARCO,;./\r\n \x1A\x81\xFF"
      "0123456789DXYF-+e";
  for (int round = 0; round < 300; ++round) {
    std::string text = sound;
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      // The position may equal the length, which is valid for an insert but not for the other two
      // edits, hence their guards. The + 1 also keeps the modulus above zero when the text has
      // become empty.
      size_t at = rng() % (text.size() + 1);
      switch (rng() % 3) {
        case 0:
          if (at < text.size()) text[at] = alphabet[rng() % (sizeof alphabet - 1)];
          break;
        // A run of up to 150 equal characters can pass the 99-character limit of a token, and
        // several runs can carry a line over the 255-character piece.
        case 1: text.insert(at, std::string(1 + rng() % 150, alphabet[rng() % (sizeof alphabet - 1)])); break;
        default:
          if (at < text.size()) text.erase(at, 1 + rng() % 20);
          break;
      }
    }
    std::string path = Write("fuzz.pat", text);
    CAD_PatternTable t;
    char name[19];
    LONG rn = t.LoadFormatName(path.c_str(), name);
    ASSERT_TRUE(rn == 0 || rn == -2 || rn == -3) << rn;
    ASSERT_LT(std::strlen(name), sizeof name);
    LONG rd = t.LoadFormatData(path.c_str(), 5);
    // Both loaders must agree on the header: the data load answers 0 or -4 exactly when the name
    // load accepted the file.
    ASSERT_EQ(rd == 0 || rd == -4, rn == 0) << rd;
    for (LONG i = 0; i < t.CountFormat(); ++i) {
      CAD_PatFormStruct f;
      ASSERT_EQ(t.GetFormat(&f, i), 0);
      // The table is new in each round, so no shape can have been moved to id 0.
      ASSERT_EQ(f.FormatId, 5);
      ASSERT_GE(f.Kind, 1);
      ASSERT_LE(f.Kind, 3);
      for (int k = 0; k < 5; ++k) ASSERT_TRUE(f.Const[k] >= 0 && f.Const[k] <= 5);
    }
    std::remove((dir_ + "/fuzz.pat").c_str());
    // Write adds an entry each round; dropping it here keeps files_ from collecting 300 copies of
    // one path.
    files_.pop_back();
  }
}
