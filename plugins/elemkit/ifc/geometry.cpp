/*
 * Turns drawing objects into plan geometry: outline points, axes, sizes and the pose of an opening
 * in its wall. The readers start a prim scan through the CLI_ calls and then pull records in
 * sequence, so the start has to succeed before data is taken. WallIndex and OutlineIndex read the
 * outlines once when built, narrow a query by boxes and leave the decision to an exact SGE_
 * relation test. PlaceOpening joins these parts: it reads the opening's corners, asks WallIndex
 * for the host and measures in the frame of that wall's record.
 */
#include "plugins/elemkit/ifc/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_relations.h"
#include "plugins/elemkit/ifc/export.h"
#include "plugins/elemkit/vrml.h"

namespace elk {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Dist(const Pt& p, const Pt& q) { return std::hypot(q.x - p.x, q.y - p.y); }
Pt Mid(const Pt& p, const Pt& q) { return {(p.x + q.x) / 2, (p.y + q.y) / 2}; }
// Moves atan2's negative half up by a full turn: straight down, (0, -1), gives 3/2 pi instead of
// -1/2 pi.
double Angle(const Pt& p, const Pt& q) {
  double a = std::atan2(q.y - p.y, q.x - p.x);
  return a < 0 ? a + 2 * kPi : a;
}
Pt Rotate(const Pt& p, const Pt& c, double a) {
  const double dx = p.x - c.x, dy = p.y - c.y;
  return {c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a)};
}

LONG FirstPrim(LONG object) {
  if (CLI_StartObjectPrim(object) < 0) return -1;
  return CLI_GetObjectPrim();
}

// Collects the prim numbers before any is used, so a caller can start prim data reads inside its
// loop without depending on the position of the object scan.
std::vector<LONG> Prims(LONG object) {
  std::vector<LONG> out;
  if (CLI_StartObjectPrim(object) < 0) return out;
  for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) out.push_back(p);
  return out;
}

// Four lines of a closed prim; their start points.
bool FourLines(LONG prim, Quad* q) {
  // Callers check first that the prim is closed with four lines, so the start points alone fix the
  // outline. On false, q may already hold some corners.
  if (CLI_StartPrimData(prim) < 0) return false;
  Pt* corners[4] = {&q->a, &q->b, &q->c, &q->d};
  double v[16];
  for (Pt* c : corners) {
    if (CLI_GetPrimData(v) != PRIMDATA_LINE) return false;
    *c = {v[0], v[1]};
  }
  return true;
}

}  // namespace
// OutlineIndex declares a private Box of its own, so its methods spell this one elk::Box and copy
// it over field by field.
struct Box {
  double x0, y0, x1, y1;
};
namespace {
Box BoxOf(const std::vector<Pt>& pts) {
  // Starts inside out, so the first point sets all four sides. Without points x1 stays below x0,
  // which marks an empty outline.
  Box b{1e300, 1e300, -1e300, -1e300};
  for (const Pt& p : pts) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

uint64_t CellKey(int64_t cx, int64_t cy) {
  // Two cells may share a key. That only adds candidates, because HostOf still tests the real
  // outline. Negative cell numbers wrap in the unsigned conversion.
  return static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy);
}

}  // namespace

bool ReadQuadCorners(LONG object, Quad* q) {
  LONG prim = FirstPrim(object);
  if (prim < 0) return false;
  int count = 0, more = 0;
  if (!CLI_CheckPrimClosed(prim, &count, &more) || count != 4) return false;
  return FourLines(prim, q);
}

void QuadAxis(double, double width, const Quad& q, Pt* start, double* angle) {
  // The axis starts in the middle of the side that has the element's width and runs along the
  // other side. With width 150, AB 4000 and AD 150 it starts midway between A and D and points
  // from A to B; with the two sides exchanged it starts midway between A and B and points to D. A
  // square takes the first case.
  const double d1 = Dist(q.a, q.b), d3 = Dist(q.a, q.d);
  if (std::fabs(d1 - d3) <= 0.001 || std::fabs(d3 - width) <= 0.001) {
    *start = Mid(q.a, q.d);
    *angle = Angle(q.a, q.b);
  } else {
    *start = Mid(q.a, q.b);
    *angle = Angle(q.a, q.d);
  }
}

std::vector<Pt> ReadOutlinePoints(LONG object) {
  std::vector<Pt> pts;
  LONG prim = FirstPrim(object);
  if (prim < 0 || CLI_StartPrimData(prim) < 0) return pts;
  double v[16];
  for (char kind = CLI_GetPrimData(v); kind != PRIMDATA_END; kind = CLI_GetPrimData(v)) {
    if (kind != PRIMDATA_LINE) return {};
    if (pts.empty()) pts.push_back({v[0], v[1]});
    // n lines give n + 1 points, so a closed rectangle yields five, the last repeating the first.
    // OutlineIndex::Meeting relies on this when it takes neighbouring points as segments.
    pts.push_back({v[2], v[3]});
  }
  return pts;
}

bool ReadAxisLine(LONG object, Seg* line, std::string* label) {
  bool found = false;
  double best = -1;
  for (LONG prim : Prims(object)) {
    if (CLI_StartPrimData(prim) < 0) continue;
    double v[16];
    for (char kind = CLI_GetPrimData(v); kind != PRIMDATA_END; kind = CLI_GetPrimData(v)) {
      if (kind == PRIMDATA_LINE) {
        Seg s{{v[0], v[1]}, {v[2], v[3]}};
        double len = Dist(s.a, s.b);
        // The strict comparison keeps the earlier of two equally long lines.
        if (!found || len > best) *line = s, best = len, found = true;
      } else if (kind == PRIMDATA_TEXT) {
        if (const char* t = CLI_GetPrimText()) *label = t;
      }
    }
  }
  return found;
}

bool IntersectLines(const Seg& s, const Seg& t, Pt* out) {
  double x = 0, y = 0;
  int r = SGE_InterLinLin_02(s.a.x, s.a.y, s.b.x, s.b.y, t.a.x, t.a.y, t.b.x, t.b.y, &x, &y);
  if (r != 1 && r != 2 && r != 5 && r != 8 && r != 9) return false;
  *out = {x, y};
  return true;
}

int PointInPolygon(const Pt& p, const std::vector<Pt>& poly) {
  // Fewer than two points never reach the library call; HostOf counts the -1 as not inside, which
  // covers walls whose outline could not be read.
  if (poly.size() < 2) return -1;
  // Reused between calls: the search runs once per candidate point.
  static std::vector<double> xs, ys;
  xs.clear(), ys.clear();
  for (const Pt& q : poly) xs.push_back(q.x), ys.push_back(q.y);
  int index = 0;
  return SGE_RelPntPly_02(p.x, p.y, static_cast<int>(poly.size()), xs.data(), ys.data(), &index);
}

void SystemAttrReals(LONG object, int n, double* values, std::string* names) {
  int count = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  const bool read = CLI_GetObjectSystemAttr(object, &count, &attrs) == 0 && attrs;
  for (int k = 0; k < n; ++k) {
    const bool there = read && k < count;
    // Index k holds attribute k + 1, so values[0] belongs to the object name and the sizes begin
    // at values[1]. Text that is not a number reads as 0 through atof.
    values[k] = there ? std::atof(attrs[k].Value) : 0;
    if (names) names[k] = there ? attrs[k].Name : "";
  }
}

ColumnDims ReadColumnDims(LONG object) {
  ColumnDims d;
  double v[3];
  SystemAttrReals(object, 3, v);
  d.x = v[1];
  d.y = v[2];
  double c = 0;
  ELK_ReadVrmlHeights(object, &d.height, &d.base, &c);
  return d;
}

WallDims ReadWallDims(LONG object, const Quad& q) {
  WallDims d;
  double v[2];
  SystemAttrReals(object, 2, v);
  d.thickness = v[1];
  const double first = Dist(q.b, q.a), second = Dist(q.b, q.c);
  // The side that matches the thickness is not the length: with thickness 150, BA 150 and BC 4000
  // the length is 4000. If BA does not match, BA is taken.
  d.length = std::fabs(first - d.thickness) <= 0.001 ? second : first;
  double c = 0;
  ELK_ReadVrmlHeights(object, &d.height, &d.base, &c);
  return d;
}

void ReadPlaneDims(LONG object, bool ceiling, double* thickness, double* base) {
  double a = 0, b = 0, c = 0;
  ELK_ReadVrmlHeights(object, &a, &b, &c);
  double v[2] = {};
  if (!ceiling) SystemAttrReals(object, 2, v);
  *thickness = ceiling ? c : v[1];
  *base = b;
}

WallIndex::WallIndex(const std::vector<LONG>& objects, const std::vector<uint32_t>& walls,
                     const std::vector<ELK_WallRecord>& records)
    : m_walls(walls), m_records(records) {
  // The three lists run in parallel: position k means the same wall in each, so an unreadable
  // outline still gets an empty entry. The records are held by reference and must outlive the
  // index. Starting at 1 keeps the cell size a valid divisor when there are no outlines.
  double longest = 1;
  for (LONG o : objects) {
    // The whole outline, however many points it has.
    std::vector<Pt> poly = ReadOutlinePoints(o);
    m_polys.push_back(poly);
    if (!poly.empty()) {
      Box b = BoxOf(poly);
      longest = std::max(longest, std::max(b.x1 - b.x0, b.y1 - b.y0));
    }
  }
  // Cells about as large as the walls: each wall covers a few.
  m_cell = longest;
  for (size_t k = 0; k < m_polys.size(); ++k) {
    if (m_polys[k].empty()) continue;
    Box b = BoxOf(m_polys[k]);
    // The floor is taken before the cast so that negative coordinates fall in the right cell: with
    // cells of 5000, x = -1 belongs to cell -1, where a plain cast would give 0.
    for (int64_t cx = static_cast<int64_t>(std::floor(b.x0 / m_cell)); cx <= std::floor(b.x1 / m_cell); ++cx)
      for (int64_t cy = static_cast<int64_t>(std::floor(b.y0 / m_cell)); cy <= std::floor(b.y1 / m_cell); ++cy)
        m_cells[CellKey(cx, cy)].push_back(static_cast<int>(k));
  }
}

std::vector<int> WallIndex::Candidates(const Pt& p) const {
  auto it = m_cells.find(
      CellKey(static_cast<int64_t>(std::floor(p.x / m_cell)), static_cast<int64_t>(std::floor(p.y / m_cell))));
  return it == m_cells.end() ? std::vector<int>() : it->second;
}

const ELK_WallRecord& WallIndex::Record(int k) const { return m_records[static_cast<size_t>(k)]; }

int WallIndex::HostOf(const Quad& q) const {
  auto inside = [&](const Pt& p, int k) {
    int r = PointInPolygon(p, m_polys[static_cast<size_t>(k)]);
    // Points on an edge or at a vertex count as inside, so an opening flush with the wall's faces
    // still finds its host.
    return r != 1 && r != -1;
  };
  std::vector<int> cands = Candidates(q.a);
  for (const Pt* p : {&q.b, &q.c, &q.d}) {
    std::vector<int> more = Candidates(*p);
    cands.insert(cands.end(), more.begin(), more.end());
  }
  std::sort(cands.begin(), cands.end());
  // A wall found from several corners stands side by side after the sort, as unique needs, and is
  // tested once.
  cands.erase(std::unique(cands.begin(), cands.end()), cands.end());
  for (int k : cands)  // in export order: the list is sorted
    if ((inside(q.a, k) && inside(q.c, k)) || (inside(q.b, k) && inside(q.d, k))) return k;
  return -1;
}

OutlineIndex::OutlineIndex(const std::vector<LONG>& objects) {
  for (LONG o : objects) {
    m_outlines.push_back(ReadOutlinePoints(o));
    elk::Box b = m_outlines.back().empty() ? elk::Box{1e300, 1e300, -1e300, -1e300} : BoxOf(m_outlines.back());
    m_boxes.push_back({b.x0, b.y0, b.x1, b.y1});
  }
  for (size_t k = 0; k < m_boxes.size(); ++k) {
    m_byX.push_back(k);
    // Empty outlines are left out of the width. Their x0 of 1e300 also sorts them to the end,
    // beyond the range Meeting searches.
    if (m_boxes[k].x1 >= m_boxes[k].x0) m_widest = std::max(m_widest, m_boxes[k].x1 - m_boxes[k].x0);
  }
  std::sort(m_byX.begin(), m_byX.end(), [&](size_t a, size_t b) { return m_boxes[a].x0 < m_boxes[b].x0; });
}

std::vector<size_t> OutlineIndex::Meeting(const std::vector<Pt>& poly) const {
  std::vector<size_t> out;
  if (poly.empty()) return out;
  elk::Box p = BoxOf(poly);
  std::vector<double> xs, ys;
  for (const Pt& q : poly) xs.push_back(q.x), ys.push_back(q.y);
  const double tol = 0.001;
  // Only outlines whose box starts left of the polygon's right edge, and
  // not so far left that even the widest ends before its left edge (a
  // millimetre spare), can meet it.
  auto end =
      std::upper_bound(m_byX.begin(), m_byX.end(), p.x1 + tol, [&](double x, size_t k) { return x < m_boxes[k].x0; });
  auto begin = std::lower_bound(m_byX.begin(), end, p.x0 - tol - m_widest - 1.0,
                                [&](size_t k, double x) { return m_boxes[k].x0 < x; });
  for (auto it = begin; it != end; ++it) {
    const Box& b = m_boxes[*it];
    // The x range was cut with the widest box, so narrower ones that end too early are dropped
    // here. No test on the right is needed, since the upper bound has already made it.
    if (b.x1 < p.x0 - tol || b.y1 < p.y0 - tol || b.y0 > p.y1 + tol) continue;
    const std::vector<Pt>& o = m_outlines[*it];
    for (size_t k = 0; k + 1 < o.size(); ++k) {
      int r =
          SGE_RelLinPly_02(o[k].x, o[k].y, o[k + 1].x, o[k + 1].y, static_cast<int>(poly.size()), xs.data(), ys.data());
      if (r == 1 || r == 2 || r == 3 || r == 5) {
        out.push_back(*it);
        // One meeting line is enough; stopping here lists each outline at most once.
        break;
      }
    }
  }
  // Hits were found in x order; sorting the positions restores the order the objects were given
  // in.
  std::sort(out.begin(), out.end());
  return out;
}

namespace {

// The fitting's widths and heights: total width, height, sill, frame
// thickness and projection, first and second width.
struct OpeningDims {
  double total = 0, height = 0, sill = 0, frameThickness = 0, frameProjection = 0, first = 0, second = 0;
};

OpeningDims ReadOpeningDims(LONG object) {
  OpeningDims d;
  double v[5];
  std::string names[5];
  SystemAttrReals(object, 5, v, names);
  // The attribute names decide which width a value is, and an unknown name leaves it 0. Widths of
  // 900 and 300 under the two numbered names give a total of 1200.
  if (names[1] == "開口巾１" || names[1] == "開口巾") d.first = v[1];
  if (names[2] == "開口巾２") d.second = v[2];
  if (names[2] == "開口巾") d.first = v[2];
  d.total = d.first + d.second;
  d.frameThickness = v[3];
  d.frameProjection = v[4];
  double a = 0;
  ELK_ReadVrmlHeights(object, &a, &d.sill, &d.height);
  return d;
}

bool ReadOpeningCorners(LONG object, Quad* q) {
  for (LONG prim : Prims(object)) {
    CLI_PrimAttrInfoTag attr{};
    // The opening's outline is recognised by line style 14, the style the import gives
    // IFCOPENINGELEMENT. An unclosed prim of that style ends the search, while a closed one with
    // another number of lines is passed over.
    if (CLI_GetPrimAttr(prim, &attr) != 0 || attr.LStyle != 14) continue;
    int count = 0, more = 0;
    if (!CLI_CheckPrimClosed(prim, &count, &more)) return false;
    if (count != 4 || CLI_StartPrimData(prim) < 0) continue;
    return FourLines(prim, q);
  }
  return false;
}

// The distance of p from the line through s and q, and the foot on it.
double LineDistance(const Pt& s, const Pt& q, const Pt& p, Pt* foot) {
  const double dx = q.x - s.x, dy = q.y - s.y, len2 = dx * dx + dy * dy;
  // t is 0 at s and 1 at q and is not clamped, so the foot may lie beyond both. If s and q
  // coincide, the foot is s.
  const double t = len2 > 0 ? ((p.x - s.x) * dx + (p.y - s.y) * dy) / len2 : 0;
  *foot = {s.x + t * dx, s.y + t * dy};
  return Dist(p, *foot);
}

}  // namespace

bool PlaceOpening(int kind, LONG object, const WallIndex& walls, OpeningPose* out) {
  OpeningDims d = ReadOpeningDims(object);
  // A second width turns a single swing into kind 2, which gets a side but no hinge.
  if (kind == 1 && d.second != 0.0) kind = 2;
  Quad q;
  if (!ReadOpeningCorners(object, &q)) return false;
  int host = walls.HostOf(q);
  if (host < 0) return false;
  const ELK_WallRecord& rec = walls.Record(host);
  const Pt s{rec.x, rec.y};
  // Starts beyond the wall's far end so that a corner within the wall lowers it; across starts at
  // 0 and keeps that value when no corner lies left of the axis.
  double along = 2 * rec.length, across = 0.0;
  for (const Pt& c : {q.a, q.b, q.c, q.d}) {
    // Turning by the negative wall angle lays the wall along +x. For a wall from (1000, 0) at 90
    // degrees, the corner (925, 3000) comes out 3000 along and 75 across.
    Pt r = Rotate(c, s, -rec.angle);
    along = std::min(along, r.x - s.x);
    across = std::max(across, r.y - s.y);
  }
  int side = 0, hinge = 0;
  if (kind == 1 || kind == 2) {
    for (LONG prim : Prims(object)) {
      double v[16];
      if (CLI_StartPrimData(prim) < 0 || CLI_GetPrimData(v) != PRIMDATA_ARC) continue;
      // An arc with a negative sweep is walked from its other end with a positive one, so both
      // directions describe the same curve.
      double start = v[5] < 0 ? v[4] : v[3], sweep = std::fabs(v[5]);
      if (start >= 2 * kPi) start -= 2 * kPi;
      double ps[2], pe[2];
      SGE_EndpArc_02(v[0], v[1], v[2], start, sweep, ps, pe);
      const Pt a{ps[0], ps[1]}, b{pe[0], pe[1]};
      const Pt qq = Rotate({s.x + 1, s.y}, s, rec.angle);
      Pt fa, fb;
      const double da = LineDistance(s, qq, a, &fa), db = LineDistance(s, qq, b, &fb);
      const Pt& far = da > db ? a : b;
      const Pt& farFoot = da > db ? fa : fb;
      const Pt& nearFoot = da > db ? fb : fa;
      side = SGE_RelLinPnt_02(s.x, s.y, qq.x, qq.y, far.x, far.y);
      // The arc end far from the wall line stands over the hinge, the near one over the closing
      // side. With ends (1000, 900) and (1900, 0) on a wall from the origin along x, the feet are
      // at 1000 and 1900, so the hinge is 1, the one nearer the wall's start.
      if (kind == 1) hinge = Dist(farFoot, s) < Dist(nearFoot, s) ? 1 : 2;
      break;
    }
  }
  *out = OpeningPose();
  out->kind = kind;
  out->wall = walls.Wall(host);
  out->width = d.total;
  out->thickness = rec.thickness;
  out->height = d.height;
  out->along = along;
  out->across = across;
  out->sill = d.sill;
  out->side = side;
  out->hinge = hinge;
  out->first = d.first;
  out->second = d.second;
  return true;
}

}  // namespace elk
