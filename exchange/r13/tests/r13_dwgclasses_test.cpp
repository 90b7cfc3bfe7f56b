// Object types a DWG R13 file defines itself in its classes section: an OLE
// frame of such a type is read as one, other entities of classes are
// counted and named by their DXF name.
#include <gtest/gtest.h>

#include <string>

#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13entities.h"
#include "platform/kernel/paths.h"

// Has a Python script write a small DWG with three classes, loads it, then checks the entity list
// for what came in and the skip report for what did not.
TEST(R13DwgClasses, AnOleFrameOfAClassTypeIsReadAndAProxyIsNamed) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  int rc = -1;
  const std::string out = r12test::RunScript("exchange/r13/tests/make_dwg13.py",
                                             "dwg " + t.Linux("c.dwg") + " " + t.Linux("c.dxf") + R"( '{"classes": [
        {"number": 500, "cpp": "AcDbDictionaryVar", "dxf": "DICTIONARYVAR", "entity": false},
        {"number": 501, "cpp": "AcDbOle2Frame", "dxf": "OLE2FRAME", "entity": true},
        {"number": 502, "cpp": "AcDbProxyEntity", "dxf": "ACAD_PROXY_ENTITY", "entity": true}],
      "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 0, 0]},
                   {"type": "OLE2FRAME", "number": 501, "data": "0102030405"},
                   {"type": "PROXY", "number": 502},
                   {"type": "LINE", "start": [0, 0, 0], "end": [2, 0, 0]}]}')",
                                             &rc);
  ASSERT_EQ(rc, 0) << out;
  CR13Drawing d(nullptr, 0);
  // Opening comes before loading, and both give 1 on success, unlike the script's exit code of 0.
  ASSERT_EQ(d.OpenDWG(winpath::ToWindows(t.Linux("c.dwg")).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDWG(), 1);
  int lines = 0, frames = 0;
  for (int i = 0; i < d.GetEntitiesList()->GetCount(); ++i) {
    CR13Entity* e = d.GetEntitiesList()->GetAt(i);
    if (e->Record().common.type == CDB_LINE) ++lines;
    if (auto* o = dynamic_cast<CR13EntOleFrame*>(e)) {
      ++frames;
      // The entity keeps the number its class has in this file, 501, as its type.
      EXPECT_EQ(o->m_dwgType, 501);
      EXPECT_EQ(o->Record().ole2frame.data_length, 5);
      // A fatal check, since the next line reads through this pointer.
      ASSERT_NE(o->Record().ole2frame.data, nullptr);
      // The hex text 0102030405 makes five bytes, so index 4 holds the last one, 5.
      EXPECT_EQ(o->Record().ole2frame.data[4], 5);
    }
  }
  // The second LINE is written after the proxy, so a count of 2 shows that loading goes on past an
  // entity left out.
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(d.DescribeDwgSkips(), "not brought in: ACAD_PROXY_ENTITY 1");
}
