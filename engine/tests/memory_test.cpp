// The engine's heaps, a drawing's pool and its handle map.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/api/registry.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"
#include "engine/model/pool.h"

namespace {

struct RefuseGuard {
  ~RefuseGuard() { RWE_TestFailAllocations(-1); }
};

TEST(EngineHeap, NewIsZeroAndAHeapReleasesEverything) {
  auto* p = static_cast<unsigned char*>(RWE_New(1000));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  RWE_Delete(p);

  CRweHeap h;
  for (int i = 0; i < 10; ++i) ASSERT_NE(h.Alloc(100), nullptr);
  EXPECT_EQ(h.BytesInUse(), 1000u);
  h.Clear();
  EXPECT_EQ(h.BytesInUse(), 0u);
  EXPECT_EQ(h.Alloc(SIZE_MAX), nullptr);  // no size wraps around
}

TEST(EnginePool, BlocksTailAndDirectRequests) {
  CRwePool pool;
  ASSERT_TRUE(pool.Valid());
  const char* first = pool.Block();
  // Big requests go straight to the heap; the block is untouched.
  ASSERT_NE(pool.Alloc(CRwePool::kDirectSize), nullptr);
  EXPECT_EQ(pool.Used(), 0);
  EXPECT_EQ(pool.Block(), first);
  // The largest block request still fits a fresh block.
  ASSERT_NE(pool.Alloc(CRwePool::kDirectSize - 1), nullptr);
  EXPECT_EQ(pool.Block(), first);

  CRwePool p2;
  ASSERT_NE(p2.Alloc(33000), nullptr);
  EXPECT_EQ(p2.Used(), 33000);
  const char* old = p2.Block();
  // 200 more do not fit: a new block opens and the old rest becomes the tail.
  char* a = static_cast<char*>(p2.Alloc(200));
  ASSERT_NE(a, nullptr);
  EXPECT_NE(p2.Block(), old);
  EXPECT_EQ(p2.TailSize(), CRwePool::kBlockSize - 33000);
  EXPECT_EQ(p2.Tail(), old + 33000);
  // A small request is cut from the tail's end.
  char* b = static_cast<char*>(p2.Alloc(100));
  EXPECT_EQ(b, old + 33000 + (CRwePool::kBlockSize - 33000 - 104));
  // One as large as the rest of the tail is not.
  char* c = static_cast<char*>(p2.Alloc(p2.TailSize()));
  EXPECT_TRUE(c < old || c >= old + CRwePool::kBlockSize);
}

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build a pool hands out exactly the bytes asked for: the
// byte after an allocation, the rest of a block, the tail left by a
// finished block and the blocks of a piece not yet taken are all poisoned,
// in the pool and in a cursor of a split read alike.
TEST(EnginePool, WhatIsNotHandedOutIsPoisoned) {
  CRwePool pool;
  ASSERT_TRUE(pool.Valid());
  char* a = static_cast<char*>(pool.Alloc(13));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(__asan_region_is_poisoned(a, 13), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(a + 13));  // inside the rounding to 8
  EXPECT_TRUE(__asan_address_is_poisoned(a + 16));
  const char* block = pool.Block();
  ASSERT_NE(pool.Alloc(33000), nullptr);
  char* b = static_cast<char*>(pool.Alloc(200));  // a new block; the rest is the tail
  ASSERT_NE(b, nullptr);
  EXPECT_NE(pool.Block(), block);
  EXPECT_TRUE(__asan_address_is_poisoned(pool.Tail()));
  EXPECT_TRUE(__asan_address_is_poisoned(pool.Tail() + pool.TailSize() - 1));
  char* c = static_cast<char*>(pool.Alloc(24));  // from the tail's end
  EXPECT_EQ(__asan_region_is_poisoned(c, 24), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(c - 1));

  std::mutex lock;
  pool.SetSharedLock(&lock);
  CRwePoolCursor cursor;
  cursor.pool = &pool;
  char* d = static_cast<char*>(cursor.Alloc(5));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(__asan_region_is_poisoned(d, 5), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(d + 5));
  EXPECT_TRUE(__asan_address_is_poisoned(cursor.block + CRwePool::kBlockSize - 1));
  pool.SetSharedLock(nullptr);
}
#endif

// The library's entry: loading clears the progress callback and the abort
// flag; unloading while a read or write is under way destroys its work heap.
TEST(EngineEntry, LoadClearsTheCallbackAndUnloadTheWorkHeap) {
  CDBSetProgressCallback([](uint32_t, uint32_t) -> int32_t { return 0; });
  CDBAbortRead();
  EXPECT_EQ(RWE_DllEntry(nullptr, RWE_PROCESS_ATTACH, nullptr), 1);
  EXPECT_EQ(RWE_ProgressCallback(), nullptr);
  EXPECT_FALSE(RWE_TakeAbort());
  ASSERT_NE(RWE_CreateWorkHeap(), nullptr);
  EXPECT_EQ(RWE_DllEntry(nullptr, RWE_PROCESS_DETACH, nullptr), 1);
  EXPECT_EQ(RWE_WorkHeap(), nullptr);
  EXPECT_EQ(RWE_DllEntry(nullptr, 2, nullptr), 1);  // a thread's attach: nothing
}

TEST(EnginePool, PiecesAreAlignedZeroAndNegativeSizesRefused) {
  CRwePool pool;
  for (int n : {1, 3, 7, 13, 24, 100, 33169, 5}) {
    auto* p = static_cast<unsigned char*>(pool.Alloc(n));
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << n;
    for (int i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << n;  // never uninitialised
  }
  EXPECT_EQ(pool.Alloc(-1), nullptr);
  EXPECT_EQ(pool.Alloc(INT32_MIN), nullptr);
}

TEST(EngineHeap, LargeBlocksAreZeroAlignedAndGiveBack) {
  CRweHeap h;
  // Sizes at and beyond the point where a block gets pages of its own.
  for (size_t n : {size_t{1} << 20, (size_t{3} << 20) + 5}) {
    auto* p = static_cast<unsigned char*>(h.Alloc(n));
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    for (size_t i = 0; i < n; i += 509) ASSERT_EQ(p[i], 0) << n << " at " << i;
    ASSERT_EQ(p[n - 1], 0);
    std::memset(p, 0xA5, n);  // every byte is the block's own
    h.Free(p);
  }
  EXPECT_EQ(h.BytesInUse(), 0u);
}

TEST(EnginePool, ManyBlocksAreZeroDistinctAndCutFromFewPieces) {
  CRwePool pool;
  constexpr int kBlocks = 300;  // beyond the largest piece, several times
  constexpr int32_t kPiece = 30000;
  std::vector<unsigned char*> got;
  for (int i = 0; i < kBlocks; ++i) {
    auto* p = static_cast<unsigned char*>(pool.Alloc(kPiece));
    ASSERT_NE(p, nullptr) << i;
    for (int32_t k = 0; k < kPiece; k += 61) ASSERT_EQ(p[k], 0) << i;
    ASSERT_EQ(p[kPiece - 1], 0) << i;
    std::memset(p, i & 0xFF, kPiece);
    got.push_back(p);
  }
  // No piece was handed out twice: each still holds its own mark.
  for (int i = 0; i < kBlocks; ++i) {
    EXPECT_EQ(got[i][0], i & 0xFF) << i;
    EXPECT_EQ(got[i][kPiece - 1], i & 0xFF) << i;
  }
  // The heap holds what was used and at most one unfinished piece more.
  size_t used = static_cast<size_t>(kBlocks + 1) * CRwePool::kBlockSize;
  EXPECT_GE(pool.PoolHeap().BytesInUse(), used);
  EXPECT_LT(pool.PoolHeap().BytesInUse(), used + 64 * static_cast<size_t>(CRwePool::kBlockSize));
}

// The largest pieces of a closed drawing's pool are kept for the next one;
// whatever the old drawing left in them, the new one's pool memory comes
// back zero: pieces of a block, of the tail a finished block leaves, and of
// a split read's cursor alike. (Map blocks are the handle map's to fill:
// it reads no entry it has not written.)
TEST(EnginePool, MemoryKeptFromAClosedPoolComesBackZero) {
  constexpr int kBlocks = 300;  // several of the largest pieces
  constexpr int32_t kPiece = 30000;
  constexpr size_t kMapBlock = 16384;
  auto zero = [](const unsigned char* p, int32_t n) {
    for (int32_t k = 0; k < n; ++k)
      if (p[k]) return false;
    return true;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    CRwePool pool;
    for (int i = 0; i < kBlocks; ++i) {
      // A block's piece, then small ones: from the tail the last block left
      // while it lasts, then from the block.
      for (int32_t n : {kPiece, 24, 1000, 13}) {
        auto* p = static_cast<unsigned char*>(pool.Alloc(n));
        ASSERT_NE(p, nullptr) << i;
        ASSERT_TRUE(zero(p, n)) << i << " size " << n;
        std::memset(p, 0xA5, static_cast<size_t>(n));
      }
      auto* m = static_cast<unsigned char*>(pool.MapBlock(kMapBlock));
      ASSERT_NE(m, nullptr) << i;
      std::memset(m, 0x5A, kMapBlock);
    }
    std::mutex lock;
    pool.SetSharedLock(&lock);
    CRwePoolCursor cursor;
    cursor.pool = &pool;
    for (int i = 0; i < 400; ++i) {
      for (int32_t n : {5000, 24, 3000}) {
        auto* p = static_cast<unsigned char*>(cursor.Alloc(n));
        ASSERT_NE(p, nullptr) << i;
        ASSERT_TRUE(zero(p, n)) << "cursor " << i << " size " << n;
        std::memset(p, 0xA5, static_cast<size_t>(n));
      }
    }
    pool.SetSharedLock(nullptr);
  }
}

// A pool told that its drawing is large cuts its next blocks, and the
// handle map's, from pieces of the largest size (a huge page each), as
// zero as any.
TEST(EnginePool, ALargeDrawingsPoolTakesTheLargestPiecesAtOnce) {
  CRweHeap::ReleaseKept();
  CRwePool pool;
  pool.ExpectLarge();
  for (int i = 0; i < 2; ++i) {
    auto* p = static_cast<unsigned char*>(pool.Alloc(30000));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::all_of(p, p + 30000, [](unsigned char c) { return c == 0; }));
  }
  EXPECT_GE(pool.PoolHeap().BytesInUse(), static_cast<size_t>(CRwePool::kMaxBlocks) * CRwePool::kBlockSize);
  constexpr size_t kMapBlock = 16384;
  ASSERT_NE(pool.MapBlock(kMapBlock), nullptr);
  ASSERT_NE(pool.MapBlock(kMapBlock), nullptr);
  EXPECT_GE(pool.MapHeap().BytesInUse(), CRwePool::kMaxMapBlocksPerPiece * kMapBlock);
}

// The mapping of /proc/self/smaps that holds p: its resident kilobytes and
// its flags ("hg" marked for huge pages, "nh" kept from them); rss -1 when
// not found.
struct Mapping {
  long rss = -1;
  std::string flags;
};
Mapping MappingOf(const void* p) {
  Mapping m;
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool inside = false;
  const auto at = reinterpret_cast<uintptr_t>(p);
  while (std::getline(in, line)) {
    unsigned long lo = 0, hi = 0;
    char dash = 0;
    if (std::sscanf(line.c_str(), "%lx%c%lx ", &lo, &dash, &hi) == 3 && dash == '-' && line.find(':') > 8) {
      inside = at >= lo && at < hi;
      continue;
    }
    if (!inside) continue;
    if (line.rfind("Rss:", 0) == 0) m.rss = std::atol(line.c_str() + 4);
    if (line.rfind("VmFlags:", 0) == 0) m.flags = line.substr(8);
  }
  return m;
}

// A pool that follows a read cuts its next largest piece on huge pages
// while the read's place promises much more to come, and on small pages
// once what is left would leave a quarter of it unused or more: resident
// are then the bytes expected (faulted in at once) and those touched, not
// the whole piece; a split read (the shared lock set) is not judged by the
// reading thread's place.
TEST(EnginePool, AReadNearItsEndTakesItsLastPieceOnSmallPages) {
  // Whether the system faults a range in by one call (else the expected
  // bytes come one page at a time, as touched).
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
  const bool populates = madvise(probe, page, 23 /* MADV_POPULATE_WRITE */) == 0;
  munmap(probe, page);
  struct Place {
    uint64_t at;
  };
  auto position = [](const void* r) { return static_cast<const Place*>(r)->at; };
  constexpr uint64_t kFile = 100u << 20;
  // The block that starts the next piece: a whole block's request after
  // the current piece's blocks are used up.
  auto nextPiece = [](CRwePool& pool) {
    const void* first = nullptr;
    for (int i = 0; i <= CRwePool::kMaxBlocks; ++i) {
      const void* before = pool.Block();
      void* p = pool.Alloc(CRwePool::kBlockSize - 8);
      if (!p) return static_cast<const void*>(nullptr);
      if (pool.Block() != before && i > 0) {
        first = p;
        break;
      }
    }
    return first;
  };
  // The piece is judged with one block taken: at 1/32 of the file 31 more
  // are expected (about 1 MB).
  constexpr long kExpectedKb = 31L * CRwePool::kBlockSize / 1024;
  struct Case {
    uint64_t at;
    bool locked;
    bool small;
    long minKb, maxKb;  // resident of a small piece after one block is touched
  } cases[] = {{kFile / 1000, false, false, 0, 0},
               {kFile - 4096, false, true, 0, 64},
               {kFile / 32, false, true, kExpectedKb - 8, kExpectedKb + 64},
               {kFile - 4096, true, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at << (c.locked ? " locked" : ""));
    CRweHeap::ReleaseKept();  // a kept piece is taken whatever the place (its pages are there)
    CRwePool pool;
    pool.ExpectLarge();
    Place place{c.at};
    pool.FollowRead(position, &place, kFile);
    std::mutex lock;
    if (c.locked) pool.SetSharedLock(&lock);
    const void* p = nextPiece(pool);
    ASSERT_NE(p, nullptr);
    const Mapping m = MappingOf(p);
    ASSERT_GE(m.rss, 0);
    if (c.small) {
      EXPECT_NE(m.flags.find(" nh"), std::string::npos) << m.flags;
      EXPECT_LE(m.rss, c.maxKb);
      if (populates) {
        EXPECT_GE(m.rss, c.minKb);
      }
    } else {
      EXPECT_NE(m.flags.find(" hg"), std::string::npos) << m.flags;
    }
    auto* b = static_cast<const unsigned char*>(p);
    EXPECT_TRUE(std::all_of(b, b + CRwePool::kBlockSize - 8, [](unsigned char v) { return v == 0; }));
    pool.SetSharedLock(nullptr);
    pool.FollowRead(nullptr, nullptr, 0);
  }
}

// A large list given a lent room takes it when it fits there, goes
// elsewhere when it does not or another list holds it, and gives it back
// when it moves out (its values with it).
TEST(EngineHeap, AListTakesTheRoomLentItWhileItFits) {
  alignas(64) static char buffer[4096];
  CRweLentRoom lent;
  lent.at = buffer;
  lent.bytes = sizeof buffer;
  using List = std::vector<uint64_t, CRweLargeListAllocator<uint64_t>>;
  List a{List::allocator_type(&lent)}, b{List::allocator_type(&lent)};
  a.reserve(512);
  EXPECT_EQ(static_cast<void*>(a.data()), static_cast<void*>(buffer));
  for (uint64_t i = 0; i < 512; ++i) a.push_back(i * 7);
  b.reserve(8);
  EXPECT_FALSE(lent.Holds(b.data()));
  a.push_back(1);  // beyond the room
  EXPECT_FALSE(lent.Holds(a.data()));
  EXPECT_FALSE(lent.taken);
  EXPECT_EQ(a[511], 511u * 7);
  List c{List::allocator_type(&lent)};
  c.reserve(100);
  EXPECT_TRUE(lent.Holds(c.data()));
  List d{List::allocator_type(&lent)};
  d.reserve(600);  // larger than the room
  EXPECT_FALSE(lent.Holds(d.data()));
}

TEST(EnginePool, ASmallPoolKeepsLittleMemory) {
  // Without pieces kept from closed drawings (a small pool would take one
  // of those whole, as it costs no new memory).
  CRweHeap::ReleaseKept();
  CRwePool pool;
  ASSERT_NE(pool.Alloc(100), nullptr);
  EXPECT_LE(pool.PoolHeap().BytesInUse(), static_cast<size_t>(CRwePool::kBlockSize));
}

TEST(EnginePool, ARefusedBlockGivesNull) {
  RefuseGuard guard;
  CRwePool pool;
  RWE_TestFailAllocations(0);
  // Blocks are cut from larger pieces; once the piece is used up the
  // refused heap shows as null.
  int got = 0;
  while (pool.Alloc(30000) != nullptr && got < 1000) ++got;
  EXPECT_LT(got, 1000);
  EXPECT_EQ(pool.Alloc(30000), nullptr);
  EXPECT_EQ(pool.Alloc(40000), nullptr);
  RWE_TestFailAllocations(-1);
  EXPECT_NE(pool.Alloc(30000), nullptr);
}

// A drawing made current for the map's seed rules.
class HandleMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pieces grow from one block, as in a process that closed no drawing.
    CRweHeap::ReleaseKept();
    d = new CRweDrawing("x.dxf");
    ASSERT_TRUE(d->Valid());
    RWE_SetCurrentDrawing(d);
    ASSERT_TRUE(d->MakeHandleMap());
    map = d->handleMap;
  }
  void TearDown() override { delete d; }
  CRweDrawing* d = nullptr;
  CRweHandleMap* map = nullptr;
};

TEST_F(HandleMapTest, NoHandleIsGivenOutTwice) {
  EXPECT_EQ(d->NewHandle(), 1u);
  EXPECT_EQ(d->NewHandle(), 2u);
  // A reader enters the seed itself, then handles above and below it.
  RWE_HANDLE h = 3;
  ASSERT_EQ(map->Add(&h, 7), RWE_OK);
  EXPECT_EQ(d->seed, 4u);
  h = 0x50;
  map->Add(&h, 7);
  EXPECT_EQ(d->seed, 0x51u);
  h = 0x10;
  map->Add(&h, 7);
  EXPECT_EQ(d->seed, 0x51u);
  h = 0x2A0;
  map->Add(&h, 7);
  EXPECT_EQ(d->NewHandle(), 0x2A1u);
  // Every handle of the map is distinct.
  for (int32_t i = 0; i < map->Count(); ++i)
    for (int32_t j = i + 1; j < map->Count(); ++j) EXPECT_NE(map->Entry(i)->handle, map->Entry(j)->handle);
}

TEST_F(HandleMapTest, BlocksFindAndValuesHoldPointers) {
  for (RWE_HANDLE h = 1; h <= 1025; ++h) ASSERT_EQ(map->Add(&h, static_cast<RWE_MAPVALUE>(h * 2)), RWE_OK);
  EXPECT_EQ(map->Count(), 1025);
  EXPECT_EQ(map->Entry(1024)->handle, 1025u);
  EXPECT_EQ(map->Entry(1025), nullptr);
  RWE_HANDLE h = 1000;
  EXPECT_EQ(map->Find(&h), 2000u);
  h = 10;  // below the cursor: found through the block ranges
  EXPECT_EQ(map->Find(&h), 20u);
  EXPECT_EQ(map->CursorBlock(), 0);
  EXPECT_EQ(map->CursorEntry(), 9);
  h = 5000;
  try {
    map->Find(&h);
    ADD_FAILURE() << "absent handle found";
  } catch (const CRweFailure& f) {
    EXPECT_STREQ(f.Text(), "Handle not found");
  }
  // A value is wide enough for an object's address.
  int object = 0;
  ASSERT_TRUE(map->SetValue(7, reinterpret_cast<RWE_MAPVALUE>(&object)));
  RWE_MAPVALUE v = 0;
  ASSERT_TRUE(map->TryFind(7, &v));
  EXPECT_EQ(reinterpret_cast<int*>(v), &object);
}

// Lookups in any order find every handle, whether its block holds its
// handles in order or not: ascending handles, a descending run and a
// shuffled one, each asked in a shuffled order and then in order.
TEST_F(HandleMapTest, LookupsInAnyOrderFindEveryHandle) {
  std::vector<RWE_HANDLE> entered;
  for (RWE_HANDLE h = 100; h < 3100; ++h) entered.push_back(h);
  for (RWE_HANDLE h = 9000; h > 8000; --h) entered.push_back(h);
  std::mt19937 rng(3);
  std::vector<RWE_HANDLE> shuffled;
  for (RWE_HANDLE h = 20000; h < 21500; ++h) shuffled.push_back(h);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  entered.insert(entered.end(), shuffled.begin(), shuffled.end());
  for (RWE_HANDLE h : entered) ASSERT_EQ(map->Add(&h, static_cast<RWE_MAPVALUE>(h * 3)), RWE_OK);
  std::vector<RWE_HANDLE> asked = entered;
  std::shuffle(asked.begin(), asked.end(), rng);
  for (int pass = 0; pass < 2; ++pass) {
    for (RWE_HANDLE h : asked) {
      RWE_MAPVALUE v = 0;
      ASSERT_TRUE(map->TryFind(h, &v)) << h;
      ASSERT_EQ(v, static_cast<RWE_MAPVALUE>(h * 3)) << h;
    }
    std::sort(asked.begin(), asked.end());
  }
  for (RWE_HANDLE absent : {RWE_HANDLE(99), RWE_HANDLE(3100), RWE_HANDLE(8000), RWE_HANDLE(21500)})
    EXPECT_FALSE(map->TryFind(absent, nullptr)) << absent;
}

TEST_F(HandleMapTest, MoreThanAMillionHandlesGrowTheBlockTable) {
  const int32_t n = 1024 * 1024 + 3;
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(map->Append(static_cast<RWE_HANDLE>(i + 1), 1), RWE_OK);
  EXPECT_EQ(map->Count(), n);
  RWE_HANDLE last = n;
  EXPECT_TRUE(map->TryFind(last, nullptr));
  EXPECT_EQ(map->Entry(n - 1)->handle, last);
}

TEST_F(HandleMapTest, ANewHandleIsEnteredWithItsObjectOrNone) {
  int object = 0;
  RWE_HANDLE none = d->NewHandle();
  RWE_HANDLE owned = d->NewHandle(reinterpret_cast<RWE_MAPVALUE>(&object));
  ASSERT_NE(none, 0u);
  ASSERT_EQ(owned, none + 1);
  RWE_MAPVALUE v = 0;
  ASSERT_TRUE(map->TryFind(none, &v));
  EXPECT_EQ(v, kRweNoObject);
  ASSERT_TRUE(map->TryFind(owned, &v));
  EXPECT_EQ(reinterpret_cast<int*>(v), &object);
  EXPECT_EQ(map->Count(), 2);  // one entry each, nothing entered twice
}

TEST_F(HandleMapTest, SortMovesEntriesWhole) {
  map->Append(5, 'a');
  map->Append(3, 'b');
  map->Append(4, 'c');
  map->Sort();
  EXPECT_EQ(map->Entry(0)->handle, 3u);
  EXPECT_EQ(map->Entry(0)->value, static_cast<RWE_MAPVALUE>('b'));
  EXPECT_EQ(map->Entry(1)->handle, 4u);
  EXPECT_EQ(map->Entry(1)->value, static_cast<RWE_MAPVALUE>('c'));
  EXPECT_EQ(map->Entry(2)->handle, 5u);
  EXPECT_EQ(map->Entry(2)->value, static_cast<RWE_MAPVALUE>('a'));
}

TEST_F(HandleMapTest, ARefusedBlockIsAnErrorNotACrash) {
  RefuseGuard guard;
  for (int32_t i = 0; i < 1024; ++i) ASSERT_EQ(map->Append(i + 1, 1), RWE_OK);
  RWE_TestFailAllocations(0);
  EXPECT_EQ(map->Append(2000, 1), RWE_DRAWING_CORRUPTED);
  d->seed = 5000;
  EXPECT_EQ(d->NewHandle(), 0u);
  EXPECT_EQ(d->seed, 5000u);  // nothing given out
}

}  // namespace
