// The kernel's readers of outside bytes fed their corpora and a fixed pass
// of mutants: each input ends in the reader's own error, never a crash.
#include <gtest/gtest.h>

#include "platform/kernel/profile.h"
#include "platform/kernel/registry.h"
#include "tools/fuzz/fuzz.h"

TEST(Fuzz, KernelReadersTakeTheirCorporaAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpora(TEKUMA_SOURCE_DIR "/platform/kernel/tests/corpus",
                               {
                                   {"profile", profile_fuzz::FuzzOne, 3000},
                                   {"registry", registry_fuzz::FuzzOne, 3000},
                               }),
            "");
}
