// The named cursors, the zone finder, the snap, handle and gesture cursors
// and the drawing of the navigation frame.
#include "core/shell/cursors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/api/windows.h"
#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/input.h"
#include "core/database/colortable.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/sge_base.h"
#include "core/shell/globals.h"
#include "core/shell/viewctl.h"

// 1 while the last call of APP_SetSnapCursor had a snap kind. ShowMaskCursor then leaves out the
// mixed cursor, which would otherwise replace the cursor of the snap just found.
int32_t APP_SnapCursorFlag = 0;

namespace {

// Indexed by the cursor numbers, so the order must match theirs.
const char* const kNames[APP_CURSOR_COUNT] = {
    "CR_LEFT_ARROW", "CR_RIGHT_ARROW", "CR_UP_ARROW",    "CR_DOWN_ARROW",  "CR_BASE_WINDOW", "CR_FIT_WINDOW",
    "CR_ZOOMIN",     "CR_F_ZOOMIN",    "CR_ZOOMOUT",     "CR_RETURN",      "CR_REDRAW",      "CR_RUPE",
    "CR_LUP_ARROW",  "CR_RUP_ARROW",   "CR_LDOWN_ARROW", "CR_RDOWN_ARROW", "CR_FRAME",       "CR_NORMAL_PICK",
    "CR_POINT_PICK", "CR_CROSS_PICK",  "CR_ONLINE_PICK", "CR_DIVIDE_PICK", "CR_OFFSET_PICK", "CR_CENTER_PICK",
    "CR_GRID_PICK",  "CR_MIX_PICK",    "CR_F_SELECT",    "CR_P_SELECT",    "CR_Y_SELECT",    "CR_MOVE",
    "CR_VLINE",      "CR_CELL"};

// Made at the first cursor asked for, with their names; each loads its
// resource on first use. At namespace scope they were made at every
// program's start, one that shows no window among them.
C_CURSOR& CursorAt(int which) {
  // A new cursor needs an entry here as well as its name above, at the same index.
  static C_CURSOR cursors[APP_CURSOR_COUNT] = {
      C_CURSOR(kNames[0]),  C_CURSOR(kNames[1]),  C_CURSOR(kNames[2]),  C_CURSOR(kNames[3]),  C_CURSOR(kNames[4]),
      C_CURSOR(kNames[5]),  C_CURSOR(kNames[6]),  C_CURSOR(kNames[7]),  C_CURSOR(kNames[8]),  C_CURSOR(kNames[9]),
      C_CURSOR(kNames[10]), C_CURSOR(kNames[11]), C_CURSOR(kNames[12]), C_CURSOR(kNames[13]), C_CURSOR(kNames[14]),
      C_CURSOR(kNames[15]), C_CURSOR(kNames[16]), C_CURSOR(kNames[17]), C_CURSOR(kNames[18]), C_CURSOR(kNames[19]),
      C_CURSOR(kNames[20]), C_CURSOR(kNames[21]), C_CURSOR(kNames[22]), C_CURSOR(kNames[23]), C_CURSOR(kNames[24]),
      C_CURSOR(kNames[25]), C_CURSOR(kNames[26]), C_CURSOR(kNames[27]), C_CURSOR(kNames[28]), C_CURSOR(kNames[29]),
      C_CURSOR(kNames[30]), C_CURSOR(kNames[31])};
  return cursors[which];
}

// The last zone reported by APP_SetViewCursor and by APP_SetGestureCursor. They are kept apart so
// that one finder does not hide a change from the other.
int g_lastZone = 0;
int g_lastGestureZone = 0;

void Show(int which) {
  // A number out of range, such as the -1 of an empty zone row, leaves the cursor as it is.
  if (which >= 0 && which < APP_CURSOR_COUNT) Mouse.Cursor(CursorAt(which).Cursor());
}

bool HandleZone(int zone) { return zone >= ZONE_HANDLE_FIRST && zone <= ZONE_HANDLE_LAST; }

// A row with zone 0 and cursor -1 stands for a part without a function.
struct ZoneRow {
  int zone;
  int cursor;
  const char* label;
};
// The five parts of the top and of the bottom strip, left to right.
const ZoneRow kTop[5] = {{16, CR_LUP_ARROW, "左上"},
                         {5, CR_FIT_WINDOW, "全体表示"},
                         {14, CR_UP_ARROW, "上スクロール"},
                         {7, CR_F_ZOOMIN, "矩形拡大"},
                         {18, CR_RUP_ARROW, "右上"}};
const ZoneRow kBottom[5] = {{17, CR_LDOWN_ARROW, "左下"},
                            {10, CR_RETURN, "前画面"},
                            {15, CR_DOWN_ARROW, "下スクロール"},
                            {9, CR_REDRAW, "再表示"},
                            {19, CR_RDOWN_ARROW, "右下"}};
// The upper, middle and lower parts of the side strips (the lower left part has none).
const ZoneRow kLeft[3] = {{4, CR_BASE_WINDOW, "標準表示"}, {12, CR_LEFT_ARROW, "左スクロール"}, {0, -1, ""}};
const ZoneRow kRight[3] = {{6, CR_ZOOMIN, "拡大"}, {13, CR_RIGHT_ARROW, "右スクロール"}, {8, CR_ZOOMOUT, "縮小"}};

// Which of five parts along a strip: a coordinate equal to 0.3 or 0.7 of the
// size belongs to the next part up.
int AlongPart(int x, int w, int b) {
  // With w 1000 and b 40: x 39 is part 0, 40 to 299 part 1, 300 to 699 part 2, 700 to 960 part 3,
  // and 961 part 4.
  if (x < b) return 0;
  if (x < 0.3 * w) return 1;
  if (x < 0.7 * w) return 2;
  if (x <= w - b) return 3;
  return 4;
}
// The corners need no parts here, because APP_FrameZoneAt gives them to the top and bottom strips.
int SidePart(int y, int h) { return y < 0.3 * h ? 0 : y < 0.7 * h ? 1 : 2; }

// The snap cursor of a snap mask (the cursor stays as it is where none applies).
void ShowMaskCursor(uint32_t mask) {
  const uint32_t snaps = 0xFE;  // end point to grid
  uint32_t low = mask & 0xFF;
  if (mask == 0 || mask == PICK_NONE) {
    Show(CR_NORMAL_PICK);
    return;
  }
  if ((mask & snaps) == 0) return;
  struct {
    uint32_t bit;
    int cursor;
  } single[] = {{PICK_END, CR_POINT_PICK},      {PICK_MIDDLE, CR_CENTER_PICK}, {PICK_CROSS, CR_CROSS_PICK},
                {PICK_ON_LINE, CR_ONLINE_PICK}, {PICK_OFFSET, CR_OFFSET_PICK}, {PICK_DIVIDE, CR_DIVIDE_PICK},
                {PICK_GRID, CR_GRID_PICK}};
  // Compares the whole low byte, so a cursor of its own goes to a mask with exactly one snap. Two
  // snaps together fall through to the mixed cursor.
  for (const auto& s : single)
    if (low == s.bit) {
      Show(s.cursor);
      return;
    }
  // Grid together with PICK_NONE counts as grid alone.
  if (low == (PICK_GRID | PICK_NONE)) {
    Show(CR_GRID_PICK);
    return;
  }
  if (!APP_SnapCursorFlag) Show(CR_MIX_PICK);
}

// Step 2 of the finders: a dragged handle keeps its cursor; otherwise a
// zone that is no handle starts from 0. True when the zone is a handle zone.
bool HandleRule() {
  // The zone left by the previous call is tested here, so this must run before a finder stores a
  // new one.
  if (HandleZone(ViewInput.cursorZone)) return true;
  ViewInput.cursorZone = 0;
  return false;
}

}  // namespace

// A number out of range gives cursor 0, so the reference is always valid.
C_CURSOR& APP_Cursor(int which) { return CursorAt(which >= 0 && which < APP_CURSOR_COUNT ? which : 0); }
const char* APP_CursorName(int which) { return which >= 0 && which < APP_CURSOR_COUNT ? kNames[which] : ""; }

// Forgets the last zones, so the next non-zero zone counts as a change even when it is the one
// reported before.
void APP_ResetCursorZones() {
  g_lastZone = 0;
  g_lastGestureZone = 0;
  APP_SnapCursorFlag = 0;
}

int APP_GetFrameWidth(int width, int height) {
  if (!ViewControl.GetFrameUse()) return 0;
  double area = CLI_CommandArea();
  // A percentage of the shorter side, cut to whole pixels and held at 48. For a view of 800 by
  // 600, an area of 5 gives 30; an area of 10 would give 60 and becomes 48.
  int b = static_cast<int>(area / 100.0 * (width < height ? width : height));
  return b > 48 ? 48 : b;
}

// Returns the zone, or 0 inside the frame, for a width of 0 and for the empty lower left part.
// With w 1000, h 800 and b 40, the point (10, 790) is in the bottom strip, part 0, zone 17; (10,
// 700) is in the left strip's lower part and gives zone 0 with cursor -1.
int APP_FrameZoneAt(int x, int y, int w, int h, int b, int* cursor) {
  const ZoneRow* row = nullptr;
  if (b > 0) {
    if (y < b) row = &kTop[AlongPart(x, w, b)];
    if (y > h - b) row = &kBottom[AlongPart(x, w, b)];
    // The side strips are asked only when neither the top nor the bottom one applied, which is why
    // the corners belong to those.
    if (!row && x < b) row = &kLeft[SidePart(y, h)];
    if (!row && x > w - b) row = &kRight[SidePart(y, h)];
  }
  if (cursor) *cursor = row ? row->cursor : -1;
  return row ? row->zone : 0;
}

const char* APP_FrameZoneLabel(int zone) {
  for (const ZoneRow* t : {kTop, kBottom})
    for (int i = 0; i < 5; ++i)
      if (t[i].zone == zone) return t[i].label;
  // The test for a non-zero zone skips the empty row of the left strip; zone 0 ends at the empty
  // text below.
  for (const ZoneRow* t : {kLeft, kRight})
    for (int i = 0; i < 3; ++i)
      if (t[i].zone == zone && zone) return t[i].label;
  return "";
}

// Sets the cursor and ViewInput.cursorZone for a point of the view. The result is 1 when the zone
// differs from the last one reported, or while a handle is dragged with the left button; otherwise
// 0. The order gives the precedence: a dragged handle, the zoom rectangle, the frame strips, then
// the cursor of the command.
int APP_SetViewCursor(int x, int y, int w, int h, int pointInput) {
  ViewInput.zoneActive = 0;
  int b = APP_GetFrameWidth(w, h);
  // Must come before HandleRule and the strips, so a drag that crosses a strip keeps its handle
  // zone and cursor.
  if (HandleZone(ViewInput.cursorZone) && Mouse.Left()) return 1;
  bool handle = HandleRule();
  if (b != 0) {
    if (x >= 0 && x <= w && y >= 0 && y <= h) {
      int cursor = -1;
      int zone = APP_FrameZoneAt(x, y, w, h, b, &cursor);
      if (zone) {
        ViewInput.cursorZone = zone;
        Show(cursor);
      }
    } else {
      // Outside the view no zone holds, not even a handle zone from the call before.
      ViewInput.cursorZone = 0;
    }
  }
  // When the call began in a handle zone it ends here: zoneActive stays 0 and the last reported
  // zone is not updated.
  if (handle) return 0;
  if (ViewInput.cursorZone == 0) {
    // Outside the strips the mark of the right release is dropped, which makes the strips usable
    // again at the next entry.
    ViewInput.rightReleased = 0;
  } else if (ViewInput.rightReleased) {
    // After a right release the strips stay inactive until the cursor has left them.
    ViewInput.cursorZone = 0;
    ViewInput.zoneActive = 0;
  } else if (!ViewInput.zoomRectOn) {
    ViewInput.zoneActive = 1;
  }
  // The zoom rectangle replaces any strip zone found above, and zoneActive stays 0 during it.
  if (ViewInput.zoomRectOn) {
    Show(CR_FRAME);
    ViewInput.cursorZone = ZONE_ZOOM_RECT;
  }
  // Also reached inside a strip after a right release, since the zone was set to 0 above; the
  // command's own cursor shows there.
  if (ViewInput.cursorZone == 0) {
    switch (CommandState.CursorMode) {
      case 1:
      case CURSOR_POINT_ALWAYS:
        if (pointInput) {
          ViewInput.cursorZone = ZONE_POINT_INPUT;
          // The zone is set outside the view too, but the cursor is changed only inside it.
          if (x >= 0 && x <= w && y >= 0 && y <= h) ShowMaskCursor(CommandState.PickFlags);
        } else {
          Mouse.Arrow();
        }
        break;
      case CURSOR_RECT:
        ViewInput.cursorZone = ZONE_RECT_SELECT;
        Show(CR_F_SELECT);
        break;
      case CURSOR_POINT:
        ViewInput.cursorZone = ZONE_POINT_SELECT;
        Show(CR_P_SELECT);
        break;
      case CURSOR_POLYGON:
        ViewInput.cursorZone = ZONE_POLYGON_SELECT;
        Show(CR_Y_SELECT);
        break;
      default: Mouse.Arrow(); break;
    }
  }
  // Moving within zone 14 gives 0; going on from 14 to 5 gives 1.
  if (ViewInput.cursorZone == g_lastZone) return 0;
  g_lastZone = ViewInput.cursorZone;
  return 1;
}

int APP_SetSnapCursor(unsigned snapKind) {
  const struct {
    unsigned bit;
    int cursor;
  } order[] = {{PICK_END, CR_POINT_PICK},      {PICK_MIDDLE, CR_CENTER_PICK}, {PICK_CROSS, CR_CROSS_PICK},
               {PICK_ON_LINE, CR_ONLINE_PICK}, {PICK_DIVIDE, CR_DIVIDE_PICK}, {PICK_GRID, CR_GRID_PICK}};
  int cursor = -1;
  // There is no break, so the last matching row wins: end point together with grid shows the grid
  // cursor.
  for (const auto& o : order)
    if (snapKind & o.bit) cursor = o.cursor;
  // Set for any kind but 0, even one that has no cursor in the table and returns 0.
  APP_SnapCursorFlag = snapKind != 0 ? 1 : 0;
  if (cursor < 0) return 0;
  Show(cursor);
  return 1;
}

// Opposite handles share a cursor and a zone: 1 and 5 both give zone 25. An unknown kind shows the
// arrow and clears the zone, which ends the handle state the finders test for.
void APP_SetHandleCursor(int kind) {
  int zone = 0;
  switch (kind) {
    case 1:
    case 5: Mouse.Sizenwse(), zone = 25; break;
    case 2:
    case 6: Mouse.Sizens(), zone = 22; break;
    case 3:
    case 7: Mouse.Sizenesw(), zone = 24; break;
    case 4:
    case 8: Mouse.Sizewe(), zone = 23; break;
    case 9: Show(CR_MOVE), zone = 26; break;
    case 10: Show(CR_VLINE), zone = 27; break;
    case 11: Show(CR_CELL), zone = 28; break;
    default: Mouse.Arrow(); break;
  }
  ViewInput.cursorZone = zone;
}

int APP_SetGestureCursor(int x, int y, int pressX, int pressY) {
  ViewInput.zoneActive = 0;
  if (HandleZone(ViewInput.cursorZone) && Mouse.Left()) return 1;
  bool handle = HandleRule();
  // Screen y points down, so the angle grows toward +y.
  double theta = 0.0;
  // With no movement the angle stays 0, which selects the right arrow, zone 13.
  if (x != pressX || y != pressY) SGE_Angle2Pnt_02(pressX, pressY, x, y, &theta);
  const double step = 3.14159265358979 / 6.0;  // 30 degrees
  // Turned back by 15 degrees, so that a sector lies around its direction instead of starting at
  // it. Straight down is 90 degrees and becomes 75, which is above 60 and not above 90: the down
  // arrow, zone 15.
  double a = theta - 0.2617993878;
  // Runs from the largest limit down because the first match wins. There is no row for 4 steps, so
  // zone 10 is twice as wide as the others: 105 to 165 degrees.
  struct {
    double above;
    int cursor, zone;
  } sectors[] = {{11 * step, CR_RIGHT_ARROW, 13}, {10 * step, CR_ZOOMIN, 6},    {9 * step, CR_F_ZOOMIN, 7},
                 {8 * step, CR_UP_ARROW, 14},     {7 * step, CR_FIT_WINDOW, 5}, {6 * step, CR_BASE_WINDOW, 4},
                 {5 * step, CR_LEFT_ARROW, 12},   {3 * step, CR_RETURN, 10},    {2 * step, CR_DOWN_ARROW, 15},
                 {1 * step, CR_REDRAW, 9},        {0.0, CR_ZOOMOUT, 8}};
  // Kept when no row matches, that is for angles up to 15 degrees; the first row covers the other
  // side of the same direction.
  int cursor = CR_RIGHT_ARROW, zone = 13;
  for (const auto& s : sectors)
    if (a > s.above) {
      cursor = s.cursor;
      zone = s.zone;
      break;
    }
  Show(cursor);
  ViewInput.cursorZone = zone;
  if (handle) return 0;
  if (zone == g_lastGestureZone) return 0;
  g_lastGestureZone = zone;
  return 1;
}

void APP_DrawNavigationFrame(C_GDI* gdi, int w, int h) {
  if (!gdi || !ViewControl.GetFrameUse()) return;
  int b = APP_GetFrameWidth(w, h);
  static C_PEN pen;
  HPEN grey = pen.Create(3, 0, RGB(128, 128, 128));
  // The former pen is put back at the end, as are the font and text colour where the labels change
  // them.
  HPEN before = gdi->Pen(grey);
  auto line = [gdi](int x0, int y0, int x1, int y1) {
    gdi->Move(x0, y0);
    gdi->Line(x1, y1);
  };
  line(b, 0, b, h);
  line(w - b, 0, w - b, h);
  line(0, b, w, b);
  line(0, h - b, w, h - b);
  // The same 0.3 and 0.7 as in AlongPart and SidePart. They must change together, or the drawn
  // dividers no longer stand where the zones change.
  const int x3 = static_cast<int>(0.3 * w), x7 = static_cast<int>(0.7 * w);
  const int y3 = static_cast<int>(0.3 * h), y7 = static_cast<int>(0.7 * h);
  for (int x : {x3, x7}) {
    line(x, 0, x, b);
    line(x, h - b, x, h);
  }
  for (int y : {y3, y7}) {
    line(0, y, b, y);
    line(w - b, y, w, y);
  }
  // The labels are 12 high, so a narrower strip gets lines but no text.
  if (b > 12) {
    // Made once and kept for the process.
    static C_FONT across, upright;
    static bool made = false;
    if (!made) {
      // The "@" face has its characters turned for vertical writing; with the rotation by 270
      // degrees the text reads downward.
      across.Font("ＭＳ ゴシック", 12, 0, 0, 0);
      upright.Font("@ＭＳ ゴシック", 12, 0, 0, 0);
      upright.Rotate(270.0);
      made = true;
    }
    COLORREF ink = gdi->TextColor(RGB(128, 128, 128));
    gdi->TextStyle(34);  // centre, bottom
    // Selected before any measuring: the length function below uses the font that the device
    // context holds at that moment.
    HFONT font = gdi->Font(across.Font());
    // Each label stands on the window's background: the paper frame or the
    // drawing under a strip does not run through it. Across labels are
    // centred on x with their foot at y; upright ones are centred on y.
    const HDC dc = gdi->DC();
    const COLORREF backRgb =
        CurWindow ? static_cast<COLORREF>(SystemColorTable.GetRgb(static_cast<int16_t>(CurWindow->GetBackColor())))
                  : GetSysColor(COLOR_WINDOW);
    HBRUSH back = CreateSolidBrush(backRgb);
    auto length = [dc](const char* text) {
      SIZE sz{0, 0};
      if (dc) GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &sz);
      return sz;
    };
    auto clear = [dc, back](int x0, int y0, int x1, int y1) {
      RECT r{x0, y0, x1, y1};
      if (dc && x1 > x0 && y1 > y0) FillRect(dc, &r, back);
    };
    auto acrossLabel = [&](int x, int y, int top, int bottom, const char* text) {
      const SIZE sz = length(text);
      // The limits keep the fill within the strip. FillRect leaves out the right and bottom edges,
      // so the frame line at y = b survives, and the bottom strip starts at h - b + 1 for the same
      // reason.
      clear(x - sz.cx / 2 - 1, std::max(top, y - sz.cy), x + sz.cx / 2 + 2, std::min(bottom, y + 1));
      gdi->TextOutA(x, y, text, nullptr);
    };
    // The middles of the five parts. With w 1000 and b 40 they are 20, 170, 500, 830 and 980.
    const int xs[5] = {b / 2, (x3 + b) / 2, w / 2, (x7 + w - b) / 2, (2 * w - b) / 2};
    for (int i = 0; i < 5; ++i) {
      acrossLabel(xs[i], b / 2 + 6, 0, b, kTop[i].label);
      acrossLabel(xs[i], (2 * h - b) / 2 + 6, h - b + 1, h, kBottom[i].label);
    }
    // Measured in the across font: the upright one has the same advances.
    const int ys[3] = {(y3 + b) / 2 + 6, h / 2 + 6, (y7 + h - b) / 2 + 6};
    SIZE lengths[2][3];
    // The left strip has two labels, so its third length is neither set nor read.
    for (int i = 0; i < 2; ++i) lengths[0][i] = length(kLeft[i].label);
    for (int i = 0; i < 3; ++i) lengths[1][i] = length(kRight[i].label);
    gdi->Font(upright.Font());
    for (int i = 0; i < 2; ++i) {
      // The text runs downward, so its measured width extends along y while the fill takes the
      // width of the strip.
      clear(0, ys[i] - lengths[0][i].cx / 2 - 1, b, ys[i] + lengths[0][i].cx / 2 + 2);
      gdi->TextOutA(b / 2 - 6, ys[i], kLeft[i].label, nullptr);
    }
    for (int i = 0; i < 3; ++i) {
      clear(w - b + 1, ys[i] - lengths[1][i].cx / 2 - 1, w, ys[i] + lengths[1][i].cx / 2 + 2);
      gdi->TextOutA((2 * w - b) / 2 - 6, ys[i], kRight[i].label, nullptr);
    }
    // The brush is made anew at each drawing and would leak without this.
    DeleteObject(back);
    gdi->Font(font);
    gdi->TextColor(ink);
  }
  gdi->Pen(before);
}
