// A drawing's pool: a block allocator for its entities, records, objects and
// their texts and arrays. Nothing is given back one by one; the whole pool
// goes with its drawing. A second heap of the pool holds the handle map.
//
// Memory from the pool is zero-filled and aligned to 8 bytes (blocks are
// never reused, so the zeros of a fresh block are what it hands out).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/heap.h"

class CRwePool {
 public:
  // Block size and the size from which requests go straight to the heap.
  static constexpr int32_t kBlockSize = 33176;  // 33171 rounded up to 8
  static constexpr int32_t kDirectSize = 33170;

  CRwePool();
  ~CRwePool();
  CRwePool(const CRwePool&) = delete;
  static void* operator new(size_t size) noexcept { return RWE_New(size); }
  static void operator delete(void* p) noexcept { RWE_Delete(p); }
  CRwePool& operator=(const CRwePool&) = delete;

  // True when the first block could be made.
  bool Valid() const { return block_ != nullptr; }

  // size bytes, zero-filled and aligned; null for a negative size or when
  // the heap refuses.
  void* Alloc(int32_t size) noexcept;
  // A pool copy of a text (its length plus one bytes); null for a null text
  // or when refused.
  char* CopyText(const char* text) noexcept;
  // Memory from the map heap.
  void* MapAlloc(size_t size) noexcept;

  CRweHeap& PoolHeap() { return poolHeap_; }
  CRweHeap& MapHeap() { return mapHeap_; }

  // State of the block allocator, for tests.
  int32_t Used() const { return used_; }
  int32_t TailSize() const { return tailSize_; }
  const char* Tail() const { return tail_; }
  const char* Block() const { return block_; }

 private:
  // The next block, cut from a larger piece of the heap (which the system
  // gives zeroed without a pass over it); null when refused.
  char* NewBlock() noexcept;

  CRweHeap poolHeap_;
  char* super_ = nullptr;
  int32_t superLeft_ = 0;  // blocks left in super_
  CRweHeap mapHeap_;
  char* tail_ = nullptr;
  char* block_ = nullptr;
  int32_t used_ = 0;
  int32_t tailSize_ = 0;
};
