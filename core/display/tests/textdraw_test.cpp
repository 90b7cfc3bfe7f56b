// Texts of the drawing: advances, boxes of small texts, placement, rotation,
// several lines, ratio limits and Shift-JIS lines, on a memory device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tests/fixture.h"
#include "core/display/windowdata.h"
#include "platform/gdi/tests/canvas.h"

namespace {

std::vector<int> Advances(int width, const char* line) {
  int n = int(std::strlen(line));
  std::vector<int> a(n);
  CAD_TextAdvances(width, line, n, a.data());
  return a;
}

TEST(TextAdvances, LineIsExactlyAsWideAsAskedCommasHalved) {
  struct Case {
    const char* name;
    int width;
    const char* line;
    std::vector<int> want;
  } const cases[] = {
      {"comma_third", 40, "ab,c", {10, 10, 5, 10}},
      {"uneven_spread", 10, "abc", {3, 3, 4}},
      {"odd_comma_rounds_down", 21, "a,", {10, 5}},
      // A double-byte character's bytes share the spread like any two bytes.
      {"double_byte", 40, "\x95\x5C" "ab", {10, 10, 10, 10}},
      {"nothing_wide", 0, "ab", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Advances(c.width, c.line), c.want);
  }
}

TEST(TextAdvances, FittedLineKeepsItsLastCharacterWhole) {
  // Four single bytes over 100 with a last cell of 10: three bytes share 90.
  std::vector<int> a(4);
  CAD_FittedAdvances(100, 10, 12, "abcd", 4, a.data());
  EXPECT_EQ(a, (std::vector<int>{30, 30, 30, 6}));
  // A line ending with a double-byte character gives both its bytes half a cell.
  const char jp[] = "ab\x82\xA0";
  std::vector<int> b(4);
  CAD_FittedAdvances(100, 20, 12, jp, 4, b.data());
  EXPECT_EQ(b, (std::vector<int>{40, 40, 6, 6}));
  // Commas before the last character are halved.
  std::vector<int> c(3);
  CAD_FittedAdvances(50, 10, 10, ",ab", 3, c.data());
  EXPECT_EQ(c, (std::vector<int>{10, 20, 5}));
  // One byte alone: half a cell, nothing to divide by.
  int one = -1;
  CAD_FittedAdvances(100, 10, 12, "a", 1, &one);
  EXPECT_EQ(one, 6);
  // A width to fill below the last character's leaves negative steps, rounded down.
  std::vector<int> d(3);
  CAD_FittedAdvances(5, 10, 10, "abc", 3, d.data());
  EXPECT_EQ(d, (std::vector<int>{-3, -2, 5}));
}

}  // namespace
