// Ellipses, elliptic arcs and splines recorded into the current prim as
// point records, the same shapes as rubber bands and markers, and the
// hide-low flag of prims.
#include <cmath>
#include <cstring>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"

namespace {

// Each code joins the kind of data a point record holds, such as a point, lengths or an angle,
// with the role of that record in its curve.
constexpr uint32_t kEllipseCentre = POINT_DATA | CENTER_POINT;                     // 0x01000010
constexpr uint32_t kEllipseVector = LENGTH2_DATA | LENGTH1_DATA | ELLIPSE_VECTOR;  // 0x22010000
constexpr uint32_t kEllipseEccent = ELLIPSE_ECCENT;                                // 0x00020000
constexpr uint32_t kEArcAngle = ANGLE1_DATA | ELLARC_ANGLE;                        // 0x04040000
constexpr uint32_t kEArcEccent = ELLARC_ECCENT;                                    // 0x00080000
constexpr uint32_t kSplineStart = POINT_DATA | POINT_SPLINE_S;                     // 0x01100000
constexpr uint32_t kSplinePoint = POINT_DATA | POINT_SPLINE_C;                     // 0x01200000
constexpr uint32_t kSplineEnd = POINT_DATA | POINT_SPLINE_E;                       // 0x01400000

// Holds the combined codes to fixed numbers at compile time: if one of the underlying flags
// changes its value, the build stops here.
static_assert(kEllipseCentre == 0x01000010u && kEllipseVector == 0x22010000u && kEllipseEccent == 0x00020000u &&
                  kEArcAngle == 0x04040000u && kEArcEccent == 0x00080000u && kSplineStart == 0x01100000u &&
                  kSplinePoint == 0x01200000u && kSplineEnd == 0x01400000u,
              "point codes of curves");

// (x, y) turned about the origin by minus the current window's drawing
// angle; unchanged without a window or for an angle within 0.00001 of 0.
void Unrotate(double* x, double* y) {
  if (!CurWindow) return;
  // The angle is in radians, as std::cos and std::sin take it. With half a right turn doubled,
  // that is pi/2, the point (1, 0) becomes (0, -1).
  double a = CurWindow->GetDrawAngle();
  if (std::fabs(a) <= 0.00001) return;
  if (std::fabs(*x) < 0.00001 && std::fabs(*y) < 0.00001) return;
  double c = std::cos(-a), s = std::sin(-a);
  // Both results are worked out from the old coordinates before either is stored; writing x first
  // would spoil the formula for y.
  double nx = *x * c - *y * s;
  double ny = *x * s + *y * c;
  *x = nx;
  *y = ny;
}

}  // namespace

// Gives a pointer into the prim table rather than a copy, or null when the current index lies
// outside it. The recorders use it as their test for a current prim.
const CAD_PrimRec* CAD_FileData::CurPrimRec() {
  if (m_curPrim < 0 || m_curPrim >= m_prims.Count()) return nullptr;
  return reinterpret_cast<const CAD_PrimRec*>(m_prims.Ptr(m_curPrim));
}

// The link state is handed to the point and angle conversions, so it has to be that of the prim
// the records go to.
int CAD_FileData::CurPrimLinkFlag() {
  const CAD_PrimRec* prim = CurPrimRec();
  return prim && (prim->Flags & PRIM_LINK) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Recorders

LONG CAD_FileData::DrawEllipse(double x, double y, double vx, double vy, double ec) {
  // Tested before logging and converting, so without a current prim nothing is logged or appended.
  if (!CurPrimRec()) return -1;
  APP_WriteLog(1, "Draw Ellipse:PRJID=%ld, CurPrim=%ld, x=%f, y=%f, vx=%f, vy=%f, ec=%f", m_fileId, m_curPrim, x, y, vx,
               vy, ec);
  int link = CurPrimLinkFlag();
  // The centre is converted as a position, while vx and vy below go through the length conversion
  // one by one. ec is stored as given.
  ConvertPointToPrim(&x, &y, link);
  if (AppendPoint(kEllipseCentre, x, y) < 0) return -1;
  ConvertLengthToPrim(&vx);
  ConvertLengthToPrim(&vy);
  // The vector record follows the centre, and the record with ec closes the group; each append has
  // to succeed before the next is tried.
  if (AppendPoint(kEllipseVector, vx, vy) < 0) return -1;
  return AppendPoint(kEllipseEccent, ec, 0.0);
}

LONG CAD_FileData::DrawEllipseArc(double x, double y, double vx, double vy, double sa, double a, double ec) {
  if (!CurPrimRec()) return -1;
  APP_WriteLog(1, "Draw EllipseArc:PRJID=%ld, CurPrim=%ld, x=%f, y=%f, vx=%f, vy=%f, sa=%f, a=%f, ec=%f", m_fileId,
               m_curPrim, x, y, vx, vy, sa, a, ec);
  int link = CurPrimLinkFlag();
  ConvertPointToPrim(&x, &y, link);
  if (AppendPoint(kEllipseCentre, x, y) < 0) return -1;
  ConvertLengthToPrim(&vx);
  ConvertLengthToPrim(&vy);
  if (AppendPoint(kEllipseVector, vx, vy) < 0) return -1;
  // Only the start angle sa is converted, with the link state; a is stored as given. An arc takes
  // four records, one more than the full ellipse, and has its own code for ec.
  ConvertAngleToPrim(&sa, link);
  if (AppendPoint(kEArcAngle, sa, a) < 0) return -1;
  return AppendPoint(kEArcEccent, ec, 0.0);
}

LONG CAD_FileData::DrawSplineRole(uint32_t code, const char* format, double x, double y) {
  if (!CurPrimRec()) return -1;
  // The format must take two %ld and two %f in this order. The coordinates are logged before the
  // conversion changes them, so the log shows what the caller passed.
  APP_WriteLog(1, format, m_fileId, m_curPrim, x, y);
  ConvertPointToPrim(&x, &y, CurPrimLinkFlag());
  return AppendPoint(code, x, y);
}

LONG CAD_FileData::DrawSplineStart(double x, double y) {
  return DrawSplineRole(kSplineStart, "Draw Spline Start:PRJID=%ld, CurPrim=%ld, x=%f, y=%f", x, y);
}

LONG CAD_FileData::DrawSplinePoint(double x, double y) {
  return DrawSplineRole(kSplinePoint, "Draw Spline Point:PRJID=%ld, CurPrim=%ld, x=%f, y=%f", x, y);
}

LONG CAD_FileData::DrawSplineEnd(double x, double y) {
  return DrawSplineRole(kSplineEnd, "Draw Spline End:PRJID=%ld, CurPrim=%ld, x=%f, y=%f", x, y);
}

// Records the first point as start, the last as end and those between as spline points. With n = 4
// the roles are start, point, point, end; with n = 2 the loop does not run.
LONG CAD_FileData::DrawSpline(int n, const double* xs, const double* ys) {
  if (!CurPrimRec()) return -1;
  if (n < 2 || !xs || !ys) return -1;
  LONG r = DrawSplineStart(xs[0], ys[0]);
  if (r < 0) return r;
  for (int i = 1; i <= n - 2; ++i) {
    r = DrawSplinePoint(xs[i], ys[i]);
    // The first failure ends the recording, and its code is handed to the caller.
    if (r < 0) return r;
  }
  return DrawSplineEnd(xs[n - 1], ys[n - 1]);
}

// ---------------------------------------------------------------------------
// Rubber bands and markers

int CAD_FileData::EllipseRubber(double x, double y, double vx, double vy, double ec, int mode, double s) {
  // The centre is turned back first and scaled by s afterwards. vx and vy are scaled but not
  // turned, and ec is passed unscaled.
  Unrotate(&x, &y);
  return AddRubberRecord(mode, 9, x * s, y * s, vx * s, vy * s, ec, 0.0, nullptr, 1) ? 1 : 0;
}

int CAD_FileData::EllipseArcRubber(double x, double y, double vx, double vy, double sa, double a, double ec, int mode,
                                   double s) {
  Unrotate(&x, &y);
  // An arc needs two records of kind 10: the first carries centre, vector and ec, the second the
  // angles sa and a. The angles are not multiplied by s.
  AddRubberRecord(mode, 10, x * s, y * s, vx * s, vy * s, ec, 0.0, nullptr, 1);
  return AddRubberRecord(mode, 10, sa, a, 0.0, 0.0, 0.0, 0.0, nullptr, 1) ? 1 : 0;
}

// The spline roles differ only in their kind: 11 for the start, 12 for a point between and 13 for
// the end.
int CAD_FileData::SplineRoleRubber(uint8_t kind, double x, double y, int mode, double s) {
  Unrotate(&x, &y);
  return AddRubberRecord(mode, kind, x * s, y * s, 0.0, 0.0, 0.0, 0.0, nullptr, 1) ? 1 : 0;
}

int CAD_FileData::SplineStartRubber(double x, double y, int mode, double s) {
  return SplineRoleRubber(11, x, y, mode, s);
}
int CAD_FileData::SplinePointRubber(double x, double y, int mode, double s) {
  return SplineRoleRubber(12, x, y, mode, s);
}
int CAD_FileData::SplineEndRubber(double x, double y, int mode, double s) {
  return SplineRoleRubber(13, x, y, mode, s);
}

int CAD_FileData::SplineRubber(int n, const double* xs, const double* ys, int mode, double s) {
  if (n < 2 || !xs || !ys) return 0;
  SplineStartRubber(xs[0], ys[0], mode, s);
  for (int i = 1; i <= n - 2; ++i) SplinePointRubber(xs[i], ys[i], mode, s);
  // The value returned is that of the end point's record.
  return SplineEndRubber(xs[n - 1], ys[n - 1], mode, s);
}

// ---------------------------------------------------------------------------
// Hide-low flag

int CAD_FileData::SetCurPrimHideLow(int on) {
  if (m_curPrim < 0 || m_curPrim >= m_prims.Count()) return -1;
  CAD_PrimRec* cur = reinterpret_cast<CAD_PrimRec*>(m_prims.Ptr(m_curPrim));
  // Sets or clears the one bit and leaves the other flags alone; used for the single prim and for
  // the shared run alike.
  auto apply = [on](CAD_PrimRec* p) {
    if (on)
      p->Flags |= PRIM_HIDE_LOW;
    else
      p->Flags &= static_cast<uint16_t>(~PRIM_HIDE_LOW);
  };
  if (!(cur->Flags & (PRIM_ORIGIN | PRIM_LINK))) {
    apply(cur);
    return 0;
  }
  // The members of one link share their point data.
  LONG first = cur->PointStart;
  // The scan reaches the current prim as well, since its own PointStart matches, so it needs no
  // separate call.
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    CAD_PrimRec* p = reinterpret_cast<CAD_PrimRec*>(m_prims.Ptr(i));
    if (p->PointStart == first) apply(p);
  }
  return 0;
}

// Reads the flag of the prim itself; a value waiting from ChangeHideLow does not enter the answer.
int CAD_FileData::IsCurPrimHideLow() {
  const CAD_PrimRec* prim = CurPrimRec();
  return prim && (prim->Flags & PRIM_HIDE_LOW) ? 1 : 0;
}

int CAD_FileData::ChangeHideLow(int value) {
  if (m_selPrims.Count() == 0) return -1;
  // The flag marks the change as pending even when value is 0. ClearPendingChanges resets both
  // members.
  m_pendHideLowFlag = 1;
  m_pendHideLow = value;
  return 0;
}
