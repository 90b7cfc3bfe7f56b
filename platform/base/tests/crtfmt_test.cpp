#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/crtfmt.h"

TEST(CrtFormat, DoublesAsTheOriginalRunTime) {
  struct Case {
    const char* fmt;
    double v;
    const char* want;
  } cases[] = {
      {"%e", 123456789.0, "1.234568e+008"},
      {"%E", 1e-300, "1.000000E-300"},
      {"%g", 0.00001, "1e-005"},
      {"%g", 1e20, "1e+020"},
      {"%g", 100000.0, "100000"},
      {"%.2f", 0.125, "0.13"},  // an exact tie rounds away from zero
      {"%.1f", 0.25, "0.3"},
      {"%.0f", 2.5, "3"},
      {"%.0f", -2.5, "-3"},
      {"%.0f", 3.5, "4"},
      {"%.2f", 2.675, "2.67"},      // 2.67499999... is no tie
      {"%.1e", 125.0, "1.3e+002"},  // tie in the significant digits of an integer
      {"%.1e", 135.0, "1.4e+002"},
      {"%.1g", 0.25, "0.3"},
      {"%.1g", 9.5, "1e+001"},
      {"%f", 1.5, "1.500000"},
      {"%10.3e", 1.0, "1.000e+000"},
      {"%12.3e", -1.0, " -1.000e+000"},
      {"%012.2f", -2.25, "-00000002.25"},
      {"%-8.1f|", 2.25, "2.3     |"},
      {"%+.1f", 0.05, "+0.1"},
      // Ties where a step of the double is as large as the last decimal.
      {"%.3f", -119373144159317.5625, "-119373144159317.563"},
      {"%.0f", 1000000000000000.5, "1000000000000001"},
      {"%.0f", 9999999999999.5, "10000000000000"},
      {"%#.0f", 9.5, "10."},
      {"%+.0f", 0.5, "+1"},
  };
  for (const auto& c : cases) {
    std::string got = crt_format(c.fmt, c.v);
    EXPECT_EQ(got, c.want) << c.fmt << " of " << c.v;
  }
}

TEST(CrtFormat, IntegersStringsAndLengths) {
  int32_t v = -5;
  EXPECT_EQ(crt_format("Insert Prim:PRJID=%ld, Idx=%ld", int32_t{2}, int32_t{0}), "Insert Prim:PRJID=2, Idx=0");
  EXPECT_EQ(crt_format("%ld|%lu|%lx", v, 4000000000u, 255u), "-5|4000000000|ff");
  EXPECT_EQ(crt_format("%lld %I64d", int64_t{1} << 40, int64_t{-7}), "1099511627776 -7");
  EXPECT_EQ(crt_format("%5s|%-3d|%03d|%c|%%", "ab", 7, 7, 'x'), "   ab|7  |007|x|%");
  EXPECT_EQ(crt_format("%*.*f", 8, 2, 3.14159), "    3.14");
  EXPECT_EQ(crt_format("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(crt_format("%zu", size_t{12}), "12");
  char buf[6];
  EXPECT_EQ(crt_snprintf(buf, sizeof buf, "%d", 1234567), 7);
  EXPECT_STREQ(buf, "12345");
}

// The fixed-point shortcut writes what the formatter writes: ties away from
// zero, negative zeros, the last decimal of values just off a tie, the
// largest magnitudes it takes and those it hands to the formatter, and a
// cut buffer; then a sweep of values at every count of decimals.
TEST(CrtFormat, FixedPointShortcutMatchesTheFormatter) {
  auto same = [](double v, int decimals, size_t n = 64) {
    char want[64], got[64];
    std::memset(want, 'x', sizeof want);
    std::memset(got, 'x', sizeof got);
    const int wantLength = crt_snprintf(want, n, "%.*f", decimals, v);
    const int gotLength = crt_fixed(got, n, v, decimals);
    EXPECT_EQ(gotLength, wantLength) << v << " with " << decimals;
    EXPECT_EQ(std::memcmp(got, want, sizeof want), 0) << v << " with " << decimals << ": " << want;
  };
  const double cases[] = {0.0,       -0.0,       0.125,          -0.125,         2.5,      -2.5,         2.675,
                          0.005,     -0.004,     1234567.5,      999999.995,     0.5,      1e-320,       4e-9,
                          3600.0,    1e15 - 1,   999999999999999.9, 1e15,        1e300,    -1e15 + 0.5, 123.456789125};
  for (double v : cases)
    for (int d : {0, 1, 2, 3, 9, 10, 12}) same(v, d);
  same(1234567.891, 3, 5);  // cut to four bytes and the NUL
  same(-0.125, 2, 1);
  same(42.0, 2, 0);
  uint64_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const int d = int(seed >> 60) % 10;
    // Whole thousandths and eighths tie or nearly tie; the rest is spread
    // over many magnitudes.
    double v;
    switch (i % 3) {
      case 0: v = double(int64_t(seed >> 24) % 2000000001 - 1000000000) / 1000.0; break;
      case 1: v = double(int64_t(seed >> 30) % 800001 - 400000) / 8.0; break;
      default: v = std::ldexp(double(seed >> 11), int(seed >> 58) - 60) * ((seed & 1) ? -1 : 1); break;
    }
    same(v, d);
  }
}
