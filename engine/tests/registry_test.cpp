// The drawing registry, the last error and the error texts.
#include <cstdio>
#include <cstring>

#include "engine/tests/fixture.h"

namespace {

using Registry = EngineTest;

TEST_F(Registry, ErrorTextsAreTheEnginesOwn) {
  struct {
    int16_t code;
    const char* text;
  } cases[] = {
      {0, "Successfuly completed"},
      {-400, "File already open"},
      {-408, "Drawing file corrupted"},
      {-412, "Entity not found"},
      {-421, "Null/Invalid parameter"},
      {-422, "Invalid drawing handle"},
      {-433, "Table with this name already exists"},
      {-436, "Warning! Non-default treedepth value found"},
      {-439, "Error reading Model space entties"},
      {-440, "Error reading Paper space entties"},
      {-413, "Unknown error code"},
      {-428, "Unknown error code"},
      {-450, "Unknown error code"},
      {1, "Unknown error code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    char buf[64];
    RWE_SetLastError(-412);
    ASSERT_EQ(CDBGetErrorMessage(c.code, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(CDBGetLastError(), -412);  // left alone
  }
  char buf[8];
  EXPECT_EQ(CDBGetErrorMessage(0, nullptr, 8), -1);
  EXPECT_EQ(CDBGetErrorMessage(0, buf, 0), -1);
}

TEST_F(Registry, TextsThatFillTheBufferAreStillTerminated) {
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  ASSERT_EQ(CDBGetErrorMessage(0, buf, 8), 0);
  EXPECT_STREQ(buf, "Success");
  std::memset(buf, 'x', sizeof buf);
  RWE_SetLastError(-411);
  ASSERT_EQ(CDBGetLastErrorMsg(buf, 5), 0);
  EXPECT_STREQ(buf, "Bloc");
  EXPECT_EQ(buf[5], 'x');  // nothing written past the size
  EXPECT_EQ(CDBGetLastErrorMsg(nullptr, 5), -1);
  ASSERT_EQ(CDBNew(Path("a.tmp").c_str(), 13), 0);
  char one[1] = {'x'};
  ASSERT_EQ(CDBGetError(0, one, 1), 0);
  EXPECT_EQ(one[0], '\0');
  char full[32];
  ASSERT_EQ(CDBGetError(0, full, sizeof full), 0);
  EXPECT_STREQ(full, "Successfuly completed");
  EXPECT_EQ(CDBGetError(0, full, 0), -1);
}

TEST_F(Registry, UnknownDrawingNumbers) {
  ASSERT_EQ(CDBNew(Path("a.tmp").c_str(), 14), 0);
  ASSERT_EQ(CDBNew(Path("b.tmp").c_str(), 14), 1);
  ASSERT_EQ(CDBEndOperation(0), 0);
  char v[7];
  for (int32_t n : {-1, 0, 2, 100}) {
    SCOPED_TRACE(n);
    RWE_SetLastError(0);
    EXPECT_EQ(CDBGetDrawingVersion(n, v), -1);
    EXPECT_EQ(CDBGetLastError(), -422);
    RWE_SetLastError(0);
    EXPECT_EQ(CDBGetErrorNumber(n), -1);
    EXPECT_EQ(CDBGetLastError(), -422);
    EXPECT_EQ(CDBEndOperation(n), 0);
  }
  EXPECT_EQ(CDBGetErrorNumber(1), 0);
  EXPECT_EQ(CDBGetDrawingVersion(1, nullptr), -1);
  EXPECT_EQ(CDBGetLastError(), -421);
  // The freed number is given out again.
  EXPECT_EQ(CDBNew(Path("c.tmp").c_str(), 14), 0);
}

TEST_F(Registry, AHundredDrawingsAndNoMore) {
  for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(CDBNew(Path("n.tmp").c_str(), 13), i);
  RWE_SetLastError(0);
  EXPECT_EQ(CDBNew(Path("n.tmp").c_str(), 13), -1);
  EXPECT_EQ(CDBGetLastError(), -422);  // not reported as success
  EXPECT_EQ(RWE_Registry().Count(), 100);
  CDBEndOperation(42);
  EXPECT_EQ(CDBNew(Path("n.tmp").c_str(), 13), 42);
}

TEST_F(Registry, AThrownFailureTextOutlivesLaterCalls) {
  std::string p = Path("junk.bin");
  FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is no drawing", f);
  std::fclose(f);
  EXPECT_EQ(CDBStartFileReading(p.c_str()), -1);
  EXPECT_EQ(CDBGetLastError(), -408);
  char buf[64];
  ASSERT_EQ(CDBGetLastErrorMsg(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "Unsupported version (unknown)");
  ASSERT_EQ(CDBNew(Path("a.tmp").c_str(), 14), 0);
  EXPECT_EQ(CDBGetLastError(), 0);
  ASSERT_EQ(CDBGetLastErrorMsg(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "Unsupported version (unknown)");
  // No drawing was registered for the failed read.
  EXPECT_EQ(RWE_Registry().Count(), 1);

  EXPECT_EQ(CDBStartFileReading(Path("missing.dxf").c_str()), -1);
  EXPECT_EQ(CDBGetLastError(), -401);
  std::string empty = Path("empty.dxf");
  std::fclose(std::fopen(empty.c_str(), "wb"));
  EXPECT_EQ(CDBStartFileReading(empty.c_str()), -1);
  EXPECT_EQ(CDBGetLastError(), -408);
  ASSERT_EQ(CDBGetLastErrorMsg(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "Invalid file format!");
  EXPECT_EQ(RWE_WorkHeap(), nullptr);  // gone after the failed read
}

TEST_F(Registry, ProgressAbortAndErrorCallbacks) {
  CRweDrawing d("p.dxf");
  RWE_SetCurrentDrawing(&d);
  static int calls;
  calls = 0;
  ASSERT_EQ(CDBSetProgressCallback([](uint32_t, uint32_t) -> int32_t { return ++calls; }), 0);
  d.progressTotal = 10;
  d.progressStep = 5;
  for (d.progressRead = 1; d.progressRead <= 20; ++d.progressRead) d.ProgressTick();
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(d.progressTotal, 111u);  // raised past the objects read
  ASSERT_EQ(CDBAbortRead(), 0);
  try {
    d.ProgressTick();
    ADD_FAILURE() << "abort not seen";
  } catch (const CRweFailure& f) {
    EXPECT_STREQ(f.Text(), "User break! Read Aborted!!");
  }
  d.ProgressTick();  // the flag was cleared
  CDBSetProgressCallback(nullptr);

  EXPECT_THROW(d.ReadError(-441, "Unsupported Entity found"), CRweFailure);
  EXPECT_NO_THROW(d.ReadError(-441, nullptr));
  static int32_t seen;
  CDBSetErrorCallback([](int32_t code) -> int32_t { return seen = code, 0; });
  EXPECT_NO_THROW(d.ReadError(-441, "Unsupported Entity found"));
  EXPECT_EQ(seen, -441);
  CDBSetErrorCallback([](int32_t) -> int32_t { return 1; });
  try {
    d.ReadError(-441, "Entity Handle not found");
    ADD_FAILURE() << "callback's stop not taken";
  } catch (const CRweFailure& f) {
    EXPECT_STREQ(f.Text(), "User break! Aborted file reading");
  }
  CDBSetErrorCallback(nullptr);
  RWE_SetCurrentDrawing(nullptr);
}

TEST_F(Registry, TableIndexOfAHandleIsTheLastError) {
  ASSERT_EQ(CDBNew(Path("a.tmp").c_str(), 14), 0);
  CRweDrawing* d = Drawing(0);
  RWE_SetCurrentDrawing(d);
  d->layers.MakeRecord("WALL");
  d->layers.MakeRecord("DOOR");
  RWE_HANDLE h = d->layers.GetRecordHandle(0);
  EXPECT_EQ(CDBGetTableIndex(0, &h), 0);
  EXPECT_EQ(CDBGetLastError(), 0);
  h = d->layers.GetRecordHandle(2);
  EXPECT_EQ(CDBGetTableIndex(0, &h), -1);
  EXPECT_EQ(CDBGetLastError(), 2);
  h = 0xFFFFFF;
  EXPECT_EQ(CDBGetTableIndex(0, &h), -1);
  EXPECT_EQ(CDBGetLastError(), -416);
  // "of a handle that lies between the first and the last layer handle,
  // belongs to no layer and lies outside the ranges of the block array and
  // the registered applications, it returns -1 with -416 even when a later
  // table holds the handle": here a linetype made between two layers.
  d->layers.MakeRecord("LATE");
  d->ltypes.MakeRecord("DASHED");
  d->layers.MakeRecord("LATER");
  h = d->ltypes.HandleByName("DASHED");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(CDBGetTableIndex(0, &h), -1);
  EXPECT_EQ(CDBGetLastError(), -416);
  h = d->layers.HandleByName("LATER");
  EXPECT_EQ(CDBGetTableIndex(0, &h), -1);
  EXPECT_EQ(CDBGetLastError(), 4);
  // The block array comes first: "when the handle lies between the handle
  // of its first record and that of its last record ... the record's index
  // in the array ..., or -1 when no record has the handle", and -1 gives
  // -416 although the layer table holds the handle.
  d->blocks.MakeRecord("FIRST");
  CRweLayerRecord* between = d->layers.MakeRecord("BETWEEN");
  d->blocks.MakeRecord("LAST");
  ASSERT_NE(between, nullptr);
  const int32_t last = d->blocks.count - 1;
  ASSERT_GE(last, 1);
  h = d->blocks.RecordAt(last)->handle;
  EXPECT_EQ(CDBGetTableIndex(0, &h), -1);
  EXPECT_EQ(CDBGetLastError(), last);
  h = between->handle;
  EXPECT_EQ(CDBGetTableIndex(0, &h), -1);
  EXPECT_EQ(CDBGetLastError(), -416);
  EXPECT_EQ(CDBGetTableIndex(0, nullptr), -1);
  EXPECT_EQ(CDBGetLastError(), -421);
}

TEST_F(Registry, NewWritesTheFileOfItsExtension) {
  std::string p = Path("a.DXF");
  int32_t n = CDBNew(p.c_str(), 14);
  EXPECT_EQ(n, 0);
  // A DWG name gets a DWG of the release asked for; the extension is known
  // by its first four characters.
  for (const char* name : {"a.dwg", "a.dwgx"}) {
    const std::string dwg = Path(name);
    EXPECT_GE(CDBNew(dwg.c_str(), 15), 1);
    EXPECT_EQ(CDBGetLastError(), 0) << name;
    FILE* f = std::fopen(dwg.c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    char head[7] = {};
    EXPECT_EQ(std::fread(head, 1, 6, f), 6u);
    std::fclose(f);
    EXPECT_STREQ(head, "AC1015");
  }
}

}  // namespace
