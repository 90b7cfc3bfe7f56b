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
  // The place of h among entries [from, n) of a block whose range holds
  // it, -1 when none: the next few entries, then by halving (a block holds
  // its handles in order as a file or the defaults entered them), else
  // entry by entry.
  auto within = [h](const CRweHandleEntry* e, int32_t from, int32_t n) {
    // The next few first: lookups in order find theirs there.
    for (int32_t i = from, near = from + 8 < n ? from + 8 : n; i < near; ++i)
      if (e[i].handle == h) return i;
    const CRweHandleEntry* at =
        std::lower_bound(e + from, e + n, h, [](const CRweHandleEntry& x, RWE_HANDLE v) { return x.handle < v; });
    if (at != e + n && at->handle == h) return int32_t(at - e);
    for (int32_t i = from; i < n; ++i)
      if (e[i].handle == h) return i;
    return -1;
  };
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
  // The cursor's block when its range holds h, from the cursor on; then the
  // block the halving of the blocks' first handles gives (they ascend while
  // handles are entered in order, as a read and new handles enter them), so
  // that a lookup in a random order costs no pass over the blocks.
  {
    const CRweHandleEntry* e = blocks_[curBlock_];
    const int32_t n = usedOf(curBlock_);
    if (n > 0 && e[curEntry_].handle <= h && h <= e[n - 1].handle) {
      const int32_t i = within(e, curEntry_, n);
      if (i >= 0) return hit(curBlock_, i);
    }
    int32_t lo = 0, hi = lastBlock_;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo + 1) / 2;
      if (usedOf(mid) > 0 && blocks_[mid][0].handle <= h)
        lo = mid;
      else
        hi = mid - 1;
    }
    e = blocks_[lo];
    const int32_t m = usedOf(lo);
    if (m > 0 && e[0].handle <= h && h <= e[m - 1].handle) {
      const int32_t i = within(e, 0, m);
      if (i >= 0) return hit(lo, i);
    }
  }
  // 1. Forward from the cursor when its handle is not above h: the rest of
  // its block, then the later blocks whose range holds h (a lookup in a
  // random order would otherwise read every entry after the cursor; a block
  // out of order is still read by step 3).
  if (blocks_[curBlock_][curEntry_].handle <= h) {
    for (int32_t b = curBlock_; b <= lastBlock_; ++b) {
      const CRweHandleEntry* e = blocks_[b];
      const int32_t n = usedOf(b);
      if (b != curBlock_ && (n == 0 || h < e[0].handle || h > e[n - 1].handle)) continue;
      const int32_t i = within(e, b == curBlock_ ? curEntry_ : 0, n);
      if (i >= 0) return hit(b, i);
    }
  }
  // 2. The blocks up to the cursor's, skipping those whose range misses h.
  for (int32_t b = 0; b <= curBlock_ && b <= lastBlock_; ++b) {
    const CRweHandleEntry* e = blocks_[b];
    int32_t n = usedOf(b);
    if (n == 0 || h < e[0].handle || h > e[n - 1].handle) continue;
    const int32_t i = within(e, 0, n);
    if (i >= 0) return hit(b, i);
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
