/*
 * Finds the wall under a point and reads its thickness and its centre line or mid circle from the
 * drawn outline; the rest places points and inserts prims. Both searches treat their output
 * parameters as memory: the caller passes the same variables again together with the previous
 * result, and they decide whether a point off the outline still belongs to that wall. The insert
 * functions share one helper that creates the prim and makes it current before anything is drawn.
 * Four of the functions are put into CMD_Hooks during static initialisation, so other code reaches
 * them without calling them by name.
 */
#include "core/elements/wallscan.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/styles.h"
#include "core/commands/hooks.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relations.h"

namespace {

// Tolerance for coordinates, radii and sweeps alike.
constexpr double kLittle = 0.001;
constexpr double kTwoPi = 6.283185307;

const char* const kStraightWalls[] = {"TKMD:壁（平面）", "TKMD:壁（断面）", "TKMD:間仕切壁（平面）",
                                      "TKMD:間仕切壁（断面）"};
const char* const kArcWalls[] = {"TKMD:円弧壁（平面）", "TKMD:円弧間仕切壁（平面）"};

// The object of the prim when it is one of the types; 0 otherwise, -1 for a
// prim of no object.
template <size_t N>
LONG ObjectOfType(LONG prim, const char* const (&types)[N], short* type) {
  // The prim and then its object become current as a side effect, and ReadThickness depends on
  // that object being current.
  if (CLI_SetCurPrim(prim) != 0) return -1;
  const LONG object = CLI_GetPrimObject();
  if (object <= 0 || CLI_SetCurObject(object) != 0) return -1;
  *type = CLI_GetCurObjectType();
  // An object of type 0 must not match a name whose lookup also gives 0.
  for (const char* t : types)
    if (*type != 0 && CLI_GetObjectTypeId(const_cast<char*>(t)) == *type) return object;
  return 0;
}

// The thickness of the current object from "TKMD:壁厚", when it has one.
void ReadThickness(short type, double* thickness) {
  // The attribute id depends on the object type. Without the attribute the caller's thickness
  // stays as it was, so the parameter needs a sensible value beforehand.
  const short id = CLI_GetSystemAttTypeId(type, const_cast<char*>("TKMD:壁厚"));
  if (id == 0) return;
  char text[256] = {};
  int copy = 0, mask = 0, seq = 0;
  if (CLI_GetSystemAttribute(id, text, &copy, &mask, &seq) == 0) *thickness = std::atof(text);
}

void Copy2(double* to, const double* from) { to[0] = from[0], to[1] = from[1]; }

// Inserts a prim and makes it current, so the style and drawing calls that follow go to it. On
// false the callers draw nothing and still return 0.
bool Styled(short colour, short lstyle) {
  const LONG prim = CLI_InsertPrim();
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return false;
  CLI_SetColor(colour);
  CLI_SetLStyle(lstyle);
  return true;
}

}  // namespace

// Returns the wall's prim when its outline is hit, current when the line hit belongs to no
// straight wall, previous when the point is off any line but inside the last wall, and -1
// otherwise. c1 to c4 and arcFlag carry the last wall between calls. a and b need room for four
// doubles each.
int ELM_ScanWallOutline(int current, int previous, double x, double y, double* thickness, double* angle, double* a,
                        double* b, double* centreStart, double* centreEnd, double* c1, double* c2, double* c3,
                        double* c4, int* arcFlag) {
  LONG prim = -1, element = -1;
  double v[7] = {};
  const char kind = CLI_ScanSingleElementPoint(x, y, &prim, &element, v, 6);
  if (kind < 0) return -1;
  if (kind != 2) {
    if (previous >= 0 && *arcFlag == 0) {
      // The first corner is repeated to close the polygon, which gives five points for four sides.
      double xs[5] = {c1[0], c2[0], c3[0], c4[0], c1[0]}, ys[5] = {c1[1], c2[1], c3[1], c4[1], c1[1]};
      int index = 0;
      if (SGE_RelPntPly_02(x, y, 5, xs, ys, &index) > 1) return previous;
    }
    *angle = 0;
    return -1;
  }
  short type = 0;
  const LONG object = ObjectOfType(prim, kStraightWalls, &type);
  if (object <= 0) return current;
  *arcFlag = 0;
  ReadThickness(type, thickness);
  // The first four lines of the prim, closed.
  double lines[4][4];
  int n = 0;
  // Other element kinds are skipped, and reading stops at four lines, which keeps within the array
  // and leaves out hatch lines drawn after the outline.
  if (CLI_StartPrimData(prim) == 0)
    for (char k = CLI_GetPrimData(v); k != 0 && n < 4; k = CLI_GetPrimData(v))
      if (k == 2) std::memcpy(lines[n++], v, sizeof lines[0]);
  // The fourth line must end where the first begins, within 0.001 on each axis.
  if (n < 4 || std::fabs(lines[3][2] - lines[0][0]) > kLittle || std::fabs(lines[3][3] - lines[0][1]) > kLittle) {
    CLI_OutputMessage(2207);
    return -1;
  }
  std::memcpy(a, lines[0], 4 * sizeof(double));
  std::memcpy(b, lines[1], 4 * sizeof(double));
  Copy2(c1, lines[0]), Copy2(c2, lines[1]), Copy2(c3, lines[2]), Copy2(c4, lines[3]);
  double A[2] = {lines[0][0], lines[0][1]}, B[2] = {lines[1][0], lines[1][1]}, C[2] = {lines[2][0], lines[2][1]};
  // Turns the corners so that A-B is a long face. For (0,-60), (0,60), (1000,60), (1000,-60) the
  // first side is 120 and the second 1000, so A becomes (0,60), B (1000,60) and C (0,-60), a point
  // on the opposite face.
  if (std::hypot(B[0] - A[0], B[1] - A[1]) < std::hypot(C[0] - B[0], C[1] - B[1])) {
    double t[2];
    Copy2(t, A), Copy2(A, B), Copy2(B, C), Copy2(C, t);
  }
  // Orders the face left to right, or bottom to top when it is vertical, so the angle does not
  // depend on the direction the wall was drawn in. C needs no change, as it lies on the other face
  // either way.
  const bool swap = std::fabs(A[0] - B[0]) >= kLittle ? A[0] > B[0] : A[1] > B[1];
  if (swap) {
    double t[2];
    Copy2(t, A), Copy2(A, B), Copy2(B, t);
  }
  SGE_Angle2Pnt_02(A[0], A[1], B[0], B[1], angle);
  // The centre line lies half the thickness from the face A-B, towards the
  // wall's other face.
  const double len = std::hypot(B[0] - A[0], B[1] - A[1]);
  // A face of no length keeps a zero normal, which avoids the division.
  double nx = 0, ny = 0;
  if (len > 0) {
    nx = -(B[1] - A[1]) / len, ny = (B[0] - A[0]) / len;  // to the left of A-B
    // A negative cross product means C lies to the right of A-B, so the normal turns round. In the
    // example it is 1000 * -120, the normal becomes (0,-1), and half of 120 brings the centre line
    // to y = 0.
    const double cross = (B[0] - A[0]) * (C[1] - A[1]) - (B[1] - A[1]) * (C[0] - A[0]);
    if (cross < 0) nx = -nx, ny = -ny;
  }
  const double h = *thickness / 2;
  centreStart[0] = A[0] + nx * h, centreStart[1] = A[1] + ny * h;
  centreEnd[0] = B[0] + nx * h, centreEnd[1] = B[1] + ny * h;
  // Only the first two values of a and b are replaced; the other two keep the end points of the
  // outline's first two lines.
  Copy2(a, centreStart), Copy2(b, centreEnd);
  return static_cast<int>(prim);
}

// A radius of 0 tells the next call that there is no wall to keep, so each -1 result clears it.
// Hitting an element of no arc wall returns current and leaves all outputs alone.
int ELM_ScanArcWallOutline(int current, int previous, double x, double y, double* thickness, double* centre,
                           double* radius, double* start, double* end, double* sweep) {
  LONG prim = -1, element = -1;
  double v[7] = {};
  const char kind = CLI_ScanSingleElementPoint(x, y, &prim, &element, v, 0);
  int result = -1;
  if (kind < 0) {
    result = -1;
  } else if (kind == 0) {
    // Kept while the point lies within half the thickness of the wall's
    // mid circle, on either side of it.
    if (previous >= 0 && *radius > kLittle &&
        std::fabs(*radius - std::hypot(x - centre[0], y - centre[1])) <= *thickness / 2)
      result = previous;
  } else {
    short type = 0;
    const LONG object = ObjectOfType(prim, kArcWalls, &type);
    if (object <= 0) return current;
    ReadThickness(type, thickness);
    double arcs[2][7];
    int pieces = 0, nArcs = 0;
    if (CLI_StartPrimData(prim) == 0)
      for (char k = CLI_GetPrimData(v); k != 0 && pieces < 4; k = CLI_GetPrimData(v)) {
        // Only lines and arcs count towards the four pieces of the outline, so elements drawn
        // after them are not taken for faces.
        if (k != 2 && k != 5) continue;
        ++pieces;
        if (k == 5 && nArcs < 2) std::memcpy(arcs[nArcs++], v, sizeof arcs[0]);
      }
    // Both curved faces are needed, since the mid radius is their mean: 1060 and 940 give 1000.
    if (nArcs < 2) {
      *radius = 0;
      return -1;
    }
    centre[0] = arcs[0][0], centre[1] = arcs[0][1];
    *radius = (arcs[0][2] + arcs[1][2]) / 2;
    // The two faces are drawn in opposite directions; the one with the positive sweep is taken, so
    // start and sweep run counter-clockwise. The end is their plain sum and may pass a full turn.
    const double* s = arcs[0][5] < kLittle ? arcs[1] : arcs[0];
    *start = s[3], *sweep = s[5];
    *end = *start + *sweep;
    result = static_cast<int>(prim);
  }
  if (result == -1) *radius = 0;
  return result;
}

// Codes 2 and 3 move along x, 4 and 7 along y, and 5, 6, 8 and 9 along both. Other codes leave the
// point alone. Code 5 with 10 and 20 takes (0,0) to (10,20).
int ELM_OffsetPointByCode(double* p, double dx, double dy, int code) {
  switch (code) {
    case 2: p[0] += dx; break;
    case 3: p[0] -= dx; break;
    case 4: p[1] += dy; break;
    case 5: p[0] += dx, p[1] += dy; break;
    case 6: p[0] -= dx, p[1] += dy; break;
    case 7: p[1] -= dy; break;
    case 8: p[0] += dx, p[1] -= dy; break;
    case 9: p[0] -= dx, p[1] -= dy; break;
    default: break;
  }
  return 0;
}

// Mode 0 gives the point of a-b nearest to p. Other modes step dist from q along a-b, with the
// sign chosen from the sides of the line c-d on which a and p lie.
int ELM_PlaceAlongSegment(int mode, double* p, double* a, double* b, double* c, double* d, double* q, double dist,
                          double* out) {
  if (mode == 0) {
    // Coinciding ends give no direction to measure along, so a itself is the answer.
    if (std::fabs(a[0] - b[0]) <= kLittle && std::fabs(a[1] - b[1]) <= kLittle) {
      Copy2(out, a);
      return 0;
    }
    double len = 0, near[2] = {a[0], a[1]};
    int code = 0;
    SGE_MinLenLinPnt_02(a, b, p, &len, &code, near);
    Copy2(out, near);
    return 0;
  }
  int r1 = SGE_RelLinPnt_02(c, d, a);
  if (r1 == 4) r1 = 2;
  const int r2 = SGE_RelLinPnt_02(c, d, p);
  const int r3 = SGE_RelLinPnt_02(a, b, q);
  const bool onSegment = r3 == 3 || r3 == 4 || r3 == 5;
  // The distance stays positive when exactly one of the two conditions holds: a and p on the same
  // side, or q on the segment. When both or neither hold it is reversed.
  double s = (r1 == r2) != onSegment ? dist : -dist;
  if (std::fabs(s) > kLittle) {
    // When q sits on b, b can give no direction from q, so a is used instead.
    const bool atB = std::fabs(q[0] - b[0]) < kLittle && std::fabs(q[1] - b[1]) < kLittle;
    SGE_PosPntPnt_02(q, atB ? a : b, s, out);
  } else {
    Copy2(out, q);
  }
  return 0;
}

int ELM_MirrorPointAcrossLine(double* a, double* b, double* p, double* out) {
  const int r = SGE_RelLinPnt_02(a, b, p);
  // A point on the line is its own mirror image and is copied unchanged, free of rounding.
  if (r != 1 && r != 2) {
    Copy2(out, p);
    return 0;
  }
  const double dx = b[0] - a[0], dy = b[1] - a[1], len2 = dx * dx + dy * dy;
  // t is the foot of the perpendicular as a fraction of a-b. For a (0,0), b (10,0), p (3,4) it is
  // 30 / 100 = 0.3, the foot is (3,0) and the image (3,-4).
  const double t = ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2;
  const double fx = a[0] + dx * t, fy = a[1] + dy * t;
  out[0] = 2 * fx - p[0], out[1] = 2 * fy - p[1];
  return 0;
}

// Lays the rectangle out level and then turns it about (cx,cy). With height 100, width 800, margin
// 50 and up 2 at the origin, the corners before turning are (-50,0), (850,0), (850,100) and
// (-50,100).
int ELM_RotatedRectCorners(double cx, double cy, double height, double width, double margin, double angle, int up,
                           double* p1, double* p2, double* p3, double* p4) {
  p1[0] = cx - margin, p1[1] = cy;
  p2[0] = cx + width + margin, p2[1] = cy;
  p3[0] = p2[0], p3[1] = up >= 2 ? cy + height : cy - height;
  p4[0] = p1[0], p4[1] = p3[1];
  // Turning comes last because p3 and p4 are derived from the level p1 and p2.
  for (double* p : {p1, p2, p3, p4}) SGE_PosRotPnt_02(cx, cy, p[0], p[1], angle, &p[0], &p[1]);
  return 0;
}

int ELM_InsertQuadPrim(short colour, short lstyle, double* p1, double* p2, double* p3, double* p4) {
  return ELM_InsertFourPointPrim(colour, lstyle, p1, p2, p3, p4, 0);
}

// A nonzero open leaves out both the fourth side and the pattern.
int ELM_InsertFourPointPrim(short colour, short lstyle, double* p1, double* p2, double* p3, double* p4, short open) {
  if (!Styled(colour, lstyle)) return 0;
  if (open == 0) CLI_SetPattern(CLI_GetCurPattern());
  CLI_SetHideMyself(0);
  CLI_SetHidePartner(1);
  // The two-argument line calls continue from the last point, so the start must be set first.
  CLI_DrawMove(p1[0], p1[1]);
  for (double* p : {p2, p3, p4}) CLI_DrawLine(p[0], p[1]);
  if (open == 0) CLI_DrawLine(p1[0], p1[1]);
  return 0;
}

int ELM_InsertLinePrim(short colour, short lstyle, double* p1, double* p2) {
  if (!Styled(colour, lstyle)) return 0;
  CLI_SetHideMyself(0);
  CLI_SetHidePartner(1);
  CLI_DrawLine(p1[0], p1[1], p2[0], p2[1]);
  return 0;
}

int ELM_InsertCirclePrim(short colour, short lstyle, double* centre, double radius) {
  if (!Styled(colour, lstyle)) return 0;
  CLI_SetPattern(CLI_GetCurPattern());
  CLI_SetHideMyself(0);
  CLI_SetHidePartner(1);
  CLI_DrawCircle(centre[0], centre[1], radius);
  return 0;
}

int ELM_InsertArcPrim(short colour, short lstyle, double* centre, double radius, double start, double sweep) {
  if (!Styled(colour, lstyle)) return 0;
  CLI_SetHideMyself(0);
  CLI_SetHidePartner(1);
  // The end angle is not brought back into one turn; a negative sweep runs clockwise.
  CLI_DrawArc(centre[0], centre[1], radius, start, start + sweep, sweep);
  return 0;
}

namespace {

// The crossing of the line p-q with the circle nearer to p (the second on
// a tie); false when they do not meet.
bool Crossing(const double* p, const double* q, const double* centre, double r, double* out) {
  const double dx = q[0] - p[0], dy = q[1] - p[1];
  const double fx = p[0] - centre[0], fy = p[1] - centre[1];
  // Coefficients of A*t*t + B*t + C = 0 for the point p + t(q-p) on the circle. t is not limited
  // to 0..1, so the line counts beyond p and q too.
  const double A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - r * r;
  const double disc = B * B - 4 * A * C;
  if (A <= 0 || disc < 0) return false;
  const double s = std::sqrt(disc), t1 = (-B - s) / (2 * A), t2 = (-B + s) / (2 * A);
  const double x1 = p[0] + dx * t1, y1 = p[1] + dy * t1, x2 = p[0] + dx * t2, y2 = p[1] + dy * t2;
  // With p at the centre both crossings are equally far and the second wins, which lies towards q:
  // from (0,0) to (1,0) with radius 5 it is (5,0).
  const bool first = std::hypot(x1 - p[0], y1 - p[1]) < std::hypot(x2 - p[0], y2 - p[1]);
  out[0] = first ? x1 : x2, out[1] = first ? y1 : y2;
  return true;
}

double Angle(const double* c, const double* p) {
  double a = std::atan2(p[1] - c[1], p[0] - c[0]);
  if (a < 0) a += kTwoPi;
  return a;
}

// The counter-clockwise angle from the direction c-p to c-q.
double Between(const double* c, const double* p, const double* q) {
  double w = Angle(c, q) - Angle(c, p);
  // Corrects a span that crosses the zero direction: from 350 to 10 degrees the difference is
  // -340, which becomes 20.
  if (w < 0) w += kTwoPi;
  return w;
}

}  // namespace

// Draws the closed band between radii r1 and r2, cut off by the lines a-b and c-d. The band runs
// counter-clockwise from c-d to a-b, so exchanging the two lines gives the rest of the ring.
int ELM_InsertArcBandPrim(short colour, short lstyle, short font, short pattern, double* a, double* b, double* c,
                          double* d, double* centre, double r1, double r2, int hideMyself, int hidePartner) {
  double P1[2], P2[2], P3[2], P4[2];
  // All four crossings are found before the prim is inserted, so a line that misses a circle
  // leaves nothing behind.
  if (!Crossing(a, b, centre, r2, P1) || !Crossing(a, b, centre, r1, P2) || !Crossing(c, d, centre, r1, P3) ||
      !Crossing(c, d, centre, r2, P4))
    return 0;
  if (!Styled(colour, lstyle)) return 0;
  CLI_SetFont(font);
  CLI_SetPattern(pattern);
  CLI_SetHideMyself(hideMyself);
  CLI_SetHidePartner(hidePartner);
  const double s1 = Angle(centre, P3), w1 = Between(centre, P3, P2);
  double e1 = s1 + w1;
  // Brings the end angle back into one turn: 6 + 1 = 7 becomes about 0.717.
  if (e1 > kTwoPi) e1 -= kTwoPi;
  const double s2 = Angle(centre, P4), w2 = Between(centre, P4, P1);
  double e2 = s2 + w2;
  if (e2 > kTwoPi) e2 -= kTwoPi;
  // The pieces join end to end: P1 to P2, back along r1 to P3, across to P4, and forward along r2
  // to P1. The opposite sweeps are what lets the arc search pick a counter-clockwise face.
  CLI_DrawLine(P1[0], P1[1], P2[0], P2[1]);
  CLI_DrawArc(centre[0], centre[1], r1, e1, s1, -w1);
  CLI_DrawLine(P3[0], P3[1], P4[0], P4[1]);
  CLI_DrawArc(centre[0], centre[1], r2, s2, e2, w2);
  return 0;
}

// The parts placement fits its parts into walls through these.
[[maybe_unused]] const bool g_wallHooked =
    (CMD_Hooks().scanWallOutline = ELM_ScanWallOutline, CMD_Hooks().scanArcWallAt = ELM_ScanArcWallOutline,
     CMD_Hooks().wallInsertPoint = ELM_PlaceAlongSegment, CMD_Hooks().drawArcWallFrame = ELM_InsertArcBandPrim, true);
