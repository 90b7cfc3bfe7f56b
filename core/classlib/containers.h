// Containers of the class library: every record table of a project, the
// library's own lists and the plug-ins' tables live in these. Elements are
// raw bytes of a fixed size; nothing here constructs or compares records
// (except LIST::Del, which compares bytes).
//
// None of them can be copied: a copy would share the memory and free it a
// second time. They can be moved; the source is then empty (uninitialised).
//
// Default constructors are constexpr, so that a container at namespace scope
// is ready before any initialiser of another file runs and is never reset by
// its own construction.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/base/wintypes.h"

// A growable array of fixed-size elements kept in equal blocks of movable
// global memory, made on first use and zero-filled. Only the block last
// touched is locked; addresses stay valid until the block is freed (Clear,
// Term), though Ins and Del move the elements under them.
class C_DIM {
 public:
  constexpr C_DIM() {}
  C_DIM(unsigned int size, unsigned int block);
  ~C_DIM();
  C_DIM(const C_DIM&) = delete;
  C_DIM& operator=(const C_DIM&) = delete;
  C_DIM(C_DIM&& other) noexcept;
  C_DIM& operator=(C_DIM&& other) noexcept;

  // An element size of 0 or a block smaller than one element is refused:
  // the array then holds nothing and Ptr answers null.
  void Init(unsigned int size, unsigned int block);
  void Term();
  // Address of element i; an index at or past the count raises the count to
  // i + 1. Null when the block cannot be had (the count may have been raised)
  // or for a negative index. Inline for the block last touched: the tables
  // a project grows record by record come through here for each record.
  char* Ptr(LONG i) {
    if (m_locked && static_cast<uint32_t>(i) < 0x7FFFFFFFu) {  // a negative i takes the checked path
      const uint32_t b = static_cast<uint32_t>(i) / m_perBlock;
      if (b < m_tableCap && m_table[b] == m_hLocked) {
        if (i >= m_count) m_count = i + 1;
        return m_locked + size_t(static_cast<uint32_t>(i) - b * m_perBlock) * m_length;
      }
    }
    return PtrBlock(i);
  }
  char* Add();
  // Inserts a zero-filled element at i. Null, with nothing moved, when memory
  // runs out.
  char* Ins(LONG i);
  // Removes element i (0 <= i < Count; other indices change nothing).
  void Del(LONG i);
  void Clear();
  LONG Count() const { return m_count; }
  // Lowers the count to n (never raises it).
  void Count(LONG n);
  unsigned int Length() const { return m_length; }
  void AddBlock();
  void SetBlock(unsigned int b);
  LONG ParaSize() const { return 4; }
  void LoadPara(void* p) const;
  void SavePara(void* p);

  // Fields, in their order.
  uint32_t m_length = 0;    // element size in bytes
  uint32_t m_tableCap = 0;  // entries of the block table
  uint32_t m_perBlock = 0;  // elements per block
  int32_t m_count = 0;
  HGLOBAL m_hTable = nullptr;
  HGLOBAL* m_table = nullptr;  // locked while the array is initialised
  HGLOBAL m_hLocked = nullptr;
  char* m_locked = nullptr;

 protected:
  char* PtrBlock(LONG i);  // Ptr through the block table
  bool GrowTable(uint32_t cap);
  bool HaveBlock(uint32_t b);
  void Unlock();
};

// The same interface over one contiguous region, which stays locked and
// moves when it grows. The region grows geometrically underneath, so that
// appending costs amortised constant time; the capacity in steps is the one
// the element indices reached, as before.
class C_DIMEXT {
 public:
  constexpr C_DIMEXT() {}
  C_DIMEXT(unsigned int size, unsigned int step, unsigned int reserved);
  ~C_DIMEXT();
  C_DIMEXT(const C_DIMEXT&) = delete;
  C_DIMEXT& operator=(const C_DIMEXT&) = delete;
  C_DIMEXT(C_DIMEXT&& other) noexcept;
  C_DIMEXT& operator=(C_DIMEXT&& other) noexcept;

  // The third argument is not used (callers pass 1 or 5).
  void Init(unsigned int size, unsigned int step, unsigned int reserved);
  void Term();
  // Address of element i, valid until the next Ptr that grows the region.
  // Null (with the memory-full report) when the region cannot be had.
  // Inline for the elements already held: every record of a load, a save
  // and a paint comes through here.
  char* Ptr(LONG i) {
    if (static_cast<uint32_t>(i) < m_reach) {  // a negative i takes the checked path
      if (i >= m_count) m_count = i + 1;
      return m_region + size_t(i) * m_length;
    }
    return PtrGrow(i);
  }
  // Count 0; the region and its bytes stay.
  void Clear() { Count(0); }
  LONG Count() const { return m_count; }
  void Count(LONG n);
  // True when element i has never been given out since the region was made:
  // its bytes are still the region's zeros, so a caller about to store an
  // all-zero record there may leave the page untouched.
  bool Untouched(LONG i) const { return i >= Given(); }
  // The elements ever given out since the region was made (the count, or
  // the highest one a lowering left behind): those past it are zeros.
  LONG Given() const { return std::max<LONG>(m_count, static_cast<LONG>(m_used)); }
  unsigned int Length() const { return m_length; }
  // Makes the region hold at least k + 1 steps.
  void SetBlock(unsigned int k);
  void AddBlock() {}
  unsigned int ParaSize() const { return 4; }
  void LoadPara(void* p) const;
  void SavePara(void* p);

  uint32_t m_length = 0;
  uint32_t m_capacity = 0;  // growth steps reached
  uint32_t m_perStep = 0;
  int32_t m_count = 0;
  HGLOBAL m_hRegion = nullptr;
  char* m_region = nullptr;
  size_t m_held = 0;     // bytes the region really holds (at least capacity steps)
  uint32_t m_reach = 0;  // elements addressable without growing: capacity * perStep, 0 without a region
  uint32_t m_used = 0;   // the highest count a lowering of the count left behind (see Untouched)

 private:
  bool Reach(uint32_t steps);
  void SetCapacity(uint32_t steps);
  char* PtrGrow(LONG i);
};

// A singly linked list of fixed-size records over a C_DIM of slots: each
// slot is a link (the slot index of the next record) and the record.
// Insertion and deletion move no record.
//
// The link takes 8 bytes in front of the record (a 32-bit index and 4 unused
// bytes) so that records stay 8-byte aligned for the doubles they hold.
class C_LIST : public C_DIM {
 public:
  static constexpr uint32_t kLinkSize = 8;

  constexpr C_LIST() {}
  C_LIST(unsigned int size, unsigned int block);
  ~C_LIST();
  C_LIST(C_LIST&& other) noexcept;
  C_LIST& operator=(C_LIST&& other) noexcept;

  void Init(unsigned int size, unsigned int block);
  void Term();
  // Appends a record (link 0); null, with nothing changed, when no storage.
  char* Add();
  // Inserts before position i; at or past the end it appends.
  char* Ins(LONG i);
  void Del(LONG i);
  // The record at position i; null at or past the count.
  char* Ptr(LONG i);
  // Slot index of position i (0 when a slot on the way cannot be had).
  LONG Idx(LONG i);
  LONG Count() const { return m_listCount; }
  unsigned int Length() const { return m_length >= kLinkSize ? m_length - kLinkSize : 0; }
  C_DIM* Dim() { return this; }
  void Clear();
  unsigned int ParaSize() const { return 4; }
  void LoadPara(void* p);
  void SavePara(void* p);

  int32_t m_listCount = 0;
  int32_t m_head = 0;
  int32_t m_nextSlot = 0;
  int32_t m_cacheSlot = 0;
  int32_t m_cachePos = 0;   // 0: nothing cached
  int32_t m_tailSlot = -1;  // slot of the last record; -1 when not known

 private:
  LONG Find(LONG pos);  // slot of position pos, -1 when it cannot be had
  char* Slot(LONG slot) { return C_DIM::Ptr(slot); }
  static int32_t LinkOf(const char* slot);
  static void SetLink(char* slot, int32_t link);
  void Drop() { m_cachePos = 0; }
};

// One movable global memory block, kept locked.
class C_BUFFER {
 public:
  constexpr C_BUFFER() {}
  explicit C_BUFFER(unsigned int size);
  ~C_BUFFER();
  C_BUFFER(const C_BUFFER&) = delete;
  C_BUFFER& operator=(const C_BUFFER&) = delete;
  C_BUFFER(C_BUFFER&& other) noexcept;
  C_BUFFER& operator=(C_BUFFER&& other) noexcept;

  // The same size keeps the block and its bytes; another size gives a new
  // zero-filled block. When it cannot be had the memory-full report is made
  // and the buffer is left empty (size 0), so no caller trusts a size
  // without memory.
  void Init(unsigned int size);
  void Term();
  char* Ptr() const { return m_ptr; }
  unsigned int Size() const { return m_size; }

  HGLOBAL m_handle = nullptr;
  char* m_ptr = nullptr;
  uint32_t m_size = 0;
};

// A register of individually allocated global memory blocks. The array is
// set up on first use.
class C_MEMORY : public C_DIM {
 public:
  // One allocation: its locked address and its handle.
  struct Record {
    void* address;
    HGLOBAL handle;
  };

  constexpr C_MEMORY() {}
  ~C_MEMORY();

  // A zero-filled block of size bytes, locked; null when no record or no
  // block could be had (no report of its own).
  void* Alloc(unsigned int size);
  // Frees the block of the first record holding p; any other address
  // changes nothing.
  void Free(void* p);
  void Clear();
};

class LINK {
 public:
  // A link and its zeroed item of `size` bytes in one block (one allocation
  // a link: the dialogs' bindings made at start are a thousand of them);
  // null when memory is short. Links are made and freed only this way.
  static LINK* Make(int size);
  static void Free(LINK* link);
  LINK(const LINK&) = delete;
  LINK& operator=(const LINK&) = delete;

  LINK* Next() const { return m_next; }
  void* Get() const { return m_item; }
  // Copies at most the item size.
  void Set(LINK* next, void* data, int size);
  void Upd(void* data, int size);

  LINK* m_next = nullptr;
  char* m_item = nullptr;
  int32_t m_size = 0;  // bytes of m_item

 private:
  LINK() = default;
  ~LINK() = default;
};

// A heap list of copies of fixed-size items. The last link is always an
// empty spare. The spare is made on first use when the list was constructed
// with a size, so a list at namespace scope works from any initialiser.
class LIST {
 public:
  constexpr LIST() {}
  constexpr explicit LIST(int size) : m_size(size) {}
  ~LIST();
  LIST(const LIST&) = delete;
  LIST& operator=(const LIST&) = delete;
  LIST(LIST&& other) noexcept;
  LIST& operator=(LIST&& other) noexcept;

  // An initialised list is emptied first.
  void Init(int size);
  void Add(void* item);
  void Del(void* item);
  // Item of link i; i = Count is the spare; null past it.
  void* Get(int i);
  void Upd(int i, void* item);
  int Count() const { return m_count; }
  void Term();

  LINK* m_first = nullptr;
  LINK* m_last = nullptr;
  int32_t m_count = 0;
  int32_t m_size = 0;
  // Changes with every change of the list's items, to a value no list had
  // before, so that an index built over the list knows when it is stale.
  uint64_t m_stamp = 0;

 private:
  bool Spare();
  void Touch();
};
