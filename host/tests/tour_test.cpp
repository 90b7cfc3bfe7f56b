#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/gdi/tests/pngread.h"

// The program's tour runs end to end on the shipped sample and leaves its files.
TEST(Tour, RunsOnTheSampleAndWritesItsFiles) {
  char dir[] = "/tmp/tekuma-tour-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out = std::string(dir) + "/out";
  std::string cmd = std::string(TEKUMA_BINARY_DIR) + "/bin/tekuma --presenter headless --tour " + TEKUMA_SOURCE_DIR + "/samples " + out +
                    " > " + dir + "/log.txt 2>&1";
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
  EXPECT_NE(std::string(buf).find("plan.kmd written"), std::string::npos) << buf;

  // The drawing: a PNG of the stated size whose non-white pixels are the
  // count printed, with the pen colours, the fill and the axis all present.
  std::string text = buf;
  size_t at = text.find("drawing: ");
  ASSERT_NE(at, std::string::npos) << text;
  int prims = 0, w = 0, h = 0, drawn = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + at, "drawing: %d prims painted into plan-drawing.png (%dx%d pixels, %d drawn",
                        &prims, &w, &h, &drawn),
            4)
      << text;
  EXPECT_EQ(prims, 8);
  int pw = 0, ph = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(pngtest::ReadPng(out + "/plan-drawing.png", pw, ph, rgb));
  EXPECT_EQ(pw, w);
  EXPECT_EQ(ph, h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  auto count = [&](int r, int g, int b) {
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
    return n;
  };
  EXPECT_EQ(int(rgb.size() / 3) - count(255, 255, 255), drawn);
  EXPECT_GT(count(0, 0, 0), 500);         // walls, partition, door, outline, title
  EXPECT_GT(count(220, 0, 0), 50);        // the column
  EXPECT_GT(count(0, 0, 200), 50);        // the dashed axis
  EXPECT_GT(count(190, 220, 255), 2000);  // the filled area
  std::system((std::string("rm -rf ") + dir).c_str());
}

TEST(Tour, HelpSaysWhatTheProgramCanDoAndWhatNot) {
  std::string cmd = std::string(TEKUMA_BINARY_DIR) + "/bin/tekuma --help";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_NE(out.find("--tour SAMPLES OUT"), std::string::npos) << out;
  for (const char* said : {"Ctrl+wheel zooms about the pointer", "middle button", "Not reachable from the window yet",
                           "--presenter headless"})
    EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
  // A wrong argument points at the help.
  EXPECT_NE(std::system((std::string(TEKUMA_BINARY_DIR) + "/bin/tekuma --presenter headless --bogus 2>/dev/null >/dev/null").c_str()), 0);
}

// What the program prints, and its exit status.
static int RunTekuma(const std::string& args, std::string& out) {
  std::string cmd = std::string(TEKUMA_BINARY_DIR) + "/bin/tekuma --presenter headless " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  out.clear();
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  return pclose(p);
}

TEST(Tour, FileErrorsNameTheFileAndTheReason) {
  char dir[] = "/tmp/tekuma-tour-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir, out;
  // No sample picture: its Linux path and the system's reason.
  EXPECT_NE(RunTekuma("--tour " + d + "/nosamples " + d + "/out", out), 0);
  EXPECT_NE(
      out.find("cannot convert " + d + "/nosamples/plan.bmp to " + d + "/out/plan.jpg: No such file or directory"),
      std::string::npos)
      << out;
  EXPECT_EQ(out.find("C:\\"), std::string::npos) << out;  // no Windows path reaches the terminal
  // An output folder that cannot be made.
  std::FILE* f = std::fopen((d + "/file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_NE(RunTekuma("--tour " + d + " " + d + "/file/out", out), 0);
  EXPECT_NE(out.find("cannot make the folder " + d + "/file/out: Not a directory"), std::string::npos) << out;
  EXPECT_NE(RunTekuma("--tour " + d + " " + d + "/file", out), 0);
  EXPECT_NE(out.find("cannot make the folder " + d + "/file: Not a directory"), std::string::npos) << out;
  std::system(("rm -rf " + d).c_str());
}
