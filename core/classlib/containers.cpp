/*
 * Stores fixed-size raw elements in movable global memory or on the heap and hands out their
 * addresses. C_DIM finds an element through a locked table of block handles and keeps one data
 * block locked at a time; C_LIST threads its records through C_DIM slots, and C_MEMORY keeps its
 * allocation register in a C_DIM. C_DIMEXT instead holds one contiguous region that moves as it
 * grows, and LIST chains separate heap links. All C_DIM arrays share the Scratch element, and all
 * LIST objects draw stamps from one counter. C_DIM, C_DIMEXT and C_LIST need Init, directly or by
 * constructor, before Ptr can answer an address.
 */
#include "core/classlib/containers.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/classlib/error.h"
#include "platform/kernel/memory.h"

namespace {

// The one element that C_DIM::Ins and Del carry from one block to the next,
// since two blocks are never locked at once. Constant-initialised.
C_BUFFER Scratch;

constexpr uint32_t kTableStep = 10;
constexpr LONG kMaxIndex = 0x7FFFFFFE;  // count = index + 1 must stay a LONG

// Works as long as no class passed here has a virtual function or a field pointing into its own
// object. Handles and locked addresses travel together, so a lock held by one object is simply
// owned by the other afterwards.
template <class T>
void SwapFields(T& a, T& b) {
  // Raw field exchange for the move operations: every field is a plain value.
  unsigned char tmp[sizeof(T)];
  std::memcpy(tmp, static_cast<void*>(&a), sizeof(T));
  std::memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof(T));
  std::memcpy(static_cast<void*>(&b), tmp, sizeof(T));
}

// Copies exactly four bytes, so p needs no particular alignment; LoadPara and SavePara rely on
// this for the callers' parameter buffers.
int32_t ReadLong(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void WriteLong(void* p, int32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// ---------------------------------------------------------------- C_DIM

C_DIM::C_DIM(unsigned int size, unsigned int block) { Init(size, block); }

C_DIM::~C_DIM() { Term(); }

C_DIM::C_DIM(C_DIM&& other) noexcept { SwapFields(*this, other); }

C_DIM& C_DIM::operator=(C_DIM&& other) noexcept {
  if (this != &other) {
    Term();
    SwapFields(*this, other);
  }
  return *this;
}

// Elements never straddle blocks: size 24 with block 100 gives 4 elements per block and leaves 4
// bytes unused. Only the table is allocated here; the data blocks come with the first Ptr that
// needs them.
void C_DIM::Init(unsigned int size, unsigned int block) {
  if (m_table) Term();
  m_length = size;
  m_perBlock = (size != 0 && block >= size) ? block / size : 0;
  m_count = 0;
  m_tableCap = 0;
  m_hLocked = nullptr;
  m_locked = nullptr;
  if (m_perBlock == 0) return;  // refused: nothing could ever be addressed
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTableStep * sizeof(HGLOBAL));
  HGLOBAL* t = h ? static_cast<HGLOBAL*>(GlobalLock(h)) : nullptr;
  if (!t) {
    if (h) GlobalFree(h);
    Error.MemoryFull();
    return;
  }
  m_hTable = h;
  m_table = t;
  m_tableCap = kTableStep;
}

void C_DIM::Unlock() {
  if (m_hLocked) GlobalUnlock(m_hLocked);
  m_hLocked = nullptr;
  m_locked = nullptr;
}

// The data block is unlocked first, and the table is freed last because it holds the handles of
// the blocks. m_length and m_perBlock survive, but the null m_table makes every later Ptr answer
// null until the next Init. A second call finds nothing left to free.
void C_DIM::Term() {
  Unlock();
  if (m_table) {
    for (uint32_t b = 0; b < m_tableCap; ++b)
      if (m_table[b]) GlobalFree(m_table[b]);
    GlobalUnlock(m_hTable);
    GlobalFree(m_hTable);
  }
  m_hTable = nullptr;
  m_table = nullptr;
  m_tableCap = 0;
  m_count = 0;
}

// Only handles are copied, so the data blocks stay where they are and element addresses remain
// usable. The new entries are zero, which means "block not made yet".
bool C_DIM::GrowTable(uint32_t cap) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(cap) * sizeof(HGLOBAL));
  HGLOBAL* t = h ? static_cast<HGLOBAL*>(GlobalLock(h)) : nullptr;
  if (!t) {
    if (h) GlobalFree(h);
    Error.MemoryFull();
    return false;  // the old table stays as it was
  }
  std::memcpy(t, m_table, size_t(m_tableCap) * sizeof(HGLOBAL));
  GlobalUnlock(m_hTable);
  GlobalFree(m_hTable);
  m_hTable = h;
  m_table = t;
  m_tableCap = cap;
  return true;
}

void C_DIM::AddBlock() {
  if (m_table) GrowTable(m_tableCap + kTableStep);
}

// Never grows the table: an index past m_tableCap, or a block that already exists, is silently
// left alone.
void C_DIM::SetBlock(unsigned int b) {
  if (!m_table || b >= m_tableCap || m_table[b]) return;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_t(m_perBlock) * m_length);
  if (!h) {
    if (m_length != 0) Error.MemoryFull();
    return;
  }
  m_table[b] = h;
}

char* C_DIM::PtrBlock(LONG i) {
  if (!m_table || i < 0 || i > kMaxIndex) return nullptr;
  // With 10 elements per block of 16 bytes each, index 25 lies in block 2 at place 5, that is 80
  // bytes into the block.
  uint32_t b = uint32_t(i) / m_perBlock;
  uint32_t r = uint32_t(i) - b * m_perBlock;
  if (b >= m_tableCap) {
    // One allocation for all the rounds of ten entries that are missing.
    uint32_t cap = m_tableCap + ((b - m_tableCap) / kTableStep + 1) * kTableStep;
    // With 10 table entries, block 25 gives (25 - 10) / 10 + 1 = 2 rounds, so the table grows to
    // 30 entries in one step.
    if (!GrowTable(cap)) return nullptr;
  }
  // The count rises before the block is known to exist. Ins therefore remembers the old count and
  // puts it back when a block cannot be had.
  if (i >= m_count) m_count = i + 1;
  if (!m_table[b]) SetBlock(b);
  if (!m_table[b]) return nullptr;
  if (m_table[b] != m_hLocked) {
    Unlock();
    char* p = static_cast<char*>(GlobalLock(m_table[b]));
    if (!p) {
      Error.MemoryFull();
      return nullptr;
    }
    m_hLocked = m_table[b];
    m_locked = p;
  }
  return m_locked + size_t(r) * m_length;
}

// The new element is not cleared here: after the count was lowered, it still shows the bytes left
// at that index.
char* C_DIM::Add() { return Ptr(m_count); }

// Makes a block without locking it or raising the count, which Ptr would do. Blocks can be absent
// below the count when an earlier Ptr jumped over them to a higher index.
bool C_DIM::HaveBlock(uint32_t b) {
  if (!m_table[b]) SetBlock(b);
  return m_table[b] != nullptr;
}

char* C_DIM::Ins(LONG i) {
  if (!m_table || i < 0 || i > kMaxIndex) return nullptr;
  Scratch.Init(m_length);
  char* carry = Scratch.Ptr();
  if (!carry) return nullptr;  // reported by the buffer; nothing moved
  const LONG n = m_count;
  const size_t len = m_length;
  const uint32_t per = m_perBlock;
  // An index at or past the count needs no shifting; the Ptr call further down raises the count to
  // i + 1.
  if (i < n) {
    if (n > kMaxIndex) {
      Scratch.Term();
      return nullptr;
    }
    // Make room at the end and have every block on the way before anything
    // moves, so that running out of memory leaves the array as it was.
    if (!Ptr(n)) {
      // Ptr may already have raised the count to n + 1, so the failed insertion has to take that
      // back.
      m_count = n;
      Scratch.Term();
      return nullptr;
    }
    const uint32_t bi = uint32_t(i) / per, ri = uint32_t(i) % per;
    const uint32_t bn = uint32_t(n) / per, rn = uint32_t(n) % per;
    for (uint32_t b = bi; b < bn; ++b) {
      if (!HaveBlock(b)) {
        m_count = n;
        Scratch.Term();
        return nullptr;
      }
    }
    // Shift each block up by one, last block first; the last element of the
    // block below crosses over through the scratch element.
    for (uint32_t b = bn;; --b) {
      // With 4 elements per block, 6 elements and i = 2: block 1 moves elements 4 and 5 up to 5
      // and 6, element 3 crosses over to 4, then block 0 moves element 2 to 3. Going from the last
      // block down keeps elements from being overwritten before they have moved.
      uint32_t lo = (b == bi) ? ri : 0;
      uint32_t hi = (b == bn) ? rn : per - 1;
      char* base = Ptr(LONG(b * per));
      if (hi > lo) std::memmove(base + (lo + 1) * len, base + lo * len, (hi - lo) * len);
      if (b == bi) break;
      std::memcpy(carry, Ptr(LONG(b * per - 1)), len);
      std::memcpy(Ptr(LONG(b * per)), carry, len);
    }
  }
  Scratch.Term();
  char* p = Ptr(i);
  if (!p) {
    if (i >= n) m_count = n;
    return nullptr;
  }
  // After a shift this place still holds the bytes of the element that moved up.
  std::memset(p, 0, len);
  return p;
}

// Closes the gap from the block of i upwards, the reverse of Ins. If the scratch element or a
// block cannot be had, it returns before anything moves and the count stays, so a caller sees the
// failure only in Count.
void C_DIM::Del(LONG i) {
  if (!m_table || i < 0 || i >= m_count) return;
  Scratch.Init(m_length);
  char* carry = Scratch.Ptr();
  if (!carry) return;
  const size_t len = m_length;
  const uint32_t per = m_perBlock;
  const uint32_t last = uint32_t(m_count - 1);
  const uint32_t bi = uint32_t(i) / per, ri = uint32_t(i) % per;
  const uint32_t bl = last / per, rl = last % per;
  for (uint32_t b = bi; b <= bl; ++b) {
    if (!HaveBlock(b)) {
      Scratch.Term();
      return;
    }
  }
  for (uint32_t b = bi; b <= bl; ++b) {
    uint32_t lo = (b == bi) ? ri : 0;
    uint32_t hi = (b == bl) ? rl : per - 1;
    // With 4 elements per block, 7 elements and i = 2: block 0 moves element 3 to 2, element 4
    // crosses over to 3, then block 1 moves 5 and 6 down to 4 and 5.
    if (b != bi) {
      std::memcpy(carry, Ptr(LONG(b * per)), len);
      std::memcpy(Ptr(LONG(b * per - 1)), carry, len);
    }
    char* base = Ptr(LONG(b * per));
    if (hi > lo) std::memmove(base + lo * len, base + (lo + 1) * len, (hi - lo) * len);
  }
  Scratch.Term();
  --m_count;
}

void C_DIM::Clear() {
  Unlock();
  if (m_table) {
    // Block 0 and the table are kept for refilling. The bytes in block 0 are not zeroed, so
    // elements handed out again there show their old contents.
    for (uint32_t b = 1; b < m_tableCap; ++b) {
      if (m_table[b]) {
        GlobalFree(m_table[b]);
        m_table[b] = nullptr;
      }
    }
  }
  m_count = 0;
}

void C_DIM::Count(LONG n) {
  if (n < 0) n = 0;
  if (n < m_count) m_count = n;
}

void C_DIM::LoadPara(void* p) const { WriteLong(p, m_count); }

// Takes over a count written by LoadPara, with a negative one read as 0. No block is made here;
// Ptr makes missing ones when they are touched.
void C_DIM::SavePara(void* p) {
  int32_t n = ReadLong(p);
  m_count = n < 0 ? 0 : n;
}

// ---------------------------------------------------------------- C_DIMEXT

C_DIMEXT::C_DIMEXT(unsigned int size, unsigned int step, unsigned int reserved) { Init(size, step, reserved); }

C_DIMEXT::~C_DIMEXT() { Term(); }

C_DIMEXT::C_DIMEXT(C_DIMEXT&& other) noexcept { SwapFields(*this, other); }

C_DIMEXT& C_DIMEXT::operator=(C_DIMEXT&& other) noexcept {
  if (this != &other) {
    Term();
    SwapFields(*this, other);
  }
  return *this;
}

// Allocates nothing: the zero capacity gives a zero m_reach, which sends the first Ptr through
// PtrGrow.
void C_DIMEXT::Init(unsigned int size, unsigned int step, unsigned int) {
  if (m_hRegion) Term();
  m_length = size;
  m_perStep = (size != 0 && step >= size) ? step / size : 0;
  SetCapacity(0);
  m_count = 0;
  m_used = 0;
}

// Keeps m_reach in step with m_capacity and m_region, so it must be called after either changes.
// The product is formed in 64 bits and capped at 0x7FFFFFFF; a negative index, cast to unsigned,
// is at least 0x80000000 and so always fails the quick test in Ptr.
void C_DIMEXT::SetCapacity(uint32_t steps) {
  m_capacity = steps;
  uint64_t reach = m_region ? uint64_t(steps) * m_perStep : 0;
  m_reach = static_cast<uint32_t>(reach > uint64_t(kMaxIndex) + 1 ? uint64_t(kMaxIndex) + 1 : reach);
}

void C_DIMEXT::Term() {
  if (m_hRegion) {
    GlobalUnlock(m_hRegion);
    GlobalFree(m_hRegion);
  }
  m_hRegion = nullptr;
  m_region = nullptr;
  m_held = 0;
  SetCapacity(0);
  m_count = 0;
  m_used = 0;
}

// Makes the region hold `steps` steps. The bytes past the steps reached are
// zero (the region is zero-filled and nothing is given out past them), so
// the elements of a new step read as zero exactly as with a fresh copy.
bool C_DIMEXT::Reach(uint32_t steps) {
  // With 100 elements of 16 bytes per step, 3 steps need 4800 bytes. If 3200 are held, doubling
  // gives 6400, so the fourth step later needs no reallocation.
  size_t need = size_t(steps) * m_perStep * m_length;
  if (need <= m_held && m_region) return true;
  size_t grown = m_held * 2;
  size_t want = grown > need ? grown : need;
  // A large region is held in whole large pages: a mapping of such a size
  // starts on a large page's boundary, so that its first and last pages are
  // large ones too rather than hundreds of small ones, each a fault of its own.
  constexpr size_t kLargePage = size_t(2) << 20;
  // From 4 MiB upwards the size is rounded up to a multiple of 2 MiB: 5 MiB becomes 6 MiB.
  if (want >= 2 * kLargePage) want = (want + kLargePage - 1) / kLargePage * kLargePage;
  if (!m_hRegion) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, want);
    // When the generous size is refused, the exact need is tried before giving up.
    if (!h && want != need) {
      want = need;
      h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, want);
    }
    char* p = h ? static_cast<char*>(GlobalLock(h)) : nullptr;
    if (!p) {
      if (h) GlobalFree(h);
      return false;
    }
    m_hRegion = h;
    m_region = p;
    m_held = want;
    return true;
  }
  // Unlocked so that the region is free to move. Element addresses taken earlier are void after a
  // successful growth.
  GlobalUnlock(m_hRegion);
  HGLOBAL h = GlobalReAlloc(m_hRegion, want, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!h && want != need) {
    want = need;
    h = GlobalReAlloc(m_hRegion, want, GMEM_MOVEABLE | GMEM_ZEROINIT);
  }
  if (!h) {
    m_region = static_cast<char*>(GlobalLock(m_hRegion));  // unchanged
    return false;
  }
  m_hRegion = h;
  m_region = static_cast<char*>(GlobalLock(h));
  m_held = want;
  return m_region != nullptr;
}

char* C_DIMEXT::PtrGrow(LONG i) {
  if (m_perStep == 0 || i < 0 || i > kMaxIndex) return nullptr;
  uint32_t s = uint32_t(i) / m_perStep;
  if (s >= m_capacity || !m_region) {
    // A region lost after a failed relock is asked for again at the old capacity, so the capacity
    // never shrinks here. With 100 elements per step, index 250 is in step 2 and needs 3 steps.
    uint32_t steps = s >= m_capacity ? s + 1 : m_capacity;
    if (!Reach(steps)) {
      SetCapacity(m_capacity);  // the region may have gone with a failed growth
      Error.MemoryFull();
      return nullptr;
    }
    SetCapacity(steps);
  }
  if (i >= m_count) m_count = i + 1;
  return m_region + size_t(i) * m_length;
}

void C_DIMEXT::SetBlock(unsigned int k) {
  // The bound keeps k + 1 from wrapping to 0. The capacity is raised but the count is not.
  if (m_perStep == 0 || k >= 0x80000000u) return;
  if (k < m_capacity && m_region) return;
  uint32_t steps = k + 1 > m_capacity ? k + 1 : m_capacity;
  if (!Reach(steps)) {
    SetCapacity(m_capacity);
    Error.MemoryFull();
    return;
  }
  SetCapacity(steps);
}

void C_DIMEXT::Count(LONG n) {
  if (n < 0) n = 0;
  if (n < m_count) {
    // Lowering 50 elements to 20 leaves old bytes in 20 to 49. Remembering 50 makes Untouched
    // answer false for them.
    if (static_cast<uint32_t>(m_count) > m_used) m_used = static_cast<uint32_t>(m_count);
    m_count = n;
  }
}

void C_DIMEXT::LoadPara(void* p) const { WriteLong(p, m_count); }

// The count may end up beyond m_reach; Ptr then grows the region when such an element is touched.
void C_DIMEXT::SavePara(void* p) {
  int32_t n = ReadLong(p);
  if (static_cast<uint32_t>(m_count) > m_used) m_used = static_cast<uint32_t>(m_count);
  m_count = n < 0 ? 0 : n;
}

// ---------------------------------------------------------------- C_LIST

C_LIST::C_LIST(unsigned int size, unsigned int block) { Init(size, block); }

C_LIST::~C_LIST() { Term(); }

C_LIST::C_LIST(C_LIST&& other) noexcept { SwapFields(*this, other); }

C_LIST& C_LIST::operator=(C_LIST&& other) noexcept {
  if (this != &other) {
    Term();
    SwapFields(*this, other);
  }
  return *this;
}

int32_t C_LIST::LinkOf(const char* slot) { return ReadLong(slot); }
void C_LIST::SetLink(char* slot, int32_t link) { WriteLong(slot, link); }

void C_LIST::Init(unsigned int size, unsigned int block) {
  // Each slot is the record plus its 8-byte link: records of 24 bytes in blocks of 10000 give 312
  // slots per block. A size that would overflow becomes 0, which C_DIM refuses.
  C_DIM::Init(size > 0xFFFFFFFFu - kLinkSize ? 0 : size + kLinkSize, block);
  m_listCount = 0;
  m_head = 0;
  m_nextSlot = 0;
  m_cacheSlot = 0;
  m_cachePos = 0;
  m_tailSlot = -1;
}

void C_LIST::Term() {
  C_DIM::Term();
  m_listCount = 0;
  m_head = 0;
  m_nextSlot = 0;
  m_cachePos = 0;
  m_tailSlot = -1;
}

void C_LIST::Clear() {
  C_DIM::Clear();
  m_listCount = 0;
  m_head = 0;
  m_nextSlot = 0;
  m_cachePos = 0;
  m_tailSlot = -1;
}

// Follows links from the cached position, or from the head when pos lies before it, so reading in
// ascending order costs a step or two per call. With position 5 cached, position 7 visits 5, 6 and
// 7. Drop clears only m_cachePos, so m_cacheSlot means nothing while that is 0.
LONG C_LIST::Find(LONG pos) {
  if (pos < m_cachePos || m_cachePos == 0) {
    m_cachePos = 0;
    m_cacheSlot = m_head;
  }
  LONG slot = m_cacheSlot;
  LONG result = -1;
  for (LONG p = m_cachePos; p <= pos; ++p) {
    char* s = Slot(slot);
    if (!s) {
      result = -1;
      break;
    }
    result = slot;
    slot = LinkOf(s);
  }
  // A position whose walk failed is not cached.
  if (result >= 0) {
    m_cachePos = pos;
    m_cacheSlot = result;
  } else {
    m_cachePos = 0;
  }
  return result;
}

// Slot 0 is also a real slot, so a result of 0 alone does not tell a caller that the position was
// missing.
LONG C_LIST::Idx(LONG i) {
  if (i < 0 || i >= m_listCount) return 0;  // no record there
  LONG s = Find(i);
  return s < 0 ? 0 : s;
}

char* C_LIST::Ptr(LONG i) {
  if (i < 0 || i >= m_listCount) return nullptr;
  LONG s = Find(i);
  if (s < 0) return nullptr;
  char* p = Slot(s);
  return p ? p + kLinkSize : nullptr;
}

char* C_LIST::Add() {
  if (!m_table || m_nextSlot > kMaxIndex) return nullptr;
  // Take the new slot first: when it cannot be had nothing has changed.
  char* slot = Slot(m_nextSlot);
  if (!slot) return nullptr;
  if (m_listCount == 0) {
    m_head = m_nextSlot;
  } else {
    // The remembered tail spares a walk through the whole list for each append.
    LONG tail = m_tailSlot >= 0 ? m_tailSlot : Find(m_listCount - 1);
    char* t = tail >= 0 ? Slot(tail) : nullptr;
    if (!t) return nullptr;
    SetLink(t, m_nextSlot);
    slot = Slot(m_nextSlot);  // blocks never move; this only locks it again
  }
  // Link 0 does not mark the end, since slot 0 can hold a record; m_listCount decides where the
  // list stops.
  SetLink(slot, 0);
  m_tailSlot = m_nextSlot;
  ++m_listCount;
  ++m_nextSlot;
  return slot + kLinkSize;
}

char* C_LIST::Ins(LONG i) {
  if (i < 0) return nullptr;
  if (i >= m_listCount) {
    Drop();
    return Add();
  }
  if (!m_table || m_nextSlot > kMaxIndex) return nullptr;
  char* slot = Slot(m_nextSlot);
  if (!slot) return nullptr;
  LONG at;  // the slot now at position i
  if (i == 0) {
    at = m_head;
    m_head = m_nextSlot;
  } else {
    LONG prev = Find(i - 1);
    char* p = prev >= 0 ? Slot(prev) : nullptr;
    if (!p) return nullptr;
    // With slots 0, 1, 2 in order and 3 as the next free slot, Ins(1) links 0 to 3 and 3 to 1,
    // giving 0, 3, 1, 2. The last record stays last, so m_tailSlot needs no change.
    at = LinkOf(p);
    SetLink(p, m_nextSlot);
  }
  slot = Slot(m_nextSlot);
  SetLink(slot, at);
  ++m_listCount;
  ++m_nextSlot;
  // The cached position may now belong to a different record.
  Drop();
  return slot + kLinkSize;
}

void C_LIST::Del(LONG i) {
  if (i < 0 || i >= m_listCount) return;
  if (i == 0) {
    char* s = Slot(m_head);
    if (!s) return;
    m_head = LinkOf(s);
  } else {
    LONG prev = Find(i - 1);
    char* p = prev >= 0 ? Slot(prev) : nullptr;
    if (!p) return;
    LONG gone = LinkOf(p);
    char* g = Slot(gone);
    if (!g) return;
    LONG after = LinkOf(g);
    // Fetched again because reaching the deleted slot may have locked another block.
    p = Slot(prev);
    SetLink(p, after);
    if (i == m_listCount - 1) m_tailSlot = prev;
  }
  --m_listCount;
  Drop();
  // A deleted slot is not reused while other records remain; m_nextSlot keeps rising until the
  // list is empty.
  if (m_listCount == 0) Clear();  // slots are numbered from 0 again
}

void C_LIST::LoadPara(void* p) {
  WriteLong(p, m_listCount);
  Drop();
}

void C_LIST::SavePara(void* p) {
  int32_t n = ReadLong(p);
  m_listCount = n < 0 ? 0 : n;
  Drop();
  m_tailSlot = -1;
}

// ---------------------------------------------------------------- C_BUFFER

C_BUFFER::C_BUFFER(unsigned int size) {
  if (size) Init(size);
}

C_BUFFER::~C_BUFFER() { Term(); }

C_BUFFER::C_BUFFER(C_BUFFER&& other) noexcept { SwapFields(*this, other); }

C_BUFFER& C_BUFFER::operator=(C_BUFFER&& other) noexcept {
  if (this != &other) {
    Term();
    SwapFields(*this, other);
  }
  return *this;
}

void C_BUFFER::Init(unsigned int size) {
  if (m_handle && m_size == size) return;
  // The old block goes before the new one is requested, so its bytes are lost even if the
  // allocation fails.
  Term();
  if (size == 0) return;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  char* p = h ? static_cast<char*>(GlobalLock(h)) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    Error.MemoryFull();
    return;
  }
  m_handle = h;
  m_ptr = p;
  m_size = size;
}

void C_BUFFER::Term() {
  if (m_handle) {
    GlobalUnlock(m_handle);
    GlobalFree(m_handle);
  }
  m_handle = nullptr;
  m_ptr = nullptr;
  m_size = 0;
}

// ---------------------------------------------------------------- C_MEMORY

C_MEMORY::~C_MEMORY() {
  // Must come before Term: the records hold the only handles to the allocated blocks, and C_DIM
  // frees just the array.
  Clear();
  C_DIM::Term();
}

void* C_MEMORY::Alloc(unsigned int size) {
  if (!m_table) C_DIM::Init(sizeof(Record), 10000);
  char* r = C_DIM::Add();
  if (!r) return nullptr;
  Record rec{nullptr, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size)};
  if (rec.handle) rec.address = GlobalLock(rec.handle);
  if (!rec.address) {
    // No block: the record is given back rather than kept empty.
    if (rec.handle) GlobalFree(rec.handle);
    // Lowering the count by one removes exactly the record Add has just appended.
    C_DIM::Count(m_count - 1);
    return nullptr;
  }
  std::memcpy(r, &rec, sizeof rec);
  return rec.address;
}

void C_MEMORY::Free(void* p) {
  if (!p) return;
  for (LONG k = 0; k < m_count; ++k) {
    char* r = C_DIM::Ptr(k);
    if (!r) continue;
    Record rec;
    std::memcpy(&rec, r, sizeof rec);
    if (rec.address != p) continue;
    GlobalUnlock(rec.handle);
    GlobalFree(rec.handle);
    // Emptied first, so that a record Del cannot remove names no block.
    std::memset(r, 0, sizeof rec);
    C_DIM::Del(k);
    return;
  }
}

void C_MEMORY::Clear() {
  for (LONG k = 0; k < m_count; ++k) {
    char* r = C_DIM::Ptr(k);
    if (!r) continue;
    Record rec;
    std::memcpy(&rec, r, sizeof rec);
    if (rec.handle) {
      GlobalUnlock(rec.handle);
      GlobalFree(rec.handle);
    }
    // C_DIM::Clear keeps the bytes of block 0, so freed handles are wiped here rather than left
    // behind in it.
    std::memset(r, 0, sizeof rec);
  }
  C_DIM::Clear();
}

// ---------------------------------------------------------------- LINK, LIST

namespace {
// The item's place in a link's block, aligned as malloc aligns.
constexpr size_t kLinkHead =
    (sizeof(LINK) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}  // namespace

LINK* LINK::Make(int size) {
  // A size of 0 or less still gets one byte, so m_item points at real storage while m_size is 0.
  const size_t bytes = size > 0 ? size_t(size) : 1;
  void* block = std::calloc(1, kLinkHead + bytes);
  if (!block) return nullptr;
  LINK* link = new (block) LINK;
  link->m_size = size > 0 ? size : 0;
  link->m_item = static_cast<char*>(block) + kLinkHead;
  return link;
}

void LINK::Free(LINK* link) {
  if (!link) return;
  link->~LINK();
  std::free(link);
}

void LINK::Set(LINK* next, void* data, int size) {
  m_next = next;
  Upd(data, size);
}

// A shorter item replaces only the leading bytes and leaves the rest as they were. Null data
// changes nothing, though Set still stores the new link.
void LINK::Upd(void* data, int size) {
  if (!m_item || !data || size <= 0) return;
  std::memcpy(m_item, data, size_t(size < m_size ? size : m_size));
}

LIST::~LIST() { Term(); }

namespace {
uint64_t listStamps = 0;
}  // namespace

// The counter is raised before use, so the first stamp is 1 and 0 stays the mark of a list never
// changed.
void LIST::Touch() { m_stamp = ++listStamps; }

LIST::LIST(LIST&& other) noexcept {
  SwapFields(*this, other);
  // Both lists now hold different items, so both get new stamps; an index built over either is
  // thereby stale.
  Touch();
  other.Touch();
}

LIST& LIST::operator=(LIST&& other) noexcept {
  if (this != &other) {
    Term();
    SwapFields(*this, other);
    Touch();
    other.Touch();
  }
  return *this;
}

// Keeps the rule that m_last, when set, is the empty link after the items.
bool LIST::Spare() {
  if (m_last) return true;
  LINK* spare = LINK::Make(m_size);
  if (!spare) {
    Error.MemoryFull();
    return false;
  }
  m_first = m_last = spare;
  return true;
}

void LIST::Init(int size) {
  Term();
  m_size = size > 0 ? size : 0;
  Spare();
}

void LIST::Add(void* item) {
  if (!Spare()) return;
  // The next spare is made before the current one is filled, so a failed allocation leaves the
  // list unchanged. A list of 2 items has 3 links; Add fills the third and appends a fourth.
  LINK* spare = LINK::Make(m_size);
  if (!spare) {
    Error.MemoryFull();
    return;
  }
  m_last->Set(spare, item, m_size);
  m_last = spare;
  ++m_count;
  Touch();
}

void LIST::Del(void* item) {
  if (!item) return;
  LINK* prev = nullptr;
  LINK* l = m_first;
  // Stopping at m_count keeps the spare out of the comparison, so it is never deleted and m_last
  // stays valid. Only the first match goes, and padding bytes count in the comparison.
  for (int32_t k = 0; k < m_count && l; ++k) {
    if (std::memcmp(l->m_item, item, size_t(m_size)) == 0) {
      if (prev)
        prev->m_next = l->m_next;
      else
        m_first = l->m_next;
      LINK::Free(l);
      --m_count;
      Touch();
      return;
    }
    prev = l;
    l = l->m_next;
  }
}

// Writing through the returned address does not change m_stamp; Upd does.
void* LIST::Get(int i) {
  if (i < 0 || !Spare()) return nullptr;
  LINK* l = m_first;
  for (int k = 0; k < i && l; ++k) l = l->m_next;
  return l ? l->m_item : nullptr;
}

void LIST::Upd(int i, void* item) {
  void* p = Get(i);
  if (p && item) std::memcpy(p, item, size_t(m_size));
  Touch();
}

void LIST::Term() {
  LINK* l = m_first;
  while (l) {
    LINK* next = l->m_next;
    LINK::Free(l);
    l = next;
  }
  // m_size is kept, so the next Add or Get makes a new spare and the list works again without
  // Init.
  m_first = m_last = nullptr;
  m_count = 0;
  Touch();
}
