#include "core/classlib/toolbutton.h"

#include "core/classlib/app.h"
#include "core/classlib/event.h"
#include "platform/gdi/gdi.h"

C_TOOLBUTTON::C_TOOLBUTTON(void* owner, int id, char* imageName, unsigned int style) {
  Const(owner, id, imageName, style);
}

C_TOOLBUTTON::C_TOOLBUTTON(void* owner, int id, unsigned int style) { Const(owner, id, nullptr, style); }

void C_TOOLBUTTON::Const(void* owner, int id, char* imageName, unsigned int style) {
  Regist(owner, id, CLIB_CK_TOOLBUTTON);
  m_imageName = imageName;
  m_style = style;
  m_image = nullptr;
  m_ownsImage = false;
  m_state = 0;
}

void C_TOOLBUTTON::ReleaseImage() {
  if (m_image && m_ownsImage) DeleteObject(static_cast<HGDIOBJ>(m_image));
  m_image = nullptr;
  m_ownsImage = false;
}

void C_TOOLBUTTON::LoadNamed() {
  if (!m_imageName || m_image) return;
  m_image = LoadBitmapA(App.Instance(), m_imageName);
  m_ownsImage = m_image != nullptr;
}

void C_TOOLBUTTON::Init(HWND parent) {
  LoadNamed();
  m_hwnd = nullptr;
  m_parent = parent;
}

HWND C_TOOLBUTTON::Create() { return Create(0, 0, 0, 0); }

HWND C_TOOLBUTTON::Create(int x, int y, int w, int h) {
  m_left = x;
  m_top = y;
  m_width = w;
  m_height = h;
  m_state = 0;
  Paint(1);
  return nullptr;
}

void C_TOOLBUTTON::Term() { ReleaseImage(); }

void C_TOOLBUTTON::Init() {
  m_state &= uint8_t(~(CLIB_TB_OVER | CLIB_TB_PRESSED));
  Paint(1);
}

void C_TOOLBUTTON::Bitmap(HBITMAP image) {
  ReleaseImage();
  m_image = image;
  Paint(1);
}

void C_TOOLBUTTON::Bitmap(char* name) {
  if (m_imageName) ReleaseImage();
  m_imageName = name;
  LoadNamed();
  Paint(1);
}

void C_TOOLBUTTON::Move(int x, int y, int w, int h) {
  if (!m_parent) return;
  RECT old{m_left, m_top, m_left + m_width, m_top + m_height};
  InvalidateRect(m_parent, &old, TRUE);
  m_left = x;
  m_top = y;
  m_width = w;
  m_height = h;
  Paint(1);
}

void C_TOOLBUTTON::Move(int x, int y) {
  m_left = x;
  m_top = y;
  Paint(1);
}

void C_TOOLBUTTON::Enabled(int on) {
  if (on)
    m_state &= uint8_t(~CLIB_TB_DISABLED);
  else
    m_state |= CLIB_TB_DISABLED;
  Paint(1);
}

void C_TOOLBUTTON::Visible(int on) {
  if (on) {
    m_state &= uint8_t(~CLIB_TB_HIDDEN);
    Paint(1);
    return;
  }
  m_state |= CLIB_TB_HIDDEN;
  if (m_parent) {
    RECT r{m_left, m_top, m_left + m_width, m_top + m_height};
    InvalidateRect(m_parent, &r, TRUE);
  }
}

void C_TOOLBUTTON::Pushed(int on) {
  if (on)
    m_state &= uint8_t(~CLIB_TB_NOPUSH);
  else
    m_state |= CLIB_TB_NOPUSH;
}

void C_TOOLBUTTON::Checked(int on) {
  uint8_t before = m_state;
  if (on)
    m_state |= CLIB_TB_CHECKED;
  else
    m_state &= uint8_t(~CLIB_TB_CHECKED);
  if (m_state != before) Paint(1);
}

namespace {

void Polyline3(HDC dc, HPEN pen, int x0, int y0, int x1, int y1, int x2, int y2) {
  SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  LineTo(dc, x2, y2);
}

}  // namespace

void C_TOOLBUTTON::Paint(int always) {
  if ((m_state & CLIB_TB_HIDDEN) || !m_parent || m_width == 0 || m_height == 0) return;
  int l = m_left, t = m_top, r = m_left + m_width, b = m_top + m_height;
  if (!always) {
    RECT u;
    if (!GetUpdateRect(m_parent, &u, FALSE)) return;
    if (l > u.right || r < u.left || t > u.bottom || b < u.top) return;
  }
  HDC dc = GetDC(m_parent);
  if (!dc) return;
  HBRUSH back = static_cast<HBRUSH>(GetStockObject((m_style & CLIB_TBS_WHITE) ? WHITE_BRUSH : LTGRAY_BRUSH));
  RECT all{l, t, r, b};
  FillRect(dc, &all, back);

  bool sunk = (m_state & (CLIB_TB_PRESSED | CLIB_TB_CHECKED)) != 0;
  HRGN clip = nullptr;
  HDC mem = nullptr;
  HBITMAP iconBitmap = nullptr, pattern = nullptr;
  HBRUSH checker = nullptr;
  HGDIOBJ memOld = nullptr;
  if (m_image) {
    clip = CreateRectRgn(l, t, r, b);
    SelectClipRgn(dc, clip);
    mem = CreateCompatibleDC(dc);
    SetMapMode(mem, GetMapMode(dc));
    BITMAP bm{};
    int iw, ih;
    if (GetObjectA(static_cast<HGDIOBJ>(m_image), sizeof bm, &bm) == 0) {
      // An icon: drawn on a 32 x 32 bitmap of the background, then shrunk.
      iconBitmap = CreateCompatibleBitmap(dc, 32, 32);
      memOld = SelectObject(mem, iconBitmap);
      RECT square{0, 0, 32, 32};
      FillRect(mem, &square, back);
      iw = m_width > 32 ? 28 : m_width - 2;
      ih = m_height > 32 ? 28 : m_height - 2;
      StretchBlt(mem, 0, 0, iw, ih, mem, 0, 0, 32, 32, SRCCOPY);
    } else {
      memOld = SelectObject(mem, static_cast<HGDIOBJ>(m_image));
      iw = bm.bmWidth;
      ih = bm.bmHeight;
    }
    POINT size{iw, ih};
    DPtoLP(dc, &size, 1);
    POINT origin{0, 0};
    DPtoLP(mem, &origin, 1);
    int dw = m_width > size.x ? size.x : m_width * 9 / 10;
    int dh = m_height > size.y ? size.y : m_height * 9 / 10;
    int x = l + (m_width - dw) / 2;
    int y = t + (m_height - dh) / 2;
    if (m_state & CLIB_TB_DISABLED) {
      static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
      pattern = CreateBitmap(8, 8, 1, 1, rows);
      checker = CreatePatternBrush(pattern);
      HGDIOBJ oldBrush = SelectObject(dc, checker);
      StretchBlt(dc, x, y, dw, dh, mem, origin.x, origin.y, size.x, size.y, 0x00CA0746);
      SelectObject(dc, oldBrush);
    } else if (sunk) {
      StretchBlt(dc, x + 1, y + 1, dw, dh, mem, origin.x, origin.y, size.x, size.y, SRCCOPY);
    } else {
      StretchBlt(dc, x, y, dw, dh, mem, origin.x, origin.y, size.x, size.y, SRCCOPY);
    }
    SelectClipRgn(dc, nullptr);
  }

  HPEN white = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  HPEN black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, white);
  if (!sunk) {
    Polyline3(dc, white, l, b - 1, l, t, r - 1, t);
    Polyline3(dc, black, r - 1, t, r - 1, b - 1, l, b - 1);
    Polyline3(dc, shadow, r - 2, t + 1, r - 2, b - 2, l + 1, b - 2);
  } else {
    Polyline3(dc, black, l, b - 1, l, t, r - 1, t);
    Polyline3(dc, shadow, l + 1, b - 2, l + 1, t + 1, r - 2, t + 1);
    Polyline3(dc, (m_style & CLIB_TBS_WHITE) ? shadow : white, r - 1, t, r - 1, b - 1, l, b - 1);
  }
  SelectObject(dc, oldPen);
  DeleteObject(shadow);

  if (mem) {
    SelectObject(mem, memOld);
    DeleteDC(mem);
  }
  if (checker) DeleteObject(checker);
  if (pattern) DeleteObject(pattern);
  if (iconBitmap) DeleteObject(iconBitmap);
  if (clip) DeleteObject(clip);
  ReleaseDC(m_parent, dc);
}

void C_TOOLBUTTON::Raise(unsigned int code) {
  EventProc(reinterpret_cast<long>(this), code);
  CLIB_ToolEvent(unsigned(m_id), code, reinterpret_cast<long>(this));
}

void C_TOOLBUTTON::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) {
  if (!m_id || (m_state & CLIB_TB_HIDDEN)) return;
  int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  bool inside = x >= m_left && x < m_left + m_width && y >= m_top && y < m_top + m_height;
  bool disabled = (m_state & CLIB_TB_DISABLED) != 0;
  bool pushable = !(m_state & CLIB_TB_NOPUSH);
  unsigned int code = 0;
  switch (msg) {
    case WM_SYSCOMMAND:
      if (m_state & CLIB_TB_OVER) {
        if (GetCapture() == window) ReleaseCapture();
        m_state &= uint8_t(~(CLIB_TB_OVER | CLIB_TB_PRESSED | CLIB_TB_ARMED));
      }
      return;
    case WM_MOUSEMOVE:
      if (inside) {
        if (disabled) return;
        // The parent keeps the mouse while over a button, so that leaving it
        // is seen even when the mouse leaves the window too.
        if (GetCapture() != window) SetCapture(window);
        if (!(m_state & CLIB_TB_OVER)) {
          m_state |= CLIB_TB_OVER;
          code = CLIB_EV_SETFOCUS;
        }
        if ((wParam & MK_LBUTTON) && (m_state & CLIB_TB_ARMED) && !(m_state & CLIB_TB_PRESSED) && pushable) {
          m_state |= CLIB_TB_PRESSED;
          Paint(1);
        }
      } else {
        if (m_state & CLIB_TB_OVER) {
          // While armed the capture stays, so that the release is seen too.
          if (!(m_state & CLIB_TB_ARMED) && GetCapture() == window) ReleaseCapture();
          m_state &= uint8_t(~CLIB_TB_OVER);
          code = CLIB_EV_KILLFOCUS;
        }
        if (!disabled && (m_state & CLIB_TB_PRESSED)) {
          m_state &= uint8_t(~CLIB_TB_PRESSED);
          Paint(1);
        }
      }
      break;
    case WM_LBUTTONDOWN:
      if (!inside || disabled) return;
      m_state |= CLIB_TB_ARMED;
      if (pushable) {
        m_state |= CLIB_TB_PRESSED;
        Paint(1);
      }
      break;
    case WM_LBUTTONUP:
      if (disabled || !(m_state & CLIB_TB_ARMED)) return;
      m_state &= uint8_t(~(CLIB_TB_ARMED | CLIB_TB_PRESSED));
      Paint(1);
      if (!inside && GetCapture() == window) ReleaseCapture();
      if (inside && pushable) code = CLIB_EV_CLICKED;
      break;
    default: return;
  }
  if (code) Raise(code);
}
