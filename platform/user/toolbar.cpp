// The tool bar, its tool-tip window and the status bar (see toolbar.h).
#include "platform/user/toolbar.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/ctlcommon.h"

namespace userimpl {

namespace {

// Implements three window controls, a button bar, its text tip and a pane-divided status bar, as
// window procedures over per-window state. The bar and the status bar each fetch their state at
// the top of the procedure and fall back to default handling when there is none. In the bar,
// messages edit a list of buttons, and painting, hit testing and rectangle queries derive
// positions afresh from one layout routine, so no rectangle is stored. Mouse messages drive three
// indexes into that list (held, hovered, tipped), which insertions and deletions must keep in
// step. Commands and tip requests go out to a notify window as synchronous sends.
constexpr int kSeparator = 8;  // a separator's extent along the row
// While a button is raised or its tip shows, the bar looks every so often
// whether the pointer is still over it: the pointer that moves on into
// another window sends the bar no further move, and without the look the
// button stayed raised and its tip stayed over the next window.
constexpr UINT_PTR kLeaveTimer = 0x7B01;
constexpr UINT kLeaveMs = 100;

struct Image {
  HBITMAP bitmap = nullptr;  // the bar's own copy, one image wide
};

// State of one bar. The three indexes use -1 for none and refer to positions in `buttons`, not to
// command ids, so code that shifts the list has to adjust or reset them. `images` is indexed by a
// button's iBitmap.
struct Toolbar : ControlState {
  std::vector<TBBUTTON> buttons;
  std::vector<Image> images;
  int bmCx = 16, bmCy = 15;
  int btCx = 24, btCy = 22;
  int rows = 1;
  HWND notify = nullptr;  // TB_SETPARENT
  HWND tip = nullptr;
  int pressed = -1;  // index of the button held down
  int hot = -1;      // index under the mouse (flat bars raise it)
  int tipFor = -1;   // index whose tip shows
  // The tip is a popup owned by the bar, so the system may have destroyed it together with the bar
  // already; hence the IsWindow test before DestroyWindow.
  ~Toolbar() override {
    for (Image& i : images)
      if (i.bitmap) DeleteObject(i.bitmap);
    if (tip && IsWindow(tip)) DestroyWindow(tip);
  }
};

Toolbar* TB(HWND h) { return StateOf<Toolbar>(h); }

// A window set with TB_SETPARENT takes precedence; setting null there brings back the default
// target.
HWND Target(HWND h, Toolbar* t) { return t->notify ? t->notify : NotifyTarget(h); }

// A separator answers to its command only when it carries one (a bar may
// keep a control's place on a separator named by the control's id).
int IndexOf(Toolbar* t, int id) {
  // The first match wins, so with duplicate command ids the later buttons can't be reached by id.
  for (size_t i = 0; i < t->buttons.size(); ++i)
    if (t->buttons[i].idCommand == id && (id != 0 || !(t->buttons[i].fsStyle & TBSTYLE_SEP))) return static_cast<int>(i);
  return -1;
}

// Items per row: all of them on one row (one column with CCS_VERT), else
// the count divided by the rows, rounded up.
int PerRow(HWND h, Toolbar* t) {
  // Hidden items are counted here although Layout gives them no column, so a bar with hidden
  // buttons can fill fewer rows than asked for.
  int n = static_cast<int>(t->buttons.size());
  if (n == 0) return 1;
  if (t->rows <= 1) return (StyleOf(h) & CCS_VERT) ? 1 : n;
  // Ten items on three rows give (10 + 2) / 3 = 4 per row, that is rows of 4, 4 and 2.
  return std::max(1, (n + t->rows - 1) / t->rows);
}

// Every item's rectangle in client coordinates; hidden items are empty.
std::vector<RECT> Layout(HWND h, Toolbar* t) {
  std::vector<RECT> out(t->buttons.size());
  int per = PerRow(h, t);
  // CCS_VERT counts only while there is a single row; with more rows the items run left to right
  // and wrap.
  bool vert = t->rows <= 1 && (StyleOf(h) & CCS_VERT);
  int x = 0, y = 0, col = 0;
  for (size_t i = 0; i < t->buttons.size(); ++i) {
    const TBBUTTON& b = t->buttons[i];
    if (b.fsState & TBSTATE_HIDDEN) {
      // The item takes no space and no column, but its slot stays in the result so that rectangle
      // i still belongs to button i. PtInRect fails on an empty rectangle, which keeps hidden
      // buttons from being hit.
      out[i] = RECT{x, y, x, y};
      continue;
    }
    bool sep = (b.fsStyle & TBSTYLE_SEP) != 0;
    // A separator's image number is its width when it gives one.
    int w = sep && !vert ? (b.iBitmap > 0 ? b.iBitmap : kSeparator) : t->btCx;
    // In a vertical bar a separator is as wide as a button and its extent runs downwards; its
    // iBitmap is then ignored.
    int hh = sep && vert ? kSeparator : t->btCy;
    out[i] = RECT{x, y, x + w, y + hh};
    // With the default 24 by 22 buttons, two buttons around a plain separator on one row start at
    // x = 0 and x = 32 (24 + 8). In a vertical bar the second starts at y = 30 (22 + 8).
    if (vert) {
      y += hh;
    } else if (++col >= per) {
      col = 0;
      x = 0;
      y += t->btCy;
    } else {
      x += w;
    }
  }
  return out;
}

// Finds the button under a client point for the mouse handlers. Separators give -1 like empty
// space, while disabled buttons are still found, so that they can show a tip; callers test the
// enabled state themselves.
int HitIndex(HWND h, Toolbar* t, POINT p) {
  std::vector<RECT> rs = Layout(h, t);
  for (size_t i = 0; i < rs.size(); ++i)
    if (!(t->buttons[i].fsStyle & TBSTYLE_SEP) && PtInRect(&rs[i], p)) return static_cast<int>(i);
  return -1;
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// The image drawn greyed: its ink as an embossed shadow.
void DrawGreyed(HDC dc, HDC src, int x, int y, int w, int hgt, COLORREF face) {
  // The face colour counts as background and the highlight colour as part of the picture's own
  // relief; neither is ink. CLR_INVALID is what GetPixel returns for a point it can't read.
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  for (int j = 0; j < hgt; ++j)
    for (int i = 0; i < w; ++i) {
      COLORREF c = GetPixel(src, i, j);
      if (c == face || c == light || c == CLR_INVALID) continue;
      SetPixel(dc, x + i + 1, y + j + 1, light);
    }
  // The shadow goes on in a second pass, after all highlights: in a single pass the highlight of
  // one pixel, set one step right and down, would overwrite the shadow of a neighbour.
  for (int j = 0; j < hgt; ++j)
    for (int i = 0; i < w; ++i) {
      COLORREF c = GetPixel(src, i, j);
      if (c == face || c == light || c == CLR_INVALID) continue;
      SetPixel(dc, x + i, y + j, shadow);
    }
}

void PaintToolbar(HWND h, Toolbar* t) {
  Paint p(h);
  if (!p.dc) return;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  FillSolid(p.dc, p.client, face);
  bool flat = (StyleOf(h) & TBSTYLE_FLAT) != 0;
  bool vert = t->rows <= 1 && (StyleOf(h) & CCS_VERT);
  std::vector<RECT> rs = Layout(h, t);
  HDC mem = CreateCompatibleDC(p.dc);
  for (size_t i = 0; i < t->buttons.size(); ++i) {
    const TBBUTTON& b = t->buttons[i];
    RECT r = rs[i];
    if (b.fsState & TBSTATE_HIDDEN) continue;
    if (b.fsStyle & TBSTYLE_SEP) {
      if (vert)
        HLine(p.dc, r.left + 2, r.right - 2, (r.top + r.bottom) / 2, GetSysColor(COLOR_BTNSHADOW));
      else
        VLine(p.dc, (r.left + r.right) / 2, r.top + 2, r.bottom - 2, GetSysColor(COLOR_BTNSHADOW));
      continue;
    }
    // An indeterminate button is drawn greyed like a disabled one, and WM_LBUTTONDOWN refuses it
    // in the same way.
    bool enabled = (b.fsState & TBSTATE_ENABLED) && !(b.fsState & TBSTATE_INDETERMINATE);
    bool down = (b.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) != 0;
    // The fill leaves a one-pixel margin for the edge drawn next, and it has to come before the
    // image, which would otherwise be covered.
    if (b.fsState & TBSTATE_CHECKED) {
      RECT in = r;
      InflateRect(&in, -1, -1);
      FillSolid(p.dc, in, GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    if (down)
      Edge(p.dc, r, false, false);
    else if (!flat || (enabled && static_cast<int>(i) == t->hot))
      Edge(p.dc, r, true, false);
    // A 16 by 15 image in a 24 by 22 button sits at offset (4, 3), and at (5, 4) when the button
    // is down, which makes it appear to move with the press.
    int ix = r.left + (r.right - r.left - t->bmCx) / 2 + (down ? 1 : 0);
    int iy = r.top + (r.bottom - r.top - t->bmCy) / 2 + (down ? 1 : 0);
    // Callers may give an image number that no added image backs; such a button is painted with
    // its edge alone.
    if (b.iBitmap >= 0 && b.iBitmap < static_cast<int>(t->images.size()) && t->images[b.iBitmap].bitmap && mem) {
      HGDIOBJ old = SelectObject(mem, t->images[b.iBitmap].bitmap);
      if (enabled)
        BitBlt(p.dc, ix, iy, t->bmCx, t->bmCy, mem, 0, 0, SRCCOPY);
      else
        DrawGreyed(p.dc, mem, ix, iy, t->bmCx, t->bmCy, face);
      // The bar's bitmap has to leave the memory context before the context is deleted or the
      // bitmap itself is freed.
      SelectObject(mem, old);
    }
  }
  if (mem) DeleteDC(mem);
}

// The tip shows next to the button, below the mouse.
void ShowTip(HWND h, Toolbar* t, int index) {
  // Mouse moves call this repeatedly; staying on the same button ends here, so its text is asked
  // for once and not on each move. An index of -1 takes the tip down.
  if (index == t->tipFor) return;
  HWND target = Target(h, t);
  // The old tip is taken back before `tipFor` changes, because the TTN_POP notification carries
  // the command id of the button it belonged to.
  if (t->tipFor >= 0) {
    NMHDR pop{t->tip, static_cast<UINT_PTR>(t->buttons[t->tipFor].idCommand), TTN_POP};
    if (target) SendMessageA(target, WM_NOTIFY, pop.idFrom, reinterpret_cast<LPARAM>(&pop));
    if (t->tip) ShowWindow(t->tip, SW_HIDE);
  }
  // Recorded before the text is requested, so a button whose owner supplies no text isn't asked
  // about again while the pointer rests on it.
  t->tipFor = index;
  if (index < 0 || !(StyleOf(h) & TBSTYLE_TOOLTIPS) || !target) return;
  // The tip window is made on first need and then reused for every button of this bar.
  if (!t->tip)
    t->tip = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSA, "", WS_POPUP, 0, 0, 10, 10, h, nullptr,
                             nullptr, nullptr);
  NMTTDISPINFOA info{};
  info.hdr = NMHDR{t->tip, static_cast<UINT_PTR>(t->buttons[index].idCommand), TTN_NEEDTEXTA};
  info.uFlags = 0;
  SendMessageA(target, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  // The owner handles the request synchronously and may destroy the bar while doing so, which
  // frees `t`. The window is therefore tested before `t` is read again.
  if (!IsWindow(h) || !t->tip) return;
  // The owner may point lpszText at its own string or fill the szText buffer inside the structure.
  const char* text = info.lpszText ? info.lpszText : info.szText;
  if (!text || !*text) return;
  std::vector<RECT> rs = Layout(h, t);
  POINT at{rs[index].left, rs[index].bottom + 2};
  ClientToScreen(h, &at);
  SetWindowTextA(t->tip, text);
  HDC dc = GetDC(t->tip);
  // An estimate in case no device context can be had: six pixels per character, so a four-letter
  // text gives 24 by 12 and a window of 32 by 16.
  SIZE sz{static_cast<LONG>(std::strlen(text) * 6), 12};
  if (dc) {
    HGDIOBJ old = SelectWindowFont(t->tip, dc);
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &sz);
    SelectObject(dc, old);
    ReleaseDC(t->tip, dc);
  }
  // The extra 8 and 4 pixels make room for the 3 and 2 pixel insets ToolTipProc leaves on each
  // side. SWP_NOACTIVATE keeps the focus where the user is working.
  SetWindowPos(t->tip, HWND_TOPMOST, at.x, at.y, sz.cx + 8, sz.cy + 4, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Shared by the messages that switch one state bit. The result tells whether the id was found, not
// whether anything changed; a repaint follows only a real change, so owners may refresh button
// states often without flicker.
LRESULT SetState(HWND h, Toolbar* t, int id, BYTE mask, bool on) {
  int i = IndexOf(t, id);
  if (i < 0) return FALSE;
  BYTE old = t->buttons[i].fsState;
  t->buttons[i].fsState = on ? (old | mask) : (old & ~mask);
  if (old != t->buttons[i].fsState) Redraw(h);
  return TRUE;
}

// Three-valued: -1 means that no button has the id, so a caller testing for non-zero would take an
// unknown button for one with the bit set.
LRESULT IsState(Toolbar* t, int id, BYTE mask) {
  int i = IndexOf(t, id);
  if (i < 0) return -1;
  return (t->buttons[i].fsState & mask) ? TRUE : FALSE;
}

// A copy of one image of a bitmap strip.
HBITMAP CopyImage(HBITMAP src, int index, int cx, int cy) {
  HDC screen = GetDC(nullptr);
  HBITMAP out = CreateCompatibleBitmap(screen, cx, cy);
  HDC a = CreateCompatibleDC(screen), b = CreateCompatibleDC(screen);
  if (out && a && b) {
    HGDIOBJ oa = SelectObject(a, src), ob = SelectObject(b, out);
    RECT r{0, 0, cx, cy};
    // Pixels the copy below leaves unwritten show the button face, which DrawGreyed also treats as
    // background.
    FillSolid(b, r, GetSysColor(COLOR_BTNFACE));
    // Images lie side by side in the strip: with a width of 16, image 3 starts at x = 48.
    BitBlt(b, 0, 0, cx, cy, a, index * cx, 0, SRCCOPY);
    // Both bitmaps are deselected before the contexts go, since the caller may delete `src` right
    // afterwards and keeps `out` for later selection.
    SelectObject(a, oa);
    SelectObject(b, ob);
  }
  if (a) DeleteDC(a);
  if (b) DeleteDC(b);
  ReleaseDC(nullptr, screen);
  return out;
}

}  // namespace

LRESULT CALLBACK ToolbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Toolbar* t = TB(h);
  if (!t) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: PaintToolbar(h, t); return 0;
    case WM_ERASEBKGND: return 1;
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_SETBITMAPSIZE:
      if (LOWORD(lp) == 0 || HIWORD(lp) == 0) return FALSE;
      // TB_ADDBITMAP cuts its strip with this size, so it has to be set before images are added;
      // copies already made keep their old size.
      t->bmCx = LOWORD(lp), t->bmCy = HIWORD(lp);
      return TRUE;
    case TB_SETBUTTONSIZE:
      if (LOWORD(lp) == 0 || HIWORD(lp) == 0) return FALSE;
      t->btCx = LOWORD(lp), t->btCy = HIWORD(lp);
      Redraw(h);
      return TRUE;
    case TB_GETBUTTONSIZE: return MAKELONG(t->btCx, t->btCy);
    case TB_ADDBITMAP: {
      const TBADDBITMAP* ab = reinterpret_cast<const TBADDBITMAP*>(lp);
      int n = static_cast<int>(wp);
      if (!ab || n <= 0) return -1;
      // With an instance handle, nID names a resource that is loaded here and must be deleted
      // here. Without one, nID carries the caller's bitmap handle, which stays the caller's.
      HBITMAP src = ab->hInst ? LoadBitmapA(ab->hInst, MAKEINTRESOURCEA(ab->nID))
                              : reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(ab->nID));
      if (!src) return -1;
      int first = static_cast<int>(t->images.size());
      for (int i = 0; i < n; ++i) {
        HBITMAP copy = CopyImage(src, i, t->bmCx, t->bmCy);
        if (!copy) {
          // All or nothing: if image 3 of 5 fails, the ones added by this call are removed again,
          // so image numbers handed out earlier and later stay consistent.
          while (static_cast<int>(t->images.size()) > first) {
            DeleteObject(t->images.back().bitmap);
            t->images.pop_back();
          }
          if (ab->hInst) DeleteObject(src);
          return -1;
        }
        t->images.push_back(Image{copy});
      }
      if (ab->hInst) DeleteObject(src);
      // The number of the first new image, which callers add to their own offsets to get iBitmap
      // values.
      return first;
    }
    case TB_CHANGEBITMAP: {
      int i = IndexOf(t, static_cast<int>(wp));
      if (i < 0) return FALSE;
      t->buttons[i].iBitmap = static_cast<int>(LOWORD(lp));
      Redraw(h);
      return TRUE;
    }
    case TB_GETBITMAP: {
      int i = IndexOf(t, static_cast<int>(wp));
      return i < 0 ? -1 : t->buttons[i].iBitmap;
    }
    case TB_INSERTBUTTONA: {
      const TBBUTTON* b = reinterpret_cast<const TBBUTTON*>(lp);
      if (!b) return FALSE;
      int at = static_cast<int>(wp);
      int n = static_cast<int>(t->buttons.size());
      // An index out of range, such as -1, appends.
      if (at < 0 || at > n) at = n;
      t->buttons.insert(t->buttons.begin() + at, *b);
      // Keeps the held button the same one: with button 2 held, an insertion at 1 moves it to 3,
      // and the release then still finds it.
      if (t->pressed >= at) ++t->pressed;
      t->hot = t->tipFor = -1;
      Redraw(h);
      return TRUE;
    }
    case TB_ADDBUTTONSA: {
      const TBBUTTON* b = reinterpret_cast<const TBBUTTON*>(lp);
      if (!b) return FALSE;
      for (WPARAM i = 0; i < wp; ++i) t->buttons.push_back(b[i]);
      Redraw(h);
      return TRUE;
    }
    case TB_DELETEBUTTON: {
      int at = static_cast<int>(wp);
      if (at < 0 || at >= static_cast<int>(t->buttons.size())) return FALSE;
      t->buttons.erase(t->buttons.begin() + at);
      // After the erase the old indexes could name a different button or lie past the end.
      t->pressed = t->hot = t->tipFor = -1;
      Redraw(h);
      return TRUE;
    }
    case TB_GETBUTTON: {
      int at = static_cast<int>(wp);
      TBBUTTON* out = reinterpret_cast<TBBUTTON*>(lp);
      if (!out || at < 0 || at >= static_cast<int>(t->buttons.size())) return FALSE;
      *out = t->buttons[at];
      return TRUE;
    }
    case TB_SETCMDID: {
      int at = static_cast<int>(wp);
      if (at < 0 || at >= static_cast<int>(t->buttons.size())) return FALSE;
      t->buttons[at].idCommand = static_cast<int>(lp);
      return TRUE;
    }
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(t->buttons.size());
    case TB_COMMANDTOINDEX: return IndexOf(t, static_cast<int>(wp));
    case TB_GETITEMRECT: {
      int at = static_cast<int>(wp);
      RECT* out = reinterpret_cast<RECT*>(lp);
      if (!out || at < 0 || at >= static_cast<int>(t->buttons.size())) return FALSE;
      *out = Layout(h, t)[at];
      return TRUE;
    }
    case TB_HITTEST: {
      const POINT* p = reinterpret_cast<const POINT*>(lp);
      if (!p) return -1;
      std::vector<RECT> rs = Layout(h, t);
      for (size_t i = 0; i < rs.size(); ++i)
        if (PtInRect(&rs[i], *p)) return (t->buttons[i].fsStyle & TBSTYLE_SEP) ? -static_cast<LRESULT>(i) - 1 : i;
      return -1;
    }
    case TB_ENABLEBUTTON: return SetState(h, t, static_cast<int>(wp), TBSTATE_ENABLED, LOWORD(lp) != 0);
    case TB_CHECKBUTTON: return SetState(h, t, static_cast<int>(wp), TBSTATE_CHECKED, LOWORD(lp) != 0);
    case TB_PRESSBUTTON: return SetState(h, t, static_cast<int>(wp), TBSTATE_PRESSED, LOWORD(lp) != 0);
    case TB_HIDEBUTTON: return SetState(h, t, static_cast<int>(wp), TBSTATE_HIDDEN, LOWORD(lp) != 0);
    case TB_INDETERMINATE: return SetState(h, t, static_cast<int>(wp), TBSTATE_INDETERMINATE, LOWORD(lp) != 0);
    case TB_ISBUTTONENABLED: return IsState(t, static_cast<int>(wp), TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED: return IsState(t, static_cast<int>(wp), TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED: return IsState(t, static_cast<int>(wp), TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN: return IsState(t, static_cast<int>(wp), TBSTATE_HIDDEN);
    case TB_ISBUTTONINDETERMINATE: return IsState(t, static_cast<int>(wp), TBSTATE_INDETERMINATE);
    case TB_SETSTATE: {
      int i = IndexOf(t, static_cast<int>(wp));
      if (i < 0) return FALSE;
      t->buttons[i].fsState = static_cast<BYTE>(LOWORD(lp));
      Redraw(h);
      return TRUE;
    }
    case TB_GETSTATE: {
      int i = IndexOf(t, static_cast<int>(wp));
      return i < 0 ? -1 : t->buttons[i].fsState;
    }
    case TB_SETROWS: {
      // Never more rows than buttons; with FALSE in the high word never more than asked.
      int n = std::max<int>(1, static_cast<int>(t->buttons.size()));
      int rows = std::max(1, static_cast<int>(LOWORD(wp)));
      // The count is limited by the buttons present now, so rows should be set after the buttons
      // are added.
      t->rows = std::min(rows, n);
      if (RECT* out = reinterpret_cast<RECT*>(lp)) {
        *out = RECT{0, 0, 0, 0};
        // UnionRect ignores empty rectangles, so hidden buttons don't stretch the bounds returned
        // to the caller.
        for (const RECT& r : Layout(h, t)) UnionRect(out, out, &r);
      }
      Redraw(h);
      return 0;
    }
    case TB_GETROWS: return t->rows;
    case TB_SETPARENT: {
      // Read before the change, since the previous target is the result.
      HWND old = Target(h, t);
      t->notify = reinterpret_cast<HWND>(wp);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(t->tip);
    case TB_SETTOOLTIPS: t->tip = reinterpret_cast<HWND>(wp); return 0;
    case TB_AUTOSIZE: return 0;
    case WM_LBUTTONDOWN:
    // A double click counts as another press, so fast repeated clicking loses no command.
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      int i = HitIndex(h, t, p);
      ShowTip(h, t, -1);
      if (i < 0 || !(t->buttons[i].fsState & TBSTATE_ENABLED) || (t->buttons[i].fsState & TBSTATE_INDETERMINATE))
        return 0;
      t->pressed = i;
      t->buttons[i].fsState |= TBSTATE_PRESSED;
      // Capture brings the button-up here even when the pointer has left the bar; without it the
      // button could stay down.
      SetCapture(h);
      Redraw(h);
      return 0;
    }
    case WM_LBUTTONUP: {
      // Taken before ReleaseCapture, which sends WM_CAPTURECHANGED at once, and that handler
      // resets `pressed` to -1.
      int i = t->pressed;
      if (GetCapture() == h) ReleaseCapture();
      if (i < 0 || i >= static_cast<int>(t->buttons.size())) return 0;
      t->pressed = -1;
      t->buttons[i].fsState &= ~TBSTATE_PRESSED;
      Redraw(h);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // Letting go over another button or outside the bar cancels the click.
      if (HitIndex(h, t, p) != i) return 0;
      int id = t->buttons[i].idCommand;
      // The check flips before the command is sent, so a handler that asks for the state sees the
      // new one.
      if (t->buttons[i].fsStyle & TBSTYLE_CHECK) t->buttons[i].fsState ^= TBSTATE_CHECKED;
      // The last use of the state: the handler may destroy the bar. The id was copied out
      // beforehand for the same reason that nothing is read from `t` afterwards.
      if (HWND target = Target(h, t)) SendMessageA(target, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(h));
      return 0;
    }
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      int i = HitIndex(h, t, p);
      if (i != t->hot) {
        t->hot = i;
        if (StyleOf(h) & TBSTYLE_FLAT) Redraw(h);
      }
      // No tip appears while a button is held.
      if (t->pressed < 0) ShowTip(h, t, i);
      // Setting a timer with the same id replaces the running one, so each move starts the 100 ms
      // afresh and timers don't pile up.
      if (t->hot >= 0 || t->tipFor >= 0) SetTimer(h, kLeaveTimer, kLeaveMs, nullptr);
      return 0;
    }
    case WM_TIMER: {
      if (wp != kLeaveTimer) return DefWindowProcA(h, msg, wp, lp);
      POINT at{};
      GetCursorPos(&at);
      // Still over the bar, or in the middle of a press: the timer keeps running and looks again
      // at the next tick.
      if (GetCapture() == h || WindowFromPoint(at) == h) return 0;
      KillTimer(h, kLeaveTimer);
      ShowTip(h, t, -1);
      if (t->hot >= 0) {
        t->hot = -1;
        if (StyleOf(h) & TBSTYLE_FLAT) Redraw(h);
      }
      return 0;
    }
    // Also reached when another window takes the capture during a press. The button comes up and
    // no command is sent, because WM_LBUTTONUP then finds nothing held.
    case WM_CAPTURECHANGED:
      if (t->pressed >= 0 && t->pressed < static_cast<int>(t->buttons.size()))
        t->buttons[t->pressed].fsState &= ~TBSTATE_PRESSED;
      t->pressed = -1;
      Redraw(h);
      return 0;
    case WM_SHOWWINDOW:
      // The tip is a top-level window of its own and wouldn't vanish along with a hidden child
      // bar.
      if (!wp) ShowTip(h, t, -1);
      return DefWindowProcA(h, msg, wp, lp);
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

// ---- Tool-tip window -------------------------------------------------------

LRESULT CALLBACK ToolTipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      Paint p(h);
      if (!p.dc) return 0;
      FillSolid(p.dc, p.client, GetSysColor(COLOR_INFOBK));
      HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
      FrameRect(p.dc, &p.client, frame);
      DeleteObject(frame);
      RECT r = p.client;
      InflateRect(&r, -3, -2);
      Text(p.dc, RawText(h).c_str(), r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
           GetSysColor(COLOR_INFOTEXT));
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    // The click is still delivered after this answer, so the button cases below get to hide the
    // tip.
    case WM_MOUSEACTIVATE: return 3;  // no activation
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: ShowWindow(h, SW_HIDE); return 0;
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

// ---- Status bar -------------------------------------------------------------

namespace {

// One pane. `right` is its right edge in client coordinates, with a negative value meaning the
// bar's right end; its left edge is the preceding pane's `right`.
struct Part {
  int right = -1;
  std::string text;
  UINT type = 0;  // SBT_* flags
  LPARAM data = 0;
};

struct Status : ControlState {
  // Starts with one pane over the full width, so text can be set for pane 0 before SB_SETPARTS is
  // ever sent.
  std::vector<Part> parts = std::vector<Part>(1);
  int minHeight = 0;
};

Status* SB(HWND h) { return StateOf<Status>(h); }

// Computed from the current client area, so panes follow a resize. With edges 100, 200 and -1 in a
// 300 wide bar, pane 1 is 100 to 200 and pane 2 is 200 to 300. At a width of 150 pane 1 ends at
// 150 and pane 2 becomes empty.
RECT PartRect(HWND h, Status* s, int i) {
  RECT c;
  GetClientRect(h, &c);
  int left = i == 0 ? 0 : s->parts[i - 1].right;
  int right = s->parts[i].right < 0 ? c.right : s->parts[i].right;
  // Nothing is left after a pane that reaches the end, so its successor starts there and has no
  // width.
  if (i > 0 && s->parts[i - 1].right < 0) left = c.right;
  return RECT{std::min<LONG>(left, c.right), c.top + 2, std::min<LONG>(right, c.right), c.bottom};
}

void PaintStatus(HWND h, Status* s) {
  Paint p(h);
  if (!p.dc) return;
  FillSolid(p.dc, p.client, GetSysColor(COLOR_BTNFACE));
  for (size_t i = 0; i < s->parts.size(); ++i) {
    RECT r = PartRect(h, s, static_cast<int>(i));
    // Panes squeezed out by a narrow bar are skipped, owner-drawn ones included, so the owner gets
    // no request for them.
    if (r.right <= r.left) continue;
    const Part& part = s->parts[i];
    if (!(part.type & SBT_NOBORDERS)) Edge(p.dc, r, (part.type & SBT_POPOUT) != 0, false);
    RECT in = r;
    InflateRect(&in, -1, -1);
    // The owner paints inside the edge already drawn and gets back, as itemData, the value it
    // passed with SB_SETTEXTA.
    if (part.type & SBT_OWNERDRAW) {
      DRAWITEMSTRUCT di{};
      di.CtlType = 0;
      di.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
      di.itemID = static_cast<UINT>(i);
      di.itemAction = ODA_DRAWENTIRE;
      di.hwndItem = h;
      di.hDC = p.dc;
      di.rcItem = in;
      di.itemData = static_cast<ULONG_PTR>(part.data);
      if (HWND t = NotifyTarget(h)) SendMessageA(t, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
      continue;
    }
    in.left += 2;
    Text(p.dc, part.text.c_str(), in, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, GetSysColor(COLOR_BTNTEXT));
  }
}

}  // namespace

LRESULT CALLBACK StatusBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Status* s = SB(h);
  if (!s) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: PaintStatus(h, s); return 0;
    case WM_ERASEBKGND: return 1;
    case SB_SETPARTS: {
      int n = static_cast<int>(wp);
      const int* rights = reinterpret_cast<const int*>(lp);
      if (n <= 0 || n > kStatusMaxParts || !rights) return FALSE;
      // Panes that remain keep their text and type; added ones start empty, and those beyond the
      // new count are dropped.
      s->parts.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) s->parts[i].right = rights[i];
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      int n = static_cast<int>(s->parts.size());
      // At most `wp` edges are written, but the result is the full count, so a call with a null
      // pointer serves to ask for the size.
      if (int* out = reinterpret_cast<int*>(lp))
        for (int i = 0; i < n && i < static_cast<int>(wp); ++i) out[i] = s->parts[i].right;
      return n;
    }
    case SB_SETTEXTA: {
      int i = static_cast<int>(wp & 0xFF);
      if (i >= static_cast<int>(s->parts.size())) return FALSE;
      Part& part = s->parts[i];
      // The low byte of `wp` is the pane and the next byte its drawing type: 0x0202 means pane 2
      // with type 0x0200.
      part.type = static_cast<UINT>(wp & 0xFF00);
      part.data = lp;
      // For an owner-drawn pane `lp` is an opaque value, never read as a string. Otherwise the
      // text is copied, so the caller may free its buffer, and null clears the pane.
      if (part.type & SBT_OWNERDRAW)
        part.text.clear();
      else
        part.text = lp ? reinterpret_cast<const char*>(lp) : "";
      RECT r = PartRect(h, s, i);
      InvalidateRect(h, &r, TRUE);
      return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      int i = static_cast<int>(wp & 0xFF);
      if (i >= static_cast<int>(s->parts.size())) return 0;
      const Part& part = s->parts[i];
      if (msg == SB_GETTEXTA) {
        if (part.type & SBT_OWNERDRAW) return static_cast<LRESULT>(part.data);
        // The terminating zero is copied too, so the buffer must hold one character more than the
        // length SB_GETTEXTLENGTHA reports.
        if (char* out = reinterpret_cast<char*>(lp)) std::memcpy(out, part.text.c_str(), part.text.size() + 1);
      }
      // Low word length, high word type: a five-character text of type 0x0200 gives 0x02000005.
      return MAKELONG(static_cast<WORD>(part.text.size()), static_cast<WORD>(part.type));
    }
    case SB_GETRECT: {
      int i = static_cast<int>(wp);
      RECT* out = reinterpret_cast<RECT*>(lp);
      if (!out || i < 0 || i >= static_cast<int>(s->parts.size())) return FALSE;
      *out = PartRect(h, s, i);
      return TRUE;
    }
    case SB_GETBORDERS: {
      if (int* out = reinterpret_cast<int*>(lp)) out[0] = 0, out[1] = 2, out[2] = 2;
      return TRUE;
    }
    case SB_SETMINHEIGHT: s->minHeight = static_cast<int>(wp); return 0;
    case SB_SIMPLE: return 0;
    case WM_GETFONT: {
      // Until a font is set, a status bar writes in the system's status
      // font (the GUI font), not in the device context's larger system font,
      // which the panes' widths were never made for.
      LRESULT f = DefWindowProcA(h, msg, wp, lp);
      return f ? f : reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace userimpl
