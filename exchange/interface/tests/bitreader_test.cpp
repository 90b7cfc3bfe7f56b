// The DWG bit reader's codes, its overrun rule, the CRC and the id stack.
#include "exchange/interface/bitreader.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "exchange/interface/basedrawing.h"

namespace {

// Bits written as text ("01" then a byte as eight more digits) into bytes.
std::vector<unsigned char> Bits(const std::string& bits) {
  std::vector<unsigned char> out((bits.size() + 7) / 8, 0);
  size_t i = 0;
  for (char c : bits) {
    if (c == ' ') continue;
    if (c == '1') out[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
    ++i;
  }
  out.resize((i + 7) / 8);
  return out;
}

TEST(BitReader, ValuesOfEachCode) {
  {
    auto b = Bits("11");
    CBitReader r(b.data(), int32_t(b.size()));
    EXPECT_EQ(r.ReadBitShort(), -1);
  }
  {
    auto b = Bits("01 11001000");
    CBitReader r(b.data(), int32_t(b.size()));
    EXPECT_EQ(r.ReadBitShort(), 200);
  }
  {
    unsigned char b[] = {0x34, 0x12, 0x56, 0x78};
    CBitReader r(b, 4);
    EXPECT_EQ(r.ReadModularShort(), 0x1234u);
    EXPECT_EQ(r.GetBytePos(), 2);
  }
  {
    unsigned char b[] = {0x34, 0x92, 0x01, 0x00};
    CBitReader r(b, 4);
    EXPECT_EQ(r.ReadModularShort(), 0x9234u);
    EXPECT_EQ(r.GetBytePos(), 4);
  }
  {
    auto b = Bits("10 00000001 00000010");
    CBitReader r(b.data(), int32_t(b.size()));
    EXPECT_EQ(r.ReadCodedLong(), 0x0201u);
  }
  {
    auto b = Bits("11 01 00");
    CBitReader r(b.data(), int32_t(b.size()));
    EXPECT_EQ(r.ReadBitDouble(), 0.0);
    EXPECT_EQ(r.GetBitPos(), 2);
    EXPECT_EQ(r.ReadBitDouble(), 1.0);
  }
  {
    // 00 and the raw double 2.5 (0x4004000000000000), lowest byte first.
    auto b = Bits("00 00000000 00000000 00000000 00000000 00000000 00000000 00000100 01000000");
    CBitReader r(b.data(), int32_t(b.size()));
    EXPECT_EQ(r.ReadBitDouble(), 2.5);
  }
  struct Handle {
    const char* bits;
    const char* text;
    int bitsUsed;
  } handles[] = {
      {"0010 00000001 00101010", "12A", 20},
      {"0010 00000000 00000101", "005", 20},
      {"0000 11111111", "", 4},
      {"1001 11111111", "", 4},  // a count above 8 consumes nothing more
  };
  for (const Handle& h : handles) {
    SCOPED_TRACE(h.bits);
    auto b = Bits(h.bits);
    CBitReader r(b.data(), int32_t(b.size()));
    std::unique_ptr<char[]> text(r.ReadHandleText());
    EXPECT_STREQ(text.get(), h.text);
    EXPECT_EQ(r.GetBytePos() * 8 + r.GetBitPos(), h.bitsUsed);
  }
  {
    auto b = Bits("0101 0000");
    CBitReader r(b.data(), int32_t(b.size()));
    KDW_HandleRef ref{-1, 99};
    EXPECT_EQ(r.ReadHandleRef(&ref), 1);
    EXPECT_EQ(ref.code, 5);
    EXPECT_EQ(ref.value, 0u);
  }
}

TEST(BitReader, CountedTextOfCodeElevenReads256Bytes) {
  std::vector<unsigned char> b(300, 0x41);
  b[0] = 0xC0 | 0x10;  // 11, then the text's bytes start two bits in
  CBitReader r(b.data(), int32_t(b.size()));
  const CString& s = r.ReadTextString();
  EXPECT_EQ(s.GetLength(), 256);
  EXPECT_EQ(r.GetBytePos(), 256);
  EXPECT_FALSE(r.Overrun());
  // A count beyond the data gives an empty text and the overrun flag.
  std::vector<unsigned char> c = Bits("01 00001010 01000001");
  CBitReader r2(c.data(), int32_t(c.size()));
  EXPECT_STREQ(r2.ReadTextString(), "");
  EXPECT_TRUE(r2.Overrun());
}

TEST(BitReader, OverrunsReadZerosAndStay) {
  unsigned char b[] = {0x00, 0x0F};
  CBitReader r(b, 2);
  r.SetPosition(1, 4);
  EXPECT_EQ(r.ReadBits(4), 0xFu);
  EXPECT_FALSE(r.Overrun());
  EXPECT_EQ(r.ReadBit(), 0);
  EXPECT_TRUE(r.Overrun());
  EXPECT_EQ(r.GetBytePos(), 2);
  EXPECT_EQ(r.ReadBitShort(), 0);
  EXPECT_EQ(r.ReadRawDouble(), 0.0);
  EXPECT_STREQ(r.ReadFixedText(3), "");
  // Moving past the end keeps the position.
  CBitReader m(b, 2);
  m.Advance(1, 3);
  m.Advance(5, 0);
  EXPECT_EQ(m.GetBytePos(), 1);
  EXPECT_EQ(m.GetBitPos(), 3);
  EXPECT_TRUE(m.Overrun());
  // A record reader takes its size from the record's first word.
  unsigned char rec[] = {0x02, 0x00, 0xAA, 0xBB, 0x12, 0x34};
  CBitReader rr(rec);
  EXPECT_EQ(rr.GetSize(), 6);
}

uint16_t ReferenceCrc(const std::vector<unsigned char>& d) {
  uint16_t reg = 0xC0C1;
  for (unsigned char c : d) {
    reg ^= c;
    for (int k = 0; k < 8; ++k) reg = (reg & 1) ? uint16_t((reg >> 1) ^ 0xA001) : uint16_t(reg >> 1);
  }
  return reg;
}

TEST(DwgCrc, MatchesTheBitwiseRegister) {
  EXPECT_EQ(KDW_DwgCrc(nullptr, 0), 0xC0C1);
  std::mt19937 rng(7);
  std::vector<size_t> lengths = {1000u, 65535u};
  // Every tail of the eight-byte steps, and every head before one to four
  // folded sixteen-byte blocks.
  for (size_t n = 1; n <= 80; ++n) lengths.push_back(n);
  for (size_t n : lengths) {
    std::vector<unsigned char> d(n);
    for (auto& c : d) c = static_cast<unsigned char>(rng());
    EXPECT_EQ(KDW_DwgCrc(d.data(), uint32_t(n)), ReferenceCrc(d)) << n;
    // With bytes behind the message that must not count.
    std::vector<unsigned char> room(d);
    room.resize(n + 16, 0xA5);
    EXPECT_EQ(KDW_DwgCrcReadable16(room.data(), uint32_t(n)), ReferenceCrc(d)) << n;
  }
  EXPECT_EQ(KDW_DwgCrcReadable16(nullptr, 0), 0xC0C1);
  // The fill byte stands in both halves of the starting register.
  unsigned char one = 0x31;
  EXPECT_EQ(KDW_CrcCompute(0, &one, 0, 0x12, 1, 0x8005), 0x1212);
}

TEST(EntityIdStack, AStackedZeroIsNotAnEmptyStack) {
  CEntityIdStack s;
  EXPECT_EQ(s.Pop(), 0);
  s.Push(0);
  s.Push(KDW_PackEntityId(3, 7));
  EXPECT_TRUE(s.HoldsBlock(3));
  EXPECT_TRUE(s.HoldsBlock(0));
  EXPECT_FALSE(s.HoldsBlock(-1));
  EXPECT_EQ(s.Pop(), KDW_PackEntityId(3, 7));
  EXPECT_FALSE(s.IsEmpty());
  EXPECT_EQ(s.Pop(), 0);
  EXPECT_TRUE(s.IsEmpty());
  for (int i = 0; i < 1000; ++i) s.Push(i);
  EXPECT_EQ(s.GetCount(), 1000);
  EXPECT_EQ(s.Pop(), 999);
}

}  // namespace
