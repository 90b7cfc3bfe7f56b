#include "exchange/r12/r12entitylist.h"

#include "exchange/interface/drawingfile.h"
#include "exchange/r12/r12drawing.h"
#include "platform/base/bytes.h"

CR12EntityList::~CR12EntityList() {
  for (int i = 0; i < m_entities.GetSize(); ++i) delete m_entities[i];
  m_entities.RemoveAll();
}

int16_t CR12EntityList::Add(CObject* entity) {
  m_current = int16_t(m_entities.Add(entity));
  return m_current;
}

CObject* CR12EntityList::First() {
  if (m_entities.GetSize() == 0) return nullptr;
  m_current = 0;
  return m_entities[0];
}

CObject* CR12EntityList::GetCurrent() const { return GetAt(m_current); }

CObject* CR12EntityList::GetAt(int16_t index) const {
  return index >= 0 && index < m_entities.GetSize() ? m_entities.GetAt(index) : nullptr;
}

int CR12EntityList::SetCurrent(int16_t index) {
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
