// The kernel's readers of outside bytes fed their corpora and a fixed pass
// of mutants: each input ends in the reader's own error, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/profile.h"
#include "platform/kernel/registry.h"
#include "tools/fuzz/fuzz.h"

namespace {

struct Reader {
  const char* name;
  fuzz::Entry entry;
  size_t mutants;
};

std::string Corpus(const char* name) { return std::string(TEKUMA_SOURCE_DIR "/platform/kernel/tests/corpus/") + name; }

}  // namespace

TEST(Fuzz, KernelReadersTakeTheirCorporaAndMutants) {
  const Reader readers[] = {
      {"profile", profile_fuzz::FuzzOne, 3000},
      {"registry", registry_fuzz::FuzzOne, 3000},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    EXPECT_GT(fuzz::ReplayCorpus(Corpus(r.name), r.entry), 0u);
    EXPECT_EQ(fuzz::MutateCorpus(Corpus(r.name), r.entry, r.mutants), r.mutants);
  }
}
