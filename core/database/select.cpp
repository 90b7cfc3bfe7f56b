// Selection of prims, objects and groups: all, at a point with a cycle
// through equally near candidates, by rectangle, by index or id; the
// distance from a point to a prim.
//
// The point and rectangle selections take their candidate prims from the
// prim index (only prims whose stored box can meet the search box), in index
// order, so they select what a walk over every prim selects. The cycle of
// mode 5 ends after at most one round over the prims without a candidate.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/primwalk.h"
#include "core/database/tables.h"
#include "core/geometry/geo_angles.h"
#include "core/geometry/sge_positions.h"

namespace {

// Limits the value to the LONG range before the cast, which is undefined for a double outside it.
// The negated comparison also catches NaN, which becomes INT32_MIN. Fractions are cut towards
// zero: 3.7 gives 3 and -3.7 gives -3.
LONG Trunc(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<LONG>(std::trunc(v));
}

// Copies the bytes out, so the slot needs no particular alignment. The index must be in range,
// since the pointer is used unchecked.
LONG ReadLong(C_DIM& list, LONG i) {
  LONG v;
  std::memcpy(&v, list.Ptr(i), sizeof v);
  return v;
}
void AppendLong(C_DIM& list, LONG v) {
  if (char* p = list.Add()) std::memcpy(p, &v, sizeof v);
}
// Linear search for the first match. Cleared slots hold -1, so a caller must not search for a
// negative index it takes for a real one.
LONG FindLong(C_DIM& list, LONG v) {
  for (LONG i = 0; i < list.Count(); ++i)
    if (ReadLong(list, i) == v) return i;
  return -1;
}
void WriteLong(C_DIM& list, LONG i, LONG v) { std::memcpy(list.Ptr(i), &v, sizeof v); }

// Owner is an object index only without PRIM_GROUP; with the flag it is a group id, and 0 means no
// owner.
bool HasOwnerObject(const CAD_PrimRec& p) { return p.Owner != 0 && !(p.Flags & PRIM_GROUP); }

// Puts the corners in order and moves the side of the second point outwards by 0.001, so the
// rectangle never has zero width or height. From x1 = 5, x2 = 5 come 4.999 and 5.001; from x1 =
// 10, x2 = 0 come -0.001 and 10.
void Normalise(double x1, double y1, double x2, double y2, double* l, double* b, double* r, double* t) {
  *l = x2 <= x1 ? x2 - 0.001 : x1;
  *r = x1 <= x2 ? x2 + 0.001 : x1;
  *b = y2 <= y1 ? y2 - 0.001 : y1;
  *t = y1 <= y2 ? y2 + 0.001 : y1;
}

}  // namespace

// ----- Distance from a point to a prim -----

LONG CAD_FileData::GetPrimPointDistance(const CAD_PrimRec* prim, double x, double y, double* dist) {
  // The point records are fed one by one into el until ApplyPrimTransform reports a finished
  // element by a nonzero kind. The distance to each finished element is measured and the smallest
  // kept. Returns 0 and leaves dist untouched if nothing could be measured; dist may be null.
  if (!prim) return 0;
  CAD_PrimTransform t;
  LONG first = 0, n = 0;
  GetPrimTransform(prim, &first, &n, &t, 0, 1, 0);
  double best = 1e10;
  bool any = false;
  // Counts the spline points gathered in the snap arrays over several records; case 12 uses them
  // and sets the count back.
  int sn = 0;
  CAD_DrawElement el;  // built up over the records of one element
  for (LONG k = 0; k < n; ++k) {
    CAD_PointRec rec;
    if (GetPointAt(0, first + k, &rec) < 0) break;
    LONG cursor = 0;
    const char kind = ApplyPrimTransform(&t, &rec, &cursor, &el, nullptr, &sn, m_snapSplineX[0], m_snapSplineY[0]);
    if (kind == 0) continue;
    double* e = el.E;
    double d = 1e10;
    bool ok = false;
    switch (kind) {
      case 2:
      case 3:
      case 8:
      case 15: {
        // Works on a copy, because ExtendLineToView changes the end points for kind 15 and el must
        // keep its own.
        double line[4] = {e[0], e[1], e[2], e[3]};
        if (kind == 15 && CurWindow) CurWindow->ExtendLineToView(line);
        int code = 0;
        double nx, ny;
        ok = SGE_MinLenLinPnt_02(line[0], line[1], line[2], line[3], x, y, &d, &code, &nx, &ny) >= 0;
        break;
      }
      case 4: ok = GEO_DistPntCir(e[0], e[1], e[2], x, y, &d) >= 0; break;
      case 5: ok = GEO_DistPntArc(e[0], e[1], e[2], e[3], e[4], e[5], x, y, &d) >= 0; break;
      case 10:
      case 11: {
        double ax = e[2], ay = e[3];
        const double a = CurWindow ? CurWindow->GetDrawAngle() : 0.0;
        // Turns the axis vector by the drawing angle; angles up to 0.001 are ignored. With a
        // quarter turn, (1, 0) becomes (0, 1).
        if (std::fabs(a) > 0.001) {
          ax = e[2] * std::cos(a) - e[3] * std::sin(a);
          ay = e[2] * std::sin(a) + e[3] * std::cos(a);
        }
        ok = kind == 10 ? GEO_DistPntElp(e[0], e[1], ax, ay, e[4], x, y, &d) >= 0
                        : GEO_DistPntEArc(e[0], e[1], ax, ay, e[4], e[5], e[6], x, y, &d) >= 0;
        break;
      }
      case 12: {
        int section = 0;
        // A curve needs at least two points. The count is cleared even if the measurement fails,
        // otherwise the next spline of this prim would begin with the points of this one.
        ok = sn >= 2 && GEO_DistPntSpl(sn, m_snapSplineX[0], m_snapSplineY[0], x, y, &d, &section) >= 0;
        sn = 0;
        break;
      }
      case 7: {
        const double w = e[3], h = e[4];
        // The range test comes before the cast to int; a value outside it counts as 0, which
        // leaves the corner at e[0], e[1].
        const int code = e[5] >= 0 && e[5] < 65536 ? int(e[5] + 1e-10) : 0;
        double x0 = e[0], y0 = e[1];
        // The code bits shift the corner so that the box lies left of, around or right of the
        // reference point, and likewise in height. With e[0] = 100, w = 40 and bit 0x2 the box
        // runs from 80 to 120.
        if (code & 0x1) x0 = e[0];
        if (code & 0x2) x0 = e[0] - w / 2;
        if (code & 0x4) x0 = e[0] - w;
        if (code & 0x10) y0 = e[1] - h;
        if (code & 0x20) y0 = e[1] - h / 2;
        if (code & 0x40) y0 = e[1];
        // Measures to nine points only: corners, edge middles and centre. In a box of 40 by 20 a
        // point 10 right of and 5 above the lower left corner is about 11.2 away, although it lies
        // inside.
        for (int i = 0; i <= 2; ++i)
          for (int j = 0; j <= 2; ++j) d = std::min(d, std::hypot(x - (x0 + i * w / 2), y - (y0 + j * h / 2)));
        ok = true;
        break;
      }
      case 9:
        d = std::hypot(x - e[0], y - e[1]);
        ok = true;
        break;
      default: break;
    }
    if (ok) {
      any = true;
      best = std::min(best, d);
    }
  }
  if (any && dist) *dist = best;
  return any ? 1 : 0;
}

// ----- Selecting all -----

LONG CAD_FileData::SelectAll() {
  // Prims owned by an object only receive the flag, and their object is flagged with them; all
  // other prims also enter m_selPrims. The object list is then built from the flags.
  if (!CurWindow) return 0;
  CAD_KeepCurrent keep(*this);
  CAD_PrimWalk walk(*this, false);
  bool flagged = false;
  for (LONG i = 0; i < CountPrim(); ++i) {
    CAD_PrimRec p;
    if (!walk.Admit(i, &p)) continue;
    CAD_PrimRec* rec = PrimAt(i);
    if (HasOwnerObject(p)) {
      // A prim already flagged is skipped before its object is touched.
      if (p.Flags & PRIM_SELECT) continue;
      if (CAD_ObjectRec* o = ObjectAt(p.Owner)) o->Flags |= OBJECT_SELECT;
      rec->Flags |= PRIM_SELECT;
      flagged = true;
    } else if (!(p.Flags & PRIM_SELECT)) {
      AppendLong(m_selPrims, i);
      rec->Flags |= PRIM_SELECT;
    }
  }
  // Rebuilding from the flags keeps objects that were selected before, lists each one once and
  // puts them in ascending order.
  m_selObjects.Clear();
  for (LONG o = 1; o < CountObject(); ++o)
    if (ObjectAt(o)->Flags & OBJECT_SELECT) AppendLong(m_selObjects, o);
  return flagged || m_selPrims.Count() > 0 ? 1 : 0;
}

// ----- By index or id -----

bool CAD_FileData::SelectObjectTarget(LONG object) {
  // Keeps list entry and flag in step and passes the flag on to the object's visible prims, which
  // do not enter m_selPrims. Returns true only if the state changed, which the rectangle and point
  // selections rely on for their result.
  CAD_ObjectRec* o = ObjectAt(object);
  if (!o || (o->Flags & OBJECT_SELECT)) return false;
  AppendLong(m_selObjects, object);
  o = ObjectAt(object);
  o->Flags |= OBJECT_SELECT;
  const LONG limit = CountPrim();
  LONG steps = 0;
  // The step limit ends a chain that runs in a circle: after as many steps as there are prims, no
  // new one can follow.
  for (LONG k = o->FirstPrim; k >= 0 && k < limit && steps++ < limit;) {
    CAD_PrimRec* p = PrimAt(k);
    if (!(p->Flags & (PRIM_DELETE | PRIM_HIDE))) p->Flags |= PRIM_SELECT;
    k = p->Next;
  }
  return true;
}

// Counterpart of SelectObjectTarget. The list slot is overwritten with -1 rather than removed, so
// other entries keep their positions, and the object is noted for repainting.
bool CAD_FileData::DeselectObjectTarget(LONG object) {
  CAD_ObjectRec* o = ObjectAt(object);
  if (!o || !(o->Flags & OBJECT_SELECT)) return false;
  const LONG at = FindLong(m_selObjects, object);
  if (at >= 0) WriteLong(m_selObjects, at, -1);
  o->Flags &= uint16_t(~OBJECT_SELECT);
  AppendLong(m_objectRepaint, object);
  const LONG limit = CountPrim();
  LONG steps = 0;
  for (LONG k = ObjectAt(object)->FirstPrim; k >= 0 && k < limit && steps++ < limit;) {
    CAD_PrimRec* p = PrimAt(k);
    if (!(p->Flags & (PRIM_DELETE | PRIM_HIDE))) p->Flags &= uint16_t(~PRIM_SELECT);
    k = p->Next;
  }
  return true;
}

// The result tells whether the index is valid, not whether anything changed: a prim already in the
// list also gives 1.
LONG CAD_FileData::AddSelectPrim(LONG index) {
  if (index < 0 || index >= CountPrim()) return 0;
  if (FindLong(m_selPrims, index) >= 0) return 1;
  AppendLong(m_selPrims, index);
  CAD_PrimRec* p = PrimAt(index);
  if (!(p->Flags & (PRIM_DELETE | PRIM_HIDE))) p->Flags |= PRIM_SELECT;
  return 1;
}

// Runs through the whole list instead of stopping at the first match, so duplicate entries of the
// prim are cleared too.
LONG CAD_FileData::DelSelectPrim(LONG index) {
  if (index < 0 || index >= CountPrim()) return 0;
  LONG found = 0;
  for (LONG i = 0; i < m_selPrims.Count(); ++i) {
    if (ReadLong(m_selPrims, i) != index) continue;
    WriteLong(m_selPrims, i, -1);
    PrimAt(index)->Flags &= uint16_t(~PRIM_SELECT);
    AppendLong(m_primRepaint, index);
    found = 1;
  }
  return found;
}

// Marks by prim index (a byte a prim: cheaper than any set at these sizes).
LONG CAD_FileData::AddSelectPrims(const std::vector<LONG>& prims) {
  // The marks start from the present selection and grow with each prim added, so duplicates in the
  // input are caught as well: 7, 7 adds one entry. Returns how many prims were newly selected.
  const LONG count = CountPrim();
  std::vector<uint8_t> selected(size_t(count > 0 ? count : 0), 0);
  for (LONG i = 0; i < m_selPrims.Count(); ++i)
    if (const LONG e = ReadLong(m_selPrims, i); e >= 0 && e < count) selected[size_t(e)] = 1;
  LONG added = 0;
  for (LONG index : prims) {
    if (index < 0 || index >= count || selected[size_t(index)]) continue;
    CAD_PrimRec* p = PrimAt(index);
    if (p->Flags & (PRIM_DELETE | PRIM_HIDE)) continue;
    selected[size_t(index)] = 1;
    AppendLong(m_selPrims, index);
    p->Flags |= PRIM_SELECT;
    ++added;
  }
  return added;
}

// Marks the prims to remove first and then passes over the selection once, instead of searching it
// for each prim. The result counts cleared entries, so indices that were not selected add nothing.
LONG CAD_FileData::DelSelectPrims(const std::vector<LONG>& prims) {
  const LONG count = CountPrim();
  std::vector<uint8_t> gone(size_t(count > 0 ? count : 0), 0);
  for (LONG index : prims)
    if (index >= 0 && index < count) gone[size_t(index)] = 1;
  LONG removed = 0;
  for (LONG i = 0; i < m_selPrims.Count(); ++i) {
    const LONG e = ReadLong(m_selPrims, i);
    if (e < 0 || e >= count || !gone[size_t(e)]) continue;
    WriteLong(m_selPrims, i, -1);
    PrimAt(e)->Flags &= uint16_t(~PRIM_SELECT);
    AppendLong(m_primRepaint, e);
    ++removed;
  }
  return removed;
}

// Returns 1 for every valid index, even if the object was selected before; DelSelectObject returns
// 1 only for a real change.
LONG CAD_FileData::AddSelectObject(LONG index) {
  if (index < 1 || index >= CountObject()) return 0;
  SelectObjectTarget(index);
  return 1;
}

LONG CAD_FileData::DelSelectObject(LONG index) {
  if (index < 1 || index >= CountObject()) return 0;
  return DeselectObjectTarget(index) ? 1 : 0;
}

// A group already in the list returns early, so its members are not marked a second time.
LONG CAD_FileData::AddSelectGroup(LONG id) {
  if (id < 0 || id > m_groups.Count()) return 0;
  if (FindLong(m_selGroups, id) >= 0) return 1;
  AppendLong(m_selGroups, id);
  MarkGroupMembers(id, true, nullptr);
  return 1;
}

// Clears the slot to -1, notes the group for repainting and then takes the marks off its members.
LONG CAD_FileData::DelSelectGroup(LONG id) {
  if (id < 0 || id > m_groups.Count()) return 0;
  const LONG at = FindLong(m_selGroups, id);
  if (at < 0) return 0;
  WriteLong(m_selGroups, at, -1);
  AppendLong(m_groupRepaint, id);
  MarkGroupMembers(id, false, nullptr);
  return 1;
}

// The lower bound matters: cleared slots hold -1, so without it a query for -1 would be answered
// with yes.
LONG CAD_FileData::IsSelectPrim(LONG index) { return index >= 0 && FindLong(m_selPrims, index) >= 0 ? 1 : 0; }
LONG CAD_FileData::IsSelectObject(LONG index) { return index >= 1 && FindLong(m_selObjects, index) >= 0 ? 1 : 0; }
LONG CAD_FileData::IsSelectGroup(LONG id) { return id >= 0 && FindLong(m_selGroups, id) >= 0 ? 1 : 0; }

// ----- At a point -----

LONG CAD_FileData::SelectObjectPoint(double x, double y, char mode) { return SelectAtPoint(x, y, mode, true); }
LONG CAD_FileData::SelectPrimPoint(double x, double y, char mode) { return SelectAtPoint(x, y, mode, false); }

// Modes 1 to 4 replace, add, remove and toggle; mode 5 steps on to the next candidate as near as
// the last pick. Returns 2 if several candidates tie, 1 if the selection changed and 0 otherwise.
// Prims and objects each keep a PickCycle of their own, so stepping through one does not move the
// other.
LONG CAD_FileData::SelectAtPoint(double x, double y, char mode, bool objects) {
  if (!CurWindow || mode < 1 || mode > 5) return 0;
  PickCycle& s = objects ? m_objectCycle : m_primCycle;
  CAD_KeepCurrent keep(*this);
  CAD_PrimWalk walk(*this, false);
  const double m = CurWindow->GetPickMargin();
  const LONG nPrims = CountPrim();
  // The pick margin serves twice: as half the side of the search box and as the first distance to
  // beat.
  double b = m;
  if (mode == 5) {
    // Mode 5 ignores the point passed in. It searches again around the stored point with the
    // stored distance, and there is nothing to step through unless the last search found a tie.
    if (!s.Ambiguous) return 0;
    x = s.X, y = s.Y, b = s.Best;
    if (s.ScanStart >= nPrims) s.ScanStart = 0;
  } else {
    // Remembered so that later steps in mode 5 repeat the same action, for instance toggling.
    s.Mode = mode;
    s.ScanStart = 0;
    ResetSelectPoint();
    ResetSelectGroup();
    if (mode == 1) {
      if (objects) {
        ResetSelectObject();
        ResetSelectPrim();
      } else {
        ResetSelectPrim();
        ResetSelectObject();
      }
    }
    if (objects) s.Ambiguous = 0;
  }
  s.X = x, s.Y = y;
  const LONG l = Trunc(x - m), bo = Trunc(y - m), r = Trunc(x + m), t = Trunc(y + m);
  LONG count = 0, bestPrim = -1, bestOwner = -1;
  const std::vector<LONG> cands = CAD_WalkCandidates(*this, l, bo, r, t);
  // Taken as a copy because ScanStart moves on with every hit, while the end of the round is
  // measured against the original start.
  const LONG startAt = s.ScanStart;
  // Needs the candidates in ascending order. With 3, 8, 12 and a start of 9 the walk begins at 12,
  // wraps round to 3 and 8, and stops on reaching 12 again.
  size_t it = size_t(std::lower_bound(cands.begin(), cands.end(), startAt) - cands.begin());
  bool wrapped = false, done = false;
  while (!done) {
    if (it >= cands.size()) {
      // Mode 5 goes round once to the prims before the start; one round
      // without a candidate ends it.
      if (mode == 5 && count == 0 && !wrapped && startAt > 0) {
        wrapped = true;
        it = 0;
        continue;
      }
      break;
    }
    const LONG i = cands[it++];
    if (wrapped && i >= startAt) break;
    CAD_PrimRec p;
    if (!walk.Admit(i, &p)) continue;
    CAD_LayerTransform lt = LayerTransform();
    LONG ll = l, lb = bo, lr = r, ltp = t;
    // Without rotation the search box is taken back through the layer's offset and ratio: a left
    // side of 120 with offset 20 and ratio 2 becomes 50. A ratio of 0 counts as 1 to avoid the
    // division. Under rotation the box would not stay upright, so the exact test receives it
    // unchanged.
    if (!lt.Identity && !lt.Rotation) {
      const double ratio = lt.Ratio != 0 ? lt.Ratio : 1.0;
      ll = Trunc((l - lt.OffsetX) / ratio), lr = Trunc((r - lt.OffsetX) / ratio);
      lb = Trunc((bo - lt.OffsetY) / ratio), ltp = Trunc((t - lt.OffsetY) / ratio);
    }
    if (lt.Rotation ? !IsPrimRectOverlapExact(&p, l, bo, r, t) : !IsPrimRectOverlap(&p, ll, lb, lr, ltp)) continue;
    double d;
    if (!GetPrimPointDistance(&p, x, y, &d)) continue;
    // Distances closer than 1e-5 count as equal. After a best of 3.0, a prim at 2.5 replaces it
    // and restarts the count at 1, while one at 3.000001 raises the count and marks the pick as
    // ambiguous.
    if (std::fabs(b - d) >= 1e-5 && d < b) {
      if (objects && !HasOwnerObject(p)) continue;
      b = d;
      count = 1;
      bestPrim = i;
      bestOwner = objects ? p.Owner : -1;
      s.ScanStart = i + 1;
      s.Best = d;
      s.Ambiguous = 0;
      if (objects) s.LastObject = p.Owner;
    } else if (std::fabs(b - d) < 1e-5) {
      // Further prims of the object found last are no rivals; otherwise two lines of one object
      // meeting at the point would look like a choice.
      if (objects && (!HasOwnerObject(p) || p.Owner == s.LastObject)) continue;
      ++count;
      s.Ambiguous = 1;
      // A step takes the first tie it meets and stops. ScanStart then lies behind that prim, so
      // the next step goes on from there.
      if (mode == 5) {
        bestPrim = i;
        bestOwner = objects ? p.Owner : -1;
        s.ScanStart = i + 1;
        if (objects) s.LastObject = p.Owner;
        done = true;
      }
    }
  }
  if (bestPrim < 0 && (!objects || mode == 5)) s.Ambiguous = 0;
  LONG result = 0;
  if (bestPrim >= 0) {
    const char apply = mode == 5 ? s.Mode : mode;
    // A new pick forgets the one before it, so the restoring below only happens between steps of
    // one cycle.
    if (mode != 5) s.LastPick = -1;
    const LONG target = objects ? bestOwner : bestPrim;
    // Has to be read before the change: the toggle depends on it, and it is stored as the state to
    // return to.
    const bool wasSelected = objects ? (ObjectAt(target) && (ObjectAt(target)->Flags & OBJECT_SELECT))
                                     : (PrimAt(target)->Flags & PRIM_SELECT);
    auto select = [&](LONG tgt) {
      if (objects) return SelectObjectTarget(tgt);
      if (!(PrimAt(tgt)->Flags & PRIM_SELECT)) {
        AppendLong(m_selPrims, tgt);
        PrimAt(tgt)->Flags |= PRIM_SELECT;
      }
      return true;
    };
    auto deselect = [&](LONG tgt) {
      if (objects) return DeselectObjectTarget(tgt);
      if (!(PrimAt(tgt)->Flags & PRIM_SELECT)) return false;
      const LONG at = FindLong(m_selPrims, tgt);
      if (at >= 0) WriteLong(m_selPrims, at, -1);
      PrimAt(tgt)->Flags &= uint16_t(~PRIM_SELECT);
      AppendLong(m_primRepaint, tgt);
      return true;
    };
    bool changed = false;
    if (apply == 1 || apply == 2)
      changed = select(target);
    else if (apply == 3)
      changed = deselect(target);
    else if (apply == 4)
      changed = wasSelected ? deselect(target) : select(target);
    if (changed) result = 1;
    // The target of the step before goes back to how it was.
    if (s.LastPick >= 0) {
      // LastPick is a prim index for objects too, so the object is found through its owner.
      // Example: toggling selects A, which was unselected; the next step moves to B, so A is
      // deselected again and B selected. If both picks lead to the same target, nothing is
      // restored.
      const CAD_PrimRec* last = PrimAt(s.LastPick);
      if (last && (!objects || HasOwnerObject(*last))) {
        const LONG before = objects ? last->Owner : s.LastPick;
        if (before != target) {
          const bool now =
              objects ? (ObjectAt(before) && (ObjectAt(before)->Flags & OBJECT_SELECT)) : (last->Flags & PRIM_SELECT);
          if (!s.PrevState && now) {
            deselect(before);
            result = 1;
          } else if (s.PrevState && !now) {
            select(before);
            result = 1;
          }
        }
      }
    }
    s.LastPick = bestPrim;
    s.PrevState = wasSelected ? 1 : 0;
  }
  // A tie outranks the other results, so the caller learns that mode 5 has something to step to.
  if (count > 1) return 2;
  return result;
}

// ----- By rectangle -----

namespace {

// The owners of the given prims that are objects, ascending.
std::vector<LONG> OwnerObjects(CAD_FileData& f, const std::vector<LONG>& prims) {
  std::vector<LONG> out;
  for (LONG i : prims) {
    const CAD_PrimRec* p = f.PrimAt(i);
    if (p && HasOwnerObject(*p)) out.push_back(p->Owner);
  }
  // Several prims often share an owner, and each object is to be handled once: owners 7, 3, 7
  // become 3, 7. Handling 7 twice would undo a toggle.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

LONG CAD_FileData::SelectPrimRect(double x1, double y1, double x2, double y2, char mode) {
  // Modes 1 to 4 mean the same as at a point. With a nonzero m_scanMode a prim must lie wholly
  // inside the rectangle; with 0 it may also cross the border, but must pass the area test as
  // well.
  if (!CurWindow || mode < 1 || mode > 4) return 0;
  ResetSelectPoint();
  ResetSelectGroup();
  if (mode == 1) {
    ResetSelectObject();
    ResetSelectPrim();
  }
  double lx, ly, hx, hy;
  Normalise(x1, y1, x2, y2, &lx, &ly, &hx, &hy);
  const LONG l = Trunc(lx), b = Trunc(ly), r = Trunc(hx), t = Trunc(hy);
  // The rectangle as a closed outline: five points, the last repeating the first.
  const double px[5] = {lx, lx, hx, hx, lx}, py[5] = {ly, hy, hy, ly, ly};
  CAD_KeepCurrent keep(*this);
  CAD_PrimWalk walk(*this, false);
  LONG result = 0;
  // The prims taken out of the selection, struck from its list in one pass
  // afterwards (a search of the list for each would be quadratic).
  std::unordered_set<LONG> dropped;
  // The candidates measured as the walk comes to them: the records lie
  // scattered, and a pass of its own to measure them would fetch each
  // from memory once more.
  // The list's memory is kept from one selection to the next: in a large
  // project a fresh list of a tenth of its prims is memory the system hands
  // over page by page, each page a fault of its own, on every selection.
  static thread_local std::vector<LONG> kept;
  std::vector<LONG> cands;
  // Borrows the kept memory and leaves kept empty until the swap after the loop. As kept is
  // thread_local, threads do not share it.
  cands.swap(kept);
  LONG query[4];
  const bool unmeasured = UnmeasuredCandidates(l, b, r, t, cands, query);
  // If the first call returns false, the list is filled by CAD_WalkCandidates instead. If it
  // returns true, the entries are still untested, and each must pass CAD_MeasuredCandidate in the
  // loop before it counts.
  if (!unmeasured) cands = CAD_WalkCandidates(*this, l, b, r, t);
  for (size_t j = 0; j < cands.size(); ++j) {
    CAD_FetchAhead(*this, cands, j, m_scanMode == 0);
    const LONG i = cands[j];
    if (unmeasured && !CAD_MeasuredCandidate(*this, i, query)) continue;
    CAD_PrimRec p;
    if (!walk.Admit(i, &p)) continue;
    bool take;
    if (m_scanMode != 0)
      take = IsPrimRectInside(&p, l, b, r, t) != 0;
    else
      take = (IsPrimRectInside(&p, l, b, r, t) || IsPrimRectCross(&p, l, b, r, t)) && IsPrimInArea(&p, 5, px, py);
    if (!take) continue;
    CAD_PrimRec* rec = PrimAt(i);
    const bool selected = rec->Flags & PRIM_SELECT;
    if ((mode == 1 || mode == 2 || (mode == 4 && !selected)) && !selected) {
      AppendLong(m_selPrims, i);
      PrimAt(i)->Flags |= PRIM_SELECT;
      result = 1;
    } else if ((mode == 3 || mode == 4) && selected) {
      // The flag goes at once but the list entry only after the loop, so until then flag and list
      // disagree for the dropped prims.
      dropped.insert(i);
      PrimAt(i)->Flags &= uint16_t(~PRIM_SELECT);
      AppendLong(m_primRepaint, i);
      result = 1;
    }
  }
  cands.swap(kept);
  // Each dropped prim's first entry, as a search for it would find.
  for (LONG k = 0, n = m_selPrims.Count(); k < n && !dropped.empty(); ++k) {
    const auto hit = dropped.find(ReadLong(m_selPrims, k));
    if (hit == dropped.end()) continue;
    WriteLong(m_selPrims, k, -1);
    // Taking out each hit lets the loop end early: with 4 dropped and a list of 9, 4, 6, the last
    // slot is not read.
    dropped.erase(hit);
  }
  return result;
}

LONG CAD_FileData::SelectObjectRect(double x1, double y1, double x2, double y2, char mode) {
  // Decides object by object: with a nonzero m_scanMode the whole box of the object must fit into
  // the rectangle, otherwise a single prim that meets it is enough.
  if (!CurWindow || mode < 1 || mode > 4) return 0;
  ResetSelectPoint();
  ResetSelectGroup();
  if (mode == 1) {
    ResetSelectObject();
    ResetSelectPrim();
  }
  double lx, ly, hx, hy;
  Normalise(x1, y1, x2, y2, &lx, &ly, &hx, &hy);
  const LONG l = Trunc(lx), b = Trunc(ly), r = Trunc(hx), t = Trunc(hy);
  const double px[5] = {lx, lx, hx, hx, lx}, py[5] = {ly, hy, hy, ly, ly};
  CAD_KeepCurrent keep(*this);
  CAD_PrimWalk walk(*this, false);
  std::vector<LONG> objects;
  std::vector<LONG> prims;
  // The index is asked with a box two units larger on every side. Extra candidates do no harm,
  // since each object is tested below; if the index gives no answer, all objects are tried.
  if (PrimCandidates(l - 2, b - 2, r + 2, t + 2, prims))
    objects = OwnerObjects(*this, prims);
  else
    for (LONG o = 1; o < CountObject(); ++o) objects.push_back(o);
  LONG result = 0;
  for (LONG o : objects) {
    if (o < 1) continue;
    const CAD_ObjectRec* obj = ObjectAt(o);
    if (!obj || (obj->Flags & OBJECT_DELETE)) continue;
    const LONG limit = CountPrim();
    LONG firstShown = -1, steps = 0;
    for (LONG k = obj->FirstPrim; k >= 0 && k < limit && steps++ < limit; k = PrimAt(k)->Next) {
      CAD_PrimRec p;
      if (walk.Admit(k, &p)) {
        firstShown = k;
        break;
      }
    }
    // An object without a single prim admitted by the walk cannot be selected by rectangle.
    if (firstShown < 0) continue;
    CAD_ObjectRec copy = *ObjectAt(o);
    double cx, cy, bx0, by0, bx1, by1;
    if (!GetObjectRect(&copy, &cx, &cy, &bx0, &by0, &bx1, &by1, 1)) continue;
    // The layer transform of the first shown prim again (the box walk set
    // others).
    walk.SetLayer(-32768);
    walk.SetLayer(PrimAt(firstShown)->Layer);
    bool take = false;
    if (m_scanMode != 0) {
      // Compares with the untruncated corners, unlike the prim tests below, which use whole
      // numbers.
      take = bx0 >= lx && by0 >= ly && bx1 <= hx && by1 <= hy;
    } else if (!(bx1 < lx || bx0 > hx || by1 < ly || by0 > hy)) {
      steps = 0;
      for (LONG k = obj->FirstPrim; k >= 0 && k < limit && steps++ < limit; k = PrimAt(k)->Next) {
        const CAD_PrimRec p = *PrimAt(k);
        if ((IsPrimRectInside(&p, l, b, r, t) || IsPrimRectCross(&p, l, b, r, t)) && IsPrimInArea(&p, 5, px, py)) {
          take = true;
          break;
        }
      }
    }
    if (!take) continue;
    const bool selected = ObjectAt(o)->Flags & OBJECT_SELECT;
    // Mode 3, and mode 4 on a selected object, fall through to deselecting. Both helpers return
    // false when nothing changed, so adding an object already selected leaves the result at 0.
    if (mode == 1 || mode == 2 || (mode == 4 && !selected)) {
      if (SelectObjectTarget(o)) result = 1;
    } else if (DeselectObjectTarget(o)) {
      result = 1;
    }
  }
  return result;
}
