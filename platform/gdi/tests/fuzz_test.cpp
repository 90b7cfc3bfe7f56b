// The metafile player fed its corpus and a fixed pass of mutants under the
// sanitizers: each input is refused or plays what it can, never crashes.
#include <gtest/gtest.h>

#include "platform/gdi/metafuzz.h"
#include "tools/fuzz/fuzz.h"

namespace {

TEST(Fuzz, MetafilePlayerTakesItsCorpusAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpus(TEKUMA_SOURCE_DIR "/platform/gdi/tests/corpus/wmf", wmf_fuzz::FuzzOne, 4000), "");
}

}  // namespace
