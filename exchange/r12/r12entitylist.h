// The entity objects of an R12 drawing's ENTITIES section, in file order,
// owned by the list, with a current index for the walk.
#pragma once

#include <cstdint>

#include "platform/mfc/afxcoll.h"

class CR12Drawing;

class CR12EntityList : public CObject {
 public:
  explicit CR12EntityList(CR12Drawing* drawing) : m_drawing(drawing) {}
  ~CR12EntityList() override;
  CR12EntityList(const CR12EntityList&) = delete;
  CR12EntityList& operator=(const CR12EntityList&) = delete;

  // Appends the object (the list owns it), makes it current; its index.
  int16_t Add(CObject* entity);
  CObject* First();
  CObject* GetCurrent() const;
  CObject* GetAt(int16_t index) const;
  int SetCurrent(int16_t index);
  int Count() const { return m_entities.GetSize(); }
  // The input file at the entities start of the locator block, in the
  // entities section; 0 without an input file.
  int SeekEntities();

 private:
  CR12Drawing* m_drawing;
  CObArray m_entities;
  int16_t m_current = 0;
};
