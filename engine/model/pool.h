// A drawing's pool: a block allocator for its entities, records, objects and
// their texts and arrays. Nothing is given back one by one; the whole pool
// goes with its drawing. A second heap of the pool holds the handle map.
//
// Memory from the pool is zero-filled and aligned to 8 bytes (blocks are
// never reused, so the zeros of a fresh block are what it hands out).
//
// In the sanitizer build every byte of a pool block that no allocation has
// been given is poisoned, and each allocation unpoisons exactly its own
// bytes: a write past the end of a pool array is caught where it lands,
// however small the array and whatever lies next to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/heap.h"

// The piece of a pool block that one allocation of size bytes takes.
inline void* RWE_GivePool(char* p, int32_t size) noexcept {
  RWE_UnpoisonPool(p, static_cast<size_t>(size));
  return p;
}

// A bump allocator's move to a fresh block b: the rest of the block it
// leaves (none when it had none) becomes its tail for small requests when
// that is larger than the tail it keeps.
inline void RWE_MoveToBlock(char*& block, int32_t& used, char*& tail, int32_t& tailSize, char* b,
                            int32_t blockSize) noexcept {
  const int32_t rest = block ? (blockSize - used) & ~7 : 0;
  if (rest > tailSize) {
    tail = block + used;
    tailSize = rest;
  }
  block = b;
  used = 0;
}

class CRwePool {
 public:
  // Block size and the size from which requests go straight to the heap.
  static constexpr int32_t kBlockSize = 33176;  // 33171 rounded up to 8
  static constexpr int32_t kDirectSize = 33170;
  // Blocks of the largest pieces: just under 2 MB, so that each with the
  // heap's header fills one huge page.
  static constexpr int32_t kMaxBlocks = 63;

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
  // The common case inline: a piece of the tail or of the current block.
  void* Alloc(int32_t size) noexcept {
    if (size >= 0 && size < kDirectSize && block_) {
      int32_t n = size == 0 ? 8 : (size + 7) & ~7;
      if (n < tailSize_) {
        tailSize_ -= n;
        return RWE_GivePool(tail_ + tailSize_, size);
      }
      if (used_ + n <= kBlockSize) {
        used_ += n;
        return RWE_GivePool(block_ + used_ - n, size);
      }
    }
    return AllocSlow(size);
  }
  // A pool copy of a text (its length plus one bytes); null for a null text
  // or when refused.
  char* CopyText(const char* text) noexcept;
  // While set, every call of the map heap and every block a pool cursor
  // takes holds this lock (a std::mutex): the handle map grows on one
  // thread while others take blocks.
  void SetSharedLock(void* lock) noexcept { sharedLock_ = lock; }
  // Memory from the map heap, and its release.
  void* MapAlloc(size_t size) noexcept;
  void MapFree(void* p) noexcept;
  // A block of handle-map entries (size bytes, always the same size), cut
  // from pieces of the map heap that grow with the map; null when refused.
  void* MapBlock(size_t size) noexcept;

  // A fresh block for a pool cursor (below), under the shared lock; null
  // when refused. The caller clears the block itself when *clear comes back
  // true (outside the lock).
  char* TakeBlock(bool* clear) noexcept;

  CRweHeap& PoolHeap() { return poolHeap_; }
  CRweHeap& MapHeap() { return mapHeap_; }

  // State of the block allocator, for tests.
  int32_t Used() const { return used_; }
  int32_t TailSize() const { return tailSize_; }
  const char* Tail() const { return tail_; }
  const char* Block() const { return block_; }

 private:
  // Pieces of a heap, each holding a number of equal blocks: one block
  // first, then twice as many each time up to a limit, so that a small
  // drawing keeps little memory and a large one asks the heap rarely.
  // Blocks are never given back.
  struct Pieces {
    char* next = nullptr;
    int32_t left = 0;      // blocks left in the current piece
    int32_t perPiece = 1;  // blocks of the next piece
    bool cleared = true;   // the current piece's memory reads as zero
    // The next block; one of a kept piece is cleared here, or left to the
    // caller when clear is given (*clear then tells).
    char* Take(CRweHeap& heap, size_t blockSize, int32_t maxPerPiece, bool* clear = nullptr) noexcept;
  };

  // The next block of the pool; null when refused.
  char* NewBlock() noexcept;
  void* AllocSlow(int32_t size) noexcept;

  CRweHeap poolHeap_;
  Pieces blocks_;
  CRweHeap mapHeap_;
  Pieces mapBlocks_;
  void* sharedLock_ = nullptr;
  char* tail_ = nullptr;
  char* block_ = nullptr;
  int32_t used_ = 0;
  int32_t tailSize_ = 0;
};

// A bump allocator of its own over blocks of a pool, for a thread that
// builds part of a drawing beside others (a DXF section read in parts): it
// takes whole blocks of the pool under the pool's shared lock and hands out their memory as the pool would (zero-filled,
// aligned to 8). Requests of a block's size or more are refused, and so
// marked; the reader then reads that part by the general path.
struct CRwePoolCursor {
  CRwePool* pool = nullptr;  // with its shared lock set
  char* block = nullptr;
  int32_t used = 0;
  // The rest of a finished block, for small requests (texts, short
  // arrays), as the pool keeps one.
  char* tail = nullptr;
  int32_t tailSize = 0;
  bool refused = false;
  void* Alloc(int32_t size) noexcept {
    int32_t n = size <= 0 ? 8 : (size + 7) & ~7;
    if (size < 0 || n > CRwePool::kBlockSize / 4) {
      refused = true;
      return nullptr;
    }
    if (n <= tailSize) {
      tailSize -= n;
      return RWE_GivePool(tail + tailSize, size < 0 ? 0 : size);
    }
    if (!block || used + n > CRwePool::kBlockSize) {
      char* b = NextBlock();
      if (!b) {
        refused = true;
        return nullptr;
      }
      RWE_MoveToBlock(block, used, tail, tailSize, b, CRwePool::kBlockSize);
    }
    used += n;
    return RWE_GivePool(block + used - n, size < 0 ? 0 : size);
  }
  char* NextBlock() noexcept;
};

// The cursor that the pool allocations of this thread go through while it
// reads a part of a section (null otherwise: the current drawing's pool).
extern __thread CRwePoolCursor* g_rwePoolCursor __attribute__((tls_model("initial-exec")));
