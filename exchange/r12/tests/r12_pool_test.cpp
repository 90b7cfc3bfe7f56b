// The entity objects' storage: space of a freed object serves the next of
// its size, objects may outlive the drawing that made them, and copied-in
// handles stand in the object yet leave it whole when handed out.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12entities.h"
#include "exchange/r12/r12pool.h"
#include "exchange/r12/tests/r12fixture.h"

namespace {

// The threads of this process (the entries of /proc/self/task).
size_t Threads() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.is_directory();
  return n;
}

// The free 2 MiB blocks are those of order 9 and up (an order-10 block
// makes two), summed over the zones; a text without zones tells nothing.
TEST(R12EntityPool, CountsTheKernelsFreeLargeBlocks) {
  const struct {
    const char* text;
    long blocks;
  } cases[] = {
      {"Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
       "Node 0, zone    DMA32   7938   5152   3091   1993   1090    631    328    135     47      1      0 \n"
       "Node 0, zone   Normal  53345  14280   5669   1543   1250    716    371    145     39      2      1 \n",
       1 + 2 * 3 + 1 + 2 + 2 * 1},
      {"Node 0, zone   Normal  5 4 3 2 1 0 0 0 0 0 0\n", 0},
      {"Node 0, zone   Normal  1 1 1 1 1 1 1 1 1 7", 7},  // no line feed at the end
      {"", -1},
      {"nothing of the kind\n", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(KDW_LargeBlocksOfBuddyInfo(c.text), c.blocks) << c.text;
}

TEST(R12EntityPool, ReusesFreedSpaceAndOutlivesItsOwner) {
  auto* pool = new CR12EntityPool;
  void* a = CR12EntityPool::Allocate(pool, 100);
  void* b = CR12EntityPool::Allocate(pool, 300);
  std::memset(a, 1, 100);
  std::memset(b, 2, 300);
  CR12EntityPool::Free(a);
  // Same size class: the freed space; another size: not.
  void* c = CR12EntityPool::Allocate(pool, 104);
  EXPECT_EQ(c, a);
  void* d = CR12EntityPool::Allocate(pool, 40);
  EXPECT_NE(d, a);
  // Larger than the pool's classes: the ordinary heap.
  void* big = CR12EntityPool::Allocate(pool, 5000);
  std::memset(big, 3, 5000);
  // The owner lets go while objects live: they stay usable until freed.
  pool->Release();
  std::memset(b, 4, 300);
  for (void* p : {b, c, d, big}) CR12EntityPool::Free(p);
  // No pool at all.
  void* lone = CR12EntityPool::Allocate(nullptr, 64);
  std::memset(lone, 5, 64);
  CR12EntityPool::Free(lone);
}

TEST(R12EntityPool, LargeDrawingsGoOnIntoLargeChunks) {
  // 6 MiB of objects in each of two pools filled in turn: the small
  // chunks, then several large ones, never one chunk for both. Every object
  // keeps its own bytes, also after the owner let go. The chunks are made
  // on the calling thread: the pool leaves no thread behind, whatever the
  // processor count.
  const size_t threadsBefore = Threads();
  CR12EntityPool* pools[2] = {new CR12EntityPool, new CR12EntityPool};
  std::vector<uint32_t*> objects;
  for (uint32_t i = 0; i < 2 * 6u * 1024 * 1024 / 256; ++i) {
    auto* p = static_cast<uint32_t*>(CR12EntityPool::Allocate(pools[i % 2], 240));
    for (int k = 0; k < 60; ++k) p[k] = i;
    objects.push_back(p);
  }
  for (CR12EntityPool* pool : pools) pool->Release();
  for (uint32_t i = 0; i < objects.size(); ++i) {
    ASSERT_EQ(objects[i][0], i);
    ASSERT_EQ(objects[i][59], i);
  }
  EXPECT_EQ(Threads(), threadsBefore);
  for (uint32_t* p : objects) CR12EntityPool::Free(p);
  // A new pool takes the chunks kept from that one.
  auto* next = new CR12EntityPool;
  void* a = CR12EntityPool::Allocate(next, 240);
  std::memset(a, 7, 240);
  CR12EntityPool::Free(a);
  next->Release();
}

TEST(R12EntityPool, EntitiesOfADrawingEndedBeforeThem) {
  auto drawing = std::make_unique<CR12Drawing>(nullptr, 0);
  CDB_ENTITY r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  r.common.type = CDB_LINE;
  r.line.end[0] = 7;
  std::unique_ptr<CR12Entity> kept(KDW_NewR12EntityByType(drawing.get(), CDB_LINE));
  ASSERT_TRUE(kept);
  kept->CopyIn(&r);
  // Freed space of the drawing's pool serves its next object.
  CR12Entity* gone = KDW_NewR12EntityByType(drawing.get(), CDB_LINE);
  void* where = gone;
  delete gone;
  CR12Entity* again = KDW_NewR12EntityByType(drawing.get(), CDB_LINE);
  EXPECT_EQ(static_cast<void*>(again), where);
  delete again;
  drawing.reset();
  EXPECT_EQ(kept->GetRecord()->line.end[0], 7.0);
}

// The objects that free memory of their own (long handles, extended data,
// texts) are noted with the pool; a drawing that holds every object of its
// pool ends by destroying only those, one that does not (an object taken
// out and kept) ends each object itself. The sanitizers check that
// nothing leaks or is freed twice either way.
TEST(R12EntityPool, DrawingEndDestroysTheObjectsThatOwnMemory) {
  for (bool keepOne : {false, true}) {
    SCOPED_TRACE(keepOne ? "an object kept outside" : "every object in the lists");
    auto drawing = std::make_unique<CR12Drawing>(nullptr, 0);
    CR12EntityPool* pool = drawing->EntityPool();
    CR12EntityList* list = drawing->GetEntityList();
    const auto add = [&](int type, const char* handle, unsigned char* eed, char* value) {
      CDB_ENTITY r;
      std::memset(static_cast<void*>(&r), 0, sizeof r);
      r.common.type = int16_t(type);
      r.common.handle = const_cast<char*>(handle);
      r.common.eed = eed;
      r.common.eed_size = eed ? 3 : 0;
      if (type == CDB_TEXT) r.text.value = value;
      CR12Entity* e = KDW_NewR12EntityByType(drawing.get(), type);
      e->CopyIn(&r);
      list->Add(e);
      return e;
    };
    for (int i = 0; i < 100; ++i) add(CDB_LINE, "1F", nullptr, nullptr);
    EXPECT_EQ(pool->Owners(), 0u);
    const std::string longHandle(40, 'C');
    unsigned char eed[3] = {1, 2, 0};
    char value[] = "abc";
    add(CDB_LINE, longHandle.c_str(), nullptr, nullptr);
    add(CDB_POINT, nullptr, eed, nullptr);
    add(CDB_TEXT, nullptr, nullptr, value);
    add(CDB_TEXT, nullptr, nullptr, value);
    EXPECT_EQ(pool->Owners(), 4u);
    EXPECT_EQ(pool->Live() - pool->LiveApart(), 104u);
    // An owner destroyed is no longer noted; the one that took its place
    // still is.
    delete list->RemoveAt(100);
    EXPECT_EQ(pool->Owners(), 3u);
    delete list->TakeLast();
    EXPECT_EQ(pool->Owners(), 2u);
    std::unique_ptr<CR12Entity> kept;
    if (keepOne) kept.reset(list->TakeLast());
    drawing.reset();
    if (kept) {
      EXPECT_STREQ(kept->GetRecord()->text.value, "abc");
    }
  }
}

// Short handles stand in the object, long ones in a text of their own; a
// record given away keeps a handle of its own either way.
TEST(R12EntityPool, CopiedInHandles) {
  const std::string longHandle(40, 'A');
  for (const std::string& h : {std::string("1F"), std::string(23, 'B'), longHandle}) {
    CDB_ENTITY r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.common.type = CDB_POINT;
    std::string text = h;
    r.common.handle = &text[0];
    std::unique_ptr<CR12Entity> e(KDW_NewR12EntityByType(nullptr, CDB_POINT));
    e->CopyIn(&r);
    text[0] = 'x';  // the caller's text is the caller's
    ASSERT_NE(e->GetCommon()->handle, nullptr);
    EXPECT_STREQ(e->GetCommon()->handle, h.c_str());
    // A second copy replaces the first.
    e->CopyIn(&r);
    EXPECT_EQ(e->GetCommon()->handle[0], 'x');
    // A record given out shows none of the object's own bytes in its
    // reserved ones; copied back in (its handle the object's) it keeps
    // the handle whole.
    CDB_ENTITY out;
    std::memset(static_cast<void*>(&out), 0x5A, sizeof out);
    e->CopyOut(&out);
    EXPECT_EQ(std::string(out.common.reserved2, sizeof out.common.reserved2),
              std::string(sizeof out.common.reserved2, '\0'));
    e->CopyIn(&out);
    ASSERT_NE(e->GetCommon()->handle, nullptr);
    EXPECT_EQ(std::string(e->GetCommon()->handle), "x" + h.substr(1));
    r.common.handle = nullptr;
    CDB_ENTITY* given = e->Disown();
    e.reset();
    EXPECT_EQ(given->common.handle[0], 'x');
    EXPECT_EQ(std::strlen(given->common.handle), h.size());
    delete[] given->common.handle;
    delete given;
  }
}

// An added entity of a plain type or a TEXT has its object made straight
// from the caller's record; the object must be the one the type's object
// with the record copied in is: every byte of the record, its own copies of
// the handle (short in the room, long in a text), of the extended data and
// of a TEXT's value.
TEST(R12EntityPool, PlainRecordsTakenStraightAsCopiedIn) {
  const std::string longHandle(40, 'D');
  const char* handles[] = {nullptr, "1F", "BBBBBBBBBBBBBBBBBBBBBBB", longHandle.c_str()};
  unsigned char eed[3] = {1, 2, 0};
  const int types[] = {CDB_LINE,  CDB_3DLINE, CDB_POINT,  CDB_CIRCLE,   CDB_ARC,    CDB_TRACE,
                       CDB_SOLID, CDB_3DFACE, CDB_SEQEND, CDB_POLYLINE, CDB_VERTEX, CDB_TEXT};
  auto drawing = std::make_unique<CR12Drawing>(nullptr, 0);
  const auto plain = [](const CDB_ENTITY* e, int type) {
    std::vector<unsigned char> b(KDW_EntityRecordSize(type));
    CDB_ENTITY copy;
    std::memcpy(static_cast<void*>(&copy), e, b.size());
    copy.common.handle = nullptr;
    copy.common.eed = nullptr;
    if (type == CDB_TEXT) copy.text.value = nullptr;
    std::memcpy(b.data(), &copy, b.size());
    return b;
  };
  for (int type : types) {
    for (const char* handle : handles) {
      for (unsigned char* data : {static_cast<unsigned char*>(nullptr), eed}) {
        SCOPED_TRACE(std::to_string(type) + (handle ? std::string(" handle ") + handle : " no handle") +
                     (data ? " with data" : ""));
        // Every byte set, padding and reserved bytes too.
        CDB_ENTITY r;
        std::memset(static_cast<void*>(&r), 0x3C, sizeof r);
        r.common.type = int16_t(type);
        std::string h = handle ? handle : "";
        r.common.handle = handle ? &h[0] : nullptr;
        r.common.eed = data;
        r.common.eed_size = 3;
        std::string value = "A B";
        if (type == CDB_TEXT) r.text.value = &value[0];
        std::unique_ptr<CR12Entity> copied(KDW_NewR12EntityByType(drawing.get(), type));
        ASSERT_TRUE(copied);
        copied->CopyIn(&r);
        std::unique_ptr<CR12Entity> straight(KDW_NewR12EntityOfRecord(drawing.get(), r));
        ASSERT_TRUE(straight);
        if (handle) h[0] = 'x';  // the caller's texts are the caller's
        value[0] = 'x';
        EXPECT_EQ(straight->TypeCode(), copied->TypeCode());
        EXPECT_EQ(straight->GetType(), type);
        EXPECT_EQ(plain(straight->GetRecord(), type), plain(copied->GetRecord(), type));
        const CDB_COMMON_ENTITY_type& s = *straight->GetCommon();
        const CDB_COMMON_ENTITY_type& c = *copied->GetCommon();
        ASSERT_EQ(s.handle == nullptr, c.handle == nullptr);
        if (handle) {
          EXPECT_STREQ(s.handle, handle);
          EXPECT_STREQ(c.handle, handle);
          // Short ones in the object, as copying in puts them.
          EXPECT_EQ(s.handle == s.reserved2, c.handle == c.reserved2);
        }
        ASSERT_EQ(s.eed == nullptr, c.eed == nullptr);
        if (data) {
          EXPECT_NE(s.eed, data);
          EXPECT_EQ(std::memcmp(s.eed, data, 3), 0);
        }
        if (type == CDB_TEXT) {
          EXPECT_STREQ(straight->GetRecord()->text.value, "A B");
          EXPECT_STREQ(copied->GetRecord()->text.value, "A B");
        }
      }
    }
  }
  // Types with other texts or block names go the way of copying in.
  CDB_ENTITY other;
  std::memset(static_cast<void*>(&other), 0, sizeof other);
  for (int type : {CDB_INSERT, CDB_ATTDEF, CDB_ATTRIB, CDB_DIMENSION, CDB_SHAPE, CDB_VIEWPORT}) {
    other.common.type = int16_t(type);
    EXPECT_EQ(KDW_NewR12EntityOfRecord(drawing.get(), other), nullptr) << type;
  }
}

// A read entity keeps its record compact unless a rarer common field is
// set; either way it hands out the record it has once made whole (every
// byte; texts and handle by content), and a change through the whole
// record stays.
TEST(R12EntityPool, ReadRecordsKeptCompactHandOutWhatWholeOnesDo) {
  r12test::NoControlFile nc;
  r12test::TempFolder t;
  const std::string line = "0\nLINE\n8\nL1\n10\n1.5\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n";
  struct Case {
    const char* what;
    std::string groups;
    bool compact;
    int entities = 1;
  } cases[] = {
      {"plain", line + "5\n1F\n", true},
      {"handle of 23 characters", line + "5\n" + std::string(23, 'A') + "\n", true},
      {"handle of 30 characters", line + "5\n" + std::string(30, 'B') + "\n", true},
      {"colour, line type by block", line + "62\n3\n6\nBYBLOCK\n", true},
      {"thickness", line + "39\n2.5\n", false},
      {"thickness -0", line + "39\n-0.0\n", false},
      {"extrusion", line + "210\n0\n220\n0\n230\n-1\n", false},
      {"paper space", line + "67\n1\n", false},
      {"extended data", line + "1001\nACAD\n1000\nx\n", false},
      {"text", "0\nTEXT\n5\n2A\n8\nL2\n38\n4.5\n10\n1\n20\n2\n40\n2.5\n1\nabc\n50\n30\n", true},
      {"insert", "0\nINSERT\n8\nL1\n2\nB\n10\n5\n20\n6\n41\n2\n", true},
      {"polyline", "0\nPOLYLINE\n8\nL1\n66\n1\n70\n1\n0\nVERTEX\n8\nL1\n10\n1\n20\n1\n42\n0.5\n0\nSEQEND\n8\nL1\n",
       true, 3},
  };
  std::string dxf =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n70\n1\n0\nAPPID\n2\nACAD\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n";
  for (const Case& c : cases) dxf += c.groups;
  dxf += "0\nENDSEC\n0\nEOF\n";
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(t.Put("c.dxf", dxf).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1) << d.GetError();
  CR12EntityList* list = d.GetEntityList();
  // A record's bytes with its texts and handle by content.
  const auto bytes = [](CDB_ENTITY r) {
    const int type = r.common.type;
    std::string s = std::string(r.common.handle ? r.common.handle : "-") + "|";
    r.common.handle = nullptr;
    if (r.common.eed) s += std::string(reinterpret_cast<char*>(r.common.eed), size_t(r.common.eed_size)) + "|";
    r.common.eed = nullptr;
    if (type == CDB_TEXT) {
      s += std::string(r.text.value ? r.text.value : "-") + "|";
      r.text.value = nullptr;
    }
    return s + std::string(reinterpret_cast<const char*>(&r), KDW_EntityRecordSize(type));
  };
  size_t at = 0;
  for (const Case& c : cases) {
    for (int n = 0; n < c.entities; ++n) {
      SCOPED_TRACE(std::string(c.what) + " entity " + std::to_string(n));
      ASSERT_LT(int32_t(at), list->Count());
      CR12Entity* e = list->GetAt(int32_t(at++));
      EXPECT_EQ(e->IsCompact(), c.compact);
      CDB_ENTITY before, after;
      std::memset(static_cast<void*>(&before), 0x5A, sizeof before);
      std::memset(static_cast<void*>(&after), 0xA5, sizeof after);
      e->CopyOut(&before);
      ASSERT_NE(e->GetRecord(), nullptr);
      EXPECT_FALSE(e->IsCompact());
      e->CopyOut(&after);
      EXPECT_EQ(bytes(before), bytes(after));
      KDW_FreeEntityCopy(&before);
      KDW_FreeEntityCopy(&after);
    }
  }
  // A change in place of a record made whole is the record's from then on.
  CR12Entity* first = list->GetAt(0);
  first->GetCommon()->color = 5;
  CDB_ENTITY out;
  first->CopyOut(&out);
  EXPECT_EQ(out.common.color, 5);
  EXPECT_STREQ(out.common.handle, "1F");
  KDW_FreeEntityCopy(&out);
}

// An entity read compact from its first group gives the very record that
// the whole record's reading gives: each case is read as it stands and
// with a thickness of 0 before its groups (a default, but it makes the
// record whole at once, so every later group goes the whole record's way).
TEST(R12EntityPool, CompactReadingGivesWhatTheWholeRecordsReadingGives) {
  r12test::NoControlFile nc;
  r12test::TempFolder t;
  const std::string line = "10\n1.5\n20\n-2\n30\n0.25\n11\n3\n21\n4\n31\n0\n";
  struct Case {
    const char* what;
    const char* name;
    std::string groups;
  } cases[] = {
      {"line: handle, layer, line type, colour, elevation", "LINE", "5\n1F\n8\nL1\n6\nDASHED\n62\n3\n38\n2.5\n" + line},
      {"line by block, a layer the table lacks", "LINE", "8\nNEW\n6\nBYBLOCK\n62\n0\n" + line},
      {"handles of 15, 16 and 23 characters, the last one kept", "LINE",
       "5\n" + std::string(15, 'A') + "\n5\n" + std::string(16, 'B') + "\n5\n" + std::string(23, 'C') + "\n" + line},
      {"a long handle, then a short one", "LINE", "5\n" + std::string(30, 'D') + "\n5\n2B\n" + line},
      {"numbers of other spellings", "LINE", "10\n1e1\n20\n+2\n62\n 7\n38\n.5\n11\n-0\n21\n4.\n"},
      {"text: numbers the plain path leaves as text (17 digits, exponents, spaces, junk, out of range)", "TEXT",
       "10\n1.2345678901234567\n20\n-2.5E+1\n30\n 7.25\n40\n1e400\n50\n57.29577951308232\n72\n +1\n73\n2x\n"
       "41\n0.80000000000000004\n1\nT\n"},
      {"insert: counts and points as such texts", "INSERT",
       "2\nB\n10\n0.1000000000000000055\n20\n1e-3\n30\n-0.0e0\n41\n  2\n70\n 3\n71\n-4 \n44\n1.5e+2\n"},
      {"vertex: a bulge of 17 digits, flags with a space", "VERTEX",
       "10\n1\n20\n2\n42\n-0.41421356237309503\n70\n 1\n"},
      {"text: generation and signed alignments, colour by block", "TEXT",
       "10\n1\n20\n2\n40\n1\n71\n2\n72\n-1\n73\n3\n62\n0\n1\nA\n"},
      {"insert: attributes follow, elevation by its z", "INSERT", "66\n1\n2\nB\n10\n1\n20\n2\n30\n-3.5\n38\n1\n"},
      {"arc: its centre's z kept and the elevation", "ARC", "10\n1\n20\n2\n30\n5.5\n40\n3\n50\n0\n51\n90\n"},
      {"trace", "TRACE", "10\n0\n20\n0\n30\n2\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n"},
      {"a code the type does not know", "LINE", "48\n2\n999\nnote\n" + line},
      {"text: planar z, style, empty value kept, alignment", "TEXT",
       "8\nL2\n10\n1\n20\n2\n30\n7.5\n40\n2.5\n1\n\n7\nSTANDARD\n50\n30\n41\n0.8\n72\n1\n11\n3\n21\n4\n"},
      {"text: its value twice", "TEXT", "1\nfirst\n1\n\x95\xc7\x31\n10\n0\n20\n0\n40\n1\n"},
      {"insert: block, scales, array", "INSERT",
       "8\nL1\n2\nB\n10\n5\n20\n6\n41\n2\n42\n3\n43\n4\n50\n90\n70\n2\n71\n3\n44\n1.5\n45\n2.5\n"},
      {"attribute: tag, value, flags", "ATTRIB", "8\nL1\n10\n1\n20\n1\n40\n1\n1\nV\n2\nTAG\n70\n1\n73\n0\n"},
      {"attribute definition: an empty prompt", "ATTDEF", "8\nL1\n10\n1\n20\n1\n40\n1\n1\nV\n3\n\n2\nTAG\n"},
      {"polyline: flags, elevation by its z", "POLYLINE", "8\nL1\n66\n1\n70\n1\n10\n0\n20\n0\n30\n4\n40\n0.5\n"},
      {"vertex: widths, bulge, flags", "VERTEX", "8\nL1\n10\n1\n20\n2\n40\n0.25\n41\n0.5\n42\n-1\n70\n1\n"},
      {"seqend", "SEQEND", "8\nL1\n5\n3C\n"},
      {"circle", "CIRCLE", "8\nL1\n10\n1\n20\n2\n40\n3\n"},
      {"arc", "ARC", "10\n1\n20\n2\n40\n3\n50\n10\n51\n200\n"},
      {"point", "POINT", "10\n1\n20\n2\n30\n3\n50\n45\n"},
      {"solid", "SOLID", "10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n"},
      {"3dface with edge flags", "3DFACE", "10\n0\n20\n0\n30\n1\n11\n1\n21\n0\n31\n1\n12\n0\n22\n1\n32\n1\n70\n5\n"},
  };
  std::string dxf =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nDASHED\n70\n0\n0\nENDTAB\n"
      "0\nTABLE\n2\nLAYER\n70\n2\n0\nLAYER\n2\nL1\n70\n0\n62\n1\n6\nDASHED\n0\nLAYER\n2\nL2\n70\n0\n62\n2\n6\nDASHED\n"
      "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0\n41\n1\n3\ntxt\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n";
  for (const Case& c : cases) {
    dxf += std::string("0\n") + c.name + "\n" + c.groups;
    dxf += std::string("0\n") + c.name + "\n39\n0\n" + c.groups;
  }
  dxf += "0\nENDSEC\n0\nEOF\n";
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(t.Put("c.dxf", dxf).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1) << d.GetError();
  CR12EntityList* list = d.GetEntityList();
  ASSERT_GE(list->Count(), int32_t(2 * (sizeof cases / sizeof cases[0])));  // and the ENDBLK appended
  // A record's bytes, its texts and handle by content.
  const auto bytes = [](CDB_ENTITY r) {
    std::string s;
    const auto text = [&s](char*& p) {
      s += std::string(p ? p : "(none)") + "|";
      p = nullptr;
    };
    text(r.common.handle);
    switch (r.common.type) {
      case CDB_TEXT: text(r.text.value); break;
      case CDB_ATTRIB: text(r.attrib.value), text(r.attrib.tag); break;
      case CDB_ATTDEF: text(r.attdef.value), text(r.attdef.prompt), text(r.attdef.tag); break;
      default: break;
    }
    return s + std::string(reinterpret_cast<const char*>(&r), KDW_EntityRecordSize(r.common.type));
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].what);
    CR12Entity* compact = list->GetAt(int32_t(2 * i));
    CR12Entity* whole = list->GetAt(int32_t(2 * i + 1));
    EXPECT_EQ(compact->IsCompact(), whole->IsCompact());
    CDB_ENTITY a, b;
    std::memset(static_cast<void*>(&a), 0x5A, sizeof a);
    std::memset(static_cast<void*>(&b), 0xA5, sizeof b);
    compact->CopyOut(&a);
    whole->CopyOut(&b);
    EXPECT_EQ(bytes(a), bytes(b));
    KDW_FreeEntityCopy(&a);
    KDW_FreeEntityCopy(&b);
  }
}

}  // namespace
