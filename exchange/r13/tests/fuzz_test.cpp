// The R13 readers of outside bytes (extended-data blocks and the DXF groups
// they are built from, DXF R13 files in both forms and their tables, DWG header variables
// sections, object maps, entity object records and symbol-table objects) fed their corpora and
// mutants.
#include <gtest/gtest.h>

#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13eed.h"
#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13header.h"
#include "exchange/r13/r13tables.h"
#include "tools/fuzz/fuzz.h"

TEST(Fuzz, R13ExtendedDataTakesItsCorporaAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpora(TEKUMA_SOURCE_DIR "/exchange/r13/tests/corpus",
                               {
                                   {"eed", kadwix_fuzz::R13EedOne, 3000},
                                   {"eed_dxf", kadwix_fuzz::R13EedDxfOne, 1500},
                               }),
            "");
}

TEST(Fuzz, R13DrawingReadersTakeTheirCorporaAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpora(TEKUMA_SOURCE_DIR "/exchange/r13/tests/corpus",
                               {
                                   {"dxf13", kadwix_fuzz::R13DxfOne, 400},
                                   {"dxf13_tables", kadwix_fuzz::R13DxfOne, 1500},
                                   {"dwg13_header", kadwix_fuzz::R13HeaderOne, 1500},
                                   {"objmap", kadwix_fuzz::R13ObjectMapOne, 3000},
                                   {"dwg13_entity", kadwix_fuzz::R13EntityRecordOne, 3000},
                                   {"dwg13_tables", kadwix_fuzz::R13TableObjectsOne, 600},
                                   {"dwg13", kadwix_fuzz::R13DwgOne, 300},
                               }),
            "");
}

// Solids, traces, splines, construction lines, tolerances and viewports:
// their DWG bodies and their DXF groups.
TEST(Fuzz, R13CurveReadersTakeTheirCorporaAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpora(TEKUMA_SOURCE_DIR "/exchange/r13/tests/corpus",
                               {
                                   {"dwg13_curves", kadwix_fuzz::R13EntityRecordOne, 3000},
                                   {"dxf13_curves", kadwix_fuzz::R13DxfOne, 400},
                               }),
            "");
}

TEST(Fuzz, R13DrawingsSavedAsDxfReadAsTheSameDrawing) {
  EXPECT_EQ(fuzz::CheckCorpora(TEKUMA_SOURCE_DIR "/exchange/r13/tests/corpus",
                               {
                                   {"dxf13", kadwix_fuzz::R13RoundTripOne, 150},
                                   {"dxf13_curves", kadwix_fuzz::R13RoundTripOne, 100},
                                   {"dwg13", kadwix_fuzz::R13DwgRoundTripOne, 150},
                               }),
            "");
  EXPECT_EQ(kadwix_fuzz::R13RoundTripFailure(), "");
}
