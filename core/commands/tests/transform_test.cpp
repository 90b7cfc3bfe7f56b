// Transformed copies of elements: what a moved or copied prim keeps of its
// circles and splines when the transform shrinks them, and the copy of a
// whole object.
#include <vector>

#include "core/api/objects.h"
#include "core/commands/tests/viewfixture.h"
#include "core/commands/transform.h"

namespace {

using cmdtest::ViewTest;

class Transform : public ViewTest {
 protected:
  // A prim on the drawing layer of the current object, drawn by the given
  // calls.
  LONG Prim(const std::function<void(CAD_FileData&)>& draw) { return AddPrim(draw, Current().GetCurObject()); }
  static EDT_Transform Shrink(double s) {
    EDT_Transform t;
    t.Sx = t.Sy = s;
    return t;
  }
  std::vector<char> Kinds(LONG prim) {
    std::vector<char> out;
    for (const Element& e : Elements(prim)) out.push_back(e.kind);
    return out;
  }
};

// Moved and copied alike: a circle whose radius comes to 0.001 or less is
// dropped, the other elements stay.
TEST_F(Transform, ACircleShrunkToNothingIsDropped) {
  struct Case {
    const char* name;
    double scale;
    std::vector<char> kinds;
  } cases[] = {{"kept", 0.01, {4, 2}}, {"dropped", 0.0005, {2}}};
  for (const Case& c : cases)
    for (int copied = 0; copied < 2; ++copied) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(copied ? "copied" : "moved");
      LONG p = Prim([](CAD_FileData& f) {
        f.DrawCircle(0, 0, 1);
        f.DrawLine(0, 0, 100, 0);
      });
      LONG q = copied ? EDT_ReemitPrimCopied(p, 0, Shrink(c.scale)) : EDT_ReemitPrimMoved(p, Shrink(c.scale));
      ASSERT_GE(q, 0);
      EXPECT_EQ(Kinds(q), c.kinds);
    }
}

// A spline's points closer than 0.001 after the transform merge: two points
// left make a line, one point leaves nothing.
TEST_F(Transform, ASplineCollapsesToALineOrToNothing) {
  struct Case {
    const char* name;
    std::vector<double> xs;
    std::vector<char> kinds;
  } cases[] = {{"two points left", {0, 5, 10000, 10005}, {2}},
               {"one point left", {0, 3, 6, 9}, {}},
               {"three points left", {0, 5000, 10000, 20000}, {13, 14, 12}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> xs = c.xs, ys(c.xs.size(), 0.0);
    for (size_t i = 0; i < ys.size(); ++i) ys[i] = (i % 2) * 1e-6;
    LONG p = Prim([&](CAD_FileData& f) { f.DrawSpline(LONG(xs.size()), xs.data(), ys.data()); });
    ASSERT_GE(Elements(p).size(), 3u);
    LONG q = EDT_ReemitPrimMoved(p, Shrink(0.0001));
    ASSERT_GE(q, 0);
    std::vector<char> kinds = Kinds(q);
    if (c.kinds.size() == 3) {
      // A spline again: a start, points and an end.
      ASSERT_GE(kinds.size(), 3u);
      EXPECT_EQ(kinds.front(), 13);
      EXPECT_EQ(kinds.back(), 12);
    } else {
      EXPECT_EQ(kinds, c.kinds);
    }
    if (c.kinds == std::vector<char>{2}) {
      auto e = Elements(q)[0];
      EXPECT_NEAR(e.v[0], 0, 1e-9);
      EXPECT_NEAR(e.v[2], 1, 1e-9);
    }
  }
}

// An object copied under a transform is a new object in the given group,
// holding a transformed copy of each of its prims; the source stays.
TEST_F(Transform, AnObjectIsCopiedWithItsPrimsIntoTheGroup) {
  CAD_FileData& f = Current();
  short type = CLI_SetObjectType(const_cast<char*>("部品"), const_cast<char*>("PT:"));
  LONG object = CLI_InsertObject(type);
  ASSERT_GE(object, 1);
  f.SetCurObject(object);
  Prim([](CAD_FileData& g) { g.DrawLine(0, 0, 10, 0); });
  f.SetCurObject(object);
  Prim([](CAD_FileData& g) { g.DrawCircle(0, 0, 5); });
  LONG group = CLI_CreateGroup(const_cast<char*>("G1"));
  ASSERT_GT(group, 0);
  const LONG objects = f.CountObject();
  EDT_Transform t;
  t.Dx = 100;
  LONG copy = EDT_ReemitObjectCopied(object, group, t);
  ASSERT_GE(copy, 1);
  EXPECT_NE(copy, object);
  EXPECT_EQ(f.CountObject(), objects + 1);
  ASSERT_EQ(f.SetCurObject(copy), 0);
  EXPECT_EQ(f.GetObjectGroup(), group);
  std::vector<LONG> prims;
  f.StartObjectPrim(copy);
  for (LONG p; (p = f.GetObjectPrim()) >= 0;) prims.push_back(p);
  ASSERT_EQ(prims.size(), 2u);
  auto line = Elements(prims[0]);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_NEAR(line[0].v[0], 100, 1e-9);
  EXPECT_NEAR(line[0].v[2], 110, 1e-9);
  auto circle = Elements(prims[1]);
  ASSERT_EQ(circle.size(), 1u);
  EXPECT_EQ(circle[0].kind, 4);
  EXPECT_NEAR(circle[0].v[0], 100, 1e-9);
  // The source keeps its own two prims where they were.
  std::vector<LONG> source;
  f.StartObjectPrim(object);
  for (LONG p; (p = f.GetObjectPrim()) >= 0;) source.push_back(p);
  ASSERT_EQ(source.size(), 2u);
  EXPECT_NEAR(Elements(source[0])[0].v[0], 0, 1e-9);
}

}  // namespace
