/*
 * Shows a list of files as pages of six thumbnail cells in a modal dialog and gives back the
 * position of the one clicked. FILE_RunThumbList lends the list to file-level state, on which the
 * dialog's handlers work until it closes. The paging buttons move g_first and redraw, a mouse move
 * turns the cursor into a framed cell, and a click turns that cell into g_choice. Drawing and hit
 * testing share g_geo, measured on opening, so a cell is hit where it was drawn.
 */
#include "core/io/thumblist.h"

#include <cstring>

#include "core/api/info.h"
#include "core/classlib/app.h"
#include "core/classlib/bmpfile.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/window.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"

namespace {

enum { kPrevPage = 21, kPrevRow = 22, kNextRow = 23, kNextPage = 24 };

// Cell layout in pixels, from the average character width w and the height h. With the defaults 8
// and 16 a cell is 176 wide and 140 high (8.78 * 16 = 140.48, cut), the picture takes the top 106
// and the two name lines start at 118 and 129.
struct Geometry {
  int w = 8, h = 16;
  int W() const { return 22 * w; }
  int Picture() const { return static_cast<int>(6.67 * h); }
  int Line2() const { return static_cast<int>(7.39 * h); }
  int Line3() const { return static_cast<int>(8.11 * h); }
  int C() const { return static_cast<int>(8.78 * h); }
  int Text() const { return static_cast<int>(0.67 * h); }
  // Centres 30 characters of w - 2 pixels each: w = 6 gives (132 - 120) / 2 = 6. From w = 8 on the
  // text is wider than the cell, (176 - 180) / 2 = -2, and the margin stays at 1.
  int Margin() const {
    const int m = (W() - (w - 2) * 30) / 2;
    return m > 0 ? m : 1;
  }
};

INT_PTR ThumbProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct ThumbForm {
  // The dialog stays the first member: members are built in order of declaration, and the buttons
  // take its address.
  C_DIALOGBOX thumbs{27, ThumbProc, "PRJBMP_LIST"};
  C_PUSHBUTTON close{&thumbs, 2}, prevPage{&thumbs, kPrevPage}, prevRow{&thumbs, kPrevRow}, nextRow{&thumbs, kNextRow},
      nextPage{&thumbs, kNextPage};
};
void BindThumbForm(ThumbForm& c);
CLIB_FirstUse<ThumbForm, BindThumbForm> ThumbBox;
// The dialog's window, none while it has never been made.
HWND ThumbWindow() { return ThumbBox.Made() ? ThumbBox().thumbs.Hwnd() : nullptr; }

// Borrowed from the caller of FILE_RunThumbList and null outside a run, when a redraw does
// nothing.
const std::vector<std::string>* g_files = nullptr;
// g_first and g_choice are positions in the list, g_pointed is a cell of the page, 0 to 5. In the
// last two -1 means none.
int g_count = 0, g_first = 0, g_pointed = -1, g_choice = -1;
POINT g_framed{-1, -1};
Geometry g_geo;

std::string NameOf(const std::string& path) {
  // In Shift-JIS the second byte of a character can equal a backslash, so a plain byte search
  // could cut inside a character.
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  return slash ? slash + 1 : path;
}

}  // namespace

// The cells for the positions first to first + 5, and the buttons.
void FILE_DrawThumbPage(int first) {
  HWND dialog = ThumbWindow();
  if (!dialog || !g_files) return;
  const Geometry& g = g_geo;
  HBITMAP none = LoadBitmapA(App.Instance(), "FILE_NOT");
  // Clamped to 0..6: 8 files from position 6 give 2 cells, an empty list none.
  const int cells = std::min(6, std::max(0, g_count - first));
  HDC dc = GetDC(dialog);
  RECT client{};
  GetClientRect(dialog, &client);
  RECT back{0, 0, 3 * g.W() + 5, client.bottom};
  FillRect(dc, &back, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  for (int k = 0; k < cells; ++k) {
    const size_t at = static_cast<size_t>(first + k);
    if (at >= g_files->size()) break;
    const std::string& file = (*g_files)[at];
    const int x = (k % 3) * g.W(), y = (k / 3) * g.C();
    std::string picture = file;
    const char* dot = sjis::FindLastChar(picture.c_str(), '.');
    if (dot) picture.resize(static_cast<size_t>(dot - picture.c_str()));
    picture += ".BMP";
    C_BMPFILE bmp;
    std::string line1, line2;
    std::string arg = file;
    if (CLI_InfoLoad(&arg[0]) == 0) {
      char name[64] = {};
      CLI_InfoGetProjectName(name);
      FILE_SplitNameLines(name, &line1, &line2);
    }
    if (!bmp.ReadBmpFile(picture.c_str()) || !bmp.StretchDIBits(dc, x, y, g.W(), g.Picture())) {
      if (none) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, none);
        BITMAP bm{};
        GetObjectA(none, sizeof bm, &bm);
        StretchBlt(dc, x, y, g.W(), g.Picture(), mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      TextOutA(dc, x + 4 * g.w, y + g.Line2() - static_cast<int>(2.78 * g.h), "BITMAP FILE", 11);
      TextOutA(dc, x + 10 * g.w, y + g.Line2() - static_cast<int>(1.67 * g.h), "NOT FOUND!", 10);
    }
    HFONT font = CreateFontA(g.Text(), 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ 明朝");
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const std::string name = NameOf(file);
    TextOutA(dc, x + g.Margin(), y + g.Picture(), name.c_str(), static_cast<int>(name.size()));
    TextOutA(dc, x + g.Margin(), y + g.Line2(), line1.c_str(), static_cast<int>(line1.size()));
    TextOutA(dc, x + g.Margin(), y + g.Line3(), line2.c_str(), static_cast<int>(line2.size()));
    if (oldFont) SelectObject(dc, oldFont);
    if (font) DeleteObject(font);
  }
  ReleaseDC(dialog, dc);
  if (none) DeleteObject(none);
  EnableWindow(GetDlgItem(dialog, kPrevPage), first >= 6);
  EnableWindow(GetDlgItem(dialog, kPrevRow), first >= 3);
  // The same bound as in OnNextRow and OnNextPage: 7 files from 0 leave 7 > 6 and enable both
  // buttons, 6 files disable them.
  const BOOL more = g_count - first > 6;
  EnableWindow(GetDlgItem(dialog, kNextRow), more);
  EnableWindow(GetDlgItem(dialog, kNextPage), more);
  // The button just pressed may now be disabled, and a disabled button holding the focus would
  // swallow the keyboard.
  SetFocus(GetDlgItem(dialog, 2));
}

namespace {

// Draws the border alone, the null brush sparing the inside; a white pen wipes a frame on the
// white page.
void Outline(HDC dc, POINT at, int stock) {
  HGDIOBJ pen = SelectObject(dc, GetStockObject(stock));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, at.x, at.y, at.x + g_geo.W(), at.y + g_geo.C());
  SelectObject(dc, brush);
  SelectObject(dc, pen);
}

// The pointed cell is cleared first, so that a click outside the cells chooses nothing. With cells
// of 176 by 140, dx = 200 and dy = 150 give column 1 and row 1, so cell 4 with its corner at (176,
// 140). The frame stays on the last cell when the cursor leaves.
void MouseMove() {
  g_pointed = -1;
  HWND dialog = ThumbWindow();
  POINT cursor{};
  RECT outer{};
  GetCursorPos(&cursor);
  GetWindowRect(dialog, &outer);
  const int dx = static_cast<int>(cursor.x - (outer.left + 5)), dy = static_cast<int>(cursor.y - (outer.top + 24));
  // Only the two rows a page has.
  if (dx <= 0 || dx >= 3 * g_geo.W() || dy <= 0 || dy >= 2 * g_geo.C()) return;
  const int cell = dx / g_geo.W() + 3 * (dy / g_geo.C());
  if (cell >= std::min(6, g_count - g_first)) return;
  g_pointed = cell;
  const POINT corner{(cell % 3) * g_geo.W(), (cell / 3) * g_geo.C()};
  if (corner.x == g_framed.x && corner.y == g_framed.y) return;
  HDC dc = GetDC(dialog);
  SetBkMode(dc, TRANSPARENT);
  if (g_framed.x >= 0) Outline(dc, g_framed, WHITE_PEN);
  Outline(dc, corner, BLACK_PEN);
  ReleaseDC(dialog, dc);
  g_framed = corner;
}

INT_PTR ThumbProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (h == ThumbBox().thumbs.Hwnd()) {
    if (m == WM_MOUSEMOVE) {
      MouseMove();
      return 1;
    }
    if (m == WM_LBUTTONDOWN) {
      if (g_pointed >= 0) {
        g_choice = g_first + g_pointed;
        ThumbBox().thumbs.Close();
      }
      return 1;
    }
  }
  return ThumbBox().thumbs.DefWndProc(h, m, unsigned(w), long(l));
}

int OnOpen(unsigned, unsigned, long) {
  g_first = 0;
  g_framed = {-1, -1};
  g_pointed = -1;
  g_choice = -1;
  HWND dialog = ThumbWindow();
  if (HDC dc = GetDC(dialog)) {
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm) && tm.tmAveCharWidth > 0 && tm.tmHeight > 0) {
      g_geo.w = static_cast<int>(tm.tmAveCharWidth);
      g_geo.h = static_cast<int>(tm.tmHeight);
    }
    ReleaseDC(dialog, dc);
  }
  FILE_DrawThumbPage(g_first);
  return 1;
}
int OnPaint(unsigned, unsigned, long) {
  // The background is erased and the window validated first, so that the
  // page drawn next stays.
  PAINTSTRUCT ps;
  if (BeginPaint(ThumbBox().thumbs.Hwnd(), &ps)) EndPaint(ThumbBox().thumbs.Hwnd(), &ps);
  FILE_DrawThumbPage(g_first);
  // The redraw has painted over the frame; forgetting it lets the next mouse move draw it again,
  // even in the same cell.
  g_framed = {-1, -1};
  return 1;
}
int OnClose(unsigned, unsigned, long) {
  g_choice = -1;
  ThumbBox().thumbs.Close();
  return 1;
}
int OnNextPage(unsigned, unsigned, long) {
  if (g_first + 6 < g_count) g_first += 6;
  FILE_DrawThumbPage(g_first);
  return 1;
}
int OnNextRow(unsigned, unsigned, long) {
  // The new page keeps at least one cell in its second row.
  if (g_first + 3 <= g_count - 4) g_first += 3;
  FILE_DrawThumbPage(g_first);
  return 1;
}
int OnPrevRow(unsigned, unsigned, long) {
  if (g_first - 3 >= 0) g_first -= 3;
  FILE_DrawThumbPage(g_first);
  return 1;
}
int OnPrevPage(unsigned, unsigned, long) {
  if (g_first != 0) g_first = std::max(0, g_first - 6);
  FILE_DrawThumbPage(g_first);
  return 1;
}
void BindThumbForm(ThumbForm& c) {
  // Nothing reads the array here, so the binding has to come from building the C_EVENT objects.
  const C_EVENT bindings[] = {
      {&c.thumbs, OnOpen, unsigned(CLIB_EV_CREATE)},        {&c.thumbs, OnPaint, unsigned(CLIB_EV_PAINT)},
      {&c.close, OnClose, unsigned(CLIB_EV_CLICKED)},       {&c.nextPage, OnNextPage, unsigned(CLIB_EV_CLICKED)},
      {&c.nextRow, OnNextRow, unsigned(CLIB_EV_CLICKED)},   {&c.prevRow, OnPrevRow, unsigned(CLIB_EV_CLICKED)},
      {&c.prevPage, OnPrevPage, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

// Steps by whole characters from the start, as a second byte alone can look like a lead byte. 29
// single bytes and then a double-byte character give 29 + 2 > 30 and a first line of 31 bytes; 15
// double-byte characters end at exactly 30. A null name gives two empty lines.
void FILE_SplitNameLines(const char* name, std::string* line1, std::string* line2) {
  const std::string n = name ? name : "";
  size_t cut = n.size() <= 30 ? n.size() : 30;
  if (n.size() > 30) {
    // Byte 30 (the 30th, index 29) starting a double-byte character goes with line 1.
    for (size_t i = 0; i < 30;) {
      const size_t step = sjis::IsLead(n[i]) ? 2 : 1;
      if (i + step > 30) {
        cut = 31;
        break;
      }
      i += step;
    }
  }
  if (line1) *line1 = n.substr(0, cut);
  if (line2) *line2 = cut < n.size() ? n.substr(cut) : std::string();
}

// Relies on Create() returning only after the dialog has closed, since the list is let go and the
// choice read right after it. The state is shared, so runs must not nest.
int FILE_RunThumbList(HWND owner, const std::vector<std::string>& files) {
  g_files = &files;
  g_count = static_cast<int>(files.size());
  g_choice = -1;
  if (owner) EnableWindow(owner, FALSE);
  ThumbBox().thumbs.Create();
  if (owner) {
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  g_files = nullptr;
  return g_choice;
}
