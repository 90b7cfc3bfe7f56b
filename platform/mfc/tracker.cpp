// The rectangle tracker: its frame and handles, and the mouse loop that moves
// or resizes it (afxext.h).
#include <algorithm>

#include "platform/mfc/afxext.h"

namespace {

// Being odd, it has a middle pixel, so a side's handle can sit evenly about the side's centre.
constexpr int kHandle = 7;  // handle squares, inside the rectangle

// Handles 0 to 3 are the corners, clockwise from the top left; 4 to 7 are the middles of the
// sides, clockwise from the top. Track picks the edges to move by these numbers, so the two must
// change together. For 50..150 across, handle 4 starts at 100 - 3 = 97.
CRect HandleRect(const CRect& r, int handle) {
  int cx = (r.left + r.right) / 2 - kHandle / 2, cy = (r.top + r.bottom) / 2 - kHandle / 2;
  int x = 0, y = 0;
  switch (handle) {
    case 0: x = r.left, y = r.top; break;
    case 1: x = r.right - kHandle, y = r.top; break;
    case 2: x = r.right - kHandle, y = r.bottom - kHandle; break;
    case 3: x = r.left, y = r.bottom - kHandle; break;
    case 4: x = cx, y = r.top; break;
    case 5: x = r.right - kHandle, y = cy; break;
    case 6: x = cx, y = r.bottom - kHandle; break;
    default: x = r.left, y = cy; break;
  }
  return CRect(x, y, x + kHandle, y + kHandle);
}

// Right and bottom edges lie outside, as is usual for a RECT.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool Resizable(UINT style) { return (style & (CRectTracker::resizeInside | CRectTracker::resizeOutside)) != 0; }

}  // namespace

void CRectTracker::Draw(CDC* dc) const {
  HDC h = dc ? dc->GetSafeHdc() : nullptr;
  if (!h) return;
  CRect r = m_rect;
  if (m_nStyle & hatchInside) {
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    // Leaves what lies between the hatch lines as it was.
    int mode = SetBkMode(h, TRANSPARENT);
    HGDIOBJ old = SelectObject(h, hatch);
    HGDIOBJ oldPen = SelectObject(h, GetStockObject(NULL_PEN));
    // Without a pen, Rectangle fills one pixel less at the right and bottom; the added 1 makes up
    // for it.
    Rectangle(h, r.left, r.top, r.right + 1, r.bottom + 1);
    SelectObject(h, oldPen);
    // The old brush goes back first, because GDI does not delete an object still selected into a
    // context.
    SelectObject(h, old);
    SetBkMode(h, mode);
    DeleteObject(hatch);
  }
  if (m_nStyle & (solidLine | dottedLine)) {
    HPEN pen = CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(h, pen);
    // An empty brush keeps the outline from painting over the hatch or the contents.
    HGDIOBJ oldBrush = SelectObject(h, GetStockObject(NULL_BRUSH));
    Rectangle(h, r.left, r.top, r.right, r.bottom);
    SelectObject(h, oldBrush);
    SelectObject(h, oldPen);
    DeleteObject(pen);
  }
  if (Resizable(m_nStyle)) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int i = 0; i < 8; ++i) {
      CRect hr = HandleRect(r, i);
      FillRect(h, &hr, black);
    }
  }
}

int CRectTracker::HitTest(CPoint point) const {
  // Handles lie within the rectangle, so they are tried before the inside. Where they overlap in a
  // small rectangle the lower number wins, which favours corners.
  if (Resizable(m_nStyle))
    for (int i = 0; i < 8; ++i)
      if (Inside(HandleRect(m_rect, i), point)) return i;
  return Inside(m_rect, point) ? 8 : -1;
}

// Runs its own message loop until the drag ends, and returns TRUE only if the rectangle ended up
// different. A miss returns before the capture is taken.
BOOL CRectTracker::Track(CWnd* wnd, CPoint point, BOOL) {
  int handle = HitTest(point);
  if (!wnd || !wnd->m_hWnd || handle < 0) return FALSE;
  if (!Resizable(m_nStyle)) handle = 8;
  // Each move is reckoned from this copy and not from the last position, so steps do not add up
  // errors, and a cancel can restore it.
  const CRect start = m_rect;
  SetCapture(wnd->m_hWnd);
  bool cancelled = false, done = false;
  while (!done) {
    MSG msg;
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
      // The loop has swallowed the quit message; it is posted again so that the caller's loop ends
      // too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      cancelled = true;
      break;
    }
    switch (msg.message) {
      case WM_LBUTTONUP:
      case WM_MOUSEMOVE: {
        // With the capture held, the mouse may be left of or above the window. The cast keeps the
        // sign: 0xFFF6 is -10, not 65526.
        int dx = static_cast<short>(LOWORD(msg.lParam)) - point.x;
        int dy = static_cast<short>(HIWORD(msg.lParam)) - point.y;
        CRect r = start;
        if (handle == 8) {
          r = CRect(start.left + dx, start.top + dy, start.right + dx, start.bottom + dy);
        } else {
          // The opposite edge stays put and limits this one, so dragging past it stops at the
          // minimum size and does not turn the rectangle over.
          if (handle == 0 || handle == 3 || handle == 7) r.left = std::min(start.left + dx, r.right - m_sizeMin.cx);
          if (handle == 1 || handle == 2 || handle == 5) r.right = std::max(start.right + dx, r.left + m_sizeMin.cx);
          if (handle == 0 || handle == 1 || handle == 4) r.top = std::min(start.top + dy, r.bottom - m_sizeMin.cy);
          if (handle == 2 || handle == 3 || handle == 6) r.bottom = std::max(start.bottom + dy, r.top + m_sizeMin.cy);
        }
        // Comes after the minimum is applied, so what it sets is stored without another size
        // check.
        AdjustRect(handle, &r);
        m_rect = r;
        if (msg.message == WM_LBUTTONUP) done = true;
        break;
      }
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) cancelled = done = true;
        break;
      case WM_RBUTTONDOWN: cancelled = done = true; break;
      default:
        DispatchMessageA(&msg);
        // A handler just run may have moved the capture elsewhere; the button's release might then
        // not arrive, so the drag is given up.
        if (GetCapture() != wnd->m_hWnd) cancelled = done = true;
        break;
    }
  }
  // Another window's capture is left alone.
  if (GetCapture() == wnd->m_hWnd) ReleaseCapture();
  if (cancelled) m_rect = start;
  return !cancelled && (m_rect.left != start.left || m_rect.top != start.top || m_rect.right != start.right ||
                        m_rect.bottom != start.bottom);
}
