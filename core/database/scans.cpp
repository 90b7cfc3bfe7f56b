// Element and prim scans: at a point with a cycle through equally near
// candidates, in a rectangle, inside a polygon, inside filled prims; the
// visibility list; the rectangle, overlap and object-type scans; the box
// tests and the point-to-element distance they share.
//
// The scans walk the prims in index order as if they visited every one, but
// take their candidates from the prim index: only prims whose stored box can
// meet the scan's rectangle are looked at (the box test of each prim would
// refuse the others), so the answers are those of the walk over all prims.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/classlib/numtext.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/prjutil.h"
#include "core/database/primwalk.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/geo_path.h"
#include "core/geometry/geo_prim.h"
#include "core/geometry/sge_ellipse.h"
#include "core/geometry/sge_positions.h"
#include "core/geometry/sge_relations.h"
#include "core/geometry/sge_spline.h"
#include "core/geometry/sge_split.h"
#include "platform/base/sjis.h"

namespace {

// The program-wide scan result list and its read cursor.
struct ScanEntry {
  LONG prim, element;
};
// One list serves StartScanElement1 to 3, the solid scan and StartPrimVisible, for all projects.
// Starting any of them discards what the one before had left to read.
std::vector<ScanEntry> g_scanList;
size_t g_scanRead = 0;

void ResetScanList() {
  g_scanList.clear();
  g_scanRead = 0;
}

// Result arrays of the rectangle and overlap scans, and the object scan list.
std::vector<LONG> g_rectResult, g_overlapResult;
// Kept apart from g_scanList, so an object scan can be read while an element list is still in use.
std::vector<LONG> g_objectScan;
size_t g_objectRead = 0;

// Drops the fraction towards zero, so 2.7 gives 2 and -2.7 gives -2. Values outside the LONG range
// are clamped, and the negated comparison sends a NaN to INT32_MIN instead of into an undefined
// cast.
LONG Trunc(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<LONG>(std::trunc(v));
}

// Only kWithText makes a difference in Excluded: it lets mask bit 0x80 leave out kind 7. The other
// two families ignore that bit.
enum class MaskFamily { kPointElements, kWithText, kArea };

// Whether the element mask leaves out an element kind.
bool Excluded(char kind, LONG mask, MaskFamily family) {
  // A set bit leaves its kinds out, so a mask of 0x3 drops kinds 2, 3, 8 and 15 as well as 4.
  // Kinds without a bit pass under every mask.
  switch (kind) {
    case 2:
    case 3:
    case 8:
    case 15: return mask & 0x1;
    case 4: return mask & 0x2;
    case 5: return mask & 0x4;
    case 10: return mask & 0x8;
    case 9: return mask & 0x10;
    case 11: return mask & 0x20;
    case 12: return mask & 0x40;
    case 7: return family == MaskFamily::kWithText && (mask & 0x80);
    default: return false;
  }
}

}  // namespace

// ----- Walk helpers -----

bool CAD_FileData::WalkLayer(int16_t layer, CAD_LayerRec* out) {
  // The layer numbers of the current reference belong to its own table, not to the window's.
  // Without a window the project's table is all there is to ask.
  if (this == CurReferFile || !CurWindow) return GetLayerAt(out, layer) >= 0;
  return CurWindow->GetLayer(out, layer) >= 0;
}

namespace {}  // namespace

// False means that the index cannot answer and the caller has to walk all prims; true with an
// empty list means that nothing can meet the rectangle.
bool CAD_FileData::PrimCandidates(double l, double b, double r, double t, std::vector<LONG>& out) {
  LONG query[4];
  if (!UnmeasuredCandidates(l, b, r, t, out, query)) return false;
  // A prim drawn or changed since it was last measured is measured now, so
  // that the caller's box test sees its true box (a prim made through the
  // interface is then found before any view has painted it).
  size_t kept = 0;
  // Compacts the list in place. The write position never passes the read position, and the order
  // of the candidates is kept.
  for (const LONG i : out)
    if (CAD_MeasuredCandidate(*this, i, query)) out[kept++] = i;
  out.resize(kept);
  return true;
}

// Gives the index's candidates without measuring them. The rectangle actually asked for comes back
// in query, so that PrimCandidates can test freshly measured prims against the same bounds.
bool CAD_FileData::UnmeasuredCandidates(double l, double b, double r, double t, std::vector<LONG>& out, LONG query[4]) {
  out.clear();
  query[0] = query[1] = 1, query[2] = query[3] = 0;  // meets nothing
  if (!CAD_PrimIndexOn) return false;
  // In a turned view a plain rectangle cannot be compared with stored boxes, so the index is not
  // used.
  if (m_layerTransform.Rotation || (CurWindow && std::fabs(CurWindow->GetDrawAngle()) > 0.001)) return false;
  // A reversed rectangle, or one with a NaN bound, counts as answered with no candidates.
  if (!(l <= r && b <= t)) return true;
  CAD_LayerRec draw = CurWindow ? CurWindow->DrawLayer() : CAD_LayerRec{};
  // The draw scale is a factor of the ratio that widen divides by, so a zero has to be replaced.
  if (draw.Scale == 0.0) draw.Scale = 1.0;
  // The rectangle in the units of every layer a prim may lie on: the union
  // of those bounds covers whatever each prim's own test takes.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  auto widen = [&](const CAD_LayerRec& layer) {
    if (!(layer.Scale > 0.0)) {
      x0 = -1e300, y0 = -1e300, x1 = 1e300, y1 = 1e300;
      return;
    }
    // With equal origins, a draw scale of 1 and a layer scale of 2, the ratio is 0.5 and the range
    // 10 to 20 becomes 20 to 40. The unconverted range is merged in as well, giving 10 to 40.
    const double ratio = draw.Scale / layer.Scale;
    const double ox = (layer.OriginX - draw.OriginX) * draw.Scale;
    const double oy = (layer.OriginY - draw.OriginY) * draw.Scale;
    x0 = std::min(x0, std::min((l - ox) / ratio, l));
    x1 = std::max(x1, std::max((r - ox) / ratio, r));
    y0 = std::min(y0, std::min((b - oy) / ratio, b));
    y1 = std::max(y1, std::max((t - oy) / ratio, t));
  };
  CAD_LayerRec layer;
  // WalkLayer may take a prim's layer from the window or from the project, so the layers of both
  // have to widen the bounds.
  if (CurWindow)
    for (LONG i = 0; CurWindow->GetLayer(&layer, i) >= 0 && i < CurWindow->CountLayer(); ++i) widen(layer);
  for (LONG i = 0; GetLayerAt(&layer, i) >= 0; ++i) widen(layer);
  // The bounds are still reversed when there was no layer at all; the rectangle is then used as
  // given.
  if (x0 > x1) {
    x0 = l, x1 = r, y0 = b, y1 = t;
  }
  const LONG ql = Trunc(x0) - 2, qb = Trunc(y0) - 2, qr = Trunc(x1) + 2, qt = Trunc(y1) + 2;
  query[0] = ql, query[1] = qb, query[2] = qr, query[3] = qt;
  m_primIndex.Query(*this, ql, qb, qr, qt, out);
  return true;
}

// ----- Box tests -----

namespace {

// The rectangle in the units of the prim's layer (the layer transform set).
void ToLayerUnits(const CAD_LayerTransform& lt, LONG* l, LONG* b, LONG* r, LONG* t) {
  // Takes the offset off and divides by the ratio: with an offset of 100 and a ratio of 0.5, a
  // bound of 110 becomes 20. A ratio of 0 is treated as 1.
  if (lt.Identity) return;
  const double ratio = lt.Ratio != 0.0 ? lt.Ratio : 1.0;
  *l = Trunc((*l - lt.OffsetX) / ratio);
  *r = Trunc((*r - lt.OffsetX) / ratio);
  *b = Trunc((*b - lt.OffsetY) / ratio);
  *t = Trunc((*t - lt.OffsetY) / ratio);
}

}  // namespace

// The stored box against a rectangle: a test of the record alone, which the
// scans here and the painters above both use.
LONG CAD_FileData::IsPrimRectOverlapExact(const CAD_PrimRec* p, double l, double b, double r, double t) {
  // Touching edges count as overlap, so a box from 0 to 10 meets a rectangle that starts at 10. A
  // prim whose rectangle cannot be obtained overlaps nothing.
  double x0, y0, x1, y1;
  if (!p || !GetPrimRect(p, &x0, &y0, &x1, &y1, 1)) return 0;
  return x0 <= r && x1 >= l && y0 <= t && y1 >= b ? 1 : 0;
}

namespace {

// The scans' box tests: the prim's computed box in a turned view, else its
// stored box against the rectangle brought into its layer's units.
bool ScanOverlap(CAD_FileData& f, const CAD_PrimRec& p, LONG l, LONG b, LONG r, LONG t) {
  // Relies on the project's current layer transform being that of the prim's layer. The bounds are
  // by-value copies, so converting them does not disturb the caller's rectangle, which the next
  // prim needs unconverted.
  if (f.LayerTransform().Rotation) return f.IsPrimRectOverlapExact(&p, l, b, r, t) != 0;
  ToLayerUnits(f.LayerTransform(), &l, &b, &r, &t);
  return f.IsPrimRectOverlap(&p, l, b, r, t) != 0;
}

}  // namespace

// The whole box must lie in the rectangle, with shared edges allowed. As in ScanOverlap, the layer
// transform in force has to belong to the prim's layer.
LONG CAD_FileData::IsPrimRectInside(const CAD_PrimRec* p, LONG l, LONG b, LONG r, LONG t) {
  if (!p) return 0;
  if (m_layerTransform.Rotation) {
    double x0, y0, x1, y1;
    if (!GetPrimRect(p, &x0, &y0, &x1, &y1, 1)) return 0;
    return l <= x0 && x1 <= r && b <= y0 && y1 <= t ? 1 : 0;
  }
  ToLayerUnits(m_layerTransform, &l, &b, &r, &t);
  return l <= p->MinX && p->MaxX <= r && b <= p->MinY && p->MaxY <= t ? 1 : 0;
}

// True for boxes that meet the rectangle without lying inside it. Against a rectangle from 0 to 10
// on both axes, a box from 5 to 15 crosses and one from 2 to 8 does not; a box that encloses the
// whole rectangle crosses too.
LONG CAD_FileData::IsPrimRectCross(const CAD_PrimRec* p, LONG l, LONG b, LONG r, LONG t) {
  if (!p) return 0;
  double x0, y0, x1, y1;
  if (m_layerTransform.Rotation) {
    if (!GetPrimRect(p, &x0, &y0, &x1, &y1, 1)) return 0;
  } else {
    ToLayerUnits(m_layerTransform, &l, &b, &r, &t);
    x0 = p->MinX, y0 = p->MinY, x1 = p->MaxX, y1 = p->MaxY;
  }
  // Boxes apart are refused first, then boxes wholly inside, so this test and IsPrimRectInside
  // never both accept a prim.
  if (x0 > r || x1 < l || y0 > t || y1 < b) return 0;
  if (l <= x0 && x1 <= r && b <= y0 && y1 <= t) return 0;
  return 1;
}

// ----- Distance from a point to an element -----

LONG CAD_FileData::ElementDistance(double x, double y, char kind, CAD_DrawElement* el, double* dist, int splineN,
                                   double* splineX, double* splineY) {
  // Returns 1 with the distance, or 0 if the element cannot be measured, in which case dist holds
  // 1e10. For kind 12 the element itself is rewritten, so callers that need it unchanged pass a
  // copy.
  if (!el || !dist) return 0;
  double* e = el->E;
  *dist = 1e10;
  double d = 1e10;
  switch (kind) {
    case 2:
    case 3:
    case 8:
    case 15: {
      // The ends are copied so that stretching a kind 15 line to the view leaves the element's own
      // values alone.
      double line[4] = {e[0], e[1], e[2], e[3]};
      if (kind == 15 && CurWindow) CurWindow->ExtendLineToView(line);
      int code = 0;
      double nx, ny;
      if (SGE_MinLenLinPnt_02(line[0], line[1], line[2], line[3], x, y, &d, &code, &nx, &ny) < 0) return 0;
      break;
    }
    case 4:
      if (GEO_DistPntCir(e[0], e[1], e[2], x, y, &d) < 0) return 0;
      break;
    case 5:
      if (GEO_DistPntArc(e[0], e[1], e[2], e[3], e[4], e[5], x, y, &d) < 0) return 0;
      break;
    case 7: {
      const double w = e[3], h = e[4];
      // The alignment bits place the box around its anchor; a value out of range leaves the anchor
      // as the centre. With anchor (0,0), width 20, height 10 and bits 0x1 and 0x10, the centre
      // becomes (10,-5).
      const int align = e[5] >= 0 && e[5] < 65536 ? int(e[5] + 1e-10) : 0;
      double cx = e[0], cy = e[1];
      if (align & 0x1) cx = e[0] + w / 2;
      if (align & 0x2) cx = e[0];
      if (align & 0x4) cx = e[0] - w / 2;
      if (align & 0x10) cy = e[1] - h / 2;
      if (align & 0x20) cy = e[1];
      if (align & 0x40) cy = e[1] + h / 2;
      // The distance is taken to the nearest of nine points: corners, middles of the sides and
      // centre. A point inside the box can therefore be some way off: in the box above, (5,-5)
      // measures 5.
      for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) d = std::min(d, std::hypot(x - (cx + i * w / 2), y - (cy + j * h / 2)));
      break;
    }
    case 9: d = std::hypot(x - e[0], y - e[1]); break;
    case 10:
      if (GEO_DistPntElp(e[0], e[1], e[2], e[3], e[4], x, y, &d) < 0) return 0;
      break;
    case 11:
      if (GEO_DistPntEArc(e[0], e[1], e[2], e[3], e[4], e[5], e[6], x, y, &d) < 0) return 0;
      break;
    case 12: {
      if (splineN < 2 || !splineX || !splineY) return 0;
      int section = 0;
      if (GEO_DistPntSpl(splineN, splineX, splineY, x, y, &d, &section) < 0) return 0;
      // A section that has no following point falls back to the first one, so the reads of section
      // + 1 stay inside the arrays.
      if (section < 0 || section + 1 >= splineN) section = 0;
      // The element now carries the end points of the nearest section, and E[4] its number. The
      // added 0.0001 keeps a later truncation from falling to the number below.
      e[0] = splineX[section], e[1] = splineY[section];
      e[2] = splineX[section + 1], e[3] = splineY[section + 1];
      e[4] = section + 0.0001;
      break;
    }
    default: return 0;
  }
  *dist = d;
  return 1;
}

// ----- Point scans with a cycle through equal candidates -----

LONG CAD_FileData::ScanElementPoint(double x, double y, LONG* prim, LONG* element, char* kind, double* values,
                                    LONG mask) {
  if (!CurWindow) return 0;
  CAD_KeepCurrent keep(*this);
  // State 0 is a fresh scan. State 1 means that a candidate is being held for the caller: the
  // stored point and mask then replace the arguments, and the held element is reported again and
  // the cycle ended. State 2 is set by NextScanElement and continues past the held element.
  if (m_scanState == 1) {
    x = m_scanX, y = m_scanY, mask = m_scanMask;
    // The cursor normally stands one past the held prim, so it has to step back for the walk to
    // meet that prim again.
    if (m_scanCursor > 0) --m_scanCursor;
  }
  m_scanX = x, m_scanY = y, m_scanMask = mask;
  CAD_PrimWalk walk(*this, false);
  const double m = CurWindow->GetPickMargin();
  const LONG l = Trunc(x - m), b = Trunc(y - m), r = Trunc(x + m), t = Trunc(y + m);
  // Starting from the pick margin means that an element has to be nearer than the margin to become
  // the first best.
  double best = m;
  LONG hits = 0, bestPrim = -1, bestElem = -1;
  char bestKind = 0;
  CAD_DrawElement bestEl;
  if (m_scanCursor >= CountPrim()) m_scanCursor = 0;
  const std::vector<LONG> cands = CAD_WalkCandidates(*this, l, b, r, t);
  const bool hidden = CurWindow->GetHiddenMode() != 0;
  bool reported = false, wrapped = false;
  LONG lastPrim = m_scanLastPrim, lastElem = m_scanLastElement;
  // Prims before the cursor are skipped. The binary search depends on the candidates being in
  // ascending index order.
  auto it = std::lower_bound(cands.begin(), cands.end(), m_scanCursor);
  for (;;) {
    for (; it != cands.end() && !reported; ++it) {
      const LONG i = *it;
      CAD_PrimRec p;
      if (!walk.Admit(i, &p) || !ScanOverlap(*this, p, l, b, r, t)) continue;
      walk.Elements(p, hidden, [&](char k, CAD_DrawElement& el, LONG e) {
        // The held element is recognised by prim and element number, before the mask and the
        // distance are looked at.
        if (m_scanState == 1 && i == lastPrim && e == lastElem) {
          bestPrim = i, bestElem = e, bestKind = k, bestEl = el;
          reported = true;
          return false;
        }
        if (Excluded(k, mask, MaskFamily::kPointElements)) return true;
        // Elements of the held prim up to and including the held one have had their turn.
        if (m_scanState == 2 && i == lastPrim && e <= lastElem) return true;
        double D;
        if (!ElementDistance(x, y, k, &el, &D, m_snapSplineN[0], m_snapSplineX[0], m_snapSplineY[0])) return true;
        if (std::fabs(best - D) < 1e-5) {
          // A further hit at the best distance (none counts before a best).
          if (bestPrim < 0) return true;
          ++hits;
          // The tie lies in the prim that holds the best element, so the cursor goes back to it. A
          // best in prim 7 sets the cursor to 8; a second equal element there sets it to 7, and
          // the next step can reach that element.
          if (i == bestPrim && m_scanCursor == i + 1) m_scanCursor = i;
        } else if (D < best) {
          // A clearly nearer element discards the ties counted so far.
          hits = 1, best = D, bestPrim = i, bestElem = e, bestKind = k, bestEl = el;
          m_scanCursor = i + 1;
        }
        return true;
      });
    }
    // Only a Next that came up empty goes round again, and wrapped limits that to a single extra
    // pass.
    if (reported || wrapped || m_scanState != 2 || hits > 0) break;
    // A Next that found nothing after the last element starts once more
    // from the first prim.
    wrapped = true;
    // With the held element forgotten, the second pass skips nothing, so the first candidates can
    // come up again.
    lastPrim = lastElem = -1;
    m_scanLastPrim = m_scanLastElement = -1;
    it = cands.begin();
  }
  LONG answer = hits;
  if (reported) {
    m_scanState = 0;
    m_scanCursor = 0;
    answer = 1;
  } else if (hits == 1) {
    // A lone hit in a fresh scan leaves nothing to cycle through. During a Next the cursor has to
    // stay, or the following step would start from the front again.
    if (m_scanState != 2) {
      m_scanCursor = 0;
      m_scanState = 0;
    }
    // The cycle remembers the element's own number, since that is what the walk compares, even
    // where a section number is handed out for kind 12.
    m_scanLastPrim = bestPrim, m_scanLastElement = bestElem;
  } else if (hits > 1) {
    // A fresh scan returns the number of equal candidates, while a Next returns 1 for the one it
    // moved to.
    if (m_scanState == 2) answer = 1;
    m_scanState = 1;
    m_scanLastPrim = bestPrim, m_scanLastElement = bestElem;
  }
  if (answer > 0) {
    if (prim) *prim = bestPrim;
    if (element) *element = bestKind == 12 ? LONG(bestEl.E[4]) : bestElem;
    if (kind) *kind = bestKind;
    // The whole E array is copied, so the caller's buffer needs room for all of it.
    if (values) std::memcpy(values, bestEl.E, sizeof bestEl.E);
  }
  return answer;
}

// Works only after a scan that left several candidates. State 1 is restored whatever the result,
// so the call can be repeated, and a following ScanElementPoint reports the element reached last.
LONG CAD_FileData::NextScanElement(LONG* prim, LONG* element, char* kind, double* values) {
  if (m_scanState != 1) return 0;
  m_scanState = 2;
  const LONG r = ScanElementPoint(m_scanX, m_scanY, prim, element, kind, values, m_scanMask);
  m_scanState = 1;
  return r;
}

// Ends the cycle. Without this a new ScanElementPoint or ScanPrimPoint in state 1 would use the
// stored point and not the one passed in.
void CAD_FileData::CancelScanElement() {
  m_scanCursor = 0;
  m_scanState = 0;
}

// The same cycle as in ScanElementPoint, but over whole prims. Both use the same state, cursor and
// stored point, so an element cycle and a prim cycle cannot run side by side.
LONG CAD_FileData::ScanPrimPoint(double x, double y, LONG* prim, LONG mask) {
  if (!CurWindow) return 0;
  CAD_KeepCurrent keep(*this);
  if (m_scanState == 1) {
    x = m_scanX, y = m_scanY, mask = m_scanMask;
    if (m_scanCursor > 0) --m_scanCursor;
  }
  m_scanX = x, m_scanY = y, m_scanMask = mask;
  CAD_PrimWalk walk(*this, false);
  const double m = CurWindow->GetPickMargin();
  const LONG l = Trunc(x - m), b = Trunc(y - m), r = Trunc(x + m), t = Trunc(y + m);
  double best = m;
  LONG hits = 0, bestPrim = -1;
  if (m_scanCursor >= CountPrim()) m_scanCursor = 0;
  const std::vector<LONG> cands = CAD_WalkCandidates(*this, l, b, r, t);
  const bool hidden = CurWindow->GetHiddenMode() != 0;
  bool reported = false, wrapped = false;
  LONG lastPrim = m_scanLastPrim;
  auto it = std::lower_bound(cands.begin(), cands.end(), m_scanCursor);
  for (;;) {
    for (; it != cands.end() && !reported; ++it) {
      const LONG i = *it;
      CAD_PrimRec p;
      if (!walk.Admit(i, &p) || !ScanOverlap(*this, p, l, b, r, t)) continue;
      if (m_scanState == 1 && i == lastPrim) {
        bestPrim = i;
        reported = true;
        break;
      }
      // A prim is a single candidate here, so the held one is passed over as a whole.
      if (m_scanState == 2 && i == lastPrim) continue;
      // The mask is judged by the prim's first element alone, so the walk stops after one. A prim
      // that yields no element is passed over.
      char first = 0;
      walk.Elements(p, hidden, [&](char k, CAD_DrawElement&, LONG) {
        first = k;
        return false;
      });
      if (first == 0 || Excluded(first, mask, MaskFamily::kWithText)) continue;
      double D;
      if (!GetPrimPointDistance(&p, x, y, &D)) continue;
      if (std::fabs(best - D) < 1e-5) {
        // Ties are only counted. The cursor already stands past the best prim, which has nothing
        // further to offer.
        if (bestPrim >= 0) ++hits;
      } else if (D < best) {
        hits = 1, best = D, bestPrim = i;
        m_scanCursor = i + 1;
      }
    }
    // As in the element scan, an empty Next gets one more pass from the first candidate.
    if (reported || wrapped || m_scanState != 2 || hits > 0) break;
    wrapped = true;
    lastPrim = -1;
    m_scanLastPrim = -1;
    it = cands.begin();
  }
  LONG answer = hits;
  if (reported) {
    m_scanState = 0;
    m_scanCursor = 0;
    answer = 1;
  } else if (hits == 1) {
    // The cursor is reset only for a fresh scan; a Next needs it to carry on from here.
    if (m_scanState != 2) {
      m_scanCursor = 0;
      m_scanState = 0;
    }
    m_scanLastPrim = bestPrim;
  } else if (hits > 1) {
    if (m_scanState == 2) answer = 1;
    m_scanState = 1;
    m_scanLastPrim = bestPrim;
  }
  if (answer > 0 && prim) *prim = bestPrim;
  return answer;
}

// The counterpart of NextScanElement for prims: it needs a cycle left open by ScanPrimPoint and
// gives 1 for each prim reached, or 0 if there is none.
LONG CAD_FileData::NextScanPrim(LONG* prim) {
  if (m_scanState != 1) return 0;
  m_scanState = 2;
  const LONG r = ScanPrimPoint(m_scanX, m_scanY, prim, m_scanMask);
  m_scanState = 1;
  return r;
}

// A one-off search that neither reads nor changes the cycle state, so it can be called while a
// cycle is open. Returns the kind of the nearest element, or 0.
char CAD_FileData::ScanSingleElementPoint(double x, double y, LONG* prim, LONG* element, double* values, LONG mask) {
  if (!CurWindow) return 0;
  CAD_KeepCurrent keep(*this);
  CAD_PrimWalk walk(*this, false);
  const double m = CurWindow->GetPickMargin();
  const LONG l = Trunc(x - m), b = Trunc(y - m), r = Trunc(x + m), t = Trunc(y + m);
  double best = m;
  char bestKind = 0;
  const bool hidden = CurWindow->GetHiddenMode() != 0;
  for (LONG i : CAD_WalkCandidates(*this, l, b, r, t)) {
    CAD_PrimRec p;
    if (!walk.Admit(i, &p) || !ScanOverlap(*this, p, l, b, r, t)) continue;
    walk.Elements(p, hidden, [&](char k, CAD_DrawElement& el, LONG e) {
      if (Excluded(k, mask, MaskFamily::kPointElements)) return true;
      double D;
      if (!ElementDistance(x, y, k, &el, &D, m_snapSplineN[0], m_snapSplineX[0], m_snapSplineY[0])) return true;
      // The strict comparison lets the earliest of equally near elements win. The outputs are
      // rewritten at each improvement, and stay untouched when nothing is found.
      if (D < best) {
        best = D;
        bestKind = k;
        if (prim) *prim = i;
        // This is the element's own number for kind 12 as well; the section is found in values[4].
        if (element) *element = e;
        if (values) std::memcpy(values, el.E, sizeof el.E);
      }
      return true;
    });
  }
  return bestKind;
}

// ----- List scans -----

LONG CAD_FileData::StartScanElement1(double x, double y, LONG mask) {
  // Lists every element nearer than the pick margin in prim order, not only the nearest. The count
  // is returned and the entries are fetched with GetScanElement.
  if (!CurWindow) return 0;
  CAD_KeepCurrent keep(*this);
  ResetScanList();
  CAD_PrimWalk walk(*this, false);
  const double m = CurWindow->GetPickMargin();
  const LONG l = Trunc(x - m), b = Trunc(y - m), r = Trunc(x + m), t = Trunc(y + m);
  for (LONG i : CAD_WalkCandidates(*this, l, b, r, t)) {
    CAD_PrimRec p;
    if (!walk.Admit(i, &p) || !ScanOverlap(*this, p, l, b, r, t)) continue;
    walk.Elements(p, false, [&](char k, CAD_DrawElement& el, LONG e) {
      double D;
      // D is set only if ElementDistance succeeds, so the comparison has to stand last.
      if (!Excluded(k, mask, MaskFamily::kWithText) &&
          ElementDistance(x, y, k, &el, &D, m_snapSplineN[0], m_snapSplineX[0], m_snapSplineY[0]) && D < m)
        g_scanList.push_back({i, e});
      return true;
    });
  }
  return LONG(g_scanList.size());
}

namespace {

// An element of a list scan can be measured (at two points; the measure
// may rewrite a spline element, so a copy is measured).
bool Measurable(CAD_FileData& f, char k, const CAD_DrawElement& el, double x1, double y1, double x2, double y2) {
  // The distances are thrown away; only success counts. Kinds that ElementDistance has no case
  // for, such as 13 and 14, are kept out of the area scans in this way.
  CAD_DrawElement a = el, b = el;
  double d;
  return f.ElementDistance(x1, y1, k, &a, &d, f.m_snapSplineN[0], f.m_snapSplineX[0], f.m_snapSplineY[0]) &&
         f.ElementDistance(x2, y2, k, &b, &d, f.m_snapSplineN[0], f.m_snapSplineX[0], f.m_snapSplineY[0]);
}

}  // namespace

LONG CAD_FileData::StartScanElement2(double x1, double y1, double x2, double y2, LONG mask) {
  if (!CurWindow) return 0;
  CAD_KeepCurrent keep(*this);
  ResetScanList();
  const double lx = std::min(x1, x2), hx = std::max(x1, x2), ly = std::min(y1, y2), hy = std::max(y1, y2);
  // The small margin works outwards against truncation: a lower bound of 10 becomes 9, while an
  // upper bound of 20 stays 20.
  const LONG l = Trunc(lx - 1e-10), b = Trunc(ly - 1e-10), r = Trunc(hx + 1e-10), t = Trunc(hy + 1e-10);
  CAD_PrimWalk walk(*this, false);
  for (LONG i : CAD_WalkCandidates(*this, l, b, r, t)) {
    CAD_PrimRec p;
    if (!walk.Admit(i, &p)) continue;
    // In scan mode 0 a prim may stick out of the rectangle; in the other modes its whole box has
    // to lie inside.
    if (!IsPrimRectInside(&p, l, b, r, t) && !(m_scanMode == 0 && IsPrimRectCross(&p, l, b, r, t))) continue;
    walk.Elements(p, false, [&](char k, CAD_DrawElement& el, LONG e) {
      if (Excluded(k, mask, MaskFamily::kArea) || !Measurable(*this, k, el, x1, y1, x2, y2)) return true;
      // The prim's box may only cross the rectangle in mode 0, so each element is tested for
      // itself and kept on a result of 0. Kind 7 has no such test and is accepted on the box of
      // its prim.
      if (m_scanMode == 0 && k != 7 &&
          GEO_RelPrimRect(lx, ly, hx, hy, k, el.E, m_snapSplineN[0], m_snapSplineX[0], m_snapSplineY[0]) != 0)
        return true;
      g_scanList.push_back({i, e});
      return true;
    });
  }
  return LONG(g_scanList.size());
}

LONG CAD_FileData::StartScanElement3(LONG n, double* xs, double* ys, LONG mask) {
  // These checks come before ResetScanList, so a refused call leaves an earlier list and its read
  // position as they were.
  if (!CurWindow || n < 2 || !xs || !ys) return 0;
  double hx, hy, lx, ly;
  if (SGE_PosMinMax_02(int(n), xs, ys, &hx, &hy, &lx, &ly) != 0) return 0;
  CAD_KeepCurrent keep(*this);
  ResetScanList();
  const LONG l = Trunc(lx - 1e-10), b = Trunc(ly - 1e-10), r = Trunc(hx + 1e-10), t = Trunc(hy + 1e-10);
  CAD_PrimWalk walk(*this, false);
  for (LONG i : CAD_WalkCandidates(*this, l, b, r, t)) {
    CAD_PrimRec p;
    if (!walk.Admit(i, &p)) continue;
    // A coarse test against the polygon's bounding rectangle; the polygon itself is tested for
    // each element below.
    if (!IsPrimRectInside(&p, l, b, r, t) && !(m_scanMode == 0 && IsPrimRectCross(&p, l, b, r, t))) continue;
    walk.Elements(p, false, [&](char k, CAD_DrawElement& el, LONG e) {
      if (Excluded(k, mask, MaskFamily::kArea) || !Measurable(*this, k, el, lx, ly, hx, hy)) return true;
      // Unlike the rectangle scan, both modes need an element test, because a box inside the
      // bounding rectangle can still lie outside the polygon. Kind 7 is again taken on the box of
      // its prim.
      if (k != 7) {
        const int rel =
            m_scanMode != 0
                ? GEO_RelPrimPlyInside(int(n), xs, ys, k, el.E, m_snapSplineN[0], m_snapSplineX[0], m_snapSplineY[0])
                : GEO_RelPrimPly(int(n), xs, ys, k, el.E, m_snapSplineN[0], m_snapSplineX[0], m_snapSplineY[0]);
        if (rel != 0) return true;
      }
      g_scanList.push_back({i, e});
      return true;
    });
  }
  return LONG(g_scanList.size());
}

// Hands out the next entry with 0, or returns -1 at the end. The list cannot be rewound; only
// starting a new scan resets the cursor.
LONG CAD_FileData::GetScanElement(LONG* prim, LONG* element) {
  if (g_scanRead >= g_scanList.size()) return -1;
  const ScanEntry& e = g_scanList[g_scanRead++];
  if (prim) *prim = e.prim;
  if (element) *element = e.element;
  return 0;
}

// Lists the filled prims that contain the point. A circle or ellipse is judged directly; other
// outlines are gathered into one polygon, in the order of their elements, and tested once the prim
// has been walked.
LONG CAD_FileData::StartScanElementSolid1(double x, double y) {
  if (!CurWindow) return 0;
  CAD_KeepCurrent keep(*this);
  ResetScanList();
  CAD_PrimWalk walk(*this, false);
  std::vector<double> px, py, sx, sy;
  px.reserve(50), py.reserve(50);
  for (LONG i : CAD_AllPrims(*this)) {
    CAD_PrimRec p;
    CAD_PrimExtRec ext{};
    if (GetPrim(i, &p) < 0) continue;
    GetPrimExt(i, &ext);
    // Only prims with a Back or a gradient count as filled.
    if (p.Back == 0 && ext.GradKind == 0) continue;
    if (!walk.Admit(i, &p)) continue;
    px.clear(), py.clear();
    int hit = -1;  // -1 undecided
    walk.Elements(p, false, [&](char k, CAD_DrawElement& el, LONG) {
      const double* e = el.E;
      switch (k) {
        case 4: {
          // A hit on a full circle settles the prim, and returning false stops the walk of its
          // elements.
          const int rel = SGE_RelPntCir_02(x, y, e[0], e[1], e[2]);
          if (rel == 1 || rel == 2 || rel == 4) hit = 1;
          return hit < 0;
        }
        case 10: {
          const int rel = SGE_RelPntElp_02(x, y, e[0], e[1], e[2], e[3], e[4], 1e-5);
          if (rel == 1 || rel == 2 || rel == 4) hit = 1;
          return hit < 0;
        }
        case 2:
        case 3:
        case 8:
          // Both ends of each line are added, so shared corners appear twice: a square of four
          // lines gives eight points.
          px.insert(px.end(), {e[0], e[2]});
          py.insert(py.end(), {e[1], e[3]});
          return true;
        case 5:
        case 6: {
          // About one piece per degree of sweep and at least one: a sweep of 1.5708 gives 90 parts
          // and 91 points.
          const int parts = std::max(1, int(std::fabs(e[5]) * 360 / 6.283185307));
          std::vector<double> ax(size_t(parts) + 1), ay(size_t(parts) + 1);
          double c[2] = {e[0], e[1]};
          if (GEO_SplitArcSigned(c, e[2], e[3], e[5], parts, ax.data(), ay.data()) == 0) {
            // The polygon joins its points in the order they are added, so those of an arc with a
            // negative sweep are turned round first.
            if (e[5] < 0) {
              std::reverse(ax.begin(), ax.end());
              std::reverse(ay.begin(), ay.end());
            }
            px.insert(px.end(), ax.begin(), ax.end());
            py.insert(py.end(), ay.begin(), ay.end());
          }
          return true;
        }
        case 11: {
          // The call may change count, so only that many points are taken from the larger buffers.
          int count = 360;
          std::vector<double> ax(364), ay(364);
          double c[2] = {e[0], e[1]}, a[2] = {e[2], e[3]};
          if (SGE_SplitEArc_02(c, a, e[4], e[5], e[6], &count, ax.data(), ay.data()) == 0) {
            px.insert(px.end(), ax.begin(), ax.begin() + count);
            py.insert(py.end(), ay.begin(), ay.begin() + count);
          }
          return true;
        }
        // Spline points arrive one per element: kind 13 starts a new set, kind 14 adds to it, and
        // kind 12 adds the last point and builds the curve.
        case 13: sx.assign(1, e[0]), sy.assign(1, e[1]); return true;
        case 14: sx.push_back(e[0]), sy.push_back(e[1]); return true;
        case 12: {
          sx.push_back(e[0]), sy.push_back(e[1]);
          const int n = int(sx.size());
          if (n >= 2 && n <= SGE_SPLINE_MAX) {
            // Ten pieces per section, so four points give 30 pieces and 31 curve points. A set
            // that is too short or too long adds nothing to the polygon.
            const int m = (n - 1) * 10;
            std::vector<double> ox(size_t(m) + 1), oy(size_t(m) + 1);
            std::vector<int> seg(size_t(n) + 1);
            if (SGE_CreateSplin_02(n, sx.data(), sy.data(), m, ox.data(), oy.data(), seg.data()) == 0) {
              px.insert(px.end(), ox.begin(), ox.end());
              py.insert(py.end(), oy.begin(), oy.end());
            }
          }
          sx.clear(), sy.clear();
          return true;
        }
        default: return true;
      }
    });
    // Fewer than three points enclose no area.
    if (hit < 0 && px.size() >= 3) {
      int idx = 0;
      const int rel = SGE_RelPntPly_02(x, y, int(px.size()), px.data(), py.data(), &idx);
      if (rel == 2 || rel == 3 || rel == 4) hit = 1;
    }
    // The hit is the prim as a whole; the 0 only fills the element field, which
    // GetScanElementSolid does not hand out.
    if (hit == 1) g_scanList.push_back({i, 0});
  }
  return LONG(g_scanList.size());
}

LONG CAD_FileData::GetScanElementSolid(LONG* prim) { return GetScanElement(prim, nullptr); }

// A nonzero argument lists the prims without PRIM_HIDE, and zero lists those with it. Only the
// flags of the prim count, not the mode of its layer, and deleted prims appear in neither list.
LONG CAD_FileData::StartPrimVisible(int visible) {
  if (!CurWindow) return 0;
  ResetScanList();
  for (LONG i = 0; i < CountPrim(); ++i) {
    const CAD_PrimRec* p = PrimAt(i);
    if (!p || (p->Flags & PRIM_DELETE)) continue;
    const bool hidden = (p->Flags & PRIM_HIDE) != 0;
    if (visible ? !hidden : hidden) g_scanList.push_back({i, 0});
  }
  return LONG(g_scanList.size());
}

LONG CAD_FileData::GetPrimVisible(LONG* prim) { return GetScanElement(prim, nullptr); }

// ----- Rectangle, overlap and object-type scans -----

namespace {

// Layers in draw or edit mode pass under every mask, and the bits add further modes: 0x5 admits
// refer and hidden layers too, but not display ones. Unknown modes fail.
bool LayerPasses(uint8_t mode, uint16_t mask) {
  if (mode == CAD_LAYER_DRAW || mode == CAD_LAYER_EDIT) return true;
  if (mode == CAD_LAYER_REFER) return mask & 0x1;
  if (mode == CAD_LAYER_DISPLAY) return mask & 0x2;
  if (mode == CAD_LAYER_HIDDEN) return mask & 0x4;
  return false;
}

// Rectangle bounds as the rectangle selection takes them: the second corner
// widened outward by 0.001.
void Normalise(double x1, double y1, double x2, double y2, double* l, double* b, double* r, double* t) {
  *l = x2 <= x1 ? x2 - 0.001 : x1;
  *r = x1 <= x2 ? x2 + 0.001 : x1;
  *b = y2 <= y1 ? y2 - 0.001 : y1;
  *t = y1 <= y2 ? y2 + 0.001 : y1;
}

}  // namespace

LONG CAD_FileData::ScanPrimRect(double x1, double y1, double x2, double y2, uint16_t layerMask, LONG** out) {
  if (!CurWindow) return 0;
  CAD_KeepCurrent keep(*this);
  double lx, ly, hx, hy;
  // The widening saves a second corner that falls just short of a whole number: 9.9995 becomes
  // 10.0005 and truncates to 10, not 9.
  Normalise(x1, y1, x2, y2, &lx, &ly, &hx, &hy);
  const LONG l = Trunc(lx), b = Trunc(ly), r = Trunc(hx), t = Trunc(hy);
  CAD_PrimWalk walk(*this, false);
  std::vector<LONG> found;
  for (LONG i : CAD_WalkCandidates(*this, l, b, r, t)) {
    CAD_PrimRec p;
    if (GetPrim(i, &p) < 0 || (p.Flags & PRIM_DELETE)) continue;
    // The layer is judged by the caller's mask here instead of by walk.Admit. SetLayer also has to
    // come before the box test, which converts the rectangle for the prim's layer.
    if (!walk.SetLayer(p.Layer) || !LayerPasses(walk.Layer().Mode, layerMask)) continue;
    if (IsPrimRectInside(&p, l, b, r, t)) found.push_back(i);
  }
  if (!found.empty()) {
    // The caller gets a pointer into this shared array and must not free it. It holds until the
    // next ScanPrimRect that finds something.
    g_rectResult = found;
    if (out) *out = g_rectResult.data();
  } else if (out) {
    *out = nullptr;
  }
  return LONG(found.size());
}

// Builds the prim's first connected outline as a path and returns 1 if it closes on itself. The
// element count is given for open outlines as well. The project's layer transform is left set to
// the prim's layer.
LONG CAD_FileData::BuildPrimOutline(LONG index, LONG* count, CAD_OutlinePath* outline) {
  if (count) *count = 0;
  CAD_PrimRec p;
  if (!outline || GetPrim(index, &p) < 0 || !CurWindow) return 0;
  outline->Clear();
  CAD_LayerRec draw = CurWindow->DrawLayer(), layer;
  if (draw.Scale == 0.0) draw.Scale = 1.0;
  if (!WalkLayer(p.Layer, &layer)) return 0;
  SetLayerTransform(&draw, &layer);
  CAD_PrimTransform t;
  LONG first = 0, n = 0;
  GetPrimTransform(&p, &first, &n, &t, 0, 1, 0);
  // Assumed closed until a gap turns up; the start point (fx, fy) and the last end point (lx, ly)
  // are what each new element is compared with.
  bool closed = true, started = false, ended = false;
  double fx = 0, fy = 0, lx = 0, ly = 0;
  bool haveLast = false;
  int sn = 0;
  std::vector<double> sx(CAD_SPLINE_POINTS), sy(CAD_SPLINE_POINTS);
  auto same = [](double ax, double ay, double bx, double by) {
    return std::fabs(ax - bx) <= 1e-5 && std::fabs(ay - by) <= 1e-5;
  };
  CAD_DrawElement el;  // built up over the records of one element
  for (LONG k = 0; k < n && !ended; ++k) {
    CAD_PointRec rec;
    if (GetPointAt(0, first + k, &rec) < 0) break;
    LONG cursor = 0;
    const char kind = ApplyPrimTransformForPaint(&t, &rec, &cursor, &el, nullptr, &sn, sx.data(), sy.data());
    const double* e = el.E;
    switch (kind) {
      case 1:
        // A move to somewhere other than the last end breaks the outline, so it can no longer
        // count as closed.
        if (haveLast && !same(lx, ly, e[0], e[1])) closed = false;
        if (!started) fx = e[0], fy = e[1], started = true;
        outline->AddVertex(e[0], e[1]);
        lx = e[0], ly = e[1], haveLast = true;
        break;
      case 2:
      case 3:
        outline->AddVertex(e[2], e[3]);
        lx = e[2], ly = e[3], haveLast = true;
        break;
      case 4:
        // A full circle or ellipse is closed by itself, so it ends the outline at once.
        outline->AddCircle(e[0], e[1], e[2]);
        if (count) *count = outline->Count();
        return 1;
      case 10:
        outline->AddEllipse(e[0], e[1], e[2], e[3], e[4]);
        if (count) *count = outline->Count();
        return 1;
      case 5: {
        // The start lies at the start angle e[3], and the end at e[3] plus the sweep e[5]. With
        // centre (0,0), radius 10, start 0 and sweep 1.5708, the arc runs from (10,0) to about
        // (0,10).
        const double sx0 = e[0] + e[2] * std::cos(e[3]), sy0 = e[1] + e[2] * std::sin(e[3]);
        if (!started) fx = sx0, fy = sy0, started = true;
        if (haveLast && !same(lx, ly, sx0, sy0)) closed = false;
        outline->AddArc(e[0], e[1], e[2], e[3], e[5]);
        lx = e[0] + e[2] * std::cos(e[3] + e[5]), ly = e[1] + e[2] * std::sin(e[3] + e[5]), haveLast = true;
        break;
      }
      case 11: {
        double s[2], en[2], c[2] = {e[0], e[1]}, a[2] = {e[2], e[3]};
        // An elliptical arc whose ends cannot be computed is left out, and the outline goes on
        // from the last end.
        if (SGE_EndpEArc_02(c, a, e[4], e[5], e[6], s, en) != 0) break;
        if (!started) fx = s[0], fy = s[1], started = true;
        if (haveLast && !same(lx, ly, s[0], s[1])) closed = false;
        outline->AddEllipseArc(e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
        lx = en[0], ly = en[1], haveLast = true;
        break;
      }
      case 13:
        if (!started) fx = e[0], fy = e[1], started = true;
        break;
      case 12: {
        if (sn < 2) break;
        if (haveLast && !same(lx, ly, sx[0], sy[0])) closed = false;
        // The curve enters the path as straight pieces, ten per section, in the same way as in the
        // solid scan.
        const int m = (sn - 1) * 10;
        std::vector<double> ox(size_t(m) + 1), oy(size_t(m) + 1);
        std::vector<int> seg(size_t(sn) + 1);
        if (SGE_CreateSplin_02(sn, sx.data(), sy.data(), m, ox.data(), oy.data(), seg.data()) == 0)
          for (int q = 0; q <= m; ++q) outline->AddVertex(ox[size_t(q)], oy[size_t(q)]);
        lx = sx[size_t(sn) - 1], ly = sy[size_t(sn) - 1], haveLast = true;
        break;
      }
      default:
        if (kind != 0 && started && haveLast && same(lx, ly, fx, fy) && outline->Count() > 1) ended = true;
        break;
    }
    // The outline ends at the first return to its start, so records after that, such as a second
    // loop, are not part of the path.
    if ((kind == 2 || kind == 3 || kind == 5 || kind == 11 || kind == 12) && started && haveLast &&
        outline->Count() > 1 && same(lx, ly, fx, fy))
      ended = true;
  }
  if (!haveLast || !same(lx, ly, fx, fy)) closed = false;
  if (count) *count = outline->Count();
  return closed ? 1 : 0;
}

LONG CAD_FileData::ScanOverlapPrim(LONG index, uint16_t layerMask, LONG** out) {
  // Cleared before the checks, so every early return leaves the caller with a null pointer.
  if (out) *out = nullptr;
  if (!CurWindow) return 0;
  CAD_PrimRec ref;
  if (GetPrim(index, &ref) < 0) return 0;
  CAD_KeepCurrent keep(*this);
  CurWindow->SetWorkLayer(CurWindow->GetDrawLayer());
  CAD_OutlinePath A, B;
  LONG nA = 0, nB = 0;
  const bool closedA = BuildPrimOutline(index, &nA, &A) != 0;
  // Elements of the reference prim, through the transform of its layer.
  struct Elem {
    char kind;
    CAD_DrawElement el;
    int sn;
    // The spline points need copies of their own, because the walk reuses the snap buffers for
    // each spline it meets.
    std::vector<double> sx, sy;
  };
  auto collect = [&](const CAD_PrimRec& p, std::vector<Elem>& out) {
    out.clear();
    CAD_PrimWalk walk(*this, true);
    if (!walk.SetLayer(p.Layer)) return;
    walk.Elements(p, false, [&](char k, CAD_DrawElement& el, LONG) {
      const int sn = m_snapSplineN[0];
      out.push_back({k, el, sn, std::vector<double>(m_snapSplineX[0], m_snapSplineX[0] + sn),
                     std::vector<double>(m_snapSplineY[0], m_snapSplineY[0] + sn)});
      return true;
    });
  };
  std::vector<Elem> elemsP, elemsI;
  collect(ref, elemsP);
  std::vector<LONG> cands;
  if (!m_layerTransform.Rotation && !(std::fabs(CurWindow->GetDrawAngle()) > 0.001))
    m_primIndex.Query(*this, ref.MinX, ref.MinY, ref.MaxX, ref.MaxY, cands);
  else
    cands = CAD_AllPrims(*this);
  std::vector<LONG> found;
  // Gives a point on the element, which the containment tests below use to stand for all of it. An
  // arc gives its start, a circle its point at angle 0, and a spline its first point.
  auto firstPoint = [](const Elem& e, double* x, double* y) {
    const double* v = e.el.E;
    if (e.kind == 5) {
      *x = v[0] + v[2] * std::cos(v[3]), *y = v[1] + v[2] * std::sin(v[3]);
    } else if (e.kind == 4) {
      *x = v[0] + v[2], *y = v[1];
    } else if (e.kind == 11) {
      double s[2], en[2], c[2] = {v[0], v[1]}, a[2] = {v[2], v[3]};
      if (SGE_EndpEArc_02(c, a, v[4], v[5], v[6], s, en) == 0)
        *x = s[0], *y = s[1];
      else
        *x = v[0], *y = v[1];
    } else if (e.kind == 10) {
      *x = v[0] + v[2], *y = v[1] + v[3];
    } else if (e.kind == 12 && e.sn > 0) {
      *x = e.sx[0], *y = e.sy[0];
    } else {
      *x = v[0], *y = v[1];
    }
  };
  // Chooses the kinds whose first point may decide containment. Kind 15 does so only for the
  // candidate prim, not for the reference prim.
  auto inKinds = [](char k, bool partner) {
    switch (k) {
      case 2:
      case 4:
      case 5:
      case 7:
      case 10:
      case 11:
      case 12:
      case 13:
      case 14: return true;
      case 15: return partner;
      default: return false;
    }
  };
  for (LONG i : cands) {
    if (i == index) continue;
    CAD_PrimRec p;
    if (GetPrim(i, &p) < 0 || (p.Flags & PRIM_DELETE)) continue;
    CurWindow->SetWorkLayer(CurWindow->GetDrawLayer());
    // B is refilled for each candidate, so closedB and B always describe the prim now being
    // tested.
    const bool closedB = BuildPrimOutline(i, &nB, &B) != 0;
    if (!AreaBoxesOverlap(p, ref)) continue;
    CAD_LayerRec layer;
    if (!WalkLayer(p.Layer, &layer) || !LayerPasses(layer.Mode, layerMask)) continue;
    collect(p, elemsI);
    bool hit = false;
    for (size_t a = 0; a < elemsP.size() && !hit; ++a) {
      for (size_t b = 0; b < elemsI.size() && !hit; ++b) {
        // Working copies, since the crossing test gets pointers to the elements and the originals
        // are needed for the next pair.
        Elem ea = elemsP[a], eb = elemsI[b];
        double ox, oy, best = 1e10;
        // SnapCrossPoint is given no spline points as arguments, so they are put into the snap
        // buffers: slot 0 for the reference prim's element, slot 1 for the candidate's.
        m_snapSplineN[0] = ea.sn, m_snapSplineN[1] = eb.sn;
        std::copy(ea.sx.begin(), ea.sx.end(), m_snapSplineX[0]);
        std::copy(ea.sy.begin(), ea.sy.end(), m_snapSplineY[0]);
        std::copy(eb.sx.begin(), eb.sx.end(), m_snapSplineX[1]);
        std::copy(eb.sy.begin(), eb.sy.end(), m_snapSplineY[1]);
        if (SnapCrossPoint(ea.kind, &ea.el, eb.kind, &eb.el, 0, 0, &ox, &oy, &best, 1, 0)) hit = true;
      }
    }
    // Without a crossing, one prim may still lie wholly inside the other. A small circle in a
    // large rectangle crosses nothing, but its first point lies within path A. This needs a closed
    // outline.
    if (!hit && closedA) {
      for (const Elem& e : elemsI) {
        double x, y;
        if (!inKinds(e.kind, true)) continue;
        firstPoint(e, &x, &y);
        if (GEO_PntInPath(x, y, A.Count(), A.Kinds(), A.Values())) {
          hit = true;
          break;
        }
      }
    }
    // The reverse case: the reference prim may lie inside the candidate.
    if (!hit && closedB) {
      for (const Elem& e : elemsP) {
        double x, y;
        if (!inKinds(e.kind, false)) continue;
        firstPoint(e, &x, &y);
        if (GEO_PntInPath(x, y, B.Count(), B.Kinds(), B.Values())) {
          hit = true;
          break;
        }
      }
    }
    if (hit) found.push_back(i);
  }
  if (!found.empty()) {
    // Owned by this file like the rectangle result, but in a separate array, so neither scan
    // disturbs the other's pointer.
    g_overlapResult = found;
    if (out) *out = g_overlapResult.data();
  }
  return LONG(found.size());
}

// A star has a special meaning only at the two ends of the pattern; one in the middle is compared
// as a plain character. "AB*" matches "ABC", "*B*" matches it too, and "AB" matches only "AB". A
// null argument never matches.
int PRJ_MatchWildcard(const char* text, const char* pattern) {
  if (!text || !pattern) return 0;
  if (std::strcmp(pattern, "*") == 0) return 1;
  const bool lead = pattern[0] == '*';
  std::string core = lead ? pattern + 1 : pattern;
  // A trailing star, found character by character (a lead byte takes its
  // trail byte with it, so the trail byte of a character is never a star).
  bool trail = false;
  for (size_t i = 0; i < core.size();) {
    const size_t step = sjis::IsLead(static_cast<unsigned char>(core[i])) && i + 1 < core.size() ? 2 : 1;
    if (step == 1 && core[i] == '*' && i + 1 == core.size()) {
      trail = true;
      core.erase(i);
      break;
    }
    i += step;
  }
  const char* hit = std::strstr(text, core.c_str());
  if (!hit) return 0;
  // strstr gives the first occurrence, so a text that begins with the core is found right at its
  // start, and any later hit means that it does not.
  if (!lead && hit != text) return 0;
  if (!trail && std::strlen(hit) != core.size()) return 0;
  return 1;
}

// Lists the objects of a type, or of all types for typeId 0, that still have an undeleted prim.
// The attribute is tested only if both its name and a pattern are given. The results are read with
// GetObjectNext.
LONG CAD_FileData::ScanObjectType(int mode, int16_t typeId, const char* attrName, const char* pattern) {
  g_objectScan.clear();
  g_objectRead = 0;
  if (!CurWindow) return 0;
  // Mode 1: the layers that are shown.
  std::vector<char> shown;
  // The flags are looked up by layer index later on, so hidden layers get an entry as well. The
  // current reference again uses its own table, as in WalkLayer.
  if (mode == 1) {
    CAD_LayerRec l;
    if (this == CurReferFile) {
      for (LONG i = 0; GetLayerAt(&l, i) >= 0; ++i) shown.push_back(l.Mode != CAD_LAYER_HIDDEN && l.Mode != 6);
    } else {
      for (LONG i = 0; i < CurWindow->CountLayer() && CurWindow->GetLayer(&l, i) >= 0; ++i)
        shown.push_back(l.Mode != CAD_LAYER_HIDDEN);
    }
  }
  const bool filter = attrName && pattern;
  // Starts at 1, which leaves 0 free for GetObjectNext to report the end of the list.
  for (LONG o = 1; o < CountObject(); ++o) {
    const CAD_ObjectRec* obj = ObjectAt(o);
    if (!obj || (obj->Flags & OBJECT_DELETE)) continue;
    if (typeId != 0 && obj->Type != typeId) continue;
    bool qualifies = false;
    const LONG limit = CountPrim();
    LONG steps = 0;
    // Follows the chain of the object's prims through Next. The step limit ends the loop even if
    // the chain runs in a circle, as no valid chain is longer than the number of prims.
    for (LONG k = obj->FirstPrim; k >= 0 && k < limit && steps < limit; ++steps) {
      const CAD_PrimRec* p = PrimAt(k);
      if (!p) break;
      if (!(p->Flags & PRIM_DELETE)) {
        // One undeleted prim is enough; in mode 1 it must also lie on a shown layer, and a layer
        // index outside the table does not qualify.
        if (mode != 1 || (p->Layer >= 0 && size_t(p->Layer) < shown.size() && shown[size_t(p->Layer)])) {
          qualifies = true;
          break;
        }
      }
      k = p->Next;
    }
    if (!qualifies) continue;
    if (!filter) {
      g_objectScan.push_back(o);
      continue;
    }
    bool match = false;
    // The name is looked up in two attribute tables, and the second is tried only if the first
    // gave no match.
    for (int kind = 1; kind <= 2 && !match; ++kind) {
      const int16_t number = GetAttTypeId(kind == 1 ? 1 : 0, obj->Type, attrName);
      if (number <= 0) continue;
      C_DIMEXT* block = AttrBlock(kind == 1 ? 1 : 0, o);
      if (!block) continue;
      std::string text;
      bool seq = false, found = false;
      for (LONG i = 0; i < block->Count(); ++i) {
        const CAD_AttrRec* r = reinterpret_cast<const CAD_AttrRec*>(block->Ptr(i));
        if (!r) break;
        if (r->ObjectId != obj->Id || r->No != number) {
          // The parts of one value stand in consecutive records, so the first foreign record after
          // them ends the search. Deleted records in between are skipped without ending it.
          if (found) break;
          continue;
        }
        if (r->Flags & ATTRIBUTE_DELETE) continue;
        // The length is bounded by the field, since a part that fills Text completely may have no
        // terminating zero.
        text.append(r->Text, strnlen(r->Text, sizeof r->Text));
        if (r->Flags & ATTRIBUTE_SEQNO) seq = true;
        found = true;
      }
      // The object's serial number goes after the joined parts, so the pattern is matched against
      // the complete value.
      if (seq) text += strd(double(obj->Serial), 0);
      // An object without any text for the attribute does not match, not even for the pattern "*".
      if (!text.empty() && PRJ_MatchWildcard(text.c_str(), pattern)) match = true;
    }
    if (match) g_objectScan.push_back(o);
  }
  return LONG(g_objectScan.size());
}

// Returns the next object index, or 0 when the list is used up. ScanObjectType resets the
// position.
LONG CAD_FileData::GetObjectNext() {
  if (g_objectRead >= g_objectScan.size()) return 0;
  return g_objectScan[g_objectRead++];
}
