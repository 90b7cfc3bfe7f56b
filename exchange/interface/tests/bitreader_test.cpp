// The DWG bit reader's codes, its overrun rule, the CRC and the id stack.
#include "exchange/interface/bitreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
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

// Every code read as the format gives it, from single bits alone: the
// oracle of the reader's word-wise reads.
struct BitByBit {
  CBitReader& r;
  uint64_t Bits(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | uint64_t(r.ReadBit());
    return v;
  }
  uint64_t LowFirst(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= Bits(8) << (8 * i);
    return v;
  }
};

// A handle's text from single bits: its count, then its bytes in
// hexadecimal, a first 0 digit left out.
template <class Bits>
std::string HandleTextOfBits(Bits& b) {
  std::string text;
  const uint64_t bytes = b.Bits(4);
  for (uint64_t i = 0; bytes <= 8 && i < bytes; ++i) {
    const uint64_t byte = b.Bits(8);
    if (i || byte >> 4) text += "0123456789ABCDEF"[byte >> 4];
    text += "0123456789ABCDEF"[byte & 15];
  }
  return text;
}

// The values read from the 64-bit window inside a record and those read
// near its end, where the reader takes what is left, are those of the
// bits one by one: one run of every code at each bit offset, over a record
// with room behind it and over the same bytes cut where the run ends.
TEST(BitReader, WordWiseReadsAreTheBitsOneByOne) {
  std::mt19937 random(7);
  std::vector<unsigned char> bytes(400);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
  auto asBits = [](double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
  };
  auto run = [&](CBitReader& r, int lead) {
    std::vector<uint64_t> out;
    r.ReadBits(lead);
    for (int round = 0; round < 3; ++round) {
      for (int n = 1; n <= 32; ++n) out.push_back(r.ReadBits(n));
      out.push_back(r.ReadByte());
      out.push_back(uint16_t(r.ReadRawShort()));
      out.push_back(r.ReadRawLong());
      out.push_back(asBits(r.ReadRawDouble()));
      out.push_back(uint32_t(r.ReadBitShort()));
      out.push_back(asBits(r.ReadBitDouble()));
      KDW_HandleRef ref{0, 0};
      r.ReadHandleRef(&ref);
      out.push_back(uint64_t(ref.code) << 32 | ref.value);
      char text[17];
      r.ReadHandleText(text);
      out.push_back(std::hash<std::string>{}(text));
    }
    out.push_back(uint64_t(r.GetBytePos()) * 8 + uint64_t(r.GetBitPos()));
    return out;
  };
  auto oracle = [&](CBitReader& r, int lead) {
    BitByBit b{r};
    std::vector<uint64_t> out;
    b.Bits(lead);
    for (int round = 0; round < 3; ++round) {
      for (int n = 1; n <= 32; ++n) out.push_back(b.Bits(n));
      out.push_back(b.Bits(8));
      out.push_back(b.LowFirst(2));
      out.push_back(b.LowFirst(4));
      out.push_back(b.LowFirst(8));
      const uint64_t shortCode = b.Bits(2);
      out.push_back(shortCode == 0   ? uint32_t(int32_t(int16_t(b.LowFirst(2))))
                    : shortCode == 1 ? uint32_t(b.Bits(8))
                    : shortCode == 2 ? 0u
                                     : uint32_t(-1));
      const uint64_t doubleCode = b.Bits(2);
      out.push_back(doubleCode == 0 ? b.LowFirst(8) : asBits(doubleCode == 1 ? 1.0 : 0.0));
      const uint64_t code = b.Bits(4), count = b.Bits(4);
      uint32_t value = 0;
      for (uint64_t i = 0; count <= 8 && i < count; ++i) value = value << 8 | uint32_t(b.Bits(8));
      out.push_back(code << 32 | value);
      out.push_back(std::hash<std::string>{}(HandleTextOfBits(b)));
    }
    out.push_back(uint64_t(r.GetBytePos()) * 8 + uint64_t(r.GetBitPos()));
    return out;
  };
  for (int lead = 0; lead < 8; ++lead) {
    SCOPED_TRACE(lead);
    CBitReader roomy(bytes.data(), int32_t(bytes.size()));
    const std::vector<uint64_t> inside = run(roomy, lead);
    CBitReader single(bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(oracle(single, lead), inside);
    const int32_t used = int32_t((inside.back() + 7) / 8);
    ASSERT_LT(used + 16, int32_t(bytes.size()));
    CBitReader cut(bytes.data(), used);
    EXPECT_EQ(run(cut, lead), inside);
    EXPECT_FALSE(cut.Overrun());
  }
}

TEST(BitReader, HandleTextsAsNumbers) {
  struct Case {
    const char* text;
    int read;
    uint32_t value;
  } cases[] = {
      {"12A", 1, 0x12A},
      {"ffFF", 1, 0xFFFF},
      {"123456789ABCDEF0", 1, 0x9ABCDEF0},
      {"0x1F", 1, 0x1F},
      {" 1A", 1, 0x1A},
      {"-1", 1, 0xFFFFFFFF},
      {"1A;", 1, 0x1A},
      {"", 0, 77},
      {"G1", 0, 77},
      {"11112222333344445", 1, 0xFFFFFFFF},  // past 64 bits: the largest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t v = 77;
    EXPECT_EQ(KDW_ParseHandle(c.text, &v), c.read);
    EXPECT_EQ(v, c.value);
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
  // Into a string, aligned or not, as the heap copy reads: up to its first
  // zero byte, empty past the end.
  struct Case {
    const char* bits;
    int lead;  // bits read before the text
    const char* text;
  } cases[] = {
      {"01 00000010 01000001 01000010", 0, "AB"},
      {"1 01 00000010 01000001 01000010", 1, "AB"},
      {"01 00000011 01000001 00000000 01000010", 0, "A"},
      {"01 00000011 01000001 01000010", 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bits);
    std::vector<unsigned char> t = Bits(k.bits);
    CBitReader copy(t.data(), int32_t(t.size())), into(t.data(), int32_t(t.size()));
    copy.ReadBits(k.lead), into.ReadBits(k.lead);
    std::unique_ptr<char[]> heap(copy.ReadText());
    std::string text = "old";
    into.ReadText(&text);
    EXPECT_EQ(text, k.text);
    EXPECT_STREQ(heap.get(), k.text);
    EXPECT_EQ(into.GetBytePos() * 8 + into.GetBitPos(), copy.GetBytePos() * 8 + copy.GetBitPos());
    EXPECT_EQ(into.Overrun(), copy.Overrun());
  }
  // Longer texts at every bit offset, with room behind them, ending at the
  // data's last byte, or cut by it; one with a zero byte inside.
  std::mt19937 random(5);
  for (int lead = 0; lead < 8; ++lead) {
    for (int length : {6, 7, 8, 13, 14, 15, 22, 40}) {
      for (int behind : {-1, 0, 1, 9}) {
        for (bool zero : {false, true}) {
          SCOPED_TRACE(std::to_string(lead) + " " + std::to_string(length) + " " + std::to_string(behind) +
                       (zero ? " with a zero" : ""));
          std::string bits(size_t(lead), '0');
          bits += "01";  // a count of one byte
          for (int k = 7; k >= 0; --k) bits += (length >> k & 1) ? '1' : '0';
          for (int c = 0; c < length; ++c) {
            const int ch = zero && c == length / 2 ? 0 : 0x21 + int(random() % 90);
            for (int k = 7; k >= 0; --k) bits += (ch >> k & 1) ? '1' : '0';
          }
          const size_t used = (bits.size() + 7) / 8;
          std::vector<unsigned char> t(used + size_t(std::max(behind, 0)), 0x5A);
          for (size_t k = 0; k < bits.size(); ++k)
            t[k / 8] = uint8_t(bits[k] == '1' ? t[k / 8] | (0x80 >> (k % 8)) : t[k / 8] & ~(0x80 >> (k % 8)));
          const int32_t size = int32_t(behind < 0 ? used - 1 : t.size());
          CBitReader copy(t.data(), size), into(t.data(), size);
          copy.ReadBits(lead), into.ReadBits(lead);
          std::unique_ptr<char[]> heap(copy.ReadText());
          std::string text = "old";
          into.ReadText(&text);
          EXPECT_EQ(text, heap.get());
          EXPECT_EQ(text.empty(), behind < 0);
          EXPECT_EQ(into.GetBytePos() * 8 + into.GetBitPos(), copy.GetBytePos() * 8 + copy.GetBitPos());
          EXPECT_EQ(into.Overrun(), copy.Overrun());
        }
      }
    }
  }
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

// The reader's overrun rule read from single bits: a bit past the end reads
// 0, sets the flag and leaves the position at the end; a bit short reads 0
// and a raw double 0.0 once the flag is set, a bit double's 1.0 still 1.0.
struct OverrunModel {
  const std::vector<unsigned char>& bytes;
  int64_t pos;
  bool overrun;
  uint64_t Bit() {
    if (pos >= int64_t(bytes.size()) * 8) return overrun = true, 0;
    const uint64_t b = bytes[size_t(pos >> 3)] >> (7 - (pos & 7)) & 1;
    ++pos;
    return b;
  }
  uint64_t Bits(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | Bit();
    return v;
  }
  uint64_t LowFirst(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= Bits(8) << (8 * i);
    return v;
  }
  uint64_t RawDouble() {
    const uint64_t v = LowFirst(8);
    return overrun ? 0 : v;
  }
};

uint64_t DoubleBits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// Three bit doubles read at once give what three reads one after another
// give (values, position, and zeros for raw ones once the flag is set),
// whatever their codes, at every bit offset well inside a record.
TEST(BitReader, ThreeBitDoublesAsThreeReads) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<unsigned char> bytes(48);
    for (unsigned char& c : bytes) c = static_cast<unsigned char>(random());
    for (int bit = 0; bit < 8; ++bit) {
      for (bool flagged : {false, true}) {
        CBitReader one(bytes.data(), int32_t(bytes.size())), three(bytes.data(), int32_t(bytes.size()));
        for (CBitReader* r : {&one, &three}) {
          r->SetPosition(1, bit);
          if (flagged) r->SetPosition(int32_t(bytes.size()) + 1, bit);
          if (flagged) r->SetPosition(1, bit);
        }
        double a[3], b[3];
        for (double& v : a) v = one.ReadBitDouble();
        three.Read3BitDouble(b);
        SCOPED_TRACE("trial " + std::to_string(trial) + " bit " + std::to_string(bit));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(DoubleBits(a[k]), DoubleBits(b[k])) << k;
        EXPECT_EQ(one.GetBytePos() * 8 + one.GetBitPos(), three.GetBytePos() * 8 + three.GetBitPos());
        EXPECT_EQ(one.Overrun(), flagged);
        EXPECT_EQ(three.Overrun(), flagged);
      }
    }
  }
}

// Every kind of read started at each bit offset in the last bytes of a
// record and past its end, with and without the flag set before (by a
// refused move, which keeps the position): the value, position and flag
// of the bits one by one.
TEST(BitReader, ReadsRunningPastTheEndFollowTheOverrunRule) {
  struct Kind {
    const char* name;
    uint64_t (*read)(CBitReader&);
    uint64_t (*model)(OverrunModel&);
  } kinds[] = {
      {"bits 13", [](CBitReader& r) -> uint64_t { return r.ReadBits(13); }, [](OverrunModel& m) { return m.Bits(13); }},
      {"byte", [](CBitReader& r) -> uint64_t { return r.ReadByte(); }, [](OverrunModel& m) { return m.Bits(8); }},
      {"raw short", [](CBitReader& r) -> uint64_t { return uint16_t(r.ReadRawShort()); },
       [](OverrunModel& m) { return m.LowFirst(2); }},
      {"raw long", [](CBitReader& r) -> uint64_t { return r.ReadRawLong(); },
       [](OverrunModel& m) { return m.LowFirst(4); }},
      {"raw double", [](CBitReader& r) { return DoubleBits(r.ReadRawDouble()); },
       [](OverrunModel& m) { return m.RawDouble(); }},
      {"bit short", [](CBitReader& r) -> uint64_t { return uint32_t(r.ReadBitShort()); },
       [](OverrunModel& m) -> uint64_t {
         const uint64_t code = m.Bits(2);
         const uint32_t v = code == 0   ? uint32_t(int32_t(int16_t(m.LowFirst(2))))
                            : code == 1 ? uint32_t(m.Bits(8))
                            : code == 2 ? 0u
                                        : uint32_t(-1);
         return m.overrun ? 0 : v;
       }},
      {"bit double", [](CBitReader& r) { return DoubleBits(r.ReadBitDouble()); },
       [](OverrunModel& m) {
         const uint64_t code = m.Bits(2);
         return code == 0 ? m.RawDouble() : DoubleBits(code == 1 ? 1.0 : 0.0);
       }},
      {"modular short", [](CBitReader& r) -> uint64_t { return r.ReadModularShort(); },
       [](OverrunModel& m) -> uint64_t {
         const uint64_t w = m.LowFirst(4);
         if (w & 0x8000) return (w >> 16) * 32768 + (w & 32767);
         if (!m.overrun) m.pos -= 16;
         return w & 32767;
       }},
      {"handle",
       [](CBitReader& r) -> uint64_t {
         KDW_HandleRef h{0, 0};
         r.ReadHandleRef(&h);
         return uint64_t(h.code) << 32 | h.value;
       },
       [](OverrunModel& m) -> uint64_t {
         const uint64_t code = m.Bits(4), n = m.Bits(4);
         uint32_t v = 0;
         for (uint64_t i = 0; n <= 8 && i < n; ++i) v = v << 8 | uint32_t(m.Bits(8));
         return code << 32 | v;
       }},
      {"handle text",
       [](CBitReader& r) -> uint64_t {
         char text[17];
         r.ReadHandleText(text);
         return std::hash<std::string>{}(text);
       },
       [](OverrunModel& m) -> uint64_t { return std::hash<std::string>{}(HandleTextOfBits(m)); }},
  };
  std::mt19937 random(11);
  // Records shorter and longer than the reader's eight-byte window; the
  // all-ones one makes every code 11 and every handle count 15.
  std::vector<std::vector<unsigned char>> records = {std::vector<unsigned char>(24, 0xFF)};
  for (size_t size : {3u, 12u, 24u}) {
    records.emplace_back(size);
    for (unsigned char& c : records.back()) c = static_cast<unsigned char>(random());
  }
  for (const Kind& k : kinds) {
    for (const std::vector<unsigned char>& bytes : records) {
      const int32_t size = int32_t(bytes.size());
      for (int32_t byte = size > 12 ? size - 12 : 0; byte <= size; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
          for (bool flagged : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + " size " + std::to_string(size) + " at " + std::to_string(byte) + "." +
                         std::to_string(bit) + (flagged ? " flagged" : ""));
            CBitReader r(bytes.data(), size);
            r.SetPosition(byte, bit);
            if (flagged) r.Advance(size + 1, 0);
            OverrunModel m{bytes, int64_t(byte) * 8 + bit, flagged || byte > size};
            ASSERT_EQ(r.Overrun(), m.overrun);
            EXPECT_EQ(k.read(r), k.model(m));
            EXPECT_EQ(int64_t(r.GetBytePos()) * 8 + r.GetBitPos(), m.pos);
            EXPECT_EQ(r.Overrun(), m.overrun);
          }
        }
      }
    }
  }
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
