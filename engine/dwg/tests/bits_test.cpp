// The DWG bit codes as R13 to R2000 files use them: one table of streams
// (written as bits) and what each code reads from them, with the bits it
// consumes.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/dwg/dwg_bits.h"

namespace {

// Bytes of a stream written as '0'/'1' characters (others ignored), padded
// with zero bits to whole bytes.
std::vector<uint8_t> Stream(const std::string& bits) {
  std::vector<uint8_t> out;
  int n = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= uint8_t(0x80 >> (n % 8));
    ++n;
  }
  return out;
}
std::string Byte(unsigned v) {
  std::string s;
  for (int i = 7; i >= 0; --i) s += (v >> i) & 1 ? '1' : '0';
  return s + ' ';
}
std::string Bytes(std::initializer_list<unsigned> v) {
  std::string s;
  for (unsigned b : v) s += Byte(b);
  return s;
}
void* Alloc(size_t n) {
  static std::vector<std::vector<char>> kept;
  kept.emplace_back(n);
  return kept.back().data();
}
double DoubleOfBytes(const uint8_t b[8]) {
  double d;
  std::memcpy(&d, b, 8);
  return d;
}

struct Case {
  const char* name;
  std::string bits;
  std::function<double(CRweDwgBits&)> read;
  double expected;
  size_t consumed;  // bits
};

TEST(DwgBits, EveryCodeReadsAsTheFormatSays) {
  const double one = 1.0;
  uint8_t ddBytes[8];
  std::memcpy(ddBytes, &one, 8);
  // DD 10 with default 1.0 and bytes 1..6: b2 b3 b4 b5 b0 b1, then the
  // default's bytes 6 and 7.
  const uint8_t dd[8] = {3, 4, 5, 6, 1, 2, ddBytes[6], ddBytes[7]};
  const uint8_t dd01[8] = {1, 2, 3, 4, ddBytes[4], ddBytes[5], ddBytes[6], ddBytes[7]};
  const std::vector<Case> cases = {
      {"BS 11 is -1", "11", [](CRweDwgBits& b) { return b.ReadBitShort(); }, -1, 2},
      {"BS 10 is 0", "10", [](CRweDwgBits& b) { return b.ReadBitShort(); }, 0, 2},
      {"BS 01 is an unsigned byte", "01" + Byte(200), [](CRweDwgBits& b) { return b.ReadBitShort(); }, 200, 10},
      {"BS 00 is a short, low byte first", "00" + Bytes({0x34, 0x92}), [](CRweDwgBits& b) { return b.ReadBitShort(); },
       int16_t(0x9234), 18},
      {"BL 11 is -1", "11", [](CRweDwgBits& b) { return b.ReadBitLong(); }, -1, 2},
      {"BL 00 is a long", "00" + Bytes({1, 2, 3, 4}), [](CRweDwgBits& b) { return b.ReadBitLong(); }, 0x04030201, 34},
      {"BD 11 is 0.0 in two bits", "11", [](CRweDwgBits& b) { return b.ReadBitDouble(); }, 0.0, 2},
      {"BD 01 is 1.0", "01", [](CRweDwgBits& b) { return b.ReadBitDouble(); }, 1.0, 2},
      {"BD 00 is a raw double", "00" + Bytes({0, 0, 0, 0, 0, 0, 0x04, 0x40}),
       [](CRweDwgBits& b) { return b.ReadBitDouble(); }, 2.5, 66},
      {"DD 00 keeps the default", "00", [&](CRweDwgBits& b) { return b.ReadDoubleWithDefault(&one); }, 1.0, 2},
      {"DD 10 replaces bytes 4, 5 then 0 to 3", "10" + Bytes({1, 2, 3, 4, 5, 6}),
       [&](CRweDwgBits& b) { return b.ReadDoubleWithDefault(&one); }, DoubleOfBytes(dd), 50},
      {"DD 01 replaces bytes 0 to 3", "01" + Bytes({1, 2, 3, 4}),
       [&](CRweDwgBits& b) { return b.ReadDoubleWithDefault(&one); }, DoubleOfBytes(dd01), 34},
      {"DD 11 is a raw double", "11" + Bytes({0, 0, 0, 0, 0, 0, 0x04, 0x40}),
       [&](CRweDwgBits& b) { return b.ReadDoubleWithDefault(&one); }, 2.5, 66},
      {"RC at bit index 0 is the byte", Byte(0xA5), [](CRweDwgBits& b) { return b.ReadChar(); }, 0xA5, 8},
      {"RC at bit index 3 spans two bytes", "101" + Byte(0x5A),
       [](CRweDwgBits& b) {
         b.ReadBits(3);
         return b.ReadChar();
       },
       0x5A, 11},
      {"RS and RL are little-endian", Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}),
       [](CRweDwgBits& b) {
         const double s = b.ReadShort();
         return s * 4294967296.0 + b.ReadLong();
       },
       0x0201 * 4294967296.0 + 0x06050403, 48},
      {"3B is three bits, first most significant", "101", [](CRweDwgBits& b) { return b.ReadBits(3); }, 5, 3},
      {"MS 0x8001 0x0002 is 0x10001 in four bytes", Bytes({0x01, 0x80, 0x02, 0x00}),
       [](CRweDwgBits& b) { return b.ReadObjectSize(); }, 0x10001, 32},
      {"MS 0x0005 is 5 in two bytes", Bytes({0x05, 0x00, 0xFF, 0xFF}),
       [](CRweDwgBits& b) { return b.ReadObjectSize(); }, 5, 16},
      {"H with counter 2 and 01 2C is 0x12C", "0101 0010" + Bytes({0x01, 0x2C}),
       [](CRweDwgBits& b) {
         CRweHandleRef r;
         b.ReadHandle(&r);
         return r.code == 5 ? double(r.value) : -1.0;
       },
       0x12C, 24},
      {"H with counter 0 is 0", "0100 0000", [](CRweDwgBits& b) { return double(b.ReadHandleValue()); }, 0, 8},
      {"BLL is a count of bytes, little-endian", "010" + Bytes({0x34, 0x12}),
       [](CRweDwgBits& b) { return double(b.ReadBitLongLong()); }, 0x1234, 19},
      {"T of length 11 is 256 characters", "11" + std::string(256 * 8, '1'),
       [](CRweDwgBits& b) {
         const char* t = b.ReadText(Alloc);
         return t ? double(std::strlen(t)) : -1.0;
       },
       256, 2 + 256 * 8},
      {"T of length 0 is empty, not null", "10",
       [](CRweDwgBits& b) {
         const char* t = b.ReadText(Alloc);
         return t ? double(std::strlen(t)) : -1.0;
       },
       0, 2},
      {"T of length -2 is null", "00" + Bytes({0xFE, 0xFF}),
       [](CRweDwgBits& b) { return b.ReadText(Alloc) ? 1.0 : 0.0; }, 0, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data = Stream(c.bits);
    CRweDwgBits b(data.data(), data.size());
    b.BeginBits(0, data.size());
    EXPECT_EQ(c.read(b), c.expected);
    EXPECT_EQ(b.BitPos(), c.consumed);
    EXPECT_FALSE(b.Overrun());
  }
}

// RD and H at every bit position, with the file going on well past them
// (the reads that take eight bytes at once) and ending right after them
// (the reads a byte at a time): the same values and bits consumed.
TEST(DwgBits, RawDoublesAndHandlesAtEveryBitPosition) {
  const double value = -123.456;
  uint8_t raw[8];
  std::memcpy(raw, &value, 8);
  for (unsigned counter = 0; counter <= 8; ++counter)
    for (int shift = 0; shift < 8; ++shift)
      for (bool room : {true, false}) {
        SCOPED_TRACE(std::to_string(counter) + " value bytes, shift " + std::to_string(shift) +
                     (room ? ", bytes after" : ", at the end"));
        std::string bits(size_t(shift), '1');
        for (uint8_t b : raw) bits += Byte(b);
        bits += Byte(0x30 | counter);  // code 3
        uint64_t expected = 0;
        for (unsigned i = 0; i < counter; ++i) {
          bits += Byte(0xF1 - 16 * i);
          expected = expected << 8 | (0xF1 - 16 * i);
        }
        const size_t used = size_t(shift) + 64 + 8 + 8 * counter;
        std::vector<uint8_t> data = Stream(bits);
        if (room) data.resize(data.size() + 24, 0xFF);
        CRweDwgBits b(data.data(), data.size());
        b.BeginBits(0, room ? data.size() : (used + 7) / 8);
        b.ReadBits(shift);
        EXPECT_EQ(b.ReadDouble(), value);
        CRweHandleRef r;
        b.ReadHandle(&r);
        EXPECT_EQ(r.code, 3);
        EXPECT_EQ(r.value, expected);
        EXPECT_EQ(b.BitPos(), used);
        EXPECT_FALSE(b.Overrun());
      }
}

TEST(DwgBits, ModularCharsAndTheirBytes) {
  const uint8_t neg[] = {0x81, 0x41};
  CRweDwgBits b(neg, sizeof neg);
  int32_t count = 0;
  EXPECT_EQ(b.ReadModularChar(&count), -129);
  EXPECT_EQ(count, 2);
  const uint8_t pos[] = {0xE4, 0x00};  // 100 in a continued byte
  CRweDwgBits p(pos, sizeof pos);
  EXPECT_EQ(p.ReadModularChar(nullptr), 100);
  const uint8_t big[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  CRweDwgBits u(big, sizeof big);
  EXPECT_EQ(u.ReadModularCharU64(nullptr), 0x01FFFFFFFFFFFFFFull);
  // A value the file ends inside of reads nothing past the end.
  const uint8_t cut[] = {0x81, 0x82};
  CRweDwgBits c(cut, sizeof cut);
  EXPECT_EQ(c.ReadModularChar(nullptr), 0);
  EXPECT_EQ(c.BytePos(), 2u);
}

TEST(DwgBits, NoReadLeavesItsObject) {
  // Bytes after the object's end are never taken: a read there answers 0
  // and marks the overrun.
  const uint8_t data[] = {0xFF, 0xFF, 0xAB, 0xCD};
  CRweDwgBits b(data, sizeof data);
  b.BeginBits(0, 2);
  EXPECT_EQ(b.ReadShort(), -1);
  EXPECT_FALSE(b.Overrun());
  EXPECT_EQ(b.ReadChar(), 0);
  EXPECT_TRUE(b.Overrun());
  b.BeginBits(0, 2);
  b.ReadBits(14);
  EXPECT_EQ(b.ReadDouble(), 0.0);  // 64 bits asked, 2 left
  EXPECT_TRUE(b.Overrun());
  EXPECT_EQ(b.BitPos(), 16u);
  // A text longer than the object holds is no text.
  const uint8_t text[] = {0x00, 0x00, 0x40, 0x41, 0x41};  // BS 00, length 256
  CRweDwgBits t(text, sizeof text);
  t.BeginBits(0, sizeof text);
  EXPECT_EQ(t.ReadText(Alloc), nullptr);
  EXPECT_TRUE(t.Overrun());
  // Positions beyond the file are refused.
  EXPECT_FALSE(b.SeekFilePos(5));
  EXPECT_TRUE(b.SeekFilePos(4));
  EXPECT_EQ(b.ReadRawChar(), 0);
}

// The fast cursor against the bounded one: the same values and positions
// for every code, at every bit position, over random bytes; each op reads
// through either cursor type.
template <class Bits>
double ReadOp(Bits& b, int op, const double* def) {
  CRweHandleRef r;
  switch (op) {
    case 0: return b.ReadBit();
    case 1: return b.ReadBits(5);
    case 2: return b.ReadBits(32);
    case 3: return b.ReadChar();
    case 4: return b.ReadShort();
    case 5: return b.ReadLong();
    case 6: return b.ReadDouble();
    case 7: return b.ReadBitShort();
    case 8: return b.ReadBitLong();
    case 9: return b.ReadBitDouble();
    case 10: return b.ReadDoubleWithDefault(def);
    case 11: b.ReadHandle(&r); return r.code * 1e20 + double(r.value);
    case 12: return double(b.ReadBitLongLong());
    case 13: {
      const char* t = b.ReadText(Alloc);
      return t ? double(std::strlen(t)) + double(uint8_t(t[0])) * 1000 : -1.0;
    }
    case 14: b.SkipText(); return 0;
    default: return b.SkipIfNext(2, 2);
  }
}

// Bytes that end where an unreadable page begins: a load past them faults
// (the test sources are not instrumented, so this stands in for the
// sanitizers here).
class GuardedBytes {
 public:
  explicit GuardedBytes(size_t n) : n_(n) {
    page_ = size_t(sysconf(_SC_PAGESIZE));
    span_ = ((n + page_ - 1) / page_ + 1) * page_;
    void* m = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    map_ = m == MAP_FAILED ? nullptr : static_cast<uint8_t*>(m);
    if (map_) mprotect(map_ + span_ - page_, page_, PROT_NONE);
  }
  ~GuardedBytes() {
    if (map_) munmap(map_, span_);
  }
  uint8_t* data() const { return map_ ? map_ + span_ - page_ - n_ : nullptr; }

 private:
  size_t n_, page_ = 0, span_ = 0;
  uint8_t* map_ = nullptr;
};

TEST(DwgBits, FastCursorReadsAsTheBoundedOne) {
  std::mt19937 rng(96);
  const double def = 12.5;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    // The object ends 16 bytes before the file, which ends at a guard
    // page; handles of every length.
    const size_t size = 64 + rng() % 200;
    GuardedBytes data(size);
    ASSERT_NE(data.data(), nullptr);
    for (size_t k = 0; k < size; ++k) data.data()[k] = uint8_t(rng());
    CRweDwgBits slow(data.data(), size);
    slow.BeginBits(rng() % 8, size - 16);
    slow.ReadBits(int(rng() % 8));
    CRweDwgFastBits fast(slow);
    ASSERT_TRUE(fast.Usable());
    for (int i = 0; i < 40; ++i) {
      const int op = int(rng() % 16);
      const size_t before = slow.BitPos();
      const double a = ReadOp(slow, op, &def), b = ReadOp(fast, op, &def);
      if (slow.Overrun() || fast.Overrun()) {
        // Past the end: the fast cursor sees it too (its values may differ).
        EXPECT_TRUE(fast.Overrun()) << op << " at " << before;
        // Only where the end is near, but for a text's length.
        if (op != 13 && op != 14) {
          EXPECT_GE(before + 2, slow.BitEnd() - 64 * 2) << op;
        }
        break;
      }
      EXPECT_TRUE(a == b || (a != a && b != b)) << op << " at " << before;  // NaN doubles alike
      ASSERT_EQ(fast.BitPos(), slow.BitPos()) << op;
      EXPECT_FALSE(fast.Overrun());
    }
  }
}

TEST(DwgBits, FastCursorStaysInTheFileAndSeesAnOverrun) {
  // An object of 4 bytes, the file ending 16 bytes after it: reads far
  // past the object's (and the file's) end load nothing outside the file
  // and are seen.
  GuardedBytes data(50);
  ASSERT_NE(data.data(), nullptr);
  std::memset(data.data(), 0xFF, 50);
  CRweDwgBits b(data.data(), 50);
  b.BeginBits(30, 34);
  CRweDwgFastBits f(b);
  ASSERT_TRUE(f.Usable());
  EXPECT_EQ(f.ReadLong(), -1);
  EXPECT_FALSE(f.Overrun());
  EXPECT_EQ(f.BitsLeft(), 0u);
  for (int i = 0; i < 100; ++i) f.ReadDouble();
  EXPECT_TRUE(f.Overrun());
  // Moved back inside, the overrun stays, and the bounded cursor it is
  // handed to has it too.
  f.SetBitPos(30 * 8);
  EXPECT_TRUE(f.Overrun());
  f.StoreTo(&b);
  EXPECT_TRUE(b.Overrun());
  // A seek past the end ends there, overrun.
  b.BeginBits(30, 34);
  CRweDwgFastBits g(b);
  g.SkipBits(5, 0);
  EXPECT_EQ(g.BitPos(), 34u * 8);
  EXPECT_TRUE(g.Overrun());
  // An object that ends with the file: its reads are seen to overrun
  // early (its last bytes are read again by the bounded cursor), and no
  // load reaches past the file.
  b.BeginBits(40, 50);
  CRweDwgFastBits end(b);
  ASSERT_TRUE(end.Usable());
  for (int i = 0; i < 20; ++i) end.ReadBits(32);
  EXPECT_TRUE(end.Overrun());
  // A file too short for eight-byte loads is left to the bounded cursor.
  const uint8_t tiny[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  CRweDwgBits t(tiny, sizeof tiny);
  t.BeginBits(0, sizeof tiny);
  EXPECT_FALSE(CRweDwgFastBits::Fits(t));
}

}  // namespace
