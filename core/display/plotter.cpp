// The polyline plotter shared by every window: world points are collected in
// one buffer, spline runs smoothed, segments clipped to the view before they
// are converted (so that no device coordinate leaves the device's range),
// and the runs drawn as device polylines; in wysiwyg mode the line style's
// dashes are laid along the polyline here instead of by the device pen. In
// record mode the same calls append output records for the exporters. The
// small device marks of points, crosses and rectangles live here too.
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/classlib/gdi.h"
#include "core/database/filelist.h"
#include "core/database/viewmapping.h"
#include "core/database/windowdata.h"
#include "core/display/damage.h"
#include "core/display/plotrun.h"
#include "core/geometry/geo_clip.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_spline.h"

CAD_PolyBufferState CAD_PolyBuffer;

namespace {

// The most points a smoothed spline is divided into.
constexpr int kSplineDivMax = 2000;
// Pieces one dashed segment or arc is cut into before the rest of it is
// drawn as one piece: dashes far below a pixel on a long line would
// otherwise keep the paint busy for hours.
constexpr int kDashPieceMax = 100000;
// Records of the output list per allocation block.
constexpr unsigned kRecordBlock = 20 * 1000;

C_DIM g_outputRecords;

bool InDeviceRange(const POINT& p) { return CAD_InDeviceRange(p.x, p.y); }

}  // namespace

// ---------------------------------------------------------------------------
// Output records

C_DIM& CAD_OutputRecords() {
  if (g_outputRecords.Length() == 0) g_outputRecords.Init(CAD_OUTPUT_RECORD_SIZE, kRecordBlock);
  return g_outputRecords;
}

int CAD_GetOutputRecord(LONG index, CAD_OutputRecord* out) {
  C_DIM& list = CAD_OutputRecords();
  if (index < 0 || index >= list.Count() || !out) return -1;
  const char* p = list.Ptr(index);
  if (!p) return -1;
  std::memcpy(&out->Kind, p, 4);
  std::memcpy(&out->V[0], p + 4, 8);
  std::memcpy(&out->V[1], p + 12, 8);
  return 0;
}

namespace {

void AppendRecord(int32_t kind, double a, double b) {
  char* p = CAD_OutputRecords().Add();
  if (!p) return;
  std::memcpy(p, &kind, 4);
  std::memcpy(p + 4, &a, 8);
  std::memcpy(p + 12, &b, 8);
}

}  // namespace

void CAD_WindowData::AddOutputRecord(short kind, short count, double v1, double v2, double v3, double v4, double v5,
                                     double v6, double v7, double v8) {
  AppendRecord(kind, count > 0 ? v1 : 0.0, count > 1 ? v2 : 0.0);
  if (count > 2) AppendRecord(0, v3, v4);
  if (count > 4) AppendRecord(0, v5, v6);
  if (count > 6) AppendRecord(0, v7, v8);
}

void CAD_WindowData::BeginHatchRecord() {
  if (m_recordMode) AddOutputRecord(18, 0);
}

void CAD_WindowData::EndHatchRecord() {
  if (m_recordMode) AddOutputRecord(19, 0);
}

// ---------------------------------------------------------------------------
// The buffer

namespace {

// PlotToDevice without a call, for the buffer's points (always inlined:
// the compiler would otherwise keep a call per point).
// How far beyond the view, in device units, a solid segment is cut: far
// enough that the cut's rounding moves no pixel inside the window, near
// enough that device coordinates stay well within the device's range.
constexpr double kCutMargin = 1 << 20;

inline __attribute__((always_inline)) void DevicePoint(const CAD_WindowData& w, double x, double y, POINT* p) {
  int sx = 0, sy = 0;
  cad_view::WorldToDevice(w, x, y, &sx, &sy, 1);
  p->x = sx;
  p->y = sy;
}

}  // namespace

void CAD_WindowData::PlotToDevice(double x, double y, POINT* p) { DevicePoint(*this, x, y, p); }

void CAD_WindowData::ResetPolyBuffer() {
  CAD_PolyBuffer.Count = 0;
  CAD_PolyBuffer.OutputFlag = 0;
}

namespace {

// A full buffer is plotted and goes on from its last point, so that the
// polyline continues without a gap.
void RestartFullBuffer(CAD_WindowData& w) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  w.PlotPolyBuffer();
  const int last = b.Count - 1;
  b.Kind[0] = b.Kind[last];
  b.X[0] = b.X[last];
  b.Y[0] = b.Y[last];
  b.Count = 1;
}

// What every point of the plotter goes through: in record mode an output
// record of recordKind, while plotting is suppressed only the output flag
// (the plain move sets not even that), else the point in the buffer. A
// start point on a full buffer begins a new run; a further point continues
// the run from the buffer's last point.
// Inline in each entry: texts' boxes and divided curves come point by point.
inline __attribute__((always_inline)) void AddPolyPoint(CAD_WindowData& w, int recordKind, char kind,
                                                        bool flagWhenSuppressed, double x, double y) {
  if (!CurGdi) return;
  if (w.m_recordMode) {
    w.AddOutputRecord(recordKind, 2, x, y);
    return;
  }
  if (w.IsPlotSuppressed()) {
    if (flagWhenSuppressed) CAD_PolyBuffer.OutputFlag = 1;
    return;
  }
  if (CAD_PolyBuffer.Count >= CAD_POLY_POINTS) {
    if (kind == CAD_POLY_START) {
      w.PlotPolyBuffer();
      CAD_PolyBuffer.Count = 0;
    } else {
      RestartFullBuffer(w);
    }
  }
  CAD_StorePolyPoint(kind, x, y);
}

}  // namespace

void CAD_WindowData::PolyMoveTo(double x, double y) {
  // A move always ends the run before it, full or not.
  if (CurGdi && !m_recordMode && !IsPlotSuppressed() && CAD_PolyBuffer.Count > 0) {
    PlotPolyBuffer();
    CAD_PolyBuffer.Count = 0;
  }
  AddPolyPoint(*this, 1, CAD_POLY_START, false, x, y);
}

void CAD_WindowData::PolyLineTo(double x, double y) { AddPolyPoint(*this, 2, CAD_POLY_LINE, true, x, y); }

void CAD_WindowData::PolySegMoveTo(double x, double y) { AddPolyPoint(*this, 9, CAD_POLY_START, true, x, y); }

void CAD_WindowData::PolySegLineTo(double x, double y) { AddPolyPoint(*this, 10, CAD_POLY_LINE, true, x, y); }

// A spline run longer than the buffer cannot be smoothed anyway (a spline
// takes at most 101 points): what is there is plotted and the run goes on
// with the control polygon, as a polyline would, rather than write past the
// buffer.
void CAD_WindowData::SplineLineTo(double x, double y) { AddPolyPoint(*this, 13, CAD_POLY_SPLINE, true, x, y); }

// ---------------------------------------------------------------------------
// Plotting

namespace {

// Replaces the control points of a spline run by the points of the spline
// (about one per spline-divide device units); all points from the second on
// become line points, so a spline that cannot be built is drawn through its
// control points.
void SmoothSplineBuffer(CAD_WindowData& w) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  const int n = b.Count;
  if (n > 2) {
    double length = 0.0;
    for (int i = 0; i + 1 < n; ++i) length += std::hypot(b.X[i + 1] - b.X[i], b.Y[i + 1] - b.Y[i]);
    const int perSegment = w.m_splineDivide > 0 ? w.m_splineDivide : 1;
    int m = w.LengthToDevice(length) / perSegment;
    if (m < n) m = n;
    if (m > kSplineDivMax) m = kSplineDivMax;
    std::vector<double> xs(b.X, b.X + n), ys(b.Y, b.Y + n);
    std::vector<int> spans(n);
    if (SGE_CreateSplin_02(n, xs.data(), ys.data(), m, b.X, b.Y, spans.data()) == 0) b.Count = m + 1;
  }
  for (int i = 1; i < b.Count; ++i) b.Kind[i] = CAD_POLY_LINE;
}

void DrawDeviceRun(int n) {
  if (n <= 0 || !CurGdi) return;
  const POINT* d = CAD_PolyBuffer.Device;
  // Two points (a hatching's piece, a short arc's chord): the polyline's
  // move and line as one call, the context looked up once.
  if (n == 2)
    CurGdi->MoveLine(d[0].x, d[0].y, d[1].x, d[1].y);
  else
    CurGdi->Polyline(CAD_PolyBuffer.Device, n);
}

// The screen mapping of an unturned view with its factors read once, for a
// buffer whose points all lie in the view: the same operations in the same
// order as cad_view::WorldToDevice, so the same device points bit for bit.
struct ScreenMap {
  double scale, offsetX, offsetY, originX, originY, ratio, centerX, centerY;
  bool divide;
  explicit ScreenMap(const CAD_WindowData& w)
      : scale(cad_view::LayerScale(w.m_workLayer.Scale)),
        offsetX(w.m_offsetX),
        offsetY(w.m_offsetY),
        originX(w.m_workLayer.OriginX),
        originY(w.m_workLayer.OriginY),
        ratio(w.m_drawLayer.DisplayRatio),
        centerX(w.m_centerX),
        centerY(w.m_centerY),
        divide(scale != 1.0) {}
  void Map(double x, double y, POINT* p) const {
    if (divide) {
      x /= scale;
      y /= scale;
    }
    MapUndivided(x, y, p);
  }
  // Map for a layer of scale 1 (divide false).
  void MapUndivided(double x, double y, POINT* p) const {
    p->x = cad_view::RoundDevice((x + offsetX + originX) * ratio + centerX);
    p->y = cad_view::RoundDevice(-(y + offsetY + originY) * ratio + centerY);
  }
};

// The whole run's points are mapped two coordinates at a time where the
// processor has the pairs of doubles for it and no fused multiply-add
// could make the compiler's single mapping round differently.
#if defined(__SSE2__) && !defined(__FMA__)
#define kPackedMap 1
// ScreenMap's factors for an undivided layer as pairs (x, y), and the view
// rectangle's corners. The y lane's negation is in its ratio: a product's
// sign is exact, so (-v) * ratio and v * -ratio are one value.
struct PackedMap {
  __m128d low, high, offset, origin, ratio, center, intLow, intHigh, signBit, half;
  PackedMap(const ScreenMap& m, double x0, double y0, double x1, double y1)
      : low(_mm_set_pd(y0, x0)),
        high(_mm_set_pd(y1, x1)),
        offset(_mm_set_pd(m.offsetY, m.offsetX)),
        origin(_mm_set_pd(m.originY, m.originX)),
        ratio(_mm_set_pd(-m.ratio, m.ratio)),
        center(_mm_set_pd(m.centerY, m.centerX)),
        intLow(_mm_set1_pd(-2147483648.0)),
        intHigh(_mm_set1_pd(2147483647.0)),
        signBit(_mm_set1_pd(-0.0)),
        half(_mm_set1_pd(0.5)) {
    // Each step of the mapping keeps the order of its values, lane by lane:
    // every point of the rectangle maps between its corners' values.
    auto device = [&](__m128d p) {
      return _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_add_pd(p, offset), origin), ratio), center);
    };
    const __m128d a = device(low), b = device(high);
    const __m128d lowest = _mm_set1_pd(-0.25), highest = _mm_set1_pd(1073741824.0);
    const __m128d fits = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(a, lowest), _mm_cmple_pd(a, highest)),
                                    _mm_and_pd(_mm_cmpge_pd(b, lowest), _mm_cmple_pd(b, highest)));
    inViewRounds = _mm_movemask_pd(fits) == 3;
  }
  // Every point of the view's rectangle maps to a device value from -0.25
  // to 2^30: there RoundDevice is the value plus a half cut toward zero
  // (from -0.25 to 0 both give 0), with nothing to clamp. MapSeen counts
  // on it.
  bool inViewRounds = false;
  // Both coordinates of a world point (x low, y high) mapped at once into
  // *out: the same operations as ScreenMap and RoundDevice, lane by lane,
  // so the same device point bit for bit. Answers the lanes inside the
  // view's rectangle as bits (3: both).
  inline __attribute__((always_inline)) int Map(__m128d p, POINT* out) const {
    const int in = _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(p, low), _mm_cmple_pd(p, high)));
    const __m128d d = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_add_pd(p, offset), origin), ratio), center);
    // RoundDevice: clamped (not a number to the low end), the half of the
    // value's sign added, cut toward zero, not a number made 0.
    const __m128d c = _mm_min_pd(_mm_max_pd(d, intLow), intHigh);
    const __m128d h = _mm_or_pd(_mm_and_pd(c, signBit), half);
    const __m128i n = _mm_cvttpd_epi32(_mm_add_pd(c, h));
    const __m128i ordered = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpord_pd(d, d)), _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_and_si128(n, ordered));
    return in;
  }
  // Map for a point whose device point is used only when both lanes lie in
  // the view (answer 3), of a map whose view rounds so (inViewRounds): such
  // a point is a number inside the device's range, so neither the test of
  // not a number nor the clamp nor the value's sign is needed; a point
  // outside leaves *out undefined.
  inline __attribute__((always_inline)) int MapSeen(__m128d p, POINT* out) const {
    return _mm_movemask_pd(MapSeenMask(p, out));
  }
  // MapSeen answering the lanes inside the view as a mask of all bits set,
  // for points tested together.
  inline __attribute__((always_inline)) __m128d MapSeenMask(__m128d p, POINT* out) const {
    assert(inViewRounds);
    const __m128d in = _mm_and_pd(_mm_cmpge_pd(p, low), _mm_cmple_pd(p, high));
    const __m128d d = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_add_pd(p, offset), origin), ratio), center);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvttpd_epi32(_mm_add_pd(d, half)));
    return in;
  }
};

// A point record's X and Y (adjacent doubles) through the layer transform
// (x * ratio + offsetX, y * ratio + offsetY) as a pair: the same two
// products and sums as the scalar transform, lane by lane.
inline __attribute__((always_inline)) __m128d LayerPoint(const CAD_PointRec& rec, __m128d ratio, __m128d offset) {
  static_assert(offsetof(CAD_PointRec, Y) == offsetof(CAD_PointRec, X) + sizeof(double), "X and Y adjacent");
  return _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(&rec.X), ratio), offset);
}
#else
#define kPackedMap 0
#endif

// What PlotWholeRun reads of the window besides the pen's line type, taken
// at once: held for the length of a paint, else read at each flush.
struct WholeRunSettings {
  const CAD_WindowData* w;
  bool possible;     // not printing, the view not turned, a finite scale
  bool wysiwygDash;  // dashes laid here for a line type of its own
  double x0, y0, x1, y1;
  ScreenMap map;
  double cull[4];       // paintarea::CullRect's, for the curves and texts
  uint64_t serial = 0;  // of the hold, a new one each
  explicit WholeRunSettings(const CAD_WindowData& win)
      : w(&win),
        possible(!win.m_printing && !win.m_drawAngleOn && std::isfinite(win.m_drawLayer.Scale)),
        wysiwygDash(win.m_wysiwygMode && !win.m_rubberMode),
        x0(win.m_viewRect[0]),
        y0(win.m_viewRect[1]),
        x1(win.m_viewRect[2]),
        y1(win.m_viewRect[3]),
        map(win)
#if kPackedMap
        ,
        packed(map, x0, y0, x1, y1)
#endif
  {
    paintarea::CullRect(win, cull);
#if kPackedMap
    quick = possible && !map.divide && packed.inViewRounds;
#endif
    quickCurves = quick && !wysiwygDash;
  }
#if kPackedMap
  PackedMap packed;
#endif
  // The paint's quick ways may map with packed (its MapSeen among them):
  // possible, undivided, and the view rounding plainly.
  bool quick = false;
  bool quickCurves = false;  // quick, and no dashes laid here
  // Bit for bit the same settings.
  bool Same(const WholeRunSettings& o) const {
    const double mine[] = {x0,          y0,          x1,          y1,        map.scale,   map.offsetX,
                           map.offsetY, map.originX, map.originY, map.ratio, map.centerX, map.centerY,
                           cull[0],     cull[1],     cull[2],     cull[3]};
    const double theirs[] = {o.x0,          o.y0,          o.x1,          o.y1,        o.map.scale,   o.map.offsetX,
                             o.map.offsetY, o.map.originX, o.map.originY, o.map.ratio, o.map.centerX, o.map.centerY,
                             o.cull[0],     o.cull[1],     o.cull[2],     o.cull[3]};
    return w == o.w && possible == o.possible && wysiwygDash == o.wysiwygDash && map.divide == o.map.divide &&
           std::memcmp(mine, theirs, sizeof mine) == 0;
  }
};

// The settings a CAD_HeldPlotSettings holds now, null while none lives.
const WholeRunSettings* g_heldWholeRun = nullptr;
uint64_t g_heldSerial = 0;

// The held settings of w where the paint's quick ways draw with them: quick,
// a device to draw on, and no dashes laid here for the pen's line type.
// Null else. One test of the hold's own flag for what holds for the whole
// paint.
inline __attribute__((always_inline)) const WholeRunSettings* QuickHeld(const CAD_WindowData& w) {
  const WholeRunSettings* held = g_heldWholeRun;
  if (!held || held->w != &w || !held->quick || !CurGdi ||
      (held->wysiwygDash && w.m_lineStyle.LineType != 0 && w.m_lineStyle.LineType != 1))
    return nullptr;
  assert(held->Same(WholeRunSettings(w)));
  return held;
}

// PlotPolyBuffer for that buffer: nothing is cut, so each run is its
// points in order, drawn where the next run starts and at the end.
void PlotInsideBuffer(const CAD_WindowData& w) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  const ScreenMap map(w);
  POINT* dev = b.Device;
  const char* kind = b.Kind;
  const int count = b.Count;
  int run = 0;
  for (int i = 0; i + 1 < count; ++i) {
    if (kind[i] == CAD_POLY_START && run > 0) {
      dev[run].x = dev[run - 1].x < 2147483647 ? dev[run - 1].x + 1 : dev[run - 1].x;
      dev[run].y = dev[run - 1].y;
      DrawDeviceRun(CAD_PenWidth < 2 ? run + 1 : run);
      run = 0;
    }
    if (kind[i + 1] != CAD_POLY_LINE) continue;
    if (run >= CAD_POLY_POINTS - 1) {
      DrawDeviceRun(run);
      b.OutputFlag = 1;
      dev[0] = dev[run - 1];
      run = 1;
    }
    map.Map(b.X[i], b.Y[i], &dev[run++]);
    if (i + 2 >= count || kind[i + 2] != CAD_POLY_LINE) map.Map(b.X[i + 1], b.Y[i + 1], &dev[run++]);
  }
  if (run > 0) {
    DrawDeviceRun(run);
    b.OutputFlag = 1;
  }
}

// PlotWholeRun with the window's settings read (held or just now).
inline __attribute__((always_inline)) bool PlotWholeRunWith(const WholeRunSettings& st) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  const int count = b.Count;
  if (!st.possible) return false;
  const int lineType = st.w->m_lineStyle.LineType;
  if (st.wysiwygDash && lineType != 0 && lineType != 1) return false;
  const double x0 = st.x0, y0 = st.y0, x1 = st.x1, y1 = st.y1;
  // Each point tested and mapped in one step: the device points are
  // scratch, which a buffer not seen whole leaves to PlotPolyBuffer.
  const ScreenMap& map = st.map;
#if kPackedMap
  if (st.quick) {
    // Both coordinates of a point at once: the same operations as
    // ScreenMap and RoundDevice, lane by lane, so the same device points
    // bit for bit (the points count only when all lie in the view).
    const PackedMap& pm = st.packed;
    int allIn = 3;
    bool breaks = false;  // a point after the first that starts a run
    auto point = [&](int i) __attribute__((always_inline)) {
      allIn &= pm.MapSeen(_mm_set_pd(b.Y[i], b.X[i]), &b.Device[i]);
    };
    point(0);
    for (int i = 1; i < count; ++i) {
      breaks |= b.Kind[i] != CAD_POLY_LINE;
      point(i);
    }
    if (breaks) return false;
    if (allIn != 3) return false;
    DrawDeviceRun(count);
    b.OutputFlag = 1;
    return true;
  }
#endif
  bool whole = (b.X[0] >= x0) & (b.X[0] <= x1) & (b.Y[0] >= y0) & (b.Y[0] <= y1);
  auto walk = [&](auto mapPoint) __attribute__((always_inline)) {
    mapPoint(0);
    for (int i = 1; i < count; ++i) {
      whole &= (b.Kind[i] == CAD_POLY_LINE) & (b.X[i] >= x0) & (b.X[i] <= x1) & (b.Y[i] >= y0) & (b.Y[i] <= y1);
      mapPoint(i);
    }
  };
  // The layer's division decided once for the buffer, not at each point.
  if (map.divide)
    walk([&](int i) __attribute__((always_inline)) { map.Map(b.X[i], b.Y[i], &b.Device[i]); });
  else
    walk([&](int i) __attribute__((always_inline)) { map.MapUndivided(b.X[i], b.Y[i], &b.Device[i]); });
  if (!whole) return false;
  DrawDeviceRun(count);
  b.OutputFlag = 1;
  return true;
}

// The commonest buffer, a prim's polyline seen whole, drawn at once: one
// run (every point from the second on continues it) of solid or device
// dashes, all inside the view on an unturned screen. There PlotPolyBuffer
// and PlotInsideBuffer map the points in order and draw them as one device
// polyline; this does the same with one test of each point. False, with
// nothing done, for every other buffer.
inline __attribute__((always_inline)) bool PlotWholeRun(const CAD_WindowData& w) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  const int count = b.Count;
  if (count < 2 || !CurGdi) return false;
  const WholeRunSettings* held = g_heldWholeRun;
  if (!held || held->w != &w) return PlotWholeRunWith(WholeRunSettings(w));
  // The checked builds (every test's paint) find a setting changed while held.
  assert(held->Same(WholeRunSettings(w)));
  return PlotWholeRunWith(*held);
}

// Whether a point record is a plain start (k == 0) or line of a run.
inline bool PlainPoint(uint32_t code, LONG k) {
  return (code & (STRING_DATA | POINT_DATA)) == POINT_DATA && (code & (POINT_MOVE | POINT_LINE)) &&
         !((code & POINT_MOVE) && k != 0);
}

// The points of the run into the buffer, as PolyMoveTo and PolyLineTo put
// them there; false, with the buffer left empty, at a point that is not
// plain.
bool StorePlainRun(const char* at, size_t step, LONG n, double ratio, double offsetX, double offsetY) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  for (LONG k = 0; k < n; ++k, at += step) {
    const CAD_PointRec& rec = *reinterpret_cast<const CAD_PointRec*>(at);
    const uint32_t code = rec.Code;
    if (!PlainPoint(code, k)) {
      b.Count = 0;
      return false;
    }
    b.Kind[k] = (code & POINT_MOVE) ? CAD_POLY_START : CAD_POLY_LINE;
    b.X[k] = rec.X * ratio + offsetX;
    b.Y[k] = rec.Y * ratio + offsetY;
  }
  b.Count = int(n);
  return true;
}

}  // namespace

int CAD_PlotPlainRun(CAD_WindowData& w, const char* at, size_t step, LONG n, double ratio, double offsetX,
                     double offsetY) {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  b.Count = 0;
  b.OutputFlag = 0;
  // The buffer's arrays hold CAD_POLY_POINTS; a longer run takes the caller's other way.
  if (n < 0 || n > CAD_POLY_POINTS) return -1;
#if kPackedMap
  // PlotWholeRun's way decided before the points are read: a run of two or
  // more points on an unturned, undivided view with the settings held.
  const WholeRunSettings* held = n >= 2 ? QuickHeld(w) : nullptr;
  if (held) {
    const PackedMap& pm = held->packed;
    const __m128d ratio2 = _mm_set1_pd(ratio), offset2 = _mm_set_pd(offsetY, offsetX);
    // The first point a start or a line, every later one a line (PlainPoint
    // with its test of a start after the first folded into one compare);
    // the buffer's points mapped as PlotWholeRunWith maps them, their tests
    // of the view gathered as one mask.
    const CAD_PointRec& first = *reinterpret_cast<const CAD_PointRec*>(at);
    if (!PlainPoint(first.Code, 0)) return -1;
    __m128d seen = pm.MapSeenMask(LayerPoint(first, ratio2, offset2), &b.Device[0]);
    constexpr uint32_t kLineMask = STRING_DATA | POINT_DATA | POINT_MOVE | POINT_LINE;
    const char* from = at + step;
    for (LONG k = 1; k < n; ++k, from += step) {
      const CAD_PointRec& rec = *reinterpret_cast<const CAD_PointRec*>(from);
      if ((rec.Code & kLineMask) != (POINT_DATA | POINT_LINE)) return -1;
      seen = _mm_and_pd(seen, pm.MapSeenMask(LayerPoint(rec, ratio2, offset2), &b.Device[k]));
    }
    if (_mm_movemask_pd(seen) == 3) {
      // Every point after the first continues the run: drawn at once, as
      // PlotWholeRun draws it.
      DrawDeviceRun(int(n));
      b.OutputFlag = 1;
      return 1;
    }
    // Not seen whole: the buffer's own way, from the stored points.
    StorePlainRun(at, step, n, ratio, offsetX, offsetY);
    w.PlotPolyBuffer();
    b.Count = 0;
    return b.OutputFlag;
  }
#endif
  if (!StorePlainRun(at, step, n, ratio, offsetX, offsetY)) return -1;
  return w.FlushPolyBuffer();
}

int CAD_PlotPlainLine(CAD_WindowData& w, const char* at, size_t step, double ratio, double offsetX, double offsetY) {
#if kPackedMap
  if (const WholeRunSettings* held = QuickHeld(w)) {
    CAD_PolyBufferState& b = CAD_PolyBuffer;
    b.Count = 0;
    b.OutputFlag = 0;
    const CAD_PointRec& p0 = *reinterpret_cast<const CAD_PointRec*>(at);
    const CAD_PointRec& p1 = *reinterpret_cast<const CAD_PointRec*>(at + step);
    constexpr uint32_t kLineMask = STRING_DATA | POINT_DATA | POINT_MOVE | POINT_LINE;
    if (!PlainPoint(p0.Code, 0) || (p1.Code & kLineMask) != (POINT_DATA | POINT_LINE)) return -1;
    const PackedMap& pm = held->packed;
    const __m128d ratio2 = _mm_set1_pd(ratio), offset2 = _mm_set_pd(offsetY, offsetX);
    const int in = _mm_movemask_pd(_mm_and_pd(pm.MapSeenMask(LayerPoint(p0, ratio2, offset2), &b.Device[0]),
                                              pm.MapSeenMask(LayerPoint(p1, ratio2, offset2), &b.Device[1])));
    if (in == 3) {
      // The device polyline of two points, as DrawDeviceRun draws it.
      CurGdi->MoveLine(b.Device[0].x, b.Device[0].y, b.Device[1].x, b.Device[1].y);
      b.OutputFlag = 1;
      return 1;
    }
    StorePlainRun(at, step, 2, ratio, offsetX, offsetY);
    w.PlotPolyBuffer();
    b.Count = 0;
    return b.OutputFlag;
  }
#endif
  return CAD_PlotPlainRun(w, at, step, 2, ratio, offsetX, offsetY);
}

bool CAD_PlotSeenRun(CAD_WindowData& w, const double* xs, const double* ys, int n) {
#if kPackedMap
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  if (n < 2 || n > CAD_POLY_POINTS || b.Count != 0) return false;
  const WholeRunSettings* held = QuickHeld(w);
  if (!held) return false;
  // The points mapped as PlotWholeRunWith maps the buffer's.
  const PackedMap& pm = held->packed;
  int allIn = 3;
  for (int i = 0; i < n; ++i) allIn &= pm.MapSeen(_mm_set_pd(ys[i], xs[i]), &b.Device[i]);
  if (allIn != 3) return false;
  DrawDeviceRun(n);
  b.OutputFlag = 1;
  return true;
#else
  (void)w, (void)xs, (void)ys, (void)n;
  return false;
#endif
}

bool CAD_PlotSeenBox(CAD_WindowData& w, double left, double top, double right, double bottom) {
#if kPackedMap
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  const WholeRunSettings* held = b.Count == 0 ? QuickHeld(w) : nullptr;
  if (!held) return false;
  // Each lane of the mapping and of its test reads its own coordinate
  // alone: two corners give the device values and the tests of all four.
  const PackedMap& pm = held->packed;
  POINT near, far;
  if ((pm.MapSeen(_mm_set_pd(top, left), &near) & pm.MapSeen(_mm_set_pd(bottom, right), &far)) != 3) return false;
  // The polyline of its five corners, from the first round and back, as one
  // call.
  CurGdi->UprightBox(near.x, near.y, far.x, far.y);
  b.OutputFlag = 1;
  return true;
#else
  (void)w, (void)left, (void)top, (void)right, (void)bottom;
  return false;
#endif
}

size_t CAD_PlotSeenLines(CAD_WindowData& w, const char* kinds, const double* values, size_t count) {
#if kPackedMap
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  const WholeRunSettings* held = b.Count == 0 ? QuickHeld(w) : nullptr;
  if (!held) return 0;
  const PackedMap& pm = held->packed;
  size_t k = 0;
  for (; k < count && kinds[k] == 0; ++k, values += 4) {
    if ((pm.MapSeen(_mm_set_pd(values[1], values[0]), &b.Device[0]) &
         pm.MapSeen(_mm_set_pd(values[3], values[2]), &b.Device[1])) != 3)
      break;
    DrawDeviceRun(2);
    b.OutputFlag = 1;
  }
  return k;
#else
  (void)w, (void)kinds, (void)values, (void)count;
  return 0;
#endif
}

namespace {

constexpr double kFullTurn = 6.283185307179586;

// Within this of the library's sine and cosine, CAD_NearSinCos's are
// (their own error is below 1e-15).
constexpr double kTrigSlack = 1e-12;

#if kPackedMap
// The device point of the point at sine s and cosine c on the circle about
// (cx, cy) of radius r, as the mapping gives it from the library's sine and
// cosine, taken from CAD_NearSinCos's: the point is mapped from both ends
// of the slack around them, and where both ends give one device point (and
// lie in the view when seen is asked for) so does every value between, the
// library's among them, for each step of the mapping keeps the order of
// its values. False where they differ.
inline __attribute__((always_inline)) bool NearDevicePoint(const PackedMap& pm, double cx, double cy, double r,
                                                           double s, double c, bool seen, POINT* out) {
  POINT low, high;
  const __m128d pLow = _mm_set_pd(cy + r * (s - kTrigSlack), cx + r * (c - kTrigSlack));
  const __m128d pHigh = _mm_set_pd(cy + r * (s + kTrigSlack), cx + r * (c + kTrigSlack));
  // Seen, the ends' device points count only inside the view: MapSeen's.
  if (seen) {
    if ((pm.MapSeen(pLow, &low) & pm.MapSeen(pHigh, &high)) != 3) return false;
  } else {
    pm.Map(pLow, &low);
    pm.Map(pHigh, &high);
  }
  if (low.x != high.x || low.y != high.y) return false;
  *out = low;
  return true;
}
#endif

}  // namespace

bool CAD_NearSinCos(double a, double* s, double* c) {
  // A few turns either way, reduced by quarter turns (the quarter turn in
  // two parts, the first exact in any multiple met here) to within an
  // eighth of a turn, where the series need few terms.
  if (!(std::fabs(a) <= 64.0)) return false;
  constexpr double kTwoOverPi = 0.63661977236758134308, kQuarterHigh = 1.5707963267341256,
                   kQuarterLow = 6.077100506506192e-11;
  const int q = int(a * kTwoOverPi + (a >= 0.0 ? 0.5 : -0.5));
  const double t = (a - q * kQuarterHigh) - q * kQuarterLow, t2 = t * t;
  // The Taylor series of sin t to t^17 and of cos t to t^16, by Horner.
  constexpr double kSin[] = {-1.0 / 6,        1.0 / 120,        -1.0 / 5040,          1.0 / 362880,
                             -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000};
  constexpr double kCos[] = {-1.0 / 2,       1.0 / 24,        -1.0 / 720,         1.0 / 40320,
                             -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000};
  double ps = kSin[7], pc = kCos[7];
  for (int k = 6; k >= 0; --k) {
    ps = kSin[k] + t2 * ps;
    pc = kCos[k] + t2 * pc;
  }
  const double sinT = t + t * t2 * ps, cosT = 1.0 + t2 * pc;
  switch (q & 3) {
    case 0: *s = sinT, *c = cosT; break;
    case 1: *s = cosT, *c = -sinT; break;
    case 2: *s = -sinT, *c = -cosT; break;
    default: *s = -cosT, *c = sinT; break;
  }
  return true;
}

namespace {

#if kPackedMap
// CAD_NearSinCos of the two ends of an arc at once: the same operations in
// the same order, lane by lane, so the same values, in one pass.
inline __attribute__((always_inline)) bool NearSinCosPair(double a0, double a1, double* s0, double* c0, double* s1,
                                                          double* c1) {
  if (!(std::fabs(a0) <= 64.0) || !(std::fabs(a1) <= 64.0)) return false;
  constexpr double kTwoOverPi = 0.63661977236758134308, kQuarterHigh = 1.5707963267341256,
                   kQuarterLow = 6.077100506506192e-11;
  const int q0 = int(a0 * kTwoOverPi + (a0 >= 0.0 ? 0.5 : -0.5));
  const int q1 = int(a1 * kTwoOverPi + (a1 >= 0.0 ? 0.5 : -0.5));
  const __m128d q = _mm_set_pd(double(q1), double(q0));
  const __m128d t = _mm_sub_pd(_mm_sub_pd(_mm_set_pd(a1, a0), _mm_mul_pd(q, _mm_set1_pd(kQuarterHigh))),
                               _mm_mul_pd(q, _mm_set1_pd(kQuarterLow)));
  const __m128d t2 = _mm_mul_pd(t, t);
  // The terms' constants read in place and the steps unrolled: made on the
  // stack and looped, they cost as much as the series.
  static constexpr double kSin[] = {-1.0 / 6,        1.0 / 120,        -1.0 / 5040,          1.0 / 362880,
                                    -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000};
  static constexpr double kCos[] = {-1.0 / 2,       1.0 / 24,        -1.0 / 720,         1.0 / 40320,
                                    -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000};
  __m128d ps = _mm_set1_pd(kSin[7]), pc = _mm_set1_pd(kCos[7]);
#pragma GCC unroll 8
  for (int k = 6; k >= 0; --k) {
    ps = _mm_add_pd(_mm_set1_pd(kSin[k]), _mm_mul_pd(t2, ps));
    pc = _mm_add_pd(_mm_set1_pd(kCos[k]), _mm_mul_pd(t2, pc));
  }
  double sinT[2], cosT[2];
  _mm_storeu_pd(sinT, _mm_add_pd(t, _mm_mul_pd(_mm_mul_pd(t, t2), ps)));
  _mm_storeu_pd(cosT, _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(t2, pc)));
  auto place = [](int quarter, double sn, double cs, double* s, double* c) __attribute__((always_inline)) {
    switch (quarter & 3) {
      case 0: *s = sn, *c = cs; break;
      case 1: *s = cs, *c = -sn; break;
      case 2: *s = -sn, *c = -cs; break;
      default: *s = -cs, *c = sn; break;
    }
  };
  place(q0, sinT[0], cosT[0], s0, c0);
  place(q1, sinT[1], cosT[1], s1, c1);
  return true;
}
#endif

}  // namespace

int CAD_PlotPlainCurve(CAD_WindowData& w, const char* at, size_t step, LONG n, double ratio, double offsetX,
                       double offsetY) {
#if kPackedMap
  const WholeRunSettings* held = g_heldWholeRun;
  if ((n != 2 && n != 3) || !held || held->w != &w || !held->quickCurves || !CurGdi || w.m_recordMode) return -1;
  assert(held->Same(WholeRunSettings(w)));
  assert(!w.IsPlotSuppressed());
  const CAD_PointRec& centre = *reinterpret_cast<const CAD_PointRec*>(at);
  const CAD_PointRec& size = *reinterpret_cast<const CAD_PointRec*>(at + step);
  if (centre.Code != (POINT_DATA | CENTER_POINT)) return -1;
  // The element as the paint's decoder makes it, and DrawArc's arguments.
  double a0 = 0.0, a1 = 0.0, sweep = kFullTurn;
  if (n == 2) {
    if (size.Code != (LENGTH1_DATA | CIRCLE_RADIUS)) return -1;
  } else {
    const CAD_PointRec& angles = *reinterpret_cast<const CAD_PointRec*>(at + 2 * step);
    if (size.Code != (LENGTH1_DATA | RADIUS_DATA) || angles.Code != (ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE)) return -1;
    a0 = angles.X, a1 = angles.Y, sweep = size.Y;
    if (std::fabs(a1) < 1e-5 && std::fabs(sweep - 0.001) < 1e-5) a1 = kFullTurn;
  }
  const double cx = centre.X * ratio + offsetX, cy = centre.Y * ratio + offsetY;
  const double r = size.X * ratio;
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  // Outside the cull rectangle, or of no sweep: nothing drawn, as PlotArc
  // draws nothing; the prim counts as drawn all the same.
  // The four tests of the box against the cull rectangle as two of pairs.
  const __m128d centre2 = _mm_set_pd(cy, cx), r2 = _mm_set1_pd(r);
  if (_mm_movemask_pd(_mm_or_pd(_mm_cmpgt_pd(_mm_sub_pd(centre2, r2), _mm_loadu_pd(held->cull + 2)),
                                _mm_cmplt_pd(_mm_add_pd(centre2, r2), _mm_loadu_pd(held->cull)))))
    return 1;
  if (std::fabs(sweep) < 1e-5) return 1;
  const PackedMap& pm = held->packed;
  // LengthToDevice and the centre's device point, as PlotArc takes them (a
  // layer of scale 1: no division).
  const int rd = cad_view::TruncDevice(r * held->map.ratio + 0.5);
  constexpr int kLargest = 2000;  // on screen
  POINT c;
  pm.Map(centre2, &c);
  auto box = [&](RECT * out) __attribute__((always_inline)) {
    POINT lowCorner, highCorner;
    pm.Map(_mm_set_pd(cy - r, cx - r), &lowCorner);
    pm.Map(_mm_set_pd(cy + r, cx + r), &highCorner);
    out->left = lowCorner.x;
    out->top = lowCorner.y;
    out->right = highCorner.x;
    out->bottom = highCorner.y;
  };
  if (sweep > kFullTurn - 1e-5) {
    // A circle too large for the device is divided: PlotArc's own way.
    if (rd > kLargest || CAD_CircleBoxOutOfRange(c.x, c.y, rd)) return -1;
    RECT rc;
    box(&rc);
    // The outline alone, as CurGdi->Circle draws it, in one call.
    if (CurGdi->m_enabled && CurGdi->m_dc) TekumaHollowEllipse(CurGdi->m_dc, rc.left, rc.top, rc.right, rc.bottom);
    b.OutputFlag = 1;
    return 1;
  }
  if (sweep < -1e-10) std::swap(a0, a1);
  if (rd < 5) {
    // A chord from the start to the end point, put into the empty buffer
    // and flushed as PolyMoveTo, PolyLineTo and the flush after the prim
    // would: seen whole it is one device polyline.
    // Seen whole, only the device points count: the library's sine and
    // cosine are asked for only where the near ones could move one.
    double s0, c0, s1, c1;
    if (NearSinCosPair(a0, a1, &s0, &c0, &s1, &c1) && NearDevicePoint(pm, cx, cy, r, s0, c0, true, &b.Device[0]) &&
        NearDevicePoint(pm, cx, cy, r, s1, c1, true, &b.Device[1])) {
      // The device polyline of two points, as DrawDeviceRun draws it.
      CurGdi->MoveLine(b.Device[0].x, b.Device[0].y, b.Device[1].x, b.Device[1].y);
      b.OutputFlag = 1;
      return 1;
    }
    const double x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
    const double x1 = cx + r * std::cos(a1), y1 = cy + r * std::sin(a1);
    if ((pm.MapSeen(_mm_set_pd(y0, x0), &b.Device[0]) & pm.MapSeen(_mm_set_pd(y1, x1), &b.Device[1])) == 3) {
      DrawDeviceRun(2);
      b.OutputFlag = 1;
      return 1;
    }
    b.Count = 0;
    CAD_StorePolyPoint(CAD_POLY_START, x0, y0);
    CAD_StorePolyPoint(CAD_POLY_LINE, x1, y1);
    w.FlushPolyBuffer();
    return 1;
  }
  constexpr double kOneDegree = 0.017453292522;
  // Divided into points: PlotArc's own way.
  if (rd > kLargest || CAD_CircleBoxOutOfRange(c.x, c.y, rd) || std::fabs(sweep) < kOneDegree) return -1;
  // Only the device points of the ends count.
  double s0, c0, s1, c1;
  POINT p0, p1;
  if (!(NearSinCosPair(a0, a1, &s0, &c0, &s1, &c1) && NearDevicePoint(pm, cx, cy, r, s0, c0, false, &p0) &&
        NearDevicePoint(pm, cx, cy, r, s1, c1, false, &p1))) {
    ::sincos(a0, &s0, &c0);
    ::sincos(a1, &s1, &c1);
    pm.Map(_mm_set_pd(cy + r * s0, cx + r * c0), &p0);
    pm.Map(_mm_set_pd(cy + r * s1, cx + r * c1), &p1);
  }
  const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
  if (dx * dx + dy * dy > 4.0 || std::fabs(sweep) > M_PI) {
    RECT rc;
    box(&rc);
    CurGdi->Arc(rc.left, rc.top, rc.right, rc.bottom, p0.x, p0.y, p1.x, p1.y);
  } else {
    // Too short for the device's arc: a line and its last pixel.
    CurGdi->Move(p0.x, p0.y);
    CurGdi->Line(p1.x, p1.y);
    CurGdi->Line(p1.x, p1.y + 1);
  }
  b.OutputFlag = 1;
  return 1;
#else
  (void)w, (void)at, (void)step, (void)n, (void)ratio, (void)offsetX, (void)offsetY;
  return -1;
#endif
}

const double* CAD_HeldCullRect(const CAD_WindowData& w) {
  const WholeRunSettings* held = g_heldWholeRun;
  if (!held || held->w != &w) return nullptr;
  assert(held->Same(WholeRunSettings(w)));
  return held->cull;
}

CAD_HeldPlotSettings::CAD_HeldPlotSettings(const CAD_WindowData& w) : previous_(g_heldWholeRun) {
  WholeRunSettings* held = new WholeRunSettings(w);
  held->serial = ++g_heldSerial;
  g_heldWholeRun = held;
}

uint64_t CAD_HeldPaintSerial(const CAD_WindowData& w) {
  const WholeRunSettings* held = g_heldWholeRun;
  return held && held->w == &w ? held->serial : 0;
}

CAD_HeldPlotSettings::~CAD_HeldPlotSettings() {
  delete g_heldWholeRun;
  g_heldWholeRun = static_cast<const WholeRunSettings*>(previous_);
}

int CAD_WindowData::FlushPolyBuffer() {
  if (CAD_PolyBuffer.Count > 0 && !PlotWholeRun(*this)) PlotPolyBuffer();
  CAD_PolyBuffer.Count = 0;
  return CAD_PolyBuffer.OutputFlag;
}

void CAD_WindowData::PlotPolyBuffer() {
  if (!CurGdi) return;
  if (PlotWholeRun(*this)) return;
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  if (b.Count > 1 && b.Kind[1] == CAD_POLY_SPLINE) SmoothSplineBuffer(*this);
  const int lineType = m_lineStyle.LineType;
  if (m_wysiwygMode && !m_rubberMode && lineType != 0 && lineType != 1) {
    PlotDashedBuffer();
    return;
  }
  POINT* dev = b.Device;
  int run = 0;
  const int count = b.Count;
  // A prim seen whole (most of a paint) has every point inside the view:
  // then no segment is cut, and the clipping of each is left out. The test
  // is the clipping's own for a segment wholly inside, point by point.
  bool inside = true;
  // On a device that shows only the client, segments are cut far outside
  // the view, not at its edge: the device clips the rest along each line's
  // own path, so that a line's pixels in the window do not depend on where
  // the view's edges lie (a picture moved by a pan equals one painted where
  // it now is).
  double cut[4] = {m_viewRect[0], m_viewRect[1], m_viewRect[2], m_viewRect[3]};
  // Every point tested, without a branch per point.
  auto allIn = [&](const double* r) {
    const double x0 = r[0], y0 = r[1], x1 = r[2], y1 = r[3];
    bool in = true;
    for (int i = 0; i < count; ++i) in &= (b.X[i] >= x0) & (b.X[i] <= x1) & (b.Y[i] >= y0) & (b.Y[i] <= y1);
    return in;
  };
  // Points inside the view are inside the cut, which only widens it (by a
  // finite margin): the device need not be asked about then.
  if (!m_printing && std::isfinite(m_drawLayer.Scale) && !m_drawAngleOn && allIn(cut)) {
    PlotInsideBuffer(*this);
    return;
  }
  const bool far = !m_printing && m_drawLayer.DisplayRatio > 0 && paintarea::DeviceIsClient(this);
  if (far) {
    const double margin = kCutMargin * std::fabs(m_drawLayer.Scale) / m_drawLayer.DisplayRatio;
    cut[0] -= margin;
    cut[1] -= margin;
    cut[2] += margin;
    cut[3] += margin;
  }
  if (!m_printing) {
    inside = allIn(cut);
    if (inside && !m_drawAngleOn) {
      PlotInsideBuffer(*this);
      return;
    }
  }
  for (int i = 0; i + 1 < count; ++i) {
    if (b.Kind[i] == CAD_POLY_START && run > 0) {
      // A run ended by the start of the next one gets its last pixel: the
      // device leaves out the end point of every line.
      dev[run].x = dev[run - 1].x < 2147483647 ? dev[run - 1].x + 1 : dev[run - 1].x;
      dev[run].y = dev[run - 1].y;
      DrawDeviceRun(CAD_PenWidth < 2 ? run + 1 : run);
      run = 0;
    }
    if (b.Kind[i + 1] != CAD_POLY_LINE) continue;
    double x1 = b.X[i], y1 = b.Y[i], x2 = b.X[i + 1], y2 = b.Y[i + 1];
    const int clip = m_printing || inside ? 0 : GEO_ClipLinRect(cut[0], cut[1], cut[2], cut[3], &x1, &y1, &x2, &y2);
    const bool startMoved = clip == 1 || clip == 3, endMoved = clip == 2 || clip == 3;
    if ((clip == -1 || startMoved) && run > 0) {
      DrawDeviceRun(run);
      b.OutputFlag = 1;
      run = 0;
    }
    if (clip != -1) {
      // The device array holds one point per buffer point and the tail; a
      // run is never longer, but it is kept in bounds all the same.
      if (run >= CAD_POLY_POINTS - 1) {
        DrawDeviceRun(run);
        b.OutputFlag = 1;
        dev[0] = dev[run - 1];
        run = 1;
      }
      DevicePoint(*this, x1, y1, &dev[run++]);
      const bool last = i + 2 >= count;
      if (last || endMoved || b.Kind[i + 2] != CAD_POLY_LINE) DevicePoint(*this, x2, y2, &dev[run++]);
    }
    if (endMoved && run > 0) {
      DrawDeviceRun(run);
      b.OutputFlag = 1;
      run = 0;
    }
  }
  if (run > 0) {
    DrawDeviceRun(run);
    b.OutputFlag = 1;
  }
}

void CAD_WindowData::PlotDashedBuffer() {
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  b.DashCarry = 0.0;
  b.DashIndex = 1;
  for (int i = 0; i + 1 < b.Count; ++i) {
    if (b.Kind[i + 1] != CAD_POLY_LINE) continue;
    double x1 = b.X[i], y1 = b.Y[i], x2 = b.X[i + 1], y2 = b.Y[i + 1];
    if (GEO_ClipLinRect(m_viewRect[0], m_viewRect[1], m_viewRect[2], m_viewRect[3], &x1, &y1, &x2, &y2) == -1) continue;
    DashMoveTo(x1, y1);
    DashLineTo(x2, y2);
    b.OutputFlag = 1;
  }
}

// ---------------------------------------------------------------------------
// Dashes

int CAD_DashCycle(int lineType) {
  switch (lineType) {
    case 4: return 4;   // dash, gap, dot, gap
    case 5: return 6;   // dash, gap, dot, gap, dot, gap
    default: return 2;  // dash, gap
  }
}

double CAD_WindowData::DashLength(int index) const {
  double len = m_lineStyle.Pitch[(index - 1) % 6];
  if (m_lineStyle.SizeType == 2) len *= GetWorkLayerScale();
  return len;
}

void CAD_WindowData::DashMoveTo(double x, double y) {
  if (!CurGdi) return;
  CAD_PolyBuffer.DashX = x;
  CAD_PolyBuffer.DashY = y;
}

void CAD_WindowData::DashLineTo(double x, double y) {
  if (!CurGdi) return;
  CAD_PolyBufferState& b = CAD_PolyBuffer;
  const double x0 = b.DashX, y0 = b.DashY;
  const double total = std::hypot(x - x0, y - y0);
  if (!(total > 1e-10)) {
    b.DashX = x;
    b.DashY = y;
    return;
  }
  const int cycle = CAD_DashCycle(m_lineStyle.LineType);
  if (b.DashIndex < 1 || b.DashIndex > cycle) b.DashIndex = 1;
  POINT p;
  PlotToDevice(x0, y0, &p);
  CurGdi->Move(p.x, p.y);
  double d = 0.0, e = 0.0;
  int pieces = 0;
  while (d < total - 1e-10) {
    double len = DashLength(b.DashIndex);
    if (len < 1e-10) len = total;
    if (b.DashCarry > 1e-5) {
      len = b.DashCarry;
      b.DashCarry = 0.0;
    }
    if (++pieces >= kDashPieceMax) {
      // Far too many pieces to see: the rest of the segment is one dash.
      b.DashIndex = 1;
      b.DashCarry = 0.0;
      len = total - d;
    }
    e = d + len;
    d = e < total ? e : total;
    double px, py;
    SGE_PosPntPnt2_02(x0, y0, x, y, d, &px, &py);
    PlotToDevice(px, py, &p);
    if (b.DashIndex & 1)
      CurGdi->Line(p.x, p.y);
    else
      CurGdi->Move(p.x, p.y);
    if (++b.DashIndex > cycle) b.DashIndex = 1;
  }
  b.DashCarry = e - total;
  if (b.DashCarry > 1e-5) {
    // The vertex cut the dash or gap: the next segment finishes it.
    if (--b.DashIndex < 1) b.DashIndex = cycle;
  }
  b.DashX = x;
  b.DashY = y;
}

// ---------------------------------------------------------------------------
// Device marks

bool CAD_WindowData::InViewRect(double x, double y) const {
  return x >= m_viewRect[0] && x <= m_viewRect[2] && y >= m_viewRect[1] && y <= m_viewRect[3];
}

namespace {

// The diagonal cross of half-size 3 pixels around a device point.
void DrawSmallX(const POINT& p) {
  CurGdi->Move(p.x - 3, p.y - 3);
  CurGdi->Line(p.x + 1, p.y + 1);
  CurGdi->Move(p.x - 3, p.y + 3);
  CurGdi->Line(p.x, p.y);
  CurGdi->Move(p.x + 3, p.y + 3);
  CurGdi->Line(p.x, p.y);
  CurGdi->Move(p.x + 3, p.y - 3);
  CurGdi->Line(p.x, p.y);
}

// The disc of a sized point mark: a filled circle of radius h with the
// brush selected for the point.
void DrawPointDisc(CAD_WindowData& w, double x, double y, double h) {
  w.BeginFill();
  w.FillCircle(x, y, h, 0);
  w.EndFill(0);
}

}  // namespace

void CAD_WindowData::DrawPointMark(double x, double y) {
  if (m_recordMode) {
    AddOutputRecord(6, 2, x, y);
    return;
  }
  if (!CurGdi) return;
  if (IsPlotSuppressed()) {
    CAD_PolyBuffer.OutputFlag = 1;
    return;
  }
  if (m_pointMarkMode == 0) {
    if (!InViewRect(x, y) || m_printing) return;
    POINT p;
    PlotToDevice(x, y, &p);
    DrawSmallX(p);
    CAD_PolyBuffer.OutputFlag = 1;
    return;
  }
  const double h = m_pointMarkSize * GetWorkLayerScale() / 2.0;
  if (m_pointMarkShape == 1) {
    ResetPolyBuffer();
    PolyMoveTo(x - h, y - h);
    PolyLineTo(x + h, y + h);
    PolyMoveTo(x + h, y - h);
    PolyLineTo(x - h, y + h);
    FlushPolyBuffer();
    CAD_PolyBuffer.OutputFlag = 1;
  } else if (m_pointMarkShape == 2) {
    DrawPointDisc(*this, x, y, h);
    CAD_PolyBuffer.OutputFlag = 1;
  }
}

void CAD_WindowData::DrawCrossMark(double x, double y) {
  if (!CurGdi || IsPlotSuppressed() || !InViewRect(x, y)) return;
  POINT p;
  PlotToDevice(x, y, &p);
  CurGdi->Move(p.x - 5, p.y);
  CurGdi->Line(p.x + 5, p.y);
  CurGdi->Move(p.x, p.y - 5);
  CurGdi->Line(p.x, p.y);
  CurGdi->Move(p.x, p.y);
  CurGdi->Line(p.x, p.y + 5);
  CAD_PolyBuffer.OutputFlag = 1;
}

void CAD_WindowData::DrawXMark(double x, double y) {
  if (!CurGdi) return;
  POINT p;
  PlotToDevice(x, y, &p);
  if (InDeviceRange(p)) DrawSmallX(p);
}

void CAD_WindowData::DrawDeviceRect(double x1, double y1, double x2, double y2) {
  if (!CurGdi || IsPlotSuppressed()) return;
  POINT a, c;
  PlotToDevice(x1, y1, &a);
  PlotToDevice(x2, y2, &c);
  if (InDeviceRange(a) && InDeviceRange(c)) CurGdi->Rect(a.x, a.y, c.x, c.y);
}

void CAD_WindowData::DrawWorldRect(double x1, double y1, double x2, double y2) {
  if (!CurGdi) return;
  POINT p[5];
  PlotToDevice(x1, y1, &p[0]);
  PlotToDevice(x1, y2, &p[1]);
  PlotToDevice(x2, y2, &p[2]);
  PlotToDevice(x2, y1, &p[3]);
  p[4] = p[0];
  CurGdi->Move(p[0].x, p[0].y);
  for (int i = 1; i < 5; ++i) CurGdi->Line(p[i].x, p[i].y);
}

void CAD_WindowData::DrawCornerSides(double x1, double y1, double x2, double y2, int skipBottom, int skipRight) {
  if (!CurGdi) return;
  POINT a, b;
  if (!skipBottom) {
    PlotToDevice(x1, y2, &a);
    PlotToDevice(x2, y2, &b);
    CurGdi->Move(a.x, a.y);
    CurGdi->Line(b.x, b.y);
  }
  if (!skipRight) {
    PlotToDevice(x2, y1, &a);
    PlotToDevice(x2, y2, &b);
    CurGdi->Move(a.x, a.y);
    CurGdi->Line(b.x, b.y);
  }
}
