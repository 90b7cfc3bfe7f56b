// Rectangle cut and copy, and array copy, through the drawing view: corners
// and points clicked, the counts typed in the box, the copy buffer and the
// copies read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/api/rubber.h"
#include "core/classlib/progbar.h"
#include "core/commands/arraycopy.h"
#include "core/commands/rectcut.h"
#include "core/commands/tests/elementfixture.h"
#include "core/commands/transform.h"
#include "core/shell/shellcontrol.h"

namespace {

class EditCopy : public cmdtest::ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    CLI_OutputError(const_cast<char*>(""), 0);
  }
  std::string Error() { return ShellControl.GetErrorText() ? ShellControl.GetErrorText() : ""; }
  // The x extent of the lines in the copy buffer.
  std::pair<double, double> BufferSpan() {
    double lo = 1e300, hi = -1e300;
    for (LONG p : EDT_ReadBuffer().Prims)
      for (const EDT_Element& e : EDT_ReadCopyPrimElements(p))
        if (e.Kind == 2) lo = std::min({lo, e.V[0], e.V[2]}), hi = std::max({hi, e.V[0], e.V[2]});
    return {lo, hi};
  }
};

TEST_F(EditCopy, RectangleCutTakesTheSameRegionFromEitherCornerAndF9InsetsIt) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    bool inset;
    double lo, hi;
  } cases[] = {
      {"upper left first", 0, 10, 100, -10, false, 0, 100},
      {"lower right first", 100, -10, 0, 10, false, 0, 100},
      {"inset", 0, 10, 100, -10, true, 0.1, 99.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (LONG p : LivePrims()) Current().DeletePrim(p);
    AddLine(-50, 0, 150, 0);
    ASSERT_TRUE(Starts(215, &RectCutCom));
    if (c.inset != (RectCutCom.m_inset != 0)) Key(1365);
    EXPECT_TRUE(Shown(c.inset ? 1224 : 1222));
    Click(c.x1, c.y1);
    EXPECT_TRUE(Shown(c.inset ? 1225 : 1223));
    Click(c.x2, c.y2);
    std::pair<double, double> span = BufferSpan();
    EXPECT_NEAR(span.first, c.lo, 1e-9);
    EXPECT_NEAR(span.second, c.hi, 1e-9);
    // The outer pieces stay in the drawing.
    double kept = 0;
    for (LONG p : LivePrims())
      for (const Element& e : Elements(p))
        if (e.kind == 2) kept += std::fabs(e.v[2] - e.v[0]);
    EXPECT_NEAR(kept, 200 - (c.hi - c.lo), 1e-9);
    EXPECT_EQ(RectCutCom.m_step, 0);
  }
  Key(1365);  // the switch off again for the other tests
}

TEST_F(EditCopy, AnEmptyRegionOrAnInsetNarrowerThanItFindsNothingAndKeepsTheFirstCorner) {
  AddLine(0, 0, 100, 0);
  Menu(215);
  Click(500, 500);
  Click(600, 600);
  EXPECT_EQ(Error(), "［矩形切り取り］対象要素がありません。");
  EXPECT_EQ(RectCutCom.m_step, 1);
  Key(2003);  // Back Space: the first corner goes
  EXPECT_EQ(RectCutCom.m_step, 0);
  // A region 0.1 wide round the line's middle: inset it would turn inside out.
  CLI_OutputError(const_cast<char*>(""), 0);
  Key(1365);
  Click(49.95, -10);
  Click(50.05, 10);
  EXPECT_EQ(Error(), "［矩形切り取り］対象要素がありません。");
  EXPECT_EQ(LivePrims().size(), 1u);
  Key(1365);
  Menu(216);
  Click(0, 0);
  Click(5, 5);                        // a corner region holding a piece of the line
  EXPECT_EQ(LivePrims().size(), 1u);  // the copy leaves the drawing as it was
  EXPECT_NEAR(BufferSpan().second, 5, 1e-9);
  CLI_OutputError(const_cast<char*>(""), 0);
  Click(300, 300);
  Click(400, 400);
  EXPECT_EQ(Error(), "［矩形コピー］対象要素がありません。");
}

class ArrayCopy : public cmdtest::ElementTest {
 protected:
  // The start points of the first element of every live prim but the source.
  std::vector<std::pair<double, double>> Copies(LONG source) {
    std::vector<std::pair<double, double>> out;
    for (LONG p : LivePrims())
      if (p != source) out.push_back({Elements(p)[0].v[0], Elements(p)[0].v[1]});
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ArrayCopy, TwoByTwoAtAPitchMakesFourCopiesAwayFromTheSelection) {
  const LONG a = AddLine(0, 0, 10, 0);
  Current().AddSelectPrim(a);
  ASSERT_TRUE(Starts(222, &ArrayCopyCom));
  Type(0, 0, {{4, 2.9}, {5, 2}}, false);
  EXPECT_EQ(ArrayCopyCom.m_nx, 2);  // the whole part
  EXPECT_EQ(ArrayCopyCom.m_ny, 2);
  Type(0, 0, {{4, 0.5}, {0, 0.001}}, false);  // refused: the previous values stay
  EXPECT_EQ(ArrayCopyCom.m_nx, 2);
  EXPECT_EQ(ArrayCopyCom.m_sx, 1.0);
  Click(0, 0);
  EXPECT_TRUE(Shown(1291));
  Click(100, 50);
  std::vector<std::pair<double, double>> want = {{100, 50}, {100, 100}, {200, 50}, {200, 100}};
  EXPECT_EQ(Copies(a), want);
  EXPECT_TRUE(Current().IsSelectPrim(a));  // the selection stays where it is
  EXPECT_EQ(ArrayCopyCom.m_step, 0);
  Undo();
  EXPECT_EQ(LivePrims().size(), 1u);
}

TEST_F(ArrayCopy, TheAngleTurnsEveryCopyAboutTheSecondPoint) {
  const LONG a = AddLine(0, 0, 10, 0);
  Current().AddSelectPrim(a);
  Menu(222);
  Type(0, 0, {{2, 90}, {4, 3}, {5, 1}}, false);
  Click(0, 0);
  Click(100, 0);
  std::vector<std::pair<double, double>> got = Copies(a);
  ASSERT_EQ(got.size(), 3u);
  // Copy i lies at x + 100 i, turned a quarter about (100, 0).
  const double want[3][2] = {{100, 0}, {100, 100}, {100, 200}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i].first, want[i][0], 1e-6);
    EXPECT_NEAR(got[i].second, want[i][1], 1e-6);
  }
}

TEST_F(ArrayCopy, AtRubberMaxThePreviewIsOneBoxAndAProgressBarRuns) {
  const int32_t kept = EDT_RubberMax;
  EDT_RubberMax = 10;
  for (int k = 0; k < 4; ++k) Current().AddSelectPrim(AddLine(0, k * 10.0, 10, k * 10.0));
  Menu(222);
  struct Case {
    int nx;
    bool box;
  } cases[] = {{2, false}, {3, true}};  // 8 copies below 10, 12 at or above
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nx);
    Type(0, 0, {{4, double(c.nx)}, {5, 1}}, false);
    Click(0, 0);
    Current().ClearRubber();
    ArrayCopyCom.LButtonUpMove(100, 0);
    // The pointer line and a line per copied prim, or the pointer line and
    // the box's four edges.
    LONG lines = 0;
    for (LONG i = 0; i < Current().CountRubber(); ++i) {
      CAD_RubberRec r;
      if (Current().GetRubberRecord(0, i, &r) && r.Kind == 2) ++lines;
    }
    EXPECT_EQ(lines, c.box ? 5 : 1 + 4 * c.nx);
    Progbar.m_total = 0;
    Click(100, 0);
    EXPECT_EQ(Progbar.Total(), c.box ? 12u : 0u);
  }
  EXPECT_EQ(LivePrims().size(), 4u + 8u + 12u);
  EDT_RubberMax = kept;
}

// The records of a list, kind and values.
std::vector<std::vector<double>> Records(CAD_FileData& f, int list) {
  std::vector<std::vector<double>> out;
  for (LONG i = 0; i < (list == 0 ? f.CountRubber() : f.CountMarker()); ++i) {
    CAD_RubberRec r;
    if (f.GetRubberRecord(list, i, &r)) out.push_back({double(r.Kind), r.Value[0], r.Value[1], r.Value[2], r.Value[3]});
  }
  return out;
}

// A band of many prims at once (array copy's and link paste's) holds the
// records of each element placed and added one by one, on an upright window
// and a turned one: polylines go on from segment to segment, a prim that
// starts where the one before ended, a polyline with a gap, a circle.
TEST_F(ArrayCopy, ABandOfManyPrimsHoldsTheRecordsOfItsElementsAddedOneByOne) {
  auto line = [](double x1, double y1, double x2, double y2) {
    EDT_Element e;
    e.Kind = 2;
    e.V[0] = x1, e.V[1] = y1, e.V[2] = x2, e.V[3] = y2;
    return e;
  };
  EDT_Element circle;
  circle.Kind = 4;
  circle.V[0] = 5, circle.V[1] = 5, circle.V[2] = 3;
  const std::vector<std::vector<EDT_Element>> prims = {
      {line(0, 0, 10, 0), line(10, 0, 10, 7.3), line(10, 7.3, 0.1, 7.3)},
      {line(0.1, 7.3, -4, 2)},                   // starts where the one before ended
      {line(20, 0, 30, 0), line(30, 1, 40, 1)},  // a gap between its segments
      {circle, line(1, 2, 3, 4)}};
  EDT_Transform t;
  t.Dx = 123.4567, t.Dy = -76.54321, t.Bx = 3, t.By = 1, t.Angle = 0.3;
  CAD_FileData& f = Current();
  const double angle = CurWindow->GetDrawAngle();
  for (double turned : {0.0, 0.25}) {
    SCOPED_TRACE(turned);
    CurWindow->SetDrawAngle(turned);
    f.ClearRubber();
    EDT_RubberElementLists(prims, t);
    const std::vector<std::vector<double>> got = Records(f, 0);
    f.ClearRubber();
    for (const std::vector<EDT_Element>& prim : prims)
      for (const EDT_Element& e : prim) {
        double v[7];
        const char kind = EDT_ConvertElement(e.Kind, e.V, t, v);
        if (kind == 2) CLI_LineRubber(v[0], v[1], v[2], v[3], 1.0);
        if (kind == 4) f.CircleRubber(v[0], v[1], v[2], 0, 1.0);
      }
    EXPECT_EQ(got, Records(f, 0));
    EXPECT_EQ(got.size(), 4u + 1u + 4u + 3u) << "the joins and starts";
    f.ClearRubber();
  }
  CurWindow->SetDrawAngle(angle);
}

}  // namespace
