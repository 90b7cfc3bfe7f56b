/*
 * Drives the shared progress window through the CLI_Progbar calls and reads the results back from
 * its dialog controls and from Progbar's own getters. The fixture first points App at the module
 * that holds the dialog template, since creation depends on it, then closes the window and
 * restores the old instance, so state does not pass from test to test. The usual order is create,
 * unit, range, position. A last test, without the window, checks the number formatting and the
 * thousands separators.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/classlib/app.h"
#include "core/classlib/numtext.h"
#include "core/classlib/progbar.h"
#include "platform/kernel/module.h"
#include "platform/user/progress.h"
#include "platform/user/user.h"

namespace {

struct ProgbarTest : ::testing::Test {
  void SetUp() override {
    saved = App.Instance();
    App.Instance(GetModuleHandleA("libtekcore.so"));  // the core holds PROGBAR_DLG
    ASSERT_NE(App.Instance(), nullptr);
  }
  void TearDown() override {
    // Also runs after tests that closed the window or never got one, so closing must work with no
    // window open.
    CLI_ProgbarClose();
    App.Instance(saved);
  }
  static std::string Line() {
    char buf[128] = {};
    GetDlgItemTextA(Progbar.Hwnd(), CLIB_PROGBAR_TEXT, buf, sizeof buf);
    return buf;
  }
  static int Bar() { return int(SendDlgItemMessageA(Progbar.Hwnd(), CLIB_PROGBAR_BAR, PBM_GETPOS, 0, 0)); }
  // FALSE asks PBM_GETRANGE for the upper limit; TRUE would give the lower one.
  static int BarHigh() { return int(SendDlgItemMessageA(Progbar.Hwnd(), CLIB_PROGBAR_BAR, PBM_GETRANGE, FALSE, 0)); }
  HINSTANCE saved = nullptr;
};

char title[] = "読込み中";
char unit[] = "要素";

}  // namespace

TEST_F(ProgbarTest, HalfOfTwoAndAHalfMillion) {
  ASSERT_EQ(CLI_ProgbarCreate(title), 1);
  ASSERT_NE(Progbar.Hwnd(), nullptr);
  char caption[64];
  GetWindowTextA(Progbar.Hwnd(), caption, sizeof caption);
  EXPECT_STREQ(caption, "読込み中");
  EXPECT_EQ(Line(), "");
  CLI_ProgbarSetUnit(unit);
  EXPECT_EQ(Line(), "要素");  // the unit alone until the numbers come
  CLI_ProgbarSetRange(2500000);
  CLI_ProgbarSetPos(1250000);
  // The bar has a fixed range of 10000 and positions are scaled to it: 1,250,000 of 2,500,000
  // gives 5000.
  EXPECT_EQ(BarHigh(), 10000);
  EXPECT_EQ(Bar(), 5000);
  EXPECT_EQ(Line(), "1,250,000/2,500,000 要素");
  // Past the total the control holds the bar at its end.
  CLI_ProgbarSetPos(3000000);
  EXPECT_EQ(Bar(), 10000);
  EXPECT_EQ(Line(), "3,000,000/2,500,000 要素");
}

TEST_F(ProgbarTest, SecondCreateEmptiesTheLineButKeepsTheBar) {
  ASSERT_EQ(CLI_ProgbarCreate(title), 1);
  HWND h = Progbar.Hwnd();
  CLI_ProgbarSetUnit(unit);
  CLI_ProgbarSetRange(400);
  CLI_ProgbarSetPos(100);
  ASSERT_EQ(Bar(), 2500);
  C_WINDOW parent;
  EXPECT_EQ(CLI_ProgbarCreate(&parent, title), 1);
  EXPECT_EQ(Progbar.Hwnd(), h);  // the same window, brought to the front
  EXPECT_EQ(Line(), "");
  EXPECT_EQ(Progbar.Total(), 0u);
  EXPECT_EQ(Progbar.Position(), 0u);
  EXPECT_STREQ(Progbar.Unit(), "");
  EXPECT_EQ(Progbar.Scale(), 1.0);
  // The bar still shows 100 of 400, though Position() and Total() already read 0.
  EXPECT_EQ(Bar(), 2500);
  CLI_ProgbarUpdate();
  EXPECT_EQ(Line(), "0/400 ");  // the total text stays until the next SetRange
}

TEST_F(ProgbarTest, ZeroTotalAndHugePositionsAreSafe) {
  ASSERT_EQ(CLI_ProgbarCreate(title), 1);
  CLI_ProgbarSetRange(0);
  // A zero total gives scale 0 instead of a division by zero, so position 7 leaves the bar at 0.
  EXPECT_EQ(Progbar.Scale(), 0.0);
  CLI_ProgbarSetPos(7);
  EXPECT_EQ(Bar(), 0);
  EXPECT_EQ(Line(), "7/0 ");
  CLI_ProgbarSetRange(1);
  CLI_ProgbarSetPos(4294967295ul);
  EXPECT_EQ(Bar(), 10000);
  EXPECT_EQ(Line(), "4,294,967,295/1 ");
  // Numbers wider than 32 bits are taken as the unsigned 32-bit number.
  CLI_ProgbarSetRange(0x100000064ul);
  // 0x100000064 loses its bit above the low 32, leaving 0x64, which is 100.
  EXPECT_EQ(Progbar.Total(), 100u);
}

TEST_F(ProgbarTest, UnitIsBoundedAndCloseEndsIt) {
  ASSERT_EQ(CLI_ProgbarCreate(title), 1);
  HWND h = Progbar.Hwnd();
  // 20 bytes: 19 of text, never half of a character.
  char longUnit[] = "あいうえおかきくけこさしす";
  CLI_ProgbarSetUnit(longUnit);
  // Nine two-byte characters fill 18 bytes; a 19th byte would split the tenth.
  EXPECT_STREQ(Progbar.Unit(), "あいうえおかきくけ");
  CLI_ProgbarClose();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(Progbar.Hwnd(), nullptr);
  EXPECT_EQ(CLIB_ModelessList()->Count(), 0);
  // Without a window the operations change nothing they cannot.
  CLI_ProgbarSetRange(10);
  CLI_ProgbarSetPos(5);
  CLI_ProgbarUpdate();
  EXPECT_EQ(Progbar.Abort(), 0);
}

TEST_F(ProgbarTest, CreateFailsWithoutItsTemplate) {
  App.Instance(nullptr);
  EXPECT_EQ(CLI_ProgbarCreate(title), 0);
  EXPECT_EQ(Progbar.Hwnd(), nullptr);
}

TEST(NumberTexts, Table) {
  // The decimals are a minimum: 2.0 with 2 is padded to "2.00", while 2.125 with 2 keeps its third
  // place.
  struct Case {
    double value;
    unsigned decimals;
    const char* text;
  } cases[] = {
      {2.0, 2, "2.00"},           {2.125, 2, "2.125"}, {2.5, 0, "2.5"},   {2.0, 0, "2"},
      {0.1234567, 0, "0.123457"}, {1.5, 3, "1.500"},   {100.0, 0, "100"}, {-0.25, 1, "-0.25"},
  };
  for (const auto& c : cases) EXPECT_STREQ(strd(c.value, c.decimals), c.text) << c.value;
  // Magnitudes past the buffer come out in exponent form, within it.
  std::string big = strd(1e300, 2);
  EXPECT_LT(big.size(), 56u);
  EXPECT_EQ(big, "1.000000e+300");
  EXPECT_LT(std::string(strd(1.0, 500)).size(), 56u);

  // Grouping counts digits left of the point, leaving out the sign: "-1234" becomes "-1,234", and
  // "12.3456" stays as it is.
  struct Sep {
    const char* in;
    const char* out;
  } seps[] = {
      {"1234567.89", "1,234,567.89"}, {"-1234", "-1,234"}, {"123", "123"},    {"+9999999", "+9,999,999"},
      {"12.3456", "12.3456"},         {".5", ".5"},        {"1000", "1,000"}, {"", ""},
  };
  for (const auto& c : seps) EXPECT_STREQ(scnvcf(c.in), c.out) << c.in;
  EXPECT_STREQ(sdiscnvcf("1,234,567"), "1234567");
  // Bounded: 63 bytes at most.
  std::string digits(100, '9');
  // Grouped in full, 100 nines would take 133 characters with their 33 commas.
  EXPECT_EQ(std::string(scnvcf(digits.c_str())).size(), 63u);
  EXPECT_EQ(std::string(sdiscnvcf(digits.c_str())).size(), 63u);
  EXPECT_STREQ(scnvcf(nullptr), "");
}
