// Name lookups of the tables: whatever changes a table (records appended,
// put before others, set in place, renamed, memory refused for the index),
// a lookup answers what a walk of the table answers, below and above the
// size from which a table keeps a name index.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/nameindex.h"
#include "engine/model/strings.h"
#include "engine/tests/fixture.h"

namespace {

class Names : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(CDBNew(Path("n.tmp").c_str(), 15), 0);
    d = Drawing(0);
    RWE_SetCurrentDrawing(d);
  }
  CRweDrawing* d = nullptr;
};

// The answers of a walk: the first record of the name in table order.
int32_t WalkIndex(const CRweSymbolTable& t, const char* name) {
  for (int32_t i = 0; i < t.Count(); ++i) {
    const CRweObject* r = t.GetRecord(i);
    if (r && r->name && RWE_StrCmpNoCase(r->name, name) == 0) return i;
  }
  return -1;
}
const CRweBlockRecord* WalkBlock(const CRweBlockTable& t, const char* name) {
  for (const char* m : {"MODELSPACE", "*MODELSPACE", "*MODEL_SPACE"})
    if (RWE_StrCmpNoCase(name, m) == 0) return &t.model;
  for (const char* p : {"PAPERSPACE", "*PAPERSPACE", "*PAPER_SPACE"})
    if (RWE_StrCmpNoCase(name, p) == 0) return &t.paper;
  for (int32_t i = 0; i < t.count; ++i)
    if (t.records[i]->name && RWE_StrCmpNoCase(t.records[i]->name, name) == 0) return t.records[i];
  return nullptr;
}

// Each record's name as it is, with its letters swapped in case (the
// trail bytes of double-byte characters kept), and the fixed probes.
template <class Each>
std::vector<std::string> Probes(int32_t n, Each nameAt) {
  std::vector<std::string> out = {"",      "absent", "\x83\x41",     "\x83\x61",   "\x83\x41X",    "\x83\x41x",
                                  "x\x81", "X\x81",  "*Model_Space", "paperspace", "*Paper_Space0"};
  for (int32_t i = 0; i < n; ++i) {
    const char* name = nameAt(i);
    if (!name) continue;
    std::string s = name, swapped = name;
    for (size_t k = 0; k < swapped.size(); ++k) {
      unsigned char c = static_cast<unsigned char>(swapped[k]);
      if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
        ++k;
        continue;
      }
      if (c >= 'a' && c <= 'z')
        swapped[k] = char(c - 32);
      else if (c >= 'A' && c <= 'Z')
        swapped[k] = char(c + 32);
    }
    out.push_back(s);
    out.push_back(swapped);
  }
  return out;
}

void SameAsWalk(const CRweSymbolTable& t, const std::string& step) {
  for (const std::string& p :
       Probes(t.Count(), [&](int32_t i) { return t.GetRecord(i) ? t.GetRecord(i)->name : nullptr; })) {
    const int32_t i = WalkIndex(t, p.c_str());
    EXPECT_EQ(t.FindByName(p.c_str()), i < 0 ? nullptr : t.GetRecord(i)) << step << ": \"" << p << "\"";
    EXPECT_EQ(t.IndexOfName(p.c_str()), i) << step << ": \"" << p << "\"";
  }
}

void SameAsWalk(const CRweBlockTable& t, const std::string& step) {
  for (const std::string& p : Probes(t.count, [&](int32_t i) { return t.records[i]->name; }))
    EXPECT_EQ(t.FindByName(p.c_str()), WalkBlock(t, p.c_str())) << step << ": \"" << p << "\"";
}

CRweObject* Layer(const char* name) {
  auto* r = new CRweLayerRecord;
  if (r && name) r->SetName(name);
  return r;
}

TEST_F(Names, SymbolTableLookupsEqualAWalkAfterEveryChange) {
  CRweSymbolTable& t = d->layers;  // "0" of the new drawing first
  const struct {
    const char* step;
    std::function<void()> change;
    bool indexed;  // lookups answer from the index afterwards
  } steps[] = {
      {"a few records",
       [&] {
         for (int i = 1; i < 20; ++i) t.AddRecord(Layer(("r" + std::to_string(i)).c_str()), 0);
       },
       false},
      {"past the index's size, names in both cases",
       [&] {
         for (int i = 20; i < 40; ++i) t.AddRecord(Layer(((i % 2 ? "R" : "r") + std::to_string(i)).c_str()), 0);
       },
       true},
      {"a repeat in other letters appended (a read keeps both)", [&] { t.AddRecord(Layer("R5"), 0); }, true},
      {"a repeat put first", [&] { t.AddRecordAt(Layer("R7"), 0, 0); }, true},
      {"a new name put in the middle", [&] { t.AddRecordAt(Layer("middle"), 17, 0); }, true},
      {"the leader renamed away (the repeat leads)", [&] { t.SetRecordName(t.GetRecord(0), d->CopyText("moved")); },
       true},
      {"a record renamed onto a later record's name", [&] { t.SetRecordName(t.GetRecord(2), d->CopyText("R30")); },
       true},
      {"renamed in other letters", [&] { t.SetRecordName(t.GetRecord(2), d->CopyText("r30")); }, true},
      {"renamed to no name", [&] { t.SetRecordName(t.GetRecord(2), nullptr); }, true},
      {"the shadowed repeat renamed away", [&] { t.SetRecordName(t.GetRecord(t.Count() - 1), d->CopyText("R5b")); },
       true},
      {"double-byte names: trail bytes keep their case, a lone lead byte at the end",
       [&] {
         for (const char* n : {"\x83\x41", "\x83\x61", "\x83\x41x", "x\x81"}) t.AddRecord(Layer(n), 0);
       },
       true},
      {"a record without a name; a record put before others",
       [&] {
         t.AddRecord(Layer(nullptr), 0);
         t.AddRecordAt(Layer("after nothing"), 3, 0);
       },
       true},
      {"every other record renamed (entries leave the index's runs)",
       [&] {
         for (int32_t i = 0; i < t.Count(); i += 2)
           t.SetRecordName(t.GetRecord(i), d->CopyText(("E" + std::to_string(i)).c_str()));
       },
       true},
      {"a name given by SetName, told with Renamed",
       [&] {
         CRweObject* r = t.GetRecord(5);
         const char* old = r->name;
         r->SetName("given");
         t.Renamed(r, old);
       },
       true},
  };
  for (const auto& s : steps) {
    s.change();
    EXPECT_EQ(t.NameIndexed(), s.indexed) << s.step;
    SameAsWalk(t, s.step);
  }
}

TEST_F(Names, PlacesSetOneByOneAndRefusedMemory) {
  // The default layouts' way: a capacity, each place set, the count.
  CRweSymbolTable& v = d->views;
  ASSERT_TRUE(v.SetCapacity(40));
  for (int i = 0; i < 40; ++i) v.SetRecord(i, Layer(("V" + std::to_string(i % 30)).c_str()));
  v.SetCount(40);
  EXPECT_TRUE(v.NameIndexed());
  SameAsWalk(v, "places set");
  v.SetRecord(3, Layer("v29"));  // now before the first "V29"
  SameAsWalk(v, "a place set again");

  // No memory for the index: the table is walked, and indexed again once
  // it has doubled.
  CRweSymbolTable& u = d->ucss;
  for (int i = 0; i < 31; ++i) ASSERT_EQ(u.AddRecord(Layer(("U" + std::to_string(i)).c_str()), 0), RWE_OK);
  CRweObject* refusedOne = Layer("U31");
  RWE_TestFailAllocations(0);
  EXPECT_EQ(u.AddRecord(refusedOne, 0), RWE_OK);  // the array had room; the index had none
  RWE_TestFailAllocations(-1);
  EXPECT_FALSE(u.NameIndexed());
  SameAsWalk(u, "index refused");
  for (int i = 32; i < 63; ++i) u.AddRecord(Layer(("U" + std::to_string(i)).c_str()), 0);
  EXPECT_FALSE(u.NameIndexed());
  u.AddRecord(Layer("U63"), 0);
  EXPECT_TRUE(u.NameIndexed());
  SameAsWalk(u, "indexed at twice the size");
}

TEST_F(Names, BlockTableLookupsEqualAWalkAfterEveryChange) {
  CRweBlockTable& t = d->blocks;  // "*Paper_Space" of the new R2000 drawing first
  auto named = [&](const char* name) { t.SetRecordName(t.NewRecord(), d->CopyText(name)); };
  const struct {
    const char* step;
    std::function<void()> change;
    bool indexed;
  } steps[] = {
      {"blocks past the index's size",
       [&] {
         for (int i = 0; i < 40; ++i) named(("B" + std::to_string(i)).c_str());
       },
       true},
      {"array records named as the spaces' aliases",
       [&] {
         named("*MODEL_SPACE");
         named("paperspace");
       },
       true},
      {"a repeat in other letters", [&] { named("b3"); }, true},
      {"made with its block entities; *Paper_Space0 renamed",
       [&] {
         t.MakeRecord("Made");
         t.MakeRecord("*Paper_Space0");
       },
       true},
      {"the leader renamed (the write's *D names)", [&] { t.SetRecordName(t.RecordAt(4), d->CopyText("*D1")); }, true},
      {"renamed back onto an existing name", [&] { t.SetRecordName(t.RecordAt(4), d->CopyText("B20")); }, true},
  };
  for (const auto& s : steps) {
    s.change();
    EXPECT_EQ(t.NameIndexed(), s.indexed) << s.step;
    SameAsWalk(t, s.step);
  }
}

// Names a file can craft to share a slot of an index whose hash is not
// keyed: the low bits of FNV-1a, which choose the slot, depend on nothing
// else. With the process's random key they scatter, and each process has
// its own.
TEST(NameHash, CraftedCollisionsOfTheUnkeyedHashScatter) {
  auto unkeyed = [](const std::string& name) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : name) h = (h ^ (c >= 'a' && c <= 'z' ? c - 32 : c)) * 1099511628211ULL;
    return h;
  };
  // 64 names whose unkeyed hashes agree in their low 12 bits (an index of
  // 4,096 slots would have put them all in one run).
  std::vector<std::string> crafted;
  const uint64_t target = unkeyed("N0") & 0xFFF;
  for (int i = 0; crafted.size() < 64; ++i) {
    std::string n = "N" + std::to_string(i);
    if ((unkeyed(n) & 0xFFF) == target) crafted.push_back(n);
  }
  std::vector<uint64_t> slots;
  for (const std::string& n : crafted) slots.push_back(CRweNameIndex::Hash(n.c_str()) & 0xFFF);
  std::sort(slots.begin(), slots.end());
  const size_t distinct = size_t(std::unique(slots.begin(), slots.end()) - slots.begin());
  EXPECT_GT(distinct, 40u) << "the crafted names still share slots";
  // Folded as the compare folds them, whatever the key.
  EXPECT_EQ(CRweNameIndex::Hash("Layer\x83\x61"), CRweNameIndex::Hash("LAYER\x83\x61"));
  EXPECT_NE(CRweNameIndex::Hash("\x83\x61"), CRweNameIndex::Hash("\x83\x41"));
  // Another process hashes with another key.
  const char* child = std::getenv("TEKUMA_NAME_HASH_OF");
  if (child) {
    std::printf("hash=%llu\n", static_cast<unsigned long long>(CRweNameIndex::Hash(child)));
    return;
  }
  auto other = [] {
    return Shell("TEKUMA_NAME_HASH_OF=WALLS /proc/" + std::to_string(getpid()) +
                 "/exe --gtest_filter=NameHash.CraftedCollisionsOfTheUnkeyedHashScatter 2>&1 | grep '^hash='");
  };
  const std::string mine = "hash=" + std::to_string(CRweNameIndex::Hash("WALLS")) + "\n";
  const std::string first = other(), second = other();
  ASSERT_EQ(first.rfind("hash=", 0), 0u) << first;
  EXPECT_NE(first, mine);
  EXPECT_NE(first, second);
}

}  // namespace
