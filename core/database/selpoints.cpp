// Selection of single points of prims, reading them back, and moving them.
//
// A point moved in place is moved in the drawing layer's units as the user
// sees it and turned back into the units of the prim's own layer (its scale,
// origin, link placement and the view's turn), as the undoable move does:
// adding the offset to the stored values would move a prim on a layer of
// another scale, a link prim or a prim in a turned view by the wrong amount.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/primwalk.h"
#include "core/database/tables.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_positions.h"

namespace {

// GetPointXY reports a record as a pickable point only when its code has one of these bits. The
// move methods test POINT_DATA instead.
constexpr uint32_t kVertexRoles = POINT_MOVE | POINT_LINE | POINT_WLINE | RAY_START | CENTER_POINT | TEXT_ORIGIN |
                                  SUNPO_START | SUNPO_END | POINT_POINT | POINT_SPLINE_S | POINT_SPLINE_C |
                                  POINT_SPLINE_E | RAY_END;

// The program-wide list of locations returned since the last start, and
// the read cursor.
std::vector<std::pair<double, double>> g_returned;
// Index of the next pair to read in m_selPoints, so the pair just returned sits at cursor - 1. It
// is shared by all CAD_FileData objects, so one reading has to finish before another starts.
LONG g_pointCursor = 0;
// The pair read last (its prim), for GetSelectPointPrim.
LONG g_lastPair = -1;

bool SamePair(const CAD_SelPoint& a, LONG prim, LONG point) { return a.Prim == prim && a.Point == point; }

LONG FindPair(C_DIM& list, LONG prim, LONG point) {
  for (LONG i = 0; i < list.Count(); ++i) {
    CAD_SelPoint sp;
    if (cad::Get(list, i, sp) && SamePair(sp, prim, point)) return i;
  }
  return -1;
}

void AppendPair(C_DIM& list, LONG prim, LONG point) {
  CAD_SelPoint sp{prim, point};
  if (char* p = list.Add()) std::memcpy(p, &sp, sizeof sp);
}

// A value of a prim's record in the drawing layer turned back into the
// units of the prim's own layer: the inverse of the prim transform.
void MapBack(const CAD_PrimTransform& t, uint32_t code, double* x, double* y) {
  // x and y form one position here, and the steps undo the transform from the outside in: view
  // turn, offset and scale, link turn about its placement, then placement back to base. With no
  // turns, ratio 2, OffsetX 10, PlaceX 5 and BaseX 1, x = 30 becomes 10 and then 6.
  if (code & POINT_DATA) {
    if (t.Rotation) GEO_RotPntInPlace(0.0, 0.0, -t.DrawAngle, x, y);
    const double ratio = t.Ratio != 0.0 ? t.Ratio : 1.0;
    *x = (*x - t.OffsetX) / ratio;
    *y = (*y - t.OffsetY) / ratio;
    if (t.Linked) {
      if (std::fabs(t.LinkAngle) > 1e-5) {
        double rx = *x, ry = *y;
        SGE_PosRotPnt_02(t.PlaceX, t.PlaceY, *x, *y, -t.LinkAngle, &rx, &ry);
        *x = rx, *y = ry;
      }
      *x = *x - t.PlaceX + t.BaseX;
      *y = *y - t.PlaceY + t.BaseY;
    }
    return;
  }
  // Outside POINT_DATA x and y are separate values, each converted by its own bit. Lengths are
  // divided by the ratio and angles lose the turns, but offsets do not apply: with ratio 2 a
  // length of 8 becomes 4.
  const double ratio = t.Ratio != 0.0 ? t.Ratio : 1.0;
  auto angle = [&](double a) {
    if (t.Rotation) GEO_AddAngle(-t.DrawAngle, &a);
    if (t.Linked && std::fabs(t.LinkAngle) > 1e-10) GEO_AddAngle(-t.LinkAngle, &a);
    return a;
  };
  if (code & LENGTH1_DATA) *x /= ratio;
  if (code & LENGTH2_DATA) *y /= ratio;
  if (code & ANGLE1_DATA) *x = angle(*x);
  if (code & ANGLE2_DATA) *y = angle(*y);
}

}  // namespace

// x and y are written for text and non-vertex records too; the return value says whether the
// record is a pickable point, which ReadPoint ignores.
LONG CAD_FileData::GetPointXY(CAD_PrimTransform* t, const CAD_PointRec* rec, double* x, double* y) {
  if (!t || !rec) return 0;
  CAD_PointRec out;
  TransformPointRec(t, rec, &out);
  if (x) *x = out.X;
  if (y) *y = out.Y;
  return (rec->Code & STRING_DATA) == 0 && (rec->Code & kVertexRoles) ? 1 : 0;
}

// Finds the point nearest to x, y within the pick margin, then changes the selection by mode: 1
// replaces it, 2 adds, 3 removes, 4 toggles. A bad mode returns before anything is cleared. The
// result is 1 on a hit, even if the selection did not change.
LONG CAD_FileData::SelectPointPoint(double x, double y, char mode) {
  if (!CurWindow || mode < 1 || mode > 4) return 0;
  ResetSelectGroup();
  ResetSelectObject();
  ResetSelectPrim();
  if (mode == 1) ResetSelectPoint();
  CAD_KeepCurrent keep(*this);
  CAD_PrimWalk walk(*this, false);
  const double m = CurWindow->GetPickMargin();
  double bestPoint = m, bestPrimDist = m;
  LONG bestPrim = -1, result = 0;
  std::vector<LONG> points;
  // Only prims whose box comes within the margin can hold a point there.
  const std::vector<LONG> cands = CAD_WalkCandidates(*this, x - m - 1, y - m - 1, x + m + 1, y + m + 1);
  for (LONG i : cands) {
    CAD_PrimRec p;
    if (!walk.Admit(i, &p)) continue;
    double dp = 1e10;
    GetPrimPointDistance(&p, x, y, &dp);
    CAD_PrimTransform t;
    LONG first = 0, n = 0;
    GetPrimTransform(&p, &first, &n, &t, 0, 1, 0);
    for (LONG k = 0; k < n; ++k) {
      CAD_PointRec rec;
      if (GetPointAt(0, first + k, &rec) < 0) break;
      double px, py;
      if (!GetPointXY(&t, &rec, &px, &py)) continue;
      const double d = std::hypot(x - px, y - py);
      // Distances within 1e-5 count as equal. A tie with another prim goes to the prim whose own
      // distance is smaller; a tie within the winning prim keeps both points, so the coinciding
      // first and last points of a closed outline are marked together.
      const bool tie = std::fabs(bestPoint - d) < 1e-5;
      if ((!tie && d < bestPoint) || (tie && i != bestPrim && dp < bestPrimDist)) {
        bestPrim = i, bestPoint = d, bestPrimDist = dp;
        points.assign(1, k);
        result = 1;
      } else if (tie && i == bestPrim) {
        points.push_back(k);
      }
    }
  }
  for (LONG k : points) {
    const LONG at = FindPair(m_selPoints, bestPrim, k);
    if (mode == 1 || mode == 2 || (mode == 4 && at < 0)) {
      if (at < 0) AppendPair(m_selPoints, bestPrim, k);
    } else if (at >= 0) {
      // The slot is blanked, not taken out, so later slots keep their indexes and g_pointCursor
      // still fits. Readers skip negative pairs.
      CAD_SelPoint gone{-1, -1};
      cad::Put(m_selPoints, at, gone);
      AppendPair(m_pointRepaint, bestPrim, k);
    }
  }
  return result;
}

LONG CAD_FileData::SelectPointRect(double x1, double y1, double x2, double y2, char mode) {
  if (!CurWindow || mode < 1 || mode > 4) return 0;
  ResetSelectGroup();
  ResetSelectObject();
  ResetSelectPrim();
  if (mode == 1) ResetSelectPoint();
  // Sorts the corners and widens the side of the second corner by 0.001, so a rectangle of zero
  // width still has some. x1 = 10, x2 = 4 gives 3.999 to 10; x1 = x2 = 4 gives 3.999 to 4.001.
  const double lx = x2 <= x1 ? x2 - 0.001 : x1, hx = x1 <= x2 ? x2 + 0.001 : x1;
  const double ly = y2 <= y1 ? y2 - 0.001 : y1, hy = y1 <= y2 ? y2 + 0.001 : y1;
  CAD_KeepCurrent keep(*this);
  CAD_PrimWalk walk(*this, false);
  LONG result = 0;
  for (LONG i : CAD_WalkCandidates(*this, lx - 1, ly - 1, hx + 1, hy + 1)) {
    CAD_PrimRec p;
    if (!walk.Admit(i, &p)) continue;
    CAD_PrimTransform t;
    LONG first = 0, n = 0;
    GetPrimTransform(&p, &first, &n, &t, 0, 1, 0);
    for (LONG k = 0; k < n; ++k) {
      CAD_PointRec rec;
      if (GetPointAt(0, first + k, &rec) < 0) break;
      double px, py;
      if (!GetPointXY(&t, &rec, &px, &py) || px < lx || px > hx || py < ly || py > hy) continue;
      result = 1;
      const LONG at = FindPair(m_selPoints, i, k);
      if (mode == 1 || mode == 2 || (mode == 4 && at < 0)) {
        if (at < 0) AppendPair(m_selPoints, i, k);
      } else if (at >= 0) {
        CAD_SelPoint gone{-1, -1};
        cad::Put(m_selPoints, at, gone);
        AppendPair(m_pointRepaint, i, k);
      }
    }
  }
  return result;
}

LONG CAD_FileData::CountSelectPoint() { return m_selPoints.Count(); }

// Call this before a round of GetSelectPoint or GetSelectPointAll; otherwise reading goes on from
// the old cursor, and GetSelectPoint still skips locations returned earlier. The selection itself
// is untouched.
LONG CAD_FileData::StartSelectPoint() {
  g_returned.clear();
  g_pointCursor = 0;
  g_lastPair = -1;
  return m_selPoints.Count();
}

namespace {

LONG ReadPoint(CAD_FileData& f, bool once, double* x, double* y) {
  CAD_PrimWalk local(f, false);
  CAD_PrimWalk* walk = &local;
  while (g_pointCursor < f.m_selPoints.Count()) {
    CAD_SelPoint sp;
    cad::Get(f.m_selPoints, g_pointCursor, sp);
    if (sp.Prim < 0 || sp.Point < 0) {
      ++g_pointCursor;
      continue;
    }
    CAD_PrimRec p;
    if (f.GetPrim(sp.Prim, &p) < 0 || !walk->SetLayer(p.Layer)) {
      ++g_pointCursor;
      continue;
    }
    CAD_PrimTransform t;
    LONG first = 0, n = 0;
    f.GetPrimTransform(&p, &first, &n, &t, 0, 1, 0);
    CAD_PointRec rec;
    double px = 0, py = 0;
    if (sp.Point < n && f.GetPointAt(0, first + sp.Point, &rec) >= 0) f.GetPointXY(&t, &rec, &px, &py);
    if (once) {
      bool seen = false;
      // With once set, a location within 1e-5 on both axes of an earlier one is skipped, so two
      // lines meeting at a corner report it once.
      for (const auto& q : g_returned)
        if (std::fabs(q.first - px) < 1e-5 && std::fabs(q.second - py) < 1e-5) seen = true;
      if (seen) {
        ++g_pointCursor;
        continue;
      }
      g_returned.emplace_back(px, py);
    }
    if (x) *x = px;
    if (y) *y = py;
    g_lastPair = sp.Prim;
    ++g_pointCursor;
    return sp.Point;
  }
  // This extra step matters: with 3 pairs the cursor goes from 3 to 4, so GetSelectPointPrim, and
  // DeleteSelectPoint with a negative index, find no current pair instead of the last one.
  ++g_pointCursor;
  return -1;
}

}  // namespace

LONG CAD_FileData::GetSelectPoint(double* x, double* y) {
  if (!CurWindow) return -1;
  CAD_KeepCurrent keep(*this);
  return ReadPoint(*this, true, x, y);
}

LONG CAD_FileData::GetSelectPointAll(double* x, double* y) {
  if (!CurWindow) return -1;
  CAD_KeepCurrent keep(*this);
  return ReadPoint(*this, false, x, y);
}

LONG CAD_FileData::GetSelectPointPrim() {
  if (g_pointCursor <= 0 || g_pointCursor > m_selPoints.Count()) return -1;
  CAD_SelPoint sp;
  if (!cad::Get(m_selPoints, g_pointCursor - 1, sp) || sp.Prim < 0) return -1;
  return sp.Prim;
}

// A negative index means the pair read last. Unlike a deselect, this closes the gap, so the count
// drops by one and later pairs move down a slot.
LONG CAD_FileData::DeleteSelectPoint(LONG index) {
  LONG at = index;
  if (at < 0) {
    if (g_pointCursor <= 0) return 0;
    at = g_pointCursor - 1;
  }
  if (at >= m_selPoints.Count()) return 0;
  const LONG n = m_selPoints.Count();
  for (LONG i = at; i + 1 < n; ++i) {
    CAD_SelPoint sp{};
    cad::Get(m_selPoints, i + 1, sp);
    cad::Put(m_selPoints, i, sp);
  }
  m_selPoints.Count(n - 1);
  return 1;
}

namespace {

// The distinct prims of the selected points in order, with the marked point
// numbers of each.
std::vector<std::pair<LONG, std::vector<LONG>>> SelectedByPrim(CAD_FileData& f) {
  std::vector<std::pair<LONG, std::vector<LONG>>> out;
  std::unordered_map<LONG, size_t> at;  // a prim's place in out, so the grouping does not grow with its square
  for (LONG i = 0; i < f.m_selPoints.Count(); ++i) {
    CAD_SelPoint sp;
    if (!cad::Get(f.m_selPoints, i, sp) || sp.Prim < 0 || sp.Point < 0) continue;
    // emplace stores the size of out only for a new prim, which is the place push_back then fills.
    // Pairs (5,0), (9,2), (5,1) give 5 with 0 and 1, then 9 with 2.
    auto found = at.emplace(sp.Prim, out.size());
    if (found.second) out.push_back({sp.Prim, {}});
    out[found.first->second].second.push_back(sp.Point);
  }
  return out;
}

}  // namespace

LONG CAD_FileData::MovePoint(double dx, double dy) {
  if (!CurWindow) return 0;
  const LONG keepObject = m_curObject;
  CAD_PrimWalk walk(*this, false);
  // Each moved prim is replaced by a copy; the selected points follow their
  // prims in one pass at the end instead of a pass over them per prim.
  std::vector<std::pair<LONG, LONG>> renames;
  // Nothing here fills renames directly; its entries arrive through this pointer. It refers to a
  // local vector, so it must be null again before the method returns.
  m_primRenames = &renames;
  for (const auto& entry : SelectedByPrim(*this)) {
    const LONG index = entry.first;
    CAD_PrimRec p;
    if (GetPrim(index, &p) < 0 || !walk.SetLayer(p.Layer)) continue;
    CAD_PrimTransform t;
    LONG first = 0, n = 0;
    GetPrimTransform(&p, &first, &n, &t, 0, 1, 0);
    std::vector<char> marked(size_t(std::max<LONG>(n, 0)), 0);
    for (LONG k : entry.second)
      if (k >= 0 && k < n) marked[size_t(k)] = 1;
    // The records are copied out before ModifyPrim, so the rebuild does not depend on what that
    // call does to the point storage.
    std::vector<CAD_PointRec> old;
    for (LONG k = 0; k < n; ++k) {
      CAD_PointRec rec;
      if (GetPointAt(0, first + k, &rec) < 0) break;
      old.push_back(rec);
    }
    const LONG copy = ModifyPrim(index, 4);
    if (copy < 0 || SetCurPrim(copy) < 0) continue;
    for (size_t k = 0; k < old.size(); ++k) {
      CAD_PointRec rec = old[k];
      if (!(rec.Code & STRING_DATA)) {
        CAD_PointRec world;
        TransformPointRec(&t, &rec, &world);
        double x = world.X, y = world.Y;
        // Marked or not, each non-text record goes through the transform and back, but the offset
        // is added only to marked positions; lengths and angles keep their values apart from
        // rounding.
        if (marked[k] && (rec.Code & POINT_DATA)) x += dx, y += dy;
        MapBack(t, rec.Code, &x, &y);
        rec.X = x, rec.Y = y;
        AppendPoint(rec.Code, rec.X, rec.Y);
      } else {
        LONG pos = 0;
        // One byte more than the 16 copied, so the text ends in a zero even when all 16 are in
        // use.
        char text[17] = {};
        std::memcpy(text, rec.Text, 16);
        AppendTextPoint(rec.Code, text, &pos);
      }
    }
  }
  m_primRenames = nullptr;
  if (!renames.empty()) {
    std::unordered_map<LONG, LONG> to;
    for (const auto& r : renames) to[r.first] = r.second;
    for (LONG s = 0; s < m_selPoints.Count(); ++s) {
      CAD_SelPoint sp;
      if (!cad::Get(m_selPoints, s, sp)) continue;
      auto it = to.find(sp.Prim);
      if (it == to.end()) continue;
      cad::Append(m_pointRepaint, sp);
      // A prim rewritten twice moves on to its last copy.
      for (size_t guard = 0; it != to.end() && guard < renames.size(); ++guard) {
        // Renames 5 to 8 and 8 to 12 take a pair on 5 to 12. The guard limits the steps to the
        // number of renames, so a cycle cannot loop forever.
        sp.Prim = it->second;
        it = to.find(sp.Prim);
      }
      cad::Put(m_selPoints, s, sp);
    }
  }
  SetCurObject(keepObject);
  return 0;
}

// Writes the stored records directly instead of making a copy, so prim numbers and selected pairs
// stay valid.
LONG CAD_FileData::MovePointInPlace(double dx, double dy) {
  if (!CurWindow) return 0;
  CAD_KeepCurrent keep(*this);
  CAD_PrimWalk walk(*this, false);
  for (const auto& entry : SelectedByPrim(*this)) {
    CAD_PrimRec p;
    if (GetPrim(entry.first, &p) < 0 || !walk.SetLayer(p.Layer)) continue;
    CAD_PrimTransform t;
    LONG first = 0, n = 0;
    GetPrimTransform(&p, &first, &n, &t, 0, 1, 0);
    PrimAt(entry.first)->Flags |= PRIM_SET_SIZE;
    NotePrimChanged(entry.first);
    for (LONG k : entry.second) {
      if (k < 0 || k >= n) continue;
      CAD_PointRec* rec = cad::At<CAD_PointRec>(m_points, first + k);
      if (!rec || !(rec->Code & POINT_DATA) || (rec->Code & STRING_DATA)) continue;
      CAD_PointRec world;
      TransformPointRec(&t, rec, &world);
      // With ratio 2 and no turn, dx = 10 changes the stored X by 5. The record is written only
      // after both values are mapped back.
      double x = world.X + dx, y = world.Y + dy;
      MapBack(t, rec->Code, &x, &y);
      rec->X = x;
      rec->Y = y;
    }
  }
  return 0;
}
