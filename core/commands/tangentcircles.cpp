/*
 * Constructs circles that touch two or three picked lines, with centres found on angle bisectors.
 * DRW_TangentBisector gives the bisector of a pair, or the middle line if the two are parallel.
 * The two-line command lets the pointer slide the centre along that line or fixes it by a typed
 * radius. The three-line command intersects the bisectors of two pairs, which gives up to four
 * circles, and the pointer's position selects one. Both go through their picks step by step and
 * create the circle with the last click.
 */
#include "core/commands/tangentcircles.h"

#include <algorithm>
#include <cmath>

#include "core/api/command.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primcreate.h"
#include "core/api/primdata.h"
#include "core/commands/polygons.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relations.h"

CAD_TangentCircle2ComClass TangentCircle2Com;
CAD_TangentCircle3ComClass TangentCircle3Com;

namespace {

constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185307;
constexpr double kSmallHalf = 0.00017453292522;  // 0.01 degree
constexpr double kNear = 0.001;
constexpr int kRight = 1, kLeft = 2;

const char kFirstLine[] = "1本目の線分を指定してください";
const char kSecondLine[] = "2本目の線分を指定してください";
const char kThirdLine[] = "3本目の線分を指定してください";
const char kShownRadius[] = "表示半径";

void Error(const char* text) { CLI_OutputError(const_cast<char*>(text), 0); }

bool Near(double x1, double y1, double x2, double y2) {
  // Compares each axis by itself, so the tolerance is a square and not a circle.
  return std::fabs(x1 - x2) <= kNear && std::fabs(y1 - y2) <= kNear;
}

void Mark(const DRW_TangentLine& l) {
  if (l.kind == PRIMDATA_RAY)
    CLI_RayMarker(l.x1, l.y1, l.x2, l.y2, 1.0);
  else
    CLI_LineMarker(l.x1, l.y1, l.x2, l.y2, 1.0);
}

// Back Space to the pick of a further line: the lines kept so far marked
// again, the pointer the one that picks.
void MarkAgain(const DRW_TangentLine* kept, int count) {
  CLI_SetSelPointCursor();
  CLI_InitMarker();
  for (int i = 0; i < count; ++i) Mark(kept[i]);
}

// The straight element nearest the point: 1 taken, 0 nothing (or several
// equally near), -1 another kind (told to the user).
int PickLine(double x, double y, DRW_TangentLine* out) {
  LONG prim = -1, element = -1;
  double v[7] = {};
  const char kind = CLI_ScanSingleElementPoint(x, y, &prim, &element, v, 0);
  if (kind <= 0) return 0;
  if (kind != PRIMDATA_LINE && kind != PRIMDATA_WLINE && kind != PRIMDATA_SUNPO && kind != PRIMDATA_RAY) {
    Error("線分を指定してください");
    return -1;
  }
  out->kind = kind;
  out->prim = prim;
  CAD_PrimRec p{};
  out->object = CurFile && CurFile->GetPrim(prim, &p) >= 0 ? p.Owner : -1;
  out->x1 = v[0], out->y1 = v[1], out->x2 = v[2], out->y2 = v[3];
  // The pick point is kept beside the ends because DRW_TangentBisector uses it to tell which of
  // the angles between two lines is meant.
  out->px = x, out->py = y;
  return 1;
}

double DistanceFrom(const DRW_TangentLine& l, double x, double y) {
  double d = 0, fx, fy;
  SGE_LengthLinPnt_02(l.x1, l.y1, l.x2, l.y2, x, y, &d, &fx, &fy);
  return d;
}

bool Meet(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy, double* x,
          double* y) {
  const int r = SGE_InterLinLin_02(ax, ay, bx, by, cx, cy, dx, dy, x, y);
  // Results 1 to 10 count as a crossing here, whereas DRW_TangentBisector leaves out 9.
  return r >= 1 && r <= 10;
}

double Direction(double fromX, double fromY, double x, double y) {
  double a = 0;
  SGE_Angle2Pnt_02(fromX, fromY, x, y, &a);
  return a;
}

}  // namespace

// Returns 0 with the crossing in a and a second point of the bisector in b, 1 with two points of
// the middle line for parallel lines, and a negative value without a result. half is then the half
// angle in radians, 0 for parallel lines; callers must test the result before using the points.
int DRW_TangentBisector(const DRW_TangentLine& l1, const DRW_TangentLine& l2, double* ax, double* ay, double* bx,
                        double* by, double* half) {
  *half = kPi;
  double X = 0, Y = 0;
  const int r = SGE_InterLinLin_02(l1.x1, l1.y1, l1.x2, l1.y2, l2.x1, l2.y1, l2.x2, l2.y2, &X, &Y);
  double h = 0;
  if ((r >= 1 && r <= 8) || r == 10) {
    double d1 = 0, d2 = 0, f1x, f1y, f2x, f2y;
    int c1 = 0, c2 = 0;
    SGE_MinLenLinPnt_02(l1.x1, l1.y1, l1.x2, l1.y2, l1.px, l1.py, &d1, &c1, &f1x, &f1y);
    SGE_MinLenLinPnt_02(l2.x1, l2.y1, l2.x2, l2.y2, l2.px, l2.py, &d2, &c2, &f2x, &f2y);
    // A pick whose foot is the crossing itself gives no direction along its line, so no angle can
    // be chosen.
    if (Near(f1x, f1y, X, Y) || Near(f2x, f2y, X, Y)) return -2;
    // The difference of two directions can pass the zero direction: 10 - 350 = -340 degrees
    // becomes 20 after adding a turn, so h is 10. The sign of h is kept for the rotation below;
    // only half takes the absolute value.
    double d = Direction(X, Y, f2x, f2y) - Direction(X, Y, f1x, f1y);
    if (d > kPi) d -= kTwoPi;
    if (d < -kPi) d += kTwoPi;
    h = d / 2.0;
    *half = std::fabs(h);
    // Lines enclosing less than this cross too far away to be useful and go on to the parallel
    // case below.
    if (std::fabs(h) >= kSmallHalf) {
      // The end of line 1 on the side of its pick.
      const double ux = f1x - X, uy = f1y - Y, vx = l1.x2 - f1x, vy = l1.y2 - f1y;
      double px = l1.x1, py = l1.y1;
      if (ux * vx > 0 || uy * vy > 0) px = l1.x2, py = l1.y2;
      // With the foot on the second end v vanishes and the signs above tell nothing, so the end
      // farther from the crossing is taken.
      if ((r == 6 || r == 7 || r == 10) && Near(f1x, f1y, l1.x2, l1.y2)) {
        const bool secondFarther = std::hypot(l1.x2 - X, l1.y2 - Y) > std::hypot(l1.x1 - X, l1.y1 - Y);
        px = secondFarther ? l1.x2 : l1.x1;
        py = secondFarther ? l1.y2 : l1.y1;
      }
      *ax = X, *ay = Y;
      // Turning that end about the crossing by the signed half angle puts it on the bisector
      // between the two picks.
      SGE_PosRotPnt_02(X, Y, px, py, h, bx, by);
      return 0;
    }
  }
  if (r == -2 || ((r >= 1 && r <= 8) || r == 10)) {
    const int side = SGE_RelLinPnt_02(l1.x1, l1.y1, l1.x2, l1.y2, l2.x1, l2.y1);
    if (side != kRight && side != kLeft) return -1;
    const double w = DistanceFrom(l1, l2.x1, l2.y1);
    if (SGE_PosLeaveLin_02(l1.x1, l1.y1, l1.x2, l1.y2, w / 2.0, side, ax, ay, bx, by) != 0) return -1;
    *half = 0;
    return 1;
  }
  return -1;
}

int DRW_ExtensionRubber(const DRW_TangentLine& l, double cx, double cy, double length) {
  double fx, fy;
  const int r = SGE_InterLinPnt_02(l.x1, l.y1, l.x2, l.y2, cx, cy, &fx, &fy);
  if (r != 2 && r != 4) return -1;
  // The dotted line starts at the end nearer to the touching point and runs past that point by
  // length: with the end at 0, the foot at 5 and a length of 3 it stops at 8.
  const bool firstNearer = std::hypot(fx - l.x1, fy - l.y1) <= std::hypot(fx - l.x2, fy - l.y2);
  const double ex = firstNearer ? l.x1 : l.x2, ey = firstNearer ? l.y1 : l.y2;
  double tx, ty;
  if (SGE_PosPntPnt_02(ex, ey, fx, fy, std::hypot(fx - ex, fy - ey) + length, &tx, &ty) < 0) return -1;
  CLI_DotLineRubber(ex, ey, tx, ty, 1.0);
  return 0;
}

// ---- Circle tangent to two lines ---------------------------------------------------------

CAD_TangentCircle2ComClass::CAD_TangentCircle2ComClass() {
  m_picksElements = m_repaintOnRestart = true;
  m_fields = {DRW_Shown(kShownRadius, &m_displayed), DRW_Typed("指定半径", &m_specified)};
  m_steps = {DRW_PromptText(kFirstLine), DRW_PromptText(kSecondLine), DRW_PromptText("接円を確定してください", 1)};
}

int CAD_TangentCircle2ComClass::Init() {
  m_result = 0;
  m_specified = m_displayed = 0;
  m_candidate = false;
  return DRW_StepComClass::Init();
}

int CAD_TangentCircle2ComClass::GetParam(double* values) {
  DRW_StepComClass::GetParam(values);
  // The shown radius is the first value and the typed one the second; only the first is blanked.
  if (m_step < 2) values[0] = 0;  // no circle before both lines
  return 0;
}

void CAD_TangentCircle2ComClass::SetParam(double* values) {
  const double r = values[1];
  if (!DRW_Finite(&r, 1)) return;
  // Between parallel lines the radius is fixed by their gap, so a typed one is refused and set
  // back to 0, the value that means no typed radius.
  if (m_step >= 2 && m_result == 1) {
    if (r != 0) Error("指定された線分は平行なため、指定半径は無効です");
    m_specified = 0;
    return;
  }
  if (r < 0) {
    Error("指定半径には正数値を入力してください");
    return;
  }
  m_specified = r;
}

int CAD_TangentCircle2ComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    if (PickLine(x, y, &m_line1) != 1) return 0;
    Mark(m_line1);
    Next();
    return 0;
  }
  if (m_step == 1) {
    DRW_TangentLine l;
    if (PickLine(x, y, &l) != 1) return 0;
    const int r = DRW_TangentBisector(m_line1, l, &m_ax, &m_ay, &m_bx, &m_by, &m_half);
    if (r < 0) {
      if (!l.SameElement(m_line1)) Error("指定された直線はすでに選択されています");
      return 0;
    }
    // Stored only after the bisector exists, so a refused line leaves the step and the kept line
    // as they were.
    m_line2 = l;
    m_result = r;
    Mark(m_line2);
    CLI_ResetSelPointCursor();
    Next();
    m_candidate = false;
    return 0;
  }
  // The click confirms the circle of the last move; without one, the
  // circle at the click.
  if (!m_candidate) LButtonUpMove(x, y);
  if (!m_candidate || CLI_CreatePrimCircle(m_cx, m_cy, m_displayed, 0, 0) < 0) return 0;
  return Finished();
}

int CAD_TangentCircle2ComClass::LButtonUpMove(double x, double y) {
  if (m_step != 2) return 0;
  // Without a typed radius the centre is the pointer's foot on the bisector. A radius typed before
  // the second pick is passed over here if the lines prove parallel.
  if (m_specified == 0 || m_result == 1) {
    double fx, fy;
    if (SGE_InterLinPnt_02(m_ax, m_ay, m_bx, m_by, x, y, &fx, &fy) < 0) return 0;
    m_cx = fx, m_cy = fy;
    m_displayed = DistanceFrom(m_line1, fx, fy);
    m_candidate = true;
  } else if (m_specified >= kNear) {
    m_displayed = m_specified;
    // The centre lies radius / sin(half) from the crossing: radius 10 and a half angle of 30
    // degrees give 20. The sine cannot vanish, because a result of 0 comes only with a half angle
    // from kSmallHalf up to a right angle.
    const double e = m_specified / std::sin(m_half);
    double c1x, c1y, c2x, c2y;
    SGE_PosPntPnt_02(m_ax, m_ay, m_bx, m_by, e, &c1x, &c1y);
    SGE_PosPntPnt_02(m_ax, m_ay, m_bx, m_by, -e, &c2x, &c2y);
    // The circle fits into the picked angle and into the opposite one; the centre nearer to the
    // pointer wins.
    const bool first = std::hypot(c1x - x, c1y - y) <= std::hypot(c2x - x, c2y - y);
    m_cx = first ? c1x : c2x;
    m_cy = first ? c1y : c2y;
    m_candidate = true;
  }
  if (!m_candidate) return 0;
  DRW_ExtensionRubber(m_line1, m_cx, m_cy, m_displayed);
  DRW_ExtensionRubber(m_line2, m_cx, m_cy, m_displayed);
  CLI_DotRubber(m_cx, m_cy, 1.0);
  CLI_CircleRubber(m_cx, m_cy, m_displayed, 1.0);
  return 0;
}

int CAD_TangentCircle2ComClass::BackSpace(double x, double y) {
  // The marking comes before the base class steps back, as it depends on the step being left.
  if (m_step == 2) MarkAgain(&m_line1, 1);
  return DRW_StepComClass::BackSpace(x, y);
}

// ---- Circle tangent to three lines --------------------------------------------------------

CAD_TangentCircle3ComClass::CAD_TangentCircle3ComClass() {
  m_picksElements = m_repaintOnRestart = true;
  m_fields = {DRW_Shown(kShownRadius, &m_r[0])};  // GetParam shows the chosen circle's
  m_steps = {DRW_PromptText(kFirstLine), DRW_PromptText(kSecondLine), DRW_PromptText(kThirdLine, 1),
             DRW_PromptText("接円を選択してください", 2)};
}

int CAD_TangentCircle3ComClass::Init() {
  m_selected = -1;
  m_candidates = 0;
  return DRW_StepComClass::Init();
}

int CAD_TangentCircle3ComClass::GetParam(double* values) {
  // The field is bound to the first radius, so the chosen circle's radius is put in its place
  // here; 0 stands for no choice.
  values[0] = m_step >= 3 && m_selected >= 0 ? m_r[m_selected] : 0.0;
  return 0;
}

// Returns 1 when the third line is accepted and the circles are computed, 0 when the user has to
// pick again.
int CAD_TangentCircle3ComClass::PickThird(double x, double y) {
  DRW_TangentLine l3;
  if (PickLine(x, y, &l3) != 1) return 0;
  DRW_TangentLine& l1 = m_lines[0];
  DRW_TangentLine& l2 = m_lines[1];
  double x23, y23, bx23, by23, x13, y13, bx13, by13, half;
  const int r23 = DRW_TangentBisector(l2, l3, &x23, &y23, &bx23, &by23, &half);
  if (r23 < 0) {
    if (!l3.SameElement(l2)) Error("指定された直線はすでに選択されています");
    return 0;
  }
  int mode = m_mode;
  if (mode == 1 && r23 == 1) {
    Error("すべての線分が平行です");
    return 0;
  }
  // Modes name the parallel pair: 0 none, 1 the first and second line, 2 the second and third, 3
  // the first and third.
  if (mode == 0 && r23 == 1) mode = 2;
  const int r13 = DRW_TangentBisector(l1, l3, &x13, &y13, &bx13, &by13, &half);
  if (r13 < 0) {
    if (!l3.SameElement(l1)) Error("指定された直線はすでに選択されています");
    return 0;
  }
  if (mode == 0 && r13 == 1) mode = 3;
  // Three lines through one point enclose no triangle, so the bisectors would meet only in that
  // point, at radius 0.
  if (mode == 0 && Near(m_x12, m_y12, x13, y13)) {
    Error("すべての線分が１点で交わります");
    return 0;
  }
  // Members are written only from here on, so a refused third line changes nothing.
  m_mode = mode;
  m_lines[2] = l3;
  Mark(l3);
  // The second bisectors, at right angles to the first.
  double e12x = 0, e12y = 0, e23x = 0, e23y = 0, e13x = 0, e13y = 0;
  // Two crossing lines have two bisectors, one for each pair of opposite angles. The parallel pair
  // is left out, as it has only its middle line.
  if (mode != 1) SGE_PosRotPnt_02(m_x12, m_y12, m_bx12, m_by12, kPi / 2, &e12x, &e12y);
  if (mode != 2) SGE_PosRotPnt_02(x23, y23, bx23, by23, kPi / 2, &e23x, &e23y);
  if (mode != 3) SGE_PosRotPnt_02(x13, y13, bx13, by13, kPi / 2, &e13x, &e13y);
  const double ax = m_x12, ay = m_y12, bx = m_bx12, by = m_by12;
  m_candidates = 0;
  auto add = [&](double p1x, double p1y, double p2x, double p2y, double q1x, double q1y, double q2x, double q2y) {
    double cx, cy;
    if (!Meet(p1x, p1y, p2x, p2y, q1x, q1y, q2x, q2y, &cx, &cy)) return;
    m_cx[m_candidates] = cx, m_cy[m_candidates] = cy;
    ++m_candidates;
  };
  if (mode == 0) {
    add(ax, ay, bx, by, x13, y13, bx13, by13);
    add(ax, ay, bx, by, x13, y13, e13x, e13y);
    add(ax, ay, e12x, e12y, x13, y13, bx13, by13);
    add(ax, ay, e12x, e12y, x13, y13, e13x, e13y);
    m_vx[0] = m_x12, m_vy[0] = m_y12;
    m_vx[1] = x23, m_vy[1] = y23;
    m_vx[2] = x13, m_vy[2] = y13;
    for (int i = 0; i < 3; ++i) m_polyX[i] = m_vx[i], m_polyY[i] = m_vy[i];
    // The first vertex is repeated to close the triangle, which is why the polygon has 4 points.
    m_polyX[3] = m_vx[0], m_polyY[3] = m_vy[0];
    if (m_candidates == 4) {
      // The inscribed circle's centre first.
      int index = 0;
      for (int k = 0; k < 4; ++k)
        if (SGE_RelPntPly_02(m_cx[k], m_cy[k], 4, m_polyX, m_polyY, &index) == SGE_PPR_INSIDE) {
          std::swap(m_cx[0], m_cx[k]);
          std::swap(m_cy[0], m_cy[k]);
          break;
        }
      // The escribed ones and the vertices by their directions from it.
      auto byDirection = [&](double* xs, double* ys, int n) {
        // A plain exchange sort, enough for three points; x and y are swapped together. Select
        // relies on the ascending vertex directions and on the inscribed centre at index 0.
        for (int i = 0; i < n; ++i)
          for (int j = i + 1; j < n; ++j)
            if (Direction(m_cx[0], m_cy[0], xs[j], ys[j]) < Direction(m_cx[0], m_cy[0], xs[i], ys[i])) {
              std::swap(xs[i], xs[j]);
              std::swap(ys[i], ys[j]);
            }
      };
      byDirection(m_cx + 1, m_cy + 1, 3);
      byDirection(m_vx, m_vy, 3);
    }
  } else if (mode == 1) {
    // With a parallel pair the middle line meets the two bisectors of another pair: two circles,
    // one on each side of the crossing line.
    add(ax, ay, bx, by, x13, y13, bx13, by13);
    add(ax, ay, bx, by, x13, y13, e13x, e13y);
  } else if (mode == 2) {
    add(ax, ay, bx, by, x23, y23, bx23, by23);
    add(ax, ay, e12x, e12y, x23, y23, bx23, by23);
  } else {
    add(ax, ay, bx, by, x13, y13, bx13, by13);
    add(ax, ay, e12x, e12y, x13, y13, bx13, by13);
  }
  // Radii are computed after the reordering, so that each index names the same circle in m_cx,
  // m_cy and m_r. Any of the three lines would serve for the distance.
  for (int k = 0; k < m_candidates; ++k) m_r[k] = DistanceFrom(l1, m_cx[k], m_cy[k]);
  CLI_ResetSelPointCursor();
  m_selected = -1;  // chosen anew by the pointer, never left from the last figure
  return 1;
}

int CAD_TangentCircle3ComClass::LButtonUp(double x, double y) {
  if (m_step == 0) {
    if (PickLine(x, y, &m_lines[0]) != 1) return 0;
    Mark(m_lines[0]);
  } else if (m_step == 1) {
    DRW_TangentLine l;
    if (PickLine(x, y, &l) != 1) return 0;
    double half;
    const int mode = DRW_TangentBisector(m_lines[0], l, &m_x12, &m_y12, &m_bx12, &m_by12, &half);
    if (mode < 0) {
      if (!l.SameElement(m_lines[0])) Error("指定された直線はすでに選択されています");
      return 0;
    }
    m_mode = mode;
    m_lines[1] = l;
    Mark(l);
  } else if (m_step == 2) {
    if (!PickThird(x, y)) return 0;
  } else {
    // A click without a move before it has no choice yet, so it chooses at its own position first.
    if (m_selected < 0) Select(x, y);
    if (m_selected < 0 || CLI_CreatePrimCircle(m_cx[m_selected], m_cy[m_selected], m_r[m_selected], 0, 0) < 0) return 0;
    return Finished();
  }
  Next();
  return 0;
}

void CAD_TangentCircle3ComClass::Select(double x, double y) {
  if (m_mode == 0) {
    if (m_candidates != 4) return;
    int index = 0;
    const int rel = SGE_RelPntPly_02(x, y, 4, m_polyX, m_polyY, &index);
    if (rel == SGE_PPR_INSIDE) {
      m_selected = 0;
      return;
    }
    if (rel != SGE_PPR_OUTSIDE) return;  // on an edge or a vertex: the choice stays
    const double a = Direction(m_cx[0], m_cy[0], x, y);
    double phi[3];
    for (int i = 0; i < 3; ++i) phi[i] = Direction(m_cx[0], m_cy[0], m_vx[i], m_vy[i]);
    auto dir = [&](int k) { return Direction(m_cx[0], m_cy[0], m_cx[k], m_cy[k]); };
    // Seen from the inscribed centre, the vertices divide the plane into three sectors with one
    // escribed centre in each. With vertices at 90, 210 and 330 degrees, a pointer at 20 lies in
    // the sector that passes the zero direction, and the centre at 30 is chosen.
    if (a < phi[0] || a > phi[2]) {
      for (int k = 1; k < 4; ++k)
        if (dir(k) < phi[0] || dir(k) > phi[2]) {
          m_selected = k;
          return;
        }
      return;
    }
    // For the same vertices a pointer at 100 gives j = 0, the sector from 90 to 210, and the
    // centre at 150.
    int j = (phi[0] < a && a < phi[1]) ? 0 : 1;
    for (int k = 1; k < 4; ++k)
      if (phi[j] < dir(k) && dir(k) < phi[j + 1]) {
        m_selected = k;
        return;
      }
    return;
  }
  // The side of the line that crosses the two parallel ones.
  const DRW_TangentLine& across = m_lines[m_mode == 1 ? 2 : m_mode == 2 ? 0 : 1];
  const int side = SGE_RelLinPnt_02(across.x1, across.y1, across.x2, across.y2, x, y);
  // If the pointer's side matches no centre, the earlier choice stays.
  for (int k = 0; k < m_candidates; ++k)
    if (SGE_RelLinPnt_02(across.x1, across.y1, across.x2, across.y2, m_cx[k], m_cy[k]) == side) {
      m_selected = k;
      return;
    }
}

int CAD_TangentCircle3ComClass::LButtonUpMove(double x, double y) {
  if (m_step != 3) return 0;
  Select(x, y);
  if (m_selected < 0) return 0;
  const int k = m_selected;
  CLI_DotRubber(m_cx[k], m_cy[k], 1.0);
  CLI_CircleRubber(m_cx[k], m_cy[k], m_r[k], 1.0);
  CLI_OutputPrompt(const_cast<char*>("接円を確定してください"), 0);
  for (const DRW_TangentLine& l : m_lines) DRW_ExtensionRubber(l, m_cx[k], m_cy[k], m_r[k]);
  return 0;
}

int CAD_TangentCircle3ComClass::BackSpace(double x, double y) {
  // Leaving step 2 keeps one line marked, leaving step 3 two. The choice is cleared as well,
  // because its circles depended on the third line.
  if (m_step >= 2) MarkAgain(m_lines, m_step - 1);
  if (m_step == 3) m_selected = -1;
  return DRW_StepComClass::BackSpace(x, y);
}
