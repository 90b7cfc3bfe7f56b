// The model's file readers fed their corpora and a fixed pass of mutants
// under the sanitizers: each input ends in the reader's own error.
#include <gtest/gtest.h>

#include "core/database/dbfuzz.h"
#include "platform/user/script.h"
#include "tools/fuzz/fuzz.h"

namespace {

TEST(Fuzz, FileReadersTakeTheirCorporaAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpora(TEKUMA_SOURCE_DIR "/core/database/tests/corpus",
                               {
                                   // A fresh record per input costs about a millisecond under the
                                   // sanitizers: fewer mutants where each one loads a record.
                                   {"project", project_fuzz::FuzzOne, 500},
                                   {"setting", setting_fuzz::FuzzOne, 800},
                                   {"pathfile", pathfile_fuzz::FuzzOne, 1500},
                                   {"patternfile", patternfile_fuzz::FuzzOne, 3000},
                               },
                               script::Reset),
            "");
  script::Reset();
}

}  // namespace
