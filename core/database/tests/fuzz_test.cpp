// The model's file readers fed their corpora and a fixed pass of mutants
// under the sanitizers: each input ends in the reader's own error.
#include <gtest/gtest.h>

#include <string>

#include "core/database/dbfuzz.h"
#include "platform/user/script.h"
#include "tools/fuzz/fuzz.h"

namespace {

std::string Corpus(const char* name) { return std::string(TEKUMA_SOURCE_DIR "/core/database/tests/corpus/") + name; }

TEST(Fuzz, FileReadersTakeTheirCorporaAndMutants) {
  struct Reader {
    const char* name;
    fuzz::Entry entry;
    size_t mutants;
  } readers[] = {
      // A fresh record per input costs about a millisecond under the
      // sanitizers: fewer mutants where each one loads a record.
      {"project", project_fuzz::FuzzOne, 500},
      {"setting", setting_fuzz::FuzzOne, 800},
      {"pathfile", pathfile_fuzz::FuzzOne, 1500},
      {"patternfile", patternfile_fuzz::FuzzOne, 3000},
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
