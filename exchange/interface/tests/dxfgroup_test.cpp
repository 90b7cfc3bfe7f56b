// DXF group coding: the texts of codes and values, the binary bytes, both
// readers (with overlong lines and texts), the typed readers, and ezdxf
// reading what the group writer wrote.
#include "exchange/interface/dxfgroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroupfast.h"
#include "exchange/interface/dxfout.h"
#include "exchange/interface/tests/fixture.h"
#include "exchange/r13/r13drawing.h"
#include "platform/base/crtfmt.h"
#include "platform/kernel/paths.h"
#include "tools/fuzz/fuzz.h"

namespace {

using kadwix_test::TempFolder;

TEST(DxfCoding, CodeLinesShortsAndReals) {
  struct Code {
    short code;
    const char* line;
  } codes[] = {{0, "  0"},    {9, "  9"},    {10, " 10"},     {100, "100"},
               {105, " 105"}, {210, " 210"}, {1071, " 1071"}, {-1, "  -1"}};
  char buf[64];
  for (const Code& c : codes) {
    KDW_FormatCodeLine(c.code, buf);
    EXPECT_STREQ(buf, c.line) << c.code;
  }
  struct Short {
    short v;
    const char* text;
  } shorts[] = {{0, "     0"}, {9, "     9"}, {10, "    10"}, {99, "    99"}, {256, "    256"}, {-5, "     -5"}};
  for (const Short& s : shorts) {
    KDW_FormatShortText(s.v, buf);
    EXPECT_STREQ(buf, s.text) << s.v;
  }
  struct Real {
    double v;
    const char* text;
  } reals[] = {{0.0, "0.0"},
               {1.0, "1.0"},
               {0.5, "0.5"},
               {-2.25, "-2.25"},
               {100.0, "100.0"},
               {12345.6789, "12345.679"},
               {3.14159265358979, "3.1415927"},
               {0.1, "0.1"},
               {0.05, "5.e-002"},
               {0.001, "1.e-003"},
               {1e10, "1.e+010"},
               {-0.5, "-0.5"},
               {12345678.0, "12345678"},
               {123456789.0, "1.2345679e+008"},
               {99999999.9, "1.e+008"},
               {9.999999999, "10.0"}};
  for (const Real& r : reals) {
    KDW_FormatReal8(r.v, buf);
    EXPECT_STREQ(buf, r.text) << r.v;
  }
}

// The reals' texts as the formatter alone writes them: the exponent of
// the value rounded to the digits kept, then fixed or exponent notation and
// the fraction's trailing zeros cut.
std::string FormatterSignificant(double v, int digits, bool real8) {
  char out[64], probe[64];
  if (v == 0.0) {
    std::strcpy(out, "0.");
  } else if (!std::isfinite(v)) {
    crt_snprintf(out, sizeof out, "%.*e", digits - 1, v);
  } else {
    crt_snprintf(probe, sizeof probe, "%.*e", digits - 1, v);
    const int e = std::atoi(std::strchr(probe, 'e') + 1);
    if (e >= -1 && e <= digits - 1)
      crt_snprintf(out, sizeof out, "%.*f", digits - 1 - e, v);
    else
      std::strcpy(out, probe);
    std::string t = out;
    const size_t point = t.find('.'), ex = t.find('e');
    if (point != std::string::npos) {
      size_t end = ex == std::string::npos ? t.size() : ex, cut = end;
      while (cut > point + 1 && t[cut - 1] == '0') --cut;
      t.erase(cut, end - cut);
    }
    std::strcpy(out, t.c_str());
  }
  std::string r = out;
  if (real8 && !r.empty() && r.back() == '.') r += "0";
  return r;
}

// The fixed-point shortcut behind the reals writes what the formatter
// writes: ties away from zero, roundings that carry into the next power of
// ten (into exponent notation past the digits kept), the edges of one
// tenth, and a sweep of magnitudes for every count of digits.
TEST(DxfCoding, RealsAsTheFormatterWritesThem) {
  const double edges[] = {1234567.25,
                          -1234567.25,
                          12345678.5,
                          99999999.5,
                          99999999.4,
                          9999999.95,
                          0.99999999,
                          0.999999995,
                          0.1,
                          -0.1,
                          0.09999999999,
                          0.0999999995,
                          0.099999994,
                          1e8,
                          1e8 - 0.25,
                          0.125,
                          2.5,
                          5e-324,
                          1e300,
                          -0.0,
                          1e17,
                          123456789012345678.0,
                          0.30000000000000004,
                          HUGE_VAL,
                          -HUGE_VAL,
                          std::nan("")};
  char buf[64];
  for (double v : edges) {
    KDW_FormatReal8(v, buf);
    EXPECT_EQ(buf, FormatterSignificant(v, 8, true)) << v;
    for (int digits = 1; digits <= 17; ++digits) {
      KDW_FormatRealDigits(v, digits, buf);
      EXPECT_EQ(buf, FormatterSignificant(v, digits, false)) << v << " in " << digits;
    }
  }
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    // Decimal-looking values (k / 10^d) and raw doubles of every magnitude.
    const double v = i % 2 ? double(int64_t(rng() % 2000000001) - 1000000000) / std::pow(10.0, double(rng() % 12))
                           : std::ldexp(double(rng() >> 11) / double(1ull << 53), int(rng() % 80) - 40);
    const int digits = 1 + int(rng() % 17);
    KDW_FormatReal8(v, buf);
    ASSERT_EQ(buf, FormatterSignificant(v, 8, true)) << v;
    KDW_FormatRealDigits(v, digits, buf);
    ASSERT_EQ(buf, FormatterSignificant(v, digits, false)) << v << " in " << digits;
  }
  // ASCII DXF's reals take their own quick way: whole numbers, halves and
  // quarters (ties at the eighth digit), and values a step of the double
  // around each power of ten from 0.1 to 10^8.
  for (int i = 0; i < 200000; ++i) {
    const uint64_t r = rng();
    double v;
    switch (i % 4) {
      case 0: v = double(int64_t(r % 200000001) - 100000000); break;
      case 1: v = double(int64_t(r % 2000000001) - 1000000000) / 4.0; break;
      case 2: v = double(int64_t(r % 2000000001) - 1000000000) / std::pow(10.0, double(r % 10)); break;
      default: {
        const double p = std::pow(10.0, double(int(r % 10) - 1));
        v = std::nextafter(p, (r >> 8) & 1 ? 0.0 : 1e300) * ((r >> 9) & 1 ? -1 : 1);
        break;
      }
    }
    KDW_FormatReal8(v, buf);
    ASSERT_EQ(buf, FormatterSignificant(v, 8, true)) << v;
    ASSERT_EQ(KDW_FormatReal8Length(v, buf), int(std::strlen(buf)));
    // The entity writer's way for whole numbers writes the same text.
    char whole[64];
    const int n = KDW_WholeReal8(v, whole);
    if (n >= 0) {
      ASSERT_EQ(std::string(whole, size_t(n)), buf) << v;
    }
  }
  // Its edges: each power of ten and its neighbours, the eighth digit (no
  // decimal), below one, zero, fractions.
  std::vector<double> wholeEdges = {1.0, -1.0, 99999999.0, 1e8, 0.0, -0.0, 0.5, 1.5, 1e300};
  for (double p = 10; p <= 1e7; p *= 10) wholeEdges.insert(wholeEdges.end(), {p - 1, p, -p, p + 1});
  for (double v : wholeEdges) {
    char whole[64];
    const int n = KDW_WholeReal8(v, whole);
    KDW_FormatReal8(v, buf);
    const bool taken = std::fabs(v) >= 1.0 && std::fabs(v) < 1e8 && v == std::floor(v);
    ASSERT_EQ(n >= 0, taken) << v;
    if (taken) {
      EXPECT_EQ(std::string(whole, size_t(n)), buf) << v;
    }
  }
}

// Group values' numbers are strtod's and strtol's, the texts they take
// their own ways included.
TEST(DxfCoding, ValueNumbersAsStrtodAndStrtol) {
  const char* texts[] = {"1.5",
                         "  -2.25",
                         "\t+3",
                         "+-1",
                         "--1",
                         ".5",
                         "5.",
                         "-.5e2",
                         "1e",
                         "1e+",
                         "0x1p3",
                         "0X10",
                         "inf",
                         "-nan",
                         "1e400",
                         "-1e400",
                         "4e-320",
                         "1e-400",
                         "",
                         " ",
                         "-0",
                         "12abc",
                         "1.5 2",
                         "00012",
                         "+.e1",
                         "1234567890123456789",
                         "-99999999999999999999",
                         "4294967297",
                         "-2147483649",
                         "32768",
                         "1,5"};
  for (const char* t : texts) {
    const double want = std::strtod(t, nullptr), got = KDW_DxfReal(t);
    EXPECT_TRUE(std::memcmp(&want, &got, sizeof want) == 0 || (std::isnan(want) && std::isnan(got)))
        << '"' << t << "\" " << want << " " << got;
    EXPECT_EQ(KDW_DxfInteger(t), int32_t(std::strtol(t, nullptr, 10))) << '"' << t << '"';
  }
}

// Numbers of 16 to 19 digits, whose whole number is exact up to 2^53 and
// not past it, and random ones of every length and point's place: bit for
// bit what strtod gives.
TEST(DxfCoding, LongNumbersAsStrtod) {
  const char* texts[] = {
      "85.94366926962348",   "-57.29577951308232",    "28.64788975654116",    "9007199254740992",
      "9007199254740993",    "9007199254740991.5",    "0.9007199254740993",   "900719925474099.3",
      "9007199254740992.0",  "1234567890123456.7",    "0.0000000000000001",   "0.00000000000000000001",
      "9999999999999999999", "99999999999999999999",  "18446744073709551615", "1.0000000000000002",
      "0.30000000000000004", "2.2250738585072014",    "-0.0000000000000000",  "4503599627370496.5",
      "4503599627370497.5",  "0.1000000000000000055", "123456789012345678.9", "1.7976931348623157"};
  auto same = [](const char* t) {
    const double want = std::strtod(t, nullptr), got = KDW_DxfReal(t);
    return std::memcmp(&want, &got, sizeof want) == 0;
  };
  for (const char* t : texts) EXPECT_TRUE(same(t)) << '"' << t << '"';
  std::mt19937_64 rng(11);
  for (int k = 0; k < 200000; ++k) {
    const int digits = 1 + int(rng() % 20);
    std::string t = rng() % 2 ? "-" : "";
    for (int i = 0; i < digits; ++i) t += char('0' + rng() % 10);
    t.insert(t.size() - size_t(rng() % size_t(digits + 1)), 1, '.');
    ASSERT_TRUE(same(t.c_str())) << '"' << t << '"';
  }
}

// A drawing to write groups through, into a file of the folder; binary in
// R12's form (one-byte codes) unless `wide`, R13's.
struct Writer {
  CR13Drawing drawing{nullptr, 0};
  CDrawingFile file;
  Writer(const TempFolder& t, const char* name, int binary, int wide = 0) {
    EXPECT_EQ(file.Create(t.Windows(name).c_str()), 1);
    drawing.SetDrawingFile(&file);
    drawing.CBaseDrawing::SetBinaryDxf(binary);
    drawing.SetWideDxfCodes(wide);
    if (binary) file.WriteBlock(KDW_BinaryDxfSentinel, sizeof KDW_BinaryDxfSentinel);
  }
  void Text(short code, const char* s) { EXPECT_EQ(drawing.WriteDxfGroup(code, s, short(std::strlen(s) + 1)), 1); }
  void Real(short code, double v) {
    char b[64];
    drawing.FormatDxfReal(v, b);
    EXPECT_EQ(drawing.WriteDxfGroup(code, b, 8), 1);
  }
  void Short(short code, short v) {
    char b[64];
    drawing.FormatDxfShort(v, b);
    EXPECT_EQ(drawing.WriteDxfGroup(code, b, 2), 1);
  }
  void Long(short code, int32_t v) {
    char b[64];
    drawing.FormatDxfLong(v, b);
    EXPECT_EQ(drawing.WriteDxfGroup(code, b, 4), 1);
  }
  void End() {
    EXPECT_EQ(file.FlushWrite(), 1);
    file.CloseFile();
    drawing.SetDrawingFile(nullptr);
  }
};

TEST(DxfCoding, BinaryGroupBytes) {
  TempFolder t;
  Writer w(t, "b.dxf", 1);
  w.Text(0, "LINE");
  w.Text(1000, "");
  w.Real(10, 1.0);
  w.Text(330, "1F");  // codes one byte cannot hold take the 255 form
  w.End();
  std::string want(KDW_BinaryDxfSentinel, 22);
  want += std::string("\x00LINE\x00", 6) + std::string("\xFF\xE8\x03\x00", 4) +
          std::string("\x0A\x00\x00\x00\x00\x00\x00\xF0\x3F", 9) +
          std::string(
              "\xFF\x4A\x01"
              "1F\x00",
              6);
  EXPECT_EQ(t.Get("b.dxf"), want);
  EXPECT_EQ(t.Get("b.dxf").substr(0, 18), "AutoCAD Binary DXF");
  // R13 and later: every code in two bytes, the values as in R12.
  Writer r13(t, "b13.dxf", 1, 1);
  r13.Text(0, "LINE");
  r13.Text(1000, "");
  r13.Real(10, 1.0);
  r13.Short(330, 7);
  r13.End();
  want = std::string(KDW_BinaryDxfSentinel, 22) + std::string("\x00\x00LINE\x00", 7) + std::string("\xE8\x03\x00", 3) +
         std::string("\x0A\x00\x00\x00\x00\x00\x00\x00\xF0\x3F", 10) + std::string("\x4A\x01\x07\x00", 4);
  EXPECT_EQ(t.Get("b13.dxf"), want);
  // The R13 drawing writes that form of its own.
  EXPECT_EQ(CR13Drawing(nullptr, 0).GetWideDxfCodes(), 1);
  // A text longer than a 16-bit length goes out whole with its zero, so
  // the group behind it stays in step.
  Writer big(t, "big.dxf", 1);
  const std::string text(40000, 'T');
  EXPECT_EQ(big.drawing.WriteDxfText(1, text.c_str(), text.size()), 1);
  big.Text(8, "NEXT");
  big.End();
  EXPECT_EQ(t.Get("big.dxf"), std::string(KDW_BinaryDxfSentinel, 22) + '\x01' + text + std::string("\0\x08NEXT\0", 7));
  // A text given shorter than it stands (a name cut before an incomplete
  // escape) ends where it is cut, in both forms.
  for (int binary = 0; binary < 2; ++binary) {
    Writer cut(t, "cut.dxf", binary);
    EXPECT_EQ(cut.drawing.WriteDxfText(8, "AB\\U+03", 2), 1);
    cut.Text(5, "1DE");
    cut.End();
    EXPECT_EQ(t.Get("cut.dxf"), binary ? std::string(KDW_BinaryDxfSentinel, 22) + std::string("\x08"
                                                                                              "AB\0\x05"
                                                                                              "1DE\0",
                                                                                              9)
                                       : std::string("  8\r\nAB\r\n  5\r\n1DE\r\n"));
  }
}

TEST(DxfCoding, AsciiGroupsReadBackWithTheirTexts) {
  TempFolder t;
  Writer w(t, "a.dxf", 0);
  w.Text(0, "SECTION");
  w.Short(62, 7);
  w.Real(40, 0.05);
  w.Long(1071, -70000);
  w.Text(1, "");
  w.End();
  EXPECT_EQ(t.Get("a.dxf"), "  0\r\nSECTION\r\n 62\r\n     7\r\n 40\r\n5.e-002\r\n 1071\r\n-70000\r\n  1\r\n\r\n");
  CDrawingFile f;
  ASSERT_EQ(f.Open(t.Windows("a.dxf").c_str(), kadwix::CFile::modeRead), 1);
  struct G {
    short code;
    const char* value;
  } want[] = {{0, "SECTION"}, {62, "     7"}, {40, "5.e-002"}, {1071, "-70000"}, {1, ""}};
  short code;
  char value[kDxfValueSize];
  for (const G& g : want) {
    ASSERT_EQ(KDW_ReadDxfGroup(&f, KDW_FILE_ASCII_DXF, &code, value), 1);
    EXPECT_EQ(code, g.code);
    EXPECT_STREQ(value, g.value);
  }
  EXPECT_EQ(KDW_ReadDxfGroup(&f, KDW_FILE_ASCII_DXF, &code, value), 0);
}

TEST(DxfCoding, OverlongAsciiLinesAreConsumedWhole) {
  TempFolder t;
  std::string text = std::string(300, ' ') + "8\n" + std::string(2000, 'V') + "\n 62\n1\n0\nEOF";
  CDrawingFile f;
  ASSERT_EQ(f.Open(t.Put("long.dxf", text).c_str(), kadwix::CFile::modeRead), 1);
  short code;
  char value[kDxfValueSize];
  ASSERT_EQ(KDW_ReadDxfGroupAscii(&f, &code, value), 1);
  EXPECT_EQ(std::strlen(value), size_t(kDxfValueSize - 1));
  ASSERT_EQ(KDW_ReadDxfGroupAscii(&f, &code, value), 1);
  EXPECT_EQ(code, 62);
  EXPECT_STREQ(value, "1");
  // The last line has no line end: the file ends there.
  EXPECT_EQ(KDW_ReadDxfGroupAscii(&f, &code, value), 0);
}

// A zero byte inside a line ends the value's text there, but the line is
// still taken to its LF, whichever way the reader takes it (in the read
// buffer, or through the line reader when a CR stands inside the line or
// the code line holds the zero): the groups behind stay in step.
TEST(DxfCoding, ZeroByteInsideALineKeepsTheGroupsInStep) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string text;
    const char* value;  // the first group's value text
  } cases[] = {
      {"value line", "  8\nA\0B\n 10\n1.5\n  0\nEOF\n"s, "A"},
      {"value line with a CR inside", "  8\nA\0B\rC\r\n 10\n1.5\n  0\nEOF\n"s, "A"},
      {"code line", "  8\0x\nA\n 10\n1.5\n  0\nEOF\n"s, "A"},
      {"CR LF lines", "  8\r\n\0\r\n 10\r\n1.5\r\n  0\r\nEOF\r\n"s, ""},
  };
  TempFolder t;
  for (const Case& c : cases) {
    CDrawingFile f;
    ASSERT_EQ(f.Open(t.Put("zero.dxf", c.text).c_str(), kadwix::CFile::modeRead), 1) << c.what;
    short code;
    char value[kDxfValueSize];
    ASSERT_EQ(KDW_ReadDxfGroupAscii(&f, &code, value), 1) << c.what;
    EXPECT_EQ(code, 8) << c.what;
    EXPECT_STREQ(value, c.value) << c.what;
    ASSERT_EQ(KDW_ReadDxfGroupAscii(&f, &code, value), 1) << c.what;
    EXPECT_EQ(code, 10) << c.what;
    EXPECT_STREQ(value, "1.5") << c.what;
    ASSERT_EQ(KDW_ReadDxfGroupAscii(&f, &code, value), 1) << c.what;
    EXPECT_EQ(code, 0) << c.what;
    EXPECT_STREQ(value, "EOF") << c.what;
    EXPECT_EQ(KDW_ReadDxfGroupAscii(&f, &code, value), 0) << c.what;
  }
}

TEST(DxfCoding, BinaryReaderDeliversTextsThatConvertBackExactly) {
  TempFolder t;
  std::mt19937_64 rng(11);
  // Whole numbers about the short form's edge and both zeros among them.
  std::vector<double> reals = {1.0,       0.1,      -2.5e-300, 1e300,   123456789.123456789,
                               1.0 / 3.0, 0.0,      -0.0,      -3.0,    10000.0,
                               99999.0,   -99999.0, 100000.0,  99999.5, 2147483648.0};
  for (int i = 0; i < 200; ++i) {
    double d;
    uint64_t u = rng();
    std::memcpy(&d, &u, 8);
    if (std::isfinite(d)) reals.push_back(d);
  }
  Writer w(t, "r.dxf", 1);
  for (double d : reals) w.Real(40, d);
  w.Short(70, -1);
  char b1004[2] = {0, 0};
  EXPECT_EQ(w.drawing.WriteDxfGroup(1004, b1004, 1), 1);  // length 0
  w.Real(142, 2.0);
  std::string longText(1000, 'T');
  w.Text(1, longText.c_str());
  w.Text(8, "NEXT");
  w.Long(1071, 123456);
  w.End();

  CDrawingFile f;
  ASSERT_EQ(f.Open(t.Windows("r.dxf").c_str(), kadwix::CFile::modeRead), 1);
  f.SetPos(22, 0);
  short code;
  char value[kDxfValueSize];
  for (double d : reals) {
    ASSERT_EQ(KDW_ReadDxfGroupBinary(&f, KDW_FILE_BINARY_DXF, &code, value), 1);
    ASSERT_EQ(code, 40);
    const double back = std::strtod(value, nullptr);
    ASSERT_EQ(std::memcmp(&back, &d, sizeof d), 0) << value;
  }
  struct G {
    short code;
    std::string value;
  } rest[] = {{70, "-1"},  {1004, ""},      {142, "2."}, {1, std::string(kDxfValueSize - 1, 'T')},
              {8, "NEXT"}, {1071, "123456"}};
  for (const G& g : rest) {
    ASSERT_EQ(KDW_ReadDxfGroup(&f, KDW_FILE_BINARY_DXF, &code, value), 1);
    EXPECT_EQ(code, g.code);
    EXPECT_EQ(std::string(value), g.value);
  }
  EXPECT_EQ(KDW_ReadDxfGroup(&f, KDW_FILE_BINARY_DXF, &code, value), 0);
  // 1.0 keeps its point and nothing after it.
  f.SetPos(22, 0);
  ASSERT_EQ(KDW_ReadDxfGroup(&f, KDW_FILE_BINARY_DXF, &code, value), 1);
  EXPECT_STREQ(value, "1.");
  // The binary reader refuses another kind of file.
  EXPECT_EQ(KDW_ReadDxfGroupBinary(&f, KDW_FILE_ASCII_DXF, &code, value), 0);
}

TEST(DxfCoding, TypedHeaderReadersInBothForms) {
  TempFolder t;
  for (int binary = 0; binary < 2; ++binary) {
    SCOPED_TRACE(binary);
    Writer w(t, "h.dxf", binary);
    EXPECT_EQ(w.drawing.WriteDxfPoint3(1.5, -2.0, 3.25, 10), 1);
    EXPECT_EQ(w.drawing.WriteDxfPoint2(4.0, 5.0, 10), 1);
    w.Short(70, 42);
    w.Real(40, 0.125);
    w.Text(1, "AC1009");
    w.End();
    CDrawingFile f;
    ASSERT_EQ(f.Open(t.Windows("h.dxf").c_str(), kadwix::CFile::modeRead), 1);
    int kind = binary ? KDW_FILE_BINARY_DXF : KDW_FILE_ASCII_DXF;
    if (binary) f.SetPos(22, 0);
    double p[3], q[2], r;
    short s;
    ASSERT_EQ(KDW_ReadDxfPoint3(&f, kind, p), 1);
    EXPECT_EQ(p[0], 1.5);
    EXPECT_EQ(p[1], -2.0);
    EXPECT_EQ(p[2], 3.25);
    ASSERT_EQ(KDW_ReadDxfPoint2(&f, kind, q), 1);
    EXPECT_EQ(q[0], 4.0);
    EXPECT_EQ(q[1], 5.0);
    ASSERT_EQ(KDW_ReadDxfShort(&f, kind, &s), 1);
    EXPECT_EQ(s, 42);
    ASSERT_EQ(KDW_ReadDxfReal(&f, kind, &r), 1);
    EXPECT_EQ(r, 0.125);
    std::unique_ptr<char[]> text(KDW_ReadDxfText(&f, kind));
    ASSERT_TRUE(text);
    EXPECT_STREQ(text.get(), "AC1009");
    EXPECT_EQ(KDW_ReadDxfText(&f, kind), nullptr);
  }
}

// ezdxf, an outside reader, takes a HEADER and LINEs in both forms.
TEST(DxfCoding, EzdxfReadsWhatTheGroupWriterWrote) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  TempFolder t;
  for (int binary = 0; binary < 2; ++binary) {
    SCOPED_TRACE(binary);
    std::string name = binary ? "ez_bin.dxf" : "ez_ascii.dxf";
    Writer w(t, name.c_str(), binary);
    w.Text(0, "SECTION");
    w.Text(2, "HEADER");
    w.Text(9, "$ACADVER");
    w.Text(1, "AC1009");
    w.Text(9, "$INSBASE");
    EXPECT_EQ(w.drawing.WriteDxfPoint3(0.0, 0.0, 0.0, 10), 1);
    w.Text(0, "ENDSEC");
    w.Text(0, "SECTION");
    w.Text(2, "ENTITIES");
    for (int i = 0; i < 3; ++i) {
      w.Text(0, "LINE");
      w.Text(8, "WALLS");
      w.Short(62, short(i + 1));
      EXPECT_EQ(w.drawing.WriteDxfPoint3(i * 1.5, 0.05, 0.0, 10), 1);
      EXPECT_EQ(w.drawing.WriteDxfPoint3(123456789.0, -2.25, 12345.6789, 11), 1);
    }
    w.Text(0, "ENDSEC");
    w.Text(0, "EOF");
    w.End();
    std::string script = t.Linux("check.py");
    std::FILE* s = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(s);
    std::fputs(
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "print(doc.header['$ACADVER'])\n"
        "for e in doc.modelspace().query('LINE'):\n"
        "    s, t = e.dxf.start, e.dxf.end\n"
        "    print(e.dxf.layer, e.dxf.color, '%.7g %.7g %.7g %.7g %.7g %.7g' % (s.x, s.y, s.z, t.x, t.y, t.z))\n",
        s);
    std::fclose(s);
    std::string cmd = "/usr/bin/python3 " + script + " " + t.Linux(name) + " 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int rc = pclose(p);
    if (out.find("No module named") != std::string::npos) GTEST_SKIP() << "ezdxf is not installed";
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out,
              "AC1009\n"
              "WALLS 1 0 0.05 0 1.234568e+08 -2.25 12345.68\n"
              "WALLS 2 1.5 0.05 0 1.234568e+08 -2.25 12345.68\n"
              "WALLS 3 3 0.05 0 1.234568e+08 -2.25 12345.68\n");
  }
}

}  // namespace

// The number reader against the text reader, group by group over one file
// opened twice: the same codes, numbers bit for bit what KDW_DxfReal and
// KDW_DxfInteger give of the text, and the text it makes on demand the
// text reader's. Empty, or the first difference; *numbers counts the
// groups that came as numbers.
std::string NumbersAgreeWithTexts(const std::string& path, int kind, int* numbers) {
  CDrawingFile byText, byNumber;
  if (byText.Open(path.c_str(), kadwix::CFile::modeRead) != 1 ||
      byNumber.Open(path.c_str(), kadwix::CFile::modeRead) != 1)
    return "not opened";
  if (kind == KDW_FILE_BINARY_DXF) byText.SetPos(22, 0), byNumber.SetPos(22, 0);
  short code, code2;
  char text[kDxfValueSize], value[kDxfValueSize];
  for (int g = 0;; ++g) {
    const int a = KDW_ReadDxfGroup(&byText, kind, &code, text);
    KDW_DxfNumber n;
    const int b = KDW_ReadDxfGroupNumber(&byNumber, kind, &code2, value, &n);
    const std::string at = "group " + std::to_string(g) + " code " + std::to_string(code) + " \"" + text + "\": ";
    if (a != b || (a && code != code2)) return at + "not in step";
    if (!a) return "";
    if (n.real || n.whole) {
      ++*numbers;
      const double want = KDW_DxfReal(text);
      if (n.real && std::memcmp(&want, &n.value, sizeof want) != 0) return at + "real " + std::to_string(n.value);
      if (n.whole && n.integer != KDW_DxfInteger(text)) return at + "integer " + std::to_string(n.integer);
      KDW_DxfNumberText(n, value);
    }
    if (std::strcmp(value, text) != 0) return at + "text \"" + value + '"';
  }
}

// The run reader against the number reader over one file opened twice:
// each group handed to take as the number reader gives it (code, number
// bit for bit, text), and where take refuses one (by a pattern that stops
// runs after every count of groups, from none on), that group standing in
// the caller's code, value and number, and the file at the number
// reader's position and last request. Empty, or the first difference.
std::string RunAgreesWithSingleReads(const std::string& path, int kind) {
  struct Group {
    short code;
    std::string text;
    bool real, whole;
    double value;
    int32_t integer;
  };
  auto group = [](short code, const char* value, const KDW_DxfNumber& n) {
    char text[kDxfValueSize];
    if (n.real || n.whole)
      KDW_DxfNumberText(n, text);
    else
      std::strcpy(text, value);
    return Group{code, text, n.real, n.whole, n.real ? n.value : 0.0, n.whole ? n.integer : 0};
  };
  auto same = [](const Group& a, const Group& b) {
    return a.code == b.code && a.text == b.text && a.real == b.real && a.whole == b.whole &&
           std::memcmp(&a.value, &b.value, sizeof a.value) == 0 && a.integer == b.integer;
  };
  CDrawingFile single, run;
  if (single.Open(path.c_str(), kadwix::CFile::modeRead) != 1 || run.Open(path.c_str(), kadwix::CFile::modeRead) != 1)
    return "not opened";
  if (kind == KDW_FILE_BINARY_DXF) single.SetPos(22, 0), run.SetPos(22, 0);
  short code;
  char value[kDxfValueSize];
  int g = 0;
  for (int stop = 0;; ++stop) {
    // Runs of 0, 1, 2, ... 12 groups taken, then again.
    const int length = stop % 13;
    std::vector<Group> taken, want;
    KDW_DxfNumber n;
    const int r =
        KDW_ReadDxfGroupsWhile(&run, kind, &code, value, &n, [&](short c, const char* v, const KDW_DxfNumber& m) {
          if (int(taken.size()) == length) return false;
          taken.push_back(group(c, v, m));
          return true;
        });
    // The number reader's groups up to the one refused (or code 0).
    int s = 1;
    for (;;) {
      KDW_DxfNumber m;
      s = KDW_ReadDxfGroupNumber(&single, kind, &code, value, &m);
      if (!s) break;
      want.push_back(group(code, value, m));
      if (code == 0 || int(want.size()) == length + 1) break;
    }
    const std::string at = "run " + std::to_string(stop) + " from group " + std::to_string(g) + ": ";
    if (r != s) return at + "ends differ";
    if (!r) return "";
    const Group refused = group(code, value, n);
    taken.push_back(refused);
    if (taken.size() != want.size()) return at + "not in step";
    for (size_t i = 0; i < want.size(); ++i)
      if (!same(taken[i], want[i])) return at + "group " + std::to_string(g + int(i)) + " \"" + want[i].text + '"';
    if (run.GetPos() != single.GetPos() || run.LastRequest() != single.LastRequest()) return at + "position";
    g += int(want.size());
  }
}

TEST(DxfCoding, NumberReaderGivesTheTextReadersNumbers) {
  TempFolder t;
  // ASCII: values on the plain path and beside it, in every code range
  // that holds numbers and in text codes, LF and CR LF.
  const char* values[] = {"1.5",
                          "  -2.25",
                          "\t+3",
                          "+-1",
                          ".5",
                          "5.",
                          "-.5",
                          "-0",
                          "0.0",
                          "00012",
                          "1e5",
                          "1.5 ",
                          "12abc",
                          "",
                          " ",
                          "-",
                          ".",
                          "+.5",
                          "123456789012345",
                          "1234567890123456",
                          "0.000000000000001",
                          "99999999.9999999",
                          "-2147483649",
                          "4294967297",
                          "32768",
                          "1,5",
                          "^J1",
                          "inf",
                          "1234567.1234567",
                          "-7654321.5",
                          "12345678",
                          ".1234567",
                          "9999999.",
                          "0000000.0000001",
                          "3.14159265"};
  const short codes[] = {10, 40, 62, 70, 72, 90, 210, 1010, 1040, 1070, 1071, 280, 290, 8, 1, 5, 999};
  std::string ascii;
  int k = 0;
  for (short c : codes)
    for (const char* v : values) {
      const char* eol = ++k % 3 ? "\n" : "\r\n";
      ascii += std::string(k % 2 ? " " : "  ") + std::to_string(c) + eol + v + eol;
    }
  // Digits of every count before and after the point (up to 17 in all).
  std::mt19937 digits(3);
  for (int before = 0; before <= 9; ++before)
    for (int after = -1; after <= 9; ++after) {
      std::string v = digits() % 2 ? "-" : "";
      for (int i = 0; i < before; ++i) v += char('0' + digits() % 10);
      if (after >= 0) v += '.';
      for (int i = 0; i < after; ++i) v += char('0' + digits() % 10);
      ascii += " 10\n" + v + "\n 70\n" + v + "\r\n";
    }
  ascii += "  0\nEOF\n";
  int numbers = 0;
  EXPECT_EQ(NumbersAgreeWithTexts(t.Put("n.dxf", ascii), KDW_FILE_ASCII_DXF, &numbers), "");
  EXPECT_GT(numbers, 300);
  EXPECT_EQ(RunAgreesWithSingleReads(t.Windows("n.dxf"), KDW_FILE_ASCII_DXF), "");
  // Binary: reals of every kind (NaN and the infinities keep their text's
  // way), shorts, longs, bytes and texts.
  Writer w(t, "n.bin.dxf", 1);
  std::mt19937_64 rng(5);
  const double special[] = {0.0, -0.0, 1.0, -3.0, 99999.0, 100000.0, 4e-320, 1e300, NAN, INFINITY, -INFINITY};
  for (double d : special) w.Real(40, d), w.Real(1010, d);
  for (int i = 0; i < 300; ++i) {
    double d;
    uint64_t u = rng();
    std::memcpy(&d, &u, 8);
    w.Real(i % 2 ? 10 : 50, d);
    w.Short(i % 2 ? 62 : 1070, short(u >> 7));
    w.Long(i % 2 ? 90 : 1071, int32_t(u >> 13));
    w.Text(i % 2 ? 8 : 1000, "L1");
  }
  char byte[1] = {char(200)};
  EXPECT_EQ(w.drawing.WriteDxfGroup(290, byte, 1), 1);
  w.Text(0, "EOF");
  w.End();
  numbers = 0;
  EXPECT_EQ(NumbersAgreeWithTexts(t.Windows("n.bin.dxf"), KDW_FILE_BINARY_DXF, &numbers), "");
  EXPECT_GT(numbers, 900);
  EXPECT_EQ(RunAgreesWithSingleReads(t.Windows("n.bin.dxf"), KDW_FILE_BINARY_DXF), "");
  // And every file of the readers' corpora.
  for (int binary = 0; binary < 2; ++binary)
    for (const auto& file : fuzz::CorpusFiles(TEKUMA_SOURCE_DIR "/exchange/interface/tests/corpus/" +
                                              std::string(binary ? "dxf_binary" : "dxf_ascii"))) {
      int n = 0;
      EXPECT_EQ(NumbersAgreeWithTexts(winpath::ToWindows(file.string()),
                                      binary ? KDW_FILE_BINARY_DXF : KDW_FILE_ASCII_DXF, &n),
                "")
          << file;
      EXPECT_EQ(RunAgreesWithSingleReads(winpath::ToWindows(file.string()),
                                         binary ? KDW_FILE_BINARY_DXF : KDW_FILE_ASCII_DXF),
                "")
          << file;
    }
}

// Awkward numbers, each in every code form, standing at every place
// against the read buffer's ends (a text group of one more byte each time
// moves them on): the number reader gives what the text reader's value
// converts to, bit for bit, wherever the line is cut between two fills.
TEST(DxfCoding, AwkwardNumbersAcrossTheReadBuffersEnds) {
  TempFolder t;
  const char* values[] = {"0.0",
                          "-0.0",
                          "-0",
                          "0.",
                          "-.0",
                          "1.0",
                          "3.75",
                          "-1234.5",
                          "12345678",
                          "123456789",
                          "-12345678.9",
                          "1234567890.12345",
                          "0.123456789012345",
                          "9007199254740993",
                          "0.30000000000000004",
                          "1.7976931348623157e308",
                          "4.9e-324",
                          "2.5E-3",
                          "1e22",
                          "1e23",
                          "+7.5",
                          "  8.25",
                          "\t-9.125",
                          "10 ",
                          "1.2.3",
                          "--1",
                          "-",
                          "0x10",
                          "99999999999999999999",
                          "00000000000000000001.5",
                          "85.94366926962348",
                          "-1234567890.1234567",
                          "4503599627370496.5",
                          "1234567890123456789012345678901",
                          "12345678901234567890123456789012",
                          "   -12.5e-3"};
  std::string ascii;
  for (int shift = 0; ascii.size() < 3 * CDrawingFile::kFirstBufferSize; ++shift) {
    ascii += "  1\n" + std::string(size_t(shift % 61), 'x') + "\n";
    for (const char* v : values) {
      const char* eol = shift % 2 ? "\r\n" : "\n";
      ascii += std::string(shift % 3 == 0 ? " 10" : shift % 3 == 1 ? "  40" : "1070") + eol + v + eol;
    }
  }
  ascii += "  0\nEOF\n";
  int numbers = 0;
  EXPECT_EQ(NumbersAgreeWithTexts(t.Put("awkward.dxf", ascii), KDW_FILE_ASCII_DXF, &numbers), "");
  EXPECT_GT(numbers, 1000);
  EXPECT_EQ(RunAgreesWithSingleReads(t.Windows("awkward.dxf"), KDW_FILE_ASCII_DXF), "");
}

// The group readers' numbers against strtod and strtol of the text reader's
// text, over one file opened twice; the first difference, or empty.
// *numbers counts the groups that came as numbers.
std::string NumbersAsStrtod(const std::string& path, int* numbers) {
  CDrawingFile byText, byNumber;
  if (byText.Open(path.c_str(), kadwix::CFile::modeRead) != 1 ||
      byNumber.Open(path.c_str(), kadwix::CFile::modeRead) != 1)
    return "not opened";
  short code, code2;
  char text[kDxfValueSize], value[kDxfValueSize];
  for (int g = 0;; ++g) {
    const int a = KDW_ReadDxfGroupAscii(&byText, &code, text);
    KDW_DxfNumber n;
    const int b = KDW_ReadDxfGroupNumber(&byNumber, KDW_FILE_ASCII_DXF, &code2, value, &n);
    const std::string at = "group " + std::to_string(g) + " \"" + text + "\": ";
    if (a != b || (a && code != code2)) return at + "not in step";
    if (!a) return "";
    if (!n.real) continue;
    ++*numbers;
    const double want = std::strtod(text, nullptr);
    if (std::memcmp(&want, &n.value, sizeof want) != 0) return at + "real " + std::to_string(n.value);
    // The whole number comes for every code but a real's.
    if (n.whole ? n.integer != int32_t(std::strtol(text, nullptr, 10))
                : kdw_dxfgroup::BinaryValueOf(code) != kdw_dxfgroup::kRealValue)
      return at + "integer";
    KDW_DxfNumberText(n, value);
    if (std::strcmp(value, text) != 0) return at + "text \"" + value + '"';
  }
}

// Numbers of long mantissas (16 to 20 places, as angles and coordinates
// have), exponents, half-way cases, spaces and signs, LF and CR LF: those
// written as numbers come as numbers, bit for bit strtod's and strtol's of
// their text; the rest stay texts. Then random ones of every form, in a
// file long enough that many stand across the read buffer's ends.
TEST(DxfCoding, LongAndExponentNumbersAsStrtod) {
  struct Case {
    const char* text;
    bool number;
  } cases[] = {{"85.94366926962348", true},
               {"-57.29577951308232", true},
               {"28.64788975654116", true},
               {"9007199254740992", true},
               {"9007199254740993", true},  // half-way between two doubles
               {"9007199254740995", true},
               {"4503599627370496.5", true},
               {"4503599627370497.5", true},
               {"0.30000000000000004", true},
               {"1234567890123456.7", true},
               {"-1234.5678901234567", true},
               {"12345678901234567890", true},
               {"0.00000000000000000001", true},
               {"123456789012345678901234567890", true},
               {"-0.0000000000000000", true},
               {"1.7976931348623157e308", true},
               {"2.2250738585072014E-308", true},
               {"4.9e-324", true},
               {"1e400", true},
               {"-1e-400", true},
               {"1e+20", true},
               {"5.e-002", true},
               {"2.5E3", true},
               {"     7", true},
               {"  -12.25", true},
               {"\t+3.5", true},
               {"+7", true},
               {"   1.5e5", true},
               {"12345678901234567890123456789012", false},
               {"1e", false},
               {"1e+", false},
               {"1.5 ", false},
               {"1.2.3", false},
               {"0x10", false},
               {"inf", false},
               {"-", false},
               {".", false},
               {"e5", false},
               {"1 5", false}};
  TempFolder t;
  for (const char* eol : {"\n", "\r\n"}) {
    // Behind a first group, which the reader takes before it buffers.
    std::string ascii = std::string("  0") + eol + "SECTION" + eol;
    for (const Case& c : cases)
      for (const char* code : {" 10", " 50", " 70", "1040"}) ascii += std::string(code) + eol + c.text + eol;
    ascii += std::string("  0") + eol + "EOF" + eol;
    ASSERT_LT(ascii.size(), size_t(CDrawingFile::kFirstBufferSize));
    CDrawingFile f;
    ASSERT_EQ(f.Open(t.Put("long.dxf", ascii).c_str(), kadwix::CFile::modeRead), 1);
    short code;
    char value[kDxfValueSize];
    ASSERT_EQ(KDW_ReadDxfGroupAscii(&f, &code, value), 1);
    for (const Case& c : cases)
      for (int i = 0; i < 4; ++i) {
        KDW_DxfNumber n;
        ASSERT_EQ(KDW_ReadDxfGroupNumber(&f, KDW_FILE_ASCII_DXF, &code, value, &n), 1);
        EXPECT_EQ(n.real, c.number) << '"' << c.text << "\" code " << code;
        if (!n.real) {
          EXPECT_STREQ(value, c.text);
        }
      }
    int numbers = 0;
    EXPECT_EQ(NumbersAsStrtod(t.Windows("long.dxf"), &numbers), "");
    EXPECT_EQ(RunAgreesWithSingleReads(t.Windows("long.dxf"), KDW_FILE_ASCII_DXF), "");
  }
  // A line of 300 digits stays whole as text, and the groups behind it in
  // step.
  const std::string digits300(300, '7');
  CDrawingFile f;
  ASSERT_EQ(
      f.Open(t.Put("300.dxf", "  0\nSECTION\n 10\n" + digits300 + "\n 20\n2.5\n  1\n" + std::string(100, 'x') + "\n")
                 .c_str(),
             kadwix::CFile::modeRead),
      1);
  short code;
  char value[kDxfValueSize];
  KDW_DxfNumber n;
  ASSERT_EQ(KDW_ReadDxfGroupNumber(&f, KDW_FILE_ASCII_DXF, &code, value, &n), 1);
  ASSERT_EQ(KDW_ReadDxfGroupNumber(&f, KDW_FILE_ASCII_DXF, &code, value, &n), 1);
  EXPECT_EQ(code, 10);
  EXPECT_FALSE(n.real);
  EXPECT_EQ(value, digits300);
  ASSERT_EQ(KDW_ReadDxfGroupNumber(&f, KDW_FILE_ASCII_DXF, &code, value, &n), 1);
  EXPECT_EQ(code, 20);
  EXPECT_TRUE(n.real && n.value == 2.5);
  // Random numbers of 1 to 22 places, the point anywhere, an exponent now
  // and then, spaces before some, behind texts of every length.
  std::mt19937_64 rng(17);
  std::string ascii;
  while (ascii.size() < 4 * CDrawingFile::kFirstBufferSize) {
    ascii += "  1\n" + std::string(size_t(rng() % 40), 'x') + "\n";
    std::string v = rng() % 8 == 0 ? std::string(size_t(1 + rng() % 3), ' ') : "";
    v += rng() % 2 ? "-" : "";
    const int places = 1 + int(rng() % 22);
    std::string m;
    for (int i = 0; i < places; ++i) m += char('0' + rng() % 10);
    if (rng() % 4) m.insert(m.size() - size_t(rng() % size_t(places + 1)), 1, '.');
    v += m;
    if (rng() % 5 == 0) v += (rng() % 2 ? "e" : "E-") + std::to_string(rng() % 330);
    const char* eol = rng() % 2 ? "\n" : "\r\n";
    ascii += std::string(rng() % 2 ? " 10" : " 50") + eol + v + eol;
  }
  ascii += "  0\nEOF\n";
  int numbers = 0;
  EXPECT_EQ(NumbersAsStrtod(t.Put("random.dxf", ascii), &numbers), "");
  EXPECT_GT(numbers, 1500);
  EXPECT_EQ(RunAgreesWithSingleReads(t.Windows("random.dxf"), KDW_FILE_ASCII_DXF), "");
}

// The ASCII reader against a model of the line reader: the code as the
// text's leading number, the value as its line's first 511 bytes without
// their CRs, cut at a zero byte, its caret escapes undone. Code lines of
// every form; values of every length up to past the limit with a caret
// escape, a literal caret, a CR or a zero byte at every place, so that each
// falls before, on and after the reader's steps through a line. Thousands
// of groups in one file, so that some stand across the read buffer's ends.
TEST(DxfCoding, AsciiReaderAgreesWithTheLineModel) {
  using namespace std::string_literals;
  struct Code {
    const char* line;
    short code;
  } codes[] = {{"  0", 0},
               {" 10", 10},
               {"100", 100},
               {"0", 0},
               {"  8\r", 8},
               {" 1071", 1071},
               {"1 0", 1},
               {"12 ", 12},
               {" 1 ", 1},
               {"+8", 8},
               {"-1", -1},
               {"\t9", 9},
               {"99999", short(99999 - 65536)},
               {"  x", 0},
               {"a10", 0},
               {"   5", 5},
               {"    7", 7}};
  auto model = [](const std::string& line) {
    std::string v;
    for (size_t i = 0; i < line.size() && i < size_t(kDxfValueSize - 1); ++i)
      if (line[i] != '\r') v += line[i];
    v = v.substr(0, std::strlen(v.c_str()));
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i] == '^' && i + 1 < v.size() && (v[i + 1] == 'J' || v[i + 1] == 'M' || v[i + 1] == ' ')) {
        out += v[i + 1] == 'J' ? '\n' : v[i + 1] == 'M' ? '\r' : '^';
        ++i;
      } else {
        out += v[i];
      }
    }
    return out;
  };
  std::vector<std::string> lines;
  std::vector<int> lengths;
  for (int n = 0; n <= 40; ++n) lengths.push_back(n);
  for (int n = 500; n <= 520; ++n) lengths.push_back(n);
  for (int n : lengths) {
    std::string plain;
    for (int i = 0; i < n; ++i) plain += char('A' + i % 26);
    lines.push_back(plain);
    lines.push_back(plain + "\r");
    for (int at = 0; at < n && at < 24; ++at)
      for (const std::string& mark : {"^J"s, "^x"s, "\r"s, "\0"s, "^ "s}) {
        std::string s = plain;
        s.replace(size_t(at), mark.size() <= size_t(n - at) ? mark.size() : 1, mark);
        lines.push_back(s);
      }
  }
  std::string file;
  struct Want {
    short code;
    std::string value;
  };
  std::vector<Want> want;
  size_t k = 0;
  for (const std::string& line : lines) {
    const Code& c = codes[k++ % (sizeof codes / sizeof *codes)];
    file += std::string(c.line) + "\n" + line + "\n";
    want.push_back({c.code, model(line)});
  }
  TempFolder t;
  CDrawingFile f;
  ASSERT_EQ(f.Open(t.Put("model.dxf", file).c_str(), kadwix::CFile::modeRead), 1);
  short code;
  char value[kDxfValueSize];
  for (size_t g = 0; g < want.size(); ++g) {
    ASSERT_EQ(KDW_ReadDxfGroupAscii(&f, &code, value), 1) << "group " << g;
    EXPECT_EQ(code, want[g].code) << "group " << g << " line \"" << lines[g] << '"';
    EXPECT_EQ(std::string(value), want[g].value) << "group " << g << " line \"" << lines[g] << '"';
  }
  EXPECT_EQ(KDW_ReadDxfGroupAscii(&f, &code, value), 0);  // The run reader takes the same lines as the number reader.
  EXPECT_EQ(RunAgreesWithSingleReads(t.Windows("model.dxf"), KDW_FILE_ASCII_DXF), "");
}
