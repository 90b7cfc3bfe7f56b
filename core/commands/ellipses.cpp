#include "core/commands/ellipses.h"

#include <cmath>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/primcreate.h"
#include "core/api/windows.h"
#include "core/commands/lines.h"
#include "core/commands/shapes.h"
#include "core/geometry/sge.h"

CAD_Ellipse2PntComClass Ellipse2PntCom;
CAD_Ellipse3PntComClass Ellipse3PntCom;
CAD_EllipseArc2PntComClass EllipseArc2PntCom;
CAD_EllipseArc3PntComClass EllipseArc3PntCom;

namespace {

const char kMajor[] = "長径";
const char kMinor[] = "短径";
const char kAngle[] = "角度";

// Sides shorter than this make no rectangle.
constexpr double kFlat = 0.001;

// The rectangle from the first corner (x1, y1) to (x3, y3) with sides along
// the angle: its centre, the corner c4 reached from the first at right
// angles, the two side lengths and the direction (degrees) of the axis the
// longer side gives.
struct Box {
  double cx, cy, c4x, c4y, major, minor, axisDeg;
};

bool MakeBox(double x1, double y1, double x3, double y3, double angle, Box* b) {
  double px[4], py[4], cx, cy, w, h, dir;
  if (API_CalcRotatedRect(x1, y1, x3, y3, angle, px, py, &cx, &cy, &w, &h, &dir) != 0) return false;
  const double A = DRW_Dist(px[0], py[0], px[1], py[1]);
  const double B = DRW_Dist(px[1], py[1], px[2], py[2]);
  if (A <= kFlat || B <= kFlat) return false;
  double a = 0;
  if (A > B) {
    b->major = A, b->minor = B;
    SGE_Angle2Pnt_02(px[0], py[0], px[1], py[1], &a);
  } else {
    b->major = B, b->minor = A;
    SGE_Angle2Pnt_02(px[1], py[1], px[2], py[2], &a);
  }
  b->axisDeg = DRW_RadToDeg(a);
  b->cx = cx, b->cy = cy, b->c4x = px[3], b->c4y = py[3];
  return true;
}

}  // namespace

void DRW_TurnAxisByDrawAngle(double* ax, double* ay) {
  double t = 0;
  CLI_GetDrawAngle(&t);
  if (std::fabs(t) < 0.001) return;
  const double len = std::hypot(*ax, *ay), a = std::atan2(*ay, *ax);
  *ax = len * std::cos(a - t);
  *ay = len * std::sin(a - t);
  if (*ay < -0.001) *ax = -*ax, *ay = -*ay;
}

// ---- Shared computations -----------------------------------------------------------

CAD_EllipseComClass::CAD_EllipseComClass(bool box, bool arc, DWORD refused)
    : m_box(box), m_arc(arc), m_refused(refused) {
  m_fields = {DRW_AtLeast(kMajor, &m_major, 0.0), DRW_AtLeast(kMinor, &m_minor, 0.0), DRW_Typed(kAngle, &m_angle)};
  m_fields[1].under = &m_major;  // the minor diameter stays below the major
  for (int i = 0; i < (box ? 2 : 3); ++i) m_fields[i] = DRW_Locked(m_fields[i]);
  if (box) m_presetAngle = &m_angle, m_takesPickedAngle = true;
}

void CAD_EllipseComClass::AxisVector(double angleDeg) {
  double x, y;
  SGE_PosRotPnt_02(m_cx, m_cy, m_cx + m_major / 2.0, m_cy, DRW_DegToRad(angleDeg), &x, &y);
  m_ax = x - m_cx, m_ay = y - m_cy;
  if (m_ay < -0.001) m_ax = -m_ax, m_ay = -m_ay;
  const double q = m_major > 0 ? m_minor / m_major : 0.0;
  m_e = std::sqrt(std::fmax(0.0, 1.0 - q * q));
}

bool CAD_EllipseComClass::EllipseFromBox(double x3, double y3) {
  Box b;
  if (!MakeBox(m_x1, m_y1, x3, y3, m_angle, &b)) return false;
  m_major = b.major, m_minor = b.minor;
  m_cx = b.cx, m_cy = b.cy;
  AxisVector(b.axisDeg);
  return true;
}

bool CAD_EllipseComClass::EllipseFrom3Pnt(double tx, double ty) {
  double mid[2], p1[2] = {m_x1, m_y1}, p2[2] = {m_x2, m_y2}, t[2] = {tx, ty};
  if (SGE_OriginLine_02(p1, p2, mid) != 0) return false;
  m_cx = mid[0], m_cy = mid[1];
  double L = 0, d[2], u[2];
  if (SGE_VectorPntPnt_02(p1, p2, &L, d, u) < 0) return false;
  double dist = 0, foot[2];
  if (SGE_LengthLinPnt_02(p1, p2, t, &dist, foot) < 0) return false;
  const double D = 2.0 * dist;
  // A third point on the line of the first two would give a flat ellipse
  // (no minor axis, eccentricity 1), which later length and offset
  // computations cannot take: none is made.
  if (D <= kFlat) return false;
  double a = 0;
  if (SGE_Angle2Pnt_02(p1, p2, &a) != 0) return false;
  m_angle = DRW_RadToDeg(a);
  if (L > D) {
    m_major = L, m_minor = D;
  } else {
    m_major = D, m_minor = L;
    m_angle += 90.0;
    if (m_angle > 360.0) m_angle -= 360.0;
  }
  AxisVector(m_angle);
  return true;
}

void CAD_EllipseComClass::SecondPoint(double x, double y, bool box) {
  if (!box) {
    // The axis end at the major diameter along the angle, both taken from
    // the click as the pointer's move takes them.
    double a = 0;
    if (SGE_Angle2Pnt_02(m_x1, m_y1, x, y, &a) == 0) {
      m_major = m_minor = DRW_Dist(m_x1, m_y1, x, y);
      m_angle = DRW_RadToDeg(a);
    }
    const double r = DRW_DegToRad(m_angle);
    m_x2 = m_x1 + m_major * std::cos(r);
    m_y2 = m_y1 + m_major * std::sin(r);
    return;
  }
  Box b;
  if (!MakeBox(m_x1, m_y1, x, y, m_angle, &b)) {
    m_x2 = x, m_y2 = y;  // no rectangle: the insertion finds none either
    return;
  }
  EllipseFromBox(x, y);
  // The corner opposite the first of the rectangle of the diameters along
  // the axis, on the side of the click.
  int side = SGE_RelLinPnt_02(m_x1, m_y1, b.c4x, b.c4y, b.cx, b.cy);
  const double d = std::fmod(std::fabs(m_angle - b.axisDeg), 180.0);
  if (d > 0.001 && std::fabs(d - 180.0) > 0.001) side = side == 2 ? 1 : 2;
  const double qx = m_x1 + m_major, qy = side == 2 ? m_y1 - m_minor : m_y1 + m_minor;
  SGE_PosRotPnt_02(m_x1, m_y1, qx, qy, DRW_DegToRad(b.axisDeg), &m_x2, &m_y2);
}

void CAD_EllipseComClass::Insert(bool arc) {
  double ax = m_ax, ay = m_ay;
  DRW_TurnAxisByDrawAngle(&ax, &ay);
  LONG layer = CLI_GetDrawLayer();
  if (layer < 0 || CLI_SetCurLayer(layer) != 0) return;
  CLI_SetCurObject(0);
  CLI_SetCurObjectSelected();  // the prim joins the last selected object
  LONG prim = CLI_InsertPrim();
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return;
  if (CLI_GetCurLStyle() >= 0) CLI_SetLStyle(CLI_GetCurLStyle());
  if (CLI_GetCurFont() >= 0) CLI_SetFont(CLI_GetCurFont());
  if (CLI_GetCurColor() >= 0) CLI_SetColor(CLI_GetCurColor());
  if (CLI_GetCurPattern() >= 0) CLI_SetPattern(CLI_GetCurPattern());
  if (arc && std::fabs(m_sweep - kCmdTwoPi) > 0.001 && std::fabs(m_sweep) > 0.001)
    CLI_DrawEllipseArc(m_cx, m_cy, ax, ay, m_start, m_sweep, m_e);
  else
    CLI_DrawEllipse(m_cx, m_cy, ax, ay, m_e);
}

void CAD_EllipseComClass::EllipseRubber() {
  double ax = m_ax, ay = m_ay;
  DRW_TurnAxisByDrawAngle(&ax, &ay);
  CLI_EllipseRubber(m_cx, m_cy, ax, ay, m_e, 1.0);
}

bool CAD_EllipseComClass::StartFrom(double x, double y) {
  double a = 0;
  if (SGE_Angle2Pnt_02(m_cx, m_cy, x, y, &a) != 0) return false;
  m_start = a;
  double ex, ey;
  SGE_EndpEArc_02(m_cx, m_cy, m_ax, m_ay, m_start, kCmdPi, m_e, &m_sx, &m_sy, &ex, &ey);
  return true;
}

bool CAD_EllipseComClass::SweepTo(double x, double y) {
  double a = 0;
  if (SGE_Angle2Pnt_02(m_cx, m_cy, x, y, &a) != 0) return false;
  m_sweep = a - m_start;
  if (m_sweep < 0) m_sweep += kCmdTwoPi;
  SGE_EndpEArc_02(m_cx, m_cy, m_ax, m_ay, m_start, m_sweep, m_e, &m_sx, &m_sy, &m_ex, &m_ey);
  return true;
}

int CAD_EllipseComClass::SecondStep(double x, double y, bool box) {
  SecondPoint(x, y, box);
  Next();
  CLI_SetFixPoint(m_x2, m_y2);
  return 0;
}

int CAD_EllipseComClass::StartStep(double x, double y) {
  if (StartFrom(x, y)) Next();
  return 0;
}

void CAD_EllipseComClass::StartRubber() {
  EllipseRubber();
  CLI_DotLineRubber(m_cx, m_cy, m_sx, m_sy, 1.0);
}

void CAD_EllipseComClass::ArcRubber() {
  double ax = m_ax, ay = m_ay, t = 0;
  DRW_TurnAxisByDrawAngle(&ax, &ay);
  CLI_GetDrawAngle(&t);
  double s = m_start - t;
  if (s < 0) s += kCmdTwoPi;
  CLI_EllipseArcRubber(m_cx, m_cy, ax, ay, s, m_sweep, m_e, 1.0);
  CLI_DotLineRubber(m_cx, m_cy, m_sx, m_sy, 1.0);
  CLI_DotLineRubber(m_cx, m_cy, m_ex, m_ey, 1.0);
}

namespace {

// The second corner of a two-point figure is taken unless it shares an x
// or y with the first while the rectangle is not turned.
bool CornerAccepted(const CAD_EllipseComClass& c, double x, double y) {
  return std::fabs(c.m_angle) >= 0.001 || (std::fabs(c.m_x1 - x) >= kSamePoint && std::fabs(c.m_y1 - y) >= kSamePoint);
}

// The first axis end and the circle on the diameter to the pointer.
void AxisMove(CAD_EllipseComClass& c, double x, double y) {
  CLI_DotRubber(c.m_x1, c.m_y1, 1.0);
  double cx = 0, cy = 0, r = 0, a = 0;
  SGE_CirData2Pnt_02(c.m_x1, c.m_y1, x, y, &cx, &cy, &r);
  if (r <= 0) return;
  c.m_major = c.m_minor = DRW_Dist(c.m_x1, c.m_y1, x, y);
  if (SGE_Angle2Pnt_02(c.m_x1, c.m_y1, x, y, &a) == 0) c.m_angle = DRW_RadToDeg(a);
  CLI_CircleRubber(cx, cy, r, 1.0);
}

// The two axis ends and the ellipse through the pointer.
void ThirdMove(CAD_EllipseComClass& c, double x, double y) {
  CLI_DotRubber(c.m_x1, c.m_y1, 1.0);
  CLI_DotRubber(c.m_x2, c.m_y2, 1.0);
  if (c.EllipseFrom3Pnt(x, y)) c.EllipseRubber();
}

}  // namespace

// The steps: the first point; by three points the second axis end; the
// point that fixes the ellipse (the second corner, or the third point);
// with an arc then its start and its end direction.
int CAD_EllipseComClass::LButtonUp(double x, double y) {
  const int fixing = m_box ? 1 : 2;
  if (m_step == 0) return TakePoint(x, y, &m_x1, &m_y1, false);
  if (m_step < fixing) return SecondStep(x, y, false);
  if (m_step == fixing) {
    if (m_box ? !CornerAccepted(*this, x, y) : !EllipseFrom3Pnt(x, y)) {
      CLI_OutputMessage(m_refused);
      return 0;
    }
    if (m_box) SecondPoint(x, y, true);
    if (m_arc) {
      Next();
      CLI_SetFixPoint(m_x2, m_y2);
      return 0;
    }
    if (!m_box || EllipseFromBox(m_x2, m_y2)) Insert(false);
    Init();
    if (m_box)
      CLI_SetFixPoint(m_x2, m_y2);
    else
      CLI_SetFixPoint(x, y);
    return 1;
  }
  if (m_step == fixing + 1) return StartStep(x, y);
  SweepTo(x, y);
  Insert(true);
  Init();
  if (!m_box) CLI_SetFixPoint(x, y);
  return 1;
}

int CAD_EllipseComClass::LButtonUpMove(double x, double y) {
  const int fixing = m_box ? 1 : 2;
  if (m_step == 1 && m_box) {
    m_x2 = x, m_y2 = y;
    if (EllipseFromBox(x, y)) EllipseRubber();
  } else if (m_step == 1) {
    AxisMove(*this, x, y);
  } else if (m_step == 2 && !m_box) {
    ThirdMove(*this, x, y);
  } else if (m_arc && m_step == fixing + 1) {
    if (StartFrom(x, y)) StartRubber();
  } else if (m_arc && m_step == fixing + 2) {
    if (SweepTo(x, y)) ArcRubber();
  }
  return 0;
}

// ---- Ellipse by two points (351) ----------------------------------------------------

CAD_Ellipse2PntComClass::CAD_Ellipse2PntComClass() : CAD_EllipseComClass(true, false, 1642) {
  m_steps = {DRW_Prompt(1640), DRW_Prompt(1641)};
}

// ---- Ellipse by three points (352) ------------------------------------------------------

CAD_Ellipse3PntComClass::CAD_Ellipse3PntComClass() : CAD_EllipseComClass(false, false, 1653) {
  m_steps = {DRW_Prompt(1650), DRW_Prompt(1651), DRW_Prompt(1652, 1)};
}

// ---- Elliptic arc by two points (353) -----------------------------------------------------

CAD_EllipseArc2PntComClass::CAD_EllipseArc2PntComClass() : CAD_EllipseComClass(true, true, 1664) {
  m_steps = {DRW_Prompt(1660), DRW_Prompt(1661), DRW_Prompt(1662, 1), DRW_Prompt(1663, 2)};
}

// ---- Elliptic arc by three points (354) -------------------------------------------------------

CAD_EllipseArc3PntComClass::CAD_EllipseArc3PntComClass() : CAD_EllipseComClass(false, true, 1675) {
  m_steps = {DRW_Prompt(1670), DRW_Prompt(1671), DRW_Prompt(1672, 1), DRW_Prompt(1673, 2), DRW_Prompt(1674, 3)};
}
