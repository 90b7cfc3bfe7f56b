// The older build's own behaviour, through the shared objects linked with
// the older build's mark: its version codes, table searches, entity ids,
// its text of -433, and the R2000 it neither reads nor writes.
#include <fstream>
#include <sstream>

#include "engine/api/kadrix40r14.h"
#include "engine/tests/fixture.h"

namespace {

using OlderBuild = EngineTest;

// The string shrinks to what was really read, so a short or missing file gives a short or empty
// string and fails a comparison with the six-byte version mark instead of matching padding.
std::string Head(const std::string& path, size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string s(n, '\0');
  in.read(&s[0], std::streamsize(n));
  s.resize(size_t(in.gcount()));
  return s;
}

// A file that cannot be opened gives an empty string, not an error, so a check that some text is
// absent proves something only beside one that finds text.
std::string Whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The checks on the default are EXPECT because ASSERT returns without a value and needs a void
// function. The record only borrows the name's pointer, which must stay valid until the add
// returns.
int32_t AddLayer(int32_t n, const char* name) {
  RWE_LAYER_TBL l;
  EXPECT_EQ(CDBLayerTableDefault(&l), 0);
  l.name = name;
  return CDBLayerTableAdd(n, &l);
}

std::string LastMessage() {
  char text[512];
  EXPECT_EQ(CDBGetLastErrorMsg(text, sizeof text), 0);
  return text;
}

// For DWG the code is the release, 14 or 13. For DXF it tells the form instead, 1 for text and 2
// for binary, whichever release was written: the text file here is R14 and the binary one R13.
TEST_F(OlderBuild, VersionCodesOfEveryReleaseItReads) {
  ASSERT_EQ(CDBNew(Path("r14.dwg").c_str(), 14), 0);
  ASSERT_EQ(CDBGetLastError(), 0);
  ASSERT_EQ(CDBSaveAsDWG(0, Path("r13.dwg").c_str()), 0);
  EXPECT_EQ(Head(Path("r13.dwg"), 6), "AC1012");
  ASSERT_EQ(CDBSaveAsDxf14(0, Path("ascii.dxf").c_str(), 0), 0);
  ASSERT_EQ(CDBSaveAsDxf13(0, Path("binary.dxf").c_str(), 1), 0);
  ASSERT_EQ(CDBEndOperation(0), 0);
  const struct {
    const char* file;
    int32_t code;
  } cases[] = {{"r14.dwg", 14}, {"r13.dwg", 13}, {"ascii.dxf", 1}, {"binary.dxf", 2}};
  for (const auto& c : cases) {
    const int32_t n = CDBStartFileReading(Path(c.file).c_str());
    ASSERT_GE(n, 0) << c.file << ": " << LastMessage();
    // A stale error is planted so that the 0 checked below shows the query itself cleared it.
    RWE_SetLastError(-412);
    EXPECT_EQ(CDBGetAutoCADVersion(n), c.code) << c.file;
    EXPECT_EQ(CDBGetLastError(), 0);
    CDBEndOperation(n);
  }
  for (int32_t unknown : {-1, 7, 100}) EXPECT_TRUE(Refused(CDBGetAutoCADVersion(unknown), -422)) << unknown;
}

// Asking about a drawing's error also switches the current drawing: creating the second leaves 1
// current, CDBGetError(0) moves to 0 and CDBGetErrorNumber(1) moves back.
TEST_F(OlderBuild, ErrorQueriesMakeTheirDrawingCurrent) {
  ASSERT_EQ(CDBNew(Path("a").c_str(), 14), 0);
  ASSERT_EQ(CDBNew(Path("b").c_str(), 14), 1);
  ASSERT_EQ(RWE_CurrentDrawing(), Drawing(1));
  char text[64];
  EXPECT_EQ(CDBGetError(0, text, sizeof text), 0);
  EXPECT_EQ(RWE_CurrentDrawing(), Drawing(0));
  EXPECT_EQ(CDBGetErrorNumber(1), 0);
  EXPECT_EQ(RWE_CurrentDrawing(), Drawing(1));
  RWE_SetLastError(-412);
  EXPECT_EQ(CDBGetError(0, nullptr, 8), -1);
  EXPECT_EQ(CDBGetLastError(), -412);  // a missing buffer leaves the last error
  EXPECT_TRUE(Refused(CDBGetErrorNumber(5), -422));
}

TEST_F(OlderBuild, TableSearchesIgnoreCaseAndGiveWholeIndexes) {
  ASSERT_EQ(CDBNew(Path("t").c_str(), 14), 0);
  ASSERT_EQ(AddLayer(0, "WALLS"), 0);
  RWE_UCS_TBL u;
  ASSERT_EQ(CDBUCSTableDefault(&u), 0);
  u.name = "Front";
  ASSERT_EQ(CDBUcsTableAdd(0, &u), 0);
  RWE_VIEW_TBL v;
  ASSERT_EQ(CDBViewTableDefault(&v), 0);
  v.name = "Plan";
  ASSERT_EQ(CDBViewTableAdd(0, &v), 0);
  // Each table by a name its records hold in another case; a found name
  // answers whatever the last error was.
  const struct {
    int32_t (*find)(int32_t, const char*);
    const char* name;
  } cases[] = {{CDBLayerTableFind, "walls"},   {CDBLtypeTableFind, "continuous"}, {CDBStyleTableFind, "standard"},
               {CDBUcsTableFind, "FRONT"},     {CDBAppidTableFind, "acad"},       {CDBDimStyleTableFind, "Standard"},
               {CDBVportTableFind, "*active"}, {CDBViewTableFind, "plan"},        {CDBMlineTableFind, "standard"}};
  for (const auto& c : cases) {
    RWE_SetLastError(-412);
    EXPECT_GE(c.find(0, c.name), 0) << c.name;
    EXPECT_EQ(CDBGetLastError(), 0) << c.name;
    // An unknown name and a null one are refused alike with -414; a drawing number not in use
    // gives -422, even for a name that exists.
    EXPECT_TRUE(Refused(c.find(0, "no such record"), -414)) << c.name;
    EXPECT_TRUE(Refused(c.find(0, nullptr), -414)) << c.name;
    EXPECT_TRUE(Refused(c.find(3, c.name), -422)) << c.name;
    EXPECT_TRUE(Refused(c.find(-1, c.name), -422)) << c.name;
  }
  // The index found must serve CDBLayerTableGet directly, and the record keeps the spelling it was
  // added with, not the one searched for.
  const int32_t walls = CDBLayerTableFind(0, "walls");
  RWE_LAYER_TBL l;
  ASSERT_EQ(CDBLayerTableGet(0, walls, &l), 0);
  EXPECT_STREQ(l.name, "WALLS");

  // Past 32,767 and 65,535 records the index stays whole.
  char name[16];
  // One buffer is reused for every name, so the searches below succeed only if the table keeps its
  // own copy of each.
  for (int i = 0; i < 66000; ++i) {
    std::snprintf(name, sizeof name, "L%d", i);
    ASSERT_EQ(AddLayer(0, name), 0) << name;
  }
  for (int i : {32766, 32767, 32768, 65535, 65999}) {
    std::snprintf(name, sizeof name, "l%d", i);
    // L32766 sits at index 32768, the first that a signed 16-bit index would turn negative; L65999
    // sits at 66001, which cut to 16 bits would come back as 465.
    EXPECT_EQ(CDBLayerTableFind(0, name), i + 2) << name;  // after "0" and "WALLS"
  }
}

// The id holds the drawing index in its top 16 bits and the handle in the low 48, so index 3 with
// handle 42 is 3 * 2^48 + 42.
TEST_F(OlderBuild, EntityIdsPackIndexAndHandle) {
  const RWE_HANDLE h = 42;
  const int64_t id = PackEntityId(3, &h);
  // The shift is done unsigned because an index of 32768 or more sets the sign bit of the id.
  EXPECT_EQ(uint64_t(id) >> 48, 3u);
  EXPECT_EQ(uint64_t(id) & 0xFFFFFFFFFFFFu, 42u);
  RWE_HANDLE back = 0;
  int32_t index = 0;
  EXPECT_EQ(UnpackEntityId(id, &back, &index), 0);
  EXPECT_EQ(back, 42u);
  EXPECT_EQ(index, 3);
  // The largest handle with the largest index sets all 64 bits, which is the same value as the -1
  // given for a negative index. UnpackEntityId must therefore take -1 apart like any other id.
  const RWE_HANDLE big = 0xFFFFFFFFFFFFu;
  EXPECT_EQ(UnpackEntityId(PackEntityId(65535, &big), &back, &index), 0);
  EXPECT_EQ(back, big);
  EXPECT_EQ(index, 65535);
  EXPECT_EQ(PackEntityId(-1, &h), -1);
  EXPECT_EQ(uint64_t(PackEntityId(-1, &h)), ~uint64_t{0});
  // Neither looks at or leaves a last error.
  RWE_SetLastError(-422);
  EXPECT_EQ(UnpackEntityId(PackEntityId(0, &h), &back, &index), 0);
  EXPECT_EQ(CDBGetLastError(), -422);
}

TEST_F(OlderBuild, DuplicateNamesWordedAsTheOlderBuild) {
  ASSERT_EQ(CDBNew(Path("t").c_str(), 14), 0);
  ASSERT_EQ(AddLayer(0, "Walls"), 0);
  // The second name differs only in case, so the duplicate check has to ignore case as the
  // searches do.
  EXPECT_TRUE(Refused(AddLayer(0, "WALLS"), -433));
  EXPECT_EQ(LastMessage(), "Duplicate Table Name");
  // The block add under its older name.
  RWE_BLOCK_TBL b;
  ASSERT_EQ(CDBBlockTableDefault(&b), 0);
  b.name = "DOOR";
  ASSERT_EQ(CDBBlockAdd(0, &b), 0);
  RWE_HANDLE* door = nullptr;
  EXPECT_EQ(CDBBlockTableFindHandle(0, "door", &door), 0);
  // A repeated block name has its own code, -431, where a repeated layer gives -433.
  EXPECT_TRUE(Refused(CDBBlockAdd(0, &b), -431));
}

TEST_F(OlderBuild, NoR2000ReadOrWritten) {
  ASSERT_EQ(CDBNew(Path("t").c_str(), 14), 0);
  // An R2000 file the newer build's writer made.
  ASSERT_EQ(Drawing(0)->SaveAs2000(Path("r2000.dwg").c_str()), 0);
  ASSERT_EQ(Head(Path("r2000.dwg"), 6), "AC1015");
  ASSERT_EQ(Drawing(0)->WriteDxf(Path("r2000.dxf").c_str(), 15, 0), 0);
  EXPECT_TRUE(Refused(CDBStartFileReading(Path("r2000.dwg").c_str()), -408));
  EXPECT_EQ(LastMessage(), "Unsupported version (unknown)");
  EXPECT_TRUE(Refused(CDBNew(Path("new.dwg").c_str(), 15), -404));
  // The refusal has to come before anything is written under the new name.
  EXPECT_FALSE(Exists(Path("new.dwg")));
  // A DXF save asked for R2000 writes R14.
  ASSERT_EQ(CDBSaveAsDxf(0, Path("asked15.dxf").c_str(), 15), 0);
  EXPECT_NE(Whole(Path("asked15.dxf")).find("AC1014"), std::string::npos);
  // An R2000 DXF reads, and is saved again as R14.
  const int32_t n = CDBStartFileReading(Path("r2000.dxf").c_str());
  ASSERT_GE(n, 0) << LastMessage();
  // The code is 1 because the file is a text DXF; its R2000 origin does not show here.
  EXPECT_EQ(CDBGetAutoCADVersion(n), 1);
  ASSERT_EQ(CDBSave(n), 0);
  const std::string saved = Whole(Path("r2000.dxf"));
  EXPECT_NE(saved.find("AC1014"), std::string::npos);
  // Both checks are needed: the one above shows the file was written with the R14 mark, this one
  // that no R2000 mark is left from the file it replaced.
  EXPECT_EQ(saved.find("AC1015"), std::string::npos);
}

}  // namespace
