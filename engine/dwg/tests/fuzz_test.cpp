// The DWG reader fed its corpus (engine/tests/corpus/dwg: fixtures of every
// release, files the engine wrote, and the damaged kinds) and a fixed pass of mutants under the
// sanitizers: every input reads or fails with -408 and a text, the read ends,
// and what it builds is bounded by the file (no object without bytes of the
// file behind it).
#include <cstdlib>
#include <string>

#include "engine/dwg/dwg_reader.h"
#include "engine/tests/fixture.h"
#include "tools/fuzz/fuzz.h"

namespace {

const std::string kCorpus = std::string(TEKUMA_SOURCE_DIR) + "/engine/tests/corpus/dwg";

class DwgFuzz : public EngineTest {};

// The objects a read built: records of the tables read and entities of
// every block.
size_t Built(CRweDrawing* d) {
  size_t n = size_t(d->layers.count + d->ltypes.count + d->styles.count + d->appids.count + d->blocks.count +
                    d->views.count + d->dimStyles.count + d->vxs.count + d->ucss.count + d->vports.count);
  auto chain = [&n](const CRweBlockRecord* r) {
    for (const CRweEntity* e = r ? r->first : nullptr; e; e = e->next) ++n;
  };
  chain(&d->blocks.model);
  chain(&d->blocks.paper);
  for (int32_t i = 0; i < d->blocks.count; ++i) chain(d->blocks.RecordAt(i));
  return n;
}

// An entry that reads each input or has it refused with -408 and a text,
// counting both; a read builds no more than one object for each
// `bytesPerObject` bytes of the file, and a handful of standard records.
struct Counted {
  size_t bytesPerObject;
  size_t read = 0, refused = 0;
  int operator()(const uint8_t* data, size_t size) {
    CRweDrawing* d = new CRweDrawing("fuzz.dwg");
    RWE_Registry().ClearMessage();
    const int32_t r = RWE_DwgLoadMemory(d, data, size);
    if (r == RWE_OK) {
      ++read;
      EXPECT_LE(Built(d), size / bytesPerObject + 16) << size;
    } else {
      ++refused;
      EXPECT_EQ(r, RWE_DRAWING_CORRUPTED);
      EXPECT_STRNE(RWE_Registry().Message(), "");
    }
    delete d;
    return 0;
  }
};

TEST_F(DwgFuzz, CorpusAndMutantsReadOrFailWithAReason) {
  // Each object of the file is two bytes of its map and four of its own at
  // least.
  Counted c{4};
  size_t &read = c.read, &refused = c.refused;
  auto entry = [&c](const uint8_t* data, size_t size) { return c(data, size); };
  // The seeds read (the engine's own files of every release among them),
  // except the chain that meets itself again.
  EXPECT_EQ(fuzz::ReplayCorpus(kCorpus, entry), 14u);
  EXPECT_EQ(read, 13u);
  EXPECT_EQ(fuzz::MutateCorpus(kCorpus, entry, 4000), 4000u);
  EXPECT_GT(read, 100u);
  EXPECT_GT(refused, 100u);
  // And the entry point itself, as a fuzzer calls it.
  EXPECT_EQ(fuzz::CheckCorpus(kCorpus, rwe_dwg_fuzz::FuzzOne, 500), "");
  // The same with every drawing's entities decoded ahead, by three threads
  // (fewer leave a drawing in file order to its chains) taking a few map
  // entries at a time.
  const size_t min = CRweDwgReader::decodeAheadMin, run = CRweDwgReader::decodeAheadRun;
  CRweDwgReader::decodeAheadMin = 0;
  CRweDwgReader::decodeAheadRun = 4;
  setenv("KADRIX40_THREADS", "3", 1);
  read = refused = 0;
  EXPECT_EQ(fuzz::ReplayCorpus(kCorpus, entry), 14u);
  EXPECT_EQ(read, 13u);
  EXPECT_EQ(fuzz::MutateCorpus(kCorpus, entry, 1000), 1000u);
  EXPECT_GT(read, 20u);
  EXPECT_GT(refused, 20u);
  unsetenv("KADRIX40_THREADS");
  CRweDwgReader::decodeAheadMin = min;
  CRweDwgReader::decodeAheadRun = run;
}

// The release-12 reader fed its corpus (engine/tests/corpus/dwg12: the
// fixture writer's drawings of every kind, jumps, erased records and
// blocks, the exchange library's file, and damaged ones) and mutants: each
// reads or fails with a text, and builds no more than its bytes hold (a
// record is eight bytes at least; the tables' entries more).
TEST_F(DwgFuzz, Release12CorpusAndMutantsReadOrFailWithAReason) {
  const std::string corpus = std::string(TEKUMA_SOURCE_DIR) + "/engine/tests/corpus/dwg12";
  Counted c{8};
  auto entry = [&c](const uint8_t* data, size_t size) { return c(data, size); };
  EXPECT_EQ(fuzz::ReplayCorpus(corpus, entry), 6u);
  EXPECT_EQ(c.read, 4u);  // the jump back and the short record refused
  EXPECT_EQ(fuzz::MutateCorpus(corpus, entry, 3000), 3000u);
  EXPECT_GT(c.read, 100u);
  EXPECT_GT(c.refused, 100u);
  EXPECT_EQ(fuzz::CheckCorpus(corpus, rwe_dwg_fuzz::FuzzOne, 500), "");
}

}  // namespace
