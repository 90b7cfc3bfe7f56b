// Colour tables: colours by id in the order set, the current colour, RGB
// values and the search by name or by nearest colour.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/database/colortable.h"

namespace {

// Copies one character less than the field holds; the zeroed record supplies the closing NUL.
CAD_ColorStruct Color(int16_t id, int r, int g, int b, const char* name = "") {
  CAD_ColorStruct c{};
  std::strncpy(c.Name, name, sizeof c.Name - 1);
  c.Id = id;
  c.Red = static_cast<int16_t>(r);
  c.Green = static_cast<int16_t>(g);
  c.Blue = static_cast<int16_t>(b);
  return c;
}

class ColorTableTest : public ::testing::Test {
 protected:
  void SetUp() override { t.Init(); }
  void Add(const CAD_ColorStruct& c, LONG index = -1) { ASSERT_EQ(t.Set(&c, index), 0); }
  std::vector<int16_t> Ids() {
    std::vector<int16_t> ids;
    for (LONG i = 0; i < t.Count(); ++i) {
      CAD_ColorStruct c;
      t.GetAt(&c, i);
      ids.push_back(c.Id);
    }
    return ids;
  }
  CAD_ColorTable t;
};

// Index -1 appends and others insert before that position: 1, then 1 2, then 3 1 2, then 3 1 4 2.
// No colour becomes current by being added.
TEST_F(ColorTableTest, SetAppendsOrInsertsBeforeAnIndex) {
  Add(Color(1, 0, 0, 0));
  Add(Color(2, 0, 0, 0), -1);
  Add(Color(3, 0, 0, 0), 0);
  Add(Color(4, 0, 0, 0), 2);
  EXPECT_EQ(Ids(), (std::vector<int16_t>{3, 1, 4, 2}));
  EXPECT_EQ(t.GetMaxId(), 4);
  EXPECT_EQ(t.GetCur(), -1);
}

// The current colour is kept by id, so a modified record shows at once. An unknown id is refused
// and leaves 5 current. Deleting the current colour falls back to colour 0, which is in this
// table.
TEST_F(ColorTableTest, CurrentColourFollowsModifyAndDelete) {
  Add(Color(0, 1, 1, 1));
  Add(Color(5, 10, 20, 30));
  ASSERT_EQ(t.SetCur(5), 0);
  EXPECT_EQ(t.SetCur(5), 0);
  EXPECT_EQ(t.SetCur(9), -1);
  EXPECT_EQ(t.GetCur(), 5);
  CAD_ColorStruct m = Color(5, 40, 50, 60);
  ASSERT_EQ(t.Modify(&m), 0);
  CAD_ColorStruct cur;
  t.GetCurData(&cur);
  EXPECT_EQ(cur.Red, 40);
  CAD_ColorStruct none = Color(8, 0, 0, 0);
  EXPECT_EQ(t.Modify(&none), -1);
  ASSERT_EQ(t.Delete(5), 0);
  EXPECT_EQ(t.GetCur(), 0);
  EXPECT_EQ(t.Delete(5), -1);
}

// Without a colour 0 to fall back to, the current id names a colour that is gone. Callers cannot
// take it as proof that the colour exists.
TEST_F(ColorTableTest, DeletingTheCurrentColourWithoutColourZeroKeepsItsId) {
  Add(Color(3, 0, 0, 0));
  t.SetCur(3);
  ASSERT_EQ(t.Delete(3), 0);
  EXPECT_EQ(t.GetCur(), 3);
}

// The result -1 has two outcomes: an empty table leaves the output alone, while an unknown id in a
// filled table copies the first colour.
TEST_F(ColorTableTest, GetFallsBackToTheFirstColour) {
  CAD_ColorStruct out = Color(99, 9, 9, 9);
  EXPECT_EQ(t.Get(&out, 1), -1);  // empty: nothing copied
  EXPECT_EQ(out.Id, 99);
  Add(Color(1, 255, 128, 0));
  Add(Color(2, 1, 2, 3));
  EXPECT_EQ(t.Get(&out, 7), -1);
  EXPECT_EQ(out.Id, 1);
  EXPECT_EQ(t.Get(&out, 2), 0);
  EXPECT_EQ(out.Blue, 3);
  // Red is the low byte, green the next and blue the third. GetRgb does not fall back as Get does:
  // an unknown id gives 0.
  EXPECT_EQ(t.GetRgb(1), 255 + 128 * 256);
  EXPECT_EQ(t.GetRgb(7), 0);
  EXPECT_EQ(t.GetRgbAt(1), 1 + (2 << 8) + (3 << 16));
  EXPECT_EQ(t.GetAt(&out, 2), -1);
}

// Only the low eight bits count: 0x1FF gives FF, 0x100 gives 00 and -1 gives FF.
TEST_F(ColorTableTest, RgbChannelsAreCutToEightBits) {
  Add(Color(1, 0x1FF, 0x100, -1));
  EXPECT_EQ(t.GetRgb(1), 0xFF | 0x00 << 8 | 0xFF << 16);
}

TEST_F(ColorTableTest, ScanByNameTakesTheFirstOfThatName) {
  Add(Color(1, 0, 0, 0, "red"));
  Add(Color(2, 0, 0, 0, "赤"));
  Add(Color(3, 0, 0, 0, "赤"));
  CAD_ColorStruct key = Color(0, 0, 0, 0, "赤"), out{};
  EXPECT_EQ(t.Scan(&key, &out), 2);
  EXPECT_EQ(out.Id, 2);
  key = Color(0, 0, 0, 0, "blue");
  // A named key is matched by name alone. The colours here all equal the key's, yet an unknown
  // name finds nothing.
  EXPECT_EQ(t.Scan(&key, &out), 0);
}

// The key has no name, which selects the search by colour; an expected 0 means that nothing is
// found.
struct ScanCase {
  const char* name;
  std::vector<CAD_ColorStruct> table;
  CAD_ColorStruct key;
  int16_t expected;
};

class ColorScan : public ::testing::TestWithParam<ScanCase> {};

// In each channel the records are ranked by their distance from the key, 0 for the nearest, and
// the ranks plus one are summed; the lowest sum wins. In the last case colour 7 has ranks 1, 0, 0
// and sum 4, while 6 with 0, 2, 2 and 8 with 2, 1, 1 both reach 7.
TEST_P(ColorScan, NearestByRankOfEachChannel) {
  const ScanCase& c = GetParam();
  CAD_ColorTable t;
  t.Init();
  for (const CAD_ColorStruct& r : c.table) t.Set(&r, -1);
  CAD_ColorStruct out{};
  EXPECT_EQ(t.Scan(&c.key, &out), c.expected);
  if (c.expected) {
    EXPECT_EQ(out.Id, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorScan,
                         ::testing::Values(
                             // Ranks 1, 0, 0 (score 4) against 5 and 7.
                             ScanCase{"closeInAllChannels",
                                      {Color(1, 255, 0, 0), Color(2, 0, 0, 0), Color(3, 250, 250, 250)},
                                      Color(0, 250, 0, 0),
                                      1},
                             ScanCase{
                                 "earlierWinsATie", {Color(4, 10, 10, 10), Color(5, 10, 10, 10)}, Color(0, 0, 0, 0), 4},
                             ScanCase{"emptyTable", {}, Color(0, 1, 2, 3), 0},
                             // An exact match in one channel loses to a record close in all three.
                             ScanCase{"oneExactChannelLoses",
                                      {Color(6, 100, 255, 255), Color(7, 90, 10, 10), Color(8, 0, 128, 128)},
                                      Color(0, 100, 0, 0),
                                      7}),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return i.param.name; });

// The name takes bytes 0 to 9; id, red, green and blue follow from 10, 12, 14 and 16, two bytes
// each with the low byte first.
TEST(ColorStructLayout, EighteenBytesLittleEndian) {
  CAD_ColorStruct c = Color(0x0102, 0x0304, 0x0506, 0x0708, "白");
  std::vector<uint8_t> b = CAD_Encode(c);
  ASSERT_EQ(b.size(), 18u);
  EXPECT_EQ(b[0], 0x94);  // 白 in Shift-JIS
  EXPECT_EQ(b[1], 0x92);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[10], 0x02);
  EXPECT_EQ(b[11], 0x01);
  EXPECT_EQ(b[12], 0x04);
  EXPECT_EQ(b[17], 0x07);
  CAD_ColorStruct back{};
  ASSERT_TRUE(CAD_Decode(b.data(), b.size(), back));
  EXPECT_EQ(back.Blue, 0x0708);
  EXPECT_STREQ(back.Name, "白");
}

}  // namespace

namespace {

// Set works on a table that was never initialised, and the new colour does not become current
// there either.
TEST(ColorTableBeforeInit, SetMakesTheArray) {
  CAD_ColorTable t;
  CAD_ColorStruct c = Color(1, 1, 2, 3);
  ASSERT_EQ(t.Set(&c, -1), 0);
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(t.GetCur(), -1);
}

}  // namespace
