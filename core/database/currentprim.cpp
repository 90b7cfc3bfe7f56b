// Attribute setters of the current prim (in place, no undo), pending
// attribute changes of the prim selection, and the selection and
// object-prim iterators.
#include <cstring>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/tables.h"

namespace {

// Either flag puts a prim in the running for a shared point run. ForCurrent tests for any of the
// two bits, so origin and link prims are treated alike.
constexpr uint16_t kShared = PRIM_ORIGIN | PRIM_LINK;

// Iteration cursors, one of each kind for the whole system.
LONG g_selObjectCursor = 0;
// The cursors belong to no file object. Starting a walk on one CAD_FileData therefore moves the
// cursor for a walk still under way on another, so walks of one kind must not be nested.
LONG g_selPrimCursor = 0;
// In the default state next is -1, which GetObjectPrim takes as an ended walk, so a call before
// the first StartObjectPrim gives -1.
struct ObjectPrimCursor {
  LONG object = -1;
  LONG primCount = 0;
  LONG next = -1;
  LONG steps = 0;
} g_objectPrim;

}  // namespace

// Calls fn(prim, index) on the current prim, and on every prim sharing its
// point run when it is an origin or link prim. False with no current prim.
template <class Fn>
static bool ForCurrent(CAD_FileData& f, Fn fn) {
  // Read in place: every prim an import makes sets its attributes here.
  CAD_PrimRec* cur = cad::At<CAD_PrimRec>(f.m_prims, f.m_curPrim);
  if (!cur) return false;
  // A prim with neither flag is changed alone, which spares the scan of the whole prim table
  // below.
  if (!(cur->Flags & kShared)) {
    fn(*cur, f.m_curPrim);
    return true;
  }
  // Kept apart before the loop, because fn receives records by reference and this is the key that
  // the other prims are matched against.
  const LONG start = cur->PointStart;
  for (LONG k = 0; k < f.m_prims.Count(); ++k) {
    CAD_PrimRec* p = cad::At<CAD_PrimRec>(f.m_prims, k);
    // The current prim is matched by its index; another prim needs both a sharing flag and the
    // same PointStart. With the current prim at 120, a link prim at 120 is changed too, while a
    // plain prim holding 120 is left alone.
    if (p && (k == f.m_curPrim || ((p->Flags & kShared) && p->PointStart == start))) fn(*p, k);
  }
  return true;
}

// Works on the current prim alone, not through ForCurrent, so prims sharing its points keep their
// own layers.
LONG CAD_FileData::SetCurPrimLayer(int16_t layer) {
  CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, m_curPrim);
  if (m_curPrim < 0 || !p) return -1;
  if (APP_CmdLogOn())
    APP_WriteLog(1, "Set Prim Layer:PRJID=%ld, CurPrim=%ld, Layer=%hd", m_fileId, m_curPrim, static_cast<int>(layer));
  p->Layer = layer;
  NotePrimChanged(m_curPrim);
  return 0;
}

LONG CAD_FileData::SetGroupPrim(LONG group) {
  CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, m_curPrim);
  if (m_curPrim < 0 || !p) return -1;
  APP_WriteLog(1, "Set Prim Groupr:PRJID=%ld, CurPrim=%ld, Group=%hd", m_fileId, m_curPrim,
               static_cast<int>(static_cast<int16_t>(group)));
  // The first owner stays: a prim that already has a nonzero Owner is left as it is, and the call
  // still returns 0.
  if (p->Owner == 0) {
    p->Flags |= PRIM_GROUP;
    p->Owner = group;
  }
  return 0;
}

LONG CAD_FileData::SetCurPrimLStyle(int16_t id) {
  if (m_curPrim < 0 || m_curPrim >= m_prims.Count()) return -1;
  if (APP_CmdLogOn())
    APP_WriteLog(1, "Set Prim LStyle:PRJID=%ld, CurPrim=%ld, Layer=%hd", m_fileId, m_curPrim, static_cast<int>(id));
  // The record keeps the low byte of the id only, so 300 would be stored as 44.
  ForCurrent(*this, [&](CAD_PrimRec& p, LONG) { p.LStyle = static_cast<uint8_t>(id); });
  return 0;
}

LONG CAD_FileData::SetCurPrimFont(int16_t id) {
  if (m_curPrim < 0 || m_curPrim >= m_prims.Count()) return -1;
  if (APP_CmdLogOn())
    APP_WriteLog(1, "Set Prim Font:PRJID=%ld, CurPrim=%ld, Font=%hd", m_fileId, m_curPrim, static_cast<int>(id));
  ForCurrent(*this, [&](CAD_PrimRec& p, LONG k) {
    // The comparison uses the narrowed byte, as the record stores it, and has to come before the
    // assignment below. Setting the font a prim already has neither raises PRIM_SET_SIZE nor
    // reports a change.
    if (p.Font != static_cast<uint8_t>(id)) {
      p.Flags |= PRIM_SET_SIZE;
      NotePrimChanged(k);
    }
    p.Font = static_cast<uint8_t>(id);
  });
  return 0;
}

LONG CAD_FileData::SetCurPrimColor(int16_t id) {
  if (m_curPrim < 0 || m_curPrim >= m_prims.Count()) return -1;
  if (APP_CmdLogOn())
    APP_WriteLog(1, "Set Prim Color:PRJID=%ld, CurPrim=%ld, Color=%hd", m_fileId, m_curPrim, static_cast<int>(id));
  // Only the colour byte is written, on each prim of the shared run; unlike a font change this
  // reports nothing through NotePrimChanged.
  ForCurrent(*this, [&](CAD_PrimRec& p, LONG) { p.Color = static_cast<uint8_t>(id); });
  return 0;
}

LONG CAD_FileData::SetCurPrimBack(int16_t id) {
  if (m_curPrim < 0 || m_curPrim >= m_prims.Count()) return -1;
  if (APP_CmdLogOn())
    APP_WriteLog(1, "Set Prim Back:PRJID=%ld, CurPrim=%ld, Back=%hd", m_fileId, m_curPrim, static_cast<int>(id));
  ForCurrent(*this, [&](CAD_PrimRec& p, LONG k) {
    p.Back = static_cast<uint8_t>(id);
    // Extension records run parallel to the prims, so the same index k serves both tables. A plain
    // background and a gradation exclude each other: setting one here switches the other off.
    CAD_PrimExtRec* e = cad::At<CAD_PrimExtRec>(m_primExts, k);
    if (e) e->GradKind = 0;
  });
  return 0;
}

LONG CAD_FileData::SetCurPrimGradation(uint8_t kind, uint8_t pattern, uint8_t outline, int16_t color1, int16_t color2,
                                       double param) {
  if (m_curPrim < 0 || m_curPrim >= m_prims.Count()) return -1;
  APP_WriteLog(1, "Set Prim Gradation:PRJID=%ld, CurPrim=%ld, Type=%hd, Dir=%hd, Col1=%hd, Col2=%hd", m_fileId,
               m_curPrim, static_cast<int>(kind), static_cast<int>(pattern), static_cast<int>(color1),
               static_cast<int>(color2));
  ForCurrent(*this, [&](CAD_PrimRec& p, LONG k) {
    // The counterpart of SetCurPrimBack: the plain background is cleared when a gradation is set.
    // The later of the two calls therefore decides the fill.
    p.Back = 0;
    CAD_PrimExtRec* e = cad::At<CAD_PrimExtRec>(m_primExts, k);
    if (!e) return;
    e->GradKind = kind;
    e->GradPattern = pattern;
    e->GradOutline = outline;
    e->GradColor1 = static_cast<uint8_t>(color1);
    e->GradColor2 = static_cast<uint8_t>(color2);
    e->GradParam = param;
  });
  return 0;
}

LONG CAD_FileData::SetCurPrimPattern(int16_t pattern, int keepHatching) {
  if (m_curPrim < 0 || m_curPrim >= m_prims.Count()) return -1;
  APP_WriteLog(1, "Set Prim Pattern:PRJID=%ld, CurPrim=%ld, Layer=%hd, Type=%d", m_fileId, m_curPrim,
               static_cast<int>(pattern), keepHatching);
  // A zeroed copy is enough for the early test; the writing itself goes through ForCurrent on the
  // records in place.
  CAD_PrimRec cur{};
  cad::Get(m_prims, m_curPrim, cur);
  // A hatched prim asked to keep its hatching while both patterns are set
  // stays as it is.
  if (keepHatching && pattern != 0 && cur.Pattern != 0 && (cur.Flags & PRIM_HATCHING)) return 0;
  ForCurrent(*this, [&](CAD_PrimRec& p, LONG) {
    // Tested again for each prim, because prims sharing the points have their own Pattern and
    // flags, and one of them may be hatched while the current prim is not.
    bool keep = keepHatching && pattern != 0 && p.Pattern != 0 && (p.Flags & PRIM_HATCHING);
    if (keep) return;
    p.Pattern = pattern;
    // Pattern 0 drops the hatching flag in every case. With another pattern the flag goes only
    // when keepHatching is set and the prim did not qualify above; with keepHatching 0 it stays as
    // it was.
    if (keepHatching || pattern == 0) p.Flags &= static_cast<uint16_t>(~PRIM_HATCHING);
  });
  CAD_PatternStruct rec;
  // A pattern with its own fill colour also sets the background of the whole shared run, and
  // through SetCurPrimBack ends a gradation. The early return above skips this step as well.
  if (m_patterns.Get(&rec, pattern) == 0 && rec.FillColor != 0) SetCurPrimBack(rec.FillColor);
  return 0;
}

LONG CAD_FileData::SetCurPrimHideMine(int on) {
  if (m_curPrim < 0 || m_curPrim >= m_prims.Count()) return -1;
  APP_WriteLog(1, "Set Prim HideMine:PRJID=%ld, CurPrim=%ld, Hide=%d", m_fileId, m_curPrim, on);
  // Only the one bit is set or cleared, so the remaining flags of each prim survive.
  ForCurrent(*this, [&](CAD_PrimRec& p, LONG) {
    if (on)
      p.Flags |= PRIM_HIDE_MYSELF;
    else
      p.Flags &= static_cast<uint16_t>(~PRIM_HIDE_MYSELF);
  });
  return 0;
}

LONG CAD_FileData::SetCurPrimHidePartner(int on) {
  if (m_curPrim < 0 || m_curPrim >= m_prims.Count()) return -1;
  APP_WriteLog(1, "Set Prim HidePartner:PRJID=%ld, CurPrim=%ld, Hide=%d", m_fileId, m_curPrim, on);
  ForCurrent(*this, [&](CAD_PrimRec& p, LONG) {
    if (on)
      p.Flags |= PRIM_HIDE_PARTNER;
    else
      p.Flags &= static_cast<uint16_t>(~PRIM_HIDE_PARTNER);
  });
  return 0;
}

// Applies all attributes in one pass over the shared run. It writes the prim records only: the
// extension records are not touched, and no fill colour is looked up for the pattern.
LONG CAD_FileData::SetCurPrimAttr(const CLI_PrimAttrTag* attr) {
  if (!attr || m_curPrim < 0 || m_curPrim >= m_prims.Count()) return -1;
  ForCurrent(*this, [&](CAD_PrimRec& p, LONG k) {
    p.LStyle = static_cast<uint8_t>(attr->LStyle);
    // As in SetCurPrimFont, this must run before the new font is stored, or the change could no
    // longer be seen.
    if (p.Font != static_cast<uint8_t>(attr->Font)) {
      p.Flags |= PRIM_SET_SIZE;
      NotePrimChanged(k);
    }
    p.Font = static_cast<uint8_t>(attr->Font);
    p.Color = static_cast<uint8_t>(attr->Color);
    p.Back = static_cast<uint8_t>(attr->Back);
    p.Pattern = attr->Pattern;
    if (attr->Pattern == 0) p.Flags &= static_cast<uint16_t>(~PRIM_HATCHING);
    uint16_t hide =
        static_cast<uint16_t>((attr->HideMine ? PRIM_HIDE_MYSELF : 0) | (attr->HidePartner ? PRIM_HIDE_PARTNER : 0));
    // Both hide bits are cleared first and then taken from attr, so HideMine 1 with HidePartner 0
    // sets the one and removes the other in a single step.
    p.Flags = static_cast<uint16_t>((p.Flags & ~(PRIM_HIDE_MYSELF | PRIM_HIDE_PARTNER)) | hide);
  });
  return 0;
}

// ---------------------------------------------------------------------------
// Pending changes of the selection

LONG CAD_FileData::ChangeLStyle(uint16_t id) {
  if (CountSelectPrim() == 0) return -1;
  // Nothing is written to the prims here; the id waits in the member. Since ClearPendingChanges
  // resets it to 0, a pending 0 looks the same as no change.
  m_pendLStyle = id;
  return 0;
}

LONG CAD_FileData::ChangeColor(uint16_t id) {
  if (CountSelectPrim() == 0) return -1;
  m_pendColor = id;
  return 0;
}

LONG CAD_FileData::ChangeFont(uint16_t id) {
  if (CountSelectPrim() == 0) return -1;
  m_pendFont = id;
  return 0;
}

LONG CAD_FileData::ChangePattern(uint16_t id) {
  if (CountSelectPrim() == 0) return -1;
  // Here -1 stands for no change, which leaves 0 free as a pending pattern. An id of 65535 would
  // become -1 in the cast.
  m_pendPattern = static_cast<int16_t>(id);
  return 0;
}

LONG CAD_FileData::ChangeHideMyself(int value) {
  if (CountSelectPrim() == 0) return -1;
  m_pendHideMine = value;
  // The separate flag is what makes a pending value of 0 differ from no pending change.
  m_pendHideMineFlag = 1;
  return 0;
}

LONG CAD_FileData::ChangeHidePartner(int value) {
  if (CountSelectPrim() == 0) return -1;
  m_pendHidePartner = value;
  m_pendHidePartnerFlag = 1;
  return 0;
}

LONG CAD_FileData::IsCurPrimHideMine() {
  // A pending value takes precedence over the flag of the prim and is returned as it was given,
  // not reduced to 0 or 1.
  if (m_pendHideMineFlag) return m_pendHideMine;
  CAD_PrimRec p;
  // The && binds before the ?:, so a prim that cannot be read gives 0, like one without the flag.
  return cad::Get(m_prims, m_curPrim, p) && (p.Flags & PRIM_HIDE_MYSELF) ? 1 : 0;
}

LONG CAD_FileData::IsCurPrimHidePartner() {
  if (m_pendHidePartnerFlag) return m_pendHidePartner;
  CAD_PrimRec p;
  return cad::Get(m_prims, m_curPrim, p) && (p.Flags & PRIM_HIDE_PARTNER) ? 1 : 0;
}

void CAD_FileData::ClearPendingChanges() {
  m_pendLStyle = m_pendColor = m_pendFont = 0;
  // The pattern alone resets to -1, as 0 is a valid pending pattern; the hide values have flags of
  // their own.
  m_pendPattern = -1;
  m_pendHideMine = m_pendHideMineFlag = 0;
  m_pendHidePartner = m_pendHidePartnerFlag = 0;
  m_pendHideLow = m_pendHideLowFlag = 0;
}

// ---------------------------------------------------------------------------
// Iterators

LONG CAD_FileData::CountSelectObject() {
  LONG n = 0;
  for (LONG s = 0; s < m_selObjects.Count(); ++s) {
    LONG e;
    // Object entries count from 1 up, so 0 and negative slots are skipped. The prim selection
    // below differs: there 0 is a valid entry.
    if (cad::Get(m_selObjects, s, e) && e > 0) ++n;
  }
  return n;
}

LONG CAD_FileData::StartSelectObject() {
  g_selObjectCursor = 0;
  // The number of slots, not of valid entries. For slots 5, 0, 7 this returns 3, while
  // GetSelectObject yields 5, 7 and then -1.
  return m_selObjects.Count();
}

LONG CAD_FileData::GetSelectObject() {
  while (g_selObjectCursor < m_selObjects.Count()) {
    LONG e;
    // The cursor moves on within the read, before the entry is judged, so a skipped slot is not
    // read again.
    if (cad::Get(m_selObjects, g_selObjectCursor++, e) && e > 0) return e;
  }
  return -1;
}

LONG CAD_FileData::CountSelectPrim() {
  LONG n = 0;
  for (LONG s = 0; s < m_selPrims.Count(); ++s) {
    LONG e;
    // For slots 4, -1, 0 the count is 2. The Change methods rely on this count to refuse a
    // selection holding only negative slots.
    if (cad::Get(m_selPrims, s, e) && e >= 0) ++n;
  }
  return n;
}

LONG CAD_FileData::StartSelectPrim() {
  g_selPrimCursor = 0;
  return m_selPrims.Count();
}

LONG CAD_FileData::GetSelectPrim() {
  while (g_selPrimCursor < m_selPrims.Count()) {
    LONG e;
    if (cad::Get(m_selPrims, g_selPrimCursor++, e) && e >= 0) return e;
  }
  return -1;
}

LONG CAD_FileData::StartObjectPrim(LONG objectIndex) {
  // The records are read in place: a copy of each would cost more than the walk.
  const CAD_ObjectRec* o = cad::At<CAD_ObjectRec>(m_objects, objectIndex);
  if (!o) {
    // Clears a walk left from an earlier object, so that GetObjectPrim returns -1 instead of going
    // on with the old chain.
    g_objectPrim = ObjectPrimCursor();
    return -1;
  }
  g_objectPrim.object = objectIndex;
  // Fixed for the whole walk. If the chain leads to a prim added later, with an index at or above
  // this count, the walk ends there.
  g_objectPrim.primCount = m_prims.Count();
  g_objectPrim.next = o->FirstPrim;
  g_objectPrim.steps = 0;
  return 0;
}

LONG CAD_FileData::GetObjectPrim() {
  ObjectPrimCursor& c = g_objectPrim;
  // A chain never visits more prims than there were; a damaged chain that
  // loops ends there.
  while (c.next >= 0 && c.next < c.primCount && c.steps++ <= c.primCount) {
    LONG k = c.next;
    const CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, k);
    if (!p) break;
    // The successor is taken before the prim is handed out, so the caller may change the link of
    // the returned prim without disturbing the walk.
    c.next = p->Next;
    // Deleted prims remain in the chain; they are passed over but still use up steps.
    if (!(p->Flags & PRIM_DELETE)) return k;
  }
  // Makes the end lasting: further calls return -1 until the next StartObjectPrim.
  c.next = -1;
  return -1;
}
