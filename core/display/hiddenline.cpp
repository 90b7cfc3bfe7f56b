// Hidden-line processing: the visible pieces of every prim that hides
// itself, its pattern hatching included, cut by the closed outlines of the
// prims that hide others, stored as the prim's envelope points for the
// hidden-line display.
//
// Partners are found through the prim index by the prim's box, not by a walk
// over every prim for each prim that hides itself; the box test of each pair
// then decides as before.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_boxes.h"
#include "core/geometry/geo_path.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_split.h"

namespace {

// Sweep given to a full circle, so circles pass through the same arc code as partial arcs.
constexpr double kTwoPi = 6.283185307;

using Piece = CAD_HidePiece;

// A prim's pieces and its outline, from its drawing elements. closeTol is
// the distance at which the outline counts as closed; stopAtClose ends the
// reading once it is (a partner's outline).
struct OutlineBuilder {
  // The outline grows until it closes and then stays as it is. Elements read after that go to the
  // pieces alone.
  CAD_OutlinePath path;
  // Null while a partner is read, since only its outline is wanted then. When set, it receives
  // lines as kind 1 and arcs as kind 2, raised by 10 to 11 and 12 once the outline has closed.
  std::vector<Piece>* pieces = nullptr;
  bool closed = false;
  bool haveFirst = false, haveLast = false;
  // Start of the outline and end of the latest element. Feed compares the two to find closure.
  double fx = 0, fy = 0, lx = 0, ly = 0;
  double closeTol = 1e-5;
  int segments = 0;

  // Takes effect once, while the path is still empty, so later breaks in the outline do not move
  // the point it must return to.
  void First(double x, double y) {
    if (!haveFirst && path.Empty()) fx = x, fy = y, haveFirst = true;
  }
  void Line(double x1, double y1, double x2, double y2) {
    if (pieces) pieces->push_back({char(closed ? 11 : 1), {x1, y1, x2, y2, 0, 0}});
    if (closed) return;
    // A start vertex is added only where the line does not continue from the last point. After
    // (0,0)-(10,0), the line (10,0)-(10,5) adds just (10,5).
    if (path.Empty() || !haveLast || std::fabs(lx - x1) > 1e-9 || std::fabs(ly - y1) > 1e-9) {
      First(x1, y1);
      path.AddVertex(x1, y1);
    }
    path.AddVertex(x2, y2);
    ++segments;
    lx = x2, ly = y2, haveLast = true;
  }
  // Curves without an arc form enter as chords, so they are later cut as ordinary lines. Fewer
  // than two points add nothing.
  void Points(const std::vector<double>& xs, const std::vector<double>& ys) {
    for (size_t i = 1; i < xs.size(); ++i) Line(xs[i - 1], ys[i - 1], xs[i], ys[i]);
  }
  void Feed(char kind, const double* e, int sn, const double* sx, const double* sy) {
    switch (kind) {
      // A bare point moves the pen: it sets the last point, so a line starting there does not add
      // the vertex again.
      case 1:
        if (!closed) First(e[0], e[1]);
        lx = e[0], ly = e[1], haveLast = true;
        if (!closed) path.AddVertex(e[0], e[1]);
        break;
      case 2:
      case 3: Line(e[0], e[1], e[2], e[3]); break;
      case 4:
        if (pieces) pieces->push_back({char(closed ? 12 : 2), {e[0], e[1], e[2], 0.0, kTwoPi, kTwoPi}});
        // A circle closes the outline by itself, without the end point test below, which asks for
        // more than one segment.
        if (!closed) {
          path.AddArc(e[0], e[1], e[2], 0.0, kTwoPi);
          ++segments;
          closed = true;
        }
        break;
      // Here e[3] is the start angle, e[4] the end angle and e[5] the sweep. The path takes start
      // and sweep, while the end angle serves to find the last point.
      case 5: {
        if (pieces) pieces->push_back({char(closed ? 12 : 2), {e[0], e[1], e[2], e[3], e[4], e[5]}});
        if (closed) break;
        First(e[0] + e[2] * std::cos(e[3]), e[1] + e[2] * std::sin(e[3]));
        path.AddArc(e[0], e[1], e[2], e[3], e[5]);
        ++segments;
        lx = e[0] + e[2] * std::cos(e[4]), ly = e[1] + e[2] * std::sin(e[4]), haveLast = true;
        break;
      }
      case 10:
      case 11: {
        // The full ellipse gives n + 1 points for n divisions. The elliptical arc call rewrites n,
        // which is then the number of points kept.
        int n = GEO_DivisionsFor(e[2], e[3], kind == 10 ? e[4] : e[6]);
        std::vector<double> xs(size_t(n) + 3), ys(size_t(n) + 3);
        if (kind == 10) {
          if (SGE_SplitEllipse_02(e[0], e[1], e[2], e[3], e[4], n, xs.data(), ys.data()) != 0) break;
          xs.resize(size_t(n) + 1), ys.resize(size_t(n) + 1);
        } else {
          if (SGE_SplitEArc_02(e[0], e[1], e[2], e[3], e[4], e[5], e[6], &n, xs.data(), ys.data()) != 0) break;
          xs.resize(size_t(n)), ys.resize(size_t(n));
        }
        Points(xs, ys);
        break;
      }
      case 12: {
        if (sn < 2 || sn > SGE_SPLINE_MAX) break;
        // Ten divisions per span: 4 spline points give m = 30 and room for 31 curve points.
        const int m = (sn - 1) * 10;
        std::vector<double> xs(size_t(m) + 1), ys(size_t(m) + 1);
        std::vector<int> seg(size_t(sn) + 1);
        std::vector<double> ax(sx, sx + sn), ay(sy, sy + sn);
        if (SGE_CreateSplin_02(sn, ax.data(), ay.data(), m, xs.data(), ys.data(), seg.data()) != 0) break;
        Points(xs, ys);
        break;
      }
      default: break;
    }
    // Tested after the whole element, so a closing curve still counts as outline. For a square
    // from (0,0), the fourth line returns to the start and sets closed, and a fifth line would
    // become kind 11. One segment alone never closes here.
    if (!closed && segments > 1 && haveLast && haveFirst && std::fabs(lx - fx) <= closeTol &&
        std::fabs(ly - fy) <= closeTol)
      closed = true;
  }
};

// Reads a prim's elements through the painting decoder into the builder.
template <class Stop>
void ReadPrim(CAD_FileData& f, const CAD_PrimRec& p, OutlineBuilder& b, Stop stop) {
  // The point records are decoded one at a time and fed in stored order, on which both the joining
  // of lines and the closure test depend. A record that cannot be read ends the prim with what was
  // gathered so far.
  CAD_PrimTransform t;
  LONG first = 0, n = 0;
  f.GetPrimTransform(&p, &first, &n, &t, 0, 1, 0);
  CAD_DrawElement el;
  int sn = 0;
  std::vector<double> sx(CAD_SPLINE_POINTS), sy(CAD_SPLINE_POINTS);
  for (LONG k = 0; k < n; ++k) {
    CAD_PointRec rec;
    if (f.GetPointAt(0, first + k, &rec) < 0) break;
    LONG cursor = 0;
    const char kind = f.ApplyPrimTransformForPaint(&t, &rec, &cursor, &el, nullptr, &sn, sx.data(), sy.data());
    if (kind == 0) continue;
    b.Feed(kind, el.E, sn, sx.data(), sy.data());
    // The spline points collect in sx and sy over several records, so the count goes back to zero
    // once a spline has been fed.
    if (kind == 12) sn = 0;
    if (stop(b)) break;
  }
}

bool Inside(double x, double y, const CAD_OutlinePath& o) {
  return GEO_PntInPath(x, y, o.Count(), o.Kinds(), o.Values()) == 1;
}
bool OnPath(double x, double y, const CAD_OutlinePath& o) {
  return GEO_PntOnPath(x, y, o.Count(), o.Kinds(), o.Values()) == 1;
}

// Whether a sub-piece is hidden by the partner: its middle inside the
// partner, or on the partner's outline with the prims on opposite sides.
bool Hidden(double mx, double my, double rx, double ry, double lx, double ly, bool sideTest, const CAD_OutlinePath& own,
            const CAD_OutlinePath& partner, bool partnerHidesItself) {
  // Away from the partner's outline the middle point alone decides, and the side points are not
  // used.
  if (!OnPath(mx, my, partner)) return Inside(mx, my, partner);
  // A piece too short to give reliable side points stays visible when it lies on the outline.
  if (!sideTest) return false;
  // The right point is tested against the own outline and the left one against the partner, so
  // equal answers mean opposite sides. With own x 0 to 10, partner 10 to 20 and the shared edge
  // running up, 10.2 is outside own and 9.8 outside the partner: hidden. On the same side, the
  // piece stays only if the partner hides itself too.
  const bool a = Inside(rx, ry, own), b = Inside(lx, ly, partner);
  return a == b || !partnerHidesItself;
}

// Cuts towards zero, so -3.7 gives -3, and clamps at the LONG limits. The negated comparisons also
// catch NaN, which gives INT32_MIN.
LONG Trunc(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<LONG>(std::trunc(v));
}

}  // namespace

// Replaces pieces with what this partner leaves visible. m_hideOwnOutline must point to the
// outline of prim during the call, as HideProcess arranges; without it the pieces stay unchanged.
int CAD_FileData::HideByPartner(const CAD_PrimRec& prim, std::vector<CAD_HidePiece>& pieces, const CAD_PrimRec& other) {
  OutlineBuilder b;
  b.closeTol = 0.001;
  // Reading ends at closure, so the partner's later elements, such as stored hatching, never join
  // its outline.
  ReadPrim(*this, other, b, [](OutlineBuilder& o) { return o.closed; });
  // A partner whose outline never closes hides nothing.
  if (!b.closed || !m_hideOwnOutline) return 1;
  const CAD_OutlinePath& own = *m_hideOwnOutline;
  const CAD_OutlinePath& partner = b.path;
  std::vector<Piece> in;
  // The old pieces move to in, and pieces, now empty, collects the result.
  in.swap(pieces);
  std::vector<Piece>& out = pieces;
  out.reserve(in.size());
  const bool partnerHides = other.Flags & PRIM_HIDE_MYSELF;
  const int n = partner.Count();
  for (const Piece& pc : in) {
    const bool hatch = pc.Kind >= 11;
    // Hatching runs on uncut through a partner with the same pattern number; the outline pieces
    // are still cut.
    if (hatch && prim.Pattern == other.Pattern) {
      out.push_back(pc);
      continue;
    }
    if (pc.Kind == 1 || pc.Kind == 11) {
      std::vector<double> xs(16), ys(16);
      int m = 0;
      for (;;) {
        if (GEO_InterLinPath(pc.V[0], pc.V[1], pc.V[2], pc.V[3], n, partner.Kinds(), partner.Values(), &m, xs.data(),
                             ys.data(), int(xs.size())) != 0) {
          m = 0;
          break;
        }
        // A full buffer may mean that crossings were left out, so the call is repeated with twice
        // the room, 16 then 32, until some stays free.
        if (m < int(xs.size())) break;
        xs.resize(xs.size() * 2), ys.resize(ys.size() * 2);
      }
      // Without two points there is no span to judge, and the piece stays whole. A failed call
      // ends here too, through m = 0.
      if (m < 2) {
        out.push_back(pc);
        continue;
      }
      // Neighbouring points bound the sub-pieces, so 4 points give 3, each kept or dropped by its
      // middle.
      for (int k = 1; k < m; ++k) {
        const double x1 = xs[size_t(k) - 1], y1 = ys[size_t(k) - 1], x2 = xs[size_t(k)], y2 = ys[size_t(k)];
        const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
        const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
        const bool sides = std::fabs(dx) >= 0.001 || std::fabs(dy) >= 0.001;
        double rx = mx, ry = my, lx = mx, ly = my;
        if (sides && len > 0) {
          // Test points 0.2 to the right and left of the direction of travel. For (0,0)-(10,0)
          // they are (5,-0.2) and (5,0.2).
          rx = mx + 0.2 * dy / len, ry = my - 0.2 * dx / len;
          lx = mx - 0.2 * dy / len, ly = my + 0.2 * dx / len;
        }
        if (!Hidden(mx, my, rx, ry, lx, ly, sides, own, partner, partnerHides))
          out.push_back({pc.Kind, {x1, y1, x2, y2, 0, 0}});
      }
    } else {
      std::vector<double> s(16), e(16), w(16);
      int m = 0;
      const double c[2] = {pc.V[0], pc.V[1]};
      for (;;) {
        if (GEO_InterArcPath(c, pc.V[2], pc.V[3], pc.V[5], n, partner.Kinds(), partner.Values(), &m, s.data(), e.data(),
                             w.data(), int(s.size())) != 0) {
          m = 0;
          break;
        }
        if (m < int(s.size())) break;
        s.resize(s.size() * 2), e.resize(s.size()), w.resize(s.size());
      }
      if (m < 1) {
        out.push_back(pc);
        continue;
      }
      for (int k = 0; k < m; ++k) {
        // Half the signed sweep is added to the start, which holds for either direction and across
        // the zero angle, where averaging start and end would not.
        const double mid = s[size_t(k)] + w[size_t(k)] / 2, r = pc.V[2];
        const double mx = c[0] + r * std::cos(mid), my = c[1] + r * std::sin(mid);
        const double sx = c[0] + r * std::cos(s[size_t(k)]), sy = c[1] + r * std::sin(s[size_t(k)]);
        const double ex = c[0] + r * std::cos(e[size_t(k)]), ey = c[1] + r * std::sin(e[size_t(k)]);
        // The ends of a full circle coincide, so a sweep above 1 radian also allows the side test.
        const bool sides = std::fabs(sx - ex) >= 0.001 || std::fabs(sy - ey) >= 0.001 || std::fabs(w[size_t(k)]) > 1;
        // Outer and inner points stand for right and left: with radius 5 they lie at 5.2 and 4.8.
        const double rx = c[0] + (r + 0.2) * std::cos(mid), ry = c[1] + (r + 0.2) * std::sin(mid);
        const double lx = c[0] + (r - 0.2) * std::cos(mid), ly = c[1] + (r - 0.2) * std::sin(mid);
        if (!Hidden(mx, my, rx, ry, lx, ly, sides, own, partner, partnerHides))
          out.push_back({pc.Kind, {c[0], c[1], r, s[size_t(k)], e[size_t(k)], w[size_t(k)]}});
      }
    }
  }
  return 1;
}

// Rebuilds the envelope points of all prims from nothing. Returns 0 without a current window or
// any prims, otherwise 1.
LONG CAD_FileData::HideProcess() {
  CAD_WindowData* w = CurWindow;
  if (!w) return 0;
  w->SetWorkLayer(w->GetDrawLayer());
  const CAD_LayerRec draw = w->DrawLayer();
  const LONG n = CountPrim();
  if (n == 0) return 0;
  m_envPoints.Clear();
  for (LONG i = 0; i < n; ++i) {
    CAD_PrimRec* p = PrimAt(i);
    // A start of -1 marks a prim that was not processed. One processed but wholly hidden ends with
    // a valid start and a count of 0.
    p->EnvStart = -1;
    p->EnvCount = 0;
  }
  struct LayerInfo {
    bool ok = false;
    CAD_LayerRec rec{};
  };
  // A prim whose layer is hidden or cannot be read is neither cut nor used to hide others.
  auto layerOf = [&](int16_t layer, CAD_LayerRec* out) {
    return w->GetLayer(out, layer) >= 0 && out->Mode != CAD_LAYER_HIDDEN;
  };
  // Drawing-layer box of a prim's stored box.
  auto boxOf = [&](const CAD_PrimRec& p, const CAD_LayerRec& layer, LONG* b) {
    // This replaces the shared layer transform, so the caller must copy any transform it still
    // needs.
    SetLayerTransform(&draw, &layer);
    const CAD_LayerTransform& lt = LayerTransform();
    b[0] = Trunc(p.MinX * lt.Ratio + lt.OffsetX), b[1] = Trunc(p.MinY * lt.Ratio + lt.OffsetY);
    b[2] = Trunc(p.MaxX * lt.Ratio + lt.OffsetX), b[3] = Trunc(p.MaxY * lt.Ratio + lt.OffsetY);
  };
  std::vector<Piece> pieces;
  std::vector<LONG> partners;
  for (LONG i = 0; i < n; ++i) {
    CAD_PrimRec p;
    CAD_PrimExtRec px;
    if (!cad::Get(m_prims, i, p) || !cad::Get(m_primExts, i, px)) continue;
    if ((p.Flags & (PRIM_DELETE | PRIM_HIDE)) || !(p.Flags & PRIM_HIDE_MYSELF)) continue;
    CAD_LayerRec layer;
    if (!layerOf(p.Layer, &layer)) continue;
    LONG box[4];
    boxOf(p, layer, box);
    SetLayerTransform(&draw, &layer);
    // A copy, because boxOf changes the shared transform for the partners; the finished pieces are
    // converted back with it.
    const CAD_LayerTransform own = LayerTransform();
    PrimAt(i)->EnvStart = 0;
    pieces.clear();
    OutlineBuilder mine;
    mine.pieces = &pieces;
    // Never stops early, as elements after the closure are also pieces to be cut.
    ReadPrim(*this, p, mine, [](OutlineBuilder&) { return false; });
    // Pattern hatching joins the pieces, to be cut by the partners too;
    // hatching stored in the prim's points came out of them already.
    if (mine.closed && p.Pattern != 0 && !(p.Flags & PRIM_HATCHING))
      HideHatching(&p, mine.path.Count(), mine.path.Kinds(), mine.path.Values(), draw.Scale, &pieces);
    const int level = DecodeHideLevel(p.Flags, px.HideBits);
    // The margin of 2 makes up for the truncated box corners. If the index gives no answer, all
    // prims become candidates.
    if (!PrimCandidates(box[0] - 2, box[1] - 2, box[2] + 2, box[3] + 2, partners)) {
      partners.resize(size_t(n));
      for (LONG j = 0; j < n; ++j) partners[size_t(j)] = j;
    }
    // Lent to HideByPartner for this loop and cleared afterwards, since mine ends with this pass.
    m_hideOwnOutline = &mine.path;
    for (LONG j : partners) {
      if (j == i) continue;
      CAD_PrimRec q;
      CAD_PrimExtRec qx;
      if (!cad::Get(m_prims, j, q) || !cad::Get(m_primExts, j, qx)) continue;
      if ((q.Flags & (PRIM_DELETE | PRIM_HIDE)) || !(q.Flags & PRIM_HIDE_PARTNER)) continue;
      // A partner hides from its own level downwards: for a prim at level 3, partners at 3 or
      // above cut it and one at 2 does not.
      if (DecodeHideLevel(q.Flags, qx.HideBits) < level) continue;
      CAD_LayerRec ql;
      if (!layerOf(q.Layer, &ql)) continue;
      LONG qb[4];
      boxOf(q, ql, qb);
      if (box[0] > qb[2] || qb[0] > box[2] || box[1] > qb[3] || qb[1] > box[3]) continue;
      // Partners work in turn on the same list, each cutting what the earlier ones left.
      HideByPartner(p, pieces, q);
    }
    m_hideOwnOutline = nullptr;
    // The pieces back in the prim's own units.
    SetCurPrim(i);
    // A zero ratio is taken as 1 to avoid dividing by it. With ratio 2 and offset 100, x = 150
    // goes back to 25.
    const double ratio = own.Ratio != 0 ? own.Ratio : 1.0;
    auto back = [&](double x, double y, double* ox, double* oy) {
      *ox = (x - own.OffsetX) / ratio;
      *oy = (y - own.OffsetY) / ratio;
    };
    const LONG start = m_envPoints.Count();
    auto put = [&](uint32_t code, double x, double y) {
      CAD_PointRec r{};
      r.Code = code;
      r.X = x, r.Y = y;
      cad::Append(m_envPoints, r);
    };
    for (const Piece& pc : pieces) {
      // Only the first record of a piece carries the hatching mark.
      const uint32_t hatch = pc.Kind >= 11 ? uint32_t(HATCHING_DATA) : 0u;
      double x1, y1, x2, y2;
      if (pc.Kind == 1 || pc.Kind == 11) {
        back(pc.V[0], pc.V[1], &x1, &y1);
        back(pc.V[2], pc.V[3], &x2, &y2);
        put(POINT_DATA | POINT_MOVE | hatch, x1, y1);
        put(POINT_DATA | POINT_LINE, x2, y2);
      } else {
        back(pc.V[0], pc.V[1], &x1, &y1);
        put(POINT_DATA | CENTER_POINT | hatch, x1, y1);
        // The radius is a length and is scaled back; the sweep and the angles are stored
        // unchanged. An arc thus takes three records, a line two.
        put(LENGTH1_DATA | RADIUS_DATA, pc.V[2] / ratio, pc.V[5]);
        put(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, pc.V[3], pc.V[4]);
      }
    }
    CAD_PrimRec* rec = PrimAt(i);
    rec->EnvStart = start;
    rec->EnvCount = m_envPoints.Count() - start;
  }
  return 1;
}
