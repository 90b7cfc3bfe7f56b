#include <gtest/gtest.h>

#include <algorithm>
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

// A record written through a run of its own gives the bytes the writer's
// own fields give, whether the writer had room reserved, too little of it
// or none; fields written after the run follow it.
TEST(Bytes, RunWritesWhatTheWriterWrites) {
  const uint8_t raw[3] = {7, 8, 9};
  std::vector<uint8_t> plain{1, 2};
  {
    bytes::Writer w(plain);
    w.U8(0xAB);
    w.I16(-3);
    w.U32(0xDEADBEEF);
    w.F64(-2.25);
    w.Zeros(2);
    w.Bytes(raw, 3);
    w.I64(-1234567890123LL);
    w.U16(0x55AA);
  }
  constexpr size_t kRecord = 1 + 2 + 4 + 8 + 2 + 3 + 8;
  for (size_t room : {size_t(0), size_t(5), kRecord, size_t(200)}) {
    SCOPED_TRACE(room);
    std::vector<uint8_t> out{1, 2};
    {
      bytes::Writer w(out);
      if (room) w.Reserve(room);
      {
        bytes::Run r(w, kRecord);
        r.U8(0xAB);
        r.I16(-3);
        r.U32(0xDEADBEEF);
        r.F64(-2.25);
        r.Zeros(2);
        r.Bytes(raw, 3);
        r.I64(-1234567890123LL);
      }
      EXPECT_EQ(w.Size(), 2u + kRecord);
      w.U16(0x55AA);
    }
    EXPECT_EQ(out, plain);
  }
}

// A writer over a fixed region stores the bytes a vector writer appends,
// counts them from the region's start, and leaves the rest of the region
// as it was.
TEST(Bytes, FixedRegionWritesWhatAppendingWrites) {
  std::vector<uint8_t> plain;
  auto fields = [](bytes::Writer& w) {
    w.U8(0xAB);
    w.I32(-7);
    {
      bytes::Run r(w, 10);
      r.U16(0x1234);
      r.F64(0.75);
    }
    w.Text("xy", 4);
  };
  {
    bytes::Writer w(plain);
    fields(w);
  }
  std::vector<uint8_t> region(plain.size() + 3, 0xEE);
  {
    bytes::Writer w(region.data(), region.data() + region.size());
    fields(w);
    EXPECT_EQ(w.Size(), plain.size());
    EXPECT_EQ(w.Room(), 3u);
    w.Commit();
    EXPECT_EQ(w.Room(), 3u);  // the region stays
  }
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), region.begin()));
  EXPECT_EQ(region.back(), 0xEE);
}

// A cursor stores the bytes the writer writes, from where it starts, and
// touches no byte beside its own.
TEST(Bytes, CursorWritesWhatTheWriterWrites) {
  const uint8_t raw[3] = {7, 8, 9};
  auto fields = [&](auto& w) {
    w.U8(0xAB);
    w.I8(-2);
    w.U16(0x1234);
    w.I16(-3);
    w.U32(0xDEADBEEF);
    w.I32(-7);
    w.U64(0x0102030405060708ULL);
    w.I64(-1234567890123LL);
    w.F32(-0.5f);
    w.F64(-2.25);
    w.Zeros(2);
    w.Bytes(raw, 3);
  };
  std::vector<uint8_t> plain;
  {
    bytes::Writer w(plain);
    fields(w);
  }
  ASSERT_EQ(plain.size(), 47u);
  std::vector<uint8_t> region(plain.size() + 2, 0xEE);
  bytes::Cursor c(region.data() + 1);
  fields(c);
  EXPECT_EQ(c.Position(), region.data() + 1 + plain.size());
  EXPECT_EQ(region.front(), 0xEE);
  EXPECT_EQ(region.back(), 0xEE);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), region.begin() + 1));
}
