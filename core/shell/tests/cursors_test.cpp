/*
 * Tests the view's mouse cursors and its navigation frame: strips along the four edges whose zones
 * pick a cursor and carry labels. The frame width sets the strip size, a point is turned into a
 * zone number, and that zone goes into the global ViewInput together with the Windows cursor,
 * where the tests read both back. Pick masks, gestures and handles set cursors through their own
 * entry points but share the same global state. Because of that, many tests are sequences in which
 * each call depends on what the one before left behind. The last tests paint the frame into a
 * memory bitmap and count pixels.
 */
#include <string>
#include <vector>

#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/input.h"
#include "core/shell/cursors.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/kernel/resource.h"

namespace {

using shelltest::ShellTest;

class Cursors : public ShellTest {
 protected:
  // An ASSERT that fails here ends SetUp; googletest then skips the test body but still runs
  // TearDown.
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(Start(), nullptr);
    ViewControl.SetFrameUse(1);
    // The value acts as a percentage of the view's shorter side. With 10.0 a 400 by 300 view gets
    // strips of 30 pixels, the width most coordinates below are built on.
    CLI_CommandArea(10.0);
    ViewInput = CAD_InputState();
    // Some tests expect 1 from the first cursor call and 0 from a repeat in the same zone, so a
    // zone remembered from an earlier test would change the answers.
    APP_ResetCursorZones();
    CommandState.CursorMode = 0;
    // No button may be down at the start, since a held left button freezes a handle cursor.
    Mouse.SetStatus(0, 0, 0);
  }
  // These are globals that outlive the fixture, so they are put back before the base class tears
  // down.
  void TearDown() override {
    ViewInput = CAD_InputState();
    CommandState.PickFlags = PICK_NONE;
    CommandState.CursorMode = 0;
    ShellTest::TearDown();
  }
  static HCURSOR Of(int which) { return APP_Cursor(which).Cursor(); }
};

TEST_F(Cursors, EveryNamedCursorIsA32PixelResourceWithItsHotSpot) {
  struct Hot {
    int which, x, y;
  };
  std::vector<Hot> hot;
  // Each entry sits at the index of its own cursor number, with the centre (16, 16) as default.
  // The lines below overwrite by index, the range first and then the single exceptions, so an
  // exception has to come after the range.
  for (int i = 0; i < APP_CURSOR_COUNT; ++i) hot.push_back({i, 16, 16});
  for (int i = CR_FRAME; i <= CR_MIX_PICK; ++i) hot[i] = {i, 0, 31};
  hot[CR_F_SELECT] = {CR_F_SELECT, 0, 31};
  hot[CR_P_SELECT] = {CR_P_SELECT, 16, 15};
  hot[CR_Y_SELECT] = {CR_Y_SELECT, 0, 31};
  hot[CR_MOVE] = {CR_MOVE, 15, 15};
  hot[CR_VLINE] = {CR_VLINE, 16, 15};
  hot[CR_CELL] = {CR_CELL, 15, 15};
  for (const Hot& h : hot) {
    SCOPED_TRACE(APP_CursorName(h.which));
    std::vector<res::IconImage> images;
    ASSERT_TRUE(res::FindIconImages(App.Instance(), APP_CursorName(h.which), true, images));
    // Fatal on purpose: images[0] is read right after this.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 32);
    EXPECT_EQ(images[0].height, 32);
    EXPECT_EQ(images[0].hotX, h.x);
    EXPECT_EQ(images[0].hotY, h.y);
    EXPECT_NE(Of(h.which), nullptr);
  }
  // Loaded once and kept.
  EXPECT_EQ(Of(CR_UP_ARROW), Of(CR_UP_ARROW));
  EXPECT_NE(Of(CR_UP_ARROW), Of(CR_DOWN_ARROW));
  EXPECT_NE(LoadBitmapA(App.Instance(), "IDB_IMOUSE_ORIGIN"), nullptr);
}

// The width is a tenth of the shorter side at 10.0: 300 gives 30, and 800 would give 80 but is
// capped at 48. For 100 by 129 the width decides, giving 10 and not 12.
TEST_F(Cursors, StripWidthFollowsTheCommandAreaUpTo48) {
  EXPECT_EQ(APP_GetFrameWidth(400, 300), 30);
  EXPECT_EQ(APP_GetFrameWidth(1000, 800), 48);
  EXPECT_EQ(APP_GetFrameWidth(100, 129), 10);
  CLI_CommandArea(5.0);
  EXPECT_EQ(APP_GetFrameWidth(400, 300), 15);
  ViewControl.SetFrameUse(0);
  EXPECT_EQ(APP_GetFrameWidth(400, 300), 0);
}

// With strips of 30 the top edge splits at 0.3w = 120 and 0.7w = 280, and the side strips split at
// 0.3h = 90 and 0.7h = 210. A split value belongs to the band after it. At the right end x = 370
// (w - b) is still the band and 371 is the corner.
TEST_F(Cursors, FrameZonesOfA400By300View) {
  struct Case {
    const char* name;
    int x, y, zone;
  } cases[] = {
      {"top left corner", 29, 10, 16},
      {"top, 0.3w less one", 119, 10, 5},
      {"top, 0.3w is the next band", 120, 10, 14},
      {"top, 0.7w is the next band", 280, 10, 7},
      {"top, at w - b", 370, 10, 7},
      {"top right corner", 371, 10, 18},
      {"bottom left", 5, 290, 17},
      {"bottom", 100, 290, 10},
      {"bottom middle", 200, 290, 15},
      {"bottom right band", 300, 290, 9},
      {"bottom right corner", 395, 290, 19},
      {"left upper", 5, 89, 4},
      {"left middle at 0.3h", 5, 90, 12},
      {"left lower has none", 5, 210, 0},
      {"right upper", 390, 50, 6},
      {"right middle", 390, 150, 13},
      {"right lower", 390, 250, 8},
      {"inside", 200, 150, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts negative so that a zone which fails to write its cursor is caught by the check on the
    // sign below.
    int cursor = -2;
    EXPECT_EQ(APP_FrameZoneAt(c.x, c.y, 400, 300, 30, &cursor), c.zone);
    EXPECT_EQ(cursor >= 0, c.zone != 0);
  }
  // In a view lower than two strips the bottom strip wins.
  EXPECT_EQ(APP_FrameZoneAt(200, 25, 400, 50, 30, nullptr), 15);
  EXPECT_STREQ(APP_FrameZoneLabel(14), "上スクロール");
  EXPECT_STREQ(APP_FrameZoneLabel(8), "縮小");
}

TEST_F(Cursors, ZoneFinderSetsCursorZoneAndActivity) {
  // The result tells whether the zone changed, which is why one pixel further along the same band
  // answers 0.
  EXPECT_EQ(APP_SetViewCursor(120, 10, 400, 300, 1), 1);
  EXPECT_EQ(ViewInput.cursorZone, 14);
  EXPECT_EQ(ViewInput.zoneActive, 1);
  EXPECT_EQ(GetCursor(), Of(CR_UP_ARROW));
  EXPECT_EQ(APP_SetViewCursor(121, 10, 400, 300, 1), 0);  // the same zone
  // Inside the drawing area the cursor mode decides.
  CommandState.CursorMode = 1;
  CommandState.PickFlags = PICK_END;
  EXPECT_EQ(APP_SetViewCursor(200, 150, 400, 300, 1), 1);
  EXPECT_EQ(ViewInput.cursorZone, ZONE_POINT_INPUT);
  EXPECT_EQ(ViewInput.zoneActive, 0);
  EXPECT_EQ(GetCursor(), Of(CR_POINT_PICK));
  CommandState.CursorMode = CURSOR_RECT;
  APP_SetViewCursor(200, 150, 400, 300, 1);
  EXPECT_EQ(ViewInput.cursorZone, ZONE_RECT_SELECT);
  EXPECT_EQ(GetCursor(), Of(CR_F_SELECT));
  CommandState.CursorMode = CURSOR_POLYGON;
  APP_SetViewCursor(200, 150, 400, 300, 1);
  EXPECT_EQ(ViewInput.cursorZone, ZONE_POLYGON_SELECT);
  // The rectangle zoom shows its frame cursor everywhere.
  ViewInput.zoomRectOn = 1;
  APP_SetViewCursor(200, 150, 400, 300, 1);
  EXPECT_EQ(ViewInput.cursorZone, ZONE_ZOOM_RECT);
  EXPECT_EQ(GetCursor(), Of(CR_FRAME));
  ViewInput.zoomRectOn = 0;
  // Frame use off: no strips at all.
  ViewControl.SetFrameUse(0);
  CommandState.CursorMode = 0;
  // The same point that gave zone 14 at the start now gives none.
  APP_SetViewCursor(120, 10, 400, 300, 1);
  EXPECT_EQ(ViewInput.cursorZone, 0);
  EXPECT_EQ(ViewInput.zoneActive, 0);
}

// Three calls in order: the strip is refused while rightReleased is set, a point outside the
// strips clears the flag, and the first point then works as a normal strip.
TEST_F(Cursors, AfterARightReleaseTheStripStaysInactiveUntilLeft) {
  CommandState.CursorMode = 1;
  ViewInput.rightReleased = 1;
  APP_SetViewCursor(120, 10, 400, 300, 1);
  EXPECT_EQ(ViewInput.zoneActive, 0);
  EXPECT_EQ(ViewInput.cursorZone, ZONE_POINT_INPUT);  // the mode cursor instead
  EXPECT_EQ(GetCursor(), Of(CR_NORMAL_PICK));
  APP_SetViewCursor(200, 150, 400, 300, 1);  // out of the strips
  EXPECT_EQ(ViewInput.rightReleased, 0);
  APP_SetViewCursor(120, 10, 400, 300, 1);
  EXPECT_EQ(ViewInput.zoneActive, 1);
  EXPECT_EQ(ViewInput.cursorZone, 14);
}

// A mask with one snap bit gives that snap's cursor, two snap bits give the mixed one, and
// PICK_NONE adds nothing to a mask that has another bit.
TEST_F(Cursors, SnapCursorsOfMasksAndFoundSnaps) {
  CommandState.CursorMode = 1;
  struct Case {
    uint32_t mask;
    int cursor;
  } cases[] = {{0, CR_NORMAL_PICK},
               {PICK_NONE, CR_NORMAL_PICK},
               {PICK_END, CR_POINT_PICK},
               {PICK_MIDDLE, CR_CENTER_PICK},
               {PICK_CROSS, CR_CROSS_PICK},
               {PICK_ON_LINE, CR_ONLINE_PICK},
               {PICK_DIVIDE, CR_DIVIDE_PICK},
               {PICK_OFFSET, CR_OFFSET_PICK},
               {PICK_GRID, CR_GRID_PICK},
               {PICK_GRID | PICK_NONE, CR_GRID_PICK},
               {PICK_END | PICK_CROSS, CR_MIX_PICK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    CommandState.PickFlags = c.mask;
    APP_SetViewCursor(200, 150, 400, 300, 1);
    EXPECT_EQ(GetCursor(), Of(c.cursor));
  }
  // A found intersection keeps its cursor for a mixed mask while the flag is set.
  EXPECT_EQ(APP_SetSnapCursor(PICK_CROSS), 1);
  EXPECT_EQ(APP_SnapCursorFlag, 1);
  CommandState.PickFlags = PICK_END | PICK_CROSS;
  APP_SetViewCursor(200, 150, 400, 300, 1);
  EXPECT_EQ(GetCursor(), Of(CR_CROSS_PICK));
  // The last present bit decides; offset and none set no cursor.
  EXPECT_EQ(APP_SetSnapCursor(PICK_END | PICK_GRID), 1);
  EXPECT_EQ(GetCursor(), Of(CR_GRID_PICK));
  // PICK_OFFSET has a cursor when it comes from the pick flags, as in the table above, but not as
  // a found snap. A call that sets no cursor also drops the flag.
  EXPECT_EQ(APP_SetSnapCursor(PICK_OFFSET), 0);
  EXPECT_EQ(APP_SetSnapCursor(0), 0);
  EXPECT_EQ(APP_SnapCursorFlag, 0);
  // Only higher bits: the cursor stays.
  CommandState.PickFlags = PICK_CROSS2;
  APP_SetViewCursor(200, 150, 400, 300, 1);
  // Still the grid cursor set by the found snap a few lines up; this check depends on that order.
  EXPECT_EQ(GetCursor(), Of(CR_GRID_PICK));
}

// The direction runs from the last two arguments to the first two, with y growing downwards. No
// movement counts as right. The offset (50, 20) is only about 22 degrees below the horizontal and
// is already diagonal.
TEST_F(Cursors, GestureDirections) {
  struct Case {
    const char* name;
    int dx, dy, cursor, zone;
  } cases[] = {{"down", 0, 50, CR_DOWN_ARROW, 15},          {"up", 0, -50, CR_UP_ARROW, 14},
               {"left", -50, 0, CR_LEFT_ARROW, 12},         {"down-left", -50, 50, CR_RETURN, 10},
               {"right", 50, 0, CR_RIGHT_ARROW, 13},        {"no movement", 0, 0, CR_RIGHT_ARROW, 13},
               {"down, right of it", 30, 50, CR_REDRAW, 9}, {"up-right", 50, -30, CR_ZOOMIN, 6},
               {"a little down", 50, 20, CR_ZOOMOUT, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    APP_SetGestureCursor(100 + c.dx, 100 + c.dy, 100, 100);
    EXPECT_EQ(GetCursor(), Of(c.cursor));
    EXPECT_EQ(ViewInput.cursorZone, c.zone);
  }
  // The loop left zone 8, so the offset (30, 50) changes to zone 9 and answers 1. One pixel more
  // stays in zone 9 and answers 0.
  EXPECT_EQ(APP_SetGestureCursor(130, 150, 100, 100), 1);
  EXPECT_EQ(APP_SetGestureCursor(131, 150, 100, 100), 0);
}

TEST_F(Cursors, HandleCursorsStayWhileDragged) {
  APP_SetHandleCursor(9);
  EXPECT_EQ(ViewInput.cursorZone, 26);
  EXPECT_EQ(GetCursor(), Of(CR_MOVE));
  // While the button is held, both the view and the gesture call answer 1 yet leave zone 26 and
  // its cursor alone.
  Mouse.SetStatus(0x01, 0, 0);  // left button down
  EXPECT_EQ(APP_SetViewCursor(120, 10, 400, 300, 1), 1);
  EXPECT_EQ(APP_SetGestureCursor(100, 150, 100, 100), 1);
  EXPECT_EQ(ViewInput.cursorZone, 26);
  EXPECT_EQ(GetCursor(), Of(CR_MOVE));
  Mouse.SetStatus(0, 0, 0);
  EXPECT_EQ(APP_SetViewCursor(120, 10, 400, 300, 1), 0);  // the strip takes over, answered 0
  EXPECT_EQ(ViewInput.cursorZone, 14);
  for (int kind : {1, 5}) {
    APP_SetHandleCursor(kind);
    EXPECT_EQ(ViewInput.cursorZone, 25);
  }
  APP_SetHandleCursor(4);
  EXPECT_EQ(ViewInput.cursorZone, 23);
  // A kind without a handle cursor clears the zone that kind 4 had set.
  APP_SetHandleCursor(12);
  EXPECT_EQ(ViewInput.cursorZone, 0);
}

// Grey pixels of a frame drawn into a white memory picture.
struct Picture {
  HDC dc;
  HBITMAP bitmap;
  int w, h;
  Picture(int width, int height) : w(width), h(height) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the greys.
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, bitmap);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Picture() {
    // The DC goes first, as GDI does not delete a bitmap that is still selected into one.
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Counts every pixel that is not white, black included, over a half-open rectangle. Keep it
  // inside the bitmap: GetPixel returns CLR_INVALID outside, which would count too.
  int Grey(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (GetPixel(dc, x, y) != RGB(255, 255, 255)) ++n;
    return n;
  }
  void Draw() {
    C_GDI gdi;
    gdi.DC(dc);
    gdi.Init();
    SetBkMode(dc, TRANSPARENT);  // as the view paints
    APP_DrawNavigationFrame(&gdi, w, h);
    // The DC is only lent to the wrapper and is detached before the wrapper goes out of scope;
    // Picture deletes it.
    gdi.DC(nullptr);
  }
};

TEST_F(Cursors, FrameDrawingHasDottedBordersAndLabelsOnlyOnWideStrips) {
  Picture wide(400, 300);
  wide.Draw();
  // One column at the inner edge of the left strip, 220 pixels long, so a solid line would give
  // exactly 220 and alternate dots about 110.
  int onBorder = wide.Grey(30, 40, 31, 260);
  EXPECT_GT(onBorder, 40);                    // dotted: about every other pixel
  EXPECT_LT(onBorder, 220);                   // but not solid
  EXPECT_GT(wide.Grey(150, 2, 250, 28), 20);  // the label "上スクロール"
  EXPECT_EQ(wide.Grey(40, 40, 360, 260), 0);  // nothing inside
  // Two neighbouring pixels are tried, so the check does not depend on where the dots begin.
  EXPECT_EQ(GetPixel(wide.dc, 30, 41) == RGB(128, 128, 128) || GetPixel(wide.dc, 30, 42) == RGB(128, 128, 128), true);

  Picture narrow(100, 100);  // strips of 10 pixels: lines, no labels
  narrow.Draw();
  EXPECT_GT(narrow.Grey(10, 20, 11, 80), 0);
  // Covers the first top band between its borders, from just past the corner at 10 to just short
  // of the split at 0.3w = 30.
  EXPECT_EQ(narrow.Grey(12, 1, 29, 9), 0);

  ViewControl.SetFrameUse(0);
  Picture off(400, 300);
  off.Draw();
  EXPECT_EQ(off.Grey(0, 0, 400, 300), 0);
}

}  // namespace

namespace {

// The paper frame may run through a strip: the labels stand on the
// background, so the line stops where a label is.
TEST_F(Cursors, TheLabelsOfTheRightStripStandAboveAPaperFrameLine) {
  Picture p(400, 300);
  const int b = APP_GetFrameWidth(p.w, p.h);
  // With b = 30 this is x = 384, and the pen of 3 covers 383 to 385.
  const int x = p.w - b / 2 - 1;  // a line down the middle of the right strip
  HPEN black = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(p.dc, black);
  MoveToEx(p.dc, x, 0, nullptr);
  LineTo(p.dc, x, p.h);
  // The pen must be out of the DC before it can be deleted.
  SelectObject(p.dc, old);
  DeleteObject(black);
  // Draw sets the background mode to TRANSPARENT beforehand, so white pixels on the line can only
  // come from what APP_DrawNavigationFrame itself does behind its labels.
  p.Draw();
  // Down the line across the middle label ("右スクロール"), some of it is the
  // background again.
  int cleared = 0;
  for (int y = p.h / 2 - 40; y < p.h / 2 + 40; ++y) cleared += GetPixel(p.dc, x, y) == RGB(255, 255, 255);
  EXPECT_GT(cleared, 10);
  // Away from the labels the line is untouched.
  EXPECT_EQ(GetPixel(p.dc, x, 2), RGB(0, 0, 0));
}

}  // namespace
