// The copy buffer: filling, styles kept once by name, owners and chains,
// the iterators, the decoder of point records and the extents.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/database/copybuffer.h"
#include "core/database/tests/fixture.h"

using fixture::LStyle;
using fixture::Project;
using fixture::Pt;

namespace {

// CopyBuffer is a global that outlives a single test, so SetUp empties it and ties it to the
// project's file id; without that, prims and styles of one test would show up in the next.
class CopyBufferTest : public Project {
 protected:
  // As a member it is constructed before SetUp runs and destroyed after TearDown, so it spans the
  // whole test, the Clear in SetUp included.
  fixture::BufferAngle unturned_{0.0};
  void SetUp() override {
    // The base SetUp has to come first, because the next line already uses f.
    Project::SetUp();
    CopyBuffer.Clear(f->GetFileId());
  }
  // Copies a prim of the project as the copy of a selection does: its line
  // style, then the prim, then its points (the layer is the drawing layer).
  LONG CopyPrim(LONG index, LONG group, LONG object) {
    CAD_PrimRec p = Prim(index);
    // Zeroed because the result of GetPrimExt is not checked; AddPrim is handed this record either
    // way.
    CAD_PrimExtRec e{};
    f->GetPrimExt(index, &e);
    CAD_LStyleStruct s;
    // Get returns 0 when the project has a style with this id. A prim whose style id is not in the
    // table is copied without adding a style.
    if (f->m_lstyles.Get(&s, p.LStyle) == 0) CopyBuffer.AddLStyle(&s);
    // The result is an index into the buffer, not the project's prim index. AddPoint takes no prim
    // index, so the points must be added right after their prim and before the next AddPrim.
    LONG b = CopyBuffer.AddPrim(group, object, &p, &e);
    for (LONG k = 0; k < p.PointCount; ++k) {
      CAD_PointRec r = Point(p.PointStart + k);
      CopyBuffer.AddPoint(&r);
    }
    return b;
  }
  // Collects the buffer indexes of one object's prims in chain order. The position of the walk
  // lives in CopyBuffer, so two walks cannot be nested. Index 0 is a valid prim, hence the test
  // for k >= 0; an unknown object gives an empty vector.
  std::vector<LONG> ObjectChain(LONG object) {
    std::vector<LONG> v;
    CopyBuffer.StartObjectPrim(object);
    for (LONG k = CopyBuffer.NextObjectPrim(); k >= 0; k = CopyBuffer.NextObjectPrim()) v.push_back(k);
    return v;
  }
};

}  // namespace

// Index 0 is taken by the blank object: it is not counted, the iterator passes over it and
// GetObject refuses it. The first real object therefore gets index 1.
TEST_F(CopyBufferTest, AClearedBufferHoldsOnlyTheBlankObject) {
  EXPECT_EQ(CopyBuffer.CountObject(), 0);
  EXPECT_EQ(CopyBuffer.CountPrim(), 0);
  EXPECT_EQ(CopyBuffer.GetFileId(), f->GetFileId());
  CopyBuffer.StartObject();
  EXPECT_EQ(CopyBuffer.NextObject(), -1);
  CAD_ObjectRec o;
  EXPECT_EQ(CopyBuffer.GetObject(&o, 0), -1);
  EXPECT_EQ(CopyBuffer.GetObjectIndex(1), -1);
  // The value 7 marks the outputs, so a write by the failing call would be seen.
  double cx = 7, cy = 7, x1 = 7, y1 = 7, x2 = 7, y2 = 7;
  EXPECT_EQ(CopyBuffer.GetCenterRect(&cx, &cy, &x1, &y1, &x2, &y2), -1);
  EXPECT_EQ(cx, 7);  // untouched
  EXPECT_EQ(x2, 7);
}

// The start-up empties the buffer; a start after a shut-down in the same
// process must not keep what a copy of the session before noted.
TEST_F(CopyBufferTest, AStartForgetsTheLastCopy) {
  CopyBuffer.SetAngle(0.25);
  CopyBuffer.SetPlanId(3);
  CopyPrim(Line(0, 0, 1, 1), 0, 0);
  // Unlike Clear, which is given a file id to keep, Init also drops the file id to 0.
  CopyBuffer.Init();
  EXPECT_EQ(CopyBuffer.CountPrim(), 0);
  EXPECT_EQ(CopyBuffer.GetAngle(), 0.0);
  EXPECT_EQ(CopyBuffer.GetPlanId(), 0);
  EXPECT_EQ(CopyBuffer.GetFileId(), 0);
  // A link placed before the first copy stands at the angle it is given.
  LONG o = f->InsertObject(0);
  // The line is drawn while o is the current object, so that the link has a prim to copy; -1 then
  // leaves the object again.
  f->SetCurObject(o);
  Line(0, 0, 10, 0);
  f->SetCurObject(-1);
  // The 0.25 set before Init must play no part here: the link's stored angle has to be exactly the
  // 0.5 passed in.
  LONG l = f->InsertLinkObject(o, 100, 50, 0.5);
  ASSERT_GT(l, o);
  CAD_LinkRec placed;
  ASSERT_GE(f->GetLink(l, &placed), 0);
  EXPECT_DOUBLE_EQ(placed.Angle, 0.5);
}

// Adding one object takes CountPrim from 2 to 0, though the loose prims stay in the buffer and can
// still be walked. A zero count therefore does not mean that there are no prims.
TEST_F(CopyBufferTest, LoosePrimsAreCountedOnlyWhileNoObjectIsBuffered) {
  CopyPrim(Line(0, 0, 1, 1), 0, 0);
  CopyPrim(Line(1, 1, 2, 2), 0, 0);
  EXPECT_EQ(CopyBuffer.CountPrim(), 2);
  LONG o = f->InsertObject(0);
  CAD_ObjectRec rec = Object(o);
  EXPECT_EQ(CopyBuffer.AddObject(0, &rec, o), 1);
  EXPECT_EQ(CopyBuffer.CountObject(), 1);
  EXPECT_EQ(CopyBuffer.CountPrim(), 0);
  // Maps the buffer index 1 back to the object's index in the project.
  EXPECT_EQ(CopyBuffer.GetObjectIndex(1), o);
}

TEST_F(CopyBufferTest, StylesWithOneNameAreKeptOnceTheFirstWinning) {
  // The arguments are name, id and thickness. The first two styles share a name but differ in id
  // (3 and 7) and thickness (0.5 and 0.9), so the test can tell which record was kept.
  CAD_LStyleStruct a = LStyle("破線", 3, 0.5), b = LStyle("破線", 7, 0.9), c = LStyle("一点鎖線", 4, 0.2);
  f->m_lstyles.Set(&a, -1);
  f->m_lstyles.Set(&b, -1);
  f->m_lstyles.Set(&c, -1);
  LONG p1 = Line(0, 0, 1, 0), p2 = Line(0, 1, 1, 1), p3 = Line(0, 2, 1, 2);
  // Each prim is written back with one of the three ids, so that copying it makes the buffer
  // resolve that id.
  for (auto [p, id] : {std::pair<LONG, int>{p1, 3}, {p2, 7}, {p3, 4}}) {
    CAD_PrimRec r = Prim(p);
    r.LStyle = static_cast<uint8_t>(id);
    f->PutPrim(p, &r);
  }
  EXPECT_EQ(CopyBuffer.AddLStyle(&a), 0);
  EXPECT_EQ(CopyBuffer.AddLStyle(&b), 0);  // the same name: the first record's index
  EXPECT_EQ(CopyBuffer.AddLStyle(&c), 1);
  CopyPrim(p1, 0, 0);
  CopyPrim(p2, 0, 0);
  CopyPrim(p3, 0, 0);
  // Three ids but two names: the style calls made by CopyPrim add nothing to the two records
  // already there.
  EXPECT_EQ(CopyBuffer.m_lstyles.Count(), 2);
  CAD_LStyleStruct got;
  // The lookup is by the id the prim carries and returns the index of the kept record. Id 3 gives
  // index 0; id 7 also gives index 0, with thickness 0.5 and not its own 0.9; id 9 was not added
  // and gives -1.
  ASSERT_EQ(CopyBuffer.GetLStyle(3, &got), 0);
  EXPECT_DOUBLE_EQ(got.Thickness, 0.5);
  // The second prim still finds a style for its id: the one kept by name.
  ASSERT_EQ(CopyBuffer.GetLStyle(7, &got), 0);
  EXPECT_STREQ(got.Name, "破線");
  EXPECT_DOUBLE_EQ(got.Thickness, 0.5);
  EXPECT_EQ(CopyBuffer.GetLStyle(9, &got), -1);
}

TEST_F(CopyBufferTest, ABufferedObjectNeverShowsSelectionOrLinkFlags) {
  LONG o = f->InsertObject(0);
  CAD_ObjectRec rec = Object(o);
  // The flags and the foreign group 99 are set on the source record, so anything carried over
  // unchanged would show in the buffered one.
  rec.Flags = OBJECT_SELECT | OBJECT_ORIGIN | OBJECT_LINK;
  rec.GroupId = 99;
  LONG b = CopyBuffer.AddObject(0, &rec, o);
  CAD_ObjectRec got;
  ASSERT_EQ(CopyBuffer.GetObject(&got, b), 0);
  EXPECT_EQ(got.Flags, 0);
  EXPECT_EQ(got.GroupId, 0);  // the group given, not the source's
  // The chain starts empty; prims join it later, when AddPrim is given this object's buffer index.
  EXPECT_EQ(got.FirstPrim, -1);
}

TEST_F(CopyBufferTest, PrimsLoseSelectionAndLinkFlagsAndTakeTheirOwner) {
  CAD_PrimRec p = Prim(Line(0, 0, 1, 0));
  // PRIM_HIDE is mixed in as the control: it has to survive, while the selection and link flags
  // are stripped.
  p.Flags |= PRIM_SELECT | PRIM_OBJECT | PRIM_ORIGIN | PRIM_LINK | PRIM_HIDE;
  p.Owner = 12;
  // Group 5 with object 0 makes a group prim: Owner becomes 5 instead of the source's 12, and
  // PRIM_GROUP is set. The extension record may be null.
  LONG g = CopyBuffer.AddPrim(5, 0, &p, nullptr);
  CAD_PrimRec got;
  ASSERT_EQ(CopyBuffer.GetPrim(&got, g), 0);
  EXPECT_EQ(got.Flags & (PRIM_SELECT | PRIM_OBJECT | PRIM_ORIGIN | PRIM_LINK), 0);
  EXPECT_TRUE(got.Flags & PRIM_HIDE);
  EXPECT_TRUE(got.Flags & PRIM_GROUP);
  EXPECT_EQ(got.Owner, 5);
  // The source line has points, but its point run is not taken over: the buffered prim starts with
  // none and gains them through AddPoint.
  EXPECT_EQ(got.PointStart, -1);
  EXPECT_EQ(got.PointCount, 0);
  // The opposite case: the source claims a group, but the prim is added loose, so the flag is
  // cleared and Owner becomes 0 although the source still says 12.
  p.Flags |= PRIM_GROUP;
  LONG l = CopyBuffer.AddPrim(0, 0, &p, nullptr);
  ASSERT_EQ(CopyBuffer.GetPrim(&got, l), 0);
  EXPECT_FALSE(got.Flags & PRIM_GROUP);
  EXPECT_EQ(got.Owner, 0);
}

// Copy order of a selection: a group's prims, its object with its prims,
// then loose prims, then a loose object. Every chain holds only the prims
// of its own owner.
TEST_F(CopyBufferTest, ChainsAndIteratorsKeepEachOwnersPrims) {
  CAD_GroupRec grp;
  std::memset(&grp, 0, sizeof grp);
  grp.Id = 40;
  CopyBuffer.AddGroup(&grp);
  LONG gp = CopyPrim(Line(0, 0, 1, 0), 40, 0);
  LONG o1 = f->InsertObject(0);
  CAD_ObjectRec r1 = Object(o1);
  LONG b1 = CopyBuffer.AddObject(40, &r1, o1);
  // The owner is passed as the buffer index b1, not as the project's index o1.
  LONG a = CopyPrim(Line(0, 1, 1, 1), 40, b1);
  LONG b = CopyPrim(Line(0, 2, 1, 2), 40, b1);
  LONG loose1 = CopyPrim(Line(0, 3, 1, 3), 0, 0);
  LONG loose2 = CopyPrim(Line(0, 4, 1, 4), 0, 0);
  LONG o2 = f->InsertObject(0);
  CAD_ObjectRec r2 = Object(o2);
  LONG b2 = CopyBuffer.AddObject(0, &r2, o2);
  LONG c = CopyPrim(Line(0, 5, 1, 5), 0, b2);
  CopyBuffer.Begin();

  EXPECT_EQ(ObjectChain(b1), (std::vector<LONG>{a, b}));
  EXPECT_EQ(ObjectChain(b2), (std::vector<LONG>{c}));
  // Chain 0 holds the prims added without an object, in the order of copying. This includes the
  // group's own prim gp, which NextPrim further down leaves out because it belongs to group 40.
  EXPECT_EQ(ObjectChain(0), (std::vector<LONG>{gp, loose1, loose2}));
  // Nothing was added under index 9: the start reports -1 and the walk is empty, so a caller that
  // ignores the result of the start still ends at once.
  EXPECT_EQ(CopyBuffer.StartObjectPrim(9), -1);
  EXPECT_EQ(CopyBuffer.NextObjectPrim(), -1);

  EXPECT_EQ(CopyBuffer.StartGroup(), 1);
  EXPECT_EQ(CopyBuffer.NextGroup(), 40);
  EXPECT_EQ(CopyBuffer.NextGroup(), -1);
  CopyBuffer.StartGroupObject(40);
  EXPECT_EQ(CopyBuffer.NextGroupObject(), b1);
  EXPECT_EQ(CopyBuffer.NextGroupObject(), -1);
  // The prims a and b were added with group 40 too, but they belong to an object, so they are
  // reached through that object's chain and not here.
  CopyBuffer.StartGroupPrim(40);
  EXPECT_EQ(CopyBuffer.NextGroupPrim(), gp);
  EXPECT_EQ(CopyBuffer.NextGroupPrim(), -1);
  CopyBuffer.StartObject();
  EXPECT_EQ(CopyBuffer.NextObject(), b2);  // the only object outside a group
  EXPECT_EQ(CopyBuffer.NextObject(), -1);
  CopyBuffer.StartPrim();
  EXPECT_EQ(CopyBuffer.NextPrim(), loose1);
  EXPECT_EQ(CopyBuffer.NextPrim(), loose2);
  EXPECT_EQ(CopyBuffer.NextPrim(), -1);

  // A deleted prim stays in its chain and is skipped.
  CAD_PrimRec* pa = reinterpret_cast<CAD_PrimRec*>(CopyBuffer.m_prims.Ptr(a));
  // The flag is set directly in the stored record of a, the head of the chain; b must still be
  // reached past it.
  pa->Flags |= PRIM_DELETE;
  EXPECT_EQ(ObjectChain(b1), (std::vector<LONG>{b}));
}

TEST_F(CopyBufferTest, TypesAndAttributeBlocksTravelWithTheFirstObject) {
  CAD_ObjectTypeRec t;
  std::memset(&t, 0, sizeof t);
  t.Id = 3;
  std::strcpy(t.Name, "壁");
  EXPECT_EQ(CopyBuffer.AddObjectType(&t), 0);
  // A type already present is not added twice; the index of the first one comes back.
  EXPECT_EQ(CopyBuffer.AddObjectType(&t), 0);
  CAD_AttTypeRec at{3, 1, "厚さ"}, at2{3, 2, "高さ"};
  EXPECT_EQ(CopyBuffer.AddAttType(1, &at), 0);
  EXPECT_EQ(CopyBuffer.AddAttType(1, &at2), 1);
  // Attribute types are told apart by their number: 1 and 2 take indexes 0 and 1, and adding
  // number 1 again returns 0. The first argument keeps separate sets, so set 2 stays empty.
  EXPECT_EQ(CopyBuffer.AddAttType(1, &at), 0);
  EXPECT_EQ(CopyBuffer.CountAttType(1), 2);
  EXPECT_EQ(CopyBuffer.CountAttType(2), 0);
  CAD_AttTypeRec got;
  ASSERT_EQ(CopyBuffer.GetAttType(1, 3, 2, &got), 0);
  EXPECT_STREQ(got.Name, "高さ");
  EXPECT_EQ(CopyBuffer.GetAttType(2, 3, 2, &got), -1);

  // Block 1 of the source holds objects 100..199.
  C_DIMEXT src(sizeof(CAD_AttrRec), 10 * sizeof(CAD_AttrRec), 1);
  CAD_AttrRec v{};
  // The id 777 fits none of the objects asked for below. The lookup goes by block, not by this
  // field: 150 and 199 both fall in block 1 (150 / 100 = 1), while 50 falls in block 0 and 250 in
  // block 2.
  v.ObjectId = 777;
  v.No = 1;
  std::strcpy(v.Text, "150");
  std::memcpy(src.Ptr(0), &v, sizeof v);
  v.No = 2;
  std::memcpy(src.Ptr(1), &v, sizeof v);
  EXPECT_EQ(CopyBuffer.CopyAttrBlock(1, 1, &src), 1);
  EXPECT_EQ(CopyBuffer.CountAttribute(150, 1), 2);
  EXPECT_EQ(CopyBuffer.CountAttribute(50, 1), 0);
  EXPECT_EQ(CopyBuffer.CountAttribute(150, 2), 0);
  CAD_AttrRec out;
  // The last argument counts from 0 within the block: 1 is the second record, and 2 is already
  // past the end.
  ASSERT_EQ(CopyBuffer.GetAttribute(199, 1, &out, 1), 0);
  EXPECT_EQ(out.No, 2);
  EXPECT_EQ(CopyBuffer.GetAttribute(199, 1, &out, 2), -1);
  EXPECT_EQ(CopyBuffer.GetAttribute(250, 1, &out, 0), -1);
  // Copying the block again restarts it.
  EXPECT_EQ(CopyBuffer.CopyAttrBlock(1, 1, &src), 1);
  // Still 2 and not 4: the second copy replaces the block's records instead of appending to them.
  EXPECT_EQ(CopyBuffer.CountAttribute(150, 1), 2);
}

TEST_F(CopyBufferTest, ATextPrimLeavesItsCharactersInTheTextBuffer) {
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  // Single-byte and multi-byte characters are mixed and the result is compared byte for byte, so a
  // character damaged on the way would be noticed.
  const char* text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789あいう";
  f->DrawText(10, 20, 0, text, 0);
  LONG b = CopyPrim(p, 0, 0);
  CopyBuffer.StartPrimData(b);
  // The closing call, which returns 0, leaves these values alone; that is why the text's position
  // can still be read after the loop.
  double e[CAD_COPY_ELEMENT_VALUES];
  LONG kind, last = 0;
  while ((kind = CopyBuffer.NextPrimData(e)) != 0) last = kind;
  EXPECT_EQ(last, 7);
  EXPECT_STREQ(CopyBuffer.GetPrimText(), text);
  EXPECT_DOUBLE_EQ(e[0], 10);
  EXPECT_DOUBLE_EQ(e[1], 20);
}

// One element per case: the point records that make it, the kind and the
// values the decoder gives.
TEST(CopyDecode, EachRoleBuildsItsElement) {
  // The records are fed to the decoder in order. An element appears with its last record, so the
  // earlier ones must return 0.
  struct Case {
    const char* name;
    std::vector<CAD_PointRec> recs;
    LONG kind;
    std::vector<double> values;
  };
  // The values follow the element's layout, not the order of the records. For the arc, the radius
  // record (2, -1.5) is split: 2 comes third, after the centre, and -1.5 goes last, behind the
  // angles 0.5 and 2.0.
  const std::vector<Case> cases = {
      {"segment", {Pt(POINT_DATA | POINT_MOVE, 1, 2), Pt(POINT_DATA | POINT_LINE, 3, 4)}, 2, {1, 2, 3, 4}},
      {"wide_segment", {Pt(POINT_DATA | POINT_MOVE, 1, 2), Pt(POINT_DATA | POINT_WLINE, 5, 6)}, 3, {1, 2, 5, 6}},
      {"dimension", {Pt(POINT_DATA | SUNPO_START, 0, 0), Pt(POINT_DATA | SUNPO_END, 8, 0)}, 8, {0, 0, 8, 0}},
      {"ray", {Pt(POINT_DATA | RAY_START, 1, 1), Pt(POINT_DATA | RAY_END, 2, 3)}, 15, {1, 1, 2, 3}},
      {"point", {Pt(POINT_DATA | POINT_POINT, 4, 5)}, 9, {4, 5}},
      {"circle", {Pt(POINT_DATA | CENTER_POINT, 1, 1), Pt(LENGTH1_DATA | CIRCLE_RADIUS, 3, 0)}, 4, {1, 1, 3}},
      {"arc",
       {Pt(POINT_DATA | CENTER_POINT, 1, 1), Pt(LENGTH1_DATA | RADIUS_DATA, 2, -1.5),
        Pt(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, 0.5, 2.0)},
       5,
       {1, 1, 2, 0.5, 2.0, -1.5}},
      {"ellipse",
       {Pt(POINT_DATA | CENTER_POINT, 1, 2), Pt(LENGTH1_DATA | LENGTH2_DATA | ELLIPSE_VECTOR, 4, 0),
        Pt(ELLIPSE_ECCENT, 0.6, 0)},
       10,
       {1, 2, 4, 0, 0.6}},
      {"elliptic_arc",
       {Pt(POINT_DATA | CENTER_POINT, 1, 2), Pt(LENGTH1_DATA | LENGTH2_DATA | ELLIPSE_VECTOR, 4, 0),
        Pt(ANGLE1_DATA | ELLARC_ANGLE, 0.25, 1.0), Pt(ELLARC_ECCENT, 0.6, 0)},
       11,
       {1, 2, 4, 0, 0.25, 1.0, 0.6}},
      {"spline_start", {Pt(POINT_DATA | POINT_SPLINE_S, 7, 8)}, 13, {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state carries the earlier records of an unfinished element, so each case starts with a
    // new one.
    CAD_CopyBuffer::Decoder state;
    double e[CAD_COPY_ELEMENT_VALUES] = {};
    LONG kind = 0;
    for (size_t i = 0; i < c.recs.size(); ++i) {
      kind = CAD_CopyDecode(state, c.recs[i], e, nullptr, nullptr);
      if (i + 1 < c.recs.size()) {
        EXPECT_EQ(kind, 0) << "record " << i;
      }
    }
    EXPECT_EQ(kind, c.kind);
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_DOUBLE_EQ(e[i], c.values[i]) << "value " << i;
  }
}

TEST(CopyDecode, SplinePointsAreCollectedOnlyWhenABufferIsGiven) {
  CAD_CopyBuffer::Decoder state;
  CAD_CopySpline spline;
  // The old content must be gone after the start point: the start record empties the lists before
  // it adds its own point, so 99 does not appear in the result.
  spline.xs = {99};
  spline.ys = {99};
  double e[CAD_COPY_ELEMENT_VALUES];
  EXPECT_EQ(CAD_CopyDecode(state, Pt(POINT_DATA | POINT_SPLINE_S, 0, 0), e, nullptr, &spline), 13);
  EXPECT_EQ(CAD_CopyDecode(state, Pt(POINT_DATA | POINT_SPLINE_C, 1, 1), e, nullptr, &spline), 14);
  EXPECT_EQ(CAD_CopyDecode(state, Pt(POINT_DATA | POINT_SPLINE_E, 2, 0), e, nullptr, &spline), 12);
  EXPECT_EQ(spline.xs, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(spline.ys, (std::vector<double>{0, 1, 0}));
  // Without a spline buffer the record is still decoded, and its point arrives in e; nothing is
  // collected.
  EXPECT_EQ(CAD_CopyDecode(state, Pt(POINT_DATA | POINT_SPLINE_C, 3, 3), e, nullptr, nullptr), 14);
  EXPECT_DOUBLE_EQ(e[0], 3);
}

TEST_F(CopyBufferTest, TheCentreRectangleMeasuresLivePrims) {
  CopyPrim(Line(0, 0, 10, 4), 0, 0);
  double cx, cy, x1, y1, x2, y2;
  ASSERT_EQ(CopyBuffer.GetCenterRect(&cx, &cy, &x1, &y1, &x2, &y2), 0);
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(y1, 0);
  EXPECT_DOUBLE_EQ(x2, 10);
  EXPECT_DOUBLE_EQ(y2, 4);
  // The centre is the middle of the rectangle: (0 + 10) / 2 = 5 and (0 + 4) / 2 = 2.
  EXPECT_DOUBLE_EQ(cx, 5);
  EXPECT_DOUBLE_EQ(cy, 2);
  // A circle widens it; a deleted prim does not.
  LONG c = f->InsertPrim();
  f->SetCurPrim(c);
  f->DrawCircle(20, 0, 5);
  LONG bc = CopyPrim(c, 0, 0);
  ASSERT_EQ(CopyBuffer.GetCenterRect(&cx, &cy, &x1, &y1, &x2, &y2), 0);
  // The circle counts with its full radius: 20 + 5 = 25 to the right and 0 - 5 = -5 below.
  EXPECT_DOUBLE_EQ(x2, 25);
  EXPECT_DOUBLE_EQ(y1, -5);
  // Once the flag is set, the right edge falls back from 25 to 10, so the rectangle is worked out
  // anew on each call and not kept.
  reinterpret_cast<CAD_PrimRec*>(CopyBuffer.m_prims.Ptr(bc))->Flags |= PRIM_DELETE;
  ASSERT_EQ(CopyBuffer.GetCenterRect(&cx, &cy, &x1, &y1, &x2, &y2), 0);
  EXPECT_DOUBLE_EQ(x2, 10);
}

TEST_F(CopyBufferTest, TheObjectRectangleLeavesOutPointsAndDimensions) {
  LONG o = f->InsertObject(0);
  CAD_ObjectRec r = Object(o);
  LONG b = CopyBuffer.AddObject(0, &r, o);
  LONG pt = f->InsertPrim();
  f->SetCurPrim(pt);
  f->DrawPoint(100, 100);
  CopyPrim(pt, 0, b);
  double cx, cy, x1, y1, x2, y2;
  // An object that holds nothing but a point has no rectangle here, although the rectangle of the
  // whole buffer accepts the same point.
  EXPECT_EQ(CopyBuffer.GetObjectCenterRect(b, &cx, &cy, &x1, &y1, &x2, &y2), -1);
  EXPECT_EQ(CopyBuffer.GetCenterRect(&cx, &cy, &x1, &y1, &x2, &y2), 0);  // counted here
  CopyPrim(Line(0, 0, 2, 2), 0, b);
  ASSERT_EQ(CopyBuffer.GetObjectCenterRect(b, &cx, &cy, &x1, &y1, &x2, &y2), 0);
  // The right edge is 2 and not 100: the point is still in the object but does not widen its
  // rectangle.
  EXPECT_DOUBLE_EQ(x2, 2);
  EXPECT_DOUBLE_EQ(cy, 1);
  EXPECT_EQ(CopyBuffer.GetObjectCenterRect(5, &cx, &cy, &x1, &y1, &x2, &y2), -1);
}
