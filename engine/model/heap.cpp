#include "engine/model/heap.h"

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
  size_t pad;  // keeps the user memory aligned to 16
};


CRweHeap::~CRweHeap() { Clear(); }

void* CRweHeap::Alloc(size_t size) noexcept {
  if (size > (static_cast<size_t>(1) << 40) || AllocationRefused()) return nullptr;
  auto* c = static_cast<Chunk*>(std::calloc(1, sizeof(Chunk) + size));
  if (!c) return nullptr;
  c->size = size;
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
  if (c->prev) c->prev->next = c->next;
  else first_ = c->next;
  if (c->next) c->next->prev = c->prev;
  bytes_ -= c->size;
  std::free(c);
}

void CRweHeap::Clear() noexcept {
  while (first_) {
    Chunk* n = first_->next;
    std::free(first_);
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
