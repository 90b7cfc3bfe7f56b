// Parts that fit into walls: a single-object part whose prims hold an
// opening frame (four closed lines in line style 14) is stretched to the
// opening width and to the thickness of the wall under the cursor, turned to
// the wall and flipped to the side the user chooses. The wall services are
// the building elements' own, reached through the command hooks.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/commands/hooks.h"
#include "core/commands/partsplace.h"
#include "core/commands/transform.h"
#include "core/database/custmdata.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relations.h"

namespace {

// Coincidence tolerance in drawing units. It also serves as the smallest radius, offset and move
// that still counts as nonzero.
constexpr double kLittle = 0.001;
constexpr double kTwoPi = 6.283185307;

// Kinds whose values hold two points, V[0..1] and V[2..3]. Each end is flagged and moved by
// itself, which is what lets a line lengthen with the opening.
bool TwoPointKind(char k) { return k == 2 || k == 3 || k == 8 || k == 15; }
// Kinds with one point in V[0..1]; the remaining values are sizes, angles or directions, so they
// must not be moved like points.
bool ReferenceKind(char k) { return k == 4 || k == 5 || k == 7 || k == 10 || k == 11 || (k >= 12 && k <= 14); }

// atan2 gives -pi to pi, and negative results are wrapped by a full turn. Straight down gives
// -1.5708 and becomes 4.7124.
double Direction(const double* from, const double* to) {
  double a = std::atan2(to[1] - from[1], to[0] - from[0]);
  if (a < 0) a += kTwoPi;
  return a;
}

// The angle an arc length spans at the radius: length 1 at radius 4 gives 0.25. A radius within
// kLittle gives 0 instead of a division by almost nothing.
double ArcAngle(double radius, double length) {
  double a = 0;
  if (radius > kLittle) SGE_AngleArcLen_02(radius, length, &a);
  return a;
}

// Without the hook the result is -1, which FitIntoWall takes as no straight wall found. c must
// have room for four corners, since each row is handed over as its own pointer.
int ScanWall(int current, int previous, double x, double y, double* t, double* angle, double* a, double* b, double* cs,
             double* ce, double (*c)[2], int* arc) {
  return CMD_Hooks().scanWallOutline
             ? CMD_Hooks().scanWallOutline(current, previous, x, y, t, angle, a, b, cs, ce, c[0], c[1], c[2], c[3], arc)
             : -1;
}

}  // namespace

// ----- Analysis -------------------------------------------------------------------

int CAD_PartsPlaceComClass::AnalysePart() {
  // Reset before anything can fail, because a negative m_framePrim is what makes FitIntoWall do
  // nothing and StretchFitPart treat the part as a group.
  m_framePrim = -1;
  ClearLists();
  CLI_StartSelectObject();
  const LONG object = CLI_GetSelectObject();
  if (object < 0 || CLI_SetCurObject(object) != 0) return -1;
  std::vector<LONG> prims;
  CLI_StartObjectPrim(object);
  for (LONG p; (p = CLI_GetObjectPrim()) >= 0;) prims.push_back(p);
  // Filled in step with prims, so the second pass can use the same index without reading the
  // drawing again.
  std::vector<std::vector<EDT_Element>> elements;
  for (LONG p : prims) {
    elements.push_back(EDT_ReadPrimElements(p));
    // Emptied for each prim, so lines of different prims never add up to a frame. The arc list
    // grows over all prims, as door arcs are looked for in the whole part.
    m_lineList.clear();
    for (const EDT_Element& el : elements.back()) {
      PARTS_ArcRec r;
      r.Prim = p;
      std::memcpy(r.V, el.V, sizeof r.V);
      if (el.Kind == 2 && m_framePrim < 0) m_lineList.push_back(r);
      if (el.Kind == 5) m_arcList.push_back(r);
    }
    // The first prim that qualifies wins. Its kind 2 lines must number exactly four, while
    // elements of other kinds beside them do not rule it out.
    if (m_framePrim >= 0 || m_lineList.size() != 4) continue;
    CLI_PrimAttrInfoTag attr{};
    if (CLI_GetPrimAttr(p, &attr) != 0 || attr.LStyle != 14) continue;
    bool closed = true;
    // Each line must end where the next begins, in stored order. Four sides that look closed but
    // have one line drawn backwards are not accepted.
    for (size_t i = 0; i < 4; ++i) {
      const double* e = m_lineList[i].V + 2;
      const double* s = m_lineList[(i + 1) % 4].V;
      if (std::fabs(e[0] - s[0]) > kLittle || std::fabs(e[1] - s[1]) > kLittle) closed = false;
    }
    if (!closed) continue;
    m_framePrim = p;
    // As the loop is closed, the four start points are the four corners in drawing order.
    for (int i = 0; i < 4; ++i) m_frame[i][0] = m_lineList[i].V[0], m_frame[i][1] = m_lineList[i].V[1];
  }
  m_lineList.clear();
  if (m_framePrim < 0) {
    m_arcList.clear();
    return -1;
  }
  // The opening runs along x: its width is the frame's side nearer to the
  // x axis, its depth the other, whichever of them comes first and
  // whichever is the longer (a frame deeper than wide keeps its x range).
  const double(&P)[4][2] = m_frame;
  // Example: corners (0,0), (0,0.3), (0.9,0.3), (0.9,0). The first side has dx 0 and dy 0.3, so
  // the second is taken as across, giving width 0.9 and thickness 0.3.
  const bool firstAcross = std::fabs(P[1][0] - P[0][0]) >= std::fabs(P[1][1] - P[0][1]);
  const double* h0 = firstAcross ? P[0] : P[1];
  const double* h1 = firstAcross ? P[1] : P[2];
  const double* v0 = firstAcross ? P[1] : P[0];
  const double* v1 = firstAcross ? P[2] : P[1];
  m_width0 = std::hypot(h1[0] - h0[0], h1[1] - h0[1]);
  m_thick0 = std::hypot(v1[0] - v0[0], v1[1] - v0[1]);
  const double cx = (h0[0] + h1[0]) / 2, cy = (v0[1] + v1[1]) / 2;
  const double xmin = std::fmin(h0[0], h1[0]), xmax = std::fmax(h0[0], h1[0]);
  const double ymin = std::fmin(v0[1], v1[1]);
  m_width = m_width0, m_thick = m_thick0;
  // Door arcs: those whose radius is about the width.
  std::vector<LONG> doorPrims;
  for (const PARTS_ArcRec& a : m_arcList) {
    const double r = a.V[2];
    // With width 0.9 a radius of 0.85 gives 1.06 and counts, while 0.8 gives 1.125 and does not.
    // The mark goes to the whole prim, so its other arcs will stretch as well.
    if (std::fabs(r) > 0 && std::fabs(m_width0 / r) > 0.9 && std::fabs(m_width0 / r) < 1.1) doorPrims.push_back(a.Prim);
  }
  m_arcList.clear();
  // Stores x relative to the frame edge on its own half: flag 1 from the left edge, flag 2 from
  // the right. In an opening from 0 to 0.9, x = 0.8 becomes -0.1 with flag 2; at width 1.2
  // StretchFitPart turns that into 1.1.
  auto xFlag = [&](double x, double* rel) {
    const bool right = x >= cx;
    *rel = right ? x - xmax : x - xmin;
    return static_cast<unsigned char>(right ? 2 : 1);
  };
  // 4 marks the upper half and 8 the lower. moveY in StretchFitPart shifts one of them when the
  // thickness changes.
  auto yFlag = [&](double y) { return static_cast<unsigned char>(y >= cy ? 4 : 8); };
  auto baseRec = [&](double x, double y) {
    PARTS_BasePointRec r;
    r.Flag = static_cast<char>(xFlag(x, &r.X) | yFlag(y));
    r.Y = y - ymin;
    // SX and SY hold the raw drawing coordinates for now, and the marker matching below compares
    // against them. StretchFitPart later overwrites them with stretched values.
    r.SX = x, r.SY = y;
    return r;
  };
  double px[5], py[5];
  // The polygon test gets the first corner again as a fifth point to close the outline.
  for (int i = 0; i < 5; ++i) px[i] = P[i % 4][0], py[i] = P[i % 4][1];
  auto inside = [&](double x, double y) {
    int index = 0;
    return SGE_RelPntPly_02(x, y, 5, px, py, &index) == 2;
  };
  // Entry 0 is the reference the base-point offsets are measured from. The frame corners follow
  // it, and loops over selectable base points therefore start at 1.
  PARTS_BasePointRec origin;
  origin.Flag = 1;
  m_basePoints.push_back(origin);
  for (const auto& c : P) m_basePoints.push_back(baseRec(c[0], c[1]));
  for (size_t i = 0; i < prims.size(); ++i) {
    PARTS_PrimRec rec;
    // 1 is the frame, 2 a prim carrying base-point markers, 0 the rest. A frame that also holds
    // markers stays 1.
    rec.Kind = prims[i] == m_framePrim ? 1 : 0;
    const bool door = std::find(doorPrims.begin(), doorPrims.end(), prims[i]) != doorPrims.end();
    for (const EDT_Element& el : elements[i]) {
      // Kind 9 elements become base points and are not stored as elements, so they are neither
      // previewed nor pasted with the part.
      if (el.Kind == 9) {
        if (rec.Kind == 0) rec.Kind = 2;
        bool matched = false;
        // A marker lying on a known base point, such as a frame corner, reuses that entry instead
        // of adding a duplicate.
        for (size_t b = 1; b < m_basePoints.size() && !matched; ++b)
          if (std::fabs(m_basePoints[b].SX - el.V[0]) <= kLittle && std::fabs(m_basePoints[b].SY - el.V[1]) <= kLittle)
            m_basePoints[b] = baseRec(el.V[0], el.V[1]), matched = true;
        if (!matched) m_basePoints.push_back(baseRec(el.V[0], el.V[1]));
        continue;
      }
      PARTS_ElementRec e;
      e.Kind = el.Kind;
      std::memcpy(e.R, el.V, sizeof e.R);
      e.Text = el.Text;
      if (TwoPointKind(el.Kind)) {
        e.F[0] = xFlag(el.V[0], &e.R[0]);
        e.F[2] = xFlag(el.V[2], &e.R[2]);
        // A point inside the frame gets no y flag and keeps its height above the lower edge;
        // points elsewhere follow the face of their half when the thickness changes.
        if (!inside(el.V[0], el.V[1])) e.F[1] = yFlag(el.V[1]);
        if (!inside(el.V[2], el.V[3])) e.F[3] = yFlag(el.V[3]);
        e.R[1] = el.V[1] - ymin, e.R[3] = el.V[3] - ymin;
      } else if (ReferenceKind(el.Kind)) {
        const bool doorArc = door && (el.Kind == 4 || el.Kind == 5);
        // Bit 0x10 in F[2] tells StretchFitPart to grow the radius with the width. The flags below
        // are or-ed in so that this bit survives.
        if (doorArc) e.F[0] = e.F[1] = e.F[2] = 0x10;
        e.F[0] |= xFlag(el.V[0], &e.R[0]);
        if (doorArc || !inside(el.V[0], el.V[1])) e.F[1] |= yFlag(el.V[1]);
        e.R[1] = el.V[1] - ymin;
      }
      rec.Elements.push_back(e);
    }
    // A record is added even if it has no elements, because the commit pairs m_primList with the
    // pasted prims by index.
    m_primList.push_back(rec);
  }
  // Fills the stretched values S, SX and SY, which the preview and the commit read in place of the
  // analysed ones.
  StretchFitPart(m_width);
  return 0;
}

// ----- Stretching -----------------------------------------------------------------

int CAD_PartsPlaceComClass::StretchFitPart(double width) {
  // An index out of range falls back to the first selectable base point, so a choice left from a
  // part with more points does not read past the list.
  if (m_baseIndex < 1 || m_baseIndex >= static_cast<int>(m_basePoints.size())) m_baseIndex = 1;
  if (m_framePrim < 0 || m_basePoints.size() < 2) {
    // A group part: only the base-point offset follows the current point.
    if (m_basePoints.size() >= 2) {
      // Nothing is stretched here, so the analysed X and Y are used rather than SX and SY.
      m_baseOffX = m_basePoints[0].X - m_basePoints[m_baseIndex].X;
      m_baseOffY = m_basePoints[0].Y - m_basePoints[m_baseIndex].Y;
    }
    return 0;
  }
  // The face on the current base point's side stays; the other follows
  // the thickness.
  m_side = (m_basePoints[m_baseIndex].Flag & 4) ? 1 : 2;
  // Example: a 0.3 deep part in a 0.5 wall gives d = 0.2. With the base point in the lower half,
  // m_side is 2 and points flagged 4 go up by 0.2; with it in the upper half, those flagged 8 go
  // down.
  const double d = m_thick - m_thick0;
  auto moveY = [&](unsigned char flag, double* y) {
    if (m_side == 1 && (flag & 8)) *y -= d;
    if (m_side == 2 && (flag & 4)) *y += d;
  };
  for (PARTS_PrimRec& p : m_primList)
    for (PARTS_ElementRec& e : p.Elements) {
      // Starts from the analysed values each time, so repeated stretching does not add up.
      std::memcpy(e.S, e.R, sizeof e.S);
      if (e.F[0] & 2) e.S[0] += width;
      moveY(e.F[1], &e.S[1]);
      if (TwoPointKind(e.Kind)) {
        if (e.F[2] & 2) e.S[2] += width;
        moveY(e.F[3], &e.S[3]);
      } else if ((e.Kind == 4 || e.Kind == 5) && (e.F[2] & 0x10)) {
        // The radius changes by as much as the width: 0.85 in a 0.9 opening becomes 1.15 at width
        // 1.2.
        e.S[2] = e.R[2] - m_width0 + width;
      }
    }
  for (size_t i = 1; i < m_basePoints.size(); ++i) {
    PARTS_BasePointRec& b = m_basePoints[i];
    b.SX = b.X + ((b.Flag & 2) ? width : 0.0);
    b.SY = b.Y;
    moveY(static_cast<unsigned char>(b.Flag), &b.SY);
  }
  // Taken from the stretched position, so the chosen base point lands on the placement point at
  // any width or thickness.
  m_baseOffX = m_basePoints[0].X - m_basePoints[m_baseIndex].SX;
  m_baseOffY = m_basePoints[0].Y - m_basePoints[m_baseIndex].SY;
  return 0;
}

// ----- Placing a point ------------------------------------------------------------

bool CAD_PartsPlaceComClass::Mirrored() const {
  // Two flips together make a half turn and keep the sense of rotation; one alone reverses it. On
  // a wall, orientations 1 and 3 are therefore mirrored, 0 and 2 not.
  if (m_wallId < 0) return false;
  const bool along = m_orient == 1 || m_orient == 2, across = m_orient == 2 || m_orient == 3;
  return along != across;
}

// Moved by the placement point and the base-point offset; on a wall turned
// to it and flipped: orientations 1 and 2 about the middle of the opening,
// 2 and 3 about the face line through the placement point, so that the
// part always lies on the wall's side of the face it sits on.
void CAD_PartsPlaceComClass::FitPoint(const double* in, double* out) const {
  // After this shift the base point is at the origin, so the turn below pivots on it.
  double x = in[0] + m_baseOffX, y = in[1] + m_baseOffY;
  if (m_wallId >= 0) {
    // The opening spans m_baseOffX to m_baseOffX + m_width. With offset -1.2 and width 1.2 the
    // middle is -0.6, and x = 0 goes to -1.2. Both flips must come before the turn, while the axes
    // still run along and across the wall.
    if (m_orient == 1 || m_orient == 2) x = 2 * (m_baseOffX + m_width / 2) - x;
    if (m_orient == 2 || m_orient == 3) y = -y;
    // Cached by FitIntoWall; a changed m_angle has no effect here until the two are worked out
    // again.
    const double c = m_fitCos, s = m_fitSin;
    const double rx = x * c - y * s, ry = x * s + y * c;
    x = rx, y = ry;
  }
  out[0] = m_place[0] + x, out[1] = m_place[1] + y;
}

char CAD_PartsPlaceComClass::FitElement(const PARTS_ElementRec& e, double* v) const {
  // Radii, angles and other values that are not points pass through unchanged unless a case below
  // replaces them.
  std::memcpy(v, e.S, 7 * sizeof(double));
  const bool wall = m_wallId >= 0;
  if (TwoPointKind(e.Kind)) {
    FitPoint(e.S, v);
    FitPoint(e.S + 2, v + 2);
    return e.Kind;
  }
  FitPoint(e.S, v);
  if (!wall) return e.Kind;
  if (e.Kind == 5) {
    // The arc's end points go where the part goes; a flip swaps them.
    const double r = e.S[2];
    // Example: an arc from 0 to 90 degrees, flipped along a wall at angle 0, has its ends at 180
    // and 90. Swapping them gives 90 to 180, so it still runs counter-clockwise.
    const double a0[2] = {e.S[0] + r * std::cos(e.S[3]), e.S[1] + r * std::sin(e.S[3])};
    const double a1[2] = {e.S[0] + r * std::cos(e.S[4]), e.S[1] + r * std::sin(e.S[4])};
    double p0[2], p1[2];
    FitPoint(a0, p0);
    FitPoint(a1, p1);
    if (Mirrored()) std::swap(p0[0], p1[0]), std::swap(p0[1], p1[1]);
    v[3] = Direction(v, p0);
    v[4] = Direction(v, p1);
    v[5] = std::fabs(e.S[5]);
  } else if (e.Kind == 10 || e.Kind == 11) {
    // Ellipses keep the direction of their major axis; a flip mirrors it.
    double vx = e.S[2], vy = e.S[3];
    const bool along = m_orient == 1 || m_orient == 2, across = m_orient == 2 || m_orient == 3;
    if (along || across) {
      // Sine and cosine of the double angle reflect a vector about the line at m_angle. The across
      // flip uses that reflection, the along flip its negative, which reflects about the
      // perpendicular; both together just reverse the vector.
      const double c = std::cos(2 * m_angle), s = std::sin(2 * m_angle);
      if (across) {
        const double mx = vx * c + vy * s, my = vx * s - vy * c;
        vx = mx, vy = my;
      }
      if (along) {
        const double mx = -(vx * c + vy * s), my = -(vx * s - vy * c);
        vx = mx, vy = my;
      }
      if (vy < -kLittle) vx = -vx, vy = -vy;
    }
    v[2] = vx, v[3] = vy;
  }
  return e.Kind;
}

// ----- Fitting --------------------------------------------------------------------

int CAD_PartsPlaceComClass::FitIntoWall(double x, double y, int commit) {
  // Only a part the analysis found a frame in is fitted.
  if (m_framePrim < 0 || m_baseIndex < 1 || m_baseIndex >= static_cast<int>(m_basePoints.size())) return 0;
  // Without a wall the part hangs at the pointer. On a wall this is replaced below by a point on a
  // face.
  m_place[0] = x, m_place[1] = y;
  const double before = m_thick;
  // The wall is searched for while the point is still being chosen. A press, the second step or
  // Key(0x10) keeps the last wall and its measures.
  if (m_step == 1 && !m_pressed && !Key(0x10)) {
    // NAN marks the axis as not delivered. If cs[0] is still NAN after the scan of the same wall,
    // the stored thickness, angle and axis stay in use.
    double a[4], b[4], cs[2] = {NAN, NAN}, ce[2] = {NAN, NAN};
    double angle = m_angle, t = m_thick;
    int arc = m_arcWall;
    const int kept = m_wallId;
    // A remembered arc wall is not passed as the previous wall, since this scan deals with
    // straight ones. Arc walls are tried when it finds nothing.
    int found = ScanWall(m_wallId, m_arcWall ? -1 : m_wallId, x, y, &t, &angle, a, b, cs, ce, m_corners, &arc);
    if (found >= 0) {
      m_wallId = found, m_arcWall = 0;
      if (!std::isnan(cs[0]) || found != kept) {
        m_thick = t, m_angle = angle;
        if (!std::isnan(cs[0])) {
          m_axisA[0] = cs[0], m_axisA[1] = cs[1], m_axisB[0] = ce[0], m_axisB[1] = ce[1];
        }
      }
    } else {
      double centre[2] = {m_arcCentre[0], m_arcCentre[1]}, r = m_arcWall ? m_axisRadius : 0, s = 0, e = 0, sw = 0;
      found = CMD_Hooks().scanArcWallAt
                  ? CMD_Hooks().scanArcWallAt(m_wallId, m_arcWall ? m_wallId : -1, x, y, &t, centre, &r, &s, &e, &sw)
                  : -1;
      if (found >= 0) {
        m_wallId = found, m_arcWall = 1, m_thick = t;
        m_arcCentre[0] = centre[0], m_arcCentre[1] = centre[1], m_axisRadius = r;
        // Without a positive sweep the stored angles are kept.
        if (sw > 0) m_startAngle = s, m_endAngle = e, m_sweep = sw;
      } else {
        m_wallId = -1, m_arcWall = 0;
      }
    }
  }
  if (m_wallId != m_prevWallId) {
    if (m_wallId < 0)
      CLI_SetSelPointCursor();
    else
      CLI_ResetSelPointCursor();
    m_prevWallId = m_wallId;
  }
  if (m_wallId < 0) {
    m_arcWall = 0;
  } else {
    // Must come before the free range is measured, which reads the stretched values. Comparing
    // with the thickness at entry avoids stretching on every mouse move.
    if (std::fabs(m_thick - before) > kLittle) StretchFitPart(m_width);
    CLI_RubberPrim(m_wallId, 0, 0);
    const bool tooShort = m_arcWall ? m_sweep < ArcAngle(m_axisRadius, m_width)
                                    : std::hypot(m_axisB[0] - m_axisA[0], m_axisB[1] - m_axisA[1]) < m_width;
    if (tooShort) {
      CLI_OutputMessage(2123);
      return 0;
    }
    CLI_OutputMessage(1002);
    const double cur[2] = {x, y};
    if (!m_arcWall) {
      // The stretch of the part along the wall about its base point.
      const double b = m_basePoints[m_baseIndex].SX;
      double lo = 0, hi = 0;
      for (const PARTS_PrimRec& p : m_primList)
        for (const PARTS_ElementRec& e : p.Elements) {
          lo = std::fmin(lo, e.S[0] - b), hi = std::fmax(hi, e.S[0] - b);
          if (TwoPointKind(e.Kind)) lo = std::fmin(lo, e.S[2] - b), hi = std::fmax(hi, e.S[2] - b);
        }
      m_freeA[0] = m_axisA[0], m_freeA[1] = m_axisA[1], m_freeB[0] = m_axisB[0], m_freeB[1] = m_axisB[1];
      if (std::fabs(lo) > kLittle) SGE_PosPntPnt_02(m_axisA, m_axisB, std::fabs(lo), m_freeA);
      if (hi > kLittle) SGE_PosPntPnt_02(m_axisB, m_axisA, hi, m_freeB);
      // The pointer's side of the axis picks the unflipped or the across-flipped orientation.
      // During a press FitDrag decides instead.
      if (!m_pressed) m_orient = SGE_RelLinPnt_02(m_freeA, m_freeB, const_cast<double*>(cur)) == 1 ? 3 : 0;
      if (m_step == 2) {
        CLI_DotRubber(m_first[0], m_first[1], 1.0);
        CLI_DotLineRubber(m_offA[0], m_offA[1], m_offB[0], m_offB[1], 1.0);
      }
      // A part that just fills the wall leaves a single position. Taking it directly also keeps
      // the division by the squared length below from being by zero.
      if (m_step == 1 && std::hypot(m_freeB[0] - m_freeA[0], m_freeB[1] - m_freeA[1]) < kLittle) {
        m_insert[0] = m_freeA[0], m_insert[1] = m_freeA[1];
      } else if (m_step == 1) {
        // The foot on the free segment, or its nearer end.
        double len = 0, foot[2];
        const int r = SGE_LengthLinPnt_02(m_freeA, m_freeB, const_cast<double*>(cur), &len, foot);
        const double dx = m_freeB[0] - m_freeA[0], dy = m_freeB[1] - m_freeA[1];
        // t is the position along the free segment, 0 at its start and 1 at its end. On a segment
        // from 0 to 3.8 a pointer at 4.5 gives 1.18, so the end at 3.8 is used.
        const double t = ((x - m_freeA[0]) * dx + (y - m_freeA[1]) * dy) / (dx * dx + dy * dy);
        if (r < 0 || t <= 0)
          m_insert[0] = m_freeA[0], m_insert[1] = m_freeA[1];
        else if (t >= 1)
          m_insert[0] = m_freeB[0], m_insert[1] = m_freeB[1];
        else
          m_insert[0] = foot[0], m_insert[1] = foot[1];
      } else if (CMD_Hooks().wallInsertPoint) {
        CMD_Hooks().wallInsertPoint(1, const_cast<double*>(cur), m_freeA, m_freeB, m_offA, m_offB, m_foot, m_offset,
                                    m_insert);
      }
      // Unflipped, the part sits on the face opposite to m_side; an across flip (2 or 3) changes
      // the face too, so the part stays within the wall thickness.
      const int side = (m_orient == 0 || m_orient == 1) ? (m_side == 1 ? 2 : 1) : (m_side == 1 ? 1 : 2);
      m_faceSide = side;
      double q1[2], q2[2];
      const double along = std::hypot(m_insert[0] - m_axisA[0], m_insert[1] - m_axisA[1]);
      // The axis moved out by half the thickness is the face line. Going the same distance along
      // it as m_insert lies along the axis puts the placement point straight across from it.
      if (SGE_PosLeaveLin_02(m_axisA, m_axisB, m_thick / 2, side, q1, q2) == 0) {
        m_place[0] = q1[0], m_place[1] = q1[1];
        if (along > kLittle) SGE_PosPntPnt_02(q1, q2, along, m_place);
      } else {
        m_place[0] = m_insert[0], m_place[1] = m_insert[1];
      }
    } else {
      const double* C = m_arcCentre;
      const double R = m_axisRadius;
      if (!m_pressed) m_orient = std::hypot(x - C[0], y - C[1]) >= R ? 0 : 3;
      m_insert[0] = x, m_insert[1] = y;
      if (m_step == 2 && std::fabs(m_offset) >= kLittle) {
        // The offset is measured along the axis arc: 1 at radius 4 turns the first point by 0.25
        // about the centre, towards the pointer's side.
        const double phi = ArcAngle(R, m_offset);
        const bool right = SGE_RelLinPnt_02(C[0], C[1], m_first[0], m_first[1], x, y) == 1;
        const double a = right ? -phi : phi, dx = m_first[0] - C[0], dy = m_first[1] - C[1];
        m_insert[0] = C[0] + dx * std::cos(a) - dy * std::sin(a);
        m_insert[1] = C[1] + dx * std::sin(a) + dy * std::cos(a);
        const double d = std::hypot(m_offA[0] - C[0], m_offA[1] - C[1]);
        if (d > kLittle) m_offB[0] = C[0] + (m_offA[0] - C[0]) * R / d, m_offB[1] = C[1] + (m_offA[1] - C[1]) * R / d;
        CLI_DotRubber(m_first[0], m_first[1], 1.0);
        CLI_DotLineRubber(m_offA[0], m_offA[1], m_offB[0], m_offB[1], 1.0);
      }
      // The opening on the axis arc, kept within the wall.
      m_openAngle = ArcAngle(R, m_width);
      const double a = Direction(C, m_insert);
      // The pointer's angle belongs to the base point. With the base at the left corner the offset
      // is 0 and the opening starts a full width earlier; at the right corner the sum is 0 and it
      // starts right there.
      const double len = std::fabs(m_width + m_baseOffX);
      const double delta = len > kLittle ? ArcAngle(R, len) : 0.0;
      double start = a - delta;
      if (start <= 0) start += kTwoPi;
      // A wall crossing angle 0 has an end above a full turn. With the wall from 5.5 to 7.0, a
      // start of 0.3 is within the 0.717 beyond the turn and becomes 6.583, so the limits below
      // compare like with like.
      if (m_endAngle > kTwoPi && start >= 0 && start <= m_endAngle - kTwoPi) start += kTwoPi;
      // The opening is pushed back inside at either end. Both limits can hold because a sweep
      // shorter than the opening was turned away above.
      if (start < m_startAngle) start = m_startAngle;
      if (start + m_openAngle > m_endAngle) start = m_endAngle - m_openAngle;
      while (start > kTwoPi) start -= kTwoPi;
      m_openStart = start, m_openEnd = start + m_openAngle;
      double sp[2], ep[2];
      SGE_EndpArc_02(const_cast<double*>(C), R, m_openStart, m_openAngle, sp, ep);
      // The chord runs from the end of the opening to its start, so the part's x axis points
      // clockwise. These fields hold the axis of a straight wall otherwise, and the helpers
      // FaceCut and ChordNormal read them, so they must be set first.
      m_axisB[0] = sp[0], m_axisB[1] = sp[1], m_axisA[0] = ep[0], m_axisA[1] = ep[1];
      m_angle = Direction(m_axisA, m_axisB);
      // The base corner on a face of the wall, at the chord's start.
      FaceCut(m_side == 1 ? R + m_thick / 2 : R - m_thick / 2, m_place);
      // A base point away from the left edge is found along the chord, then moved half the
      // thickness along the normal to its face. This replaces the corner from FaceCut.
      if (std::fabs(m_baseOffX) > kLittle) {
        double q[2], n[2];
        SGE_PosPntPnt_02(m_axisA, m_axisB, -m_baseOffX, q);
        ChordNormal(n);
        const double k = m_thick / 2 * (m_side == 1 ? 1 : -1);
        m_place[0] = q[0] + n[0] * k, m_place[1] = q[1] + n[1] * k;
      }
    }
  }
  // The turn of every point, worked out once.
  m_fitCos = std::cos(m_angle), m_fitSin = std::sin(m_angle);
  if (!commit) {
    for (const PARTS_PrimRec& p : m_primList) {
      if (p.Kind == 1) continue;
      for (const PARTS_ElementRec& e : p.Elements) {
        double v[7];
        const char kind = FitElement(e, v);
        CLI_PrimRubber(kind, v);
      }
    }
    for (size_t i = 1; i < m_basePoints.size(); ++i) {
      const double s[2] = {m_basePoints[i].SX, m_basePoints[i].SY};
      double p[2];
      FitPoint(s, p);
      CLI_PointRubber(p[0], p[1], 1.0);
    }
    return 1;
  }
  const short layer = CLI_GetDrawLayer();
  if (layer >= 0 && CLI_SetCurLayer(layer) != 0) return 0;
  CLI_SetUndo();
  const EDT_BufferContents buffer = EDT_ReadBuffer();
  if (buffer.Objects.empty()) return 0;
  // Each way out after this point has to pass CLI_TermPasteObject, as the failure below does.
  CLI_InitPasteObject();
  const LONG object = CLI_PasteObject(buffer.Objects.front());
  if (object < 0 || CLI_SetCurObject(object) != 0) {
    CLI_TermPasteObject();
    return 0;
  }
  const std::vector<LONG>& sources = buffer.ObjectPrims.front();
  const bool ownStyles = CustmData.GetPartMode() != 0;
  std::vector<LONG> placed;
  // Prims are paired with the buffer by position, so a skipped one still uses up its index.
  for (size_t i = 0; i < m_primList.size() && i < sources.size(); ++i) {
    const PARTS_PrimRec& p = m_primList[i];
    // Prims that held nothing but base-point markers are left out; in an arc wall so is the
    // straight frame, which the hook below replaces.
    if (p.Elements.empty() || (m_arcWall && p.Kind == 1)) continue;
    CLI_SetCurObject(object);
    const LONG prim = CLI_PastePrim(sources[i]);
    if (prim < 0 || CLI_SetCurPrim(prim) != 0) continue;
    for (const PARTS_ElementRec& e : p.Elements) {
      double v[7];
      const char kind = FitElement(e, v);
      // An empty text becomes a lone terminator, so a kind 7 element gets a valid string.
      std::vector<char> text = e.Text.empty() ? std::vector<char>{'\0'} : e.Text;
      if (CLI_SetCurPrim(prim) != 0) break;
      CLI_DrawPrim(kind, v, kind == 7 ? text.data() : nullptr);
    }
    // The frame keeps its styles, because line style 14 is what AnalysePart recognises it by.
    // Other prims take the current styles unless the part mode is nonzero.
    if (p.Kind != 1 && !ownStyles) {
      CLI_SetLStyle(CLI_GetCurLStyle());
      CLI_SetFont(CLI_GetCurFont());
      CLI_SetColor(CLI_GetCurColor());
      CLI_SetPattern(CLI_GetCurPattern());
    }
    placed.push_back(prim);
  }
  const LONG part = MakePartObject(object, m_scaleX);
  if (part >= 0 && CLI_SetCurObject(part) == 0)
    for (LONG p : placed)
      if (CLI_SetCurPrim(p) == 0) CLI_ChangePrimObject(p);
  if (part >= 0 && m_arcWall && CMD_Hooks().drawArcWallFrame && CLI_SetCurObject(part) == 0) {
    // A curved frame along the wall's faces in place of the straight one.
    const double ux = std::cos(m_angle), uy = std::sin(m_angle);
    const double R = m_axisRadius, T = m_thick;
    double A[2], B[2];
    // A and B are the outer and inner corners at the chord's start; D and Cc lie one width further
    // along the chord.
    FaceCut(R + T / 2, A);
    FaceCut(R - T / 2, B);
    double Cc[2] = {B[0] + ux * m_width, B[1] + uy * m_width}, D[2] = {A[0] + ux * m_width, A[1] + uy * m_width};
    CMD_Hooks().drawArcWallFrame(CLI_GetCurColor(), 14, 0, CLI_GetCurPattern(), A, B, Cc, D, m_arcCentre, R + T / 2,
                                 R - T / 2, 0, 1);
  }
  CLI_TermPasteObject();
  CLI_OutputMessage(1781);
  m_anchorX = m_anchorY = 0;
  CLI_SetUndo();
  return 1;
}

// The unit normal of the chord towards the outer face of the arc wall.
void CAD_PartsPlaceComClass::ChordNormal(double* n) const {
  const double ux = std::cos(m_angle), uy = std::sin(m_angle);
  n[0] = -uy, n[1] = ux;
  // The vector from the wall's centre to the chord's middle points outwards, so a normal with a
  // negative product against it is turned round.
  const double mx = (m_axisA[0] + m_axisB[0]) / 2 - m_arcCentre[0], my = (m_axisA[1] + m_axisB[1]) / 2 - m_arcCentre[1];
  if (n[0] * mx + n[1] * my < 0) n[0] = -n[0], n[1] = -n[1];
}

// Where the perpendicular to the chord at its start meets the face circle
// of the radius (the cut nearer to the chord).
void CAD_PartsPlaceComClass::FaceCut(double radius, double* out) const {
  double n[2];
  ChordNormal(n);
  const double px = m_axisA[0] - m_arcCentre[0], py = m_axisA[1] - m_arcCentre[1];
  // Solves t * t + 2 * b * t + c = 0 for the distance t along the normal. With the start at (0.5,
  // 3.97) from the centre, normal (0, 1) and radius 4.1, t is 0.099 or -8.04, and the first is
  // taken.
  const double b = px * n[0] + py * n[1], c = px * px + py * py - radius * radius, disc = b * b - c;
  // The chord's start is the result if the perpendicular misses the circle.
  out[0] = m_axisA[0], out[1] = m_axisA[1];
  if (disc < 0) return;
  const double t1 = -b + std::sqrt(disc), t2 = -b - std::sqrt(disc);
  const double t = std::fabs(t1) < std::fabs(t2) ? t1 : t2;
  out[0] = m_axisA[0] + n[0] * t, out[1] = m_axisA[1] + n[1] * t;
}

// ----- Mouse and keys in mode 1 ---------------------------------------------------

int CAD_PartsPlaceComClass::FitButtonDown(double x, double y) {
  // With an offset set, the first step takes its point on release, so a press there must not begin
  // a drag.
  if ((m_step == 1 && std::fabs(m_offset) <= kLittle) || m_step == 2) {
    CLI_OutputMessage(1786);
    m_pressed = 1;
    m_clickX = x, m_clickY = y;
    m_anchorX = m_anchorY = 0;
    CLI_SetFixPoint(x, y);
  }
  return 0;
}

int CAD_PartsPlaceComClass::FitDrag(double x, double y) {
  if (m_step == 0 || !m_picked) return 0;
  if (m_wallId >= 0 && !m_arcWall) {
    // The drag direction relative to the wall, brought to one turn; its quarter is the
    // orientation. On a wall at angle 0 a drag to 135 degrees gives 1, a flip along the wall.
    double q = std::atan2(y - m_clickY, x - m_clickX) - m_angle;
    while (q < 0) q += kTwoPi;
    while (q > kTwoPi) q -= kTwoPi;
    const int quad = q <= 1.570796327 ? 0 : q <= 3.141592654 ? 1 : q <= 4.712388981 ? 2 : 3;
    // Moves within half the wall thickness leave the orientation alone, so a plain click does not
    // flip the part.
    if (std::hypot(x - m_clickX, y - m_clickY) > m_thick / 2) m_orient = quad;
  } else if (m_wallId >= 0) {
    const double d = std::hypot(x - m_arcCentre[0], y - m_arcCentre[1]);
    const bool right = SGE_RelLinPnt_02(m_arcCentre[0], m_arcCentre[1], m_clickX, m_clickY, x, y) == 1;
    // The axis radius decides the across flip and the side of the line through the click the along
    // flip, giving the same four orientations as on a straight wall.
    m_orient = d <= m_axisRadius ? (right ? 3 : 2) : (right ? 0 : 1);
  }
  // The press froze the wall and the point: fit again there.
  FitIntoWall(m_place[0], m_place[1], 0);
  return 1;
}

int CAD_PartsPlaceComClass::FitButtonUp(double x, double y) {
  if (m_step == 1 && std::fabs(m_offset) > kLittle) {
    // The first point of an offset placement: only on a wall.
    if (m_wallId < 0) return 1;
    CLI_SetFixPoint(x, y);
    m_first[0] = m_offA[0] = x, m_first[1] = m_offA[1] = y;
    double len = 0;
    const double dx = m_axisB[0] - m_axisA[0], dy = m_axisB[1] - m_axisA[1];
    if (std::fabs(dx) < kLittle && std::fabs(dy) < kLittle) return -1;
    // Preset to the point itself, in case the call leaves the foot unset.
    m_foot[0] = x, m_foot[1] = y;
    SGE_LengthLinPnt_02(m_axisA, m_axisB, m_first, &len, m_foot);
    m_offB[0] = m_foot[0], m_offB[1] = m_foot[1];
    if (std::hypot(m_offB[0] - x, m_offB[1] - y) < kLittle) {
      // A first point on the axis: the offset line runs along its normal.
      const double l = std::hypot(dx, dy);
      // The two points would coincide and give no direction, so a second one is set one unit away
      // along the normal.
      m_offB[0] = x + dy / l, m_offB[1] = y - dx / l;
    }
    // Orders the ends by x, or by y when the line is vertical, so the offset line has the same
    // direction whichever side was clicked.
    const bool swap = std::fabs(m_offA[0] - m_offB[0]) >= kLittle ? m_offA[0] > m_offB[0] : m_offA[1] > m_offB[1];
    if (swap) std::swap(m_offA[0], m_offB[0]), std::swap(m_offA[1], m_offB[1]);
    // For an arc wall FitIntoWall projects m_offA onto the axis radius to get m_offB, so m_offA
    // must be the first point again after the ordering.
    if (m_arcWall) m_offA[0] = m_first[0], m_offA[1] = m_first[1];
    CLI_OutputMessage(1785);
    m_step = 2;
    return 1;
  }
  if (m_step == 1 || m_step == 2) {
    // After a press the frozen placement point is used, not the release point. m_pressed is
    // cleared afterwards, as the fit needs it to keep the dragged orientation and the wall.
    FitIntoWall(m_pressed ? m_place[0] : x, m_pressed ? m_place[1] : y, 1);
    m_pressed = 0;
    m_step = 1;
  }
  return 1;
}
