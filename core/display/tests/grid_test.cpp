// The window's grid and markers: every main-grid figure at known pitches,
// the grid origin, the cell cap that silences the whole grid pass, local
// grids and their stop rule, grid and temporary marker lists with their
// figures, the snaps to grid points and pickable markers, and degenerate
// pitches and far origins that must neither loop nor overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/database/colortable.h"
#include "core/display/tests/plotfixture.h"

namespace {

using plotfix::kBlack;
using plotfix::kWhite;
constexpr int16_t kWhiteId = 221;

// The plot window (a world unit is a pixel, the 180 mm sheet round the
// origin, the view from -100 to 100) with a white background colour.
struct GridWindow : plotfix::PlotWindow {
  GridWindow() {
    CAD_ColorStruct white;
    std::memset(&white, 0, sizeof white);
    std::strcpy(white.Name, "white");
    white.Id = kWhiteId;
    white.Red = white.Green = white.Blue = 255;
    SystemColorTable.Set(&white, -1);
    w.SetBackColor(kWhiteId);
    w.SetGridLineColor(kBlack);
  }
  void Grid(char mode, double pitchX, double pitchY, double ox = 0.0, double oy = 0.0) {
    w.SetGrid(mode);
    w.SetGridPitch(pitchX, pitchY);
    w.SetGridOrigin(ox, oy);
  }
  LONG Local(char kind, double x1, double y1, double x2, double y2, double px, double py, char pick = 0) {
    CAD_LocalGridRec g;
    std::memset(&g, 0, sizeof g);
    g.Kind = kind;
    g.Pick = pick;
    g.Pitch.X = px;
    g.Pitch.Y = py;
    g.First.X = x1;
    g.First.Y = y1;
    g.Second.X = x2;
    g.Second.Y = y2;
    return w.AddLocalGrid(g);
  }
};

TEST(Grid, LinesFollowPitchAndOriginOverTheSheet) {
  GridWindow g;
  g.Grid(1, 50, 40);
  g.w.PaintGrid();
  // x = -50, 0, 50 and y = -80 .. 80 by 40, from edge to edge of the sheet.
  for (double x : {-50.0, 0.0, 50.0}) EXPECT_TRUE(g.BlackAt(x, 13)) << x;
  for (double y : {-80.0, -40.0, 40.0, 80.0}) EXPECT_TRUE(g.BlackAt(13, y)) << y;
  EXPECT_FALSE(g.BlackAt(25, 13));
  EXPECT_TRUE(g.BlackAt(50, 89));
  EXPECT_FALSE(g.BlackAt(50, 95));  // beyond the sheet
  g.canvas.Fill(kWhite);
  g.Grid(1, 50, 40, 10, 5);
  g.w.PaintGrid();
  for (double x : {-40.0, 10.0, 60.0}) EXPECT_TRUE(g.BlackAt(x, 13)) << x;
  EXPECT_FALSE(g.BlackAt(0, 13));
  EXPECT_TRUE(g.BlackAt(13, 45));
  EXPECT_FALSE(g.BlackAt(13, 40));
  EXPECT_EQ(g.w.GetGrid(), 1);
}

TEST(Grid, DotAndCrossFigures) {
  struct Case {
    char mode;
    double pitch;
    int points;  // grid points strictly inside the view
    int pixels;  // pixels of one figure
  } cases[] = {{2, 40, 25, 1}, {3, 80, 9, 9}, {4, 80, 9, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    GridWindow g;
    g.Grid(c.mode, c.pitch, c.pitch);
    g.w.PaintGrid();
    EXPECT_EQ(g.BlackCount(), c.points * c.pixels);
    EXPECT_TRUE(g.BlackAt(c.pitch, -c.pitch));
    EXPECT_FALSE(g.BlackAt(c.pitch / 2, 0));
  }
  // A point on the view's edge is not drawn: pitch 100 has only x = 0.
  GridWindow g;
  g.Grid(2, 100, 100);
  g.w.PaintGrid();
  EXPECT_EQ(g.BlackCount(), 1);
}

TEST(Grid, OverFiveHundredCellsSilencesTheWholePass) {
  // 90 / 0.36 = 250 each way: 500 cells, drawn; 90 / 0.35 = 257: 514, not.
  for (double pitch : {0.36, 0.35}) {
    SCOPED_TRACE(pitch);
    GridWindow g;
    g.Grid(1, pitch, 50);
    g.Local(1, 0, 0, 40, 40, 20, 20);
    g.w.AddGridMarker(3, -50, -50, 0, 0);
    g.w.PaintGrid();
    const bool drawn = pitch > 0.355;
    EXPECT_EQ(g.BlackNear(-50, -50, 0), drawn);
    EXPECT_EQ(g.BlackAt(30, 20), drawn);  // the local grid's line y = 20
    EXPECT_EQ(g.BlackCount() > 0, drawn);
  }
}

TEST(Grid, DegeneratePitchesAndFarOriginsDrawNothingAndEnd) {
  const double inf = HUGE_VAL, nan = std::nan("");
  struct Case {
    double pitch, origin;
  } cases[] = {{0, 0},      {0.001, 0},  {-50, 0},   {nan, 0},  {inf, 0},
               {1e-300, 0}, {50, 1e300}, {50, -inf}, {50, nan}, {1e-3 * 1.5, 1e18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    SCOPED_TRACE(c.origin);
    for (char mode : {1, 2, 4}) {
      GridWindow g;
      g.Grid(mode, c.pitch, c.pitch, c.origin, c.origin);
      g.w.PaintGrid();
      EXPECT_EQ(g.BlackCount(), 0);
    }
  }
  // A tiny local pitch over a large patch draws its outline, not a million
  // points; a zero pitch draws nothing.
  GridWindow g;
  g.Local(2, -1e6, -1e6, 1e6, 1e6, 0.0011, 0.0011);
  g.Local(1, -50, -50, 50, 50, 0, 0);
  g.w.PaintGrid();
  EXPECT_EQ(g.BlackCount(), 0);  // the outline lies beyond the view
  g.Local(5, -1e9, -1e9, 1e9, 1e9, 1e-3 * 2, 1e-3 * 2);
  g.Local(1, -30, -30, 30, 30, 1e-3 * 2, 1e-3 * 2);
  g.w.PaintGrid();
  EXPECT_TRUE(g.BlackAt(0, -30));
  EXPECT_FALSE(g.BlackAt(0, 0));
}

TEST(Grid, FarOriginKeepsItsPhase) {
  GridWindow g;
  g.Grid(1, 64, 64, 1e9 + 10, 0);  // 1e9 is a multiple of 64
  g.w.PaintGrid();
  for (double x : {-54.0, 10.0, 74.0}) EXPECT_TRUE(g.BlackAt(x, 13)) << x;
  EXPECT_FALSE(g.BlackAt(0, 13));
}

TEST(Grid, LocalGridsByKind) {
  GridWindow g;
  // Corners given in any order; grid index 0 lies at the smaller corner.
  ASSERT_EQ(g.Local(1, 40, 40, -20, 0, 20, 20), 0);
  CAD_LocalGridRec r;
  ASSERT_EQ(g.w.GetLocalGrid(0, &r), 0);
  EXPECT_EQ(+r.Min.X, -20);
  EXPECT_EQ(+r.Max.Y, 40);
  EXPECT_EQ(+r.First.X, 40);
  r.Kind = 9;
  EXPECT_EQ(g.w.GetLocalGrid(1, &r), -1);
  EXPECT_EQ(+r.Kind, 0);
  g.Local(3, -80, -80, -40, -40, 20, 20);  // crosses at 9 points
  g.Local(14, 50, -80, 80, -50, 10, 10);   // outline only
  g.w.PaintGrid();
  EXPECT_TRUE(g.BlackAt(0, 10));
  EXPECT_TRUE(g.BlackAt(10, 20));
  EXPECT_FALSE(g.BlackAt(10, 10));
  EXPECT_TRUE(g.BlackAt(-60, -60));
  EXPECT_TRUE(g.BlackAt(-57, -57));  // the arm of a cross, not a line
  EXPECT_FALSE(g.BlackAt(-60, -50));
  EXPECT_TRUE(g.BlackAt(60, -80));
  EXPECT_FALSE(g.BlackAt(60, -60));
  // An erased local grid is not drawn.
  g.canvas.Fill(kWhite);
  EXPECT_EQ(g.w.ClearLocalGrid(0), 0);
  EXPECT_EQ(g.w.ClearLocalGrid(3), -1);
  EXPECT_EQ(g.w.CountLocalGrid(), 3);
  g.w.PaintGrid();
  EXPECT_FALSE(g.BlackAt(0, 10));
  EXPECT_TRUE(g.BlackAt(60, -80));
  g.w.ClearAllLocalGrids();
  EXPECT_EQ(g.w.CountLocalGrid(), 0);
}

TEST(Grid, SmallLocalGridStopsLaterGridsAndMarkers) {
  GridWindow g;
  g.Grid(1, 50, 50);
  g.Local(1, -80, -80, -40, -40, 20, 20);
  g.Local(1, 0, 0, 10, 30, 5, 5);  // 10 pixels wide
  g.Local(1, 40, 40, 80, 80, 20, 20);
  g.w.AddGridMarker(9, 20, 70, 10, 0);
  g.w.PaintGrid();
  EXPECT_TRUE(g.BlackAt(0, 13));     // main grid
  EXPECT_TRUE(g.BlackAt(-60, -70));  // first local grid
  EXPECT_FALSE(g.BlackAt(60, 70));
  EXPECT_FALSE(g.BlackAt(20, 70));
  // 11 pixels is enough.
  g.canvas.Fill(kWhite);
  g.w.ClearLocalGrid(1);
  g.Local(1, 0, 0, 11, 30, 5, 5);
  g.w.PaintGrid();
  EXPECT_TRUE(g.BlackAt(60, 70));
  EXPECT_TRUE(g.BlackAt(20, 70));
}

TEST(Grid, MarkerFigures) {
  struct Case {
    char kind;
    int pixels;   // -1: only checked by shape
    bool centre;  // centre pixel drawn
  } cases[] = {{2, 1, true},   {3, 13, true}, {4, 19, true},   {5, -1, false}, {6, -1, true},   {7, -1, false},
               {8, 24, false}, {9, 49, true}, {10, -1, false}, {11, -1, true}, {12, -1, false}, {13, -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    GridWindow g;
    // Size 5 (the default for 0): h = 3, h2 = 4.
    EXPECT_EQ(g.w.PaintMarkerFigure(c.kind, 10, 10, "", 0.0, 0, 0.0, 0), 0);
    if (c.pixels >= 0) {
      EXPECT_EQ(g.BlackCount(), c.pixels);
    }
    EXPECT_GT(g.BlackCount(), 0);
    EXPECT_EQ(g.BlackAt(10, 10), c.centre);
    // Nothing beyond h2 of the point.
    POINT p = g.Dev(10, 10);
    for (int y = 0; y < g.canvas.h; ++y)
      for (int x = 0; x < g.canvas.w; ++x)
        if (g.Black(x, y)) {
          ASSERT_TRUE(std::abs(x - p.x) <= 4 && std::abs(y - p.y) <= 4) << x << "," << y;
        }
  }
  GridWindow g;
  EXPECT_EQ(g.w.PaintMarkerFigure(1, 0, 0, "", 0, 0, 0, 0), -1);
  EXPECT_EQ(g.w.PaintMarkerFigure(15, 0, 0, "", 0, 0, 0, 0), -1);
  EXPECT_EQ(g.BlackCount(), 0);
  // A size of 20 gives h = 11.
  g.w.PaintMarkerFigure(8, 0, 0, "", 20.0, 0, 0.0, 0);
  EXPECT_TRUE(g.BlackAt(11, 0));
  EXPECT_FALSE(g.BlackAt(13, 0));
  // A marker far off the device is not drawn.
  g.canvas.Fill(kWhite);
  EXPECT_EQ(g.w.PaintMarkerFigure(9, 1e12, -1e12, "", 5, 0, 0, 0), 0);
  EXPECT_EQ(g.BlackCount(), 0);
}

TEST(Grid, TextMarkerCentredBothWaysByDefault) {
  GridWindow g;
  ASSERT_EQ(g.w.SetGridMarker(14, 0, 0, 20, "WWWW", 0), 0);
  LONG style = 0;
  char text[49];
  ASSERT_EQ(g.w.GetGridMarker(0, nullptr, nullptr, nullptr, nullptr, text, nullptr, &style), 0);
  EXPECT_EQ(style, 34);
  EXPECT_STREQ(text, "WWWW");
  EXPECT_EQ(g.w.PaintGridMarker(0), 0);
  // Ink lies on both sides of the point in x and in y.
  POINT p = g.Dev(0, 0);
  int left = 0, right = 0, above = 0, below = 0;
  for (int y = 0; y < g.canvas.h; ++y)
    for (int x = 0; x < g.canvas.w; ++x)
      if (g.Black(x, y)) {
        left += x < p.x;
        right += x > p.x;
        above += y < p.y;
        below += y > p.y;
      }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
  // The size is the character height in pixels, for every marker alike.
  int heights[2];
  for (int k = 0; k < 2; ++k) {
    GridWindow t;
    t.w.AddTempTextMarker(14, 0, 0, k ? 40 : 16, "WWWW", 1 | 16, 0.0, 0);
    t.w.PaintTempMarker(0);
    int top = t.canvas.h, bottom = -1;
    for (int y = 0; y < t.canvas.h; ++y)
      for (int x = 0; x < t.canvas.w; ++x)
        if (t.Black(x, y)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    heights[k] = bottom - top + 1;
  }
  EXPECT_GE(heights[0], 10);
  EXPECT_LE(heights[0], 16);
  EXPECT_GE(heights[1], 28);
  EXPECT_LE(heights[1], 40);
  // Left and top: all ink right of and below the point.
  GridWindow h;
  h.w.AddTempTextMarker(14, 0, 0, 20, "WWWW", 1 | 16, 0.0, 0);
  EXPECT_EQ(h.w.PaintTempMarkers(), 1);
  EXPECT_GT(h.BlackCount(), 0);
  for (int y = 0; y < h.canvas.h; ++y)
    for (int x = 0; x < h.canvas.w; ++x)
      if (h.Black(x, y)) {
        ASSERT_TRUE(x >= p.x && y >= p.y) << x << "," << y;
      }
}

TEST(Grid, MarkerListsKeepIndexesUntilAllAreErased) {
  GridWindow g;
  g.w.SetMarkerColor(7);
  EXPECT_EQ(g.w.AddGridMarker(1, 0, 0, 0, 0), -1);
  EXPECT_EQ(g.w.AddGridMarker(15, 0, 0, 0, 0), -1);
  EXPECT_EQ(g.w.SetGridMarker(3, 0, 0, 0, "x", 0), -1);
  EXPECT_EQ(g.w.AddTempMarker(1, 0, 0, 0, 0), -1);
  EXPECT_EQ(g.w.AddTempTextMarker(13, 0, 0, 0, "x", 0, 0, 0), -1);
  EXPECT_EQ(g.w.CountGridMarker() + g.w.CountTempMarker(), 0);

  for (int i = 0; i < 3; ++i) EXPECT_EQ(g.w.AddGridMarker(char(2 + i), i, i, 0.0005, 1), i);
  char kind = 0;
  double x = 0, size = 1;
  LONG pick = 0;
  ASSERT_EQ(g.w.GetGridMarker(2, &kind, &x, nullptr, &size, nullptr, &pick, nullptr), 0);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(size, 0.0);
  EXPECT_EQ(pick, 1);
  EXPECT_EQ(g.w.GetGridMarker(3, &kind, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(g.w.GetGridMarker(-1, &kind, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(g.w.ClearGridMarker(0), 0);
  EXPECT_EQ(g.w.ClearGridMarker(2), 0);
  EXPECT_EQ(g.w.CountGridMarker(), 3);
  EXPECT_EQ(g.w.PaintGridMarker(0), -1);
  EXPECT_EQ(g.w.PaintGridMarker(1), 0);
  EXPECT_EQ(g.w.PaintGridMarker(5), -1);
  EXPECT_EQ(g.w.ClearGridMarker(1), 0);
  EXPECT_EQ(g.w.CountGridMarker(), 0);
  EXPECT_EQ(g.w.ClearGridMarker(0), -1);

  // Temporary markers: their own colour when 1 or more, else the marker colour.
  EXPECT_EQ(g.w.AddTempMarker(5, 1, 2, 8, 3), 0);
  EXPECT_EQ(g.w.AddTempTextMarker(14, 1, 2, 8, "a", 0, 30.0, 0), 1);
  short colour = 0;
  double angle = 0;
  LONG style = 0;
  g.w.GetTempMarker(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &colour);
  EXPECT_EQ(colour, 3);
  g.w.GetTempMarker(1, nullptr, nullptr, nullptr, nullptr, nullptr, &style, &angle, &colour);
  EXPECT_EQ(colour, 7);
  EXPECT_EQ(style, 34);
  EXPECT_EQ(angle, 30.0);
  EXPECT_EQ(g.w.ClearTempMarker(2), -1);
  g.w.ClearAllTempMarkers();
  EXPECT_EQ(g.w.CountTempMarker(), 0);

  // A grid text marker takes the drawing angle and its colour at creation.
  g.w.SetDrawAngle(0.5);
  g.w.SetGridMarker(14, 0, 0, 0, "t", 4);
  CAD_MarkerRec m;
  std::memcpy(&m, g.w.m_gridMarkers.Ptr(0), sizeof m);
  EXPECT_EQ(+m.Angle, 0.5);
  EXPECT_EQ(+m.ColorId, 7);
  EXPECT_EQ(+m.Style, 4);
}

TEST(Grid, LongMarkerTextsCutOnACharacterBoundary) {
  GridWindow g;
  // 47 single bytes and then a double-byte character: 49 bytes, cut to 47.
  std::string t(47, 'a');
  t += "\x82\xa0";
  g.w.SetGridMarker(14, 0, 0, 0, t.c_str(), 0);
  g.w.AddTempTextMarker(14, 0, 0, 0, std::string(100, 'b').c_str(), 0, 0, 0);
  char text[49];
  g.w.GetGridMarker(0, nullptr, nullptr, nullptr, nullptr, text, nullptr, nullptr);
  EXPECT_EQ(std::string(text), std::string(47, 'a'));
  g.w.GetTempMarker(0, nullptr, nullptr, nullptr, nullptr, text, nullptr, nullptr, nullptr);
  EXPECT_EQ(std::string(text), std::string(48, 'b'));
  // A null text is an empty one.
  EXPECT_EQ(g.w.SetGridMarker(14, 0, 0, 0, nullptr, 0), 1);
}

TEST(Grid, SnapToTheMainGrid) {
  GridWindow g;  // pick margin 12 pixels = 12 world units
  ASSERT_NEAR(g.w.GetPickMargin(), 12.0, 1e-9);
  struct Case {
    char mode;
    double pitch, ox, x, y;
    LONG result;
    double sx, sy;
  } cases[] = {
      {1, 20, 0, 10, 10, 1, 20, 20},                                    // halfway goes to the larger index
      {1, 20, 0, -10, -10, 1, 0, 0},      {2, 20, 5, 16, 4, 1, 25, 5},  // the origin shifts the points
      {1, 100, 0, 50, 0, 0, 50, 0},                                     // beyond the margin
      {1, 100, 0, 88.5, 0, 1, 100, 0},                                  // just within
      {1, 100, 0, 88, 0, 0, 88, 0},                                     // on the margin: not taken
      {1, 1.0, 0, 0.4, 0.4, 0, 0.4, 0.4},                               // pitch 1 is drawn but never snapped to
      {0, 20, 0, 1, 1, 0, 1, 1},          {1, 0, 0, 1, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    g.Grid(c.mode, c.pitch, c.pitch, c.ox, c.ox);
    double x = c.x, y = c.y;
    EXPECT_EQ(g.w.SnapToGrid(&x, &y), c.result);
    EXPECT_DOUBLE_EQ(x, c.sx);
    EXPECT_DOUBLE_EQ(y, c.sy);
  }
  // With the drawing angle the grid turns: pitch 20 in x, 30 in y turned by
  // 90 degrees puts the 20 pitch along y.
  g.Grid(1, 20, 30);
  g.w.SetDrawAngle(std::acos(-1.0) / 2);
  double x = 0, y = 21;
  EXPECT_EQ(g.w.SnapToGrid(&x, &y), 1);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 20, 1e-9);
  g.w.SetDrawAngle(0);
  x = 0, y = 21;
  EXPECT_EQ(g.w.SnapToGrid(&x, &y), 1);
  EXPECT_DOUBLE_EQ(y, 30);
}

TEST(Grid, SnapToLocalGridsThenPickableMarkers) {
  GridWindow g;
  g.Local(1, 0, 0, 100, 100, 10, 10, 0);  // not pickable
  double x = 13, y = 27;
  EXPECT_EQ(g.w.SnapToLocalGrid(&x, &y), 0);
  g.Local(1, 100, 100, 0, 0, 10, 10, 1);
  EXPECT_EQ(g.w.SnapToLocalGrid(&x, &y), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 30);
  // The box widened by the margin (12) still snaps; beyond it does not.
  x = -11, y = 50;
  EXPECT_EQ(g.w.SnapToLocalGrid(&x, &y), 1);
  EXPECT_EQ(x, -10);
  x = -13, y = 50;
  EXPECT_EQ(g.w.SnapToLocalGrid(&x, &y), 0);
  // A pickable marker only when no local grid snapped; the last near one wins.
  g.w.AddGridMarker(3, -20, -20, 0, 1);
  g.w.AddGridMarker(3, -21, -21, 0, 0);
  g.w.AddGridMarker(3, -22, -22, 0, 1);
  x = -25, y = -25;
  EXPECT_EQ(g.w.SnapToLocalGrid(&x, &y), 1);
  EXPECT_EQ(x, -22);
  EXPECT_EQ(y, -22);
  x = 5, y = 5;
  g.w.AddGridMarker(3, 6, 6, 0, 1);
  EXPECT_EQ(g.w.SnapToLocalGrid(&x, &y), 1);
  EXPECT_EQ(x, 10);  // the local grid, not the marker
  // A local pitch of 1 is not snapped to.
  GridWindow h;
  h.Local(1, 0, 0, 10, 10, 1.0, 1.0, 1);
  x = 3.4, y = 3.4;
  EXPECT_EQ(h.w.SnapToLocalGrid(&x, &y), 0);
}

TEST(Grid, NothingWithoutADeviceOrADrawingLayer) {
  GridWindow g;
  g.Grid(4, 20, 20);
  g.Local(1, 0, 0, 50, 50, 10, 10);
  g.w.AddGridMarker(9, 0, 0, 0, 0);
  CurGdi = nullptr;
  g.w.PaintGrid();
  EXPECT_EQ(g.w.PaintMarkerFigure(9, 0, 0, "", 0, 0, 0, 0), -1);
  CurGdi = &g.gdi;
  EXPECT_EQ(g.BlackCount(), 0);
  // Without a drawing layer only the grid markers are drawn.
  g.w.m_layers.Clear();
  g.w.PaintGrid();
  EXPECT_TRUE(g.BlackAt(0, 0));
  EXPECT_FALSE(g.BlackAt(10, 20));
}

}  // namespace
