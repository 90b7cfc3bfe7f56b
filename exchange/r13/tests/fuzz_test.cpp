// The R13 readers of outside bytes (extended-data blocks, and the DXF
// groups they are built from in both forms) fed their corpora and mutants.
#include <gtest/gtest.h>

#include "exchange/r13/r13eed.h"
#include "tools/fuzz/fuzz.h"

TEST(Fuzz, R13ExtendedDataTakesItsCorporaAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpora(TEKUMA_SOURCE_DIR "/exchange/r13/tests/corpus",
                               {
                                   {"eed", kadwix_fuzz::R13EedOne, 3000},
                                   {"eed_dxf", kadwix_fuzz::R13EedDxfOne, 1500},
                               }),
            "");
}
