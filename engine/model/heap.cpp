#include "engine/model/heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

long g_failAfter = -1;  // test hook: successful allocations left, -1 off

bool AllocationRefused() {
  if (g_failAfter < 0) return false;
  if (g_failAfter == 0) return true;
  --g_failAfter;
  return false;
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

// A large block gets pages of its own, faulted in by the one mapping call:
// they are zero already and are about to be filled, so one pass of the
// system over them replaces a fault per page. No huge pages are asked for:
// on a machine that hands its unused memory back to a host, they come from
// memory that must be faulted in again page by page, which costs more than
// the small pages the system has at hand.
void* MapLarge(size_t bytes, size_t* mapped) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t total = (bytes + page - 1) & ~(page - 1);
  void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  *mapped = total;
  return p;
}

}  // namespace

CRweHeap::~CRweHeap() { Clear(); }

void* CRweHeap::Alloc(size_t size) noexcept {
  if (size > (static_cast<size_t>(1) << 40) || AllocationRefused()) return nullptr;
  size_t mapped = 0;
  Chunk* c;
  if (size >= kLargeBlock)
    c = static_cast<Chunk*>(MapLarge(sizeof(Chunk) + size, &mapped));
  else
    c = static_cast<Chunk*>(std::calloc(1, sizeof(Chunk) + size));
  if (!c) return nullptr;  // fresh pages read as zero
  c->size = size;
  c->mapped = mapped;
  c->next = first_;
  c->prev = nullptr;
  if (first_) first_->prev = c;
  first_ = c;
  bytes_ += size;
  return c + 1;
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
  Release(c);
}

void CRweHeap::Release(Chunk* c) noexcept {
  if (c->mapped)
    munmap(c, c->mapped);
  else
    std::free(c);
}

void CRweHeap::Clear() noexcept {
  while (first_) {
    Chunk* n = first_->next;
    Release(first_);
    first_ = n;
  }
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

void RWE_TestFailAllocations(long count) noexcept { g_failAfter = count < 0 ? -1 : count; }
