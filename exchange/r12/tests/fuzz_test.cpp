// The R12 readers of outside bytes (the DWG header block and tables, the
// DXF drawings in both forms read whole and walked, extended-data blocks) fed their corpora and mutants.
#include <gtest/gtest.h>

#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12eed.h"
#include "exchange/r12/tests/r12fixture.h"
#include "tools/fuzz/fuzz.h"

TEST(Fuzz, R12ReadersTakeTheirCorporaAndMutants) {
  r12test::NoControlFile nc;
  EXPECT_EQ(fuzz::CheckCorpora(TEKUMA_SOURCE_DIR "/exchange/r12/tests/corpus",
                               {
                                   {"dwg", kadwix_fuzz::R12DwgOne, 1500},
                                   {"dxf", kadwix_fuzz::R12DxfOne, 3000},
                                   {"eed", kadwix_fuzz::R12EedOne, 3000},
                               }),
            "");
}
