// The string bank started from the text entry dialog: only a program that
// exists, started from its resolved path without a shell, waited for a
// bounded time, with a clear message whenever it does not come up; a
// window already there is only placed.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/dialogs/textedit.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "platform/user/user.h"

namespace {

class StringBank : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-strbank-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/a b";  // a space: no shell takes the path apart
    std::filesystem::create_directories(dir_);
    script::Reset();
    savedWait_ = EDT_StringBankWaitMs;
    EDT_StringBankWaitMs = 300;
  }
  void TearDown() override {
    EDT_StringBankWaitMs = savedWait_;
    script::Reset();
    std::filesystem::remove_all(std::filesystem::path(dir_).parent_path());
  }
  std::string Program(const std::string& body, mode_t mode) {
    std::string path = dir_ + "/tkmdstrg.exe";
    std::ofstream(path) << body;
    chmod(path.c_str(), mode);
    return winpath::ToWindows(path);
  }
  std::string LastBox() {
    for (auto it = script::History().rbegin(); it != script::History().rend(); ++it)
      if (it->kind == "messagebox") return it->text;
    return "";
  }
  std::string dir_;
  int savedWait_ = 0;
};

TEST_F(StringBank, AProgramThatDoesNotComeUpIsReported) {
  struct Case {
    const char* name;
    std::string body;
    mode_t mode;
    std::string message;
  } cases[] = {
      {"not executable", "#!/bin/sh\nexit 0\n", 0644,
       "文字列バンクの起動に失敗しました(" + std::to_string(EACCES) + ")"},
      {"ends at once", "#!/bin/sh\nexit 3\n", 0755, "文字列バンクの起動に失敗しました(3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string program = Program(c.body, c.mode);
    EXPECT_EQ(EDT_StartStringBankAt(program.c_str()), 0);
    EXPECT_EQ(LastBox(), c.message);
  }
  EXPECT_EQ(EDT_StartStringBankAt(winpath::ToWindows(dir_ + "/none.exe").c_str()), 0);
  EXPECT_EQ(LastBox(), "文字列バンクが見つかりません");
}

TEST_F(StringBank, AProgramWithoutItsWindowIsEndedAfterTheWait) {
  const std::string pidFile = dir_ + "/pid";
  std::string program = Program("#!/bin/sh\necho $$ > \"" + pidFile + "\"\nexec sleep 30\n", 0755);
  EXPECT_EQ(EDT_StartStringBankAt(program.c_str()), 0);
  EXPECT_EQ(LastBox(), "文字列バンクのウィンドウが表示されません");
  int pid = 0;
  std::ifstream(pidFile) >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_EQ(kill(pid, 0), -1);  // ended and reaped
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(StringBank, AWindowAlreadyThereIsPlacedInTheCorner) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = kStringBankClass;
  RegisterClassA(&wc);
  HWND bank = CreateWindowExA(0, kStringBankClass, kStringBankTitle, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(bank, nullptr);
  std::string program = Program("#!/bin/sh\nexit 9\n", 0755);  // not started again
  EXPECT_EQ(EDT_StartStringBankAt(program.c_str()), 1);
  RECT desk{}, r{};
  GetWindowRect(GetDesktopWindow(), &desk);
  GetWindowRect(bank, &r);
  EXPECT_EQ(r.left, desk.right - 274);
  EXPECT_EQ(r.top, desk.bottom - 235);
  EXPECT_EQ(r.right - r.left, 270);
  EXPECT_EQ(r.bottom - r.top, 215);
  EXPECT_TRUE(IsWindowVisible(bank));
  EXPECT_TRUE(GetWindowLongA(bank, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(LastBox(), "");
  DestroyWindow(bank);
}

}  // namespace
