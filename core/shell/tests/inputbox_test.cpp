// The shell control's boxes, hints and file utilities.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/commands/pickmodes.h"
#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "core/shell/shellcontrol.h"
#include "platform/kernel/paths.h"
#include "platform/user/window.h"

namespace {

// A positioning box and a parameter box with their fields, as the frame's
// dialog bars hold them.
class Boxes : public ::testing::Test {
 protected:
  // Real windows stand in for the dialog bars: once their handles are in APP_ShellBars,
  // ShellControl's calls and the Text helper work on the same fields, found by control id.
  void SetUp() override {
    position_ =
        CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 60, nullptr, nullptr, nullptr, nullptr);
    params_ = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 60, nullptr, nullptr, nullptr, nullptr);
    // The loops rely on the ids of each group running on without a gap from the first one.
    for (int i = 0; i < 4; ++i) Child(position_, IDC_POS_X + i, "EDIT");
    for (int i = 0; i < 6; ++i) {
      Child(params_, IDC_PARAM_1 + i, "EDIT");
      Child(params_, IDC_PARAM_LABEL_1 + i, "STATIC");
    }
    APP_ShellBars.positionBox = position_;
    APP_ShellBars.paramBox = params_;
  }
  void TearDown() override {
    // The shared record is cleared first, so it never holds handles of destroyed windows. The
    // child fields go with their parents.
    APP_ShellBars = APP_ShellBarsRec();
    DestroyWindow(position_);
    DestroyWindow(params_);
  }
  // For a child window the menu argument carries the control id, which is what GetDlgItem looks up
  // later.
  void Child(HWND parent, int id, const char* cls) {
    CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, parent,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
  // Gives an empty string for a missing field, and cuts texts longer than 127 bytes.
  std::string Text(HWND box, int id) {
    char t[128] = "";
    GetWindowTextA(GetDlgItem(box, id), t, sizeof t);
    return t;
  }
  HWND position_ = nullptr, params_ = nullptr;
};

// mkdtemp writes the created name over the X's of the template. An empty result means failure;
// removing the folder is up to the caller.
std::string TempDir() {
  char tmpl[] = "/tmp/tekuma-inputbox-XXXXXX";
  return mkdtemp(tmpl) ? tmpl : "";
}

}  // namespace

TEST_F(Boxes, DistancesAreRoundedToFourDecimalsAndCoordinatesShownAsTheyAre) {
  // The same 1.23456 goes in as a coordinate and as a distance, so only the distance may come out
  // as 1.2346.
  ShellControl.SetPositionValues(1.23456, 2.0, 1.23456, -0.5);
  EXPECT_EQ(Text(position_, IDC_POS_X), "1.23456");
  EXPECT_EQ(Text(position_, IDC_POS_Y), "2");
  EXPECT_EQ(Text(position_, IDC_POS_DX), "1.2346");
  EXPECT_EQ(Text(position_, IDC_POS_DY), "-0.5");
  // With the focus in the X distance, x follows from the fixed point.
  FixPoint = {100.0, 50.0};
  // 999 is a decoy: x has to come from the fixed point plus the distance, 100 + 7 = 107, and not
  // from this field.
  SetWindowTextA(GetDlgItem(position_, IDC_POS_X), "999");
  SetWindowTextA(GetDlgItem(position_, IDC_POS_DX), "7");
  SetFocus(GetDlgItem(position_, IDC_POS_DX));
  double x = 0, y = 0, dx = 0, dy = 0;
  ShellControl.GetPositionValues(&x, &y, &dx, &dy, 0);
  EXPECT_EQ(x, 107.0);
  EXPECT_EQ(dx, 7.0);
  // FixPoint is global and outlives the fixture, so it is put back for later tests.
  FixPoint = {0.0, 0.0};
}

TEST_F(Boxes, ParametersAreCutTwoDigitsAfterThePointAndReadOnlyOnesKeepTheirValue) {
  char a[] = "幅", b[] = "高さ";
  char* labels[6] = {a, b, nullptr, nullptr, nullptr, nullptr};
  // The 1 makes the second parameter read-only; the first stays editable.
  int flags[10] = {0, 1};
  ShellControl.SetParamLabels(labels, 2, 1);
  ShellControl.SetParamMask(labels, flags, 2);
  EXPECT_EQ(Text(params_, IDC_PARAM_LABEL_1), "幅");
  double values[6] = {12.3456, 100.0, 0, 0, 0, 0};
  // Cutting gives 12.34 where rounding would give 12.35, and a whole number gets no decimals.
  ShellControl.SetParamValues(values, 1);
  EXPECT_EQ(Text(params_, IDC_PARAM_1), "12.34");
  EXPECT_EQ(Text(params_, IDC_PARAM_1 + 1), "100");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(params_, IDC_PARAM_1)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(params_, IDC_PARAM_1 + 1)));
  SetWindowTextA(GetDlgItem(params_, IDC_PARAM_1), "3.5");
  // Setting the text works on a disabled field too, so the 9 is really there to be read by
  // mistake; the -1 preset below shows that it was not.
  SetWindowTextA(GetDlgItem(params_, IDC_PARAM_1 + 1), "9");
  double read[6] = {0, -1, 0, 0, 0, 0};
  ShellControl.ReadParamValues(read);
  EXPECT_EQ(read[0], 3.5);
  EXPECT_EQ(read[1], -1.0);  // the read-only field is not read
}

TEST(ShellControlLines, AZoneHintReplacesOnlyTheShownPrompt) {
  ShellControl.OutputPrompt("点を指定してください。");
  ShellControl.ShowZoneTip(6);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "拡大します。(PageUp)");
  EXPECT_STREQ(ShellControl.GetRequestedPrompt(), "点を指定してください。");
  // Zone 22 blanks the line, while zone 1 brings back the requested prompt, which the hints left
  // untouched.
  ShellControl.ShowZoneTip(22);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "");
  ShellControl.ShowZoneTip(1);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "点を指定してください。");
}

// The rectangle zoom's hint asks for the corner the running zoom still
// lacks (it once read an object of its own that never took a corner).
TEST(ShellControlLines, TheZoomHintFollowsTheZoomsFirstCorner) {
  ZoomRectCom.m_count = 0;
  ShellControl.ShowZoneTip(21);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "［矩形拡大］矩形の１点を指定してください。");
  ZoomRectCom.m_count = 1;
  ShellControl.ShowZoneTip(21);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "［矩形拡大］矩形の対角点を指定してください。");
  // The zoom command is a shared object, so its corner count goes back to zero.
  ZoomRectCom.m_count = 0;
}

TEST(ShellFiles, RemovingAFolderTreeNeverFollowsALinkAndRefusesTheRoot) {
  std::string top = TempDir(), outside = TempDir();
  ASSERT_FALSE(top.empty());
  ASSERT_FALSE(outside.empty());
  std::ofstream(outside + "/keep.txt") << "keep";
  mkdir((top + "/sub").c_str(), 0755);
  std::ofstream(top + "/sub/a.txt") << "a";
  // Without write permission on the folder an ordinary user can't delete its entries, so the
  // removal has to change the mode first.
  chmod((top + "/sub").c_str(), 0555);  // a read-only folder loses its files too
  ASSERT_EQ(symlink(outside.c_str(), (top + "/link").c_str()), 0);
  std::string win = winpath::ToWindows(top);
  // Refused calls below return 1 as well, so the checks on the disk are what prove the removal.
  EXPECT_EQ(ShellControl.RemoveFolderTree(win.c_str()), 1);
  struct stat st;
  EXPECT_NE(lstat(top.c_str(), &st), 0);
  EXPECT_EQ(stat((outside + "/keep.txt").c_str(), &st), 0);
  // A link given as the folder is not followed either.
  std::string link = top + "-link";
  ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
  ShellControl.RemoveFolderTree(winpath::ToWindows(link).c_str());
  EXPECT_EQ(stat((outside + "/keep.txt").c_str(), &st), 0);
  unlink(link.c_str());
  // Relative forms name folders by the current one: run them in a folder of
  // their own, which must survive.
  std::string here = TempDir();
  mkdir((here + "/sub").c_str(), 0755);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(here.c_str()), 0);
  // "sub" exists in the current folder, so resolving it as a relative path would delete it and
  // fail the check after the loop.
  for (const char* refused : {"", "C:\\", "\\", "C:", ".", "sub"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(ShellControl.RemoveFolderTree(refused), 1);
  }
  EXPECT_EQ(stat((here + "/sub").c_str(), &st), 0);
  // The current folder belongs to the whole process, so it is restored before this one is removed.
  ASSERT_EQ(chdir(cwd), 0);
  rmdir((here + "/sub").c_str());
  rmdir(here.c_str());
  EXPECT_EQ(ShellControl.RemoveFolderTree(nullptr), 1);
  EXPECT_EQ(stat("/tmp", &st), 0);
  std::remove((outside + "/keep.txt").c_str());
  rmdir(outside.c_str());
}

TEST(ShellFiles, APathTestDropsATrailingBackslashButNotARoots) {
  std::string dir = TempDir();
  std::string win = winpath::ToWindows(dir) + "\\";
  EXPECT_EQ(ShellControl.PathExists(&win[0], 0), 0);
  // The string object keeps its old length, so this index is still the place where the backslash
  // stood.
  EXPECT_EQ(win.c_str()[win.size() - 1], '\0');  // cut in place
  char root[] = "C:\\";
  EXPECT_EQ(ShellControl.PathExists(root, 0), 0);
  // Without its backslash "C:" would mean the drive's current folder, not its root.
  EXPECT_STREQ(root, "C:\\");
  char missing[] = "C:\\no\\such\\folder\\";
  EXPECT_EQ(ShellControl.PathExists(missing, 0), -1);
  rmdir(dir.c_str());
}
