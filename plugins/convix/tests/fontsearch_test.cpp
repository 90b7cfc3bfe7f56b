// The nearest-font search through its index: the font the table's own pass
// finds, ties and filters included, at a cost far below a pass a height.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "plugins/convix/dxf/fontsearch.h"

namespace {

// The defaults let a row name just the fields its case turns on: {2.5, 1} is a font of size kind 1
// with frame 0.
struct F {
  double size, width;
  char sizeType = 1;
  short frame = 0;
  const char* face = "";
};

// Keeps the rows in order, so a row's place in a case's braces is the position the tests compare.
std::vector<CAD_FontStruct> Table(const std::vector<F>& fs) {
  std::vector<CAD_FontStruct> out;
  for (const F& f : fs) {
    CAD_FontStruct r{};
    r.Size = f.size;
    r.Width = f.width;
    r.SizeType = f.sizeType;
    r.Frame = f.frame;
    // The copy stops one byte short of the array, and the record was zeroed above, so even a face
    // name that fills the field stays terminated.
    std::strncpy(r.FaceName, f.face, sizeof r.FaceName - 1);
    // Read before the push, so ids run from 1: the font at position 0 gets id 1.
    r.Id = static_cast<short>(out.size() + 1);
    out.push_back(r);
  }
  return out;
}

CAD_FontStruct Key(double size, double width, char sizeType = 1, short frame = 0, const char* face = "") {
  CAD_FontStruct k{};
  k.Size = size;
  k.Width = width;
  k.SizeType = sizeType;
  k.Frame = frame;
  std::strncpy(k.FaceName, face, sizeof k.FaceName - 1);
  return k;
}

// Subtracts addresses, so f must be null or point into this very vector; a pointer into a copy of
// the table would give a meaningless number.
int Position(const std::vector<CAD_FontStruct>& t, const CAD_FontStruct* f) {
  return f ? static_cast<int>(f - t.data()) : -1;
}

// A later font replaces an earlier one when it is at least as near in both size and width. Sizes
// 2.25 and 2.75 both lie 0.25 from 2.5, so there the width decides: widths 9 and 1 give position
// 1, widths 1 and 9 give position 0.
TEST(FontSearch, FindsThePassesFontOnATableOfCases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<F> fonts;
    CAD_FontStruct key;
    int expected;  // position in the table, -1 none
  } cases[] = {
      {"equal fonts: the last wins", {{2.5, 1}, {2.5, 1}}, Key(2.5, 1), 1},
      {"nearest size", {{3, 1}, {2, 1}, {2.5, 1}, {2.75, 1}}, Key(2.5, 1), 2},
      {"a closer size whose width fails still narrows the sizes",
       {{2, 5}, {2.4, 1}, {2.5, 9}}, Key(2.5, 1), 1},
      {"equal differences on both sides: the later", {{2.25, 9}, {2.75, 1}}, Key(2.5, 1), 1},
      {"equal differences, the later wider", {{2.25, 1}, {2.75, 9}}, Key(2.5, 1), 0},
      {"widths ignored under 0.01", {{2.5, 9}, {2.6, 1}, {2.5, 1}, {3, 0}}, Key(2.5, 0), 2},
      {"sizes ignored under 0.01", {{1, 3}, {9, 1}, {5, 1}, {2, 2}}, Key(0.005, 1), 2},
      {"size kind", {{2.5, 1, 2}, {3, 1, 1}, {2.5, 1, 2}}, Key(2.5, 1, 1), 1},
      {"any size kind", {{2.5, 1, 2}, {3, 1, 1}}, Key(2.5, 1, 0), 0},
      {"frame", {{2.5, 1, 1, 1}, {4, 1, 1, 0}}, Key(2.5, 1, 1, 0), 1},
      {"face", {{2.5, 1, 1, 0, "MS Gothic"}, {4, 1, 1, 0, "MS Mincho"}}, Key(2.5, 1, 1, 0, "MS Mincho"), 1},
      {"any face", {{2.5, 1, 1, 0, "MS Gothic"}, {4, 1, 1, 0, "MS Mincho"}}, Key(2.5, 1), 0},
      {"nothing within 1e10", {{5e10, 1}}, Key(2.5, 1), -1},
      {"no width within 1e10", {{2.5, 5e10}}, Key(2.5, 1), -1},
      {"a size that is no number", {{2.5, 1}, {nan, 1}, {9, 1}}, Key(2.5, 1), 2},
      {"a width that is no number", {{2.5, nan}, {2.5, 1}, {3, 1}}, Key(2.5, 1), 1},
      {"no font of the kind", {{2.5, 1, 2}}, Key(2.5, 1, 1), -1},
      {"an empty table", {}, Key(2.5, 1), -1},
  };
  for (const Case& c : cases) {
    const std::vector<CAD_FontStruct> t = Table(c.fonts);
    DXF_FontSearch search;
    // The pass is held to the written answer too, since the tests below take its result as the
    // truth.
    EXPECT_EQ(Position(t, DXF_FontSearch::Linear(t, c.key)), c.expected) << c.what;
    EXPECT_EQ(Position(t, search.Find(t, c.key)), c.expected) << c.what;
  }
}

// Tables of few sizes (many ties, sizes repeated, differences equal on both
// sides) in shuffled orders, against the pass.
TEST(FontSearch, AgreesWithThePassOnShuffledTablesWithTies) {
  // The fixed seed gives a build the same tables and keys on every run, so a reported round and
  // query can be found again.
  std::mt19937 rng(7);
  const double sizes[] = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 10.0};
  const double widths[] = {0.5, 1.0, 1.5, 2.0};
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    // Between 0 and 23 rows, so an empty table can come up as well.
    std::vector<F> fs(rng() % 24);
    for (F& f : fs) {
      f.size = sizes[rng() % 7];
      f.width = widths[rng() % 4];
      f.frame = static_cast<short>(rng() % 5 == 0);
      // The remainder is divided before the addition: 0, 1 and 2 give kind 1, and 3 gives kind 2.
      f.sizeType = static_cast<char>(1 + rng() % 4 / 3);
    }
    const std::vector<CAD_FontStruct> t = Table(fs);
    DXF_FontSearch search;
    for (int q = 0; q < 8; ++q) {
      // The added 0, 0.25 or 0.5 puts keys on and between the sizes: 1.0 + 0.25 is equally far
      // from 1.0 and 1.5. One width in four becomes 0, which switches the width test off, and kind
      // 0 accepts every kind.
      const CAD_FontStruct key = Key(sizes[rng() % 7] + 0.25 * (rng() % 3), widths[rng() % 4] * (rng() % 4 != 0),
                                     static_cast<char>(rng() % 3), static_cast<short>(rng() % 4 == 0));
      ASSERT_EQ(Position(t, search.Find(t, key)), Position(t, DXF_FontSearch::Linear(t, key)))
          << "round " << round << " query " << q;
      ++compared;
    }
  }
  // 3000 rounds of 8 queries; a loop cut short would otherwise pass unnoticed.
  EXPECT_EQ(compared, 24000);
}

// 5,000 and 10,000 text heights against a full table (255 fonts in the
// order an import makes them): the same fonts as the pass, the records the
// index looks at a small share of the pass's and in proportion to the heights.
TEST(FontSearch, ThousandsOfHeightsStayLinear) {
  std::mt19937 rng(11);
  std::vector<F> fs;
  // Sizes run from 0.5 to 100.499 and widths from 0.25 to 2.0 in quarter steps, so widths repeat
  // often while sizes seldom do.
  for (int i = 0; i < 255; ++i) fs.push_back({0.5 + (rng() % 100000) / 1000.0, 0.25 + (rng() % 8) / 4.0});
  const std::vector<CAD_FontStruct> t = Table(fs);
  size_t visits[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    DXF_FontSearch search;
    const int heights = run == 0 ? 5000 : 10000;
    for (int i = 0; i < heights; ++i) {
      // Heights reach about 111.4, past the largest font, so searches off the upper end of the
      // sizes are covered too.
      const double h = 0.3 + (rng() % 1000000) / 9000.0;
      const CAD_FontStruct key = Key(h, h * 0.4);
      ASSERT_EQ(Position(t, search.Find(t, key)), Position(t, DXF_FontSearch::Linear(t, key))) << h;
    }
    visits[run] = search.visited;
    std::printf("%d heights: %zu records looked at (the pass: %zu)\n", heights, search.visited, static_cast<size_t>(heights) * 255);
    // For 5000 heights the pass looks at 1,275,000 records, so the index must stay under 318,750.
    EXPECT_LT(search.visited, static_cast<size_t>(heights) * 255 / 4) << heights;
  }
  // Twice the heights may cost at most 2.2 times the visits; quadratic growth would come to about
  // 4 times. The tenth to spare is needed because the second run draws other heights.
  EXPECT_LT(visits[1], visits[0] * 22 / 10);
}

}  // namespace
