// The drawing context of the class library.
#include "core/classlib/gdi.h"

#include <cmath>
#include <cstring>

#include "core/classlib/gdiobj.h"
#include "core/classlib/gdiprint.h"
#include "core/classlib/window.h"
#include "platform/base/sjis.h"

namespace {

constexpr int kSpacingStart = 300;   // characters the spacing buffer holds at first
constexpr size_t kDocNameSize = 56;  // the document name keeps at most 55 bytes

// Half the sheet's extent on the device, cut toward zero. A sheet or target
// of no size gives no finite figure; it then sits at the centre.
int HalfOnDevice(int extent, double scale) {
  double v = double(extent) / scale / 2.0;
  if (!std::isfinite(v)) return 0;
  v = std::trunc(v);
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return int(v);
}

}  // namespace

CLIB_PreviewMapping CLIB_ComputePreview(int w, int h, int left, int top, int right, int bottom) {
  CLIB_PreviewMapping m{};
  m.windowExt = SIZE{w, h};
  int rw = right - left, rh = bottom - top;
  double sx = double(w) / double(rw), sy = double(h) / double(rh);
  double scale = sx > sy ? sx : sy;
  m.viewportExt = SIZE{rw, -rh};
  m.viewportOrg = POINT{(left + right) / 2 - HalfOnDevice(w, scale), (top + bottom) / 2 - HalfOnDevice(h, scale)};
  return m;
}

void CLIB_EvenSpacing(int width, int n, int* out) {
  double given = 0;
  for (int i = 0; i < n; i++) {
    int step = int(std::trunc(double(width) * (i + 1) / n - given));
    out[i] = step;
    given += step;
  }
}

C_GDI::C_GDI() : m_spacingCap(kSpacingStart), m_printerObject(clib_print::SharedPrinter()) {
  m_spacing.Init(unsigned(kSpacingStart) * 4);
  if (!m_spacing.Ptr()) m_spacingCap = 0;
}

C_GDI::~C_GDI() {
  if (m_clip) DeleteObject(m_clip);
  m_clip = nullptr;
  m_spacing.Term();
}

// ---- attaching ------------------------------------------------------------

void C_GDI::DC(HDC dc) {
  if (!dc) {
    m_dc = nullptr;
    return;
  }
  m_printer = 0;
  m_enabled = 1;
  m_preview = 0;
  m_dc = dc;
}

void C_GDI::Window() {
  HDC dc = CLIB_PaintSlot();
  m_printer = 0;
  m_enabled = 1;
  m_preview = 0;
  m_dc = dc;
  if (dc) Init();
}

int C_GDI::Printer() {
  m_printer = 1;
  m_enabled = 0;
  m_preview = 0;
  Init();
  m_dc = clib_print::PrinterContext(m_printerObject);
  return m_dc ? 1 : 0;
}

void C_GDI::Preview(int w, int h, int left, int top, int right, int bottom) {
  m_printer = 0;
  m_enabled = 1;
  m_preview = 1;
  if (!m_dc) return;
  m_paperW = w;
  m_paperH = h;
  m_left = left;
  m_top = top;
  m_right = right;
  m_bottom = bottom;
  CLIB_PreviewMapping m = CLIB_ComputePreview(w, h, left, top, right, bottom);
  SetMapMode(m_dc, MM_ISOTROPIC);
  SetWindowExtEx(m_dc, m.windowExt.cx, m.windowExt.cy, nullptr);
  SetViewportExtEx(m_dc, m.viewportExt.cx, m.viewportExt.cy, nullptr);
  SetViewportOrgEx(m_dc, m.viewportOrg.x, m.viewportOrg.y, nullptr);
}

void C_GDI::View(int mapMode, int width, int height, int left, int top, int right, int bottom) {
  m_printer = 0;
  m_enabled = 1;
  m_preview = 0;
  MapMode(mapMode);
  m_paperW = width;
  m_paperH = height;
  m_left = left;
  m_top = top;
  m_right = right;
  m_bottom = bottom;
}

void C_GDI::ClearPageSetup() {
  m_firstPage = m_lastPage = 0;
  m_leftMargin = m_topMargin = m_rightMargin = m_bottomMargin = 0;
  m_viewWidth = m_viewHeight = m_viewOriginX = m_viewOriginY = 0;
}

void C_GDI::Init() {
  Pen(::Pen.Black());
  Brush(::Brush.White());
  DrawMode(::DrawMode.CopyMode());
  MapMode(::MapMode.Text());
  BackColor(::Color.Background());
  TextColor(::Color.WindowText());
  ClearPageSetup();
}

// ---- print job ------------------------------------------------------------

int C_GDI::StartDocA(char const* name) {
  m_pageCount = 0;
  if (!m_dc) return 0;
  char kept[kDocNameSize];
  sjis::CopyBounded(kept, sizeof kept, name ? name : "");
  if (!m_printer) return 0;
  return clib_print::StartDocument(m_dc, kept) > 0 ? 1 : 0;
}

int C_GDI::EndDoc() {
  if (!m_dc || !m_printer) return 0;
  return clib_print::EndDocument(m_dc) > 0 ? 1 : 0;
}

int C_GDI::StartPage(int page) {
  m_enabled = 0;
  m_pageCount++;
  if ((m_firstPage <= page && page <= m_lastPage) || (m_firstPage == 0 && m_lastPage == 0)) m_enabled = 1;
  if (m_dc && m_printer && m_enabled && clib_print::StartPrinterPage(m_dc) > 0) {
    MapMode(::MapMode.Text());
    // Logical 0, 0 is the paper's corner, not the corner of the printable area.
    POINT offset{0, 0};
    if (Escape(m_dc, GETPRINTINGOFFSET, 0, nullptr, &offset) <= 0) offset = POINT{0, 0};
    SetViewportOrgEx(m_dc, -offset.x, -offset.y, nullptr);
    m_offsetX = offset.x;
    m_offsetY = offset.y;
  }
  return m_enabled ? 1 : 0;
}

int C_GDI::EndPage() {
  int done = 0;
  if (m_dc && m_printer && m_enabled) done = clib_print::EndPrinterPage(m_dc) > 0 ? 1 : 0;
  m_enabled = 0;
  return done;
}

// ---- selections -----------------------------------------------------------

HBRUSH C_GDI::Brush(HBRUSH brush) {
  if (!Drawing() || !brush) return nullptr;
  HBRUSH old = static_cast<HBRUSH>(SelectObject(m_dc, brush));
  m_brush = brush;
  return old;
}

HFONT C_GDI::Font(HFONT font) {
  if (!Drawing() || !font) return nullptr;
  HFONT old = static_cast<HFONT>(SelectObject(m_dc, font));
  m_font = font;
  return old;
}

COLORREF C_GDI::BackColor(COLORREF color) {
  if (!Drawing()) return 0;
  return SetBkColor(m_dc, color);
}

COLORREF C_GDI::TextColor(COLORREF color) {
  if (!Drawing()) return 0;
  return SetTextColor(m_dc, color);
}

int C_GDI::DrawMode(int rop) {
  if (!Drawing()) return 0;
  return SetROP2(m_dc, rop);
}

int C_GDI::BackMode(int mode) {
  if (!Drawing()) return 0;
  return SetBkMode(m_dc, mode);
}

int C_GDI::MapMode(int mode) {
  if (!Drawing()) return 0;
  if (m_preview) {
    // The preview's mapping stays whatever the drawing code asks for.
    int old = m_mapMode;
    m_mapMode = mode;
    return old;
  }
  int old = SetMapMode(m_dc, mode);
  m_mapMode = mode;
  return old;
}

// ---- coordinates ----------------------------------------------------------

void C_GDI::WindowExt(int x, int y) {
  if (m_dc) SetWindowExtEx(m_dc, x, y, nullptr);
}

void C_GDI::WindowOrg(int x, int y) {
  if (m_dc) SetWindowOrgEx(m_dc, x, y, nullptr);
}

void C_GDI::ViewportExt(int x, int y) {
  if (m_dc) SetViewportExtEx(m_dc, x, y, nullptr);
}

void C_GDI::ViewportOrg(int x, int y) {
  if (!m_dc) return;
  if (m_printer && m_enabled) {
    SetMapMode(m_dc, MM_TEXT);
    SetMapMode(m_dc, m_mapMode ? m_mapMode : MM_TEXT);
  }
  SetViewportOrgEx(m_dc, x, y, nullptr);
}

// ---- drawing --------------------------------------------------------------

void C_GDI::Polygon(POINT* points, int n) {
  if (!Drawing() || !points || n <= 0) return;
  ::Polygon(m_dc, points, n);
}

void C_GDI::Dot(int x, int y) {
  if (!Drawing()) return;
  MoveToEx(m_dc, x, y, nullptr);
  LineTo(m_dc, x + 1, y + 1);
}

void C_GDI::Rect(int x1, int y1, int x2, int y2) {
  if (!Drawing()) return;
  MoveToEx(m_dc, x1, y1, nullptr);
  LineTo(m_dc, x1, y2);
  LineTo(m_dc, x2, y2);
  LineTo(m_dc, x2, y1);
  LineTo(m_dc, x1, y1);
}

void C_GDI::RectFill(int x1, int y1, int x2, int y2) {
  if (!Drawing() || !m_brush) return;
  RECT r{x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
  FillRect(m_dc, &r, m_brush);
}

void C_GDI::Circle(int cx, int cy, int r) { Circle(cx - r, cy - r, cx + r + 1, cy + r + 1); }

void C_GDI::CircleFill(int cx, int cy, int r) { CircleFill(cx - r, cy - r, cx + r + 1, cy + r + 1); }

void C_GDI::CircleFill(int left, int top, int right, int bottom) {
  if (Drawing()) Ellipse(m_dc, left, top, right, bottom);
}

void C_GDI::Arc(int cx, int cy, int r, int x1, int y1, int x2, int y2) {
  Arc(cx - r, cy - r, cx + r, cy + r, x1, y1, x2, y2);
}

void C_GDI::TextStyle(unsigned int style) {
  m_textAlign = 0;
  if (!m_enabled) return;
  if (style & 2) m_textAlign |= TA_CENTER;
  if (style & 4) m_textAlign |= TA_RIGHT;
  if (style & 8) m_textAlign |= TA_BASELINE;
  if (style & 32) m_textAlign |= TA_BOTTOM;
  if (style & 128)
    m_backMode = TRANSPARENT;
  else if (style & 64)
    m_backMode = OPAQUE;
}

void C_GDI::TextOutA(int x, int y, char const* text, int* spacing) {
  TextOutA(x, y, text, text ? int(std::strlen(text)) : 0, spacing);
}

void C_GDI::TextOutA(int x, int y, char const* text, int n, int* spacing) {
  if (!Drawing() || !text || n <= 0) return;
  if (m_backMode == 0) m_backMode = TRANSPARENT;
  int oldMode = SetBkMode(m_dc, m_backMode);
  SetTextAlign(m_dc, m_textAlign);
  const INT* dx = spacing;
  if (m_preview && !spacing) {
    // Spread the width the text has at full size evenly over its bytes, so
    // it spans the same logical width however the preview scales the font.
    int w = 0, h = 0;
    TextSize(text, n, &w, &h);
    if (m_spacingCap < n) {
      m_spacing.Term();
      m_spacingCap = 0;
      m_spacing.Init(unsigned(n) * 4);
      if (m_spacing.Ptr()) m_spacingCap = n;
    }
    if (m_spacingCap >= n) {
      int* widths = reinterpret_cast<int*>(m_spacing.Ptr());
      CLIB_EvenSpacing(w, n, widths);
      dx = widths;
    }
  }
  ExtTextOutA(m_dc, x, y, 0, nullptr, text, UINT(n), dx);
  SetBkMode(m_dc, oldMode);
}

void C_GDI::TextSize(char const* text, int* width, int* height) {
  TextSize(text, text ? int(std::strlen(text)) : 0, width, height);
}

void C_GDI::TextSize(char const* text, int n, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!m_dc || !text || n < 0) return;
  int saved = SaveDC(m_dc);
  // Unit extents remove the scaling of the isotropic and anisotropic modes.
  SetWindowExtEx(m_dc, 1, 1, nullptr);
  SetViewportExtEx(m_dc, 1, 1, nullptr);
  SIZE size{0, 0};
  if (GetTextExtentPoint32A(m_dc, text, n, &size)) {
    if (width) *width = size.cx;
    if (height) *height = size.cy;
  }
  RestoreDC(m_dc, saved);
}

void C_GDI::RectClip(int left, int top, int right, int bottom) {
  if (!Drawing()) return;
  if (m_clip) DeleteObject(m_clip);
  m_clip = CreateRectRgn(left, top, right, bottom);
  SelectClipRgn(m_dc, m_clip);
}

void C_GDI::Bitmap(HBITMAP bitmap, int x, int y) {
  if (!m_dc || !bitmap) return;
  HDC mem = CreateCompatibleDC(m_dc);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, bitmap);
  SetMapMode(mem, GetMapMode(m_dc));
  BITMAP bm{};
  GetObjectA(bitmap, sizeof bm, &bm);
  POINT size{bm.bmWidth, bm.bmHeight};
  DPtoLP(m_dc, &size, 1);
  POINT origin{0, 0};
  DPtoLP(mem, &origin, 1);
  BitBlt(m_dc, x, y, size.x, size.y, mem, origin.x, origin.y, SRCCOPY);
  if (old) SelectObject(mem, old);
  DeleteDC(mem);
}

// ---- views ----------------------------------------------------------------

void C_GDI::ViewParaInit() {
  if (!m_dc) return;
  POINT p[2] = {{0, 0}, {m_paperW, m_paperH}};
  LPtoDP(m_dc, p, 2);
  m_viewWidth = (p[1].x - p[0].x) + m_leftMargin + 1 + m_rightMargin - (m_right - m_left + 1);
  m_viewOriginX = m_leftMargin + m_left;
  m_viewHeight = std::abs(p[1].y - p[0].y) + m_topMargin + 1 + m_bottomMargin - (m_bottom - m_top + 1);
  m_viewOriginY = m_topMargin + m_top;
}

int C_GDI::ViewWidth() {
  ViewParaInit();
  return m_viewWidth;
}

int C_GDI::ViewHeight() {
  ViewParaInit();
  return m_viewHeight;
}

int C_GDI::ViewOriginX() {
  ViewParaInit();
  return m_viewOriginX;
}

int C_GDI::ViewOriginY() {
  ViewParaInit();
  return m_viewOriginY;
}
