// Extended data of entities and objects, and the drawing's cursor that
// walks and extends it item by item for the interface and the DXF side.
//
// A block holds one application's items as a DWG file stores them: first
// the application's handle reference (a byte 81..88 for 1..8 value bytes,
// then the value bytes, most significant first), then the items, each a
// code byte and its value (0 text: 16-bit length least significant first,
// a code-page byte, the characters; 2 brace: 0 "{", 1 "}"; 3 layer and
// 5 entity handle: 8 bytes, most significant first; 4 binary: a count byte
// and the bytes; 10..13 points, 40..42 reals, 70 and 71 integers, all
// little-endian). Items added through the interface are coded exactly as
// read ones, so they survive a save and a read unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/api/rwe_records.h"
#include "engine/model/entity.h"

class CRweEntity;
class CRweObject;

struct CRweEedBlock {
  // Block memory from the current drawing's pool; null when refused.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void*) noexcept {}

  // Appends count bytes; false when memory is refused or the block would
  // outgrow 65535 bytes. The data size grows unless the bytes are an
  // application reference.
  bool Append(const uint8_t* data, uint16_t count) noexcept;

  CRweEedBlock* next = nullptr;
  uint8_t* bytes = nullptr;
  uint16_t length = 0;    // bytes in use
  uint16_t capacity = 0;  // bytes allocated
  uint16_t dataSize = 0;  // the item bytes, without the application reference
};

class CRweSymbolTable;

// The record of the handle in the table, as CRweSymbolTable::FindByHandle
// gives it. A DXF write sets one (and clears it after) that answers from
// indexes it builds once, since the cursor meets an application reference
// in every block and a walk of the table for each made a save quadratic.
using RWE_EedRecordFinder = CRweObject* (*)(const CRweSymbolTable& table, RWE_HANDLE handle);
void RWE_EedSetRecordFinder(RWE_EedRecordFinder finder) noexcept;

class CRweEedCursor {
 public:
  // Points the cursor before the first block of an entity's (or an
  // object's) extended data; later adds go there.
  void Reset(CRweEntity* e) noexcept {
    block_ = nullptr;
    offset_ = 0;
    owner_ = e;
    head_ = e ? &e->eed : nullptr;
    ownerHandle_ = e ? e->handle : 0;
  }
  void SetObject(CRweObject* o) noexcept;
  // Resets to e unless the cursor already walks e.
  void Bind(CRweEntity* e) noexcept;

  // The first block and its application name: -443 without extended data,
  // -442 when the block does not open with an application reference.
  int32_t FirstApp(RWE_EED* rec) noexcept;
  // The next block: -424 without a current block, -444 after the last.
  int32_t NextApp(RWE_EED* rec) noexcept;
  // The block of the application named by rec (case ignored), the cursor
  // behind its application item: -443, -421, -446.
  int32_t SelectApp(const RWE_EED* rec) noexcept;
  // The current block's data items: -424 without a block (or, for the
  // next, before a walk started), -445 after the last item.
  int32_t FirstData(RWE_EED* rec) noexcept;
  int32_t NextData(RWE_EED* rec) noexcept;

  // One data item for the application item's block, which is made at the
  // end of the list when the owner has none for that application.
  int32_t AddApp(const RWE_EED* app, const RWE_EED* data) noexcept;
  // Codes one item at the end of the current block; with newBlock a new
  // block is opened first (the item must then be the application name).
  // 1 when the application cannot be registered.
  int32_t AppendItem(const RWE_EED* rec, int newBlock) noexcept;

  // Opens a new block whose application is not known yet (a reader meets
  // the application's name before its record): its reference is held as an
  // eight-byte placeholder until BindApp names the record. The block, or
  // null when memory is refused.
  CRweEedBlock* OpenPendingBlock() noexcept;
  // Points a pending block at the application of that name, registering it
  // when the drawing has none; false when it cannot be registered.
  static bool BindApp(CRweEedBlock* b, const char* name) noexcept;
  // Codes a layer item at the end of the current block whose layer has no
  // record yet (a reader meets the name before the layer, or the file never
  // gives it): its handle is held as zeros until BindLayer sets it. The
  // block, with the item's offset in it, or null without a current block or
  // when memory is refused.
  CRweEedBlock* AppendPendingLayer(uint32_t* offset) noexcept;
  // Sets the handle of the pending layer item at offset of the block.
  static void BindLayer(CRweEedBlock* b, uint32_t offset, RWE_HANDLE layer) noexcept;

  // Decodes the item at the cursor into rec (cleared first).
  int32_t ReadItem(RWE_EED* rec) noexcept;
  // The decoder's copier of value bytes into a record's field: count bytes
  // from source, at most room of them; the number copied.
  static uint32_t CopyBytes(const uint8_t* source, void* destination, uint32_t room, uint32_t count) noexcept;

  CRweEedBlock* Block() const { return block_; }
  uint32_t Offset() const { return offset_; }
  bool HasData() const { return head_ && *head_; }

 private:
  void LinkBehindCurrent(CRweEedBlock* b) noexcept;
  int32_t ReadAppOfBlock(CRweEedBlock* b, RWE_EED* rec) noexcept;

  CRweEedBlock* block_ = nullptr;
  uint32_t offset_ = 0;
  CRweEedBlock** head_ = nullptr;  // the owner's list
  const void* owner_ = nullptr;
  RWE_HANDLE ownerHandle_ = 0;
};
