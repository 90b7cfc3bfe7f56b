// The block definitions of an R12 drawing: one block object per block, in
// block-number order, each holding its start record and its entity list.
#pragma once

#include <cstdint>

#include "exchange/interface/cdbrecords.h"
#include "exchange/r12/r12entities.h"
#include "exchange/r12/r12entitylist.h"

class CR12Drawing;
class CR12TableRecord;

class CR12Block : public CR12Object {
 public:
  explicit CR12Block(CR12Drawing* drawing);
  ~CR12Block() override;
  CR12Block(const CR12Block&) = delete;
  CR12Block& operator=(const CR12Block&) = delete;

  // Copies the 228 bytes, with fresh copies of the texts (names upper-cased).
  void SetStartRecord(const CDB_STARTBLOCK_ENTITY_type* record);
  // Clears the caller's record, then flags, base point and fresh copies of
  // the three texts.
  void GetStartRecord(CDB_STARTBLOCK_ENTITY_type* out) const;
  CDB_STARTBLOCK_ENTITY_type* Record() { return &m_rec; }
  void GetXrefPath(char* out, size_t size) const;
  // Replaces the record with a copy of r (texts, handle and data copied).
  void TakeStart(const CDB_STARTBLOCK_ENTITY_type& r);
  int IsXref() const { return m_hasEntities ? 0 : 1; }
  void SetHandle(char* handle) { m_rec.handle = handle; }
  // Null for a deleted block.
  CR12EntityList* Entities() const { return m_entities; }
  void DropEntities();
  // Replaces the entity list (the old one destroyed).
  void SetEntities(CR12EntityList* list) {
    delete m_entities;
    m_entities = list;
  }
  // Editing the block's entities: an object put before the last (the
  // ENDBLK), its index, or -2 for an empty list (nothing put, the object
  // still the caller's); an object appended; the list's RemoveAt (on the
  // index or the current object) and ReplaceAt, answered unchanged. A
  // deleted block (no list) answers -2, null and 0.
  int16_t InsertBeforeLast(CR12Entity* entity);
  void Append(CR12Entity* entity);
  CR12Entity* RemoveAt(int16_t index);
  CR12Entity* RemoveCurrent();
  int ReplaceAt(int16_t index, CR12Entity* entity);
  int16_t m_kind = 0;
  int32_t m_hasEntities = 1;

  // The block's groups from the DXF file: the name that ended it (ENDBLK
  // read) handed back in `name`. 1, or 0 on a malformed block or the end
  // of the input.
  int ReadDxf(char* name);
  // The block's DXF groups to the output of d (the drawing being saved):
  // its BLOCK entity from the start record (named by its BLOCK table
  // record r when the record has no name), its entities, and an ENDBLK when
  // they end without one. 1, or 0 at the first failed group.
  int WriteDxf(CR12Drawing* d, CR12TableRecord* r);
  // The block's DWG records at *position (advanced) through the drawing's
  // DWG entity writer: its block-start record, its entities up to its
  // ENDBLK, and an ENDBLK when they end without one. 1, or 0 when a record
  // cannot be written. With a writer given, the start record takes
  // recordName (the BLOCK table record's) when it has no name of its own.
  int WriteDwg(int32_t* position);
  int WriteDwg(class CR12DwgEntityWriter& writer, int32_t* position, const char* recordName);

 private:
  CR12Drawing* m_drawing;
  CDB_STARTBLOCK_ENTITY_type m_rec;
  CR12EntityList* m_entities;
};

class CR12BlockList : public CR12Object {
 public:
  explicit CR12BlockList(CR12Drawing* drawing) : m_drawing(drawing) {}
  ~CR12BlockList() override;
  CR12BlockList(const CR12BlockList&) = delete;
  CR12BlockList& operator=(const CR12BlockList&) = delete;

  int GetCount() const { return m_blocks.GetSize(); }
  CR12Block* GetAt(int number) const {
    return number >= 0 && number < m_blocks.GetSize() ? static_cast<CR12Block*>(m_blocks[number]) : nullptr;
  }
  int16_t Add(CR12Block* block);
  // The blocks of the drawing's DWG file, one per BLOCK table record: 1, 0
  // when the list is filled, -1 on a failure.
  int LoadDwgBlocks();
  // The blocks area of the DWG file being written, at *position (moved on):
  // each block of a BLOCK record that is not deleted, its record given the
  // block's offset from blocksStart. 0 without the BLOCK table or when a
  // record cannot be written.
  int WriteDwgBlocks(class CR12DwgEntityWriter& writer, int32_t blocksStart, int32_t* position);
  // The BLOCKS section's blocks, first to last, those deleted (in their
  // start record or BLOCK table record) left out. 1, or 0 at the first
  // block that cannot be written.
  int WriteDxfBlocks();
  // Puts the block at its number (the one standing there is destroyed).
  void SetAt(int number, CR12Block* block);
  CR12Block* First();
  CR12Block* Next();
  // The block with the number, made current; past the end null, the last
  // block current, as a walk by Next would leave it.
  CR12Block* Seek(int number);
  CR12Block* Current() const { return GetAt(m_current); }
  // Moves every block, in order, to the end of `to` (this list ends empty).
  void MoveAllTo(CR12BlockList& to) {
    for (int i = 0; i < m_blocks.GetSize(); ++i) to.Add(static_cast<CR12Block*>(m_blocks[i]));
    m_blocks.RemoveAll();
    m_current = 0;
  }
  // The BLOCKS section of a DXF file from its first group: 1, 0 on a
  // malformed section or when there is nothing to do.
  int LoadDxfBlocks();
  int32_t m_anonymousCounter = 0;

 private:
  CR12Drawing* m_drawing;
  int16_t m_current = 0;
  CObArray m_blocks;
};
