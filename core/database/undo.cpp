// Undo and redo. Nothing is edited in place where undo must see it: a change
// deletes a record (its flag set, the record kept) and appends a changed
// copy, and each such record's stamp names the step that created it and the
// step that deleted it. Undoing a step flips the records stamped with it.
//
// Besides the stamps, every stamp written is noted under its step, so that
// applying or purging a step visits only the records of that step instead of
// every stamp of the project. The notes only ever list a superset of the
// stamps that carry a step (a stamp may since have been overwritten), and
// every visit checks the stamp itself, so the result is that of a walk over
// all stamps.
#include <algorithm>
#include <cstring>

#include "core/database/filedata.h"
#include "platform/kernel/pages.h"

namespace {

CAD_UndoStamp* StampAt(C_DIM& stamps, LONG index) {
  if (index < 0 || index >= stamps.Count()) return nullptr;
  return reinterpret_cast<CAD_UndoStamp*>(stamps.Ptr(index));
}

C_DIMEXT* InnerBlock(C_DIMEXT& blocks, LONG block) {
  if (block < 0 || block >= blocks.Count()) return nullptr;
  return reinterpret_cast<C_DIMEXT*>(blocks.Ptr(block));
}

CAD_UndoStamp* StampAt(C_DIMEXT* stamps, LONG index) {
  if (!stamps || index < 0 || index >= stamps->Count()) return nullptr;
  return reinterpret_cast<CAD_UndoStamp*>(stamps->Ptr(index));
}

// Sizes a stamp array to n entries, every one zero.
// A block's elements lie together: each block's run is zeroed at once (a
// load clears the stamps of every prim and object). A block made here comes
// zero-filled and is left alone: the stamps of a project loaded into fresh
// tables cost no write to their pages.
void ZeroStamps(C_DIM& stamps, LONG n) {
  if (stamps.Count() > n) stamps.Count(n);
  const LONG per = LONG(stamps.m_perBlock);
  const size_t len = stamps.Length();
  if (per <= 0 || len != sizeof(CAD_UndoStamp)) {
    for (LONG i = 0; i < n; ++i) {
      char* p = stamps.Ptr(i);
      if (!p) break;
      std::memset(p, 0, sizeof(CAD_UndoStamp));
    }
    return;
  }
  for (LONG i = 0; i < n;) {
    const LONG run = std::min<LONG>(n - i, per - i % per);
    const uint32_t b = uint32_t(i) / uint32_t(per);
    const bool held = stamps.m_table && b < stamps.m_tableCap && stamps.m_table[b];
    char* last = stamps.Ptr(i + run - 1);  // the run's block, the count raised past it
    if (!last) break;
    if (held) std::memset(last - size_t(run - 1) * len, 0, size_t(run) * len);
    i += run;
  }
}

// The region is one: its first n stamps are zeroed at once, as far as any
// of them was ever given out (the rest are still the region's zeros).
// A block that has no region yet is not made: its count alone is raised, and
// the first stamp asked of it makes the region, zero-filled (a load's
// attribute blocks mostly never see a change).
void ZeroStamps(C_DIMEXT& stamps, LONG n) {
  if (stamps.Count() > n) stamps.Count(n);
  if (!stamps.m_region) {
    if (n > stamps.Count()) stamps.m_count = n;
    return;
  }
  const LONG given = std::min<LONG>(n, stamps.Given());
  if (n <= 0 || !stamps.Ptr(n - 1)) return;
  if (given > 0) std::memset(stamps.Ptr(0), 0, size_t(given) * stamps.Length());
}

// Sets a field to 0 when it carries step s, done or undone.
void ForgetStep(LONG& field, LONG s) {
  if (field == s || field == -s) field = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Counters

void CAD_FileData::ClearUndo() {
  m_undoStep = 1;
  m_undoMarker = 1;
  m_undoPending = 0;
  m_undoTouched.clear();
  ZeroStamps(m_primStamps, m_prims.Count());
  ZeroStamps(m_objectStamps, m_objects.Count());
  ZeroStamps(m_groupStamps, m_groups.Count());
  for (int kind = 1; kind <= 2; ++kind) {
    C_DIMEXT& values = kind == 1 ? m_sysValueBlocks : m_userValueBlocks;
    for (LONG b = 0; b < values.Count(); ++b) {
      if (!EnsureAttrBlocks(b * 100)) break;
      C_DIMEXT* block = AttrBlock(kind, b * 100);
      C_DIMEXT* stamps = AttrStampBlock(kind, b * 100);
      if (block && stamps) ZeroStamps(*stamps, block->Count());
    }
  }
}

LONG CAD_FileData::SetUndo() {
  // The base step is closed by the first SetUndo also when nothing was
  // recorded in it: the first command of a new project starts one, and its
  // change is a step of its own that undo can take back.
  if (m_undoPending || m_undoStep == 1) {
    m_undoPending = 0;
    ++m_undoStep;
    m_undoMarker = m_undoStep;
  }
  return m_undoStep;
}

void CAD_FileData::SetUndoPending(LONG value) { m_undoPending = value; }

void CAD_FileData::NoteUndoTouch(uint8_t table, LONG index, LONG pos) {
  LONG s = m_undoMarker;
  if (s <= 0) return;
  if (static_cast<size_t>(s) >= m_undoTouched.size()) m_undoTouched.resize(static_cast<size_t>(s) + 1);
  std::vector<UndoTouch>& touched = m_undoTouched[static_cast<size_t>(s)];
  // Prims and objects noted one after another (an insertion, an import)
  // share one note: its pos counts the records after its index. The note
  // before the last is looked at too, so that objects made in turn with
  // their prims (the parts of an import) keep one run of each: a step's
  // notes are a set, applied and purged in an order of their own.
  if (table == kUndoPrim || table == kUndoObject)
    for (size_t back = 1; back <= 2 && back <= touched.size(); ++back) {
      UndoTouch& last = touched[touched.size() - back];
      if (last.table == table && last.index + last.pos + 1 == index && last.pos < 0x7FFFFFFF) {
        ++last.pos;
        return;
      }
    }
  touched.push_back({table, index, pos});
}

void CAD_FileData::ReserveUndoTouches(size_t more) {
  const LONG s = m_undoMarker;
  if (s <= 0) return;
  if (static_cast<size_t>(s) >= m_undoTouched.size()) m_undoTouched.resize(static_cast<size_t>(s) + 1);
  std::vector<UndoTouch>& touched = m_undoTouched[static_cast<size_t>(s)];
  // Grown at least twice over, so that many small runs in one step stay linear.
  if (touched.capacity() < touched.size() + more) {
    touched.reserve(std::max(touched.size() + more, touched.capacity() * 2));
    kernel::TakePages(touched.data() + touched.size(), more * sizeof(UndoTouch));  // about to be noted
  }
}

// ---------------------------------------------------------------------------
// Purge

void CAD_FileData::PurgeRedo() {
  if (m_undoStep == m_undoMarker) return;
  for (LONG s = m_undoStep; s >= m_undoMarker; --s) {
    if (s <= 0 || static_cast<size_t>(s) >= m_undoTouched.size()) continue;
    std::vector<UndoTouch>& touched = m_undoTouched[static_cast<size_t>(s)];
    auto forget = [s](CAD_UndoStamp* st) {
      if (!st) return;
      ForgetStep(st->Created, s);
      ForgetStep(st->Deleted, s);
    };
    for (const UndoTouch& t : touched) {
      switch (t.table) {
        case kUndoPrim:
          for (LONG k = 0; k <= t.pos; ++k) forget(StampAt(m_primStamps, t.index + k));
          break;
        case kUndoObject:
          for (LONG k = 0; k <= t.pos; ++k) forget(StampAt(m_objectStamps, t.index + k));
          break;
        case kUndoSysAttr: forget(StampAt(InnerBlock(m_sysValueStamps, t.index), t.pos)); break;
        case kUndoUserAttr: forget(StampAt(InnerBlock(m_userValueStamps, t.index), t.pos)); break;
      }
    }
    std::vector<UndoTouch>().swap(touched);
  }
  // The group stamps are never written, so they carry no step to forget.
  m_undoStep = m_undoMarker;
}

// ---------------------------------------------------------------------------
// Stamps

LONG CAD_FileData::StampInsertPrim(LONG index) {
  PurgeRedo();
  if (index >= 0 && index >= m_primStamps.Count()) {
    CAD_UndoStamp* st = reinterpret_cast<CAD_UndoStamp*>(m_primStamps.Ptr(index));
    if (st) {
      st->Created = m_undoMarker;
      st->Deleted = 0;
      m_undoPending = 1;
      NoteUndoTouch(kUndoPrim, index, 0);
    }
  }
  return m_undoStep;
}

LONG CAD_FileData::StampDeletePrim(LONG index) {
  PurgeRedo();
  if (CAD_UndoStamp* st = StampAt(m_primStamps, index)) {
    st->Deleted = m_undoMarker;
    m_undoPending = 1;
    NoteUndoTouch(kUndoPrim, index, 0);
  }
  return m_undoStep;
}

LONG CAD_FileData::StampInsertObject(LONG index) {
  PurgeRedo();
  if (index >= 0 && index >= m_objectStamps.Count()) {
    CAD_UndoStamp* st = reinterpret_cast<CAD_UndoStamp*>(m_objectStamps.Ptr(index));
    if (st) {
      st->Created = m_undoMarker;
      st->Deleted = 0;
      m_undoPending = 1;
      NoteUndoTouch(kUndoObject, index, 0);
    }
  }
  return m_undoStep;
}

LONG CAD_FileData::StampDeleteObject(LONG index) {
  PurgeRedo();
  if (CAD_UndoStamp* st = StampAt(m_objectStamps, index)) {
    st->Deleted = m_undoMarker;
    m_undoPending = 1;
    NoteUndoTouch(kUndoObject, index, 0);
  }
  return m_undoStep;
}

LONG CAD_FileData::StampAttr(int kind, LONG objectIndex, LONG valueIndex, bool insert) {
  PurgeRedo();
  if (objectIndex < 0 || valueIndex < 0) return m_undoStep;
  C_DIMEXT* stamps = InnerBlock(kind == 1 ? m_sysValueStamps : m_userValueStamps, objectIndex / 100);
  if (!stamps) return m_undoStep;
  CAD_UndoStamp* st = nullptr;
  if (insert) {
    if (valueIndex >= stamps->Count()) {
      st = reinterpret_cast<CAD_UndoStamp*>(stamps->Ptr(valueIndex));
      if (st) {
        st->Created = m_undoMarker;
        st->Deleted = 0;
      }
    }
  } else {
    st = StampAt(stamps, valueIndex);
    if (st) st->Deleted = m_undoMarker;
  }
  if (st) {
    m_undoPending = 1;
    NoteUndoTouch(kind == 1 ? kUndoSysAttr : kUndoUserAttr, objectIndex / 100, valueIndex);
  }
  return m_undoStep;
}

LONG CAD_FileData::StampInsertSysAttr(LONG objectIndex, LONG valueIndex) {
  return StampAttr(1, objectIndex, valueIndex, true);
}
LONG CAD_FileData::StampDeleteSysAttr(LONG objectIndex, LONG valueIndex) {
  return StampAttr(1, objectIndex, valueIndex, false);
}
LONG CAD_FileData::StampInsertUserAttr(LONG objectIndex, LONG valueIndex) {
  return StampAttr(2, objectIndex, valueIndex, true);
}
LONG CAD_FileData::StampDeleteUserAttr(LONG objectIndex, LONG valueIndex) {
  return StampAttr(2, objectIndex, valueIndex, false);
}

// ---------------------------------------------------------------------------
// Undo and redo

void CAD_FileData::ResetSelectionsForUndo() {
  ResetSelectPoint();
  ResetSelectPrim();
  ResetSelectObject();
  ResetSelectGroup();
}

LONG CAD_FileData::Undo() {
  if (m_undoMarker <= 2) return -1;
  ResetSelectionsForUndo();
  --m_undoMarker;
  ApplyUndoStep(m_undoMarker);
  SetEdited();
  return 0;
}

LONG CAD_FileData::Redo() {
  if (m_undoMarker >= m_undoStep) return -1;
  ResetSelectionsForUndo();
  ApplyUndoStep(m_undoMarker);
  SetEdited();
  ++m_undoMarker;
  return 0;
}

namespace {

// What a stamp asks of its record for step s: 1 delete, 2 restore, 0 none;
// the stamp is turned to its other state.
int Flip(CAD_UndoStamp& st, LONG s) {
  if (st.Created == st.Deleted) return 0;
  if (st.Created == s) {
    st.Created = -s;
    return 1;
  }
  if (st.Created == -s) {
    st.Created = s;
    return 2;
  }
  if (st.Deleted == s) {
    st.Deleted = -s;
    return 2;
  }
  if (st.Deleted == -s) {
    st.Deleted = s;
    return 1;
  }
  return 0;
}

void AppendLong(C_DIM& list, LONG value) {
  if (char* p = list.Add()) std::memcpy(p, &value, sizeof value);
}

}  // namespace

void CAD_FileData::ApplyPrimFlip(LONG i, int action) {
  if (i < 0 || i >= m_prims.Count()) return;
  CAD_PrimRec* prim = reinterpret_cast<CAD_PrimRec*>(m_prims.Ptr(i));
  if (action == 1) {
    prim->Flags |= PRIM_DELETE;
    AppendLong(m_primRepaint, i);
    OnPrimDeleted(prim, i);
  } else {
    m_reverseRepaint = 1;
    prim->Flags &= static_cast<uint16_t>(~(PRIM_SELECT | PRIM_DELETE));
    AppendLong(m_primRepaint, i);
    LONG first = prim->PointStart, n = prim->PointCount;
    bool text = false;
    if (first >= 0) {
      for (LONG k = 0; k < n && first + k < m_points.Count(); ++k) {
        const CAD_PointRec* pt = reinterpret_cast<const CAD_PointRec*>(m_points.Ptr(first + k));
        if (pt->Code & STRING_DATA) {
          text = true;
          break;
        }
      }
    }
    // The prim table does not move while the points are read.
    if (text) {
      prim->Flags |= PRIM_SET_SIZE;
      NotePrimChanged(i);
    }
  }
}

void CAD_FileData::ApplyObjectFlip(LONG i, int action) {
  if (i < 0 || i >= m_objects.Count()) return;
  CAD_ObjectRec* object = reinterpret_cast<CAD_ObjectRec*>(m_objects.Ptr(i));
  if (action == 1) {
    object->Flags |= OBJECT_DELETE;
    AppendLong(m_objectRepaint, i);
    OnObjectDeleted(object, i);
  } else {
    m_reverseRepaint = 1;
    object->Flags &= static_cast<uint16_t>(~(OBJECT_SELECT | OBJECT_DELETE));
    AppendLong(m_objectRepaint, i);
  }
}

LONG CAD_FileData::ApplyUndoStep(LONG s) {
  if (s <= 0 || static_cast<size_t>(s) >= m_undoTouched.size()) return 0;
  // The runs of prims and objects taken apart, one note a record.
  std::vector<UndoTouch> touched;
  for (const UndoTouch& t : m_undoTouched[static_cast<size_t>(s)]) {
    if (t.table != kUndoPrim && t.table != kUndoObject) {
      touched.push_back(t);
      continue;
    }
    for (LONG k = 0; k <= t.pos; ++k) touched.push_back({t.table, t.index + k, 0});
  }
  // Prims and objects from the last index down, values block by block from
  // the first position: the order of a walk over all stamps.
  std::sort(touched.begin(), touched.end(), [](const UndoTouch& a, const UndoTouch& b) {
    if (a.table != b.table) return a.table < b.table;
    if (a.table == kUndoPrim || a.table == kUndoObject) return a.index > b.index;
    if (a.index != b.index) return a.index < b.index;
    return a.pos < b.pos;
  });
  touched.erase(std::unique(touched.begin(), touched.end(),
                            [](const UndoTouch& a, const UndoTouch& b) {
                              return a.table == b.table && a.index == b.index && a.pos == b.pos;
                            }),
                touched.end());
  for (const UndoTouch& t : touched) {
    switch (t.table) {
      case kUndoPrim: {
        CAD_UndoStamp* st = StampAt(m_primStamps, t.index);
        if (int action = st ? Flip(*st, s) : 0) ApplyPrimFlip(t.index, action);
        break;
      }
      case kUndoObject: {
        CAD_UndoStamp* st = StampAt(m_objectStamps, t.index);
        if (int action = st ? Flip(*st, s) : 0) ApplyObjectFlip(t.index, action);
        break;
      }
      case kUndoSysAttr:
      case kUndoUserAttr: {
        bool sys = t.table == kUndoSysAttr;
        CAD_UndoStamp* st = StampAt(InnerBlock(sys ? m_sysValueStamps : m_userValueStamps, t.index), t.pos);
        int action = st ? Flip(*st, s) : 0;
        if (!action) break;
        C_DIMEXT* values = InnerBlock(sys ? m_sysValueBlocks : m_userValueBlocks, t.index);
        if (!values || t.pos >= values->Count()) break;
        CAD_AttrRec* rec = reinterpret_cast<CAD_AttrRec*>(values->Ptr(t.pos));
        if (action == 1)
          rec->Flags |= ATTRIBUTE_DELETE;
        else
          rec->Flags &= static_cast<uint8_t>(~ATTRIBUTE_DELETE);
        break;
      }
    }
  }
  return 0;
}
