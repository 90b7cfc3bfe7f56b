// External objects: ids, deletion, moves and layer changes as records
// marked deleted and appended, the coordinates through the drawing layer,
// the selection, and the hit tests of the selected object's frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/tables.h"
#include "core/database/tests/fixture.h"

namespace {

class ExternalTest : public fixture::Project {
 protected:
  // A view of 120 pixels per paper millimetre: at scale 100 the 12-pixel
  // pick margin is 10 units, small beside the objects of these tests.
  void SetUp() override {
    fixture::Project::SetUp();
    for (LONG i = 0; i < w->CountLayer(); ++i) {
      CAD_LayerRec l;
      ASSERT_EQ(w->GetLayer(&l, i), 0);
      l.DisplayRatio = 120.0;
      ASSERT_EQ(w->SetLayer(&l, i), 0);
    }
    w->m_drawLayer.DisplayRatio = 120.0;
  }
  std::string id() const { return std::to_string(f->GetFileId()); }
  CAD_ExternalRec Rec(LONG i) {
    CAD_ExternalRec r{};
    cad::Get(f->m_externals, i, r);
    return r;
  }
  // A window layer's mode set in place.
  void SetMode(LONG layer, uint8_t mode) {
    CAD_LayerRec l;
    ASSERT_EQ(w->GetLayer(&l, layer), 0);
    l.Mode = mode;
    ASSERT_EQ(w->SetLayer(&l, layer), 0);
  }
  void Cell(LONG ext, int16_t clm, int16_t row, double wd, double ht) {
    CAD_TableCellRec c{};
    c.ExtId = ext;
    c.Clm = clm;
    c.Row = row;
    c.W = wd;
    c.H = ht;
    ASSERT_GE(cad::Append(f->m_tableCells, c), 0);
  }
};

TEST_F(ExternalTest, IdsAreNeverReusedAndEveryChangeIsLogged) {
  fixture::LogCapture log;
  f->SetEditFlag(0);
  EXPECT_EQ(f->InsertExternal(EXTERNAL_BITMAP, 1, 2, 3, 4), 1);
  EXPECT_EQ(f->GetEditFlag(), 1);
  EXPECT_EQ(f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1), 2);
  EXPECT_EQ(f->InsertExternal(EXTERNAL_TABLE, 0, 0, 1, 1), 3);
  EXPECT_EQ(f->DeleteExternal(2), 0);
  EXPECT_EQ(f->InsertExternal(EXTERNAL_JPEG, 5, 6, 7, 8), 4);
  EXPECT_EQ(f->CountExternal(), 4);
  EXPECT_EQ(f->GetExternalId(1), -1);  // deleted
  EXPECT_EQ(f->GetExternalId(3), 4);
  EXPECT_EQ(f->GetExternalId(4), -1);  // outside
  EXPECT_EQ(f->GetExternalType(4), EXTERNAL_JPEG);
  EXPECT_EQ(f->GetExternalType(2), -1);
  CAD_ExternalRec r = Rec(0);
  EXPECT_EQ(r.Layer, 0);
  EXPECT_EQ(r.Flag, 0);
  EXPECT_EQ(r.X2, 3.0);  // as given
  // Unknown ids change nothing but are logged.
  EXPECT_EQ(f->DeleteExternal(2), -1);
  EXPECT_EQ(f->MoveExternal(9, 0, 0, 1, 1), -1);
  EXPECT_EQ(f->SetExternalLayer(9), -1);
  EXPECT_EQ(f->CountExternal(), 4);
  // No drawing layer: no insert.
  SetMode(0, 2);
  EXPECT_EQ(f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1), -1);
  std::vector<std::string> lines = log.Take();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Insert External:PRJID=" + id() +
                          ", ExtType=2, x1=1.000000, y1=2.000000, x2=3.000000, y2=4.000000, ExtId=1");
  EXPECT_EQ(lines[3], "Delete External:PRJID=" + id() + ", ExtId=2");
  EXPECT_EQ(lines[6], "Move External:PRJID=" + id() + ", ExtId=9, x1=0.000000, y1=0.000000, x2=1.000000, y2=1.000000");
  EXPECT_EQ(lines[7], "External Layer:PRJID=" + id() + ", ExtId=9");
  EXPECT_EQ(lines[8], "Insert External:PRJID=" + id() +
                          ", ExtType=1, x1=0.000000, y1=0.000000, x2=1.000000, y2=1.000000, ExtId=-1");
}

TEST_F(ExternalTest, MovesAndLayerChangesAppendCopiesInLayerCoordinates) {
  // Layer 1 has its origin at (10, 20); the drawing layer 0 at (0, 0).
  ASSERT_EQ(f->InsertExternal(EXTERNAL_BITMAP, 0, 0, 4, 2), 1);
  CAD_ExternalRec* first = cad::At<CAD_ExternalRec>(f->m_externals, 0);
  first->Layer = 1;
  first->Color = 7;
  CAD_ExternalRec got;
  ASSERT_EQ(f->GetExternal(&got, 1), 0);
  EXPECT_EQ(got.X1, 10.0);
  EXPECT_EQ(got.Y2, 22.0);
  EXPECT_EQ(got.Color, 7);

  ASSERT_EQ(f->MoveExternal(1, 11, 21, 15, 23), 0);
  ASSERT_EQ(f->MoveExternal(1, 12, 22, 16, 24), 0);
  EXPECT_EQ(f->CountExternal(), 3);
  EXPECT_TRUE(Rec(0).Flag & EXTERNAL_DELETE);
  EXPECT_TRUE(Rec(1).Flag & EXTERNAL_DELETE);
  CAD_ExternalRec last = Rec(2);
  EXPECT_EQ(last.Id, 1);
  EXPECT_FALSE(last.Flag & EXTERNAL_DELETE);
  EXPECT_EQ(last.Layer, 1);
  EXPECT_EQ(last.Color, 7);  // the rest of the record comes along
  EXPECT_EQ(last.X1, 2.0);
  EXPECT_EQ(last.Y1, 2.0);
  EXPECT_EQ(last.X2, 6.0);
  EXPECT_EQ(last.Y2, 4.0);
  ASSERT_EQ(f->GetExternal(&got, 1), 0);
  EXPECT_EQ(got.X1, 12.0);
  EXPECT_EQ(got.Y2, 24.0);

  // To the drawing layer: the stored rectangle stays.
  ASSERT_EQ(f->SetExternalLayer(1), 0);
  EXPECT_EQ(f->CountExternal(), 4);
  EXPECT_EQ(Rec(3).Layer, 0);
  EXPECT_EQ(Rec(3).X1, 2.0);

  // Without a window nothing can be placed through a drawing layer.
  CAD_WindowData* keep = CurWindow;
  CurWindow = nullptr;
  EXPECT_EQ(f->MoveExternal(1, 0, 0, 1, 1), -1);
  EXPECT_EQ(f->SetExternalLayer(1), -1);
  EXPECT_EQ(f->InsertExternal(EXTERNAL_TEXT, 0, 0, 1, 1), -1);
  EXPECT_EQ(f->CountExternal(), 4);
  CurWindow = keep;
}

TEST_F(ExternalTest, SelectionTakesTheTopmostShownObjectAndFollowsMoves) {
  // View units: layer 0 is shown at scale 100.
  ASSERT_EQ(f->InsertExternal(EXTERNAL_BITMAP, 0, 0, 10, 10), 1);
  ASSERT_EQ(f->InsertExternal(EXTERNAL_TEXT, 5, 5, 15, 15), 2);
  ASSERT_EQ(f->InsertExternal(EXTERNAL_TEXT, 20, 0, 30, 10), 3);
  cad::At<CAD_ExternalRec>(f->m_externals, 2)->Layer = 2;
  EXPECT_EQ(f->SelectExternal(700, 700), 2);  // both: the later wins
  EXPECT_EQ(f->SelectExternal(0, 1000), 1);   // exactly on a corner
  EXPECT_TRUE(Rec(0).Flag & EXTERNAL_SELECT);
  EXPECT_FALSE(Rec(1).Flag & EXTERNAL_SELECT);
  EXPECT_EQ(f->GetSelectExternal(), 1);
  EXPECT_EQ(f->SelectExternal(-1, 0), 0);  // a miss clears the selection
  EXPECT_EQ(f->GetSelectExternal(), 0);
  EXPECT_EQ(f->m_prevSelExternal, 0);

  // Layers that are not shown for picking are skipped.
  EXPECT_EQ(f->SelectExternal(2500, 500), 3);
  SetMode(2, 5);
  EXPECT_EQ(f->SelectExternal(2500, 500), 0);

  // Moving the selected object keeps it selected.
  ASSERT_EQ(f->SelectExternal(100, 100), 1);
  ASSERT_EQ(f->MoveExternal(1, 1, 1, 11, 11), 0);
  EXPECT_EQ(f->m_selExternal, 3);
  EXPECT_EQ(f->m_prevSelExternal, 0);
  EXPECT_TRUE(Rec(3).Flag & EXTERNAL_SELECT);
  EXPECT_FALSE(Rec(0).Flag & EXTERNAL_SELECT);
  EXPECT_EQ(f->GetSelectExternal(), 1);

  // Deleting it leaves the index on the deleted record, which the frame
  // test ignores.
  ASSERT_EQ(f->DeleteExternal(1), 0);
  EXPECT_EQ(f->GetSelectExternal(), 1);
  EXPECT_FALSE(Rec(3).Flag & EXTERNAL_SELECT);
  EXPECT_EQ(f->TouchExternalFrame(600, 600), 0);
  EXPECT_EQ(f->ResetSelectExternal(), 0);
  EXPECT_EQ(f->ResetSelectExternal(), -1);

  // Without a window the selection is left alone.
  ASSERT_EQ(f->SelectExternal(700, 700), 2);
  CAD_WindowData* keep = CurWindow;
  CurWindow = nullptr;
  EXPECT_EQ(f->SelectExternal(0, 0), 0);
  EXPECT_EQ(f->GetSelectExternal(), 2);
  EXPECT_EQ(f->TouchExternalFrame(700, 700), 0);
  CurWindow = keep;
}

TEST_F(ExternalTest, SelectingAnObjectClearsThePrimSelection) {
  LONG p = Line(0, 0, 1, 1);
  ASSERT_GE(cad::Append(f->m_selPrims, p), 0);
  cad::At<CAD_PrimRec>(f->m_prims, p)->Flags |= PRIM_SELECT;
  ASSERT_EQ(f->InsertExternal(EXTERNAL_BITMAP, 0, 0, 10, 10), 1);
  EXPECT_EQ(f->SelectExternal(-5, -5), 0);  // a miss keeps it
  EXPECT_EQ(f->m_selPrims.Count(), 1);
  EXPECT_EQ(f->SelectExternal(5, 5), 1);
  EXPECT_EQ(f->m_selPrims.Count(), 0);
  EXPECT_FALSE(Prim(p).Flags & PRIM_SELECT);
}

TEST_F(ExternalTest, FrameHandlesOverrideTheInsideAndLaterHandlesWin) {
  ASSERT_EQ(f->InsertExternal(EXTERNAL_BITMAP, 0, 0, 10, 10), 1);
  ASSERT_EQ(f->SelectExternal(500, 500), 1);
  const double m = w->GetPickMargin();
  ASSERT_GT(m, 0.0);
  ASSERT_LT(m, 100.0);
  struct Case {
    double x, y;
    LONG want;
  } cases[] = {
      {500, 500, 9},             // inside
      {m / 2, 1000 - m / 2, 1},  // inside, but within the top-left corner's margin
      {500, 1000 + m, 2},        // top middle, just outside
      {1000, 1000, 3},
      {1000 + m, 500, 4},
      {1000, 0, 5},
      {500, -m, 6},
      {0, 0, 7},
      {-m, 500, 8},
      {-m - 1, 500, 0},  // beyond the margin
      {1000 + 2 * m, 1000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(f->TouchExternalFrame(c.x, c.y), c.want) << c.x << "," << c.y;
  EXPECT_EQ(f->m_selVLine, -1);
  EXPECT_EQ(f->m_selCellColumn, -1);

  // An object smaller than the margins: the higher number wins.
  ASSERT_EQ(f->InsertExternal(EXTERNAL_BITMAP, 20, 20, 20 + m / 200, 20 + m / 200), 2);
  ASSERT_EQ(f->SelectExternal(2000, 2000), 2);
  EXPECT_EQ(f->TouchExternalFrame(2000, 2000), 8);
}

TEST_F(ExternalTest, TableLinesAndCellsUnderThePoint) {
  // Three columns (a fifth, two fifths, two fifths) and two rows; view
  // 0..1000 across and 0..600 up.
  ASSERT_EQ(f->InsertExternal(EXTERNAL_TABLE, 0, 0, 10, 6), 1);
  const double widths[] = {0.2, 0.4, 0.4};
  for (int16_t row = 0; row < 2; ++row)
    for (int16_t clm = 0; clm < 3; ++clm) Cell(1, clm, row, widths[clm], 0.5);
  ASSERT_EQ(f->SelectExternal(500, 300), 1);
  const double m = w->GetPickMargin();
  ASSERT_GT(m, 0.0);
  ASSERT_LT(m, 50.0);
  EXPECT_EQ(f->TouchExternalFrame(0, 300), 8);  // the left-edge handle comes first
  EXPECT_EQ(f->TouchExternalFrame(m / 2, 200), 10);
  EXPECT_EQ(f->m_selVLine, 0);
  EXPECT_EQ(f->TouchExternalFrame(200, 450), 10);
  EXPECT_EQ(f->m_selVLine, 1);
  EXPECT_EQ(f->TouchExternalFrame(1000 + m / 2, 200), 10);
  EXPECT_EQ(f->m_selVLine, 3);
  // Inside the second column, in the lower row.
  EXPECT_EQ(f->TouchExternalFrame(400, 100), 9);
  EXPECT_EQ(f->m_selVLine, -1);
  EXPECT_EQ(f->m_selCellColumn, 1);
  EXPECT_EQ(f->m_selCellRow, 1);
  EXPECT_EQ(f->TouchExternalFrame(800, 500), 9);
  EXPECT_EQ(f->m_selCellColumn, 2);
  EXPECT_EQ(f->m_selCellRow, 0);

  // A damaged cell of no height names no row, and nothing breaks.
  cad::At<CAD_TableCellRec>(f->m_tableCells, 1)->H = 0.0;
  EXPECT_EQ(f->TouchExternalFrame(400, 100), 9);
  EXPECT_EQ(f->m_selCellColumn, 1);
  EXPECT_EQ(f->m_selCellRow, -1);

  // Deleting the table frees its cells, which are then not saved.
  ASSERT_EQ(f->DeleteExternal(1), 0);
  for (LONG c = 0; c < f->m_tableCells.Count(); ++c) EXPECT_EQ(cad::At<CAD_TableCellRec>(f->m_tableCells, c)->ExtId, 0);
}

TEST_F(ExternalTest, ASingleRowTableHasNoRightEdgeLine) {
  ASSERT_EQ(f->InsertExternal(EXTERNAL_TABLE, 0, 0, 10, 6), 1);
  Cell(1, 0, 0, 0.5, 1.0);
  Cell(1, 1, 0, 0.5, 1.0);
  ASSERT_EQ(f->SelectExternal(500, 300), 1);
  const double m = w->GetPickMargin();
  EXPECT_EQ(f->TouchExternalFrame(500, 200), 10);
  EXPECT_EQ(f->m_selVLine, 1);
  EXPECT_EQ(f->TouchExternalFrame(1000 + m / 2, 200), 0);  // outside, and no line there
}

}  // namespace
