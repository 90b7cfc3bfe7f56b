// A sequence whose insert, erase and access by position all take O(log n):
// the items of a list box. A vector costs a move of every later item on each
// insert, which made filling a sorted list of n items quadratic.
//
// It is an implicit treap: a binary tree in sequence order whose nodes count
// their subtree, balanced by random priorities from a fixed seed (so runs are
// repeatable). Positions are counted, never stored, so an insert or erase
// shifts every later position at no cost.
//
// Most lists are only filled in their order and read: such a sequence stays
// a plain vector until an insert before its end, an erase before its end or
// a sorted placement first needs the tree, which is then built in one pass.
// Emptied, it is a vector again.
//
// The tree's nodes come from blocks of many, so a list of thousands costs a
// few allocations, not one per item. A node given up is kept for the next
// insert, and an emptied sequence keeps its blocks for its next fill, as the
// vector keeps its room (a list refilled with each folder walked into); they
// go with the sequence.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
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

  size_t size() const { return tree_ ? Size(root_) : flat_.size(); }
  bool empty() const { return size() == 0; }

  T& operator[](size_t i) { return tree_ ? NodeAt(i)->value : flat_[i]; }
  const T& operator[](size_t i) const { return tree_ ? NodeAt(i)->value : flat_[i]; }

  // Puts the value at position i (0 <= i <= size()); later items move up one.
  void insert(size_t i, T&& value) {
    if (!tree_ && i >= flat_.size()) {
      flat_.push_back(std::move(value));
      return;
    }
    MakeTree();
    Node* n = NewNode(std::move(value));
    if (i >= size()) {  // at the end (a list filled in order): one merge
      root_ = Merge(root_, n);
      return;
    }
    Node *a, *b;
    Split(root_, i, a, b);
    root_ = Merge(Merge(a, n), b);
  }

  void erase(size_t i) {
    if (!tree_ && i + 1 == flat_.size()) {
      flat_.pop_back();
      return;
    }
    MakeTree();
    Node *a, *b, *m, *c;
    Split(root_, i, a, b);
    Split(b, 1, m, c);
    if (m) FreeNode(m);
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
      n->~Node();
    }
    root_ = nullptr;
    free_ = nullptr;
    block_ = used_ = 0;
    tree_ = false;
    flat_.clear();
  }

  // Replaces the items with values, in their order.
  void Assign(std::vector<T>&& values) {
    clear();
    flat_.swap(values);
  }

  // The same with the i-th of n values made by make(i), in order.
  template <class Make>
  void AssignFrom(size_t count, Make make) {
    clear();
    flat_.reserve(count);
    for (size_t i = 0; i < count; ++i) flat_.push_back(make(i));
  }

  // Moves every item out, in sequence order, leaving the sequence empty
  // (with its room kept).
  std::vector<T> TakeAll() {
    std::vector<T> out;
    out.reserve(size());
    if (!tree_) {
      for (T& v : flat_) out.push_back(std::move(v));
      flat_.clear();
      return out;
    }
    ForEach([&out](T& v) { out.push_back(std::move(v)); });
    clear();
    return out;
  }

  // Calls f(item) for every item in sequence order.
  template <class F>
  void ForEach(F f) {
    if (!tree_) {
      for (T& v : flat_) f(v);
      return;
    }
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
  size_t UpperBound(const T& value, Less less) {
    MakeTree();  // where a list out of order places it stays as it was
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

  // Room for one node: a freed one holds the link to the next freed.
  union Slot {
    Slot* next;
    alignas(Node) unsigned char bytes[sizeof(Node)];
  };
  struct Block {
    std::unique_ptr<Slot[]> slots;
    size_t room;
  };
  // Each block stays below the size the allocator maps from the system on
  // its own, whose release would move that bound for every later
  // allocation of the program.
  static constexpr size_t kBlockSlots = (64 << 10) / sizeof(Slot);

  template <class V>
  Node* NewNode(V&& value) {
    Slot* s = free_;
    if (s) {
      free_ = s->next;
    } else {
      if (block_ < blocks_.size() && used_ == blocks_[block_].room) {
        ++block_;  // the next block kept from an earlier fill
        used_ = 0;
      }
      if (block_ == blocks_.size()) {
        // Each new block twice the last (within bounds), so that a
        // growing list allocates ever more rarely.
        const size_t room = std::min(kBlockSlots, blocks_.empty() ? size_t(8) : blocks_.back().room * 2);
        blocks_.push_back({std::unique_ptr<Slot[]>(new Slot[room]), room});  // each built when used
        used_ = 0;
      }
      s = &blocks_[block_].slots[used_++];
    }
    return new (s->bytes) Node{std::forward<V>(value), NextPriority()};
  }
  void FreeNode(Node* n) {
    n->~Node();
    Slot* s = reinterpret_cast<Slot*>(n);
    s->next = free_;
    free_ = s;
  }

  // The vector's items moved into a tree in one pass (the right spine kept
  // on a stack), where inserting them one by one would split and merge at
  // each.
  void MakeTree() {
    if (tree_) return;
    tree_ = true;
    std::vector<Node*> spine;
    for (T& v : flat_) {
      Node* n = NewNode(std::move(v));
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
    std::vector<T>().swap(flat_);  // the tree holds them now
  }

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

  bool tree_ = false;  // else the items are flat_'s
  std::vector<T> flat_;
  Node* root_ = nullptr;
  uint32_t seed_ = 2463534242u;
  std::vector<Block> blocks_;
  size_t block_ = 0, used_ = 0;  // the block nodes are taken from, and its slots taken
  Slot* free_ = nullptr;
};

}  // namespace userimpl
