#include "engine/model/handlemap.h"

#include <algorithm>
#include <cstring>

#include "engine/model/drawing.h"
#include "engine/model/pool.h"

namespace {
constexpr size_t kBlockBytes = sizeof(CRweHandleEntry) * CRweHandleMap::kBlockEntries;
}

CRweHandleMap::CRweHandleMap(CRwePool* pool) : pool_(pool) {
  capacity_ = 1024;
  blocks_ = static_cast<CRweHandleEntry**>(pool_->MapAlloc(sizeof(CRweHandleEntry*) * capacity_));
  if (!blocks_) return;
  blocks_[0] = static_cast<CRweHandleEntry*>(pool_->MapBlock(kBlockBytes));
  if (!blocks_[0]) blocks_ = nullptr;
}

int32_t CRweHandleMap::Add(const RWE_HANDLE* h, RWE_MAPVALUE v) noexcept {
  if (!h) return RWE_INVALID_PARAMETER;
  // The seed only grows: a handle entered at or above it moves it past, so
  // that NewHandle never gives out a handle a reader has entered.
  CRweDrawing* d = RWE_CurrentDrawing();
  if (d && d->seed <= *h && *h != UINT64_MAX) d->seed = *h + 1;
  return Append(*h, v);
}

int32_t CRweHandleMap::AppendSlow(RWE_HANDLE h, RWE_MAPVALUE v) noexcept {
  if (!blocks_) return RWE_DRAWING_CORRUPTED;
  if (used_ == kBlockEntries) {
    // Open the next block; the block table grows when it is full.
    if (lastBlock_ + 1 == capacity_) {
      if (capacity_ > INT32_MAX / 2 / kBlockEntries) return RWE_DRAWING_CORRUPTED;
      int32_t cap = capacity_ * 2;
      auto** nb = static_cast<CRweHandleEntry**>(pool_->MapAlloc(sizeof(CRweHandleEntry*) * cap));
      if (!nb) return RWE_DRAWING_CORRUPTED;
      std::memcpy(nb, blocks_, sizeof(CRweHandleEntry*) * capacity_);
      pool_->MapFree(blocks_);
      blocks_ = nb;
      capacity_ = cap;
    }
    auto* b = static_cast<CRweHandleEntry*>(pool_->MapBlock(kBlockBytes));
    if (!b) return RWE_DRAWING_CORRUPTED;
    blocks_[++lastBlock_] = b;
    used_ = 0;
  }
  blocks_[lastBlock_][used_].handle = h;
  blocks_[lastBlock_][used_].value = v;
  ++used_;
  return RWE_OK;
}

bool CRweHandleMap::Locate(RWE_HANDLE h, int32_t* block, int32_t* entry) noexcept {
  if (!blocks_ || Count() == 0) return false;
  auto usedOf = [this](int32_t b) { return b == lastBlock_ ? used_ : kBlockEntries; };
  auto hit = [&](int32_t b, int32_t i) {
    curBlock_ = b;
    curEntry_ = i;
    *block = b;
    *entry = i;
    return true;
  };
  // The entry entered last: what a new object's handle usually is.
  if (used_ > 0 && blocks_[lastBlock_][used_ - 1].handle == h) return hit(lastBlock_, used_ - 1);
  if (curBlock_ > lastBlock_ || curEntry_ >= usedOf(curBlock_)) curBlock_ = curEntry_ = 0;
  // 1. Forward from the cursor when its handle is not above h.
  if (blocks_[curBlock_][curEntry_].handle <= h) {
    for (int32_t b = curBlock_; b <= lastBlock_; ++b) {
      const CRweHandleEntry* e = blocks_[b];
      for (int32_t i = b == curBlock_ ? curEntry_ : 0, n = usedOf(b); i < n; ++i)
        if (e[i].handle == h) return hit(b, i);
    }
  }
  // 2. The blocks up to the cursor's, skipping those whose range misses h.
  for (int32_t b = 0; b <= curBlock_ && b <= lastBlock_; ++b) {
    const CRweHandleEntry* e = blocks_[b];
    int32_t n = usedOf(b);
    if (n == 0 || h < e[0].handle || h > e[n - 1].handle) continue;
    for (int32_t i = 0; i < n; ++i)
      if (e[i].handle == h) return hit(b, i);
  }
  // 3. Entries out of order: every block, one by one.
  for (int32_t b = 0; b <= lastBlock_; ++b) {
    const CRweHandleEntry* e = blocks_[b];
    for (int32_t i = 0, n = usedOf(b); i < n; ++i)
      if (e[i].handle == h) return hit(b, i);
  }
  return false;
}

RWE_MAPVALUE CRweHandleMap::Find(const RWE_HANDLE* h) {
  RWE_MAPVALUE v = 0;
  if (!h || !TryFind(*h, &v)) throw CRweFailure(kRweHandleNotFound);
  return v;
}

bool CRweHandleMap::TryFind(RWE_HANDLE h, RWE_MAPVALUE* v) noexcept {
  int32_t b, i;
  if (!Locate(h, &b, &i)) return false;
  if (v) *v = blocks_[b][i].value;
  return true;
}

bool CRweHandleMap::SetValue(RWE_HANDLE h, RWE_MAPVALUE v) noexcept {
  int32_t b, i;
  if (!Locate(h, &b, &i)) return false;
  blocks_[b][i].value = v;
  return true;
}

CRweHandleEntry* CRweHandleMap::Entry(int32_t index) noexcept {
  if (!blocks_ || index < 0 || index >= Count()) return nullptr;
  return &blocks_[index / kBlockEntries][index % kBlockEntries];
}

void CRweHandleMap::Sort() noexcept {
  int32_t n = Count();
  if (n < 2) return;
  // Sorted through one flat copy; when no memory is left for it, an
  // insertion sort in place does the same work more slowly.
  auto* flat = static_cast<CRweHandleEntry*>(RWE_New(sizeof(CRweHandleEntry) * n));
  if (flat) {
    for (int32_t i = 0; i < n; ++i) flat[i] = *Entry(i);
    std::stable_sort(flat, flat + n,
                     [](const CRweHandleEntry& a, const CRweHandleEntry& b) { return a.handle < b.handle; });
    for (int32_t i = 0; i < n; ++i) *Entry(i) = flat[i];
    RWE_Delete(flat);
  } else {
    for (int32_t i = 1; i < n; ++i) {
      CRweHandleEntry e = *Entry(i);
      int32_t j = i;
      for (; j > 0 && Entry(j - 1)->handle > e.handle; --j) *Entry(j) = *Entry(j - 1);
      *Entry(j) = e;
    }
  }
  curBlock_ = curEntry_ = 0;
}

void CRweHandleMap::ClearValues(RWE_MAPVALUE v) noexcept {
  for (int32_t i = 0, n = Count(); i < n; ++i) Entry(i)->value = v;
}
