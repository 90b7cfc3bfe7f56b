// The R13 DWG fixtures are files another program reads: LibreCAD opens
// them without an error and draws their lines. (Our reader is tested on
// them; a fixture only LibreDWG's checks and ours accept would prove less.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "exchange/r12/tests/r12fixture.h"
#include "tools/testing/librecad.h"

TEST(R13LibreCad, OpensTheFixtureDrawings) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  const std::string missing = tekuma_testing::LibreCadMissing();
  if (!missing.empty()) {
    if (std::getenv("CI")) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  kadwix_test::TempFolder t;
  const struct {
    const char* name;
    const char* json;
  } drawings[] = {
      {"plan", R"({"layers": [{"name": "WALL", "color": 1}, {"name": "DOOR", "color": 3}],
        "entities": [{"type": "LINE", "layer": "WALL", "start": [-9000, -3000, 0], "end": [9000, -3000, 0]},
                     {"type": "CIRCLE", "layer": "DOOR", "center": [1, 2, 0], "radius": 300, "color": 5},
                     {"type": "ARC", "center": [4, 4, 0], "radius": 200, "start_angle": 0.5, "end_angle": 2.0},
                     {"type": "LINE", "layer": "WALL", "start": [-9000, 3000, 0], "end": [9000, 3000, 0]},
                     {"type": "INSERT", "block": "CKABE1", "insert": [-6000, -6000, 0]},
                     {"type": "MINSERT", "block": "CKABE1", "insert": [5, 6, 0], "columns": 3, "rows": 2,
                      "column_spacing": 1000, "row_spacing": 500},
                     {"type": "TEXT", "text": "ABC", "insert": [1, 2], "height": 350}],
        "blocks": [{"name": "CKABE1", "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1000, 0, 0]}]}]})"},
      {"many", R"({"entities": [{"type": "LINE", "start": [0, 0, 0], "end": [100, 0, 0]}],
        "inserts": {"count": 200, "blocks": 20}})"},
  };
  for (const auto& d : drawings) {
    int rc = -1;
    const std::string dwg = t.Linux(std::string(d.name) + ".dwg");
    const std::string out =
        r12test::RunScript("exchange/r13/tests/make_dwg13.py",
                           "dwg " + dwg + " " + t.Linux(std::string(d.name) + ".dxf") + " '" + d.json + "'", &rc);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(tekuma_testing::LibreCadJudge(dwg), "") << d.name;
  }
}
