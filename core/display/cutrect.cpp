// Cut and copy of a rectangle of the current window's drawing, and the copy
// of one layer onto another.
//
// Whole objects and prims inside the rectangle go to the copy buffer as
// they are; of a prim that crosses the border only the pieces inside go,
// cut exactly at the border, as a new prim in the drawing layer's world
// coordinates. A cut then deletes what was taken and replaces each crossing
// prim by a copy holding its pieces outside. Texts are never cut: they stay
// whole in the drawing. Point marks inside go with the pieces and those
// outside stay; rays, which have no inside, stay whole.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_path.h"
#include "core/geometry/geo_prim.h"
#include "core/geometry/sge_ellipse.h"

namespace {

// A whole turn as the system writes it (the curve functions refuse more).
constexpr double kTwoPi = 6.283185307;
constexpr int kRoom = 64;          // crossings of one element with a rectangle
constexpr int kSplineRoom = 4096;  // points of a cut spline

// The rectangle as a closed kind-coded path of five line points.
struct RectPath {
  std::vector<char> kinds;
  std::vector<double> values;
  RectPath(double x1, double y1, double x2, double y2) {
    const double pts[5][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
    for (auto& p : pts) {
      kinds.push_back(CAD_PATH_VERTEX);
      values.push_back(p[0]);
      values.push_back(p[1]);
    }
  }
  int N() const { return static_cast<int>(kinds.size()); }
  char* K() { return kinds.data(); }
  double* V() { return values.data(); }
  bool Inside(double x, double y) {
    return GEO_PntOnPath(x, y, N(), K(), V()) == 1 || GEO_PntInPath(x, y, N(), K(), V()) == 1;
  }
};

// A piece of an element: lines by their ends, arcs by start and sweep.
struct Piece {
  char kind;  // the element's kind
  double e[7];
  bool inside;
};

// Cuts one element by the rectangle into pieces, each marked inside or not.
void CutElement(const CAD_DrawElement& el, RectPath& rect, std::vector<Piece>& out) {
  const double* e = el.E;
  switch (el.Kind) {
    case 2:
    case 3:
    case 8: {
      int n = 0;
      double xs[kRoom + 2], ys[kRoom + 2];
      if (GEO_InterLinPath(e[0], e[1], e[2], e[3], rect.N(), rect.K(), rect.V(), &n, xs, ys, kRoom + 2) != 0) return;
      for (int i = 0; i + 1 < n; ++i) {
        if (std::hypot(xs[i + 1] - xs[i], ys[i + 1] - ys[i]) < 1e-9) continue;
        Piece p{el.Kind, {xs[i], ys[i], xs[i + 1], ys[i + 1]}, false};
        p.inside = rect.Inside((xs[i] + xs[i + 1]) / 2, (ys[i] + ys[i + 1]) / 2);
        out.push_back(p);
      }
      return;
    }
    case 4:
    case 5: {
      double start = el.Kind == 4 ? 0.0 : e[3];
      double sweep = el.Kind == 4 ? kTwoPi : e[5];
      int n = 0;
      double starts[kRoom + 1], ends[kRoom + 1], sweeps[kRoom + 1];
      if (GEO_InterArcPath(e[0], e[1], e[2], start, sweep, rect.N(), rect.K(), rect.V(), &n, starts, ends, sweeps,
                           kRoom + 1) != 0)
        return;
      for (int i = 0; i < n; ++i) {
        double mid = GEO_SumAngle(starts[i], sweeps[i] / 2);
        Piece p{5, {e[0], e[1], e[2], starts[i], ends[i], sweeps[i]}, false};
        p.inside = rect.Inside(e[0] + e[2] * std::cos(mid), e[1] + e[2] * std::sin(mid));
        out.push_back(p);
      }
      return;
    }
    case 10:
    case 11: {
      double c[2] = {e[0], e[1]}, axis[2] = {e[2], e[3]};
      double start = el.Kind == 10 ? 0.0 : e[4];
      double sweep = el.Kind == 10 ? kTwoPi : e[5];
      double ecc = el.Kind == 10 ? e[4] : e[6];
      int n = 0;
      // At most four crossings per entry of the path, and one more piece.
      double starts[4 * 5 + 1], ends[4 * 5 + 1], sweeps[4 * 5 + 1];
      GEO_InterEArcPath(c, axis, start, sweep, ecc, rect.N(), rect.K(), rect.V(), &n, starts, ends, sweeps);
      for (int i = 0; i < n; ++i) {
        double pos[2] = {0, 0};
        SGE_PosElpAngle_02(c, axis, ecc, GEO_SumAngle(starts[i], sweeps[i] / 2), pos);
        Piece p{11, {e[0], e[1], e[2], e[3], starts[i], sweeps[i], ecc}, false};
        p.inside = rect.Inside(pos[0], pos[1]);
        out.push_back(p);
      }
      return;
    }
    default: return;
  }
}

// The elements of a prim in the drawing layer's world coordinates (the
// layer transform set by the caller); splines with their points.
struct Elements {
  std::vector<CAD_DrawElement> list;
  std::vector<std::vector<double>> splineX, splineY;  // one per kind-12 element, in order
};

void ElementsOf(CAD_FileData& f, const CAD_PrimRec& p, Elements& out) {
  LONG first = 0, n = 0;
  CAD_PrimTransform t;
  f.GetPrimTransform(&p, &first, &n, &t, 0, 0, 0);
  std::vector<double> sx(CAD_SPLINE_POINTS * 10), sy(CAD_SPLINE_POINTS * 10);
  int sn = 0;
  std::vector<char> text(CAD_PRIM_TEXT_SIZE);
  for (LONG k = 0; k < n; ++k) {
    CAD_PointRec r;
    if (f.GetPointAt(0, first + k, &r) != 0) break;
    CAD_DrawElement el;
    LONG cursor = 0;
    char kind =
        f.ApplyPrimTransform(&t, &r, &cursor, &el, text.data(), &sn, sx.data(), sy.data(), static_cast<int>(sx.size()));
    if (kind == 0 || kind == 13 || kind == 14) continue;
    el.Kind = kind;
    out.list.push_back(el);
    if (kind == 12) {
      out.splineX.emplace_back(sx.begin(), sx.begin() + sn);
      out.splineY.emplace_back(sy.begin(), sy.begin() + sn);
    }
  }
}

// The point a run of a cut spline is judged by: the middle of a one-segment
// run, else the middle point of the spline rebuilt through the run (10 built
// points a segment), or its middle through point when none can be built.
void SplineRunMiddle(const std::vector<std::pair<double, double>>& run, double* x, double* y) {
  const int n = static_cast<int>(run.size());
  if (n == 2) {
    *x = (run[0].first + run[1].first) / 2;
    *y = (run[0].second + run[1].second) / 2;
    return;
  }
  *x = run[size_t(n) / 2].first;
  *y = run[size_t(n) / 2].second;
  if (n > SGE_SPLINE_MAX) return;
  std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) xs[size_t(i)] = run[size_t(i)].first, ys[size_t(i)] = run[size_t(i)].second;
  const int m = (n - 1) * 10;
  std::vector<double> ox(static_cast<size_t>(m) + 1), oy(static_cast<size_t>(m) + 1);
  std::vector<int> seg(static_cast<size_t>(n));
  if (SGE_CreateSplin_02(n, xs.data(), ys.data(), m, ox.data(), oy.data(), seg.data()) == 0) {
    *x = ox[size_t(m) / 2];
    *y = oy[size_t(m) / 2];
  }
}

// A run drawn as a spline of its own: more than two points and no more than
// a spline may hold (a longer one stays the polyline through its points).
bool RunIsSpline(const std::vector<std::pair<double, double>>& run) {
  return run.size() > 2 && run.size() <= size_t(SGE_SPLINE_MAX);
}

// The pieces of a spline inside (inside true) or outside, as point runs.
std::vector<std::vector<std::pair<double, double>>> SplineRuns(std::vector<double>& xs, std::vector<double>& ys,
                                                               RectPath& rect, bool inside) {
  std::vector<std::vector<std::pair<double, double>>> runs;
  int n = static_cast<int>(xs.size());
  if (n < 2) return runs;
  std::vector<double> ox(kSplineRoom), oy(kSplineRoom);
  std::vector<char> cont(kSplineRoom);
  int count = 0;
  if (n * 11 + 3 * kRoom > kSplineRoom || GEO_CutSplPath(xs.data(), ys.data(), n, rect.N(), rect.K(), rect.V(), &count,
                                                         ox.data(), oy.data(), cont.data()) != 0)
    return runs;
  std::vector<std::pair<double, double>> cur;
  auto flush = [&] {
    if (cur.size() >= 2) {
      double mx = 0, my = 0;
      SplineRunMiddle(cur, &mx, &my);
      if (rect.Inside(mx, my) == inside) runs.push_back(cur);
    }
    cur.clear();
  };
  for (int i = 0; i < count; ++i) {
    if (cont[i] == 0) flush();
    cur.push_back({ox[i], oy[i]});
  }
  flush();
  return runs;
}

bool IsTextCode(uint32_t code) {
  return (code & STRING_DATA) || (code & (TEXT_ORIGIN | TEXT_ROTATION | TEXT_RECT_SIZE | TEXT_DATA | TEXT_END)) != 0;
}

}  // namespace

LONG CAD_FileData::CopyPrimPartToBuffer(LONG primIndex, double minX, double minY, double maxX, double maxY) {
  CAD_PrimRec p;
  CAD_PrimExtRec e;
  if (!cad::Get(m_prims, primIndex, p) || !cad::Get(m_primExts, primIndex, e)) return -1;
  Elements els;
  ElementsOf(*this, p, els);
  RectPath rect(minX, minY, maxX, maxY);
  LONG buffered = -1;
  auto begin = [&] {
    if (buffered >= 0) return true;
    CAD_PrimRec copy = p;
    copy.Pattern = 0;  // a piece is no closed outline to fill
    buffered = CopyBuffer.AddPrim(0, 0, &copy, &e);
    if (buffered >= 0) CopyPrimStyles(&p, &e);
    return buffered >= 0;
  };
  auto add = [&](uint32_t code, double x, double y) {
    CAD_PointRec r;
    std::memset(&r, 0, sizeof r);
    r.Code = code;
    r.X = x;
    r.Y = y;
    CopyBuffer.AddPoint(&r);
  };
  size_t spline = 0;
  for (const CAD_DrawElement& el : els.list) {
    if (el.Kind == 12) {
      for (auto& run : SplineRuns(els.splineX[spline], els.splineY[spline], rect, true)) {
        if (!begin()) return -1;
        if (RunIsSpline(run)) {
          add(POINT_DATA | POINT_SPLINE_S, run[0].first, run[0].second);
          for (size_t i = 1; i + 1 < run.size(); ++i) add(POINT_DATA | POINT_SPLINE_C, run[i].first, run[i].second);
          add(POINT_DATA | POINT_SPLINE_E, run.back().first, run.back().second);
          continue;
        }
        add(POINT_DATA | POINT_MOVE, run[0].first, run[0].second);
        for (size_t i = 1; i < run.size(); ++i) add(POINT_DATA | POINT_LINE, run[i].first, run[i].second);
      }
      ++spline;
      continue;
    }
    if (el.Kind == 9) {
      if (rect.Inside(el.E[0], el.E[1]) && begin()) add(POINT_DATA | POINT_POINT, el.E[0], el.E[1]);
      continue;
    }
    std::vector<Piece> pieces;
    CutElement(el, rect, pieces);
    for (const Piece& pc : pieces) {
      if (!pc.inside) continue;
      if (!begin()) return -1;
      if (pc.kind == 2 || pc.kind == 3 || pc.kind == 8) {
        add(POINT_DATA | POINT_MOVE, pc.e[0], pc.e[1]);
        add(POINT_DATA | (pc.kind == 3 ? POINT_WLINE : POINT_LINE), pc.e[2], pc.e[3]);
      } else if (pc.kind == 5) {
        add(POINT_DATA | CENTER_POINT, pc.e[0], pc.e[1]);
        add(LENGTH1_DATA | RADIUS_DATA, pc.e[2], pc.e[5]);
        add(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, pc.e[3], pc.e[4]);
      } else if (pc.kind == 11) {
        add(POINT_DATA | CENTER_POINT, pc.e[0], pc.e[1]);
        add(LENGTH1_DATA | LENGTH2_DATA | ELLIPSE_VECTOR, pc.e[2], pc.e[3]);
        add(ANGLE1_DATA | ELLARC_ANGLE, pc.e[4], pc.e[5]);
        add(ELLARC_ECCENT, pc.e[6], 0.0);
      }
    }
  }
  return buffered;
}

LONG CAD_FileData::KeepPrimPartOutside(LONG primIndex, double minX, double minY, double maxX, double maxY) {
  CAD_PrimRec p;
  if (!cad::Get(m_prims, primIndex, p)) return 0;
  Elements els;
  ElementsOf(*this, p, els);
  RectPath rect(minX, minY, maxX, maxY);
  // The text records of the prim, kept as they are (texts are never cut).
  std::vector<CAD_PointRec> texts;
  for (LONG k = 0; k < p.PointCount; ++k) {
    CAD_PointRec r;
    if (GetPointAt(0, p.PointStart + k, &r) == 0 && IsTextCode(r.Code)) texts.push_back(r);
  }
  LONG copy = ModifyPrim(primIndex, 4);
  if (copy < 0 || SetCurPrim(copy) < 0) return 0;
  size_t spline = 0;
  for (const CAD_DrawElement& el : els.list) {
    const double* e = el.E;
    if (el.Kind == 12) {
      for (auto& run : SplineRuns(els.splineX[spline], els.splineY[spline], rect, false)) {
        if (RunIsSpline(run)) {
          std::vector<double> xs, ys;
          for (const auto& pt : run) xs.push_back(pt.first), ys.push_back(pt.second);
          DrawSpline(static_cast<int>(run.size()), xs.data(), ys.data());
          continue;
        }
        DrawMove(run[0].first, run[0].second);
        for (size_t i = 1; i < run.size(); ++i) DrawLineTo(run[i].first, run[i].second);
      }
      ++spline;
      continue;
    }
    if (el.Kind == 9) {
      if (!rect.Inside(e[0], e[1])) DrawPoint(e[0], e[1]);
      continue;
    }
    if (el.Kind == 15) {
      DrawRay(e[0], e[1], e[2], e[3]);
      continue;
    }
    std::vector<Piece> pieces;
    CutElement(el, rect, pieces);
    for (const Piece& pc : pieces) {
      if (pc.inside) continue;
      switch (pc.kind) {
        case 2: DrawLine(pc.e[0], pc.e[1], pc.e[2], pc.e[3]); break;
        case 3: DrawWLine(pc.e[0], pc.e[1], pc.e[2], pc.e[3]); break;
        case 8: DrawSunpo(pc.e[0], pc.e[1], pc.e[2], pc.e[3]); break;
        case 5: DrawArc(pc.e[0], pc.e[1], pc.e[2], pc.e[3], pc.e[4], pc.e[5]); break;
        case 11: DrawEllipseArc(pc.e[0], pc.e[1], pc.e[2], pc.e[3], pc.e[4], pc.e[5], pc.e[6]); break;
        default: break;
      }
    }
  }
  for (const CAD_PointRec& r : texts) {
    LONG at = AppendPoint(r.Code, r.X, r.Y);
    if (at >= 0) PutPointAt(0, at, &r);
  }
  return 0;
}

LONG CAD_FileData::CutRect(double x1, double y1, double x2, double y2) { return CutOrCopyRect(x1, y1, x2, y2, true); }
LONG CAD_FileData::CopyRect(double x1, double y1, double x2, double y2) { return CutOrCopyRect(x1, y1, x2, y2, false); }

LONG CAD_FileData::CutOrCopyRect(double x1, double y1, double x2, double y2, bool cut) {
  CAD_WindowData* w = CurWindow;
  if (!w) return -1;
  CopyBuffer.Clear(m_fileId);
  CAD_LayerRec drawLayer;
  LONG drawIndex = w->GetDrawLayerIdx();
  if (w->GetLayer(&drawLayer, drawIndex) != 0) return -1;
  w->SetWorkLayer(drawIndex);
  CopyBuffer.SetPlanId(w->GetCurPlan());
  CopyBuffer.SetAngle(w->GetDrawAngle());
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
  const LONG l = static_cast<LONG>(minX), r = static_cast<LONG>(maxX);
  const LONG b = static_cast<LONG>(minY), t = static_cast<LONG>(maxY);
  auto onEditLayer = [&](const CAD_PrimRec& p) {
    LONG mode = w->GetLayerMode(p.Layer);
    return mode == CAD_LAYER_DRAW || mode == CAD_LAYER_EDIT;
  };
  auto setLayer = [&](int16_t layer) {
    CAD_LayerRec rec;
    if (w->GetLayer(&rec, layer) == 0) SetLayerTransform(&drawLayer, &rec);
  };

  // Whole objects.
  std::vector<LONG> objects;
  std::set<LONG> taken;
  for (LONG i = 1; i < m_objects.Count(); ++i) {
    CAD_ObjectRec o;
    if (!cad::Get(m_objects, i, o) || (o.Flags & OBJECT_DELETE)) continue;
    bool shown = false;
    std::set<LONG> seen;
    for (LONG k = o.FirstPrim; k >= 0 && k < m_prims.Count() && seen.insert(k).second;) {
      CAD_PrimRec p;
      if (!cad::Get(m_prims, k, p)) break;
      if (!(p.Flags & (PRIM_DELETE | PRIM_HIDE)) && onEditLayer(p)) {
        setLayer(p.Layer);
        shown = true;
        break;
      }
      k = p.Next;
    }
    if (!shown) continue;
    double cx, cy, bx1, by1, bx2, by2;
    // An object without a measurable point has no box to lie inside.
    if (GetObjectRect(&o, &cx, &cy, &bx1, &by1, &bx2, &by2, 1) <= 0) continue;
    if (bx1 >= minX && by1 >= minY && bx2 <= maxX && by2 <= maxY) {
      objects.push_back(i);
      taken.insert(i);
    }
  }

  // Prims, whole or in pieces.
  std::vector<CAD_PrimPair> pairs;
  std::vector<LONG> replaced;
  int16_t lastLayer = -1;
  const LONG nPrim = m_prims.Count();  // replacements are appended past it
  for (LONG i = 0; i < nPrim; ++i) {
    CAD_PrimRec p;
    if (!cad::Get(m_prims, i, p) || (p.Flags & (PRIM_DELETE | PRIM_HIDE)) || !onEditLayer(p)) continue;
    if (!(p.Flags & PRIM_GROUP) && p.Owner != 0 && taken.count(p.Owner)) continue;
    if (p.Layer != lastLayer) {
      setLayer(p.Layer);
      lastLayer = p.Layer;
    }
    if (IsPrimRectInside(&p, l, b, r, t)) {
      if (CopyPrimToBuffer(0, 0, i, &drawLayer) == 0) pairs.push_back({i, -1});
    } else if (IsPrimRectCross(&p, l, b, r, t)) {
      LONG piece = CopyPrimPartToBuffer(i, minX, minY, maxX, maxY);
      if (cut) {
        KeepPrimPartOutside(i, minX, minY, maxX, maxY);
        lastLayer = -1;
      }
      if (piece >= 0) pairs.push_back({i, piece});
    }
  }
  for (LONG o : objects) {
    CAD_ObjectRec rec;
    cad::Get(m_objects, o, rec);
    CopyObjectToBuffer(0, o, &drawLayer);
    std::set<LONG> seen;
    for (LONG k = rec.FirstPrim; k >= 0 && k < m_prims.Count() && seen.insert(k).second;) {
      CAD_PrimRec p;
      if (!cad::Get(m_prims, k, p)) break;
      if (!(p.Flags & (PRIM_DELETE | PRIM_HIDE))) pairs.push_back({k, -1});
      k = p.Next;
    }
  }
  CopyRectMetafile(pairs, minX, minY, maxX, maxY);
  if (cut) {
    for (LONG o : objects) DeleteObject(o);
    for (const CAD_PrimPair& pr : pairs) {
      CAD_PrimRec p;
      if (cad::Get(m_prims, pr.Prim, p) && !(p.Flags & PRIM_DELETE)) DeletePrim(pr.Prim);
    }
  }
  return pairs.empty() ? -1 : 0;
}

LONG CAD_FileData::CopyLayer(LONG sourceLayer, LONG destinationLayer) {
  SetCurLayerIdx(destinationLayer);
  const LONG nObj = m_objects.Count(), nPrim = m_prims.Count();
  std::map<LONG, LONG> groupMap;
  auto mapGroup = [&](LONG old) {
    auto it = groupMap.find(old);
    if (it != groupMap.end()) return it->second;
    LONG made = InsertGroup("グループ");
    groupMap[old] = made;
    return made;
  };
  std::set<LONG> copiedObjects;
  LONG result = -1;
  for (LONG i = 0; i < nObj; ++i) {
    CAD_ObjectRec o;
    if (!cad::Get(m_objects, i, o) || (o.Flags & OBJECT_DELETE)) continue;
    std::vector<LONG> chain;
    std::set<LONG> seen;
    for (LONG k = o.FirstPrim; k >= 0 && k < nPrim && seen.insert(k).second;) {
      CAD_PrimRec p;
      if (!cad::Get(m_prims, k, p)) break;
      if (!(p.Flags & PRIM_DELETE) && p.Layer == sourceLayer) chain.push_back(k);
      k = p.Next;
    }
    if (chain.empty()) continue;
    LONG group = o.GroupId > 0 ? mapGroup(o.GroupId) : 0;
    LONG copy = CopyObject(i);
    if (copy >= 0 && group > 0) {
      CAD_ObjectRec c;
      if (cad::Get(m_objects, copy, c)) {
        c.GroupId = group;
        PutObject(copy, &c);
      }
    }
    if (copy >= 0 && SetCurObject(copy) >= 0) {
      for (LONG k : chain)
        if (CopyPrim(k, 3) >= 0) result = 0;
    }
    copiedObjects.insert(i);
  }
  SetCurObject(0);
  for (LONG i = 0; i < nPrim; ++i) {
    CAD_PrimRec p;
    if (!cad::Get(m_prims, i, p) || (p.Flags & PRIM_DELETE) || p.Layer != sourceLayer) continue;
    bool member = (p.Flags & PRIM_GROUP) != 0;
    if (!member && p.Owner != 0 && copiedObjects.count(p.Owner)) continue;
    LONG group = member ? mapGroup(p.Owner) : 0;
    LONG copy = CopyPrim(i, 3);
    if (copy < 0) continue;
    result = 0;
    if (member) {
      CAD_PrimRec c;
      if (cad::Get(m_prims, copy, c)) {
        c.Flags |= PRIM_GROUP;
        c.Owner = group;
        PutPrim(copy, &c);
      }
    }
  }
  // External objects of the layer, with their cells and file paths.
  const LONG nExt = m_externals.Count();
  for (LONG i = 0; i < nExt; ++i) {
    CAD_ExternalRec x;
    if (!cad::Get(m_externals, i, x) || x.Id == 0 || (x.Flag & EXTERNAL_DELETE) || x.Layer != sourceLayer) continue;
    LONG newId = ++m_externalIdCounter;
    CAD_ExternalRec c = x;
    c.Id = newId;
    c.Layer = static_cast<decltype(c.Layer)>(destinationLayer);
    c.Year = c.Month = c.Day = 0;
    cad::Append(m_externals, c);
    const LONG nCells = m_tableCells.Count();
    for (LONG k = 0; k < nCells; ++k) {
      CAD_TableCellRec cell;
      if (cad::Get(m_tableCells, k, cell) && cell.ExtId == x.Id) {
        cell.ExtId = newId;
        cad::Append(m_tableCells, cell);
      }
    }
    char path[CAD_EXT_PATH_MAX];
    int16_t kind = 0;
    if (GetExternalFilePass(x.Id, &kind, path, sizeof path) == 0) AppendExternalPath(newId, kind, path);
    SetEdited();
  }
  return result;
}
