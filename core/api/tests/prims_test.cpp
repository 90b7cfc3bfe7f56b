/*
 * Exercises the CLI_ calls that create, measure, replay, convert, mark, group and pick prims on a
 * fixture project's plan. Creation calls name no target, so the fixture first makes a project, a
 * plan and a draw layer current. Most shapes are checked by reading them back: a start call opens
 * a prim, then CLI_GetPrimData hands out one element per call until it returns 0.
 * CLI_StartPrimData gives values as drawn, while CLI_StartPrimTrueData gives the stored ones in
 * the layer's own units, the units areas are measured in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/database/tests/fixture.h"

namespace {

// Nine decimals rather than M_PI: the circle's area is compared with EXPECT_DOUBLE_EQ, which
// allows a few last-place units. At radius 1 the two constants differ by about 4e-10, so the check
// holds only for an area computed with this same value.
constexpr double kPi = 3.141592654;

// The fixture's project with its plan shown; new prims go to layer A
// (scale 100) unless a test picks another.
class Prims : public fixture::Project {
 protected:
  // The base class runs first because windowId_ and planId_ come from it. Project, plan and layer
  // are then chosen from the outside in; a failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    fixture::Project::SetUp();
    ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
    CLI_CopyPLayer(1);
    ASSERT_EQ(CLI_SetCurPlan(planId_), 0);
    ASSERT_EQ(CLI_SetDrawLayer(planId_, LONG(0)), 0);
  }
  // The kinds of a prim's drawn elements, the values kept.
  std::vector<char> Walk(LONG prim, std::vector<std::vector<double>>* values = nullptr) {
    std::vector<char> kinds;
    // A prim that cannot be started gives an empty list, so the failure shows up in the caller's
    // comparison.
    if (CLI_StartPrimData(prim) != 0) return kinds;
    double v[10];
    // The returned kind doubles as the end mark. Each call refills v, so the values must be copied
    // before the next one.
    for (char k; (k = CLI_GetPrimData(v)) != 0;) {
      kinds.push_back(k);
      if (values) values->push_back(std::vector<double>(v, v + 7));
    }
    return kinds;
  }
  // CLI_CountPrim also counts slots flagged as deleted, so a prim made and then dropped raises
  // that count but not this one.
  LONG LivePrims() {
    LONG n = 0;
    for (LONG i = 0; i < CLI_CountPrim(); ++i)
      if (!(Prim(i).Flags & PRIM_DELETE)) ++n;
    return n;
  }
};

}  // namespace

TEST_F(Prims, ShapesAreCheckedBeforeAnythingIsMade) {
  LONG before = CLI_CountPrim();
  // The sizes 10 and 20 are refused in this order; the last call of the test passes 20 and 10,
  // turned by 30, and is accepted.
  EXPECT_EQ(CLI_CreatePrimRectCenter(0, 0, 10, 20, 0, 0, 0), -1);
  EXPECT_EQ(CLI_CreatePrimEllipse(0, 0, 10, 20, 0, 0, 0), -1);
  EXPECT_EQ(CLI_CreatePrimWLine(0, 0, 1, 0, 0.0005, 0, 0), -1);
  double x[2] = {0, 1}, y[2] = {0, 0};
  EXPECT_EQ(CLI_CreatePrimPolygon(2, x, y, 0, 0), -1);
  // The raw count is compared, not LivePrims: a refused shape must not leave even a deleted slot
  // behind.
  EXPECT_EQ(CLI_CountPrim(), before);
  EXPECT_GE(CLI_CreatePrimRectCenter(0, 0, 20, 10, 30, 0, 0), 0);
}

TEST_F(Prims, APrimWhoseGeometryFailedIsNotHandedOut) {
  LONG live = LivePrims();
  // Passes its own check, but the recorder takes only radii above 0.001.
  EXPECT_EQ(CLI_CreatePrimCircle(0, 0, 0.001, 0, 0), -1);
  EXPECT_EQ(LivePrims(), live);
  EXPECT_GE(CLI_CreatePrimCircle(0, 0, 0.002, 0, 0), 0);
}

TEST_F(Prims, PolygonsCloseOnlyWhenOpen) {
  double x[4] = {0, 10, 10, 0}, y[4] = {0, 0, 10, 0};  // last equals first
  // The outline already returns to its start, so four points give three lines and no closing one.
  EXPECT_EQ(Walk(CLI_CreatePrimPolygon(4, x, y, 0, 0)), std::vector<char>(3, PRIMDATA_LINE));
  // Without the repeated point the closing line from (10,10) to (0,0) is added, which again makes
  // three.
  EXPECT_EQ(Walk(CLI_CreatePrimPolygon(3, x, y, 0, 0)), std::vector<char>(3, PRIMDATA_LINE));
}

TEST_F(Prims, AreasAndClosedness) {
  double sx[5] = {0, 10, 10, 0, 0}, sy[5] = {0, 0, 10, 10, 0};
  LONG square = CLI_CreatePrimPolygon(5, sx, sy, 0, 0);
  double area = 0;
  ASSERT_EQ(CLI_CalcPrimArea(square, &area), 0);
  // Stored in layer units: the layer's scale cancels out of a unit-free check.
  double side = 0;
  {
    std::vector<std::vector<double>> v;
    ASSERT_EQ(CLI_StartPrimTrueData(square), 0);
    double e[10];
    ASSERT_EQ(CLI_GetPrimData(e), PRIMDATA_LINE);
    side = std::hypot(e[2] - e[0], e[3] - e[1]);
  }
  EXPECT_NEAR(area, side * side, 1e-6);
  int count = 0, more = 0;
  EXPECT_EQ(CLI_CheckPrimClosed(square, &count, &more), 1);
  EXPECT_EQ(count, 4);

  LONG circle = CLI_CreatePrimCircle(0, 0, 1, 0, 0);
  double r = 0;
  {
    ASSERT_EQ(CLI_StartPrimTrueData(circle), 0);
    double e[10];
    ASSERT_EQ(CLI_GetPrimData(e), PRIMDATA_CIRCLE);
    r = e[2];
  }
  ASSERT_EQ(CLI_CalcPrimArea(circle, &area), 0);
  EXPECT_DOUBLE_EQ(area, kPi * r * r);

  // The last point misses the first by 0.002, which is enough to leave the outline open. The count
  // must fall from the square's 4 to 0, so it is written for open outlines too.
  double ox[4] = {0, 10, 10, 0.002}, oy[4] = {0, 0, 10, 0};
  EXPECT_EQ(CLI_CheckPrimClosed(CLI_CreatePrimPolyLine(4, ox, oy, 0, 0), &count, &more), 0);
  EXPECT_EQ(count, 0);

  char text[] = "AB";
  LONG t = CLI_CreatePrimText(0, 0, 0, text, 1, 0x40, 0, 0);
  // Preset to 5 so that the 0 below proves the call wrote it: text counts as success with no area.
  area = 5;
  EXPECT_EQ(CLI_CalcPrimArea(t, &area), 0);
  EXPECT_EQ(area, 0);
}

TEST_F(Prims, TheDrawingWindowShowsAPrimOnAScaledLayerAsDrawn) {
  // Layer B: scale 50 against the drawing layer's 100, origin moved.
  ASSERT_EQ(CLI_SetDrawLayer(planId_, LONG(1)), 0);
  double x[5] = {0, 10, 10, 0, 0}, y[5] = {0, 0, 10, 10, 0};
  LONG square = CLI_CreatePrimPolygon(5, x, y, 0, 0);
  std::vector<std::vector<double>> v;
  ASSERT_EQ(Walk(square, &v).size(), 4u);
  EXPECT_NEAR(v[0][2] - v[0][0], 10, 1e-9);

  // A quarter fan: its radii end where its arc ends, also on this layer.
  LONG fan = CLI_CreatePrimFan(5, 5, 2, 0, 90, 0, 0);
  v.clear();
  // The order matters for the indices below: the first radius ends at the arc's start angle,
  // arc[3], and the second begins at its end angle, arc[4]. For this fan those points are the
  // centre plus (2, 0) and plus (0, 2).
  ASSERT_EQ(Walk(fan, &v), (std::vector<char>{PRIMDATA_LINE, PRIMDATA_ARC, PRIMDATA_LINE}));
  const auto& arc = v[1];
  EXPECT_NEAR(v[0][2], arc[0] + arc[2] * std::cos(arc[3]), 1e-9);
  EXPECT_NEAR(v[0][3], arc[1] + arc[2] * std::sin(arc[3]), 1e-9);
  EXPECT_NEAR(v[2][0], arc[0] + arc[2] * std::cos(arc[4]), 1e-9);
  EXPECT_NEAR(v[2][1], arc[1] + arc[2] * std::sin(arc[4]), 1e-9);
  EXPECT_NEAR(arc[2], 2, 1e-9);
  // Its area is the sector's, measured in the layer's own units.
  double area = 0;
  ASSERT_EQ(CLI_CalcPrimArea(fan, &area), 0);
  ASSERT_EQ(CLI_StartPrimTrueData(fan), 0);
  double e[10];
  // Skips the first radius; the arc that follows holds the stored radius in e[2], and a quarter
  // circle is pi * r * r / 4.
  CLI_GetPrimData(e);
  ASSERT_EQ(CLI_GetPrimData(e), PRIMDATA_ARC);
  EXPECT_NEAR(area, kPi * e[2] * e[2] / 4, 1e-6);
}

TEST_F(Prims, ALongOutlineIsMeasuredWhole) {
  // Far more segments than a fixed list of 1,000 points would hold.
  const int n = 5000;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = 100 * std::cos(2 * M_PI * i / n);
    y[i] = 100 * std::sin(2 * M_PI * i / n);
  }
  LONG p = CLI_CreatePrimPolygon(n, x.data(), y.data(), 0, 0);
  double area = 0;
  ASSERT_EQ(CLI_CalcPrimArea(p, &area), 0);
  ASSERT_EQ(CLI_StartPrimTrueData(p), 0);
  double e[10];
  CLI_GetPrimData(e);
  double r = std::hypot(e[0], e[1]);  // the stored radius
  // The area of a regular n-gon. The relative tolerance of 1e-9 is tight enough to tell it from
  // the full circle, which is larger by about 2.6e-7 of the area, and a single lost segment would
  // show as well.
  EXPECT_NEAR(area, 0.5 * n * r * r * std::sin(2 * M_PI / n), area * 1e-9);
}

TEST_F(Prims, ConversionsOfElements) {
  double circle[10] = {1, 2, 3};
  double out[10] = {};
  double scale[2] = {2, 1}, base[2] = {0, 0}, offset[2] = {0, 0};
  // Unequal scales turn a circle into an ellipse. Centre (1,2) goes to (2,2), and radius 3 becomes
  // half-axes 6 and 3, so the eccentricity is sqrt(1 - (3/6)^2) = sqrt(0.75).
  ASSERT_EQ(CLI_ConvertPrim(PRIMDATA_CIRCLE, circle, offset, base, 0, scale, out, 0, 0, nullptr), PRIMDATA_ELLIPSE);
  EXPECT_DOUBLE_EQ(out[0], 2);
  EXPECT_DOUBLE_EQ(out[1], 2);
  EXPECT_NEAR(out[2], 6, 1e-12);
  EXPECT_NEAR(out[3], 0, 1e-12);
  EXPECT_NEAR(out[4], std::sqrt(0.75), 1e-12);

  double line[10] = {1, 0, 2, 0};
  double shift[2] = {1, 1}, one[2] = {1, 1};
  // The offset comes first, moving x from 1 and 2 to 2 and 3; the flag of 1 after out then negates
  // them to -2 and -3.
  ASSERT_EQ(CLI_ConvertPrim(PRIMDATA_LINE, line, shift, base, 0, one, out, 1, 0, nullptr), PRIMDATA_LINE);
  EXPECT_DOUBLE_EQ(out[0], -2);
  EXPECT_DOUBLE_EQ(out[2], -3);
  EXPECT_DOUBLE_EQ(line[0], 2);  // the caller's first point took the offset
  EXPECT_EQ(CLI_ConvertPrim(99, line, shift, base, 0, one, out, 0, 0, nullptr), 0);

  // An angle just past 2π comes back under it.
  double arc[10] = {0, 0, 1, 6.0, 1.0, 1.0};
  // The start angle becomes 6.0 + 0.28319 = 6.28319, a full turn plus about 4.7e-6, and only that
  // remainder is returned. The end, 1.28319, needs no wrapping.
  ASSERT_EQ(CLI_ConvertPrim(PRIMDATA_ARC, arc, offset, base, 0.28319, one, out, 0, 0, nullptr), PRIMDATA_ARC);
  EXPECT_NEAR(out[3], 6.28319 - 6.283185307, 1e-9);
  EXPECT_NEAR(out[4], 1.28319, 1e-9);

  double ray[10] = {0, 0, 1, 1};
  double box[4];
  EXPECT_EQ(CLI_GetPrimDataRect(PRIMDATA_RAY, ray, &box[0], &box[1], &box[2], &box[3], 1, 0), 1);
  EXPECT_EQ(box[0], -1e10);
  EXPECT_EQ(box[3], 1e10);
}

TEST_F(Prims, DimensionsReplayWithTheirText) {
  LONG p = CLI_InsertPrim();
  // CLI_DrawPrim takes no prim number; it adds to the current prim, so the new empty one must be
  // made current first.
  ASSERT_EQ(CLI_SetCurPrim(p), 0);
  double dim[10] = {0, 0, 10, 0}, txt[10] = {5, 1, 0, 0, 0, 0x42};
  char text[] = "10";
  EXPECT_EQ(CLI_DrawPrim(PRIMDATA_SUNPO, dim, nullptr), 0);
  EXPECT_EQ(CLI_DrawPrim(PRIMDATA_TEXT, txt, text), 0);
  EXPECT_EQ(Walk(p), (std::vector<char>{PRIMDATA_SUNPO, PRIMDATA_TEXT}));
  // The end mark is not an element that can be drawn.
  EXPECT_EQ(CLI_DrawPrim(PRIMDATA_END, dim, nullptr), -1);
}

TEST_F(Prims, RubberBandsAndMarkers) {
  CLI_LineRubber(0, 0, 1, 0, 1.0);
  CLI_LineRubber(1, 0, 1, 1, 1.0);
  // The second line starts where the first ended, at (1,0), so it needs no move of its own: one
  // move and two lines.
  ASSERT_EQ(f->CountRubber(), 3);
  CAD_RubberRec r[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(f->GetRubberRecord(0, i, &r[i]));
  EXPECT_NE(r[0].Kind, r[1].Kind);  // a move, then lines
  EXPECT_EQ(r[1].Kind, r[2].Kind);

  double x[5] = {0, 10, 10, 0, 0}, y[5] = {0, 0, 10, 10, 0};
  LONG square = CLI_CreatePrimPolygon(5, x, y, 0, 0);
  EXPECT_EQ(CLI_MarkerPrim(square), 0);
  EXPECT_GT(f->CountMarker(), 0);
  ASSERT_EQ(CLI_DeletePrim(square), 0);
  // Counted after the deletion, so that the comparison below covers just the two refused calls.
  LONG markers = f->CountMarker();
  EXPECT_EQ(CLI_MarkerPrim(square), -1);
  EXPECT_EQ(CLI_MarkerPrim(CLI_CountPrim() + 5), -1);
  EXPECT_EQ(f->CountMarker(), markers);
  EXPECT_EQ(CLI_TextRubberMode(0), 0);
  EXPECT_EQ(f->GetTextRubberMode(), 0);
}

namespace {

CLI_ObjectTypeAttrTag Attr(const char* name, const char* value) {
  // Zeroed first, so the fields not set here hold no stack leftovers.
  CLI_ObjectTypeAttrTag a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.Name, name);
  std::strcpy(a.Value, value);
  return a;
}

// Looks up the attribute's id within the type, then reads its value, so the object must be made
// current first. A missing or unreadable attribute gives "?", which differs from an empty value.
std::string SystemValue(short type, const char* name) {
  char out[300] = "";
  int c, m, q;
  short n = CLI_GetSystemAttTypeId(type, const_cast<char*>(name));
  if (n <= 0 || CLI_GetSystemAttribute(n, out, &c, &m, &q) != 0) return "?";
  return out;
}

TEST_F(Prims, AnObjectCreationGathersThePrimsMadeUntilItsEnd) {
  CLI_ObjectTypeAttrTag sys[] = {Attr("名前", "北の壁"), Attr("X:厚さ", "150")};
  CLI_ObjectTypeAttrTag user[] = {Attr("色", "白")};
  LONG free1 = CLI_CreatePrimLine(0, 0, 1, 0, 0, 0);
  // Something has to be selected for the reset below to be visible.
  CLI_SelectPrim(free1);
  LONG o = CLI_CreateObjectStart(const_cast<char*>("壁"), 2, 1, sys, user, const_cast<char*>("W"));
  ASSERT_GT(o, 0);
  EXPECT_EQ(CLI_CountSelectPrim(), 0);  // the selection was reset
  short type = CLI_GetObjectTypeId(const_cast<char*>("TKMD:壁"));
  ASSERT_GT(type, 0);
  char def[64] = "";
  CLI_GetObjectTypeDefault(type, def);
  EXPECT_STREQ(def, "W:");
  // No nesting while it is open.
  EXPECT_EQ(CLI_CreateObjectStart(const_cast<char*>("扉"), 0, 0, nullptr, nullptr), -1);
  LONG a = CLI_CreatePrimLine(0, 0, 10, 0, 0, 0), b = CLI_CreatePrimCircle(5, 5, 2, 0, 0);
  CLI_CreateObjectEnd();
  // Ownership goes by time of creation: both prims were made between start and end, while free1
  // came before the start and keeps owner 0.
  for (LONG p : {a, b}) EXPECT_EQ(Prim(p).Owner, o);
  EXPECT_EQ(Prim(free1).Owner, 0);
  ASSERT_EQ(CLI_SetCurObject(o), 0);
  EXPECT_EQ(SystemValue(type, "TKMD:名前"), "北の壁");
  EXPECT_EQ(SystemValue(type, "X:厚さ"), "150");  // a name with ':' as it stands
  char value[300] = "";
  int c, m, q;
  short n = CLI_GetUserAttTypeId(type, const_cast<char*>("TKMD:色"));
  ASSERT_GT(n, 0);
  ASSERT_EQ(CLI_GetUserAttribute(n, value, &c, &m, &q), 0);
  EXPECT_STREQ(value, "白");
  // A type name holding a colon is taken unchanged; no definition gives
  // "NONAME:".
  LONG o2 = CLI_CreateObjectStart(short(0), const_cast<char*>("MY:部品"), 0, 0, nullptr, nullptr);
  CLI_CreateObjectEnd();
  ASSERT_GT(o2, 0);
  short t2 = CLI_GetObjectTypeId(const_cast<char*>("MY:部品"));
  ASSERT_GT(t2, 0);
  CLI_GetObjectTypeDefault(t2, def);
  EXPECT_STREQ(def, "NONAME:");
  // A layer that cannot be made current refuses and leaves nothing open.
  EXPECT_EQ(CLI_CreateObjectStart(short(99), const_cast<char*>("扉"), 0, 0, nullptr, nullptr), -1);
  // Since a start inside an open creation returns -1, this success proves that the refused call
  // left none open.
  EXPECT_GT(CLI_CreateObjectStart(short(0), const_cast<char*>("扉"), 0, 0, nullptr, nullptr), 0);
  CLI_CreateObjectEnd();
}

}  // namespace

// A prim made through the interface can be picked and boxed at once, before
// any view has painted (and so measured) it.
TEST_F(Prims, APrimJustMadeIsPickedBeforeAnyPaint) {
  // Each prim is made inside the loop through a captureless lambda, which converts to a plain
  // function pointer. Earlier prims stay in the plan, so the cases lie far apart.
  struct Case {
    const char* name;
    LONG (*make)();
    double x, y;            // a point on the prim
    double l, b, r, t;      // a rectangle holding the prim alone
  };
  const Case cases[] = {
      {"line", [] { return CLI_CreatePrimLine(0, 0, 1000, 0, 0, 0); }, 500, 0, -10, -10, 1010, 10},
      {"circle", [] { return CLI_CreatePrimCircle(5000, 5000, 300, 0, 0); }, 5300, 5000, 4600, 4600, 5400, 5400},
      {"arc", [] { return CLI_CreatePrimArc(-5000, 0, 400, 0, 90, 0, 0); }, -5000, 400, -5100, -100, -4500, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG p = c.make();
    ASSERT_GE(p, 0);
    CLI_ResetSelect();
    EXPECT_GT(CLI_SelectPrimPoint(c.x, c.y, 1), 0);
    EXPECT_EQ(CurFile->IsSelectPrim(p), 1);
    // Cleared between the two picks, or the point pick's selection would let the rectangle check
    // pass by itself.
    CLI_ResetSelect();
    EXPECT_GT(CLI_SelectPrimRect(c.l, c.b, c.r, c.t, 1), 0);
    EXPECT_EQ(CurFile->IsSelectPrim(p), 1);
  }
}
