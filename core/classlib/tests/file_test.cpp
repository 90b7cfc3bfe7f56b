/*
 * Writes containers and raw blocks to a record file through C_FILE, reads them back and checks
 * both the contents and the bytes on disk. A record is a 12-byte header of kind, id, length and
 * count, then for arrays a 4-byte parameter, then the data. Save writes it under an id; Load finds
 * it by that id or, given id 0, takes the one at the current position. A filter can drop or change
 * elements on either path. Tests close the file before they inspect its bytes or reopen it, and
 * Close also tells whether the writing or reading went well.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/classlib/containers.h"
#include "core/classlib/file.h"
#include "platform/kernel/kernel.h"

namespace {

// The int32_t makes the compiler pad this to 8 bytes, so its sizeof is not the element size:
// containers are made with 6, and copying all 8 would run into the next element.
struct Rec {  // a 6-byte element: id and a short tag
  int32_t id;
  char tag[2];
};

// Each test works in a folder of its own. path_ is the Windows form given to C_FILE; Bytes and
// SetBytes turn it back into the Linux path and go round C_FILE, so what they read or plant owes
// nothing to the class under test.
class RecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-record-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = winpath::ToWindows(dir_) + "\\TEST.KMD";
  }
  void TearDown() override {
    f_.Close();
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  std::vector<uint8_t> Bytes() {
    std::ifstream in(winpath::LinuxOf(path_.c_str()), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void SetBytes(const std::vector<uint8_t>& b) {
    std::ofstream out(winpath::LinuxOf(path_.c_str()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // Writing through Ptr is enough to make the elements count: Fill(d, 2) leaves two, with ids 100
  // and 101 and tags "az" and "bz".
  static void Fill(C_DIM& d, int n) {
    for (int i = 0; i < n; ++i) {
      Rec r = {100 + i, {static_cast<char>('a' + i), 'z'}};
      std::memcpy(d.Ptr(i), &r, sizeof r - 2);  // 6 bytes of the element
    }
  }
  static std::vector<int32_t> Ids(C_DIM& d) {
    std::vector<int32_t> out;
    for (LONG i = 0; i < d.Count(); ++i) {
      int32_t v;
      // Copied bytewise because consecutive 6-byte elements cannot all start on a 4-byte boundary.
      std::memcpy(&v, d.Ptr(i), 4);
      out.push_back(v);
    }
    return out;
  }
  std::string dir_, path_;
  C_FILE f_;
};

// A filter answers nonzero to keep an element: 101 % 2 is 1 and stays, 102 % 2 is 0 and goes.
int KeepOdd(char* e) {
  int32_t v;
  std::memcpy(&v, e, 4);
  return v % 2;
}
int DropLastOfFive(char* e) {
  int32_t v;
  std::memcpy(&v, e, 4);
  return v != 104;
}
int Renumber(char* e) {
  int32_t v;
  std::memcpy(&v, e, 4);
  v += 1000;
  std::memcpy(e, &v, 4);
  return 1;
}

}  // namespace

TEST_F(RecordFile, ArrayRecordBytesAreExact) {
  C_DIM d(6, 600);
  Fill(d, 2);
  ASSERT_NE(f_.Create(path_.c_str()), INVALID_HANDLE_VALUE);
  ASSERT_EQ(f_.Save(&d, 0x1234), 1);
  ASSERT_EQ(f_.Close(), 1);
  // Numbers are stored low byte first, so id 0x1234 shows as 0x34, 0x12. The whole is 12 + 4 + 2 *
  // 6 = 28 bytes, with no padding between elements.
  std::vector<uint8_t> want = {
      3,   0, 0x34, 0x12, 6,   0,   0,   0, 2, 0, 0,   0,  // kind 3, id, element length 6, count 2
      2,   0, 0,    0,                                     // parameter: the count
      100, 0, 0,    0,    'a', 'z', 101, 0, 0, 0, 'b', 'z'};
  EXPECT_EQ(Bytes(), want);
}

TEST_F(RecordFile, EveryContainerRoundTrips) {
  C_DIM dim(6, 60);
  Fill(dim, 7);
  C_DIMEXT ext(6, 600, 1);
  // No call adds elements first: Ptr(i) alone takes the table up to the 5000 checked after
  // loading.
  for (int i = 0; i < 5000; ++i) {
    int32_t v = i * 3;
    std::memcpy(ext.Ptr(i), &v, 4);
  }
  C_LIST list(8, 80);
  for (int i = 0; i < 4; ++i) {
    int32_t v = 40 + i;
    std::memcpy(list.Add(), &v, 4);
  }
  // The list goes from 40, 41, 42, 43 to 41, 42, 43 and, after Ins, to 7, 41, 42, 43.
  list.Del(0);  // list order, not slot order, is what is written
  std::memcpy(list.Ins(0), "\x07\x00\x00\x00", 4);
  C_BUFFER buf(256);
  for (int i = 0; i < 256; ++i) buf.Ptr()[i] = static_cast<char>(i);
  const char block[] = "plain block";

  ASSERT_NE(f_.Create(path_.c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(f_.Save(&dim, 1), 1);
  EXPECT_EQ(f_.Save(&ext, 2), 1);
  EXPECT_EQ(f_.Save(&list, 3), 1);
  EXPECT_EQ(f_.Save(&buf, 4), 1);
  // sizeof counts the terminating zero, so 12 bytes are stored and the loaded copy can be compared
  // as a string.
  EXPECT_EQ(f_.Save(block, sizeof block, 5), 1);
  C_DIM empty(6, 60);
  EXPECT_EQ(f_.Save(&empty, 6), 1);
  ASSERT_EQ(f_.Close(), 1);

  C_DIM dim2(6, 60);
  C_DIMEXT ext2(6, 60, 5);
  C_LIST list2(8, 80);
  C_BUFFER buf2(256);
  char block2[64] = {};
  C_DIM empty2(6, 60);
  // Three elements go in beforehand, so the count of 0 at the end shows that loading an empty
  // record clears the container.
  Fill(empty2, 3);
  ASSERT_NE(f_.OpenRead(path_.c_str()), INVALID_HANDLE_VALUE);
  // Out of order: 3 and 1 walk from the start, 2 then sits at the current position.
  EXPECT_EQ(f_.Load(&list2, 3), 1);
  EXPECT_EQ(f_.Load(&dim2, 1), 1);
  EXPECT_EQ(f_.Load(&ext2, 2), 1);
  EXPECT_EQ(f_.Load(&buf2, 4), 1);
  EXPECT_EQ(f_.Load(block2, sizeof block2, 0), 1);  // id 0: the record at the current position
  EXPECT_EQ(f_.Load(&empty2, 6), 1);
  EXPECT_EQ(f_.Close(), 1);

  EXPECT_EQ(Ids(dim2), Ids(dim));
  ASSERT_EQ(ext2.Count(), 5000);
  EXPECT_EQ(std::memcmp(ext2.Ptr(0), ext.Ptr(0), 6 * 5000), 0);
  ASSERT_EQ(list2.Count(), 4);
  for (LONG i = 0; i < 4; ++i) EXPECT_EQ(std::memcmp(list2.Ptr(i), list.Ptr(i), 8), 0) << i;
  EXPECT_EQ(std::memcmp(buf2.Ptr(), buf.Ptr(), 256), 0);
  EXPECT_STREQ(block2, block);
  EXPECT_EQ(empty2.Count(), 0);
}

TEST_F(RecordFile, FiltersOnSaveAndLoad) {
  C_DIM d(6, 60);
  Fill(d, 5);  // ids 100..104
  ASSERT_NE(f_.Create(path_.c_str()), INVALID_HANDLE_VALUE);
  ASSERT_EQ(f_.Save(&d, 1, KeepOdd), 1);
  C_DIMEXT e(6, 60, 1);
  for (int i = 0; i < 5; ++i) std::memcpy(e.Ptr(i), d.Ptr(i), 6);
  ASSERT_EQ(f_.Save(&e, 2, Renumber), 1);  // the filter changes its copy, not the container
  ASSERT_EQ(f_.Save(&d, 3), 1);
  ASSERT_EQ(f_.Save(&e, 4, KeepOdd), 1);  // a contiguous table, closing up the kept ones
  ASSERT_EQ(f_.Close(), 1);
  int32_t v;
  std::memcpy(&v, e.Ptr(0), 4);
  EXPECT_EQ(v, 100);

  std::vector<uint8_t> b = Bytes();
  ASSERT_GE(b.size(), 16u);
  // Byte 8 starts the header's count and byte 12 the parameter. They differ after filtering, 2
  // against 5, and the load below goes by the count.
  EXPECT_EQ(b[8], 2) << "count corrected to the two kept";
  EXPECT_EQ(b[12], 5) << "parameter as the container gave it";

  C_DIM back(6, 60);
  C_DIMEXT backExt(6, 60, 1);
  ASSERT_NE(f_.OpenRead(path_.c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(f_.Load(&back, 1), 1);
  EXPECT_EQ(Ids(back), (std::vector<int32_t>{101, 103}));
  EXPECT_EQ(f_.Load(&backExt, 2), 1);
  std::memcpy(&v, backExt.Ptr(4), 4);
  EXPECT_EQ(v, 1104);
  // back still holds two elements from record 1. The load replaces them rather than adding to
  // them, and the filter refuses 104, so four remain.
  EXPECT_EQ(f_.Load(&back, 3, DropLastOfFive), 1);
  EXPECT_EQ(Ids(back), (std::vector<int32_t>{100, 101, 102, 103}));
  C_LIST list(6, 60);
  EXPECT_EQ(f_.Load(&list, 3, KeepOdd), 1);  // a list loads an array record: one layout
  EXPECT_EQ(list.Count(), 2);
  C_DIMEXT odd(6, 12, 1);
  EXPECT_EQ(f_.Load(&odd, 3, KeepOdd), 1);
  ASSERT_EQ(odd.Count(), 2);
  std::memcpy(&v, odd.Ptr(1), 4);
  EXPECT_EQ(v, 103);
  EXPECT_EQ(f_.Load(&odd, 4), 1);
  ASSERT_EQ(odd.Count(), 2);
  std::memcpy(&v, odd.Ptr(0), 4);
  EXPECT_EQ(v, 101);
  EXPECT_EQ(f_.Close(), 1);
}

TEST_F(RecordFile, MissingRecordsAndSmallBuffers) {
  char block[256] = {};
  ASSERT_NE(f_.Create(path_.c_str()), INVALID_HANDLE_VALUE);
  ASSERT_EQ(f_.Save(block, 256, 1), 1);
  ASSERT_EQ(f_.Close(), 1);

  C_DIM d(6, 60);
  Fill(d, 2);
  C_DIM small(2, 60);
  ASSERT_NE(f_.OpenReadWrite(path_.c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(f_.Load(&d, 7), 0);
  EXPECT_EQ(Ids(d), (std::vector<int32_t>{100, 101})) << "left as it was";
  char buf[300];
  EXPECT_EQ(f_.Load(buf, 212, 1), 0);
  EXPECT_EQ(f_.Load(buf, 256, 1), 1);
  // The last load ended at 12 + 256 = 268, the end of the file, so id 0 finds no record there and
  // the position is the start again. Last has to move to the end before the Save, which would
  // otherwise overwrite record 1.
  EXPECT_EQ(f_.Seek(0), 0) << "a miss at the current position gives the start";
  EXPECT_EQ(f_.Last(), 268);
  ASSERT_EQ(f_.Save(&d, 2), 1);
  EXPECT_EQ(f_.Load(&small, 2), 0) << "elements larger than the container's";
  EXPECT_EQ(f_.Close(), 1) << "a missing record does not mark the file damaged";

  C_DIMEXT ext(6, 60, 1);
  ASSERT_NE(f_.OpenRead(path_.c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(f_.Load(&ext, 2), 1) << "an array of a C_DIM loads into a C_DIMEXT";
  EXPECT_EQ(ext.Count(), 2);
  EXPECT_EQ(f_.Load(&ext, 0), 0) << "nothing past the end";
  EXPECT_EQ(f_.Close(), 1);
}

TEST_F(RecordFile, SectionsAndPositions) {
  ASSERT_NE(f_.Create(path_.c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(f_.HeaderWrite(9), 12);
  ASSERT_EQ(f_.Save("abcd", 4, 3), 1);
  // The section's header takes 12 bytes and record 3 another 12 + 4, which gives 28. FooterWrite
  // puts that figure into bytes 4 to 7 of the section's header, as checked below.
  EXPECT_EQ(f_.FooterWrite(), 28);
  EXPECT_EQ(f_.Pointer(), 28);
  // The L picks the overload that takes an offset; a plain int, as in Seek(9), is an id to look
  // for.
  EXPECT_EQ(f_.Seek(-4L), 24);
  EXPECT_EQ(f_.Close(), 1);
  std::vector<uint8_t> b = Bytes();
  ASSERT_EQ(b.size(), 28u);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 12),
            (std::vector<uint8_t>{1, 0, 9, 0, 28, 0, 0, 0, 1, 0, 0, 0}));
  char got[8] = {};
  ASSERT_NE(f_.OpenRead(path_.c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(f_.Load(got, sizeof got, 3), 1) << "a record inside a section is found";
  EXPECT_STREQ(got, "abcd");
  // The load left the position behind the section's header, so the search has to start over. The
  // answer is 12, the first byte inside the section, not 0 where its header lies.
  EXPECT_EQ(f_.Seek(9), 12) << "the section itself by its id";
  EXPECT_EQ(f_.Close(), 1);
  EXPECT_EQ(f_.Close(), 0) << "no file open";

  // No file, or a failed open: positioning and transfer refuse.
  C_FILE none;
  EXPECT_EQ(none.Pointer(), -1);
  EXPECT_EQ(none.Read(got, 1), 0);
  EXPECT_EQ(none.OpenRead((path_ + "X").c_str()), INVALID_HANDLE_VALUE);
  EXPECT_EQ(none.Head(), -1);
  EXPECT_EQ(none.Write("x", 1), 0);
  EXPECT_EQ(none.Close(), 0);
}

TEST_F(RecordFile, FilesByName) {
  unsigned int t[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(f_.GetTime((path_ + "NONE").c_str(), &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]), 0);
  for (unsigned v : t) EXPECT_EQ(v, 0u);
  ASSERT_NE(f_.Create(path_.c_str()), INVALID_HANDLE_VALUE);
  SYSTEMTIME st = {2023, 7, 0, 14, 9, 30, 45, 0};
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  ASSERT_TRUE(SetFileTime(f_.m_hFile, nullptr, nullptr, &ft));
  f_.Close();
  std::string lower = path_;
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(f_.GetTime(lower.c_str(), &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]), 1);
  // 45 seconds come back as 44, since GetTime works in steps of two seconds, as DOS file times do.
  EXPECT_EQ(std::vector<unsigned>(t, t + 6), (std::vector<unsigned>{2023, 7, 14, 9, 30, 44}));
  EXPECT_EQ(f_.Exist(lower.c_str()), 1);
  EXPECT_EQ(f_.Exist(winpath::ToWindows(dir_).c_str()), 1) << "a folder counts";
  EXPECT_EQ(f_.Parse("C:\\A\\..\\B.KMD"), 1);
  EXPECT_STREQ(f_.m_parse.szPathName, "C:\\B.KMD");
  EXPECT_EQ(f_.Parse("C:\\bad|name"), 0);
  EXPECT_EQ(f_.Delete(lower.c_str()), 1);
  EXPECT_EQ(f_.Exist(path_.c_str()), 0);
}

TEST_F(RecordFile, FailedWritesReachClose) {
  struct stat st;
  if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
  C_DIM d(6, 60);
  Fill(d, 3);
  // This is /dev/full in Windows form, a Linux device that can be opened but fails writes as a
  // full disk would.
  ASSERT_NE(f_.OpenWrite("C:\\dev\\full"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(f_.Save(&d, 1), 0);
  EXPECT_EQ(f_.Save("x", 1, 2), 0);
  EXPECT_EQ(f_.Close(), 0) << "a disk that takes nothing is no successful save";
}

TEST_F(RecordFile, LargeElementsAreStaged) {
  // Elements above the old 50,000-byte staging buffer, through the filtered path.
  C_DIMEXT big(60000, 60000, 1);
  for (int i = 0; i < 3; ++i) std::memset(big.Ptr(i), 'A' + i, 60000);
  ASSERT_NE(f_.Create(path_.c_str()), INVALID_HANDLE_VALUE);
  // Renumber sends each element through the filter on saving and on loading, yet alters only its
  // first 4 bytes, so byte 59999 of the third must still be 'C'.
  ASSERT_EQ(f_.Save(&big, 1, Renumber), 1);
  ASSERT_EQ(f_.Close(), 1);
  C_DIMEXT back(60000, 60000, 1);
  ASSERT_NE(f_.OpenRead(path_.c_str()), INVALID_HANDLE_VALUE);
  ASSERT_EQ(f_.Load(&back, 1, Renumber), 1);
  EXPECT_EQ(f_.Close(), 1);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Ptr(2)[59999], 'C');
}

// A good file of three records, then damaged copies of it: each load fails,
// nothing hangs or reads out of bounds, and Close reports a damaged file.
TEST_F(RecordFile, DamagedFilesFailCleanly) {
  C_DIM d(6, 60);
  Fill(d, 4);
  ASSERT_NE(f_.Create(path_.c_str()), INVALID_HANDLE_VALUE);
  ASSERT_EQ(f_.Save("head", 4, 1), 1);  // bytes 0..15
  ASSERT_EQ(f_.Save(&d, 2), 1);         // bytes 16..55: header at 16, parameter 28, elements 32..55
  ASSERT_EQ(f_.Save(&d, 3), 1);         // bytes 56..95
  ASSERT_EQ(f_.Close(), 1);
  const std::vector<uint8_t> good = Bytes();
  ASSERT_EQ(good.size(), 96u);

  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  struct Case {
    const char* name;
    int load;  // id to load into the C_DIM
    std::vector<uint8_t> bytes;
    int closeWant;
  };
  std::vector<Case> cases;
  // Record 3 starts at 56, so 62 bytes keep half of its header and 90 keep 18 of its 24 element
  // bytes. 30 bytes keep 2 of the 4 parameter bytes of record 2.
  cases.push_back({"truncated header", 3, std::vector<uint8_t>(good.begin(), good.begin() + 62), 0});
  cases.push_back({"truncated body", 3, std::vector<uint8_t>(good.begin(), good.begin() + 90), 0});
  cases.push_back({"truncated parameter", 2, std::vector<uint8_t>(good.begin(), good.begin() + 30), 0});
  {
    auto b = good;
    b[16] = 9;  // unknown kind
    cases.push_back({"unknown kind", 2, b, 0});
  }
  {
    auto b = good;
    b[16] = 2;  // a block where an array is wanted
    put32(b, 24, 1);
    // Length 28 with count 1 covers the 4 + 24 bytes after the header, so the record still ends at
    // 56 and its kind is the one thing wrong.
    put32(b, 20, 28);
    cases.push_back({"wrong kind", 2, b, 0});
  }
  {
    auto b = good;
    put32(b, 24, 0xFFFFFFFFu);  // count -1
    // Record 3 itself is intact; the walk to it has to pass the damaged record 2.
    cases.push_back({"negative count", 3, b, 0});
  }
  {
    auto b = good;
    // 6 * 0x7FFFFFFF is 12,884,901,882, which would wrap to -6 in signed 32-bit arithmetic and
    // slip past a check against the file's end.
    put32(b, 24, 0x7FFFFFFFu);  // 6 x 2^31 bytes: past the end, and past 32 bits
    cases.push_back({"overflowing count", 2, b, 0});
  }
  {
    auto b = good;
    // As a signed number this is -16, which outweighs the 12-byte header and would step back by 4.
    put32(b, 4, 0xFFFFFFF0u);  // a block of negative size: a walk would go backwards
    cases.push_back({"negative size", 3, b, 0});
  }
  {
    auto b = good;
    put32(b, 20, 0);  // element size 0
    cases.push_back({"element size 0", 2, b, 0});
  }
  cases.push_back({"id not found", 7, good, 1});

  for (const auto& c : cases) {
    SetBytes(c.bytes);
    C_DIM into(6, 60);
    Fill(into, 1);
    C_FILE f;
    ASSERT_NE(f.OpenRead(path_.c_str()), INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(f.Load(&into, c.load), 0) << c.name;
    if (c.closeWant == 0) {
      EXPECT_EQ(f.Load(&into, 1), 0) << c.name << ": nothing more after damage";
    }
    EXPECT_EQ(f.Close(), c.closeWant) << c.name;
    EXPECT_EQ(Ids(into), std::vector<int32_t>{100}) << c.name << ": container unchanged";
  }
}

// Random damage to a file of every record kind: every load answers 0 or 1,
// nothing reads out of bounds (the sanitizers watch) and nothing hangs.
TEST_F(RecordFile, RandomDamageNeverCrashes) {
  C_DIM d(6, 60);
  Fill(d, 5);
  C_LIST l(6, 60);
  for (int i = 0; i < 3; ++i) std::memcpy(l.Add(), "abcdef", 6);
  ASSERT_NE(f_.Create(path_.c_str()), INVALID_HANDLE_VALUE);
  f_.HeaderWrite(8);
  ASSERT_EQ(f_.Save("block", 5, 1), 1);
  f_.FooterWrite();
  ASSERT_EQ(f_.Save(&d, 2), 1);
  ASSERT_EQ(f_.Save(&l, 3), 1);
  ASSERT_EQ(f_.Close(), 1);
  const std::vector<uint8_t> good = Bytes();
  uint32_t seed = 12345;
  // The fixed seed repeats the same rounds on each run. The lowest bits of such a generator have
  // short cycles, so they are shifted out.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  int wholeReads = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> b = good;
    if (round % 4 == 0) {
      b.resize(next() % b.size());
    } else {
      for (int k = 1 + next() % 3; k > 0; --k) b[next() % b.size()] = static_cast<uint8_t>(next());
    }
    SetBytes(b);
    C_FILE f;
    ASSERT_NE(f.OpenRead(path_.c_str()), INVALID_HANDLE_VALUE);
    char block[16];
    C_DIM d2(6, 60);
    C_DIMEXT e2(6, 60, 1);
    C_LIST l2(6, 60);
    int r = f.Load(block, sizeof block, 1) + f.Load(&d2, 2) + f.Load(&l2, 3) + f.Load(&e2, 2, KeepOdd) + f.Load(&e2, 0);
    EXPECT_LE(r, 5);
    if (f.Close() == 1 && r >= 4) ++wholeReads;
    EXPECT_LE(d2.Count(), 5);
    EXPECT_LE(l2.Count(), 3);
  }
  // Guards the test itself: if no damage were ever noticed, all 300 rounds would count as whole.
  EXPECT_LT(wholeReads, 300);
}
