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
