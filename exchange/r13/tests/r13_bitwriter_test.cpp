// The R13 bit writer: its codes as bytes, and read back by the bit reader.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/r13/r13bitwriter.h"

namespace {

// Counts a started last byte as a whole one, since GetByteLength() does: 3 bits and a byte make 11
// bits, so two values come back. The bytes become ints so that 0xF5 compares as 245 and a failure
// prints numbers.
std::vector<int> Bytes(const CBitWriter& w) {
  const unsigned char* p = w.GetData();
  return std::vector<int>(p, p + w.GetByteLength());
}

// The first n bits as 0/1 characters.
std::string Bits(const CBitWriter& w, int n) {
  std::string s;
  // Bit i sits in byte i / 8, counted from its most significant end: i = 10 is byte 1 shifted
  // right by 5. The caller keeps n within the written bytes.
  for (int i = 0; i < n; ++i) s += char('0' + ((w.GetData()[i / 8] >> (7 - i % 8)) & 1));
  return s;
}

// A fresh writer per case makes its code start at bit 0, so the expected strings can be read
// straight off. Values wider than a byte go out low byte first: 256 as a bit short is 00, then
// 00000000, then 00000001.
TEST(R13BitWriter, CodesAsBits) {
  struct Case {
    const char* name;
    std::function<void(CBitWriter&)> write;
    const char* bits;
  } cases[] = {
      {"BS 0", [](CBitWriter& w) { w.WriteBitShort(0); }, "10"},
      {"BS -1", [](CBitWriter& w) { w.WriteBitShort(-1); }, "11"},
      {"BS 255", [](CBitWriter& w) { w.WriteBitShort(255); },
       "01"
       "11111111"},
      {"BS 256", [](CBitWriter& w) { w.WriteBitShort(256); },
       "00"
       "00000000"
       "00000001"},
      {"BS -2", [](CBitWriter& w) { w.WriteBitShort(-2); },
       "00"
       "11111110"
       "11111111"},
      {"BD 0", [](CBitWriter& w) { w.WriteBitDouble(0.0); }, "10"},
      {"BD -0", [](CBitWriter& w) { w.WriteBitDouble(-0.0); }, "10"},
      {"BD NaN", [](CBitWriter& w) { w.WriteBitDouble(std::numeric_limits<double>::quiet_NaN()); }, "10"},
      {"BD 1", [](CBitWriter& w) { w.WriteBitDouble(1.0); }, "01"},
      {"BD 1.5", [](CBitWriter& w) { w.WriteBitDouble(1.5); },
       "00"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "11111000"
       "00111111"},
      {"empty text", [](CBitWriter& w) { w.WriteText(""); }, "10"},
      {"null text", [](CBitWriter& w) { w.WriteText(nullptr); }, "10"},
      {"text AB", [](CBitWriter& w) { w.WriteText("AB"); },
       "01"
       "00000010"
       "01000001"
       "01000010"},
      {"own handle 1F",
       [](CBitWriter& w) {
         // WriteHandleText() starts at the four-bit byte count, so the code in front of it is
         // written by hand here. "1F" alone adds 0001 and one byte.
         w.WriteBits(0, 4);
         w.WriteHandleText("1F");
       },
       "0000"
       "0001"
       "00011111"},
      {"handle text 00A", [](CBitWriter& w) { w.WriteHandleText("00A"); },
       "0010"
       "00000000"
       "00001010"},
      {"handle text empty", [](CBitWriter& w) { w.WriteHandleText(""); }, "0000"},
      {"handle 0x100", [](CBitWriter& w) { w.WriteHandleValue(0x100); },
       "0010"
       "00000001"
       "00000000"},
      {"handle 0", [](CBitWriter& w) { w.WriteHandleValue(0); }, "0000"},
      {"ref 4.2A",
       [](CBitWriter& w) {
         // The reference writes its own code: 4 as 0100, then one byte counted as 0001, then 2A.
         w.WriteHandleRef({4, 0x2A});
       },
       "0100"
       "0001"
       "00101010"},
      {"bits 5 of 3", [](CBitWriter& w) { w.WriteBits(5, 3); }, "101"},
      {"bits n 0",
       [](CBitWriter& w) {
         // A count of 0 must add nothing, even with bits set in the value. If it did add some, the
         // 1 written next would not be the first bit.
         w.WriteBits(7, 0);
         w.WriteBit(1);
       },
       "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBitWriter w;
    c.write(w);
    const std::string want = c.bits;
    // The length is exact in bits, not rounded up: BS 255 is 2 + 8 = 10 bits although it takes two
    // bytes.
    EXPECT_EQ(w.GetBitLength(), int(want.size()));
    EXPECT_EQ(Bits(w, int(want.size())), want);
    // The unwritten low bits of the last byte stay 0.
    EXPECT_EQ(Bits(w, w.GetByteLength() * 8).substr(want.size()),
              std::string(w.GetByteLength() * 8 - want.size(), '0'));
  }
}

TEST(R13BitWriter, ByteAfterBitsSplitsAndAlignCountsStartedByte) {
  CBitWriter w;
  w.WriteBits(7, 3);
  // 111 followed by 10101011 regroups as 11110101 and 01100000, which are F5 and 60 with five
  // unused zero bits.
  w.WriteByte(char(0xAB));
  EXPECT_EQ(Bytes(w), (std::vector<int>{0xF5, 0x60}));
  EXPECT_EQ(w.GetBitPos(), 3);
  EXPECT_EQ(w.GetByteLength(), 2);
  w.AlignByte();
  EXPECT_EQ(w.GetBytePos(), 2);
  EXPECT_EQ(w.GetBitPos(), 0);
  w.AlignByte();  // already aligned: stays
  EXPECT_EQ(w.GetBytePos(), 2);
  // Raw values go low byte first, so 0x1234 becomes 34 12 at bytes 2 and 3.
  w.WriteRawShort(0x1234);
  w.WriteRawLong(0x0A0B0C0D);
  EXPECT_EQ(Bytes(w), (std::vector<int>{0xF5, 0x60, 0x34, 0x12, 0x0D, 0x0C, 0x0B, 0x0A}));
  // The size word patched in front; the write position stays.
  w.PutShortAt(0x0102, 0);
  // 0x0102 replaces F5 60 by 02 01, and the length is still 8 because patching is not appending.
  EXPECT_EQ(Bytes(w), (std::vector<int>{0x02, 0x01, 0x34, 0x12, 0x0D, 0x0C, 0x0B, 0x0A}));
  EXPECT_EQ(w.GetByteLength(), 8);
}

TEST(R13BitWriter, LongRecordKeepsEveryByteAcrossGrowth) {
  // A bit off alignment, so every byte straddles two, past several growths.
  CBitWriter w;
  w.WriteBit(1);
  const int n = 5000;
  for (int i = 0; i < n; ++i) w.WriteByte(char(i * 7 + 3));
  // 1 + 5000 * 8 bits leave one bit in a last byte, hence n + 1. A shorter buffer must stop the
  // test before the reader runs over it.
  ASSERT_EQ(w.GetByteLength(), n + 1);
  CBitReader r(w.GetData(), w.GetByteLength());
  EXPECT_EQ(r.ReadBit(), 1);
  int bad = 0;
  // i * 7 + 3 passes 255 early on, so the cast wraps it as the char did when written. Mismatches
  // are counted to give one failure instead of thousands.
  for (int i = 0; i < n; ++i) bad += r.ReadByte() != uint8_t(i * 7 + 3);
  EXPECT_EQ(bad, 0);
  // Aligned: byte 1024, the first of the grown block, too.
  CBitWriter a;
  std::vector<char> block(3000);
  // The values run from 1 to 251, never 0, so a byte lost to zeroed memory shows. Byte 1024 has to
  // be 20 + 1 = 21.
  for (size_t i = 0; i < block.size(); ++i) block[i] = char(i % 251 + 1);
  a.WriteBytes(block.data(), int(block.size()));
  ASSERT_EQ(a.GetByteLength(), 3000);
  EXPECT_EQ(a.GetData()[1024], uint8_t(1024 % 251 + 1));
  EXPECT_EQ(std::vector<char>(a.GetData(), a.GetData() + 3000), block);
}

TEST(R13BitWriter, ReaderReadsBackWhatWasWritten) {
  const double doubles[] = {0.0, 1.0, -1.0, 1.5, 3.14159265359, -1e300, 1e-300, 2.0};
  const int16_t shorts[] = {0, -1, 1, 255, 256, -2, 32767, -32768, 1000};
  const char* texts[] = {"", "A", "LAYER0", "長い名前"};
  // These stand on both sides of the steps in byte count: 0xFF needs one byte, 0x100 two, 0x10000
  // three and 0x1000000 four.
  const uint32_t handles[] = {0, 1, 0xFF, 0x100, 0xFFFF, 0x10000, 0xFFFFFF, 0x1000000, 0xFFFFFFFF};
  CBitWriter w;
  w.WriteBit(1);  // everything off alignment
  for (double d : doubles) w.WriteBitDouble(d);
  for (int16_t s : shorts) w.WriteBitShort(s);
  for (const char* t : texts) w.WriteText(t);
  // The remainder keeps the code between 0 and 12, which fits its four bits.
  for (uint32_t h : handles) w.WriteHandleRef({int16_t(h % 13), h});
  w.Write3BitDouble(1.0, 0.0, 7.25);
  w.WriteRawDouble(-2.5);
  w.WriteBits(0, 4);
  w.WriteHandleText("2A1");

  // Nothing in the stream marks where a value starts, so the reads below must follow the order of
  // the writes. One code read with a wrong width spoils what comes after it.
  CBitReader r(w.GetData(), w.GetByteLength());
  EXPECT_EQ(r.ReadBit(), 1);
  for (double d : doubles) EXPECT_EQ(r.ReadBitDouble(), d);
  for (int16_t s : shorts) EXPECT_EQ(r.ReadBitShort(), s);
  for (const char* t : texts) {
    char* got = r.ReadText();
    EXPECT_STREQ(got, t);
    // ReadText() hands over an array that the caller frees with delete[], as ReadHandleText() does
    // below.
    delete[] got;
  }
  for (uint32_t h : handles) {
    KDW_HandleRef ref{};
    r.ReadHandleRef(&ref);
    EXPECT_EQ(ref.code, int16_t(h % 13));
    EXPECT_EQ(ref.value, h);
  }
  double p[3];
  r.Read3BitDouble(p);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[1], 0.0);
  EXPECT_EQ(p[2], 7.25);
  EXPECT_EQ(r.ReadRawDouble(), -2.5);
  EXPECT_EQ(r.ReadBits(4), 0u);
  char* h = r.ReadHandleText();
  uint32_t v = 0;
  // Compared as a number, so a leading zero in the text does not matter.
  KDW_ParseHandle(h, &v);
  delete[] h;
  EXPECT_EQ(v, 0x2A1u);
  EXPECT_FALSE(r.Overrun());
}

}  // namespace
