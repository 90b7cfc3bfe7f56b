// Link objects: an origin object's prims shown at other places and angles
// by link objects whose prims share the origin prims' point runs.
#include <cmath>
#include <cstring>

#include "core/database/cmdlog.h"
#include "core/database/copybuffer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/prjutil.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"
#include "core/geometry/sge_positions.h"

// Gives 1 when the current object is a link or an origin, 0 when it is neither, and -1 when no
// object is current or its record cannot be read. Testing the result as a plain boolean would take
// -1 for yes.
LONG CAD_FileData::IsLinkObject() {
  CAD_ObjectRec o;
  if (m_curObject < 0 || !cad::Get(m_objects, m_curObject, o)) return -1;
  return (o.Flags & (OBJECT_LINK | OBJECT_ORIGIN)) ? 1 : 0;
}

// Each output pointer may be null. On -1 none of them has been written, so the caller's values
// stand.
LONG CAD_FileData::GetObjectOrigin(double* x, double* y, double* angle) {
  CAD_ObjectRec o;
  CAD_LinkRec l;
  if (m_curObject < 0 || !cad::Get(m_objects, m_curObject, o)) return -1;
  if (!(o.Flags & (OBJECT_LINK | OBJECT_ORIGIN)) || GetLink(m_curObject, &l) < 0) return -1;
  if (x) *x = l.X;
  if (y) *y = l.Y;
  if (angle) *angle = l.Angle;
  return 0;
}

// Scans m_links for the first record still in use for the object and returns its index there, not
// an object index. Pass null for out to ask only whether a placement exists.
LONG CAD_FileData::GetLink(LONG object, CAD_LinkRec* out) {
  for (LONG i = 0; i < m_links.Count(); ++i) {
    CAD_LinkRec l;
    if (cad::Get(m_links, i, l) && l.InUse && l.Object == object) {
      if (out) *out = l;
      return i;
    }
  }
  return -1;
}

LONG CAD_FileData::InsertLink(LONG object, LONG origin, double x, double y, double angle) {
  APP_WriteLog(1, "Insert Link:PRJID=%ld, Obj=%ld, OrgObj=%ld, x=%f, y=%f, a=%f", m_fileId, object, origin, x, y,
               angle);
  // The old record is retired only after the append has succeeded, so a failed append leaves the
  // previous placement in force. Retiring it is essential: GetLink returns the first match, and an
  // older record still in use would hide the new one.
  LONG old = GetLink(object, nullptr);
  CAD_LinkRec l;
  std::memset(&l, 0, sizeof l);
  l.InUse = 1;
  l.Object = object;
  l.Origin = origin;
  l.X = x;
  l.Y = y;
  l.Angle = angle;
  LONG at = cad::Append(m_links, l);
  if (at < 0) return -1;
  if (old >= 0) cad::At<CAD_LinkRec>(m_links, old)->InUse = 0;
  return at;
}

// Appends a copy of the prim and its extension record, owned by the current object, so m_curObject
// must be set first. Returns the new prim's index, or -1 with nothing added.
LONG CAD_FileData::InsertLinkPrim(LONG sourcePrim) {
  APP_WriteLog(1, "Insert LinkPrim:PRJID=%ld, Idx=%ld", m_fileId, sourcePrim);
  CAD_PrimRec s;
  CAD_PrimExtRec e{};
  if (!cad::Get(m_prims, sourcePrim, s)) return -1;
  cad::Get(m_primExts, sourcePrim, e);
  CAD_PrimRec c = s;
  c.Id = m_primIdCounter + 1;
  c.Flags = static_cast<uint16_t>((c.Flags & ~(PRIM_SELECT | PRIM_OBJECT | PRIM_ORIGIN)) | PRIM_LINK | PRIM_SET_SIZE);
  c.Owner = m_curObject;
  c.Next = -1;
  c.EnvStart = -1;
  c.EnvCount = 0;
  LONG n = m_prims.Count();
  if (cad::Append(m_prims, c) < 0) return -1;
  // An extension record is found by its prim's index. Surplus entries from n upwards are cut off
  // first, so that slot n belongs to the new prim.
  if (m_primExts.Count() > n) m_primExts.Count(n);
  char* q = m_primExts.Ptr(n);
  if (!q) {
    // Takes the appended prim back, so no prim is left without an extension record. The id counter
    // has not moved yet.
    m_prims.Count(n);
    return -1;
  }
  std::memcpy(q, &e, sizeof e);
  ++m_primIdCounter;
  if (!(c.Flags & PRIM_DELETE)) StampInsertPrim(n);
  if (m_curObject >= 1) {
    // Chain it as every prim of an object is chained.
    CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, m_curObject);
    LONG count = GetPrimCount(m_curObject);
    if (o && count > 0) {
      // Walks back from the prim before n to the object's latest non-group prim and hooks the new
      // one behind it. Starting at n would chain the prim to itself.
      for (LONG k = n - 1; k >= 0; --k) {
        CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, k);
        if (p && !(p->Flags & PRIM_GROUP) && p->Owner == m_curObject) {
          p->Next = n;
          break;
        }
      }
    }
    o = cad::At<CAD_ObjectRec>(m_objects, m_curObject);
    if (o && o->FirstPrim < 0) o->FirstPrim = n;
    // Objects may be newer than this table. Missing entries up to the current object are added as
    // zeros, so the increment below starts from 0.
    for (LONG i = m_primCounts.Count(); i <= m_curObject; ++i) {
      char* p = m_primCounts.Ptr(i);
      if (p) std::memset(p, 0, sizeof(CAD_PrimCount));
    }
    CAD_PrimCount* pc = cad::At<CAD_PrimCount>(m_primCounts, m_curObject);
    if (pc) pc->Count = static_cast<int16_t>(pc->Count + 1);
  }
  SetEdited();
  return n;
}

namespace {

// Brings an angle into one turn, from 0 up to about 6.283. fmod keeps the sign of its argument,
// hence the correction: -1.0 becomes 5.283185307, and 7.0 becomes 0.716814693.
double Normalise(double a) {
  const double twoPi = 6.283185307;
  a = std::fmod(a, twoPi);
  if (a < 0) a += twoPi;
  return a;
}

}  // namespace

// Places a link to object index and returns the new object's index, or -1. The source may be a
// link, an origin or a plain object; a plain one is turned into an origin on the way.
LONG CAD_FileData::InsertLinkObject(LONG index, double x, double y, double angle) {
  APP_WriteLog(1, "Insert LinkObject:PRJID=%ld, Idx=%ld, x=%f, y=%f, a=%f", m_fileId, index, x, y, angle);
  CAD_ObjectRec S;
  if (index < 1 || !cad::Get(m_objects, index, S)) return -1;
  const CAD_ObjectRec before = S;
  // 1. The placement in stored coordinates.
  double drawAngle = CurWindow ? CurWindow->GetDrawAngle() : 0.0;
  // The placement angle was taken against the drawing as it was turned when
  // the source was copied.
  angle = Normalise(angle + (CopyBuffer.GetAngle() - drawAngle));
  if (std::fabs(drawAngle) > 1e-5) {
    double rx, ry;
    SGE_PosRotPnt_02(0.0, 0.0, x, y, -drawAngle, &rx, &ry);
    x = rx;
    y = ry;
  }
  // 2. The origin and the offset of the placement point.
  double offX = 0.0, offY = 0.0;
  LONG O;
  double cx = 0.0, cy = 0.0, x1, y1, x2, y2;
  if (S.Flags & (OBJECT_LINK | OBJECT_ORIGIN)) {
    CAD_LinkRec L;
    if (GetLink(index, &L) < 0) return -1;
    // A link source is already turned, so its own angle is added: a link at 1.0 pasted with 0.5 is
    // stored at 1.5. An origin adds nothing.
    if (S.Flags & OBJECT_LINK) angle = Normalise(angle + L.Angle);
    if (GetObjectRect(&S, &cx, &cy, &x1, &y1, &x2, &y2, 0) == 0) {
      cx = L.X;
      cy = L.Y;
    }
    // The offset is the source's placement point minus its reference point turned about it. When
    // GetObjectRect gives 0 both points coincide and the offset is 0. Otherwise, with angle 0,
    // placement (100, 50) and reference (120, 60), it is (-20, -10), so a drop at (200, 200) is
    // stored as (180, 190).
    double rx = cx, ry = cy;
    if (std::fabs(angle) > 1e-5) SGE_PosRotPnt_02(L.X, L.Y, cx, cy, angle, &rx, &ry);
    offX = L.X - rx;
    offY = L.Y - ry;
    // A copy of a link refers to that link's origin, not to the link itself, so links do not build
    // on one another here.
    O = (S.Flags & OBJECT_LINK) ? S.Link : index;
  } else {
    GetObjectRect(&S, &cx, &cy, &x1, &y1, &x2, &y2, 0);
    CAD_ObjectRec* s = cad::At<CAD_ObjectRec>(m_objects, index);
    // A plain source becomes its own origin: Link names itself, and its placement is the
    // rectangle's reference point at angle 0 with no further origin (-1).
    s->Flags |= OBJECT_ORIGIN;
    s->Link = index;
    if (InsertLink(index, -1, cx, cy, 0.0) < 0) return -1;
    O = index;
  }
  // 3. The link object and its placement.
  CAD_ObjectRec n = before;
  n.Id = m_objectIdCounter + 1;
  n.Flags = OBJECT_LINK;
  n.GroupId = 0;
  n.Link = O;
  // The copied chain start belongs to the source. With -1 here, InsertLinkPrim enters the first
  // link prim it makes.
  n.FirstPrim = -1;
  LONG ni = m_objects.Count();
  // Attribute blocks for the new index are secured before the append; if that fails, no object is
  // added and the id counter stays.
  if (!EnsureAttrBlocks(ni) || cad::Append(m_objects, n) < 0) return -1;
  ++m_objectIdCounter;
  cad::At<CAD_ObjectRec>(m_objects, ni)->Serial = NextSerial(before.Type);
  StampInsertObject(ni);
  for (LONG i = m_primCounts.Count(); i <= ni; ++i) {
    char* p = m_primCounts.Ptr(i);
    if (p) std::memset(p, 0, sizeof(CAD_PrimCount));
  }
  InsertLink(ni, O, x + offX, y + offY, angle);
  // 4. The values the copy buffer holds for the source (for a link source
  // its own values, found in the block of its own index).
  CopyBufferValuesTo(index, ni);
  // 5. Link prims of every origin prim of the source.
  LONG prevObject = m_curObject;
  // InsertLinkPrim gives its copies to the current object, so the new object is current for the
  // loop only.
  m_curObject = ni;
  // Taken before the loop appends prims, so the walk stays among the older ones. The step count
  // ends it even if the chain runs in a circle.
  LONG limit = m_prims.Count();
  for (LONG k = before.FirstPrim, steps = 0; k >= 0 && k < limit && steps < limit; ++steps) {
    CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, k);
    if (!p) break;
    // Read before InsertLinkPrim grows the table, so p is not used afterwards.
    LONG next = p->Next;
    // Deleted prims are passed over unless already marked as origin prims. Copies of those keep
    // PRIM_DELETE and are not stamped as inserted.
    if (!(p->Flags & PRIM_DELETE) || (p->Flags & PRIM_ORIGIN)) {
      p->Flags |= PRIM_ORIGIN;
      InsertLinkPrim(k);
    }
    k = next;
  }
  m_curObject = prevObject;
  SetEdited();
  return ni;
}

LONG CAD_FileData::PasteLinkObject(LONG index, double x, double y, double angle) {
  APP_WriteLog(1, "Paste LinkObject:PRJID=%ld, Idx=%ld, x=%f, y=%f, a=%f", m_fileId, index, x, y, angle);
  // Index 0 gets past this test, but InsertLinkObject refuses it and the result is still -1.
  if (index < 0) return -1;
  LONG r = InsertLinkObject(index, x, y, angle);
  if (r >= 0) SetEdited();
  return r;
}

// Moves by replacement: ModifyObject supplies a new object, the live prims are marked deleted and
// copies go to the new owner. Callers must go on with the returned index. The position and angle
// are stored as given, without the conversions InsertLinkObject makes.
LONG CAD_FileData::MoveLinkObject(LONG index, double x, double y, double angle) {
  APP_WriteLog(1, "Move LinkObject:PRJID=%ld, Idx=%ld, x=%f, y=%f, a=%f", m_fileId, index, x, y, angle);
  CAD_ObjectRec o;
  if (index < 1 || !cad::Get(m_objects, index, o)) return -1;
  if (!(o.Flags & (OBJECT_LINK | OBJECT_ORIGIN))) return -1;
  CAD_LinkRec L;
  bool haveLink = GetLink(index, &L) >= 0;
  // When an origin itself is moved, the old index stays the origin and the new object becomes a
  // link to it.
  const LONG origin = (o.Flags & OBJECT_ORIGIN) ? index : (haveLink ? L.Origin : o.Link);
  const LONG first = o.FirstPrim;
  const LONG prevObject = m_curObject;
  LONG ni = ModifyObject(index, 0);
  if (ni < 0) return -1;
  InsertLink(ni, origin, x, y, angle);
  CAD_ObjectRec* no = cad::At<CAD_ObjectRec>(m_objects, ni);
  no->Flags = static_cast<uint16_t>((no->Flags & ~OBJECT_ORIGIN) | OBJECT_LINK);
  no->Link = origin;
  LONG limit = m_prims.Count();
  for (LONG k = first, steps = 0; k >= 0 && k < limit && steps < limit; ++steps) {
    CAD_PrimRec p;
    CAD_PrimExtRec e{};
    if (!cad::Get(m_prims, k, p)) break;
    LONG next = p.Next;
    if (!(p.Flags & PRIM_DELETE)) {
      StampDeletePrim(k);
      CAD_PrimRec* op = cad::At<CAD_PrimRec>(m_prims, k);
      // PRIM_ORIGIN stays on the deleted prim, which is what lets InsertLinkObject still copy it
      // later. The new prim is built from p, read before this change, and so is not deleted.
      op->Flags = static_cast<uint16_t>((op->Flags | PRIM_DELETE) & ~PRIM_SELECT);
      cad::Append(m_primRepaint, k);
      cad::Get(m_primExts, k, e);
      CAD_PrimRec c = p;
      c.Owner = ni;
      c.Next = -1;
      c.Flags = static_cast<uint16_t>((c.Flags & ~(PRIM_ORIGIN | PRIM_SELECT)) | PRIM_LINK | PRIM_SET_SIZE);
      if (InsertPrim(&c, &e) < 0) break;
    }
    k = next;
  }
  SetCurObject(prevObject);
  SetEdited();
  return ni;
}
