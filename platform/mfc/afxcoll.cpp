// CString and CObList of the class library (the arrays live in the header).
#include "platform/mfc/afxcoll.h"

#include <cstring>

#include "platform/base/sjis.h"

// Only ever lengthens the text, padding with zero bytes, so the old contents stay readable in the
// buffer. The pointer holds until the string next changes; after writing through it, call
// ReleaseBuffer so the length matches the text again.
char* CString::GetBuffer(int n) {
  if (n > 0 && size_t(n) > m_s.size()) m_s.resize(size_t(n));
  return &m_s[0];
}

void CString::ReleaseBuffer(int n) {
  // A given n is capped at the present size, so it can cut the text but never extend it.
  size_t len = n >= 0 ? std::min(size_t(n), m_s.size()) : std::strlen(m_s.c_str());
  m_s.resize(len);
}

// Null compares as the empty text.
int CString::Compare(const char* s) const { return std::strcmp(m_s.c_str(), s ? s : ""); }

int CString::CompareNoCase(const char* s) const { return sjis::CompareNoCase(m_s.c_str(), s ? s : ""); }

CObList::CObList(int blockSize) : m_blockSize(blockSize > 0 ? blockSize : 10) {}

CObList::~CObList() { RemoveAll(); }

CObList::Node* CObList::NewNode(Node* prev, Node* next, CObject* o) {
  // Block sizes follow from the number of blocks held: with a block size of 10 they are 10, 20, 40
  // and so on. The shift stops at 16, which bounds a block at 655,360 nodes.
  if (!m_free) {
    // Each block doubles the last, so growth stays amortised constant.
    size_t n = size_t(m_blockSize) << std::min<size_t>(m_blocks.size(), 16);
    Node* block = new Node[n];
    m_blocks.push_back(block);
    for (size_t i = 0; i < n; ++i) {
      block[i].next = m_free;
      m_free = &block[i];
    }
  }
  Node* node = m_free;
  m_free = node->next;
  node->prev = prev;
  node->next = next;
  node->data = o;
  ++m_count;
  return node;
}

// The caller must have unlinked the node already. Its next field now threads the free list, so a
// later insertion may hand out the same address and a kept POSITION would then name another
// element.
void CObList::FreeNode(Node* n) {
  n->next = m_free;
  m_free = n;
  // Removing the last element gives every block back, so n is dangling after this call.
  if (--m_count == 0) RemoveAll();
}

CObject*& CObList::GetHead() { return m_head->data; }
CObject*& CObList::GetTail() { return m_tail->data; }

POSITION CObList::AddHead(CObject* o) {
  Node* n = NewNode(nullptr, m_head, o);
  if (m_head) m_head->prev = n;
  else m_tail = n;
  m_head = n;
  return reinterpret_cast<POSITION>(n);
}

POSITION CObList::AddTail(CObject* o) {
  Node* n = NewNode(m_tail, nullptr, o);
  if (m_tail) m_tail->next = n;
  else m_head = n;
  m_tail = n;
  return reinterpret_cast<POSITION>(n);
}

CObject* CObList::RemoveHead() {
  Node* n = m_head;
  // The data is read first because RemoveAt may free the node's memory.
  CObject* o = n->data;
  RemoveAt(reinterpret_cast<POSITION>(n));
  return o;
}

CObject* CObList::RemoveTail() {
  Node* n = m_tail;
  CObject* o = n->data;
  RemoveAt(reinterpret_cast<POSITION>(n));
  return o;
}

void CObList::RemoveAt(POSITION pos) {
  Node* n = reinterpret_cast<Node*>(pos);
  if (!n) return;
  if (n->prev) n->prev->next = n->next;
  else m_head = n->next;
  if (n->next) n->next->prev = n->prev;
  else m_tail = n->prev;
  FreeNode(n);
}

void CObList::RemoveAll() {
  for (Node* b : m_blocks) delete[] b;
  m_blocks.clear();
  m_head = m_tail = m_free = nullptr;
  m_count = 0;
}

POSITION CObList::GetHeadPosition() const { return reinterpret_cast<POSITION>(m_head); }
POSITION CObList::GetTailPosition() const { return reinterpret_cast<POSITION>(m_tail); }

// pos must not be null. It moves on before the return, so a caller that kept the old position can
// remove that element and continue from pos.
CObject*& CObList::GetNext(POSITION& pos) {
  Node* n = reinterpret_cast<Node*>(pos);
  pos = reinterpret_cast<POSITION>(n->next);
  return n->data;
}

CObject*& CObList::GetPrev(POSITION& pos) {
  Node* n = reinterpret_cast<Node*>(pos);
  pos = reinterpret_cast<POSITION>(n->prev);
  return n->data;
}

CObject*& CObList::GetAt(POSITION pos) { return reinterpret_cast<Node*>(pos)->data; }

void CObList::SetAt(POSITION pos, CObject* o) { reinterpret_cast<Node*>(pos)->data = o; }

POSITION CObList::InsertBefore(POSITION pos, CObject* o) {
  Node* at = reinterpret_cast<Node*>(pos);
  if (!at) return AddHead(o);
  // The new node takes both links from the old neighbours before either of them is changed.
  Node* n = NewNode(at->prev, at, o);
  if (at->prev) at->prev->next = n;
  else m_head = n;
  at->prev = n;
  return reinterpret_cast<POSITION>(n);
}

POSITION CObList::InsertAfter(POSITION pos, CObject* o) {
  Node* at = reinterpret_cast<Node*>(pos);
  if (!at) return AddTail(o);
  Node* n = NewNode(at, at->next, o);
  if (at->next) at->next->prev = n;
  else m_tail = n;
  at->next = n;
  return reinterpret_cast<POSITION>(n);
}

POSITION CObList::FindIndex(int index) const {
  if (index < 0 || index >= m_count) return nullptr;
  Node* n = m_head;
  while (index-- > 0) n = n->next;
  return reinterpret_cast<POSITION>(n);
}

// The search starts behind after, so passing the last match back in finds the next duplicate.
POSITION CObList::Find(CObject* o, POSITION after) const {
  Node* n = after ? reinterpret_cast<Node*>(after)->next : m_head;
  for (; n; n = n->next)
    if (n->data == o) return reinterpret_cast<POSITION>(n);
  return nullptr;
}
