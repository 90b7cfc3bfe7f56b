// The library's readers of outside bytes fed their corpora and a fixed pass
// of mutants: each input ends in the reader's own result, never a crash.
#include <gtest/gtest.h>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/interface/shapetable.h"
#include "exchange/interface/truetype.h"
#include "tools/fuzz/fuzz.h"

TEST(Fuzz, ExchangeReadersTakeTheirCorporaAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpora(TEKUMA_SOURCE_DIR "/exchange/interface/tests/corpus",
                               {
                                   {"dxf_ascii", kadwix_fuzz::DxfAsciiOne, 3000},
                                   {"dxf_binary", kadwix_fuzz::DxfBinaryOne, 3000},
                                   {"bitreader", kadwix_fuzz::BitReaderOne, 3000},
                                   {"r13records", kadwix_fuzz::ObjectRecordsOne, 2000},
                                   {"shx", kadwix_fuzz::ShapeFileOne, 2000},
                                   {"sdx", kadwix_fuzz::ControlShapesOne, 1500},
                                   {"ttf", kadwix_fuzz::TrueTypeOne, 1500},
                               }),
            "");
}
