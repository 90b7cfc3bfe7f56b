// Copying records in and out of the class library's tables by value.
// (Internal to the database.)
#pragma once

#include <algorithm>
#include <cstring>

#include "core/classlib/containers.h"
#include "platform/base/wintypes.h"

namespace cad {

// Each is always inlined: every record of a paint, a load and a save comes
// through here, and a call per record costs more than the copy.

// Record i of a table (0 <= i < Count) copied out; false outside.
template <class Table, class T>
inline __attribute__((always_inline)) bool Get(Table& t, LONG i, T& out) {
  if (i < 0 || i >= t.Count()) return false;
  const char* p = t.Ptr(i);
  if (!p) return false;
  std::memcpy(&out, p, sizeof out);
  return true;
}

// Record i overwritten (0 <= i < Count); false outside.
template <class Table, class T>
inline __attribute__((always_inline)) bool Put(Table& t, LONG i, const T& in) {
  if (i < 0 || i >= t.Count()) return false;
  char* p = t.Ptr(i);
  if (!p) return false;
  std::memcpy(p, &in, sizeof in);
  return true;
}

// A record appended; its index, or -1 when the table cannot grow (nothing
// is added then).
template <class Table, class T>
LONG Append(Table& t, const T& in) {
  LONG n = t.Count();
  char* p = t.Ptr(n);
  if (!p) {
    t.Count(n);
    return -1;
  }
  std::memcpy(p, &in, sizeof in);
  return n;
}

// The address of record i for an in-place change of a few fields, valid
// until the table is touched again; null outside.
template <class T, class Table>
inline __attribute__((always_inline)) T* At(Table& t, LONG i) {
  if (i < 0 || i >= t.Count()) return nullptr;
  return reinterpret_cast<T*>(t.Ptr(i));
}

}  // namespace cad

namespace cad {

// Reads the records of a class-library array in order without asking the
// array for each one: the records of one block lie side by side, and a block
// stays where it is until the array frees it. At(i) is the address of record
// i (0 <= i < Count), null outside.
template <class T>
class InOrder {
 public:
  explicit InOrder(C_DIM& t) : m_t(t) {}
  const T* At(LONG i) {
    if (i >= m_first && i < m_end) return reinterpret_cast<const T*>(m_base + size_t(i - m_first) * m_t.m_length);
    if (i < 0 || i >= m_t.Count() || m_t.m_perBlock == 0) return nullptr;
    const char* p = m_t.Ptr(i);
    if (!p) return nullptr;
    m_first = i - LONG(uint32_t(i) % m_t.m_perBlock);
    m_end = std::min<LONG>(m_first + LONG(m_t.m_perBlock), m_t.Count());
    m_base = p - size_t(i - m_first) * m_t.m_length;
    return reinterpret_cast<const T*>(p);
  }

 private:
  C_DIM& m_t;
  LONG m_first = 0, m_end = 0;
  const char* m_base = nullptr;
};

}  // namespace cad
