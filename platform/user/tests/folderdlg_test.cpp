// The folder browser answered by scripts: its start folder from the
// caller's callback, the folder typed or picked, a text that names no folder
// refused, Cancel; and the write probe of a folder.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "platform/kernel/paths.h"
#include "platform/user/folderdlg.h"
#include "platform/user/msgbox.h"
#include "platform/user/script.h"
#include "platform/user/treeview.h"
#include "platform/user/user.h"

namespace {

// Runs the folder dialog and the write probe against a temporary folder holding a/b, made before
// each test and removed after it. A test first gives script::OnDialog a handler for the dialog's
// caption, then calls Browse, and the handler works the dialog while that call is still running.
// StartAt picks the start folder once the dialog reports itself ready. The folder is kept in two
// forms, dir_ for shell commands and win_ for the functions under test.
class FolderDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    script::Reset();
    char tmpl[] = "/tmp/tekuma-folderdlg-XXXXXX";
    // mkdtemp writes the final name over the X's, so the template has to be a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/a/b'").c_str()), 0);
    win_ = winpath::ToWindows(dir_);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_, win_;
};

int CALLBACK StartAt(HWND dialog, UINT msg, LPARAM, LPARAM data) {
  // TRUE says that data is a path string and not an item list; it is the pointer Browse put in
  // lParam.
  if (msg == BFFM_INITIALIZED) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

// Gives "(none)" both when no list comes back and when the list has no path. The name buffer must
// hold MAX_PATH characters.
std::string Browse(const char* title, const std::string& start, char* name) {
  BROWSEINFOA info{};
  info.pszDisplayName = name;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = StartAt;
  info.lParam = LPARAM(start.c_str());
  LPITEMIDLIST list = SHBrowseForFolderA(&info);
  char path[MAX_PATH] = "";
  const bool got = list && SHGetPathFromIDListA(list, path);
  // The list belongs to the caller. Freeing null does nothing, so Cancel needs no branch of its
  // own.
  CoTaskMemFree(list);
  return got ? path : "(none)";
}

}  // namespace

TEST_F(FolderDialog, StartsAtTheCallersFolderAndHandsBackTheOneChosen) {
  std::string shown, selected;
  script::OnDialog(FOLDERDLG_CAPTION, [&](HWND dlg) {
    char t[MAX_PATH] = "";
    GetDlgItemTextA(dlg, FOLDERDLG_PATH_ID, t, sizeof t);
    shown = t;
    HWND tree = GetDlgItem(dlg, FOLDERDLG_TREE_ID);
    TVITEMA it{};
    char text[MAX_PATH] = "";
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = TreeView_GetSelection(tree);
    it.pszText = text;
    it.cchTextMax = sizeof text;
    if (it.hItem && TreeView_GetItem(tree, &it)) selected = text;
    // The sub-folder chosen in the tree.
    TreeView_Expand(tree, it.hItem, TVE_EXPAND);
    // Folder a holds only b, so the first child is b and the path handed back ends in \a\b.
    HTREEITEM child = TreeView_GetChild(tree, it.hItem);
    if (child) TreeView_SelectItem(tree, child);
    script::PressButton(dlg, IDOK);
  });
  char name[MAX_PATH] = "";
  EXPECT_EQ(Browse("フォルダ", win_ + "\\a", name), win_ + "\\a\\b");
  EXPECT_EQ(shown, win_ + "\\a");
  EXPECT_EQ(selected, "a");
  EXPECT_STREQ(name, "b");
}

TEST_F(FolderDialog, ATextThatNamesNoFolderIsRefusedAndCancelHandsBackNothing) {
  bool stayed = false;
  script::OnDialog(FOLDERDLG_CAPTION, [&](HWND dlg) {
    SetDlgItemTextA(dlg, FOLDERDLG_PATH_ID, (win_ + "\\missing").c_str());
    script::PressButton(dlg, IDOK);
    // Read between the two presses: OK on a missing folder must leave the dialog open, and Cancel
    // then ends it so that Browse can return.
    stayed = IsWindow(dlg) && IsWindowVisible(dlg);
    script::PressButton(dlg, IDCANCEL);
  });
  char name[MAX_PATH] = "";
  EXPECT_EQ(Browse("フォルダ", win_, name), "(none)");
  EXPECT_TRUE(stayed);
  // A drive root is handed back with its backslash.
  script::OnDialog(FOLDERDLG_CAPTION, [&](HWND dlg) {
    SetDlgItemTextA(dlg, FOLDERDLG_PATH_ID, "C:\\");
    script::PressButton(dlg, IDOK);
  });
  EXPECT_EQ(Browse("フォルダ", win_, name), "C:\\");
}

TEST_F(FolderDialog, TheWriteProbeLeavesNothingAndRefusesAFolderThatTakesNoFiles) {
  EXPECT_TRUE(FolderAcceptsFiles(win_.c_str(), "~KMD"));
  // grep succeeds only if a name with KMD is found, so the comparison must be false; -A lists
  // names starting with a dot too.
  EXPECT_EQ(std::system(("ls -A '" + dir_ + "' | grep -q KMD").c_str()) == 0, false);
  EXPECT_FALSE(FolderAcceptsFiles("C:\\proc", "~KMD"));
  EXPECT_FALSE(FolderAcceptsFiles((win_ + "\\missing").c_str(), "~KMD"));
  EXPECT_FALSE(FolderAcceptsFiles("", "~KMD"));
}
