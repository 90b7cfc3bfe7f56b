// The string bank started from the text entry dialog: only a program that
// exists, started from its resolved path without a shell, waited for a
// bounded time, with a clear message whenever it does not come up; a
// window already there is only placed, in this process or the bank's own.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/dialogs/textedit.h"
#include "platform/kernel/paths.h"
#include "platform/user/remote.h"
#include "platform/user/script.h"
#include "platform/user/tests/remote_peer.h"
#include "platform/user/user.h"

namespace {

// The bank's own process: this program started again with
// TEKUMA_TEST_STRING_BANK set shows the bank's window after a while,
// published, answers where it is, and ends when it is closed.
class BankProcess : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!std::getenv("TEKUMA_TEST_STRING_BANK")) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the dialog waits for it
    HWND w = remote_peer::Publish(kStringBankClass, kStringBankTitle);
    if (!w) _exit(2);
    remote_peer::ServeUntilClosed(w);
    _exit(IsWindow(w) ? 4 : 0);
  }
};
::testing::Environment* const g_bankProcess = ::testing::AddGlobalTestEnvironment(new BankProcess);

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
    if (ownConfig_) {
      if (oldConfig_.empty())
        unsetenv("XDG_CONFIG_HOME");
      else
        setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    }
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
  bool ownConfig_ = false;
  std::string oldConfig_;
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

// The bank is its own program: its window, shown a while after the start,
// is found in that process and placed and shown there.
TEST_F(StringBank, TheBankStartedIsPlacedInItsOwnProcess) {
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  if (const char* old = getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
  ownConfig_ = true;
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);  // its published windows apart from other runs'
  EDT_StringBankWaitMs = 5000;
  const std::string pidFile = dir_ + "/pid";
  std::string program = Program("#!/bin/sh\necho $$ > \"" + pidFile + "\"\nTEKUMA_TEST_STRING_BANK=1 exec \"" +
                                    std::string(self) + "\" >/dev/null\n",
                                0755);
  EXPECT_EQ(EDT_StartStringBankAt(program.c_str()), 1);
  EXPECT_EQ(LastBox(), "");
  int pid = 0;
  std::ifstream(pidFile) >> pid;
  ASSERT_GT(pid, 0);
  HWND bank = FindWindowA(kStringBankClass, kStringBankTitle);
  ASSERT_TRUE(remote::IsRemote(bank));
  RECT desk{};
  GetWindowRect(GetDesktopWindow(), &desk);
  const remote_peer::Place corner{desk.right - 274, desk.bottom - 235, 270, 215, 1, 1};
  EXPECT_EQ(remote_peer::Ask(bank), corner);
  // Running already, moved and hidden: found there and placed again, not started twice.
  SetWindowPos(bank, HWND_NOTOPMOST, 5, 5, 60, 60, SWP_HIDEWINDOW | SWP_NOACTIVATE);
  ASSERT_EQ(remote_peer::Ask(bank)[remote_peer::kVisible], 0);
  program = Program("#!/bin/sh\nexit 9\n", 0755);
  EXPECT_EQ(EDT_StartStringBankAt(program.c_str()), 1);
  EXPECT_EQ(LastBox(), "");
  EXPECT_EQ(remote_peer::Ask(bank), corner);
  SendMessageA(bank, WM_CLOSE, 0, 0);
  int status = -1;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
