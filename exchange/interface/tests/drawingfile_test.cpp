// The buffered drawing file: reads at the edges, the buffer's growth, text
// lines, object records and the write buffer.
#include "exchange/interface/drawingfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/tests/fixture.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"

namespace {

using kadwix_test::TempFolder;

std::string Bytes(size_t n) {
  std::string s(n, 0);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

TEST(DrawingFile, ReadsStopAtBothEndsOfTheFile) {
  TempFolder t;
  CDrawingFile f;
  ASSERT_EQ(f.Open(t.Put("a", Bytes(100)).c_str(), kadwix::CFile::modeRead | kadwix::CFile::typeBinary), 1);
  char buf[8] = {};
  f.SetPos(98, 0);
  EXPECT_EQ(f.Read(buf, 4), 1);
  EXPECT_EQ(f.GetPos(), 100);
  EXPECT_EQ(std::string(buf, 2), Bytes(100).substr(98, 2));
  EXPECT_EQ(f.Read(buf, 1), 0);
  // Before the start nothing is read, and nothing is thrown.
  EXPECT_EQ(f.SetPos(-150, 2), 1);
  EXPECT_EQ(f.GetPos(), -50);
  EXPECT_EQ(f.Read(buf, 4), 0);
  char line[16];
  EXPECT_EQ(f.ReadLine(line, sizeof line), nullptr);
}

TEST(DrawingFile, BufferGrowsForOneLargeRequestButNotBeyondTheFile) {
  TempFolder t;
  std::string big = Bytes(30000);
  CDrawingFile f;
  ASSERT_EQ(f.Open(t.Put("big", big).c_str(), kadwix::CFile::modeRead), 1);
  std::string out(20480, 0);
  EXPECT_EQ(f.Read(&out[0], 20480), 1);
  EXPECT_EQ(f.BufferSize(), 20481);
  EXPECT_EQ(out, big.substr(0, 20480));

  CDrawingFile small;
  ASSERT_EQ(small.Open(t.Put("small", Bytes(100)).c_str(), kadwix::CFile::modeRead), 1);
  std::string got(1u << 20, 0);
  EXPECT_EQ(small.Read(&got[0], 1u << 20), 1);
  EXPECT_EQ(small.GetPos(), 100);
  EXPECT_EQ(small.BufferSize(), CDrawingFile::kFirstBufferSize);
}

// In place, a read leaves the position and the buffer as Read does, and
// gives Read's bytes, or nothing when the file does not hold them all.
TEST(DrawingFile, ReadsInPlaceAsReadDoesOrNotAtAll) {
  TempFolder t;
  const std::string bytes = Bytes(30000);
  const std::string path = t.Put("f", bytes);
  struct Case {
    int32_t at;
    uint32_t n;
    bool whole;
  } cases[] = {{10, 100, true},    {20000, 1000, true}, {0, 25000, true}, {5000, 25000, true},
               {29990, 20, false}, {30000, 1, false},   {-4, 8, false},   {100, 1u << 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " " + std::to_string(c.n));
    CDrawingFile a, b;
    ASSERT_EQ(a.Open(path.c_str(), kadwix::CFile::modeRead), 1);
    ASSERT_EQ(b.Open(path.c_str(), kadwix::CFile::modeRead), 1);
    // A stretch buffered before, so that the read must refill.
    char first[16];
    a.Read(first, sizeof first);
    b.Read(first, sizeof first);
    a.SetPos(c.at, 0);
    b.SetPos(c.at, 0);
    const unsigned char* in = a.ReadInPlace(c.n);
    std::string out(c.n, 0);
    const int read = b.Read(&out[0], c.n);
    EXPECT_EQ(in != nullptr, c.whole);
    EXPECT_EQ(a.GetPos(), b.GetPos());
    EXPECT_EQ(a.BufferSize(), b.BufferSize());
    if (in) {
      EXPECT_EQ(read, 1);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(in), c.n), bytes.substr(size_t(c.at), c.n));
    }
  }
}

TEST(DrawingFile, ReadLineTakesLinesPiecesAndEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    short max;
    std::vector<const char*> lines;  // null: ReadLine gave null
    std::string left;                // the buffer after the last call
  } cases[] = {
      {"cr_counts_against_max", "AB\r\n", 4, {"AB", "\n", nullptr}, ""},
      {"last_line_without_lf", "0\nEOF", 256, {"0\n", nullptr}, "EOF"},
      {"max_one_takes_nothing", "ABC\n", 1, {nullptr, nullptr}, ""},
      {"long_line_in_pieces", "ABCDEFG\n", 4, {"ABC", "DEF", "G\n", nullptr}, ""},
      {"crs_dropped_anywhere", "A\rB\r\r\nC\n", 256, {"AB\n", "C\n", nullptr}, ""},
      {"cr_at_the_limit", "AB\rC\n", 4, {"AB", "C\n", nullptr}, ""},
  };
  TempFolder t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDrawingFile f;
    ASSERT_EQ(f.Open(t.Put(c.name, c.bytes).c_str(), kadwix::CFile::modeRead), 1);
    char buf[300];
    for (const char* want : c.lines) {
      char* got = f.ReadLine(buf, c.max);
      if (want) {
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, want);
      } else {
        EXPECT_EQ(got, nullptr);
      }
    }
    EXPECT_EQ(std::string(buf), c.left);
  }
  // max 1 takes no byte from the file.
  CDrawingFile f;
  ASSERT_EQ(f.Open(t.Windows("max_one_takes_nothing").c_str(), kadwix::CFile::modeRead), 1);
  char buf[8];
  f.ReadLine(buf, 1);
  EXPECT_EQ(f.GetPos(), 0);
}

TEST(DrawingFile, LinesAcrossBufferRefillsComeBackWhole) {
  std::string text, expect;
  std::vector<std::string> lines;
  for (int i = 0; i < 6000; ++i) {
    std::string l = std::to_string(i * 37) + std::string(size_t(i % 23), 'x');
    lines.push_back(l + "\n");
    text += l + "\r\n";
  }
  TempFolder t;
  CDrawingFile f;
  ASSERT_EQ(f.Open(t.Put("lines", text).c_str(), kadwix::CFile::modeRead), 1);
  char buf[256];
  for (const std::string& l : lines) {
    char* got = f.ReadLine(buf, sizeof buf);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(std::string(got), l);
  }
  EXPECT_EQ(f.ReadLine(buf, sizeof buf), nullptr);
}

TEST(DrawingFile, WritesGatherInTheBufferAndLargeBlocksGoDirect) {
  TempFolder t;
  auto onDisk = [&](const char* name) { return t.Get(name).size(); };
  {
    CDrawingFile f;
    ASSERT_EQ(f.Create(t.Windows("w1").c_str()), 1);
    std::string one = "a", full(8192, 'b');
    EXPECT_EQ(f.WriteBlock(one.data(), 1), 1);
    EXPECT_EQ(onDisk("w1"), 0u);
    EXPECT_EQ(f.WriteBlock(full.data(), 8192), 1);
    EXPECT_EQ(onDisk("w1"), 1u);  // the one byte was flushed; the block waits
    EXPECT_EQ(f.FlushWrite(), 1);
    EXPECT_EQ(onDisk("w1"), 8193u);
    f.CloseFile();
  }
  {
    CDrawingFile f;
    ASSERT_EQ(f.Create(t.Windows("w2").c_str()), 1);
    std::string over(8193, 'c');
    EXPECT_EQ(f.WriteBlock("a", 1), 1);
    EXPECT_EQ(f.WriteBlock(over.data(), 8193), 1);
    EXPECT_EQ(onDisk("w2"), 8194u);
    f.WriteString("xyz");
    f.FlushWrite();
    f.CloseFile();
    EXPECT_EQ(t.Get("w2"), "a" + over + "xyz");
  }
  {
    // A save's file gathers a larger block the same way.
    const uint32_t block = CWriteBuffer::kSaveBlock;
    CDrawingFile f(block);
    ASSERT_EQ(f.Create(t.Windows("w3").c_str()), 1);
    std::string fill(block - 1, 'd'), over(block + 1, 'e');
    EXPECT_EQ(f.WriteBlock("a", 1), 1);
    EXPECT_EQ(f.WriteBlock(fill.data(), block - 1), 1);
    EXPECT_EQ(onDisk("w3"), 0u);  // exactly full: nothing written yet
    char* room = f.WriteRoom(2);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(onDisk("w3"), size_t(block));  // the full block left in one piece
    std::memcpy(room, "xy", 2);
    EXPECT_EQ(f.WriteBlock(over.data(), block + 1), 1);  // larger than the block: flushed, then direct
    EXPECT_EQ(onDisk("w3"), size_t(2 * block + 3));
    EXPECT_EQ(f.WriteRoom(block + 1), nullptr);
    f.CloseFile();
    EXPECT_EQ(t.Get("w3"), "a" + fill + "xy" + over);
  }
  // A closed file takes nothing and throws nothing.
  CDrawingFile closed;
  EXPECT_EQ(closed.WriteBlock("a", 1), 1);
  EXPECT_EQ(closed.FlushWrite(), 0);
  EXPECT_EQ(closed.Rewind(), 0);
  EXPECT_EQ(closed.SeekEnd(), 0);
  EXPECT_EQ(closed.Tell(), -1);
  EXPECT_EQ(closed.GetFileLength(), -1);
}

// Flushed, a seek back, "HEAD" written over the first four bytes and the
// file closed: then it holds want with the same change.
void RewriteHeadAndCompare(CDrawingFile& f, TempFolder& t, const char* name, std::string want) {
  ASSERT_EQ(f.FlushWrite(), 1);
  ASSERT_EQ(f.Seek(0, CDrawingFile::begin), 0);
  ASSERT_EQ(f.WriteBlock("HEAD", 4), 1);
  ASSERT_EQ(f.FlushWrite(), 1);
  f.CloseFile();
  want.replace(0, 4, "HEAD");
  EXPECT_EQ(t.Get(name), want);
}

// A file that writes behind (a helper thread writes each full block while
// the next fills, given two processors) keeps the bytes and their order:
// pieces and rooms across many blocks, a fill left pending over a block's
// end, a seek back and a rewrite; a write that fails behind fails the
// flush. With one processor the same steps take the plain way.
TEST(DrawingFile, WritingBehindKeepsTheBytesAndFailsWithAFailedWrite) {
  if (kernel::ProcessorCount() < 2) std::printf("one processor: the blocks are written in place\n");
  TempFolder t;
  const uint32_t block = 1u << 16;
  CDrawingFile f(block);
  ASSERT_EQ(f.Create(t.Windows("behind").c_str()), 1);
  f.WriteBehind();
  std::string want;
  static char* pending = nullptr;
  for (int i = 0; i < 400; ++i) {
    const std::string piece = Bytes(size_t(i * 37 % 3001 + 1)).substr(i % 5);
    if (i % 3) {
      ASSERT_EQ(f.WriteBlock(piece.data(), uint32_t(piece.size())), 1) << i;
    } else {
      char* room = f.WriteRoom(uint32_t(piece.size()));
      ASSERT_NE(room, nullptr) << i;
      std::memcpy(room, piece.data(), piece.size());
      // Its last byte filled only when the file writes next.
      pending = room + piece.size() - 1;
      *pending = '?';
      f.SetPending([](void*) { *pending = '!'; }, nullptr);
    }
    want += piece;
    if (i % 3 == 0) want.back() = '!';
  }
  ASSERT_GT(want.size(), 8u * block);
  RewriteHeadAndCompare(f, t, "behind", want);

  CDrawingFile full(block);
  ASSERT_EQ(full.Create(winpath::ToWindows("/dev/full").c_str()), 1);
  full.WriteBehind();
  const std::string piece = Bytes(1000);
  for (int i = 0; i < 300; ++i) full.WriteBlock(piece.data(), uint32_t(piece.size()));
  EXPECT_EQ(full.FlushWrite(), 0);
  full.CloseFile();
}

// Files writing behind at once share one helper, kept between files with
// their spare blocks: each file's blocks go to its own file in order, a
// failed write fails only its file, and a file that ends with blocks still
// in flight (a save given up) leaves the helper and its blocks whole for
// the next file.
TEST(DrawingFile, FilesWritingBehindAtOnceKeepTheirOwnBytesAndFailures) {
  TempFolder t;
  const uint32_t block = 1u << 16;
  const std::string piece = Bytes(5000);
  {
    CDrawingFile given_up(block);
    ASSERT_EQ(given_up.Create(t.Windows("given_up").c_str()), 1);
    given_up.WriteBehind();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(given_up.WriteBlock(piece.data(), uint32_t(piece.size())), 1);
  }
  CDrawingFile a(block), full(block);
  ASSERT_EQ(a.Create(t.Windows("a").c_str()), 1);
  ASSERT_EQ(full.Create(winpath::ToWindows("/dev/full").c_str()), 1);
  a.WriteBehind();
  full.WriteBehind();
  std::string want;
  for (int i = 0; i < 300; ++i) {
    const std::string p = piece.substr(size_t(i % 7), size_t(1000 + i * 31 % 4000));
    ASSERT_EQ(a.WriteBlock(p.data(), uint32_t(p.size())), 1) << i;
    full.WriteBlock(p.data(), uint32_t(p.size()));
    want += p;
  }
  ASSERT_GT(want.size(), 8u * block);
  EXPECT_EQ(full.FlushWrite(), 0);
  full.CloseFile();
  RewriteHeadAndCompare(a, t, "a", want);
}

// A child forked after the helper started (a test's child, a program's
// fork before it runs another) has no helper thread: its files that write
// behind write in place and end, instead of waiting for it for ever.
TEST(DrawingFile, AForkedChildWritesInPlaceWithoutTheHelper) {
  if (kernel::ProcessorCount() < 2) GTEST_SKIP() << "one processor: no helper to leave behind";
  TempFolder t;
  const uint32_t block = 1u << 16;
  const std::string piece = Bytes(4000);
  auto write = [&](const char* name) {
    CDrawingFile f(block);
    if (f.Create(t.Windows(name).c_str()) != 1) return std::string();
    f.WriteBehind();
    std::string want;
    for (int i = 0; i < 100; ++i) {
      if (f.WriteBlock(piece.data(), uint32_t(piece.size())) != 1) return std::string();
      want += piece;
    }
    if (f.FlushWrite() != 1) return std::string();
    f.CloseFile();
    return want;
  };
  const std::string want = write("parent");  // the helper runs from here on
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(t.Get("parent"), want);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(write("child") == want && t.Get("child") == want ? 0 : 1);
  int status = -1;
  for (int i = 0; i < 1000 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(10 * 1000);
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child's file waited for a helper it does not have";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Records whose CRCs the helper thread fills before it writes their block
// (a flush in place fills them here): each CRC right and no other byte
// touched, over many blocks, a record ending at a block's end, a flush in
// between and a seek back.
TEST(DrawingFile, CrcsMarkedBehindAreFilledBeforeTheirBlockLeaves) {
  TempFolder t;
  const uint32_t block = 1u << 14;
  CDrawingFile f(block);
  ASSERT_EQ(f.Create(t.Windows("crcs").c_str()), 1);
  f.WriteBehind();
  if (!f.CrcsBehind()) std::printf("one processor: no CRCs are left to the helper\n");
  std::string want;
  uint32_t inBlock = 0;  // the bytes in the block that fills
  for (int i = 0; i < 3000; ++i) {
    // Records of 8 to 97 bytes; where one fits the block's end, it fills the block.
    const uint32_t left = block - inBlock;
    const uint32_t length = left >= 8 && left <= 97 ? left - 2 : uint32_t(i * 13 % 90 + 6);
    inBlock = inBlock + length + 2 > block ? length + 2 : inBlock + length + 2;
    const std::string record = Bytes(length + 8).substr(3 + i % 4, length);
    const uint16_t crc = KDW_DwgCrc(reinterpret_cast<const unsigned char*>(record.data()), length);
    char* room = f.WriteRoom(length + 2);
    ASSERT_NE(room, nullptr) << i;
    std::memcpy(room, record.data(), length);
    room[length] = room[length + 1] = '?';
    if (f.CrcsBehind()) {
      ASSERT_TRUE(f.CrcBehind(room, length)) << i;
    } else {
      room[length] = char(crc), room[length + 1] = char(crc >> 8);
    }
    want += record + char(crc) + char(crc >> 8);
    if (i == 1700) {
      ASSERT_EQ(f.FlushWrite(), 1);
      inBlock = 0;
    }
  }
  ASSERT_GT(want.size(), 8u * block);
  RewriteHeadAndCompare(f, t, "crcs", want);
}

TEST(DrawingFile, OpenFailsForAMissingFile) {
  TempFolder t;
  CDrawingFile f;
  EXPECT_EQ(f.Open(t.Windows("none").c_str(), kadwix::CFile::modeRead), 0);
}

std::string Record(uint16_t size, char fill) {
  std::string r;
  r += static_cast<char>(size & 0xFF);
  r += static_cast<char>(size >> 8);
  r += std::string(size, fill);
  r += "\x11\x22";  // CRC
  return r;
}

TEST(DrawingFile, ObjectRecordsPassOverLongOnesAndRefuseShortOnes) {
  TempFolder t;
  // A record whose size word has bit 15: two words, 32768 * 1 + 2 data bytes.
  std::string skipped = std::string("\x02\x80\x01\x00", 4) + std::string(32770, 'L') + std::string(2, '\0');
  std::string bytes = skipped + Record(5, 'A') + Record(3, 'B').substr(0, 4);
  CR13DrawingFile f;
  ASSERT_EQ(f.Open(t.Put("rec", bytes).c_str(), kadwix::CFile::modeRead), 1);
  unsigned char* r = f.ReadObjectRecord();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0], 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r) + 2, 5), "AAAAA");
  delete[] r;
  // The last record is cut short by the end of the file.
  EXPECT_EQ(f.ReadObjectRecord(), nullptr);
  EXPECT_EQ(f.m_recordError, 1);
  // Fewer than four bytes hold no record at all.
  f.SetPos(-2, 2);
  EXPECT_EQ(f.ReadObjectRecord(), nullptr);
  EXPECT_EQ(f.m_recordError, 0);
}

}  // namespace
