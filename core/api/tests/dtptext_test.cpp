// Layout of texts in frames: alignment, indents, tabs, wrapping, the rows
// cut at the frame's height, flowing round other external objects, and the
// measures of a text; plus the inputs that must neither overrun nor hang
// (huge frames, zero fonts, tab stop 0, long texts, rows too narrow for a
// double-byte character).
#include "core/api/dtptext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/styletables.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"

namespace {

const char kA[] = "\x82\xA0";  // two double-byte characters
const char kI[] = "\x82\xA2";

// The expected result: each row followed by CR LF.
std::string Rows(std::initializer_list<const char*> rows) {
  std::string s;
  for (const char* r : rows) s += std::string(r) + "\r\n";
  return s;
}

// Every layer of the window at scale 1 and origin 0, so that drawing
// coordinates are the stored ones. Font 2 is 2 wide with rows 3 apart (2.5
// high): a frame of 2c x 3r holds c columns and r rows.
class DtpTextTest : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    for (LONG i = 0; i < w->CountLayer(); ++i) {
      CAD_LayerRec l;
      ASSERT_EQ(w->GetLayer(&l, i), 0);
      l.Scale = 1.0;
      l.OriginX = l.OriginY = 0.0;
      ASSERT_EQ(w->SetLayer(&l, i), 0);
    }
    SetFont(1, 1, 4.0, 5.0, 4.0);
    SetFont(2, 1, 2.0, 3.0, 2.5);
  }
  void SetFont(int16_t id, char sizeType, double width, double spacing, double height) {
    CAD_FontStruct font = fixture::Font("F", id);
    font.SizeType = sizeType;
    font.Width = width;
    font.LineSpace = spacing;
    font.Size = height;
    if (f->m_fonts.Modify(&font) < 0) {
      ASSERT_EQ(f->m_fonts.Set(&font, -1), 0);
    }
  }
  void SetDrawScale(double s) {
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, w->GetDrawLayer()), 0);
    l.Scale = s;
    ASSERT_EQ(w->SetLayer(&l, w->GetDrawLayer()), 0);
  }
  // The layout of text in a frame of cols x rows cells of font 2 at the origin.
  std::string Lay(const std::string& text, uint32_t format, int cols, int rows, int16_t tab = 4, LONG id = 0) {
    ExternalRectStruct frame{0, 0, 2.0 * cols, 3.0 * rows};
    std::string t = text;
    char* got = CLI_DtpConvText(id, &t[0], format, 2, tab, &frame);
    EXPECT_EQ(t, text) << "the text itself is not changed";
    return got ? std::string(got) : std::string("(null)");
  }
};

const std::string k25 = "abcdefghijklmnopqrstuvwxy";

TEST_F(DtpTextTest, RowsAreAlignedIndentedAndWrapped) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t format;
    int cols, rows;
    int16_t tab;
    std::string want;
  } cases[] = {
      {"left, wrapped at the frame's width", k25, DTP_LEFT, 10, 5, 4, Rows({"abcdefghij", "klmnopqrst", "uvwxy     "})},
      {"right: full rows, then the rest at the right", k25, DTP_RIGHT, 10, 5, 4,
       Rows({"abcdefghij", "klmnopqrst", "     uvwxy"})},
      {"centred: the last row from (10 - 5) / 2", k25, DTP_CENTER, 10, 5, 4,
       Rows({"abcdefghij", "klmnopqrst", "  uvwxy   "})},
      {"left wins over centre and right", "ab", DTP_LEFT | DTP_CENTER | DTP_RIGHT, 4, 1, 4, Rows({"ab  "})},
      {"centre wins over right", "ab", DTP_CENTER | DTP_RIGHT, 4, 1, 4, Rows({" ab "})},
      {"distributed: gap (9 - 3) / 2", "abc", 0, 9, 1, 4, Rows({"a   b   c"})},
      {"distributed: one character stays at the left", "a", 0, 9, 1, 4, Rows({"a        "})},
      {"distributed: an empty line is an empty row", "ab\r\n\r\ncd", 0, 4, 5, 4, Rows({"a  b", "", "c  d"})},
      {"distributed: a full row stays as it is", "abcd", 0, 4, 1, 4, Rows({"abcd"})},
      {"distributed: a double-byte character counts once", std::string("a") + kA + "b", 0, 8, 1, 4,
       Rows({(std::string("a  ") + kA + "  b").c_str()})},
      {"first rows indented", k25 + "\r" + "abc", DTP_LEFT | DTP_INDENT_FIRST, 10, 5, 4,
       Rows({" abcdefghi", "jklmnopqrs", "tuvwxy    ", " abc      "})},
      {"later rows indented", k25, DTP_LEFT | DTP_INDENT_NEXT, 10, 5, 4,
       Rows({"abcdefghij", " klmnopqrs", " tuvwxy   "})},
      {"the first-row indent wins over the later-row one", k25, DTP_LEFT | DTP_INDENT_FIRST | DTP_INDENT_NEXT, 10, 5, 4,
       Rows({" abcdefghi", "jklmnopqrs", "tuvwxy    "})},
      {"no indent without left alignment", "abc", DTP_CENTER | DTP_INDENT_FIRST, 5, 1, 4, Rows({" abc "})},
      {"tab to the next stop of 4", "a\tb\r\nabcd\tx", DTP_LEFT, 10, 5, 4, Rows({"a   b     ", "abcd    x "})},
      {"tab stop 3", "\tx", DTP_LEFT, 6, 1, 3, Rows({"   x  "})},
      {"a tab stop of 0 counts as 1", "a\tb", DTP_LEFT, 4, 1, 0, Rows({"a b "})},
      {"CR, LF, CR LF and LF LF each end one line", "a\rb\nc\r\nd\n\ne", DTP_LEFT, 2, 9, 4,
       Rows({"a ", "b ", "c ", "d ", "e "})},
      {"a final line break makes no row", "a\r\n", DTP_LEFT, 2, 9, 4, Rows({"a "})},
      {"rows cut at the frame's height", "1\r\n2\r\n3", DTP_LEFT, 2, 2, 4, Rows({"1 ", "2 "})},
      {"rows cut in the middle of a paragraph", k25, DTP_LEFT, 10, 2, 4, Rows({"abcdefghij", "klmnopqrst"})},
      {"a double-byte character in the last column waits for the next row", std::string("123456789") + kA + kI,
       DTP_LEFT, 10, 3, 4, Rows({"123456789 ", (std::string(kA) + kI + "      ").c_str()})},
      {"right: a double-byte character takes its column and the one before", std::string("a") + kA, DTP_RIGHT, 5, 1, 4,
       Rows({(std::string("  a") + kA).c_str()})},
      {"a lead byte before a line end is a character of its own", "a\x82\r\nb", DTP_LEFT, 3, 3, 4,
       Rows({"a\x82 ", "b  "})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lay(c.text, c.format, c.cols, c.rows, c.tab), c.want);
  }
}

// A paragraph ends when all its characters are placed: an indented row that
// is exactly full does not leave an empty row after it.
TEST_F(DtpTextTest, AnIndentedParagraphThatEndsOnAFullRowLeavesNoEmptyRow) {
  EXPECT_EQ(Lay("abcdefghijklmnopqrs", DTP_LEFT | DTP_INDENT_FIRST, 10, 5), Rows({" abcdefghi", "jklmnopqrs"}));
  EXPECT_EQ(Lay(std::string(28, 'x') + "\ry", DTP_LEFT | DTP_INDENT_NEXT, 10, 5),
            Rows({"xxxxxxxxxx", " xxxxxxxxx", " xxxxxxxxx", "y         "}));
}

TEST_F(DtpTextTest, FramesAndFonts) {
  // Corners in any order.
  std::string t = "ab";
  ExternalRectStruct turned{8, 3, 0, 0};
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 2, 4, &turned), "ab  \r\n");
  // A frame no taller than the line spacing takes the character height as
  // its pitch: 2.6 holds one row of 2.5, 2.4 none.
  ExternalRectStruct low{0, 0, 8, 2.6};
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 2, 4, &low), "ab  \r\n");
  low.y2 = 2.4;
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 2, 4, &low), "");
  // Narrower than one column: no rows.
  ExternalRectStruct narrow{0, 0, 1.9, 30};
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 2, 4, &narrow), "");
  // A font the project lacks: font 1, 4 wide and 5 apart.
  ExternalRectStruct frame{0, 0, 12, 10};
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 99, 4, &frame), "ab \r\n");
  // A print-size font is times the drawing layer's scale: 1 x 1.5 at
  // scale 2 lays out as font 2 does.
  SetFont(3, 2, 1.0, 1.5, 1.25);
  SetDrawScale(2.0);
  ExternalRectStruct cells{0, 0, 8, 6};
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 3, 4, &cells), "ab  \r\n");
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 2, 4, &cells), "ab  \r\n");
}

TEST_F(DtpTextTest, NullAndEmptyTextsComeBackAndTheResultIsOneBufferOverwritten) {
  ExternalRectStruct frame{0, 0, 20, 30};
  char empty[1] = {0};
  EXPECT_EQ(CLI_DtpConvText(0, empty, DTP_LEFT, 2, 4, &frame), empty);
  EXPECT_EQ(CLI_DtpConvText(0, nullptr, DTP_LEFT, 2, 4, &frame), nullptr);
  std::string a = "first", b = "second";
  char* one = CLI_DtpConvText(0, &a[0], DTP_LEFT, 2, 4, &frame);
  EXPECT_STREQ(one, "first     \r\n");
  char* two = CLI_DtpConvText(0, &b[0], DTP_LEFT, 2, 4, &frame);
  EXPECT_EQ(one, two);
  EXPECT_STREQ(one, "second    \r\n");
  // Without a frame or a current window there is nothing to lay out into.
  EXPECT_STREQ(CLI_DtpConvText(0, &a[0], DTP_LEFT, 2, 4, nullptr), "");
  CAD_WindowData* saved = CurWindow;
  CurWindow = nullptr;
  EXPECT_STREQ(CLI_DtpConvText(0, &a[0], DTP_LEFT, 2, 4, &frame), "");
  CurWindow = saved;
}

// ----- Flowing round other objects -----------------------------------------

// The frame 0..20 x 0..30 (10 columns, 10 rows); another object over rows 2
// and 3 and columns 4 and 5.
class DtpFlowTest : public DtpTextTest {
 protected:
  void SetUp() override {
    DtpTextTest::SetUp();
    own_ = f->InsertExternal(EXTERNAL_TEXT, 0, 0, 20, 30);
    ASSERT_GT(own_, 0);
  }
  LONG Object(double x1, double y1, double x2, double y2) {
    LONG id = f->InsertExternal(EXTERNAL_BITMAP, x1, y1, x2, y2);
    EXPECT_GT(id, 0);
    return id;
  }
  std::string Flow(uint32_t format, const std::string& text) { return Lay(text, format, 10, 10, 4, own_); }
  LONG own_ = 0;
};

const std::string k40 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";

TEST_F(DtpFlowTest, RowsOrColumnsUnderAnotherObjectAreLeftOut) {
  // x 8.5..11: columns trunc(8.5 / 2) = 4 to trunc(11 / 2) = 5; y 19..23.5:
  // rows trunc((30 - 23.5) / 3) = 2 to trunc((30 - 19) / 3) = 3.
  Object(8.5, 19, 11, 23.5);
  EXPECT_EQ(Flow(DTP_LEFT | DTP_FLOW_ROWS, k40),
            Rows({"abcdefghij", "klmnopqrst", "          ", "          ", "uvwxyzABCD", "EFGHIJKLMN"}));
  EXPECT_EQ(Flow(DTP_LEFT | DTP_FLOW_CELLS, k40),
            Rows({"abcdefghij", "klmnopqrst", "uvwx  yzAB", "CDEF  GHIJ", "KLMN      "}));
  // With both, whole rows.
  EXPECT_EQ(Flow(DTP_LEFT | DTP_FLOW_ROWS | DTP_FLOW_CELLS, k40), Flow(DTP_LEFT | DTP_FLOW_ROWS, k40));
  // Without either, the object is not looked at.
  EXPECT_EQ(Flow(DTP_LEFT, k40), Rows({"abcdefghij", "klmnopqrst", "uvwxyzABCD", "EFGHIJKLMN"}));
  // A double-byte character does not go into the column before the object.
  EXPECT_EQ(Flow(DTP_LEFT | DTP_FLOW_CELLS, std::string(20, '.') + "abc" + kA + "d"),
            Rows({"..........", "..........", (std::string("abc   ") + kA + "d ").c_str()}));
  // Right-aligned round the object: the rest fits (need 3 below usable 8).
  EXPECT_EQ(Flow(DTP_RIGHT | DTP_FLOW_CELLS, std::string(20, '.') + "xyz"),
            Rows({"..........", "..........", "       xyz"}));
  EXPECT_EQ(Flow(DTP_RIGHT | DTP_FLOW_CELLS, std::string(20, '.') + "abcdef"),
            Rows({"..........", "..........", "  ab  cdef"}));
}

TEST_F(DtpFlowTest, WhichObjectsAreFlowedRound) {
  const std::string text = std::string(30, 'x');
  const std::string plain = Flow(DTP_LEFT | DTP_FLOW_ROWS, text);
  ASSERT_EQ(plain, Rows({"xxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxxxx"}));
  // Beside the frame (its y edges inside the frame's range, its x range
  // apart) and beyond a corner: not counted.
  Object(30, 0, 40, 10);
  Object(-10, 40, -1, 50);
  EXPECT_EQ(Flow(DTP_LEFT | DTP_FLOW_ROWS, text), plain);
  // Round the whole frame (no edge inside it): not counted either.
  LONG around = Object(-5, -5, 25, 35);
  EXPECT_EQ(Flow(DTP_LEFT | DTP_FLOW_ROWS, text), plain);
  ASSERT_EQ(f->DeleteExternal(around), 0);
  // Over the top-left corner: rows trunc((30 - 40) / 3), raised to 0, to
  // trunc((30 - 27.5) / 3) = 0.
  LONG edge = Object(-5, 27.5, 3, 40);
  EXPECT_EQ(Flow(DTP_LEFT | DTP_FLOW_ROWS, text), Rows({"          ", "xxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxxxx"}));
  // Deleted: no longer counted. Its own rectangle never is.
  ASSERT_EQ(f->DeleteExternal(edge), 0);
  EXPECT_EQ(Flow(DTP_LEFT | DTP_FLOW_ROWS, text), plain);
  // The object is found in drawing coordinates: times the drawing scale.
  SetDrawScale(2.0);
  Object(2, 14, 4, 15);  // at scale 2: y 28..30, row 0
  EXPECT_EQ(Flow(DTP_LEFT | DTP_FLOW_ROWS, text), Rows({"          ", "xxxxxxxxxx", "xxxxxxxxxx", "xxxxxxxxxx"}));
}

TEST_F(DtpFlowTest, OverlappingObjectsLowerTheUsableCountOnceEach) {
  // Columns 0 and 1 of row 0 covered: usable 8, and seven characters are
  // right-aligned; covered twice: usable 6, and they stay left-filled.
  Object(0, 28, 3, 30);
  EXPECT_EQ(Flow(DTP_RIGHT | DTP_FLOW_CELLS, "abcdefg"), Rows({"   abcdefg"}));
  Object(0, 28, 3, 30);
  EXPECT_EQ(Flow(DTP_RIGHT | DTP_FLOW_CELLS, "abcdefg"), Rows({"  abcdefg "}));
}

// ----- Measures ---------------------------------------------------------------

TEST_F(DtpTextTest, RowsAndColumnsOfAText) {
  struct Case {
    const char* text;
    int16_t tab;
    int rows, columns;
  } cases[] = {
      {"ab\r\ncd\r\n", 4, 2, 2},                       // not 3
      {"ab\r\ncd", 4, 2, 2},     {"a\n\nb", 4, 2, 1},  // the empty line between the two line feeds is not counted
      {"a\r\rb", 4, 3, 1},       {"a\tb\r\nabcdef", 4, 2, 6},   {"a\tb", 8, 1, 9},
      {"a\tb", 0, 1, 3},         {"\x82\xA0\x82\xA2", 4, 1, 4}, {"", 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string t = c.text;
    int rows = -1, columns = -1;
    EXPECT_EQ(CLI_DtpGetTextRowClm(&t[0], c.tab, &rows, &columns), 0);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(columns, c.columns);
  }
  int rows = -1, columns = -1;
  EXPECT_EQ(CLI_DtpGetTextRowClm(nullptr, 4, &rows, &columns), 0);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(columns, 0);
}

TEST_F(DtpTextTest, ALongTextIsMeasuredOverItsFirstBytesAndNotChanged) {
  // 5,000 lines of "abc" (25,000 bytes), then an unfinished line that goes
  // on past the walk: it is not counted, and the caller's text stays whole.
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "abc\r\n";
  text += std::string(15000, 'x');
  const std::string copy = text;
  int rows = 0, columns = 0;
  EXPECT_EQ(CLI_DtpGetTextRowClm(&text[0], 4, &rows, &columns), 0);
  EXPECT_EQ(rows, 5000);
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(text, copy);
  // Just below the walk the last line counts.
  std::string shorter = std::string(31000, 'y');
  EXPECT_EQ(CLI_DtpGetTextRowClm(&shorter[0], 4, &rows, &columns), 0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(columns, 31000);
}

TEST_F(DtpTextTest, BlockSizeInPaperMillimetres) {
  double width = 0, height = 0;
  std::string t = "a\tb\r\nc";
  // Font 2 is not of print size: divided by the drawing scale.
  SetDrawScale(2.0);
  EXPECT_EQ(CLI_DtpGetTextRect(&t[0], 0, 2, 4, &width, &height), 0);
  EXPECT_DOUBLE_EQ(width, 5 * 2.0 / 2.0);
  EXPECT_DOUBLE_EQ(height, 2 * 3.0 / 2.0);
  EXPECT_EQ(CLI_DtpGetTextRect(2, 3, 4, &width, &height), 0);
  EXPECT_DOUBLE_EQ(width, 3.0);
  EXPECT_DOUBLE_EQ(height, 6.0);
  // A print-size font is taken as it is.
  SetFont(3, 2, 1.0, 1.5, 1.25);
  EXPECT_EQ(CLI_DtpGetTextRect(3, 3, 4, &width, &height), 0);
  EXPECT_DOUBLE_EQ(width, 3.0);
  EXPECT_DOUBLE_EQ(height, 6.0);
  // A drawing scale of 0 divides nothing.
  SetDrawScale(0.0);
  EXPECT_EQ(CLI_DtpGetTextRect(2, 3, 4, &width, &height), 0);
  EXPECT_DOUBLE_EQ(width, 6.0);
  EXPECT_DOUBLE_EQ(height, 12.0);
}

// Without a project the system's fonts are measured, unscaled; a layout
// needs the project and its window.
TEST_F(DtpTextTest, WithoutAProjectTheSystemFontsMeasure) {
  SystemFontTable.Init();  // whatever an earlier start-up put there
  CAD_FontStruct font = fixture::Font("S", 1);
  font.SizeType = 1;
  font.Width = 3.0;
  font.LineSpace = 7.0;
  ASSERT_EQ(SystemFontTable.Set(&font, -1), 0);
  CAD_FileData* file = CurFile;
  CAD_WindowData* window = CurWindow;
  CurFile = nullptr;
  CurWindow = nullptr;
  double width = 0, height = 0;
  EXPECT_EQ(CLI_DtpGetTextRect(5, 2, 3, &width, &height), 0);  // font 5 is missing: font 1
  EXPECT_DOUBLE_EQ(width, 6.0);
  EXPECT_DOUBLE_EQ(height, 21.0);
  std::string t = "ab";
  ExternalRectStruct frame{0, 0, 20, 30};
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 1, 4, &frame), "");
  CurFile = file;
  CurWindow = window;
  SystemFontTable.Init();
}

TEST_F(DtpTextTest, TabsExpandToTheNextStop) {
  char out[DTP_TAB_OUT_MAX];
  std::string in = "a\tb";
  EXPECT_EQ(CLI_DtpTab2Space(4, &in[0], out), 5);
  EXPECT_STREQ(out, "a   b");
  in = "abcd\tx";
  EXPECT_EQ(CLI_DtpTab2Space(4, &in[0], out), 9);
  EXPECT_STREQ(out, "abcd    x");
  in = std::string(kA) + "\tx";  // a double-byte character takes two columns
  EXPECT_EQ(CLI_DtpTab2Space(4, &in[0], out), 5);
  EXPECT_EQ(std::string(out), std::string(kA) + "  x");
  for (int16_t stop : {0, -3}) {
    in = "\t\t";
    EXPECT_EQ(CLI_DtpTab2Space(stop, &in[0], out), 2);
    EXPECT_STREQ(out, "  ");
  }
  // The output is held to its buffer, never ending inside a character.
  in = std::string(2000, 'a');
  EXPECT_EQ(CLI_DtpTab2Space(4, &in[0], out), int(DTP_TAB_OUT_MAX) - 1);
  EXPECT_EQ(std::strlen(out), DTP_TAB_OUT_MAX - 1);
  in = std::string(DTP_TAB_OUT_MAX - 2, 'a') + kA;
  EXPECT_EQ(CLI_DtpTab2Space(4, &in[0], out), int(DTP_TAB_OUT_MAX) - 2);
  in = "\t";
  EXPECT_EQ(CLI_DtpTab2Space(32767, &in[0], out), int(DTP_TAB_OUT_MAX) - 1);
  EXPECT_EQ(CLI_DtpTab2Space(4, nullptr, out), 0);
  EXPECT_STREQ(out, "");
}

// ----- Inputs that must neither overrun nor hang -----------------------------

// Every row of a result ends with CR LF and the whole stays below the limit.
void ExpectWellFormed(const char* got) {
  ASSERT_NE(got, nullptr);
  const size_t n = std::strlen(got);
  EXPECT_LT(n, DTP_RESULT_MAX);
  if (n > 0) {
    EXPECT_EQ(std::string(got + n - 2), "\r\n");
  }
}

TEST_F(DtpTextTest, HugeFramesAndZeroFonts) {
  std::string t = "abc\r\r\rdef";
  ExternalRectStruct huge{-1e300, -1e300, 1e300, 1e300};
  // A row that wide never fits into the result; distributed empty lines do.
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 2, 4, &huge), "");
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], 0, 2, 4, &huge), "\r\n\r\n");
  std::string alternate;
  for (int i = 0; i < 10000; ++i) alternate += "a\r\r";
  std::string empties;
  for (int i = 0; i < 10000; ++i) empties += "\r\n";
  EXPECT_EQ(std::string(CLI_DtpConvText(0, &alternate[0], 0, 2, 4, &huge)), empties);
  ExternalRectStruct inf{0, 0, 1.0 / 0.0, 1.0 / 0.0};
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 2, 4, &inf), "");
  ExternalRectStruct nan{0, 0, 0.0 / 0.0, 30};
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 2, 4, &nan), "");
  // Tall and narrow: as many rows as fit.
  ExternalRectStruct tall{0, 0, 8, 1e300};
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "ab\r";
  char* got = CLI_DtpConvText(0, &many[0], DTP_LEFT, 2, 4, &tall);
  ExpectWellFormed(got);
  EXPECT_EQ(std::strlen(got), 31998u / 6 * 6);  // rows of "ab  \r\n" while they fit
  // Fonts of no width or no spacing lay nothing out.
  ExternalRectStruct frame{0, 0, 20, 30};
  SetFont(4, 1, 0.0, 3.0, 2.5);
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 4, 4, &frame), "");
  SetFont(4, 1, 2.0, 0.0, 0.0);
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 4, 4, &frame), "");
  SetFont(4, 1, -2.0, -3.0, -2.5);
  EXPECT_STREQ(CLI_DtpConvText(0, &t[0], DTP_LEFT, 4, 4, &frame), "");
}

TEST_F(DtpTextTest, ARowNarrowerThanADoubleByteCharacterEnds) {
  const std::string text = std::string(kA) + kI + "\rb";
  // One column: the characters never fit; the frame's rows are used up.
  EXPECT_EQ(Lay(text, DTP_LEFT, 1, 3), Rows({" ", " ", " "}));
  // Indents need a second column; in one column there is none.
  EXPECT_EQ(Lay("ab", DTP_LEFT | DTP_INDENT_FIRST, 1, 3), Rows({"a", "b"}));
  // An endless frame ends with the result full.
  for (uint32_t format : {uint32_t(DTP_LEFT), uint32_t(0), uint32_t(DTP_RIGHT)}) {
    SCOPED_TRACE(format);
    ExternalRectStruct tall{0, 0, 2, 1e300};
    std::string t = text;
    char* got = CLI_DtpConvText(0, &t[0], format, 2, 4, &tall);
    ExpectWellFormed(got);
    EXPECT_EQ(std::strlen(got), 31998u / 3 * 3);
    EXPECT_EQ(std::string(got).find_first_not_of(" \r\n"), std::string::npos);
  }
}

TEST_F(DtpTextTest, LongTextsAndLongLinesStayInsideTheResult) {
  // 32,000 bytes of short lines in a tall frame: rows until the result is full.
  std::string text;
  while (text.size() < 32000) text += "abcdefg\r\n";
  text.resize(32000);
  ExternalRectStruct tall{0, 0, 20, 1e6};
  char* got = CLI_DtpConvText(0, &text[0], DTP_LEFT, 2, 4, &tall);
  ExpectWellFormed(got);
  EXPECT_EQ(std::strlen(got), 31999u / 12 * 12);
  // One line far over 1,023 bytes, and one of tabs with a huge stop.
  std::string line(5000, 'z');
  ExternalRectStruct frame{0, 0, 200, 3 * 100};
  got = CLI_DtpConvText(0, &line[0], DTP_LEFT, 2, 4, &frame);
  ExpectWellFormed(got);
  std::string want;
  for (int i = 0; i < 50; ++i) want += std::string(100, 'z') + "\r\n";
  EXPECT_EQ(std::string(got), want);
  std::string tabs(3000, '\t');
  got = CLI_DtpConvText(0, &tabs[0], 0, 2, 32767, &frame);
  ExpectWellFormed(got);
  int rows = 0, columns = 0;
  EXPECT_EQ(CLI_DtpGetTextRowClm(&tabs[0], 32767, &rows, &columns), 0);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(columns, int(DTP_LINE_MAX));
}

}  // namespace

namespace {

// An object over an endless frame blocks endless rows; the layout still ends.
TEST_F(DtpFlowTest, AnObjectOverAnEndlessFrameEnds) {
  Object(-1, -1e300, 30, 1e300);
  ExternalRectStruct endless{0, 0, 20, 1e300};
  std::string t = "ab\r\r\rcd";
  for (uint32_t format : {uint32_t(DTP_LEFT), uint32_t(0)}) {
    for (uint32_t flow : {DTP_FLOW_ROWS, DTP_FLOW_CELLS}) {
      char* got = CLI_DtpConvText(own_, &t[0], format | flow, 2, 4, &endless);
      ExpectWellFormed(got);
      EXPECT_EQ(std::string(got).find_first_not_of(" \r\n"), std::string::npos);
    }
  }
}

}  // namespace
