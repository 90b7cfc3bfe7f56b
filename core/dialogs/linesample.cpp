/*
 * Computes and paints the graphics of the line-style dialog: the dash sample and the items of the
 * line-end lists. DLG_LineScalesFor turns the window size into factors, which the dialog keeps in
 * DLG_LineScale; that must be set before a list item is drawn, because DLG_DrawLineEndItem reads
 * it there. The sample functions take the scales as a parameter instead: DLG_SampleDashes works
 * out pixel runs and DLG_PaintLineSample strokes them.
 */
#include "core/dialogs/linesample.h"

#include <algorithm>
#include <cstring>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/dialogs/regfields.h"
#include "platform/windows.h"

// The row number is the list index, so the order here is the order on screen. Values holds x, y
// pairs, or centre and radius for a circle, in units of an item 27 high. LPAT_I_ARROW runs (28,5),
// (8,13), (28,21), with its stem from the tip at x 8 to x 58.
const DLG_LineEndSymbol DLG_LineEndSymbols[DLG_LineEndRows] = {
    {LPAT_NOT, 1, "なし", 0, {}, 0, 0, 0, 0},
    {LPAT_DOT, 2, "", 3, {18, 13, 8}, 1, 18, 13, 58},
    {LPAT_B_DOT, 2, "", 3, {18, 13, 8}, 0, 18, 13, 58},
    {LPAT_I_ARROW, 3, "", 6, {28, 5, 8, 13, 28, 21}, 0, 8, 13, 58},
    {LPAT_T_I_ARROW, 3, "", 4, {8, 18, 28, 8}, 0, 8, 18, 58},
    {LPAT_B_I_ARROW, 3, "", 4, {8, 8, 28, 18}, 0, 8, 8, 58},
    {LPAT_I_F_ARROW, 4, "", 6, {28, 5, 8, 13, 28, 21}, 1, 8, 13, 58},
    {LPAT_T_I_F_ARROW, 4, "", 6, {8, 18, 28, 8, 28, 18}, 1, 28, 18, 58},
    {LPAT_B_I_F_ARROW, 4, "", 6, {8, 8, 28, 18, 28, 8}, 1, 28, 8, 58},
    {LPAT_O_ARROW, 3, "", 6, {8, 5, 28, 13, 8, 21}, 0, 28, 13, 58},
    {LPAT_T_O_ARROW, 3, "", 4, {8, 8, 28, 18}, 0, 28, 18, 58},
    {LPAT_B_O_ARROW, 3, "", 4, {8, 18, 28, 8}, 0, 28, 8, 58},
    {LPAT_O_F_ARROW, 4, "", 6, {8, 5, 28, 13, 8, 21}, 1, 28, 13, 58},
    {LPAT_T_O_F_ARROW, 4, "", 6, {8, 8, 28, 18, 8, 18}, 1, 28, 18, 58},
    {LPAT_B_O_F_ARROW, 4, "", 6, {8, 8, 28, 8, 8, 18}, 1, 28, 8, 58},
    {LPAT_TEXT, 1, "文字", 0, {}, 0, 0, 0, 0},
};

DLG_LineScales DLG_LineScale;

// A window of 385 by 229 gives factors of 1.0, an item height of 12 and a sample length of 120;
// the 10 and 29 are taken off before scaling.
DLG_LineScales DLG_LineScalesFor(int windowWidth, int windowHeight) {
  DLG_LineScales s;
  s.x = (windowWidth - 10) / 375.0;
  s.y = (windowHeight - 29) / 200.0;
  s.itemHeight = int(12.0 * s.y);
  s.symbol = s.itemHeight / 27.0;
  s.sampleLength = int(120.0 * s.x);
  return s;
}

DLG_SampleRow DLG_SampleRowOf(const DLG_LineScales& s) {
  return DLG_SampleRow{int(248.0 * s.x), int(160.0 * s.y), s.sampleLength};
}

// Returns the dashes as start and end offsets from the left of the row. Example: type 3 with
// intervals 2.0 and 1.0 and a length of 120 at scale 1 has period 3; 40 repeats are limited to 15,
// so a period gets 8 pixels, cut down to a dash of 5 and a gap of 2.
std::vector<std::pair<int, int>> DLG_SampleDashes(int type, const double pitch[6], const DLG_LineScales& s) {
  std::vector<std::pair<int, int>> runs;
  const int length = s.sampleLength;
  if (type == 1) {
    runs.emplace_back(0, int(120.0 * s.x));
    return runs;
  }
  int pairs = 0, most = 0;
  switch (type) {
    case 3: pairs = 1, most = 15; break;
    case 4: pairs = 2, most = 5; break;
    case 5: pairs = 3, most = 4; break;
    default: return runs;  // dashed (shown as dotted) and transparent: nothing
  }
  double period = 0;
  for (int i = 0; i < 2 * pairs; ++i) period += pitch[i];
  // Written as a negation so that a NaN period is turned away too; it also keeps the division
  // below from a zero period.
  if (!(period > 0) || length <= 0) return runs;
  int n = int(length / (period * s.x));
  // At least one repeat, so a period longer than the row is shrunk to fit it.
  n = std::max(1, std::min(n, most));
  const double perMm = (length / n) / period;
  int x = 0;
  // One period from x; false once the row is full. A period that does not
  // move on (negative intervals from a stored entry, or one too small for a
  // pixel) ends the sample rather than looping on the spot.
  auto periodFrom = [&](bool cut) {
    const int from = x;
    for (int p = 0; p < pairs; ++p) {
      if (cut && x >= length) return false;
      const int dash = int(perMm * pitch[2 * p]);
      const int gap = int(perMm * pitch[2 * p + 1]);
      const int end = cut ? std::min(x + dash, length) : x + dash;
      if (end > x) runs.emplace_back(x, end);
      x += dash + gap;
      if (cut && type != 3 && x > length) return false;
    }
    return x > from;
  };
  for (int k = 0; k < n; ++k)
    if (!periodFrom(false)) return runs;
  // Rounding down leaves the counted periods short of the row's end, so more are added, the last
  // cut at the edge. In the example, 15 periods of 7 pixels end at 105, and the runs 105-110,
  // 112-117 and 119-120 fill the rest.
  while (x < length)
    if (!periodFrom(true)) break;
  return runs;
}

void DLG_PaintLineSample(HDC dc, int type, const double pitch[6], const DLG_LineScales& s) {
  if (!dc) return;
  const DLG_SampleRow row = DLG_SampleRowOf(s);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // The previous sample is covered with the dialog's own background, read
  // just above the row.
  HPEN back = CreatePen(PS_SOLID, 1, GetPixel(dc, row.x0, row.y - 2));
  SelectObject(dc, back);
  MoveToEx(dc, row.x0, row.y, nullptr);
  LineTo(dc, row.x0 + row.length, row.y);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  for (const auto& run : DLG_SampleDashes(type, pitch, s)) {
    MoveToEx(dc, row.x0 + run.first, row.y, nullptr);
    LineTo(dc, row.x0 + run.second, row.y);
  }
  // The old pen goes back first, because a pen still selected into a device context must not be
  // deleted.
  SelectObject(dc, oldPen);
  DeleteObject(back);
}

void DLG_DrawLineEndItem(HDC dc, int index, int left, int top, int right, int bottom, int selected) {
  (void)right;
  (void)bottom;
  if (!dc || index < 0 || index >= DLG_LineEndRows) return;
  const DLG_LineEndSymbol& row = DLG_LineEndSymbols[index];
  // A left of 0 is taken to mean a row of the dropped list, whose top then shifts the symbol down;
  // otherwise symbols are drawn from y 0.
  const bool inList = left == 0;
  const double s = DLG_LineScale.symbol;
  const int dy = inList ? top : 0;
  const int dx = inList ? left : 0;
  // Cuts off the fraction: at an item height of 12 the factor is 12/27, so 13 becomes 5 and 58
  // becomes 25.
  auto scaled = [s](int v) { return int(v * s); };
  C_GDI& gdi = DLG_ItemGdi;
  gdi.DC(dc);
  const COLORREF ink = selected ? DLG_HighlightTextColor : RGB(0, 0, 0);
  // Kind 1 is drawn as text, 2 as a circle, 3 as an open line and 4 as a filled polygon. Text
  // returns early, having no stem and needing no pen.
  if (row.Kind == 1) {
    const int saved = SaveDC(dc);
    gdi.Font(DLG_ListFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, inList && selected ? DLG_HighlightTextColor : RGB(0, 0, 0));
    const int x = inList ? left + 3 : left, y = inList ? top + 3 : top;
    TextOutA(dc, x, y, row.Label, int(std::strlen(row.Label)));
    RestoreDC(dc, saved);
    gdi.DC(nullptr);
    return;
  }
  HPEN oldPen = gdi.Pen(selected ? Pen.Create(1, 1, ink) : static_cast<HPEN>(GetStockObject(BLACK_PEN)));
  HBRUSH fill = selected ? Brush.Create(ink) : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  if (row.Kind == 2) {
    const int cx = scaled(row.Values[0]) + dx, cy = scaled(row.Values[1]) + dy, r = scaled(row.Values[2]);
    if (row.Filled) {
      HBRUSH oldBrush = gdi.Brush(fill);
      gdi.CircleFill(cx, cy, r);
      if (oldBrush) gdi.Brush(oldBrush);
    } else {
      gdi.Circle(cx, cy, r);
    }
  } else {
    POINT points[3];
    const int n = std::min(3, row.Count / 2);
    // Count is the number of coordinates, so 4 gives a single stroke of two points and 6 an arrow
    // head of three.
    for (int i = 0; i < n; ++i) points[i] = POINT{scaled(row.Values[2 * i]), scaled(row.Values[2 * i + 1]) + dy};
    if (row.Kind == 4 && row.Filled) {
      HBRUSH oldBrush = gdi.Brush(fill);
      gdi.Polygon(points, n);
      if (oldBrush) gdi.Brush(oldBrush);
    } else {
      gdi.Polyline(points, n);
    }
  }
  if (row.StemX2) {
    gdi.Move(scaled(row.StemX1), scaled(row.StemY) + dy);
    gdi.Line(scaled(row.StemX2), scaled(row.StemY) + dy);
  }
  // The previous pen is selected again before the shared drawing object lets go of the device
  // context, which belongs to the caller.
  if (oldPen) gdi.Pen(oldPen);
  gdi.DC(nullptr);
}
