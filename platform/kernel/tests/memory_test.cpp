#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/kernel/kernel.h"
#include <string>

// The leak checker's own call, there when the program runs under it.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));
// The address sanitizer's, likewise: whether a byte may not be touched.
extern "C" int __asan_address_is_poisoned(const volatile void* address) __attribute__((weak));

class GlobalMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { memfault::Reset(); }
  void TearDown() override { memfault::Reset(); }
};

TEST_F(GlobalMemoryTest, MovableBlockLocksZeroFilledAndCountsLocks) {
  size_t before = memfault::LiveBlocks();
  HGLOBAL h = GlobalAlloc(GHND, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 100u);
  char* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), static_cast<void*>(h));  // movable: handle is not the address
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));  // not locked any more
  EXPECT_EQ(memfault::LiveBlocks(), before + 1);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(memfault::LiveBlocks(), before);
  // A freed handle names nothing.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
}

TEST_F(GlobalMemoryTest, FixedBlockIsItsOwnAddress) {
  HGLOBAL h = GlobalAlloc(GPTR, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), static_cast<void*>(h));
  EXPECT_EQ(GlobalHandle(h), h);
  EXPECT_EQ(static_cast<char*>(h)[15], 0);
  EXPECT_EQ(GlobalFree(h), nullptr);
  HLOCAL l = LocalAlloc(LPTR, 8);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(LocalLock(l), static_cast<void*>(l));
  EXPECT_EQ(LocalSize(l), 8u);
  EXPECT_EQ(LocalFree(l), nullptr);
}

TEST_F(GlobalMemoryTest, MovableHandlesAreNeverReused) {
  std::set<HGLOBAL> seen;
  for (int i = 0; i < 200; ++i) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_TRUE(seen.insert(h).second) << i;
    GlobalFree(h);
  }
}

TEST_F(GlobalMemoryTest, ReAllocKeepsContentsZeroesGrowthAndKeepsHandle) {
  HGLOBAL h = GlobalAlloc(GHND, 4);
  std::memcpy(GlobalLock(h), "abcd", 4);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  char* p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  for (int i = 4; i < 4096; ++i) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(GlobalSize(h), 4096u);
  // Shrink in place, grow back within the held bytes: the regrown part is zero again.
  p[10] = 'x';
  EXPECT_EQ(GlobalReAlloc(h, 8, GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_ZEROINIT), h);
  EXPECT_EQ(static_cast<char*>(GlobalLock(h))[10], 0);
  // A locked block grows past its bytes only when it may move.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), nullptr);
  EXPECT_EQ(GlobalSize(h), 64u);
  GlobalFree(h);
}

// Large blocks live in mappings of their own: the growth from the heap into
// one, and of one, keeps the contents and gives zeros, even where a shrink
// left bytes behind.
TEST_F(GlobalMemoryTest, LargeBlocksKeepContentsAndZeroTheirGrowth) {
  const size_t mb = size_t(1) << 20, before = memfault::LiveBlocks();
  HGLOBAL h = GlobalAlloc(GHND, mb);
  std::memset(GlobalLock(h), 0x5A, mb);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 6 * mb, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  char* p = static_cast<char*>(GlobalLock(h));
  for (size_t i = 0; i < mb; i += 4093) ASSERT_EQ(p[i], 0x5A) << i;
  for (size_t i = mb; i < 6 * mb; i += 4093) ASSERT_EQ(p[i], 0) << i;
  std::memset(p + 5 * mb - 100, 0x33, mb + 100);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 5 * mb - 100, GMEM_ZEROINIT), h);
  ASSERT_EQ(GlobalReAlloc(h, 12 * mb + 7, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 12 * mb + 7);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(GlobalHandle(p), h);
  for (size_t i = 0; i < mb; i += 4093) ASSERT_EQ(p[i], 0x5A) << i;
  for (size_t i = 5 * mb - 100; i < 12 * mb + 7; ++i) ASSERT_EQ(p[i], 0) << i;
  GlobalUnlock(h);
  HGLOBAL fixed = GlobalAlloc(GPTR, 8 * mb);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(GlobalHandle(fixed), fixed);
  EXPECT_EQ(static_cast<char*>(fixed)[8 * mb - 1], 0);
  HGLOBAL moved = GlobalReAlloc(fixed, 9 * mb, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), 9 * mb);
  EXPECT_EQ(memfault::LiveBlocks(), before + 2);
  GlobalFree(moved);
  GlobalFree(h);
  EXPECT_EQ(memfault::LiveBlocks(), before);
}

// Zero-filled memory reads zero however it was had: fresh from the system
// (a mapping, a pooled piece never given out) or taken again after a block
// of the same size was freed dirty, at its making and as it grows, in its
// place or moved, past bytes a shrink left behind.
TEST_F(GlobalMemoryTest, ZeroInitReadsZeroForFreshAndReusedMemory) {
  const size_t kb = 1024, mb = kb * kb;
  struct Case {
    const char* name;
    size_t size, grown;
    bool dirtyFirst;  // blocks of both sizes made dirty and freed first
  };
  const Case cases[] = {
      {"heap", 1000, 3000, true},
      {"pooled, grown within the pool", 40 * kb, 300 * kb, true},
      {"pooled, grown into a mapping", 40 * kb, 5 * mb, true},
      {"pooled into a piece freed dirty", 48 * kb, 96 * kb, true},
      {"pooled, fresh and grown where it stands", 700 * kb, 1400 * kb, false},
      {"mapping", 5 * mb, 9 * mb, true},
  };
  auto allZero = [](const char* p, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (p[i] != 0) return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = memfault::LiveBlocks();
    // Dirty blocks of the sizes about to be taken, freed: their memory is
    // the first a later block may be given.
    for (size_t n : {c.size, c.grown}) {
      if (!c.dirtyFirst) break;
      HGLOBAL d = GlobalAlloc(GMEM_MOVEABLE, n);
      ASSERT_NE(d, nullptr);
      std::memset(GlobalLock(d), 0xA5, n);
      GlobalUnlock(d);
      GlobalFree(d);
    }
    HGLOBAL h = GlobalAlloc(GHND, c.size);
    ASSERT_NE(h, nullptr);
    char* p = static_cast<char*>(GlobalLock(h));
    ASSERT_TRUE(allZero(p, 0, c.size));
    std::memset(p, 0x5A, c.size);
    GlobalUnlock(h);
    // Shrunk, then grown back past the old size and on.
    ASSERT_EQ(GlobalReAlloc(h, c.size / 2, GMEM_ZEROINIT), h);
    ASSERT_EQ(GlobalReAlloc(h, c.size, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    p = static_cast<char*>(GlobalLock(h));
    EXPECT_TRUE(allZero(p, c.size / 2, c.size));
    std::memset(p + c.size / 2, 0x77, c.size / 2);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, c.size / 2, GMEM_ZEROINIT), h);
    ASSERT_EQ(GlobalReAlloc(h, c.grown, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), c.grown);
    p = static_cast<char*>(GlobalLock(h));
    for (size_t i = 0; i < c.size / 2; i += 97) ASSERT_EQ(p[i], 0x5A) << i;
    EXPECT_TRUE(allZero(p, c.size / 2, c.grown));
    GlobalUnlock(h);
    GlobalFree(h);
    EXPECT_EQ(memfault::LiveBlocks(), before);
  }
}

// Under the address sanitizer a pooled block is checked as one of the heap
// is: its bytes past its size (made, shrunk, grown in its piece or moved
// into one) and a freed block's bytes are poisoned, so that an access there
// is reported, while every byte within its size may be used.
TEST_F(GlobalMemoryTest, PooledBlocksPoisonWhatLiesPastTheirSize) {
  if (!__asan_address_is_poisoned) {
    GTEST_SKIP() << "the check is the address sanitizer's";
  }
  const size_t kb = 1024;
  struct Case {
    const char* name;
    size_t size, resized;  // resized 0: left as made
  };
  const Case cases[] = {
      {"as made", 40 * kb, 0},
      {"shrunk", 100 * kb, 60 * kb + 3},
      {"grown in its piece", 40 * kb, 41 * kb},
      {"moved into a piece", 1000, 300 * kb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, c.size);
    ASSERT_NE(h, nullptr);
    if (c.resized) {
      ASSERT_EQ(GlobalReAlloc(h, c.resized, GMEM_MOVEABLE), h);
    }
    const size_t size = GlobalSize(h);
    char* p = static_cast<char*>(GlobalLock(h));
    for (size_t i : {size_t(0), size / 2, size - 1}) EXPECT_FALSE(__asan_address_is_poisoned(p + i)) << i;
    EXPECT_TRUE(__asan_address_is_poisoned(p + size));
    GlobalUnlock(h);
    GlobalFree(h);
    EXPECT_TRUE(__asan_address_is_poisoned(p));
  }
}

// A heap object whose only pointer lies in a large block, before and after
// the block grows into a new place, is not taken for a leak.
TEST_F(GlobalMemoryTest, HeapObjectsHeldOnlyByLargeBlocksAreNoLeaks) {
  if (!__lsan_do_recoverable_leak_check) GTEST_SKIP() << "not run under the leak checker";
  const size_t mb = size_t(1) << 20;
  HGLOBAL h = GlobalAlloc(GHND, 6 * mb);
  ASSERT_NE(h, nullptr);
  auto** slot = static_cast<std::string**>(GlobalLock(h));
  slot[12345] = new std::string(200, 'x');
  GlobalUnlock(h);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  // Growth by far more than the mapping's size moves it elsewhere.
  ASSERT_EQ(GlobalReAlloc(h, 64 * mb, GMEM_MOVEABLE), h);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  slot = static_cast<std::string**>(GlobalLock(h));
  EXPECT_EQ(slot[12345]->size(), 200u);
  delete slot[12345];
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST_F(GlobalMemoryTest, FixedReAllocMayMoveOnlyWhenAllowed) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 8);
  std::memcpy(h, "12345678", 8);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 16, 0), nullptr);
  HGLOBAL moved = GlobalReAlloc(h, 1 << 16, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(std::memcmp(moved, "12345678", 8), 0);
  EXPECT_EQ(GlobalSize(moved), 1u << 16);
  GlobalFree(moved);
}

TEST_F(GlobalMemoryTest, FailureHooksAndLimit) {
  memfault::FailAfter(1, 2);
  HGLOBAL a = GlobalAlloc(GHND, 8);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(GlobalAlloc(GHND, 8), nullptr);
  EXPECT_EQ(LocalAlloc(LHND, 8), nullptr);
  HGLOBAL b = GlobalAlloc(GHND, 8);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(memfault::FailedCount(), 2u);
  // A growing reallocation counts as an allocation; the block stays as it was.
  memfault::FailNext(1);
  EXPECT_EQ(GlobalReAlloc(a, 1000, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GlobalSize(a), 8u);
  // Sizes the 32-bit program could never have fail without trying.
  EXPECT_EQ(GlobalAlloc(GHND, size_t(1) << 40), nullptr);
  memfault::SetLimit(100);
  EXPECT_EQ(GlobalAlloc(GHND, 101), nullptr);
  HGLOBAL c = GlobalAlloc(GHND, 100);
  EXPECT_NE(c, nullptr);
  GlobalFree(a);
  GlobalFree(b);
  GlobalFree(c);
}
