// LibreCAD, the desktop program a user of another CAD system opens our DWG
// files in: every release the engine writes opens there without an error
// and shows the plan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/dwg/tests/judge.h"
#include "tools/testing/librecad.h"

namespace {

class LibreCadOpens : public EngineTest {};

TEST_F(LibreCadOpens, ThePlanInEveryReleaseTheEngineWrites) {
  const std::string missing = tekuma_testing::LibreCadMissing();
  if (!missing.empty()) {
    if (std::getenv("CI")) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  const std::string dxf = Path("plan.dxf");
  const std::string made =
      Shell("/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/make_plan_dxf.py' '" + dxf + "' 2>&1");
  ASSERT_NE(made.find("E LINE"), std::string::npos) << made;
  const struct {
    int32_t (*save)(int32_t, const char*);
    const char* name;
  } releases[] = {{CDBSaveAs, "plan13.dwg"}, {CDBSaveAs14, "plan14.dwg"}, {CDBSaveAs15, "plan2000.dwg"}};
  for (const auto& r : releases) {
    const int32_t n = CDBStartFileReading(dxf.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const std::string out = Path(r.name);
    ASSERT_EQ(r.save(n, out.c_str()), 0) << RWE_Registry().Message();
    CDBEndOperation(n);
    EXPECT_EQ(tekuma_testing::LibreCadJudge(out), "") << r.name;
  }
  // A DWG of another writer that declares no classes (LibreCAD refuses to
  // open it): the engine's save of it still gets the list LibreCAD needs.
  const std::string bare = Path("bare.dwg");
  ASSERT_EQ(MakeDwg(R"({"version": "AC1014", "classes": [], "entities": [{"type": "LINE", "start": [0, 0, 0],
                        "end": [100, 0, 0]}]})",
                    bare),
            "");
  EXPECT_NE(tekuma_testing::LibreCadJudge(bare), "");
  for (const auto& r : releases) {
    const int32_t n = CDBStartFileReading(bare.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const std::string out = Path((std::string("bare") + r.name).c_str());
    ASSERT_EQ(r.save(n, out.c_str()), 0) << RWE_Registry().Message();
    CDBEndOperation(n);
    EXPECT_EQ(tekuma_testing::LibreCadJudge(out), "") << r.name;
  }
}

// The judge itself: a drawing of nothing shows no ink (LibreCAD's red mark
// at the origin is no drawing), and one of red lines alone, colour 1 as the
// converter writes the plans' default colour, shows them.
TEST_F(LibreCadOpens, NothingDrawnIsToldAndRedLinesAreSeen) {
  const std::string missing = tekuma_testing::LibreCadMissing();
  if (!missing.empty()) {
    if (std::getenv("CI")) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  const struct {
    const char* name;
    const char* entities;  // ezdxf calls on the model space m
    bool ink;
  } cases[] = {{"empty", "", false},
               {"red",
                "m.add_line((0, 0), (100, 0), dxfattribs={'color': 1})\n"
                "m.add_line((0, 0), (0, 60), dxfattribs={'color': 1})\n",
                true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dxf = Path((std::string(c.name) + ".dxf").c_str());
    EXPECT_EQ(Python(std::string("import sys, ezdxf\nd = ezdxf.new('R2000')\nm = d.modelspace()\n") + c.entities +
                         "d.saveas(sys.argv[1])\n",
                     "'" + dxf + "'"),
              "");
    const int32_t n = CDBStartFileReading(dxf.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const std::string out = Path((std::string(c.name) + ".dwg").c_str());
    ASSERT_EQ(CDBSaveAs15(n, out.c_str()), 0) << RWE_Registry().Message();
    CDBEndOperation(n);
    const std::string judged = tekuma_testing::LibreCadJudge(out);
    if (c.ink) {
      EXPECT_EQ(judged, "");
    } else {
      EXPECT_NE(judged.find("\"opened\": true, \"ink\": 0"), std::string::npos) << judged;
    }
  }
}

}  // namespace
