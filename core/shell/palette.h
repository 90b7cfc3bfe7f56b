// The colour palette: a modeless window (template "PALETTE") that shows the
// colours of the colour table as a grid of 256 cells, 255 of them colours
// in the order of the palette table, the last one the window's button and
// fixed text. The user picks the current colour by double-click, adds and
// changes colours through the colour chooser, deletes them and moves them
// by dragging.
//
// The palette table (255 colour numbers, 0 an empty cell) lives in the
// current project while a window is open and in the registry value
// "PaletteTable" under "Setting" otherwise; the grid and the window's place
// ("PaletteLeft", "PaletteTop", "PaletteX", "PaletteY", "PaletteSize")
// stay in the registry. Cells 1 to 16 always hold colours 1 to 16.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

constexpr int kPaletteCells = 255;
constexpr COLORREF kPaletteInvalid = 0xFFFFFFFFu;  // the colour number is no longer in the table

// The colour chooser: runs the system colour dialog owned by owner from the
// shared red, green and blue below; OK stores the chosen colour there and
// answers non-zero, a cancel 0.
int DLG_ChooseColor(HWND owner, int flags);
extern int32_t DLG_ChosenRed, DLG_ChosenGreen, DLG_ChosenBlue;

// The table of the drawing view's project while a window is open, else of
// the registry (a missing value leaves the table as it was).
void APP_LoadPaletteTable(int16_t table[kPaletteCells]);
void APP_SavePaletteTable(const int16_t table[kPaletteCells]);

// The grid that fits a client area: 4 x 64, 8 x 32, 16 x 16, 32 x 8 or
// 64 x 4 by the ratio of width to height, and the largest whole cell size
// (at least 1).
void APP_PaletteGrid(int width, int height, int* columns, int* rows, int* cellSize);

// Non-zero opens the window (owned by the main window), 0 closes it.
void CLI_ColorPalette(int show);
// 1 while the window exists.
int CLI_ColorPalette();

// The class library's mail to the open window: word 6 rebuilds the cells,
// word 7 closes it.
void APP_MailPalette(int word);

// The open window's state, for the frame and for tests.
struct APP_PaletteWindow {
  HWND Window = nullptr;
  int16_t Table[kPaletteCells] = {};
  COLORREF Colours[kPaletteCells] = {};
  int Columns = 16, Rows = 16, CellSize = 20;
  int Selected = 0;  // cell number, 0 = none
  int Dragged = 0;   // the cell being dragged, 0 = none
  bool SquareShown = false;
  POINT Square{};  // top-left of the drag square
};
const APP_PaletteWindow& APP_Palette();
