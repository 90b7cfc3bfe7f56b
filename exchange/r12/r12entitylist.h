// The entity objects of an R12 drawing's ENTITIES section (or of one block),
// in file order, owned by the list, with a current index for the walk.
// Indexes are 32-bit: a section may hold more than 32,767 entities.
#pragma once

#include <cstdint>

#include "platform/mfc/afxcoll.h"

class CR12Drawing;
class CR12Entity;
class CR12EntityPool;

class CR12EntityList : public CObject {
 public:
  explicit CR12EntityList(CR12Drawing* drawing) : m_drawing(drawing) {}
  ~CR12EntityList() override;
  CR12EntityList(const CR12EntityList&) = delete;
  CR12EntityList& operator=(const CR12EntityList&) = delete;

  // Appends the object (the list owns it), makes it current; its index.
  int32_t Add(CR12Entity* entity);
  CR12Entity* First();
  CR12Entity* GetCurrent() const;
  CR12Entity* GetAt(int32_t index) const;
  // The object at an index inside the list (0 <= index < Count()), without
  // GetAt's check: for the walks over a whole list.
  CObject* ObjectAt(int32_t index) const { return const_cast<CObArray&>(m_entities).GetData()[index]; }
  // Asks the processor for the object eight entries after `index` of a
  // list of `count` (its record and a short handle stand in it): six lines
  // from its start, without loading anything (a walk that writes each
  // entry waits on little else). Inlined always: as a function of its own
  // the compiler finds it free of effects and drops the call.
  __attribute__((always_inline)) void PrefetchAhead(int32_t index, int32_t count) const {
    if (index + 8 >= count) return;
    const char* p = reinterpret_cast<const char*>(ObjectAt(index + 8));
    // Six instructions, no loop.
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
    __builtin_prefetch(p + 192);
    __builtin_prefetch(p + 256);
    __builtin_prefetch(p + 320);
  }
  int SetCurrent(int32_t index);
  int32_t GetIndex() const { return m_current; }
  // Advances the index; whether it is still inside the list.
  int MoveNext() { return ++m_current < Count(); }
  int32_t Count() const { return m_entities.GetSize(); }
  // Takes the last object out (the caller's now); null when empty.
  CR12Entity* TakeLast();
  int32_t GetCount() const { return Count(); }
  // Editing: the object put before index (owned); the object at index
  // replaced (the old one destroyed): 1, else 0; the object at index taken
  // out (the caller's now), null outside the list.
  void InsertAt(int32_t index, CR12Entity* entity);
  int ReplaceAt(int32_t index, CR12Entity* entity);
  CR12Entity* RemoveAt(int32_t index);
  // Whether every object the list has held stands in `pool` (none held
  // counts too); the objects it holds now added to *count.
  bool OnlyFrom(const CR12EntityPool* pool, size_t* count) const;
  // Lets go of every object unread (the caller has seen to them).
  void DropAll() { m_entities.RemoveAll(); }
  // The input file at the entities start of the locator block, in the
  // entities section; 0 without an input file.
  int SeekEntities();
  // The DXF ENTITIES section from right after its name up to its ENDSEC:
  // 1; 0 without a drawing, on a filled list, or when the input ended.
  int ReadDxfEntities();
  // The DWG ENTITIES section: 1 when read to its end, 0 on a filled list,
  // else a negative number.
  int ReadDwgEntities();
  // The objects in order to the DXF output of d; a run of ATTRIB or VERTEX
  // entities that the list leaves open gets its SEQEND and a SEQEND that
  // closes no run is left out, so every reader sees each run closed once.
  int WriteDxfAll(CR12Drawing* d, bool inEntities);
  // The objects' DWG records in list order through the drawing's DWG
  // entity writer, from position on (advanced), each VIEWPORT's entry
  // added to the viewport list at its address; a SEQEND gets the address
  // of the INSERT or POLYLINE whose run it closes. 1, or 0 at the first
  // object that fails (position then past the records written).
  int WriteDwgAll(int32_t& position, class CR12Table* viewports);

 private:
  CR12Drawing* m_drawing;
  CObArray m_entities;
  int32_t m_current = 0;
  // The pool of the objects taken so far, unless they came from several.
  CR12EntityPool* m_pool = nullptr;
  bool m_mixed = false;
  // Each object taken: its pool followed, its memory noted.
  void Took(CR12Entity* entity);
  // An object just read: the list's, or while viewing its record handed
  // to the owner's hooks and the object (out of the viewport chain) gone.
  void TakeRead(CR12Entity* entity, class CR12EntViewport* viewport, bool viewing);
  // WriteDwgAll for a writer whose file's helper fills the CRCs, or not.
  template <bool behind>
  int WriteDwgAllWith(class CR12DwgEntityWriter& w, int32_t& position, class CR12Table* viewports);
};
