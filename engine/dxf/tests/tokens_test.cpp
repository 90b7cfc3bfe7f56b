// The DXF token layer: the reader over its window and the group writers, in
// ASCII and binary, and the writer's real format.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dxf/bitreader.h"
#include "engine/dxf/bitwriter.h"
#include "engine/dxf/dxf_codes.h"
#include "engine/dxf/fastparse.h"

namespace {

// Pooled texts of the tests.
char* TestAlloc(void*, size_t n) {
  static std::vector<std::vector<char>> store;
  store.emplace_back(n);
  return store.back().data();
}

struct Reader {
  std::vector<uint8_t> bytes;
  CRweBitReader r;
  explicit Reader(const std::string& s, bool binary = false) : bytes(s.begin(), s.end()) {
    r.AttachMemory(bytes.data(), bytes.size());
    r.SetBinary(binary);
    r.SetTextAllocator(TestAlloc, nullptr);
    r.Seek(0);
  }
};

std::string Bin16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string BinText(const std::string& s) { return s + std::string(1, '\0'); }
std::string BinReal(double d) {
  std::string s(8, '\0');
  std::memcpy(&s[0], &d, 8);
  return s;
}
const std::string kSentinel = std::string("AutoCAD Binary DXF\r\n\x1a", 21) + std::string(1, '\0');

// Every group of an ASCII text as "code=value".
std::vector<std::string> Groups(const std::string& text) {
  Reader rd(text);
  std::vector<std::string> out;
  for (int code = rd.r.ReadGroupCode(); code != -1; code = rd.r.ReadGroupCode()) {
    const char* v = rd.r.ReadValueText();
    if (!v) break;
    out.push_back(std::to_string(code) + "=" + v);
  }
  return out;
}

TEST(DxfTokens, LineEndsAndBlanksReadAlike) {
  std::string lf = "  0\nSECTION\n2\nHEADER\n40\n1.5E+01\n310\n0AFF10\n0\nEOF\n";
  std::string crlf;
  for (char c : lf) crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Groups(lf), Groups(crlf));
  EXPECT_EQ(Groups(lf).front(), "0=SECTION");

  Reader rd(crlf);
  rd.r.ReadGroupCode();
  rd.r.SkipGroupValue();
  rd.r.ReadGroupCode();
  rd.r.SkipGroupValue();
  EXPECT_EQ(rd.r.ReadGroupCode(), 40);
  EXPECT_DOUBLE_EQ(rd.r.ReadReal(), 15.0);
  EXPECT_EQ(rd.r.ReadGroupCode(), 310);
  int n = 0;
  const uint8_t* chunk = rd.r.ReadChunk(&n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(chunk[0], 0x0A);
  EXPECT_EQ(chunk[1], 0xFF);
  EXPECT_EQ(chunk[2], 0x10);
  // A text after a CR up to the LF is not part of the value.
  EXPECT_EQ(Groups("1\nabc\rdef\n"), std::vector<std::string>{"1=abc"});
  // The last line of a file without its line feed still counts.
  EXPECT_EQ(Groups("0\nEOF"), std::vector<std::string>{"0=EOF"});
}

// The quick forms of code lines and reals (taken straight from the window)
// read as the general forms do: codes by their number, reals exactly as the
// C library converts their text, whatever their length, sign or line end.
TEST(DxfTokens, QuickCodeAndRealFormsReadAsTheGeneralOnes) {
  // Enough groups after each value that it lies well inside the window.
  const std::string tail = std::string("  0\nEOF\n") + std::string(200, '\n');
  struct Code {
    const char* line;
    int code;
  } codes[] = {{"  0", 0},
               {"0", 0},
               {" 10", 10},
               {"10", 10},
               {"100", 100},
               {"1071", 1071},
               {"  8", 8},
               {"   8", 8},
               {"999", 999},
               {"32767", 32767},
               {"07", 7},
               {" 330", 330},
               // Read as the C run-time reads a number: up to the first non-digit.
               {" 9x", 9},
               {"1 0", 1}};
  for (const char* end : {"\n", "\r\n"}) {
    for (const Code& c : codes) {
      Reader rd(std::string(c.line) + end + "x" + end + tail);
      EXPECT_EQ(rd.r.ReadGroupCode(), c.code) << c.line;
      EXPECT_STREQ(rd.r.ReadValueText(), "x") << c.line;
    }
    for (const char* bad : {"x10", "- 5", "", "  ", "99999"}) {
      Reader rd(std::string(bad) + end + "x" + end + tail);
      EXPECT_THROW(rd.r.ReadGroupCode(), CRweFailure) << bad;
    }
  }

  std::vector<std::string> reals = {"0.0", "-0.0", "1.75", "15.0", "110.598765424", "-101.3499999918",
                                    "12345678.1234567", "123456789.5", "-.5", "5.", "0.5561729264999999", "1.5E+01",
                                    "  2.5", "+3.25", "100", "-7", "99999999", "1234567890123456", "0.000000000000001",
                                    "1e-300", "-12345678.9", "0.1234567890123",
                                    // A CR, or a CR and more, before the line feed; 15 digits
                                    // ending on the 16th byte and past it, with a minus.
                                    "1.5\r5", "2.25\r\r", "3.5\r", "-1234567.1234567", "-12345678.123456",
                                    "123456789.123456", "-.123456789012345", "1.\r"};
  // And from fixed seeds: every length of whole and fraction part up to 16.
  uint64_t seed = 12345;
  auto next = [&seed] { return unsigned((seed = seed * 6364136223846793005ULL + 1442695040888963407ULL) >> 33); };
  for (int i = 0; i < 3000; ++i) {
    std::string t = (next() % 3 == 0) ? "-" : "";
    int whole = int(next() % 10), frac = int(next() % 17);
    for (int k = 0; k < whole; ++k) t += char('0' + next() % 10);
    if (frac > 0 || next() % 2) t += '.';
    for (int k = 0; k < frac; ++k) t += char('0' + next() % 10);
    if (whole + frac > 0) reals.push_back(t);
  }
  for (const char* end : {"\n", "\r\n"}) {
    for (const std::string& t : reals) {
      Reader rd(" 40" + std::string(end) + t + end + tail);
      ASSERT_EQ(rd.r.ReadGroupCode(), 40);
      double got = rd.r.ReadReal();
      double want = std::strtod(t.c_str(), nullptr);
      EXPECT_EQ(std::memcmp(&got, &want, 8), 0) << t << " read " << got << ", library " << want;
      EXPECT_EQ(rd.r.ReadGroupCode(), 0) << t;  // the line end was taken whole
      // The entity loop's form, with bytes before the line: the same value,
      // or the line left to the general reader; with SSSE3 (where the
      // processor has it) and without.
      std::string line = std::string(16, 'x') + t + end + std::string(64, '\0');
      for (bool ssse3 : {false, true}) {
        if (ssse3 && !rwe_dxf_fast::HasSsse3()) continue;
        rwe_dxf_fast::useSsse3 = ssse3;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(line.data()) + 16;
        double back = 0.0;
        const bool taken = rwe_dxf_fast::FastRealBack(p, &back);
        rwe_dxf_fast::useSsse3 = rwe_dxf_fast::HasSsse3();
        ASSERT_TRUE(taken || (p == reinterpret_cast<const uint8_t*>(line.data()) + 16)) << t;
        if (taken) {
          EXPECT_EQ(std::memcmp(&back, &want, 8), 0)
              << t << " read " << back << ", library " << want << ", ssse3 " << ssse3;
          EXPECT_EQ(p - reinterpret_cast<const uint8_t*>(line.data()), ptrdiff_t(16 + t.size() + std::strlen(end)))
              << t;
        }
      }
    }
  }
}

// Short texts taken straight from the window (their terminator within its
// next 16 bytes) read and pass as the general reader takes them: lengths
// around 16, CRs before and after the line feed, ASCII and binary, and at
// places before and inside the window's last 512 bytes, where the general
// reader takes every text.
TEST(DxfTokens, QuickTextsReadAsTheGeneralOnes) {
  std::vector<std::string> texts = {"", "A", "LAYER07", "AcDbEntity", "ab\rcd", "\r", "abc\r\r"};
  for (int n = 12; n <= 18; ++n) {
    texts.push_back(std::string(size_t(n), 'x'));
    texts.push_back(std::string(size_t(n - 1), 'y') + "\rz");
  }
  const size_t guard = CRweBitReader::kBufferSize - CRweBitReader::kTextGuard;
  for (bool binary : {false, true}) {
    for (const char* end : {"\n", "\r\n"}) {
      if (binary && std::string(end) != "\n") continue;
      const char* form = binary ? " binary" : end[0] == '\r' ? " CRLF" : " LF";
      auto group = [&](int code, const std::string& v) {
        return binary ? Bin16(code) + BinText(v) : std::to_string(code) + end + v + end;
      };
      for (size_t at : {size_t(0), size_t(100), guard - 20, guard - 3, guard, guard + 9, guard + 200}) {
        // Comment groups up to the text's code, so that the text's group
        // starts `at` bytes into the data (and the window).
        std::string front = binary ? kSentinel : "";
        const size_t empty = group(999, "").size();
        while (front.size() + empty < at) {
          size_t room = at - front.size() - empty;
          front += group(999, std::string(room > 10000 ? 10000 : room, 'c'));
        }
        for (const std::string& t : texts) {
          std::string want = binary ? t : t.substr(0, t.find('\r'));
          std::string data = front + group(1, t) + group(0, "EOF") + std::string(600, binary ? '\0' : '\n');
          SCOPED_TRACE("'" + t + "' at " + std::to_string(at) + form);
          for (bool skip : {false, true}) {
            Reader rd(data, binary);
            if (binary) rd.r.Seek(22);
            int code;
            while ((code = rd.r.ReadGroupCode()) == 999) rd.r.SkipGroupValue();
            ASSERT_EQ(code, 1);
            if (skip) {
              rd.r.SkipGroupValue();
            } else {
              const char* v = rd.r.ReadValueText();
              ASSERT_NE(v, nullptr);
              EXPECT_EQ(std::string(v), want);
            }
            EXPECT_EQ(rd.r.ReadGroupCode(), 0);
            EXPECT_STREQ(rd.r.ReadValueText(), "EOF");
          }
        }
      }
    }
  }
}

// Handles taken straight from the window read as the general reader reads
// their text, ASCII and binary, for every length and either case of letter.
TEST(DxfTokens, QuickHandlesReadAsTheGeneralOnes) {
  const std::string tail = std::string(200, '\0');
  std::vector<std::string> texts = {"0",
                                    "1F",
                                    "2af",
                                    "FFFFFFFFFFFFFFFF",
                                    "ffffffffFFFFFFFF",
                                    "10000000000000000",
                                    "0123456789ABCDEF",
                                    "123456789abcde",
                                    "  3A",
                                    "3A ",
                                    "3G",
                                    "G",
                                    "",
                                    "-5"};
  uint64_t seed = 777;
  auto next = [&seed] { return unsigned((seed = seed * 6364136223846793005ULL + 1442695040888963407ULL) >> 33); };
  const char digits[] = "0123456789abcdefABCDEF";
  for (int i = 0; i < 2000; ++i) {
    std::string t;
    int n = 1 + int(next() % 18);
    for (int k = 0; k < n; ++k) t += digits[next() % 22];
    if (next() % 8 == 0) t += "x";  // not a handle's line
    texts.push_back(t);
  }
  // With SSSE3 (where the processor has it) and without.
  for (const std::string& t : texts)
    for (bool ssse3 : {false, true}) {
      if (ssse3 && !rwe_dxf_fast::HasSsse3()) continue;
      rwe_dxf_fast::useSsse3 = ssse3;
      std::string general = t;
      general.erase(0, general.find_first_not_of(' '));
      const uint64_t want = RWE_HexToHandle(general.c_str());
      for (const char* end : {"\n", "\r\n"}) {
        Reader rd("  5" + std::string(end) + t + end + "  0" + end + "EOF" + end + std::string(200, '\n'));
        ASSERT_EQ(rd.r.ReadGroupCode(), 5);
        EXPECT_EQ(rd.r.ReadHandle(), want) << "'" << t << "'";
        EXPECT_EQ(rd.r.ReadGroupCode(), 0) << t;
      }
      Reader bin(kSentinel + Bin16(5) + BinText(t) + Bin16(0) + BinText("EOF") + tail, true);
      bin.r.Seek(22);
      ASSERT_EQ(bin.r.ReadGroupCode(), 5);
      EXPECT_EQ(bin.r.ReadHandle(), want) << "'" << t << "'"
                                          << ", ssse3 " << ssse3;
      EXPECT_EQ(bin.r.ReadGroupCode(), 0) << t;
      rwe_dxf_fast::useSsse3 = rwe_dxf_fast::HasSsse3();
    }
}

TEST(DxfTokens, HandlesAndComparisons) {
  EXPECT_EQ(RWE_HexToHandle("1F"), 31u);
  EXPECT_EQ(RWE_HexToHandle("ffffffffFFFFFFFF"), UINT64_MAX);
  EXPECT_EQ(RWE_HexToHandle(""), 0u);
  EXPECT_EQ(RWE_HexToHandle("2AF"), 0x2AFu);
  EXPECT_EQ(RWE_HexToHandle("12345678ABCD"), 0x12345678ABCDull);
  char buf[24];
  EXPECT_EQ(std::string(buf, size_t(RWE_FormatHandle(0x2F, buf))), "2F");
  EXPECT_EQ(std::string(buf, size_t(RWE_FormatHandle(0, buf))), "0");
  // Every length, both sides of each digit step and of the word's middle,
  // every digit, and random values, as printf writes them.
  std::vector<uint64_t> values{0xFFFFFFFFFFFFFFFFull, 0xABCDEF0123456789ull, 0x9A0F00000000ull, 0x100000000ull};
  for (int bits = 1; bits <= 64; ++bits) {
    const uint64_t top = bits == 64 ? ~0ull : (1ull << bits) - 1;
    values.insert(values.end(), {top, 1ull << (bits - 1), top & 0xA5A5A5A5A5A5A5A5ull});
  }
  for (uint64_t d = 0; d < 16; ++d) values.push_back(d * 0x1111111111111111ull);
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    values.push_back(x >> (x & 63));
  }
  for (uint64_t v : values) {
    char want[24];
    std::snprintf(want, sizeof want, "%llX", static_cast<unsigned long long>(v));
    ASSERT_EQ(std::string(buf, size_t(RWE_FormatHandle(v, buf))), want);
  }
  EXPECT_EQ(RWE_StrCmpNoCase("Header", "HEADER"), 0);
  EXPECT_NE(RWE_StrCmpNoCase("HEADERS", "HEADER"), 0);
  // Katakana whose trail bytes are letters (A, a) stay apart; letters after
  // them still compare without regard to case.
  EXPECT_NE(RWE_StrCmpNoCase("\x83\x41", "\x83\x61"), 0);
  EXPECT_EQ(RWE_StrCmpNoCase("\x83\x41x", "\x83\x41X"), 0);
  EXPECT_EQ(RWE_StrNCmpNoCase("AC1015", "ac1015", 6), 0);
  EXPECT_NE(RWE_StrNCmpNoCase("AC1015X", "AC1015", 6), 0);
  EXPECT_NE(RWE_StrNCmpNoCase("\x83\x41", "\x83\x61", 1), 0);
}

TEST(DxfTokens, BinaryValuesByCodeKind) {
  // 92 (4 bytes), 140 (8), 1 (text), 290 (1), 160 (8), 280 (2), 1071 (4).
  std::string b = kSentinel + Bin16(92) + std::string("\x01\x02\x03\x04", 4) + Bin16(140) + BinReal(2.5) + Bin16(1) +
                  BinText("name") + Bin16(290) + std::string(1, '\x01') + Bin16(160) + std::string(8, '\x07') +
                  Bin16(280) + Bin16(-56) + Bin16(1071) + std::string("\xFF\xFF\xFF\xFF", 4) + Bin16(0) +
                  BinText("EOF");
  Reader rd(b, true);
  rd.r.Seek(22);
  std::vector<int> codes;
  for (int c = rd.r.ReadGroupCode(); c != -1; c = rd.r.ReadGroupCode()) {
    codes.push_back(c);
    if (c == 280) {
      EXPECT_EQ(rd.r.ReadShort(), -56);
      continue;
    }
    if (c == 1071) {
      EXPECT_EQ(rd.r.ReadLong(), -1);
      continue;
    }
    rd.r.SkipGroupValue();
  }
  EXPECT_EQ(codes, (std::vector<int>{92, 140, 1, 290, 160, 280, 1071, 0}));
  // A reader expecting a short on a real group still keeps step.
  Reader rd2(kSentinel + Bin16(40) + BinReal(3.75) + Bin16(0) + BinText("EOF"), true);
  rd2.r.Seek(22);
  EXPECT_EQ(rd2.r.ReadGroupCode(), 40);
  EXPECT_EQ(rd2.r.ReadShort(), 3);
  EXPECT_EQ(rd2.r.ReadGroupCode(), 0);
  EXPECT_STREQ(rd2.r.ReadValueText(), "EOF");
}

TEST(DxfTokens, R12BinaryLayoutFromByte50) {
  auto file = [](const std::string& ver, bool oneByte) {
    auto code = [&](int c) { return oneByte ? std::string(1, char(c)) : Bin16(c); };
    return kSentinel + code(0) + BinText("SECTION") + code(2) + BinText("HEADER") + code(9) + BinText("$ACADVER") +
           code(1) + BinText(ver) + code(9) + BinText("$X") + code(70) + Bin16(3) + code(255) + Bin16(1071) +
           std::string("\x05\0\0\0", 4) + code(0) + BinText("EOF");
  };
  std::string r12 = file("AC1009", true);
  ASSERT_EQ(r12.substr(50, 6), "AC1009");
  Reader rd(r12, true);
  EXPECT_TRUE(rd.r.IsR12BinaryDxf());
  EXPECT_EQ(rd.r.CodeWidth(), 1);
  rd.r.Seek(22);
  std::vector<std::string> seen;
  for (int c = rd.r.ReadGroupCode(); c != -1; c = rd.r.ReadGroupCode()) {
    if (c == 70 || c == 1071) {
      seen.push_back(std::to_string(c) + ":" + std::to_string(rd.r.ReadLong()));
      continue;
    }
    const char* v = rd.r.ReadValueText();
    seen.push_back(std::to_string(c) + ":" + (v ? v : "?"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0:SECTION", "2:HEADER", "9:$ACADVER", "1:AC1009", "9:$X", "70:3", "1071:5",
                                            "0:EOF"}));
  std::string r2000 = file("AC1015", false);
  ASSERT_EQ(r2000.substr(54, 6), "AC1015");
  Reader rd2(r2000, true);
  EXPECT_FALSE(rd2.r.IsR12BinaryDxf());
  EXPECT_EQ(rd2.r.CodeWidth(), 2);
}

TEST(DxfTokens, TokensAcrossTheWindowEnd) {
  // A 200-byte chunk that crosses the end of the first window, and numbers
  // around it, all read whole.
  std::string b = kSentinel;
  while (b.size() < CRweBitReader::kWindowSize - 120) b += Bin16(1) + BinText(std::string(50, 'x'));
  b += Bin16(310) + std::string(1, char(200));
  for (int i = 0; i < 200; ++i) b += char(i);
  b += Bin16(40) + BinReal(1.25) + Bin16(0) + BinText("EOF");
  Reader rd(b, true);
  rd.r.Seek(22);
  int code;
  while ((code = rd.r.ReadGroupCode()) == 1) rd.r.SkipGroupValue();
  ASSERT_EQ(code, 310);
  int n = 0;
  const uint8_t* p = rd.r.ReadChunk(&n);
  ASSERT_EQ(n, 200);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(p[i], uint8_t(i));
  EXPECT_EQ(rd.r.ReadGroupCode(), 40);
  EXPECT_DOUBLE_EQ(rd.r.ReadReal(), 1.25);
  EXPECT_EQ(rd.r.ReadGroupCode(), 0);
  EXPECT_STREQ(rd.r.ReadValueText(), "EOF");
  EXPECT_EQ(rd.r.ReadGroupCode(), -1);

  // A value cut off by the end of the file reads as the end of data.
  Reader cut(kSentinel + Bin16(40) + std::string(5, '\0'), true);
  cut.r.Seek(22);
  EXPECT_EQ(cut.r.ReadGroupCode(), 40);
  EXPECT_EQ(cut.r.ReadReal(), -1.0);
  Reader cutText(kSentinel + Bin16(1) + "abc", true);
  cutText.r.Seek(22);
  EXPECT_EQ(cutText.r.ReadGroupCode(), 1);
  EXPECT_EQ(cutText.r.ReadValueText(), nullptr);
}

// A code read again after going back to it (a bracket's reader that met the
// group after the bracket), at every place around the window's end, where
// the code may lie in the window before the one it was read from.
TEST(DxfTokens, ACodeUnreadIsReadAgain) {
  for (const bool binary : {false, true})
    for (const char* end : {"\n", "\r\n"}) {
      if (binary && end[0] == '\r') continue;
      for (size_t shift = 0; shift < 40; ++shift) {
        SCOPED_TRACE((binary ? "binary " : std::string("ASCII ") + (end[1] ? "CR LF " : "LF ")) +
                     std::to_string(shift));
        std::string b = binary ? kSentinel : std::string();
        const std::string pad = std::string(50 + shift % 7, 'x');
        while (b.size() < CRweBitReader::kWindowSize - 60 + shift)
          b += binary ? Bin16(1) + BinText(pad) : std::string("  1") + end + pad + end;
        b += binary ? Bin16(102) + BinText("}") + Bin16(330) + BinText("1F") + Bin16(0) + BinText("EOF")
                    : std::string("102") + end + "}" + end + "330" + end + "1F" + end + "  0" + end + "EOF" + end;
        Reader rd(b, binary);
        rd.r.Seek(binary ? 22 : 0);
        int code;
        while ((code = rd.r.ReadGroupCode()) == 1) rd.r.SkipGroupValue();
        ASSERT_EQ(code, 102);
        EXPECT_STREQ(rd.r.ReadValueText(), "}");
        for (int again = 0; again < 2; ++again) {
          const uint64_t at = rd.r.Position();
          ASSERT_EQ(rd.r.ReadGroupCode(), 330);
          rd.r.UnreadCode(at);
        }
        ASSERT_EQ(rd.r.ReadGroupCode(), 330);
        EXPECT_EQ(rd.r.ReadHandle(), 0x1Fu);
        const uint64_t at = rd.r.Position();
        EXPECT_EQ(rd.r.ReadGroupCode(), 0);
        rd.r.UnreadCode(at);
        EXPECT_EQ(rd.r.ReadGroupCode(), 0);
        EXPECT_STREQ(rd.r.ReadValueText(), "EOF");
        EXPECT_EQ(rd.r.ReadGroupCode(), -1);
      }
    }
}

TEST(DxfTokens, LongestLineAndBeyond) {
  std::string fits = "1\n" + std::string(CRweBitReader::kWindowSize - 1, 'a') + "\n0\nEOF\n";
  Reader rd(fits);
  EXPECT_EQ(rd.r.ReadGroupCode(), 1);
  const char* v = rd.r.ReadValueText();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::strlen(v), CRweBitReader::kWindowSize - 1);
  EXPECT_EQ(rd.r.ReadGroupCode(), 0);

  std::string tooLong = "1\n" + std::string(CRweBitReader::kWindowSize, 'a') + "\n0\nEOF\n";
  Reader rd2(tooLong);
  EXPECT_EQ(rd2.r.ReadGroupCode(), 1);
  try {
    rd2.r.ReadValueText();
    FAIL() << "a line longer than the window was read";
  } catch (const CRweFailure& f) {
    EXPECT_STREQ(f.Text(), "Invalid dxf file");
  }
  // A code line that is no number is a damaged file, not a group 0.
  Reader rd3("LINE\n0\n");
  EXPECT_THROW(rd3.r.ReadGroupCode(), CRweFailure);
}

TEST(DxfTokens, LongLinesAcrossTheWindowsEnd) {
  // A long text line placed so that it crosses the end of the first window:
  // it reads whole up to the longest a token may be, and a longer one fails
  // the same wherever it lies; an unterminated last line counts alike.
  struct Case {
    uint32_t length;  // bytes of the text line, without its line feed
    bool lineFeed;
    bool reads;
  } cases[] = {
      {15000, true, true},
      {CRweBitReader::kWindowSize - 1, true, true},
      {CRweBitReader::kWindowSize, true, false},
      {CRweBitReader::kWindowSize - 1, false, true},
      {CRweBitReader::kWindowSize, false, false},
  };
  for (const Case& c : cases) {
    std::string s;
    int groups = 0;
    while (s.size() < CRweBitReader::kBufferSize - 4000) {
      s += "10\n" + std::to_string(groups) + ".5\n";
      ++groups;
    }
    s += "1\n" + std::string(c.length, 'a') + (c.lineFeed ? "\n0\nEOF\n" : "");
    Reader rd(s);
    for (int i = 0; i < groups; ++i) {
      ASSERT_EQ(rd.r.ReadGroupCode(), 10);
      ASSERT_DOUBLE_EQ(rd.r.ReadReal(), i + 0.5);
    }
    ASSERT_EQ(rd.r.ReadGroupCode(), 1);
    if (!c.reads) {
      EXPECT_THROW(rd.r.ReadValueText(), CRweFailure) << c.length;
      continue;
    }
    const char* v = rd.r.ReadValueText();
    ASSERT_NE(v, nullptr) << c.length;
    EXPECT_EQ(std::strlen(v), c.length);
    EXPECT_EQ(rd.r.ReadGroupCode(), c.lineFeed ? 0 : -1);
  }
}

TEST(DxfTokens, LargeFileEndsAtItsRealEnd) {
  std::string s;
  int groups = 0;
  while (s.size() < 5 * CRweBitReader::kWindowSize) {
    s += "10\n" + std::to_string(groups) + ".5\n";
    ++groups;
  }
  // Through a real file, so that the window is refilled from the disk.
  std::string path = testing::TempDir() + "dxf_large.dxf";
  std::ofstream(path, std::ios::binary) << s;
  int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  CRweBitReader r;
  r.AttachFile(fd);
  r.Seek(0);
  int read = 0;
  for (int c = r.ReadGroupCode(); c != -1; c = r.ReadGroupCode()) {
    ASSERT_EQ(c, 10);
    ASSERT_DOUBLE_EQ(r.ReadReal(), read + 0.5);
    ++read;
  }
  EXPECT_EQ(read, groups);
  EXPECT_EQ(r.ReadGroupCode(), -1);
  ::close(fd);
}

TEST(DxfTokens, JulianDates) {
  Reader rd("40\n2450840.64966128\n40\n2450840\n");
  int32_t day, part;
  rd.r.ReadJulianDate(&day, &part);
  EXPECT_EQ(day, 2450840);
  EXPECT_EQ(part, 64966128);
  rd.r.ReadJulianDate(&day, &part);
  EXPECT_EQ(day, 2450840);
  EXPECT_EQ(part, 0);
  Reader bin(kSentinel + Bin16(40) + BinReal(2450840.5), true);
  bin.r.Seek(22);
  bin.r.ReadJulianDate(&day, &part);
  EXPECT_EQ(day, 2450840);
  EXPECT_EQ(part, 5000000);
}

TEST(DxfRealFormat, TheWritersExamples) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {1.0, "1.0"},
      {-2.0, "-2.0"},
      {123.456, "123.456"},
      {0.123456789, "0.1234568"},
      {0.05, "5.e-002"},
      {0.001234, "1.234e-003"},
      {0.0000001, "1.e-007"},
      {2450840.64966128, "2450840.649661"},
      {1.5707963267948966 * 180.0 / 3.14159265359, "90.0"},
      {1.0078125, "1.007813"},  // an exact half rounds away from zero
      {-1.0078125, "-1.007813"},
      {0.017578125, "1.757813e-002"},
      {999.9999999, "1000.0"},
      {0.09999999999, "0.1"},
      {1e20, "100000000000000000000.0"},
      {1.5e-300, "1.5e-300"},
      {12345678.5, "12345678.5"},
      // Signs, the ends of the fixed form and of its digit words, carries
      // across them, values whose shortest text is long.
      {-0.0, "0.0"},
      {1e-7, "1.e-007"},
      {0.1, "0.1"},
      {-0.1, "-0.1"},
      {-0.099999999999999992, "-0.1"},
      {1.0 / 3, "0.3333333"},
      {-2.0 / 3, "-0.6666667"},
      {0.1 + 0.2, "0.3"},
      {0.99999995, "0.9999999"},
      {3.141592653589793, "3.141593"},
      {-1234.5678905, "-1234.56789"},
      {99999999.9999994, "99999999.999999"},
      {99999999.99999995, "100000000.0"},
      {100000000.0, "100000000.0"},
      {100000000.00000051, "100000000.000001"},
      {123456789012.3456789, "123456789012.345673"},
      {1099511627775.9999, "1099511627775.999878"},
      {1099511627776.0, "1099511627776.0"},
      {1e16, "10000000000000000.0"},
      {6.02214076e23, "602214075999999987023872.0"},
      {1.25e-5, "1.25e-005"},
      {2.2250738585072014e-308, "2.225074e-308"},
      {5e-324, "4.940656e-324"},
  };
  for (const Case& c : cases) {
    char buf[420];
    int n = RWE_FormatDxfReal(c.v, buf);
    EXPECT_EQ(std::string(buf, size_t(n)), c.text) << c.v;
  }
  char buf[420];
  EXPECT_EQ(std::string(buf, size_t(RWE_FormatDxfReal(NAN, buf))), "0.0");
}

// The fixed form as the real format describes it for 0.1 <= |v| < 2^40,
// from the exact decimal expansion of the double: 6 decimals from 1 up, 7
// below, a half (or more) rounded away from zero, trailing zeros cut.
std::string FixedReference(double v) {
  const int p = std::fabs(v) >= 1.0 ? 6 : 7;
  char exact[128];
  std::snprintf(exact, sizeof exact, "%.70f", std::fabs(v));  // exact: no double here has more than 56 decimals
  std::string s(exact);
  const size_t dot = s.find('.');
  std::string digits = s.substr(0, dot) + s.substr(dot + 1, size_t(p));
  if (s[dot + 1 + size_t(p)] >= '5') {
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
    if (i < 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[size_t(i)];
  }
  std::string whole = digits.substr(0, digits.size() - size_t(p)), frac = digits.substr(digits.size() - size_t(p));
  while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  return (v < 0 ? "-" : "") + whole + "." + (frac.empty() ? "0" : frac);
}

TEST(DxfRealFormat, FixedFormAsItsDecimalExpansionRounds) {
  std::vector<double> values;
  auto both = [&](double v) {
    if (v < 0.1 || v >= 1099511627776.0) return;  // the form's range
    values.push_back(v);
    values.push_back(-v);
  };
  // Edges of the form and of the digits' making: the range's ends, the
  // change from 7 to 6 decimals, whole parts about 10^8, powers of ten,
  // exact halves of the last decimal and the values just beside them,
  // carries through nines, zeros inside the fraction.
  for (double v : {0.1, 1.0, 1e8, 1099511627776.0, 12345678.5, 99999999.9999995, 0.99999995, 1.0078125, 0.5078125,
                   1.000001, 1.0100101, 7.000000499999, 0.10000005})
    for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)}) both(w);
  for (int e = -1; e <= 12; ++e) {
    const double ten = std::pow(10.0, e);
    for (double w : {ten, std::nextafter(ten, 0.0), std::nextafter(ten, 1e300), ten - 5e-7, ten - 5e-8}) both(w);
  }
  for (int m = 1; m < 4096; m += 2) both(m / 128.0 + 1.0);  // exact halves at 6 decimals
  for (int m = 1; m < 2048; m += 2) both(m / 256.0 + 0.1);
  // Coordinates as drawings hold them, and random doubles of every
  // exponent in the range.
  for (int i = 0; i < 20000; ++i) both((i % 1000) * 1.25 + (i % 97) * 0.0012345678);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 100000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    both(std::ldexp(1.0 + double(x >> 12) / 4503599627370496.0, int(x % 44) - 4));
  }
  for (double v : values) {
    char buf[420];
    const int n = RWE_FormatDxfReal(v, buf);
    ASSERT_EQ(std::string(buf, size_t(n)), FixedReference(v)) << std::hexfloat << v;
  }
}

// A write into a file of the test's temporary folder, read back whole.
struct WrittenFile {
  std::string path;
  explicit WrittenFile(const char* name) : path(testing::TempDir() + name) {}
  std::string Bytes() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

void WriteSample(CRweBitWriter& w) {
  w.Text(0, "SECTION");
  w.Text(2, "HEADER");
  w.Int8(281, 200);
  w.Int16(70, -3);
  w.Int32(90, 70000);
  w.Real(40, 0.05);
  w.Handle(5, 0x2F);
  const uint8_t chunk[3] = {0x0A, 0xFF, 0x10};
  if (w.IsBinary()) {
    w.PutBinaryCode(310);
    w.PutBinaryChunk(chunk, 3);
  } else {
    w.PutAsciiInt(310);
    w.PutAsciiChunk(chunk, 3);
  }
  w.Text(1, "two\r\nlines");
  w.Int16(290, 1);
  w.Real(10, 1.0);
  w.Real(20, 2.0);
  w.Real(30, 3.0);
  w.Text(0, "EOF");
}

TEST(DxfWriter, AsciiLinesEndInCrLf) {
  WrittenFile f("dxf_w_ascii.dxf");
  int fd = ::open(f.path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  CRweBitWriter w;
  w.Reset(fd);
  WriteSample(w);
  EXPECT_TRUE(w.Flush());
  ::close(fd);
  EXPECT_EQ(f.Bytes(),
            "0\r\nSECTION\r\n2\r\nHEADER\r\n281\r\n-56\r\n70\r\n-3\r\n90\r\n70000\r\n40\r\n5.e-002\r\n5\r\n2F\r\n"
            "310\r\n0AFF10\r\n1\r\ntwo  lines\r\n290\r\n1\r\n10\r\n1.0\r\n20\r\n2.0\r\n30\r\n3.0\r\n0\r\nEOF\r\n");
  EXPECT_EQ(w.BytesWritten(), f.Bytes().size());
}

// Every CR and LF of a short text becomes a blank, wherever it stands and
// whatever the text's length (each length takes its own word reads), and
// no other byte changes.
TEST(DxfWriter, ARepeatedHandleGroupIsWrittenAsItsOwnGroup) {
  // The kept bytes of the group before are used only for the same code,
  // handle and form.
  WrittenFile f("dxf_w_repeat.dxf");
  int fd = ::open(f.path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  CRweBitWriter w;
  w.Reset(fd);
  w.RepeatedHandle(330, 0x1F);
  w.RepeatedHandle(330, 0x1F);
  w.RepeatedHandle(330, 0x2A0);
  w.RepeatedHandle(340, 0x2A0);
  w.SetBinary(true);
  w.RepeatedHandle(340, 0x2A0);
  w.RepeatedHandle(340, 0x2A0);
  w.SetBinary(false);
  w.RepeatedHandle(340, 0x2A0);
  EXPECT_TRUE(w.Flush());
  ::close(fd);
  EXPECT_EQ(f.Bytes(), std::string("330\r\n1F\r\n330\r\n1F\r\n330\r\n2A0\r\n340\r\n2A0\r\n") +
                           std::string("\x54\x01"
                                       "2A0\0\x54\x01"
                                       "2A0\0",
                                       12) +
                           "340\r\n2A0\r\n");
}

TEST(DxfWriter, RealsWrittenAgainAreTheFormattersLines) {
  // The writer keeps the lines of reals it wrote by their bits: values
  // given again, values sharing a place (many more than places), 0 and -0,
  // lines just short enough to keep and those too long, and a write of
  // another form between, all as the formatter makes each; alone and as
  // the groups of points (written under one check of the room, also where
  // the window fills), in each form.
  std::vector<double> pool{
      0.0,  -0.0,  1.0,  -1.0,  0.35, 1e20, 1.5e-300, -1099511627775.999878, 1099511627775.999878, -123456789012.345678,
      0.05, 165.0, 1e18, -1e18, -1e17};
  uint64_t x = 0x9E3779B97F4A7C15ull;
  while (pool.size() < 20000) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    pool.push_back(std::ldexp(double(int64_t(x >> 11) - (int64_t(1) << 52)) / 4503599627370496.0, int(x % 60) - 10));
  }
  WrittenFile f("dxf_w_reals.dxf");
  int fd = ::open(f.path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  CRweBitWriter w;
  w.Reset(fd);
  std::string expected;
  for (int i = 0; i < 300000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // Mostly the first values, so that most lines are written again.
    const double v = pool[i % 7 == 0 ? x % pool.size() : x % 64];
    auto line = [](double r) {
      char text[420];
      return std::string(text, size_t(RWE_FormatDxfReal(r, text))) + "\r\n";
    };
    auto bytes = [](double r) { return std::string(reinterpret_cast<const char*>(&r), 8); };
    if (i == 150000) {
      w.SetBinary(true);
      w.Real(40, v);
      w.Point3<10>(v, -v, 0.5);
      w.Point2<210>(-v, v);
      w.SetBinary(false);
      expected += std::string("\x28\0", 2) + bytes(v) + std::string("\x0A\0", 2) + bytes(v) + std::string("\x14\0", 2) +
                  bytes(-v) + std::string("\x1E\0", 2) + bytes(0.5) + std::string("\xD2\0", 2) + bytes(-v) +
                  std::string("\xDC\0", 2) + bytes(v);
    }
    if (i % 5 == 1) {
      const double y = pool[x % 64], z = pool[(x >> 8) % pool.size()];
      w.Point3<10>(v, y, z);
      expected += "10\r\n" + line(v) + "20\r\n" + line(y) + "30\r\n" + line(z);
    } else if (i % 5 == 3) {
      const double y = pool[(x >> 8) % 64];
      w.Point2<110>(v, y);
      expected += "110\r\n" + line(v) + "120\r\n" + line(y);
    } else {
      w.Real(10, v);
      expected += "10\r\n" + line(v);
    }
  }
  EXPECT_TRUE(w.Flush());
  ::close(fd);
  const std::string got = f.Bytes();
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
}

TEST(DxfWriter, ShortTextsLoseTheirLineBreaks) {
  WrittenFile f("dxf_w_breaks.dxf");
  std::string expected;
  int fd = ::open(f.path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  CRweBitWriter w;
  w.Reset(fd);
  for (size_t n = 1; n <= 40; ++n) {
    for (size_t at = 0; at <= n; ++at) {
      for (char brk : {'\r', '\n'}) {
        std::string t;
        for (size_t i = 0; i < n; ++i) t += char('a' + (i * 7 + n) % 26);
        if (at < n) t[at] = brk;  // at == n: none
        w.Text(1, t.c_str());
        if (at < n) t[at] = ' ';
        expected += "1\r\n" + t + "\r\n";
      }
    }
  }
  EXPECT_TRUE(w.Flush());
  ::close(fd);
  EXPECT_EQ(f.Bytes(), expected);
}

TEST(DxfWriter, BinaryReadsBackByTheSameTable) {
  WrittenFile f("dxf_w_bin.dxf");
  int fd = ::open(f.path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  CRweBitWriter w;
  w.Reset(fd);
  w.SetBinary(true);
  w.PutBinarySentinel();
  WriteSample(w);
  ASSERT_TRUE(w.Flush());
  ::close(fd);
  std::string b = f.Bytes();
  ASSERT_EQ(b.substr(0, 22), kSentinel);
  EXPECT_EQ(b.substr(22, 10), Bin16(0) + BinText("SECTION"));
  // 281 is a 16-bit code: the 8-bit value 200 goes out as -56. A binary
  // text keeps its line breaks (ASCII makes them blanks).
  Reader rd(b, true);
  rd.r.Seek(22);
  std::vector<std::string> seen;
  for (int c = rd.r.ReadGroupCode(); c != -1; c = rd.r.ReadGroupCode()) {
    if (c == 310) {
      int n;
      const uint8_t* p = rd.r.ReadChunk(&n);
      seen.push_back("310:" + std::to_string(n) + ":" + std::to_string(p[1]));
      continue;
    }
    if (c == 5) {
      seen.push_back("5:" + std::to_string(rd.r.ReadHandle()));
      continue;
    }
    const char* v = rd.r.ReadValueText();
    seen.push_back(std::to_string(c) + ":" + (v ? v : "?"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0:SECTION", "2:HEADER", "281:-56", "70:-3", "90:70000", "40:0.05", "5:47",
                                            "310:3:255", "1:two\r\nlines", "290:1", "10:1", "20:2", "30:3", "0:EOF"}));
}

TEST(DxfWriter, FailedWritesAreReportedAndTheOldFileStays) {
  // Every write is checked: a full device fails the flush.
  int full = ::open("/dev/full", O_WRONLY);
  if (full >= 0) {
    CRweBitWriter w;
    w.Reset(full);
    for (int i = 0; i < 5000; ++i) w.Text(1, "some text that fills the window");
    EXPECT_FALSE(w.Flush());
    EXPECT_TRUE(w.Failed());
    ::close(full);
  }
  std::string dir = testing::TempDir() + "dxf_safe";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/old.dxf";
  std::ofstream(path) << "old contents";
  {
    RWE_SafeOutput out;
    ASSERT_TRUE(out.Create(path.c_str()));
    ASSERT_EQ(::write(out.Fd(), "new", 3), 3);
    out.Abandon();  // a write failed: the save gives up
  }
  std::ifstream in(path);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "old contents");
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++files;
  EXPECT_EQ(files, 1u);  // no temporary file left behind
  {
    RWE_SafeOutput out;
    ASSERT_TRUE(out.Create(path.c_str()));
    ASSERT_EQ(::write(out.Fd(), "new", 3), 3);
    EXPECT_TRUE(out.Commit());
  }
  std::ifstream in2(path);
  std::string now((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
  EXPECT_EQ(now, "new");
  RWE_SafeOutput nowhere;
  EXPECT_FALSE(nowhere.Create("/nonexistent-dir/x.dxf"));
}

// With two processors the file a commit replaces is let go by a thread of
// its own: each commit still leaves the new bytes in place at once, and
// every replaced file is let go (none kept alive by the process), also a
// pipe in the target's place, which is replaced without being opened.
TEST(DxfOutput, ReplacedFilesAreLetGo) {
  const char* was = std::getenv("KADRIX40_THREADS");
  const std::string kept = was ? was : "";
  ::setenv("KADRIX40_THREADS", "2", 1);
  const std::string dir = testing::TempDir() + "dxf_release" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/drawing.dxf";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);  // a reader opening it would wait for a writer
  for (int i = 0; i < 12; ++i) {
    RWE_SafeOutput out;
    ASSERT_TRUE(out.Create(path.c_str()));
    const std::string text = "contents " + std::to_string(i) + std::string(size_t(i) * 5000, 'x');
    ASSERT_EQ(::write(out.Fd(), text.data(), text.size()), ssize_t(text.size()));
    ASSERT_TRUE(out.Commit());
    std::ifstream in(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), text);
  }
  RWE_SafeOutput::WaitForReleases();
  int held = 0;
  for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (!ec && target.rfind(dir, 0) == 0) ++held;
  }
  EXPECT_EQ(held, 0);
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++files;
  EXPECT_EQ(files, 1u);
  std::filesystem::remove_all(dir);
  if (was)
    ::setenv("KADRIX40_THREADS", kept.c_str(), 1);
  else
    ::unsetenv("KADRIX40_THREADS");
}

}  // namespace
