#include "exchange/r12/r12pool.h"

#include <mutex>
#include <new>

namespace {
// Chunks of ended pools, kept for the next drawing up to a bound: handing
// them back at once lets the heap give the pages to the system, and the
// next drawing's objects would then fault on every fresh page.
constexpr size_t kKeptChunks = 2048;  // 128 MiB: a large drawing's worth, no more kept idle
std::mutex g_keptLock;
std::vector<char*>* g_kept = new std::vector<char*>;  // never freed: pools may end during exit

char* NewChunk(size_t bytes) {
  {
    std::lock_guard<std::mutex> hold(g_keptLock);
    if (!g_kept->empty()) {
      char* c = g_kept->back();
      g_kept->pop_back();
      return c;
    }
  }
  return static_cast<char*>(::operator new(bytes));
}
}  // namespace

CR12EntityPool::~CR12EntityPool() {
  std::lock_guard<std::mutex> hold(g_keptLock);
  for (char* c : m_chunks) {
    if (g_kept->size() < kKeptChunks) g_kept->push_back(c);
    else ::operator delete(c);
  }
}

void* CR12EntityPool::Allocate(CR12EntityPool* pool, size_t n) {
  const size_t sizeClass = (n + sizeof(Header) + kGrain - 1) / kGrain;
  Header* h;
  if (pool && sizeClass < kClasses) {
    h = static_cast<Header*>(pool->Take(sizeClass));
  } else {
    h = static_cast<Header*>(::operator new(sizeClass * kGrain));
    pool = nullptr;
  }
  h->pool = pool;
  h->sizeClass = sizeClass;
  return h + 1;
}

void* CR12EntityPool::Take(size_t sizeClass) {
  ++m_live;
  if (void* p = m_free[sizeClass]) {
    m_free[sizeClass] = *static_cast<void**>(p);
    return p;
  }
  const size_t bytes = sizeClass * kGrain;
  if (size_t(m_end - m_next) < bytes) {
    m_chunks.push_back(NewChunk(kChunk));
    m_next = m_chunks.back();
    m_end = m_next + kChunk;
  }
  void* p = m_next;
  m_next += bytes;
  return p;
}

void CR12EntityPool::Give(Header* h) {
  --m_live;
  if (m_released) {
    if (!m_live) delete this;
    return;
  }
  *reinterpret_cast<void**>(h) = m_free[h->sizeClass];
  m_free[h->sizeClass] = h;
}

void CR12EntityPool::Free(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  if (h->pool) h->pool->Give(h);
  else ::operator delete(h);
}

void CR12EntityPool::Release() {
  m_released = true;
  if (!m_live) delete this;
}
