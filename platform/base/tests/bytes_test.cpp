#include <gtest/gtest.h>

#include <vector>

#include "platform/base/bytes.h"

TEST(Bytes, WriterAndReaderAgreeLittleEndian) {
  std::vector<uint8_t> buf;
  bytes::Writer w(buf);
  w.I32(-2);
  w.U16(0x1234);
  w.F64(1.5);
  w.Text("AB", 4);
  ASSERT_EQ(buf.size(), 18u);
  EXPECT_EQ(buf[0], 0xFE);
  EXPECT_EQ(buf[4], 0x34);
  EXPECT_EQ(buf[5], 0x12);
  bytes::Reader r(buf.data(), buf.size());
  EXPECT_EQ(r.I32(), -2);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.F64(), 1.5);
  EXPECT_EQ(r.Text(4), "AB");
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(Bytes, ReadingPastTheEndFailsAndStaysFailed) {
  const uint8_t data[3] = {1, 2, 3};
  bytes::Reader r(data, sizeof data);
  EXPECT_EQ(r.U16(), 0x0201);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.U8(), 0u);  // the remaining byte is not handed out after a failure
  EXPECT_FALSE(r.Skip(0));
  size_t out;
  EXPECT_FALSE(bytes::MulSize(SIZE_MAX / 2, 3, out));
  EXPECT_TRUE(bytes::MulSize(1000, 56, out));
  EXPECT_EQ(out, 56000u);
}

// Writing into reserved room gives the bytes that appending gives, whether
// the fields fit the room, run past it or leave part of it unused; the
// vector holds exactly what was written once the writer commits or ends.
TEST(Bytes, ReservedRoomWritesWhatAppendingWrites) {
  auto fields = [](bytes::Writer& w) {
    w.U8(0xAB);
    w.I16(-3);
    w.U32(0xDEADBEEF);
    w.F64(-2.25);
    w.Text("abc", 6);
    w.Zeros(3);
    const uint8_t raw[3] = {7, 8, 9};
    w.Bytes(raw, 3);
    w.I64(-1234567890123LL);
  };
  std::vector<uint8_t> plain{1, 2};
  {
    bytes::Writer w(plain);
    fields(w);
  }
  ASSERT_EQ(plain.size(), 2u + 1 + 2 + 4 + 8 + 6 + 3 + 3 + 8);
  for (size_t room : {size_t(0), size_t(5), size_t(35), size_t(200)}) {
    SCOPED_TRACE(room);
    std::vector<uint8_t> out{1, 2};
    {
      bytes::Writer w(out);
      w.Reserve(room);
      EXPECT_EQ(w.Size(), 2u);
      fields(w);
      EXPECT_EQ(w.Size(), plain.size());
    }
    EXPECT_EQ(out, plain);
  }
  std::vector<uint8_t> twice;
  bytes::Writer w(twice);
  w.Reserve(16);
  w.U32(1);
  w.Commit();
  EXPECT_EQ(twice.size(), 4u);
  w.Reserve(8);
  w.U32(2);
  w.Commit();
  EXPECT_EQ(twice, (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
}
