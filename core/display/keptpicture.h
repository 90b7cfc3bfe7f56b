// The view's kept picture and the damage painting: what a view painted last,
// so that an expose copies it and a pan paints only what it uncovers, and the
// paint of what the changes since a window's last paint left to paint. The
// view (core/shell/viewctl.cpp) paints the picture itself and what lies over
// it; these keep the pixels and decide what is painted where.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "core/database/windowdata.h"
#include "platform/windows.h"

namespace paintarea {

// Whether area covers the whole client rectangle r.
inline bool Whole(const RECT& r, const RECT& area) {
  return area.left <= r.left && area.top <= r.top && area.right >= r.right && area.bottom >= r.bottom;
}

// The picture a view painted last, without what lies over it on the screen,
// with the view it shows: an expose copies from it, a pan or scroll moves
// the part still shown and paints only the strips it uncovers.
//
// The bitmap is a ring in both directions: the view's pixel (x, y) lies at
// ((x + ox) mod width, (y + oy) mod height). A pan moves the ring's origin
// instead of the pixels, so that only the uncovered strips are painted and
// one copy takes the picture to the screen.
struct KeptPicture {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width = 0, height = 0;
  int ox = 0, oy = 0;
  bool valid = false;
  // The next paint may move the picture (the view was panned or scrolled).
  bool moved = false;
  long windowId = 0;
  double zoom = 0, offsetX = 0, offsetY = 0, angle = 0, ratio = 0;

  // A bitmap of the client's size for the view's window context.
  bool Ready(HDC like, int w, int h) {
    if (dc && width == w && height == h) return true;
    Drop();
    dc = CreateCompatibleDC(like);
    bitmap = CreateCompatibleBitmap(like, w, h);
    if (!dc || !bitmap) {
      Drop();
      return false;
    }
    old = SelectObject(dc, bitmap);
    width = w;
    height = h;
    return true;
  }
  void Drop() {
    if (dc && old) SelectObject(dc, old);
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    *this = KeptPicture{};
  }
  // Something was painted on the screen beside the picture since the view
  // was last painted from it whole: the screen may hold pixels it lacks.
  bool beside = false;
  void Note(const CAD_WindowData& w) {
    scaledWindow = 0;
    beside = false;
    windowId = w.GetWindowId();
    zoom = w.m_zoom;
    offsetX = w.m_offsetX;
    offsetY = w.m_offsetY;
    angle = w.m_drawAngleOn ? w.GetDrawAngle() : 0.0;
    ratio = w.GetDisplayRatio();
    valid = true;
  }
  bool SameScale(const CAD_WindowData& w, int cw, int ch) const {
    return valid && dc && width == cw && height == ch && windowId == w.GetWindowId() && zoom == w.m_zoom &&
           angle == (w.m_drawAngleOn ? w.GetDrawAngle() : 0.0) && ratio == w.GetDisplayRatio();
  }
  bool Shows(const CAD_WindowData& w, int cw, int ch) const {
    return SameScale(w, cw, ch) && offsetX == w.m_offsetX && offsetY == w.m_offsetY;
  }
  // A zoom step: the picture scaled to the view as it is now is shown at
  // once, and the view is painted whole when the messages waiting have
  // been taken. The view the scaled picture was shown for (0: none), so
  // that the paint that follows it paints the view whole.
  long scaledWindow = 0;
  double scaledZoom = 0, scaledX = 0, scaledY = 0, scaledRatio = 0;
  bool ShowsScaled(const CAD_WindowData& w) const {
    return scaledWindow != 0 && scaledWindow == w.GetWindowId() && scaledZoom == w.m_zoom && scaledX == w.m_offsetX &&
           scaledY == w.m_offsetY && scaledRatio == w.GetDisplayRatio();
  }
  // Whether the picture may stand scaled for the view: the same window and
  // size, unturned, another scale by at most 16 times either way, and not
  // already shown scaled for this view.
  bool CanScale(const CAD_WindowData& w, int cw, int ch) const {
    if (!valid || !dc || width != cw || height != ch || windowId != w.GetWindowId()) return false;
    if (angle != 0.0 || w.m_drawAngleOn || !(ratio > 0)) return false;
    const double k = w.GetDisplayRatio() / ratio;
    return k != 1.0 && k >= 1.0 / 16 && k <= 16 && !ShowsScaled(w);
  }
  // A view pixel of the picture where the view w shows it now.
  double ScaledX(const CAD_WindowData& w, double x) const {
    return ((x - w.m_centerX) / ratio - offsetX + w.m_offsetX) * w.GetDisplayRatio() + w.m_centerX;
  }
  double ScaledY(const CAD_WindowData& w, double y) const {
    return ((y - w.m_centerY) / ratio + offsetY - w.m_offsetY) * w.GetDisplayRatio() + w.m_centerY;
  }
  // Whether the scaled picture covers the whole view.
  bool ScaledCovers(const CAD_WindowData& w) const {
    return ScaledX(w, 0) <= 0 && ScaledY(w, 0) <= 0 && ScaledX(w, width) >= width && ScaledY(w, height) >= height;
  }
  // The picture scaled to the view w on the view's context.
  void ScaleTo(HDC to, const CAD_WindowData& w) {
    Pieces(RECT{0, 0, width, height}, [&](const RECT& p, int sx, int sy) {
      const int l = int(std::lround(ScaledX(w, p.left))), t = int(std::lround(ScaledY(w, p.top)));
      const int r = int(std::lround(ScaledX(w, p.right))), b = int(std::lround(ScaledY(w, p.bottom)));
      if (r > l && b > t)
        StretchBlt(to, l, t, r - l, b - t, dc, p.left + sx, p.top + sy, p.right - p.left, p.bottom - p.top, SRCCOPY);
    });
    scaledWindow = w.GetWindowId();
    scaledZoom = w.m_zoom;
    scaledX = w.m_offsetX;
    scaledY = w.m_offsetY;
    scaledRatio = w.GetDisplayRatio();
  }
  // The whole pixels the view moved by since the picture was painted;
  // false unless it moved by whole pixels less than its size.
  bool Moved(const CAD_WindowData& w, int cw, int ch, int* dx, int* dy) const {
    if (!SameScale(w, cw, ch)) return false;
    const double x = (w.m_offsetX - offsetX) * ratio, y = -(w.m_offsetY - offsetY) * ratio;
    const double rx = std::round(x), ry = std::round(y);
    if (std::fabs(x - rx) > 1e-6 || std::fabs(y - ry) > 1e-6) return false;
    if (std::fabs(rx) >= cw || std::fabs(ry) >= ch) return false;
    *dx = int(rx);
    *dy = int(ry);
    return true;
  }
  // The picture moved by (dx, dy) pixels on the view.
  void Move(int dx, int dy) {
    ox = ((ox - dx) % width + width) % width;
    oy = ((oy - dy) % height + height) % height;
  }
  // A view rectangle in at most four pieces that each lie whole in the
  // bitmap: fn(piece, sx, sy), the piece in view pixels at (x + sx, y + sy)
  // in the bitmap.
  template <class Fn>
  void Pieces(const RECT& area, Fn fn) const {
    const int splitX = width - ox, splitY = height - oy;  // view pixels that wrap from here on
    const int xs[3] = {int(area.left), std::clamp(splitX, int(area.left), int(area.right)), int(area.right)};
    const int ys[3] = {int(area.top), std::clamp(splitY, int(area.top), int(area.bottom)), int(area.bottom)};
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        if (xs[i] < xs[i + 1] && ys[j] < ys[j + 1])
          fn(RECT{xs[i], ys[j], xs[i + 1], ys[j + 1]}, i == 0 ? ox : ox - width, j == 0 ? oy : oy - height);
  }
  // The pixels of a view rectangle copied to the view's context.
  void CopyTo(HDC to, const RECT& area) const {
    Pieces(area, [&](const RECT& p, int sx, int sy) {
      BitBlt(to, p.left, p.top, p.right - p.left, p.bottom - p.top, dc, p.left + sx, p.top + sy, SRCCOPY);
    });
  }
  // The same beside a paint into another part of the bitmap, finished by
  // TekumaFinishCopyBeside.
  void CopyBeside(HDC to, const RECT& area) const {
    Pieces(area, [&](const RECT& p, int sx, int sy) {
      if (!TekumaStartCopyBeside(to, p.left, p.top, p.right - p.left, p.bottom - p.top, bitmap, p.left + sx,
                                 p.top + sy))
        BitBlt(to, p.left, p.top, p.right - p.left, p.bottom - p.top, dc, p.left + sx, p.top + sy, SRCCOPY);
    });
  }
  // paint(dc, piece) paints a part of the view (in view pixels) on the
  // bitmap's context, its origin moved to where the ring keeps the part.
  template <class Paint>
  void PaintIn(const RECT& area, Paint paint) {
    Pieces(area, [&](const RECT& p, int sx, int sy) {
      POINT was{0, 0};
      SetViewportOrgEx(dc, sx, sy, &was);
      paint(dc, p);
      SetViewportOrgEx(dc, was.x, was.y, nullptr);
    });
  }
};

// The kept picture of every view window.
std::map<HWND, KeptPicture>& KeptPictures();

// The view's part of putting pixels back from its kept picture (null until
// a view sets them): the view window showing windowId, or null when its
// screen may hold more over the picture than what overlayAgain draws and
// the figures drawn by exclusive-or; and what lies over the picture drawn
// again within area on the view's context.
struct KeptView {
  HWND (*of)(long windowId) = nullptr;
  void (*overlayAgain)(HWND view, HDC hdc, const RECT& area) = nullptr;
};
KeptView& KeptViews();

// A paint on the view's screen that its kept picture lacks (the view window
// showing w): no pixels are put back from the picture until the view is
// painted from it whole again.
void NoteDrawnBeside(const CAD_WindowData& w);

// The pixels of area of the view showing w put back from its kept picture
// with what lies over the picture, as a band's pixels are taken off the
// screen; false (nothing done) when the kept picture does not show what
// the view shows.
bool RestoreFromKept(const CAD_WindowData& w, HDC to, const RECT& area);

// What the view gives the damage painting.
struct DamagePainter {
  // The figures drawn by exclusive-or taken off the whole view.
  std::function<void()> figuresOff;
  // The markers taken off (the view's context bound to the drawing object).
  std::function<void()> markersOff;
  // The view's picture in its client rectangle r, painted into hdc within part.
  std::function<void(HDC hdc, const RECT& r, const RECT& part)> picture;
  // What lies over the picture on the screen only, within area.
  std::function<void(HDC hdc, const RECT& r, const RECT& area)> overlay;
};

// What the changes since the window's last paint left to paint, painted in
// the view window (the window current): the figures off (when hideFigures),
// then the picture within the changed area, in the kept picture when it
// shows the same view.
void PaintDamage(HWND view, bool hideFigures, const DamagePainter& painter);

}  // namespace paintarea
