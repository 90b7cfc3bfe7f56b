#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

// The program's tour runs end to end on the shipped sample and leaves its files.
TEST(Tour, RunsOnTheSampleAndWritesItsFiles) {
  char dir[] = "/tmp/tekuma-tour-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out = std::string(dir) + "/out";
  std::string cmd = std::string(TEKUMA_BINARY_DIR) + "/bin/tekuma --tour " + TEKUMA_SOURCE_DIR + "/samples " +
                    out + " > " + dir + "/log.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const char* name : {"tour.rec", "plan.jpg", "plan.tga", "plan2.jpg", "plan2.bmp"}) {
    struct stat st;
    EXPECT_EQ(stat((out + "/" + name).c_str(), &st), 0) << name;
    EXPECT_GT(st.st_size, 0) << name;
  }
  FILE* log = std::fopen((std::string(dir) + "/log.txt").c_str(), "r");
  ASSERT_NE(log, nullptr);
  char buf[4096];
  size_t n = std::fread(buf, 1, sizeof buf - 1, log);
  buf[n] = '\0';
  std::fclose(log);
  EXPECT_NE(std::string(buf).find("read back unchanged"), std::string::npos) << buf;
  EXPECT_NE(std::string(buf).find("96x64 pixels"), std::string::npos) << buf;
  EXPECT_NE(std::string(buf).find("not there yet"), std::string::npos);
  std::system((std::string("rm -rf ") + dir).c_str());
}
