/*
 * Clips segments to a rectangle in place and compares both the result code and the end points. The
 * clipping variant can refuse a segment, whereas the clamping one pulls its ends to the border
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/geo_clip.h"

namespace {

// The code adds 1 for a moved first end and 2 for a moved second, so 3 means both. A refusal is -1
// and leaves the coordinates as they were.
struct ClipCase {
  const char* name;
  double x1, y1, x2, y2;
  int want;
  double wx1, wy1, wx2, wy2;
};

// The slanted row follows y = x + 10 and meets the square only at (0, 10), so it shrinks to that
// point and still counts.
TEST(GeoClip, SegmentsAgainstTheRectangle) {
  const ClipCase cases[] = {
      {"inside_untouched", 1, 1, 9, 9, 0, 1, 1, 9, 9},
      {"on_the_edges_counts_inside", 0, 0, 10, 0, 0, 0, 0, 10, 0},
      {"first_end_moved", -5, 5, 5, 5, 1, 0, 5, 5, 5},
      {"second_end_moved", 5, 5, 5, 15, 2, 5, 5, 5, 10},
      {"both_ends_moved", -10, -5, 20, 10, 3, 0, 0, 10, 5},
      {"slanted_across_a_corner", -2, 8, 4, 14, 3, 0, 10, 0, 10},
      {"wholly_left", -5, 1, -1, 9, -1, -5, 1, -1, 9},
      {"passes_the_corner_outside", -5, 4, 4, -5, -1, -5, 4, 4, -5},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(GEO_ClipLinRect(0, 0, 10, 10, &x1, &y1, &x2, &y2), c.want);
    EXPECT_NEAR(x1, c.wx1, 1e-9);
    EXPECT_NEAR(y1, c.wy1, 1e-9);
    EXPECT_NEAR(x2, c.wx2, 1e-9);
    EXPECT_NEAR(y2, c.wy2, 1e-9);
  }
}

TEST(GeoClip, FarSlantedSegmentKeepsItsLine) {
  // A line from a billion units away: the piece left inside still lies on it.
  double x1 = -1e9, y1 = -0.5e9 + 3, x2 = 1e9, y2 = 0.5e9 + 3;  // y = x / 2 + 3
  EXPECT_EQ(GEO_ClipLinRect(-100, -100, 100, 100, &x1, &y1, &x2, &y2), 3);
  EXPECT_NEAR(x1, -100, 1e-6);
  EXPECT_NEAR(y1, -47, 1e-6);
  EXPECT_NEAR(x2, 100, 1e-6);
  EXPECT_NEAR(y2, 53, 1e-6);
}

// This is the "wholly_left" segment that clipping refuses.
TEST(GeoClip, ClampNeverRefuses) {
  double x1 = -5, y1 = 1, x2 = -1, y2 = 9;
  EXPECT_EQ(GEO_ClipLinRectClamp(0, 0, 10, 10, &x1, &y1, &x2, &y2), 0);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 1);
  EXPECT_EQ(x2, 0);
  EXPECT_EQ(y2, 9);
}

}  // namespace
