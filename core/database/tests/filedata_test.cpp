// The project record as a whole: initialisation, style tables, small
// accessors, the layer orders of the window, capacities.
#include <gtest/gtest.h>

#include "core/database/tests/fixture.h"

using fixture::Project;

namespace {

// System tables with a few styles while a test runs.
class SystemStyles : public ::testing::Test {
 protected:
  // The tables are filled before the test body runs, because a record copies them when its Init is
  // called.
  void SetUp() override {
    // Each id gives one line style, one font and one colour. Red is ten times the id, so colour 2
    // can be recognised later by its Red of 20.
    for (int16_t id : {1, 2}) {
      CAD_LStyleStruct l{};
      l.Id = id;
      std::snprintf(l.Name, sizeof l.Name, "線%d", id);
      // Position -1 adds an entry: two passes leave two line styles, as the counts of the copied
      // tables confirm.
      SystemLStyleTable.Set(&l, -1);
      CAD_FontStruct f{};
      f.Id = id;
      f.Size = id;
      SystemFontTable.Set(&f, -1);
      CAD_ColorStruct c{};
      c.Id = id;
      c.Red = 10 * id;
      SystemColorTable.Set(&c, -1);
    }
    CAD_PatternStruct p{};
    p.Id = 0;
    SystemPatternTable.Set(&p, -1);
    p.Id = 3;
    SystemPatternTable.Set(&p, -1);
    CAD_PatFormStruct line{};
    // The format line carries the id of the second pattern, 3; pattern 0 gets none, so the copied
    // table holds two patterns but one format.
    line.FormatId = 3;
    line.Kind = 1;
    SystemPatternTable.SetFormat(&line, 0);
  }
  // The system tables are global and outlive the test, so styles left in them would be copied into
  // the records of later tests.
  void TearDown() override {
    SystemLStyleTable.Init();
    SystemFontTable.Init();
    SystemColorTable.Init();
    SystemPatternTable.Init();
  }
};

}  // namespace

TEST_F(SystemStyles, AFreshRecordIsEmptyAndCopiesTheSystemStyles) {
  CAD_FileData f;
  f.Init();
  EXPECT_EQ(f.CountPlan(), 0);
  EXPECT_EQ(f.CountLayer(), 0);
  EXPECT_EQ(f.CountObject(), 0);
  EXPECT_EQ(f.CountPrim(), 0);
  EXPECT_EQ(f.GetCurObject(), -1);
  EXPECT_EQ(f.GetCurPrim(), -1);
  EXPECT_EQ(f.GetNuriMode(), 1);
  EXPECT_EQ(f.GetEditFlag(), 0);
  EXPECT_EQ(f.GetScanMode(), 1);
  EXPECT_EQ(f.GetTkmdMode(), 1);
  EXPECT_EQ(f.GetCondense(), 1);
  EXPECT_EQ(f.m_pendPattern, -1);
  EXPECT_EQ(f.m_selExternal, -1);
  EXPECT_EQ(f.m_markerMark, -1);
  // These two lists hold one entry straight after Init, unlike the plan, layer, object and prim
  // lists, which start empty.
  EXPECT_EQ(f.m_sysValueBlocks.Count(), 1);
  EXPECT_EQ(f.m_userValueStamps.Count(), 1);
  ASSERT_EQ(f.m_lstyles.Count(), 2);
  ASSERT_EQ(f.m_fonts.Count(), 2);
  ASSERT_EQ(f.m_colors.Count(), 2);
  ASSERT_EQ(f.m_patterns.Count(), 2);
  EXPECT_EQ(f.m_lstyles.GetCur(), 1);
  EXPECT_EQ(f.m_fonts.GetCur(), 1);
  EXPECT_EQ(f.m_colors.GetCur(), 1);
  EXPECT_EQ(f.m_patterns.GetCur(), 0);
  EXPECT_EQ(f.m_patterns.CountFormat(), 1);
  CAD_LStyleStruct l;
  // GetAt takes a position counted from zero, so 1 is the second style, the one with id 2.
  f.m_lstyles.GetAt(&l, 1);
  EXPECT_STREQ(l.Name, "線2");
  CAD_ColorStruct c;
  EXPECT_EQ(f.GetColorOrDefault(&c, 2), 0);
  EXPECT_EQ(c.Red, 20);
  // An unknown id returns -1 but still fills the struct, here with colour 1, so only the return
  // value tells a found colour from the fallback.
  EXPECT_EQ(f.GetColorOrDefault(&c, 9), -1);
  EXPECT_EQ(c.Id, 1);
  // A second initialisation starts afresh.
  f.InsertObject(0);
  // The object must go and the styles must be replaced rather than added to: a count of 4 would
  // mean they were copied on top of the old ones.
  f.Init();
  EXPECT_EQ(f.CountObject(), 0);
  EXPECT_EQ(f.m_lstyles.Count(), 2);
}

TEST(ProjectRecord, SmallAccessors) {
  CAD_FileData f;
  f.Init();
  // A refused mode returns 0 and leaves the old one, 1, in force.
  EXPECT_EQ(f.SetNuriMode(5), 0);
  EXPECT_EQ(f.GetNuriMode(), 1);
  EXPECT_EQ(f.SetNuriMode(3), 1);
  EXPECT_EQ(f.GetNuriMode(), 3);
  EXPECT_EQ(f.SetTkmdMode(7), 7);

  // The marker list mark.
  f.ClearScanListFromMark();  // no mark: nothing happens
  f.AddRubberRecord(1, 3, 0, 0, 0, 0, 0, 0, nullptr, 1);
  // The mark is the number of records so far, 1, so the two records added next lie behind it.
  EXPECT_EQ(f.MarkScanList(), 1);
  f.AddRubberRecord(1, 4, 1, 2, 3, 4, 5, 6, "abc", 2);
  f.AddRubberRecord(1, 5, 0, 0, 0, 0, 0, 0, nullptr, 1);
  // Clearing sets Kind to 0 from the mark onward but keeps the records in place, which is why
  // positions 1 and 2 can still be read. The mark itself is used up.
  f.ClearScanListFromMark();
  auto kind = [&](LONG i) { return reinterpret_cast<CAD_RubberRec*>(f.m_markers.Ptr(i))->Kind; };
  EXPECT_EQ(kind(0), 3);
  EXPECT_EQ(kind(1), 0);
  EXPECT_EQ(kind(2), 0);
  EXPECT_EQ(f.m_markerMark, -1);

  double x = 0, y = 0;
  EXPECT_EQ(f.GetSnapPoint(&x, &y), 0);
  f.SetSnapPoint(1.5, 2.5);
  EXPECT_EQ(f.GetSnapPoint(&x, &y), 1);
  EXPECT_EQ(x, 1.5);
  f.ClearSnapPoint();
  EXPECT_EQ(f.GetSnapPoint(&x, &y), 0);

  std::string longTitle(600, 'a');
  f.SetTitle(longTitle.c_str());
  // The title is cut to 511 characters, not refused.
  EXPECT_EQ(std::strlen(f.GetTitle()), 511u);

  EXPECT_EQ(f.IsSolidHighlight(0), 1);
  EXPECT_EQ(f.IsSolidHighlight(1), 1);
  // This switch is global, so it is set back to 1 for the tests that follow.
  CAD_HighlightSolid = 0;
  EXPECT_EQ(f.IsSolidHighlight(1), 0);
  CAD_HighlightSolid = 1;

  f.InsertObject(0);
  EXPECT_EQ(f.SetObjectId(0, 77), 0);
  EXPECT_EQ(f.SetObjectData2(0, 5), 0);
  CAD_ObjectRec o;
  f.GetObject(0, &o);
  EXPECT_EQ(o.Id, 77);
  EXPECT_EQ(o.Serial, 5);
  // The project holds one object, so index 3 is out of range and is reported with -1.
  EXPECT_EQ(f.SetObjectId(3, 1), -1);

  CAD_PrimRec text;
  CAD_InitPrimRec(text);
  // The flags start at zero so that a set PRIM_SET_SIZE can only come from the call under test.
  text.Flags = 0;
  text.Font = 2;
  f.InsertPrim(&text);
  text.Font = 0;
  f.InsertPrim(&text);
  // The result is 2 although only prim 0, the one with a font, ends up flagged, so it cannot be
  // read as the number of prims flagged.
  EXPECT_EQ(f.SetTextPrimsSetSize(), 2);
  CAD_PrimRec p;
  f.GetPrim(0, &p);
  EXPECT_TRUE(p.Flags & PRIM_SET_SIZE);
  f.GetPrim(1, &p);
  EXPECT_FALSE(p.Flags & PRIM_SET_SIZE);
}

TEST(ProjectRecord, SetInfoAndTheEditFlag) {
  CAD_FileData f;
  f.Init();
  CAD_ProjectInfo info;
  f.GetInfo(&info);
  EXPECT_EQ(f.SetInfo(&info), 0);  // unchanged
  EXPECT_EQ(f.GetEditFlag(), 0);
  std::strcpy(info.Name, "新築");
  EXPECT_NE(f.SetInfo(&info), 0);
  EXPECT_EQ(f.GetEditFlag(), 1);
  // A record that clears the flag leaves the project unedited.
  f.GetInfo(&info);
  // The record just fetched carries the flag raised by the renaming; writing it back with 0 is
  // what clears it.
  info.EditFlag = 0;
  EXPECT_EQ(f.SetInfo(&info), 0);
  EXPECT_EQ(f.GetEditFlag(), 0);
  EXPECT_EQ(f.GetInfoCurPlan(), 0);
}

// A number text needs at least one digit and may contain commas and a point; signs, exponents and
// null are turned down.
TEST(ProjectRecord, NumberTexts) {
  struct Case {
    const char* text;
    int want;
  } cases[] = {{"", 0}, {".", 0}, {"1,234.5", 1}, {"12", 1}, {"1e5", 0}, {"-3", 0}, {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(IsNumberText(c.text), c.want) << (c.text ? c.text : "null");
}

TEST(ProjectRecord, Capacities) {
  CAD_InitDataStruct d = CAD_DefaultInitData();
  EXPECT_EQ(d.Plans, 50);
  EXPECT_EQ(d.TableCells, 384);
  CAD_InitDataStruct bad = d;
  // A single zero capacity makes the whole set be refused.
  bad.UndoStamps = 0;
  EXPECT_EQ(CAD_SetInitData(&bad), 0);
  CAD_InitDataStruct small = d;
  small.Prims = 2;
  ASSERT_EQ(CAD_SetInitData(&small), 1);
  EXPECT_EQ(CAD_InitData().Prims, 2);
  {
    CAD_FileData f;
    f.Init();
    // Seven prims go into a list set up for two: the capacity is a starting size, not a limit.
    for (int i = 0; i < 7; ++i) f.InsertPrim();
    EXPECT_EQ(f.CountPrim(), 7);
  }
  // The capacities are global, so the defaults are put back once the small record has gone out of
  // scope.
  CAD_SetInitData(&d);
}

namespace {
class WindowOrders : public Project {};
}  // namespace

TEST_F(WindowOrders, LayerOrdersLiveInTheWindowsCopies) {
  EXPECT_EQ(f->SetLayerOrder(1, 3), 1);
  EXPECT_EQ(f->GetLayerOrder(1), 3);
  EXPECT_EQ(f->GetLayerOrder2(1, 1), 3);
  EXPECT_EQ(f->SetLayerOrder2(1, 2, 9), 1);
  EXPECT_EQ(f->GetLayerOrder2(1, 2), 9);
  // Slot 0 reads the same order as slot 1, while a slot that does not exist, such as 5, reads as
  // 0.
  EXPECT_EQ(f->GetLayerOrder2(1, 0), 3);
  EXPECT_EQ(f->GetLayerOrder2(1, 5), 0);
  EXPECT_EQ(f->SetLayerOrders(1, 4, 5), 1);
  EXPECT_EQ(f->GetLayerOrder(1), 4);
  EXPECT_EQ(f->ResetLayerOrder(1), 1);
  EXPECT_EQ(f->GetLayerOrder2(1, 1), 0);
  // The fixture has three layers, so 7 is unknown. Reading it gives 0, the same as a layer whose
  // order was reset.
  EXPECT_EQ(f->SetLayerOrder(7, 1), 0);
  EXPECT_EQ(f->GetLayerOrder(7), 0);
  // The project's own layer is untouched.
  CAD_LayerRec l;
  f->GetLayerAt(&l, 1);
  EXPECT_EQ(l.FillOrder, 0);
  w->SetWorkLayer(1);
  EXPECT_DOUBLE_EQ(w->GetWorkLayerRatio(), 1.0);
}
