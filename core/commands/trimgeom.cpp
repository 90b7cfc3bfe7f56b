#include "core/commands/trimgeom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/geometry/sge_base.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_inter.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_relations.h"
#include "core/geometry/sge_types.h"

namespace {

constexpr double kTwoPi = 6.283185307;
constexpr double kNear = 0.001;

struct Pt {
  double x = 0, y = 0;
};

double Dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }
bool Near(Pt a, Pt b) { return Dist(a, b) < kNear; }

// The counter-clockwise angle at c from the direction to a to that to b,
// in [0, 2 pi).
double Ccw(Pt c, Pt a, Pt b) {
  double d = std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x);
  while (d < 0) d += 2 * M_PI;
  while (d >= 2 * M_PI) d -= 2 * M_PI;
  return d;
}
// The unsigned angle at c between the directions to a and to b.
double Between(Pt c, Pt a, Pt b) {
  double d = Ccw(c, a, b);
  return d > M_PI ? 2 * M_PI - d : d;
}
// Angles within t of each other, either way round.
bool SameAngle(Pt c, Pt a, Pt b, double t) { return Between(c, a, b) < t; }

// ----- lines -----

struct Line {
  Pt a, b;
};

void PutLine(double* out, Pt s, Pt e) { out[0] = s.x, out[1] = s.y, out[2] = e.x, out[3] = e.y; }

// The side of p against the cutting line (1 right, 2 left, else on it).
int Side(const Line& l, Pt p) { return SGE_RelLinPnt_02(l.a.x, l.a.y, l.b.x, l.b.y, p.x, p.y); }

Pt Foot(const Line& l, Pt p) {
  Pt f = p;
  if (SGE_InterLinPnt_02(l.a.x, l.a.y, l.b.x, l.b.y, p.x, p.y, &f.x, &f.y) < 0) return p;
  return f;
}

double LineDist(const Line& l, Pt p) {
  const double dx = l.b.x - l.a.x, dy = l.b.y - l.a.y, len = std::hypot(dx, dy);
  if (len < 1e-10) return Dist(l.a, p);
  return std::fabs(dx * (p.y - l.a.y) - dy * (p.x - l.a.x)) / len;
}

// What a closed cutting curve answers a picked line: the result code of the
// segment intersection (1 both crossings on the line, 2 only the first, 3
// only the second, 4 neither, 5 touching on it, 6 touching beyond, 7 none)
// with the crossings ordered from A, and its inside and on-curve tests.
struct ClosedCurve {
  std::function<int(const Line&, Pt*, Pt*)> cross;
  std::function<int(Pt)> rel;  // 1 on, 2 centre, 3 outside, 4 inside
  Pt centre;
  bool Inside(Pt p) const {
    const int r = rel(p);
    return r == 4 || r == 2;
  }
  bool On(Pt p) const { return rel(p) == 1; }
};

// The joint rule of a double line of several pairs: a lengthening towards
// the reference point is refused at the joints between pairs.
bool JointRefused(bool jointRule, LONG element, const Line& l, Pt ref) {
  if (!jointRule) return false;
  const double da = Dist(ref, l.a), db = Dist(ref, l.b);
  return element <= 1 ? db < da : da < db;
}

// The part from the crossing to the end on the pick's side.
void PickSide(const Line& ln, bool nearB, Pt x, double* out) {
  if (nearB)
    PutLine(out, x, ln.b);
  else
    PutLine(out, ln.a, x);
}

// Both crossings of the curve's carrier lie beyond the picked line: picked
// inside the curve, the line goes out to the crossing beyond the pick's end;
// outside, the end nearer the curve goes out to the nearer crossing.
void NeitherOnLine(const ClosedCurve& cc, const Line& ln, Pt p, Pt x1, Pt x2, double* out) {
  if (cc.Inside(p)) {
    if (Dist(ln.b, p) <= Dist(ln.a, p))
      PutLine(out, ln.a, x2);
    else
      PutLine(out, x1, ln.b);
  } else if (Dist(ln.b, cc.centre) <= Dist(ln.a, cc.centre)) {
    PutLine(out, ln.a, x1);
  } else {
    PutLine(out, x2, ln.b);
  }
}

int LineByLine(const Line& cut, const Line& ln, Pt p, double* out) {
  Pt x;
  const int code = SGE_InterLinLin_02(cut.a.x, cut.a.y, cut.b.x, cut.b.y, ln.a.x, ln.a.y, ln.b.x, ln.b.y, &x.x, &x.y);
  switch (code) {
    case 1:
    case 5:
    case 6: {
      const Pt f = Foot(ln, p);
      const int rab = SGE_RelLinPnt_02(ln.a.x, ln.a.y, ln.b.x, ln.b.y, f.x, f.y);
      if (rab == SGE_RelLinPnt_02(ln.a.x, ln.a.y, x.x, x.y, f.x, f.y))
        PutLine(out, ln.a, x);
      else if (rab == SGE_RelLinPnt_02(ln.b.x, ln.b.y, x.x, x.y, f.x, f.y))
        PutLine(out, ln.b, x);
      return TRM_OK;
    }
    case 2:
    case 8: return TRM_OK;
    case 3:
    case 4:
    case 7:
    case 10:
      if (Dist(ln.b, x) <= Dist(ln.a, x))
        PutLine(out, ln.a, x);
      else
        PutLine(out, x, ln.b);
      return TRM_OK;
    case -1: return TRM_DEGENERATE;
    case -2: return TRM_PARALLEL;
    case -3: return TRM_OVERLAP;
    default: return TRM_COLLINEAR_APART;
  }
}

int LineByClosed(const ClosedCurve& cc, const Line& ln, Pt p, bool joint, LONG element, double* out) {
  Pt x1, x2;
  const int code = cc.cross(ln, &x1, &x2);
  const bool nearB = Dist(ln.b, p) <= Dist(ln.a, p);
  switch (code) {
    case 1:
      if (cc.Inside(p))
        PutLine(out, x1, x2);
      else if (nearB)
        PutLine(out, x2, ln.b);
      else
        PutLine(out, ln.a, x1);
      return TRM_OK;
    case 2:
      if (cc.On(ln.a))
        PutLine(out, ln.a, x2);
      else PickSide(ln, nearB, x1, out);
      return TRM_OK;
    case 3:
      if (cc.On(ln.b))
        PutLine(out, x1, ln.b);
      else PickSide(ln, nearB, x2, out);
      return TRM_OK;
    case 4:
      if (JointRefused(joint, element, ln, cc.centre)) return TRM_JOINT;
      NeitherOnLine(cc, ln, p, x1, x2, out);
      return TRM_OK;
    case 5:
      PickSide(ln, nearB, x1, out);
      return TRM_OK;
    case 6:
      if (JointRefused(joint, element, ln, cc.centre)) return TRM_JOINT;
      if (Dist(ln.b, x1) <= Dist(ln.a, x1))
        PutLine(out, ln.a, x1);
      else
        PutLine(out, x1, ln.b);
      return TRM_OK;
    default: return TRM_NO_CROSSING;
  }
}

// A cutting arc or elliptic arc: the segment intersection with the piece
// alone (results as SGE_InterLinArc_02: 1-4 two crossings on the piece with
// the line codes of the closed curve, 5 one on the piece and the line, 6 one
// on the piece beyond the line, 7 touching on the line, 8 touching beyond
// it, 9 none on the piece), falling back to the whole curve.
int LineByPiece(const std::function<int(const Line&, Pt*, Pt*)>& piece, const ClosedCurve& whole, const Line& ln,
                Pt p, bool joint, LONG element, double* out) {
  Pt x1, x2;
  const int code = piece(ln, &x1, &x2);
  const bool nearB = Dist(ln.b, p) <= Dist(ln.a, p);
  auto toNearerEnd = [&](Pt x) {
    if (Dist(ln.b, x) <= Dist(ln.a, x))
      PutLine(out, ln.a, x);
    else
      PutLine(out, x, ln.b);
  };
  switch (code) {
    case 1: return LineByClosed(whole, ln, p, joint, element, out);
    case 2:
    case 3: {
      const Pt x = code == 2 ? x1 : x2, other = code == 2 ? x2 : x1;
      if (Dist(x, ln.a) >= kNear && Dist(x, ln.b) >= kNear) {
        PickSide(ln, nearB, x, out);
      } else if (Dist(x, ln.a) < kNear && whole.On(ln.a) && whole.Inside(ln.b)) {
        PutLine(out, ln.a, other);
      } else if (Dist(x, ln.b) < kNear && whole.On(ln.b) && whole.Inside(ln.a)) {
        PutLine(out, other, ln.b);
      }
      return TRM_OK;
    }
    case 4: {
      const Pt ref = element <= 1 ? x1 : x2;
      if (JointRefused(joint, element, ln, ref)) return TRM_JOINT;
      NeitherOnLine(whole, ln, p, x1, x2, out);
      return TRM_OK;
    }
    case 5:
      if (Dist(x1, ln.a) < kNear || Dist(x1, ln.b) < kNear) return LineByClosed(whole, ln, p, joint, element, out);
      PickSide(ln, nearB, x1, out);
      return TRM_OK;
    case 6:
    case 8:
      if (JointRefused(joint, element, ln, x1)) return TRM_JOINT;
      toNearerEnd(x1);
      return TRM_OK;
    case 7:
      PickSide(ln, nearB, x1, out);
      return TRM_OK;
    default: return LineByClosed(whole, ln, p, joint, element, out);
  }
}

// ----- arcs and elliptic arcs -----

// The picked arc or elliptic arc as the rules see it: centre, ends, the
// angular tolerance, and whether the pick lies nearer its end.
struct Curve {
  Pt c, s, e;
  double t = 0;
  bool pickNearEnd = false;  // aE <= aS
};

Curve MakeCurve(Pt c, Pt s, Pt e, Pt p) {
  Curve k{c, s, e, 0, false};
  const double r = Dist(s, c);
  k.t = r > 1e-10 ? 0.0573 / r : 0.0573;
  k.pickNearEnd = Between(c, p, e) <= Between(c, s, p);
  return k;
}

// The arc-by-line rule for arcs and elliptic arcs alike. onElement gives
// the intersection of the cutting segment with the element (results as
// SGE_InterLinArc_02), whole that with its whole carrier (as
// SGE_InterLinCir_02).
int CurveByLine(const Line& cut, Curve& k, Pt p, const std::function<int(Pt*, Pt*)>& onElement,
                const std::function<int(Pt*, Pt*)>& whole) {
  Pt x1, x2;
  const int code = onElement(&x1, &x2);
  const int sS = Side(cut, k.s), sE = Side(cut, k.e), sP = Side(cut, p);
  if (code >= 1 && code <= 4) {
    const int k1 = SameAngle(k.c, k.s, x1, k.t) ? 1 : SameAngle(k.c, k.s, x2, k.t) ? 2 : 0;
    const int k2 = SameAngle(k.c, k.e, x1, k.t) ? 1 : SameAngle(k.c, k.e, x2, k.t) ? 2 : 0;
    if ((k1 == 1 && k2 == 2) || (k1 == 2 && k2 == 1)) return TRM_OK;
    if (k1 == 0 && k2 == 0) {
      const bool sidesSE = sS == sE && (sS == 1 || sS == 2);
      if (sidesSE && (sP == 1 || sP == 2) && sP != sS) {
        k.s = sS == 1 ? x2 : x1;
        k.e = sS == 1 ? x1 : x2;
      } else if (sidesSE && sP == sS) {
        if (k.pickNearEnd)
          k.s = sS == 1 ? x1 : x2;
        else
          k.e = sS == 1 ? x2 : x1;
      }
    } else if (k1 == 0) {
      const Pt other = k2 == 1 ? x2 : x1;
      (sS == sP ? k.e : k.s) = other;
    } else {
      const Pt other = k1 == 1 ? x2 : x1;
      (sE == sP ? k.s : k.e) = other;
    }
    return TRM_OK;
  }
  if (code == 5 || code == 6) {
    if (Near(x1, k.s) || Near(x1, k.e)) {
      Pt y1, y2;
      if (whole(&y1, &y2) >= 1) {
        const Pt z = Dist(y1, x1) >= Dist(y2, x1) ? y1 : y2;
        (Near(x1, k.s) ? k.e : k.s) = z;
      }
    } else if (k.pickNearEnd) {
      (sE == sP ? k.s : k.e) = x1;
    } else {
      (sS == sP ? k.e : k.s) = x1;
    }
    return TRM_OK;
  }
  if (code == 7 || code == 8) {
    if (k.pickNearEnd) {
      if (!SameAngle(k.c, k.e, x1, k.t)) k.s = x1;
    } else if (!SameAngle(k.c, k.s, x1, k.t)) {
      k.e = x1;
    }
    return TRM_OK;
  }
  // No crossing on the element: it is lengthened along its carrier.
  Pt y1, y2;
  const int w = whole(&y1, &y2);
  if (w < 1 || w == 7) return TRM_NO_CROSSING;
  if (w <= 4) {
    if (k.pickNearEnd)
      k.e = sS == 1 ? y2 : y1;
    else
      k.s = sS == 1 ? y1 : y2;
  } else if (w == 5) {
    (k.pickNearEnd ? k.e : k.s) = y1;
  }
  return TRM_OK;
}

// Arc by a circle (the cutting circle or the whole circle of a cutting arc).
int ArcByCircle(Pt cc, double rc, const double* arc, Curve& k, Pt p) {
  Pt x1, x2;
  int n = 0;
  const int code = SGE_InterCirArc_02(cc.x, cc.y, rc, arc[0], arc[1], arc[2], arc[3], arc[5], &n, &x1.x, &x1.y, &x2.x,
                                      &x2.y);
  if (code < 0 && code != 4) n = 0;
  auto rel = [&](Pt q) { return SGE_RelPntCir_02(q.x, q.y, cc.x, cc.y, rc); };
  auto inside = [&](Pt q) {
    const int r = rel(q);
    return r == 4 || r == 2;
  };
  if (n == 2) {
    const bool sIn = inside(k.s) && inside(k.e);
    if (inside(p)) {
      if (sIn) {
        if (k.pickNearEnd)
          k.s = x1;
        else
          k.e = x2;
      } else {
        k.s = x1, k.e = x2;
      }
    } else if (sIn) {
      k.s = x2, k.e = x1;
    } else if (k.pickNearEnd) {
      k.s = x2;
    } else {
      k.e = x1;
    }
    return TRM_OK;
  }
  Pt y1, y2;
  int m = 0;
  const int cc2 = SGE_InterCirCir_02(cc.x, cc.y, rc, arc[0], arc[1], arc[2], &m, &y1.x, &y1.y, &y2.x, &y2.y);
  if (n == 1) {
    if (rel(k.s) == 1) {
      if (m == 2) k.e = Dist(y1, k.s) >= Dist(y2, k.s) ? y1 : y2;
    } else if (rel(k.e) == 1) {
      if (m == 2) k.s = Dist(y1, k.e) >= Dist(y2, k.e) ? y1 : y2;
    } else if (k.pickNearEnd) {
      k.s = x1;
    } else {
      k.e = x1;
    }
    return TRM_OK;
  }
  if (cc2 == 6) return TRM_CONCENTRIC;
  if (m == 2) {
    const bool bothIn = rel(k.s) == 4 && rel(k.e) == 4;
    if (k.pickNearEnd)
      k.e = bothIn ? y2 : y1;
    else
      k.s = bothIn ? y1 : y2;
    return TRM_OK;
  }
  if (m == 1) {
    (k.pickNearEnd ? k.s : k.e) = y1;
    return TRM_OK;
  }
  return TRM_NO_CROSSING;
}

// An arc or elliptic arc by a closed curve through all crossings of its
// whole carrier with the curve, each flagged as lying beyond the element.
int CurveByClosed(int count, const Pt* x, const bool* beyond, double sweep, Curve& k, Pt p) {
  if (count <= 0) return TRM_NO_CROSSING;
  struct Cross {
    Pt p;
    bool beyond;
    double angle;
  } c[4];
  const int n = std::min(count, 4);
  for (int i = 0; i < n; ++i) c[i] = {x[i], beyond[i], Near(x[i], k.s) ? 0.0 : Ccw(k.c, k.s, x[i])};
  for (int i = 1; i < n; ++i)  // a swap only when strictly smaller
    for (int j = i; j > 0 && c[j].angle < c[j - 1].angle; --j) std::swap(c[j], c[j - 1]);
  double a = Ccw(k.c, k.s, p);
  if (a > sweep) a = Dist(k.e, p) <= Dist(k.s, p) ? sweep : 0.0;
  if (n == 1) {
    (k.pickNearEnd ? k.s : k.e) = c[0].p;
    return TRM_OK;
  }
  bool allBeyond = true;
  for (int i = 0; i < n; ++i) allBeyond = allBeyond && c[i].beyond;
  if (allBeyond) {
    if (k.pickNearEnd)
      k.e = c[0].p;
    else
      k.s = c[n - 1].p;
    return TRM_OK;
  }
  if (Near(c[0].p, k.s)) {
    k.e = c[1].p;
  } else if (Near(c[0].p, k.e)) {
    k.s = c[n - 1].p;
  } else {
    int last = -1;
    for (int i = 0; i < n; ++i)
      if (c[i].angle <= a) last = i;
    if (last >= 0) k.s = c[last].p;
    if (last + 1 < n && !c[last + 1].beyond) k.e = c[last + 1].p;
  }
  return TRM_OK;
}

// The new arc from its moved ends: counter-clockwise, the end angle above
// the start angle.
void PutAngles(const Curve& k, double* start, double* sweep) {
  double a0 = 0, a1 = 0;
  SGE_Angle2Pnt_02(k.c.x, k.c.y, k.s.x, k.s.y, &a0);
  SGE_Angle2Pnt_02(k.c.x, k.c.y, k.e.x, k.e.y, &a1);
  if (a1 < a0) a1 += kTwoPi;
  *start = a0;
  *sweep = a1 - a0;
}

// The element data of a cutting edge as a closed curve (a circle, or an
// ellipse) and as the piece it is.
struct EdgeCurve {
  bool ellipse = false;
  double cx = 0, cy = 0, r = 0;           // circle
  double ax = 0, ay = 0, e = 0;           // ellipse: axis vector and eccentricity
  bool piece = false;                     // an arc or elliptic arc
  double start = 0, sweep = 0;            // of the piece
};

EdgeCurve EdgeOf(const CAD_TrimElemRec& edge) {
  EdgeCurve ec;
  const double* v = edge.V;
  ec.cx = v[0], ec.cy = v[1];
  switch (edge.Kind) {
    case 4: ec.r = v[2]; break;
    case 5: ec.r = v[2], ec.piece = true, ec.start = v[3], ec.sweep = v[5]; break;
    case 10: ec.ellipse = true, ec.ax = v[2], ec.ay = v[3], ec.e = v[4]; break;
    case 11:
      ec.ellipse = true, ec.ax = v[2], ec.ay = v[3], ec.e = v[6], ec.piece = true, ec.start = v[4], ec.sweep = v[5];
      break;
    default: break;
  }
  return ec;
}

ClosedCurve Closed(const EdgeCurve& ec) {
  ClosedCurve cc;
  cc.centre = {ec.cx, ec.cy};
  if (ec.ellipse) {
    cc.cross = [ec](const Line& l, Pt* x1, Pt* x2) {
      int n = 0;
      return SGE_InterLinElp_02(l.a.x, l.a.y, l.b.x, l.b.y, ec.cx, ec.cy, ec.ax, ec.ay, ec.e, &n, &x1->x, &x1->y,
                                &x2->x, &x2->y);
    };
    cc.rel = [ec](Pt q) { return SGE_RelPntElp_02(q.x, q.y, ec.cx, ec.cy, ec.ax, ec.ay, ec.e, kNear); };
  } else {
    cc.cross = [ec](const Line& l, Pt* x1, Pt* x2) {
      int rel = 0, n = 0;
      return SGE_InterLinCir_02(l.a.x, l.a.y, l.b.x, l.b.y, ec.cx, ec.cy, ec.r, &rel, &n, &x1->x, &x1->y, &x2->x,
                                &x2->y);
    };
    cc.rel = [ec](Pt q) { return SGE_RelPntCir_02(q.x, q.y, ec.cx, ec.cy, ec.r); };
  }
  return cc;
}

// The crossings of the picked arc's circle (or elliptic arc's ellipse) with
// a closed cutting curve, flagged beyond the element.
int CarrierCrossings(const EdgeCurve& ec, char kind, const double* v, Pt* x, bool* beyond) {
  double xs[4] = {}, ys[4] = {};
  int kinds[4] = {}, n = 0;
  int rc;
  if (kind == 5) {
    if (ec.ellipse) {
      rc = SGE_InterCirElp_02(v[0], v[1], v[2], ec.cx, ec.cy, ec.ax, ec.ay, ec.e, &n, xs, ys, kinds);
    } else {
      Pt a, b;
      rc = SGE_InterCirCir_02(ec.cx, ec.cy, ec.r, v[0], v[1], v[2], &n, &a.x, &a.y, &b.x, &b.y);
      xs[0] = a.x, ys[0] = a.y, xs[1] = b.x, ys[1] = b.y;
      if (rc == 6) return -6;
    }
    if (rc < 0) return 0;
    for (int i = 0; i < n && i < 4; ++i) {
      x[i] = {xs[i], ys[i]};
      beyond[i] = SGE_RelPntArc_02(xs[i], ys[i], v[0], v[1], v[2], v[3], v[5], 1) == 5;
    }
    return std::min(n, 4);
  }
  if (ec.ellipse)
    rc = SGE_InterElpEArc_02(ec.cx, ec.cy, ec.ax, ec.ay, ec.e, v[0], v[1], v[2], v[3], v[4], v[5], v[6], &n, xs, ys,
                             kinds);
  else
    rc = SGE_InterCirEArc_02(ec.cx, ec.cy, ec.r, v[0], v[1], v[2], v[3], v[4], v[5], v[6], &n, xs, ys, kinds);
  if (rc < 0) return 0;
  for (int i = 0; i < n && i < 4; ++i) {
    x[i] = {xs[i], ys[i]};
    beyond[i] = kinds[i] == 2 || kinds[i] == 4;
  }
  return std::min(n, 4);
}

}  // namespace

void TRM_NormaliseArc(double* v) {
  if (v[5] <= -0.001) {
    std::swap(v[3], v[4]);
    v[5] = -v[5];
  }
  if (v[3] > kTwoPi) v[3] -= kTwoPi;
  if (v[4] > kTwoPi) v[4] -= kTwoPi;
  if (v[2] > 1e-10 && std::fabs(v[4] - v[3] - v[5]) >= 0.0573 / v[2]) {
    v[5] = v[4] - v[3];
    if (v[5] < 0) v[5] += kTwoPi;
  }
}

int TRM_TrimElement(const CAD_TrimElemRec* edge, bool doubleEdge, char kind, const double* in, double px, double py,
                    bool multi, LONG element, double* out) {
  std::memcpy(out, in, 7 * sizeof(double));
  const Pt p{px, py};
  const char ek = edge[0].Kind;
  const bool lineEdge = ek == 2 || ek == 3 || ek == 15;
  const bool joint = kind == 3 && multi;

  if (kind == 2 || kind == 3) {
    const Line ln{{in[0], in[1]}, {in[2], in[3]}};
    if (lineEdge) {
      Line cut{{edge[0].V[0], edge[0].V[1]}, {edge[0].V[2], edge[0].V[3]}};
      if (doubleEdge) {
        const Line other{{edge[1].V[0], edge[1].V[1]}, {edge[1].V[2], edge[1].V[3]}};
        const Pt f = Dist(ln.a, ln.b) < 1e-10 ? p : Foot(ln, p);
        if (LineDist(other, f) <= LineDist(cut, f)) cut = other;
      }
      return LineByLine(cut, ln, p, out);
    }
    const EdgeCurve ec = EdgeOf(edge[0]);
    const ClosedCurve whole = Closed(ec);
    if (!ec.piece) return LineByClosed(whole, ln, p, joint, element, out);
    std::function<int(const Line&, Pt*, Pt*)> piece;
    if (ec.ellipse)
      piece = [ec](const Line& l, Pt* x1, Pt* x2) {
        int n = 0;
        return SGE_InterLinEArc_02(l.a.x, l.a.y, l.b.x, l.b.y, ec.cx, ec.cy, ec.ax, ec.ay, ec.start, ec.sweep, ec.e, &n,
                                   &x1->x, &x1->y, &x2->x, &x2->y);
      };
    else
      piece = [ec](const Line& l, Pt* x1, Pt* x2) {
        int n = 0;
        return SGE_InterLinArc_02(l.a.x, l.a.y, l.b.x, l.b.y, ec.cx, ec.cy, ec.r, ec.start, ec.sweep, &n, &x1->x,
                                  &x1->y, &x2->x, &x2->y);
      };
    return LineByPiece(piece, whole, ln, p, joint, element, out);
  }

  if (kind != 5 && kind != 11) return TRM_NO_CROSSING;
  // The picked curve's ends, counter-clockwise.
  double v[7];
  std::memcpy(v, in, sizeof v);
  Pt s, e;
  if (kind == 5) {
    double sp[2], ep[2];
    SGE_EndpArc_02(v[0], v[1], v[2], v[3], v[5], sp, ep);
    s = {sp[0], sp[1]}, e = {ep[0], ep[1]};
  } else {
    if (v[5] <= -0.001) v[4] += v[5], v[5] = -v[5];
    SGE_EndpEArc_02(v[0], v[1], v[2], v[3], v[4], v[5], v[6], &s.x, &s.y, &e.x, &e.y);
  }
  Curve k = MakeCurve({v[0], v[1]}, s, e, p);
  const double sweep = v[5];
  int r;
  if (lineEdge) {
    Line cut{{edge[0].V[0], edge[0].V[1]}, {edge[0].V[2], edge[0].V[3]}};
    if (doubleEdge) {
      const Line other{{edge[1].V[0], edge[1].V[1]}, {edge[1].V[2], edge[1].V[3]}};
      if (LineDist(other, p) <= LineDist(cut, p)) cut = other;
    }
    std::function<int(Pt*, Pt*)> onElement, whole;
    if (kind == 5) {
      onElement = [&](Pt* a, Pt* b) {
        int n = 0;
        return SGE_InterLinArc_02(cut.a.x, cut.a.y, cut.b.x, cut.b.y, v[0], v[1], v[2], v[3], v[5], &n, &a->x, &a->y,
                                  &b->x, &b->y);
      };
      whole = [&](Pt* a, Pt* b) {
        int rel = 0, n = 0;
        return SGE_InterLinCir_02(cut.a.x, cut.a.y, cut.b.x, cut.b.y, v[0], v[1], v[2], &rel, &n, &a->x, &a->y, &b->x,
                                  &b->y);
      };
    } else {
      onElement = [&](Pt* a, Pt* b) {
        int n = 0;
        return SGE_InterLinEArc_02(cut.a.x, cut.a.y, cut.b.x, cut.b.y, v[0], v[1], v[2], v[3], v[4], v[5], v[6], &n,
                                   &a->x, &a->y, &b->x, &b->y);
      };
      whole = [&](Pt* a, Pt* b) {
        int n = 0;
        return SGE_InterLinElp_02(cut.a.x, cut.a.y, cut.b.x, cut.b.y, v[0], v[1], v[2], v[3], v[6], &n, &a->x, &a->y,
                                  &b->x, &b->y);
      };
    }
    r = CurveByLine(cut, k, p, onElement, whole);
  } else {
    const EdgeCurve ec = EdgeOf(edge[0]);
    if (kind == 5 && !ec.ellipse) {
      r = ArcByCircle({ec.cx, ec.cy}, ec.r, v, k, p);
    } else {
      Pt x[4];
      bool beyond[4] = {};
      const int n = CarrierCrossings(ec, kind, v, x, beyond);
      r = n == -6 ? TRM_CONCENTRIC : CurveByClosed(n, x, beyond, sweep, k, p);
    }
  }
  if (r != TRM_OK) return r;
  double start = 0, sw = 0;
  PutAngles(k, &start, &sw);
  if (kind == 5) {
    out[3] = start, out[4] = start + sw, out[5] = sw;
  } else {
    std::memcpy(out, v, sizeof v);
    out[4] = start, out[5] = sw;
  }
  return TRM_OK;
}
