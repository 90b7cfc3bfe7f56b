/*
 * Shows the colour palette, a modeless dialog with a grid of cells that each stand for a colour
 * id. CLI_ColorPalette(show) creates or closes it, and Proc turns its messages into selecting,
 * dragging, adding, changing, picking and deleting. These routines share g_p, where Table holds
 * the ids and Colours the RGB values looked up from them, so a change to a cell has to update
 * both. BuildCells fills the two, and edits write Table back through Store, to the current file
 * when a window is current and otherwise to the registry. CLI_SetCurProject(0) comes before the
 * calls that read or change colour records.
 */
#include "core/shell/palette.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/api/frame.h"
#include "core/api/styles.h"
#include "core/classlib/app.h"
#include "core/classlib/dialog.h"
#include "core/classlib/registry.h"
#include "core/classlib/window.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/shell/shellcontrol.h"
#include "platform/windows.h"

// Both input and output of DLG_ChooseColor: the chooser opens on these components and they hold
// the user's choice after a return of 1. After a cancel they are unchanged.
int32_t DLG_ChosenRed = 0, DLG_ChosenGreen = 0, DLG_ChosenBlue = 0;

int DLG_ChooseColor(HWND owner, int flags) {
  // Static, so custom colours the user mixes are still offered the next time the chooser opens.
  static COLORREF custom[16];
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner;
  cc.rgbResult = RGB(DLG_ChosenRed & 0xFF, DLG_ChosenGreen & 0xFF, DLG_ChosenBlue & 0xFF);
  cc.lpCustColors = custom;
  // Without CC_RGBINIT the chooser would ignore rgbResult and not start on the given colour.
  cc.Flags = static_cast<DWORD>(flags) | CC_RGBINIT;
  if (!ChooseColorA(&cc)) return 0;
  DLG_ChosenRed = GetRValue(cc.rgbResult);
  DLG_ChosenGreen = GetGValue(cc.rgbResult);
  DLG_ChosenBlue = GetBValue(cc.rgbResult);
  return 1;
}

namespace {

constexpr int kButton = 101, kFixed = 102;
// Cells 1 to 16 belong to the colour ids 1 to 16. Drop, AddOrChange and Delete refuse these cells.
constexpr int kFixedCells = 16;
constexpr int kDefaultColumns = 16, kDefaultRows = 16, kDefaultSize = 20;
const char kSetting[] = "Setting";

// One state for the one palette window. WM_INITDIALOG resets it and WM_DESTROY clears Window,
// which the entry points test to learn whether the palette is open.
APP_PaletteWindow g_p;
WNDPROC g_buttonProc = nullptr, g_fixedProc = nullptr;

// ----- Table and cells ----------------------------------------------------------------------

bool HoldsColour(int cell) { return cell >= 1 && cell <= kPaletteCells && g_p.Table[cell - 1] != 0; }

// Looks a colour up by its id, whereas BuildCells passes a LONG position in the colour list. Id 0,
// an empty cell, gives white; an id without a record gives kPaletteInvalid, which PaintCell
// crosses out in red.
COLORREF ColourOf(int16_t id) {
  if (id == 0) return 0xFFFFFFu;
  CAD_ColorStruct c;
  if (CLI_GetColor(static_cast<short>(id), &c) != 0) return kPaletteInvalid;
  return RGB(c.Red & 0xFF, c.Green & 0xFF, c.Blue & 0xFF);
}

void Store() { APP_SavePaletteTable(g_p.Table); }

// Merges the saved table with the colours that exist now. Id 5 goes to cell 5 whatever the saved
// table had there; an id 40 that the table lacks takes the first empty cell from 17 on.
void BuildCells() {
  // 1.
  CLI_SetCurProject(0);
  // Cleared first because APP_LoadPaletteTable leaves the table as it is when nothing can be read.
  std::memset(g_p.Table, 0, sizeof g_p.Table);
  APP_LoadPaletteTable(g_p.Table);
  int n = CLI_CountColor();
  // 2.
  for (LONG i = 0; i < n; ++i) {
    CAD_ColorStruct c;
    if (CLI_GetColor(i, &c) == 0 && c.Id >= 1 && c.Id <= kFixedCells) g_p.Table[c.Id - 1] = c.Id;
  }
  // 3.
  for (LONG i = 0; i < n; ++i) {
    CAD_ColorStruct c;
    if (CLI_GetColor(i, &c) != 0 || c.Id == 0) continue;
    // The whole table is searched, so a colour the user has already placed keeps its cell and is
    // not entered twice.
    if (std::find(g_p.Table, g_p.Table + kPaletteCells, c.Id) != g_p.Table + kPaletteCells) continue;
    int16_t* empty = std::find(g_p.Table + kFixedCells, g_p.Table + kPaletteCells, int16_t(0));
    // With no empty cell left the colour simply gets none; its record is not touched.
    if (empty != g_p.Table + kPaletteCells) *empty = c.Id;
  }
  // 4, 5.
  for (int i = 0; i < kPaletteCells; ++i) g_p.Colours[i] = ColourOf(g_p.Table[i]);
  Store();
}

// The first empty cell at or after `from` (17 to 255), 0 when none.
int FirstEmptyFrom(int from) {
  for (int c = from; c <= kPaletteCells; ++c)
    if (!HoldsColour(c)) return c;
  return 0;
}

// ----- Geometry and painting ------------------------------------------------------------------

RECT CellRect(int cell) {
  // With 16 columns of 20 pixels, cell 18 has index 17, so column 1, row 1 and the rectangle 20,20
  // to 40,40. Paint also asks for the place after the last cell.
  int i = cell - 1, s = g_p.CellSize;
  int x = (i % g_p.Columns) * s, y = (i / g_p.Columns) * s;
  return RECT{x, y, x + s, y + s};
}

// The cell under a client point; 0 outside the grid.
int CellAt(int x, int y) {
  int s = g_p.CellSize > 0 ? g_p.CellSize : 1;
  // Checked before dividing, since integer division rounds towards zero: -5 / 20 is 0 and would
  // count as the first column.
  if (x < 0 || y < 0) return 0;
  int column = x / s, row = y / s;
  if (column >= g_p.Columns || row >= g_p.Rows) return 0;
  // The grid has 256 places, so the result can lie beyond kPaletteCells; callers check the range
  // before they index the table.
  return row * g_p.Columns + column + 1;
}

// LineTo leaves out the end point, which is why the diagonals in PaintCell run one pixel past the
// cell.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void PaintCell(HDC dc, int cell) {
  if (cell < 1 || cell > kPaletteCells) return;
  RECT r = CellRect(cell);
  COLORREF c = g_p.Colours[cell - 1];
  HBRUSH fill = CreateSolidBrush(c == kPaletteInvalid || !HoldsColour(cell) ? 0xFFFFFFu : c);
  FillRect(dc, &r, fill);
  DeleteObject(fill);
  if (!HoldsColour(cell) || c == kPaletteInvalid) {
    // A COLORREF is 0x00BBGGRR, so 0x0000C0 is a dark red, for an id whose record is missing; an
    // empty cell gets a grey cross.
    HPEN pen = CreatePen(PS_SOLID, 1, HoldsColour(cell) ? 0x0000C0u : 0xC0C0C0u);
    HGDIOBJ old = SelectObject(dc, pen);
    Line(dc, r.left, r.top, r.right, r.bottom);
    Line(dc, r.right - 1, r.top, r.left - 1, r.bottom);
    // The old pen goes back first, because a pen still selected into a context must not be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  // The sunken edge: shadow on the top and left, light on the bottom and right.
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old = SelectObject(dc, dark);
  Line(dc, r.left, r.bottom - 1, r.left, r.top);
  Line(dc, r.left, r.top, r.right - 1, r.top);
  SelectObject(dc, light);
  Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1);
  Line(dc, r.right - 1, r.bottom - 1, r.left, r.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(dark);
  DeleteObject(light);
  // Drawn last, over the sunken edge, as a frame two pixels wide; the null brush keeps the colour
  // inside visible.
  if (cell == g_p.Selected) {
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
  }
}

void RepaintCell(int cell) {
  if (!g_p.Window) return;
  HDC dc = GetDC(g_p.Window);
  PaintCell(dc, cell);
  ReleaseDC(g_p.Window, dc);
}

// Sizes the window so that its client area is the grid.
void FitWindow() {
  RECT w, c;
  GetWindowRect(g_p.Window, &w);
  GetClientRect(g_p.Window, &c);
  // Border and caption are what the window has beyond its client area. The resize sends WM_SIZE,
  // where APP_PaletteGrid finds the same grid again: 320 x 320 gives 16 x 16 cells of 20.
  int fw = (w.right - w.left) - (c.right - c.left), fh = (w.bottom - w.top) - (c.bottom - c.top);
  SetWindowPos(g_p.Window, nullptr, 0, 0, g_p.Columns * g_p.CellSize + fw, g_p.Rows * g_p.CellSize + fh,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Paint(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  RECT c;
  GetClientRect(wnd, &c);
  // The client area is not an exact multiple of the cells, as after a free resize by the user. The
  // window is fitted instead of painted, and WM_SIZE then invalidates it for a new paint.
  if (c.right != g_p.Columns * g_p.CellSize || c.bottom != g_p.Rows * g_p.CellSize) {
    EndPaint(wnd, &ps);
    FitWindow();
    return;
  }
  CLI_SetCurProject(0);
  for (int cell = 1; cell <= kPaletteCells; ++cell) PaintCell(dc, cell);
  EndPaint(wnd, &ps);
  // The button and the fixed text share the place just after the last cell.
  RECT last = CellRect(kPaletteCells + 1);
  for (int id : {kButton, kFixed})
    if (HWND h = GetDlgItem(wnd, id))
      MoveWindow(h, last.left, last.top, g_p.CellSize - 1, g_p.CellSize - 1, TRUE);
}

void Select(int cell) {
  int old = g_p.Selected;
  // Set before the repaints, since PaintCell draws the frame by comparing with Selected; the old
  // cell thus loses its frame.
  g_p.Selected = cell;
  if (old && old != cell) RepaintCell(old);
  RepaintCell(cell);
}

// ----- Drag ----------------------------------------------------------------------------------------

void InvertSquare() {
  HDC dc = GetDC(g_p.Window);
  RECT r{g_p.Square.x, g_p.Square.y, g_p.Square.x + g_p.CellSize, g_p.Square.y + g_p.CellSize};
  InvertRect(dc, &r);
  ReleaseDC(g_p.Window, dc);
}

// Moves the colours from `from` up to the first empty cell after it one
// cell on; false (nothing moved) when every later cell is full.
bool ShiftOn(int from) {
  int empty = FirstEmptyFrom(from);
  if (!empty) return false;
  // Runs from the end down so that no entry is overwritten before it is copied. With 20 and 21
  // full and 22 empty, 21 goes to 22 and 20 to 21; cell 20 keeps its old entry for the caller to
  // replace.
  for (int c = empty; c > from; --c) {
    g_p.Table[c - 1] = g_p.Table[c - 2];
    g_p.Colours[c - 1] = g_p.Colours[c - 2];
    RepaintCell(c);
  }
  return true;
}

void Drop(int x, int y) {
  ReleaseCapture();
  // The square is taken off before any cell is repainted; inverting over fresh pixels would leave
  // a mark.
  if (g_p.SquareShown) InvertSquare();
  g_p.SquareShown = false;
  int from = g_p.Dragged, to = CellAt(x, y);
  g_p.Dragged = 0;
  if (!from || !to || to == from || to <= kFixedCells || to > kPaletteCells) return;
  int16_t id = g_p.Table[from - 1];
  COLORREF colour = g_p.Colours[from - 1];
  // Emptied before the shift so that the source itself can be the gap. Dragging 25 to 20 with 20
  // to 24 full moves these to 21 to 25, and nothing beyond 25 changes.
  g_p.Table[from - 1] = 0;
  g_p.Colours[from - 1] = 0xFFFFFFu;
  // A drop into a full run up to the last cell has nowhere to push the
  // colours: the dragged one stays where it was.
  if (HoldsColour(to) && !ShiftOn(to)) {
    g_p.Table[from - 1] = id;
    g_p.Colours[from - 1] = colour;
    return;
  }
  g_p.Table[to - 1] = id;
  g_p.Colours[to - 1] = colour;
  RepaintCell(to);
  Store();
  RepaintCell(from);
}

// ----- Adding, changing, picking, deleting -----------------------------------------------------------

int Ask(const char* text) { return MessageBoxA(g_p.Window, text, "ｶﾗｰﾊﾟﾚｯﾄ", MB_YESNO | MB_ICONQUESTION); }

void AddOrChange(int cell) {
  // 1.
  if (cell <= kFixedCells || cell > kPaletteCells) return;
  // 2.
  bool holds = HoldsColour(cell) && g_p.Colours[cell - 1] != kPaletteInvalid;
  // The chooser starts on the cell's colour. For an empty cell, or one whose record is missing, it
  // starts on the components left from before.
  if (holds) {
    COLORREF c = g_p.Colours[cell - 1];
    DLG_ChosenRed = GetRValue(c);
    DLG_ChosenGreen = GetGValue(c);
    DLG_ChosenBlue = GetBValue(c);
  }
  if (!DLG_ChooseColor(g_p.Window, 0)) return;
  // 3.
  bool change = holds && Ask("色を変更しますか？") == IDYES;
  // 4.
  CAD_ColorStruct rec{};
  // The name is the three components in three digits each: 255, 0, 64 gives "255000064".
  std::snprintf(rec.Name, sizeof rec.Name, "%03d%03d%03d", DLG_ChosenRed & 0xFF, DLG_ChosenGreen & 0xFF,
                DLG_ChosenBlue & 0xFF);
  rec.Red = static_cast<int16_t>(DLG_ChosenRed & 0xFF);
  rec.Green = static_cast<int16_t>(DLG_ChosenGreen & 0xFF);
  rec.Blue = static_cast<int16_t>(DLG_ChosenBlue & 0xFF);
  // 5.
  CLI_SetCurProject(0);
  // A change keeps the id and rewrites its record. Answering no on a full cell does not cancel:
  // the chosen colour is added as a new record at this cell and the colours from here on move up
  // by one.
  if (change) {
    rec.Id = g_p.Table[cell - 1];
    CLI_ModifyColor(&rec);
  } else {
    rec.Id = static_cast<int16_t>(CLI_GetColorMaxId() + 1);
    CLI_SetColor(&rec, -1);
    // With no empty cell left after it, the new colour is kept in the table
    // without a cell, as when the cells are built.
    if (HoldsColour(cell) && !ShiftOn(cell)) return;
    g_p.Table[cell - 1] = rec.Id;
  }
  // 6.
  g_p.Colours[cell - 1] = RGB(rec.Red, rec.Green, rec.Blue);
  Store();
  RepaintCell(cell);
}

// Works on the selected cell: a full one makes its colour current and then runs the command, an
// empty one leads to adding a colour.
void Pick() {
  int cell = g_p.Selected;
  if (cell < 1 || cell > kPaletteCells) return;
  CLI_SetCurProject(0);
  if (!HoldsColour(cell)) {
    AddOrChange(cell);
    return;
  }
  CLI_SetCurColor(g_p.Table[cell - 1]);
  ShellControl.ExecCommand(1107);
}

void Delete() {
  int cell = g_p.Selected;
  if (cell <= kFixedCells || cell > kPaletteCells || !HoldsColour(cell) || g_p.Colours[cell - 1] == kPaletteInvalid)
    return;
  if (Ask("削除しますか。") != IDYES) return;
  int16_t id = g_p.Table[cell - 1];
  bool elsewhere = false;
  for (int c = 1; c <= kPaletteCells; ++c)
    if (c != cell && g_p.Table[c - 1] == id) elsewhere = true;
  // The saved table may hold an id in more than one cell. The record goes only with the last of
  // them; otherwise just this cell is emptied.
  if (!elsewhere) {
    CLI_SetCurProject(0);
    CLI_DeleteColor(id);
  }
  g_p.Table[cell - 1] = 0;
  g_p.Colours[cell - 1] = 0xFFFFFFu;
  Store();
  InvalidateRect(g_p.Window, nullptr, FALSE);
}

// ----- Place ---------------------------------------------------------------------------------------------

bool ValidGrid(LONG columns, LONG rows) {
  static const int kGrids[5][2] = {{4, 64}, {8, 32}, {16, 16}, {32, 8}, {64, 4}};
  for (const auto& g : kGrids)
    if (g[0] == columns && g[1] == rows) return true;
  return false;
}

// Defaults are set first, so a missing or refused value leaves a usable grid. Columns and rows are
// taken only as a pair, and the window is moved only when both left and top were read.
void ReadPlace(HWND wnd) {
  g_p.Columns = kDefaultColumns;
  g_p.Rows = kDefaultRows;
  g_p.CellSize = kDefaultSize;
  if (Registry.Open(kSetting) != 0) return;
  LONG left = 0, top = 0, columns = 0, rows = 0, size = 0;
  bool haveLeft = Registry.GetLong("PaletteLeft", &left) == 0, haveTop = Registry.GetLong("PaletteTop", &top) == 0;
  // A grid or size that no window could have is not taken.
  if (Registry.GetLong("PaletteX", &columns) == 0 && Registry.GetLong("PaletteY", &rows) == 0 &&
      ValidGrid(columns, rows)) {
    g_p.Columns = static_cast<int>(columns);
    g_p.Rows = static_cast<int>(rows);
  }
  if (Registry.GetLong("PaletteSize", &size) == 0 && size >= 1 && size <= 256) g_p.CellSize = static_cast<int>(size);
  Registry.Close();
  if (haveLeft && haveTop)
    SetWindowPos(wnd, nullptr, static_cast<int>(left), static_cast<int>(top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WritePlace(HWND wnd) {
  RECT r;
  GetWindowRect(wnd, &r);
  if (Registry.Create(kSetting) != 0) return;
  Registry.SetLong("PaletteLeft", r.left);
  Registry.SetLong("PaletteTop", r.top);
  Registry.SetLong("PaletteX", g_p.Columns);
  Registry.SetLong("PaletteY", g_p.Rows);
  Registry.SetLong("PaletteSize", g_p.CellSize);
  Registry.Close();
}

// ----- The window's routine -------------------------------------------------------------------------------

// The button and the fixed text hand the Delete key to the window.
LRESULT CALLBACK ControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC previous = GetDlgCtrlID(h) == kButton ? g_buttonProc : g_fixedProc;
  if (msg == WM_KEYDOWN && wp == VK_DELETE) {
    Delete();
    return 0;
  }
  return previous ? CallWindowProcA(previous, h, msg, wp, lp) : DefWindowProcA(h, msg, wp, lp);
}

// Switching on must happen once per window: a second time would keep ControlProc as its own
// predecessor and make it call itself. Switching off clears the kept routine, so repeating it does
// nothing.
void Subclass(HWND wnd, bool on) {
  for (int id : {kButton, kFixed}) {
    HWND h = GetDlgItem(wnd, id);
    if (!h) continue;
    WNDPROC& keep = id == kButton ? g_buttonProc : g_fixedProc;
    if (on) {
      keep = reinterpret_cast<WNDPROC>(SetWindowLongA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProc)));
    } else if (keep) {
      SetWindowLongA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(keep));
      keep = nullptr;
    }
  }
}

// The place is written and the controls are restored while the window still exists; DestroyWindow
// then brings WM_DESTROY, which clears g_p.Window.
void Close(HWND wnd) {
  if (GetCapture() == wnd) ReleaseCapture();
  WritePlace(wnd);
  Subclass(wnd, false);
  CLIB_RemoveModeless(wnd);
  DestroyWindow(wnd);
}

INT_PTR CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Sign-extended because a captured mouse can be left of or above the client area: 0xFFFB means
  // -5, not 65531.
  int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
  switch (msg) {
    case WM_INITDIALOG:
      g_p = APP_PaletteWindow{};
      // Set before the calls below, as FitWindow works on g_p.Window. ReadPlace must also come
      // before FitWindow, which sizes the window from the grid it read.
      g_p.Window = wnd;
      Subclass(wnd, true);
      ReadPlace(wnd);
      BuildCells();
      EnableWindow(GetDlgItem(wnd, kButton), FALSE);
      FitWindow();
      return TRUE;
    case WM_CLOSE: Close(wnd); return TRUE;
    case WM_SIZE: {
      // A minimised window has no client area, and APP_PaletteGrid would replace the user's grid
      // with 16 x 16 cells of one pixel.
      if (wp == SIZE_MINIMIZED) return FALSE;
      APP_PaletteGrid(LOWORD(lp), HIWORD(lp), &g_p.Columns, &g_p.Rows, &g_p.CellSize);
      InvalidateRect(wnd, nullptr, FALSE);
      return TRUE;
    }
    case WM_PAINT: Paint(wnd); return TRUE;
    case WM_LBUTTONDOWN: {
      int cell = CellAt(x, y);
      if (!cell) return TRUE;
      Select(cell);
      if (cell > kFixedCells && cell <= kPaletteCells) {
        if (HoldsColour(cell)) {
          g_p.Dragged = cell;
          SetCapture(wnd);
        }
        EnableWindow(GetDlgItem(wnd, kButton), TRUE);
      } else {
        // The focus leaves the button before it is disabled, and the fixed text passes the Delete
        // key on through ControlProc.
        SetFocus(GetDlgItem(wnd, kFixed));
        EnableWindow(GetDlgItem(wnd, kButton), FALSE);
      }
      return TRUE;
    }
    case WM_MOUSEMOVE:
      if (!g_p.Dragged) return FALSE;
      // The old square is removed while Square still holds its place; the new one is centred on
      // the pointer.
      if (g_p.SquareShown) InvertSquare();
      g_p.Square = POINT{x - g_p.CellSize / 2, y - g_p.CellSize / 2};
      InvertSquare();
      g_p.SquareShown = true;
      return TRUE;
    case WM_LBUTTONUP:
      if (g_p.Dragged) Drop(x, y);
      return TRUE;
    case WM_LBUTTONDBLCLK:
      if (g_p.Dragged) Drop(x, y);
      Pick();
      return TRUE;
    case WM_KEYDOWN:
      if (wp == VK_DELETE) Delete();
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == kButton && HIWORD(wp) == BN_CLICKED) AddOrChange(g_p.Selected);
      if (LOWORD(wp) == IDCANCEL) Close(wnd);
      return TRUE;
    case CLIB_WM_MAIL:
      // Words sent by APP_MailPalette: 6 rebuilds the cells from the present colours, 7 closes the
      // palette.
      if (wp == 6) {
        BuildCells();
        InvalidateRect(wnd, nullptr, FALSE);
      } else if (wp == 7) {
        Close(wnd);
      }
      return TRUE;
    case WM_DESTROY:
      if (g_p.Window == wnd) g_p.Window = nullptr;
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

void APP_PaletteGrid(int width, int height, int* columns, int* rows, int* cellSize) {
  int c, r;
  if (height <= 0 || width <= 0) {
    c = 16, r = 16;
  } else {
    // Halfway between the ratios 1/16, 1/4, 1, 4 and 16 of the grids.
    double ratio = static_cast<double>(width) / height;
    if (ratio < 0.15625)
      c = 4, r = 64;
    else if (ratio < 0.625)
      c = 8, r = 32;
    else if (ratio < 2.5)
      c = 16, r = 16;
    else if (ratio < 10)
      c = 32, r = 8;
    else
      c = 64, r = 4;
  }
  // The smaller quotient lets the whole grid fit. 300 x 600 has the ratio 0.5, so 8 x 32, and the
  // smaller of 37 and 18 gives cells of 18.
  int size = std::min(width / c, height / r);
  *columns = c;
  *rows = r;
  *cellSize = size >= 1 ? size : 1;
}

void APP_LoadPaletteTable(int16_t table[kPaletteCells]) {
  if (CLI_GetCurWindow() >= 1) {
    CLI_SetCurProject(0);
    if (CurFile) CurFile->GetPaletteTable(table);
    return;
  }
  if (Registry.Open(kSetting) != 0) return;
  int16_t read[kPaletteCells];
  // Read into a copy, so a failed read cannot leave the caller's table half overwritten.
  std::memcpy(read, table, sizeof read);
  if (Registry.GetBinary("PaletteTable", read, sizeof read) == 0) std::memcpy(table, read, sizeof read);
  Registry.Close();
}

// Chooses between file and registry by the same test as APP_LoadPaletteTable; the two must agree
// or a saved table would not be found again.
void APP_SavePaletteTable(const int16_t table[kPaletteCells]) {
  if (CLI_GetCurWindow() >= 1) {
    CLI_SetCurProject(0);
    if (CurFile) CurFile->SetPaletteTable(table);
    return;
  }
  if (Registry.Create(kSetting) != 0) return;
  int16_t copy[kPaletteCells];
  std::memcpy(copy, table, sizeof copy);
  Registry.SetBinary("PaletteTable", copy, sizeof copy);
  Registry.Close();
}

void CLI_ColorPalette(int show) {
  HWND open = g_p.Window && IsWindow(g_p.Window) ? g_p.Window : nullptr;
  if (!show) {
    if (open) Close(open);
    return;
  }
  if (open) return;
  HINSTANCE module = App.Instance(RT_DIALOG, "PALETTE");
  if (!module) return;
  HWND wnd = CreateDialogParamA(module, "PALETTE", App.Hwnd(), Proc, 0);
  if (!wnd) return;
  // Paired with CLIB_RemoveModeless in Close. The cells are already built here, because
  // WM_INITDIALOG is handled before CreateDialogParamA returns.
  CLIB_AddModeless(wnd);
  ShowWindow(wnd, SW_SHOW);
}

void APP_MailPalette(int word) {
  // SendMessageA waits, so a rebuild or close is done when this returns. With no palette open
  // nothing happens.
  if (g_p.Window && IsWindow(g_p.Window)) SendMessageA(g_p.Window, CLIB_WM_MAIL, WPARAM(unsigned(word)), 0);
}

int CLI_ColorPalette() { return g_p.Window && IsWindow(g_p.Window) ? 1 : 0; }

const APP_PaletteWindow& APP_Palette() { return g_p; }
