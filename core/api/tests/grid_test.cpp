// Grid areas and markers on the drawing view's window through the
// interface, and the paper table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/api/frame.h"
#include "core/api/grid.h"
#include "core/database/tests/fixture.h"

namespace {

class Grids : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    fixture::SheetWindow(w, 400.0, 400);
    ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
  }
};

TEST_F(Grids, AreasKeepTheirCornersAsGivenAndClearByIndex) {
  EXPECT_EQ(CLI_SetGrid(1, 10, 20, 100, 50, 0, 0, 1), 0);
  EXPECT_EQ(CLI_SetGrid(2, 5, 5, 0, 0, 10, 10, 0), 1);
  char kind = 0;
  double v[6];
  int pick = 0;
  ASSERT_EQ(CLI_GetGrid(0, &kind, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &pick), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(pick, 1);
  EXPECT_EQ(v[2], 100);  // the first corner as passed
  EXPECT_EQ(v[4], 0);
  CAD_LocalGridRec r;
  ASSERT_EQ(w->GetLocalGrid(0, &r), 0);
  const double minX = r.Min.X, maxX = r.Max.X;  // packed record: read by value
  EXPECT_EQ(minX, 0);                           // the window keeps the ordered corners too
  EXPECT_EQ(maxX, 100);
  // A cleared entry keeps its place until every entry is cleared.
  EXPECT_EQ(CLI_ClearGrid(0), 0);
  EXPECT_EQ(w->CountLocalGrid(), 2);
  EXPECT_EQ(CLI_ClearGrid(5), -1);
  EXPECT_EQ(CLI_ClearGrid(1), 0);
  EXPECT_EQ(w->CountLocalGrid(), 0);
  EXPECT_EQ(CLI_SetGrid(1, 1, 1, 0, 0, 1, 1, 0), 0);  // indices start again
  EXPECT_EQ(CLI_SetGridPick(0, 1), -1);
  EXPECT_EQ(CLI_SetGridDispMode(0), 1);
  EXPECT_EQ(CLI_GetGridDispMode(), 0);
  CLI_SetGridDispMode(1);
}

TEST_F(Grids, MarkersAreFoundByTheirPointAndTextsAreCut) {
  EXPECT_EQ(CLI_SetGridMarker(1, 0, 0, 5, 0), -1);  // kinds 2 to 14 only
  EXPECT_EQ(CLI_SetGridMarker(3, 10, 10, 0.0005, 1), 0);
  std::string longText(60, 'x');
  EXPECT_EQ(CLI_SetGridMarker(14, 20, 20, 3, &longText[0]), 1);
  EXPECT_EQ(CLI_SetGridMarker(3, 0, 0, 1, &longText[0]), -1);  // a text needs kind 14
  char kind = 0, text[49] = {};
  double x = 0, y = 0, size = 9;
  int pick = 0;
  unsigned placement = 0;
  ASSERT_EQ(CLI_GetGridMarker(0, &kind, &x, &y, &size, text, &pick), 0);
  EXPECT_EQ(size, 0);  // below 0.001
  EXPECT_EQ(pick, 1);
  ASSERT_EQ(CLI_GetGridMarker(1, &kind, &x, &y, &size, text, &pick, &placement), 0);
  EXPECT_EQ(std::strlen(text), 48u);
  EXPECT_EQ(placement, 0x22u);
  EXPECT_EQ(CLI_GetGridMarker(20.0005, 19.9995, &kind, &x, &y, &size, text, &pick), 1);
  EXPECT_EQ(CLI_GetGridMarker(20.002, 20.0, &kind, &x, &y, &size, text, &pick), -1);
  EXPECT_EQ(CLI_ClearGridMarker(10.0, 10.0), 0);
  EXPECT_EQ(w->CountGridMarker(), 2);
  CLI_ClearGridMarker();
  EXPECT_EQ(w->CountGridMarker(), 0);
  // A temporary marker needs the window's view: the sheet window has none.
  EXPECT_EQ(CLI_SetTempMarker(3, 1, 1, 2, short(0)), -1);
  EXPECT_EQ(w->CountTempMarker(), 0);
}

TEST(Papers, NamesAndSizesByOrientation) {
  EXPECT_STREQ(CLI_GetPaperName(6, 1), "Ａ３");
  EXPECT_STREQ(CLI_GetPaperName(9, 0), "B4");
  EXPECT_STREQ(CLI_GetPaperName(12, 1), "");
  double wd = 1, ln = 1;
  EXPECT_EQ(CLI_GetPaperSize(8, 2, &wd, &ln), 1);
  EXPECT_EQ(wd, 297);
  EXPECT_EQ(ln, 210);
  EXPECT_EQ(CLI_GetPaperSize(8, 1, &wd, &ln), 1);
  EXPECT_EQ(wd, 210);
  EXPECT_EQ(CLI_GetPaperSize(8, 3, &wd, &ln), 0);
  EXPECT_EQ(wd, 0);
  EXPECT_EQ(ln, 0);
}

}  // namespace
