/*
 * Builds an outline alongside a chain of picked lines, circles and arcs, and inserts it into the
 * drawing. A click stores the shape as picked in m_picked, moves a copy to the chosen side in
 * m_out, and cuts or stretches it to meet the piece before it. Where the mode asks for a second
 * outline, it is built in the same way at its own distance, and both share the sides in m_side and
 * the corner kinds in m_kind. Backspace and the side key rework the end of the chain from the
 * stored picks. Finishing closes the chain if its ends connect, gives it a fixed direction,
 * inserts it and starts over through Init, which must also run before the first pick.
 */
#include "core/commands/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/cmdinput.h"
#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/classlib/dialog.h"
#include "core/classlib/numtext.h"
#include "core/commands/params.h"
#include "core/commands/transform.h"
#include "core/commands/hooks.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_equations.h"
#include "core/geometry/sge_inter.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relarc.h"

CAD_TraceComClass TraceCom;

namespace {

// The turn is cut to nine decimals, about 2e-10 short of the exact value. Angles wrapped with a
// different constant would differ by that much.
constexpr double kTwoPi = 6.283185307;
// kSmall is the tolerance for points, lengths and angles that count as equal. kZero is far tighter
// and only tells whether an offset was given at all.
constexpr double kSmall = 0.001, kZero = 1e-10;
// kSideKey is both the accelerator set in Init and the item that ShortCut receives for it. The ids
// 5001 to 5004 between the other two belong to the four floor presets.
constexpr int kSideKey = 1365, kRestart = 5000, kSettings = 5005;
constexpr int kTraceBlock = 23;  // its place among the blocks of a set

char kDistance[] = "距離";
char kOffsetLabel[] = "ｵﾌｾｯﾄ";
char kFloorLabel[] = "床厚";
char kMaterialLabel[] = "材料厚";

// Compares the axes separately, not the distance: points 0.0009 apart on both axes count as the
// same although they are about 0.0013 apart.
bool Same(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) <= kSmall && std::fabs(ay - by) <= kSmall;
}
bool IsLine(char k) { return k == 2 || k == 3; }
double Dir(double cx, double cy, double x, double y) {
  double a = 0;
  SGE_Angle2Pnt_02(cx, cy, x, y, &a);
  return a;
}
// Angle of the point about the arc's centre measured from its start point.
double FromStart(const CAD_TraceSegStruct& a, double x, double y, double* signedAngle = nullptr) {
  double s[2], e[2], ang = 0, sg = 0;
  SGE_EndpArc_02(a.V[0], a.V[1], a.V[2], a.V[3], a.V[5], s, e);
  SGE_Angle3Pnt_02(a.V[0], a.V[1], s[0], s[1], x, y, &ang, &sg);
  if (signedAngle) *signedAngle = sg;
  return ang;
}
// The end point comes from the start angle V[3] and the sweep V[5], not from V[4], so code that
// changes one of them must keep all three in step.
void Ends(const CAD_TraceSegStruct& a, double* s, double* e) { SGE_EndpArc_02(a.V[0], a.V[1], a.V[2], a.V[3], a.V[5], s, e); }
// Counter-clockwise sweep from start to end, for angles within one turn. From 6 to 1 it gives 1 -
// 6 + 6.283 = 1.283; equal angles give 0, not a full turn.
double Sweep(double start, double end) { return end < start ? end - start + kTwoPi : end - start; }
double Len(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

}  // namespace

// Tells where angle k lies against two cuts a and b, in either order: 1 is beyond a, 2 is beyond
// b, 3 is between them or on a boundary. With a = 1 and b = 2, k = 0.5 gives 1, 1.5 gives 3 and
// 2.5 gives 2; with a and b exchanged, 2.5 gives 1.
int ClassifyAngle(double k, double a, double b) {
  if (a >= b) return k > a ? 1 : k >= b ? 3 : 2;
  return k < a ? 1 : k <= b ? 3 : 2;
}

// Takes at most one turn off each angle and replaces the sweep only if it disagrees noticeably
// with them. The tolerance shrinks with the radius, 0.0573 / r, which is a fixed length along the
// arc: for radius 10 it is 0.00573 radians.
void NormalizeArc(double* arc) {
  if (arc[3] >= kTwoPi) arc[3] -= kTwoPi;
  if (arc[4] >= kTwoPi) arc[4] -= kTwoPi;
  const double sweep = arc[3] <= arc[4] ? arc[4] - arc[3] : kTwoPi - arc[3] + arc[4];
  if (arc[2] > 0 && std::fabs(sweep - arc[5]) >= 5.73 / arc[2] * 0.01) arc[5] = sweep;
}

// ---- Modes --------------------------------------------------------------

int CAD_TraceComClass::Message(int which) const {
  // The modes have parallel blocks of messages, so callers pass only the place in the block: 0
  // asks for the next pick, 1 is for a pick that gives no usable shape, 3 for pieces that do not
  // connect, 4 for a full chain, 6 for a side that cannot be changed.
  int base = 1950;
  switch (Id()) {
    case 507: base = 2320; break;
    case 521: base = 2210; break;
    case 522: base = 2220; break;
    default: break;
  }
  return base + which;
}

// Returns a reference into the stored parameter list, which is lengthened with zeros to reach the
// index. A later call may lengthen the same list and move it, so the reference has to be used
// before the next call. For an unknown parameter it is a shared spare, reset to 0 on each such
// call, so a write to it is lost.
double& CAD_TraceComClass::Value(const char* section, const char* key, size_t index) {
  static double spare;
  std::vector<double>* v = DRW_Param(section, key);
  if (!v) return spare = 0;
  if (v->size() <= index) v->resize(index + 1, 0.0);
  return (*v)[index];
}

// The stored floor thickness of preset n. The range 1 to 4 is checked by the callers, not here.
double& CAD_TraceComClass::Preset(int n) {
  char key[16];
  std::snprintf(key, sizeof key, "type_%d", n);
  return Value("床(平面)", key, 0);
}

// Finish lines keep separate parameters for drawing mode 1 and for the others. The mode is asked
// for on each call, so a change of mode switches the set that is read and written.
const char* CAD_TraceComClass::FinishSection() const {
  return CLI_GetBildDrawMode() == 1 ? "仕上線" : "仕上線(断面)";
}

// Copies the current mode's parameters into the pair that the outline is built with. It has to run
// after any change to them, as Init, SetParam and ShortCut do. The floor mode has no second
// distance here, as its thickness is only recorded with the object in Insert.
void CAD_TraceComClass::WorkingPair() {
  switch (Id()) {
    case 507: m_offset = m_floorOffset, m_thickness = 0; break;
    case 521: m_offset = Value("天井線", "param", 0), m_thickness = Value("天井線", "param", 1); break;
    case 522:
      m_offset = Value(FinishSection(), "param", 0), m_thickness = Value(FinishSection(), "param", 1);
      break;
    default: m_offset = Distance(), m_thickness = 0; break;
  }
}

// Object type for the inserted outline. Null, as for the plain trace, makes Insert draw without
// creating an object.
const char* CAD_TraceComClass::TypeName() const {
  switch (Id()) {
    case 507: return "TKMD:床（平面）";
    case 521: return "TKMD:天井線（断面）";
    case 522: return CLI_GetBildDrawMode() == 1 ? "TKMD:仕上げ線（平面）" : "TKMD:仕上げ線（断面）";
    default: return nullptr;
  }
}

// Fills the labels and returns their number. The order must be the one that GetParam and SetParam
// use for their values, and the array needs room for two.
int CAD_TraceComClass::ParamList(char** labels) {
  switch (Id()) {
    case 228: labels[0] = kDistance; return 1;
    case 507:
      labels[0] = kOffsetLabel, labels[1] = kFloorLabel;
      return 2;
    case 521:
    case 522:
      labels[0] = kOffsetLabel, labels[1] = kMaterialLabel;
      return 2;
    default: return 0;
  }
}

int CAD_TraceComClass::GetParam(double* v) {
  switch (Id()) {
    case 228: v[0] = Distance(); return 1;
    case 507:
      v[0] = m_floorOffset, v[1] = FloorThickness();
      return 2;
    case 521:
      v[0] = Value("天井線", "param", 0), v[1] = Value("天井線", "param", 1);
      return 2;
    case 522:
      v[0] = Value(FinishSection(), "param", 0), v[1] = Value(FinishSection(), "param", 1);
      return 2;
    default: return 0;
  }
}

void CAD_TraceComClass::SetParam(double* v) {
  // A value below -0.001 is ignored and the old one stays, while a tiny negative left over from
  // rounding is accepted.
  auto take = [](double value, double& field) {
    if (value >= -kSmall) field = value;
  };
  switch (Id()) {
    case 228: take(v[0], Distance()); break;
    case 507:
      take(v[0], m_floorOffset);
      take(v[1], FloorThickness());
      break;
    case 521:
      take(v[0], Value("天井線", "param", 0));
      take(v[1], Value("天井線", "param", 1));
      break;
    case 522:
      take(v[0], Value(FinishSection(), "param", 0));
      take(v[1], Value(FinishSection(), "param", 1));
      break;
    default: break;
  }
  // The working pair is a copy, so without this the new values would not reach the next outline.
  WorkingPair();
}

// Only the first value of the record is kept, and a number outside 1 to 4 is refused without
// touching the stored presets.
int CAD_TraceComClass::SetPreset(int n, CAD_ElemPresetRec preset) {
  if (n < 1 || n > 4) return 0;
  Preset(n) = preset.Values[0];
  return 1;
}

int CAD_TraceComClass::GetPreset(int n, CAD_ElemPresetRec* out) {
  if (n < 1 || n > 4 || !out) return 0;
  *out = CAD_ElemPresetRec{};
  out->Values[0] = Preset(n);
  return 1;
}

int CAD_TraceComClass::SaveParams(char* buffer) { return DRW_SaveBlock(kTraceBlock, buffer); }

int CAD_TraceComClass::LoadParams(char* buffer, int length) { return DRW_LoadBlock(kTraceBlock, buffer, length); }

// ---- The chain ------------------------------------------------------------

int CAD_TraceComClass::Init() {
  CLI_CommandInit();
  // The plain trace resets only the prim selection, since Insert later asks for selected objects
  // and makes one of them current for the new prim.
  if (Id() == 228)
    CLI_ResetSelectPrim();
  else
    CLI_ResetSelect();
  CLI_InitMarker();
  CLI_CloseTerminateButton();
  CLI_SetSelPointCursor();
  m_count = 0;
  // A corner kind left from the last chain would be taken for an earlier corner when the next
  // pieces are joined.
  std::fill(std::begin(m_kind), std::end(m_kind), 0);
  CLI_OutputMessage(DWORD(Message(0)));
  WorkingPair();
  CLI_SetAccelerator(kSideKey);
  return 1;
}

// Turns a scanned element into a chain piece and returns false, with out untouched, for a kind
// that cannot be traced. Arcs leave here with a sweep that is not negative, which the trimming
// relies on.
bool CAD_TraceComClass::Capture(char kind, LONG prim, LONG element, const double* v, CAD_TraceSegStruct* out) {
  CAD_TraceSegStruct s;
  s.Kind = kind, s.Prim = int32_t(prim), s.Element = int32_t(element);
  switch (kind) {
    case 2: std::copy(v, v + 4, s.V); break;
    case 3: {
      // The two sides of a double line are neighbouring elements, the first at an even index.
      // Picking element 5 finds partner 4, and picking 4 finds 5.
      const LONG partner = element % 2 == 0 ? element + 1 : element - 1;
      const std::vector<EDT_Element> elements = EDT_ReadPrimElements(prim);
      if (partner < 0 || partner >= LONG(elements.size()) || elements[size_t(partner)].Kind != 3) return false;
      const double* w = elements[size_t(partner)].V;
      // The piece becomes the centre line, end by end, with the width in V[4]. Sides on y = 0 and
      // y = 10 give a centre line on y = 5 and a width of 10.
      for (int k = 0; k < 4; ++k) s.V[k] = (v[k] + w[k]) / 2;
      double dist = 0, fx, fy;
      SGE_LengthLinPnt_02(v[0], v[1], v[2], v[3], w[0], w[1], &dist, &fx, &fy);
      s.V[4] = dist;
      // Both sides store the even index, so the same pair is recorded alike whichever side was
      // picked.
      s.Element = int32_t(element - element % 2);
      break;
    }
    case 4: std::copy(v, v + 3, s.V); break;
    case 5:
      std::copy(v, v + 3, s.V);
      if (v[5] >= 0) {
        s.V[3] = v[3], s.V[4] = v[4], s.V[5] = v[5];
      } else {
        // A clockwise arc is turned round: start 2, end 1, sweep -1 becomes start 1, end 2, sweep
        // 1, the same curve.
        s.V[3] = v[4], s.V[4] = v[3], s.V[5] = -v[5];
      }
      break;
    default: return false;
  }
  *out = s;
  return true;
}

// Moves a line sideways, and grows an arc or circle on side 1 or shrinks it on side 2. The arc's
// centre and angles stay, so its ends move along their radii. A line stays in place for a distance
// under 0.001 or when the offset cannot be worked out.
void CAD_TraceComClass::Offset(CAD_TraceSegStruct& s, int side, double d) const {
  if (IsLine(s.Kind)) {
    if (d < kSmall) return;
    double q[4];
    if (SGE_PosLeaveLin_02(s.V[0], s.V[1], s.V[2], s.V[3], d, side, &q[0], &q[1], &q[2], &q[3]) >= 0)
      std::copy(q, q + 4, s.V);
  } else {
    s.V[2] += side == 1 ? d : -d;
  }
}

// Starts again from the stored pick, so repeated calls neither add up the offset nor keep an
// earlier trim.
bool CAD_TraceComClass::OffsetFirst(int o, double d) {
  m_out[o].Seg[0] = m_picked[0];
  Offset(m_out[o].Seg[0], m_side[0], d);
  return true;
}

// Decides whether two picked shapes may follow each other in the chain, judged before any offset.
// It returns 0 for no, otherwise the code of the intersection, which CloseOutline keeps. The lists
// name the codes that count as connected and differ by pair of shapes, as each routine has its own
// numbering.
int CAD_TraceComClass::CheckConnection(const CAD_TraceSegStruct& a, const CAD_TraceSegStruct& b) const {
  int count = 0;
  double p[4];
  auto any = [](int code, std::initializer_list<int> pass) {
    for (int c : pass)
      if (c == code) return code;
    return 0;
  };
  const bool la = IsLine(a.Kind), lb = IsLine(b.Kind);
  if (la && lb) {
    double x, y;
    return any(SGE_InterLinLin_02(a.V[0], a.V[1], a.V[2], a.V[3], b.V[0], b.V[1], b.V[2], b.V[3], &x, &y),
               {1, 2, 5, 8, 9});
  }
  if (la || lb) {
    const CAD_TraceSegStruct& l = la ? a : b;
    const CAD_TraceSegStruct& c = la ? b : a;
    if (c.Kind == 4) {
      int rel = 0;
      return any(SGE_InterLinCir_02(l.V[0], l.V[1], l.V[2], l.V[3], c.V[0], c.V[1], c.V[2], &rel, &count, &p[0],
                                    &p[1], &p[2], &p[3]),
                 {1, 2, 3, 5});
    }
    return any(SGE_InterLinArc_02(l.V[0], l.V[1], l.V[2], l.V[3], c.V[0], c.V[1], c.V[2], c.V[3], c.V[5], &count,
                                  &p[0], &p[1], &p[2], &p[3]),
               {1, 2, 3, 5, 7});
  }
  if (a.Kind == 4 && b.Kind == 4)
    return any(SGE_InterCirCir_02(a.V[0], a.V[1], a.V[2], b.V[0], b.V[1], b.V[2], &count, &p[0], &p[1], &p[2], &p[3]),
               {1, 2, 4});
  if (a.Kind == 4 || b.Kind == 4) {
    const CAD_TraceSegStruct& c = a.Kind == 4 ? a : b;
    const CAD_TraceSegStruct& r = a.Kind == 4 ? b : a;
    return any(SGE_InterCirArc_02(c.V[0], c.V[1], c.V[2], r.V[0], r.V[1], r.V[2], r.V[3], r.V[5], &count, &p[0],
                                  &p[1], &p[2], &p[3]),
               {1, 2, 3});
  }
  const int code = SGE_InterArcArc_02(a.V[0], a.V[1], a.V[2], a.V[3], a.V[5], b.V[0], b.V[1], b.V[2], b.V[3], b.V[5],
                                      &count, &p[0], &p[1], &p[2], &p[3]);
  if (code == 4) return 0;
  return code == 0 ? -1000 : code;  // every other code connects; 0 must still read as connected
}

// Corner i joins pieces i - 1 and i, and corner 0 is the closing one. Kind 0 means no corner, 1 a
// plain one, 2 one rounded by an arc. The position belongs to one outline, but the kind is shared
// by both.
void CAD_TraceComClass::Corner(int o, int i, double x, double y, int kind) {
  m_kind[i] = kind;
  m_out[o].Cx[i] = x, m_out[o].Cy[i] = y;
}

// Moves one end of the line to P and keeps the part nearer the pick. For a line from 0 to 10 on
// the x axis picked at 7, P at 4 leaves 4 to 10. P at 15 lies beyond the end and lengthens the
// line to 0 to 15, since the pick lies on the stretch from the start to P.
void CAD_TraceComClass::TrimLine(int o, int i, double px, double py) {
  double* v = m_out[o].Seg[i].V;
  if (Same(px, py, v[0], v[1]) || Same(px, py, v[2], v[3])) return;
  double d1 = 0, d2 = 0, nx, ny;
  int code;
  SGE_MinLenLinPnt_02(v[0], v[1], px, py, m_pickX[i], m_pickY[i], &d1, &code, &nx, &ny);
  SGE_MinLenLinPnt_02(v[2], v[3], px, py, m_pickX[i], m_pickY[i], &d2, &code, &nx, &ny);
  if (d2 < d1)
    v[0] = px, v[1] = py;
  else
    v[2] = px, v[3] = py;
}

// Cuts the arc at P and keeps the part with the pick, compared by direction from the centre. A P
// that is already an end changes nothing.
void CAD_TraceComClass::TrimArc(int o, int i, double px, double py) {
  CAD_TraceSegStruct& a = m_out[o].Seg[i];
  double S[2], E[2];
  Ends(a, S, E);
  if (Same(px, py, S[0], S[1]) || Same(px, py, E[0], E[1])) return;
  const double s = a.V[3], e = a.V[4];
  const double p = Dir(a.V[0], a.V[1], px, py), k = Dir(a.V[0], a.V[1], m_pickX[i], m_pickY[i]);
  bool fromS;  // the piece keeps S to P, else P to E
  // P comes before the start only when the arc runs through angle 0. For an arc from 5 to 1 cut at
  // 0.5, a pick at 6 keeps 5 to 0.5 and a pick at 0.8 keeps 0.5 to 1. Otherwise, for 1 to 3 cut at
  // 2, a pick at 1.5 keeps 1 to 2.
  if (p < s)
    fromS = k <= p || k >= e;
  else
    fromS = !(k <= s || k >= p);
  if (fromS) {
    a.V[3] = Dir(a.V[0], a.V[1], S[0], S[1]);
    a.V[4] = p;
  } else {
    a.V[3] = p;
    a.V[4] = Dir(a.V[0], a.V[1], E[0], E[1]);
  }
  a.V[5] = Sweep(a.V[3], a.V[4]);
}

// Makes the piece the part of its full circle between P and Q that holds the pick. The old ends
// play no part, so it can also lengthen an arc, and a circle becomes an arc. With P at 1 and Q at
// 4, a pick at 2 gives 1 to 4, sweep 3; a pick at 5 gives 4 to 1, sweep 3.283.
void CAD_TraceComClass::CutArcBetween(int o, int i, double px, double py, double qx, double qy) {
  CAD_TraceSegStruct& a = m_out[o].Seg[i];
  // Between equal points the part would be nothing or the whole circle, so the piece is left as it
  // is.
  if (Same(px, py, qx, qy)) return;
  const double p = Dir(a.V[0], a.V[1], px, py), q = Dir(a.V[0], a.V[1], qx, qy);
  const double k = Dir(a.V[0], a.V[1], m_pickX[i], m_pickY[i]);
  a.Kind = 5;
  if (q <= p) {
    if (q <= k && k <= p)
      a.V[3] = q, a.V[4] = p, a.V[5] = p - q;
    else
      a.V[3] = p, a.V[4] = q, a.V[5] = kTwoPi - p + q;
  } else {
    if (p < k && k < q)
      a.V[3] = p, a.V[4] = q, a.V[5] = q - p;
    else
      a.V[3] = q, a.V[4] = p, a.V[5] = kTwoPi - q + p;
  }
}

// Picks the corner of a line and a circle: of two crossings the one nearer the line's pick.
// Callers accept codes 1 to 6; for any other code x and y are not set.
int CAD_TraceComClass::ChooseLineCircle(const CAD_TraceSegStruct& l, const CAD_TraceSegStruct& c, double kx,
                                        double ky, double* x, double* y) const {
  int rel = 0, count = 0;
  double a[2], b[2];
  const int code = SGE_InterLinCir_02(l.V[0], l.V[1], l.V[2], l.V[3], c.V[0], c.V[1], c.V[2], &rel, &count, &a[0],
                                      &a[1], &b[0], &b[1]);
  switch (code) {
    case 1:
    case 4: {
      const bool first = Len(a[0], a[1], kx, ky) <= Len(b[0], b[1], kx, ky);
      *x = first ? a[0] : b[0], *y = first ? a[1] : b[1];
      break;
    }
    case 2:
    case 5:
    case 6: *x = a[0], *y = a[1]; break;
    case 3: *x = b[0], *y = b[1]; break;
    default: return code;
  }
  return code;
}

// Gives two points for a line and an arc: the corner in x, y, and in yx, yy the point the arc can
// run to from there. The second is the other crossing, or an end of the arc when the arc has to be
// stretched. circleCode is 0 unless the arc's whole circle had to be asked.
int CAD_TraceComClass::ChooseLineArc(const CAD_TraceSegStruct& l, const CAD_TraceSegStruct& r, double lkx,
                                     double lky, double akx, double aky, double* x, double* y, double* yx, double* yy,
                                     int* circleCode) const {
  int count = 0;
  double a[2] = {}, b[2] = {};
  const int code = SGE_RelLinArc_02(l.V[0], l.V[1], l.V[2], l.V[3], r.V[0], r.V[1], r.V[2], r.V[3], r.V[5], &count,
                                    &a[0], &a[1], &b[0], &b[1]);
  // With a single crossing both points are the same, so the choices below need no special case.
  if (count < 2) b[0] = a[0], b[1] = a[1];
  *circleCode = 0;
  auto circle = [&](double* ca, double* cb) {
    int rel = 0, n = 0;
    return SGE_InterLinCir_02(l.V[0], l.V[1], l.V[2], l.V[3], r.V[0], r.V[1], r.V[2], &rel, &n, &ca[0], &ca[1],
                              &cb[0], &cb[1]);
  };
  auto set = [&](const double* p, const double* q) { *x = p[0], *y = p[1], *yx = q[0], *yy = q[1]; };
  switch (code) {
    case 1:
    case 4:
      if (Len(a[0], a[1], lkx, lky) <= Len(b[0], b[1], lkx, lky))
        set(a, b);
      else
        set(b, a);
      break;
    case 2:
    case 7: set(a, b); break;
    case 3: set(b, a); break;
    case 5: {
      double ca[2] = {}, cb[2] = {};
      *circleCode = circle(ca, cb);
      // One crossing lies on the arc. The second point is the circle's crossing farther from it,
      // as the nearer one is the same point again.
      const bool farB = Len(cb[0], cb[1], a[0], a[1]) >= Len(ca[0], ca[1], a[0], a[1]);
      set(a, farB ? cb : ca);
      break;
    }
    case 6:
    case 8:
    case 9:
    case 10:
    case 11: {
      double ca[2] = {}, cb[2] = {};
      const int cc = circle(ca, cb);
      *circleCode = cc;
      // The line meets the arc's circle without a usable crossing on the arc itself, so the corner
      // X is sought on the full circle, nearest the line's pick.
      double X[2];
      if (cc >= 1 && cc <= 4) {
        const bool first = Len(ca[0], ca[1], lkx, lky) <= Len(cb[0], cb[1], lkx, lky);
        X[0] = first ? ca[0] : cb[0], X[1] = first ? ca[1] : cb[1];
      } else if (cc == 5 || cc == 6) {
        X[0] = ca[0], X[1] = ca[1];
      } else {
        return code;
      }
      double S[2], E[2];
      Ends(r, S, E);
      double sg = 0;
      const double ax = FromStart(r, X[0], X[1], &sg);
      // An angle beyond the sweep, or on the negative side, puts X outside the arc. Pairing it
      // with the farther end stretches the arc: for an arc from 0 to 1 with X at 1.5, that end is
      // the start and the result runs from 0 to 1.5.
      if ((ax > r.V[5] || sg < 0) && cc >= 1 && cc <= 6) {
        const bool farE = Len(E[0], E[1], X[0], X[1]) >= Len(S[0], S[1], X[0], X[1]);
        set(X, farE ? E : S);
      } else {
        set(X, FromStart(r, akx, aky) <= ax ? S : E);
      }
      break;
    }
    default: break;
  }
  return code;
}

// Finds where the two arcs met as picked, before their offsets drew them apart. ArcArc uses this
// point to choose a corner near it or as the centre of a rounding. With two meeting points the
// pick on arc i decides.
bool CAD_TraceComClass::ContactPoint(int h, int i, double* x, double* y) const {
  const CAD_TraceSegStruct &a = m_picked[h], &b = m_picked[i];
  int count = 0;
  double p[2], q[2];
  const int code = SGE_InterArcArc_02(a.V[0], a.V[1], a.V[2], a.V[3], a.V[5], b.V[0], b.V[1], b.V[2], b.V[3], b.V[5],
                                      &count, &p[0], &p[1], &q[0], &q[1]);
  if (code == 2 || code == 3) {
    *x = p[0], *y = p[1];
    return true;
  }
  if (code == 1) {
    const int c = ClassifyAngle(FromStart(b, m_pickX[i], m_pickY[i]), FromStart(b, p[0], p[1]), FromStart(b, q[0], q[1]));
    *x = c == 1 ? p[0] : q[0], *y = c == 1 ? p[1] : q[1];
    return true;
  }
  // Arcs without a common point give no contact: the corner is refused.
  return false;
}

// Joins a circle and an arc in either order and returns 0 if no corner can be made. It sets the
// kind of corner i itself, but the position goes back in x and y for the caller to store.
int CAD_TraceComClass::JoinCircleArc(int o, int h, int i, double, double* x, double* y) {
  Outline& out = m_out[o];
  const int arcPos = out.Seg[i].Kind == 4 ? h : i;
  const int cirPos = arcPos == i ? h : i;
  // These refer to the live pieces, so a trim changes what they show. Angles and ends needed later
  // have to be read before the first cut.
  const CAD_TraceSegStruct &c = out.Seg[cirPos], &r = out.Seg[arcPos];
  int count = 0;
  double A[2] = {}, B[2] = {};
  const int code = SGE_RelCirArc_02(c.V[0], c.V[1], c.V[2], r.V[0], r.V[1], r.V[2], r.V[3], r.V[5], &count, &A[0],
                                    &A[1], &B[0], &B[1]);
  const bool earlier = m_kind[h] != 0;
  const double ex = out.Cx[h], ey = out.Cy[h];
  // If piece h already has a corner with the piece before it, it is cut to the stretch between
  // that corner and the new one, so both joints hold.
  auto cutEarlier = [&](double px, double py) {
    if (earlier) CutArcBetween(o, h, px, py, ex, ey);
  };
  if (code == 1) {
    // The arc's pick chooses among the parts made by two crossings. Beyond A or beyond B the arc
    // is trimmed at that one point; between them the current piece is cut at both.
    const int k = ClassifyAngle(FromStart(r, m_pickX[arcPos], m_pickY[arcPos]), FromStart(r, A[0], A[1]),
                                FromStart(r, B[0], B[1]));
    if (k == 1 || k == 2) {
      const double* P = k == 1 ? A : B;
      *x = P[0], *y = P[1];
      TrimArc(o, arcPos, *x, *y);
      cutEarlier(*x, *y);
    } else {
      CutArcBetween(o, i, A[0], A[1], B[0], B[1]);
      const bool a = Len(A[0], A[1], m_pickX[i], m_pickY[i]) < Len(B[0], B[1], m_pickX[i], m_pickY[i]);
      *x = a ? A[0] : B[0], *y = a ? A[1] : B[1];
      if (earlier)
        cutEarlier(*x, *y);
      else
        CutArcBetween(o, h, A[0], A[1], B[0], B[1]);
    }
    m_kind[i] = 1;
    return code;
  }
  if (code == 2 || code == 3 || code == 5) {
    *x = A[0], *y = A[1];
    TrimArc(o, arcPos, *x, *y);
    cutEarlier(*x, *y);
    m_kind[i] = 1;
    return code;
  }
  if (code != 8) return 0;
  int n = 0;
  double P[2], Q[2];
  if (SGE_InterCirCir_02(c.V[0], c.V[1], c.V[2], r.V[0], r.V[1], r.V[2], &n, &P[0], &P[1], &Q[0], &Q[1]) != 1) return 0;
  // The offset shapes no longer meet on the arc, though their full circles cross twice. The shapes
  // as picked tell which crossing is meant: their single meeting point, or the pick on piece h if
  // they met twice.
  CAD_TraceSegStruct pc = m_picked[cirPos], pa = m_picked[arcPos];
  const double psweep = Sweep(pa.V[3], pa.V[4]);
  double F[2] = {}, G[2] = {};
  const int rel = SGE_RelCirArc_02(pc.V[0], pc.V[1], pc.V[2], pa.V[0], pa.V[1], pa.V[2], pa.V[3], psweep, &n, &F[0],
                                   &F[1], &G[0], &G[1]);
  double tx, ty;
  if (rel == 1) {
    tx = m_pickX[h], ty = m_pickY[h];
  } else if (rel == 2 || rel == 3) {
    tx = F[0], ty = F[1];
  } else {
    return 0;
  }
  const bool first = Len(P[0], P[1], tx, ty) < Len(Q[0], Q[1], tx, ty);
  *x = first ? P[0] : Q[0], *y = first ? P[1] : Q[1];
  m_kind[i] = 1;
  double S[2], E[2];
  SGE_EndpArc_02(r.V[0], r.V[1], r.V[2], r.V[3], psweep, S, E);
  const double ac = Dir(r.V[0], r.V[1], *x, *y);
  // The corner replaces the end it is nearer to. For an arc from 0 to 1 and a corner at 1.2, the
  // differences are 0.2 and 1.2, so the arc keeps its start and grows to 1.2.
  const bool toS = std::fabs(ac - Dir(r.V[0], r.V[1], E[0], E[1])) <= std::fabs(ac - Dir(r.V[0], r.V[1], S[0], S[1]));
  auto cutArc = [&](int pos) {
    if (toS)
      CutArcBetween(o, pos, S[0], S[1], *x, *y);
    else
      CutArcBetween(o, pos, *x, *y, E[0], E[1]);
  };
  if (earlier)
    cutEarlier(*x, *y);
  else if (arcPos == h)
    cutArc(h);
  if (arcPos == i) cutArc(i);
  return code;
}

// Makes piece i from its pick and joins it to piece i - 1 in one outline, changing both. False
// means that no corner was possible, and the caller then tries the other side or restores the
// chain. Piece i starts afresh on each call, but piece i - 1 keeps trims made earlier, so a caller
// that repeats a join must rebuild it first.
bool CAD_TraceComClass::JoinSegments(int o, int i, double d) {
  Outline& out = m_out[o];
  const int h = i - 1;
  CAD_TraceSegStruct& prev = out.Seg[h];
  CAD_TraceSegStruct& cur = out.Seg[i];
  cur = m_picked[i];
  Offset(cur, m_side[i], d);
  m_kind[i] = 0;
  // A double line is joined by its centre line, so it is handled like a single one.
  const char pk = IsLine(prev.Kind) ? 2 : prev.Kind, ck = IsLine(cur.Kind) ? 2 : cur.Kind;
  double x = 0, y = 0, yx = 0, yy = 0;
  int cc = 0;
  if (pk == 2 && ck == 2) {
    const int code = SGE_InterLinLin_02(prev.V[0], prev.V[1], prev.V[2], prev.V[3], cur.V[0], cur.V[1], cur.V[2],
                                        cur.V[3], &x, &y);
    // Lines without a crossing get no corner, yet the join counts as done and the piece stays in
    // the chain at its offset.
    if (code >= 1 && code <= 10) {
      Corner(o, i, x, y);
      TrimLine(o, h, x, y);
      TrimLine(o, i, x, y);
    }
    return true;
  }
  // A line and an arc (either first): the corner on the line, the arc
  // trimmed to it or stretched to reach it.
  auto lineArc = [&](int linePos, int arcPos, bool earlierArc) {
    const int code = ChooseLineArc(out.Seg[linePos], out.Seg[arcPos], m_pickX[linePos], m_pickY[linePos],
                                   m_pickX[arcPos], m_pickY[arcPos], &x, &y, &yx, &yy, &cc);
    // The chosen point is the corner the arc already has with the piece before it. Using it again
    // would leave the arc without length, so the other point is taken.
    if (earlierArc && Same(x, y, out.Cx[arcPos], out.Cy[arcPos]) && code != 7) {
      x = yx, y = yy;
      CutArcBetween(o, arcPos, yx, yy, out.Cx[arcPos], out.Cy[arcPos]);
    }
    if ((code >= 1 && code <= 5) || code == 7) {
      Corner(o, i, x, y);
      TrimLine(o, linePos, x, y);
      TrimArc(o, arcPos, x, y);
      return true;
    }
    // Here the arc does not reach the line and has to be stretched to the corner. Code 8 allows
    // this only for an arc with no earlier corner to respect.
    const bool extend = code == 6 || (code >= 9 && code <= 11) || (code == 8 && !earlierArc);
    if (extend && cc >= 1 && cc <= 6) {
      Corner(o, i, x, y);
      TrimLine(o, linePos, x, y);
      CutArcBetween(o, arcPos, x, y, yx, yy);
      return true;
    }
    return false;
  };
  if (pk == 2 && ck == 4) {
    const int code = ChooseLineCircle(prev, cur, m_pickX[h], m_pickY[h], &x, &y);
    if (code < 1 || code > 6) return false;
    // The circle stays whole for now, as one corner does not yet say which part to keep. It is cut
    // when its next corner is known.
    Corner(o, i, x, y);
    TrimLine(o, h, x, y);
    return true;
  }
  if (pk == 2 && ck == 5) return lineArc(h, i, false);
  if (pk == 4 && ck == 2) {
    const int code = ChooseLineCircle(cur, prev, m_pickX[i], m_pickY[i], &x, &y);
    if (code < 1 || code > 6) return false;
    const bool earlier = m_kind[h] != 0;
    const double ex = out.Cx[h], ey = out.Cy[h];
    Corner(o, i, x, y);
    TrimLine(o, i, x, y);
    // The circle at h now has a corner on both sides and can be cut to the part between them that
    // holds its pick.
    if (earlier) CutArcBetween(o, h, x, y, ex, ey);
    return true;
  }
  if (pk == 4 && ck == 4) {
    int n = 0;
    double A[2], B[2];
    const int code = SGE_InterCirCir_02(prev.V[0], prev.V[1], prev.V[2], cur.V[0], cur.V[1], cur.V[2], &n, &A[0],
                                        &A[1], &B[0], &B[1]);
    const bool earlier = m_kind[h] != 0;
    const double ex = out.Cx[h], ey = out.Cy[h];
    if (code == 1) {
      const bool a = Len(A[0], A[1], m_pickX[i], m_pickY[i]) < Len(B[0], B[1], m_pickX[i], m_pickY[i]);
      x = a ? A[0] : B[0], y = a ? A[1] : B[1];
      Corner(o, i, x, y);
      // Without an earlier corner both circles are cut at their two crossings, each keeping the
      // part with its own pick. Otherwise only the earlier circle is cut, from its first corner to
      // this one.
      if (!earlier) {
        CutArcBetween(o, h, A[0], A[1], B[0], B[1]);
        CutArcBetween(o, i, A[0], A[1], B[0], B[1]);
      } else {
        CutArcBetween(o, h, x, y, ex, ey);
      }
      return true;
    }
    if (code == 2 || code == 4) {
      Corner(o, i, A[0], A[1]);
      if (earlier) CutArcBetween(o, h, A[0], A[1], ex, ey);
      return true;
    }
    return false;
  }
  if ((pk == 4 && ck == 5) || (pk == 5 && ck == 4)) {
    if (!JoinCircleArc(o, h, i, d, &x, &y)) return false;
    Corner(o, i, x, y);
    return true;
  }
  if (pk == 5 && ck == 2) {
    // The last argument says that the arc already has a corner, which limits how it may be trimmed
    // or stretched.
    if (m_kind[h] == 0) return lineArc(i, h, false);
    return lineArc(i, h, true);
  }
  return ArcArc(o, h, i, d, false);
}

bool CAD_TraceComClass::ArcArc(int o, int h, int i, double d, bool closing) {
  Outline& out = m_out[o];
  // Copies, since the trims below change the pieces while the untrimmed shapes are still compared.
  const CAD_TraceSegStruct a = out.Seg[h], b = out.Seg[i];
  int n = 0;
  double A[2], B[2];
  const int code = SGE_InterArcArc_02(a.V[0], a.V[1], a.V[2], a.V[3], a.V[5], b.V[0], b.V[1], b.V[2], b.V[3], b.V[5],
                                      &n, &A[0], &A[1], &B[0], &B[1]);
  // The earlier corner of the arc at h: its own corner while picking, its
  // other corner when closing (the last piece's is corner[h] as well).
  const bool earlier = m_kind[h] != 0 && !(closing && h == 0);
  const double ex = out.Cx[h], ey = out.Cy[h];
  if (code == 1) {
    // r1 and r2 tell on which side of the two crossings each arc was picked. A pick beyond A
    // speaks for A and one beyond B for B. If both lie between the crossings, both arcs are cut at
    // A and B and form a closed lens.
    const int r1 = ClassifyAngle(FromStart(a, m_pickX[h], m_pickY[h]), FromStart(a, A[0], A[1]), FromStart(a, B[0], B[1]));
    const int r2 = ClassifyAngle(FromStart(b, m_pickX[i], m_pickY[i]), FromStart(b, A[0], A[1]), FromStart(b, B[0], B[1]));
    const double* P;
    if (r1 == 1)
      P = r2 == 2 ? B : A;
    else if (r1 == 2)
      P = r2 == 1 ? A : B;
    else if (r2 == 1)
      P = A;
    else if (r2 == 2)
      P = B;
    else
      P = Len(m_pickX[h], m_pickY[h], B[0], B[1]) <= Len(m_pickX[i], m_pickY[i], A[0], A[1]) ? B : A;
    Corner(o, i, P[0], P[1]);
    if (r1 == 3 && r2 == 3) {
      CutArcBetween(o, h, A[0], A[1], B[0], B[1]);
      CutArcBetween(o, i, A[0], A[1], B[0], B[1]);
    } else {
      TrimArc(o, h, P[0], P[1]);
      TrimArc(o, i, P[0], P[1]);
    }
    return true;
  }
  if (code == 2 || code == 3) {
    Corner(o, i, A[0], A[1]);
    TrimArc(o, h, A[0], A[1]);
    TrimArc(o, i, A[0], A[1]);
    return true;
  }
  if (code != 4) return true;  // degenerate input: no corner
  double C[2];
  // The offset arcs no longer meet. The corner is looked for near the place where the picked arcs
  // met, and without such a place the join is refused.
  if (!ContactPoint(h, i, &C[0], &C[1])) return false;
  double P[2], Q[2];
  const int cc = SGE_InterCirCir_02(a.V[0], a.V[1], a.V[2], b.V[0], b.V[1], b.V[2], &n, &P[0], &P[1], &Q[0], &Q[1]);
  if (cc == 1 || cc == 2 || cc == 4) {
    double X[2] = {P[0], P[1]};
    // Of two crossings of the full circles, the one nearer the old meeting point becomes the
    // corner, and the arcs are cut or stretched to it.
    if (cc == 1 && Len(Q[0], Q[1], C[0], C[1]) < Len(P[0], P[1], C[0], C[1])) X[0] = Q[0], X[1] = Q[1];
    Corner(o, i, X[0], X[1]);
    if (!closing) {
      TrimArc(o, i, X[0], X[1]);
      if (!earlier)
        TrimArc(o, h, X[0], X[1]);
      else
        CutArcBetween(o, h, ex, ey, X[0], X[1]);
      return true;
    }
    // Closing: each arc cut towards the nearer of its ends.
    auto cutTowards = [&](int pos) {
      double S[2], E[2];
      Ends(out.Seg[pos], S, E);
      double toE = 0, toS = 0, sg = 0;
      SGE_Angle3Pnt_02(out.Seg[pos].V[0], out.Seg[pos].V[1], X[0], X[1], E[0], E[1], &toE, &sg);
      toE = std::fabs(sg);
      SGE_Angle3Pnt_02(out.Seg[pos].V[0], out.Seg[pos].V[1], X[0], X[1], S[0], S[1], &toS, &sg);
      toS = std::fabs(sg);
      // X takes the place of the nearer end, so when E is nearer the arc runs between S and X. The
      // size of the signed angle is compared, so the direction round the circle does not matter.
      if (toE <= toS)
        CutArcBetween(o, pos, X[0], X[1], S[0], S[1]);
      else
        CutArcBetween(o, pos, X[0], X[1], E[0], E[1]);
    };
    cutTowards(i);
    if (!earlier)
      cutTowards(h);
    else
      CutArcBetween(o, h, ex, ey, X[0], X[1]);
    return true;
  }
  // The circles give no crossing either, so the gap is bridged by an arc of radius d about the old
  // meeting point. Both offset arcs must touch that circle, and they are trimmed at the touching
  // points. Kind 2 tells Walk to draw the arc.
  if (cc == 3) {
    int k1 = 0, k2 = 0;
    double u[4];
    const int ta = SGE_InterCirArc_02(C[0], C[1], d, a.V[0], a.V[1], a.V[2], a.V[3], a.V[5], &k1, &u[0], &u[1], &u[2], &u[3]);
    const int tb = SGE_InterCirArc_02(C[0], C[1], d, b.V[0], b.V[1], b.V[2], b.V[3], b.V[5], &k2, &u[0], &u[1], &u[2], &u[3]);
    if (ta != 3 || tb != 3) return false;
    Corner(o, i, C[0], C[1], 2);
    double T[2];
    SGE_PosPntPnt_02(C[0], C[1], a.V[0], a.V[1], d, &T[0], &T[1]);
    TrimArc(o, h, T[0], T[1]);
    SGE_PosPntPnt_02(C[0], C[1], b.V[0], b.V[1], d, &T[0], &T[1]);
    TrimArc(o, i, T[0], T[1]);
    return true;
  }
  return false;
}

// ---- Closing, orientation, drawing ------------------------------------------

int CAD_TraceComClass::CloseOutline() {
  // Joins the last piece to the first. A result of 0 leaves the chain open, which Term accepts; it
  // then inserts the outline without turning it.
  if (m_count < 2) return 0;
  // Kept as a member because CloseOne needs the code again for a chain of one line and one arc.
  m_closeResult = CheckConnection(m_picked[m_count - 1], m_picked[0]);
  if (m_closeResult == 0) return 0;
  CloseOne(0, Dist(0));
  if (Second()) CloseOne(1, Dist(1));
  return m_closeResult;
}

// Makes corner 0 of one outline. There is no result: if no corner can be made, the kind of corner
// 0 stays 0 and the outline counts as open.
void CAD_TraceComClass::CloseOne(int o, double d) {
  Outline& out = m_out[o];
  const int n = m_count, last = n - 1, first = 0;
  CAD_TraceSegStruct &L = out.Seg[last], &F = out.Seg[first];
  const char lk = IsLine(L.Kind) ? 2 : L.Kind, fk = IsLine(F.Kind) ? 2 : F.Kind;
  // The other corner of the first piece is corner[1], of the last corner[n-1].
  auto other = [&](int pos, double* x, double* y) {
    // In a chain of two pieces both entries are corner 1, the only other corner there is.
    const int at = pos == first ? 1 : last;
    if (!m_kind[at]) return false;
    *x = out.Cx[at], *y = out.Cy[at];
    return true;
  };
  double x = 0, y = 0, yx = 0, yy = 0, ox = 0, oy = 0;
  m_kind[0] = 0;
  if (lk == 2 && fk == 2) {
    const int code = SGE_InterLinLin_02(L.V[0], L.V[1], L.V[2], L.V[3], F.V[0], F.V[1], F.V[2], F.V[3], &x, &y);
    bool build = code == 1 || code == 2 || code == 5 || code == 8 || code == 9;
    // For these codes the crossing is accepted only if it lies on the part of one line that the
    // other corner has left, from that corner to the free end, within 0.001.
    if (code == 3 || code == 4 || code == 6 || code == 7 || code == 10) {
      const int pos = code <= 4 ? first : last;
      const double* v = out.Seg[pos].V;
      if (other(pos, &ox, &oy)) {
        // The free end is put together axis by axis, taking the start unless it equals the corner.
        // For a line from (0, 0) to (10, 0) with its corner at (10, 0), this gives (0, 0).
        const double fx = std::fabs(v[0] - ox) >= kSmall ? v[0] : v[2];
        const double fy = std::fabs(v[1] - oy) >= kSmall ? v[1] : v[3];
        double dist = 1e300, nx, ny;
        int c;
        if (SGE_MinLenLinPnt_02(ox, oy, x, y, fx, fy, &dist, &c, &nx, &ny) >= 0 && dist <= kSmall) build = true;
      }
    }
    if (build) {
      Corner(o, 0, x, y);
      TrimLine(o, last, x, y);
      TrimLine(o, first, x, y);
    }
  } else if ((lk == 2 && fk == 4) || (lk == 4 && fk == 2)) {
    const int lp = lk == 2 ? last : first, cp = lk == 2 ? first : last;
    const int code = ChooseLineCircle(out.Seg[lp], out.Seg[cp], m_pickX[lp], m_pickY[lp], &x, &y);
    if (code >= 1 && code <= 6) {
      Corner(o, 0, x, y);
      TrimLine(o, lp, x, y);
      if (other(cp, &ox, &oy)) CutArcBetween(o, cp, ox, oy, x, y);
    }
  } else if ((lk == 2 && fk == 5) || (lk == 5 && fk == 2)) {
    const int lp = lk == 2 ? last : first, ap = lk == 2 ? first : last;
    int cc = 0;
    const int code = ChooseLineArc(out.Seg[lp], out.Seg[ap], m_pickX[lp], m_pickY[lp], m_pickX[ap], m_pickY[ap], &x,
                                   &y, &yx, &yy, &cc);
    // The closing point falls on the corner the arc already has, so the other point is used. With
    // only two pieces this holds for a closing result of 2; in a longer chain code 7 offers no
    // second point and the outline stays open.
    if (other(ap, &ox, &oy) && Same(x, y, ox, oy)) {
      if (n < 3) {
        if (m_closeResult == 2) {
          x = yx, y = yy;
          CutArcBetween(o, ap, yx, yy, ox, oy);
        }
      } else {
        if (code == 7) return;
        x = yx, y = yy;
        CutArcBetween(o, ap, yx, yy, ox, oy);
      }
    }
    if ((code >= 1 && code <= 5) || code == 7) {
      Corner(o, 0, x, y);
      TrimLine(o, lp, x, y);
      TrimArc(o, ap, x, y);
    } else if ((code == 6 || (code >= 9 && code <= 11)) && cc >= 1 && cc <= 6) {
      Corner(o, 0, x, y);
      TrimLine(o, lp, x, y);
      CutArcBetween(o, ap, x, y, yx, yy);
    }
  } else if (lk == 4 && fk == 4) {
    int c = 0;
    double A[2], B[2];
    const int code = SGE_InterCirCir_02(L.V[0], L.V[1], L.V[2], F.V[0], F.V[1], F.V[2], &c, &A[0], &A[1], &B[0], &B[1]);
    if (code == 1 || code == 2 || code == 4) {
      x = A[0], y = A[1];
      if (code == 1 && Len(B[0], B[1], m_pickX[last], m_pickY[last]) <= Len(A[0], A[1], m_pickX[last], m_pickY[last]))
        x = B[0], y = B[1];
      Corner(o, 0, x, y);
      // Each circle is cut from the closing corner to its other corner. One without another corner
      // stays whole.
      for (int pos : {last, first})
        if (other(pos, &ox, &oy)) CutArcBetween(o, pos, x, y, ox, oy);
    }
  } else if ((lk == 4 && fk == 5) || (lk == 5 && fk == 4)) {
    // The closing corner joins the last piece and the first: their other
    // corners are corner[n-1] and corner[1].
    if (JoinCircleArc(o, last, first, d, &x, &y)) {
      Corner(o, 0, x, y);
      for (int pos : {last, first})
        if (other(pos, &ox, &oy)) CutArcBetween(o, pos, x, y, ox, oy);
    }
  } else if (lk == 5 && fk == 5) {
    ArcArc(o, last, first, d, true);
  }
  // Two corners at the same place would leave the first piece without length, so the outline is
  // treated as open.
  if (m_kind[0] && n > 1 && m_kind[1] && Same(out.Cx[0], out.Cy[0], out.Cx[1], out.Cy[1])) m_kind[0] = 0;
}

// Gives the end of a piece that lies farther from its corner at (cx, cy), which is where an open
// chain begins or stops. At equal distances the second end is taken.
void CAD_TraceComClass::FreeEnd(const CAD_TraceSegStruct& s, int pos, double cx, double cy, double* x,
                                double* y) const {
  double a[2], b[2];
  if (IsLine(s.Kind)) {
    a[0] = s.V[0], a[1] = s.V[1], b[0] = s.V[2], b[1] = s.V[3];
  } else if (s.Kind == 5) {
    Ends(s, a, b);
  } else {
    // A full circle has no end: its pick stands for its free end.
    *x = m_pickX[pos], *y = m_pickY[pos];
    return;
  }
  const bool second = Len(b[0], b[1], cx, cy) >= Len(a[0], a[1], cx, cy);
  *x = second ? b[0] : a[0], *y = second ? b[1] : a[1];
}

// Makes the outline run in one fixed direction, judged by the polygon through its corners, and
// turns the pieces so that they follow one another. It returns 0, with nothing changed, if that
// polygon has no area. It rewrites the shared m_kind, so a second outline needs the kinds put back
// first.
int CAD_TraceComClass::OrientOutline(Outline& out) {
  const int n = m_count;
  const bool closed = m_kind[0] != 0;
  // One piece, or two pieces with two corners, give too few points for a polygon, so they are
  // accepted as they stand.
  if (n == 1 || (n == 2 && closed)) return 1;
  std::vector<double> px, py;
  if (closed) {
    px.push_back(out.Cx[0]), py.push_back(out.Cy[0]);
  } else {
    double x, y;
    FreeEnd(out.Seg[0], 0, out.Cx[1], out.Cy[1], &x, &y);
    px.push_back(x), py.push_back(y);
  }
  for (int t = 1; t < n; ++t) px.push_back(out.Cx[t]), py.push_back(out.Cy[t]);
  if (closed) {
    px.push_back(out.Cx[0]), py.push_back(out.Cy[0]);
  } else {
    double x, y;
    FreeEnd(out.Seg[n - 1], n - 1, out.Cx[n - 1], out.Cy[n - 1], &x, &y);
    px.push_back(x), py.push_back(y);
    // The area needs a closed ring, so an open chain goes back to its first point. Three open
    // pieces give five points: free start, corners 1 and 2, free end, free start again.
    px.push_back(px[0]), py.push_back(py[0]);
  }
  double area = 0;
  int orientation = 0;
  if (SGE_AreaPnts_02(px.data(), py.data(), int(px.size()), &area, &orientation) < 0 || std::fabs(area) <= kSmall)
    return 0;
  // The turning reads the old order while it writes the new one, so it works on a copy.
  Outline turned = out;
  int kinds[kMax];
  std::copy(std::begin(m_kind), std::end(m_kind), kinds);
  std::vector<double> sx(static_cast<size_t>(n)), sy(static_cast<size_t>(n));
  if (orientation == 2) {
    for (int t = 0; t < n; ++t) sx[size_t(t)] = px[size_t(t)], sy[size_t(t)] = py[size_t(t)];
  } else {
    for (int t = 0; t < n; ++t) {
      // In reverse order the corner before piece t is the old corner n - t. With four pieces, new
      // piece 1 is old piece 2 and begins at old corner 3, which joined old pieces 2 and 3.
      turned.Seg[t] = out.Seg[n - 1 - t];
      if (t == 0) {
        sx[0] = closed ? px[0] : px[size_t(n)], sy[0] = closed ? py[0] : py[size_t(n)];
      } else {
        sx[size_t(t)] = out.Cx[n - t], sy[size_t(t)] = out.Cy[n - t];
      }
    }
    // Only rounded corners are carried over, with their positions, because Walk looks for kind 2
    // alone.
    for (int j = 0; j < n; ++j) kinds[j] = 0;
    for (int j = 0; j < n; ++j) {
      if (m_kind[j] != 2) continue;
      const int to = j == 0 ? 0 : n - j;
      kinds[to] = 2;
      turned.Cx[to] = out.Cx[j], turned.Cy[to] = out.Cy[j];
    }
    if (closed && kinds[0] == 0) kinds[0] = 1;  // still closed: the closing point stays
    turned.Cx[0] = out.Cx[0], turned.Cy[0] = out.Cy[0];
    if (m_kind[0] == 2) kinds[0] = 2;
  }
  for (int t = 0; t < n; ++t) {
    CAD_TraceSegStruct& s = turned.Seg[t];
    const double x = sx[size_t(t)], y = sy[size_t(t)];
    if (IsLine(s.Kind)) {
      // sx and sy hold the point where each piece should begin. A line whose far end is nearer to
      // it is turned round.
      if (Len(s.V[2], s.V[3], x, y) < Len(s.V[0], s.V[1], x, y)) {
        std::swap(s.V[0], s.V[2]);
        std::swap(s.V[1], s.V[3]);
      }
    } else if (s.Kind == 5) {
      double S[2], E[2];
      Ends(s, S, E);
      if (Len(E[0], E[1], x, y) < Len(S[0], S[1], x, y)) {
        std::swap(s.V[3], s.V[4]);
        // A turned arc gets a negative sweep. The trimming expects positive ones, so orientation
        // has to come after the last join.
        s.V[5] = -s.V[5];
      }
    }
  }
  out = turned;
  std::copy(kinds, kinds + kMax, m_kind);
  return 1;
}

// Works out the arc that bridges a rounded corner between pieces h and i, about the corner point
// with radius d. The result holds centre, radius, start, end and sweep.
bool CAD_TraceComClass::RoundCornerArc(const Outline& out, int h, int i, double d, double* arc) const {
  const double cx = out.Cx[i], cy = out.Cy[i];
  double A[2] = {}, B[2] = {}, u[2];
  auto touch = [&](const CAD_TraceSegStruct& s, double* P) {
    double start = s.V[3], sweep = s.V[5];
    // Orientation may have turned the arc round, so it is read with a positive sweep here, as the
    // intersection call gets it elsewhere.
    if (sweep < 0) start = s.V[4], sweep = -sweep;
    int n = 0;
    return SGE_InterCirArc_02(cx, cy, d, s.V[0], s.V[1], s.V[2], start, sweep, &n, &P[0], &P[1], &u[0], &u[1]);
  };
  const CAD_TraceSegStruct &ph = out.Seg[h], &pi = out.Seg[i];
  // A rounded corner whose circle does not touch both pieces draws no arc.
  if (touch(ph, A) != 3 || touch(pi, B) != 3) return false;
  const double a = Dir(cx, cy, A[0], A[1]), b = Dir(cx, cy, B[0], B[1]);
  auto ends = [](const CAD_TraceSegStruct& s, double* S, double* E) {
    double start = s.V[3], sweep = s.V[5];
    if (sweep < 0) start = s.V[4], sweep = -sweep;
    SGE_EndpArc_02(s.V[0], s.V[1], s.V[2], start, sweep, S, E);
  };
  double S[2], E[2];
  ends(ph, S, E);
  const double ds = Dir(cx, cy, S[0], S[1]), de = Dir(cx, cy, E[0], E[1]);
  bool forward;
  // The arc can run from A to B or from B to A. It starts at A if A is seen in the direction of
  // the start of piece h, or, when neither end of h matches, of the start of piece i.
  if (std::fabs(a - ds) <= kSmall)
    forward = true;
  else if (std::fabs(a - de) <= kSmall)
    forward = false;
  else {
    ends(pi, S, E);
    forward = std::fabs(a - Dir(cx, cy, S[0], S[1])) <= kSmall;
  }
  arc[0] = cx, arc[1] = cy, arc[2] = d;
  arc[3] = forward ? a : b, arc[4] = forward ? b : a;
  arc[5] = Sweep(arc[3], arc[4]);
  return true;
}

// Hands the pieces in order to three callbacks, so that the drawing and the preview share one
// reading of the outline and cannot drift apart.
template <class Line, class Circle, class Arc>
void CAD_TraceComClass::Walk(const Outline& out, double d, Line line, Circle circle, Arc arc) const {
  for (int t = 0; t < m_count; ++t) {
    const CAD_TraceSegStruct& s = out.Seg[t];
    switch (s.Kind) {
      case 2: line(s.V[0], s.V[1], s.V[2], s.V[3]); break;
      case 3: {
        double e[8];
        if (SGE_PosLeaveLin_02(s.V[0], s.V[1], s.V[2], s.V[3], s.V[4] / 2, 1, &e[0], &e[1], &e[2], &e[3]) >= 0 &&
            SGE_PosLeaveLin_02(s.V[0], s.V[1], s.V[2], s.V[3], s.V[4] / 2, 2, &e[4], &e[5], &e[6], &e[7]) >= 0) {
          line(e[0], e[1], e[2], e[3]);
          line(e[4], e[5], e[6], e[7]);
        }
        break;
      }
      case 4: circle(s.V[0], s.V[1], s.V[2]); break;
      case 5: {
        // Rounded corners arise only between two arcs, so looking for them ahead of an arc is
        // enough. For the first piece the neighbour is the last one.
        if (m_kind[t] == 2) {
          double r[6];
          if (RoundCornerArc(out, t == 0 ? m_count - 1 : t - 1, t, d, r)) {
            NormalizeArc(r);
            arc(r, true);
          }
        }
        double v[6];
        std::copy(s.V, s.V + 6, v);
        arc(v, false);
        break;
      }
      default: break;
    }
  }
}

void CAD_TraceComClass::DrawOutline(const Outline& out, double d) {
  Walk(
      out, d, [](double a, double b, double c, double e) { CLI_DrawLine(a, b, c, e); },
      [](double x, double y, double r) { CLI_DrawCircle(x, y, r); },
      [](const double* v, bool) { CLI_DrawArc(v[0], v[1], v[2], v[3], v[4], v[5]); });
}

void CAD_TraceComClass::DrawOutlineRubber(const Outline& out, double d) {
  Walk(
      out, d, [](double a, double b, double c, double e) { CLI_LineRubber(a, b, c, e, 1.0); },
      [](double x, double y, double r) { CLI_CircleRubber(x, y, r, 1.0); },
      [](const double* v, bool rounded) { CLI_ArcRubber(v[0], v[1], v[2], v[3], v[4], rounded ? v[5] : 1.0, 1.0); });
}

// ---- The command's slots --------------------------------------------------------

void CAD_TraceComClass::MarkPicked() {
  // Marks the shapes as picked, not the offset outline, and clears the old markers first because
  // the chain may have become shorter.
  CLI_InitMarker();
  for (int i = 0; i < m_count; ++i) {
    const CAD_TraceSegStruct& s = m_picked[i];
    switch (s.Kind) {
      case 2: CLI_LineMarker(s.V[0], s.V[1], s.V[2], s.V[3], 1.0); break;
      case 3: {
        double e[8];
        if (SGE_PosLeaveLin_02(s.V[0], s.V[1], s.V[2], s.V[3], s.V[4] / 2, 1, &e[0], &e[1], &e[2], &e[3]) >= 0 &&
            SGE_PosLeaveLin_02(s.V[0], s.V[1], s.V[2], s.V[3], s.V[4] / 2, 2, &e[4], &e[5], &e[6], &e[7]) >= 0) {
          CLI_LineMarker(e[0], e[1], e[2], e[3], 1.0);
          CLI_LineMarker(e[4], e[5], e[6], e[7], 1.0);
        }
        break;
      }
      case 4: CLI_CircleMarker(s.V[0], s.V[1], s.V[2], 1.0); break;
      case 5: CLI_ArcMarker(s.V[0], s.V[1], s.V[2], s.V[3], s.V[4], s.V[5], 1.0); break;
      default: break;
    }
  }
  CLI_IndicateMarker();
}

void CAD_TraceComClass::Rubber() {
  // With no distance at all the outline would lie on the picked shapes, so there is nothing to
  // preview.
  if ((m_offset < kZero && m_thickness < kZero) || m_count == 0) return;
  DrawOutlineRubber(m_out[0], Dist(0));
  if (Second()) DrawOutlineRubber(m_out[1], Dist(1));
}

int CAD_TraceComClass::LButtonUpMove(double, double) {
  Rubber();
  return 0;
}

// Adds the picked shape to the chain. Slot n is filled before all checks are passed, but it does
// not count until m_count is raised at the end, so a refused pick leaves the chain as it was.
int CAD_TraceComClass::LButtonUp(double x, double y) {
  // The chain takes one piece fewer than the arrays hold.
  if (m_count >= kMax - 1) {
    CLI_OutputMessage(DWORD(Message(4)));
    return 1;
  }
  LONG prim = -1, element = -1;
  double v[7];
  const char kind = CLI_ScanElementPoint(x, y, &prim, &element, v, 0);
  if (kind < 0) return 1;
  const int n = m_count;
  if (kind == 0 || !Capture(kind, prim, element, v, &m_picked[n])) {
    CLI_OutputMessage(DWORD(Message(1)));
    return 0;
  }
  m_pickX[n] = x, m_pickY[n] = y;
  m_kind[n] = 0;
  // A new piece goes on the same side as the one before it; the first starts on side 1.
  m_side[n] = n == 0 ? 1 : m_side[n - 1];
  if (n == 0) {
    OffsetFirst(0, Dist(0));
    if (Second()) OffsetFirst(1, Dist(1));
    static const char* const kTitles[] = {"トレース", "床", "天井線", "仕上線"};
    const int t = Id() == 507 ? 1 : Id() == 521 ? 2 : Id() == 522 ? 3 : 0;
    CLI_OpenTerminateButton(kTitles[t], "終了");
  } else {
    if (!CheckConnection(m_picked[n - 1], m_picked[n])) {
      CLI_OutputMessage(DWORD(Message(3)));
      return 0;
    }
    if (!JoinSegments(0, n, Dist(0))) {
      // The sides are 1 and 2, so 3 - side gives the other one. A shape that cannot be joined on
      // the inherited side is tried there once.
      m_side[n] = 3 - m_side[n];
      JoinSegments(0, n, Dist(0));
    }
    // The second outline comes after the first because it uses the side the first one settled on.
    if (Second()) JoinSegments(1, n, Dist(1));
  }
  m_count = n + 1;
  MarkPicked();
  CLI_OutputMessage(DWORD(Message(0)));
  LButtonUpMove(x, y);
  return 1;
}

// Works out the last of n pieces anew in each outline, starting from its pick.
void CAD_TraceComClass::Rebuild(int n) {
  for (int o = 0; o < (Second() ? 2 : 1); ++o) {
    if (n == 1)
      OffsetFirst(o, Dist(o));
    else if (n >= 2)
      JoinSegments(o, n - 1, Dist(o));
  }
}

int CAD_TraceComClass::BackSpace(double x, double y) {
  if (m_count <= 0) return 1;
  --m_count;
  if (m_count == 0) {
    CLI_CloseTerminateButton();
    Init();
    return 1;
  }
  MarkPicked();
  // The last remaining piece was trimmed to the one now removed, so it is made again and joined
  // only to its predecessor.
  Rebuild(m_count);
  LButtonUpMove(x, y);
  return 1;
}

int CAD_TraceComClass::RButtonDown(double, double) {
  // Outside the floor mode a right click drops the chain. In the floor mode it opens the menu,
  // where the first item does the same.
  if (Id() != 507) {
    if (m_count > 0) Init();
    return 1;
  }
  CLI_CreateShortCutMenu();
  CLI_SetShortCutMenuItem(kRestart, const_cast<char*>("取り消し"));
  CLI_SetShortCutMenuSeparator();
  // The labels are as wide as the widest thickness needs, in strings that
  // grow with it.
  int width = 1;
  for (int k = 1; k <= 4; ++k) {
    // The largest double printed without decimals has 309 digits, so 400 characters are enough for
    // any preset.
    char digits[400];
    width = std::max(width, std::snprintf(digits, sizeof digits, "%.0f", Preset(k)));
  }
  static const char* const kNames[] = {"床１", "床２", "床３", "床４"};
  for (int k = 0; k < 4; ++k) {
    std::string label = std::string(kNames[k]) + "(";
    std::vector<char> buf(size_t(width) + 400);
    // Pads the numbers to one width so that they line up: with 150 and 1200 the width is 4 and the
    // first gets a leading space.
    std::snprintf(buf.data(), buf.size(), "厚:%*.0f)", width, Preset(k + 1));
    label += buf.data();
    CLI_SetShortCutMenuItem(kRestart + 1 + k, const_cast<char*>(label.c_str()));
  }
  CLI_SetShortCutMenuSeparator();
  CLI_SetShortCutMenuItem(kSettings, const_cast<char*>("設定．．．"));
  CLI_PopupShortCutMenu();
  CLI_DestroyShortCutMenu();
  return 1;
}

int CAD_TraceComClass::ShortCut(int item) {
  if (item == kSideKey) {
    // The side key works on the last piece only, as the pieces before it are already tied to their
    // corners.
    const int n = m_count;
    if (n == 0) return 1;
    if (n < 2) {
      m_side[0] = 3 - m_side[0];
      m_kind[0] = 0;
      for (int o = 0; o < (Second() ? 2 : 1); ++o) OffsetFirst(o, Dist(o));
    } else {
      m_side[n - 1] = 3 - m_side[n - 1];
      m_kind[n - 1] = 0;
      // Joining the last piece also trimmed the one before it, so that one is rebuilt before the
      // new join. With three pieces the first is reset as well, because the join of piece 1 trims
      // it.
      auto restore = [&](int o) {
        if (n == 2) {
          m_kind[0] = 0;
          OffsetFirst(o, Dist(o));
        } else if (n == 3) {
          m_kind[0] = 0;
          OffsetFirst(o, Dist(o));
          JoinSegments(o, 1, Dist(o));
        } else {
          JoinSegments(o, n - 2, Dist(o));
        }
      };
      restore(0);
      if (!JoinSegments(0, n - 1, Dist(0))) {
        CLI_OutputMessage(DWORD(Message(6)));
        // The other side gives no corner, so the old side is put back and the same steps restore
        // the outline.
        m_side[n - 1] = 3 - m_side[n - 1];
        restore(0);
        JoinSegments(0, n - 1, Dist(0));
      }
      if (Second()) {
        restore(1);
        JoinSegments(1, n - 1, Dist(1));
      }
    }
    Rubber();
    return 1;
  }
  if (item == kRestart) {
    Init();
    return 1;
  }
  if (item >= kRestart + 1 && item <= kRestart + 4) PresetNumber() = item - kRestart;
  if (item == kSettings) CMD_RunSlabPlaneDialog();
  // This also runs after the settings dialog, so an edited preset takes effect at once. A preset
  // number outside 1 to 4 leaves the thickness alone.
  const int preset = int(PresetNumber());
  if (preset >= 1 && preset <= 4) FloorThickness() = Preset(preset);
  WorkingPair();
  return 1;
}

// Finishes the chain: closes and orients it if possible, inserts it and starts again. It returns 0
// if there is nothing to finish or the orientation fails.
int CAD_TraceComClass::Term() {
  CLI_CloseTerminateButton();
  if (m_count == 0) return 0;
  // The closing and the orientation run on a copy that is kept only when
  // the orientation succeeds: a refused finish leaves the chain as it was.
  Outline saved[2] = {m_out[0], m_out[1]};
  int kinds[kMax];
  std::copy(std::begin(m_kind), std::end(m_kind), kinds);
  if (m_count >= 2 && CloseOutline()) {
    // Orienting an outline rewrites m_kind. The second outline must start from the kinds as they
    // were after closing, and those of the first are put back afterwards for Insert.
    int orientKinds[kMax];
    std::copy(std::begin(m_kind), std::end(m_kind), orientKinds);
    bool ok = OrientOutline(m_out[0]) != 0;
    if (ok && Second()) {
      int first[kMax];
      std::copy(std::begin(m_kind), std::end(m_kind), first);
      std::copy(orientKinds, orientKinds + kMax, m_kind);
      ok = OrientOutline(m_out[1]) != 0;
      std::copy(first, first + kMax, m_kind);
    }
    if (!ok) {
      m_out[0] = saved[0], m_out[1] = saved[1];
      std::copy(kinds, kinds + kMax, m_kind);
      CLI_OutputMessage(DWORD(Message(3)));
      static const char* const kTitles[] = {"トレース", "床", "天井線", "仕上線"};
      const int t = Id() == 507 ? 1 : Id() == 521 ? 2 : Id() == 522 ? 3 : 0;
      // The button was closed on entry, but the chain is still there to be finished, so it is
      // opened again.
      CLI_OpenTerminateButton(kTitles[t], "終了");
      return 0;
    }
  }
  // Insert has to come before Init, which empties the chain.
  Insert();
  Init();
  return 1;
}

// Draws the outlines as one prim. The calls build on each other, layer, object, prim, then the
// lines, and a failure at any step ends the insertion there.
void CAD_TraceComClass::Insert() {
  const short layer = CLI_GetDrawLayer();
  if (layer < 0 || CLI_SetCurLayer(layer) != 0) return;
  const char* name = TypeName();
  const short type = name ? CLI_GetObjectTypeId(const_cast<char*>(name)) : 0;
  LONG object = 0;
  if (type > 0) {
    object = CLI_InsertObject(type);
    if (object < 0 || CLI_SetCurObject(object) != 0) return;
  } else {
    // Without an object type the prim goes into no object, or into a selected object if there is
    // one.
    if (CLI_SetCurObject(0) != 0) return;
    if (CLI_CountSelectObject() > 0) CLI_SetCurObjectSelected();
  }
  const LONG prim = CLI_InsertPrim();
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return;
  if (Id() != 228) {
    CLI_SetHideMyself(1);
    CLI_SetHidePartner(0);
  }
  DrawOutline(m_out[0], Dist(0));
  if (Second()) DrawOutline(m_out[1], Dist(1));
  if (type <= 0) return;
  auto attribute = [&](const char* attr, const char* value) {
    // An attribute that the object type does not have is skipped.
    const short number = CLI_GetSystemAttTypeId(type, const_cast<char*>(attr));
    if (number > 0) CLI_SetSystemAttribute(number, const_cast<char*>(value), 0, 0, 0);
  };
  switch (Id()) {
    case 507:
      attribute("TKMD:オブジェクト名", "SLA:");
      // This is where the floor thickness ends up, as it has no effect on the outline itself.
      attribute("TKMD:床厚", strd(FloorThickness(), 0));
      break;
    case 521: attribute("TKMD:オブジェクト名", "CEL:"); break;
    default: attribute("TKMD:オブジェクト名", "FNL:"); break;
  }
}
