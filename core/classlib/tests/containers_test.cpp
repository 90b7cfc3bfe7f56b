#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <type_traits>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/containers.h"
#include "platform/kernel/memory.h"
#include "platform/user/msgbox.h"
#include "platform/user/script.h"

static_assert(!std::is_copy_constructible<C_DIM>::value && !std::is_copy_assignable<C_DIM>::value, "");
static_assert(!std::is_copy_constructible<C_DIMEXT>::value, "");
static_assert(!std::is_copy_constructible<C_LIST>::value, "");
static_assert(!std::is_copy_constructible<C_BUFFER>::value, "");
static_assert(!std::is_copy_constructible<C_MEMORY>::value, "");
static_assert(!std::is_copy_constructible<LIST>::value && !std::is_copy_constructible<LINK>::value, "");

namespace {

// Every test starts with no failures planned and a fresh memory-full report.
class Containers : public ::testing::Test {
 protected:
  void SetUp() override {
    memfault::Reset();
    script::Reset();
    Error.m_reported = 0;
  }
  void TearDown() override {
    memfault::Reset();
    script::Reset();
    Error.m_reported = 0;
  }
  static size_t Reports() {
    size_t n = 0;
    for (const auto& s : script::History())
      if (s.kind == "messagebox" && s.text.find("メモリーが不足しています。") == 0) ++n;
    return n;
  }
};

int32_t Get(char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Put(char* p, int32_t v) { std::memcpy(p, &v, 4); }

// Contents of a C_DIM of int32 elements.
std::vector<int32_t> Contents(C_DIM& d) {
  std::vector<int32_t> out;
  for (LONG i = 0; i < d.Count(); ++i) out.push_back(Get(d.Ptr(i)));
  return out;
}

}  // namespace

TEST_F(Containers, DimPtrRaisesCountAndSkippedElementsReadZero) {
  C_DIM d(8, 32);  // 4 elements a block
  EXPECT_EQ(d.Length(), 8u);
  EXPECT_EQ(d.m_perBlock, 4u);
  EXPECT_EQ(d.m_tableCap, 10u);
  char* p = d.Ptr(9);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(d.Count(), 10);
  std::memset(p, 0x5A, 8);
  for (LONG i = 0; i < 9; ++i)
    for (int k = 0; k < 8; ++k) ASSERT_EQ(d.Ptr(i)[k], 0) << i;
  // Far past the end: more than ten blocks beyond the table.
  ASSERT_NE(d.Ptr(4 * 57), nullptr);
  EXPECT_EQ(d.m_tableCap, 60u);
  EXPECT_EQ(d.Count(), 4 * 57 + 1);
  EXPECT_EQ(d.Ptr(9)[0], 0x5A);
  // Only the blocks reached were made (0, 1, 2 and 57), plus the table.
  size_t blocks = 0;
  for (uint32_t b = 0; b < d.m_tableCap; ++b) blocks += d.m_table[b] != nullptr;
  EXPECT_EQ(blocks, 4u);
  EXPECT_EQ(d.Ptr(-1), nullptr);
  d.AddBlock();
  EXPECT_EQ(d.m_tableCap, 70u);
  EXPECT_EQ(d.Ptr(9)[0], 0x5A);
}

TEST_F(Containers, DimOldBytesAfterDelCountAndClear) {
  C_DIM d(4, 16);
  for (int i = 0; i < 10; ++i) Put(d.Add(), 100 + i);
  d.Del(3);
  EXPECT_EQ(d.Count(), 9);
  // The former last element's storage keeps its bytes; Add hands it back.
  EXPECT_EQ(Get(d.Add()), 109);
  d.Count(5);
  EXPECT_EQ(d.Count(), 5);
  d.Count(50);  // never raises
  EXPECT_EQ(d.Count(), 5);
  EXPECT_EQ(Get(d.Add()), 106);  // index 5 held 106 after the Del
  EXPECT_EQ(Get(d.Ins(2)), 0);
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
  // The first block (4 elements) keeps its bytes; later blocks are new.
  EXPECT_EQ(Get(d.Add()), 100);
  EXPECT_EQ(Get(d.Ptr(2)), 0);  // the inserted element
  EXPECT_EQ(Get(d.Ptr(3)), 102);
  EXPECT_EQ(d.m_table[1], nullptr);
  EXPECT_EQ(Get(d.Ptr(4)), 0);
}

TEST_F(Containers, DimInsAndDelMatchAVectorAcrossBlocks) {
  struct Case {
    const char* name;
    unsigned block;  // bytes; elements are 4 bytes
    int fill;
    std::vector<std::pair<char, int>> ops;  // 'i' insert at, 'd' delete at
  };
  const Case cases[] = {
      {"one_per_block", 4, 7, {{'i', 0}, {'i', 3}, {'d', 0}, {'d', 7}, {'i', 7}, {'d', 4}}},
      {"three_per_block", 12, 10, {{'i', 2}, {'i', 3}, {'i', 11}, {'d', 5}, {'d', 0}, {'i', 0}}},
      {"insert_at_block_edges", 16, 12, {{'i', 4}, {'i', 8}, {'i', 12}, {'d', 4}, {'d', 11}}},
      {"full_last_block", 16, 8, {{'i', 7}, {'d', 8}, {'d', 3}, {'i', 0}}},
      {"single_block", 400, 20, {{'i', 10}, {'d', 19}, {'d', 0}, {'i', 19}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    C_DIM d(4, c.block);
    std::vector<int32_t> model;
    for (int i = 0; i < c.fill; ++i) {
      Put(d.Add(), i + 1);
      model.push_back(i + 1);
    }
    int next = 1000;
    for (const auto& op : c.ops) {
      if (op.first == 'i') {
        char* p = d.Ins(op.second);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Get(p), 0);
        Put(p, next);
        model.insert(model.begin() + op.second, next++);
      } else {
        d.Del(op.second);
        model.erase(model.begin() + op.second);
      }
      ASSERT_EQ(Contents(d), model);
    }
  }
}

TEST_F(Containers, DimInsPastTheCountMovesNothing) {
  C_DIM d(4, 8);
  Put(d.Add(), 7);
  char* p = d.Ins(5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(d.Count(), 6);
  EXPECT_EQ(Get(d.Ptr(0)), 7);
  d.Del(6);  // outside: nothing
  d.Del(-1);
  EXPECT_EQ(d.Count(), 6);
}

TEST_F(Containers, DimRefusesBlocksSmallerThanAnElement) {
  struct Case {
    unsigned size, block;
  } cases[] = {{8, 4}, {0, 100}, {8, 0}};
  for (const auto& c : cases) {
    C_DIM d(c.size, c.block);
    EXPECT_EQ(d.m_perBlock, 0u);
    EXPECT_EQ(d.Ptr(0), nullptr);
    EXPECT_EQ(d.Add(), nullptr);
    EXPECT_EQ(d.Ins(0), nullptr);
    d.Del(0);
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
  }
  EXPECT_EQ(Reports(), 0u);  // a bad size is not exhausted memory
}

TEST_F(Containers, DimFailedBlockReportsOnceAndIsTriedAgain) {
  C_DIM d(4, 16);
  Put(d.Add(), 1);
  memfault::FailNext(1);
  EXPECT_EQ(d.Ptr(4), nullptr);  // a new block that cannot be had
  EXPECT_EQ(d.Count(), 5);       // the count was raised all the same
  EXPECT_EQ(Reports(), 1u);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].type, MB_ICONSTOP | MB_OK);
  EXPECT_NE(d.Ptr(4), nullptr);  // the next access tries again
  memfault::FailNext(1);
  EXPECT_EQ(d.Ptr(8), nullptr);
  EXPECT_EQ(Reports(), 1u);  // reported once per run
  EXPECT_EQ(Get(d.Ptr(0)), 1);
}

TEST_F(Containers, DimInsAndDelOutOfMemoryChangeNothing) {
  C_DIM d(4, 8);  // 2 a block
  for (int i = 0; i < 5; ++i) Put(d.Add(), i + 1);
  const std::vector<int32_t> before = Contents(d);
  // The scratch element cannot be had.
  memfault::FailNext(1);
  EXPECT_EQ(d.Ins(1), nullptr);
  EXPECT_EQ(Contents(d), before);
  EXPECT_EQ(Reports(), 1u);
  memfault::FailNext(1);
  d.Del(1);
  EXPECT_EQ(Contents(d), before);
  // The block for the element past the end cannot be had (5 elements fill
  // blocks 0..2; inserting needs index 5 in block 2, which exists, so use 6).
  Put(d.Add(), 6);
  const std::vector<int32_t> six = Contents(d);
  memfault::FailAfter(1, 1);  // scratch yes, new block no
  EXPECT_EQ(d.Ins(0), nullptr);
  EXPECT_EQ(Contents(d), six);
  EXPECT_EQ(d.Count(), 6);
  // A table that cannot grow leaves the old one intact.
  memfault::FailNext(1);
  d.AddBlock();
  EXPECT_EQ(d.m_tableCap, 10u);
  memfault::FailNext(1);
  EXPECT_EQ(d.Ptr(2 * 10), nullptr);
  EXPECT_EQ(d.Count(), 6);
  EXPECT_EQ(Contents(d), six);
}

TEST_F(Containers, ParameterBlockIsTheCountIn4Bytes) {
  C_DIM d(4, 64);
  d.Ptr(0x123);
  unsigned char buf[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(d.ParaSize(), 4);
  d.LoadPara(buf);
  const unsigned char want[6] = {0x24, 0x01, 0x00, 0x00, 0xEE, 0xEE};
  EXPECT_EQ(std::memcmp(buf, want, 6), 0);
  const unsigned char seven[4] = {7, 0, 0, 0};
  d.SavePara(const_cast<unsigned char*>(seven));
  EXPECT_EQ(d.Count(), 7);

  C_DIMEXT e(4, 40, 1);
  e.Ptr(2);
  EXPECT_EQ(e.ParaSize(), 4u);
  e.LoadPara(buf);
  EXPECT_EQ(buf[0], 3);
  EXPECT_EQ(buf[1], 0);
  e.SavePara(const_cast<unsigned char*>(seven));
  EXPECT_EQ(e.Count(), 7);

  C_LIST l(12, 160);
  for (int i = 0; i < 5; ++i) l.Add();
  l.Del(2);
  EXPECT_EQ(l.ParaSize(), 4u);
  l.LoadPara(buf);
  const unsigned char four[6] = {4, 0, 0, 0, 0xEE, 0xEE};
  EXPECT_EQ(std::memcmp(buf, four, 6), 0);
}

TEST_F(Containers, DimExtGrowsGeometricallyAndKeepsEveryObservable) {
  C_DIMEXT e(8, 8, 5);  // one element a step: the worst case for growth
  EXPECT_EQ(e.m_capacity, 0u);
  EXPECT_EQ(e.m_region, nullptr);
  std::vector<size_t> sizes;
  for (int32_t i = 0; i < 20000; ++i) {
    char* p = e.Ptr(e.Count());
    ASSERT_NE(p, nullptr);
    Put(p, i);
    if (sizes.empty() || sizes.back() != e.m_held) sizes.push_back(e.m_held);
  }
  EXPECT_EQ(e.m_capacity, 20000u);  // steps reached, as before
  EXPECT_LE(sizes.size(), 20u);     // geometric, not one copy per step
  for (int32_t i = 0; i < 20000; ++i) ASSERT_EQ(Get(e.Ptr(i)), i);
  // Skipped elements of new steps read zero, also after a shrinking Count.
  e.Count(10);
  char* far = e.Ptr(30000);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(e.Count(), 30001);
  EXPECT_EQ(e.m_capacity, 30001u);
  for (int32_t i = 20000; i < 30001; ++i) ASSERT_EQ(Get(e.Ptr(i)), 0) << i;
  EXPECT_EQ(Get(e.Ptr(19999)), 19999);  // lowered count: the bytes stay
  // Clear keeps the region and its contents.
  e.Clear();
  EXPECT_EQ(e.Count(), 0);
  EXPECT_EQ(Get(e.Ptr(5)), 5);
  EXPECT_EQ(e.Count(), 6);
  e.SetBlock(40000);
  EXPECT_EQ(e.m_capacity, 40001u);
  EXPECT_EQ(Get(e.Ptr(5)), 5);
  e.Term();
  EXPECT_EQ(e.m_region, nullptr);
  EXPECT_EQ(e.Count(), 0);
  EXPECT_EQ(Get(e.Ptr(5)), 0);  // a fresh region
}

// Untouched holds only where the region's zeros were never given out: past
// every count the array reached, however the count came down again.
TEST_F(Containers, DimExtKnowsTheElementsNeverGivenOut) {
  C_DIMEXT e(8, 64, 1);
  EXPECT_TRUE(e.Untouched(0));
  ASSERT_NE(e.Ptr(9), nullptr);
  struct Case {
    const char* after;
    std::function<void()> step;
    LONG firstUntouched;
  };
  unsigned char para[4] = {20, 0, 0, 0}, none[4] = {};
  C_DIMEXT moved;
  const Case cases[] = {
      {"Ptr(9)", [] {}, 10},
      {"Count(3)", [&] { e.Count(3); }, 10},
      {"Ptr(4)", [&] { e.Ptr(4); }, 10},
      {"Clear", [&] { e.Clear(); }, 10},
      {"a parameter block of 20", [&] { e.SavePara(para); }, 20},
      {"a parameter block of 0", [&] { e.SavePara(none); }, 20},
      {"a move", [&] { moved = std::move(e), e = std::move(moved); }, 20},
      {"Term", [&] { e.Term(); }, 0},
  };
  for (const Case& c : cases) {
    c.step();
    for (LONG i = 0; i < 24; ++i) EXPECT_EQ(e.Untouched(i), i >= c.firstUntouched) << c.after << ", element " << i;
  }
  // And what it calls untouched reads zero, also after growing.
  for (LONG i = 0; i < 100; ++i) Put(e.Ptr(i), 1000 + i);
  e.Count(0);
  for (LONG i = 100; i < 50000; i += 997) {
    ASSERT_TRUE(e.Untouched(i));
    EXPECT_EQ(Get(e.Ptr(i)), 0) << i;
  }
}

TEST_F(Containers, DimExtStepsOfSeveralElements) {
  C_DIMEXT e(12, 50, 1);  // 4 elements (48 bytes) a step
  EXPECT_EQ(e.m_perStep, 4u);
  ASSERT_NE(e.Ptr(9), nullptr);
  EXPECT_EQ(e.m_capacity, 3u);
  EXPECT_GE(e.m_held, 3u * 48u);
  EXPECT_EQ(e.Ptr(9) - e.Ptr(0), 9 * 12);
}

TEST_F(Containers, DimExtWithoutMemoryAnswersNullAndReports) {
  C_DIMEXT e(4, 16, 1);
  memfault::FailNext(100);
  EXPECT_EQ(e.Ptr(0), nullptr);
  memfault::Reset();
  EXPECT_EQ(e.Count(), 0);
  EXPECT_EQ(e.m_capacity, 0u);
  EXPECT_EQ(Reports(), 1u);
  ASSERT_NE(e.Ptr(3), nullptr);
  Put(e.Ptr(3), 33);
  // A failed growth keeps the region and its contents.
  memfault::FailNext(100);
  EXPECT_EQ(e.Ptr(1000), nullptr);
  memfault::Reset();
  EXPECT_EQ(Get(e.Ptr(3)), 33);
  EXPECT_EQ(e.Count(), 4);
  C_DIMEXT bad(16, 8, 1);
  EXPECT_EQ(bad.Ptr(0), nullptr);
}

namespace {

// The list's records in order (an int32 in each) checked against a model.
std::list<int32_t> Walk(C_LIST& l) {
  std::list<int32_t> out;
  for (LONG i = 0; i < l.Count(); ++i) out.push_back(Get(l.Ptr(i)));
  return out;
}

}  // namespace

TEST_F(Containers, ListAddInsDelMatchAModelAndMoveNoRecord) {
  C_LIST l(16, 72);  // 3 slots a block
  EXPECT_EQ(l.Length(), 16u);
  EXPECT_EQ(l.Dim()->Length(), 16u + C_LIST::kLinkSize);
  std::list<int32_t> model;
  std::vector<char*> where;
  for (int i = 0; i < 8; ++i) {
    char* p = l.Add();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);  // doubles stay aligned
    Put(p, i);
    model.push_back(i);
    where.push_back(p);
  }
  struct Op {
    char kind;
    LONG pos;
  } ops[] = {
      {'i', 0}, {'i', 4}, {'d', 0}, {'d', 3}, {'i', 9}, {'i', 100}, {'d', 8}, {'d', 1}, {'i', 1},
  };
  int32_t next = 100;
  for (const auto& op : ops) {
    if (op.kind == 'i') {
      char* p = l.Ins(op.pos);
      ASSERT_NE(p, nullptr);
      Put(p, next);
      auto it = model.begin();
      std::advance(it, std::min<size_t>(op.pos, model.size()));
      model.insert(it, next++);
    } else {
      l.Del(op.pos);
      auto it = model.begin();
      std::advance(it, op.pos);
      model.erase(it);
    }
    ASSERT_EQ(Walk(l), model);
  }
  // Records never moved: the first records still hold their values where they were.
  EXPECT_EQ(Get(where[7]), 7);
  EXPECT_EQ(Get(where[2]), 2);
  EXPECT_EQ(l.Ptr(l.Count()), nullptr);
  EXPECT_EQ(l.Ptr(-1), nullptr);
}

TEST_F(Containers, ListSlotsHeadAndIdx) {
  C_LIST l(4, 120);
  for (int i = 0; i < 4; ++i) Put(l.Add(), i);  // slots 0..3
  EXPECT_EQ(l.m_nextSlot, 4);
  l.Ins(1);  // slot 4 before position 1
  EXPECT_EQ(l.Idx(1), 4);
  EXPECT_EQ(l.Idx(4), 3);
  EXPECT_EQ(l.Idx(2), 1);  // backward: starts again from the head
  l.Del(0);                // head moves to the record after it
  EXPECT_EQ(l.m_head, 4);
  EXPECT_EQ(l.Idx(0), 4);
  l.Ins(0);  // new slot 5 becomes the head
  EXPECT_EQ(l.m_head, 5);
  EXPECT_EQ(l.Count(), 5);
  while (l.Count()) l.Del(l.Count() - 1);
  EXPECT_EQ(l.m_nextSlot, 0);  // emptied: numbering starts again
  EXPECT_EQ(l.Dim()->Count(), 0);
  Put(l.Add(), 42);
  EXPECT_EQ(l.Idx(0), 0);
  EXPECT_EQ(Get(l.Ptr(0)), 42);
}

TEST_F(Containers, ListAddWithoutStorageChangesNothing) {
  C_LIST l(4, 12);  // one slot a block
  Put(l.Add(), 1);
  memfault::FailNext(1);
  EXPECT_EQ(l.Add(), nullptr);
  EXPECT_EQ(l.Count(), 1);
  memfault::FailNext(1);
  EXPECT_EQ(l.Ins(0), nullptr);
  EXPECT_EQ(l.Count(), 1);
  Put(l.Add(), 2);
  Put(l.Ins(0), 0);
  EXPECT_EQ(Walk(l), (std::list<int32_t>{0, 1, 2}));
}

TEST_F(Containers, BufferKeepsContentsOnlyForTheSameSize) {
  C_BUFFER b(16);
  ASSERT_NE(b.Ptr(), nullptr);
  EXPECT_EQ(b.Size(), 16u);
  std::memset(b.Ptr(), 7, 16);
  b.Init(16);
  EXPECT_EQ(b.Ptr()[15], 7);
  b.Init(32);
  EXPECT_EQ(b.Size(), 32u);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(b.Ptr()[i], 0);
  memfault::FailNext(1);
  b.Init(64);
  EXPECT_EQ(b.Ptr(), nullptr);
  EXPECT_EQ(b.Size(), 0u);  // no size without memory
  EXPECT_EQ(Reports(), 1u);
  b.Term();
  C_BUFFER none(0);
  EXPECT_EQ(none.Ptr(), nullptr);
  // Moving hands the block over; the source is empty.
  C_BUFFER a(8);
  char* p = a.Ptr();
  C_BUFFER c(std::move(a));
  EXPECT_EQ(c.Ptr(), p);
  EXPECT_EQ(a.Ptr(), nullptr);
  EXPECT_EQ(a.Size(), 0u);
}

TEST_F(Containers, MovedArraysHaveOneOwner) {
  size_t blocks = memfault::LiveBlocks();
  {
    C_DIM a(4, 16);
    Put(a.Add(), 5);
    C_DIM b(std::move(a));
    EXPECT_EQ(a.Ptr(0), nullptr);
    EXPECT_EQ(Get(b.Ptr(0)), 5);
    C_LIST l(4, 40);
    Put(l.Add(), 9);
    C_LIST m;
    m = std::move(l);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(Get(m.Ptr(0)), 9);
    LIST x(4);
    int32_t v = 3;
    x.Add(&v);
    LIST y(std::move(x));
    EXPECT_EQ(y.Count(), 1);
    EXPECT_EQ(x.Count(), 0);
  }
  EXPECT_EQ(memfault::LiveBlocks(), blocks);
}

TEST_F(Containers, MemoryRegisterAllocFreeClear) {
  size_t blocks = memfault::LiveBlocks();
  C_MEMORY m;
  char* a = static_cast<char*>(m.Alloc(100));
  char* b = static_cast<char*>(m.Alloc(10));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a[99], 0);
  EXPECT_EQ(m.Count(), 2);
  int local = 0;
  m.Free(&local);  // not given by Alloc: nothing
  m.Free(nullptr);
  EXPECT_EQ(m.Count(), 2);
  m.Free(a);
  EXPECT_EQ(m.Count(), 1);
  m.Free(a);  // already gone
  EXPECT_EQ(m.Count(), 1);
  memfault::FailNext(1);
  EXPECT_EQ(m.Alloc(8), nullptr);  // no record kept without a block
  EXPECT_EQ(m.Count(), 1);
  EXPECT_EQ(Reports(), 0u);
  for (int i = 0; i < 2000; ++i) ASSERT_NE(m.Alloc(4), nullptr);  // past one block of records
  m.Clear();
  EXPECT_EQ(m.Count(), 0);
  m.Term();
  EXPECT_EQ(memfault::LiveBlocks(), blocks);
}

TEST_F(Containers, LinkedListOfCopies) {
  struct Item {
    int32_t a;
    int32_t b;
  };
  LIST l;
  l.Init(sizeof(Item));
  Item items[] = {{1, 2}, {3, 4}, {1, 2}, {5, 6}};
  for (auto& it : items) l.Add(&it);
  EXPECT_EQ(l.Count(), 4);
  // The spare link's item sits at the count.
  ASSERT_NE(l.Get(4), nullptr);
  EXPECT_EQ(l.Get(5), nullptr);
  EXPECT_EQ(l.Get(-1), nullptr);
  Item missing = {1, 3};
  l.Del(&missing);  // compared byte for byte: no match
  EXPECT_EQ(l.Count(), 4);
  Item one = {1, 2};
  l.Del(&one);  // only the first occurrence
  ASSERT_EQ(l.Count(), 3);
  auto at = [&](int i) { return *static_cast<Item*>(l.Get(i)); };
  EXPECT_EQ(at(0).a, 3);
  EXPECT_EQ(at(1).a, 1);
  EXPECT_EQ(at(2).a, 5);
  Item up = {9, 9};
  l.Upd(2, &up);
  EXPECT_EQ(at(2).b, 9);
  l.Del(&up);  // the last one
  l.Del(&one);
  Item three = {3, 4};
  l.Del(&three);
  EXPECT_EQ(l.Count(), 0);
  l.Add(&three);
  EXPECT_EQ(at(0).b, 4);
  l.Term();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(l.m_first, nullptr);
}

TEST_F(Containers, ListConstructedWithASizeWorksBeforeAnyInit) {
  static LIST early(4);  // as a namespace-scope list used from other initialisers
  int32_t v = 11;
  early.Add(&v);
  EXPECT_EQ(early.Count(), 1);
  EXPECT_EQ(*static_cast<int32_t*>(early.Get(0)), 11);
  early.Term();
}

TEST_F(Containers, MemoryFullClosesTheMainWindowOnce) {
  static int closed;
  static C_WINDOW* which;
  closed = 0;
  which = nullptr;
  CLIB_WindowHooks saved = CLIB_Window;
  CLIB_Window.close = [](C_WINDOW* w) {
    ++closed;
    which = w;
  };
  C_WINDOW* fake = reinterpret_cast<C_WINDOW*>(&closed);
  App.Window(fake);
  static char title[] = "Tekuma";  // the message object keeps the pointer
  Message.Title(title);
  Error.MemoryFull();
  Error.MemoryFull();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(which, fake);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].caption, "Tekuma");
  EXPECT_EQ(script::History()[0].text,
            "メモリーが不足しています。\r\n不要なアプリケーションを終了し、\r\n"
            "十分なメモリーを確保してから再\r\n起動してください。");
  App.Window(nullptr);
  CLIB_Window = saved;
  static char empty[] = "";
  Message.Title(empty);
}
