// A drawing's handle map: every handle of the drawing with the object that
// owns it. Entries lie in blocks of 1024 in the order they were entered
// (ascending handles while a file is read or defaults are made); the block
// table grows as needed. A lookup starts at the position of the last hit.
#pragma once

#include <cstdint>

#include "engine/model/rwe_types.h"

class CRwePool;

struct CRweHandleEntry {
  RWE_HANDLE handle;
  RWE_MAPVALUE value;
};

// Value of a handle given out with no object entered.
constexpr RWE_MAPVALUE kRweNoObject = 100;

class CRweHandleMap {
 public:
  static constexpr int32_t kBlockEntries = 1024;

  // Uses the pool's map heap; Valid() is false when the first block could
  // not be had.
  explicit CRweHandleMap(CRwePool* pool);
  bool Valid() const { return blocks_ != nullptr; }

  // Appends {h, v}; raises the current drawing's handle seed above h.
  // RWE_OK, or -408 when no memory is left.
  int32_t Add(const RWE_HANDLE* h, RWE_MAPVALUE v) noexcept;
  // The same without touching the seed (CRweDrawing::NewHandle's own entry).
  // Inline while the last block has room; AppendSlow opens the next.
  __attribute__((always_inline)) int32_t Append(RWE_HANDLE h, RWE_MAPVALUE v) noexcept {
    if (!blocks_ || used_ == kBlockEntries) return AppendSlow(h, v);
    blocks_[lastBlock_][used_] = CRweHandleEntry{h, v};
    ++used_;
    return RWE_OK;
  }
  // The value of h; throws CRweFailure("Handle not found") when absent.
  RWE_MAPVALUE Find(const RWE_HANDLE* h);
  // The same without throwing: true and *v when found.
  bool TryFind(RWE_HANDLE h, RWE_MAPVALUE* v) noexcept;
  // Sets the value of h; false when absent.
  bool SetValue(RWE_HANDLE h, RWE_MAPVALUE v) noexcept;
  // Entry at an overall index (block index / 1024, position index % 1024);
  // null out of range.
  CRweHandleEntry* Entry(int32_t index) noexcept;
  // Orders every entry by ascending handle; entries move whole.
  void Sort() noexcept;
  // Sets every value to v.
  void ClearValues(RWE_MAPVALUE v) noexcept;

  int32_t Count() const { return lastBlock_ * kBlockEntries + used_; }
  int32_t CursorBlock() const { return curBlock_; }
  int32_t CursorEntry() const { return curEntry_; }

 private:
  bool Locate(RWE_HANDLE h, int32_t* block, int32_t* entry) noexcept;
  int32_t AppendSlow(RWE_HANDLE h, RWE_MAPVALUE v) noexcept;

  CRwePool* pool_;
  int32_t curBlock_ = 0;
  int32_t curEntry_ = 0;
  int32_t used_ = 0;
  CRweHandleEntry** blocks_ = nullptr;
  int32_t capacity_ = 0;  // slots of the block table
  int32_t lastBlock_ = 0;
};
