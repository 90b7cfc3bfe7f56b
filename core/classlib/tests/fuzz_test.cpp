// The class library's readers of outside bytes (pictures and metafiles) fed their corpora and a
// fixed pass of mutants under the sanitizers.
#include <gtest/gtest.h>

#include "core/classlib/imagefuzz.h"
#include "platform/user/script.h"
#include "tools/fuzz/fuzz.h"

namespace {

TEST(Fuzz, PictureReadersTakeTheirCorporaAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpora(TEKUMA_SOURCE_DIR "/core/classlib/tests/corpus",
                               {
                                   {"bmp", bmp_fuzz::FuzzOne, 2000},
                                   {"jpeg", jpeg_fuzz::FuzzOne, 1000},
                                   {"targa", targa_fuzz::FuzzOne, 1000},
                                   {"placeable", placeable_fuzz::FuzzOne, 3000},
                               },
                               script::Reset),
            "");
  script::Reset();
}

}  // namespace
