/*
 * Checks which help command and path C_HELP sends out, read back from the script history after
 * each call. The fixture resets the script and gives each test its own temporary folder, kept both
 * as a host path for writing files and in Windows form for C_HELP.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "core/classlib/help.h"
#include "core/classlib/window.h"
#include "platform/kernel/paths.h"
#include "platform/user/clipboard.h"
#include "platform/user/script.h"
#include "platform/user/window.h"

namespace {

class HelpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    // A writable array, because mkdtemp puts the real name over the X's in place.
    char tmpl[] = "/tmp/tekuma-help-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    folder_ = winpath::ToWindows(dir_);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  // Needs at least one recorded call: back() on an empty container is undefined.
  const script::Shown& Last() { return script::History().back(); }
  std::string dir_, folder_;
  C_HELP h_;
};

TEST_F(HelpFile, ContextContentsOrFinder) {
  h_.Directory(&folder_[0]);
  h_.File(const_cast<char*>("TEKUMA.HLP"));
  std::string path = folder_ + "\\TEKUMA.HLP";

  EXPECT_NE(h_.Create(nullptr, 120), 0);
  ASSERT_FALSE(script::History().empty());
  EXPECT_EQ(Last().caption, path);
  EXPECT_EQ(Last().type, UINT(HELP_CONTEXT));

  EXPECT_NE(h_.Create(nullptr, 0), 0);  // no contents file
  EXPECT_EQ(Last().type, UINT(HELP_CONTENTS));
  // Context 0 depends on the disk: the same call turns from HELP_CONTENTS to HELP_FINDER once this
  // .cnt file stands beside the help file.
  std::ofstream(dir_ + "/TEKUMA.cnt") << ":Base TEKUMA.HLP\n";
  EXPECT_NE(h_.Create(nullptr, 0), 0);
  EXPECT_EQ(Last().type, UINT(HELP_FINDER));
  EXPECT_EQ(Last().caption, path);

  h_.Close();
  EXPECT_EQ(Last().type, UINT(HELP_QUIT));
  EXPECT_EQ(h_.m_hwnd, nullptr);
}

TEST_F(HelpFile, PathsWithoutFolderOrExtensionAndTooLong) {
  h_.File(const_cast<char*>("表.hlp"));
  h_.Create(nullptr, 1);
  EXPECT_EQ(Last().caption, "表.hlp");  // no folder: no backslash
  std::string folder(1100, 'f');
  h_.Directory(&folder[0]);
  EXPECT_EQ(std::string(h_.m_folder).size(), 1023u);
  // The folder alone now takes 1,023 bytes, so a backslash and the file name cannot fit as well.
  h_.Create(nullptr, 1);
  EXPECT_EQ(Last().caption.size(), 1023u);  // the path holds at most 1,023
}

TEST_F(HelpFile, KeepsTheCallersWindow) {
  HWND hwnd = CreateWindowExA(0, "static", "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  C_WINDOW w;
  w.Hwnd(hwnd);
  h_.File(const_cast<char*>("A.HLP"));
  h_.Create(&w, 7);
  EXPECT_EQ(h_.m_hwnd, hwnd);
  // Close only clears the stored handle here; the test still destroys the window itself.
  h_.Close();
  EXPECT_EQ(h_.m_hwnd, nullptr);
  DestroyWindow(hwnd);
}

}  // namespace
