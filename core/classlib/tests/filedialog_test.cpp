/*
 * Drives C_FILE's open and save dialogs with scripted answers in place of a user. Choose or Cancel
 * sets the answer to the next dialog and keeps the request in asked_, so a test can check both
 * what C_FILE asked for and what it stored afterwards. A successful choice supplies the folder and
 * name that the following dialog proposes, while a cancel or an error leaves them alone. The hook
 * is tested directly on a plain window and also from within a running dialog. Several strings hold
 * double-byte characters whose second byte equals a separator or a backslash.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/display.h"
#include "core/classlib/file.h"
#include "core/classlib/window.h"
#include "platform/user/commdlg.h"
#include "platform/user/script.h"
#include "platform/user/window.h"

namespace {

using Filters = std::vector<std::pair<std::string, std::string>>;

class FileDialog : public ::testing::Test {
 protected:
  // Reset on both sides of a test, so that an answer left unused by one cannot be given to a
  // dialog of another.
  void SetUp() override { script::Reset(); }
  void TearDown() override { script::Reset(); }
  // Scripts the next dialog to choose `path`, keeping what it was asked.
  void Choose(const std::string& path) {
    script::OnFileDialog("", [this, path](script::FileRequest& r) {
      // Copied before the path is filled in, so asked_.file is the name C_FILE proposed and not
      // the one chosen.
      asked_ = r;
      r.path = path;
      return true;
    });
  }
  void Cancel() {
    script::OnFileDialog("", [this](script::FileRequest& r) {
      asked_ = r;
      return false;
    });
  }
  C_FILE f_;
  script::FileRequest asked_;
};

TEST_F(FileDialog, OpenWithOneFilterGivesPathFolderAndTitle) {
  f_.Directory("C:\\Tekuma\\Plugin");
  f_.File("old.dll");
  f_.FileFilter("DLLﾌｧｲﾙ(*.dll)|*.dll|", 1);
  Choose("C:\\Tekuma\\Plugin\\Convix.dll");
  ASSERT_NE(f_.OpenDialog(nullptr, 0), 0);
  EXPECT_EQ(asked_.filters, (Filters{{"DLLﾌｧｲﾙ(*.dll)", "*.dll"}}));
  EXPECT_EQ(asked_.filterIndex, 1u);
  EXPECT_EQ(asked_.initialDir, "C:\\Tekuma\\Plugin");
  EXPECT_EQ(asked_.file, "old.dll");
  EXPECT_EQ(asked_.flags, 4u);
  EXPECT_FALSE(asked_.save);
  EXPECT_STREQ(f_.FileName(), "C:\\Tekuma\\Plugin\\Convix.dll");
  EXPECT_STREQ(f_.Directory(), "C:\\Tekuma\\Plugin");
  EXPECT_STREQ(f_.FileTitle(), "Convix.dll");
  EXPECT_STREQ(f_.m_file, "Convix.dll");
  EXPECT_EQ(f_.DialogError(), 0u);

  // The next dialog proposes the same name in the same folder.
  Choose("C:\\Data\\plan.txt");
  // A null filter removes the list, while folder and name carry over from the choice before.
  f_.FileFilter(nullptr, 3);
  ASSERT_NE(f_.SaveDialog(nullptr, 0), 0);
  EXPECT_TRUE(asked_.save);
  EXPECT_EQ(asked_.initialDir, "C:\\Tekuma\\Plugin");
  EXPECT_EQ(asked_.file, "Convix.dll");
  EXPECT_TRUE(asked_.filters.empty());
  EXPECT_STREQ(f_.FileName(), "C:\\Data\\plan.txt");
  EXPECT_STREQ(f_.Directory(), "C:\\Data");
  EXPECT_STREQ(f_.FileTitle(), "plan.txt");
  EXPECT_STREQ(f_.m_file, "plan.txt");
}

TEST_F(FileDialog, FiltersSplitAtTheirLastCharacter) {
  struct Case {
    const char* filter;
    Filters want;
  } cases[] = {
      {"ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|全てのﾌｧｲﾙ(*.*)|*.*|", {{"ﾃｷｽﾄﾌｧｲﾙ(*.txt)", "*.txt"}, {"全てのﾌｧｲﾙ(*.*)", "*.*"}}},
      // "ポ" ends in 0x7C and "表" in 0x5C: no separators.
      {"ポリライン表(*.ply)|*.ply|", {{"ポリライン表(*.ply)", "*.ply"}}},
      {"a(*.a);*.a;b;*.b;", {{"a(*.a)", "*.a"}, {"b", "*.b"}}},
      // Ending in a double-byte character: there is no separator.
      {"図面", {{"図面", ""}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    f_.FileFilter(c.filter, 2);
    // A cancelled dialog has already received its filters, so no path is needed to check them.
    Cancel();
    EXPECT_EQ(f_.OpenDialog(nullptr, 0), 0);
    EXPECT_EQ(asked_.filters, c.want) << c.filter;
  }
  // At most 255 characters of the text are kept: the cut text's last
  // character is its separator, and the list still ends inside the field.
  std::string longer = "L|" + std::string(300, 'x') + "|";
  f_.FileFilter(longer.c_str(), 1);
  EXPECT_EQ(f_.m_filter[255], '\0');
  Cancel();
  f_.OpenDialog(nullptr, 0);
  // What is kept is "L|" and 253 x's, so x is the separator. The first x ends the name "L|", the
  // second leaves the pattern empty, and the empty name after that ends the list.
  EXPECT_EQ(asked_.filters, (Filters{{"L|", ""}}));
}

TEST_F(FileDialog, FolderEndsAtTheLastRealBackslash) {
  struct Case {
    const char* path;
    const char* folder;
    const char* title;
  } cases[] = {
      {"C:\\Data\\plan.txt", "C:\\Data", "plan.txt"},
      {"C:\\ソフト\\表\\plan.txt", "C:\\ソフト\\表", "plan.txt"},  // 0x835C, 0x955C
      {"C:\\Data\\機能", "C:\\Data", "機能"},                      // the name ends in 0x5C
      {"C:\\表示能力\\ソ.kmd", "C:\\表示能力", "ソ.kmd"},
      {"C:\\plan.txt", "C:", "plan.txt"},
  };
  // In "C:\Data\機能" a bytewise search would stop at the second half of the last character and give
  // an empty title; the real last backslash gives "C:\Data" and "機能".
  for (const Case& c : cases) {
    Choose(c.path);
    ASSERT_NE(f_.OpenDialog(nullptr, 0), 0) << c.path;
    EXPECT_STREQ(f_.FileName(), c.path);
    EXPECT_STREQ(f_.Directory(), c.folder) << c.path;
    EXPECT_STREQ(f_.FileTitle(), c.title) << c.path;
    EXPECT_STREQ(f_.m_file, c.title);
  }
}

TEST_F(FileDialog, CancelOrFailureChangesNothing) {
  f_.Directory("C:\\Data");
  f_.File("plan.txt");
  f_.FileName("C:\\Data\\plan.txt");
  Cancel();
  EXPECT_EQ(f_.OpenDialog(nullptr, 0), 0);
  // A cancel and a failure both return 0 from the dialog; DialogError tells them apart, with 0 for
  // the cancel.
  EXPECT_EQ(f_.DialogError(), 0u);
  // A path longer than the buffer: the dialog fails with its error code.
  Choose("C:\\" + std::string(300, 'd') + "\\x.txt");
  EXPECT_EQ(f_.SaveDialog(nullptr, 0), 0);
  EXPECT_EQ(f_.DialogError(), DWORD(FNERR_BUFFERTOOSMALL));
  EXPECT_STREQ(f_.FileName(), "C:\\Data\\plan.txt");
  EXPECT_STREQ(f_.Directory(), "C:\\Data");
  EXPECT_STREQ(f_.m_file, "plan.txt");
  // Unscripted, a dialog cancels and is recorded.
  EXPECT_EQ(f_.OpenDialog(nullptr, 0), 0);
  ASSERT_FALSE(script::History().empty());
  EXPECT_FALSE(script::History().back().scripted);
}

TEST_F(FileDialog, TitlesAndFlagsOfEachDialog) {
  f_.OpenFlags(4100);
  f_.SaveFlags(6);
  EXPECT_EQ(f_.OpenFlags(), 4100u);
  EXPECT_EQ(f_.SaveFlags(), 6u);
  f_.OpenTitle("部品を開く");
  Cancel();
  f_.OpenDialog(nullptr, 0);
  EXPECT_EQ(asked_.title, "部品を開く");
  EXPECT_EQ(asked_.flags, 4100u);
  Cancel();
  f_.SaveDialog(nullptr, 0);  // no save title: the system's own
  EXPECT_EQ(asked_.title, "名前を付けて保存");
  EXPECT_EQ(asked_.flags, 6u);

  std::string hundred(100, 't');
  f_.SaveTitle(hundred.c_str());
  EXPECT_EQ(std::string(f_.m_saveTitle), std::string(80, 't'));
  // 79 + 2 bytes make 81, one more than the 80 kept. Cutting at 80 would leave half a character,
  // so the whole character is dropped.
  std::string straddling = std::string(79, 't') + "表";  // would end at byte 81
  f_.OpenTitle(straddling.c_str());
  EXPECT_EQ(std::string(f_.m_openTitle), std::string(79, 't'));
}

// Runs the hook as a dialog's initialisation would, on a window w x h at
// (10, 10); returns where the window ends up.
POINT Hook(unsigned int custom, int w, int h) {
  HWND dlg = CreateWindowExA(0, "static", "dlg", WS_POPUP, 10, 10, w, h, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(dlg, nullptr);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.lCustData = custom;
  EXPECT_EQ(C_FILE::HookProc(dlg, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&ofn)), 0u);
  RECT rc;
  GetWindowRect(dlg, &rc);
  EXPECT_EQ(rc.right - rc.left, w);  // its own size
  EXPECT_EQ(rc.bottom - rc.top, h);
  DestroyWindow(dlg);
  return POINT{rc.left, rc.top};
}

TEST_F(FileDialog, HookCentresOnTheScreen) {
  int sw = Display.Width(), sh = Display.Height();
  ASSERT_GT(sw, 0);
  POINT p = Hook(4, 401, 301);
  EXPECT_EQ(p.x, sw / 2 - 401 / 2);
  EXPECT_EQ(p.y, sh / 2 - 301 / 2);
  // Centring would put the left edge near sw / 2 - (sw + 200) / 2 = -100; negative corners are
  // brought to 0.
  p = Hook(4, sw + 200, sh + 100);  // larger than the screen
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  p = Hook(0, 300, 200);  // nothing asked
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 10);
  ASSERT_EQ(App.Window(), nullptr);
  // 5 contains bit 4 as well, yet the window is not centred on the screen instead.
  p = Hook(5, 300, 200);  // over the main window, when there is none
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 10);
}

TEST_F(FileDialog, HookRunsWhenTheFlagsAskForIt) {
  int sw = Display.Width(), sh = Display.Height();
  f_.OpenFlags(OFN_HIDEREADONLY | OFN_ENABLEHOOK);
  f_.OpenTitle("中央");
  RECT seen = {};
  // Runs while the dialog's window exists, so its place can be read here. EXPECT is used because a
  // failing ASSERT returns without a value, which a lambda returning bool does not allow.
  script::OnFileDialog("", [&](script::FileRequest& r) {
    HWND dlg = FindWindowA(nullptr, "中央");
    EXPECT_NE(dlg, nullptr);
    if (dlg) GetWindowRect(dlg, &seen);
    r.path = "C:\\a.txt";
    return true;
  });
  ASSERT_NE(f_.OpenDialog(nullptr, 4), 0);
  int w = seen.right - seen.left, h = seen.bottom - seen.top;
  ASSERT_GT(w, 0);
  EXPECT_EQ(seen.left, sw / 2 - w / 2 < 0 ? 0 : sw / 2 - w / 2);
  EXPECT_EQ(seen.top, sh / 2 - h / 2 < 0 ? 0 : sh / 2 - h / 2);
}

TEST_F(FileDialog, OwnedByTheCallersWindow) {
  HWND hOwner = CreateWindowExA(0, "static", "owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hOwner, nullptr);
  C_WINDOW owner;
  owner.Hwnd(hOwner);
  C_WINDOW main;
  main.Left(100);
  main.Top(50);
  main.Width(801);
  main.Height(601);
  // App holds the address of a local, so it is set back to null below before main goes out of
  // scope.
  App.Window(&main);
  f_.OpenFlags(OFN_HIDEREADONLY | OFN_ENABLEHOOK);
  f_.OpenTitle("主窓");
  RECT seen = {};
  HWND ownerSeen = nullptr;
  script::OnFileDialog("", [&](script::FileRequest& r) {
    HWND dlg = FindWindowA(nullptr, "主窓");
    EXPECT_NE(dlg, nullptr);
    if (dlg) {
      GetWindowRect(dlg, &seen);
      ownerSeen = GetWindow(dlg, GW_OWNER);
    }
    r.path = "C:\\a.txt";
    return true;
  });
  EXPECT_NE(f_.OpenDialog(&owner, 5), 0);  // bit 1 wins over bit 4
  App.Window(nullptr);
  EXPECT_EQ(ownerSeen, hOwner);
  DestroyWindow(hOwner);
}

}  // namespace
