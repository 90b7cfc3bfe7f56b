// Link objects: origins, placements, moves, and the conversion of what is
// recorded into a link prim.
#include <gtest/gtest.h>

#include <cmath>

#include "core/database/tests/fixture.h"

using fixture::Project;

namespace {
// Places one-line objects as links and checks both sides of the relation: the flags and prims of
// the objects, and the link records that GetLink returns for them. An origin's own record has
// Origin -1, while a placement's record names the origin it was made from. The tests share the
// fixture's file `f`, whose current object decides where drawing goes and which object
// IsLinkObject and GetObjectOrigin answer for, so it is set or cleared between steps.
class Links : public Project {
 protected:
  fixture::BufferAngle unturned_{0.0};  // placements as if copied from an unturned drawing
  // An object with one line from (0, 0) to (10, 0), current.
  LONG Origin() {
    LONG o = f->InsertObject(0);
    // Line draws into the current object, so this must come first. The object stays current on
    // return, and callers that need none current clear it themselves.
    f->SetCurObject(o);
    Line(0, 0, 10, 0);
    return o;
  }
  // Follows the prim indexes from FirstPrim through Next until a negative one. Index 0 is a valid
  // prim, and an object without prims gives an empty vector.
  std::vector<LONG> Chain(LONG o) {
    std::vector<LONG> v;
    for (LONG k = Object(o).FirstPrim; k >= 0; k = Prim(k).Next) v.push_back(k);
    return v;
  }
};
}  // namespace

TEST_F(Links, APlainObjectBecomesAnOrigin) {
  LONG o = Origin();
  LONG origPrim = Object(o).FirstPrim;
  // Cleared so that the check of GetCurObject below can show that placing a link puts the previous
  // value back, here -1.
  f->SetCurObject(-1);
  LONG l = f->InsertLinkObject(o, 100, 50, 0.5);
  ASSERT_GT(l, o);
  EXPECT_TRUE(Object(o).Flags & OBJECT_ORIGIN);
  EXPECT_EQ(Object(o).Link, o);
  CAD_LinkRec own;
  ASSERT_GE(f->GetLink(o, &own), 0);
  EXPECT_EQ(own.Origin, -1);
  // The line runs from x = 0 to x = 10, so its middle is (0 + 10) / 2 = 5.
  EXPECT_DOUBLE_EQ(own.X, 5.0);  // the object's centre
  EXPECT_DOUBLE_EQ(own.Y, 0.0);
  EXPECT_EQ(own.Angle, 0.0);
  // Compared whole rather than by mask: a placement must not carry OBJECT_ORIGIN or another flag
  // as well.
  EXPECT_EQ(Object(l).Flags, OBJECT_LINK);
  EXPECT_EQ(Object(l).Link, o);
  CAD_LinkRec placed;
  ASSERT_GE(f->GetLink(l, &placed), 0);
  EXPECT_EQ(placed.Origin, o);
  EXPECT_DOUBLE_EQ(placed.X, 100.0);
  EXPECT_DOUBLE_EQ(placed.Angle, 0.5);
  std::vector<LONG> prims = Chain(l);
  ASSERT_EQ(prims.size(), 1u);
  CAD_PrimRec lp = Prim(prims[0]);
  EXPECT_TRUE(lp.Flags & PRIM_LINK);
  // Start and count both match, so the link prim refers to the origin prim's own points instead of
  // a copy.
  EXPECT_EQ(lp.PointStart, Prim(origPrim).PointStart);
  EXPECT_EQ(lp.PointCount, Prim(origPrim).PointCount);
  EXPECT_TRUE(Prim(origPrim).Flags & PRIM_ORIGIN);
  EXPECT_EQ(f->GetCurObject(), -1);  // the previous current object again
  f->SetCurObject(l);
  EXPECT_EQ(f->IsLinkObject(), 1);
  double x, y, a;
  EXPECT_EQ(f->GetObjectOrigin(&x, &y, &a), 0);
  EXPECT_DOUBLE_EQ(x, 100.0);
}

TEST_F(Links, NeitherOriginNorLink) {
  LONG o = Origin();
  f->SetCurObject(o);
  EXPECT_EQ(f->IsLinkObject(), 0);
  // A marker value: the failing call must leave it as it was. The same call shows that outputs may
  // be null.
  double x = 7;
  EXPECT_EQ(f->GetObjectOrigin(&x, nullptr, nullptr), -1);
  EXPECT_EQ(x, 7);
  LONG count = f->CountObject();
  EXPECT_EQ(f->MoveLinkObject(o, 1, 2, 0), -1);
  EXPECT_EQ(f->CountObject(), count);
  f->SetCurObject(-1);
  // With no current object the answer is -1, which differs from the 0 given for a plain object.
  EXPECT_EQ(f->IsLinkObject(), -1);
  EXPECT_EQ(f->PasteLinkObject(-1, 0, 0, 0), -1);
}

TEST_F(Links, ASecondRecordSupersedesTheFirst) {
  LONG o = Origin();
  fixture::LogCapture log;
  LONG first = f->InsertLink(o, -1, 1, 2, 0);
  LONG second = f->InsertLink(o, -1, 3, 4, 0.25);
  CAD_LinkRec r;
  EXPECT_EQ(f->GetLink(o, &r), second);
  EXPECT_DOUBLE_EQ(r.X, 3.0);
  CAD_LinkRec old;
  // Read straight from the table, because GetLink now finds the second record and can't show the
  // first.
  std::memcpy(&old, f->m_links.Ptr(first), sizeof old);
  EXPECT_EQ(old.InUse, 0);
  std::vector<std::string> lines = log.Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Insert Link:PRJID=" + std::to_string(f->GetFileId()) + ", Obj=" + std::to_string(o) +
                          ", OrgObj=-1, x=3.000000, y=4.000000, a=0.250000");
  EXPECT_EQ(f->GetLink(999, nullptr), -1);
}

TEST_F(Links, MovingAnOriginLeavesItDeletedAndMakesALink) {
  LONG o = Origin();
  LONG origPrim = Object(o).FirstPrim;
  // Placing a link first turns the object into an origin, which is the case the move is tested on.
  f->InsertLinkObject(o, 100, 0, 0);
  LONG n = f->MoveLinkObject(o, 40, 30, 1.0);
  ASSERT_GT(n, o);
  EXPECT_TRUE(Object(o).Flags & OBJECT_DELETE);
  EXPECT_TRUE(Prim(origPrim).Flags & PRIM_DELETE);
  EXPECT_TRUE(Prim(origPrim).Flags & PRIM_ORIGIN);
  EXPECT_TRUE(Object(n).Flags & OBJECT_LINK);
  EXPECT_FALSE(Object(n).Flags & OBJECT_ORIGIN);
  CAD_LinkRec r;
  ASSERT_GE(f->GetLink(n, &r), 0);
  // The new link still names the deleted object as its origin, so that object's record and points
  // stay in use after the move.
  EXPECT_EQ(r.Origin, o);
  EXPECT_DOUBLE_EQ(r.X, 40.0);
  EXPECT_DOUBLE_EQ(r.Angle, 1.0);
  std::vector<LONG> prims = Chain(n);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_TRUE(Prim(prims[0]).Flags & PRIM_LINK);
  EXPECT_FALSE(Prim(prims[0]).Flags & PRIM_ORIGIN);
  EXPECT_EQ(Prim(prims[0]).PointStart, Prim(origPrim).PointStart);
}

TEST_F(Links, APlacementTurnsPointsArcsAndTextsAlike) {
  // Angles on both sides of zero: what is recorded into a link prim is
  // brought back to the origin's frame by the same turn for points and for
  // angles.
  for (double angle : {0.5, -0.5}) {
    SCOPED_TRACE(angle);
    LONG o = Origin();
    f->SetCurObject(-1);
    LONG l = f->InsertLinkObject(o, 0, 0, 0);
    LONG n = f->MoveLinkObject(l, 0, 0, angle);
    ASSERT_GE(n, 0);
    CAD_LinkRec L, O;
    f->GetLink(n, &L);
    f->GetLink(L.Origin, &O);
    f->SetCurObject(n);
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    // A point at the origin's reference point turned by the placement.
    double dx = 3.0, dy = 0.0;
    // The general turn shortened for dy = 0. At angle 0.5 the placement at (0, 0) gives about
    // (2.633, 1.438), which must be stored as the origin's centre (5, 0) plus (3, 0), that is (8,
    // 0).
    double px = L.X + dx * std::cos(angle), py = L.Y + dx * std::sin(angle);
    LONG i = f->DrawLineTo(px, py);
    EXPECT_NEAR(Point(i).X, O.X + dx, 1e-9);
    EXPECT_NEAR(Point(i).Y, O.Y + dy, 1e-9);
    // Taking the placement's turn off the angles 0.5 and 1.5 leaves 0 and 1, the values checked
    // below.
    f->DrawArc(px, py, 2.0, angle, angle + 1.0, 1.0);
    CAD_PointRec arc = Point(f->CountPrimPoint() - 1);
    EXPECT_NEAR(arc.X, 0.0, 1e-6);
    EXPECT_NEAR(arc.Y, 1.0, 1e-6);
    i = f->DrawText(px, py, angle + 0.25, "A", 0);
    // Fetched after the text is drawn so that PointCount covers its points. The line and arc lie
    // in the same prim, hence the search by code.
    CAD_PrimRec r = Prim(p);
    CAD_PointRec rot;
    for (LONG k = 0; k < r.PointCount; ++k)
      if (Point(r.PointStart + k).Code == (ANGLE1_DATA | TEXT_ROTATION)) rot = Point(r.PointStart + k);
    EXPECT_NEAR(rot.X, 0.25, 1e-6);
  }
}
