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
  rmdir((folder + "sub").c_str());
  rmdir(tmpl);
}

TEST(ResourceCompiler, FuzzCorpusAndMutants) { EXPECT_EQ(fuzz::CheckCorpus(kCorpus, rc_fuzz::FuzzOne, 3000, 4), ""); }

}  // namespace
