// A hash of the names of one table's records, so that a name is found
// without walking the table: a read adds a record for every new name it
// meets, each after a lookup, and a walk per lookup made such reads
// quadratic in the names.
//
// Names are folded as RWE_StrCmpNoCase compares them (letters a to z
// upper-cased, a double-byte character's trail byte kept as it is), and the
// index answers, for each folded name, the first record of that name in
// table order, which is what a walk of the table answers. Records whose
// name repeats an earlier one's are only counted (shadowed): they come into
// the index when the earlier one is renamed away.
//
// The index holds record pointers; its table tells it of every change (a
// record put at a place, a record renamed). Memory comes from the engine's
// private heap and may be refused: the index is then dropped, and its table
// walks its records until a later build succeeds.
#pragma once

#include <cstdint>

#include "engine/model/object.h"
#include "engine/model/strings.h"

class CRweNameIndex {
 public:
  // Tables below this many records are walked: their names fit in a few
  // cache lines, and the index would cost more memory than it saves time.
  static constexpr int32_t kFromRecords = 32;

  CRweNameIndex() = default;
  ~CRweNameIndex();
  CRweNameIndex(const CRweNameIndex&) = delete;
  CRweNameIndex& operator=(const CRweNameIndex&) = delete;

  // The hash of a name as RWE_StrCmpNoCase folds it, keyed by Key() and
  // mixed by Mix().
  static uint64_t Hash(const char* name) noexcept;
  // The key of this process's name hashes: random, made once, so that the
  // names of a crafted file cannot be made to share a slot (FNV-1a's low
  // bits, which choose the slot, were the same for everyone).
  static uint64_t Key() noexcept;
  // A hash's last step: every bit of it reaches the low bits.
  static uint64_t Mix(uint64_t h) noexcept {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 33);
  }

  bool Active() const noexcept { return slots_ != nullptr; }
  // Drops the index (memory given back).
  void Clear() noexcept;
  // The first record of the name in table order, null when none; only
  // meaningful while Active. Reads nothing but the index and the records'
  // names, so threads may look up at once while the table does not change.
  CRweObject* Find(const char* name) const noexcept;

  // Builds the index of records[0, count) (null records and records without
  // a name passed over); false, and inactive, when memory is refused.
  template <class R>
  bool Build(R* const* records, int32_t count) noexcept {
    Clear();
    if (!Reserve(count)) return false;
    for (int32_t i = 0; i < count; ++i)
      if (records[i] && records[i]->name && !AddLast(records[i])) return false;
    return true;
  }
  // The record now at position pos of records[0, count) (appended, or
  // inserted before others). False, and inactive, when memory is refused.
  template <class R>
  bool Added(R* const* records, int32_t count, int32_t pos) noexcept {
    CRweObject* r = records[pos];
    if (!Active() || !r || !r->name) return true;
    if (pos == count - 1) return AddLast(r);
    return AddName(r, [&](const CRweObject* other) { return Before(records, pos, other); });
  }
  // The record r of records[0, count) now has the name r->name instead of
  // oldName. False, and inactive, when memory is refused.
  template <class R>
  bool Renamed(R* const* records, int32_t count, CRweObject* r, const char* oldName) noexcept {
    if (!Active() || !r) return true;
    if (oldName && r->name && RWE_StrCmpNoCase(oldName, r->name) == 0) return true;  // one folded name
    if (oldName) {
      // The next record of the old name takes r's place, if r led it.
      auto next = [&]() -> CRweObject* {
        for (int32_t i = 0; i < count; ++i)
          if (records[i] && records[i] != r && records[i]->name && RWE_StrCmpNoCase(records[i]->name, oldName) == 0)
            return records[i];
        return nullptr;
      };
      RemoveName(r, oldName, next);
    }
    if (!r->name) return true;
    // r comes before the leader of its new name when it stands earlier in
    // the table; the last record (a new one being named) never does.
    if (count > 0 && records[count - 1] == r) return AddLast(r);
    return AddName(r, [&](const CRweObject* other) {
      for (int32_t i = 0; i < count; ++i) {
        if (records[i] == r) return true;
        if (records[i] == other) return false;
      }
      return false;
    });
  }

  // Records of a name that an earlier record already has (tests).
  int32_t Shadowed() const noexcept { return shadowed_; }

 private:
  struct Slot {
    CRweObject* record;  // null: free
    uint64_t hash;
  };
  template <class R>
  static bool Before(R* const* records, int32_t pos, const CRweObject* other) noexcept {
    // The record at pos leads unless the other stands before it.
    for (int32_t i = 0; i < pos; ++i)
      if (records[i] == other) return false;
    return true;
  }
  // Room for n names at most half full; false when refused.
  bool Reserve(int32_t n) noexcept;
  // r's name after every record it has: counted when its name is taken.
  bool AddLast(CRweObject* r) noexcept;
  // r's name, r leading it when leads(current leader) says so.
  template <class Leads>
  bool AddName(CRweObject* r, Leads leads) noexcept {
    const uint64_t h = Hash(r->name);
    if (Slot* s = Lookup(h, r->name)) {
      ++shadowed_;
      if (leads(s->record)) s->record = r;
      return true;
    }
    return Insert(r, h);
  }
  // The entry of r under oldName goes, or passes to next() while records
  // are shadowed; a shadowed r is only counted off.
  template <class Next>
  void RemoveName(CRweObject* r, const char* oldName, Next next) noexcept {
    const uint64_t h = Hash(oldName);
    Slot* s = SlotOf(r, h);
    if (!s) {
      // r did not lead its name: it was one of the shadowed.
      if (shadowed_ > 0) --shadowed_;
      return;
    }
    CRweObject* heir = shadowed_ > 0 ? next() : nullptr;
    if (heir) {
      s->record = heir;
      --shadowed_;
    } else {
      Erase(s);
    }
  }
  Slot* Lookup(uint64_t h, const char* name) const noexcept;
  Slot* SlotOf(const CRweObject* r, uint64_t h) const noexcept;
  bool Insert(CRweObject* r, uint64_t h) noexcept;
  void Erase(Slot* s) noexcept;
  bool Grow() noexcept;

  Slot* slots_ = nullptr;
  uint32_t mask_ = 0;  // slots - 1 (a power of two)
  uint32_t used_ = 0;
  int32_t shadowed_ = 0;
};
