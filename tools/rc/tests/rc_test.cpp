// The resource compiler: texts that name no file or a folder fail with its
// own message; its fuzz entry point over its corpus and a mutation pass.
#include "tools/rc/rc.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tools/fuzz/fuzz.h"

namespace {

const std::string kCorpus = TEKUMA_SOURCE_DIR "/tools/rc/tests/corpus/rc";

TEST(ResourceCompiler, FilesThatCannotBeReadFailWithItsMessage) {
  char tmpl[] = "/tmp/tekuma-rc-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string folder = std::string(tmpl) + "/";
  ASSERT_EQ(mkdir((folder + "sub").c_str(), 0700), 0);
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"bitmap B \"\"", "cannot read \"\": no file named"},
      {"bitmap B \"sub\"", "sub: Is a directory"},
      {"icon I \".\"", "cannot read "},
      {"data 10 D \"missing.bin\"", "missing.bin: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(rc_tool::Compile(c.text, folder, error, nullptr));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  size_t n = 0;
  EXPECT_TRUE(rc_tool::Compile("strings { 1 \"a\" }", folder, error, &n)) << error;
  EXPECT_EQ(n, 1u);
  // Tool bars: a size within 1 to 256, buttons with ids above 0 and separators.
  EXPECT_TRUE(rc_tool::Compile("toolbar 4 16 15 { button 57635 separator button 57664 }", folder, error, &n)) << error;
  EXPECT_EQ(n, 1u);
  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"toolbar 4 0 15 { }", "bad tool-bar button size"},
      {"toolbar 4 16 300 { }", "bad tool-bar button size"},
      {"toolbar 4 16 15 { button 0 }", "a button needs an id above 0"},
      {"toolbar 4 16 15 { knob 3 }", "expected button or separator"},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(rc_tool::Compile(c.text, folder, error, nullptr));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  rmdir((folder + "sub").c_str());
  rmdir(tmpl);
}

TEST(ResourceCompiler, FuzzCorpusAndMutants) { EXPECT_EQ(fuzz::CheckCorpus(kCorpus, rc_fuzz::FuzzOne, 3000, 4), ""); }

}  // namespace
