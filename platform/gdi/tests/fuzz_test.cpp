// The metafile player fed its corpus and a fixed pass of mutants under the
// sanitizers: each input is refused or plays what it can, never crashes.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/metafuzz.h"
#include "tools/fuzz/fuzz.h"

namespace {

TEST(Fuzz, MetafilePlayerTakesItsCorpusAndMutants) {
  const std::string corpus = TEKUMA_SOURCE_DIR "/platform/gdi/tests/corpus/wmf";
  EXPECT_GT(fuzz::ReplayCorpus(corpus, wmf_fuzz::FuzzOne), 0u);
  EXPECT_EQ(fuzz::MutateCorpus(corpus, wmf_fuzz::FuzzOne, 4000), 4000u);
}

}  // namespace
