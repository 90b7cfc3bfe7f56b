#include "engine/model/pool.h"

#include <cstring>

namespace {
// 63 blocks and the heap's block header fill one huge page.
constexpr int32_t kBlocksPerPiece = 63;
}

CRwePool::CRwePool() { block_ = NewBlock(); }

char* CRwePool::NewBlock() noexcept {
  if (superLeft_ == 0) {
    super_ = static_cast<char*>(poolHeap_.Alloc(static_cast<size_t>(kBlockSize) * kBlocksPerPiece));
    if (!super_) return nullptr;
    superLeft_ = kBlocksPerPiece;
  }
  char* b = super_;
  super_ += kBlockSize;
  --superLeft_;
  return b;
}

CRwePool::~CRwePool() = default;  // both heaps release everything

void* CRwePool::Alloc(int32_t size) noexcept {
  if (size < 0 || !block_) return nullptr;
  // Sizes are kept multiples of 8 so that every piece is aligned for the
  // doubles and pointers the records hold.
  int32_t n = size == 0 ? 8 : static_cast<int32_t>((static_cast<int64_t>(size) + 7) & ~7LL);
  if (size >= kDirectSize) return poolHeap_.Alloc(static_cast<size_t>(size));
  if (n < tailSize_) {
    tailSize_ -= n;
    return tail_ + tailSize_;
  }
  if (used_ + n > kBlockSize) {
    // The block is finished; keep the larger of the old tail and its rest.
    // Only once a new block is had: a refused block leaves the rest the
    // block's own, so that no memory is handed out twice.
    char* b = NewBlock();
    if (!b) return nullptr;
    int32_t rest = (kBlockSize - used_) & ~7;
    if (rest > tailSize_) {
      tail_ = block_ + used_;
      tailSize_ = rest;
    }
    block_ = b;
    used_ = 0;
  }
  used_ += n;
  return block_ + used_ - n;
}

char* CRwePool::CopyText(const char* text) noexcept {
  if (!text) return nullptr;
  size_t len = std::strlen(text);
  if (len >= static_cast<size_t>(INT32_MAX)) return nullptr;
  auto* p = static_cast<char*>(Alloc(static_cast<int32_t>(len + 1)));
  if (p) std::memcpy(p, text, len + 1);
  return p;
}

void* CRwePool::MapAlloc(size_t size) noexcept { return mapHeap_.Alloc(size); }
