// Name comparison, table copies, boxes of elements, text and table
// measures, rounding.
#include <gtest/gtest.h>

#include <cmath>

#include "core/database/prjutil.h"

// The result is 1 for equal, not the 0 of strcmp, and a name that is only the start of the other
// counts as different whichever side it is on.
TEST(Utils, StrEqual) {
  EXPECT_EQ(PRJ_StrEqual("", ""), 1);
  EXPECT_EQ(PRJ_StrEqual("壁", "壁"), 1);
  EXPECT_EQ(PRJ_StrEqual("abc", "abcd"), 0);
  EXPECT_EQ(PRJ_StrEqual("abcd", "abc"), 0);
}

// Line breaks count as bytes but not as width, and a break at the end opens no further line:
// "ab\ncde\n" has 7 bytes, a longest line of 3, and 2 lines.
TEST(Utils, TextSize) {
  struct Case {
    const char* text;
    LONG bytes, longest, lines;
  } cases[] = {
      {"ab\ncde\n", 7, 3, 2}, {"ab\ncde", 6, 3, 2}, {"ab\r\ncde", 7, 3, 2},
      {"", 0, 0, 0},          {"\n\n", 2, 0, 2},    {nullptr, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "null");
    // Starting at -1 shows that null and empty text still write all three results.
    LONG b = -1, l = -1, n = -1;
    PRJ_CountTextSize(c.text, &b, &l, &n);
    EXPECT_EQ(b, c.bytes);
    EXPECT_EQ(l, c.longest);
    EXPECT_EQ(n, c.lines);
  }
}

// Columns are those of the widest row, and a tab with nothing after it opens no column, so "a\t"
// is one column.
TEST(Utils, TableSize) {
  struct Case {
    const char* text;
    LONG cols, rows;
  } cases[] = {
      {"a\tb\r\nc\r\n", 2, 2}, {"a\tb\nc", 2, 2}, {"a\t\r\nb", 1, 2}, {"a\t", 1, 1}, {"", 0, 0}, {"a\tb\tc\nd", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LONG cols = -1, rows = -1;
    PRJ_CountTableSize(c.text, &cols, &rows);
    EXPECT_EQ(cols, c.cols);
    EXPECT_EQ(rows, c.rows);
  }
}

TEST(Utils, TableColumnWidths) {
  LONG w[4] = {-7, -7, -7, -7}, total = -1;
  PRJ_TableColumnWidths("ab\tc d\r\nabcd\tx\r\n", w, &total);
  EXPECT_EQ(w[0], 4);
  EXPECT_EQ(w[1], 2);   // blanks do not count
  EXPECT_EQ(w[2], -7);  // never reached
  EXPECT_EQ(total, 6);
  // A bounded table of widths leaves the columns past it alone.
  LONG one[1] = {0};
  // Without the limit of 1 the call would write past this array; the total covers the kept column
  // only, 1 and not 1 + 2 + 3.
  PRJ_TableColumnWidths("a\tbb\tccc", one, &total, 1);
  EXPECT_EQ(one[0], 1);
  EXPECT_EQ(total, 1);
  PRJ_TableColumnWidths("", w, &total);
  EXPECT_EQ(total, 0);
}

// Negative digits count decimals, positive ones start at the units (2 gives tens), and 0 leaves
// the value alone. Halves go away from zero, with a small margin: 1.005 is stored slightly low yet
// gives 1.01.
TEST(Utils, RoundValue) {
  struct Case {
    double value;
    int digits;
    double want;
  } cases[] = {{1.005, -2, 1.01}, {1234, 2, 1230}, {-1.25, -1, -1.3}, {3.14159, 0, 3.14159},
               {5.33, 1, 5},      {5.5, 1, 6},     {0.4999999, 1, 1}, {-7.2, 1, -7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_NEAR(PRJ_RoundValue(c.value, c.digits), c.want, 1e-12);
  }
}

TEST(Utils, Boxes) {
  double box[4];
  const double q = 6.283185307 / 4;
  // Centre, radius, start angle, end angle and signed sweep; the final argument 1 starts a new
  // box.
  double arc[6] = {0, 0, 1, 0, q, q};
  PRJ_ExtendRectArc(arc, box, 1);
  EXPECT_NEAR(box[0], 0, 1e-9);
  EXPECT_NEAR(box[1], 0, 1e-9);
  EXPECT_NEAR(box[2], 1, 1e-9);
  EXPECT_NEAR(box[3], 1, 1e-9);
  // The same quarter drawn clockwise from its far end.
  double back[6] = {0, 0, 1, q, 0, -q};
  PRJ_ExtendRectArc(back, box, 1);
  EXPECT_NEAR(box[0], 0, 1e-9);
  EXPECT_NEAR(box[3], 1, 1e-9);
  // A half turn through the top reaches y = 1 but not y = -1.
  double half[6] = {0, 0, 1, 0, 2 * q, 2 * q};
  PRJ_ExtendRectArc(half, box, 1);
  EXPECT_NEAR(box[1], 0, 1e-9);
  EXPECT_NEAR(box[3], 1, 1e-9);
  EXPECT_NEAR(box[0], -1, 1e-9);

  double frame[6] = {0, 0, 0, 4, 2, 0x01 | 0x40};
  PRJ_ExtendRectRotated(frame, box, 1);
  EXPECT_NEAR(box[0], 0, 1e-9);
  EXPECT_NEAR(box[1], 0, 1e-9);
  EXPECT_NEAR(box[2], 4, 1e-9);
  EXPECT_NEAR(box[3], 2, 1e-9);
  // Without flags the point is the centre, and the quarter turn swaps the sides: 10 ± 1 across, 10
  // ± 2 up.
  double centred[6] = {10, 10, q, 4, 2, 0};
  PRJ_ExtendRectRotated(centred, box, 1);
  EXPECT_NEAR(box[0], 9, 1e-9);
  EXPECT_NEAR(box[2], 11, 1e-9);
  EXPECT_NEAR(box[1], 8, 1e-9);
  EXPECT_NEAR(box[3], 12, 1e-9);

  double c[3] = {1, 2, 3};
  PRJ_ExtendRectCircle(c, box, 1);
  // The 0 extends the circle's box of -2, -1, 4, 5, so only the left and top sides move.
  double s[4] = {-5, 0, 0, 9};
  PRJ_ExtendRectSegment(s, box, 0);
  EXPECT_EQ(box[0], -5);
  EXPECT_EQ(box[1], -1);
  EXPECT_EQ(box[2], 4);
  EXPECT_EQ(box[3], 9);
}

TEST(Utils, CopyTables) {
  C_DIM a, b;
  a.Init(8, 16);
  b.Init(4, 16);
  for (int i = 0; i < 5; ++i) *reinterpret_cast<int64_t*>(a.Ptr(i)) = i * 11;
  EXPECT_EQ(PRJ_CopyDim(&b, &a), 5);
  ASSERT_EQ(b.Count(), 5);
  EXPECT_EQ(b.Length(), 8u);
  EXPECT_EQ(*reinterpret_cast<int64_t*>(b.Ptr(4)), 44);
  C_DIMEXT x, y;
  x.Init(4, 8, 1);
  y.Init(4, 8, 1);
  *reinterpret_cast<int32_t*>(y.Ptr(6)) = 1;
  // The write to entry 6 left y longer than x, so the copy has to shorten it as well.
  for (int i = 0; i < 3; ++i) *reinterpret_cast<int32_t*>(x.Ptr(i)) = i + 1;
  EXPECT_EQ(PRJ_CopyDimExt(&y, &x), 3);
  EXPECT_EQ(y.Count(), 3);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(y.Ptr(2)), 3);
}

// Sums are brought into one turn, but one barely over a turn stays as it is and one barely below
// zero becomes exactly 0.
TEST(Utils, AddAngle) {
  EXPECT_NEAR(PRJ_AddAngle(-0.5, 0.25), 6.283185307 - 0.25, 1e-12);
  EXPECT_NEAR(PRJ_AddAngle(1.0, 6.0), 7.0 - 6.283185307, 1e-12);
  EXPECT_EQ(PRJ_AddAngle(0.0, 6.283190000), 6.283190000);  // within the margin
  EXPECT_EQ(PRJ_AddAngle(-1e-6, 0.0), 0.0);
}
