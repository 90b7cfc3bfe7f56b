// The drawing model's lookups and small helpers.
#include "engine/model/strings.h"
#include "engine/tests/fixture.h"

namespace {

// Each TEST_F below starts from its own newly created drawing, which SetUp makes current and
// leaves in d. The tests change its tables freely because nothing carries over to the next test.
// The line weight and text tests need no drawing and so stand outside the fixture.
class Model : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A failed ASSERT returns from SetUp while d is still null. GoogleTest then skips the test
    // body, so no test goes on to use the null pointer.
    ASSERT_EQ(CDBNew(Path("m.tmp").c_str(), 14), 0);
    d = Drawing(0);
    // Records and entities made with plain new come from the current drawing. Without this call
    // every new in the tests below would give null.
    RWE_SetCurrentDrawing(d);
  }
  CRweDrawing* d = nullptr;
};

// The function returns the table index and also writes the rounded weight back through its
// pointer. Rounding goes to the nearest entry: 28 is 3 away from 25 but 2 away from 30, so it
// becomes 30 at index 8. Anything above the table ends at 211, the last entry. The negative values
// -1, -2 and -3 have indices 29, 30 and 31 of their own, and -7 is treated as -1.
TEST(EngineLineWeights, ToIndexRoundsToTheTable) {
  struct {
    int16_t in, index, out;
  } cases[] = {{25, 7, 25},  {26, 7, 25},  {28, 8, 30},  {300, 23, 211}, {211, 23, 211},
               {-2, 30, -2}, {-7, 29, -1}, {-1, 29, -1}, {-3, 31, -3},   {0, 0, 0},
               {24, 7, 25},  {1, 0, 0},    {3, 1, 5},    {210, 23, 211}, {180, 22, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // The call overwrites its argument, so it works on a copy and the table row stays const.
    int16_t w = c.in;
    EXPECT_EQ(RWE_LineWeightToIndex(&w), c.index);
    EXPECT_EQ(w, c.out);
  }
  // 26 lies above the last weight index, 23, and below the index of -1, 29, yet it gives -1 and
  // not the -3 that an index beyond the table gives.
  EXPECT_EQ(RWE_LineWeightFromIndex(26), -1);
  EXPECT_EQ(RWE_LineWeightFromIndex(31), -3);
  EXPECT_EQ(RWE_LineWeightFromIndex(7), 25);
  EXPECT_EQ(RWE_LineWeightFromIndex(40), -3);  // out of the table: default
}

// The trail byte 0x61 is also the ASCII code of a lower-case a. Casing byte by byte would turn it
// into 0x41 and so into another character. The z after it shows that stepping over two bytes lands
// on the next character.
TEST(EngineTexts, UpperCasingStepsOverDoubleByteCharacters) {
  // "ソ" is 0x83 0x5C and "ア" 0x83 0x41: the trail bytes stay as they are.
  char t[] = "ab\x83\x61z\x83\x41";
  RWE_StrUpper(t);
  EXPECT_STREQ(t, "AB\x83\x61Z\x83\x41");
  char buf[4];
  // The size counts the terminator, so four bytes hold three characters and the closing zero.
  RWE_CopyTextToBuffer(buf, sizeof buf, "abcdef");
  EXPECT_STREQ(buf, "abc");
  // A null source empties the buffer, so the earlier "abc" does not remain.
  RWE_CopyTextToBuffer(buf, sizeof buf, nullptr);
  EXPECT_STREQ(buf, "");
}

TEST_F(Model, BlockLookups) {
  // The model and paper blocks are fixed members of the table. Their names match in any case, with
  // or without the star and the underscore.
  EXPECT_EQ(d->blocks.FindByName("*model_space"), &d->blocks.model);
  EXPECT_EQ(d->blocks.FindByName("MODELSPACE"), &d->blocks.model);
  EXPECT_EQ(d->blocks.FindByName("*PaperSpace"), &d->blocks.paper);
  EXPECT_EQ(d->blocks.FindByName(nullptr), nullptr);
  CRweBlockRecord* dot = d->blocks.MakeRecord("_DOT");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->state, 2);
  EXPECT_EQ(d->blocks.FindByName("_dot"), dot);
  // For other blocks the underscore is part of the name. Only FindByNameOrUnderscore also tries
  // the name with one put in front.
  EXPECT_EQ(d->blocks.FindByName("dot"), nullptr);
  EXPECT_EQ(d->blocks.FindByNameOrUnderscore("dot"), dot);
  CRweBlockRecord* lower = d->blocks.MakeRecord("*paper_space0");
  EXPECT_STREQ(lower->name, "*paper_space0");  // only the exact name is renamed
  // Indices count the records made here and leave out model and paper, so _DOT is 0 and the next
  // record is 1. An index out of range gives handle 0, and an unknown handle gives index -1.
  EXPECT_EQ(d->blocks.HandleAt(0), dot->handle);
  EXPECT_EQ(d->blocks.HandleAt(2), 0u);
  EXPECT_EQ(d->blocks.HandleAt(-1), 0u);
  EXPECT_EQ(d->blocks.IndexOfHandle(lower->handle), 1);
  EXPECT_EQ(d->blocks.IndexOfHandle(99999), -1);
  // The paper block has no place in the indexed list, but the search by handle still reaches it.
  EXPECT_EQ(d->blocks.FindByHandle(d->header.PSPACEBLOCK), &d->blocks.paper);
  // BLOCK and ENDBLK: handles in order, linked, on the default layer.
  ASSERT_NE(dot->blockEntity, nullptr);
  EXPECT_STREQ(dot->blockEntity->name, "_DOT");
  EXPECT_EQ(dot->blockEntity->handle + 1, dot->endblkEntity->handle);
  EXPECT_EQ(dot->blockEntity->layer, d->defaultLayer);
  EXPECT_EQ(dot->blockEntity->linked, 1);
  EXPECT_EQ(d->blocks.model.blockEntity->mode, RWE_MODE_MODEL);
  EXPECT_EQ(d->blocks.paper.endblkEntity->mode, RWE_MODE_PAPER);
  EXPECT_EQ(dot->blockEntity->mode, RWE_MODE_BLOCK);
}

TEST_F(Model, RecordLookups) {
  // An index past the end is answered in two ways: the handle lookup falls back to the first
  // record, while GetRecord gives null.
  EXPECT_EQ(d->layers.GetRecordHandle(5), d->layers.GetRecordHandle(0));
  EXPECT_EQ(d->layers.GetRecord(5), nullptr);
  EXPECT_EQ(d->ltypes.FindByName("continuous"), d->ltypes.GetRecord(2));
  EXPECT_EQ(d->ltypes.FindByName(nullptr), nullptr);
  EXPECT_STREQ(d->ltypes.NameOfHandle(5), "BYLAYER");
  EXPECT_EQ(d->ltypes.IndexOfHandle(6), 2);
  EXPECT_EQ(d->ltypes.IndexOfHandle(8), -1);
  // By name without regard to case, a record without a name passed over;
  // -1 (0xFFFF) for none.
  EXPECT_EQ(d->ltypes.IndexOfName("Continuous"), 2);
  EXPECT_EQ(d->ltypes.IndexOfName("DASHED"), -1);
  EXPECT_EQ(d->ltypes.IndexOfName(nullptr), -1);
  // The pointer is kept so that the same text can be searched for while the record has no name,
  // and then put back.
  const char* first = d->ltypes.GetRecord(0)->name;
  ASSERT_EQ(d->ltypes.IndexOfName(first), 0);
  d->ltypes.GetRecord(0)->name = nullptr;
  EXPECT_EQ(d->ltypes.IndexOfName(first), -1);
  d->ltypes.GetRecord(0)->name = first;
  // A name given is the pool's copy, not the caller's text.
  char given[] = "Renamed";
  CRweObject* named = d->ltypes.GetRecord(2);
  ASSERT_TRUE(named->SetName(given));
  given[0] = 'X';
  EXPECT_STREQ(named->name, "Renamed");
  // Null returns false but still clears the name, so a false result does not mean that the record
  // is unchanged.
  EXPECT_FALSE(named->SetName(nullptr));
  EXPECT_EQ(named->name, nullptr);
  named->SetName("CONTINUOUS");
  // The last record takes the handle.
  d->ltypes.SetLastHandle(0x77);
  EXPECT_EQ(d->ltypes.GetRecordHandle(d->ltypes.Count() - 1), 0x77u);
  EXPECT_NE(d->ltypes.GetRecordHandle(0), 0x77u);
  EXPECT_FALSE(d->views.SetCapacity(-1));
  EXPECT_FALSE(d->views.SetRecord(0, nullptr));
  // Making a record does not look for duplicates: the same name is accepted 200 times. The count
  // is 201 because a new drawing already has one record here.
  for (int i = 0; i < 200; ++i) ASSERT_NE(d->appids.MakeRecord("APP"), nullptr);
  EXPECT_EQ(d->appids.Count(), 201);
}

TEST_F(Model, EntityClassesAnswerTheirTypes) {
  // One class serves both types, and the constructor argument chooses: 1 makes a ray, 0 an xline.
  auto* ray = new CRweXline(1);
  auto* xline = new CRweXline(0);
  // This class reports whatever type number it was constructed with.
  auto* cls = new CRweClassEntity(502);
  auto* image = new CRweImage;
  auto* line = new CRweLine;
  ASSERT_TRUE(ray && xline && cls && image && line);
  EXPECT_EQ(ray->GetType(), RWE_RAY);
  EXPECT_EQ(xline->GetType(), RWE_XLINE);
  EXPECT_EQ(cls->GetType(), 502);
  EXPECT_EQ(image->GetType(), RWE_OTHER);
  EXPECT_EQ(image->lineweightIndex, 28);
  EXPECT_EQ(line->lineweightIndex, 29);
  EXPECT_EQ(line->dwgFlags, 128);
  EXPECT_EQ(line->Extrusion().z, 1.0);
  EXPECT_EQ(line->Ltscale(), 1.0);
  EXPECT_EQ(cls->FromApi(nullptr), RWE_UNSUPPORTED_ENTITY);
  // Entities of the pool are aligned for their doubles.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(line) % 8, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image) % 8, 0u);
  // Without a current drawing nothing is made.
  RWE_SetCurrentDrawing(nullptr);
  EXPECT_EQ(new CRweLine, nullptr);
  EXPECT_EQ(new CRweLayerRecord, nullptr);
}

TEST_F(Model, PolylineVerticesArePackedAndGiveBackWhatWasStored) {
  auto* p = new CRwePolyline(RWE_PLINE_2D);
  ASSERT_NE(p, nullptr);
  // Plain vertices with a run of handles keep their locations alone.
  for (int i = 0; i < 5; ++i) {
    CRweVertex v;
    // Handles 0x40 to 0x44 follow one another, so each can be worked out from its index and needs
    // no array of its own.
    v.handle = 0x40 + RWE_HANDLE(i);
    v.location = {double(i), double(-i), 0.5};
    ASSERT_TRUE(p->AppendVertex(v));
  }
  EXPECT_EQ(p->vertexCount, 5);
  EXPECT_EQ(p->vxMore, nullptr);
  for (int i = 0; i < 5; ++i) {
    const CRweVertex v = p->Vertex(i);
    EXPECT_EQ(v.handle, 0x40u + RWE_HANDLE(i));
    EXPECT_EQ(v.location.x, i);
    EXPECT_EQ(v.location.y, -i);
    EXPECT_EQ(v.kind, 1);
    EXPECT_EQ(v.flags, 0);
    EXPECT_EQ(v.bulge, 0.0);
  }
  // A vertex with every field and a handle off the run: the other
  // vertices are unchanged.
  CRweVertex odd;
  odd.handle = 0x999;
  odd.kind = 4;
  odd.flags = -3;
  odd.location = {7, 8, 9};
  odd.startWidth = 0.5;
  odd.endWidth = 0.25;
  odd.bulge = -1;
  odd.tangent = 2;
  odd.faceIndex[1] = -7;
  // Storing this vertex creates the extra columns for all five. The others must be filled in with
  // the values they had until then: vertex 3, for example, must still read 0x43 although its
  // handle is now stored.
  ASSERT_TRUE(p->SetVertex(2, odd));
  ASSERT_NE(p->vxMore, nullptr);
  const CRweVertex got = p->Vertex(2);
  EXPECT_EQ(got.handle, 0x999u);
  EXPECT_EQ(got.kind, 4);
  EXPECT_EQ(got.flags, -3);
  EXPECT_EQ(got.startWidth, 0.5);
  EXPECT_EQ(got.endWidth, 0.25);
  EXPECT_EQ(got.bulge, -1.0);
  EXPECT_EQ(got.tangent, 2.0);
  EXPECT_EQ(got.faceIndex[1], -7);
  for (int i : {0, 1, 3, 4}) {
    const CRweVertex v = p->Vertex(i);
    EXPECT_EQ(v.handle, 0x40u + RWE_HANDLE(i));
    EXPECT_EQ(v.kind, 1);
    EXPECT_EQ(v.flags, 0);
    EXPECT_EQ(v.faceIndex[1], 0);
  }
  // Growing past the capacity keeps every array.
  for (int i = 5; i < 40; ++i) {
    CRweVertex v;
    // These handles start at 0x1005 and do not continue the run from 0x44.
    v.handle = 0x1000 + RWE_HANDLE(i);
    v.location.x = i;
    ASSERT_TRUE(p->AppendVertex(v));
  }
  EXPECT_EQ(p->Vertex(2).handle, 0x999u);
  EXPECT_EQ(p->Vertex(2).faceIndex[1], -7);
  EXPECT_EQ(p->Vertex(39).handle, 0x1000u + 39);
  EXPECT_EQ(p->Vertex(39).location.x, 39.0);
  // The handle handed out lies where the handle is kept.
  const RWE_HANDLE* slot = p->VertexHandleSlot(4);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, 0x44u);
  // The slot is not fetched again, so reading 0x77 through it shows that the handle was written in
  // place.
  ASSERT_TRUE(p->SetVertexHandle(4, 0x77));
  EXPECT_EQ(*slot, 0x77u);
}

TEST_F(Model, PolylineVerticesOfARead) {
  auto* p = new CRwePolyline(RWE_PLINE_FACE);
  ASSERT_NE(p, nullptr);
  CRweVertex v[3];
  for (int i = 0; i < 3; ++i) {
    v[i].handle = 0x20 + RWE_HANDLE(i);
    // Which kind is usual depends on the type of polyline: 3 needs no column in a face mesh, as 1
    // needs none in a 2D polyline.
    v[i].kind = 3;
    v[i].location.z = i;
  }
  ASSERT_TRUE(p->SetVertices(v, 3));
  EXPECT_EQ(p->vxMore, nullptr);  // a run of handles, usual kinds
  EXPECT_EQ(p->vxCapacity, 3);
  // The handles become 0x20, 0x5, 0x22, which is no longer a run. The second SetVertices replaces
  // the whole content and now has to create columns.
  v[1].handle = 0x5;
  v[2].kind = 4;
  v[2].faceIndex[0] = 1;
  ASSERT_TRUE(p->SetVertices(v, 3));
  ASSERT_NE(p->vxMore, nullptr);
  EXPECT_EQ(p->Vertex(1).handle, 0x5u);
  EXPECT_EQ(p->Vertex(2).handle, 0x22u);
  EXPECT_EQ(p->Vertex(2).kind, 4);
  EXPECT_EQ(p->Vertex(0).kind, 3);
  EXPECT_EQ(p->Vertex(2).faceIndex[0], 1);
  EXPECT_EQ(p->Vertex(2).location.z, 2.0);
  // Side groups are found by their vertex only.
  CRweVertexExtra x;
  x.index = 1;
  x.raw.count = 1;
  ASSERT_TRUE(p->AddExtra(x));
  EXPECT_EQ(p->VertexExtra(0), nullptr);
  ASSERT_NE(p->VertexExtra(1), nullptr);
  EXPECT_EQ(p->VertexExtra(1)->raw.count, 1);
  EXPECT_EQ(p->VertexExtra(2), nullptr);
}

// A read's vertices make exactly the columns one of them needs: each field
// that differs from a plain vertex (in the last of three, its lowest and
// highest bits alike) makes its own column and reads back; a width of -0.0
// equals 0.0 and makes none.
TEST_F(Model, PolylineColumnsOfARead) {
  enum Column { kNone, kFlags, kKinds, kWidths, kFaces, kHandles, kColors, kLtypes };
  struct Case {
    const char* what;
    void (*change)(CRweVertex&);
    Column column;
  };
  const Case cases[] = {
      {"plain", [](CRweVertex&) {}, kNone},
      {"-0.0 widths", [](CRweVertex& v) { v.startWidth = v.endWidth = v.bulge = v.tangent = -0.0; }, kNone},
      {"flag bit 0", [](CRweVertex& v) { v.flags = 1; }, kFlags},
      {"flag bit 15", [](CRweVertex& v) { v.flags = INT16_MIN; }, kFlags},
      {"kind", [](CRweVertex& v) { v.kind = 2; }, kKinds},
      {"start width", [](CRweVertex& v) { v.startWidth = 0.5; }, kWidths},
      {"end width", [](CRweVertex& v) { v.endWidth = -1e-300; }, kWidths},
      {"bulge", [](CRweVertex& v) { v.bulge = 5e-324; }, kWidths},
      {"tangent", [](CRweVertex& v) { v.tangent = -2.0; }, kWidths},
      {"face 0", [](CRweVertex& v) { v.faceIndex[0] = 1; }, kFaces},
      {"face 3", [](CRweVertex& v) { v.faceIndex[3] = INT16_MIN; }, kFaces},
      {"handle low", [](CRweVertex& v) { v.handle ^= 1; }, kHandles},
      {"handle high", [](CRweVertex& v) { v.handle ^= RWE_HANDLE(1) << 63; }, kHandles},
      {"colour", [](CRweVertex& v) { v.color = 0; }, kColors},
      {"linetype", [](CRweVertex& v) { v.ltype = 0; }, kLtypes},
  };
  for (const Case& c : cases) {
    // A new polyline for each case keeps columns of an earlier case from being counted.
    auto* p = new CRwePolyline(RWE_PLINE_2D);
    ASSERT_NE(p, nullptr);
    CRweVertex v[3];
    for (int i = 0; i < 3; ++i) {
      v[i].handle = 0x30 + RWE_HANDLE(i);
      v[i].location = {double(i), -double(i), 0.25};
    }
    c.change(v[2]);
    ASSERT_TRUE(p->SetVertices(v, 3)) << c.what;
    const CRweVertexColumns* m = p->vxMore;
    EXPECT_EQ(m != nullptr, c.column != kNone) << c.what;
    if (m) {
      EXPECT_EQ(m->flags != nullptr, c.column == kFlags) << c.what;
      EXPECT_EQ(m->kinds != nullptr, c.column == kKinds) << c.what;
      EXPECT_EQ(m->widths != nullptr, c.column == kWidths) << c.what;
      EXPECT_EQ(m->faces != nullptr, c.column == kFaces) << c.what;
      EXPECT_EQ(m->handles != nullptr, c.column == kHandles) << c.what;
      EXPECT_EQ(m->colors != nullptr, c.column == kColors) << c.what;
      EXPECT_EQ(m->ltypes != nullptr, c.column == kLtypes) << c.what;
    }
    // The first two vertices are read as well, since a column made for the third must hold plain
    // values for them.
    for (int i = 0; i < 3; ++i) {
      const CRweVertex got = p->Vertex(i);
      EXPECT_EQ(got.location.x, v[i].location.x) << c.what;
      EXPECT_EQ(got.location.y, v[i].location.y) << c.what;
      EXPECT_EQ(got.location.z, v[i].location.z) << c.what;
      EXPECT_EQ(got.handle, v[i].handle) << c.what;
      EXPECT_EQ(got.flags, v[i].flags) << c.what;
      EXPECT_EQ(got.kind, v[i].kind) << c.what;
      EXPECT_EQ(got.startWidth, v[i].startWidth) << c.what;
      EXPECT_EQ(got.endWidth, v[i].endWidth) << c.what;
      EXPECT_EQ(got.bulge, v[i].bulge) << c.what;
      EXPECT_EQ(got.tangent, v[i].tangent) << c.what;
      EXPECT_EQ(got.faceIndex[0], v[i].faceIndex[0]) << c.what;
      EXPECT_EQ(got.faceIndex[3], v[i].faceIndex[3]) << c.what;
      EXPECT_EQ(got.color, v[i].color) << c.what;
      EXPECT_EQ(got.ltype, v[i].ltype) << c.what;
    }
  }
}

TEST_F(Model, ClassesPreparedForR2000) {
  CRweClassList& cl = d->classes;  // R14: LWPOLYLINE 500, HATCH 501
  // The three added classes take the next free numbers after 501, in a fixed order.
  ASSERT_EQ(cl.PrepareForR2000(), 0);
  EXPECT_EQ(cl.FindNumber("AcDbDictionaryWithDefault"), 502);
  EXPECT_EQ(cl.FindNumber("AcDbPlaceHolder"), 503);
  EXPECT_EQ(cl.FindNumber("AcDbLayout"), 504);
  EXPECT_STREQ(cl.builtin[RWE_CLASS_LWPOLYLINE].appName, "AutoCAD 2000");
  // 32768 is bit 15 alone. The cast compares it as unsigned, because a signed 16-bit reading would
  // be -32768.
  EXPECT_EQ(static_cast<uint16_t>(cl.builtin[RWE_CLASS_LWPOLYLINE].proxyFlags), 32768);
  // The search by number does reach the built-in records, unlike the search by name. Not found is
  // null here and 0 there.
  EXPECT_STREQ(cl.FindByNumber(501)->dxfName, "HATCH");
  EXPECT_EQ(cl.FindByNumber(600), nullptr);
  EXPECT_EQ(cl.FindNumber("AcDbPolyline"), 0);  // the built-in records are not searched
}

}  // namespace
