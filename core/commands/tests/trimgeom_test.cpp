// The trim geometry against ezdxf's intersections (a stored table, see
// data/trim_oracle.py) and the rules' own cases.
#include "core/commands/trimgeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct OracleRow {
  int edgeKind, kind;
  double edge[4], elem[6], pick[2], want[4];
};

const OracleRow kOracle[] = {
#include "core/commands/tests/data/trim_oracle.inc"
};

CAD_TrimElemRec Edge(char kind, std::vector<double> v) {
  CAD_TrimElemRec r{kind, 1, 0, {}};
  for (size_t i = 0; i < v.size() && i < 7; ++i) r.V[i] = v[i];
  return r;
}

// The start and end points of a line's or arc's data.
void Ends(char kind, const double* v, double* out) {
  if (kind == 5) {
    out[0] = v[0] + v[2] * std::cos(v[3]), out[1] = v[1] + v[2] * std::sin(v[3]);
    out[2] = v[0] + v[2] * std::cos(v[3] + v[5]), out[3] = v[1] + v[2] * std::sin(v[3] + v[5]);
  } else {
    for (int i = 0; i < 4; ++i) out[i] = v[i];
  }
}

TEST(TrimGeometry, NewEndsAgreeWithEzdxfIntersections) {
  for (const OracleRow& row : kOracle) {
    CAD_TrimElemRec edge[2] = {Edge(char(row.edgeKind), {row.edge[0], row.edge[1], row.edge[2], row.edge[3]}), {}};
    double in[7] = {}, out[7] = {};
    for (int i = 0; i < 6; ++i) in[i] = row.elem[i];
    if (row.kind == 5) TRM_NormaliseArc(in);
    ASSERT_EQ(TRM_TrimElement(edge, false, char(row.kind), in, row.pick[0], row.pick[1], false, 0, out), TRM_OK);
    double got[4];
    Ends(char(row.kind), out, got);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], row.want[i], 1e-6) << row.kind << " at " << row.pick[0];
    if (row.kind == 5) {
      EXPECT_GT(out[5], 0.0);
      EXPECT_NEAR(out[4] - out[3], out[5], 1e-9);
    }
  }
}

struct Case {
  const char* what;
  char edgeKind;
  std::vector<double> edge;
  char kind;
  std::vector<double> in;
  double px, py;
  int result;
  std::vector<double> want;  // new start and end points; empty: as given
};

TEST(TrimGeometry, TheRulesCases) {
  const double q = M_PI / 2;
  const std::vector<Case> cases = {
      {"a line ending on the edge stays", 2, {0, -10, 0, 10}, 2, {0, 0, 10, 0}, 5, 0, TRM_OK, {}},
      {"parallel", 2, {0, -10, 0, 10}, 2, {5, -10, 5, 10}, 5, 0, TRM_PARALLEL, {}},
      {"collinear overlap", 2, {0, -10, 0, 10}, 2, {0, 5, 0, 20}, 0, 15, TRM_OVERLAP, {}},
      {"collinear apart", 2, {0, -10, 0, 10}, 2, {0, 15, 0, 20}, 0, 18, TRM_COLLINEAR_APART, {}},
      {"degenerate", 2, {0, -10, 0, 10}, 2, {5, 5, 5, 5}, 5, 5, TRM_DEGENERATE, {}},
      {"chord picked inside keeps the chord", 4, {0, 0, 10}, 2, {-20, 0, 20, 0}, 1, 0, TRM_OK, {-10, 0, 10, 0}},
      {"chord picked outside keeps the outer part", 4, {0, 0, 10}, 2, {-20, 0, 20, 0}, 15, 0, TRM_OK, {10, 0, 20, 0}},
      {"a line inside the circle is lengthened at the pick's end", 4, {0, 0, 10}, 2, {-2, 0, 2, 0}, 1.5, 0, TRM_OK,
       {-2, 0, 10, 0}},
      {"no crossing with the circle", 4, {0, 0, 10}, 2, {-20, 50, 20, 50}, 0, 50, TRM_NO_CROSSING, {}},
      {"an arc with both ends on the edge stays", 2, {-20, 0, 20, 0}, 5, {0, 0, 10, 0, M_PI, M_PI}, 0, 10, TRM_OK, {}},
      {"an arc short of the edge is lengthened along its circle", 2, {-20, 0, 20, 0}, 5, {0, 0, 10, q / 2, q, q / 2},
       0, 10, TRM_OK, {7.0710678119, 7.0710678119, -10, 0}},
      {"concentric arc and circle", 4, {0, 0, 5}, 5, {0, 0, 10, 0, q, q}, 0, 10, TRM_CONCENTRIC, {}},
      {"an arc across a circle keeps the part outside", 4, {10, 0, 5}, 5, {0, 0, 10, 0, M_PI, M_PI}, -10, 0.01, TRM_OK,
       {8.75, 4.8412291828, -10, 0}},
  };
  for (const Case& c : cases) {
    CAD_TrimElemRec edge[2] = {Edge(c.edgeKind, c.edge), {}};
    double in[7] = {}, out[7] = {};
    for (size_t i = 0; i < c.in.size(); ++i) in[i] = c.in[i];
    EXPECT_EQ(TRM_TrimElement(edge, false, c.kind, in, c.px, c.py, false, 0, out), c.result) << c.what;
    if (c.result != TRM_OK) continue;
    double got[4], given[4];
    Ends(c.kind, out, got);
    Ends(c.kind, in, given);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want.empty() ? given[i] : c.want[i], 1e-6) << c.what << " " << i;
  }
}

TEST(TrimGeometry, AnEllipticArcCrossedFourTimesKeepsThePieceAroundThePick) {
  // An ellipse of half axes 20 and 10 (eccentricity sqrt(3)/2) cut by a
  // circle of radius 15 at its centre: crossings at about +-35 and +-145
  // degrees. The whole ellipse as an arc from 0 picked at 90 degrees keeps
  // the piece between the two upper crossings.
  const double e = std::sqrt(3.0) / 2.0;
  CAD_TrimElemRec edge[2] = {Edge(4, {0, 0, 15}), {}};
  double in[7] = {0, 0, 20, 0, 0.0, 6.2, e}, out[7] = {};
  ASSERT_EQ(TRM_TrimElement(edge, false, 11, in, 0, 10, false, 0, out), TRM_OK);
  // The crossings' direction angles: x^2/400 + y^2/100 = 1 on x^2 + y^2 = 225.
  const double x = std::sqrt((225.0 - 100.0) * 400.0 / 300.0), y = std::sqrt(225.0 - x * x);
  const double a = std::atan2(y, x);
  EXPECT_NEAR(out[4], a, 1e-6);
  EXPECT_NEAR(out[5], M_PI - 2 * a, 1e-6);
  EXPECT_NEAR(out[6], e, 1e-12);
}

TEST(TrimGeometry, ANegativeArcIsTurnedAndItsSweepMadeToAgree) {
  double v[7] = {0, 0, 10, 2.0, 1.0, -1.0};
  TRM_NormaliseArc(v);
  EXPECT_DOUBLE_EQ(v[3], 1.0);
  EXPECT_DOUBLE_EQ(v[4], 2.0);
  EXPECT_DOUBLE_EQ(v[5], 1.0);
  double w[7] = {0, 0, 10, 7.0, 0.5, 0.1};  // angles past a turn, sweep out of step
  TRM_NormaliseArc(w);
  EXPECT_NEAR(w[3], 7.0 - 6.283185307, 1e-12);
  EXPECT_NEAR(w[5], 0.5 - w[3] + 6.283185307, 1e-12);  // end before start: a turn added
}

}  // namespace
