// Signed-sweep intersections, boxes of whole shapes and the shared scratch
// buffers of the prim-geometry layer.
#include <cmath>

#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_boxes.h"
#include "core/geometry/sge_inter.h"
#include "core/geometry/sge_relations.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_split.h"
#include "core/geometry/sge_types.h"

// Adapts the SGE intersection and division functions to arcs with a signed sweep and gathers the
// bounding boxes of whole shapes. The signed variants convert start and sweep to the SGE form in
// their own by-value copies and then pass on the SGE function's result. The box functions widen a
// box that the caller has set up beforehand, so several shapes can be collected in one box.
// Ellipses, elliptic arcs and splines are first divided into points held in the three shared
// scratch buffers, so those contents last only until the next such call and the calls must not
// overlap.
C_BUFFER GEO_ScratchX;
C_BUFFER GEO_ScratchY;
C_BUFFER GEO_ScratchSpan;

// Sizes the buffers on first use and leaves them alone afterwards. The sizes are read again at the
// end, so an Init that did not deliver shows up as false. Take the buffer pointers after this
// call, since before it the buffers may still be empty.
bool GEO_ScratchReady() {
  constexpr unsigned int kBytes = GEO_SCRATCH_POINTS * sizeof(double);
  constexpr unsigned int kSpanBytes = GEO_SCRATCH_POINTS * sizeof(int);
  if (GEO_ScratchX.Size() != kBytes) GEO_ScratchX.Init(kBytes);
  if (GEO_ScratchY.Size() != kBytes) GEO_ScratchY.Init(kBytes);
  if (GEO_ScratchSpan.Size() != kSpanBytes) GEO_ScratchSpan.Init(kSpanBytes);
  return GEO_ScratchX.Size() == kBytes && GEO_ScratchY.Size() == kBytes && GEO_ScratchSpan.Size() == kSpanBytes;
}

int GEO_InterLinArcSigned(double x1, double y1, double x2, double y2, double cx, double cy, double r, double start,
                          double sweep, int* count, double* pax, double* pay, double* pbx, double* pby) {
  GEO_SignedToSge(&start, &sweep);
  return SGE_InterLinArc_02(x1, y1, x2, y2, cx, cy, r, start, sweep, count, pax, pay, pbx, pby);
}

int GEO_InterLinArcSigned(double* p1, double* p2, double* c, double r, double start, double sweep, int* count,
                          double* pa, double* pb) {
  return GEO_InterLinArcSigned(p1[0], p1[1], p2[0], p2[1], c[0], c[1], r, start, sweep, count, &pa[0], &pa[1], &pb[0],
                               &pb[1]);
}

// Expects the arc in SGE form already: unlike in the signed variants, start and sweep go through
// unconverted. c1 and r1 are the full circle, c2 and r2 the arc.
int GEO_InterCirArc(double* c1, double r1, double* c2, double r2, double start, double sweep, int* count, double* pa,
                    double* pb) {
  return SGE_InterCirArc_02(c1, r1, c2, r2, start, sweep, count, pa, pb);
}

int GEO_InterCirArcSigned(double c1x, double c1y, double r1, double c2x, double c2y, double r2, double start,
                          double sweep, int* count, double* pax, double* pay, double* pbx, double* pby) {
  GEO_SignedToSge(&start, &sweep);
  return SGE_InterCirArc_02(c1x, c1y, r1, c2x, c2y, r2, start, sweep, count, pax, pay, pbx, pby);
}

int GEO_InterArcArc(double* c1, double r1, double start1, double sweep1, double* c2, double r2, double start2,
                    double sweep2, int* count, double* pa, double* pb) {
  return SGE_InterArcArc_02(c1, r1, start1, sweep1, c2, r2, start2, sweep2, count, pa, pb);
}

int GEO_InterArcArcSigned(double c1x, double c1y, double r1, double start1, double sweep1, double c2x, double c2y,
                          double r2, double start2, double sweep2, int* count, double* pax, double* pay, double* pbx,
                          double* pby) {
  GEO_SignedToSge(&start1, &sweep1);
  GEO_SignedToSge(&start2, &sweep2);
  return SGE_InterArcArc_02(c1x, c1y, r1, start1, sweep1, c2x, c2y, r2, start2, sweep2, count, pax, pay, pbx, pby);
}

// The tests are independent rather than else-if, so a box started inverted (xmin huge, xmax hugely
// negative) takes both sides from its first point. A NaN coordinate fails the comparisons and
// changes nothing.
void GEO_ExtendBox(double x, double y, double* xmin, double* ymin, double* xmax, double* ymax) {
  if (x < *xmin) *xmin = x;
  if (x > *xmax) *xmax = x;
  if (y < *ymin) *ymin = y;
  if (y > *ymax) *ymax = y;
}

// Two opposite corners are enough: centre (5, 5) with radius 2 adds (3, 3) and (7, 7).
void GEO_BoxCir(double cx, double cy, double r, double* xmin, double* ymin, double* xmax, double* ymax) {
  GEO_ExtendBox(cx - r, cy - r, xmin, ymin, xmax, ymax);
  GEO_ExtendBox(cx + r, cy + r, xmin, ymin, xmax, ymax);
}

void GEO_BoxArc(double cx, double cy, double r, double start, double sweep, double* xmin, double* ymin, double* xmax,
                double* ymax) {
  // The axis points the arc passes through widen their own side only.
  if (GEO_RelPntArcSigned(cx + r, cy, cx, cy, r, start, sweep, 1) == 1 && cx + r > *xmax) *xmax = cx + r;
  if (GEO_RelPntArcSigned(cx, cy + r, cx, cy, r, start, sweep, 1) == 1 && cy + r > *ymax) *ymax = cy + r;
  if (GEO_RelPntArcSigned(cx - r, cy, cx, cy, r, start, sweep, 1) == 1 && cx - r < *xmin) *xmin = cx - r;
  if (GEO_RelPntArcSigned(cx, cy - r, cx, cy, r, start, sweep, 1) == 1 && cy - r < *ymin) *ymin = cy - r;
  // The ends count in full, for either sign of sweep. With centre (0, 0), radius 10, start pi/4
  // and sweep pi/2 they give x from -7.07 to 7.07 and y 7.07, while the axis point (0, 10) has
  // already raised ymax to 10.
  GEO_ExtendBox(cx + r * std::cos(start), cy + r * std::sin(start), xmin, ymin, xmax, ymax);
  GEO_ExtendBox(cx + r * std::cos(start + sweep), cy + r * std::sin(start + sweep), xmin, ymin, xmax, ymax);
}

namespace {
GEO_DivisionSource g_divisionSource = nullptr;
}  // namespace

// Passing nullptr goes back to the default division count.
void GEO_SetDivisionSource(GEO_DivisionSource source) { g_divisionSource = source; }

int GEO_DivisionsFor(double ax, double ay, double e) {
  int n = g_divisionSource ? g_divisionSource(ax, ay, e) : 0;
  // A source that gives nothing usable or too many divisions falls back to the default. Clearing
  // the lowest bit then makes the count even: 7 becomes 6, and 1 becomes 0, which the last line
  // turns into the default again.
  if (n <= 0 || n > GEO_DEFAULT_DIVISIONS) n = GEO_DEFAULT_DIVISIONS;
  n &= ~1;
  return n < 2 ? GEO_DEFAULT_DIVISIONS : n;
}

void GEO_BoxElp(double cx, double cy, double ax, double ay, double e, double* xmin, double* ymin, double* xmax,
                double* ymax) {
  if (!GEO_ScratchReady()) return;
  double* x = reinterpret_cast<double*>(GEO_ScratchX.Ptr());
  double* y = reinterpret_cast<double*>(GEO_ScratchY.Ptr());
  const int n = GEO_DivisionsFor(ax, ay, e);
  // A failed split leaves the box as it was, without any sign to the caller. Otherwise the box is
  // that of the division points, so its tightness depends on the division count.
  if (SGE_SplitEllipse_02(cx, cy, ax, ay, e, n, x, y) != 0) return;
  for (int i = 0; i < n; ++i) GEO_ExtendBox(x[i], y[i], xmin, ymin, xmax, ymax);
}

void GEO_BoxEArc(double cx, double cy, double ax, double ay, double start, double sweep, double e, double* xmin,
                 double* ymin, double* xmax, double* ymax) {
  if (!GEO_ScratchReady()) return;
  double* x = reinterpret_cast<double*>(GEO_ScratchX.Ptr());
  double* y = reinterpret_cast<double*>(GEO_ScratchY.Ptr());
  int n = GEO_DivisionsFor(ax, ay, e);
  // n goes in by address and is read back, so the loop follows the count the split leaves there,
  // capped at the scratch size.
  if (SGE_SplitEArc_02(cx, cy, ax, ay, start, sweep, e, &n, x, y) != 0) return;
  for (int i = 0; i < n && i < GEO_SCRATCH_POINTS; ++i) GEO_ExtendBox(x[i], y[i], xmin, ymin, xmax, ymax);
}

int GEO_SplitArcSigned(double* c, double r, double start, double sweep, int n, double* x, double* y) {
  GEO_SignedToSge(&start, &sweep);
  return SGE_SplitArc_02(c, r, start, sweep, n, x, y);
}

void GEO_BoxSpl(int n, double* x, double* y, double* xmin, double* ymin, double* xmax, double* ymax) {
  // 10 n + 1 points must fit the scratch; the spline division refuses more
  // than SGE_SPLINE_MAX through points before it writes anything.
  if (n < 2 || n > SGE_SPLINE_MAX || !GEO_ScratchReady()) return;
  double* sx = reinterpret_cast<double*>(GEO_ScratchX.Ptr());
  double* sy = reinterpret_cast<double*>(GEO_ScratchY.Ptr());
  int* span = reinterpret_cast<int*>(GEO_ScratchSpan.Ptr());
  // m counts intervals, hence the inclusive loop below: 5 through points give m = 50 and 51 curve
  // points.
  const int m = 10 * n;
  if (SGE_CreateSplin_02(n, x, y, m, sx, sy, span) != 0) return;
  for (int i = 0; i <= m; ++i) GEO_ExtendBox(sx[i], sy[i], xmin, ymin, xmax, ymax);
}
