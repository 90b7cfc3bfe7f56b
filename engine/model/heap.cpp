#include "engine/model/heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// Test hook: successful allocations left, -1 off. Atomic, as a split read
// allocates on several threads: each allocation takes exactly one.
std::atomic<long> g_failAfter{-1};

bool AllocationRefused() {
  long left = g_failAfter.load(std::memory_order_relaxed);
  for (;;) {
    if (left < 0) return false;
    if (left == 0) return true;
    if (g_failAfter.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return false;
  }
}

}  // namespace

// Every block carries a header that links it into its heap, so that the
// heap can give everything back at once. 32 bytes keep the user memory
// aligned to 16.
struct CRweHeap::Chunk {
  Chunk* prev;
  Chunk* next;
  size_t size;
  size_t mapped;  // bytes mapped for a large block, 0 for a small one
};

namespace {

constexpr size_t kLargeBlock = static_cast<size_t>(1) << 20;

// A large block gets a mapping of its own, placed on 2 MB boundaries and
// marked for huge pages. Every page of a mapping costs a fault on first
// touch (on a virtual machine also one of the host), and the pool's pieces
// are about 2 MB and filled whole: one huge page per piece replaces 512
// faults. The memory is not faulted in ahead, so the pages the system finds
// are the huge ones; fresh pages read as zero. A block that would leave most
// of its last huge page unused gets small pages.
constexpr size_t kHuge = static_cast<size_t>(2) << 20;

// kFit: huge pages unless most of the last would lie unused; kSmall: small
// pages always, for a block of which much may stay untouched.
enum class Pages { kFit, kHuge, kSmall };

void* MapLarge(size_t bytes, size_t* mapped, Pages pages = Pages::kFit) {
  size_t total = (bytes + kHuge - 1) & ~(kHuge - 1);
  if (pages == Pages::kSmall || (pages == Pages::kFit && total - bytes > total / 8)) {
    // Most of a last huge page would lie unused: small pages.
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    total = (bytes + page - 1) & ~(page - 1);
    void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // Where the system gives huge pages unasked, the untouched part would
    // be resident all the same.
    if (pages == Pages::kSmall) madvise(p, total, MADV_NOHUGEPAGE);
    *mapped = total;
    return p;
  }
  // Over-map by one huge page and trim, so that the block starts on a
  // boundary: the highest boundary of the mapping, so that the block lies
  // against the one mapped before it (new mappings come below the last),
  // and blocks kept together make few ranges to mark free.
  void* raw = mmap(nullptr, total + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (start + kHuge) & ~(kHuge - 1);
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t end = start + total + kHuge;
  if (end > aligned + total) munmap(reinterpret_cast<void*>(aligned + total), end - (aligned + total));
  void* p = reinterpret_cast<void*>(aligned);
  madvise(p, total, MADV_HUGEPAGE);
  *mapped = total;
  return p;
}

// Huge-page blocks given back by a closed drawing are kept for the next
// read, up to kKeptHuge of them: their pages are mapped already, so the next
// drawing neither faults them in again nor waits for the system to clear
// them, and only the part it uses is cleared, just before it is filled.
// While kept they are marked free for the system, which may take them back
// under memory pressure (they then come back as fresh zero pages). A plain
// array, set up before any code runs and without destructor, so that heaps
// destroyed at exit may still use it.
constexpr int kKeptHuge = 40;
// The addresses are held here, not in the blocks: a write into a block
// after it was marked free would take the mark back.
struct KeptHuge {
  void* blocks[kKeptHuge] = {};
  int count = 0;
} g_kept;

void* TakeKeptHuge() { return g_kept.count > 0 ? g_kept.blocks[--g_kept.count] : nullptr; }

// Keeps a block unmarked; MarkKeptFree marks the ones kept since `from`.
bool KeepHuge(void* p) {
  if (g_kept.count >= kKeptHuge) return false;
  g_kept.blocks[g_kept.count++] = p;
  return true;
}

// Marks the blocks kept from index `from` on free for the system. Each call
// of the mark costs the system a flush of the address translations (dear on
// a virtual machine), so the blocks are sorted and each run of adjacent ones
// is marked by one call.
void MarkKeptFree(int from) {
  void** b = g_kept.blocks + from;
  int n = g_kept.count - from;
  for (int i = 1; i < n; ++i)  // insertion sort: at most kKeptHuge blocks
    for (int j = i; j > 0 && b[j - 1] > b[j]; --j) std::swap(b[j - 1], b[j]);
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && static_cast<char*>(b[j - 1]) + kHuge == b[j]) ++j;
    madvise(b[i], kHuge * static_cast<size_t>(j - i), MADV_FREE);
    i = j;
  }
}

}  // namespace

CRweHeap::~CRweHeap() { Clear(); }

bool CRweHeap::HasKept() noexcept { return g_kept.count > 0; }

void CRweHeap::ReleaseKept() noexcept {
  while (void* p = TakeKeptHuge()) munmap(p, kHuge);
}

void* CRweHeap::AllocUncleared(size_t size, bool* cleared) noexcept {
  *cleared = true;
  if (size >= kLargeBlock && sizeof(Chunk) + size <= kHuge && sizeof(Chunk) + size > kHuge - kHuge / 8 &&
      g_kept.count > 0 && !AllocationRefused()) {
    auto* c = static_cast<Chunk*>(TakeKeptHuge());
    c->size = size;
    c->mapped = kHuge;
    c->next = first_;
    c->prev = nullptr;
    if (first_) first_->prev = c;
    first_ = c;
    bytes_ += size;
    *cleared = false;
    return c + 1;
  }
  return Alloc(size);
}

void* CRweHeap::Alloc(size_t size) noexcept { return AllocOn(size, false, 0); }

void* CRweHeap::AllocSmallPages(size_t size, size_t expected) noexcept { return AllocOn(size, true, expected); }

void* CRweHeap::AllocOn(size_t size, bool smallPages, size_t expected) noexcept {
  if (size > (static_cast<size_t>(1) << 40) || AllocationRefused()) return nullptr;
  size_t mapped = 0;
  Chunk* c;
  if (size >= kLargeBlock)
    c = static_cast<Chunk*>(MapLarge(sizeof(Chunk) + size, &mapped, smallPages ? Pages::kSmall : Pages::kFit));
  else
    c = static_cast<Chunk*>(std::calloc(1, sizeof(Chunk) + size));
  if (!c) return nullptr;  // fresh pages read as zero
  if (mapped && expected) {
    // Whole pages only, so that nothing beyond the expected part is made
    // resident; a system without the call faults them in one by one.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t ahead = std::min(sizeof(Chunk) + expected, mapped) & ~(page - 1);
    if (ahead) madvise(c, ahead, MADV_POPULATE_WRITE);
  }
  c->size = size;
  c->mapped = mapped;
  c->next = first_;
  c->prev = nullptr;
  if (first_) first_->prev = c;
  first_ = c;
  bytes_ += size;
  return c + 1;
}

void CRweHeap::Release(Chunk* c) noexcept {
  // The pool poisons parts of its blocks; whoever gets the memory next
  // (this heap again, a kept block, the system) starts from plain bytes.
  RWE_UnpoisonPool(c + 1, c->size);
  if (c->mapped == kHuge && reinterpret_cast<uintptr_t>(c) % kHuge == 0 && KeepHuge(c)) return;
  if (c->mapped)
    munmap(c, c->mapped);
  else
    std::free(c);
}

void CRweHeap::Free(void* p) noexcept {
  if (!p) return;
  Chunk* c = static_cast<Chunk*>(p) - 1;
  if (c->prev)
    c->prev->next = c->next;
  else
    first_ = c->next;
  if (c->next) c->next->prev = c->prev;
  bytes_ -= c->size;
  int from = g_kept.count;
  Release(c);
  MarkKeptFree(from);
}

void CRweHeap::Clear() noexcept {
  // The links are read before any block is marked free.
  int from = g_kept.count;
  while (first_) {
    Chunk* n = first_->next;
    Release(first_);
    first_ = n;
  }
  MarkKeptFree(from);
  bytes_ = 0;
}

namespace {

// The private heap lives as long as the library: made on first use (the
// library's load) and destroyed at unload by its static destructor.
CRweHeap& PrivateHeap() {
  static CRweHeap heap;
  return heap;
}

struct WorkHeapSlot {
  CRweHeap* heap = nullptr;
  ~WorkHeapSlot() { delete heap; }
};
WorkHeapSlot g_work;

}  // namespace

CRweHeap* RWE_PrivateHeap() { return &PrivateHeap(); }
CRweHeap* RWE_WorkHeap() { return g_work.heap; }

CRweHeap* RWE_CreateWorkHeap() {
  if (!g_work.heap) g_work.heap = new (std::nothrow) CRweHeap;
  return g_work.heap;
}

void RWE_DestroyWorkHeap() {
  delete g_work.heap;
  g_work.heap = nullptr;
}

void* RWE_New(size_t size) noexcept { return PrivateHeap().Alloc(size); }
void RWE_Delete(void* p) noexcept { PrivateHeap().Free(p); }

int RWE_CheckPointer(const void* p, size_t size, int /*writable*/) noexcept {
  return p != nullptr && size != 0 ? 1 : 0;
}

CRweFileBuffer::CRweFileBuffer(size_t size) noexcept {
  if (size == 0 || size > (static_cast<size_t>(1) << 40)) return;
  if (size < kLargeBlock) {
    data_ = static_cast<uint8_t*>(std::malloc(size));
    return;
  }
  data_ = static_cast<uint8_t*>(MapLarge(size, &mapped_, Pages::kHuge));
}

void* RWE_LargeListAlloc(size_t bytes) noexcept {
  if (bytes < kLargeBlock) return std::malloc(bytes ? bytes : 1);
  size_t mapped = 0;
  return MapLarge(bytes, &mapped, Pages::kHuge);
}

void RWE_LargeListFree(void* p, size_t bytes) noexcept {
  if (!p) return;
  if (bytes < kLargeBlock)
    std::free(p);
  else
    munmap(p, (bytes + kHuge - 1) & ~(kHuge - 1));
}

CRweFileBuffer::~CRweFileBuffer() {
  if (mapped_)
    munmap(data_, mapped_);
  else
    std::free(data_);
}

void RWE_TestFailAllocations(long count) noexcept { g_failAfter = count < 0 ? -1 : count; }
