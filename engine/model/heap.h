// The engine's heaps. Every heap is an arena of its own: destroying it
// releases everything allocated from it. One private heap serves the engine's
// ordinary allocations (RWE_New); a work heap exists only while one file is
// read or written; each drawing's pool keeps two heaps of its own.
//
// Every allocation can fail: the result is then null and the caller answers
// with an error code. Tests make allocations fail on purpose with
// RWE_TestFailAllocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

// Poisoning for the sanitizer build (nothing otherwise): the pool marks the
// bytes of its blocks that no allocation holds, and a heap clears the marks
// of a block before it gives the block back.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
inline void RWE_PoisonPool(const void* p, size_t n) noexcept { ASAN_POISON_MEMORY_REGION(p, n); }
inline void RWE_UnpoisonPool(const void* p, size_t n) noexcept { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
inline void RWE_PoisonPool(const void*, size_t) noexcept {}
inline void RWE_UnpoisonPool(const void*, size_t) noexcept {}
#endif

class CRweHeap {
 public:
  CRweHeap() = default;
  ~CRweHeap();
  CRweHeap(const CRweHeap&) = delete;
  CRweHeap& operator=(const CRweHeap&) = delete;

  // Zero-filled memory, aligned to 16 bytes; null when refused (also for a
  // size that no heap could give).
  void* Alloc(size_t size) noexcept;
  // The same for a block that its caller clears itself, part by part as it
  // uses it: it may be memory kept from a heap destroyed earlier, and then
  // *cleared is false and its bytes are undefined.
  void* AllocUncleared(size_t size, bool* cleared) noexcept;
  // Zero-filled memory on small pages (never marked for huge ones): only
  // the pages its user touches become resident, for a block of which much
  // may stay unused. The first `expected` bytes, which its user means to
  // fill, are faulted in at once: one call instead of a fault for each
  // page.
  void* AllocSmallPages(size_t size, size_t expected) noexcept;
  // True when blocks kept from destroyed heaps wait for AllocUncleared.
  static bool HasKept() noexcept;
  // Gives every kept block back to the system.
  static void ReleaseKept() noexcept;
  // Gives one block back; null is ignored.
  void Free(void* p) noexcept;
  // Releases every block.
  void Clear() noexcept;
  size_t BytesInUse() const noexcept { return bytes_; }

 private:
  struct Chunk;
  void* AllocOn(size_t size, bool smallPages, size_t expected) noexcept;
  static void Release(Chunk* c) noexcept;
  Chunk* first_ = nullptr;
  size_t bytes_ = 0;
};

// A file's bytes read whole: a large one gets a mapping of its own on huge
// pages, where a plain allocation costs a fault for every small page of the
// file. Its bytes are undefined until filled; data() is null when refused.
class CRweFileBuffer {
 public:
  explicit CRweFileBuffer(size_t size) noexcept;
  ~CRweFileBuffer();
  CRweFileBuffer(const CRweFileBuffer&) = delete;
  CRweFileBuffer& operator=(const CRweFileBuffer&) = delete;
  uint8_t* data() const noexcept { return data_; }

 private:
  uint8_t* data_ = nullptr;
  size_t mapped_ = 0;
};

// Memory for the large lists of a read (a DWG's object map, what it keeps
// by map entry): from 1 MB up on a mapping of huge pages of its own, as a
// file buffer, where small pages cost a fault each; below that the C heap.
// Null when refused.
void* RWE_LargeListAlloc(size_t bytes) noexcept;
void RWE_LargeListFree(void* p, size_t bytes) noexcept;

// Room another buffer lends one large list (the rest of a read window's
// huge page, whose memory the system clears once for both): taken whole by
// the first request it holds, given back when that list lets it go.
struct CRweLentRoom {
  char* at = nullptr;
  size_t bytes = 0;
  bool taken = false;
  void* Take(size_t n) noexcept {
    if (!at || taken || n > bytes) return nullptr;
    taken = true;
    return at;
  }
  bool Holds(const void* p) const noexcept {
    return at && static_cast<const char*>(p) >= at && static_cast<const char*>(p) < at + bytes;
  }
};

// The same as std::vector's allocator (which throws when refused); with a
// lent room, that room first.
template <class T>
struct CRweLargeListAllocator {
  using value_type = T;
  // A list given another's allocator takes its room too.
  using propagate_on_container_move_assignment = std::true_type;
  CRweLargeListAllocator() = default;
  explicit CRweLargeListAllocator(CRweLentRoom* lent) noexcept : room(lent) {}
  template <class U>
  CRweLargeListAllocator(const CRweLargeListAllocator<U>& other) noexcept : room(other.room) {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = room ? room->Take(n * sizeof(T)) : nullptr;
    if (!p) p = RWE_LargeListAlloc(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (room && room->Holds(p)) {
      room->taken = false;
      return;
    }
    RWE_LargeListFree(p, n * sizeof(T));
  }
  template <class U>
  bool operator==(const CRweLargeListAllocator<U>& other) const noexcept {
    return room == other.room;
  }
  template <class U>
  bool operator!=(const CRweLargeListAllocator<U>& other) const noexcept {
    return room != other.room;
  }
  CRweLentRoom* room = nullptr;
};

// Engine-wide heaps.
CRweHeap* RWE_PrivateHeap();
// The work heap of the running read or write, or null.
CRweHeap* RWE_WorkHeap();
// Makes the work heap (when none is open) and returns it; null when refused.
CRweHeap* RWE_CreateWorkHeap();
void RWE_DestroyWorkHeap();

// Zero-filled memory from the private heap; null when refused.
void* RWE_New(size_t size) noexcept;
void RWE_Delete(void* p) noexcept;

// The memory check of interface records. Memory cannot be probed here, so
// only a null pointer or a size of 0 fails: 1 when usable, 0 when not.
int RWE_CheckPointer(const void* p, size_t size, int writable) noexcept;

// Test hook: after `count` further successful heap allocations every
// allocation fails until it is called again with -1 (off).
void RWE_TestFailAllocations(long count) noexcept;
