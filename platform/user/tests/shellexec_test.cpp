#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel/paths.h"
#include "platform/user/shellexec.h"

namespace {

// An opener that writes its current folder and each argument on a line of
// its own, so that a test sees exactly what it was given.
class Opener : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-opener-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    opener_ = dir_ + "/opener";
    std::ofstream(opener_) << "#!/bin/sh\npwd > '" << dir_ << "/out'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                           << dir_ << "/out'; done\n";
    chmod(opener_.c_str(), 0755);
    setenv("TEKUMA_OPENER", opener_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TEKUMA_OPENER");
    script::ClearShellExecute();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Out() {
    std::ifstream in(dir_ + "/out");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_, opener_;
};

TEST_F(Opener, TheTargetIsOneArgumentAndNoShellReadsIt) {
  const char* target = "http://example.com/a b;touch /tmp/x$(id)'\"`|&";
  std::string folder = winpath::ToWindows(dir_);
  HINSTANCE r = ShellExecuteA(nullptr, "open", target, nullptr, folder.c_str(), 5);
  EXPECT_GT(reinterpret_cast<intptr_t>(r), 32);
  EXPECT_EQ(Out(), dir_ + "\n" + target + "\n");
}

TEST_F(Opener, RefusedCallsStartNothing) {
  struct Case {
    const char* name;
    const char* verb;
    const char* file;
    const char* params;
  } cases[] = {{"no target", "open", "", nullptr},
               {"null target", "open", nullptr, nullptr},
               {"another verb", "print", "http://example.com/", nullptr},
               {"parameters", "open", "http://example.com/", "-x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, c.verb, c.file, c.params, nullptr, 5)), 32);
  }
  EXPECT_EQ(Out(), "");
  setenv("TEKUMA_OPENER", (dir_ + "/missing").c_str(), 1);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "http://example.com/", nullptr, nullptr, 5)),
            SE_ERR_NOASSOC);
}

TEST_F(Opener, AScriptAnswersInsteadOfTheOpener) {
  std::string seen;
  script::OnShellExecute([&](const std::string& file, const std::string&) {
    seen = file;
    return 33;
  });
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "https://x/", nullptr, nullptr, 5)), 33);
  EXPECT_EQ(seen, "https://x/");
  EXPECT_EQ(Out(), "");
}

}  // namespace
