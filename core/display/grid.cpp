// The window's own auxiliary geometry: the main grid over the sheet, local
// grid patches, grid markers and temporary markers, how they are painted,
// and the snaps of the pick to them. None of it is saved with the project.
#include <cmath>
#include <cstring>

#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_clip.h"
#include "platform/base/sjis.h"

namespace {

// A main grid with more cells than this on either axis is not drawn at all.
constexpr double kMaxGridCells = 500.0;
// Grid indexes beyond this cannot be told apart in a double; such a grid is
// not drawn.
constexpr double kMaxGridIndex = 1e15;
// Local-grid corners closer than this on the device stop the local pass.
constexpr int kMinLocalGridPixels = 11;

// One font object shared by the text markers of every window. The two values below record the
// height and angle it was last made with, so all three have to change together.
C_FONT MarkerFont;
int g_markerFontSize = 0;
double g_markerFontAngle = 0.0;

// Turns the point about (0, 0) by a radians. Both results are worked out before either is stored,
// since each needs both old coordinates. With a at a quarter turn, (1, 0) becomes (0, 1).
void TurnPoint(double a, double* x, double* y) {
  const double c = std::cos(a), s = std::sin(a);
  const double nx = *x * c - *y * s, ny = *x * s + *y * c;
  *x = nx;
  *y = ny;
}

// Marker sizes up to 0.001 are kept as 0 (drawn at the default size).
double MarkerSize(double s) { return s <= 0.001 ? 0.0 : s; }

// Copies the record out, so that no caller keeps a pointer into the list. On false, out is left as
// it was. An erased entry still reads as true, so callers have to test Kind themselves.
template <class T>
bool ReadAt(C_DIM& list, int index, T* out) {
  if (index < 0 || index >= list.Count()) return false;
  const char* p = list.Ptr(index);
  if (!p) return false;
  std::memcpy(out, p, sizeof *out);
  return true;
}

// Returns the index of the new entry, by which the caller reads or erases it later, or -1 if the
// list gives no room.
template <class T>
LONG Append(C_DIM& list, const T& rec) {
  char* p = list.Add();
  if (!p) return -1;
  std::memcpy(p, &rec, sizeof rec);
  return list.Count() - 1;
}

// Erases an entry; the list is emptied once every entry is erased.
LONG Erase(C_DIM& list, int index) {
  if (index < 0 || index >= list.Count()) return -1;
  char* p = list.Ptr(index);
  if (!p) return -1;
  // The entry is marked, not taken out, so the indexes handed out for the others stay good: with
  // 0, 1 and 2 in the list, erasing 1 leaves 2 where it was. The painting and snapping loops then
  // skip the entry as Kind 0.
  p[0] = 0;
  // A single live entry is enough to keep the list.
  for (LONG i = 0; i < list.Count(); ++i) {
    const char* q = list.Ptr(i);
    if (q && q[0] != 0) return 0;
  }
  // With nothing left, no index is in use any more, and numbering can start again at 0.
  list.Clear();
  return 0;
}

// Clearing the whole record first gives the fields a caller doesn't set a known value: empty text,
// style 0, angle 0 and no pick.
CAD_MarkerRec NewMarker(char kind, double x, double y, double size) {
  CAD_MarkerRec m;
  std::memset(&m, 0, sizeof m);
  m.Kind = kind;
  m.X = x;
  m.Y = y;
  m.Size = MarkerSize(size);
  return m;
}

// dst needs room for 49 bytes, the bound passed to the copy. A null src gives an empty text.
void CopyText(char* dst, const char* src) {
  if (src)
    sjis::CopyBounded(dst, 49, src);
  else
    dst[0] = '\0';
}

// Snaps v to the nearest of origin + n * pitch (halfway goes up).
double SnapValue(double v, double origin, double pitch) {
  // With origin 2 and pitch 10, 17 gives floor(1.5 + 0.5) = 2 and so 22, while -3 gives floor(-0.5
  // + 0.5) = 0 and so 2. Rounding with floor keeps halves going up below the origin too. The pitch
  // must not be 0; the callers ask for more than 1.
  return std::floor((v - origin) / pitch + 0.5) * pitch + origin;
}

}  // namespace

// Either pointer may be null when only one axis is wanted; the same holds for the pitch below.
void CAD_WindowData::GetGridOrigin(double* x, double* y) const {
  if (x) *x = m_gridOriginX;
  if (y) *y = m_gridOriginY;
}

void CAD_WindowData::GetGridPitch(double* x, double* y) const {
  if (x) *x = m_gridPitchX;
  if (y) *y = m_gridPitchY;
}

// ----- Local grids -----

LONG CAD_WindowData::AddLocalGrid(const CAD_LocalGridRec& rec) {
  CAD_LocalGridRec r = rec;
  // First and Second may be any two opposite corners; painting and snapping rely on Min and Max
  // being in order. First (10, 0) and Second (0, 5) give Min (0, 0) and Max (10, 5). Whatever the
  // caller had in Min and Max is replaced.
  r.Min.X = std::fmin(rec.First.X, rec.Second.X);
  r.Min.Y = std::fmin(rec.First.Y, rec.Second.Y);
  r.Max.X = std::fmax(rec.First.X, rec.Second.X);
  r.Max.Y = std::fmax(rec.First.Y, rec.Second.Y);
  return Append(m_localGrids, r);
}

LONG CAD_WindowData::GetLocalGrid(int index, CAD_LocalGridRec* out) {
  if (!out) return -1;
  if (!ReadAt(m_localGrids, index, out)) {
    // Only Kind is set on failure, so a caller that looks at Kind alone takes a bad index for an
    // erased patch. An erased patch itself returns 0, also with Kind 0.
    out->Kind = 0;
    return -1;
  }
  return 0;
}

LONG CAD_WindowData::ClearLocalGrid(int index) { return Erase(m_localGrids, index); }

// ----- Grid markers -----

LONG CAD_WindowData::AddGridMarker(char kind, double x, double y, double size, char pick) {
  // Kind 0 has to stay out of the list, since it means an erased entry.
  if (kind < 2 || kind > 14) return -1;
  CAD_MarkerRec m = NewMarker(kind, x, y, size);
  m.Pick = pick;
  m.ColorId = static_cast<int16_t>(m_markerColorId);
  return Append(m_gridMarkers, m);
}

LONG CAD_WindowData::SetGridMarker(char kind, double x, double y, double size, const char* text, LONG style) {
  // Only the text kind comes this way, and each call adds a new marker. Pick stays 0, so
  // SnapToLocalGrid passes these markers over.
  if (kind != 14) return -1;
  CAD_MarkerRec m = NewMarker(kind, x, y, size);
  CopyText(m.Text, text);
  // Style 0 stands for the default alignment, so a text can't be stored with no style bits by
  // asking for 0.
  m.Style = style == 0 ? CAD_MARKER_TEXT_ALIGN : style;
  m.ColorId = static_cast<int16_t>(m_markerColorId);
  m.Angle = m_drawAngle;
  return Append(m_gridMarkers, m);
}

LONG CAD_WindowData::GetGridMarker(int index, char* kind, double* x, double* y, double* size, char* text, LONG* pick,
                                   LONG* style) {
  CAD_MarkerRec m;
  if (!ReadAt(m_gridMarkers, index, &m)) return -1;
  if (kind) *kind = m.Kind;
  if (x) *x = m.X;
  if (y) *y = m.Y;
  if (size) *size = m.Size;
  // The whole field is copied whatever the length of the text, so the caller's buffer has to be as
  // large as the record's Text.
  if (text) std::memcpy(text, m.Text, sizeof m.Text);
  if (pick) *pick = m.Pick;
  if (style) *style = m.Style;
  return 0;
}

LONG CAD_WindowData::ClearGridMarker(int index) { return Erase(m_gridMarkers, index); }

// ----- Temporary markers -----

LONG CAD_WindowData::AddTempMarker(char kind, double x, double y, double size, short colour) {
  if (kind < 2 || kind > 14) return -1;
  CAD_MarkerRec m = NewMarker(kind, x, y, size);
  // A colour below 1 is replaced by the marker colour of this moment. If that id is 1 or more, a
  // later change of the window's marker colour no longer reaches this marker, whereas grid markers
  // follow it at each paint.
  m.ColorId = static_cast<int16_t>(colour >= 1 ? colour : m_markerColorId);
  return Append(m_tempMarkers, m);
}

LONG CAD_WindowData::AddTempTextMarker(char kind, double x, double y, double size, const char* text, LONG style,
                                       double angle, short colour) {
  if (kind != 14) return -1;
  CAD_MarkerRec m = NewMarker(kind, x, y, size);
  CopyText(m.Text, text);
  m.Style = style == 0 ? CAD_MARKER_TEXT_ALIGN : style;
  // In degrees: painting divides it by 360 before turning the text.
  m.Angle = angle;
  m.ColorId = static_cast<int16_t>(colour >= 1 ? colour : m_markerColorId);
  return Append(m_tempMarkers, m);
}

LONG CAD_WindowData::GetTempMarker(int index, char* kind, double* x, double* y, double* size, char* text, LONG* style,
                                   double* angle, short* colour) {
  CAD_MarkerRec m;
  if (!ReadAt(m_tempMarkers, index, &m)) return -1;
  if (kind) *kind = m.Kind;
  if (x) *x = m.X;
  if (y) *y = m.Y;
  if (size) *size = m.Size;
  if (text) std::memcpy(text, m.Text, sizeof m.Text);
  if (style) *style = m.Style;
  if (angle) *angle = m.Angle;
  if (colour) *colour = m.ColorId;
  return 0;
}

LONG CAD_WindowData::ClearTempMarker(int index) { return Erase(m_tempMarkers, index); }

// ----- Painting markers -----

LONG CAD_WindowData::PaintGridMarker(int index) {
  CAD_MarkerRec m;
  if (!ReadAt(m_gridMarkers, index, &m) || m.Kind == 0) return -1;
  // Grid markers take the window's marker colour, upright.
  PaintMarkerFigure(m.Kind, m.X, m.Y, m.Text, m.Size, m.Style, 0.0, 0);
  return 0;
}

LONG CAD_WindowData::PaintTempMarker(int index) {
  CAD_MarkerRec m;
  if (!ReadAt(m_tempMarkers, index, &m) || m.Kind == 0) return -1;
  PaintMarkerFigure(m.Kind, m.X, m.Y, m.Text, m.Size, m.Style, m.Angle, m.ColorId);
  return 0;
}

LONG CAD_WindowData::PaintGridMarkers() {
  // The count returned includes erased entries, which PaintGridMarker turns away without drawing.
  const LONG n = m_gridMarkers.Count();
  for (LONG i = 0; i < n; ++i) PaintGridMarker(int(i));
  return n;
}

LONG CAD_WindowData::PaintTempMarkers() {
  const LONG n = m_tempMarkers.Count();
  for (LONG i = 0; i < n; ++i) PaintTempMarker(int(i));
  return n;
}

LONG CAD_WindowData::PaintMarkerFigure(char kind, double x, double y, const char* text, double size, LONG style,
                                       double angle, short colour) {
  // Text returns -1 whether or not it was drawn, and the other figures return 0 even when they lie
  // off the device, so the result doesn't tell if anything was painted.
  const bool isText = kind == 14;
  const bool known = kind >= 2 && kind <= 14;
  if (!CurGdi || !known) return -1;
  // Sizes are in device units and don't follow the zoom. The cap comes before the cast, so a huge
  // size can't overflow the int. A size of 0 gives s = 5, h = 3 and h2 = 4; a size of 10 gives 10,
  // 6 and 7.
  const int s = size <= 0.001 ? 5 : (size < 30000.0 ? int(size) : 30000);
  const int h = s / 2 + 1, h2 = h + 1;
  int px, py;
  WorldToScreen(x, y, &px, &py, 1);
  // A mark off the device's range is not drawn as such.
  if (!CAD_InDeviceRange(px, py)) return isText ? -1 : 0;
  CAD_ColorStruct col;
  std::memset(&col, 0, sizeof col);
  LoadColor(&col, static_cast<int16_t>(colour >= 1 ? colour : m_markerColorId));
  const COLORREF rgb = RGB(col.Red & 0xFF, col.Green & 0xFF, col.Blue & 0xFF);
  CurGdi->Pen(Pen.Create(1, 1, rgb));
  // The pen was set directly, not from a colour record, so the remembered id is made one that
  // stands for no colour. The brush ids below are treated alike.
  m_penColor.Id = -1;
  CurGdi->TextColor(rgb);
  auto seg = [](int x1, int y1, int x2, int y2) {
    CurGdi->Move(x1, y1);
    CurGdi->Line(x2, y2);
  };
  // Open figures are filled with the background, solid ones with the colour.
  auto polygon = [&](POINT* pts, int n, bool filled) {
    if (filled) {
      CurGdi->Brush(Brush.Create(rgb));
      m_brushColor.Id = -1;
    } else {
      SelectBrush(0, 1, 0);
    }
    CurGdi->Polygon(pts, n);
    // Puts the background brush back, so that a later figure isn't filled with this marker's
    // colour.
    if (filled) SelectBrush(0, 1, 0);
  };
  switch (kind) {
    // A GDI line leaves out its last pixel, so this draws exactly one.
    case 2: seg(px, py, px + 1, py); break;
    case 3:
    case 4:
      // The far ends use h2, one more than h, because the last pixel of a line is not drawn; the
      // arms then reach h pixels on both sides of the centre.
      seg(px + h, py - h, px - h2, py + h2);
      seg(px - h, py - h, px + h2, py + h2);
      if (kind == 4) seg(px, py - h, px, py + h2);
      break;
    case 5:
      // Without a brush the circle leaves what lies under it visible, unlike the open polygons,
      // which cover it with the background.
      CurGdi->Brush(Brush.Null());
      m_brushColor.Id = -1;
      m_brushSource = -1;
      CurGdi->Circle(px, py, h);
      break;
    case 6:
      CurGdi->Brush(Brush.Create(rgb));
      m_brushColor.Id = -1;
      CurGdi->CircleFill(px, py, h);
      SelectBrush(0, 1, 0);
      break;
    case 7:
      CurGdi->Brush(Brush.Null());
      m_brushColor.Id = -1;
      m_brushSource = -1;
      CurGdi->Circle(px, py, h);
      // A size below 2 gives h = 1 and h / 2 = 0, and the inner circle is left out.
      if (h / 2 != 0) CurGdi->Circle(px, py, h / 2);
      break;
    case 8:
    case 9: {
      POINT p[5] = {{px - h, py - h}, {px + h, py - h}, {px + h, py + h}, {px - h, py + h}, {px - h, py - h}};
      polygon(p, 5, kind == 9);
      break;
    }
    case 10:
    case 11: {
      POINT p[5] = {{px, py - h}, {px + h, py}, {px, py + h}, {px - h, py}, {px, py - h}};
      polygon(p, 5, kind == 11);
      break;
    }
    case 12:
    case 13: {
      POINT p[4] = {{px, py - h}, {px + h, py + h}, {px - h, py + h}, {px, py - h}};
      polygon(p, 4, kind == 13);
      break;
    }
    case 14: {
      // One font for every text marker, made again only when a marker asks
      // for another height or angle.
      if (!MarkerFont.Font() || s != g_markerFontSize || !(angle == g_markerFontAngle)) {
        MarkerFont.Font("ＭＳ Ｐゴシック", -s, 0, 0, 1);
        MarkerFont.Rotate(angle);
        g_markerFontSize = s;
        g_markerFontAngle = angle;
      }
      // Has to come before TextSize, which measures with the font in the device.
      CurGdi->Font(MarkerFont.Font());
      const char* t = text ? text : "";
      int tw = 0, th = 0;
      CurGdi->TextSize(t, &tw, &th);
      unsigned align = 0;
      // Bits 1, 2, 4 and 16 pass through unchanged and 64 becomes 32. Style bit 32 asks for
      // vertical centring, which is worked out below and replaces 32 by 16 in align: style 34 ends
      // as 18.
      if (style & 1) align |= 1;
      if (style & 2) align |= 2;
      if (style & 4) align |= 4;
      if (style & 16) align |= 16;
      if (style & 64) align |= 32;
      int tx = px, ty = py;
      if (style & 32) {
        // Centred vertically: the top edge half a text height above the
        // point, along the text's own up direction.
        double dx = 0.0, dy = -th / 2.0;
        // The angle is negated because device y grows downwards. With th = 12, angle 0 moves the
        // text 6 up, and angle 90 moves it 6 to the left, which is up for text that reads upwards.
        TurnPoint(-angle / 360.0 * 6.283185307, &dx, &dy);
        tx = int(std::lround(px + dx));
        ty = int(std::lround(py + dy));
        align = (align & ~32u) | 16u;
      }
      CurGdi->TextStyle(align);
      CurGdi->TextOutA(tx, ty, t, nullptr);
      // Takes MarkerFont out of the device, so that it isn't in use there when a later marker
      // makes it anew.
      CurGdi->Font(StartupFont.Font() ? StartupFont.Font() : StartupFont.Font("ＭＳ ゴシック", 12, 0, 0, 0));
      break;
    }
    default: break;
  }
  // The caller's pen is not restored: whoever goes on drawing in another colour has to select its
  // pen again, as PaintGrid does after a patch of markers.
  CurGdi->Pen(Pen.Black());
  CurGdi->TextColor(0);
  return isText ? -1 : 0;
}

// ----- The grid pass -----

void CAD_WindowData::PaintGrid() {
  if (!CurGdi) return;
  const double px = m_gridPitchX, py = m_gridPitchY;
  // 1. The main grid over the sheet.
  const LONG drawLayer = GetDrawLayer();
  if (m_gridMode != 0 && px > 0.001 && py > 0.001 && drawLayer >= 0) {
    int v[4];
    GetViewRect(&v[0], &v[1], &v[2], &v[3]);
    // Comes before the layer's scale and origin are read and before any WorldToScreen, as both go
    // by the work layer.
    SetWorkLayer(drawLayer);
    const CAD_LayerRec& L = m_workLayer;
    const double S = L.Scale, W = L.Width, H = L.Length, Ox = L.OriginX, Oy = L.OriginY;
    const double gx = m_gridOriginX, gy = m_gridOriginY;
    // The sheet runs from (-W / 2 - Ox) * S to (W / 2 - Ox) * S. Cutting towards zero keeps the
    // outer lines on the sheet when the grid origin lies within it: with W = 400, S = 1, pitch 150
    // and no offsets, -1.33 and 1.33 become -1 and 1, giving lines at -150, 0 and 150.
    const double i0 = std::trunc((-W / 2 * S - gx - Ox * S) / px);
    const double i1 = std::trunc((W / 2 * S - gx - Ox * S) / px);
    const double j0 = std::trunc((-H / 2 * S - gy - Oy * S) / py);
    const double j1 = std::trunc((H / 2 * S - gy - Oy * S) / py);
    // Too dense a grid (or none that can be counted) ends the whole pass:
    // local grids and grid markers are not drawn either.
    const bool countable = std::fabs(i0) < kMaxGridIndex && std::fabs(i1) < kMaxGridIndex &&
                           std::fabs(j0) < kMaxGridIndex && std::fabs(j1) < kMaxGridIndex;
    // A NaN index fails the comparisons above and ends here too. The grid pen isn't selected yet,
    // so there is nothing to put back.
    if (!countable || i1 - i0 > kMaxGridCells || j1 - j0 > kMaxGridCells) return;
    CurGdi->Pen(Pen.Create(1, 1, m_gridLineColor));
    m_penColor.Id = -1;
    const double* r = m_viewRect;
    auto line = [&](double x1, double y1, double x2, double y2) {
      if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
      // Clipped in world coordinates before the conversion, so that the ends of a long line far
      // outside the view don't reach the device. A negative result means no part is visible.
      if (GEO_ClipLinRect(r[0], r[1], r[2], r[3], &x1, &y1, &x2, &y2) < 0) return;
      int a, b, c, d;
      WorldToScreen(x1, y1, &a, &b, 1);
      WorldToScreen(x2, y2, &c, &d, 1);
      CurGdi->Move(a, b);
      CurGdi->Line(c, d);
    };
    const long long ia = (long long)i0, ib = (long long)i1, ja = (long long)j0, jb = (long long)j1;
    if (m_gridMode == 1) {
      for (long long i = ia; i <= ib; ++i)
        line(double(i) * px + gx, (-H / 2 - Oy) * S, double(i) * px + gx, (H / 2 - Oy) * S);
      for (long long j = ja; j <= jb; ++j)
        line((-W / 2 - Ox) * S, double(j) * py + gy, (W / 2 - Ox) * S, double(j) * py + gy);
    } else {
      for (long long i = ia; i <= ib; ++i) {
        const double x = double(i) * px + gx;
        // Leaves out a whole column before its points are visited; a grid at the limit has 501 by
        // 501 of them.
        if (!(x > r[0] && x < r[2])) continue;
        for (long long j = ja; j <= jb; ++j) {
          const double y = double(j) * py + gy;
          if (!(y > r[1] && y < r[3])) continue;
          int dx, dy;
          WorldToScreen(x, y, &dx, &dy, 1);
          if (!CAD_InDeviceRange(dx, dy)) continue;
          auto seg = [](int x1, int y1, int x2, int y2) {
            CurGdi->Move(x1, y1);
            CurGdi->Line(x2, y2);
          };
          if (m_gridMode == 2) {
            seg(dx, dy, dx + 1, dy);
          } else {
            // Both strokes run from -2 to +2 around the point, the last pixel being left out.
            seg(dx + 2, dy - 2, dx - 3, dy + 3);
            seg(dx - 2, dy - 2, dx + 3, dy + 3);
            if (m_gridMode == 4) seg(dx, dy - 2, dx, dy + 3);
          }
        }
      }
    }
    CurGdi->Pen(Pen.Black());
  }
  // 2. Local grids.
  CurGdi->Pen(Pen.Create(1, 1, m_gridLineColor));
  m_penColor.Id = -1;
  const LONG n = m_localGrids.Count();
  for (LONG k = 0; k < n; ++k) {
    CAD_LocalGridRec g;
    if (!ReadAt(m_localGrids, int(k), &g)) continue;
    const double lx = g.Pitch.X, ly = g.Pitch.Y;
    const LONG d = GetDrawLayer();
    // Written as a negated test so that a NaN pitch is skipped as well.
    if (g.Kind == 0 || !(lx > 0.001) || !(ly > 0.001) || d < 0) continue;
    int v[4];
    GetViewRect(&v[0], &v[1], &v[2], &v[3]);
    SetWorkLayer(d);
    int ax, ay, bx, by;
    WorldToScreen(g.Min.X, g.Min.Y, &ax, &ay, 1);
    WorldToScreen(g.Max.X, g.Max.Y, &bx, &by, 1);
    // Too small to show: this and every later local grid and the grid
    // markers are left out.
    if (std::llabs((long long)bx - ax) < kMinLocalGridPixels || std::llabs((long long)by - ay) < kMinLocalGridPixels) {
      // The grid pen is in the device by now, so this way out has to put the black one back
      // itself.
      CurGdi->Pen(Pen.Black());
      return;
    }
    const double* r = m_viewRect;
    auto line = [&](double x1, double y1, double x2, double y2) {
      if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
      if (GEO_ClipLinRect(r[0], r[1], r[2], r[3], &x1, &y1, &x2, &y2) < 0) return;
      int a, b, c, d;
      WorldToScreen(x1, y1, &a, &b, 1);
      WorldToScreen(x2, y2, &c, &d, 1);
      CurGdi->Move(a, b);
      CurGdi->Line(c, d);
    };
    const double xs[5] = {g.Min.X, g.Max.X, g.Max.X, g.Min.X, g.Min.X};
    const double ys[5] = {g.Min.Y, g.Min.Y, g.Max.Y, g.Max.Y, g.Min.Y};
    for (int e = 0; e < 4; ++e) line(xs[e], ys[e], xs[e + 1], ys[e + 1]);
    // Kinds above 13 show the outline alone.
    if (g.Kind > 13) continue;
    // One more than the whole pitches that fit, for the line at Min itself: a width of 100 at
    // pitch 30 gives 4, at 0, 30, 60 and 90. The far edge comes from the outline.
    const double nx = std::trunc((g.Max.X - g.Min.X) / lx) + 1;
    const double ny = std::trunc((g.Max.Y - g.Min.Y) / ly) + 1;
    // Only the indexes whose lines or points can lie in the view; a patch
    // with more of them than the main grid may have shows its outline only.
    const double ia = std::fmax(0.0, std::ceil((r[0] - g.Min.X) / lx));
    // With Min.X = 0, pitch 30 and a view from 35 to 70, the first index is ceil(1.17) = 2 and the
    // last floor(2.33) = 2, so only the line at 60 is drawn. For a patch out of view the last
    // falls below the first and the loops don't run.
    const double ib = std::fmin(nx - 1, std::floor((r[2] - g.Min.X) / lx));
    const double ja = std::fmax(0.0, std::ceil((r[1] - g.Min.Y) / ly));
    const double jb = std::fmin(ny - 1, std::floor((r[3] - g.Min.Y) / ly));
    if (!std::isfinite(ia) || !std::isfinite(ib) || !std::isfinite(ja) || !std::isfinite(jb) ||
        !(ib - ia <= kMaxGridCells) || !(jb - ja <= kMaxGridCells))
      continue;
    const long long i0 = (long long)ia, i1 = (long long)ib, j0 = (long long)ja, j1 = (long long)jb;
    if (g.Kind == 1) {
      for (long long i = i0; i <= i1; ++i) line(g.Min.X + double(i) * lx, g.Min.Y, g.Min.X + double(i) * lx, g.Max.Y);
      for (long long j = j0; j <= j1; ++j) line(g.Min.X, g.Min.Y + double(j) * ly, g.Max.X, g.Min.Y + double(j) * ly);
    } else {
      for (long long i = i0; i <= i1; ++i) {
        const double x = g.Min.X + double(i) * lx;
        if (!(x > r[0] && x < r[2])) continue;
        for (long long j = j0; j <= j1; ++j) {
          const double y = g.Min.Y + double(j) * ly;
          if (!(y > r[1] && y < r[3])) continue;
          // The patch's kind doubles as the marker figure. Size 0 gives the default size, and
          // colour 0 the window's marker colour, not the grid line colour.
          PaintMarkerFigure(g.Kind, x, y, nullptr, 0.0, 0, 0.0, 0);
        }
      }
      // PaintMarkerFigure left the black pen selected, and the next patch's outline needs the grid
      // colour.
      CurGdi->Pen(Pen.Create(1, 1, m_gridLineColor));
      m_penColor.Id = -1;
    }
  }
  // 3. Grid markers.
  PaintGridMarkers();
  CurGdi->Pen(Pen.Black());
}

// ----- Snaps -----

LONG CAD_WindowData::SnapToGrid(double* x, double* y) {
  if (!x || !y) return 0;
  const double px = m_gridPitchX, py = m_gridPitchY;
  // Snapping asks for a pitch above 1, while painting is content with 0.001, so a very fine grid
  // can be seen but not snapped to.
  if (m_gridMode == 0 || !(px > 1.0) || !(py > 1.0)) return 0;
  double tx = *x, ty = *y;
  // The pick is turned back into the unturned grid, snapped there, and the result turned forward
  // again. At a quarter turn with origin 0 and pitch 10, (0, 98) becomes (98, 0), snaps to (100,
  // 0) and returns as (0, 100).
  if (m_drawAngleOn) TurnPoint(-m_drawAngle, &tx, &ty);
  double sx = SnapValue(tx, m_gridOriginX, px), sy = SnapValue(ty, m_gridOriginY, py);
  if (m_drawAngleOn) TurnPoint(m_drawAngle, &sx, &sy);
  const double m = GetPickMargin();
  // Both axes have to be within the margin, so a pick near a line but far from a crossing stays
  // where it is.
  if (!(*x - m < sx && sx < *x + m && *y - m < sy && sy < *y + m)) return 0;
  *x = sx;
  *y = sy;
  return 1;
}

LONG CAD_WindowData::SnapToLocalGrid(double* x, double* y) {
  if (!x || !y) return 0;
  const double m = GetPickMargin();
  LONG snapped = 0;
  const LONG n = m_localGrids.Count();
  for (LONG k = 0; k < n; ++k) {
    CAD_LocalGridRec g;
    if (!ReadAt(m_localGrids, int(k), &g)) continue;
    if (g.Kind == 0 || g.Pick != 1 || !(g.Pitch.X > 1.0) || !(g.Pitch.Y > 1.0)) continue;
    // The patch reaches out by the pick margin, so a pick just outside its edge can still snap to
    // it.
    if (!(*x >= g.Min.X - m && *x <= g.Max.X + m && *y >= g.Min.Y - m && *y <= g.Max.Y + m)) continue;
    // Counted from the patch's own corner; the main grid's origin and the drawing angle play no
    // part.
    const double sx = SnapValue(*x, g.Min.X, g.Pitch.X), sy = SnapValue(*y, g.Min.Y, g.Pitch.Y);
    if (!(*x - m < sx && sx < *x + m && *y - m < sy && sy < *y + m)) continue;
    *x = sx;
    *y = sy;
    // The loop goes on with the moved point, so a later patch that also accepts it has the last
    // word.
    snapped = 1;
  }
  // Markers are tried only when no patch took the pick.
  if (snapped) return 1;
  // The pick is kept aside so that every marker is measured from it and not from a marker already
  // taken. Of several within the margin the last in the list wins, not the nearest.
  const double qx = *x, qy = *y;
  const LONG nm = m_gridMarkers.Count();
  for (LONG k = 0; k < nm; ++k) {
    CAD_MarkerRec mk;
    if (!ReadAt(m_gridMarkers, int(k), &mk)) continue;
    if (mk.Kind == 0 || mk.Pick != 1) continue;
    if (std::fabs(mk.X - qx) < m && std::fabs(mk.Y - qy) < m) {
      *x = mk.X;
      *y = mk.Y;
      snapped = 1;
    }
  }
  return snapped;
}
