// The R13 extended-data holder: blocks built from DXF groups of both forms,
// walked group by group and application by application within the block,
// and written back as DXF groups that ezdxf reads.
#include "exchange/r13/r13eed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exchange/interface/dxfgroup.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/tests/r13fixture.h"

namespace {

using kadwix_test::TempFolder;
using r13test::Ascii;
using r13test::TableDrawing;
using Block = std::vector<unsigned char>;

// Reads the first group of the drawing's input and builds the block from
// it as an entity reader does; the group after the data in *next.
Block Build(TableDrawing& d, short* nextCode = nullptr, std::string* next = nullptr, int* result = nullptr) {
  short code = 0;
  char value[kDxfValueSize];
  EXPECT_EQ(d.ReadDxfGroup(&code, value), 1);
  CEntityEED e(value, code, &d);
  KDW_EedRef ref;
  const int r = e.ReadDxf(&ref, &code, value);
  if (result) *result = r;
  if (nextCode) *nextCode = code;
  if (next) *next = value;
  Block b = r13test::Bytes(ref);
  delete[] ref.block;
  return b;
}

Block BuildAscii(const std::vector<std::pair<int, std::string>>& groups, TableDrawing* out = nullptr) {
  TempFolder t;
  TableDrawing own;
  TableDrawing& d = out ? *out : own;
  d.Input(t, Ascii(groups), KDW_FILE_ASCII_DXF);
  return Build(d);
}

// The groups of a block as (code, value text) with the holder's walk.
struct Walked {
  std::vector<std::pair<int, std::string>> groups;
  uint16_t cursor;
};
Walked Walk(Block b, CR13Drawing* d) {
  KDW_EedRef ref;
  ref.block = b.data();
  ref.length = uint16_t(b.size());
  CEntityEED e(ref, d);
  Walked w;
  short k;
  char v[kDxfValueSize];
  while (e.NextValue(&k, v)) {
    std::string text;
    double x[3];
    switch (k) {
      case 0: case 5: case 81: case 2: text = v; break;
      case 3: case 70: text = std::to_string(int16_t(uint16_t(uint8_t(v[0]) | uint8_t(v[1]) << 8))); break;
      case 71: {
        int32_t l;
        std::memcpy(&l, v, 4);
        text = std::to_string(l);
        break;
      }
      case 4: text = std::string(v + 1, size_t(uint8_t(v[0]))); break;
      case 10: case 11: case 12: case 13:
        std::memcpy(x, v, 24);
        text = std::to_string(x[0]) + "," + std::to_string(x[1]) + "," + std::to_string(x[2]);
        break;
      default:
        std::memcpy(x, v, 8);
        text = std::to_string(x[0]);
    }
    w.groups.emplace_back(k, text);
  }
  w.cursor = e.Cursor();
  return w;
}

TEST(R13Eed, DxfGroupsBecomeTheBlockAndWalkBack) {
  TableDrawing d;
  // The marker of TEKUMA (handle 5), then 0, 3, 0, 30, a, b, c, then 70, 5, 0.
  EXPECT_EQ(BuildAscii({{1001, "TEKUMA"}, {1000, "abc"}, {1070, "5"}, {0, "LINE"}}, &d),
            (Block{81, 0x05, 0, 3, 0, 30, 'a', 'b', 'c', 70, 5, 0}));

  // Every kind of group; 1060 has no place and is dropped, the groups
  // around it stay.
  Block all = BuildAscii({{1001, "KDW"},
                          {1002, "{"},
                          {1003, "WALL"},
                          {1060, "7"},
                          {1004, "00FF"},
                          {1005, "1A2B"},
                          {1010, "1.5"},
                          {1020, "2.5"},
                          {1030, "-3"},
                          {1040, "0.25"},
                          {1071, "-70000"},
                          {1002, "}"},
                          {0, "ENDBLK"}});
  EXPECT_EQ(Block(all.begin(), all.begin() + 3), (Block{82, 0x01, 0x23}));   // handle 123
  EXPECT_EQ(Block(all.begin() + 3, all.begin() + 8), (Block{2, 0, 3, 1, 0}));  // {, layer 1
  EXPECT_EQ(Block(all.begin() + 8, all.begin() + 12), (Block{4, 2, 0x00, 0xFF}));
  EXPECT_EQ(Block(all.begin() + 12, all.begin() + 21), (Block{5, 0, 0, 0, 0, 0, 0, 0x1A, 0x2B}));
  const Walked w = Walk(all, &d);
  const std::vector<std::pair<int, std::string>> want = {
      {81, "123"}, {2, "{"}, {3, "1"}, {4, std::string("\x00\xFF", 2)}, {5, "1A2B"},
      {10, "1.500000,2.500000,-3.000000"}, {40, "0.250000"}, {71, "-70000"}, {2, "}"}};
  EXPECT_EQ(w.groups, want);
  EXPECT_EQ(w.cursor, all.size());
  // A handle of zero bytes reads back as 0.
  EXPECT_EQ(Walk(Block{5, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr).groups, (std::vector<std::pair<int, std::string>>{{5, "0"}}));
}

TEST(R13Eed, ApplicationMarkersHoldTheWholeHandle) {
  const struct {
    const char* handle;
    Block marker;
    const char* back;
  } cases[] = {
      {"5", {81, 0x05}, "5"},
      {"123", {82, 0x01, 0x23}, "123"},
      {"00AB", {81, 0xAB}, "AB"},
      // Handles beyond 32 bits keep every digit.
      {"ABCDEF0123456789", {88, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}, "ABCDEF0123456789"},
      {"ABCDEF01234", {86, 0x0A, 0xBC, 0xDE, 0xF0, 0x12, 0x34}, "ABCDEF01234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handle);
    TableDrawing d;
    d.apps = {{"APP", c.handle}};
    Block b = BuildAscii({{1001, "APP"}, {1070, "1"}, {0, "LINE"}}, &d);
    Block want = c.marker;
    want.insert(want.end(), {70, 1, 0});
    EXPECT_EQ(b, want);
    EXPECT_EQ(Walk(b, &d).groups[0], std::make_pair(81, std::string(c.back)));
  }
  // An application the table does not know, or whose handle no marker
  // holds, takes its data with it; the next one's stays.
  TableDrawing d;
  d.apps.push_back({"HUGE", "1ABCDEF0123456789"});
  EXPECT_EQ(BuildAscii({{1001, "NOWHERE"}, {1000, "x"}, {1001, "HUGE"}, {1070, "2"}, {1001, "TEKUMA"}, {1070, "3"},
                        {0, "LINE"}},
                       &d),
            (Block{81, 0x05, 70, 3, 0}));
}

TEST(R13Eed, ApplicationsAreFoundInTurn) {
  TableDrawing d;
  Block b = BuildAscii({{1001, "TEKUMA"}, {1000, "a"}, {1001, "KDW"}, {1070, "1"}, {1001, "ACAD"}, {0, "LINE"}}, &d);
  KDW_EedRef ref;
  ref.block = b.data();
  ref.length = uint16_t(b.size());
  CEntityEED e(ref, &d);
  ASSERT_NE(e.FirstApp(), nullptr);
  EXPECT_STREQ(e.FirstApp(), "5");
  EXPECT_STREQ(e.NextApp(), "123");
  EXPECT_STREQ(e.NextApp(), "12");
  const uint16_t end = e.Cursor();
  EXPECT_EQ(e.NextApp(), nullptr);
  EXPECT_EQ(e.Cursor(), end);  // kept where it was
  // The navigation stores the cursor back in the entity's reference.
  KDW_EedRef back;
  e.KDW_PairCopy(back);
  EXPECT_EQ(back.cursor, end);
  EXPECT_EQ(back.block, b.data());
  EXPECT_EQ(d.FindAppidByHandle("0012"), 0);  // leading zeros aside
  // Without a block there is nothing to find.
  CEntityEED none(KDW_EedRef{}, &d);
  EXPECT_EQ(none.FirstApp(), nullptr);
}

// Damaged blocks: a walker takes a group only when all of it lies inside
// the block, and stops before it otherwise.
TEST(R13Eed, WalkersStopAtGroupsThatDoNotFit) {
  const struct {
    const char* what;
    Block tail;
  } cases[] = {
      {"text longer than the block", {0, 5, 0, 30, 'a'}},
      {"text length cut", {0, 5}},
      {"chunk count past the end", {4, 3, 1}},
      {"point cut", {10, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"real cut", {40, 0, 0}},
      {"short cut", {70}},
      {"long cut", {71, 1, 2}},
      {"handle cut", {5, 1, 2, 3}},
      {"marker cut", {88, 1, 2, 3}},
      {"unknown code byte", {99, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Block b = {70, 7, 0};
    b.insert(b.end(), c.tail.begin(), c.tail.end());
    const Walked w = Walk(b, nullptr);
    EXPECT_EQ(w.groups, (std::vector<std::pair<int, std::string>>{{70, "7"}}));
    EXPECT_EQ(w.cursor, 3u);
  }
  // Layer groups need the drawing: its kind says index or handle.
  TableDrawing d;
  d.SetFileKind(KDW_FILE_ASCII_DXF);
  EXPECT_EQ(Walk(Block{3, 1, 0}, &d).groups, (std::vector<std::pair<int, std::string>>{{3, "1"}}));
  d.SetFileKind(KDW_FILE_DWG);
  d.SetLayerIndexBase(10);
  EXPECT_EQ(Walk(Block{3, 0, 0, 0, 0, 0, 0, 0, 0x2A}, &d).groups, (std::vector<std::pair<int, std::string>>{{3, "11"}}));
  EXPECT_EQ(Walk(Block{3, 1, 0}, &d).groups.size(), 0u);  // a DWG layer group is 8 bytes
  EXPECT_EQ(Walk(Block{3, 1, 0}, nullptr).groups.size(), 0u);
}

// R13 binary DXF: two-byte codes, chunks as their count and bytes, reals
// as the very doubles of the file.
TEST(R13Eed, BinaryDxfGivesItsChunksAsBytes) {
  TempFolder t;
  TableDrawing d;
  std::string in = std::string(KDW_BinaryDxfSentinel, 22);
  in += std::string("\xE9\x03", 2) + "TEKUMA" + '\0';   // 1001
  in += std::string("\xEC\x03\x03\x00\x0A\xFF", 6);    // 1004: three bytes
  in += std::string("\x2E\x04\x07\x00", 4);              // 1070 7
  const double tenth = 0.1;
  in += std::string("\x10\x04", 2) + std::string(reinterpret_cast<const char*>(&tenth), 8);  // 1040
  in += std::string("\x00\x00", 2) + "LINE" + '\0';
  d.Input(t, in, KDW_FILE_BINARY_DXF);
  char skip[kDxfValueSize];
  ASSERT_EQ(d.GetInFile()->Read(skip, 22), 1);
  short code = -5;
  std::string next;
  Block want = {81, 5, 4, 3, 0x00, 0x0A, 0xFF, 70, 7, 0, 40};
  want.insert(want.end(), reinterpret_cast<const unsigned char*>(&tenth), reinterpret_cast<const unsigned char*>(&tenth) + 8);
  EXPECT_EQ(Build(d, &code, &next), want);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(next, "LINE");
}

TEST(R13Eed, InputEndingInsideTheDataGivesNoBlock) {
  TempFolder t;
  TableDrawing d;
  d.Input(t, Ascii({{1001, "TEKUMA"}, {1000, "abc"}}), KDW_FILE_ASCII_DXF);
  int result = -1;
  EXPECT_EQ(Build(d, nullptr, nullptr, &result), Block{});
  EXPECT_EQ(result, 0);
}

const std::vector<std::pair<int, std::string>> kWritten = {
    {1001, "TEKUMA"}, {1000, "abc"},  {1002, "{"},      {1003, "WALL"},  {1004, "000AFF"}, {1005, "1A2B"},
    {1070, "5"},      {1071, "-70000"}, {1040, "0.25"}, {1002, "}"},     {1001, "KDW"},    {1002, "{"},
    {1010, "1.5"},    {1020, "2.5"},  {1030, "-3"},     {0, "LINE"}};

// The block written as DXF inside a small R12 drawing of one LINE, in the
// given form; its Linux path.
std::string WriteInLine(TempFolder& t, const Block& b, bool binary) {
  TableDrawing d;
  d.SetFileKind(KDW_FILE_ASCII_DXF);  // layer groups hold indexes
  const std::string name = binary ? "eed_bin.dxf" : "eed.dxf";
  EXPECT_TRUE(d.Output(t.Windows(name), binary));
  auto text = [&](short c, const char* s) { return d.Text(c, s); };
  auto shortGroup = [&](short c, int16_t v) { return d.Short(c, v); };
  // The version tells a reader the binary form's code width.
  text(0, "SECTION"), text(2, "HEADER"), text(9, "$ACADVER"), text(1, "AC1012"), text(0, "ENDSEC");
  text(0, "SECTION"), text(2, "TABLES");
  text(0, "TABLE"), text(2, "LAYER"), text(5, "2"), shortGroup(70, 1);
  text(0, "LAYER"), text(2, "WALL"), shortGroup(70, 0), shortGroup(62, 7), text(6, "CONTINUOUS");
  text(0, "ENDTAB");
  text(0, "TABLE"), text(2, "APPID"), text(5, "3"), shortGroup(70, 3);
  for (const char* app : {"ACAD", "TEKUMA", "KDW"}) text(0, "APPID"), text(2, app), shortGroup(70, 0);
  text(0, "ENDTAB"), text(0, "ENDSEC");
  text(0, "SECTION"), text(2, "ENTITIES");
  text(0, "LINE"), text(8, "0");
  d.WriteDxfPoint3(0, 0, 0, 10);
  d.WriteDxfPoint3(1, 1, 0, 11);
  KDW_EedRef ref;
  ref.block = const_cast<unsigned char*>(b.data());
  ref.length = uint16_t(b.size());
  EXPECT_EQ(CEntityEED(ref, &d).WriteDxf(), 1);
  text(0, "ENDSEC"), text(0, "EOF");
  d.Close();
  return t.Linux(name);
}

TEST(R13Eed, WrittenAsDxfGroupsThatEzdxfReads) {
  TableDrawing d;
  const Block b = BuildAscii(kWritten, &d);
  TempFolder t;
  const std::string ascii = WriteInLine(t, b, false);
  // ASCII: the chunk as hexadecimal text, leading zeros kept.
  const std::string text = t.Get("eed.dxf");
  EXPECT_NE(text.find("1004\r\n000AFF\r\n"), std::string::npos);
  EXPECT_NE(text.find("1001\r\nTEKUMA\r\n 1000\r\nabc\r\n"), std::string::npos);
  // Binary: the count and bytes behind the two-byte code of R13 and later.
  WriteInLine(t, b, true);
  const std::string bin = t.Get("eed_bin.dxf");
  EXPECT_NE(bin.find(std::string("\0\xEC\x03\x03\x00\x0A\xFF", 7)), std::string::npos);
  EXPECT_EQ(bin.find(std::string("\xFF\xEC\x03", 3)), std::string::npos);

  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // The list KDW left open is closed before the data ends.
  const std::string want =
      "audit 0\n"
      "TEKUMA 1000 abc|1002 {|1003 WALL|1004 000AFF|1005 1A2B|1070 5|1071 -70000|1040 0.25|1002 }\n"
      "KDW 1002 {|1010 (1.5, 2.5, -3.0)|1002 }\n";
  for (const std::string& path : {ascii, t.Linux("eed_bin.dxf")}) {
    SCOPED_TRACE(path);
    int rc = -1;
    EXPECT_EQ(r12test::RunScript("exchange/r13/tests/check_eed.py", path, &rc), want);
    EXPECT_EQ(rc, 0);
  }
}

// Groups that fail to write end the output with 0.
TEST(R13Eed, WritingStopsAtAFailedGroup) {
  TableDrawing d;
  const Block b = BuildAscii(kWritten, &d);
  KDW_EedRef ref;
  ref.block = const_cast<unsigned char*>(b.data());
  ref.length = uint16_t(b.size());
  EXPECT_EQ(CEntityEED(ref, &d).WriteDxf(), 0);  // no output file
  EXPECT_EQ(CEntityEED(KDW_EedRef{}, &d).WriteDxf(), 0);
  EXPECT_EQ(CEntityEED(ref, nullptr).WriteDxf(), 0);
}

TEST(R13Eed, HexCodec) {
  const unsigned char bytes[] = {0x00, 0x0A, 0xFF};
  auto own = [](char* s) {
    std::string r = s ? s : "(null)";
    delete[] s;
    return r;
  };
  EXPECT_EQ(own(CHexCodec::ToHex(bytes, 3)), "000AFF");
  EXPECT_EQ(own(CHexCodec::ToHexTrimmed(bytes, 3)), "AFF");
  const unsigned char zero[2] = {0, 0};
  EXPECT_EQ(own(CHexCodec::ToHexTrimmed(zero, 2)), "0");
  int n = -1;
  unsigned char* b = CHexCodec::FromHex("ABC", &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(Block(b, b + 2), (Block{0x0A, 0xBC}));
  delete[] b;
  EXPECT_EQ(CHexCodec::FromHex("", &n), nullptr);
  EXPECT_EQ(n, 0);
}

}  // namespace
