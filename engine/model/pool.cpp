#include "engine/model/pool.h"

#include <cstring>
#include <mutex>

template <class Expect>
char* CRwePool::Pieces::Take(CRweHeap& heap, size_t blockSize, int32_t maxPerPiece, bool* zero,
                             Expect toCome) noexcept {
  if (left == 0) {
    // While the heap keeps pieces of a closed drawing, the largest piece is
    // taken at once: its pages are there already, where a small piece would
    // cost fresh pages, each faulted in on first use.
    const bool kept = CRweHeap::HasKept();
    if (kept) perPiece = maxPerPiece;
    bool fresh = true;
    const size_t bytes = blockSize * static_cast<size_t>(perPiece);
    // Below three quarters a piece's small pages cost less than the memory
    // a huge one would leave unused is worth.
    const size_t come = kept ? SIZE_MAX : toCome();
    char* p = static_cast<char*>(come < bytes / 4 * 3 ? heap.AllocSmallPages(bytes, come)
                                                      : heap.AllocUncleared(bytes, &fresh));
    if (!p) return nullptr;
    // Blocks not yet taken are nobody's: poisoned until Take hands them out.
    RWE_PoisonPool(p, blockSize * static_cast<size_t>(perPiece));
    next = p;
    left = perPiece;
    cleared = fresh;
    if (perPiece < maxPerPiece) perPiece = perPiece * 2 < maxPerPiece ? perPiece * 2 : maxPerPiece;
  }
  char* b = next;
  next += blockSize;
  --left;
  ++taken;
  RWE_UnpoisonPool(b, blockSize);
  // A block of a kept piece is not cleared here: its takers clear what
  // needs it as they hand it out (the pool's pieces), or write every byte
  // they read (the handle map's).
  *zero = cleared;
  return b;
}

size_t CRwePool::ToCome(const Pieces& p, size_t blockSize, int32_t maxPerPiece) const noexcept {
  // Parts of a split read take blocks on other threads, each with a reader
  // of its own: the reading thread's place says nothing of theirs.
  if (!gauge_.position || sharedLock_ || p.perPiece < maxPerPiece) return SIZE_MAX;
  const uint64_t at = gauge_.position(gauge_.reader);
  if (at == 0) return SIZE_MAX;
  const uint64_t left = at < gauge_.fileSize ? gauge_.fileSize - at : 0;
  const double come = static_cast<double>(p.taken) * static_cast<double>(blockSize) * static_cast<double>(left) /
                      static_cast<double>(at);
  return come < static_cast<double>(SIZE_MAX / 2) ? static_cast<size_t>(come) : SIZE_MAX;
}

CRwePool::CRwePool() { block_ = NewBlock(&blockZero_); }

// A pool block is poisoned whole; each allocation unpoisons its own bytes.
char* CRwePool::NewBlock(bool* zero) noexcept {
  char* b = blocks_.Take(poolHeap_, static_cast<size_t>(kBlockSize), kMaxBlocks, zero,
                         [this] { return ToCome(blocks_, static_cast<size_t>(kBlockSize), kMaxBlocks); });
  if (b) RWE_PoisonPool(b, kBlockSize);
  return b;
}

CRwePool::~CRwePool() = default;  // both heaps release everything

void* CRwePool::AllocSlow(int32_t size, bool filled) noexcept {
  if (size < 0 || !block_) return nullptr;
  // Sizes are kept multiples of 8 so that every piece is aligned for the
  // doubles and pointers the records hold.
  int32_t n = size == 0 ? 8 : static_cast<int32_t>((static_cast<int64_t>(size) + 7) & ~7LL);
  if (size >= kDirectSize) return poolHeap_.Alloc(static_cast<size_t>(size));
  if (n < tailSize_) {
    tailSize_ -= n;
    return RWE_GivePool(tail_ + tailSize_, size, filled || tailZero_);
  }
  if (used_ + n > kBlockSize) {
    // The block is finished; keep the larger of the old tail and its rest.
    // Only once a new block is had: a refused block leaves the rest the
    // block's own, so that no memory is handed out twice.
    bool zero = true;
    char* b = NewBlock(&zero);
    if (!b) return nullptr;
    RWE_MoveToBlock(block_, used_, blockZero_, tail_, tailSize_, tailZero_, b, zero, kBlockSize);
  }
  used_ += n;
  return RWE_GivePool(block_ + used_ - n, size, filled || blockZero_);
}

char* CRwePool::CopyText(const char* text) noexcept {
  if (!text) return nullptr;
  size_t len = std::strlen(text);
  if (len >= static_cast<size_t>(INT32_MAX)) return nullptr;
  auto* p = static_cast<char*>(AllocFilled(static_cast<int32_t>(len + 1)));  // every byte copied
  if (p) std::memcpy(p, text, len + 1);
  return p;
}

namespace {
// Holds the shared lock, when one is set, for one heap call.
struct SharedHold {
  std::mutex* m;
  explicit SharedHold(void* lock) : m(static_cast<std::mutex*>(lock)) {
    if (m) m->lock();
  }
  ~SharedHold() {
    if (m) m->unlock();
  }
};
}  // namespace

void* CRwePool::MapAlloc(size_t size) noexcept {
  SharedHold hold(sharedLock_);
  return mapHeap_.Alloc(size);
}

void CRwePool::MapFree(void* p) noexcept {
  SharedHold hold(sharedLock_);
  mapHeap_.Free(p);
}

void* CRwePool::MapBlock(size_t size) noexcept {
  SharedHold hold(sharedLock_);
  bool zero;
  return mapBlocks_.Take(mapHeap_, size, kMaxMapBlocksPerPiece, &zero,
                         [&] { return ToCome(mapBlocks_, size, kMaxMapBlocksPerPiece); });
}

__thread CRwePoolCursor* g_rwePoolCursor = nullptr;

char* CRwePool::TakeBlock(bool* zero) noexcept {
  SharedHold hold(sharedLock_);
  return blocks_.Take(poolHeap_, static_cast<size_t>(kBlockSize), kMaxBlocks, zero, [] { return SIZE_MAX; });
}

char* CRwePoolCursor::NextBlock(bool* zero) noexcept {
  char* b = pool->TakeBlock(zero);
  if (b) RWE_PoisonPool(b, CRwePool::kBlockSize);
  return b;
}
