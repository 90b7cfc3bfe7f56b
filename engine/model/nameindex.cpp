#include "engine/model/nameindex.h"

#include <chrono>
#include <cstdint>
#include <random>

#include "engine/model/heap.h"

namespace {
// Lead byte of a Shift-JIS double-byte character, as the compare knows it.
inline bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

CRweNameIndex::~CRweNameIndex() { Clear(); }

uint64_t CRweNameIndex::Key() noexcept {
  static const uint64_t key = [] {
    uint64_t k = 0;
    try {
      std::random_device rd;
      k = (uint64_t(rd()) << 32) ^ rd();
    } catch (...) {
      // No source of randomness: the clock and an address still differ
      // from run to run.
    }
    k ^= uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ULL;
    k ^= uint64_t(reinterpret_cast<uintptr_t>(&k));
    return k;
  }();
  return key;
}

uint64_t CRweNameIndex::Hash(const char* name) noexcept {
  // FNV-1a over the bytes the compare sees: a letter upper-cased, a
  // double-byte character's two bytes as they are (the compare ends at a
  // lead byte whose trail is the terminator).
  uint64_t h = 1469598103934665603ULL ^ Key();
  const auto* p = reinterpret_cast<const unsigned char*>(name);
  while (*p) {
    unsigned char c = *p++;
    if (IsLead(c)) {
      h = (h ^ c) * 1099511628211ULL;
      if (!*p) break;
      c = *p++;
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<unsigned char>(c - 'a' + 'A');
    }
    h = (h ^ c) * 1099511628211ULL;
  }
  return Mix(h);
}

void CRweNameIndex::Clear() noexcept {
  RWE_Delete(slots_);
  slots_ = nullptr;
  mask_ = 0;
  used_ = 0;
  shadowed_ = 0;
}

bool CRweNameIndex::Reserve(int32_t n) noexcept {
  uint64_t size = 64;
  while (size < uint64_t(n < 0 ? 0 : n) * 2) size *= 2;
  if (size > (uint64_t(1) << 31)) return false;
  auto* s = static_cast<Slot*>(RWE_New(sizeof(Slot) * size));  // zero-filled: every slot free
  if (!s) return false;
  RWE_Delete(slots_);
  slots_ = s;
  mask_ = uint32_t(size - 1);
  used_ = 0;
  shadowed_ = 0;
  return true;
}

CRweObject* CRweNameIndex::Find(const char* name) const noexcept {
  if (!slots_ || !name) return nullptr;
  Slot* s = Lookup(Hash(name), name);
  return s ? s->record : nullptr;
}

CRweNameIndex::Slot* CRweNameIndex::Lookup(uint64_t h, const char* name) const noexcept {
  for (uint32_t i = uint32_t(h) & mask_;; i = (i + 1) & mask_) {
    Slot& s = slots_[i];
    if (!s.record) return nullptr;
    if (s.hash == h && s.record->name && RWE_StrCmpNoCase(s.record->name, name) == 0) return &s;
  }
}

CRweNameIndex::Slot* CRweNameIndex::SlotOf(const CRweObject* r, uint64_t h) const noexcept {
  for (uint32_t i = uint32_t(h) & mask_;; i = (i + 1) & mask_) {
    Slot& s = slots_[i];
    if (!s.record) return nullptr;
    if (s.record == r && s.hash == h) return &s;
  }
}

bool CRweNameIndex::AddLast(CRweObject* r) noexcept {
  const uint64_t h = Hash(r->name);
  if (Lookup(h, r->name)) {
    ++shadowed_;
    return true;
  }
  return Insert(r, h);
}

bool CRweNameIndex::Insert(CRweObject* r, uint64_t h) noexcept {
  if ((uint64_t(used_) + 1) * 2 > uint64_t(mask_) + 1 && !Grow()) {
    Clear();
    return false;
  }
  uint32_t i = uint32_t(h) & mask_;
  while (slots_[i].record) i = (i + 1) & mask_;
  slots_[i] = Slot{r, h};
  ++used_;
  return true;
}

bool CRweNameIndex::Grow() noexcept {
  const uint64_t size = (uint64_t(mask_) + 1) * 2;
  if (size > (uint64_t(1) << 31)) return false;
  auto* grown = static_cast<Slot*>(RWE_New(sizeof(Slot) * size));
  if (!grown) return false;
  const uint32_t mask = uint32_t(size - 1);
  for (uint64_t k = 0; k <= mask_; ++k) {
    const Slot& s = slots_[k];
    if (!s.record) continue;
    uint32_t i = uint32_t(s.hash) & mask;
    while (grown[i].record) i = (i + 1) & mask;
    grown[i] = s;
  }
  RWE_Delete(slots_);
  slots_ = grown;
  mask_ = mask;
  return true;
}

void CRweNameIndex::Erase(Slot* s) noexcept {
  // Linear probing: the entries after the hole that could not have been
  // placed beyond it move back, so that no probe stops short of them.
  uint32_t hole = uint32_t(s - slots_);
  for (uint32_t i = (hole + 1) & mask_; slots_[i].record; i = (i + 1) & mask_) {
    const uint32_t home = uint32_t(slots_[i].hash) & mask_;
    // The entry stays when its home lies cyclically in (hole, i].
    const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (stays) continue;
    slots_[hole] = slots_[i];
    hole = i;
  }
  slots_[hole] = Slot{nullptr, 0};
  --used_;
}
