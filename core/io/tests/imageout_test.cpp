// The EPS file of the image output, byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/io/imageout.h"
#include "platform/kernel/paths.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(EpsFile, TwoPixelsAreOneLineOfReds_ThenGreens_ThenBlues) {
  char tmpl[] = "/tmp/tekuma-eps-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string path = winpath::ToWindows(dir + "/two.eps");
  // One row of two pixels, blue-green-red each, padded to 8 bytes.
  const unsigned char row[8] = {0x03, 0x02, 0x01, 0x13, 0x12, 0x11, 0, 0};
  ASSERT_EQ(IMG_WriteEpsFile(path.c_str(), row, 2, 1, sizeof row), 1);
  EXPECT_EQ(Slurp(dir + "/two.eps"),
            "%!PS-Adobe-3.0 EPSF-3.0\r\n%%Title: two.eps\r\n%%BoundingBox: 0 0 2 1\r\n%%HiResBoundingBox: 0 0 2 1\r\n"
            "%%EndComments\r\n%%BeginProlog\r\n%%EndProlog\r\n%%BeginSetup\r\n%%EndSetup\r\n"
            "%ImageData: 2 1 8 3 0 2 2 \"beginimage\"\r\nbeginimage\r\n011102120313\r\n%%EndBinary\r\n"
            "grestore end\r\ngrestore\r\n");
  // Too few pixels for the size, or a folder that is not there: no file.
  EXPECT_EQ(IMG_WriteEpsFile(path.c_str(), row, 3, 1, sizeof row), 0);
  EXPECT_EQ(IMG_WriteEpsFile(winpath::ToWindows(dir + "/none/x.eps").c_str(), row, 2, 1, sizeof row), 0);
  std::remove((dir + "/two.eps").c_str());
  rmdir(dir.c_str());
}

}  // namespace
