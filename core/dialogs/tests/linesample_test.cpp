// The line-style dialog's two drawings: the dash sample (its runs for each
// line type, and the row erased before it is drawn again) and the line-end
// symbols of the pattern lists.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/dialogs/linesample.h"
#include "platform/gdi/tests/canvas.h"

namespace {

using Runs = std::vector<std::pair<int, int>>;

// A dialog of 385 x 229 pixels: both scales 1, a sample 120 pixels long.
DLG_LineScales Unit() { return DLG_LineScalesFor(385, 229); }

TEST(LineSample, ScalesFollowTheDialogsSize) {
  const DLG_LineScales s = DLG_LineScalesFor(760, 429);
  EXPECT_DOUBLE_EQ(s.x, 2.0);
  EXPECT_DOUBLE_EQ(s.y, 2.0);
  EXPECT_EQ(s.itemHeight, 24);
  EXPECT_EQ(s.sampleLength, 240);
  const DLG_SampleRow row = DLG_SampleRowOf(s);
  EXPECT_EQ(row.x0, 496);
  EXPECT_EQ(row.y, 320);
}

struct DashCase {
  const char* what;
  int type;
  double pitch[6];
  size_t runs;
  std::pair<int, int> first, last;
};

TEST(LineSample, DashesOfEachLineType) {
  const DashCase cases[] = {
      // 60 whole periods would fit: 15 are drawn, each 120 / 15 pixels wide.
      {"dotted 1 1", 3, {1, 1}, 15, {0, 4}, {112, 116}},
      // 8 periods cut to 5 (23 pixels each), then the remainder's first
      // dash cut at the row's end, and its gap ends the drawing.
      {"dash-dot 10 2 1 2", 4, {10, 2, 1, 2}, 11, {0, 16}, {115, 120}},
      {"dash-dot-dot, ones", 5, {1, 1, 1, 1, 1, 1}, 12, {0, 5}, {110, 115}},
      // One period at least, though it is longer than the row; what is left
      // of the row takes the next dash, cut at its end.
      {"dotted 200 1", 3, {200, 1}, 2, {0, 119}, {119, 120}},
      {"solid", 1, {}, 1, {0, 120}, {0, 120}},
      {"transparent", 6, {5, 5}, 0, {}, {}},
      {"dashed is not drawn", 2, {5, 5}, 0, {}, {}},
      {"intervals summing to 0", 4, {0, 0, 0, 0}, 0, {}, {}},
      {"empty intervals", 5, {}, 0, {}, {}},
      // A stored entry may hold negative intervals: the sample ends, it
      // does not run backwards for ever.
      {"negative sum", 3, {-2, 1}, 0, {}, {}},
  };
  for (const DashCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Runs runs = DLG_SampleDashes(c.type, c.pitch, Unit());
    ASSERT_EQ(runs.size(), c.runs);
    if (runs.empty()) continue;
    EXPECT_EQ(runs.front(), c.first);
    EXPECT_EQ(runs.back(), c.last);
    for (const auto& r : runs) {
      EXPECT_LT(r.first, r.second);
      EXPECT_LE(r.second, 120);
    }
  }
}

TEST(LineSample, DrawingErasesThePreviousSampleFirst) {
  const COLORREF face = RGB(212, 208, 200);
  Canvas c(400, 240, face);
  const DLG_LineScales s = Unit();
  const DLG_SampleRow row = DLG_SampleRowOf(s);
  const double none[6] = {};
  DLG_PaintLineSample(c.dc, 1, none, s);
  for (int x = row.x0; x < row.x0 + row.length; ++x) ASSERT_EQ(c.At(x, row.y), RGB(0, 0, 0)) << x;

  const double dots[6] = {1, 1};
  DLG_PaintLineSample(c.dc, 3, dots, s);
  // Dashes of 4 pixels, gaps of 4 in the dialog's own colour.
  for (int x = row.x0; x < row.x0 + 120; ++x)
    EXPECT_EQ(c.At(x, row.y), ((x - row.x0) % 8) < 4 ? RGB(0, 0, 0) : face) << x;

  const double zero[6] = {};
  DLG_PaintLineSample(c.dc, 3, zero, s);
  EXPECT_EQ(c.Count(RGB(0, 0, 0)), 0) << "only the erased row is left";
}

TEST(LineEndSymbols, RowsInListOrder) {
  ASSERT_EQ(DLG_LineEndRows, 16);
  const int codes[16] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 6, 7, 8, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(DLG_LineEndSymbols[i].Code, codes[i]) << i;
  EXPECT_STREQ(DLG_LineEndSymbols[0].Label, "なし");
  EXPECT_STREQ(DLG_LineEndSymbols[15].Label, "文字");
}

// One item of 60 x 27 drawn at the top of a drop-down list (left edge 0),
// with symbol scale 1; the pixel at a symbol point.
struct ItemCase {
  const char* what;
  int row;
  POINT at;
  bool ink;
};

TEST(LineEndSymbols, ItemsDrawTheirShapes) {
  DLG_LineScale.symbol = 1.0;
  const ItemCase cases[] = {
      {"filled dot: inside, above the stem", 1, {18, 9}, true},
      {"outlined dot: inside stays clear", 2, {18, 9}, false},
      {"outlined dot: its rim", 2, {10, 13}, true},
      {"dot's stem", 1, {50, 13}, true},
      {"open arrow: apex", 3, {8, 13}, true},
      {"open arrow: inside stays clear", 3, {24, 9}, false},
      {"filled arrow: inside", 6, {24, 11}, true},
      {"upper half arrow has no lower barb", 4, {28, 21}, false},
      {"outward filled arrow: inside", 12, {14, 13}, true},
      {"lower filled half: inside", 14, {12, 9}, true},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(60, 27);
    DLG_DrawLineEndItem(canvas.dc, c.row, 0, 0, 60, 27, 0);
    EXPECT_EQ(canvas.At(c.at.x, c.at.y) == RGB(0, 0, 0), c.ink);
  }
}

TEST(LineEndSymbols, ItemsAreDrawnAtTheirPlaceInTheList) {
  DLG_LineScale.symbol = 1.0;
  Canvas canvas(60, 81);
  // The third item of the drop-down list: 54 pixels down.
  DLG_DrawLineEndItem(canvas.dc, 1, 0, 54, 60, 81, 0);
  const RECT ink = canvas.Box(RGB(0, 0, 0));
  EXPECT_EQ(ink.top, 54 + 5);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.right, 57);
}

TEST(LineEndSymbols, TextRowsAndSelectedItems) {
  DLG_LineScale.symbol = 1.0;
  const COLORREF blue = RGB(0, 0, 128);
  for (int row : {0, 15}) {
    Canvas canvas(60, 27);
    DLG_DrawLineEndItem(canvas.dc, row, 0, 0, 60, 27, 0);
    EXPECT_GT(canvas.Count(RGB(0, 0, 0)), 20) << "the text of row " << row;
    EXPECT_EQ(canvas.Box(RGB(0, 0, 0)).left >= 3, true);
  }
  // A selected item draws on the list's highlight in the highlight-text
  // colour, and nothing of it stays black.
  Canvas canvas(60, 27, blue);
  DLG_DrawLineEndItem(canvas.dc, 6, 0, 0, 60, 27, 1);
  EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 0);
  EXPECT_EQ(canvas.At(24, 11), GetSysColor(COLOR_HIGHLIGHTTEXT));
  EXPECT_EQ(canvas.At(50, 13), GetSysColor(COLOR_HIGHLIGHTTEXT));
  // Rows past the table draw nothing.
  Canvas none(60, 27);
  DLG_DrawLineEndItem(none.dc, 16, 0, 0, 60, 27, 0);
  DLG_DrawLineEndItem(none.dc, -1, 0, 0, 60, 27, 0);
  EXPECT_EQ(none.Count(RGB(255, 255, 255)), 60 * 27);
}

}  // namespace
