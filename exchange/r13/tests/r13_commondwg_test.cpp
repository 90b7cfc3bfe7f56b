// The common data and references of DWG R13 entity records: records built
// bit by bit here, in the usual form that the reader takes in one window
// and in every other form of its flags, at each bit offset of the
// references and with a record's end close behind them, read back as
// written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/cdb.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13entitydwg.h"

namespace {

// Bits most significant first, as the reader takes them.
struct Bits {
  std::string s;
  void Put(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) s += char('0' + ((v >> i) & 1));
  }
  void Bytes(const std::vector<uint8_t>& b) {
    for (uint8_t x : b) Put(x, 8);
  }
  void RL(uint32_t v) {
    for (int i = 0; i < 4; ++i) Put(v >> (8 * i) & 0xFF, 8);
  }
  // code: the bit code to write the value with (0 raw, 1 byte, 2 zero, 3 -1).
  void BS(int v, int code) {
    Put(uint64_t(code), 2);
    if (code == 0) Put(uint32_t(v) & 0xFF, 8), Put(uint32_t(v) >> 8 & 0xFF, 8);
    if (code == 1) Put(uint32_t(v), 8);
  }
  void BD(double v) {
    if (v == 0.0) return Put(2, 2);
    if (v == 1.0) return Put(1, 2);
    Put(0, 2);
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) Put(u >> (8 * i) & 0xFF, 8);
  }
  void H(int code, const std::vector<uint8_t>& b) {
    Put(uint64_t(code), 4);
    Put(b.size(), 4);
    Bytes(b);
  }
};

struct Case {
  const char* name;
  std::vector<uint8_t> handle;
  int typeCode;  // the bit code of the object type (1 byte, 0 raw short)
  int eedCode;   // the closing size's code: 2 (0), 3 (-1), 1 (a byte 0)
  bool eed;      // one block of extended data before it
  int preview;   // bytes of a preview image (none: 0)
  int mode;      // the two space bits: 2 model, 1 paper, 0 owned
  int reactors;  // 0 none; 1 counted in a byte; 2 in a raw long
  int bylayer, nolinks;
  int colorCode;
  double ltscale;
  int xdictBytes;
  int tail;  // bytes of the record behind its last reference
  int invisible = 0;
};

// The colour each bit code of the case writes.
int Color(int code) { return code == 0 ? 256 : code == 1 ? 7 : code == 2 ? 0 : -1; }

// A LINE record of the case, its references pad bits further on (the data
// size, in *dataBitsOut, counts them).
std::string Record(const Case& c, int pad, uint32_t* dataBitsOut) {
  Bits b;
  b.BS(19, c.typeCode);
  b.H(0, c.handle);
  if (c.eed) {
    b.BS(3, 1);
    b.Put(0x51, 8);
    b.Bytes({0x12, 0x70, 0x00, 0x05});
  }
  b.BS(c.eedCode == 3 ? -1 : 0, c.eedCode);
  b.Put(c.preview ? 1 : 0, 1);
  if (c.preview) {
    b.RL(uint32_t(c.preview));
    b.Bytes(std::vector<uint8_t>(size_t(c.preview), 0xA5));
  }
  const size_t sizeAt = b.s.size();
  b.RL(0);
  b.Put(uint64_t(c.mode), 2);
  b.Put(c.reactors == 0 ? 2 : c.reactors == 1 ? 1 : 0, 2);
  if (c.reactors == 1) b.Put(2, 8);
  if (c.reactors == 2) b.RL(0x00030000u | 2);
  b.Put(uint64_t(c.bylayer), 1);
  b.Put(uint64_t(c.nolinks), 1);
  b.BS(Color(c.colorCode), c.colorCode);
  b.BD(c.ltscale);
  b.BS(c.invisible, c.invisible ? 1 : 2);
  for (int i = 0; i < 10; ++i) b.BD(i == 3 ? 2.5 : 0.0);
  b.Put(0, pad);
  const uint32_t dataBits = uint32_t(b.s.size());
  *dataBitsOut = dataBits;
  for (int i = 0; i < 32; ++i) b.s[sizeAt + size_t(i)] = char('0' + ((dataBits >> (8 * (i / 8) + 7 - i % 8)) & 1));
  if (c.mode == 0) b.H(4, {0x01, 0x9F});
  for (int i = 0; i < (c.reactors ? 2 : 0); ++i) b.H(4, {uint8_t(0x40 + i)});
  b.H(3, std::vector<uint8_t>(size_t(c.xdictBytes), 0x3C));
  b.H(5, {0x0F});
  if (!c.bylayer) b.H(5, {0x16});
  if (!c.nolinks) {
    b.H(6, {});
    b.H(8, {0x2A, 0x07});
  }
  while (b.s.size() % 8) b.s += '0';
  std::string data;
  for (size_t i = 0; i < b.s.size(); i += 8) data += char(std::stoi(b.s.substr(i, 8), nullptr, 2));
  data += std::string(size_t(c.tail), '\0');
  std::string record;
  record += char(data.size() & 0xFF);
  record += char(data.size() >> 8);
  record += data;
  record += std::string(2, '\0');  // the CRC, which the entity reader leaves alone
  return record;
}

std::string HexText(const std::vector<uint8_t>& b) {
  std::string s;
  for (uint8_t x : b) s += "0123456789ABCDEF"[x >> 4], s += "0123456789ABCDEF"[x & 15];
  if (s[0] == '0') s.erase(0, 1);  // one leading zero digit left out
  return s;
}

TEST(R13CommonDwg, EveryFormOfTheCommonDataReadsAsWritten) {
  const std::vector<uint8_t> h1{0x2B}, h2{0x01, 0xFF}, h3{0xA0, 0x00, 0x7F}, h4{0x12, 0x34, 0x56, 0x78},
      h6{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, h8{0x80, 0, 0, 0, 0, 0, 0, 0x11};
  const Case cases[] = {
      // name, handle, type code, eed code, eed, preview, mode, reactors, bylayer, nolinks, color code, ltscale,
      // dictionary bytes, tail, invisible
      {"usual", h2, 1, 2, false, 0, 2, 0, 1, 1, 0, 1.0, 0, 12},
      {"usual, extended data closed by -1", h3, 1, 3, false, 0, 2, 0, 1, 1, 1, 0.0, 0, 12},
      {"usual, type as a raw short", h1, 0, 2, false, 0, 1, 0, 0, 0, 1, 2.5, 0, 12},
      {"usual, long handle", h8, 1, 2, false, 0, 2, 0, 0, 1, 0, 1.0, 1, 12},
      {"usual, four byte handle, links", h4, 1, 2, false, 0, 1, 0, 1, 0, 0, 1.0, 0, 12},
      {"owned", h6, 1, 2, false, 0, 0, 0, 1, 1, 0, 1.0, 0, 12},
      {"closing size as a byte 0", h2, 1, 1, false, 0, 2, 0, 1, 1, 0, 1.0, 0, 12},
      {"extended data", h2, 1, 2, true, 0, 2, 0, 1, 0, 1, 1.0, 0, 12},
      {"preview", h1, 1, 2, false, 5, 2, 0, 0, 1, 0, 2.5, 0, 12},
      {"reactors counted in a byte", h3, 1, 2, false, 0, 2, 1, 1, 0, 0, 1.0, 2, 12},
      {"reactors in a raw long, owned", h2, 1, 3, false, 0, 0, 2, 0, 0, 1, 0.0, 0, 12},
      {"nothing behind the references", h2, 1, 2, false, 0, 2, 0, 1, 1, 0, 1.0, 0, 0},
      {"short record, links", h1, 1, 2, false, 0, 1, 0, 0, 0, 1, 1.0, 0, 0},
      {"colour 0", h2, 1, 2, false, 0, 2, 0, 1, 1, 2, 1.0, 0, 12},
      {"colour -1, invisible", h4, 1, 3, false, 0, 2, 0, 1, 0, 3, 1.0, 0, 12, 1},
      {"invisible, short record", h1, 1, 2, false, 0, 2, 0, 1, 1, 1, 1.0, 0, 0, 1},
  };
  CR13Drawing d(nullptr, 0);
  for (const Case& c : cases) {
    for (int pad = 0; pad < 8; ++pad) {
      SCOPED_TRACE(std::string(c.name) + ", references " + std::to_string(pad) + " bits on");
      uint32_t dataBits = 0;
      const std::string record = Record(c, pad, &dataBits);
      const auto* p = reinterpret_cast<const unsigned char*>(record.data());
      std::unique_ptr<CR13Entity> e(KDW_MakeDwgEntity(19, &d));
      ASSERT_TRUE(e);
      d.SetObjectRecord(p);
      ASSERT_EQ(e->ReadDwg(), 1);
      d.SetObjectRecord(nullptr);
      EXPECT_STREQ(e->GetHandle(), HexText(c.handle).c_str());
      uint32_t number = 0;
      for (size_t i = c.handle.size() > 4 ? c.handle.size() - 4 : 0; i < c.handle.size(); ++i)
        number = number << 8 | c.handle[i];
      EXPECT_EQ(e->HandleNumber(), number);
      EXPECT_EQ(e->m_dwgType, 19);
      const CR13Entity::DwgLinks& l = e->m_dwg;
      EXPECT_EQ(l.spareBit, c.preview ? 1 : 0);
      EXPECT_EQ(l.modelSpaceBit, c.mode >> 1);
      EXPECT_EQ(l.paperSpaceBit, c.mode & 1);
      EXPECT_EQ(e->IsPaperSpace(), c.mode & 1);
      EXPECT_EQ(l.hasOwner, c.mode == 0);
      EXPECT_EQ(l.reactorBits[0], c.reactors == 0);
      EXPECT_EQ(l.reactorBits[1], c.reactors == 1);
      EXPECT_EQ(l.reactorCount, c.reactors ? 2 : 0);
      EXPECT_EQ(l.ltypeByLayer, c.bylayer);
      EXPECT_EQ(l.noLinks, c.nolinks);
      EXPECT_EQ(l.owner.value, c.mode == 0 ? 0x019Fu : 0u);
      EXPECT_EQ(l.xdictionary.code, 3);
      EXPECT_EQ(l.xdictionary.value, c.xdictBytes == 2 ? 0x3C3Cu : c.xdictBytes ? 0x3Cu : 0u);
      EXPECT_STREQ(e->GetLayerHandle(), "F");
      EXPECT_STREQ(e->GetLtypeHandle(), c.bylayer ? "-1" : "16");
      if (!c.nolinks) {
        EXPECT_EQ(l.previous.code, 6);
        EXPECT_EQ(l.previous.value, 0u);
        EXPECT_EQ(l.next.code, 8);
        EXPECT_EQ(l.next.value, 0x2A07u);
      }
      // The data size counts from the byte after the size word.
      EXPECT_EQ(l.dataStart, 2);
      EXPECT_EQ(l.dataBits, dataBits);
      const CDB_ENTITY& out = e->Record();
      EXPECT_EQ(out.common.color, Color(c.colorCode));
      EXPECT_EQ(out.common.ltscale, c.ltscale);
      EXPECT_EQ(out.common.invisible, c.invisible);
      ASSERT_EQ(out.common.eed_size, c.eed ? 1 + 1 + 3 : 0);
      if (c.eed) {
        EXPECT_EQ(std::memcmp(out.common.eed, "\x51\x12\x70\x00\x05", 5), 0);
      }
    }
  }
}

}  // namespace
