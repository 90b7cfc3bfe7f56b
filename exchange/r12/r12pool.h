// The storage of a drawing's entity objects: they come out of large
// chunks, a freed object's space goes to a list of its size and serves the
// next object of that size, and the chunks go in one go when the drawing
// and the last of its objects are gone (an object moved into another
// drawing, or handed to a caller, keeps its chunk alive).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CR12EntityPool {
 public:
  CR12EntityPool() = default;
  // A pool whose objects reach their maker through it (Maker), so that
  // none of them keeps a pointer of its own.
  explicit CR12EntityPool(void* maker) : m_maker(maker) {}
  CR12EntityPool(const CR12EntityPool&) = delete;
  CR12EntityPool& operator=(const CR12EntityPool&) = delete;

  // n bytes for one object; with no pool, from the ordinary heap. Inline:
  // every object read comes here, mostly of a size known where it is made.
  static void* Allocate(CR12EntityPool* pool, size_t n) {
    const size_t sizeClass = (n + sizeof(Header) + kGrain - 1) / kGrain;
    if (__builtin_expect(!pool || sizeClass >= kClasses, 0)) return FromHeap(sizeClass);
    Header* h = static_cast<Header*>(pool->Take(sizeClass));
    h->word = uint64_t(uintptr_t(pool)) | uint64_t(sizeClass) << 48;
    return h + 1;
  }
  // Space that Allocate gave.
  static void Free(void* p);
  // Space an object keeps apart from itself (an entity's whole record):
  // counted apart as well, so that a drawing's end can tell whether its
  // lists hold every object of the pool (Live less LiveApart).
  static void* AllocateApart(CR12EntityPool* pool, size_t n);
  static void FreeApart(void* p);
  size_t LiveApart() const { return m_apart; }
  void* Maker() const { return m_maker; }
  // Like Free, for an object whose destructor does nothing at all, so that
  // a drawing's end need not call it.
  static void Forget(void* p) { Free(p); }
  // The drawing lets go: the pool is deleted now or with its last object.
  // Objects freed from now on are not kept for reuse.
  void Release();

  // The pool of space Allocate gave (null for space from the heap).
  static CR12EntityPool* PoolOf(const void* p) { return (static_cast<const Header*>(p) - 1)->Pool(); }
  // Objects whose destruction frees memory of their own are noted here
  // (*slot is the object's place, 0 while not noted), so that a drawing's
  // end destroys only them and lets the chunks go with the plain ones in
  // them unread. Noting an object of no pool does nothing.
  static void NoteOwner(void* object, uint32_t* slot);
  // Inline: every noted object's destructor comes here, and at a drawing's
  // end (EndAll) nothing is to be taken off the list that is ending.
  static void ForgetOwner(void* object, uint32_t* slot) {
    if (!object || !*slot) return;
    CR12EntityPool* pool = PoolOf(object);
    const size_t at = *slot - 1;
    *slot = 0;
    if (pool && !pool->m_ending) pool->Unnote(object, at);
  }
  // A reading is about to make up to `objects` more: room for noting them
  // asked for at once (grown by doubling, the list would be copied a dozen
  // times into fresh pages), and when they take more than the small chunks
  // hold, the large chunks from now on.
  void Expect(size_t objects);
  // A reading about to put about `bytes` into the pool, its objects never
  // noted: when they take more than the small chunks hold, the large
  // chunks from now on (the small ones come from the heap, a fault on
  // every fresh 4 KiB page).
  void ExpectBytes(size_t bytes);
  // How many objects stand in the pool now.
  size_t Live() const { return m_live; }
  size_t Owners() const { return m_owners.size(); }
  // Destroys every noted object, then counts every object left as gone
  // without touching it: only for the end of a drawing that holds every
  // live object of the pool. `destroy` may run the destructor alone (the
  // space goes with the chunks); what it frees of the pool meanwhile is
  // not kept for reuse, and it must not destroy another noted object.
  void EndAll(void (*destroy)(void*));

 private:
  ~CR12EntityPool();
  // One word before each object: its pool's address (user addresses have
  // 47 bits) and its size class above them. Objects need 8-byte alignment
  // only (doubles and pointers), so the grain is the word.
  struct Header {
    uint64_t word;
    CR12EntityPool* Pool() const { return reinterpret_cast<CR12EntityPool*>(uintptr_t(word & kAddressBits)); }
    size_t SizeClass() const { return size_t(word >> 48); }
  };
  static constexpr uint64_t kAddressBits = (uint64_t(1) << 48) - 1;
  static constexpr size_t kGrain = 8;
  static constexpr size_t kClasses = 128;  // objects up to 1 KiB with their header
  // The first chunks are below the heap's own mapping threshold and reuse
  // the heap's freed space (a small drawing takes little); past
  // kSmallChunks of them a pool takes 2 MiB chunks mapped on their own
  // with their pages made present at once, so that a large drawing's
  // objects do not fault on every fresh 4 KiB page.
  static constexpr size_t kChunk = 64 * 1024 - 64;
  static constexpr size_t kLargeChunk = 2 * 1024 * 1024;
  static constexpr size_t kSmallChunks = 16;
  void* Take(size_t sizeClass) {
    ++m_live;
    if (void* p = m_free[sizeClass]) {
      m_free[sizeClass] = *static_cast<void**>(p);
      return p;
    }
    const size_t bytes = sizeClass * kGrain;
    if (__builtin_expect(size_t(m_end - m_next) < bytes, 0)) NewRoom();
    void* p = m_next;
    m_next += bytes;
    return p;
  }
  // Space of sizeClass grains from the heap, which knows its size: its
  // header names no pool.
  static void* FromHeap(size_t sizeClass);
  void NewRoom();
  void Give(Header* h);
  void Unnote(void* object, size_t at);

  void* m_maker = nullptr;
  std::vector<char*> m_chunks;  // kChunk bytes each; then the large ones
  std::vector<char*> m_large;
  char* m_next = nullptr;
  char* m_end = nullptr;
  void* m_free[kClasses] = {};
  size_t m_live = 0;
  size_t m_apart = 0;
  struct Owner {
    void* object;
    uint32_t* slot;
  };
  std::vector<Owner> m_owners;  // each object's slot holds its place + 1
  bool m_released = false;
  bool m_largeNow = false;  // large chunks before the small ones are used up (Expect)
  bool m_ending = false;    // inside EndAll
};

// The free 2 MiB blocks that the kernel's free lists in the text of
// /proc/buddyinfo hold (blocks of order 9 and up, each counted by the
// 2 MiB blocks it makes, every zone), -1 for a text without them. The pool
// asks for a large page only while such blocks are free.
long KDW_LargeBlocksOfBuddyInfo(const char* text);
// A mapping of bytes (a whole number of large pages) of its own, aligned to
// a large page, whose first `large` bytes ask for large pages while the
// kernel has free blocks for them (counted as the pool's large chunks are);
// null when none can be had.
char* KDW_MapLargeAligned(size_t bytes, size_t large);
