/*
 * Starts real child processes through ShellOpenWatched and ShellExecuteA and checks what they
 * receive and how their end is reported. The fixture writes a small shell script, names it in
 * TEKUMA_OPENER, and reads back the file the script leaves behind. Exit statuses arrive through a
 * callback that runs while the test pumps messages, so a test that wants one has to keep
 * dispatching.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel/paths.h"
#include "platform/user/shellexec.h"
#include "platform/user/window.h"

namespace {

// An opener that writes its current folder and each argument on a line of
// its own, so that a test sees exactly what it was given.
class Opener : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/tekuma-opener-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    opener_ = dir_ + "/opener";
    // The temporary stream closes at the end of the statement, so the script is whole on disk
    // before anything runs it.
    std::ofstream(opener_) << "#!/bin/sh\npwd > '" << dir_ << "/out'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                           << dir_ << "/out'; done\n";
    chmod(opener_.c_str(), 0755);
    setenv("TEKUMA_OPENER", opener_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TEKUMA_OPENER");
    // A hook set by a test captures that test's locals by reference, so it must not outlive the
    // test.
    script::ClearShellExecute();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // Gives an empty string when the file doesn't exist, which is how tests see that no opener ran.
  std::string Out() {
    std::ifstream in(dir_ + "/out");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_, opener_;
};

// The status an opener ended with, told through the message loop; -2 when
// nothing was told within 10 s.
int Ended(HINSTANCE* answer, const char* target, const char* folder) {
  int status = -2;
  bool told = false;
  *answer = ShellOpenWatched(nullptr, target, folder, [&](int s) {
    status = s;
    told = true;
  });
  // Answers up to 32 mean failure, as with ShellExecute, so there is no status to wait for.
  if (reinterpret_cast<intptr_t>(*answer) <= 32) return -2;
  for (int i = 0; i < 1000 && !told; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    if (!told) usleep(10 * 1000);
  }
  return status;
}

TEST_F(Opener, TheTargetIsOneArgumentAndNoShellReadsIt) {
  // A shell would split this at the space and semicolon and expand the $(id); it must arrive as a
  // single line.
  const char* target = "http://example.com/a b;touch /tmp/x$(id)'\"`|&";
  std::string folder = winpath::ToWindows(dir_);
  HINSTANCE r = nullptr;
  EXPECT_EQ(Ended(&r, target, folder.c_str()), 0);
  EXPECT_GT(reinterpret_cast<intptr_t>(r), 32);
  EXPECT_EQ(Out(), dir_ + "\n" + target + "\n");
}

TEST_F(Opener, TheCallerHearsHowTheOpenerEndedWithoutWaitingForIt) {
  struct Case {
    const char* name;
    const char* script;
    // A death by signal is told as 128 plus its number: SIGTERM is 15, so 143.
    int status;
  } cases[] = {{"opened", "exit 0", 0}, {"no browser", "exit 3", 3}, {"killed", "kill -TERM $$", 128 + 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The opener waits for a file this thread makes only once the call has
    // returned: a caller that waited for the opener would never return.
    const std::string go = dir_ + "/go";
    // The file left by the previous case would let this opener through at once.
    std::remove(go.c_str());
    // Rewriting the existing file keeps its 0755 mode, so no second chmod is needed.
    std::ofstream(opener_) << "#!/bin/sh\nwhile [ ! -e '" << go << "' ]; do sleep 0.01; done\n" << c.script << "\n";
    int status = -2;
    bool told = false;
    HINSTANCE r = ShellOpenWatched(nullptr, "http://example.com/", nullptr, [&](int s) {
      status = s;
      told = true;
    });
    ASSERT_GT(reinterpret_cast<intptr_t>(r), 32);
    std::ofstream(go) << "";
    for (int i = 0; i < 1000 && !told; ++i) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      if (!told) usleep(10 * 1000);
    }
    EXPECT_TRUE(told);
    EXPECT_EQ(status, c.status);
  }
  // No opener to start: answered at once, and nothing told later.
  setenv("TEKUMA_OPENER", (dir_ + "/missing").c_str(), 1);
  HINSTANCE r = nullptr;
  EXPECT_EQ(Ended(&r, "http://example.com/", nullptr), -2);
  EXPECT_EQ(reinterpret_cast<intptr_t>(r), SE_ERR_NOASSOC);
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
  // A null verb is not refused like "print": the call gets as far as the missing opener.
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "http://example.com/", nullptr, nullptr, 5)),
            SE_ERR_NOASSOC);
}

TEST_F(Opener, AScriptAnswersInsteadOfTheOpener) {
  std::string seen;
  script::OnShellExecute([&](const std::string& file, const std::string&) {
    seen = file;
    // 33 is the lowest answer that counts as success, and the caller gets it unchanged.
    return 33;
  });
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "https://x/", nullptr, nullptr, 5)), 33);
  EXPECT_EQ(seen, "https://x/");
  EXPECT_EQ(Out(), "");
}

}  // namespace
