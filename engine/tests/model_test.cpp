// The drawing model's lookups and small helpers.
#include "engine/model/strings.h"
#include "engine/tests/fixture.h"

namespace {

class Model : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(CDBNew(Path("m.tmp").c_str(), 14), 0);
    d = Drawing(0);
    RWE_SetCurrentDrawing(d);
  }
  CRweDrawing* d = nullptr;
};

TEST(EngineLineWeights, ToIndexRoundsToTheTable) {
  struct {
    int16_t in, index, out;
  } cases[] = {{25, 7, 25},  {26, 7, 25},  {28, 8, 30},  {300, 23, 211}, {211, 23, 211},
               {-2, 30, -2}, {-7, 29, -1}, {-1, 29, -1}, {-3, 31, -3},   {0, 0, 0},
               {24, 7, 25},  {1, 0, 0},    {3, 1, 5},    {210, 23, 211}, {180, 22, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    int16_t w = c.in;
    EXPECT_EQ(RWE_LineWeightToIndex(&w), c.index);
    EXPECT_EQ(w, c.out);
  }
  EXPECT_EQ(RWE_LineWeightFromIndex(26), -1);
  EXPECT_EQ(RWE_LineWeightFromIndex(31), -3);
  EXPECT_EQ(RWE_LineWeightFromIndex(7), 25);
  EXPECT_EQ(RWE_LineWeightFromIndex(40), -3);  // out of the table: default
}

TEST(EngineTexts, UpperCasingStepsOverDoubleByteCharacters) {
  // "ソ" is 0x83 0x5C and "ア" 0x83 0x41: the trail bytes stay as they are.
  char t[] = "ab\x83\x61z\x83\x41";
  RWE_StrUpper(t);
  EXPECT_STREQ(t, "AB\x83\x61Z\x83\x41");
  char buf[4];
  RWE_CopyTextToBuffer(buf, sizeof buf, "abcdef");
  EXPECT_STREQ(buf, "abc");
  RWE_CopyTextToBuffer(buf, sizeof buf, nullptr);
  EXPECT_STREQ(buf, "");
}

TEST_F(Model, BlockLookups) {
  EXPECT_EQ(d->blocks.FindByName("*model_space"), &d->blocks.model);
  EXPECT_EQ(d->blocks.FindByName("MODELSPACE"), &d->blocks.model);
  EXPECT_EQ(d->blocks.FindByName("*PaperSpace"), &d->blocks.paper);
  EXPECT_EQ(d->blocks.FindByName(nullptr), nullptr);
  CRweBlockRecord* dot = d->blocks.MakeRecord("_DOT");
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->state, 2);
  EXPECT_EQ(d->blocks.FindByName("_dot"), dot);
  EXPECT_EQ(d->blocks.FindByName("dot"), nullptr);
  EXPECT_EQ(d->blocks.FindByNameOrUnderscore("dot"), dot);
  CRweBlockRecord* lower = d->blocks.MakeRecord("*paper_space0");
  EXPECT_STREQ(lower->name, "*paper_space0");  // only the exact name is renamed
  EXPECT_EQ(d->blocks.HandleAt(0), dot->handle);
  EXPECT_EQ(d->blocks.HandleAt(2), 0u);
  EXPECT_EQ(d->blocks.HandleAt(-1), 0u);
  EXPECT_EQ(d->blocks.IndexOfHandle(lower->handle), 1);
  EXPECT_EQ(d->blocks.IndexOfHandle(99999), -1);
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
  EXPECT_FALSE(named->SetName(nullptr));
  EXPECT_EQ(named->name, nullptr);
  named->SetName("CONTINUOUS");
  // The last record takes the handle.
  d->ltypes.SetLastHandle(0x77);
  EXPECT_EQ(d->ltypes.GetRecordHandle(d->ltypes.Count() - 1), 0x77u);
  EXPECT_NE(d->ltypes.GetRecordHandle(0), 0x77u);
  EXPECT_FALSE(d->views.SetCapacity(-1));
  EXPECT_FALSE(d->views.SetRecord(0, nullptr));
  for (int i = 0; i < 200; ++i) ASSERT_NE(d->appids.MakeRecord("APP"), nullptr);
  EXPECT_EQ(d->appids.Count(), 201);
}

TEST_F(Model, EntityClassesAnswerTheirTypes) {
  auto* ray = new CRweXline(1);
  auto* xline = new CRweXline(0);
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
  EXPECT_EQ(line->extrusion.z, 1.0);
  EXPECT_EQ(line->ltscale, 1.0);
  EXPECT_EQ(cls->FromApi(nullptr), RWE_UNSUPPORTED_ENTITY);
  // Entities of the pool are aligned for their doubles.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(line) % 8, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image) % 8, 0u);
  // Without a current drawing nothing is made.
  RWE_SetCurrentDrawing(nullptr);
  EXPECT_EQ(new CRweLine, nullptr);
  EXPECT_EQ(new CRweLayerRecord, nullptr);
}

TEST_F(Model, PolylineVerticesChainInOrder) {
  auto* p = new CRwePolyline(RWE_PLINE_3D);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 3; ++i) {
    CRweVertex* v = p->NewVertex();
    ASSERT_NE(v, nullptr);
    v->location.x = i;
  }
  EXPECT_EQ(p->vertexCount, 3);
  int i = 0;
  for (CRweEntity* v = p->firstVertex; v; v = v->next, ++i) EXPECT_EQ(static_cast<CRweVertex*>(v)->location.x, i);
  EXPECT_EQ(i, 3);
}

TEST_F(Model, ClassesPreparedForR2000) {
  CRweClassList& cl = d->classes;  // R14: LWPOLYLINE 500, HATCH 501
  ASSERT_EQ(cl.PrepareForR2000(), 0);
  EXPECT_EQ(cl.FindNumber("AcDbDictionaryWithDefault"), 502);
  EXPECT_EQ(cl.FindNumber("AcDbPlaceHolder"), 503);
  EXPECT_EQ(cl.FindNumber("AcDbLayout"), 504);
  EXPECT_STREQ(cl.builtin[RWE_CLASS_LWPOLYLINE].appName, "AutoCAD 2000");
  EXPECT_EQ(static_cast<uint16_t>(cl.builtin[RWE_CLASS_LWPOLYLINE].proxyFlags), 32768);
  EXPECT_STREQ(cl.FindByNumber(501)->dxfName, "HATCH");
  EXPECT_EQ(cl.FindByNumber(600), nullptr);
  EXPECT_EQ(cl.FindNumber("AcDbPolyline"), 0);  // the built-in records are not searched
}

}  // namespace
