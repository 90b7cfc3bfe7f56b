// _lread, _lwrite and the lstr*A texts.
#include "platform/kernel/lfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/kernel/paths.h"

TEST(LFile, ReadsAndWritesThroughAnHfile) {
  char dir[] = "/tmp/lfile-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string win = winpath::ToWindows(std::string(dir) + "/a.bin");
  HANDLE h = CreateFileA(win.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // f and h name the same open file and share one position, so either can be used to move it for
  // the other.
  HFILE f = HandleToHfile(h);
  EXPECT_EQ(_lwrite(f, "hello", 5), 5u);
  // The write left the position at 5; without this the read would start at the end.
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  char buf[16] = {};
  EXPECT_EQ(_lread(f, buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(_lread(f, buf, sizeof buf), 0u);
  CloseHandle(h);
  // Failure is -1 seen as unsigned, distinct from the 0 that means end of file.
  EXPECT_EQ(_lread(f, buf, 1), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lwrite(HFILE_ERROR, "x", 1), static_cast<UINT>(HFILE_ERROR));
  std::filesystem::remove_all(dir);
}

TEST(LFile, ByteTexts) {
  char buf[16];
  EXPECT_EQ(lstrlenA(nullptr), 0);
  lstrcpyA(buf, "ab");
  lstrcatA(buf, "cd");
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(lstrlenA(buf), 4);
  EXPECT_EQ(lstrcmpiA("ABC", "abc"), 0);
  EXPECT_LT(lstrcmpA("ABC", "abc"), 0);
  // A cut never splits a double-byte character.
  lstrcpynA(buf, "a\x82\xa0z", 3);
  // A size of 3 leaves room for two bytes and the null. The second byte, 0x82, begins a pair whose
  // other half would not fit, so it is dropped too.
  EXPECT_STREQ(buf, "a");
}
