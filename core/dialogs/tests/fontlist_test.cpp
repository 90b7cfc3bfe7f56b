// The font list "dxf.fnt": the line a font update writes, the fields it
// keeps, the lines every reader skips, the names that cannot be keys, and a
// failed write that leaves the old file whole.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/database/records.h"
#include "core/dialogs/fontlist.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {

// The fixture gives each test a directory of its own, where the font list is absent until Put or
// DLG_WriteFontListLine creates it. Tests look at the raw text through Text and Line as well as
// through DLG_ReadFontList, so a mistake shared by writer and reader still shows. file_ is the
// host path for the streams, path_ the Windows form of the same file for the DLG calls.
class FontList : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X in place, so this has to be a writable array and not a pointer to
    // the literal.
    char dir[] = "/tmp/tekuma-fontlist-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    file_ = dir_ + "/dxf.fnt";
    path_ = winpath::ToWindows(file_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static CAD_FontStruct Font(const char* name, double size, double width) {
    // Zeroed first, so Italic and Weight are 0 unless a test sets them; they are the "0 0" before
    // the face in the expected lines.
    CAD_FontStruct f{};
    std::strcpy(f.Name, name);
    std::strcpy(f.FaceName, "ＭＳ 明朝");
    f.Size = size, f.Width = width;
    return f;
  }
  void Put(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  std::string Text() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The value of name's line, "" when there is none.
  std::string Line(const std::string& name) const {
    // The "=" belongs to the key, so looking for "A" does not stop at a line "AB=...". The match
    // is exact in case and ignores sections; an empty value and a missing line both give "".
    const std::string text = Text(), key = name + "=";
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      // A last line without a newline ends with the text; the step past it below then ends the
      // loop.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
      at = end + 1;
    }
    return "";
  }

  std::string dir_, file_, path_;
};

TEST_F(FontList, AFontWithoutALineGetsItsDefaultsAndReadsBackWhole) {
  CAD_FontStruct a = Font("A", 3.5, 1.75);
  ASSERT_TRUE(DLG_WriteFontListLine(a, path_.c_str()));
  // Height takes the size, 3.5, and the width factor is width over size: 1.75 / 3.5 = 0.5.
  EXPECT_EQ(Line("A"), "3.500000 1.750000 3.500000 0.500000 0 0 \"ＭＳ 明朝\"");
  EXPECT_NE(Text().find("[Font-List]"), std::string::npos);

  auto lines = DLG_ReadFontList(path_.c_str());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Name, "A");
  EXPECT_EQ(lines[0].FaceName, "ＭＳ 明朝");
  EXPECT_DOUBLE_EQ(lines[0].Height, 3.5);
  EXPECT_DOUBLE_EQ(lines[0].WidthFactor, 0.5);
}

TEST_F(FontList, HandEditedHeightAndFactorSurviveAnUpdate) {
  Put("; a comment the user keeps\r\n[Font-List]\r\nA=1 1 7.25 0.8 0 0 \"old\"\r\nB=1 1\r\nC=1 1 x 0.8 0 0 \"c\"\r\n");
  CAD_FontStruct a = Font("A", 5.0, 2.5);
  a.Italic = 1, a.Weight = 700;
  ASSERT_TRUE(DLG_WriteFontListLine(a, path_.c_str()));
  // Size, width, italic, weight and face come from the font; 7.25 and 0.8 are taken over from the
  // old line.
  EXPECT_EQ(Line("A"), "5.000000 2.500000 7.250000 0.800000 1 700 \"ＭＳ 明朝\"");
  // Fewer than four fields, or a third that is no number: the defaults.
  ASSERT_TRUE(DLG_WriteFontListLine(Font("B", 4.0, 1.0), path_.c_str()));
  EXPECT_EQ(Line("B"), "4.000000 1.000000 4.000000 0.250000 0 0 \"ＭＳ 明朝\"");
  ASSERT_TRUE(DLG_WriteFontListLine(Font("C", 2.0, 1.0), path_.c_str()));
  // The old line's fourth field, 0.8, was a good number, but it is dropped together with the bad
  // third: 1.0 / 2.0 = 0.5.
  EXPECT_EQ(Line("C"), "2.000000 1.000000 2.000000 0.500000 0 0 \"ＭＳ 明朝\"");
  // rfind from position 0 can match at the very start alone, so this also checks that nothing was
  // put before the comment.
  EXPECT_EQ(Text().rfind("; a comment the user keeps", 0), 0u);
}

TEST_F(FontList, ReadersSkipWhatIsNoValidLine) {
  Put("[Font-List]\r\n"
      "GOOD=2.5 1.25 2.5 1 0 0 \"明朝\"\r\n"
      "HASH=#2.5 1.25 2.5 1 0 0 \"x\"\r\n"
      "SHORT=2.5 1.25 2.5 1 0\r\n"
      "NOQUOTE=2.5 1.25 2.5 1 0 0 face\r\n"
      "EMPTY=\r\n"
      "WORDS=a b c d e f \"g\"\r\n"
      "good=9 9 9 9 1 1 \"second\"\r\n"
      "BLANK=1 2 3 4 1 400 \"ＭＳ ゴシック\"\r\n");
  auto lines = DLG_ReadFontList(path_.c_str());
  ASSERT_EQ(lines.size(), 2u);
  // Keys compare without regard to case: the first of GOOD and good counts.
  EXPECT_EQ(lines[0].Name, "GOOD");
  EXPECT_EQ(lines[0].FaceName, "明朝");
  EXPECT_EQ(lines[1].Name, "BLANK");
  EXPECT_EQ(lines[1].FaceName, "ＭＳ ゴシック");
  EXPECT_EQ(lines[1].Weight, 400);
  EXPECT_TRUE(DLG_ReadFontList((path_ + "-missing").c_str()).empty());
}

TEST_F(FontList, NamesThatWouldBreakTheFileAreNoKeys) {
  struct Case {
    const char* name;
    bool fits;
  } const cases[] = {
      {"標準", true}, {"ゼゾ", true},  // trail bytes 0x5B and 0x5D are no brackets
      {"A=B", false}, {"[A", false},  {"A]", false}, {";A", false}, {"A;", true},
      {"A\tB", false}, {" A", false}, {"A ", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DLG_FontNameFitsList(c.name), c.fits);
    // The empty name goes through the name check alone, not through the writer.
    if (!c.fits && c.name[0]) {
      EXPECT_FALSE(DLG_WriteFontListLine(Font(c.name, 3.5, 1.75), path_.c_str()));
    }
  }
  // No accepted name is written in this test, so a file here would mean that a refused name had
  // reached the disk.
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(FontList, AFailedWriteLeavesTheOldFileWhole) {
  std::string old = "[Font-List]\r\nA=1.000000 1.000000 1.000000 1.000000 0 0 \"a\"\r\n";
  Put(old);
  // Writes beyond the old file's size fail, as on a full disk.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // The default action of SIGXFSZ ends the process; with the signal ignored, the write beyond the
  // limit returns an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // With a line for B added the list is longer than the old one, so its replacement cannot fit
  // under this limit.
  small.rlim_cur = old.size();
  setrlimit(RLIMIT_FSIZE, &small);
  CAD_FontStruct b = Font("B", 3.5, 1.75);
  const bool written = DLG_WriteFontListLine(b, path_.c_str());
  // The limit holds for the whole process, so it is lifted before the first expectation; the
  // result waits in written until then.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(Text(), old);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST(FontListFuzz, TheReaderTakesItsCorpusAndMutants) {
  // TEKUMA_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time.
  EXPECT_EQ(fuzz::CheckCorpus(TEKUMA_SOURCE_DIR "/core/dialogs/tests/corpus/fontlist", fontlist_fuzz::FuzzOne, 1500),
            "");
}

}  // namespace
