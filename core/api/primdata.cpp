/*
 * Reads prims back as records and works on them: drawing them again, transforming them, and
 * measuring area, closure and extent. A record is a kind and an array of doubles whose layout
 * depends on the kind, and a reader is started once and then asked for records until it gives 0.
 * The functions share the current file and its reading position, so two reads must not be
 * interleaved. Between calls there also remain the scratch lists of the area and the dimension
 * that CLI_DrawPrim holds back until its text arrives.
 */
#include "core/api/primdata.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/api/drawing.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge.h"
#include "core/geometry/sge_simple.h"

namespace {

constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185307;
constexpr double kHalfPi = 1.570796327;
constexpr double kTol = 0.001;
constexpr int kEllipsePoints = 360;
constexpr int kSplinePoints = 1000;

// The tolerance applies to each axis by itself, so points 0.001 apart in both x and y still match.
bool Near(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) <= kTol && std::fabs(ay - by) <= kTol;
}

// An angle grown by another, brought under 2π once.
double Wrap(double a) { return a > kTwoPi ? a - kTwoPi : a; }

// The scratch lists of the area: kept between calls, so a measure allocates
// only when a prim needs more room than any before it.
struct AreaScratch {
  // x and y collect the ends of straight lines, sx and sy the points of the curve being read, ox
  // and oy the points worked out along a spline.
  std::vector<double> x, y, sx, sy, ox, oy;
  std::vector<int> seg;
};
AreaScratch& Scratch() {
  // One instance serves all callers, so only one area can be measured at a time; CLI_CalcPrimArea
  // clears the lists it appends to before it reads.
  static AreaScratch s;
  return s;
}

// The area of a closed list: the plain polygon area when it is simple, else
// the area of a list whose edges cross.
int PolygonArea(std::vector<double>& x, std::vector<double>& y, double* area) {
  int n = static_cast<int>(x.size());
  int orientation = 0;
  if (SGE_IsSimplePolygon_02(x.data(), y.data(), n)) return SGE_AreaPnts_02(x.data(), y.data(), n, area, &orientation);
  return SGE_AreaCrsPnts_02(x.data(), y.data(), n, area);
}

// Closes a point list when its last point misses the first.
void Close(std::vector<double>& x, std::vector<double>& y) {
  // The test for an empty list comes first, since front and back may not be called on one.
  if (!x.empty() && !Near(x.back(), y.back(), x.front(), y.front())) {
    x.push_back(x.front());
    y.push_back(y.front());
  }
}

// The turn's cosine and sine are worked out once for all the points.
struct Converter {
  double ox, oy, bx, by, angle, sx, sy;
  int mirrorX, mirrorY;
  // These initialisers read angle, so it has to stay declared before them; the braces in
  // CLI_ConvertPrim also fill the members in declaration order.
  double c = std::cos(angle), s = std::sin(angle);
  void Point(double* x, double* y) const {
    // The order is offset, scale about the base, turn about the base, mirror through the base, and
    // changing it moves the result. With base (0, 0), offset (1, 0), scale 2 and a turn of 90°,
    // the point (1, 0) goes to (2, 0), (4, 0) and (0, 4); mirrorY then gives (0, -4).
    double px = *x + ox, py = *y + oy;
    px = (px - bx) * sx + bx;
    py = (py - by) * sy + by;
    SGE_PosRotPntBy_02(bx, by, px, py, c, s, &px, &py);
    if (mirrorX) px = 2 * bx - px;
    if (mirrorY) py = 2 * by - py;
    *x = px;
    *y = py;
  }
};

// The box of points along an elliptic curve.
void EllipseBox(double cx, double cy, double vx, double vy, double e, double start, double sweep, bool whole,
                double* box) {
  // The minor half axis follows from the eccentricity: 5 and 0.8 give 3. The max keeps the root
  // real when e is rounded slightly above 1, and a zero axis vector takes the direction (1, 0),
  // which avoids a division by zero.
  const double major = std::hypot(vx, vy), minor = major * std::sqrt(std::max(0.0, 1 - e * e));
  const double ux = major > 0 ? vx / major : 1, uy = major > 0 ? vy / major : 0;
  const int steps = 360;
  // Takes 361 points with both ends included. The box is only widened here, so the caller must
  // have set it up beforehand.
  for (int i = 0; i <= steps; ++i) {
    double t = whole ? kTwoPi * i / steps : start + sweep * i / steps;
    double px = cx + major * std::cos(t) * ux - minor * std::sin(t) * uy;
    double py = cy + major * std::cos(t) * uy + minor * std::sin(t) * ux;
    box[0] = std::min(box[0], px);
    box[1] = std::min(box[1], py);
    box[2] = std::max(box[2], px);
    box[3] = std::max(box[3], py);
  }
}

void Extend(double* box, double x, double y) {
  box[0] = std::min(box[0], x);
  box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x);
  box[3] = std::max(box[3], y);
}

// The pending dimension of CLI_DrawPrim.
struct PendingSunpo {
  bool held = false;
  double v[4] = {};
} g_sunpo;

}  // namespace

int CLI_StartPrimData(LONG prim) { return CurFile ? static_cast<int>(CurFile->StartPrimData(prim)) : -1; }
int CLI_StartPrimTrueData(LONG prim) { return CurFile ? static_cast<int>(CurFile->StartPrimTrueData(prim)) : -1; }
// Without a file the answer is 0, the same as at the end of the data, so reading loops simply
// stop.
char CLI_GetPrimData(double* out) { return CurFile && out ? CurFile->GetPrimData(out) : char(0); }
char* CLI_GetPrimText() { return CurFile ? CurFile->GetPrimText() : nullptr; }
char* CLI_GetPrimSunpoText() { return CurFile ? CurFile->GetPrimSunpoText() : nullptr; }

int CLI_GetPrimAttr(LONG prim, CLI_PrimAttrInfoTag* out) {
  CAD_PrimRec p;
  if (!CurFile || !out || CurFile->GetPrim(prim, &p) < 0) return -1;
  out->LStyle = p.LStyle;
  out->Font = p.Font;
  out->Color = p.Color;
  out->Back = p.Back;
  out->Pattern = p.Pattern;
  out->Reserved = static_cast<int16_t>(p.Reserved);
  out->Layer = p.Layer;
  out->Owner = p.Owner;
  out->HideMine = (p.Flags & PRIM_HIDE_MYSELF) ? 1 : 0;
  out->HidePartner = (p.Flags & PRIM_HIDE_PARTNER) ? 1 : 0;
  // A deleted prim answers -1 although out has been filled; when the prim cannot be read, out is
  // left untouched.
  return (p.Flags & PRIM_DELETE) ? -1 : 0;
}

int CLI_DrawPrim(char kind, double* v, char* text) {
  // The results of the drawing calls are not passed on: 0 means that the record was accepted, not
  // that something was drawn.
  if (kind == PRIMDATA_END || !v) return -1;
  switch (kind) {
    case PRIMDATA_LINE: CLI_DrawLine(v[0], v[1], v[2], v[3]); break;
    case PRIMDATA_WLINE: CLI_DrawWLine(v[0], v[1], v[2], v[3]); break;
    case PRIMDATA_CIRCLE: CLI_DrawCircle(v[0], v[1], v[2]); break;
    case PRIMDATA_ARC: CLI_DrawArc(v[0], v[1], v[2], v[3], v[4], v[5]); break;
    case PRIMDATA_POINT: CLI_DrawPoint(v[0], v[1]); break;
    case PRIMDATA_ELLIPSE: CLI_DrawEllipse(v[0], v[1], v[2], v[3], v[4]); break;
    case PRIMDATA_ELLARC: CLI_DrawEllipseArc(v[0], v[1], v[2], v[3], v[4], v[5], v[6]); break;
    case PRIMDATA_SPLINE_END: CLI_DrawSplineEnd(v[0], v[1]); break;
    case PRIMDATA_SPLINE_START: CLI_DrawSplineStart(v[0], v[1]); break;
    case PRIMDATA_SPLINE_POINT: CLI_DrawSplinePoint(v[0], v[1]); break;
    case PRIMDATA_RAY: CLI_DrawRay(v[0], v[1], v[2], v[3]); break;
    case PRIMDATA_SUNPO:
      // A dimension is drawn together with its text, which comes as a later record, so its four
      // coordinates are copied and nothing is drawn yet. A second dimension before the text
      // replaces the first.
      g_sunpo.held = true;
      std::memcpy(g_sunpo.v, v, sizeof g_sunpo.v);
      return 0;
    case PRIMDATA_TEXT: {
      auto align = static_cast<unsigned short>(static_cast<int>(v[5]));
      if (g_sunpo.held) {
        const double* s = g_sunpo.v;
        // The held points and the text record make one call; an empty text is passed as null.
        CLI_DrawSunpo(s[0], s[1], s[2], s[3], v[0], v[1], v[2], text && *text ? text : nullptr, align);
      } else {
        CLI_DrawText(v[0], v[1], v[2], text, align);
      }
      break;
    }
    // An unknown kind returns here and leaves a held dimension waiting, whereas the kinds that
    // reach the end of the switch drop it.
    default: return 0;
  }
  g_sunpo.held = false;
  return 0;
}

char CLI_ConvertPrim(char kind, double* in, double* offset, double* base, double angle, double* scale, double* out,
                     int mirrorX, int mirrorY, double*) {
  // in and out must be separate arrays: the offset is added to in[0] and in[1] before the last
  // return, and would shift the result a second time if they were the same.
  if (!in || !out) return 0;
  // A null offset or base counts as (0, 0) and a null scale as 1, so callers pass only what they
  // need.
  const double ox = offset ? offset[0] : 0, oy = offset ? offset[1] : 0;
  const Converter cv{
      ox,      oy,     base ? base[0] : 0, base ? base[1] : 0, angle, scale ? scale[0] : 1, scale ? scale[1] : 1,
      mirrorX, mirrorY};
  const bool unequal = std::fabs(cv.sx - cv.sy) > kTol;
  auto point = [&](int i) {
    out[i] = in[i];
    out[i + 1] = in[i + 1];
    cv.Point(&out[i], &out[i + 1]);
  };
  auto mirrorAngle = [&](double a) {
    // mirrorX takes 30° to 150° and mirrorY takes it to 330°. Both together give 210°, which is a
    // plain half turn.
    if (mirrorX) a = GEO_SumAngle(kPi, -a);
    if (mirrorY) a = GEO_SumAngle(kTwoPi, -a);
    return a;
  };
  char result = kind;
  switch (kind) {
    case PRIMDATA_LINE:
    case PRIMDATA_WLINE:
    case PRIMDATA_SUNPO:
    case PRIMDATA_RAY:
      point(0);
      point(2);
      break;
    case PRIMDATA_POINT:
    case PRIMDATA_SPLINE_END:
    case PRIMDATA_SPLINE_START:
    case PRIMDATA_SPLINE_POINT: point(0); break;
    case PRIMDATA_CIRCLE:
    case PRIMDATA_ARC: {
      point(0);
      const double r = in[2];
      if (!unequal) {
        out[2] = r * cv.sx;
        if (kind == PRIMDATA_ARC) {
          double s = Wrap(in[3] + angle), e = Wrap(in[4] + angle), a = in[5];
          // A mirrored arc runs the other way round.
          if (mirrorX || mirrorY) {
            // With mirrorX an arc from 0° to 90° becomes one from 180° to 90° with a sweep of
            // -90°. Two mirrors amount to a half turn, so the sweep then keeps its sign.
            s = mirrorAngle(s);
            e = mirrorAngle(e);
            if (mirrorX != mirrorY) a = -a;
          }
          out[3] = s;
          out[4] = e;
          out[5] = a;
        }
        break;
      }
      // A circle or arc scaled unequally becomes an ellipse or elliptic arc.
      const double major = r * std::max(cv.sx, cv.sy), minor = r * std::min(cv.sx, cv.sy);
      const double dir = cv.sx <= cv.sy ? angle + kHalfPi : angle;
      double ex, ey;
      // out[0] and out[1] already hold the converted centre, so the axis tip is turned and
      // mirrored about that point and not about the base. A circle of radius 5 scaled by 2 and 1
      // gets the axis (10, 0) at angle 0 and the eccentricity 0.866.
      SGE_PosRotPnt_02(out[0], out[1], out[0] + major, out[1], dir, &ex, &ey);
      if (mirrorX) ex = 2 * out[0] - ex;
      if (mirrorY) ey = 2 * out[1] - ey;
      const double e = std::sqrt(1 - (minor / major) * (minor / major));
      const double start = kind == PRIMDATA_ARC ? in[3] : 0, sweep = kind == PRIMDATA_ARC ? in[5] : 0;
      out[2] = ex - out[0];
      out[3] = ey - out[1];
      if (kind == PRIMDATA_CIRCLE) {
        out[4] = e;
        return PRIMDATA_ELLIPSE;
      }
      out[4] = start;
      out[5] = sweep;
      out[6] = e;
      if (mirrorX != mirrorY) {
        out[4] = GEO_SumAngle(0, -(start + sweep));
      }
      return PRIMDATA_ELLARC;
    }
    case PRIMDATA_TEXT: {
      point(0);
      double rot = Wrap(in[2] + angle);
      // Level text stays level under mirrorX, where the formula would turn it to 180° and upside
      // down; text at 30° goes to 150°.
      if (mirrorX && std::fabs(rot) > 1e-5) rot = GEO_SumAngle(kPi, -rot);
      if (mirrorY) rot = GEO_SumAngle(kTwoPi, -rot);
      out[2] = rot;
      // Width, height and alignment are copied as they are, so scaling moves a text but does not
      // resize it.
      out[3] = in[3];
      out[4] = in[4];
      out[5] = in[5];
      break;
    }
    case PRIMDATA_ELLIPSE:
    case PRIMDATA_ELLARC: {
      // The eccentricity stands last in both records: index 4 for a whole ellipse, index 6 for an
      // arc, which has start and sweep before it.
      const double e0 = kind == PRIMDATA_ELLIPSE ? in[4] : in[6];
      double cx = in[0], cy = in[1];
      cv.Point(&cx, &cy);
      double vx, vy, e = e0;
      if (!unequal) {
        // Centre and axis tip are converted as points and subtracted, which cancels offset and
        // base and leaves the scaled, turned and mirrored vector. Equal scaling does not change
        // the eccentricity.
        double ax = in[0] + in[2], ay = in[1] + in[3];
        cv.Point(&ax, &ay);
        vx = ax - cx;
        vy = ay - cy;
      } else {
        double px[4], py[4];
        // The ends of both axes are converted, and the longer pair becomes the major axis. Half
        // axes of 5 along x and 3 along y, scaled by 1 and 2, give lengths of 10 and 12: the axis
        // along y takes over with a vector of length 6 and an eccentricity of 0.553.
        SGE_EndpEllipse_02(in[0], in[1], in[2], in[3], e0, px, py);
        for (int i = 0; i < 4; ++i) cv.Point(&px[i], &py[i]);
        double d1 = std::hypot(px[0] - px[2], py[0] - py[2]), d2 = std::hypot(px[1] - px[3], py[1] - py[3]);
        int k = d1 >= d2 ? 0 : 1;
        double major = std::max(d1, d2), minor = std::min(d1, d2);
        vx = (px[k] - px[k + 2]) / 2;
        vy = (py[k] - py[k + 2]) / 2;
        e = major > 0 ? std::sqrt(1 - (minor / major) * (minor / major)) : 0;
      }
      out[0] = cx;
      out[1] = cy;
      out[2] = vx;
      out[3] = vy;
      if (kind == PRIMDATA_ELLIPSE) {
        out[4] = e;
        break;
      }
      double start = in[4], sweep = in[5];
      // The points are mirrored with the vector; the parameter then runs the
      // other way, so the arc covers the mirrored parameters.
      if (mirrorX != mirrorY) start = GEO_SumAngle(0, -(start + sweep));
      out[4] = start;
      out[5] = sweep;
      out[6] = e;
      break;
    }
    default: return 0;
  }
  // The first point of the input takes the offset, as callers expect.
  in[0] += ox;
  in[1] += oy;
  return result;
}

int CLI_CalcPrimArea(LONG prim, double* area) {
  CAD_FileData* f = CurFile;
  if (!f || !area) return -1;
  *area = 0.0;
  CAD_PrimRec rec;
  if (f->GetPrim(prim, &rec) < 0 || f->SetCurPrim(prim) < 0) return -1;
  // With a pattern the reading stops at the first closed outline; without one it goes on to the
  // end of the data.
  const bool patterned = rec.Pattern > 0;
  AreaScratch& s = Scratch();
  s.x.clear();
  s.y.clear();
  s.sx.clear();
  s.sy.clear();
  if (f->StartPrimTrueData(prim) < 0) return -1;
  double v[10];
  bool arcSeen = false, haveFirst = false;
  double firstX = 0, firstY = 0, arc[6] = {}, arcS[2] = {}, arcE[2] = {};
  bool inSpline = false;
  LONG segments = 0;
  for (char kind; (kind = f->GetPrimData(v)) != 0;) {
    bool stop = false;
    switch (kind) {
      case PRIMDATA_LINE:
      case PRIMDATA_WLINE:
      case PRIMDATA_SUNPO:
        if (!haveFirst) {
          firstX = v[0];
          firstY = v[1];
          haveFirst = true;
        }
        // Both ends of each line are stored, so a square of four lines gives eight points with the
        // shared corners doubled. The sector and segment cases below count on two points per line.
        s.x.push_back(v[0]);
        s.y.push_back(v[1]);
        s.x.push_back(v[2]);
        s.y.push_back(v[3]);
        ++segments;
        stop = patterned && Near(v[2], v[3], firstX, firstY);
        break;
      case PRIMDATA_CIRCLE:
        *area = kPi * v[2] * v[2];
        stop = patterned;
        break;
      case PRIMDATA_ARC:
        // A later arc overwrites an earlier one, so the cases after the loop know only the last.
        std::memcpy(arc, v, sizeof arc);
        SGE_EndpArc_02(v[0], v[1], v[2], v[3], v[5], arcS, arcE);
        arcSeen = true;
        break;
      case PRIMDATA_ELLIPSE: {
        s.sx.resize(kEllipsePoints + 1);
        s.sy.resize(kEllipsePoints + 1);
        if (SGE_SplitEllipse_02(v[0], v[1], v[2], v[3], v[4], kEllipsePoints, s.sx.data(), s.sy.data()) != 0) return -1;
        // The ellipse is measured as a polygon of points along it, which needs the first point
        // repeated at the end.
        Close(s.sx, s.sy);
        int orientation = 0;
        if (SGE_AreaPnts_02(s.sx.data(), s.sy.data(), static_cast<int>(s.sx.size()), area, &orientation) != 0)
          return -1;
        s.sx.clear();
        s.sy.clear();
        stop = patterned;
        break;
      }
      case PRIMDATA_SPLINE_START:
        inSpline = true;
        // assign drops the points of any curve read before, so each spline starts afresh.
        s.sx.assign(1, v[0]);
        s.sy.assign(1, v[1]);
        break;
      case PRIMDATA_SPLINE_POINT:
        if (inSpline) {
          s.sx.push_back(v[0]);
          s.sy.push_back(v[1]);
        }
        break;
      case PRIMDATA_SPLINE_END: {
        if (!inSpline) break;
        inSpline = false;
        s.sx.push_back(v[0]);
        s.sy.push_back(v[1]);
        // An open spline encloses nothing.
        if (!Near(s.sx.front(), s.sy.front(), v[0], v[1])) return 0;
        int n = static_cast<int>(s.sx.size());
        // The points read are only the spline's nodes; the area is taken from the finer list
        // worked out through them, which is closed first.
        s.ox.resize(kSplinePoints + 1);
        s.oy.resize(kSplinePoints + 1);
        s.seg.resize(static_cast<size_t>(n));
        if (SGE_CreateSplin_02(n, s.sx.data(), s.sy.data(), kSplinePoints, s.ox.data(), s.oy.data(), s.seg.data()) != 0)
          return -1;
        Close(s.ox, s.oy);
        int orientation = 0;
        if (SGE_AreaPnts_02(s.ox.data(), s.oy.data(), static_cast<int>(s.ox.size()), area, &orientation) != 0)
          return -1;
        stop = patterned;
        break;
      }
      default:
        // Texts, points, elliptic arcs and rays enclose nothing.
        return 0;
    }
    if (stop) break;
  }
  // Lines without an arc are measured as one polygon, and its area replaces any value set in the
  // loop.
  if (segments > 0 && !arcSeen) {
    if (PolygonArea(s.x, s.y, area) != 0) return -1;
    return 0;
  }
  // Without lines or arcs the value set by a circle, an ellipse or a spline stands, or 0 when the
  // prim had no records.
  if (!arcSeen) return 0;
  const double r = arc[2], sweep = std::fabs(arc[5]);
  // Half of r² times the sweep: a radius of 10 and a quarter turn give 78.54.
  const double sector = kPi * r * r * sweep / kTwoPi;
  if (segments == 2) {
    // A sector: two radii from the centre to the arc's ends.
    double ix, iy;
    int cross = SGE_InterLinLin_02(s.x[0], s.y[0], s.x[1], s.y[1], s.x[2], s.y[2], s.x[3], s.y[3], &ix, &iy);
    if (cross <= 0) {
      if (s.x.size() >= 4 && s.x.front() == s.x.back() && s.y.front() == s.y.back())
        return PolygonArea(s.x, s.y, area) != 0 ? -1 : 0;
      return -1;
    }
    // The crossing point of the two lines is taken as the centre, and this picks the other end of
    // each line. Those ends must match the arc's ends, in either order, so the direction in which
    // the radii were drawn does not matter.
    auto far = [&](int i) {
      return Near(s.x[i], s.y[i], ix, iy) ? std::make_pair(s.x[i + 1], s.y[i + 1]) : std::make_pair(s.x[i], s.y[i]);
    };
    auto a = far(0), b = far(2);
    bool ends = (Near(arcS[0], arcS[1], a.first, a.second) && Near(arcE[0], arcE[1], b.first, b.second)) ||
                (Near(arcS[0], arcS[1], b.first, b.second) && Near(arcE[0], arcE[1], a.first, a.second));
    if (!ends) return -1;
    *area = sector;
    return 0;
  }
  if (segments == 1) {
    // A circular segment: the chord from the arc's end back to its start.
    if (!(std::fabs(s.x[0] - arcE[0]) < kTol && std::fabs(s.y[0] - arcE[1]) < kTol &&
          std::fabs(s.x[1] - arcS[0]) < kTol && std::fabs(s.y[1] - arcS[1]) < kTol))
      return -1;
    // The triangle between centre and chord is taken off below a half turn and added above it.
    // Radius 10 and 90° give a chord of 14.14 and a triangle of 50, so 78.54 - 50 = 28.54; with
    // 270° it is 235.62 + 50 = 285.62.
    const double L = std::hypot(arcE[0] - arcS[0], arcE[1] - arcS[1]);
    if (sweep < kPi)
      *area = sector - L * r * std::sin((kPi - sweep) / 2) / 2;
    else
      *area = sector + L * r * std::sin((-kPi - sweep) / 2) / 2;
    return 0;
  }
  // An arc alone, or one with more than two lines, has no formula here and is an error.
  return -1;
}

int CLI_CheckPrimClosed(LONG prim, int* count, int* more) {
  CAD_FileData* f = CurFile;
  // Both outputs are set to 0 first, so they are defined on each return; count gets a value only
  // for a closed prim. The result 0 stands for an open prim as well as for one that cannot be
  // read.
  if (count) *count = 0;
  if (more) *more = 0;
  if (!f || f->SetCurPrim(prim) < 0 || f->StartPrimData(prim) < 0) return 0;
  double v[10];
  int n = 0;
  bool closed = false, started = false;
  double fx = 0, fy = 0, endX = 0, endY = 0;
  bool stop = false;
  char kind;
  while (!stop && (kind = f->GetPrimData(v)) != 0) {
    switch (kind) {
      case PRIMDATA_LINE:
      case PRIMDATA_WLINE:
      case PRIMDATA_SUNPO:
        if (!started) {
          started = true;
          fx = v[0];
          fy = v[1];
          endX = v[2];
          endY = v[3];
          n = 1;
          break;
        }
        ++n;
        // A line that does not start where the last one ended is not part of the outline, so its
        // count is taken back and the reading stops.
        if (!Near(v[0], v[1], endX, endY)) {
          --n;
          stop = true;
          break;
        }
        endX = v[2];
        endY = v[3];
        // The outline closes when an end returns to the very first point: a rectangle of four
        // lines answers 1 with a count of 4.
        if (Near(endX, endY, fx, fy)) {
          closed = true;
          stop = true;
        }
        break;
      case PRIMDATA_CIRCLE:
      case PRIMDATA_ELLIPSE:
        closed = true;
        ++n;
        stop = true;
        break;
      case PRIMDATA_ARC: {
        double ps[2], pe[2];
        if (v[5] < 0)
          SGE_EndpArc_02(v[0], v[1], v[2], v[4], -v[5], ps, pe);
        else
          SGE_EndpArc_02(v[0], v[1], v[2], v[3], v[5], ps, pe);
        if (!started) {
          started = true;
          fx = ps[0];
          fy = ps[1];
          n = 1;
        } else {
          ++n;
          if (!Near(ps[0], ps[1], endX, endY)) {
            stop = true;
            break;
          }
        }
        endX = pe[0];
        endY = pe[1];
        if (Near(endX, endY, fx, fy)) closed = true;
        break;
      }
      // Texts are counted but do not affect whether the outline closes.
      case PRIMDATA_TEXT: ++n; break;
      case PRIMDATA_SPLINE_START:
        started = true;
        fx = v[0];
        fy = v[1];
        ++n;
        break;
      case PRIMDATA_SPLINE_POINT: ++n; break;
      case PRIMDATA_SPLINE_END:
        ++n;
        // Only the first and last points decide; the ones between are merely counted.
        closed = Near(v[0], v[1], fx, fy);
        stop = true;
        break;
      default: break;
    }
  }
  // Reads one record further to learn whether anything follows the point of the stop. When the
  // data simply ran out, more keeps its 0.
  if (stop && more) {
    double rest[10];
    *more = f->GetPrimData(rest) != 0 ? 1 : 0;
  }
  if (!closed) return 0;
  if (count) *count = n;
  return 1;
}

int CLI_GetPrimDataRect(char kind, double* v, double* minX, double* minY, double* maxX, double* maxY, short, short) {
  if (!v) return 0;
  // The limits start inverted, so the first point replaces all four.
  double box[4] = {1e10, 1e10, -1e10, -1e10};
  switch (kind) {
    case PRIMDATA_LINE:
    case PRIMDATA_WLINE:
    case PRIMDATA_SUNPO:
      Extend(box, v[0], v[1]);
      Extend(box, v[2], v[3]);
      break;
    case PRIMDATA_CIRCLE:
      Extend(box, v[0] - v[2], v[1] - v[2]);
      Extend(box, v[0] + v[2], v[1] + v[2]);
      break;
    case PRIMDATA_ARC: {
      // A negative sweep is followed from the end angle with its positive size, which covers the
      // same points.
      double s = v[5] < 0 ? v[4] : v[3], a = std::fabs(v[5]);
      for (int i = 0; i <= 360; ++i) {
        double t = s + a * i / 360;
        Extend(box, v[0] + v[2] * std::cos(t), v[1] + v[2] * std::sin(t));
      }
      break;
    }
    case PRIMDATA_POINT:
    case PRIMDATA_SPLINE_END:
    case PRIMDATA_SPLINE_START:
    case PRIMDATA_SPLINE_POINT: Extend(box, v[0], v[1]); break;
    case PRIMDATA_TEXT: {
      const double w = v[3], h = v[4];
      const int align = static_cast<int>(v[5]);
      // The bits move the box against its anchor: 0x4 by the whole width, 0x2 by half, 0x10 by the
      // whole height, 0x20 by half. A text of 40 by 10 with 0x22 starts at (-20, -5) and so is
      // centred. The corners are then turned about the anchor.
      double x0 = (align & 0x4) ? -w : (align & 0x2) ? -w / 2 : 0;
      double y0 = (align & 0x10) ? -h : (align & 0x20) ? -h / 2 : 0;
      const double cx[4] = {x0, x0 + w, x0 + w, x0}, cy[4] = {y0, y0, y0 + h, y0 + h};
      for (int i = 0; i < 4; ++i) {
        double px, py;
        SGE_PosRotPnt_02(v[0], v[1], v[0] + cx[i], v[1] + cy[i], v[2], &px, &py);
        Extend(box, px, py);
      }
      break;
    }
    case PRIMDATA_ELLIPSE:
    case PRIMDATA_ELLARC: {
      double vx = v[2], vy = v[3];
      double turn = CurWindow ? CurWindow->GetDrawAngle() : 0.0;
      if (std::fabs(turn) > kTol) SGE_PosRotPnt_02(0, 0, vx, vy, turn, &vx, &vy);
      if (kind == PRIMDATA_ELLIPSE)
        EllipseBox(v[0], v[1], vx, vy, v[4], 0, 0, true, box);
      else
        EllipseBox(v[0], v[1], vx, vy, v[6], v[4], v[5], false, box);
      break;
    }
    case PRIMDATA_RAY:
      // A ray has no end, so the box is the whole range used here, whatever its direction.
      box[0] = box[1] = -1e10;
      box[2] = box[3] = 1e10;
      break;
    // An unknown kind leaves the four outputs unwritten, so the result must be tested before they
    // are used.
    default: return 0;
  }
  if (minX) *minX = box[0];
  if (minY) *minY = box[1];
  if (maxX) *maxX = box[2];
  if (maxY) *maxY = box[3];
  return 1;
}

int CLI_CreateArea(LONG element, LONG prim, double x, double y, int* typeFilter, int filterCount) {
  if (!CurFile) return -1;
  // A null filter counts as empty whatever count comes with it, and a negative count is raised to
  // 0. The element and the prim change places in the call that follows.
  if (!typeFilter) filterCount = 0;
  return int(CurFile->CreateArea(prim, element, x, y, typeFilter, filterCount < 0 ? 0 : filterCount));
}
int CLI_StartAreaData() { return CurFile ? int(CurFile->StartAreaData()) : -1; }
// Without a file this gives -1 and not the 0 of CLI_GetPrimData, so a reading loop has to test for
// that as well.
char CLI_GetAreaData(double* out) { return CurFile ? CurFile->GetAreaData(out) : char(-1); }
