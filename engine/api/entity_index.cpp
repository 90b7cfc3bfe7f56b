#include "engine/api/entity_index.h"

#include "engine/model/heap.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace {

bool g_useIndex = true;

// An open-addressing table of places by handle (linear probing, deletion
// by moving the entries behind back). A lookup reads one slot of 16 bytes
// (handle and entity); the block and the predecessor lie in a second array
// at the same index, read only by the calls that need them, so that the
// slots of a large drawing take half the cache they would.
class Index {
 public:
  ~Index() { Free(); }
  // Every entity of the chains, in the walk's order; false when memory is
  // refused.
  bool Build(CRweDrawing* d);
  // A place put (a handle met again is marked shared: entity null).
  bool Put(CRweBlockRecord* b, CRweEntity* e, CRweEntity* before);
  // The slot of the handle, -1 when none.
  long Find(RWE_HANDLE h) const {
    if (!slots_) return -1;
    for (size_t i = Home(h);; i = (i + 1) & mask_) {
      if (slots_[i].handle == h) return long(i);
      if (!slots_[i].handle) return -1;
    }
  }
  CRweEntity* Entity(long i) const { return slots_[i].entity; }
  CRweEntityPlace Place(long i) const { return CRweEntityPlace{slots_[i].entity, rest_[i].block, rest_[i].before}; }
  void SetBefore(long i, CRweEntity* before) { rest_[i].before = before; }
  void Erase(long i);
  CRwePool* pool = nullptr;  // the drawing's, to know a drawing made anew at the same address

 private:
  struct Slot {
    RWE_HANDLE handle;  // 0: empty
    CRweEntity* entity;
  };
  struct Rest {
    CRweBlockRecord* block;
    CRweEntity* before;
  };
  // The arrays from the large-list memory (huge pages from 1 MB up: a
  // lookup in a random order then costs no page walk).
  static void* Array(size_t bytes) {
    void* p = RWE_LargeListAlloc(bytes);
    // From 1 MB up the memory is a fresh mapping, zero already: clearing it
    // would only fault every page in at once.
    if (p && bytes < (size_t{1} << 20)) std::memset(p, 0, bytes);
    return p;
  }
  void Free() {
    if (slots_) RWE_LargeListFree(slots_, (mask_ + 1) * sizeof(Slot));
    if (rest_) RWE_LargeListFree(rest_, (mask_ + 1) * sizeof(Rest));
    slots_ = nullptr;
    rest_ = nullptr;
  }
  size_t Home(RWE_HANDLE h) const { return size_t((h * 0x9E3779B97F4A7C15ull) >> shift_); }
  bool Reserve(size_t count);
  Slot* slots_ = nullptr;
  Rest* rest_ = nullptr;
  size_t mask_ = 0, used_ = 0;
  int shift_ = 64;
};

bool Index::Reserve(size_t count) {
  if (slots_ && (used_ + count) * 5 <= (mask_ + 1) * 4) return true;
  size_t capacity = 64;
  while (capacity * 4 < (used_ + count) * 5) capacity *= 2;
  auto* slots = static_cast<Slot*>(Array(capacity * sizeof(Slot)));
  auto* rest = static_cast<Rest*>(slots ? Array(capacity * sizeof(Rest)) : nullptr);
  if (!rest) {
    if (slots) RWE_LargeListFree(slots, capacity * sizeof(Slot));
    return false;
  }
  Slot* oldSlots = slots_;
  Rest* oldRest = rest_;
  const size_t oldCapacity = slots_ ? mask_ + 1 : 0;
  slots_ = slots;
  rest_ = rest;
  mask_ = capacity - 1;
  shift_ = 64;
  for (size_t c = capacity; c > 1; c >>= 1) --shift_;
  for (size_t i = 0; i < oldCapacity; ++i) {
    if (!oldSlots[i].handle) continue;
    size_t j = Home(oldSlots[i].handle);
    while (slots_[j].handle) j = (j + 1) & mask_;
    slots_[j] = oldSlots[i];
    rest_[j] = oldRest[i];
  }
  if (oldSlots) {
    RWE_LargeListFree(oldSlots, oldCapacity * sizeof(Slot));
    RWE_LargeListFree(oldRest, oldCapacity * sizeof(Rest));
  }
  return true;
}

bool Index::Put(CRweBlockRecord* b, CRweEntity* e, CRweEntity* before) {
  if (!e->handle) return true;
  if (!Reserve(1)) return false;
  size_t i = Home(e->handle);
  for (; slots_[i].handle; i = (i + 1) & mask_)
    if (slots_[i].handle == e->handle) {
      slots_[i].entity = nullptr;
      return true;
    }
  slots_[i] = Slot{e->handle, e};
  rest_[i] = Rest{b, before};
  ++used_;
  return true;
}

void Index::Erase(long at) {
  size_t i = size_t(at);
  // Entries behind the gap that may not lie behind it move into it.
  for (size_t j = (i + 1) & mask_; slots_[j].handle; j = (j + 1) & mask_) {
    const size_t home = Home(slots_[j].handle);
    if (((j - home) & mask_) >= ((j - i) & mask_)) {
      slots_[i] = slots_[j];
      rest_[i] = rest_[j];
      i = j;
    }
  }
  slots_[i].handle = 0;
  --used_;
}

bool Index::Build(CRweDrawing* d) {
  Free();
  used_ = 0;
  pool = d->pool;
  CRweBlockTable& bt = d->blocks;
  size_t n = static_cast<size_t>(bt.model.count > 0 ? bt.model.count : 0);
  if (!Reserve(n + 16)) return false;
  // The entities go in some steps behind the walk, their slots asked for
  // ahead of them: each put then finds its slot in the cache, where one
  // after the other each waited for memory (a build of 200,000 entities
  // was most of a pass of look-ups).
  constexpr int kAhead = 16;
  struct Pending {
    CRweEntity* e;
    CRweEntity* before;
  };
  Pending ring[kAhead];
  auto chain = [this, &ring](CRweBlockRecord* b) {
    CRweEntity* before = nullptr;
    int count = 0;
    for (CRweEntity* e = b->first; e; before = e, e = e->next, ++count) {
      Pending& p = ring[count % kAhead];
      if (count >= kAhead && !Put(b, p.e, p.before)) return false;
      p = Pending{e, before};
      if (e->handle) {
        const size_t home = Home(e->handle);
        __builtin_prefetch(&slots_[home], 1);
        __builtin_prefetch(&rest_[home], 1);
      }
    }
    for (int i = count > kAhead ? count - kAhead : 0; i < count; ++i)
      if (!Put(b, ring[i % kAhead].e, ring[i % kAhead].before)) return false;
    return true;
  };
  if (!chain(&bt.model) || !chain(&bt.paper)) return false;
  for (int32_t i = 0; i < bt.count; ++i)
    if (bt.records[i] && !chain(bt.records[i])) return false;
  return true;
}

std::unordered_map<const CRweDrawing*, std::unique_ptr<Index>>& Indexes() {
  static std::unordered_map<const CRweDrawing*, std::unique_ptr<Index>> all;
  return all;
}

// The drawing's index, made when there is none (make); null when memory is
// refused (the calls then walk).
Index* IndexOf(CRweDrawing* d, bool make) {
  if (!g_useIndex) return nullptr;
  auto& all = Indexes();
  auto it = all.find(d);
  if (it != all.end() && it->second->pool == d->pool) return it->second.get();
  if (!make) return nullptr;
  try {
    std::unique_ptr<Index>& slot = all[d];
    if (!slot) slot.reset(new Index);
    if (slot->Build(d)) return slot.get();
    all.erase(d);
  } catch (const std::bad_alloc&) {
    all.erase(d);
  }
  return nullptr;
}

bool InChains(CRweDrawing* d, RWE_HANDLE h) {
  auto has = [h](const CRweBlockRecord& b) {
    for (const CRweEntity* e = b.first; e; e = e->next)
      if (e->handle == h) return true;
    return false;
  };
  CRweBlockTable& bt = d->blocks;
  if (has(bt.model) || has(bt.paper)) return true;
  for (int32_t i = 0; i < bt.count; ++i)
    if (bt.records[i] && has(*bt.records[i])) return true;
  return false;
}

}  // namespace

bool RWE_IndexedEntity(CRweDrawing* d, RWE_HANDLE h, CRweEntityPlace* place, bool withBefore) {
  if (!h) return false;
  Index* x = IndexOf(d, true);
  if (!x) return false;
  // The entity has the handle and is in a chain (every link and unlink
  // sets or clears its flag); for a delete its predecessor links to it.
  auto holds = [h, withBefore, x](long i) {
    if (i < 0) return false;
    const CRweEntity* e = x->Entity(i);
    if (!e || e->handle != h || !e->linked) return false;
    if (!withBefore) return true;
    const CRweEntityPlace p = x->Place(i);
    return p.before ? p.before->next == e : p.block->first == e;
  };
  long i = x->Find(h);
  if (!holds(i)) {
    if (i >= 0 && !x->Entity(i)) return false;  // shared: the walk's
    // A place that no longer holds, or a handle the index does not know:
    // the chains changed behind it when the walk finds the handle. The
    // index is made again then, and asked once more.
    if (!InChains(d, h)) return false;
    if (!x->Build(d)) {
      Indexes().erase(d);
      return false;
    }
    i = x->Find(h);
    if (!holds(i)) return false;
  }
  *place = x->Place(i);
  return true;
}

void RWE_IndexAppended(CRweDrawing* d, CRweBlockRecord* b, CRweEntity* e, CRweEntity* before) {
  Index* x = IndexOf(d, false);
  if (x && !x->Put(b, e, before)) Indexes().erase(d);
}

void RWE_IndexUnlinked(CRweDrawing* d, const CRweEntityPlace& place) {
  Index* x = IndexOf(d, false);
  if (!x) return;
  const long i = x->Find(place.entity->handle);
  if (i >= 0 && x->Entity(i) == place.entity) x->Erase(i);
  // The successor follows the predecessor now.
  if (CRweEntity* next = place.entity->next) {
    const long n = x->Find(next->handle);
    if (n >= 0 && x->Entity(n) == next) x->SetBefore(n, place.before);
  }
}

void RWE_DropEntityIndex(const CRweDrawing* d) { Indexes().erase(d); }

void RWE_TestUseEntityIndex(bool use) {
  g_useIndex = use;
  if (!use) Indexes().clear();
}
