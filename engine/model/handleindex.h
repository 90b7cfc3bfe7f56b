// The places of a table's records by handle, so that a lookup by handle
// does not walk the table: a caller of the interface that looks every
// layer or block up by its handle, or walks extended data that names its
// applications and layers by handle, made a walk per lookup quadratic.
//
// A record's handle is a plain field that readers and the save set in
// place, so the index is a cache that checks itself. It is built on the
// first lookup in a table of kFromRecords records or more and takes the
// records appended since then by itself; a place it gives is used only when
// the record there still has the handle. Anything else (a handle that
// changed, one the index does not hold) is answered by the walk, as before,
// and a record the walk finds is entered for the next lookup. So the answer
// is always the walk's (the first record of the handle in table order, as
// long as no record takes an earlier record's handle in place). Its table
// drops the index when records change places (an insertion before the end,
// a place or the count set). Memory comes from the engine's private heap;
// when it is refused the table is walked.
//
// It is built lazily by lookups: not for threads that look up at once.
#pragma once

#include <cstdint>

#include "engine/model/rwe_types.h"

class CRweHandleIndex {
 public:
  static constexpr int32_t kFromRecords = 32;

  CRweHandleIndex() = default;
  ~CRweHandleIndex();
  CRweHandleIndex(const CRweHandleIndex&) = delete;
  CRweHandleIndex& operator=(const CRweHandleIndex&) = delete;

  // Drops the index (memory given back); the next lookup builds it again.
  void Clear() noexcept;

  // The place of the first record of records[0, count) with the handle
  // (null records passed over), -1 when none.
  template <class R>
  int32_t Find(R* const* records, int32_t count, RWE_HANDLE h) const noexcept {
    const bool indexed = count >= kFromRecords && Sync(records, count);
    if (indexed) {
      const int32_t at = Lookup(h);
      if (at >= 0 && at < count && records[at] && records[at]->handle == h) return at;
    }
    for (int32_t i = 0; i < count; ++i)
      if (records[i] && records[i]->handle == h) {
        if (indexed) Enter(h, i);
        return i;
      }
    return -1;
  }

 private:
  struct Slot {
    RWE_HANDLE handle;
    int32_t at;  // -1: free
  };
  // Brings the index up to records[0, count): built, or the records
  // appended since entered. False when memory is refused.
  template <class R>
  bool Sync(R* const* records, int32_t count) const noexcept {
    if (slots_ && built_ == count) return true;
    // Built again when the records since would fill it past half (a free
    // slot always ends a probe).
    if (!slots_ || built_ > count || (uint64_t(used_) + uint64_t(count - built_)) * 2 > uint64_t(mask_) + 1)
      if (!Reserve(count)) return false;
    for (; built_ < count; ++built_)
      if (records[built_]) Add(records[built_]->handle, built_);
    return true;
  }
  // Room for n records at most half full, every slot free; false when
  // refused (the index is then dropped).
  bool Reserve(int32_t n) const noexcept;
  // The place of the handle, the first one entered; -1 when absent.
  int32_t Lookup(RWE_HANDLE h) const noexcept;
  // Enters the handle at the place unless it has one.
  void Add(RWE_HANDLE h, int32_t at) const noexcept;
  // Sets the handle's place (a record the walk found).
  void Enter(RWE_HANDLE h, int32_t at) const noexcept;
  uint32_t Home(RWE_HANDLE h) const noexcept { return uint32_t((h * 0x9E3779B97F4A7C15ULL) >> 32) & mask_; }

  mutable Slot* slots_ = nullptr;
  mutable uint32_t mask_ = 0;  // slots - 1 (a power of two)
  mutable int32_t built_ = 0;  // records entered: [0, built_)
  mutable uint32_t used_ = 0;
};
