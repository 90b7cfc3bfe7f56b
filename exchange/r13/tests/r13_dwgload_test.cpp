// A DWG load reads each object record where it stands in the file's read
// buffer, and copies only one that crosses the buffer's end: records of
// every length on either side of those ends must come whole.
#include <gtest/gtest.h>

#include <string>

#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "platform/kernel/paths.h"

TEST(R13DwgLoad, RecordsAcrossTheReadBuffersEndsComeWhole) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // TEXTs of growing length, then LINEs and CIRCLEs of coordinates that
  // take more bits as they grow: records of many sizes meet the buffer's
  // ends at many places. One object of more than 32 KiB (a preview image)
  // is longer than the buffer itself.
  constexpr int kTexts = 120, kLines = 6000, kCircles = 1000;
  std::string texts;
  for (int i = 0; i < kTexts; ++i)
    texts += std::string(i ? "," : "") + R"({"type": "TEXT", "insert": [0, 0], "text": ")" +
             std::string(size_t(1 + i), 'A') + "\"}";
  kadwix_test::TempFolder t;
  int rc = -1;
  const std::string out = r12test::RunScript(
      "exchange/r13/tests/make_dwg13.py",
      "dwg '" + t.Linux("in.dwg") + "' '" + t.Linux("in.dxf") +
          "' '{\"preview\": {\"60\": 33000}, \"generate\": " + "{\"lines\": " + std::to_string(kLines) +
          ", \"circles\": " + std::to_string(kCircles) + ", \"layers\": 3}, \"entities\": [" + texts + "]}'",
      &rc);
  ASSERT_EQ(rc, 0) << out;
  CR13Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDWG(winpath::ToWindows(t.Linux("in.dwg")).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDWG(), 1);
  EXPECT_EQ(d.DescribeDwgSkips(), "");
  CR13EntityList* list = d.GetEntitiesList();
  int lines = 0, circles = 0, textsRead = 0;
  for (int k = 0; k < list->GetCount(); ++k) {
    const CDB_ENTITY& e = list->GetAt(k)->Record();
    if (e.common.type == CDB_TEXT) {
      ASSERT_NE(e.text.value, nullptr);
      EXPECT_EQ(std::string(e.text.value), std::string(size_t(1 + textsRead), 'A')) << "entity " << k;
      ++textsRead;
    } else if (e.common.type == CDB_LINE) {
      const double i = lines++;
      EXPECT_EQ(e.line.start[0], i) << "entity " << k;
      EXPECT_EQ(e.line.start[1], 0.5 * i) << "entity " << k;
      EXPECT_EQ(e.line.end[0], i + 1.25) << "entity " << k;
      EXPECT_EQ(e.line.end[1], 2 * i) << "entity " << k;
    } else if (e.common.type == CDB_CIRCLE) {
      const double i = circles++;
      EXPECT_EQ(e.circle.center[1], -i) << "entity " << k;
      EXPECT_EQ(e.circle.radius, 1 + i) << "entity " << k;
    }
  }
  EXPECT_EQ(textsRead, kTexts);
  EXPECT_EQ(lines, kLines);
  EXPECT_EQ(circles, kCircles);
}
