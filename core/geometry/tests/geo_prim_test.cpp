// Elements against polygons and rectangles, curves cut by paths, element
// crossings.
#include "core/geometry/geo_prim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/geometry/geo_path.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct RelCase {
  const char* name;
  char kind;
  double d[7];
  int meets;
  int inside;
};

TEST(GeoPrim, ElementsAgainstTheSquare) {
  double x[5] = {0, 0, 10, 10, 0}, y[5] = {0, 10, 10, 0, 0};
  const RelCase cases[] = {
      {"line across the edge", 2, {-1, 5, 1, 5}, 0, -1},
      {"line inside", 2, {2, 2, 3, 3}, 0, 0},
      {"line outside", 2, {20, 20, 30, 30}, -1, -1},
      {"small circle inside", 4, {5, 5, 1}, 0, 0},
      {"circle round the square", 4, {5, 5, 100}, -1, -1},
      {"clockwise arc inside", 5, {5, 5, 1, kPi / 2, 0, -kPi / 2}, 0, 0},
      {"point inside", 9, {5, 5}, 0, 0},
      {"point outside", 9, {15, 5}, -1, -1},
      {"ray meeting through its extension", 15, {20, 5, 30, 5}, 0, -1},
      {"ray through the corner", 15, {20, 20, 30, 30}, 0, -1},
      {"text is never taken", 7, {5, 5}, -1, -1},
      // Ellipses are judged by their points, not always taken.
      {"ellipse inside", 10, {5, 5, 2, 0, 0.5}, 0, 0},
      {"ellipse far away", 10, {500, 500, 2, 0, 0.5}, -1, -1},
      {"ellipse across the edge", 10, {10, 5, 2, 0, 0.5}, 0, -1},
      {"elliptic arc far away", 11, {500, 500, 2, 0, 0, 1.0, 0.5}, -1, -1},
      {"elliptic arc inside", 11, {5, 5, 2, 0, 0, 1.0, 0.5}, 0, 0},
  };
  for (const RelCase& c : cases) {
    SCOPED_TRACE(c.name);
    double d[7];
    for (int i = 0; i < 7; ++i) d[i] = c.d[i];
    EXPECT_EQ(GEO_RelPrimPly(5, x, y, c.kind, d), c.meets);
    EXPECT_EQ(GEO_RelPrimPlyInside(5, x, y, c.kind, d), c.inside);
    // The rectangle form gives the same, with its corners in either order.
    if (c.kind != 15) {
      EXPECT_EQ(GEO_RelPrimRect(0, 0, 10, 10, c.kind, d), c.meets);
      EXPECT_EQ(GEO_RelPrimRect(10, 10, 0, 0, c.kind, d), c.meets);
    }
  }
}

TEST(GeoPrim, SplinesAreJudgedByTheirCurve) {
  double x[5] = {0, 0, 10, 10, 0}, y[5] = {0, 10, 10, 0, 0};
  double d[7] = {0};
  double inX[3] = {2, 5, 8}, inY[3] = {2, 6, 2};
  double farX[3] = {102, 105, 108}, farY[3] = {2, 6, 2};
  EXPECT_EQ(GEO_RelPrimPly(5, x, y, 12, d, 3, inX, inY), 0);
  EXPECT_EQ(GEO_RelPrimPlyInside(5, x, y, 12, d, 3, inX, inY), 0);
  EXPECT_EQ(GEO_RelPrimPly(5, x, y, 12, d, 3, farX, farY), -1);
  // Without its points a spline cannot be judged and is not taken.
  EXPECT_EQ(GEO_RelPrimPly(5, x, y, 12, d), -1);
}

TEST(GeoPrim, LineCutByAPathListsOnlyTheCrossings) {
  char kinds[5] = {1, 1, 1, 1, 1};
  double coords[10] = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  double xs[8], ys[8];
  int n = 0;
  ASSERT_EQ(GEO_InterLinPathPts(-5, 5, 15, 5, 5, kinds, coords, &n, xs, ys), 0);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(std::fmin(xs[0], xs[1]), 0.0, 1e-9);
  EXPECT_NEAR(std::fmax(xs[0], xs[1]), 10.0, 1e-9);
  EXPECT_EQ(GEO_InterLinPathPts(2, 2, 3, 3, 5, kinds, coords, &n, xs, ys), -1);
  EXPECT_EQ(n, 0);
}

TEST(GeoPrim, EllipticArcCutByASquare) {
  // The ellipse round the origin with semi-axes 10 and 5, cut by the square
  // edge x = 8: its right part between the two crossings is one piece.
  char kinds[5] = {1, 1, 1, 1, 1};
  double coords[10] = {8, -20, 8, 20, 30, 20, 30, -20, 8, -20};
  double c[2] = {0, 0}, axis[2] = {10, 0};
  const double e = std::sqrt(1 - 0.25);
  double s[8], en[8], w[8];
  int n = 0;
  ASSERT_EQ(GEO_InterEArcPath(c, axis, 0.0, 2 * kPi - 1e-9, e, 5, kinds, coords, &n, s, en, w), 0);
  // Three pieces, the two on the far side of the edge joined across 0.
  ASSERT_EQ(n, 2);
  double total = 0;
  for (int i = 0; i < n; ++i) total += w[i];
  EXPECT_NEAR(total, 2 * kPi, 1e-6);
}

TEST(GeoPrim, SplineCutOnceKeepsItsThroughPointsAroundTheCut) {
  char kinds[5] = {1, 1, 1, 1, 1};
  double coords[10] = {15, -10, 15, 10, 40, 10, 40, -10, 15, -10};
  double x[3] = {0, 10, 20}, y[3] = {0, 0.5, 0};
  double ox[20], oy[20];
  char cont[20];
  int n = 0;
  ASSERT_EQ(GEO_CutSplPath(x, y, 3, 5, kinds, coords, &n, ox, oy, cont), 0);
  // start, through point 1, the mid division point, the cut twice, the end.
  ASSERT_EQ(n, 6);
  EXPECT_EQ(cont[0], 0);
  EXPECT_EQ(cont[1], 1);
  EXPECT_NEAR(ox[1], 10, 1e-9);
  EXPECT_NEAR(ox[3], 15, 1e-6);
  EXPECT_EQ(cont[3], 1);
  EXPECT_NEAR(ox[4], 15, 1e-6);
  EXPECT_EQ(cont[4], 0);
  EXPECT_NEAR(ox[5], 20, 1e-9);
  // Not crossed: the through points, all continuing after the first.
  double far[10] = {115, -10, 115, 10, 140, 10, 140, -10, 115, -10};
  ASSERT_EQ(GEO_CutSplPath(x, y, 3, 5, kinds, far, &n, ox, oy, cont), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::string(cont, 3), std::string("\0\1\1", 3));
}

TEST(GeoPrim, CrossingsOfTwoElementsAlongTheFirst) {
  double xs[2], ys[2], ts[2];
  int n = 0;
  double a[7] = {0, 0, 10, 0}, b[7] = {4, -5, 4, 5};
  ASSERT_EQ(GEO_InterElemElem(2, a, 2, b, xs, ys, ts, &n), 1);
  ASSERT_EQ(n, 1);
  EXPECT_NEAR(ts[0], 4, 1e-9);
  // A line through a circle: two crossings, t along the line; the circle
  // gets its whole turn written in.
  double c[7] = {5, 0, 2};
  ASSERT_EQ(GEO_InterElemElem(2, a, 4, c, xs, ys, ts, &n), 1);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(std::fmin(ts[0], ts[1]), 3, 1e-9);
  EXPECT_NEAR(std::fmax(ts[0], ts[1]), 7, 1e-9);
  EXPECT_NEAR(c[5], 6.283185307, 1e-12);
  // Along the circle, t is the span from its start angle.
  ASSERT_EQ(GEO_InterElemElem(4, c, 2, a, xs, ys, ts, &n), 1);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(std::fmin(ts[0], ts[1]), 0.0, 1e-6);
  EXPECT_NEAR(std::fmax(ts[0], ts[1]), kPi, 1e-6);
  // Apart: nothing.
  double far[7] = {100, 100, 110, 100};
  EXPECT_EQ(GEO_InterElemElem(2, a, 2, far, xs, ys, ts, &n), 0);
  EXPECT_EQ(n, 0);
}

}  // namespace
