// Handle lookups of the tables: whatever changes a table (records appended,
// put before others, set in place, the count set, a handle changed in place,
// memory refused for the index), FindByHandle, IndexOfHandle and
// NameOfHandle answer what a walk of the table answers, below and above the
// size from which a table keeps a handle index.
#include <functional>
#include <string>
#include <vector>

#include "engine/tests/fixture.h"

namespace {

// Each test works on its own drawing: the base SetUp has cleared the registry, so the one made
// here is found under number 0.
class Handles : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure here keeps gtest from running the test body, so no test goes on without a
    // drawing.
    ASSERT_EQ(CDBNew(Path("h.tmp").c_str(), 15), 0);
    d = Drawing(0);
    RWE_SetCurrentDrawing(d);
  }
  // Borrowed from the registry, which the base TearDown clears; the tests never delete it.
  CRweDrawing* d = nullptr;
};

// The handle is written straight into the record instead of coming from the drawing's seed, so a
// step can choose a repeat or 0. The name is set before the record enters a table, so no Renamed
// call is needed.
CRweObject* Layer(RWE_HANDLE h, const char* name) {
  auto* r = new CRweLayerRecord;
  r->handle = h;
  r->SetName(name);
  return r;
}

// Every record's handle, the handles the steps took away, and some absent.
std::vector<RWE_HANDLE> Probes(const std::vector<RWE_HANDLE>& present) {
  // Repeats in the list are harmless: the same handle is then merely asked twice.
  std::vector<RWE_HANDLE> p = present;
  for (RWE_HANDLE h : {RWE_HANDLE(0), RWE_HANDLE(1), RWE_HANDLE(1005), RWE_HANDLE(1020), RWE_HANDLE(999999),
                       ~RWE_HANDLE(0)})
    p.push_back(h);
  return p;
}

// The expected answer is the first record in table order that has the handle, so with two records
// of handle 1010 the lower index must win. Probing goes through the public lookups alone and holds
// whether the table answers from an index or by walking.
void SameAsWalk(const CRweSymbolTable& t, const std::string& step) {
  std::vector<RWE_HANDLE> present;
  // GetRecord may give null for an empty place; such places are passed over here and in the walk
  // below.
  for (int32_t i = 0; i < t.Count(); ++i)
    if (t.GetRecord(i)) present.push_back(t.GetRecord(i)->handle);
  for (RWE_HANDLE h : Probes(present)) {
    int32_t walk = -1;
    for (int32_t i = 0; i < t.Count() && walk < 0; ++i)
      if (t.GetRecord(i) && t.GetRecord(i)->handle == h) walk = i;
    CRweObject* r = walk < 0 ? nullptr : t.GetRecord(walk);
    EXPECT_EQ(t.FindByHandle(h), r) << step << ": " << h;
    // IndexOfHandle answers in 16 bits; the tables built here stay at a few hundred records, so
    // the index and the -1 compare directly with the walk.
    EXPECT_EQ(t.IndexOfHandle(h), walk) << step << ": " << h;
    // This compares pointers, not texts: the answer must be the record's own name pointer, or null
    // for an absent handle.
    EXPECT_EQ(t.NameOfHandle(h), r ? r->name : nullptr) << step << ": " << h;
  }
}

// Model and paper space are members outside the array, so their handles are added to the probes by
// hand. The array's records are read without a null check: each place below the count must be
// filled.
void SameAsWalk(const CRweBlockTable& t, const std::string& step) {
  std::vector<RWE_HANDLE> present{t.model.handle, t.paper.handle};
  for (int32_t i = 0; i < t.count; ++i) present.push_back(t.records[i]->handle);
  for (RWE_HANDLE h : Probes(present)) {
    int32_t walk = -1;
    for (int32_t i = 0; i < t.count && walk < 0; ++i)
      if (t.records[i]->handle == h) walk = i;
    // Model space comes before paper space and both before the array, while IndexOfHandle knows
    // the array alone. For an array record that carries model space's handle, FindByHandle must
    // therefore give the model member and IndexOfHandle still the array index.
    const CRweBlockRecord* r = t.model.handle == h   ? &t.model
                               : t.paper.handle == h ? &t.paper
                               : walk < 0            ? nullptr
                                                     : t.records[walk];
    EXPECT_EQ(t.FindByHandle(h), r) << step << ": " << h;
    EXPECT_EQ(t.IndexOfHandle(h), walk) << step << ": " << h;
  }
}

// The steps build on each other, so their order matters. With "0" at index 0, handle 1005 sits at
// index 5 until it becomes 5005, and record 30 then takes 1005. After the two insertions 1020 has
// moved from index 20 to 22, so setting it at index 3 must move the answer forward to 3.
TEST_F(Handles, SymbolTableLookupsEqualAWalkAfterEveryChange) {
  CRweSymbolTable& t = d->layers;  // "0" of the new drawing first
  const struct {
    const char* step;
    std::function<void()> change;
  } steps[] = {
      {"a few records", [&] { for (int i = 1; i < 20; ++i) t.AddRecord(Layer(1000 + i, "a"), 0); }},
      {"past the index's size", [&] { for (int i = 20; i < 40; ++i) t.AddRecord(Layer(1000 + i, "b"), 0); }},
      {"a handle changed in place (a read's stand-in, the save's renumbering)",
       [&] { t.GetRecord(5)->handle = 5005; }},
      {"an old handle taken by a later record", [&] { t.GetRecord(30)->handle = 1005; }},
      {"a repeat of a handle appended (the first keeps it)", [&] { t.AddRecord(Layer(1010, "repeat"), 0); }},
      {"a repeat put first (it is the first now)", [&] { t.AddRecordAt(Layer(1012, "first"), 0, 0); }},
      {"a record put in the middle", [&] { t.AddRecordAt(Layer(7777, "middle"), 17, 0); }},
      {"a record of handle 0", [&] { t.AddRecord(Layer(0, "none"), 0); }},
      {"many appended (the index grows)", [&] { for (int i = 0; i < 300; ++i) t.AddRecord(Layer(20000 + i, "c"), 0); }},
      {"a place set again", [&] { t.SetRecord(3, Layer(1020, "set")); }},
      {"the count set lower (handles beyond it gone)", [&] { t.SetCount(t.Count() - 100); }},
      {"memory refused for the index (walked)",
       [&] {
         // The new record is made before memory is refused, so that the refusal meets the lookups
         // and not the setup.
         t.SetRecord(2, Layer(4242, "refused"));  // drops the index
         RWE_TestFailAllocations(0);
         SameAsWalk(t, "while refused");
         // Lifted again before the loop below compares the same table once more, now with memory
         // to be had.
         RWE_TestFailAllocations(-1);
       }},
  };
  for (const auto& s : steps) {
    s.change();
    SameAsWalk(t, s.step);
  }
}

TEST_F(Handles, BlockTableLookupsEqualAWalkAfterEveryChange) {
  CRweBlockTable& t = d->blocks;  // "*Paper_Space" of the new R2000 drawing first
  // The handle is set after NewRecord has already put the record in the array, so every call also
  // changes a handle in place. The name goes through CopyText because SetRecordName keeps the
  // pointer it is given, and the temporary string ends with the statement.
  auto block = [&](RWE_HANDLE h) {
    CRweBlockRecord* r = t.NewRecord();
    t.SetRecordName(r, d->CopyText(("B" + std::to_string(h)).c_str()));
    r->handle = h;
  };
  const struct {
    const char* step;
    std::function<void()> change;
  } steps[] = {
      {"blocks past the index's size", [&] { for (int i = 0; i < 40; ++i) block(1000 + i); }},
      {"made with a new handle", [&] { t.MakeRecord("Made"); }},
      {"a handle changed in place", [&] { t.records[6]->handle = 6006; }},
      {"an array record with the model space's handle (model space answers)",
       [&] { t.records[7]->handle = t.model.handle; }},
      {"a repeat appended", [&] { block(1010); }},
      {"many appended", [&] { for (int i = 0; i < 300; ++i) block(30000 + i); }},
  };
  for (const auto& s : steps) {
    // The check follows each step, so an index built for one step's lookups is still there when
    // the next step changes the table.
    s.change();
    SameAsWalk(t, s.step);
  }
}

}  // namespace
