// The two drawings of the line-style registration dialog: the sample of the
// dash pattern it paints beside its fields, and the symbols of the line-end
// patterns that its start and end lists show as their items. Both are drawn
// in pixels scaled to the dialog's size.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/database/windowdata.h"  // the line-end codes LPAT_NOT ... LPAT_TEXT
#include "platform/windows.h"

// One row of the symbol table, in symbol units (a box 58 wide and 26 high,
// the line's end at x 8 or 18, the stem running to x 58).
struct DLG_LineEndSymbol {
  int32_t Code;
  int32_t Kind;  // 1 text, 2 circle, 3 open polyline, 4 polyline or polygon
  char Label[6];
  int32_t Count;      // values used
  int32_t Values[6];  // a circle's centre x, y and radius, or points x, y
  int32_t Filled;
  int32_t StemX1, StemY, StemX2;  // no stem when StemX2 is 0
};
constexpr int DLG_LineEndRows = 16;
// The rows in list order: an item's position is its row, its datum the code.
extern const DLG_LineEndSymbol DLG_LineEndSymbols[DLG_LineEndRows];

// The scales of the dialog, set when it opens from its window's size.
struct DLG_LineScales {
  double x = 1.0, y = 1.0;  // (W - 10) / 375, (H - 29) / 200
  int itemHeight = 12;      // trunc(12 y): the owner-drawn items' height
  double symbol = 12 / 27.0;
  int sampleLength = 120;  // trunc(120 x)
};
DLG_LineScales DLG_LineScalesFor(int windowWidth, int windowHeight);
extern DLG_LineScales DLG_LineScale;

// Where the sample lies on the dialog: its row and the span it may take.
struct DLG_SampleRow {
  int x0, y, length;
};
DLG_SampleRow DLG_SampleRowOf(const DLG_LineScales& s);

// The dashes of the sample of line type `type` with the intervals d1 to d6
// (mm), as runs [from, to) of pixels along the row, from the row's start.
std::vector<std::pair<int, int>> DLG_SampleDashes(int type, const double pitch[6], const DLG_LineScales& s);

// Erases the sample row (in the colour of the pixel just above it) and
// draws the dashes in black on dc.
void DLG_PaintLineSample(HDC dc, int type, const double pitch[6], const DLG_LineScales& s);

// The owner-draw callback of the start and end pattern lists: the symbol of
// the row at item position `index` in the item's rectangle. In the drop-down
// list (left edge 0) a selected item draws in the highlight-text colour.
void DLG_DrawLineEndItem(HDC dc, int index, int left, int top, int right, int bottom, int selected);
