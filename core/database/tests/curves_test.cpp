// Ellipses, elliptic arcs and splines recorded as point records, their
// rubber bands and markers, and the hide-low flag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tests/logcapture.h"
#include "core/database/windowdata.h"

namespace {

// Works on a bare CAD_FileData with the fixed file id 3, which the expected log lines print as
// PRJID=3.
class CurvesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = std::make_unique<CAD_FileData>();
    f->Init();
    f->SetFileId(3);
    CurWindow = nullptr;
  }
  // A test may point CurWindow at a window on its own stack and leave early through a failed
  // ASSERT; resetting it here keeps the next test from using a destroyed window.
  void TearDown() override { CurWindow = nullptr; }
  // A current prim on an untransformed layer.
  LONG CurrentPrim() {
    f->SetCurObject(-1);
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    // Set after SetCurPrim, so that scale 1 and offset 0 hold whatever that call left. A test that
    // wants another scale must set it after CurrentPrim.
    f->m_curScale = 1.0;
    f->m_curOffsetX = 0.0;
    f->m_curOffsetY = 0.0;
    return p;
  }
  CAD_PointRec Point(LONG i) { return *reinterpret_cast<CAD_PointRec*>(f->m_points.Ptr(i)); }
  // Returns a reference so that tests can change flags and point starts in place; Point and Rubber
  // return copies.
  CAD_PrimRec& Prim(LONG i) { return *reinterpret_cast<CAD_PrimRec*>(f->m_prims.Ptr(i)); }
  CAD_RubberRec Rubber(C_DIM& list, LONG i) { return *reinterpret_cast<CAD_RubberRec*>(list.Ptr(i)); }
  std::unique_ptr<CAD_FileData> f;
};

TEST_F(CurvesTest, EllipseIsThreeRecordsWithItsCodes) {
  LONG p = CurrentPrim();
  // The result is the index of the last record written, so three records in an empty list give 2.
  LONG last = f->DrawEllipse(1, 2, 3, 4, 0.5);
  ASSERT_EQ(last, 2);
  EXPECT_EQ(Prim(p).PointStart, 0);
  EXPECT_EQ(Prim(p).PointCount, 3);
  // Written as plain numbers, so that a change to the constants behind the codes makes this test
  // fail.
  const uint32_t codes[3] = {0x01000010u, 0x22010000u, 0x00020000u};
  const double a[3] = {1, 3, 0.5}, b[3] = {2, 4, 0.0};
  for (int i = 0; i < 3; ++i) {
    CAD_PointRec r = Point(i);
    EXPECT_EQ(r.Code, codes[i]) << i;
    EXPECT_DOUBLE_EQ(r.X, a[i]) << i;
    EXPECT_DOUBLE_EQ(r.Y, b[i]) << i;
  }
  EXPECT_EQ(Point(2).Code & POINT_KIND_MASK, 0u);
}

TEST_F(CurvesTest, EllipticArcIsFourRecordsWithTheStartBroughtIntoRange) {
  CurrentPrim();
  ASSERT_EQ(f->DrawEllipseArc(0, 0, 2, 0, -1.0, 7.0, 0.8), 3);
  EXPECT_EQ(f->m_points.Count(), 4);
  CAD_PointRec angle = Point(2), ecc = Point(3);
  EXPECT_EQ(angle.Code, 0x04040000u);
  // One full turn is added to the negative start: 6.283185307 - 1.0 is about 5.283. The tolerance
  // covers the digits left off the constant. The sweep of 7.0 is more than a full turn and still
  // stays as it is.
  EXPECT_NEAR(angle.X, 6.283185307 - 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(angle.Y, 7.0);  // the sweep as given
  EXPECT_EQ(ecc.Code, 0x00080000u);
  EXPECT_DOUBLE_EQ(ecc.X, 0.8);
  EXPECT_DOUBLE_EQ(ecc.Y, 0.0);
}

TEST_F(CurvesTest, LengthsAreDividedByTheLayerScale) {
  CurrentPrim();
  // With scale 2 the centre (10, 20) is stored as (5, 10) and the axis (6, 8) as (3, 4); the
  // eccentricity is a ratio and keeps its 0.3.
  f->m_curScale = 2.0;
  f->DrawEllipse(10, 20, 6, 8, 0.3);
  EXPECT_DOUBLE_EQ(Point(0).X, 5);
  EXPECT_DOUBLE_EQ(Point(0).Y, 10);
  EXPECT_DOUBLE_EQ(Point(1).X, 3);
  EXPECT_DOUBLE_EQ(Point(1).Y, 4);
  EXPECT_DOUBLE_EQ(Point(2).X, 0.3);  // not a length
}

TEST_F(CurvesTest, RecordersNeedACurrentPrimAndLogNothingWithoutOne) {
  LogCapture log;
  f->SetCurPrim(-1);
  double xs[2] = {0, 1}, ys[2] = {0, 1};
  EXPECT_EQ(f->DrawEllipse(0, 0, 1, 0, 0), -1);
  EXPECT_EQ(f->DrawEllipseArc(0, 0, 1, 0, 0, 1, 0), -1);
  EXPECT_EQ(f->DrawSplineStart(0, 0), -1);
  EXPECT_EQ(f->DrawSplinePoint(0, 0), -1);
  EXPECT_EQ(f->DrawSplineEnd(0, 0), -1);
  EXPECT_EQ(f->DrawSpline(2, xs, ys), -1);
  EXPECT_EQ(f->SetCurPrimHideLow(1), -1);
  EXPECT_EQ(f->IsCurPrimHideLow(), 0);
  EXPECT_EQ(f->m_points.Count(), 0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CurvesTest, LogLinesShowTheArgumentsBeforeConversion) {
  LogCapture log;
  LONG p = CurrentPrim();
  log.Clear();  // the prim's own line
  // Were the converted values logged, the first x would read 0.375 instead of 1.5.
  f->m_curScale = 4.0;
  f->DrawEllipse(1.5, -2, 3, 4, 0.25);
  f->DrawEllipseArc(1, 2, 3, 4, 0.5, 1.25, 0.75);
  double xs[3] = {0, 1, 2}, ys[3] = {0, 1, 0};
  f->DrawSpline(3, xs, ys);
  EXPECT_EQ(APP_CmdLogQueued(), 0u);  // every line flushed at once
  std::vector<std::string> lines = log.Lines();
  std::string id = std::to_string(p);
  // One line each for the ellipse and the arc, then one for each of the three spline points;
  // DrawSpline adds no line of its own.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "Draw Ellipse:PRJID=3, CurPrim=" + id + ", x=1.500000, y=-2.000000, vx=3.000000, vy=4.000000, ec=0.250000");
  EXPECT_EQ(lines[1], "Draw EllipseArc:PRJID=3, CurPrim=" + id +
                          ", x=1.000000, y=2.000000, vx=3.000000, vy=4.000000, sa=0.500000, a=1.250000, ec=0.750000");
  EXPECT_EQ(lines[2], "Draw Spline Start:PRJID=3, CurPrim=" + id + ", x=0.000000, y=0.000000");
  EXPECT_EQ(lines[3], "Draw Spline Point:PRJID=3, CurPrim=" + id + ", x=1.000000, y=1.000000");
  EXPECT_EQ(lines[4], "Draw Spline End:PRJID=3, CurPrim=" + id + ", x=2.000000, y=0.000000");
}

TEST_F(CurvesTest, SplineRecordsOnePointPerRole) {
  CurrentPrim();
  double xs[2] = {0, 5}, ys[2] = {1, 6};
  ASSERT_EQ(f->DrawSpline(2, xs, ys), 1);
  ASSERT_EQ(f->m_points.Count(), 2);
  EXPECT_EQ(Point(0).Code, 0x01100000u);
  EXPECT_EQ(Point(1).Code, 0x01400000u);
  double xs4[4] = {0, 1, 2, 3}, ys4[4] = {0, 1, 0, 1};
  // The records go behind the two of the first spline, at indexes 2 to 5, hence the 5. Two points
  // give a start and an end; further points in between take the middle code.
  ASSERT_EQ(f->DrawSpline(4, xs4, ys4), 5);
  EXPECT_EQ(Point(3).Code, 0x01200000u);
  EXPECT_EQ(Point(4).Code, 0x01200000u);
  EXPECT_EQ(Point(5).Code, 0x01400000u);
  EXPECT_DOUBLE_EQ(Point(4).X, 2);
  // A single point is no spline and is refused.
  EXPECT_EQ(f->DrawSpline(1, xs, ys), -1);
}

TEST_F(CurvesTest, RubberBandsAndMarkersCarryTheScaledRotatedShape) {
  CAD_WindowData w;
  w.m_drawAngle = 3.141592653589793 / 2;
  CurWindow = &w;
  // The point (1, 0) is scaled by 2 to (2, 0) and then turned by minus the window's angle of 90
  // degrees, which gives (0, -2). The returned 1 means success and is not an index: the record is
  // at index 0.
  ASSERT_EQ(f->EllipseRubber(1, 0, 3, 4, 0.5, 0, 2.0), 1);
  CAD_RubberRec r = Rubber(f->m_rubbers, 0);
  EXPECT_EQ(r.Kind, 9);
  EXPECT_NEAR(r.Value[0], 0, 1e-12);
  EXPECT_NEAR(r.Value[1], -2, 1e-12);
  EXPECT_DOUBLE_EQ(r.Value[2], 6);  // the axis is scaled, not turned
  EXPECT_DOUBLE_EQ(r.Value[3], 8);
  EXPECT_DOUBLE_EQ(r.Value[4], 0.5);
  EXPECT_EQ(r.Value16, 1);
  // The last argument but one chooses the list: 0 adds to m_rubbers, 1 to m_markers. The arc has
  // more values than the ellipse and takes two records of the same kind, the second one for the
  // angles.
  ASSERT_EQ(f->EllipseArcRubber(0, 0, 1, 0, 0.5, 1.5, 0.2, 1, 3.0), 1);
  ASSERT_EQ(f->m_markers.Count(), 2);
  EXPECT_EQ(Rubber(f->m_markers, 0).Kind, 10);
  EXPECT_DOUBLE_EQ(Rubber(f->m_markers, 0).Value[2], 3);
  CAD_RubberRec angles = Rubber(f->m_markers, 1);
  EXPECT_EQ(angles.Kind, 10);
  EXPECT_DOUBLE_EQ(angles.Value[0], 0.5);  // angles neither scaled nor turned
  EXPECT_DOUBLE_EQ(angles.Value[1], 1.5);
  double xs[3] = {0, 1, 2}, ys[3] = {0, 0, 0};
  // Without a window there is no turning, so the points arrive as given.
  CurWindow = nullptr;
  ASSERT_EQ(f->SplineRubber(3, xs, ys, 0, 1.0), 1);
  // The ellipse's record and three from the spline; the arc went to the markers. The spline's
  // kinds 11, 12 and 13 stand for start, middle and end.
  ASSERT_EQ(f->m_rubbers.Count(), 4);
  EXPECT_EQ(Rubber(f->m_rubbers, 1).Kind, 11);
  EXPECT_EQ(Rubber(f->m_rubbers, 2).Kind, 12);
  EXPECT_EQ(Rubber(f->m_rubbers, 3).Kind, 13);
  EXPECT_DOUBLE_EQ(Rubber(f->m_rubbers, 3).Value[0], 2);
}

TEST_F(CurvesTest, HideLowOnALinkMemberChangesEveryPrimSharingItsPoints) {
  LONG a = CurrentPrim();
  f->DrawEllipse(0, 0, 1, 0, 0);
  LONG b = f->InsertPrim();
  LONG c = f->InsertPrim();
  LONG loose = f->InsertPrim();
  // The sharing is set up by hand: a is the origin, b and c are links with the same point start,
  // and loose gets a start that none of them has.
  Prim(a).Flags |= PRIM_ORIGIN;
  Prim(b).Flags |= PRIM_LINK | PRIM_DELETE;
  Prim(b).PointStart = Prim(a).PointStart;
  Prim(c).Flags |= PRIM_LINK;
  Prim(c).PointStart = Prim(a).PointStart;
  Prim(loose).PointStart = 99;
  f->SetCurPrim(c);
  ASSERT_EQ(f->SetCurPrimHideLow(1), 0);
  EXPECT_TRUE(Prim(a).Flags & PRIM_HIDE_LOW);
  EXPECT_TRUE(Prim(b).Flags & PRIM_HIDE_LOW);  // deleted ones too
  EXPECT_TRUE(Prim(c).Flags & PRIM_HIDE_LOW);
  EXPECT_FALSE(Prim(loose).Flags & PRIM_HIDE_LOW);
  EXPECT_EQ(f->IsCurPrimHideLow(), 1);
  // A prim without link or origin flag changes alone.
  f->SetCurPrim(loose);
  ASSERT_EQ(f->SetCurPrimHideLow(1), 0);
  EXPECT_TRUE(Prim(loose).Flags & PRIM_HIDE_LOW);
  // The change also spreads from the origin to its links, not just from a link; loose keeps its
  // flag because its points are its own.
  f->SetCurPrim(a);
  ASSERT_EQ(f->SetCurPrimHideLow(0), 0);
  EXPECT_FALSE(Prim(c).Flags & PRIM_HIDE_LOW);
  EXPECT_TRUE(Prim(loose).Flags & PRIM_HIDE_LOW);
}

TEST_F(CurvesTest, HideLowChangeIsAppliedWhenTheSelectionIsReset) {
  EXPECT_EQ(f->ChangeHideLow(1), -1);
  std::vector<LONG> prims;
  for (int i = 0; i < 2; ++i) prims.push_back(CurrentPrim());
  for (LONG p : prims) {
    // The selection is made by hand and needs both parts: the flag on the prim and its index in
    // m_selPrims.
    Prim(p).Flags |= PRIM_SELECT;
    std::memcpy(f->m_selPrims.Add(), &p, sizeof p);
  }
  ASSERT_EQ(f->ChangeHideLow(1), 0);
  // The reset carries out the noted change and then clears the pending flag, so that a later
  // selection does not receive it again.
  ASSERT_EQ(f->ResetSelectPrim(), 1);
  EXPECT_EQ(f->m_pendHideLowFlag, 0);
  LONG withFlag = 0;
  for (LONG i = 0; i < f->m_prims.Count(); ++i) {
    // The selected prims are replaced, not changed in place, so deleted records have to be left
    // out of the count.
    if (!(Prim(i).Flags & PRIM_DELETE) && (Prim(i).Flags & PRIM_HIDE_LOW)) ++withFlag;
  }
  EXPECT_EQ(withFlag, 2);  // the replacing copies of both selected prims
  EXPECT_EQ(f->m_selPrims.Count(), 0);
}

}  // namespace

namespace {

TEST_F(CurvesTest, SplinesHaveNoUpperLimitOnTheirPoints) {
  LONG p = CurrentPrim();
  std::vector<double> xs, ys;
  for (int i = 0; i < 150; ++i) {
    xs.push_back(i);
    ys.push_back(i % 2);
  }
  // The result is again the last index: 150 records from 0 to 149, with the end code on the last
  // one.
  ASSERT_EQ(f->DrawSpline(150, xs.data(), ys.data()), 149);
  EXPECT_EQ(Prim(p).PointCount, 150);
  EXPECT_EQ(Point(149).Code, 0x01400000u);
}

}  // namespace
