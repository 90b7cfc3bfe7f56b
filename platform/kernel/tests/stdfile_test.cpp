// Streams over Windows paths: text mode drops and writes CR, binary keeps
// bytes and offsets, writes replace the target only when whole.
#include "platform/kernel/stdfile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel/paths.h"

namespace {

// Each test runs in a fresh temporary folder. Put, Get and Entries work on its Linux path and on
// raw bytes, so they show what is really on disk, while Win gives the Windows path that the kernel
// calls take.
class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-stream-test-XXXXXX";
    // mkdtemp fills in the X's in place, so the template has to be a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { (void)std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Win(const std::string& name) const { return winpath::ToWindows(dir_ + "/" + name); }
  void Put(const std::string& name, const std::string& bytes) const {
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before a
    // test opens it.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int Entries() const {
    int n = 0;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d)) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
      closedir(d);
    }
    return n;
  }
  std::string dir_;
};

TEST_F(Streams, TextReadsDropTheCrOfEveryCrLfAndKeepALoneCr) {
  Put("a.txt", "one\r\ntwo\rthree\n\r\n");
  FILE* f = kernel::OpenStream(Win("A.TXT").c_str(), "r");  // the name as Windows spells it
  ASSERT_NE(f, nullptr);
  std::string got;
  // c is an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(f)) != EOF;) got += static_cast<char>(c);
  EXPECT_EQ(got, "one\ntwo\rthree\n\n");
  // Back to the start, and again.
  ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
  char line[16];
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "one\n");
  // The offset counts characters as delivered: "one\n" gives 4, although the line takes 5 bytes on
  // disk.
  EXPECT_EQ(std::ftell(f), 4);
  std::fclose(f);
}

TEST_F(Streams, BinaryKeepsBytesAndOffsets) {
  Put("b.dxf", "0\r\nLINE\r\n");
  FILE* f = kernel::OpenStream(Win("b.dxf").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Offset 3 steps over "0\r\n", CR included, and lands on the L of LINE.
  ASSERT_EQ(std::fseek(f, 3, SEEK_SET), 0);
  char buf[8] = {};
  ASSERT_EQ(std::fread(buf, 1, 6, f), 6u);
  EXPECT_EQ(std::string(buf, 6), "LINE\r\n");
  std::fclose(f);
  EXPECT_EQ(kernel::StreamFileSize(Win("b.dxf").c_str()), 9);
  EXPECT_EQ(kernel::StreamFileSize(Win("none.dxf").c_str()), -1);
  EXPECT_EQ(kernel::OpenStream(Win("none.dxf").c_str(), "rb"), nullptr);
  // The file exists, so only the mode string can make this open fail.
  EXPECT_EQ(kernel::OpenStream(Win("b.dxf").c_str(), "rq"), nullptr);
}

TEST_F(Streams, WritesGoThroughATemporaryFileAndReplaceOnlyWhenClosed) {
  Put("out.txt", "old");
  FILE* f = kernel::OpenStream(Win("out.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("a\nb\n", f);
  // Flushing empties the stdio buffer, so the next check proves that text already written has not
  // reached the target.
  std::fflush(f);
  EXPECT_EQ(Get("out.txt"), "old");  // still whole while the write goes on
  // The target and the temporary file beside it.
  EXPECT_EQ(Entries(), 2);
  EXPECT_EQ(std::fclose(f), 0);
  EXPECT_EQ(Get("out.txt"), "a\r\nb\r\n");
  EXPECT_EQ(Entries(), 1);
  f = kernel::OpenStream(Win("bin.out").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("a\nb", f);
  EXPECT_EQ(std::fclose(f), 0);
  EXPECT_EQ(Get("bin.out"), "a\nb");
  // A path of any length is taken; a folder that is not there fails.
  const std::string deep = Win(std::string(300, 'd') + "/x.txt");
  // One folder name of 300 bytes exceeds the 255 that Linux file systems commonly allow.
  EXPECT_EQ(kernel::OpenStream(deep.c_str(), "w"), nullptr);
}

}  // namespace
