#include "platform/kernel/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Block {
  char* p = nullptr;
  size_t size = 0;      // bytes the caller asked for
  size_t cap = 0;       // bytes held
  size_t mapped = 0;    // bytes of its own mapping; 0 for a block of the heap
  size_t piece = 0;     // bytes of its piece of a pooled region; 0 elsewhere
  size_t zeroFrom = 0;  // a pooled piece's bytes from here on are known zero
  UINT locks = 0;
  bool fixed = false;
};

// Blocks this big get a mapping of their own. Growing one then moves its
// pages, not its bytes, and the pages added are the system's zero pages,
// filled only where they are written: a table of a large drawing that
// doubles costs nothing for its size, where from the heap it was copied
// whole and the added half zeroed.
constexpr size_t kMapAt = size_t(4) << 20;

size_t PageRound(size_t bytes) {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
  return (bytes + page - 1) / page * page;
}

// The leak checker scans the heap for pointers, not mappings of our own:
// a block of pointers to heap objects is made one of its roots, so that
// what only such a block holds is not reported lost.
void Watch(const char* p, size_t length) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_register_root_region(p, length);
#else
  (void)p;
  (void)length;
#endif
}

void Unwatch(const char* p, size_t length) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_unregister_root_region(p, length);
#else
  (void)p;
  (void)length;
#endif
}

// A zero-filled mapping of at least `bytes`; null when none can be had.
char* MapZeroed(size_t bytes, size_t* mapped) {
  const size_t length = PageRound(bytes);
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // Large pages where the system gives them on asking: the first writes to
  // a grown table then take a fault for every 2 MB, not for every 4 KB.
  madvise(p, length, MADV_HUGEPAGE);
  Watch(static_cast<char*>(p), length);
  *mapped = length;
  return static_cast<char*>(p);
}

// Mid-sized blocks (an undo stamp block, a table still below kMapAt) come
// from pieces of a few large regions held in large pages: hundreds of them
// then cost a fault for every 2 MB first touched, not for every 4 KB, and a
// piece never given out before is zero already, so zero-filling it (at its
// making or as it grows into fresh bytes) writes nothing.
constexpr size_t kPoolFrom = size_t(32) << 10;
constexpr size_t kRegion = size_t(32) << 20;
constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kPieceAlign = 64;

struct Region {
  char* base = nullptr;
  size_t used = 0;
};

// A piece's bytes past its block's size, and pieces not given out, are
// poisoned for the address sanitizer, which then reports an access past a
// pooled block's end or after its free as it does for blocks of the heap.
void Expose(const char* p, size_t piece, size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(p, piece);
  ASAN_UNPOISON_MEMORY_REGION(p, std::min(size, piece));
#else
  (void)p;
  (void)piece;
  (void)size;
#endif
}

// A region of kRegion bytes on a large page's boundary; null when none.
char* MapRegion() {
  const size_t length = kRegion + kLargePage;
  void* q = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (q == MAP_FAILED) return nullptr;
  char* p = static_cast<char*>(q);
  char* base = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1));
  if (base > p) munmap(p, static_cast<size_t>(base - p));
  const size_t tail = static_cast<size_t>(p + length - (base + kRegion));
  if (tail) munmap(base + kRegion, tail);
  madvise(base, kRegion, MADV_HUGEPAGE);
  Expose(base, kRegion, 0);
  return base;
}

size_t PieceRound(size_t bytes) { return (bytes + kPieceAlign - 1) / kPieceAlign * kPieceAlign; }

struct Heap;
void GivePiece(Heap& h, char* p, size_t piece);

void Release(Heap& h, const Block& b) {
  if (b.piece) {
    Expose(b.p, b.piece, 0);
    Unwatch(b.p, b.piece);
    GivePiece(h, b.p, b.piece);
  } else if (b.mapped) {
    Unwatch(b.p, b.mapped);
    munmap(b.p, b.mapped);
  } else
    std::free(b.p);
}

constexpr size_t kDefaultLimit = 0x7FFFFFFFu;

struct Heap {
  std::mutex mu;
  std::unordered_map<uintptr_t, Block> blocks;      // by handle (fixed: address)
  std::unordered_map<uintptr_t, uintptr_t> owners;  // movable: address -> handle
  uintptr_t next = 0x100000;
  size_t bytes = 0;
  int skip = 0;
  int fail = 0;
  size_t failed = 0;
  size_t limit = kDefaultLimit;
  std::vector<Region> regions;
  std::multimap<size_t, char*> pieces;  // pieces given back, by size (their bytes dirty)
};

void GivePiece(Heap& h, char* p, size_t piece) { h.pieces.emplace(piece, p); }

// A piece of at least `bytes` for a pooled block; *fresh when its bytes are
// zero (never given out before). Null when no region can be had.
char* TakePiece(Heap& h, size_t bytes, size_t* piece, bool* fresh) {
  const size_t want = PieceRound(bytes);
  // A piece given back is taken again when it wastes at most half of itself.
  auto it = h.pieces.lower_bound(want);
  if (it != h.pieces.end() && it->first <= 2 * want) {
    char* p = it->second;
    *piece = it->first;
    *fresh = false;
    h.pieces.erase(it);
    return p;
  }
  if (h.regions.empty() || kRegion - h.regions.back().used < want) {
    char* base = MapRegion();
    if (!base) return nullptr;
    h.regions.push_back({base, 0});
  }
  Region& r = h.regions.back();
  char* p = r.base + r.used;
  r.used += want;
  *piece = want;
  *fresh = true;
  return p;
}

// Grows a pooled piece in place when it is the last given out of its region
// and the region has room: the bytes it gains are fresh zeros.
bool GrowPiece(Heap& h, Block& b, size_t bytes) {
  const size_t want = PieceRound(bytes);
  for (Region& r : h.regions)
    if (b.p + b.piece == r.base + r.used) {
      if (r.used - b.piece + want > kRegion) return false;
      r.used += want - b.piece;
      b.piece = want;
      return true;
    }
  return false;
}

Heap& H() {
  static Heap* h = new Heap;  // never destroyed: globals free memory during exit
  return *h;
}

// Whether one more allocation of this size may succeed (the test hooks).
bool MayAllocate(Heap& h, size_t bytes) {
  if (bytes > h.limit) {
    ++h.failed;
    return false;
  }
  if (h.fail > 0) {
    if (h.skip > 0) {
      --h.skip;
      return true;
    }
    --h.fail;
    ++h.failed;
    return false;
  }
  return true;
}

Block* Find(Heap& h, HGLOBAL mem) {
  auto it = h.blocks.find(reinterpret_cast<uintptr_t>(mem));
  return it == h.blocks.end() ? nullptr : &it->second;
}

HGLOBAL Alloc(UINT flags, size_t bytes) {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  if (!MayAllocate(h, bytes)) return nullptr;
  size_t held = bytes ? bytes : 1;
  size_t mapped = 0, piece = 0;
  bool fresh = false;
  char* p = held >= kMapAt            ? MapZeroed(held, &mapped)
            : held >= kPoolFrom       ? TakePiece(h, held, &piece, &fresh)
            : (flags & GMEM_ZEROINIT) ? static_cast<char*>(std::calloc(held, 1))
                                      : static_cast<char*>(std::malloc(held));
  if (!p) {
    ++h.failed;
    return nullptr;
  }
  Block b;
  if (piece) {
    Expose(p, piece, held);
    if ((flags & GMEM_ZEROINIT) && !fresh) std::memset(p, 0, held);
    // A fresh piece is zero past what is given out; the rest of a piece
    // taken again holds what its last block left there.
    b.zeroFrom = fresh ? held : piece;
    Watch(p, piece);
  }
  b.p = p;
  b.mapped = mapped;
  b.piece = piece;
  b.size = bytes;
  b.cap = held;
  b.fixed = !(flags & GMEM_MOVEABLE);
  uintptr_t handle;
  if (b.fixed) {
    handle = reinterpret_cast<uintptr_t>(p);
  } else {
    handle = h.next + 4;  // never 16-byte aligned: never a heap address
    h.next += 16;
    h.owners[reinterpret_cast<uintptr_t>(p)] = handle;
  }
  h.blocks[handle] = b;
  h.bytes += bytes;
  return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL ReAlloc(HGLOBAL mem, size_t bytes, UINT flags) {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  Block* b = Find(h, mem);
  if (!b) return nullptr;
  if (flags & GMEM_MODIFY) return mem;
  const bool zero = (flags & GMEM_ZEROINIT) != 0;
  bool allowed = false;  // the growth has been counted as an allocation
  if (b->piece && (bytes <= b->piece || ((!b->fixed || (flags & GMEM_MOVEABLE)) && bytes < kMapAt))) {
    // A pooled block grows in its piece, or with it at its region's end;
    // only bytes not known zero are filled.
    const size_t piece = b->piece;
    if (bytes > piece) {
      if (!MayAllocate(h, bytes)) return nullptr;
      allowed = true;
      if (GrowPiece(h, *b, bytes)) {
        Unwatch(b->p, piece);
        Watch(b->p, b->piece);
      }
    }
    if (bytes <= b->piece) {
      Expose(b->p, b->piece, bytes);
      if (zero && bytes > b->size && b->zeroFrom > b->size)
        std::memset(b->p + b->size, 0, std::min(bytes, b->zeroFrom) - b->size);
      b->zeroFrom = std::max(b->zeroFrom, bytes);
      h.bytes = h.bytes - b->size + bytes;
      b->size = bytes;
      b->cap = bytes;
      return mem;
    }
  }
  if (!b->piece && bytes <= b->cap) {
    if (zero && bytes > b->size) std::memset(b->p + b->size, 0, bytes - b->size);
    h.bytes = h.bytes - b->size + bytes;
    b->size = bytes;
    return mem;
  }
  bool mayMove = (flags & GMEM_MOVEABLE) || (!b->fixed && b->locks == 0);
  if (!mayMove) return nullptr;
  if (!allowed && !MayAllocate(h, bytes)) return nullptr;
  char* p = nullptr;
  size_t mapped = 0, piece = 0;
  bool fresh = false;
  // Bytes from here on are zero already: the pages a mapping gains, a
  // fresh piece's.
  size_t zeroFrom = bytes;
  if (b->mapped) {
    const size_t length = PageRound(bytes);
    Unwatch(b->p, b->mapped);
    void* q = mremap(b->p, b->mapped, length, MREMAP_MAYMOVE);
    if (q == MAP_FAILED) Watch(b->p, b->mapped);
    if (q != MAP_FAILED) {
      p = static_cast<char*>(q);
      Watch(p, length);
      mapped = length;
      zeroFrom = b->mapped;
    }
  } else if (bytes >= kPoolFrom) {
    fresh = bytes >= kMapAt;
    p = bytes >= kMapAt ? MapZeroed(bytes, &mapped) : TakePiece(h, bytes, &piece, &fresh);
    if (p) {
      if (piece) Expose(p, piece, bytes);
      std::memcpy(p, b->p, b->size);
      if (b->piece)
        Release(h, *b);
      else
        std::free(b->p);
      zeroFrom = fresh ? b->size : bytes;
      if (piece) Watch(p, piece);
    }
  } else {
    p = static_cast<char*>(std::realloc(b->p, bytes));
  }
  if (!p) {
    ++h.failed;
    return nullptr;
  }
  // Bytes past the size may hold what a shrink left there.
  if (zero && zeroFrom > b->size) std::memset(p + b->size, 0, std::min(zeroFrom, bytes) - b->size);
  h.bytes = h.bytes - b->size + bytes;
  Block moved = *b;
  moved.p = p;
  moved.mapped = mapped;
  moved.piece = piece;
  moved.zeroFrom = !piece ? 0 : fresh ? bytes : piece;
  moved.size = bytes;
  moved.cap = bytes;
  if (moved.fixed) {
    h.blocks.erase(reinterpret_cast<uintptr_t>(mem));
    uintptr_t handle = reinterpret_cast<uintptr_t>(p);
    h.blocks[handle] = moved;
    return reinterpret_cast<HGLOBAL>(handle);
  }
  h.owners.erase(reinterpret_cast<uintptr_t>(b->p));
  h.owners[reinterpret_cast<uintptr_t>(p)] = reinterpret_cast<uintptr_t>(mem);
  *b = moved;
  return mem;
}

LPVOID Lock(HGLOBAL mem) {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  Block* b = Find(h, mem);
  if (!b) return nullptr;
  if (!b->fixed && b->locks < GMEM_LOCKCOUNT) ++b->locks;
  return b->p;
}

BOOL Unlock(HGLOBAL mem) {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  Block* b = Find(h, mem);
  if (!b || b->fixed || b->locks == 0) return FALSE;
  --b->locks;
  return b->locks != 0;
}

HGLOBAL Free(HGLOBAL mem) {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  auto it = h.blocks.find(reinterpret_cast<uintptr_t>(mem));
  if (it == h.blocks.end()) return mem;
  Block b = it->second;
  h.blocks.erase(it);
  if (!b.fixed) h.owners.erase(reinterpret_cast<uintptr_t>(b.p));
  h.bytes -= b.size;
  Release(h, b);
  return nullptr;
}

size_t Size(HGLOBAL mem) {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  Block* b = Find(h, mem);
  return b ? b->size : 0;
}

HGLOBAL Handle(LPCVOID address) {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  uintptr_t a = reinterpret_cast<uintptr_t>(address);
  auto o = h.owners.find(a);
  if (o != h.owners.end()) return reinterpret_cast<HGLOBAL>(o->second);
  auto it = h.blocks.find(a);
  if (it != h.blocks.end() && it->second.fixed) return reinterpret_cast<HGLOBAL>(a);
  return nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) { return Alloc(flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags) { return ReAlloc(mem, bytes, flags); }
LPVOID GlobalLock(HGLOBAL mem) { return Lock(mem); }
BOOL GlobalUnlock(HGLOBAL mem) { return Unlock(mem); }
HGLOBAL GlobalFree(HGLOBAL mem) { return Free(mem); }
size_t GlobalSize(HGLOBAL mem) { return Size(mem); }
HGLOBAL GlobalHandle(LPCVOID address) { return Handle(address); }

UINT GlobalFlags(HGLOBAL mem) {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  Block* b = Find(h, mem);
  return b ? b->locks : GMEM_INVALID_HANDLE;
}

HLOCAL LocalAlloc(UINT flags, size_t bytes) { return Alloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, size_t bytes, UINT flags) { return ReAlloc(mem, bytes, flags); }
LPVOID LocalLock(HLOCAL mem) { return Lock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return Unlock(mem); }
HLOCAL LocalFree(HLOCAL mem) { return Free(mem); }
size_t LocalSize(HLOCAL mem) { return Size(mem); }
HLOCAL LocalHandle(LPCVOID address) { return Handle(address); }

namespace memfault {

void FailAfter(int skip, int count) {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  h.skip = skip < 0 ? 0 : skip;
  h.fail = count < 0 ? 0 : count;
}

void SetLimit(size_t bytes) {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  h.limit = bytes;
}

void Reset() {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  h.skip = 0;
  h.fail = 0;
  h.failed = 0;
  h.limit = kDefaultLimit;
}

size_t LiveBlocks() {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  return h.blocks.size();
}

size_t LiveBytes() {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  return h.bytes;
}

size_t FailedCount() {
  Heap& h = H();
  std::lock_guard<std::mutex> lock(h.mu);
  return h.failed;
}

}  // namespace memfault
