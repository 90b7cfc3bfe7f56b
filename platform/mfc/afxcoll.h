// The class library's object root, text and collections: CObject, CString,
// the object, pointer and word arrays and the object list.
//
// The arrays and the list grow geometrically (a block-size hint sets only
// their first step), so filling one costs amortised constant time per item.
// Collections hold pointers they do not own: deleting the elements is the
// owner's job, as in the class library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

// The root of the class library's objects: a virtual destructor and the four
// further slots, which do nothing here.
class CObject {
 public:
  virtual ~CObject() = default;
  virtual void* GetRuntimeClass() const { return nullptr; }
  virtual void Serialize(void*) {}
  virtual void AssertValid() const {}
  virtual void Dump(void*) const {}

 protected:
  CObject() = default;
};

// A position in a CObList: the node, null past either end.
struct __POSITION {};
typedef __POSITION* POSITION;

// A byte text (CP932), always terminated.
class CString {
 public:
  CString() = default;
  CString(const char* s) : m_s(s ? s : "") {}
  CString(const char* s, int n) : m_s(s ? std::string(s, n > 0 ? size_t(n) : 0) : std::string()) {}
  CString(const CString&) = default;
  CString& operator=(const CString&) = default;
  CString& operator=(const char* s) {
    m_s = s ? s : "";
    return *this;
  }
  CString& operator+=(const char* s) {
    if (s) m_s += s;
    return *this;
  }
  CString& operator+=(char c) {
    m_s += c;
    return *this;
  }
  operator const char*() const { return m_s.c_str(); }
  int GetLength() const { return static_cast<int>(m_s.size()); }
  bool IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  char GetAt(int i) const { return m_s[size_t(i)]; }
  // Room for n characters and the terminator; ReleaseBuffer takes the text
  // up to its first zero byte (or n characters when n is given).
  char* GetBuffer(int n);
  void ReleaseBuffer(int n = -1);
  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;
  bool operator==(const char* s) const { return Compare(s) == 0; }
  bool operator!=(const char* s) const { return Compare(s) != 0; }

 private:
  std::string m_s;
};

namespace afxcoll {
// The storage of the three arrays: one element type each.
template <class T>
class Array {
 public:
  int GetSize() const { return static_cast<int>(m_v.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  // Grows with zero elements or cuts; the hint is the first growth step.
  void SetSize(int n, int growBy = -1) {
    if (growBy > 0 && m_v.capacity() == 0) m_v.reserve(size_t(growBy));
    m_v.resize(n > 0 ? size_t(n) : 0, T());
  }
  T GetAt(int i) const { return InRange(i) ? m_v[size_t(i)] : T(); }
  void SetAt(int i, T v) {
    if (InRange(i)) m_v[size_t(i)] = v;
  }
  // Sets, growing the array to hold the index.
  void SetAtGrow(int i, T v) {
    if (i < 0) return;
    if (size_t(i) >= m_v.size()) m_v.resize(size_t(i) + 1, T());
    m_v[size_t(i)] = v;
  }
  T& ElementAt(int i) { return m_v[size_t(i)]; }
  T& operator[](int i) { return m_v[size_t(i)]; }
  T operator[](int i) const { return m_v[size_t(i)]; }
  int Add(T v) {
    m_v.push_back(v);
    return GetSize() - 1;
  }
  void InsertAt(int i, T v, int count = 1) {
    if (i < 0 || count <= 0) return;
    if (size_t(i) > m_v.size()) m_v.resize(size_t(i), T());
    m_v.insert(m_v.begin() + i, size_t(count), v);
  }
  void RemoveAt(int i, int count = 1) {
    if (!InRange(i) || count <= 0) return;
    size_t end = std::min(m_v.size(), size_t(i) + size_t(count));
    m_v.erase(m_v.begin() + i, m_v.begin() + static_cast<std::ptrdiff_t>(end));
  }
  void RemoveAll() { m_v.clear(); }
  T* GetData() { return m_v.data(); }

 private:
  bool InRange(int i) const { return i >= 0 && size_t(i) < m_v.size(); }
  std::vector<T> m_v;
};
}  // namespace afxcoll

class CObArray : public CObject, public afxcoll::Array<CObject*> {};
class CPtrArray : public CObject, public afxcoll::Array<void*> {};
class CWordArray : public CObject, public afxcoll::Array<WORD> {};

// A doubly linked list of object pointers. Nodes come from blocks that the
// list keeps until RemoveAll or destruction; each block is twice the last.
class CObList : public CObject {
 public:
  explicit CObList(int blockSize = 10);
  ~CObList() override;
  CObList(const CObList&) = delete;
  CObList& operator=(const CObList&) = delete;

  int GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  CObject*& GetHead();
  CObject*& GetTail();
  POSITION AddHead(CObject* o);
  POSITION AddTail(CObject* o);
  // The element removed; the list must not be empty.
  CObject* RemoveHead();
  CObject* RemoveTail();
  void RemoveAt(POSITION pos);
  void RemoveAll();
  POSITION GetHeadPosition() const;
  POSITION GetTailPosition() const;
  // The element at pos; pos moves to the next (previous) one, null past the end.
  CObject*& GetNext(POSITION& pos);
  CObject*& GetPrev(POSITION& pos);
  CObject*& GetAt(POSITION pos);
  void SetAt(POSITION pos, CObject* o);
  POSITION InsertBefore(POSITION pos, CObject* o);
  POSITION InsertAfter(POSITION pos, CObject* o);
  // The position of the index-th element, null when there is none.
  POSITION FindIndex(int index) const;
  POSITION Find(CObject* o, POSITION after = nullptr) const;

 private:
  struct Node {
    Node* next;
    Node* prev;
    CObject* data;
  };
  Node* NewNode(Node* prev, Node* next, CObject* o);
  void FreeNode(Node* n);

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  Node* m_free = nullptr;
  int m_count = 0;
  int m_blockSize;
  std::vector<Node*> m_blocks;
};
