// The drawing context of the class library: one device context with the
// pen, brush and font selected through it, colours, raster operation and
// mapping, lines, shapes, evenly spaced text, bit blocks and a clip
// rectangle. The same object serves a screen context, the printer (with a
// page filter) and a print preview that maps a sheet onto a rectangle of a
// window. While drawing is disabled every drawing call and selection does
// nothing, which is how pages outside the chosen range are skipped.
#pragma once

#include <cstdint>

#include "core/classlib/containers.h"
#include "platform/windows.h"

class C_PRINTER;

// Raster operations the callers pass to C_GDI::DrawMode.
class C_DRAWMODE {
 public:
  int XorMode() const { return R2_XORPEN; }
  int CopyMode() const { return R2_COPYPEN; }
};

// Mapping modes the callers pass to C_GDI::MapMode and C_GDI::View.
class C_MAPMODE {
 public:
  int Text() const { return MM_TEXT; }
  int LoMetric() const { return MM_LOMETRIC; }
  int HiMetric() const { return MM_HIMETRIC; }
};

// Text background modes.
class C_BACKMODE {
 public:
  int Transparent() const { return TRANSPARENT; }
  int Opaque() const { return OPAQUE; }
};

// What a preview of a sheet (w x h logical units) onto the device rectangle
// left, top, right, bottom sets on the context: the window extent, the
// viewport extent (y negative, so that logical y grows upward) and the
// viewport origin that centres the sheet shrunk by the larger ratio.
struct CLIB_PreviewMapping {
  SIZE windowExt;
  SIZE viewportExt;
  POINT viewportOrg;
};
CLIB_PreviewMapping CLIB_ComputePreview(int w, int h, int left, int top, int right, int bottom);

// Widths for n bytes spread evenly over a text width: byte i gets
// trunc(width x (i + 1) / n - the widths given before it).
void CLIB_EvenSpacing(int width, int n, int* out);

class C_GDI {
 public:
  C_GDI();
  ~C_GDI();
  // One object owns its clip region and spacing buffer.
  C_GDI(const C_GDI&) = delete;
  C_GDI& operator=(const C_GDI&) = delete;

  // ---- attaching an output ----
  // Attaches dc for screen drawing (printer 0, enabled 1, preview 0); null
  // detaches and leaves the flags as they were.
  void DC(HDC dc);
  HDC DC() const { return m_dc; }
  // The shared paint context of the window objects, then the defaults.
  void Window();
  // The printer context of the shared printer object (drawing disabled until
  // StartPage enables a page); 1 when there is one.
  int Printer();
  // Maps a sheet of w x h logical units onto the device rectangle.
  void Preview(int w, int h, int left, int top, int right, int bottom);
  void View(int mapMode, int width, int height, int left, int top, int right, int bottom);
  // Default pen, brush, raster operation, mapping and colours; clears the
  // page range, margins and view results.
  void Init();

  // ---- print job ----
  int StartDocA(char const* name);
  int EndDoc();
  int StartPage(int page);
  int EndPage();
  int CountPage() const { return m_pageCount; }
  void StartOutputPage(int first) { m_firstPage = first; }
  void EndOutputPage(int last) { m_lastPage = last; }

  // ---- selections: the previous value, 0 when disabled or detached ----
  HPEN Pen(HPEN pen);
  HBRUSH Brush(HBRUSH brush);
  HFONT Font(HFONT font);
  COLORREF BackColor(COLORREF color);
  COLORREF TextColor(COLORREF color);
  int DrawMode(int rop);
  int BackMode(int mode);
  int MapMode(int mode);

  // ---- coordinates (need a context only) ----
  void WindowExt(int x, int y);
  void WindowOrg(int x, int y);
  void ViewportExt(int x, int y);
  void ViewportOrg(int x, int y);

  // ---- drawing ----
  void Move(int x, int y);
  // Move(x0, y0) and Line(x1, y1) in one call.
  void MoveLine(int x0, int y0, int x1, int y1);
  // The outline of the upright box from (x0, y0) to (x1, y1), as the
  // polyline of its five corners.
  void UprightBox(int x0, int y0, int x1, int y1);
  void Line(int x, int y);
  void Polyline(POINT* points, int n);
  void Polygon(POINT* points, int n);
  void Dot(int x, int y);
  void Rect(int x1, int y1, int x2, int y2);
  void RectFill(int x1, int y1, int x2, int y2);
  void Circle(int cx, int cy, int r);
  void Circle(int left, int top, int right, int bottom);
  void CircleFill(int cx, int cy, int r);
  void CircleFill(int left, int top, int right, int bottom);
  void Arc(int cx, int cy, int r, int x1, int y1, int x2, int y2);
  void Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
  // Style bits: 1 left, 2 centre, 4 right, 8 baseline, 16 top, 32 bottom;
  // 64 opaque and 128 transparent background.
  void TextStyle(unsigned int style);
  void TextOutA(int x, int y, char const* text, int* spacing);
  void TextOutA(int x, int y, char const* text, int n, int* spacing);
  void TextSize(char const* text, int* width, int* height);
  // n bytes measured with the window and viewport extents at 1 x 1.
  void TextSize(char const* text, int n, int* width, int* height);
  // Device coordinates.
  void RectClip(int left, int top, int right, int bottom);
  void Bitmap(HBITMAP bitmap, int x, int y);

  // ---- margins and views ----
  void LeftMargin(int m) { m_leftMargin = m; }
  void TopMargin(int m) { m_topMargin = m; }
  void RightMargin(int m) { m_rightMargin = m; }
  void BottomMargin(int m) { m_bottomMargin = m; }
  int MarginX() const { return m_offsetX; }
  int MarginY() const { return m_offsetY; }
  int ViewWidth();
  int ViewHeight();
  int ViewOriginX();
  int ViewOriginY();
  void ViewParaInit();

  // Fields, in their order.
  int32_t m_printer = 0;
  int32_t m_enabled = 0;
  int32_t m_firstPage = 0;
  int32_t m_lastPage = 0;
  int32_t m_pageCount = 0;
  HDC m_dc = nullptr;
  HRGN m_clip = nullptr;
  HPEN m_pen = nullptr;
  HBRUSH m_brush = nullptr;
  HFONT m_font = nullptr;
  int32_t m_backMode = 0;  // 0 not chosen, 1 transparent, 2 opaque
  int32_t m_mapMode = 0;
  uint32_t m_textAlign = 0;
  int32_t m_preview = 0;
  int32_t m_paperW = 0, m_paperH = 0;
  int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  int32_t m_leftMargin = 0, m_topMargin = 0, m_rightMargin = 0, m_bottomMargin = 0;
  int32_t m_viewWidth = 0, m_viewHeight = 0, m_viewOriginX = 0, m_viewOriginY = 0;
  int32_t m_spacingCap = 0;
  C_BUFFER m_spacing;
  int32_t m_offsetX = 0, m_offsetY = 0;
  C_PRINTER* m_printerObject = nullptr;

 private:
  bool Drawing() const { return m_enabled && m_dc; }
  void ClearPageSetup();
};

// The wrappers a paint calls for nearly every prim, inline: the calls
// themselves would cost the paint more than their tests.
inline HPEN C_GDI::Pen(HPEN pen) {
  if (!Drawing() || !pen) return nullptr;
  HPEN old = static_cast<HPEN>(SelectObject(m_dc, pen));
  m_pen = pen;
  return old;
}

inline void C_GDI::Move(int x, int y) {
  if (Drawing()) MoveToEx(m_dc, x, y, nullptr);
}

inline void C_GDI::Line(int x, int y) {
  if (Drawing()) LineTo(m_dc, x, y);
}

inline void C_GDI::MoveLine(int x0, int y0, int x1, int y1) {
  if (Drawing()) TekumaMoveLine(m_dc, x0, y0, x1, y1);
}

inline void C_GDI::UprightBox(int x0, int y0, int x1, int y1) {
  if (Drawing()) TekumaUprightBox(m_dc, x0, y0, x1, y1);
}

inline void C_GDI::Polyline(POINT* points, int n) {
  if (!Drawing() || !points) return;
  if (n == 2) {
    MoveToEx(m_dc, points[0].x, points[0].y, nullptr);
    LineTo(m_dc, points[1].x, points[1].y);
    return;
  }
  ::Polyline(m_dc, points, n);
}

inline void C_GDI::Circle(int left, int top, int right, int bottom) {
  if (!Drawing()) return;
  HGDIOBJ old = SelectObject(m_dc, GetStockObject(NULL_BRUSH));
  Ellipse(m_dc, left, top, right, bottom);
  if (old) SelectObject(m_dc, old);
}

inline void C_GDI::Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  if (Drawing()) ::Arc(m_dc, left, top, right, bottom, x1, y1, x2, y2);
}

extern C_GDI Gdi;
extern C_GDI Print;
extern C_DRAWMODE DrawMode;
extern C_MAPMODE MapMode;
extern C_BACKMODE BackMode;
