// Kind-coded paths: point in and on the outline, cuts of segments and arcs,
// boxes and areas, on outlines of vertex chains, signed-sweep arcs, circles,
// ellipses, elliptic arcs and spline runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/geo_path.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307;  // the geometry functions refuse a full-precision 2 pi

// A path built entry by entry.
struct Path {
  std::vector<char> kinds;
  std::vector<double> values;
  Path& V(double x, double y) { return Add(1, {x, y}); }
  Path& Arc(double cx, double cy, double r, double s, double w) { return Add(2, {cx, cy, r, s, w}); }
  Path& Circle(double cx, double cy, double r) { return Add(3, {cx, cy, r}); }
  Path& EArc(double cx, double cy, double ax, double ay, double s, double w, double e) {
    return Add(4, {cx, cy, ax, ay, s, w, e});
  }
  Path& Ellipse(double cx, double cy, double ax, double ay, double e) { return Add(5, {cx, cy, ax, ay, e}); }
  Path& S(double x, double y) { return Add(6, {x, y}); }
  Path& Add(char k, std::initializer_list<double> v) {
    kinds.push_back(k);
    values.insert(values.end(), v);
    return *this;
  }
  int n() const { return int(kinds.size()); }
  // The same outline run the other way: the entries in reverse order, each
  // arc turned round (its end becomes its start, its sweep changes sign).
  Path Reversed() const {
    std::vector<std::pair<char, std::vector<double>>> entries;
    size_t at = 0;
    for (char k : kinds) {
      const int size = GEO_PathEntrySize(k);
      std::vector<double> v(values.begin() + long(at), values.begin() + long(at + size));
      at += size;
      if (k == 2) v[3] += v[4], v[4] = -v[4];
      entries.push_back({k, v});
    }
    std::reverse(entries.begin(), entries.end());
    Path p;
    for (auto& e : entries) {
      p.kinds.push_back(e.first);
      p.values.insert(p.values.end(), e.second.begin(), e.second.end());
    }
    return p;
  }
  int In(double x, double y) const {
    double p[2] = {x, y};
    const int pointer = GEO_PntInPath(p, n(), kinds.data(), values.data());
    EXPECT_EQ(GEO_PntInPath(x, y, n(), kinds.data(), values.data()), pointer);
    return pointer;
  }
  int On(double x, double y) const {
    double p[2] = {x, y};
    const int pointer = GEO_PntOnPath(p, n(), kinds.data(), values.data());
    EXPECT_EQ(GEO_PntOnPath(x, y, n(), kinds.data(), values.data()), pointer);
    return pointer;
  }
  struct Cut {
    std::vector<double> x, y;
  };
  Cut CutLine(double x1, double y1, double x2, double y2, int room = 100) const {
    double p1[2] = {x1, y1}, p2[2] = {x2, y2};
    Cut c{std::vector<double>(size_t(room)), std::vector<double>(size_t(room))};
    int m = 0;
    EXPECT_EQ(GEO_InterLinPath(p1, p2, n(), kinds.data(), values.data(), &m, c.x.data(), c.y.data(), room), 0);
    c.x.resize(size_t(m));
    c.y.resize(size_t(m));
    return c;
  }
  std::vector<double> CutX(double x1, double y1, double x2, double y2, int room = 100) const {
    return CutLine(x1, y1, x2, y2, room).x;
  }
  struct Pieces {
    std::vector<double> s, e, w;
  };
  Pieces CutArc(double cx, double cy, double r, double start, double sweep, int room = 100) const {
    double c[2] = {cx, cy};
    Pieces p{std::vector<double>(size_t(room)), std::vector<double>(size_t(room)), std::vector<double>(size_t(room))};
    int m = 0;
    EXPECT_EQ(GEO_InterArcPath(c, r, start, sweep, n(), kinds.data(), values.data(), &m, p.s.data(), p.e.data(),
                               p.w.data(), room),
              0);
    p.s.resize(size_t(m));
    p.e.resize(size_t(m));
    p.w.resize(size_t(m));
    return p;
  }
};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

Path Square() { return Path().V(0, 0).V(10, 0).V(10, 10).V(0, 10).V(0, 0); }
// A "D": the left edge downwards, then a half circle of radius 5 bulging right.
Path DShape() { return Path().V(0, 5).V(0, -5).Arc(0, 0, 5, -kPi / 2 + 2 * kPi, kPi); }
// A "U": concave from above.
Path UShape() { return Path().V(0, 0).V(30, 0).V(30, 20).V(20, 20).V(20, 10).V(10, 10).V(10, 20).V(0, 20).V(0, 0); }

TEST(GeoPath, PointsInsideAndOutside) {
  // The first ray (at pi/100) from this point runs exactly through the
  // square's corner (10, 10): it is cast again in another direction.
  const double th = 0.03141592654;
  const double gx = 10 - 5 * std::cos(th), gy = 10 - 5 * std::sin(th);
  // And this one's first ray runs through the D's lower corner, where the
  // edge and the arc meet.
  const double hx = -5 * std::cos(th), hy = -5 - 5 * std::sin(th);
  struct Case {
    const char* name;
    Path path;
    double x, y;
    int in;
    bool directionFree;  // the same answer with the outline run backwards
  } const cases[] = {
      {"square_inside", Square(), 5, 5, 1, true},
      {"square_outside", Square(), 15, 5, 0, true},
      {"square_level_with_a_corner", Square(), -1, 10, 0, true},
      {"square_ray_through_a_corner", Square(), gx, gy, 1, true},
      {"u_in_a_leg", UShape(), 5, 15, 1, true},
      {"u_in_the_notch", UShape(), 15, 15, 0, true},
      {"u_in_the_base", UShape(), 15, 5, 1, true},
      {"d_inside_the_bulge", DShape(), 4, 0, 1, true},
      {"d_beyond_the_bulge", DShape(), 5.5, 0, 0, true},
      {"d_left_of_it", DShape(), -1, 0, 0, true},
      {"d_ray_through_the_arc_end", DShape(), hx, hy, 0, true},
      {"far_outside_the_ray_length", Square(), -5000, 5, 0, true},
      {"circle_inside", Path().Circle(0, 0, 3), 2, 2, 1, true},
      {"circle_outside", Path().Circle(0, 0, 3), 2.2, 2.2, 0, true},
      {"circle_of_a_mixed_path", Square().Circle(20, 20, 2), 21, 20, 1, true},
      // A turned ellipse: semi-axes 10 along the diagonal and 6 across it.
      {"ellipse_along_the_axis", Path().Ellipse(0, 0, 10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 0.8), 6.5, 6.5, 1,
       true},
      {"ellipse_across_the_axis", Path().Ellipse(0, 0, 10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 0.8), -4.5, 4.5, 0,
       true},
      {"ellipse_centre", Path().Ellipse(3, 3, 10, 0, 0.8), 3, 3, 1, true},
      {"second_of_two_circles", Path().Circle(0, 0, 1).Circle(10, 0, 1), 10, 0.5, 1, true},
      // Inside any circle is inside: a circle within a circle is no hole.
      {"inside_the_inner_circle", Path().Circle(0, 0, 5).Circle(0, 0, 2), 1, 0, 1, true},
      {"in_the_ring", Path().Circle(0, 0, 5).Circle(0, 0, 2), 3, 0, 1, true},
      // Vertex chains are counted by parity: a square inside a square is one.
      {"in_a_square_hole",
       Path().V(-20, -20).V(20, -20).V(20, 20).V(-20, 20).V(-20, -20).V(-5, -5).V(5, -5).V(5, 5).V(-5, 5).V(-5, -5), 0,
       0, 0, true},
      // Nothing closes a chain left open; this ray crosses its one edge.
      {"open_chain_crossed_once", Path().V(0, 0).V(10, 0).V(10, 10), 7, 3, 1, true},
      // Elliptic arcs are not tested: half an ellipse with its diameter.
      {"elliptic_arcs_are_not_tested", Path().EArc(0, 0, 10, 0, 0, kPi, 0.8).V(10, 0), 0, 5.5, 0, true},
      {"empty_path", Path(), 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.path.In(c.x, c.y), c.in);
    if (c.directionFree) {
      EXPECT_EQ(c.path.Reversed().In(c.x, c.y), c.in) << "reversed";
    }
  }
  // An unknown kind cannot be stepped over: no answer but 0.
  Path bad = Path().Circle(0, 0, 5).Add(9, {0, 0});
  EXPECT_EQ(bad.In(1, 1), 0);
}

TEST(GeoPath, PointsOnTheOutline) {
  struct Case {
    const char* name;
    Path path;
    double x, y;
    int on;
  } const cases[] = {
      {"edge_middle", Square(), 5, 0, 1},
      {"corner_is_not_on", Square(), 0, 0, 0},
      {"far_corner_is_not_on", Square(), 10, 10, 0},
      {"inside", Square(), 5, 5, 0},
      {"outside_on_the_edge_line", Square(), 15, 0, 0},
      {"on_the_arc", DShape(), 5, 0, 1},
      {"on_the_arc_circle_off_its_sweep", DShape(), -5, 0, 0},
      {"on_the_left_edge", DShape(), 0, 1, 1},
      {"clockwise_arc", Path().Arc(0, 0, 2, kPi / 2, -kPi / 2), 2 * std::cos(0.5), 2 * std::sin(0.5), 1},
      {"clockwise_arc_other_side", Path().Arc(0, 0, 2, kPi / 2, -kPi / 2), -2, 0, 0},
      // Circles, ellipses and splines are not tested.
      {"circle_not_tested", Path().Circle(0, 0, 2), 2, 0, 0},
      {"spline_not_tested", Path().S(0, 0).S(10, 0), 5, 0, 0},
      // Edges run only from vertex to vertex: none joins the arc's end.
      {"no_edge_after_an_arc", Path().Arc(0, 0, 1, 0, kPi / 2).V(5, 1), 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.path.On(c.x, c.y), c.on);
    EXPECT_EQ(c.path.Reversed().On(c.x, c.y), c.on) << "reversed";
  }
}

TEST(GeoPath, BoxTakesTheCurvesExtents) {
  double lo[2], hi[2], mid[2];
  struct Case {
    const char* name;
    Path path;
    double x0, y0, x1, y1;
    double tol;
  } const cases[] = {
      {"square", Square(), 0, 0, 10, 10, 1e-12},
      // The bulge's rightmost point widens the box, not just the arc's ends.
      {"d_shape", DShape(), 0, -5, 5, 5, 1e-9},
      {"lower_half_circle", Path().Arc(0, 0, 1, kPi, kPi), -1, -1, 1, 0, 1e-9},
      {"lower_half_circle_clockwise", Path().Arc(0, 0, 1, 0, -kPi), -1, -1, 1, 0, 1e-9},
      {"circle", Path().Circle(3, 4, 2), 1, 2, 5, 6, 1e-12},
      // Without a window the ellipse is divided all the same.
      {"upright_ellipse", Path().Ellipse(1, 2, 0, 10, 0.8), -5, -8, 7, 12, 1e-9},
      {"elliptic_quarter", Path().EArc(0, 0, 10, 0, 0, kPi / 2, 0.8), 0, 0, 10, 6, 1e-3},
      {"spline_points_as_points", Path().S(0, 0).S(5, 3).S(10, 0), 0, 0, 10, 3, 1e-12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(GEO_BoxPath(c.path.n(), c.path.kinds.data(), c.path.values.data(), lo, hi, mid), 0);
    EXPECT_NEAR(lo[0], c.x0, c.tol);
    EXPECT_NEAR(lo[1], c.y0, c.tol);
    EXPECT_NEAR(hi[0], c.x1, c.tol);
    EXPECT_NEAR(hi[1], c.y1, c.tol);
    EXPECT_NEAR(mid[0], (c.x0 + c.x1) / 2, c.tol);
    EXPECT_NEAR(mid[1], (c.y0 + c.y1) / 2, c.tol);
  }
  lo[0] = 123;
  EXPECT_EQ(GEO_BoxPath(0, nullptr, nullptr, lo, hi, mid), -1);
  EXPECT_EQ(lo[0], 123);  // untouched
  Path bad = Square().Add(0, {});
  EXPECT_EQ(GEO_BoxPath(bad.n(), bad.kinds.data(), bad.values.data(), lo, hi, mid), -1);
  EXPECT_EQ(lo[0], 123);
}

TEST(GeoPath, SegmentCutListsEndsAndCrossingsInOrder) {
  struct Case {
    const char* name;
    Path path;
    double x1, y1, x2, y2;
    std::vector<double> xs;
  } const cases[] = {
      {"across_the_square", Square(), -5, 5, 15, 5, {-5, 0, 10, 15}},
      {"across_the_u", UShape(), -5, 15, 35, 15, {-5, 0, 10, 20, 30, 35}},
      // The order follows the segment, not the outline.
      {"across_the_u_backwards", UShape(), 35, 15, -5, 15, {35, 30, 20, 10, 0, -5}},
      {"through_the_d", DShape(), -2, 3, 8, 3, {-2, 0, 4, 8}},
      {"no_crossing", Square(), 20, 0, 30, 0, {20, 30}},
      // Through a corner: the two edges meet it there, one crossing.
      {"through_a_corner", Square(), -5, -5, 5, 5, {-5, 0, 5}},
      // Starting on an edge: that crossing is the start itself.
      {"from_an_edge", Square(), 0, 5, 15, 5, {0, 10, 15}},
      // Ending on an edge: the crossing takes the end's place.
      {"to_an_edge", Square(), -5, 5, 10, 5, {-5, 0, 10}},
      {"circle", Path().Circle(0, 0, 2), -5, 0, 5, 0, {-5, -2, 2, 5}},
      {"tangent_to_a_circle", Path().Circle(0, 2, 2), -5, 0, 5, 0, {-5, 5}},
      // A clockwise quarter arc from pi/2 to 0: only its own crossing.
      {"clockwise_arc", Path().Arc(0, 0, 2, kPi / 2, -kPi / 2), -5, 1, 5, 1, {-5, std::sqrt(3.0), 5}},
      {"ellipse", Path().Ellipse(0, 0, 10, 0, 0.8), -20, 0, 20, 0, {-20, -10, 10, 20}},
      {"elliptic_arc", Path().EArc(0, 0, 10, 0, 0, kPi / 2, 0.8), -20, 0, 20, 0, {-20, 10, 20}},
      {"spline_run", Path().S(0, -1).S(2, 1).S(4, -1), -1, 0, 5, 0, {-1, 1, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.path.CutX(c.x1, c.y1, c.x2, c.y2), c.xs, 1e-6);
    ExpectNear(c.path.Reversed().CutX(c.x1, c.y1, c.x2, c.y2), c.xs, 1e-6);
  }
  // The points lie on the segment.
  Path::Cut d = DShape().CutLine(-2, 3, 8, 3);
  ExpectNear(d.y, {3, 3, 3, 3});
  // Scalar form and an empty path.
  double xs[4], ys[4];
  int m = 0;
  ASSERT_EQ(GEO_InterLinPath(1.0, 2.0, 3.0, 4.0, 0, nullptr, nullptr, &m, xs, ys), 0);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(xs[1], 3.0);
  EXPECT_EQ(ys[1], 4.0);
}

TEST(GeoPath, SegmentCutRoomEndsOnAWholePiece) {
  // A comb of 60 teeth crosses a line 120 times; a list of 11 keeps the first
  // ten crossings and ends there rather than at the far end.
  Path comb;
  comb.V(0, 0);
  for (int i = 0; i < 60; ++i) comb.V(2 * i, 10).V(2 * i + 1, 10).V(2 * i + 1, 0).V(2 * i + 2, 0);
  comb.V(120, -5).V(0, -5).V(0, 0);
  std::vector<double> xs = comb.CutX(-1, 5, 130, 5, 11);
  ASSERT_EQ(xs.size(), 11u);
  EXPECT_EQ(xs.front(), -1);
  EXPECT_NEAR(xs.back(), 9, 1e-9);                        // the tenth crossing, not 130
  EXPECT_EQ(comb.CutX(-1, 5, 130, 5, 200).size(), 122u);  // x = 0 .. 119
  // A bad room or kind fails.
  double p1[2] = {0, 0}, p2[2] = {1, 1}, x[2], y[2];
  int m = 0;
  EXPECT_EQ(GEO_InterLinPath(p1, p2, comb.n(), comb.kinds.data(), comb.values.data(), &m, x, y, 1), -1);
  char bad = 9;
  double v[2] = {0, 0};
  EXPECT_EQ(GEO_InterLinPath(p1, p2, 1, &bad, v, &m, x, y, 2), -1);
  // A spline run too long for the scratch buffers is stepped over, and the
  // entries after it still count.
  Path longRun;
  for (int i = 0; i < 1500; ++i) longRun.S(i * 0.01, (i % 2) ? 1 : -1);
  longRun.Circle(100, 0, 1);
  ExpectNear(longRun.CutX(-1, 0, 200, 0), {-1, 99, 101, 200}, 1e-6);
}

TEST(GeoPath, ArcCutIntoPiecesAlongItsSweep) {
  const double h = std::acos(0.75);  // where circles of radius 2 round (5, 0) and (8, 0) meet
  struct Case {
    const char* name;
    Path path;
    double cx, cy, r, start, sweep;
    std::vector<double> s, e, w;
  } const cases[] = {
      // A circle round (5, 0) against the square's bottom edge: crossings at
      // pi and at 0; the one at 0 keeps the circle from being joined there.
      {"circle_over_an_edge", Square(), 5, 0, 2, 0, kTwoPi, {0, kPi}, {kPi, kTwoPi}, {kPi, kPi}},
      // A clockwise arc from pi/2 down to -pi/2 keeps its direction.
      {"clockwise_arc", Square(), 5, 0, 2, kPi / 2, -kPi, {kPi / 2, 0}, {0, 3 * kPi / 2}, {-kPi / 2, -kPi / 2}},
      // Crossings at pi/2 and 3pi/2: three pieces, the first and last one.
      {"full_circle_by_a_line",
       Path().V(0, -2).V(0, 2),
       0,
       0,
       1,
       0,
       kTwoPi,
       {3 * kPi / 2, kPi / 2},
       {kPi / 2, 3 * kPi / 2},
       {kPi, kPi}},
      {"full_circle_by_a_circle",
       Path().Circle(8, 0, 2),
       5,
       0,
       2,
       0,
       kTwoPi,
       {2 * kPi - h, h},
       {h, 2 * kPi - h},
       {2 * h, 2 * kPi - 2 * h}},
      // The same crossings with an arc entry round the other circle.
      {"full_circle_by_an_arc",
       Path().Arc(8, 0, 2, kPi / 2, kPi),
       5,
       0,
       2,
       0,
       kTwoPi,
       {2 * kPi - h, h},
       {h, 2 * kPi - h},
       {2 * h, 2 * kPi - 2 * h}},
      // A touching circle adds one crossing, which the join takes out again.
      {"tangent_circle", Path().Circle(0, 3, 1), 0, 0, 2, 0, kTwoPi, {kPi / 2}, {kPi / 2}, {kTwoPi}},
      // A crossing at the arc's own end or start divides nothing.
      {"crossing_at_the_end", Path().V(0, 0).V(0, 5), 0, 0, 2, 0, kPi / 2, {0}, {kPi / 2}, {kPi / 2}},
      {"crossing_at_the_start", Path().V(0, 0).V(5, 0), 0, 0, 2, 0, kPi / 2, {0}, {kPi / 2}, {kPi / 2}},
      // Ellipses and elliptic arcs do not cut arcs.
      {"ellipse_gives_no_crossing", Path().Ellipse(0, 0, 10, 0, 0.8), 0, 0, 8, 0, kTwoPi, {0}, {kTwoPi}, {kTwoPi}},
      // A whole turn from a start off 0 that nothing cuts is still whole.
      {"uncut_full_turn_off_zero", Square(), 50, 50, 1, 1.0, kTwoPi, {1.0}, {1.0}, {kTwoPi}},
      {"uncut_clockwise_turn", Square(), 50, 50, 1, 1.0, -kTwoPi, {1.0}, {1.0}, {-kTwoPi}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Path::Pieces p = c.path.CutArc(c.cx, c.cy, c.r, c.start, c.sweep);
    ExpectNear(p.s, c.s, 1e-6);
    ExpectNear(p.e, c.e, 1e-6);
    ExpectNear(p.w, c.w, 1e-6);
    Path::Pieces q = c.path.Reversed().CutArc(c.cx, c.cy, c.r, c.start, c.sweep);
    ExpectNear(q.s, c.s, 1e-6);
    ExpectNear(q.w, c.w, 1e-6);
  }
  // The pieces of a cut add up to the arc.
  Path::Pieces u = UShape().CutArc(15, 10, 8, 0.3, 5.0);
  ASSERT_EQ(u.w.size(), 3u);  // cut by the inner legs
  double total = 0;
  for (double w : u.w) total += w;
  EXPECT_NEAR(total, 5.0, 1e-9);
  // The room bounds the list; a radius the circle functions refuse leaves
  // the arc whole; an unknown kind fails.
  EXPECT_EQ(UShape().CutArc(15, 10, 8, 0.3, 5.0, 2).w.size(), 2u);
  EXPECT_EQ(Square().CutArc(5, 0, 0, 0, 1).s.size(), 1u);
  double c[2] = {0, 0}, s[2], e[2], w[2];
  int m = 0;
  char bad = 7;
  double v[2] = {0, 0};
  EXPECT_EQ(GEO_InterArcPath(c, 1, 0, 1, 1, &bad, v, &m, s, e, w), -1);
  EXPECT_EQ(GEO_InterArcPath(0.0, 0.0, 1, 0, 1, 0, nullptr, nullptr, &m, s, e, w, 0), -1);
}

TEST(GeoPath, AreaOfClosedChainsAndCircles) {
  struct Case {
    const char* name;
    Path path;
    int result;
    double area;
  } const cases[] = {
      {"square_and_circle", Square().Circle(30, 30, 1), 0, 100 + 3.141592654},
      {"square", Square(), 0, 100},
      {"u_shape", UShape(), 0, 500},
      // Chains are added whatever their direction, a chain inside another too.
      {"nested_squares", Square().V(2, 2).V(4, 2).V(4, 4).V(2, 4).V(2, 2), 0, 104},
      {"open_chain", Path().V(0, 0).V(10, 0).V(10, 10), -1, 0},
      // Arcs, ellipses and spline points add nothing.
      {"arc_only", Path().Arc(0, 0, 1, 0, kPi), -1, 0},
      {"ellipse_only", Path().Ellipse(0, 0, 10, 0, 0.8), -1, 0},
      {"empty", Path(), -1, 0},
      // A chain that comes back to its start too early goes on growing.
      {"back_at_the_start_after_two", Path().V(0, 0).V(0, 0).V(10, 0).V(10, 10).V(0, 10).V(0, 0), 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double area = -1;
    EXPECT_EQ(GEO_AreaPath(c.path.n(), c.path.kinds.data(), c.path.values.data(), &area), c.result);
    EXPECT_NEAR(area, c.area, 1e-9);
    EXPECT_EQ(GEO_AreaPath(c.path.n(), c.path.Reversed().kinds.data(), c.path.Reversed().values.data(), &area),
              c.result);
    EXPECT_NEAR(area, c.area, 1e-9) << "reversed";
  }
  double area = 5;
  char bad = 0;
  double v[2] = {0, 0};
  EXPECT_EQ(GEO_AreaPath(1, &bad, v, &area), -1);
  EXPECT_EQ(area, 0);
}

}  // namespace
