// A drawing's pool: a block allocator for its entities, records, objects and
// their texts and arrays. Nothing is given back one by one; the whole pool
// goes with its drawing. A second heap of the pool holds the handle map.
//
// Memory from the pool is zero-filled and aligned to 8 bytes (blocks are
// never reused, so the zeros of a fresh block are what it hands out). A
// block kept from a closed drawing holds that drawing's bytes: each piece
// of it is cleared as it is handed out, unless its caller fills it whole
// (AllocFilled: an object whose constructor sets every field), so that the
// memory an entity takes is written once, by its constructor, instead of
// being cleared first in a pass of its own over the whole block.
//
// In the sanitizer build every byte of a pool block that no allocation has
// been given is poisoned, and each allocation unpoisons exactly its own
// bytes: a write past the end of a pool array is caught where it lands,
// however small the array and whatever lies next to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/heap.h"

// The piece of a pool block that one allocation of size bytes takes,
// cleared when its block was not (zero false) and the caller does not fill
// it itself. (The bytes of its rounding to 8 are nobody's: the sanitizer
// build keeps them poisoned.)
inline void* RWE_GivePool(char* p, int32_t size, bool zero) noexcept {
  RWE_UnpoisonPool(p, static_cast<size_t>(size));
  if (!zero) __builtin_memset(p, 0, static_cast<size_t>(size));
  return p;
}

// A bump allocator's move to a fresh block b (zero: its bytes read as
// zero): the rest of the block it leaves (none when it had none) becomes
// its tail for small requests when that is larger than the tail it keeps.
inline void RWE_MoveToBlock(char*& block, int32_t& used, bool& blockZero, char*& tail, int32_t& tailSize,
                            bool& tailZero, char* b, bool zero, int32_t blockSize) noexcept {
  const int32_t rest = block ? (blockSize - used) & ~7 : 0;
  if (rest > tailSize) {
    tail = block + used;
    tailSize = rest;
    tailZero = blockZero;
  }
  block = b;
  used = 0;
  blockZero = zero;
}

class CRwePool {
 public:
  // Block size and the size from which requests go straight to the heap.
  static constexpr int32_t kBlockSize = 33176;  // 33171 rounded up to 8
  static constexpr int32_t kDirectSize = 33170;
  // Blocks of the largest pieces: just under 2 MB, so that each with the
  // heap's header fills one huge page.
  static constexpr int32_t kMaxBlocks = 63;
  // The same for the handle map's blocks (16 KB each).
  static constexpr int32_t kMaxMapBlocksPerPiece = 127;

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
  void* Alloc(int32_t size) noexcept { return Give<false>(size); }
  // The same for memory its caller fills whole at once (an object whose
  // constructor sets every field): its bytes are undefined until then.
  void* AllocFilled(int32_t size) noexcept { return Give<true>(size); }
  // The same as Alloc for an object of whole cache lines (size a multiple
  // of 64), begun on a line where the current block has room for it, so
  // that it spans no more lines than its size needs; a new block's object
  // is begun where the block begins.
  void* AllocLines(int32_t size) noexcept {
    if (block_ && size > 0 && size < kDirectSize) {
      const int32_t pad = int32_t(-reinterpret_cast<uintptr_t>(block_ + used_) & 63);
      if (used_ + pad + size <= kBlockSize) {
        used_ += pad + size;
        return RWE_GivePool(block_ + used_ - size, size, blockZero_);
      }
    }
    return Give<false>(size);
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
  // Its bytes are undefined: the map reads no entry it has not written.
  void* MapBlock(size_t size) noexcept;

  // A drawing known to be large (a file whose object count is known
  // before its objects are read): every further piece of both heaps is
  // taken at the largest size, on a huge page of its own, where the
  // growing pieces before it would take small pages, each faulted in.
  void ExpectLarge() noexcept {
    blocks_.perPiece = kMaxBlocks;
    mapBlocks_.perPiece = kMaxMapBlocksPerPiece;
  }

  // A reader that knows its file's size and how far it has read (position
  // answers that of reader) lets the pool judge what is still to come: the
  // bytes taken so far for each byte read, times the bytes left. A largest
  // piece that would stay a quarter unused or more then goes on small pages, of which
  // only those touched become resident, where a huge page is resident whole
  // from its first byte (a file's model would otherwise round up by as much
  // as 2 MB). Set while the read lasts; a null position ends it.
  void FollowRead(uint64_t (*position)(const void* reader), const void* reader, uint64_t fileSize) noexcept {
    gauge_ = Gauge{position, reader, fileSize};
  }

  // A fresh block for a pool cursor (below), under the shared lock; null
  // when refused. *zero comes back false when its bytes are undefined.
  char* TakeBlock(bool* zero) noexcept;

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
    int64_t taken = 0;     // blocks handed out
    // The next block; *zero false when it is of a kept piece (its bytes
    // undefined). toCome (asked only when a piece is due) gives the bytes
    // expected still to come, or SIZE_MAX: a new piece of which they would
    // leave a quarter unused or more goes on small pages, those bytes
    // faulted in at once, unless a kept piece waits.
    template <class Expect>
    char* Take(CRweHeap& heap, size_t blockSize, int32_t maxPerPiece, bool* zero, Expect toCome) noexcept;
  };
  struct Gauge {
    uint64_t (*position)(const void*) = nullptr;
    const void* reader = nullptr;
    uint64_t fileSize = 0;
  };
  // The bytes the gauge expects still to come when a largest piece of p is
  // due; SIZE_MAX when it cannot say.
  size_t ToCome(const Pieces& p, size_t blockSize, int32_t maxPerPiece) const noexcept;

  // The common case inline: a piece of the tail or of the current block.
  template <bool kFilled>
  __attribute__((always_inline)) void* Give(int32_t size) noexcept {
    if (size >= 0 && size < kDirectSize && block_) {
      int32_t n = size == 0 ? 8 : (size + 7) & ~7;
      if (n < tailSize_) {
        tailSize_ -= n;
        return RWE_GivePool(tail_ + tailSize_, size, kFilled || tailZero_);
      }
      if (used_ + n <= kBlockSize) {
        used_ += n;
        return RWE_GivePool(block_ + used_ - n, size, kFilled || blockZero_);
      }
    }
    return AllocSlow(size, kFilled);
  }
  // The next block of the pool (*zero as Pieces::Take); null when refused.
  char* NewBlock(bool* zero) noexcept;
  void* AllocSlow(int32_t size, bool filled) noexcept;

  CRweHeap poolHeap_;
  Pieces blocks_;
  CRweHeap mapHeap_;
  Pieces mapBlocks_;
  void* sharedLock_ = nullptr;
  Gauge gauge_;
  char* tail_ = nullptr;
  char* block_ = nullptr;
  int32_t used_ = 0;
  int32_t tailSize_ = 0;
  bool blockZero_ = true;  // the current block's bytes not yet handed out read as zero
  bool tailZero_ = true;   // the same for the tail
};

// A bump allocator of its own over blocks of a pool, for a thread that
// builds part of a drawing beside others (a DXF section read in parts): it
// takes whole blocks of the pool under the pool's shared lock and hands out their memory as the pool would
// (zero-filled, aligned to 8; AllocFilled as the pool's). Requests of a block's size or more are refused, and so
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
  bool blockZero = true, tailZero = true;  // as the pool's
  void* Alloc(int32_t size) noexcept { return Give<false>(size); }
  void* AllocFilled(int32_t size) noexcept { return Give<true>(size); }
  // As the pool's AllocLines.
  void* AllocLines(int32_t size) noexcept {
    if (block && size > 0 && size <= CRwePool::kBlockSize / 4) {
      const int32_t pad = int32_t(-reinterpret_cast<uintptr_t>(block + used) & 63);
      if (used + pad + size <= CRwePool::kBlockSize) {
        used += pad + size;
        return RWE_GivePool(block + used - size, size, blockZero);
      }
    }
    return Give<false>(size);
  }
  template <bool kFilled>
  __attribute__((always_inline)) void* Give(int32_t size) noexcept {
    int32_t n = size <= 0 ? 8 : (size + 7) & ~7;
    if (size < 0 || n > CRwePool::kBlockSize / 4) {
      refused = true;
      return nullptr;
    }
    if (n <= tailSize) {
      tailSize -= n;
      return RWE_GivePool(tail + tailSize, size, kFilled || tailZero);
    }
    if (!block || used + n > CRwePool::kBlockSize) {
      bool zero = true;
      char* b = NextBlock(&zero);
      if (!b) {
        refused = true;
        return nullptr;
      }
      RWE_MoveToBlock(block, used, blockZero, tail, tailSize, tailZero, b, zero, CRwePool::kBlockSize);
    }
    used += n;
    return RWE_GivePool(block + used - n, size, kFilled || blockZero);
  }
  char* NextBlock(bool* zero) noexcept;
};

// The cursor that the pool allocations of this thread go through while it
// reads a part of a section (null otherwise: the current drawing's pool).
extern __thread CRwePoolCursor* g_rwePoolCursor __attribute__((tls_model("initial-exec")));
