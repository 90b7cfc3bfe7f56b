// The pick: which snap wins, offset crossings and their base point, the
// locked lattice, the margin halved over dense drawings, and the window's
// pick and mouse handling over it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/database/tests/drawfixture.h"
#include "core/display/pick.h"

namespace {

class PickTest : public fixture::Drawing {
 protected:
  LONG Pick(LONG mode, double* x, double* y, double d = 0.0, LONG n = 4) { return f->PickPoint(mode, x, y, n, d, 0); }
};

struct SnapCase {
  const char* name;
  LONG mode;
  double x1, y1, x2, y2;  // a line
  double px, py;
  LONG result;
  double qx, qy;
};

TEST_F(PickTest, WhichSnapWinsOnALine) {
  const SnapCase cases[] = {
      {"nearer end", PICK_END, 0, 0, 100, 0, 3, 2, PICK_END, 0, 0},
      {"end within the margin beats a nearer foot", PICK_END | PICK_ONLINE, 0, 0, 16, 0, 8, 1, PICK_END, 16, 0},
      {"foot when the ends are out of reach", PICK_END | PICK_ONLINE, 0, 0, 100, 0, 50, 1, PICK_ONLINE, 50, 0},
      {"mid point", PICK_MIDDLE, 0, 0, 100, 0, 47, 3, PICK_MIDDLE, 50, 0},
      {"free picks nothing", PICK_FREE | PICK_END, 0, 0, 100, 0, 3, 2, 0, 3, 2},
      {"nothing in reach", PICK_END, 0, 0, 100, 0, 50, 40, 0, 50, 40},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    LONG p = Seg(c.x1, c.y1, c.x2, c.y2);
    double x = c.px, y = c.py;
    EXPECT_EQ(Pick(c.mode, &x, &y), c.result);
    EXPECT_NEAR(x, c.qx, 1e-9);
    EXPECT_NEAR(y, c.qy, 1e-9);
    f->PrimAt(p)->Flags |= PRIM_DELETE;
  }
}

TEST_F(PickTest, MiddleNearACircleOutlineGivesItsCentre) {
  Circle(0, 0, 50);
  double x = 50, y = 2;
  EXPECT_EQ(Pick(PICK_MIDDLE, &x, &y), PICK_MIDDLE);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);
}

TEST_F(PickTest, OffsetCrossingWithItsBasePointAtTheTrueCrossing) {
  Seg(-100, 0, 100, 0);
  Seg(0, -100, 0, 100);
  double x = 6, y = 6;
  EXPECT_EQ(Pick(PICK_CROSS | PICK_OFFSET, &x, &y, 5.0), PICK_CROSS);
  EXPECT_NEAR(x, 5, 1e-6);
  EXPECT_NEAR(y, 5, 1e-6);
  double bx, by;
  f->GetPickBasePoint(&bx, &by);
  EXPECT_NEAR(bx, 0, 1e-6);
  EXPECT_NEAR(by, 0, 1e-6);
  EXPECT_EQ(f->GetPickMarkKind(), 1);
}

TEST_F(PickTest, LockedBasePointGivesTheLattice) {
  f->SetPickBasePoint(1000, 1000);
  f->SetPickLock(1);
  double x = 1080, y = 970;
  EXPECT_EQ(Pick(PICK_END, &x, &y, 100.0), PICK_OFFSET);
  EXPECT_EQ(x, 1100);
  EXPECT_EQ(y, 1000);
  // The base point is not moved while locked; the stored snapped point
  // still goes first.
  f->SetPickBasePoint(0, 0);
  f->GetPickBasePoint(&x, &y);
  EXPECT_EQ(x, 1000);
  f->SetSnapPoint(7, 8);
  x = y = 0;
  EXPECT_EQ(Pick(PICK_FREE, &x, &y), PICK_FORCED);
  EXPECT_EQ(x, 7);
}

TEST_F(PickTest, SixtyCandidatesHalveTheMarginThreeTimes) {
  // Sixty long lines passing within a unit of the cursor, their ends far.
  for (int i = 0; i < 60; ++i) Seg(-0.5 + i / 60.0, -200, -0.5 + i / 60.0, 200);
  LONG near = Seg(0.9, 0, 30, 0);
  // The window's margin of 12 pixels is 12 units; with
  // 60 candidates it is halved three times, not a fourth (below 1.0).
  const double m = w->GetPickMargin();
  ASSERT_DOUBLE_EQ(m, 12.0);

  double x = 0, y = 0;
  EXPECT_EQ(Pick(PICK_END, &x, &y), PICK_END);
  EXPECT_DOUBLE_EQ(PickSettings.lastMargin, m / 8);
  EXPECT_NEAR(x, 0.9, 1e-9);
  // An end 2 away lies within the first margin, not within the last.
  f->PrimAt(near)->Flags |= PRIM_DELETE;
  Seg(2, 0, 30, 0);
  x = y = 0;
  EXPECT_EQ(Pick(PICK_END, &x, &y), 0);
}

TEST_F(PickTest, WindowPickAndTheMouseHandlingOfTheLock) {
  Seg(0, 0, 100, 0);
  PickSettings.mode = PICK_END | PICK_OFFSET;
  PickSettings.offset = 0.0;
  double x = 3, y = 2;
  EXPECT_EQ(CAD_TrackPickPoint(&x, &y, 0, 0), PICK_END);
  EXPECT_EQ(x, 0);
  // With Shift the lock holds the base point: the picks give the lattice.
  double bx, by;
  f->GetPickBasePoint(&bx, &by);
  EXPECT_EQ(bx, 0);
  PickSettings.offset = 10.0;
  x = 9, y = 1;
  EXPECT_EQ(CAD_TrackPickPoint(&x, &y, 1, 0), PICK_OFFSET);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
  x = 9, y = 1;
  EXPECT_NE(CAD_TrackPickPoint(&x, &y, 0, 0), PICK_OFFSET);
  PickSettings = CAD_PickSettings{};
}

}  // namespace
