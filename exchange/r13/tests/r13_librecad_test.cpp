// The R13 DWG fixtures are files another program reads: LibreCAD opens
// them without an error and draws their lines. (Our reader is tested on
// them; a fixture only LibreDWG's checks and ours accept would prove less.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "exchange/r12/tests/r12fixture.h"
#include "tools/testing/librecad.h"

// Each drawing goes through two programs: make_dwg13.py turns the JSON into a DWG, then
// LibreCadJudge opens that DWG and answers with an empty string if it has nothing to report.
// CR13Drawing takes no part, so a failure here speaks about the fixture maker or the JSON and not
// about the reader.
TEST(R13LibreCad, OpensTheFixtureDrawings) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  const std::string missing = tekuma_testing::LibreCadMissing();
  // A missing LibreCAD skips the test on a desk machine but fails it where the environment
  // variable CI exists, whatever its value, since getenv only has to return non-null. A build
  // server therefore cannot go green by skipping the check.
  if (!missing.empty()) {
    if (std::getenv("CI")) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  kadwix_test::TempFolder t;
  const struct {
    // The stem of both output files and the label of a failure. The drawings share one folder, so
    // two equal names would overwrite each other's files.
    const char* name;
    // Goes onto the script's command line between single quotes, so the JSON itself must hold no
    // single quote.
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
      // Solids, splines, a construction line, a tolerance, a viewport.
      {"curves", R"({"dimstyles": [{"name": "STANDARD"}],
        "entities": [{"type": "ELLIPSE", "center": [1000, 2000, 0], "major": [3000, 0, 0], "ratio": 0.5},
                     {"type": "SPLINE", "fit": [[0, 0, 0], [2000, 3000, 0], [5000, 1000, 0]]},
                     {"type": "SPLINE", "knots": [0, 0, 0, 0, 1, 1, 1, 1],
                      "controls": [[0, 0, 0], [1000, 2000, 0], [3000, 2000, 0], [4000, 0, 0]]},
                     {"type": "SOLID", "corners": [[0, 0], [4000, 0], [0, 3000], [4000, 3000]]},
                     {"type": "TRACE", "corners": [[0, 5000], [4000, 5000], [0, 6000], [4000, 6000]]},
                     {"type": "XLINE", "point": [1000, 2000, 0], "direction": [0.6, 0.8, 0]},
                     {"type": "TOLERANCE", "insert": [3000, 4000, 0], "text": "%%v0.1"}],
        "paper": [{"type": "VIEWPORT", "center": [5, 4, 0], "width": 10, "height": 8}]})"},
      // Points, faces, rays, multiline texts and multilines.
      {"faces", R"({"entities": [{"type": "LINE", "start": [0, 0, 0], "end": [5000, 0, 0]},
                     {"type": "RECORD", "fields": {"type": 27, "point": [1000, 1000, 0]}},
                     {"type": "RECORD", "fields": {"type": 28, "c1": [0, 0, 0], "c2": [3000, 0, 0],
                      "c3": [3000, 2000, 0], "c4": [0, 2000, 0]}},
                     {"type": "RECORD", "fields": {"type": 40, "point": [0, 0, 0], "direction": [0.6, 0.8, 0]}},
                     {"type": "RECORD", "fields": {"type": 44, "insert": [500, 2500, 0], "height": 250,
                      "width": 3000, "text": "MTEXT"}},
                     {"type": "RECORD", "fields": {"type": 47, "scale": 100, "start": [0, 4000, 0],
                      "vertices": [[[0, 4000, 0], [1, 0, 0], [0, 1, 0], [[[0], []], [[0], []]]],
                                   [[4000, 4000, 0], [1, 0, 0], [0, 1, 0], [[[0], []], [[0], []]]]]}}]})"},
  };
  for (const auto& d : drawings) {
    // Starts as a failure, so a run that never sets it cannot pass for a success.
    int rc = -1;
    const std::string dwg = t.Linux(std::string(d.name) + ".dwg");
    const std::string out =
        r12test::RunScript("exchange/r13/tests/make_dwg13.py",
                           "dwg " + dwg + " " + t.Linux(std::string(d.name) + ".dxf") + " '" + d.json + "'", &rc);
    // Without a DWG there is nothing to judge, so a script that fails ends the whole test. The
    // judgement below is an EXPECT instead: a drawing LibreCAD dislikes is reported and the
    // remaining ones are still tried.
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(tekuma_testing::LibreCadJudge(dwg), "") << d.name;
  }
}
