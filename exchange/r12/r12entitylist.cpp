#include "exchange/r12/r12entitylist.h"

#include <cstring>
#include <new>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12entities.h"
#include "platform/base/bytes.h"
#include "platform/base/sjis.h"

CR12EntityList::~CR12EntityList() {
  // Most objects free nothing: their space only goes back to the pool.
  for (int i = 0; i < m_entities.GetSize(); ++i) {
    auto* e = static_cast<CR12Entity*>(m_entities[i]);
    if (e && e->OwnsNothing())
      e->LetGo();
    else
      delete e;
  }
  m_entities.RemoveAll();
}

void CR12EntityList::Took(CR12Entity* entity) {
  if (!entity) return;
  CR12EntityPool* pool = CR12EntityPool::PoolOf(entity);
  if (!pool || (m_pool && pool != m_pool)) m_mixed = true;
  m_pool = pool;
  entity->NoteIfOwning();
}

bool CR12EntityList::OnlyFrom(const CR12EntityPool* pool, size_t* count) const {
  if (m_mixed || (m_pool && m_pool != pool)) return false;
  // The pointers alone are read, not the objects.
  for (int i = 0; i < m_entities.GetSize(); ++i)
    if (m_entities.GetAt(i)) ++*count;
  return true;
}

int32_t CR12EntityList::Add(CR12Entity* entity) {
  Took(entity);
  m_current = int32_t(m_entities.Add(entity));
  return m_current;
}

CR12Entity* CR12EntityList::First() {
  if (m_entities.GetSize() == 0) return nullptr;
  m_current = 0;
  return GetAt(0);
}

CR12Entity* CR12EntityList::TakeLast() {
  int n = m_entities.GetSize();
  if (!n) return nullptr;
  auto* e = static_cast<CR12Entity*>(m_entities[n - 1]);
  m_entities.RemoveAt(n - 1);
  return e;
}

CR12Entity* CR12EntityList::GetCurrent() const { return GetAt(m_current); }

CR12Entity* CR12EntityList::GetAt(int32_t index) const {
  return index >= 0 && index < m_entities.GetSize() ? static_cast<CR12Entity*>(m_entities.GetAt(index)) : nullptr;
}

int CR12EntityList::SetCurrent(int32_t index) {
  if (index < 0 || index >= m_entities.GetSize()) return 0;
  m_current = index;
  return 1;
}

int CR12EntityList::SeekEntities() {
  CDrawingFile* f = m_drawing ? m_drawing->GetInputFile() : nullptr;
  if (!f) return 0;
  f->SetPos(bytes::Reader(f->m_trailer, 4).I32(), 0);
  f->m_inEntities = 1;
  return 1;
}

void CR12EntityList::TakeRead(CR12Entity* e, CR12EntViewport* viewport, bool viewing) {
  if (!viewing) {
    Add(e);
    return;
  }
  CDB_ENTITY* rec = e->Disown();
  if (m_drawing->GetXrefFlag())
    m_drawing->PassToBlockCall(rec);
  else
    m_drawing->PassToEntityCall(rec);
  // The chain keeps no object that is gone.
  if (viewport) m_drawing->Viewports().Unlink(viewport);
  delete e;
}

int CR12EntityList::ReadDxfEntities() {
  if (!m_drawing) return 0;
  const bool viewing = m_drawing->ViewFlag() != 0;
  if (!viewing && Count()) return 0;
  if (!viewing) {
    // Room for the pointers of as many entities as the rest of the file may
    // hold at the usual few dozen bytes each, asked for at once: grown by
    // doubling, a large drawing's list would be copied a dozen times and
    // each larger copy fault in pages of its own. Room not filled is never
    // touched.
    const CDrawingFile* f = m_drawing->GetInputFile();
    const int64_t left = f ? int64_t(f->ReadLength()) - f->GetPos() : 0;
    if (left > 0) {
      try {
        m_entities.SetSize(0, int(left / 48));
      } catch (const std::bad_alloc&) {
        // Only a hint: the list grows as it needs.
      }
      if (CR12EntityPool* pool = m_drawing->EntityPool()) pool->Expect(size_t(left / 48));
    }
  }
  short code;
  char name[kDxfValueSize];
  if (!m_drawing->ReadDxfGroup(&code, name)) return 0;
  // An entity's name ends the section only when it starts with an E.
  while ((name[0] | 0x20) != 'e' || sjis::CompareNoCase(name, "ENDSEC") != 0) {
    CR12Entity* e = KDW_NewR12EntityOfValue(m_drawing, name);
    if (!e) {
      // A type of a later release: its groups are passed over.
      if (!m_drawing->SkipEntity(name)) return 0;
      continue;
    }
    // Only the VIEWPORT class makes records of that type.
    auto* viewport = e->GetType() == CDB_VIEWPORT ? static_cast<CR12EntViewport*>(e) : nullptr;
    if (viewport) m_drawing->Viewports().Append(viewport);
    int16_t type = e->GetType();
    int r = e->ReadDxfOfItsName(name);
    e->SetTypeCode(type);
    TakeRead(e, viewport, viewing);
    if (r != 1) return 0;
  }
  return 1;
}
