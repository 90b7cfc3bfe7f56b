// Clearing the point, prim and object selections of a project: what was
// selected moves to the repaint lists. Undo and redo, the group operations
// and the selection commands start from here.
#include <cstring>

#include "core/database/filedata.h"

namespace {

// i must be a valid slot, which the callers ensure by looping up to the count. memcpy reads the
// value without assuming that the raw slot is aligned for a LONG.
LONG ReadLong(C_DIM& list, LONG i) {
  LONG v;
  std::memcpy(&v, list.Ptr(i), sizeof v);
  return v;
}
void AppendLong(C_DIM& list, LONG v) {
  if (char* p = list.Add()) std::memcpy(p, &v, sizeof v);
}

}  // namespace

// Pairs blanked by a deselect are skipped, since that step already queued them for repaint, so the
// result is 1 only when a live pair was cleared.
LONG CAD_FileData::ResetSelectPoint() {
  LONG moved = 0;
  for (LONG i = 0; i < m_selPoints.Count(); ++i) {
    CAD_SelPoint* sp = reinterpret_cast<CAD_SelPoint*>(m_selPoints.Ptr(i));
    if (sp->Point < 0) continue;
    CAD_SelPoint copy = *sp;
    if (char* p = m_pointRepaint.Add()) std::memcpy(p, &copy, sizeof copy);
    sp = reinterpret_cast<CAD_SelPoint*>(m_selPoints.Ptr(i));
    sp->Prim = -1;
    sp->Point = -1;
    moved = 1;
  }
  m_selPoints.Clear();
  return moved;
}

LONG CAD_FileData::ResetSelectObject() {
  if (m_selObjects.Count() == 0) return 0;
  LONG any = 0;
  for (LONG i = 0; i < m_selObjects.Count(); ++i) {
    LONG index = ReadLong(m_selObjects, i);
    if (index < 0 || index >= m_objects.Count()) continue;
    CAD_ObjectRec* o = reinterpret_cast<CAD_ObjectRec*>(m_objects.Ptr(index));
    o->Flags &= static_cast<uint16_t>(~OBJECT_SELECT);
    AppendLong(m_objectRepaint, index);
    LONG p = o->FirstPrim;
    // Bounds the walk along Next to the number of prims, so a chain that loops back on itself
    // still ends.
    LONG guard = m_prims.Count();
    while (p >= 0 && p < m_prims.Count() && guard-- > 0) {
      CAD_PrimRec* prim = reinterpret_cast<CAD_PrimRec*>(m_prims.Ptr(p));
      prim->Flags &= static_cast<uint16_t>(~PRIM_SELECT);
      p = prim->Next;
    }
    any = 1;
  }
  m_selObjects.Clear();
  return any;
}

LONG CAD_FileData::ResetSelectPrim() {
  if (m_selPrims.Count() == 0) return 0;
  // Pending values are applied here, as the prims are deselected. The pattern uses -1 for nothing
  // pending; the hide settings have separate flags, so a pending value of 0 can be told apart from
  // none.
  bool pending = m_pendLStyle != 0 || m_pendColor != 0 || m_pendFont != 0 || m_pendPattern != -1 ||
                 m_pendHideMineFlag != 0 || m_pendHidePartnerFlag != 0 || m_pendHideLowFlag != 0;
  LONG savedObject = m_curObject, savedPrim = m_curPrim;
  LONG any = 0;
  LONG n = m_selPrims.Count();
  for (LONG i = 0; i < n; ++i) {
    LONG index = ReadLong(m_selPrims, i);
    if (index < 0 || index >= m_prims.Count()) continue;
    CAD_PrimRec* prim = reinterpret_cast<CAD_PrimRec*>(m_prims.Ptr(index));
    prim->Flags &= static_cast<uint16_t>(~PRIM_SELECT);
    if (pending) {
      // The changes go to the prim that ModifyPrim returns, made current first because the setters
      // act on the current prim. If that fails, the old prim is still deselected and queued for
      // repaint, without the changes.
      LONG copy = ModifyPrim(index, 8);
      if (copy >= 0 && SetCurPrim(copy) >= 0) {
        if (m_pendLStyle) SetCurPrimLStyle(static_cast<int16_t>(m_pendLStyle));
        if (m_pendFont) SetCurPrimFont(static_cast<int16_t>(m_pendFont));
        if (m_pendColor) SetCurPrimColor(static_cast<int16_t>(m_pendColor));
        if (m_pendPattern != -1) SetCurPrimPattern(m_pendPattern, 1);
        if (m_pendHideMineFlag) SetCurPrimHideMine(static_cast<int>(m_pendHideMine));
        if (m_pendHidePartnerFlag) SetCurPrimHidePartner(static_cast<int>(m_pendHidePartner));
        if (m_pendHideLowFlag) SetCurPrimHideLow(static_cast<int>(m_pendHideLow));
      }
    }
    AppendLong(m_primRepaint, index);
    any = 1;
  }
  // The list keeps its blocks: the next large selection fills them again
  // instead of having each block made and zero-filled anew.
  m_selPrims.Count(0);
  // Cleared so that the next deselection does not apply the same changes again. An empty selection
  // returns at the top and leaves them pending.
  m_pendLStyle = 0;
  m_pendColor = 0;
  m_pendFont = 0;
  m_pendPattern = -1;
  m_pendHideMineFlag = 0;
  m_pendHidePartnerFlag = 0;
  m_pendHideLowFlag = 0;
  if (pending) {
    SetCurObject(savedObject);
    SetCurPrim(savedPrim);
  }
  return any;
}
