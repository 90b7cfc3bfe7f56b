// Handles of R13 drawings: the object map (handle to file offset) of a DWG
// file, handle texts compared and turned into relative references, and two
// small value conversions the entity readers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "exchange/interface/bitreader.h"

class CDrawingFile;
class CObList;

// Storage for the read's few arrays of hundreds of thousands of entries
// (the object map, the lists of places): from 1 MiB on a mapping of its
// own, aligned to 2 MiB and asking for large pages while the kernel has
// them free, so that its pages come in 2 MiB at a time instead of each
// 4 KiB one faulting at its first touch; smaller ones from the heap.
void* KDW_BigArrayAllocate(size_t bytes);
void KDW_BigArrayFree(void* p, size_t bytes);
template <class T>
struct KDW_BigArrayAllocator {
  using value_type = T;
  KDW_BigArrayAllocator() = default;
  template <class U>
  KDW_BigArrayAllocator(const KDW_BigArrayAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(KDW_BigArrayAllocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { KDW_BigArrayFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const KDW_BigArrayAllocator<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const KDW_BigArrayAllocator<U>&) const {
    return false;
  }
};
template <class T>
using KDW_BigVector = std::vector<T, KDW_BigArrayAllocator<T>>;

// One pair of a handle map: the handle as a number and its value.
struct KDW_HandlePair {
  int32_t key;
  int32_t value;
};

// (handle, value) pairs in the order they were added. Lookups by key go
// through an index (the first pair of a key wins), so a map of a large
// drawing answers in constant time whatever the order of the questions.
class CHandleMap {
 public:
  CHandleMap() = default;
  CHandleMap(const CHandleMap&) = delete;
  CHandleMap& operator=(const CHandleMap&) = delete;

  // Appends a copy; a value below the smallest seen becomes the smallest. 1.
  int Add(const KDW_HandlePair& pair);
  // Inserts after the last pair whose key is not greater than the new one. 1.
  int InsertSorted(const KDW_HandlePair& pair);
  // Removes the first pair whose key is the text read as hexadecimal; 1, or 0.
  int RemoveByHandleText(const char* text);
  void RemoveAll();
  const KDW_HandlePair* Find(int32_t key) const;
  int32_t GetValue(int32_t key) const;
  int SetValue(int32_t key, int32_t value);
  int GetCount() const { return int(m_pairs.size()); }
  const KDW_HandlePair& GetAt(int i) const { return m_pairs[size_t(i)]; }
  int32_t GetSmallestValue() const { return m_smallest; }

  // The object map of a DWG file: its offset and size at bytes 44 and 48.
  // 1 when the map was read whole, 0 when the file ends or the map's sizes
  // leave the file; the pairs read so far stay. The read position is kept.
  int ReadObjectMap(CDrawingFile* file);
  // The same over the map's bytes; 1, or 0 when a section or a pair does
  // not fit inside them.
  int ReadObjectMap(const unsigned char* data, size_t size);
  // The pairs coded as the object map's sections, the closing empty
  // section included.
  void EncodeObjectMap(std::vector<unsigned char>* out) const;
  // The map written at the end of a file being written: its sections after
  // what the file holds, then its start and length at bytes 44 and 48, the
  // file left at the map's end. 1, or 0 when a write or a move fails.
  int WriteObjectMap(CDrawingFile* file) const;

 private:
  void Reindex() const;
  KDW_BigVector<KDW_HandlePair> m_pairs;
  int32_t m_smallest = 0x0FFFFFFF;
  mutable std::unordered_map<int32_t, size_t> m_index;
  mutable bool m_indexValid = true;
};

// Modular chars of the object map: 7 value bits a byte, lowest first, bit
// 0x80 set on every byte but the last; a signed one keeps its sign in bit
// 0x40 of the last byte. *at moves past the bytes taken; 0 when the value
// does not end before `end` (or runs past 32 bits).
int KDW_ReadModularChar(const unsigned char* data, size_t end, size_t* at, uint32_t* value);
int KDW_ReadSignedModularChar(const unsigned char* data, size_t end, size_t* at, int32_t* value);
void KDW_WriteModularChar(uint32_t value, std::vector<unsigned char>* out);
void KDW_WriteSignedModularChar(int32_t value, std::vector<unsigned char>* out);

// The reference from the source handle to the target in DWG R13's relative
// form: 6 the next handle, 8 the previous, 10 source plus, 12 source minus,
// 4 absolute. Equal handles give 4 with the target. 1.
int KDW_HandleOffset(const char* source, const char* target, KDW_HandleRef* out);

// The handle a reference names from the object of handle `self`: codes 6
// and 8 the next and previous handle, 10 and 12 self plus and minus the
// value, any other code the value itself.
uint32_t KDW_RefTarget(const KDW_HandleRef& ref, uint32_t self);

// 0 when the texts are the same handle (leading "0"s skipped, letters
// without regard to case, at most 16 characters); non-zero otherwise, 1
// when either is null.
int KDW_HandleTextEqual(const char* a, const char* b);
// -1, 0 or 1 as the first handle is smaller, equal or greater as a number
// (a text that does not begin with a hexadecimal digit counts as 0).
int KDW_CompareHandleText(const char* a, const char* b);

// Radians to degrees in place, with the twelve-digit pi of the files the
// library writes (3.14159265359 gives exactly 180).
// Radians to degrees with the exact divisor (a quarter turn is 90), as
// block references and dimensions keep their angles.
inline double KDW_RadToDegExact(double radians) { return radians / 3.141592653589793 * 180.0; }
void KDW_RadToDeg(double* angle);
// The hexadecimal digits at the start of the text into bytes, two digits a
// byte, a last single digit as a byte of its own (0 stores nothing); the text
// is upper-cased and its digits overwritten with their values.
void KDW_HexToBytes(char* text, unsigned char* out);

// The byte as two upper-case hexadecimal digits and a terminating zero.
void KDW_ByteToHex(char out[3], unsigned char byte);

// Every object of the list removed from the head on and deleted; the list
// stays, empty. KDW_DeleteObList then deletes the list too (null: nothing).
void KDW_ClearObList(CObList* list);
void KDW_DeleteObList(CObList* list);

namespace kadwix_fuzz {
// The bytes as an object map's sections.
int R13ObjectMapOne(const uint8_t* data, size_t size);
}  // namespace kadwix_fuzz
