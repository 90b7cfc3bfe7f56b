// Entities through the C interface: adding, walking, changing, deleting,
// attributes and vertices, and what the records carry both ways.
#include <cstring>
#include <string>
#include <vector>

#include "engine/tests/fixture.h"

namespace {

// Fixture with a new drawing n and the handles of its model and paper space. Adding, walking and
// going to an entity move the drawing's current entity, and most checks read their result from
// there: Current() gives the model object, CDBGetCurrentEntity the interface record. An Add
// between two checks therefore changes what they look at.
class EntityApi : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    n = CDBNew(Path("e.tmp").c_str(), 14);
    ASSERT_GE(n, 0);
    ASSERT_EQ(CDBBlockTableFindHandle(n, "*MODEL_SPACE", &model), 0);
    ASSERT_EQ(CDBBlockTableFindHandle(n, "*Paper_Space", &paper), 0);
  }
  // Gives a filled record, so a test sets just the members it is about. The helpers that return a
  // value use EXPECT because the ASSERT macros of googletest need a function returning void.
  RWE_ENTITY Default(int32_t type) {
    RWE_ENTITY e;
    EXPECT_EQ(CDBEntityDefault(n, &e, type), 0);
    return e;
  }
  // The x value tells the lines apart when they are read back.
  RWE_ENTITY Line(double x) {
    RWE_ENTITY e = Default(RWE_LINE);
    e.line.start = {x, 0, 0};
    e.line.end = {x, 1, 0};
    return e;
  }
  // Adds and answers the new entity's handle.
  RWE_HANDLE Add(RWE_ENTITY e, RWE_HANDLE* block = nullptr) {
    // A null block stands for model space. The entity is read back through the current position,
    // which the add has moved to it.
    EXPECT_EQ(CDBEntityAdd(n, block ? block : model, &e), 0) << CDBGetLastError();
    RWE_ENTITY back;
    EXPECT_EQ(CDBGetCurrentEntity(n, &back), 0);
    return back.handle ? *back.handle : 0;
  }
  // Collects the handles of a block in list order. An empty result means that the first call was
  // refused, as it is for an empty block.
  std::vector<RWE_HANDLE> Walk(RWE_HANDLE* block) {
    std::vector<RWE_HANDLE> hs;
    RWE_HANDLE* h = nullptr;
    if (CDBFirstEntity(n, block, &h) != 0) return hs;
    hs.push_back(*h);
    while (CDBNextEntity(n, &h) == 0) hs.push_back(*h);
    // The loop stops at any refusal; this check makes sure it was the end of the block and not
    // another error that cut the walk short.
    EXPECT_EQ(CDBGetLastError(), RWE_ENTITY_NOT_FOUND);
    return hs;
  }
  CRweEntity* Current() { return Drawing(n)->current; }
  // A new block of the name; its handle.
  RWE_HANDLE* Block(const char* name) { return AddBlock(n, name); }

  int32_t n = -1;
  RWE_HANDLE* model = nullptr;
  RWE_HANDLE* paper = nullptr;
};

TEST_F(EntityApi, LinesAddedToModelSpaceWalkBackInOrderUntilTheEnd) {
  std::vector<RWE_HANDLE> added;
  for (int i = 0; i < 5; ++i) added.push_back(Add(Line(i)));
  EXPECT_EQ(Walk(model), added);
  int32_t count = -1;
  EXPECT_EQ(CDBEntityCount(n, model, &count), 0);
  EXPECT_EQ(count, 5);
  // No handle twice, none of the drawing's own.
  for (size_t i = 1; i < added.size(); ++i) EXPECT_GT(added[i], added[i - 1]);

  RWE_ENTITY e;
  RWE_HANDLE* first = nullptr;
  ASSERT_EQ(CDBFirstEntity(n, model, &first), 0);
  // CDBFirstEntity stands on the line at x = 0, so one step on gives the line at x = 1.
  ASSERT_EQ(CDBGetNextEntity(n, &e), 0);
  EXPECT_EQ(e.type, RWE_LINE);
  EXPECT_EQ(e.line.start.x, 1.0);
  EXPECT_EQ(e.space, RWE_SPACE_MODEL);
  EXPECT_EQ(*e.owner, *model);
  // At the end the step's own code comes back and the last error stays.
  RWE_HANDLE* h;
  while (CDBNextEntity(n, &h) == 0) {
  }
  CDBGetLastError();
  // The last error is set to a known zero, so a value stored by the next call would show.
  RWE_SetLastError(0);
  EXPECT_EQ(CDBGetNextEntity(n, &e), RWE_ENTITY_NOT_FOUND);
  EXPECT_EQ(CDBGetLastError(), 0);
}

TEST_F(EntityApi, EmptyBlockAndUnknownHandles) {
  RWE_HANDLE* h = nullptr;
  EXPECT_TRUE(Refused(CDBFirstEntity(n, model, &h), RWE_EMPTY_BLOCK));
  // The refused first call leaves no position to go on from, so this is a wrong call and not the
  // end of a block.
  EXPECT_TRUE(Refused(CDBNextEntity(n, &h), RWE_API_CALL_ERROR));
  RWE_HANDLE nowhere = 0x7777;
  EXPECT_TRUE(Refused(CDBFirstEntity(n, &nowhere, &h), RWE_BLOCK_NOT_FOUND));
  Add(Line(0));
  EXPECT_TRUE(Refused(CDBGotoEntity(n, &nowhere), RWE_ENTITY_NOT_FOUND));
  // The line just added was current, but the failed search has given up that position.
  EXPECT_TRUE(Refused(CDBNextEntity(n, &h), RWE_API_CALL_ERROR));
}

TEST_F(EntityApi, EntityModeFollowsTheBlockName) {
  RWE_HANDLE* door = AddBlock(n, "DOOR", "door");
  ASSERT_NE(door, nullptr);

  // One record is used for the three blocks, so the mode and space checked below can only come
  // from the block.
  RWE_ENTITY t = Default(RWE_TEXT);
  t.text.text = "abc";
  struct {
    const char* name;
    RWE_HANDLE* block;
    int16_t mode, space;
  } cases[] = {{"model space", model, RWE_MODE_MODEL, RWE_SPACE_MODEL},
               {"*Paper_Space", paper, RWE_MODE_PAPER, RWE_SPACE_PAPER},
               {"DOOR", door, RWE_MODE_BLOCK, RWE_SPACE_BLOCK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Add(t, c.block);
    EXPECT_EQ(Current()->mode, c.mode);
    RWE_ENTITY back;
    ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
    EXPECT_EQ(back.space, c.space);
    EXPECT_STREQ(back.text.text, "abc");
  }
}

TEST_F(EntityApi, TypesThatCannotBeAddedAndRequiredMembers) {
  // Three kinds of refusal are told apart: types that cannot be added at all, attributes and
  // vertices, which have the add calls CDBAddAttrib and CDBAddVertex, and types whose required
  // member is missing.
  struct {
    const char* name;
    int16_t type;
    int32_t code;
  } cases[] = {{"RAY", RWE_RAY, RWE_UNSUPPORTED_ENTITY},
               {"MLINE", RWE_MLINE, RWE_UNSUPPORTED_ENTITY},
               {"3DSOLID", RWE_3DSOLID, RWE_UNSUPPORTED_ENTITY},
               {"ATTRIB", RWE_ATTRIB, RWE_API_CALL_ERROR},
               {"VERTEX", RWE_VERTEX, RWE_API_CALL_ERROR},
               {"TEXT without text", RWE_TEXT, RWE_INVALID_TEXT},
               {"INSERT without block", RWE_INSERT, RWE_NO_BLOCK},
               {"DIMENSION without block", RWE_DIMENSION, RWE_NO_BLOCK},
               {"MTEXT without style", RWE_MTEXT, RWE_INVALID_TEXT_STYLE},
               {"LEADER without dimension style", RWE_LEADER, RWE_INVALID_DIMSTYLE},
               {"VIEWPORT without header", RWE_VIEWPORT, RWE_NO_VIEWPORT_HEADER}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RWE_ENTITY e;
    // A zeroed record is used instead of the default one, so that the required pointers are null.
    std::memset(&e, 0, sizeof e);
    e.type = c.type;
    EXPECT_EQ(CDBEntityAdd(n, model, &e), -1);
    EXPECT_EQ(CDBGetLastError(), c.code);
  }
  int32_t count = -1;
  CDBEntityCount(n, model, &count);
  // A refused add must not leave an entity in the block, whichever check stopped it.
  EXPECT_EQ(count, 0);
  RWE_HANDLE* h;
  EXPECT_EQ(CDBFirstEntity(n, model, &h), -1);
}

TEST_F(EntityApi, TheHandleMapKnowsEveryAddedEntity) {
  CRweHandleMap* map = Drawing(n)->handleMap;
  ASSERT_NE(map, nullptr);
  // The drawing has entries of its own in the map, so the count is compared with this start value.
  int32_t before = map->Count();
  std::vector<RWE_HANDLE> hs;
  for (int i = 0; i < 2100; ++i) hs.push_back(Add(Line(i)));  // across map blocks
  EXPECT_EQ(map->Count(), before + 2100);                     // one entry for each
  // The block's list is walked in step with the handles: each handle must lead to the entity at
  // the same place in the list, and that entity must be marked for saving.
  CRweEntity* e = Drawing(n)->blocks.model.first;
  for (RWE_HANDLE h : hs) {
    ASSERT_NE(e, nullptr);
    RWE_MAPVALUE v = 0;
    ASSERT_TRUE(map->TryFind(h, &v)) << h;
    // The map holds the address of the entity as an integer.
    EXPECT_EQ(reinterpret_cast<CRweEntity*>(v), e) << h;
    EXPECT_EQ(e->handle, h);
    EXPECT_EQ(e->changed, 1);
    e = e->next;
  }
}

TEST_F(EntityApi, AModifiedEntityKeepsItsHandleAndIsMarkedForSaving) {
  RWE_HANDLE h = Add(Line(0));
  // The second line becomes the current one, so the change below has to find the first by its
  // handle and not by position.
  Add(Line(5));
  CRweEntity* e = Drawing(n)->blocks.model.first;
  // Adding has already set both marks. They are cleared so that only the change can set them
  // again, on the entity and on its block.
  e->changed = 0;
  Drawing(n)->blocks.model.changed = 0;

  RWE_ENTITY rec = Line(9);
  rec.handle = &h;
  ASSERT_EQ(CDBEntityModify(n, model, &rec), 0);
  EXPECT_EQ(e->handle, h);
  EXPECT_EQ(static_cast<CRweLine*>(e)->start.x, 9.0);
  EXPECT_EQ(e->changed, 1);
  EXPECT_EQ(Drawing(n)->blocks.model.changed, 1);
  // Found again under the same handle, also by a second change.
  ASSERT_EQ(CDBGotoEntity(n, &h), 0);
  // The same address shows that the change was made in the existing object and not in a new one.
  EXPECT_EQ(Current(), e);
  rec.line.start.x = 10;
  EXPECT_EQ(CDBEntityModify(n, model, &rec), 0);
  RWE_ENTITY back;
  ASSERT_EQ(CDBGetEntity(n, &h, &back), 0);
  EXPECT_EQ(back.line.start.x, 10.0);
}

TEST_F(EntityApi, ARefusedChangeLeavesTheEntityAsItWas) {
  RWE_ENTITY t = Default(RWE_TEXT);
  t.text.text = "before";
  t.color = 3;
  RWE_HANDLE h = Add(t);
  RWE_ENTITY rec = Default(RWE_TEXT);
  rec.handle = &h;
  // The color is valid and differs from the stored 3: if the common fields were written before the
  // text is checked, the 5 would show after the refusal.
  rec.color = 5;
  rec.text.text = nullptr;
  EXPECT_TRUE(Refused(CDBEntityModify(n, model, &rec), RWE_INVALID_TEXT));
  auto* e = static_cast<CRweText*>(Current());
  EXPECT_EQ(e->color, 3);
  EXPECT_STREQ(e->text, "before");
}

TEST_F(EntityApi, CommonFieldsBothWays) {
  RWE_ENTITY e = Line(0);
  // A missing layer becomes the first record of the layer table, a missing linetype the handle 0.
  e.layer = nullptr;
  e.ltype = nullptr;
  // Negative zero compares equal to zero, and a scale of zero is read as 1.0.
  e.ltscale = -0.0;
  e.color = -1;
  e.lineweight = 24;
  Add(e);
  CRweEntity* m = Current();
  EXPECT_EQ(m->layer, Drawing(n)->layers.GetRecordHandle(0));
  EXPECT_EQ(m->ltype, 0u);
  EXPECT_EQ(m->Ltscale(), 1.0);
  EXPECT_EQ(m->color, -1);
  EXPECT_EQ(m->lineweight, 25);
  // Line weights move to a listed value, here the nearer of 25 and 30: 24 and 27 become 25, 28
  // becomes 30. The negative -2 passes unchanged.
  for (auto [in, out] : {std::pair<int16_t, int16_t>{27, 25}, {28, 30}, {-2, -2}}) {
    e.lineweight = in;
    Add(e);
    EXPECT_EQ(Current()->lineweight, out) << in;
  }
}

TEST_F(EntityApi, RecordsAreFilledWholeAndNothingStaleReachesThem) {
  Add(Line(1));
  RWE_ENTITY back;
  // The filler makes each byte visible that the call does not write.
  std::memset(&back, 0xAB, sizeof back);
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  EXPECT_EQ(back.hasEed, 0);
  EXPECT_EQ(back.invisibility, 0);
  // Everything behind the LINE's own part is zero, not the caller's bytes.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&back.line) + sizeof back.line;
  const unsigned char* end = reinterpret_cast<const unsigned char*>(&back) + sizeof back;
  for (; p < end; ++p) ASSERT_EQ(*p, 0) << (p - reinterpret_cast<const unsigned char*>(&back));
}

TEST_F(EntityApi, TextsAndArraysAreCopiedNotKept) {
  std::string text = "temporary";
  RWE_ENTITY m = Default(RWE_MTEXT);
  m.mtext.text = text.c_str();
  Add(m);
  // The string keeps its length, so the characters are overwritten in the same buffer and a kept
  // pointer would read x's.
  text.assign(text.size(), 'x');
  EXPECT_STREQ(static_cast<CRweMtext*>(Current())->text, "temporary");

  std::vector<RWE_POINT2D> pts = {{0, 0}, {1, 0}, {1, 1}};
  std::vector<double> bulges = {0.5, 0, 0};
  RWE_ENTITY l = Default(RWE_LWPOLYLINE);
  l.lwpolyline.vertexCount = 3;
  l.lwpolyline.vertices = pts.data();
  l.lwpolyline.bulgeCount = 3;
  l.lwpolyline.bulges = bulges.data();
  Add(l);
  // Assigning the same number of elements reuses the buffers. The pointers in the record stay
  // valid and now lead to the changed values.
  pts.assign(3, RWE_POINT2D{7, 7});
  bulges.assign(3, 9.0);
  auto* lw = static_cast<CRweLwpolyline*>(Current());
  ASSERT_EQ(lw->vertexCount, 3);
  EXPECT_EQ(lw->vertices[1].x, 1.0);
  EXPECT_EQ(lw->bulges[0], 0.5);

  // A negative count or a missing array is refused, not taken.
  l.lwpolyline.vertexCount = -2;
  EXPECT_EQ(CDBEntityAdd(n, model, &l), -1);
  // The count is valid again, so the missing array alone is the cause of this refusal.
  l.lwpolyline.vertexCount = 2;
  l.lwpolyline.vertices = nullptr;
  EXPECT_TRUE(Refused(CDBEntityAdd(n, model, &l), RWE_INVALID_PARAMETER));
}

TEST_F(EntityApi, LwpolylineFlagsInADwgDrawingAndInADxfDrawing) {
  RWE_ENTITY l = Default(RWE_LWPOLYLINE);
  l.lwpolyline.flags = 129;
  Add(l);
  // The interface carries 129 = 128 + 1 while the model of a DWG drawing holds 768 = 512 + 256, so
  // the flags are converted on the way in and back on the way out.
  EXPECT_EQ(static_cast<CRweLwpolyline*>(Current())->flags, 768);
  RWE_ENTITY back;
  CDBGetCurrentEntity(n, &back);
  EXPECT_EQ(back.lwpolyline.flags, 129);

  // The drawing's version decides about the conversion. With the DXF version the model keeps the
  // flags as given, and reading must leave them alone as well.
  Drawing(n)->version = RWE_VERSION_DXF;
  Add(l);
  EXPECT_EQ(static_cast<CRweLwpolyline*>(Current())->flags, 129);
  CDBGetCurrentEntity(n, &back);
  EXPECT_EQ(back.lwpolyline.flags, 129);
}

// A DWG drawing's lightweight polyline (flags 768 in the model) is written
// to DXF with the DXF flags 129, in every release: it reads back closed.
TEST_F(EntityApi, LwpolylineFlagsOfADwgDrawingWrittenAsDxf) {
  RWE_ENTITY l = Default(RWE_LWPOLYLINE);
  const RWE_POINT2D points[] = {{0, 0}, {4, 0}, {4, 3}};
  l.lwpolyline.vertices = points;
  l.lwpolyline.vertexCount = 3;
  l.lwpolyline.flags = 129;
  Add(l);
  for (int release : {13, 14, 15}) {
    SCOPED_TRACE(release);
    const std::string dxf = Path(("lw" + std::to_string(release) + ".dxf").c_str());
    ASSERT_EQ(CDBSaveAsDxf(n, dxf.c_str(), release), 0);
    // The file is opened as a second drawing m beside n and ended in each pass, so the flags come
    // from the file and not from the model they were written from.
    const int32_t m = CDBStartFileReading(dxf.c_str());
    ASSERT_GE(m, 0);
    RWE_HANDLE* ms = nullptr;
    ASSERT_EQ(CDBBlockTableFindHandle(m, "*MODEL_SPACE", &ms), 0);
    RWE_HANDLE* first = nullptr;
    ASSERT_EQ(CDBFirstEntity(m, ms, &first), 0);
    RWE_ENTITY back;
    ASSERT_EQ(CDBGetCurrentEntity(m, &back), 0);
    EXPECT_EQ(back.type, RWE_LWPOLYLINE);
    EXPECT_EQ(back.lwpolyline.flags, 129);
    CDBEndOperation(m);
  }
}

TEST_F(EntityApi, DimensionTypesRoundTrip) {
  RWE_ENTITY dim = Default(RWE_DIMENSION);
  // A dimension without a block is refused, so one is made for it first.
  dim.dimension.block = Block("*D");
  // The low part of the type selects the kind, 0 to 6, and 32 is part of each answer: 0 comes back
  // as 32. 102 = 64 + 32 + 6 is an ordinate dimension that keeps its 64. The value 7 names no kind
  // and becomes a linear dimension, 32.
  struct {
    int16_t in, out;
    int32_t kind;
  } cases[] = {{32, 32, RWE_DIM_LINEAR},   {33, 33, RWE_DIM_ALIGNED},    {34, 34, RWE_DIM_ANGULAR2L},
               {35, 35, RWE_DIM_DIAMETER}, {36, 36, RWE_DIM_RADIUS},     {37, 37, RWE_DIM_ANGULAR3P},
               {38, 38, RWE_DIM_ORDINATE}, {102, 102, RWE_DIM_ORDINATE}, {0, 32, RWE_DIM_LINEAR},
               {7, 32, RWE_DIM_LINEAR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    dim.dimension.dimType = c.in;
    Add(dim);
    EXPECT_EQ(static_cast<CRweDimension*>(Current())->kind, c.kind);
    RWE_ENTITY back;
    CDBGetCurrentEntity(n, &back);
    EXPECT_EQ(back.dimension.dimType, c.out);
  }
  // Without a dimension style nothing changes at all.
  RWE_HANDLE h = Current()->handle;
  dim.handle = &h;
  dim.dimension.dimStyle = nullptr;
  // The new color would show if common fields were written before the dimension style is checked.
  dim.color = 99;
  EXPECT_TRUE(Refused(CDBEntityModify(n, model, &dim), RWE_NO_DIMSTYLE));
  EXPECT_NE(Current()->color, 99);
}

TEST_F(EntityApi, RayAndXline) {
  RWE_ENTITY x = Default(RWE_XLINE);
  x.xline.direction = {1, 0, 0};
  RWE_HANDLE h = Add(x);
  RWE_ENTITY back;
  CDBGetCurrentEntity(n, &back);
  EXPECT_EQ(back.type, RWE_XLINE);
  // A RAY record fills an existing XLINE into a ray.
  back.type = RWE_RAY;
  // The record just read serves as the change; its handle now points to the local copy.
  back.handle = &h;
  // A RAY is refused when added, but a change may turn an XLINE into one under the same handle.
  ASSERT_EQ(CDBEntityModify(n, model, &back), 0);
  CDBGetEntity(n, &h, &back);
  EXPECT_EQ(back.type, RWE_RAY);
}

TEST_F(EntityApi, AttributesOfAnInsert) {
  RWE_ENTITY ins = Default(RWE_INSERT);
  ins.insert.block = Block("WINDOW");
  RWE_HANDLE owner = Add(ins);
  RWE_ENTITY a = Default(RWE_ATTRIB);
  RWE_ENTITY back;
  // An insert without attributes answers with a code of its own, different from the one at the end
  // of a walk.
  EXPECT_TRUE(Refused(CDBGetFirstAttrib(n, &owner, &back), RWE_NO_ATTRIBUTES));

  // A refused attribute leaves the insert without one.
  a.attrib.text = nullptr;
  EXPECT_TRUE(Refused(CDBAddAttrib(n, &owner, &a), RWE_INVALID_TEXT));
  // The insert is still the current entity here, as neither refused call has moved the position.
  EXPECT_EQ(static_cast<CRweInsert*>(Current())->attribs, nullptr);

  std::vector<RWE_HANDLE> hs;
  for (const char* v : {"one", "two", "three"}) {
    a.attrib.text = v;
    a.attrib.tag = "TAG";
    ASSERT_EQ(CDBAddAttrib(n, &owner, &a), 0);
    // Attributes have a position of their own: currentSub is the new attribute while the insert
    // stays the current entity, which Current() below relies on.
    hs.push_back(Drawing(n)->currentSub->handle);
  }
  auto* m = static_cast<CRweInsert*>(Current());
  // The insert keeps more than the list: a flag that attributes follow, the handles of the first
  // and last, and an end entity on the insert's own layer. Adding has to keep these in step with
  // the list.
  EXPECT_EQ(m->attribsFollow, 1);
  EXPECT_EQ(m->firstAttrib, hs.front());
  EXPECT_EQ(m->lastAttrib, hs.back());
  ASSERT_NE(m->seqend, nullptr);
  EXPECT_EQ(m->seqend->layer, m->layer);

  std::vector<std::string> texts;
  ASSERT_EQ(CDBGetFirstAttrib(n, &owner, &back), 0);
  do {
    EXPECT_EQ(back.type, RWE_ATTRIB);
    texts.push_back(back.attrib.text);
  } while (CDBGetNextAttrib(n, &back) == 0);
  EXPECT_EQ(CDBGetLastError(), RWE_ENTITY_NOT_FOUND);
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three"}));

  // A changed attribute keeps its handle; deleting the last moves the
  // insert's last-attribute handle.
  a.attrib.text = "TWO";
  // The record still carries the tag of the last add; the handle now selects the second attribute.
  a.handle = &hs[1];
  ASSERT_EQ(CDBAttribModify(n, &owner, &a), 0);
  ASSERT_EQ(CDBAttribDelete(n, &owner, &hs[2]), 0);
  // The third attribute was the last one, so the handle must move back to the second.
  EXPECT_EQ(m->lastAttrib, hs[1]);
  ASSERT_EQ(CDBGetFirstAttrib(n, &owner, &back), 0);
  ASSERT_EQ(CDBGetNextAttrib(n, &back), 0);
  EXPECT_STREQ(back.attrib.text, "TWO");
  EXPECT_EQ(*back.handle, hs[1]);

  RWE_HANDLE line = Add(Line(0));
  EXPECT_TRUE(Refused(CDBAddAttrib(n, &line, &a), RWE_NOT_AN_INSERT));
  // A zero handle is refused as a bad parameter, before the question whether it belongs to an
  // insert.
  RWE_HANDLE zero = 0;
  EXPECT_TRUE(Refused(CDBGetFirstAttrib(n, &zero, &back), RWE_INVALID_PARAMETER));
}

TEST_F(EntityApi, PolylineVerticesWalkToTheEndAndThenRefuse) {
  RWE_ENTITY p = Default(RWE_POLYLINE);
  p.polyline.flags = 1;
  RWE_HANDLE owner = Add(p);
  auto* pl = static_cast<CRwePolyline*>(Current());
  // The end entity is made together with the polyline, before there is a vertex, and has a handle
  // of its own.
  ASSERT_NE(pl->seqend, nullptr);
  EXPECT_NE(pl->seqend->handle, 0u);

  RWE_ENTITY v;
  // A polyline without vertices answers with the same code as the end of a walk.
  EXPECT_TRUE(Refused(CDBGetFirstVertex(n, &owner, &v), RWE_NO_FURTHER_VERTEX));

  RWE_ENTITY add = Default(RWE_VERTEX);
  for (int i = 0; i < 3; ++i) {
    add.vertex.location = {double(i), double(i * i), 0};
    add.vertex.bulge = i * 0.25;
    ASSERT_EQ(CDBAddVertex(n, &owner, &add), 0);
  }
  std::vector<double> xs;
  ASSERT_EQ(CDBGetFirstVertex(n, &owner, &v), 0);
  do {
    EXPECT_EQ(v.type, RWE_VERTEX);
    EXPECT_EQ(v.vertex.kind, RWE_VXKIND_2D);
    EXPECT_EQ(v.hasEed, 0);
    // A vertex reads back with the layer of its polyline.
    EXPECT_EQ(*v.layer, pl->layer);
    xs.push_back(v.vertex.location.x);
  } while (CDBGetNextVertex(n, &v) == 0);
  EXPECT_EQ(CDBGetLastError(), RWE_NO_FURTHER_VERTEX);
  // The first refusal has ended the walk, so a further step is a wrong call. This differs from
  // CDBGetNextEntity, which still reports the end of the block.
  EXPECT_TRUE(Refused(CDBGetNextVertex(n, &v), RWE_API_CALL_ERROR));
  EXPECT_EQ(xs, (std::vector<double>{0, 1, 2}));

  // A changed vertex keeps its handle.
  ASSERT_EQ(CDBGetFirstVertex(n, &owner, &v), 0);
  // The handle is copied because v is filled again below.
  RWE_HANDLE vh = *v.handle;
  add.handle = &vh;
  // The rest of the record still holds the values of the last pass, y = 4 and bulge 0.5, and goes
  // into the first vertex with the new x.
  add.vertex.location.x = 42;
  ASSERT_EQ(CDBVertexModify(n, &owner, &add), 0);
  ASSERT_EQ(CDBGetFirstVertex(n, &owner, &v), 0);
  EXPECT_EQ(*v.handle, vh);
  EXPECT_EQ(v.vertex.location.x, 42.0);

  RWE_HANDLE line = Add(Line(0));
  EXPECT_TRUE(Refused(CDBGetFirstVertex(n, &line, &v), RWE_NOT_A_POLYLINE));
}

TEST_F(EntityApi, PolyfaceMeshVerticesAndFaces) {
  RWE_ENTITY p = Default(RWE_POLYLINE);
  p.polyline.kind = RWE_PLKIND_PFACE;
  RWE_HANDLE owner = Add(p);
  // The interface and the model have separate constants for the kind of a polyline, so the stored
  // value is checked against the model's own.
  EXPECT_EQ(static_cast<CRwePolyline*>(Current())->kind, RWE_PLINE_FACE);
  RWE_ENTITY add = Default(RWE_VERTEX);
  add.vertex.kind = RWE_VXKIND_PFACE;
  add.vertex.location = {1, 2, 3};
  ASSERT_EQ(CDBAddVertex(n, &owner, &add), 0);
  add.vertex.kind = RWE_VXKIND_FACE;
  // A face names its corners by index, and the sign of an index carries meaning of its own, so -4
  // must not lose it.
  int16_t idx[4] = {1, 2, 3, -4};
  std::memcpy(add.vertex.faceIndex, idx, sizeof idx);
  ASSERT_EQ(CDBAddVertex(n, &owner, &add), 0);

  RWE_ENTITY v;
  ASSERT_EQ(CDBGetFirstVertex(n, &owner, &v), 0);
  EXPECT_EQ(v.vertex.kind, RWE_VXKIND_PFACE);
  EXPECT_EQ(v.vertex.location.z, 3.0);
  ASSERT_EQ(CDBGetNextVertex(n, &v), 0);
  EXPECT_EQ(v.vertex.kind, RWE_VXKIND_FACE);
  EXPECT_EQ(v.vertex.flags, 128);
  EXPECT_EQ(v.vertex.faceIndex[3], -4);
  // The record still held the location 1, 2, 3 from the mesh point before it; a face does not take
  // it over.
  EXPECT_EQ(v.vertex.location.x, 0.0);
}

TEST_F(EntityApi, DeletingTheLastEntityAndAddingAnother) {
  RWE_HANDLE a = Add(Line(0));
  RWE_HANDLE b = Add(Line(1));
  ASSERT_EQ(CDBEntityDelete(n, model, &b), 0);
  // A handle that was deleted once is unknown from then on.
  EXPECT_TRUE(Refused(CDBEntityDelete(n, model, &b), RWE_ENTITY_NOT_FOUND));
  RWE_HANDLE c = Add(Line(2));
  // Deleting the last entity has to move the end of the list back to a. Otherwise c would hang
  // behind the deleted b and the walk would miss it.
  EXPECT_EQ(Walk(model), (std::vector<RWE_HANDLE>{a, c}));
  // A deleted entity is not found, and the walk that stood on it goes on.
  EXPECT_EQ(CDBGotoEntity(n, &b), -1);
  ASSERT_EQ(CDBGotoEntity(n, &c), 0);
  ASSERT_EQ(CDBEntityDelete(n, model, &c), 0);
  // No entity follows c, so the position falls back to the one before it.
  EXPECT_EQ(Current()->handle, a);
}

TEST_F(EntityApi, ViewportFrozenLayersAsIndexes) {
  RWE_LAYER_TBL lt;
  ASSERT_EQ(CDBLayerTableDefault(&lt), 0);
  // Layer 0 is there already, so A and B get the indexes 1 and 2, and 40 below lies beyond the
  // table.
  for (const char* name : {"A", "B"}) {
    lt.name = name;
    ASSERT_EQ(CDBLayerTableAdd(n, &lt), 0);
  }
  RWE_ENTITY vp = Default(RWE_VIEWPORT);
  RWE_HANDLE vx = 1;
  // A viewport needs a header handle to be accepted, and this one satisfies the check.
  vp.viewport.vxHandle = &vx;
  int16_t frozen[3] = {2, 1, 40};
  vp.viewport.frozenLayers = frozen;
  vp.viewport.frozenCount = 3;
  Add(vp, paper);
  // The caller's array is changed after the add, so the indexes read back must come from a copy.
  frozen[0] = frozen[1] = 0;
  RWE_ENTITY back;
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  ASSERT_EQ(back.viewport.frozenCount, 3);
  // An index beyond the table freezes layer 0.
  EXPECT_EQ(back.viewport.frozenLayers[0], 2);
  EXPECT_EQ(back.viewport.frozenLayers[1], 1);
  EXPECT_EQ(back.viewport.frozenLayers[2], 0);
}

TEST_F(EntityApi, TableIndexIsDeliveredAsTheLastError) {
  RWE_LAYER_TBL lt;
  ASSERT_EQ(CDBLayerTableDefault(&lt), 0);
  for (const char* name : {"A", "B"}) {
    lt.name = name;
    ASSERT_EQ(CDBLayerTableAdd(n, &lt), 0);
  }
  RWE_LAYER_TBL got;
  ASSERT_EQ(CDBLayerTableGet(n, 0, &got), 0);
  // The handle value is copied because the next call fills the record again.
  RWE_HANDLE first = *got.handle;
  ASSERT_EQ(CDBLayerTableGet(n, 2, &got), 0);
  RWE_HANDLE third = *got.handle;
  EXPECT_EQ(CDBGetTableIndex(n, &first), 0);
  // Index 0 looks the same as no error. A caller gets the index from the last error alone: 0 and 2
  // are results here, and only the code for an unknown handle is a failure.
  EXPECT_EQ(CDBGetLastError(), 0);
  EXPECT_TRUE(Refused(CDBGetTableIndex(n, &third), 2));
  RWE_HANDLE unknown = 0xFFFFFF;
  EXPECT_TRUE(Refused(CDBGetTableIndex(n, &unknown), RWE_TABLE_INDEX_OUT_OF_RANGE));
}

TEST_F(EntityApi, BlocksAddedFoundAndIterated) {
  RWE_BLOCK_TBL b;
  ASSERT_EQ(CDBBlockTableDefault(&b), 0);
  b.name = "Door";
  b.path = "c:\\lib\\door.dwg";
  // Only the external reference bit is kept: the added 1 is gone when the flags are read back.
  b.flags = RWE_BLOCK_XREF | 1;
  ASSERT_EQ(CDBAddBlock(n, &b), 0);
  EXPECT_TRUE(Refused(CDBAddBlock(n, &b), RWE_BLOCK_EXISTS));
  b.name = "*D";
  ASSERT_EQ(CDBAddBlock(n, &b), 0);
  // The name *D may be added repeatedly, whereas a second Door is refused.
  ASSERT_EQ(CDBAddBlock(n, &b), 0);
  b.name = nullptr;
  EXPECT_TRUE(Refused(CDBAddBlock(n, &b), RWE_BLOCK_WITHOUT_NAME));
  // Door and the two *D blocks make three. Model and paper space are not counted, and the search
  // by index below does not find them either, although CDBBlockTableFindHandle does.
  EXPECT_EQ(CDBBlockTableCount(n), 3);

  int32_t idx = -1;
  EXPECT_EQ(CDBBlockTableFind(n, "DOOR", &idx), 0);
  EXPECT_EQ(idx, 0);
  EXPECT_TRUE(Refused(CDBBlockTableFind(n, "*MODEL_SPACE", &idx), RWE_BLOCK_NOT_FOUND));

  RWE_BLOCK_TBL it;
  int count = 0;
  ASSERT_EQ(CDBGetFirstBlock(n, &it), 0);
  // Paths, like names, come back in capitals.
  EXPECT_STREQ(it.path, "C:\\LIB\\DOOR.DWG");
  EXPECT_EQ(it.flags, RWE_BLOCK_XREF);
  do ++count;
  while (CDBGetNextBlock(n, &it) == 0);
  EXPECT_EQ(count, 3);
  // The walk over blocks ends with the code for an invalid parameter and not with one for a
  // missing block.
  EXPECT_EQ(CDBGetLastError(), RWE_INVALID_PARAMETER);

  RWE_BLOCK_ENTRY e;
  ASSERT_EQ(CDBBlockTableGet(n, 0, &e), 0);
  RWE_BLOCK_ENTRY e2;
  // The entry holds its handle as const while the call takes a plain pointer.
  ASSERT_EQ(CDBGetBlockTable(n, const_cast<RWE_HANDLE*>(e.handle), &e2), 0);
  EXPECT_STREQ(e2.name, "DOOR");
  // Three blocks have the indexes 0 to 2, so 3 is the first one outside.
  EXPECT_TRUE(Refused(CDBBlockTableGet(n, 3, &e), RWE_BLOCK_NOT_FOUND));
}

}  // namespace

namespace {

TEST_F(EntityApi, RefusedMemoryIsAnErrorCodeNeverACrash) {
  std::vector<RWE_POINT2D> pts(3000, RWE_POINT2D{1, 2});
  std::vector<double> bulges(3000, 0.5);
  std::string text(40000, 't');
  RWE_ENTITY l = Default(RWE_LWPOLYLINE);
  l.lwpolyline.vertexCount = 3000;
  l.lwpolyline.vertices = pts.data();
  l.lwpolyline.bulgeCount = 3000;
  l.lwpolyline.bulges = bulges.data();
  RWE_ENTITY t = Default(RWE_TEXT);
  t.text.text = text.c_str();
  int refused = 0;
  // Twelve settings are tried with three adds each. An add may still succeed under a setting, so
  // the test does not expect a certain outcome: a refusal needs an error code and an unchanged
  // count, a success must read back whole.
  for (long k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    RWE_TestFailAllocations(k);
    for (RWE_ENTITY* e : {&l, &t, &l}) {
      int32_t count0 = Drawing(n)->blocks.model.count;
      int32_t r = CDBEntityAdd(n, model, e);
      if (r != 0) {
        ++refused;
        EXPECT_LT(CDBGetLastError(), 0);
        // Nothing half-made is linked.
        EXPECT_EQ(Drawing(n)->blocks.model.count, count0);
      }
    }
    // Set back before the next pass and before the walk at the end, which are meant to run without
    // refusals.
    RWE_TestFailAllocations(-1);
  }
  // Without this check the test would also pass if no add had ever been refused.
  EXPECT_GT(refused, 0);
  // Whatever was added walks back whole.
  RWE_HANDLE* h;
  RWE_ENTITY back;
  ASSERT_EQ(CDBFirstEntity(n, model, &h), 0);
  do {
    ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
    if (back.type == RWE_LWPOLYLINE) {
      // The last element shows that the array was copied in full, in each polyline that was
      // accepted.
      EXPECT_EQ(back.lwpolyline.vertices[2999].y, 2.0);
    }
  } while (CDBNextEntity(n, &h) == 0);
}

TEST_F(EntityApi, ABlockWithoutANameRefusesEntities) {
  ASSERT_NE(Block("NONAME"), nullptr);
  CRweBlockRecord* rec = Drawing(n)->blocks.RecordAt(0);
  // The interface refuses to add a block without a name, so the name is taken away in the model.
  rec->name = nullptr;
  RWE_ENTITY e = Line(0);
  EXPECT_TRUE(Refused(CDBEntityAdd(n, &rec->handle, &e), RWE_UNNAMED_BLOCK));
  EXPECT_EQ(rec->count, 0);
}

}  // namespace

namespace {

TEST_F(EntityApi, ComplexTypesAreCopiedDeepAndReadBack) {
  // SPLINE: its four arrays.
  std::vector<RWE_POINT3D> ctl = {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 0, 0}};
  // Degree 3 with four control points needs 4 + 3 + 1 = 8 knots, and there is one weight for each
  // control point.
  std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1}, weights = {1, 0.5, 0.5, 1};
  RWE_ENTITY s = Default(RWE_SPLINE);
  s.spline.degree = 3;
  s.spline.controlCount = 4;
  s.spline.controlPoints = ctl.data();
  s.spline.knotCount = 8;
  s.spline.knots = knots.data();
  s.spline.weights = weights.data();
  s.spline.flags = 0x10B;
  Add(s);
  // The three arrays are overwritten in place after the add, so kept pointers would show nines.
  ctl.assign(4, RWE_POINT3D{9, 9, 9});
  knots.assign(8, 9);
  weights.assign(4, 9);
  RWE_ENTITY back;
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  EXPECT_EQ(back.spline.controlPoints[1].y, 2.0);
  EXPECT_EQ(back.spline.knots[7], 1.0);
  EXPECT_EQ(back.spline.weights[1], 0.5);
  // Only the low byte of the flags is kept: 0x10B loses its 0x100 and reads back as 0x0B.
  EXPECT_EQ(back.spline.flags, 0x0B);

  // HATCH: a path with a line edge, an arc edge and a polyline, and a
  // pattern line with its dashes.
  CRweHatchLineEdge line{{0, 0}, {1, 0}};
  CRweHatchArcEdge arc{{1, 1}, 1.0, 0.0, 1.5, 1};
  // The number in front tells what the untyped pointer leads to, 1 a line and 2 an arc. It must
  // match the data, because the copy has nothing else to go by.
  CRweHatchEdge edges[2] = {{1, &line}, {2, &arc}};
  CRweVector2 pverts[3] = {{0, 0}, {2, 0}, {2, 2}};
  double pbulges[3] = {0, 0.4, 0};
  CRweHatchPolyline poly{1, 1, 3, pverts, pbulges};
  CRweHatchSource src{0, 0x42};
  // The first path has two edges and one source but no polyline, the second a polyline and no
  // edges, so both forms of a boundary pass through the copy.
  CRweHatchPath paths[2] = {{0, 2, 1, edges, nullptr, &src}, {2, 0, 0, nullptr, &poly, nullptr}};
  double dashes[2] = {0.5, -0.25};
  CRweHatchDefLine defs[1] = {{0.7, {0, 0}, {0, 1}, 2, dashes}};
  RWE_POINT2D seeds[1] = {{0.5, 0.5}};
  RWE_ENTITY h = Default(RWE_HATCH);
  h.hatch.patternName = "ANSI31";
  h.hatch.pathCount = 2;
  h.hatch.paths = paths;
  h.hatch.defLineCount = 1;
  h.hatch.defLines = defs;
  h.hatch.seedCount = 1;
  h.hatch.seeds = seeds;
  Add(h);
  // A value is changed at each nested level: edges, polyline vertices, dashes and sources. A copy
  // that kept a pointer at one of them would read 99.
  line.end.x = 99;
  arc.radius = 99;
  pverts[1].x = 99;
  dashes[0] = 99;
  src.handle = 99;
  auto* m = static_cast<CRweHatch*>(Current());
  ASSERT_EQ(m->pathCount, 2);
  EXPECT_NE(m->paths, paths);
  EXPECT_EQ(static_cast<CRweHatchLineEdge*>(m->paths[0].edges[0].data)->end.x, 1.0);
  EXPECT_EQ(static_cast<CRweHatchArcEdge*>(m->paths[0].edges[1].data)->radius, 1.0);
  EXPECT_EQ(m->paths[0].sources[0].handle, 0x42u);
  EXPECT_EQ(m->paths[1].polyline->vertices[1].x, 2.0);
  EXPECT_EQ(m->paths[1].polyline->bulges[1], 0.4);
  EXPECT_EQ(m->defLines[0].dashes[0], 0.5);
  EXPECT_EQ(m->seeds[0].y, 0.5);
  EXPECT_STREQ(m->pattern, "ANSI31");
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  EXPECT_EQ(back.hatch.pathCount, 2);
  // Reading does not copy: the record points to the entity's own paths, so they must not be freed
  // or written through it, nor used after the entity is changed or deleted.
  EXPECT_EQ(back.hatch.paths, m->paths);

  // LEADER: its vertices.
  std::vector<RWE_POINT3D> lv = {{0, 0, 0}, {1, 1, 0}};
  RWE_ENTITY ld = Default(RWE_LEADER);
  ld.leader.vertexCount = 2;
  ld.leader.vertices = lv.data();
  ld.leader.hookDirection = 1;
  Add(ld);
  lv.assign(2, RWE_POINT3D{5, 5, 5});
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  EXPECT_EQ(back.leader.vertexCount, 2);
  EXPECT_EQ(back.leader.vertices[1].x, 1.0);
  EXPECT_EQ(back.leader.hookDirection, 1);

  // Simple types by value.
  RWE_ENTITY a = Default(RWE_ARC);
  a.arc.radius = 2;
  a.arc.endAngle = 1;
  Add(a);
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  EXPECT_EQ(back.arc.radius, 2.0);
  EXPECT_EQ(back.arc.endAngle, 1.0);
  RWE_ENTITY f = Default(RWE_3DFACE);
  f.face.corner[3] = {4, 4, 4};
  f.face.invisibleEdges = 5;
  Add(f);
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  EXPECT_EQ(back.face.corner[3].z, 4.0);
  EXPECT_EQ(back.face.invisibleEdges, 5);
  RWE_ENTITY t = Default(RWE_TOLERANCE);
  // Unlike a TEXT, a tolerance may come without a text and reads back with an empty one.
  t.tolerance.text = nullptr;
  Add(t);
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  EXPECT_STREQ(back.tolerance.text, "");
  RWE_ENTITY ad = Default(RWE_ATTDEF);
  ad.attdef.text = "default";
  ad.attdef.prompt = "Prompt?";
  ad.attdef.tag = "TAG";
  ad.attdef.flags = 0x1FF;
  Add(ad);
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  EXPECT_STREQ(back.attdef.prompt, "Prompt?");
  // The flags of an attribute definition are cut to the low byte as well: 0x1FF becomes 0xFF.
  EXPECT_EQ(back.attdef.flags, 0xFF);
  // Justifications: 8 bits each in a TEXT, widened without sign.
  RWE_ENTITY tx = Default(RWE_TEXT);
  // An empty text is accepted; it is the null pointer that a TEXT refuses.
  tx.text.text = "";
  tx.text.hJustify = 1;
  // 0xF2 has its top bit set. Widened with a sign it would come back as -14 instead of 242.
  tx.text.vJustify = 0xF2;
  Add(tx);
  EXPECT_EQ(static_cast<CRweText*>(Current())->vJustify, 0xF2);
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  EXPECT_EQ(back.text.hJustify, 1);
  EXPECT_EQ(back.text.vJustify, 0xF2);
  EXPECT_STREQ(back.text.text, "");
  RWE_ENTITY sh = Default(RWE_SHAPE);
  sh.shape.style = nullptr;
  EXPECT_TRUE(Refused(CDBEntityAdd(n, model, &sh), RWE_INVALID_TEXT_STYLE));
}

TEST_F(EntityApi, AMultilineChangedThroughTheInterfaceKeepsItsOwnVertices) {
  // Multilines are not added through the interface; one made in the model
  // is changed through it.
  auto* ml = new CRweMline;
  // The interface normally gives out the handle; here it is taken from the drawing by hand, so
  // that the entity can be found by it afterwards.
  ml->handle = Drawing(n)->NewHandle();
  Drawing(n)->blocks.model.Append(ml);
  RWE_HANDLE h = ml->handle;
  ASSERT_EQ(CDBGotoEntity(n, &h), 0);
  RWE_ENTITY rec;
  // Reading the entity first gives a complete record with the right type, which then serves as the
  // change.
  ASSERT_EQ(CDBGetCurrentEntity(n, &rec), 0);
  EXPECT_EQ(rec.type, RWE_MLINE);

  double params[2] = {0.0, 1.0};
  // Both lines use the same parameters and both vertices below the same lines, so the copy has to
  // give each vertex lines of its own.
  CRweMlineLineParams lines[2] = {{2, params, 0, nullptr}, {1, params, 0, nullptr}};
  CRweMlineVertex verts[2] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, lines}, {{5, 0, 0}, {1, 0, 0}, {0, 1, 0}, lines}};
  rec.handle = &h;
  rec.mline.vertexCount = 2;
  // The count applies to each vertex: its lines array must have this many entries.
  rec.mline.lineCount = 2;
  rec.mline.vertices = verts;
  RWE_HANDLE style = 0x1F;
  rec.mline.style = nullptr;
  // A multiline needs a style; the same record is accepted once the style is set.
  EXPECT_TRUE(Refused(CDBEntityModify(n, model, &rec), RWE_INVALID_PARAMETER));
  rec.mline.style = &style;
  ASSERT_EQ(CDBEntityModify(n, model, &rec), 0);
  params[1] = 99;
  verts[1].point.x = 99;
  ASSERT_EQ(ml->vertexCount, 2);
  EXPECT_NE(ml->vertices, verts);
  EXPECT_EQ(ml->vertices[1].point.x, 5.0);
  EXPECT_NE(ml->vertices[1].lines, lines);
  // The deepest level, vertex to line to parameter, still has the 1.0 from before the caller's
  // array was changed.
  EXPECT_EQ(ml->vertices[1].lines[0].params[1], 1.0);
  EXPECT_EQ(ml->mlineStyle, 0x1Fu);
  EXPECT_EQ(ml->handle, h);
}

}  // namespace
