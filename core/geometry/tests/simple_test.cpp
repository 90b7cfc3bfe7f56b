/*
 * Checks which outlines SGE_IsSimplePolygon_02 accepts, and then relies on that answer to compare
 * two ways of computing an area. The small hand-made outlines cover repeated points, crossings, a
 * vertex on a foreign edge and a missing closing point. The long outline must first pass as
 * simple, because the plain and the crossing-aware areas are expected to agree just for outlines
 * whose edges do not cross.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/sge_equations.h"
#include "core/geometry/sge_simple.h"

TEST(SimplePolygon, CrossingsAndTouchesAreFound) {
  struct Case {
    const char* name;
    std::vector<double> x, y;
    bool simple;
  } cases[] = {
      {"square", {0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}, true},
      {"square with repeated points", {0, 10, 10, 10, 0, 0, 0}, {0, 0, 0, 10, 10, 0, 0}, true},
      {"bow tie", {0, 10, 10, 0, 0}, {0, 10, 0, 10, 0}, false},
      {"a vertex on another edge", {0, 10, 10, 5, 5, 0, 0}, {0, 0, 10, 0, 5, 5, 0}, false},
      {"open list", {0, 10, 10}, {0, 0, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SGE_IsSimplePolygon_02(c.x.data(), c.y.data(), static_cast<int>(c.x.size())), c.simple);
  }
}

TEST(SimplePolygon, AgreesWithTheCrossingAreaOnALongOutline) {
  // A wavy outline whose edges do not cross: both areas agree.
  const int n = 2001;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n - 1; ++i) {
    // Alternating radii make the outline turn in and out at successive points, so it is not
    // convex.
    double r = (i % 2) ? 99.9 : 100;
    x[i] = r * std::cos(2 * M_PI * i / (n - 1));
    y[i] = r * std::sin(2 * M_PI * i / (n - 1));
  }
  // Copying the first point closes the outline exactly; computing it at angle 2π would leave a
  // rounding error.
  x[n - 1] = x[0];
  y[n - 1] = y[0];
  ASSERT_TRUE(SGE_IsSimplePolygon_02(x.data(), y.data(), n));
  double plain = 0, crossing = 0;
  int orientation = 0;
  ASSERT_EQ(SGE_AreaPnts_02(x.data(), y.data(), n, &plain, &orientation), 0);
  ASSERT_EQ(SGE_AreaCrsPnts_02(x.data(), y.data(), n, &crossing), 0);
  EXPECT_NEAR(plain, crossing, plain * 1e-9);
}
