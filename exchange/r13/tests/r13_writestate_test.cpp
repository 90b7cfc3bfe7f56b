// The DWG save's running state: records finished (size words, CRC),
// appended with their offsets entered, and kept objects copied unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/tests/fixture.h"
#include "exchange/r13/r13bitwriter.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13writestate.h"

namespace {

using kadwix_test::TempFolder;

std::vector<unsigned char> Record(int dataBytes, int seed) {
  CBitWriter w;
  w.WriteRawShort(0);
  w.WriteBit(1);  // off alignment: the finish pads to the byte
  for (int i = 0; i < dataBytes - 1; ++i) w.WriteByte(char(seed + i));
  std::vector<unsigned char> spill;
  const unsigned char* p = nullptr;
  const int32_t n = KDW_FinishObjectRecord(&w, &spill, &p);
  return std::vector<unsigned char>(p, p + n);
}

TEST(R13WriteState, FinishedRecordsCarryTheirSizeAndCrc) {
  // One size word below 32 KiB, two from there on.
  for (int data : {1, 100, 0x7FFF, 0x8000, 40000}) {
    SCOPED_TRACE(data);
    const std::vector<unsigned char> r = Record(data, 3);
    const int words = data < 0x8000 ? 1 : 2;
    ASSERT_EQ(int(r.size()), data + 2 * words + 2);
    EXPECT_EQ(KDW_ObjectRecordLength(r.data()), int32_t(r.size()));
    const uint16_t crc = uint16_t(r[r.size() - 2] | r[r.size() - 1] << 8);
    EXPECT_EQ(crc, KDW_DwgCrc(r.data(), uint32_t(r.size() - 2)));
    EXPECT_EQ(r[2 * words] & 0x80, 0x80);  // the data's first bit
  }
}

TEST(R13WriteState, SizeFieldReadsBackAsGraphicBitAndSize) {
  for (int32_t size : {0, 1, 73, 173, 256, 257, 513, 65535, 65536, 0x1234567}) {
    SCOPED_TRACE(size);
    const KDW_SizeField f = KDW_SizeFieldOf(size);
    CBitWriter w;
    w.WriteRawLong(f.bits32);
    w.WriteBit(f.lastBit);
    CBitReader r(w.GetData(), w.GetByteLength());
    EXPECT_EQ(r.ReadBit(), 0);
    EXPECT_EQ(r.ReadRawLong(), uint32_t(size));
  }
}

// A drawing whose input holds two records at known offsets after a
// 10-byte lead, and whose object map names them and a third, absent one.
struct CopyFixture {
  TempFolder t;
  CR13Drawing d{nullptr, 0};
  std::vector<unsigned char> a = Record(20, 1), b = Record(5, 9);
  CopyFixture() {
    std::string in(10, 'x');
    in.append(a.begin(), a.end());
    in.append(b.begin(), b.end());
    auto* f = new CR13DrawingFile;
    EXPECT_EQ(f->Open(t.Put("in.dwg", in).c_str(), kadwix::CFile::modeRead), 1);
    d.SetInFile(f);
    d.GetObjectMap()->Add({0x2A, 10});
    d.GetObjectMap()->Add({0x2B, int32_t(10 + a.size())});
    d.GetObjectMap()->Add({0x2C, 5000});
  }
};

TEST(R13WriteState, CopiesKeptObjectsAndEntersTheirOffsets) {
  CopyFixture x;
  CDrawingFile out;
  ASSERT_EQ(out.Create(x.t.Windows("out.dwg").c_str()), 1);
  x.d.SetOutFile(&out);
  x.d.SetDwgOffset(100);
  EXPECT_EQ(x.d.CopyObjectByHandleText("2B"), 1);
  EXPECT_EQ(x.d.CopyObjectByHandle(0x2A), 1);
  EXPECT_EQ(x.d.CopyObjectByHandleText("2b"), 1);  // twice: twice written, the later offset kept
  // Not hexadecimal, not in the map, past the input's end: nothing.
  EXPECT_EQ(x.d.CopyObjectByHandleText("zz"), 0);
  EXPECT_EQ(x.d.CopyObjectByHandle(0x99), 0);
  EXPECT_EQ(x.d.CopyObjectByHandle(0x2C), 0);
  const int32_t end = int32_t(100 + 2 * x.b.size() + x.a.size());
  EXPECT_EQ(x.d.GetDwgOffset(), end);
  EXPECT_EQ(x.d.GetObjectMap()->GetValue(0x2A), int32_t(100 + x.b.size()));
  EXPECT_EQ(x.d.GetObjectMap()->GetValue(0x2B), int32_t(100 + x.b.size() + x.a.size()));
  EXPECT_EQ(x.d.GetObjectMap()->GetValue(0x2C), 5000);

  // A record built here: appended behind, a new handle entered.
  CBitWriter w;
  w.WriteRawShort(0);
  w.WriteBitShort(19);
  EXPECT_EQ(x.d.WriteObjectRecord("3F", &w), 1);
  EXPECT_EQ(x.d.GetObjectMap()->GetValue(0x3F), end);
  EXPECT_EQ(x.d.GetDwgOffset(), end + 6);
  // A save that fails puts the input's offsets back.
  CHandleMap* map = x.d.GetObjectMap();
  const int32_t was2A = map->GetValue(0x2A);
  x.d.RestoreInputOffsets();
  EXPECT_EQ(map->GetValue(0x2A), 10);
  EXPECT_EQ(map->GetValue(0x2B), int32_t(10 + x.a.size()));
  EXPECT_EQ(map->GetValue(0x3F), 0);
  EXPECT_NE(was2A, 10);
  x.d.SetOutFile(nullptr);
  ASSERT_EQ(out.FlushWrite(), 1);
  out.CloseFile();

  std::string want(x.b.begin(), x.b.end());
  want.append(x.a.begin(), x.a.end());
  want.append(x.b.begin(), x.b.end());
  const std::string got = x.t.Get("out.dwg");
  ASSERT_EQ(got.size(), want.size() + 6);
  EXPECT_EQ(got.substr(0, want.size()), want);
  const auto* last = reinterpret_cast<const unsigned char*>(got.data() + want.size());
  EXPECT_EQ(KDW_ObjectRecordLength(last), 6);
  EXPECT_EQ(last[4] | last[5] << 8, KDW_DwgCrc(last, 4));
}

}  // namespace
