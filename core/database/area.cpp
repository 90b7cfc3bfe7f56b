// Closed-area detection: from an element bordering a region and a point
// inside it, the loop of lines and arcs of the drawing that encloses the
// point.
//
// The spread visits only the prims whose stored box overlaps the prim being
// cut (through the prim index), and the walk finds the pieces that join at
// a point through a grid of piece ends, so neither grows with the size of
// the drawing beyond the region's own elements. The walk is bounded: a
// search that has not closed after a fixed number of steps reports no area.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_path.h"
#include "core/geometry/geo_prim.h"
#include "core/geometry/sge_base.h"
#include "core/geometry/sge_lines.h"
#include "core/geometry/sge_types.h"

namespace {

using AreaRec = CAD_FileData::CAD_AreaElemRec;

constexpr double kTwoPi = 6.283185307;
constexpr double kDegree = 0.017453292519444445;
// A point this near the picked piece lies on it; the probe of the area
// beside it is this far off it.
constexpr double kOnPiece = 1e-9;
constexpr double kProbe = 0.001;
constexpr double kJoin = 0.001;
// Steps of the walk (pieces tried) after which it gives up: enough for any
// boundary of 201 pieces through a dense drawing, and an end to searches
// that backtrack without closing.
constexpr long kWalkBudget = 200000;

struct Crossing {
  double x, y, t;
};

void ArcPoint(const double* v, double angle, double* x, double* y) {
  *x = v[0] + v[2] * std::cos(angle);
  *y = v[1] + v[2] * std::sin(angle);
}

// The first and second end of a piece (a line from its first end, an arc
// from its start angle).
void PieceEnds(const AreaRec& p, double* x1, double* y1, double* x2, double* y2) {
  if (p.Kind == 2) {
    *x1 = p.V[0], *y1 = p.V[1], *x2 = p.V[2], *y2 = p.V[3];
  } else {
    ArcPoint(p.V, p.V[3], x1, y1);
    ArcPoint(p.V, p.V[4], x2, y2);
  }
}

bool Near(double ax, double ay, double bx, double by) {
  return std::fabs(ax - bx) < kJoin && std::fabs(ay - by) < kJoin;
}

double ClampHalf(double sweep) {
  double h = sweep / 2;
  if (std::fabs(h) > kDegree) h = h < 0 ? -kDegree : kDegree;
  return h;
}

// The pieces whose ends lie near a point, by a grid of their ends.
class EndGrid {
 public:
  void Build(const std::vector<AreaRec>& pieces) {
    cells_.clear();
    for (size_t i = 0; i < pieces.size(); ++i) {
      double x1, y1, x2, y2;
      PieceEnds(pieces[i], &x1, &y1, &x2, &y2);
      cells_[Key(x1, y1)].push_back(LONG(i));
      if (Key(x2, y2) != Key(x1, y1)) cells_[Key(x2, y2)].push_back(LONG(i));
    }
  }
  // Pieces with an end in the cells around (x, y), ascending, once each.
  void Near(double x, double y, std::vector<LONG>& out) const {
    out.clear();
    const long long cx = Cell(x), cy = Cell(y);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find(Pack(cx + dx, cy + dy));
        if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
      }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  static constexpr double kCell = 0.01;
  static long long Cell(double v) { return static_cast<long long>(std::floor(v / kCell)); }
  static long long Pack(long long x, long long y) {
    return static_cast<long long>((static_cast<unsigned long long>(x) << 32) ^
                                  (static_cast<unsigned long long>(y) & 0xffffffffULL));
  }
  static long long Key(double x, double y) { return Pack(Cell(x), Cell(y)); }
  std::unordered_map<long long, std::vector<LONG>> cells_;
};

}  // namespace

// What one walk goes over: the pieces, their ends, the start of the
// outline and the point the area must hold.
struct CAD_FileData::AreaWalk {
  const std::vector<AreaRec>& pieces;
  const EndGrid& ends;
  double sx, sy, px, py;
  long steps = 0;

  bool Encloses(const std::vector<AreaRec>& outline) const {
    std::vector<char> kinds;
    std::vector<double> values;
    for (size_t i = 0; i < outline.size(); ++i) {
      const AreaRec& e = outline[i];
      if (e.Kind == 2) {
        if (i == 0 || outline[i - 1].Kind != 2) {
          kinds.push_back(CAD_PATH_VERTEX);
          values.insert(values.end(), {e.V[0], e.V[1]});
        }
        kinds.push_back(CAD_PATH_VERTEX);
        values.insert(values.end(), {e.V[2], e.V[3]});
      } else {
        kinds.push_back(CAD_PATH_ARC);
        values.insert(values.end(), {e.V[0], e.V[1], e.V[2], e.V[3], e.V[5]});
      }
    }
    return GEO_PntInPath(px, py, int(kinds.size()), kinds.data(), values.data()) == 1;
  }
};

int CAD_FileData::WalkArea(const AreaRec& cur, AreaWalk& walk) {
  if (++walk.steps > kWalkBudget) return -1;
  const size_t entry = m_areaOutline.size();
  double ex, ey, ux, uy;
  if (cur.Kind == 2) {
    ex = cur.V[2], ey = cur.V[3], ux = cur.V[0], uy = cur.V[1];
  } else {
    ArcPoint(cur.V, cur.V[4], &ex, &ey);
    ArcPoint(cur.V, cur.V[4] - ClampHalf(cur.V[5]), &ux, &uy);
  }
  double lower = 0.0;
  std::vector<LONG> cands;
  walk.ends.Near(ex, ey, cands);
  for (;;) {
    double bestAngle = 1e10;
    AreaRec best;
    bool found = false;
    for (LONG i : cands) {
      const AreaRec& p = walk.pieces[size_t(i)];
      double x1, y1, x2, y2;
      PieceEnds(p, &x1, &y1, &x2, &y2);
      if (Near(x1, y1, x2, y2)) continue;
      const bool fwd = Near(x1, y1, ex, ey), back = Near(x2, y2, ex, ey);
      if (!fwd && !back) continue;
      AreaRec w = p;
      w.Piece = i;
      double vx, vy;
      if (p.Kind == 2) {
        if (back) {
          w.V[0] = x2, w.V[1] = y2, w.V[2] = x1, w.V[3] = y1;
        }
        vx = w.V[2], vy = w.V[3];
      } else {
        double start = p.V[3], sweep = p.V[5];
        if (back) start = p.V[4], sweep = -p.V[5];
        w.V[3] = start;
        w.V[5] = sweep;
        w.V[4] = GEO_SumAngle(start, sweep);
        ArcPoint(w.V, start + ClampHalf(sweep), &vx, &vy);
      }
      if (w.Kind == 2) w.V[0] = ex, w.V[1] = ey;
      double angle = 0.0, signedAngle = 0.0;
      if (SGE_Angle3Pnt_02(ex, ey, ux, uy, vx, vy, &angle, &signedAngle) != 0) continue;
      if (angle > lower && std::fabs(angle) > 0.00001 && angle < bestAngle) {
        bestAngle = angle;
        best = w;
        found = true;
      }
    }
    if (!found) return 0;
    if (m_areaOutline.size() > 200) return -2;
    for (size_t k = 0; k < m_areaOutline.size(); ++k)
      if (m_areaOutline[k].Piece == best.Piece) return -1;
    m_areaOutline.push_back(best);
    double fx, fy;
    if (best.Kind == 2)
      fx = best.V[2], fy = best.V[3];
    else
      ArcPoint(best.V, best.V[4], &fx, &fy);
    if (Near(fx, fy, walk.sx, walk.sy)) return walk.Encloses(m_areaOutline) ? 1 : -1;
    const int r = WalkArea(best, walk);
    if (r != 0) return r;
    lower = bestAngle + 0.00001;
    m_areaOutline.resize(entry);
  }
}


LONG CAD_FileData::AreaTypeFilter(const CAD_PrimRec& prim, const int* typeIds, int nTypes) {
  if (!typeIds) return 1;
  if (prim.Owner == 0 || (prim.Flags & PRIM_GROUP)) return 0;
  const CAD_ObjectRec* o = ObjectAt(prim.Owner);
  if (!o) return 0;
  for (int i = 0; i < nTypes; ++i)
    if (o->Type == typeIds[i]) return 1;
  return 0;
}

LONG CAD_FileData::AreaBoxesOverlap(const CAD_PrimRec& a, const CAD_PrimRec& b) {
  if (m_layerTransform.Rotation) {
    double a0, a1, a2, a3, b0, b1, b2, b3;
    if (!GetPrimRect(&a, &a0, &a1, &a2, &a3, 1) || !GetPrimRect(&b, &b0, &b1, &b2, &b3, 1)) return 0;
    return !(a2 < b0 || b2 < a0 || a3 < b1 || b3 < a1);
  }
  return !(a.MaxX < b.MinX || b.MaxX < a.MinX || a.MaxY < b.MinY || b.MaxY < a.MinY);
}

namespace {

LONG LayerModeOf(CAD_FileData& f, int16_t layer) {
  if (CurWindow) {
    CurWindow->SetWorkLayer(layer);
    return CurWindow->GetLayerMode(layer);
  }
  return f.GetLayerMode(layer);
}

bool Admitted(LONG mode) { return mode == CAD_LAYER_DRAW || mode == CAD_LAYER_EDIT || mode == CAD_LAYER_REFER; }

}  // namespace

LONG CAD_FileData::CreateArea(LONG prim, LONG element, double x, double y, const int* typeIds, int nTypes) {
  m_areaOutline.clear();
  m_areaCursor = 0;
  struct Cand {
    LONG prim, element;
  };
  std::vector<Cand> cands{{prim, element}};
  std::vector<AreaRec> pieces;
  std::vector<LONG> near;
  // Each element at most once among the candidates.
  std::unordered_map<long long, char> listed;
  auto key = [](LONG p, LONG e) {
    return static_cast<long long>((static_cast<unsigned long long>(uint32_t(p)) << 32) | uint32_t(e));
  };
  listed[key(prim, element)] = 1;
  size_t bound = 0;
  const LONG keepObject = m_curObject, keepPrim = m_curPrim;
  for (size_t ci = 0; ci < cands.size(); ++ci) {
    const Cand c = cands[ci];
    CAD_PrimRec P;
    if (GetPrim(c.prim, &P) < 0) continue;
    if (!AreaTypeFilter(P, typeIds, nTypes) || !Admitted(LayerModeOf(*this, P.Layer))) {
      m_areaOutline.clear();
      SetCurObject(keepObject);
      SetCurPrim(keepPrim);
      return 0;
    }
    // The element being cut.
    char kindA = 0;
    double a[7] = {0, 0, 0, 0, 0, 0, 0};
    if (StartPrimData(c.prim) == 0) {
      double v[7];
      for (LONG e = 0;; ++e) {
        const char k = GetPrimData(v);
        if (k == 0) break;
        if (e == c.element) {
          kindA = k;
          std::memcpy(a, v, sizeof a);
          break;
        }
      }
    }
    if (kindA == 4) a[3] = 0.0, a[4] = kTwoPi, a[5] = kTwoPi;
    const bool line = kindA == 2 || kindA == 3;
    const bool round = kindA == 4 || kindA == 5;
    if (line || round) {
      std::vector<Crossing> list;
      if (line) {
        list.push_back({a[0], a[1], 0.0});
        list.push_back({a[2], a[3], std::hypot(a[2] - a[0], a[3] - a[1])});
      } else {
        double sx, sy, ex, ey;
        ArcPoint(a, a[3], &sx, &sy);
        ArcPoint(a, a[3] + a[5], &ex, &ey);
        list.push_back({sx, sy, 0.0});
        list.push_back({ex, ey, a[5]});
      }
      m_primIndex.Query(*this, P.MinX, P.MinY, P.MaxX, P.MaxY, near);
      for (LONG q : near) {
        CAD_PrimRec Q;
        if (GetPrim(q, &Q) < 0 || (Q.Flags & (PRIM_DELETE | PRIM_HIDE))) continue;
        if (!AreaTypeFilter(Q, typeIds, nTypes) || !AreaBoxesOverlap(P, Q)) continue;
        if (!Admitted(LayerModeOf(*this, Q.Layer))) continue;
        if (StartPrimData(q) != 0) continue;
        double b[7];
        for (LONG e = 0;; ++e) {
          const char kb = GetPrimData(b);
          if (kb == 0) break;
          if (q == c.prim && e == c.element) continue;
          if (kb < 2 || kb > 5) continue;
          double aa[7], bb[7], xs[2], ys[2], ts[2];
          std::memcpy(aa, a, sizeof aa);
          std::memcpy(bb, b, sizeof bb);
          int n = 0;
          GEO_InterElemElem(kindA, aa, kb, bb, xs, ys, ts, &n);
          for (int k = 0; k < n; ++k) {
            const double t = ts[k];
            size_t at = 0;
            bool drop = false;
            for (; at < list.size(); ++at) {
              if (std::fabs(t - list[at].t) < 0.00001) {
                drop = true;
                break;
              }
              if (std::fabs(list[at].t) > std::fabs(t)) break;
            }
            if (drop) continue;
            if (at == list.size())
              list.back() = {xs[k], ys[k], t};  // at the element's end, within the tolerance
            else
              list.insert(list.begin() + long(at), Crossing{xs[k], ys[k], t});
          }
          if (n > 0 && listed.emplace(key(q, e), 1).second) cands.push_back({q, e});
        }
      }
      for (size_t k = 1; k < list.size(); ++k) {
        AreaRec piece;
        if (line) {
          piece.Kind = 2;
          piece.V[0] = list[k - 1].x, piece.V[1] = list[k - 1].y;
          piece.V[2] = list[k].x, piece.V[3] = list[k].y;
        } else {
          piece.Kind = 5;
          piece.V[0] = a[0], piece.V[1] = a[1], piece.V[2] = a[2];
          piece.V[3] = GEO_SumAngle(a[3], list[k - 1].t);
          piece.V[5] = list[k].t - list[k - 1].t;
          piece.V[4] = GEO_SumAngle(piece.V[3], piece.V[5]);
        }
        piece.Piece = LONG(pieces.size());
        pieces.push_back(piece);
      }
    }
    if (c.prim == prim) bound = pieces.size();
  }
  SetCurObject(keepObject);
  SetCurPrim(keepPrim);
  // The piece of the picked prim nearest the point, turned so that the point
  // lies on its right.
  double best = 1e10;
  AreaRec start;
  bool have = false;
  for (size_t i = 0; i < bound && i < pieces.size(); ++i) {
    AreaRec p = pieces[i];
    double d = 0.0;
    if (p.Kind == 2) {
      double fx, fy;
      const int r = SGE_InterLinPnt_02(p.V[0], p.V[1], p.V[2], p.V[3], x, y, &fx, &fy);
      if (r != 1 && r != 3) continue;
      d = std::hypot(x - fx, y - fy);
      if (!(d < best)) continue;
      const int side = SGE_RelLinPnt_02(p.V[0], p.V[1], p.V[2], p.V[3], x, y);
      if (side != 1 && side != 3) {
        std::swap(p.V[0], p.V[2]);
        std::swap(p.V[1], p.V[3]);
      }
    } else {
      if (GEO_DistPntArc(p.V[0], p.V[1], p.V[2], p.V[3], p.V[4], p.V[5], x, y, &d) != 0) continue;
      if (!(d < best)) continue;
      double ang = 0.0;
      if (SGE_Angle2Pnt_02(p.V[0], p.V[1], x, y, &ang) != 0) ang = 0.0;
      const double dd = p.V[5] < 0 ? -kDegree : kDegree;
      double ax, ay, bx, by;
      ArcPoint(p.V, GEO_SumAngle(ang, -dd), &ax, &ay);
      ArcPoint(p.V, GEO_SumAngle(ang, dd), &bx, &by);
      const int side = SGE_RelLinPnt_02(ax, ay, bx, by, x, y);
      if (side != 1 && side != 3) {
        std::swap(p.V[3], p.V[4]);
        p.V[5] = -p.V[5];
      }
    }
    best = d;
    start = p;
    have = true;
  }
  if (!have) return -1;
  EndGrid grid;
  grid.Build(pieces);
  auto walk = [&](const AreaRec& first, double px, double py) {
    m_areaOutline.clear();
    m_areaOutline.push_back(first);
    double sx, sy, ex, ey;
    PieceEnds(first, &sx, &sy, &ex, &ey);
    AreaWalk walk{pieces, grid, sx, sy, px, py};
    return WalkArea(first, walk);
  };
  // A point on the picked element itself (a click snapped onto an edge)
  // lies on every loop through it, so no loop can hold it: the area is the
  // one beside the element, first on the right of the piece as it runs,
  // then on its left.
  if (best <= kOnPiece) {
    for (int turn = 0; turn < 2; ++turn) {
      double nx, ny;
      if (start.Kind == 2) {
        const double dx = start.V[2] - start.V[0], dy = start.V[3] - start.V[1], len = std::hypot(dx, dy);
        if (!(len > 0)) break;
        nx = dy / len, ny = -dx / len;
      } else {
        double ang = 0.0;
        if (SGE_Angle2Pnt_02(start.V[0], start.V[1], x, y, &ang) != 0) break;
        const double out = start.V[5] < 0 ? -1.0 : 1.0;  // the right of a counter-clockwise arc is outside
        nx = out * std::cos(ang), ny = out * std::sin(ang);
      }
      const int r = walk(start, x + nx * kProbe, y + ny * kProbe);
      if (r == 1) return 0;
      if (r == -2) {
        m_areaOutline.clear();
        return -2;
      }
      if (start.Kind == 2) {
        std::swap(start.V[0], start.V[2]);
        std::swap(start.V[1], start.V[3]);
      } else {
        std::swap(start.V[3], start.V[4]);
        start.V[5] = -start.V[5];
      }
    }
    m_areaOutline.clear();
    return -1;
  }
  const int r = walk(start, x, y);
  if (r == 1) return 0;
  // A walk that did not close leaves no outline to be read as an area.
  m_areaOutline.clear();
  return r == -2 ? -2 : -1;
}

LONG CAD_FileData::StartAreaData() {
  if (m_areaOutline.empty()) return -1;
  m_areaCursor = 0;
  return 0;
}

char CAD_FileData::GetAreaData(double* out) {
  if (m_areaCursor < 0 || size_t(m_areaCursor) >= m_areaOutline.size()) return 0;
  const AreaRec& e = m_areaOutline[size_t(m_areaCursor++)];
  const int n = e.Kind == 2 ? 4 : e.Kind == 4 ? 3 : e.Kind == 5 ? 6 : 0;
  if (n == 0) return 0;
  if (out) std::memcpy(out, e.V, sizeof(double) * size_t(n));
  return e.Kind;
}
