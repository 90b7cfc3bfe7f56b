// The view of a drawing window: the sheet of its drawing layer fitted into
// the client area, magnified by the zoom factor, shifted by the offsets and
// optionally turned by the drawing angle; the conversions between world,
// paper and device coordinates, and zoom, scroll and stored views.
#include <algorithm>
#include <cmath>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/viewmapping.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"

namespace {

// The limits are tested before the cast because converting a double outside int's range is
// undefined in C++. What is left loses its fraction toward zero, so 3.7 gives 3 and -3.7 gives -3;
// callers that want rounding add 0.5 first.
int Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

void Turn(double angle, double* x, double* y) {
  double rx, ry;
  SGE_PosRotPnt_02(0.0, 0.0, *x, *y, angle, &rx, &ry);
  *x = rx;
  *y = ry;
}

// A scale that a division may take: a layer without one is read as 1.
double Scale(double s) { return std::fabs(s) < 1e-10 ? 1.0 : s; }

}  // namespace

// ---------------------------------------------------------------------------
// Size and conversions

void CAD_WindowData::SetDrawSize(int width, int height) {
  m_clientWidth = width;
  m_clientHeight = height;
  m_centerX = width / 2;
  m_centerY = height / 2;
  // The loop below writes ratios straight into the layer records, so the lists' step is left
  // first, as SetLayer and UpdateLayers do before they change a list.
  LeaveStep();
  // With no drawing layer chosen, the first layer that is not hidden lends its sheet. Only the
  // copy in m_drawLayer is filled and the index stays negative; the cleared name marks the case
  // where no such layer exists.
  if (m_drawLayerIdx < 0) {
    m_drawLayer.Name[0] = '\0';
    for (LONG i = 0; i < m_layers.Count(); ++i) {
      CAD_LayerRec l;
      if (cad::Get(m_layers, i, l) && l.Mode != CAD_LAYER_HIDDEN) {
        m_drawLayer = l;
        break;
      }
    }
  }
  const double W = m_drawLayer.Width, L = m_drawLayer.Length;
  // Without a drawing layer, or with a sheet of no size, one device unit per
  // millimetre keeps every conversion finite.
  if (m_drawLayer.Name[0] == '\0' || !(W > 1e-10) || !(L > 1e-10)) {
    // The negated comparisons above also bring a NaN width or length here. On this path neither
    // the layer records nor the project's layers are touched.
    m_drawLayer.DisplayRatio = 1.0;
    ResetGdiCache();
    return;
  }
  // Twenty device units are left free around the sheet, except in a client area too small to give
  // them up. The smaller ratio wins so that the whole sheet fits: a client of 820 by 470 and a
  // sheet of 400 by 300 give 2.0 and 1.5, so u is 1.5 at zoom 1 and 3.0 at zoom 2.
  const double sx = (width > 20 ? width - 20 : width) / W;
  const double sy = (height > 20 ? height - 20 : height) / L;
  const double u = (sx < sy ? sx : sy) * m_zoom;
  m_drawLayer.DisplayRatio = u;
  CAD_FileData* file = CurFile;
  // Only the window's own project takes the window's layer values.
  if (file && m_fileId != 0 && file->GetFileId() != m_fileId) file = nullptr;
  for (LONG i = 0; i < m_layers.Count(); ++i) {
    CAD_LayerRec* l = cad::At<CAD_LayerRec>(m_layers, i);
    if (!l) continue;
    l->DisplayRatio = u;
    // m_workLayer is a copy of its list record, not a reference to it, so it needs the new ratio
    // as well.
    if (i == m_workLayerIdx) m_workLayer.DisplayRatio = u;
    CAD_LayerRec p;
    // The project's layer is written only when the same place holds the same id, because the
    // window's list and the project's can differ in order or length until UpdateLayers runs.
    if (file && file->GetLayerAt(&p, i) == 0 && p.Id == l->Id) {
      p.Scale = l->Scale;
      p.OriginX = l->OriginX;
      p.OriginY = l->OriginY;
      p.Width = l->Width;
      p.Length = l->Length;
      file->SetLayerAt(&p, i);
    }
  }
  ResetGdiCache();
}

void CAD_WindowData::WorldToScreen(double x, double y, int* sx, int* sy, int rotate) {
  cad_view::WorldToDevice(*this, x, y, sx, sy, rotate);
}

// Works with the drawing layer's scale and origin, while WorldToScreen takes the work layer's, so
// the two undo each other only where those values agree. The drawing angle is not undone here;
// GetViewRect turns its corners back itself.
void CAD_WindowData::ScreenToWorld(int x, int y, double* wx, double* wy) {
  const double S = m_drawLayer.Scale, Ox = m_drawLayer.OriginX, Oy = m_drawLayer.OriginY;
  double rx, ry;
  if (m_printing) {
    rx = (x - m_centerX - Ox) * S;
    ry = -(y - m_centerY + Oy) * S;
  } else {
    const double u = m_drawLayer.DisplayRatio;
    // With centre 400, ratio 2, offset 10, origin 0 and scale 100, device x 500 gives (100 / 2 -
    // 10) * 100 = 4000. Forward again, 4000 / 100 = 40, and (40 + 10) * 2 + 400 = 500.
    rx = ((x - m_centerX) / u - m_offsetX - Ox) * S;
    ry = -((y - m_centerY) / u + m_offsetY + Oy) * S;
  }
  if (wx) *wx = rx;
  if (wy) *wy = ry;
}

namespace {

// Device units per millimetre for text sizes: u within the text limits.
double TextRatio(double u) {
  const CAD_DisplaySwitches& d = DisplaySwitches;
  if (d.m_textMaxRatioOn && u > d.m_textMaxRatio) u = d.m_textMaxRatio;
  // The minimum is tested last, so it wins if the two limits cross: with a maximum of 2 and a
  // minimum of 3, a ratio of 5 becomes 2 and then 3.
  if (d.m_textMinRatioOn && u < d.m_textMinRatio) u = d.m_textMinRatio;
  return u;
}

}  // namespace

int CAD_WindowData::LengthToDevice(double length) { return cad_view::LengthToDevice(*this, length); }

int CAD_WindowData::TextLengthToDevice(double length) {
  const double k = m_printing ? 10.0 : TextRatio(m_drawLayer.DisplayRatio);
  // A division by 1 gives its dividend bit for bit.
  const double s = Scale(m_workLayer.Scale);
  if (s != 1.0) length /= s;
  return Trunc(length * k + 0.5);
}

int CAD_WindowData::PaperLengthToDevice(double mm) {
  // A paper length is not divided by a layer scale, and it is cut rather than rounded: 2.5 mm at
  // ratio 1.5 is 3.75 and gives 3.
  return Trunc(mm * (m_printing ? 10.0 : m_drawLayer.DisplayRatio));
}

int CAD_WindowData::TextPaperLengthToDevice(double mm) {
  return Trunc(mm * (m_printing ? 10.0 : TextRatio(m_drawLayer.DisplayRatio)));
}

double CAD_WindowData::DeviceLengthToWorld(int length) {
  const double u = m_drawLayer.DisplayRatio;
  // Init clears m_drawLayer to zero, so the ratio is 0 until a size or a layer has been set; the
  // length is then reported as 0 instead of dividing by it.
  if (std::fabs(u) < 1e-300) return 0.0;
  return length / u * m_drawLayer.Scale;
}

double CAD_WindowData::AddDrawAngle(double angle) {
  if (m_drawAngleOn) GEO_AddAngle(m_drawAngle, &angle);
  return angle;
}

double CAD_WindowData::GetPickMargin() const {
  if (m_workLayerIdx < 0) return 0.0;
  const double u = m_drawLayer.DisplayRatio;
  if (std::fabs(u) < 1e-300) return 0.0;
  // The margin is a fixed distance on the device, so it shrinks in world units as the view is
  // magnified: 12 units at ratio 2 and scale 100 are 600, at ratio 4 only 300.
  return m_pickMargin / u * m_drawLayer.Scale;
}

void CAD_WindowData::GetViewRect(int* x1, int* y1, int* x2, int* y2) {
  // Without a client area the rectangle last stored is returned, which may come from SetViewRect;
  // with one, that rectangle is overwritten here. Device y runs downward, so the lower left corner
  // is (0, height).
  if (m_clientWidth > 0 && m_clientHeight > 0) {
    double ax, ay, bx, by;
    ScreenToWorld(0, m_clientHeight, &ax, &ay);
    ScreenToWorld(m_clientWidth, 0, &bx, &by);
    if (m_drawAngleOn) {
      double xs[4] = {ax, ax, bx, bx}, ys[4] = {ay, by, by, ay};
      double box[4] = {1e10, 1e10, -1e10, -1e10};
      for (int i = 0; i < 4; ++i) {
        // Painting turns world points by the drawing angle, so the corners are turned back by its
        // negative and boxed. The box can reach beyond what is visible: a view 200 wide and 100
        // high, turned by an eighth of a circle, needs a box about 212 on each side.
        Turn(-m_drawAngle, &xs[i], &ys[i]);
        box[0] = std::min(box[0], xs[i]);
        box[1] = std::min(box[1], ys[i]);
        box[2] = std::max(box[2], xs[i]);
        box[3] = std::max(box[3], ys[i]);
      }
      ax = box[0];
      ay = box[1];
      bx = box[2];
      by = box[3];
    }
    m_viewRect[0] = ax;
    m_viewRect[1] = ay;
    m_viewRect[2] = bx;
    m_viewRect[3] = by;
  }
  if (x1) *x1 = Trunc(m_viewRect[0]);
  if (y1) *y1 = Trunc(m_viewRect[1]);
  if (x2) *x2 = Trunc(m_viewRect[2]);
  if (y2) *y2 = Trunc(m_viewRect[3]);
}

void CAD_WindowData::SetViewRect(int xmin, int ymin, int xmax, int ymax) {
  m_viewRect[0] = xmin;
  m_viewRect[1] = ymin;
  m_viewRect[2] = xmax;
  m_viewRect[3] = ymax;
}

void CAD_WindowData::RoundPoint(double* x, double* y) {
  const double zu = m_zoom * m_drawLayer.DisplayRatio;
  const double S = m_drawLayer.Scale;
  if (!(zu > 0.0) || !(S > 0.0)) return;
  // The step is a power of ten that follows the magnification. Scale 100 with zoom 1 and ratio 2
  // gives floor(2 - 0.301 + 1) = 2, a step of 100, so 1270 becomes 1300 and 1234 becomes 1200.
  const double e = std::floor(std::log10(S) - std::log10(zu) + 1.0);
  const double step = std::pow(10.0, e);
  for (double* v : {x, y}) {
    if (!v) continue;
    const double q = *v / step;
    double n;
    // modf gives the fraction the sign of the value, hence the two tests below. An exact half goes
    // toward zero: 1250 at step 100 gives 1200.
    const double f = std::modf(q, &n);
    if (f > 0.5) n += 1.0;
    if (f < -0.5) n -= 1.0;
    *v = step * n;
  }
}

// ---------------------------------------------------------------------------
// Zoom

namespace {
inline double DrawScale(const CAD_LayerRec& l) { return Scale(l.Scale); }
}  // namespace

// Has to run before the zoom or an offset changes, since SwapPreviousView goes back to these
// values. One view is held, so the next zoom or scroll replaces it.
#define CAD_KEEP_PREVIOUS() (m_prevZoom = m_zoom, m_prevOffsetX = m_offsetX, m_prevOffsetY = m_offsetY)

int CAD_WindowData::ZoomIn() { return ZoomInBy(m_zoomStep); }
int CAD_WindowData::ZoomOut() { return ZoomOutBy(m_zoomStep); }

int CAD_WindowData::ZoomInBy(double step) {
  CAD_KEEP_PREVIOUS();
  m_zoom *= 1.0 + step;
  if (m_zoom <= m_zoomMax) {
    SetViewState(0);
    return 1;
  }
  m_zoom = m_zoomMax;
  return 0;
}

int CAD_WindowData::ZoomOutBy(double step) {
  CAD_KEEP_PREVIOUS();
  m_zoom /= 1.0 + step;
  // m_zoomMin is a divisor: a value of 10 allows zooming out to 0.1.
  const double least = 1.0 / m_zoomMin;
  if (m_zoom >= least)
    SetViewState(0);
  else
    m_zoom = least;
  return 0;
}

int CAD_WindowData::ZoomRect(double x1, double y1, double x2, double y2) {
  if (std::fabs(x1 - x2) < 1e-10 || std::fabs(y1 - y2) < 1e-10) return 0;
  CAD_KEEP_PREVIOUS();
  // The ratio still belongs to the old zoom, so these factors are relative to it and must be taken
  // before m_zoom changes. The corners are expected in rising order. If the client shows 80000 by
  // 60000 and the rectangle is 20000 square, the factors are 4 and 3, and 3 keeps all of it
  // visible.
  const double fx = DeviceLengthToWorld(m_clientWidth) / (x2 - x1);
  const double fy = DeviceLengthToWorld(m_clientHeight) / (y2 - y1);
  m_zoom *= fx < fy ? fx : fy;
  const double S = DrawScale(m_drawLayer);
  // Chosen so that the rectangle's centre lands on the device centre: with centre 5000, scale 100
  // and origin 20 the offset is -70, and 50 - 70 + 20 is 0 in WorldToDevice. ZoomWindow,
  // ZoomWindow2 and CenterWindow place their point the same way.
  m_offsetX = -((x1 + x2) / 2) / S - m_drawLayer.OriginX;
  m_offsetY = -((y1 + y2) / 2) / S - m_drawLayer.OriginY;
  if (m_zoom > m_zoomMax) {
    m_zoom = m_zoomMax;
    return 0;
  }
  SetViewState(0);
  return 1;
}

void CAD_WindowData::ZoomData() {
  LONG draw = GetDrawLayer();
  CAD_FileData* file = CurFile;
  if (draw >= 0 && file) {
    const double scale = GetLayerScale(draw);
    const double x0 = GetWorkLayerOriginX(), y0 = GetWorkLayerOriginY();
    double box[4];
    if (file->GetDataArea(scale, x0, y0, &box[0], &box[1], &box[2], &box[3])) {
      // The margin is added on both sides: at 0.1, data 1000 wide is shown in a rectangle 1200
      // wide.
      const double mx = (box[2] - box[0]) * m_fitMargin, my = (box[3] - box[1]) * m_fitMargin;
      ZoomRect(box[0] - mx, box[1] - my, box[2] + mx, box[3] + my);
    }
  }
  // ZoomRect returns without this call when the box is flat or the largest zoom is reached, so it
  // is made here in every case.
  SetViewState(0);
}

int CAD_WindowData::ZoomWindow(double x, double y, double factor) {
  // WorldToDevice adds the offsets after turning the point, so the point must be turned before an
  // offset is worked out from it.
  if (std::fabs(m_drawAngle) > 1e-5) Turn(m_drawAngle, &x, &y);
  CAD_KEEP_PREVIOUS();
  // The zoom is set outright, not multiplied into the current one: factor 1 with Init's 5.0 gives
  // zoom 5. ZoomWindow2 divides instead and gives 0.2.
  m_zoom = factor * m_windowZoomFactor;
  const double S = DrawScale(m_drawLayer);
  m_offsetX = -x / S - m_drawLayer.OriginX;
  m_offsetY = -y / S - m_drawLayer.OriginY;
  if (m_zoom > m_zoomMax) {
    m_zoom = m_zoomMax;
    return 0;
  }
  SetViewState(0);
  return 1;
}

int CAD_WindowData::ZoomWindow2(double x, double y, double factor) {
  if (std::fabs(m_drawAngle) > 1e-5) Turn(m_drawAngle, &x, &y);
  CAD_KEEP_PREVIOUS();
  m_zoom = factor / m_windowZoomFactor;
  const double S = DrawScale(m_drawLayer);
  m_offsetX = -x / S - m_drawLayer.OriginX;
  m_offsetY = -y / S - m_drawLayer.OriginY;
  const double least = 1.0 / m_zoomMin;
  if (m_zoom < least) {
    m_zoom = least;
    return 0;
  }
  SetViewState(0);
  return 1;
}

void CAD_WindowData::CenterWindow(double x, double y) {
  if (std::fabs(m_drawAngle) > 1e-5) Turn(m_drawAngle, &x, &y);
  CAD_KEEP_PREVIOUS();
  const double S = DrawScale(m_drawLayer);
  m_offsetX = -x / S - m_drawLayer.OriginX;
  m_offsetY = -y / S - m_drawLayer.OriginY;
  SetViewState(0);
}

void CAD_WindowData::ZoomReset() {
  CAD_KEEP_PREVIOUS();
  m_zoom = 1.0;
  m_offsetX = m_offsetY = 0.0;
  SetViewState(0);
}

void CAD_WindowData::SwapPreviousView() {
  std::swap(m_zoom, m_prevZoom);
  std::swap(m_offsetX, m_prevOffsetX);
  std::swap(m_offsetY, m_prevOffsetY);
  SetViewState(0);
}

// ---------------------------------------------------------------------------
// Scroll: one step moves the view by a fraction of the sheet at this zoom.

namespace {
int Scroll(CAD_WindowData& w, double step, int sx, int sy) {
  w.m_prevZoom = w.m_zoom;
  w.m_prevOffsetX = w.m_offsetX;
  w.m_prevOffsetY = w.m_offsetY;
  // Dividing by the zoom makes a step cover the same distance on the device at any magnification:
  // a sheet 400 wide with step 0.1 moves 40 at zoom 1 and 20 at zoom 2, where the ratio is twice
  // as large.
  w.m_offsetX += sx * w.m_drawLayer.Width * step / w.m_zoom;
  w.m_offsetY += sy * w.m_drawLayer.Length * step / w.m_zoom;
  w.SetViewState(0);
  return 1;
}
}  // namespace

int CAD_WindowData::ScrollXPlus() { return Scroll(*this, m_scrollStep, 1, 0); }
int CAD_WindowData::ScrollXMinus() { return Scroll(*this, m_scrollStep, -1, 0); }
int CAD_WindowData::ScrollYPlus() { return Scroll(*this, m_scrollStep, 0, 1); }
int CAD_WindowData::ScrollYMinus() { return Scroll(*this, m_scrollStep, 0, -1); }
int CAD_WindowData::ScrollXPlusYPlus() { return Scroll(*this, m_scrollStep, 1, 1); }
int CAD_WindowData::ScrollXPlusYMinus() { return Scroll(*this, m_scrollStep, 1, -1); }
int CAD_WindowData::ScrollXMinusYPlus() { return Scroll(*this, m_scrollStep, -1, 1); }
int CAD_WindowData::ScrollXMinusYMinus() { return Scroll(*this, m_scrollStep, -1, -1); }
int CAD_WindowData::ScrollXPlusBy(double step) { return Scroll(*this, step, 1, 0); }
int CAD_WindowData::ScrollXMinusBy(double step) { return Scroll(*this, step, -1, 0); }
int CAD_WindowData::ScrollYPlusBy(double step) { return Scroll(*this, step, 0, 1); }
int CAD_WindowData::ScrollYMinusBy(double step) { return Scroll(*this, step, 0, -1); }

// ---------------------------------------------------------------------------
// Stored views and status: a view given as a centre is converted with the
// drawing layer's scale only.

LONG CAD_WindowData::MemoryWindow(int slot) {
  if (slot < 0 || slot > 5) return -1;
  m_storedViews[slot] = {m_zoom, m_offsetX, m_offsetY};
  return 0;
}

LONG CAD_WindowData::RestoreWindow(int slot) {
  if (slot < 0 || slot > 5) return -1;
  // Sets the zoom and offsets alone: the display ratio and the previous view stay as they are, and
  // SetViewState is not called here.
  m_zoom = m_storedViews[slot].zoom;
  m_offsetX = m_storedViews[slot].offsetX;
  m_offsetY = m_storedViews[slot].offsetY;
  return 0;
}

LONG CAD_WindowData::SetStoredView(int slot, double cx, double cy, double zoom) {
  if (slot < 0 || slot > 5) return -1;
  const double S = DrawScale(m_drawLayer);
  m_storedViews[slot] = {zoom, -cx / S, -cy / S};
  return 0;
}

LONG CAD_WindowData::GetStoredView(int slot, double* cx, double* cy, double* zoom) {
  if (slot < 0 || slot > 5) return -1;
  const double S = m_drawLayer.Scale;
  // Undoes SetStoredView: at scale 100 a centre of 5000 is stored as offset -50 and read back as
  // 5000. The layer's origin plays no part in either direction.
  if (cx) *cx = -m_storedViews[slot].offsetX * S;
  if (cy) *cy = -m_storedViews[slot].offsetY * S;
  if (zoom) *zoom = m_storedViews[slot].zoom;
  return 0;
}

void CAD_WindowData::GetStatus(double* cx, double* cy, double* zoom) {
  const double S = m_drawLayer.Scale;
  if (cx) *cx = -m_offsetX * S;
  if (cy) *cy = -m_offsetY * S;
  if (zoom) *zoom = m_zoom;
}

void CAD_WindowData::SetStatus(double cx, double cy, double zoom) {
  const double S = DrawScale(m_drawLayer);
  m_offsetX = -cx / S;
  m_offsetY = -cy / S;
  m_zoom = zoom;
}

// The line through two points cut to the view: a view geometry the scans
// and the pick use as well as the painters.
void CAD_WindowData::ExtendLineToView(double line[4]) {
  if (!CurGdi || !line || m_drawLayer.Name[0] == '\0') return;
  int x1, y1, x2, y2;
  GetViewRect(&x1, &y1, &x2, &y2);
  const double edges[4][4] = {
      {double(x1), double(y1), double(x1), double(y2)},  // left
      {double(x2), double(y1), double(x2), double(y2)},  // right
      {double(x1), double(y1), double(x2), double(y1)},  // bottom
      {double(x1), double(y2), double(x2), double(y2)},  // top
  };
  // The ends are copied because line is overwritten inside the loop while the remaining edges must
  // still be cut with the original line. A line that crosses no edge is left unchanged.
  const double px1 = line[0], py1 = line[1], px2 = line[2], py2 = line[3];
  bool haveFirst = false;
  double fx = 0.0, fy = 0.0;
  for (const auto& edge : edges) {
    double x, y;
    const int r = SGE_InterLinLin_02(edge[0], edge[1], edge[2], edge[3], px1, py1, px2, py2, &x, &y);
    // A crossing within the edge, its corners included (a line through a
    // corner of the view crosses there).
    if (!(r >= 1 && r <= 5) && r != 8) continue;
    if (!haveFirst) {
      haveFirst = true;
      fx = x;
      fy = y;
      line[0] = x;
      line[1] = y;
    } else if (std::fabs(x - fx) > 0.001 || std::fabs(y - fy) > 0.001) {
      // Reached only by a crossing apart from the first, so a corner shared by two edges does not
      // make both ends equal. For the diagonal of a view from 0,0 to 100,100, the left edge gives
      // the start, the right edge the end, the bottom edge repeats the start and is passed over,
      // and the top edge writes the same end again.
      line[2] = x;
      line[3] = y;
    }
  }
}
