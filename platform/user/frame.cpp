// The non-client area of top-level windows: the frame, the caption with its
// close box, and the menu bar, drawn into the window's surface (the default
// window procedure's WM_NCPAINT). The menu bar's item layout is shared with
// the menu tracking, so that a click finds the item that was drawn there.
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/user/internal.h"
#include "platform/user/menu.h"
#include "platform/user/menubar.h"

using namespace userimpl;

namespace userimpl {

// Made on the first call and then shared for good, so callers select it and put the old font back
// but never delete it. The negative height asks for characters 12 pixels high rather than a cell
// of 12. MenuBarItems measures with the same font that PaintFrame draws with, which keeps the item
// widths right.
HFONT MenuFont() {
  static HFONT f = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "ＭＳ Ｐゴシック");
  return f;
}

static HFONT CaptionFont() {
  static HFONT f = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "ＭＳ Ｐゴシック");
  return f;
}

// The buffer starts empty, so a position without text gives "". A longer label is cut to 511 bytes
// and the terminator.
std::string MenuItemLabel(HMENU menu, int pos) {
  char buf[512] = "";
  GetMenuStringA(menu, static_cast<UINT>(pos), buf, sizeof buf, MF_BYPOSITION);
  return buf;
}

// DT_CALCRECT only measures and draws nothing. The caller must already have selected the menu
// font. An "&" prefix is not counted as a character, just as it is not when PaintFrame draws the
// label.
int MenuTextWidth(HDC dc, const std::string& text) {
  RECT r{0, 0, 0, 0};
  if (text.empty()) return 0;
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return r.right - r.left;
}

// One rectangle for each menu position, in window coordinates, so an index here is also a menu
// position. With a left inset of 4 and a first label 30 wide, the item takes 30 + 16 = 46 pixels,
// from 4 to 50, and the next starts at 50. A child window or one without a menu gives an empty
// list.
std::vector<RECT> MenuBarItems(HWND hwnd) {
  std::vector<RECT> out;
  Window* w = Find(hwnd);
  if (!w || !w->menu || (w->style & WS_CHILD)) return out;
  RECT in = NonClientInsets(w->style, w->exStyle, false);
  int width = w->rect.right - w->rect.left;
  int top = in.top, height = GetSystemMetrics(SM_CYMENU);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  int x = in.left;
  int n = GetMenuItemCount(w->menu);
  for (int i = 0; i < n; ++i) {
    std::string text = MenuItemLabel(w->menu, i);
    int cx = MenuTextWidth(dc, text) + 16;
    // The second test lets the first item onto the bar even when it is too wide by itself. A
    // skipped item leaves an empty rectangle to keep the indexes in step, and x stays put, so a
    // narrower item after it may still fit.
    if (x + cx > width - in.right && x > in.left) {
      // Items that do not fit stay off the bar (one row of items).
      out.push_back(RECT{0, 0, 0, 0});
      continue;
    }
    out.push_back(RECT{x, top, x + cx, top + height});
    x += cx;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

// The menu position to highlight, -1 for none, as a reference the caller may write to. The entry
// of a window that no longer exists is dropped first and made anew with -1.
int& MenuBarHot(HWND hwnd) {
  static std::map<HWND, int> hot;
  if (!Find(hwnd)) hot.erase(hwnd);
  auto it = hot.find(hwnd);
  if (it == hot.end()) it = hot.emplace(hwnd, -1).first;
  return it->second;
}

static void Fill(HDC dc, RECT r, int color) { FillRect(dc, &r, GetSysColorBrush(color)); }

// The dark sides are drawn last and so own the top right and bottom left corners: in a 10 x 10 box
// they cover row 9 and column 9 completely.
static void Edge(HDC dc, RECT r, int light, int dark) {
  Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, light);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, light);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
}

// Paints from the outside in, in window coordinates: frame, caption, menu bar. A child window or
// one without area is left alone.
void PaintFrame(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || (w->style & WS_CHILD)) return;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  if (width <= 0 || height <= 0) return;
  RECT in = NonClientInsets(w->style, w->exStyle, false);
  bool active = GetActiveWindow() == hwnd;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  // The left inset serves as the frame's thickness on all four sides; what the top inset has
  // beyond it is the caption's height.
  int b = in.left;
  if (b > 0) {
    // The frame: the face colour between a raised outer and inner edge.
    RECT all{0, 0, width, height};
    Fill(dc, RECT{0, 0, width, b}, COLOR_BTNFACE);
    Fill(dc, RECT{0, height - b, width, height}, COLOR_BTNFACE);
    Fill(dc, RECT{0, 0, b, height}, COLOR_BTNFACE);
    Fill(dc, RECT{width - b, 0, width, height}, COLOR_BTNFACE);
    // Two edges need two pixels. A thinner frame gets a single line instead.
    if (b >= 2) {
      Edge(dc, all, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
      InflateRect(&all, -1, -1);
      Edge(dc, all, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
    } else {
      FrameRect(dc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
  }
  int y = b;
  // WS_CAPTION is made of two style bits, so both must be set; a window with WS_BORDER alone gets
  // no caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int ch = in.top - b;
    RECT cap{b, b, width - b, b + ch};
    Fill(dc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    RECT text = cap;
    text.left += 4;
    if (w->style & WS_SYSMENU) {
      // The close box at the right end of the caption.
      int s = ch - 4;
      // For a caption 19 high, s is 15, which leaves 2 pixels above, below and to the right of the
      // box.
      RECT box{cap.right - 2 - s, cap.top + 2, cap.right - 2, cap.top + 2 + s};
      Fill(dc, box, COLOR_BTNFACE);
      Edge(dc, box, COLOR_3DHIGHLIGHT, COLOR_3DDKSHADOW);
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
      HGDIOBJ op = SelectObject(dc, pen);
      // Two passes one pixel apart thicken the cross. LineTo leaves out its end point, so the ends
      // are shifted by one: in a box 15 wide, both diagonals of the first pass cover columns 4 to
      // 10.
      for (int d = 0; d < 2; ++d) {
        MoveToEx(dc, box.left + 4 + d, box.top + 3, nullptr);
        LineTo(dc, box.right - 4 + d, box.bottom - 3);
        MoveToEx(dc, box.right - 5 + d, box.top + 3, nullptr);
        LineTo(dc, box.left + 3 + d, box.bottom - 3);
      }
      // The pen must be out of the device context before it is deleted.
      SelectObject(dc, op);
      DeleteObject(pen);
      // The title is cut off before the box instead of running under it.
      text.right = box.left - 2;
    }
    HGDIOBJ of = SelectObject(dc, CaptionFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawTextA(dc, w->text.c_str(), static_cast<int>(w->text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, of);
    y = cap.bottom;
  }
  if (w->menu) {
    int mh = GetSystemMetrics(SM_CYMENU);
    Fill(dc, RECT{b, y, width - b, y + mh}, COLOR_MENU);
    std::vector<RECT> items = MenuBarItems(hwnd);
    int hot = MenuBarHot(hwnd);
    HGDIOBJ of = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < items.size(); ++i) {
      RECT r = items[i];
      // Items that found no room are passed over, while i still counts menu positions.
      if (IsRectEmpty(&r)) continue;
      UINT state = GetMenuState(w->menu, static_cast<UINT>(i), MF_BYPOSITION);
      bool grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
      if (static_cast<int>(i) == hot) Fill(dc, r, COLOR_HIGHLIGHT);
      // The highlight colour wins over gray, so a disabled item under the highlight keeps readable
      // text.
      SetTextColor(dc, GetSysColor(static_cast<int>(i) == hot ? COLOR_HIGHLIGHTTEXT
                                   : grayed                   ? COLOR_GRAYTEXT
                                                              : COLOR_MENUTEXT));
      std::string t = MenuItemLabel(w->menu, static_cast<int>(i));
      DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(dc, of);
  }
  ReleaseDC(hwnd, dc);
}

}  // namespace userimpl
