/*
 * Keeps an open-addressed hash table from handle to record place. Lookup, Add and Enter probe
 * linearly from Home(h) until they meet the handle or a free slot, so they need a successful
 * Reserve first and at least one slot left free.
 */
#include "engine/model/handleindex.h"

#include "engine/model/heap.h"

CRweHandleIndex::~CRweHandleIndex() { Clear(); }

void CRweHandleIndex::Clear() noexcept {
  RWE_Delete(slots_);
  slots_ = nullptr;
  mask_ = 0;
  built_ = 0;
  used_ = 0;
}

bool CRweHandleIndex::Reserve(int32_t n) const noexcept {
  // For n = 100 the size doubles from 64 to 512, the first power of two not below 400, and mask_
  // becomes 511.
  uint64_t size = 64;
  while (size < uint64_t(n < 0 ? 0 : n) * 4) size *= 2;  // room to grow to half full
  Slot* s = size <= (uint64_t(1) << 31) ? static_cast<Slot*>(RWE_New(sizeof(Slot) * size)) : nullptr;
  // Old entries are not carried over; with built_ at 0, Sync adds the records again from place 0.
  RWE_Delete(slots_);
  slots_ = s;
  used_ = 0;
  built_ = 0;
  mask_ = s ? uint32_t(size - 1) : 0;
  if (!s) return false;
  for (uint64_t i = 0; i < size; ++i) s[i].at = -1;
  return true;
}

int32_t CRweHandleIndex::Lookup(RWE_HANDLE h) const noexcept {
  for (uint32_t i = Home(h);; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (s.at < 0) return -1;
    if (s.handle == h) return s.at;
  }
}

void CRweHandleIndex::Add(RWE_HANDLE h, int32_t at) const noexcept {
  for (uint32_t i = Home(h);; i = (i + 1) & mask_) {
    Slot& s = slots_[i];
    if (s.at < 0) {
      s = Slot{h, at};
      ++used_;
      return;
    }
    // Sync adds places in ascending order, so keeping the existing entry lets a duplicate handle
    // give its first record.
    if (s.handle == h) return;
  }
}

void CRweHandleIndex::Enter(RWE_HANDLE h, int32_t at) const noexcept {
  for (uint32_t i = Home(h);; i = (i + 1) & mask_) {
    Slot& s = slots_[i];
    if (s.at < 0) {
      // Only while the table stays at most half full: else the next
      // lookup's Sync builds it again.
      if ((uint64_t(used_) + 1) * 2 > uint64_t(mask_) + 1) return;
      s = Slot{h, at};
      ++used_;
      return;
    }
    if (s.handle == h) {
      // Unlike Add this overwrites, because Find gets here only after the stored place failed its
      // check.
      s.at = at;
      return;
    }
  }
}
