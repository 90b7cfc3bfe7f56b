// A sequence whose insert, erase and access by position all take O(log n):
// the items of a list box. A vector costs a move of every later item on each
// insert, which made filling a sorted list of n items quadratic.
//
// It is an implicit treap: a binary tree in sequence order whose nodes count
// their subtree, balanced by random priorities from a fixed seed (so runs are
// repeatable). Positions are counted, never stored, so an insert or erase
// shifts every later position at no cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace userimpl {

template <class T>
class ItemSeq {
 public:
  ItemSeq() = default;
  ItemSeq(const ItemSeq&) = delete;
  ItemSeq& operator=(const ItemSeq&) = delete;
  ~ItemSeq() { clear(); }

  size_t size() const { return Size(root_); }
  bool empty() const { return root_ == nullptr; }

  T& operator[](size_t i) { return NodeAt(i)->value; }
  const T& operator[](size_t i) const { return NodeAt(i)->value; }

  // Puts the value at position i (0 <= i <= size()); later items move up one.
  void insert(size_t i, T&& value) {
    Node* n = new Node{std::move(value), NextPriority()};
    if (i >= size()) {  // at the end (a list filled in order): one merge
      root_ = Merge(root_, n);
      return;
    }
    Node *a, *b;
    Split(root_, i, a, b);
    root_ = Merge(Merge(a, n), b);
  }

  void erase(size_t i) {
    Node *a, *b, *m, *c;
    Split(root_, i, a, b);
    Split(b, 1, m, c);
    delete m;
    root_ = Merge(a, c);
  }

  void clear() {
    // Without recursion: a damaged balance can never overflow the stack.
    std::vector<Node*> stack;
    if (root_) stack.push_back(root_);
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      if (n->l) stack.push_back(n->l);
      if (n->r) stack.push_back(n->r);
      delete n;
    }
    root_ = nullptr;
  }

  // Replaces the items with values, in their order: the tree is built in one
  // pass (the right spine kept on a stack), where inserting them one by one
  // would split and merge at each.
  void Assign(std::vector<T>&& values) {
    AssignFrom(values.size(), [&values](size_t i) { return std::move(values[i]); });
  }

  // The same with the i-th of n values made by make(i), in order.
  template <class Make>
  void AssignFrom(size_t count, Make make) {
    clear();
    std::vector<Node*> spine;
    for (size_t i = 0; i < count; ++i) {
      Node* n = new Node{make(i), NextPriority()};
      Node* last = nullptr;
      while (!spine.empty() && spine.back()->prio < n->prio) {
        last = spine.back();
        Pull(last);  // its right child, above it on the stack, is done
        spine.pop_back();
      }
      n->l = last;
      if (!spine.empty()) spine.back()->r = n;
      spine.push_back(n);
    }
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) Pull(*it);
    root_ = spine.empty() ? nullptr : spine.front();
  }

  // Moves every item out, in sequence order, leaving the sequence empty.
  std::vector<T> TakeAll() {
    std::vector<T> out;
    out.reserve(size());
    ForEach([&out](T& v) { out.push_back(std::move(v)); });
    clear();
    return out;
  }

  // Calls f(item) for every item in sequence order.
  template <class F>
  void ForEach(F f) {
    std::vector<Node*> stack;
    for (Node* n = root_; n || !stack.empty();) {
      for (; n; n = n->l) stack.push_back(n);
      n = stack.back();
      stack.pop_back();
      f(n->value);
      n = n->r;
    }
  }

  // In a sequence sorted by `less`: the position after every item that does
  // not sort after `value`, as std::upper_bound gives it.
  template <class Less>
  size_t UpperBound(const T& value, Less less) const {
    size_t at = 0;
    for (Node* n = root_; n;) {
      if (less(value, n->value)) {
        n = n->l;
      } else {
        at += Size(n->l) + 1;
        n = n->r;
      }
    }
    return at;
  }

 private:
  struct Node {
    T value;
    uint32_t prio;
    size_t size = 1;
    Node* l = nullptr;
    Node* r = nullptr;
  };

  static size_t Size(const Node* n) { return n ? n->size : 0; }
  static void Pull(Node* n) { n->size = 1 + Size(n->l) + Size(n->r); }

  uint32_t NextPriority() {
    // xorshift32: enough spread for balance, the same tree every run.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
  }

  Node* NodeAt(size_t i) const {
    Node* n = root_;
    for (;;) {
      size_t left = Size(n->l);
      if (i < left) {
        n = n->l;
      } else if (i == left) {
        return n;
      } else {
        i -= left + 1;
        n = n->r;
      }
    }
  }

  // t's first k items into a, the rest into b.
  static void Split(Node* t, size_t k, Node*& a, Node*& b) {
    if (!t) {
      a = b = nullptr;
      return;
    }
    if (Size(t->l) < k) {
      Split(t->r, k - Size(t->l) - 1, t->r, b);
      a = t;
      Pull(a);
    } else {
      Split(t->l, k, a, t->l);
      b = t;
      Pull(b);
    }
  }

  static Node* Merge(Node* a, Node* b) {
    if (!a) return b;
    if (!b) return a;
    if (a->prio > b->prio) {
      a->r = Merge(a->r, b);
      Pull(a);
      return a;
    }
    b->l = Merge(a, b->l);
    Pull(b);
    return b;
  }

  Node* root_ = nullptr;
  uint32_t seed_ = 2463534242u;
};

}  // namespace userimpl
