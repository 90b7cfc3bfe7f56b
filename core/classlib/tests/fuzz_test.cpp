// The class library's readers of outside bytes (pictures and metafiles) fed their corpora and a
// fixed pass of mutants under the sanitizers.
#include <gtest/gtest.h>

#include <string>

#include "core/classlib/imagefuzz.h"
#include "platform/user/script.h"
#include "tools/fuzz/fuzz.h"

namespace {

std::string Corpus(const char* name) { return std::string(TEKUMA_SOURCE_DIR "/core/classlib/tests/corpus/") + name; }

TEST(Fuzz, PictureReadersTakeTheirCorporaAndMutants) {
  struct Reader {
    const char* name;
    fuzz::Entry entry;
    size_t mutants;
  } readers[] = {
      {"bmp", bmp_fuzz::FuzzOne, 2000},
      {"jpeg", jpeg_fuzz::FuzzOne, 1000},
      {"targa", targa_fuzz::FuzzOne, 1000},
      {"placeable", placeable_fuzz::FuzzOne, 3000},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    script::Reset();
    EXPECT_GT(fuzz::ReplayCorpus(Corpus(r.name), r.entry), 0u);
    EXPECT_EQ(fuzz::MutateCorpus(Corpus(r.name), r.entry, r.mutants), r.mutants);
  }
  script::Reset();
}

}  // namespace
