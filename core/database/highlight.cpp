// Highlight and hide marks of prims, objects and groups, hiding the
// selection, the hide level and hide-line output of the current prim, the
// visibility of a prim, the project's palette table.
#include <cstring>

#include "core/database/filedata.h"
#include "core/database/groupgeom.h"
#include "core/database/tables.h"

namespace {

// The entry is copied out because the list hands back raw chars, not LONGs. i must lie in 0 to
// Count() - 1.
LONG ReadLong(C_DIM& list, LONG i) {
  LONG v;
  std::memcpy(&v, list.Ptr(i), sizeof v);
  return v;
}
bool AppendLong(C_DIM& list, LONG v) {
  char* p = list.Add();
  if (!p) return false;
  std::memcpy(p, &v, sizeof v);
  return true;
}

// SetHideLevel clears these masks before it writes a new level: the first in the prim's Flags, the
// second in the HideBits of its extension record.
constexpr uint16_t kLevelBits = PRIM_HIDE_LOW | PRIM_HIDE_LOW2 | PRIM_HIDE_LOW3;
constexpr uint16_t kExtLevelBits = 0x1 | 0x10;

}  // namespace

// Answers 0 only when the mark really changed: setting a bit that is set, or clearing one that is
// clear, gives -1 and queues nothing. Setting notes the prim in m_highlights, clearing queues it
// in m_highlightRepaint.
LONG CAD_FileData::MarkPrim(LONG index, int on, uint16_t bit) {
  CAD_PrimRec* p = PrimAt(index);
  if (!p || (p->Flags & PRIM_DELETE)) return -1;
  if (on) {
    if (p->Flags & bit) return -1;
    p->Flags |= bit;
    return AppendLong(m_highlights, index) ? 0 : -1;
  }
  if (!(p->Flags & bit)) return -1;
  p->Flags &= uint16_t(~bit);
  const bool queued = AppendLong(m_highlightRepaint, index);
  // The first entry of this prim is overwritten with -1 instead of being removed, so the other
  // entries keep their places. CancelMarks skips such negative entries.
  for (LONG i = 0; i < m_highlights.Count(); ++i)
    if (ReadLong(m_highlights, i) == index) {
      const LONG gone = -1;
      std::memcpy(m_highlights.Ptr(i), &gone, sizeof gone);
      break;
    }
  return queued ? 0 : -1;
}

// Object 0 is refused. The answer is 0 as soon as one prim of the chain changed its mark, so -1
// also means that all of them already had the wanted state.
LONG CAD_FileData::MarkObject(LONG index, int on, uint16_t bit) {
  const CAD_ObjectRec* o = index >= 1 ? ObjectAt(index) : nullptr;
  if (!o || (o->Flags & OBJECT_DELETE)) return -1;
  LONG result = -1;
  const LONG limit = CountPrim();
  LONG steps = 0;
  // The step count ends the walk after as many steps as there are prims, so a chain that runs back
  // into itself cannot loop forever.
  for (LONG k = o->FirstPrim; k >= 0 && k < limit && steps++ < limit; k = PrimAt(k)->Next) {
    if (PrimAt(k)->Flags & PRIM_DELETE) continue;
    if (MarkPrim(k, on, bit) == 0) result = 0;
  }
  return result;
}

// Owner holds a group id only on prims flagged PRIM_GROUP, so the flag is tested before the id is
// compared. Objects name their group in GroupId and are marked through their chains.
LONG CAD_FileData::MarkGroup(LONG id, int on, uint16_t bit) {
  if (id == 0) return -1;
  LONG result = -1;
  for (LONG i = 0; i < CountPrim(); ++i) {
    const CAD_PrimRec* p = PrimAt(i);
    if ((p->Flags & PRIM_DELETE) || !(p->Flags & PRIM_GROUP) || p->Owner != id) continue;
    if (MarkPrim(i, on, bit) == 0) result = 0;
  }
  for (LONG o = 1; o < CountObject(); ++o) {
    const CAD_ObjectRec* obj = ObjectAt(o);
    if ((obj->Flags & OBJECT_DELETE) || obj->GroupId != id) continue;
    if (MarkObject(o, on, bit) == 0) result = 0;
  }
  return result;
}

LONG CAD_FileData::HighlightPrim(LONG index, int on) { return MarkPrim(index, on, PRIM_HIGHLIGHT); }
LONG CAD_FileData::HighlightObject(LONG index, int on) { return MarkObject(index, on, PRIM_HIGHLIGHT); }
LONG CAD_FileData::HighlightGroup(LONG id, int on) { return MarkGroup(id, on, PRIM_HIGHLIGHT); }
LONG CAD_FileData::HidePrim(LONG index, int on) { return MarkPrim(index, on, PRIM_HIDE); }
LONG CAD_FileData::HideObject(LONG index, int on) { return MarkObject(index, on, PRIM_HIDE); }
LONG CAD_FileData::HideGroup(LONG id, int on) { return MarkGroup(id, on, PRIM_HIDE); }

// Both marks share the list: cancelling one kind forgets the entries of the
// other too (their bits stay set; ShowHiddenPrims still finds hidden prims).
void CAD_FileData::CancelMarks(uint16_t bit) {
  for (LONG i = 0; i < m_highlights.Count(); ++i) {
    const LONG index = ReadLong(m_highlights, i);
    if (index < 0) continue;
    CAD_PrimRec* p = PrimAt(index);
    // A listed prim without this bit carries the other kind of mark, so it is neither changed nor
    // queued for repaint.
    if (p && (p->Flags & bit)) {
      p->Flags &= uint16_t(~bit);
      AppendLong(m_highlightRepaint, index);
    }
    const LONG gone = -1;
    std::memcpy(m_highlights.Ptr(i), &gone, sizeof gone);
  }
}

void CAD_FileData::CancelHighlight() { CancelMarks(PRIM_HIGHLIGHT); }
void CAD_FileData::CancelHide() { CancelMarks(PRIM_HIDE); }

// Sets PRIM_HIDE directly and queues the prims in m_primRepaint. They do not enter m_highlights,
// so CancelHide does not find them; ShowHiddenPrims does, because it looks at each prim.
void CAD_FileData::HideSelection() {
  bool any = false;
  auto hide = [&](LONG i) {
    CAD_PrimRec* p = PrimAt(i);
    if (!p || (p->Flags & PRIM_DELETE)) return;
    p->Flags |= PRIM_HIDE;
    AppendLong(m_primRepaint, i);
    any = true;
  };
  auto hideChain = [&](LONG o) {
    const CAD_ObjectRec* obj = o >= 1 ? ObjectAt(o) : nullptr;
    if (!obj) return;
    const LONG limit = CountPrim();
    LONG steps = 0;
    for (LONG k = obj->FirstPrim; k >= 0 && k < limit && steps++ < limit; k = PrimAt(k)->Next) hide(k);
  };
  for (LONG g = 0; g < m_selGroups.Count(); ++g) {
    const LONG id = ReadLong(m_selGroups, g);
    if (id < 0) continue;
    StartGroupObject(id);
    for (LONG o; (o = GetGroupObject()) >= 0;) hideChain(o);
    StartGroupPrim(id);
    for (LONG p; (p = GetGroupPrim()) >= 0;) hide(p);
  }
  for (LONG i = 0; i < m_selObjects.Count(); ++i) {
    const LONG o = ReadLong(m_selObjects, i);
    if (o >= 0) hideChain(o);
  }
  for (LONG i = 0; i < m_selPrims.Count(); ++i) {
    const LONG p = ReadLong(m_selPrims, i);
    if (p >= 0) hide(p);
  }
  // Set only when a prim was really hidden; ShowHiddenPrims puts it back to 0.
  if (any) m_hiddenPrims = 1;
  // The selection lists are emptied last, since the loops above read them.
  ResetSelectGroup();
  ResetSelectObject();
  ResetSelectPrim();
}

LONG CAD_FileData::ShowHiddenPrims() {
  for (LONG i = 0; i < CountPrim(); ++i) {
    CAD_PrimRec* p = PrimAt(i);
    if (!(p->Flags & PRIM_HIDE)) continue;
    p->Flags &= uint16_t(~PRIM_HIDE);
    AppendLong(m_primRepaint, i);
  }
  m_hiddenPrims = 0;
  return 0;
}

// Splits a level of 1 to 32 into three bits at position 12 and two extension bits worth 8 and 16.
// Level 20 gives ext 0x10 and n = 4, so the result is 0x4000.
uint16_t CAD_FileData::EncodeHideLevel(int level, uint16_t* extBits) {
  uint16_t ext = 0;
  int n = level;
  if (level >= 25) {
    ext = 0x1 | 0x10;
    n = level - 24;
  } else if (level >= 17) {
    ext = 0x10;
    n = level - 16;
  } else if (level >= 9) {
    ext = 0x1;
    n = level - 8;
  }
  if (extBits) *extBits = ext;
  // The eighth level of each band is stored as code 0: level 8 gives 0 with no extension bits,
  // level 32 gives 0 with both. Levels below 1 also end as 0 and read back as 8.
  const int code = n >= 1 && n <= 7 ? n : 0;
  return uint16_t(code << 12);
}

// Code 0 stands for 8, so the result is never below 1. Flags 0x4000 with extWord 0x10 give 4 + 16
// = 20.
int CAD_FileData::DecodeHideLevel(uint16_t flags, uint16_t extWord) {
  const int c = (flags >> 12) & 7;
  return (c ? c : 8) + ((extWord & 0x1) ? 8 : 0) + ((extWord & 0x10) ? 16 : 0);
}

namespace {

// The current prim, or every prim sharing its point run when it is linked.
template <class Fn>
bool ForCurrentAndLinked(CAD_FileData& f, Fn fn) {
  const CAD_PrimRec* cur = f.PrimAt(f.GetCurPrim());
  if (!cur) return false;
  if (!(cur->Flags & (PRIM_ORIGIN | PRIM_LINK))) {
    fn(f.GetCurPrim());
    return true;
  }
  // Prims that use the same points are recognised by an equal PointStart, and the current prim is
  // among them.
  const LONG start = cur->PointStart;
  for (LONG i = 0; i < f.CountPrim(); ++i)
    if (f.PrimAt(i)->PointStart == start) fn(i);
  return true;
}

}  // namespace

LONG CAD_FileData::SetHideLevel(int level) {
  uint16_t ext = 0;
  const uint16_t code = EncodeHideLevel(level, &ext);
  const bool done = ForCurrentAndLinked(*this, [&](LONG i) {
    CAD_PrimRec* p = PrimAt(i);
    p->Flags = uint16_t((p->Flags & ~kLevelBits) | code);
    CAD_PrimExtRec* x = cad::At<CAD_PrimExtRec>(m_primExts, i);
    if (x) x->HideBits = uint16_t((x->HideBits & ~kExtLevelBits) | ext);
  });
  return done ? 0 : -1;
}

// 0 means there is no current prim, as a decoded level is at least 1. The extension record starts
// zeroed, so without one the level comes from Flags alone.
LONG CAD_FileData::GetHideLevel() {
  const CAD_PrimRec* p = PrimAt(m_curPrim);
  if (!p) return 0;
  CAD_PrimExtRec x{};
  GetPrimExt(m_curPrim, &x);
  return DecodeHideLevel(p->Flags, x.HideBits);
}

LONG CAD_FileData::SetHideLineOut(int on) {
  const bool done = ForCurrentAndLinked(*this, [&](LONG i) {
    CAD_PrimRec* p = PrimAt(i);
    if (on)
      p->Flags |= PRIM_DOT_HIDE;
    else
      p->Flags &= uint16_t(~PRIM_DOT_HIDE);
  });
  return done ? 0 : -1;
}

LONG CAD_FileData::GetHideLineOut() {
  const CAD_PrimRec* p = PrimAt(m_curPrim);
  return p && (p->Flags & PRIM_DOT_HIDE) ? 1 : 0;
}

// Three answers: 1 visible, 0 hidden, -1 for a deleted prim or a bad index. A plain truth test
// would take -1 for visible.
LONG CAD_FileData::IsPrimVisible(LONG index) {
  const CAD_PrimRec* p = PrimAt(index);
  if (!p || (p->Flags & PRIM_DELETE)) return -1;
  return (p->Flags & PRIM_HIDE) ? 0 : 1;
}

// values must hold 255 entries. They lie as 16-bit numbers at the start of the setting block, and
// the project counts as edited only if one of them differs.
void CAD_FileData::SetPaletteTable(const int16_t* values) {
  if (!values) return;
  bool changed = false;
  for (int i = 0; i < 255; ++i) {
    int16_t v;
    std::memcpy(&v, m_settingBlock + 2 * i, 2);
    if (v != values[i]) {
      std::memcpy(m_settingBlock + 2 * i, &values[i], 2);
      changed = true;
    }
  }
  if (changed) SetEdited();
}

void CAD_FileData::GetPaletteTable(int16_t* out) const {
  if (out) std::memcpy(out, m_settingBlock, 255 * 2);
}
