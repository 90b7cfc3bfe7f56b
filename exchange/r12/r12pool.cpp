#include "exchange/r12/r12pool.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <mutex>
#include <string>
#include <new>
#include <stdexcept>
#include <vector>

namespace {
// Chunks of ended pools, kept for the next drawing up to a bound: handing
// them back at once lets the heap give the pages to the system, and the
// next drawing's objects would then fault on every fresh page.
// 224 MiB in all: a large drawing's worth (the objects of 200,000 prims
// with every entity kept as an object take 177 MiB; a DWG export streams
// its entities section and keeps far fewer), no more kept idle.
constexpr size_t kKeptChunks = 512;      // 32 MiB of the small ones
constexpr size_t kKeptLargeChunks = 96;  // 192 MiB of the large ones
std::mutex g_keptLock;
std::vector<char*>* g_kept = new std::vector<char*>;  // never freed: pools may end during exit
std::vector<char*>* g_keptLarge = new std::vector<char*>;

char* Kept(std::vector<char*>* kept) {
  std::lock_guard<std::mutex> hold(g_keptLock);
  if (kept->empty()) return nullptr;
  char* c = kept->back();
  kept->pop_back();
  return c;
}

char* NewChunk(size_t bytes) {
  if (char* c = Kept(g_kept)) return c;
  return static_cast<char*>(::operator new(bytes));
}

// How many 2 MiB blocks the kernel holds free now (of order 9 and up, in
// /proc/buddyinfo), -1 when it does not tell. A large page asked for
// beyond those is made by compacting memory on the spot, which on a
// system whose page cache fills its memory (the usual state) costs four
// to five times the small pages' setting up: 115-160 ms for the 28 chunks
// of a 20 MB drawing instead of 25.
long FreeLargeBlocks() {
  FILE* f = std::fopen("/proc/buddyinfo", "re");
  if (!f) return -1;
  std::string text;
  char line[512];
  while (std::fgets(line, sizeof line, f)) text += line;
  std::fclose(f);
  return KDW_LargeBlocksOfBuddyInfo(text.c_str());
}

// Whether the next large chunk asks for a large page: while the kernel has
// free 2 MiB blocks to give. Its count is read again after every
// kRecount chunks (a read costs a few dozen microseconds).
std::mutex g_largeLock;
long g_largeLeft = 0;
int g_untilRecount = 0;
constexpr int kRecount = 8;
bool AskLargePage() {
  std::lock_guard<std::mutex> hold(g_largeLock);
  if (g_untilRecount-- <= 0) {
    g_untilRecount = kRecount - 1;
    const long n = FreeLargeBlocks();
    // Not told: asked for as before.
    g_largeLeft = n < 0 ? long(kRecount) : n;
  }
  if (g_largeLeft <= 0) return false;
  --g_largeLeft;
  return true;
}

}  // namespace

char* KDW_MapLargeAligned(size_t bytes, size_t large) {
  constexpr size_t kAlign = size_t(2) << 20;  // a large page
  void* wide = ::mmap(nullptr, bytes + kAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (wide == MAP_FAILED) return nullptr;
  const uintptr_t at = uintptr_t(wide), start = (at + kAlign - 1) & ~uintptr_t(kAlign - 1);
  if (start > at) ::munmap(wide, start - at);
  ::munmap(reinterpret_cast<void*>(start + bytes), at + kAlign - start);
  void* m = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
  if (large && AskLargePage()) ::madvise(m, large, MADV_HUGEPAGE);
#endif
  return static_cast<char*>(m);
}

namespace {
// A chunk's mapping of its own, a large page where the kernel has one free,
// with every page made present in one call (the kernel would otherwise take
// a fault on each 4 KiB page as the objects first touch it); null when none
// can be had. With a large page the chunk costs the kernel one page to clear
// instead of 512 to set up.
char* MapChunk(size_t bytes) {
  char* m = KDW_MapLargeAligned(bytes, bytes);
#ifdef MADV_POPULATE_WRITE
  // Only a start: where the kernel cannot, the pages fault one by one.
  if (m) ::madvise(m, bytes, MADV_POPULATE_WRITE);
#endif
  return m;
}

// Large chunks are made on the reading thread, when it needs one, on any
// number of processors. A helper that made them ahead on a second
// processor was measured to lose there: a large page the kernel hands out
// is cleared in about 0.1 ms, so there is little to take off the reading,
// while on a virtual machine whose host takes freed large blocks back the
// same page can cost 3 to 6 ms to bring in, and the reading then waited on
// the helper for tens of milliseconds, its wake-ups moving the reader
// between the processors (two-processor runs slower and more scattered
// than one-processor ones).
char* NewLargeChunk(size_t bytes) {
  if (char* c = Kept(g_keptLarge)) return c;
  return MapChunk(bytes);
}
}  // namespace

long KDW_LargeBlocksOfBuddyInfo(const char* text) {
  long blocks = 0;
  bool told = false;
  // Lines "Node 0, zone   Normal  n0 n1 ... n10": the free blocks by order.
  for (const char* p = std::strstr(text, "zone"); p; p = std::strstr(p, "zone")) {
    p += 4;
    while (*p == ' ') ++p;
    while (*p && *p != ' ' && *p != '\n') ++p;  // the zone's name
    for (int order = 0;; ++order) {
      char* end;
      const long n = std::strtol(p, &end, 10);
      if (end == p || n < 0) break;
      p = end;
      if (order >= 9 && order < 9 + 40) blocks += n << (order - 9), told = true;
      if (*p == '\n') break;
    }
  }
  return told ? blocks : -1;
}

CR12EntityPool::~CR12EntityPool() {
  std::lock_guard<std::mutex> hold(g_keptLock);
  for (char* c : m_chunks) {
    if (g_kept->size() < kKeptChunks)
      g_kept->push_back(c);
    else
      ::operator delete(c);
  }
  for (char* c : m_large) {
    if (g_keptLarge->size() < kKeptLargeChunks)
      g_keptLarge->push_back(c);
    else
      ::munmap(c, kLargeChunk);
  }
}

// Taken for every object read: the chunk's refill, rare, is kept apart so
// that the common path saves no registers.
__attribute__((noinline)) void CR12EntityPool::NewRoom() {
  char* large = m_largeNow || m_chunks.size() >= kSmallChunks ? NewLargeChunk(kLargeChunk) : nullptr;
  if (large) {
    m_large.push_back(large);
    m_next = large;
    m_end = large + kLargeChunk;
  } else {
    m_chunks.push_back(NewChunk(kChunk));
    m_next = m_chunks.back();
    m_end = m_next + kChunk;
  }
}

void* CR12EntityPool::FromHeap(size_t sizeClass) {
  Header* h = static_cast<Header*>(::operator new(sizeClass* kGrain));
  h->word = 0;
  return h + 1;
}

void CR12EntityPool::Give(Header* h) {
  if (m_ending) return;  // counted gone with the rest at the end
  --m_live;
  if (m_released) {
    if (!m_live) delete this;
    return;
  }
  const size_t sizeClass = h->SizeClass();
  *reinterpret_cast<void**>(h) = m_free[sizeClass];
  m_free[sizeClass] = h;
}

void* CR12EntityPool::AllocateApart(CR12EntityPool* pool, size_t n) {
  void* p = Allocate(pool, n);
  if (CR12EntityPool* q = PoolOf(p)) ++q->m_apart;
  return p;
}

void CR12EntityPool::FreeApart(void* p) {
  if (!p) return;
  if (CR12EntityPool* q = PoolOf(p)) --q->m_apart;
  Free(p);
}

void CR12EntityPool::Free(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  if (CR12EntityPool* pool = h->Pool())
    pool->Give(h);
  else
    ::operator delete(h);
}

void CR12EntityPool::Release() {
  m_released = true;
  if (!m_live) delete this;
}

void CR12EntityPool::Expect(size_t objects) {
  if (m_released) return;
  try {
    m_owners.reserve(m_owners.size() + objects);
  } catch (const std::bad_alloc&) {
    // Only a hint: the list grows as it needs.
  } catch (const std::length_error&) {
  }
  // Objects take a hundred bytes or more.
  ExpectBytes(objects * 64);
}

void CR12EntityPool::ExpectBytes(size_t bytes) {
  if (!m_released && bytes > kSmallChunks * kChunk) m_largeNow = true;
}

void CR12EntityPool::NoteOwner(void* object, uint32_t* slot) {
  if (!object || *slot) return;
  CR12EntityPool* pool = PoolOf(object);
  if (!pool || pool->m_released) return;
  pool->m_owners.push_back({object, slot});
  *slot = uint32_t(pool->m_owners.size());
}

void CR12EntityPool::Unnote(void* object, size_t at) {
  if (at >= m_owners.size() || m_owners[at].object != object) return;
  // The last noted object takes the place.
  m_owners[at] = m_owners.back();
  m_owners.pop_back();
  if (at < m_owners.size()) *m_owners[at].slot = uint32_t(at + 1);
}

void CR12EntityPool::EndAll(void (*destroy)(void*)) {
  // The objects' destructors leave the list alone (ForgetOwner) and their
  // space is not given back one by one (Give): all of it goes at once.
  m_ending = true;
  for (const Owner& o : m_owners) destroy(o.object);
  m_owners.clear();
  m_ending = false;
  m_live = 0;
  m_apart = 0;
}
