// The address-list editor driven as a person drives it: the list read whole
// into a tree, folders made and renamed through the label edit, entries
// deleted and dragged onto folders, and OK writing exactly what the tree
// shows; names that would break the file are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands/editdispatch.h"
#include "core/commands/tests/viewfixture.h"
#include "core/commands/urllist.h"
#include "core/dialogs/urllistdlg.h"
#include "core/shell/tests/shellfixture.h"
#include "platform/kernel/paths.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"
#include "platform/user/treeview.h"

namespace {

const char kCaption[] = "URLﾘｽﾄの編集";

std::string Text(HWND tree, HTREEITEM item) {
  char buf[1024] = {};
  TVITEMA it{};
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  TreeView_GetItem(tree, &it);
  return buf;
}

// The tree as text: each item, its children in brackets.
std::string Shape(HWND tree, HTREEITEM first) {
  std::string out;
  for (HTREEITEM i = first; i; i = TreeView_GetNextSibling(tree, i)) {
    if (!out.empty()) out += " ";
    out += Text(tree, i);
    if (HTREEITEM c = TreeView_GetChild(tree, i)) out += "(" + Shape(tree, c) + ")";
  }
  return out;
}

HTREEITEM Child(HWND tree, HTREEITEM parent, const std::string& text) {
  for (HTREEITEM i = TreeView_GetChild(tree, parent); i; i = TreeView_GetNextSibling(tree, i))
    if (Text(tree, i) == text) return i;
  return nullptr;
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// An item dragged with the mouse onto the lower part of another's label.
void Drag(HWND tree, HTREEITEM what, HTREEITEM onto) {
  RECT from{}, to{};
  TreeView_GetItemRect(tree, what, &from, TRUE);
  TreeView_GetItemRect(tree, onto, &to, TRUE);
  const int x = from.left + 4, y = (from.top + from.bottom) / 2;
  script::MouseDown(tree, x, y);
  script::MouseMove(tree, x + 8, y + 8);
  script::MouseMove(tree, to.left + 4, to.bottom - 3);
  script::MouseUp(tree, to.left + 4, to.bottom - 3);
  Pump();
}

// Types a name into the open label edit and presses Enter.
void TypeLabel(HWND tree, const std::string& text) {
  HWND edit = TreeView_GetEditControl(tree);
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, text.c_str());
  script::Key(VK_RETURN);
  Pump();
}

class UrlListEditor : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    list_ = winpath::LinuxOf(URL_UserListPath().c_str());
    long_ = "http://long.example/" + std::string(600, 'p');
    shelltest::WriteText(list_, "[Root:1]\r\n1=Plans:2\r\n2=Site,URL:" + long_ +
                                    "\r\n3=Loop:3\r\n4=Plans:2\r\n[Plans:2]\r\n1=Deep,URL:http://deep.example/\r\n"
                                    "[Loop:3]\r\n1=Loop:3\r\n");
  }
  std::string list_, long_;
};

TEST_F(UrlListEditor, ReadsTheListWholeAndOKWritesWhatTheTreeShows) {
  std::string loaded, after, name, address;
  BOOL renameOnRoot = TRUE, renameOnLink = FALSE;
  script::OnMessageBox("Plans", IDYES);
  script::OnDialog(kCaption, [&](HWND dlg) {
    HWND tree = GetDlgItem(dlg, CUrlListEditDlg::kTree);
    HTREEITEM root = TreeView_GetRoot(tree);
    loaded = Shape(tree, root);
    renameOnRoot = IsWindowEnabled(GetDlgItem(dlg, CUrlListEditDlg::kRename));
    // A folder: made under the root with its proposed name, named by the person.
    script::PressButton(dlg, CUrlListEditDlg::kNewFolder);
    TypeLabel(tree, "Docs");
    // The link renamed; its long address is shown whole.
    TreeView_SelectItem(tree, Child(tree, root, "Site"));
    renameOnLink = IsWindowEnabled(GetDlgItem(dlg, CUrlListEditDlg::kRename));
    script::PressButton(dlg, CUrlListEditDlg::kRename);
    TypeLabel(tree, "サイト");
    char buf[1024] = {};
    GetDlgItemTextA(dlg, CUrlListEditDlg::kName, buf, sizeof buf);
    name = buf;
    GetDlgItemTextA(dlg, CUrlListEditDlg::kAddress, buf, sizeof buf);
    address = buf;
    // The first Plans goes after the question, with its link.
    TreeView_SelectItem(tree, Child(tree, root, "Plans"));
    script::PressButton(dlg, CUrlListEditDlg::kDelete);
    // The renamed link dragged onto the new folder.
    Drag(tree, Child(tree, root, "サイト"), Child(tree, root, "Docs"));
    after = Shape(tree, root);
    script::PressButton(dlg, IDOK);
  });
  EXPECT_EQ(DLG_EditUrlList(), 1);
  // Each section read once: the folder that names itself shows that
  // reference and stops there, and the second Plans adds nothing.
  EXPECT_EQ(loaded, "Root(Plans(Deep) Site Loop(Loop) Plans)");
  EXPECT_FALSE(renameOnRoot);
  EXPECT_TRUE(renameOnLink);
  EXPECT_EQ(name, "サイト");
  EXPECT_EQ(address, long_);
  EXPECT_EQ(after, "Root(Loop(Loop) Plans Docs(サイト))");
  EXPECT_EQ(shelltest::ReadText(list_), "[Root:1]\r\n1=Loop:3\r\n2=Plans:2\r\n3=Docs:4\r\n[Loop:3]\r\n1=Loop:3\r\n"
                                        "[Docs:4]\r\n1=サイト,URL:" + long_ + "\r\n");
  // The menu's lookup finds the moved link under its new folder.
  std::string title, found;
  EXPECT_EQ(URL_FindLink("Docs&&サイト", &title, &found), 1);
  EXPECT_EQ(found.substr(0, 20), long_.substr(0, 20));
}

TEST_F(UrlListEditor, NamesThatWouldBreakTheFileAreRefusedAndTheEditOpensAgain) {
  const std::string before = shelltest::ReadText(list_);
  std::vector<std::string> refused;
  std::string shape;
  script::OnMessageBox("", [&](const std::string& text, const std::string&, UINT) {
    refused.push_back(text);
    return IDOK;
  }, false);
  script::OnDialog(kCaption, [&](HWND dlg) {
    HWND tree = GetDlgItem(dlg, CUrlListEditDlg::kTree);
    script::PressButton(dlg, CUrlListEditDlg::kNewFolder);
    for (const char* bad : {"", "a]b", "[x", "line\r\n[Root:1]\r\n9=evil", "a,URL:b"}) {
      SCOPED_TRACE(bad);
      TypeLabel(tree, bad);
      EXPECT_NE(TreeView_GetEditControl(tree), nullptr) << "the edit opens again";
    }
    TypeLabel(tree, "Good");
    EXPECT_EQ(TreeView_GetEditControl(tree), nullptr);
    // Two new folders in a row: the second is proposed with " (2)".
    script::PressButton(dlg, CUrlListEditDlg::kNewFolder);
    HWND edit = TreeView_GetEditControl(tree);
    char buf[64] = {};
    if (edit) GetWindowTextA(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "新しいﾌｫﾙﾀﾞ");  // "Good" took the first proposal's place
    script::Key(VK_ESCAPE);  // a new folder's edit cancelled: the folder goes
    Pump();
    // A rename to a sibling's name is refused and edited again; the same
    // name below another folder, or an unchanged one, is taken.
    HTREEITEM root = TreeView_GetRoot(tree);
    TreeView_SelectItem(tree, Child(tree, root, "Site"));
    script::PressButton(dlg, CUrlListEditDlg::kRename);
    TypeLabel(tree, "Good");
    EXPECT_NE(TreeView_GetEditControl(tree), nullptr) << "the edit opens again";
    TypeLabel(tree, "Deep");
    TreeView_SelectItem(tree, Child(tree, root, "Loop"));
    script::PressButton(dlg, CUrlListEditDlg::kRename);
    TypeLabel(tree, "Loop");
    EXPECT_EQ(TreeView_GetEditControl(tree), nullptr);
    shape = Shape(tree, TreeView_GetRoot(tree));
    script::PressButton(dlg, IDCANCEL);
  });
  EXPECT_EQ(DLG_EditUrlList(), 0);
  ASSERT_EQ(refused.size(), 6u);
  EXPECT_EQ(refused[0], "ﾌｫﾙﾀﾞ名を入力して下さい。");
  EXPECT_NE(refused[1].find("使えません"), std::string::npos);
  EXPECT_EQ(refused[5], "入力されたﾌｫﾙﾀﾞ名は既に存在します。違うﾌｫﾙﾀﾞ名を入力して下さい。");
  EXPECT_EQ(shape, "Root(Plans(Deep) Deep Loop(Loop) Plans Good)");
  EXPECT_EQ(shelltest::ReadText(list_), before) << "Cancel leaves the file alone";
}

TEST_F(UrlListEditor, AMissingListGivesRootAndOKMakesTheFile) {
  std::remove(list_.c_str());
  script::OnDialog(kCaption, [&](HWND dlg) {
    HWND tree = GetDlgItem(dlg, CUrlListEditDlg::kTree);
    EXPECT_EQ(Shape(tree, TreeView_GetRoot(tree)), "Root");
    script::PressButton(dlg, CUrlListEditDlg::kNewFolder);
    TypeLabel(tree, "新しいﾌｫﾙﾀﾞ");  // the proposal taken
    script::PressButton(dlg, CUrlListEditDlg::kNewFolder);
    HWND edit = TreeView_GetEditControl(tree);
    char buf[64] = {};
    if (edit) GetWindowTextA(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "新しいﾌｫﾙﾀﾞ (2)");
    TypeLabel(tree, "B");
    script::PressButton(dlg, IDOK);
  });
  EXPECT_EQ(DLG_EditUrlList(), 1);
  EXPECT_EQ(shelltest::ReadText(list_), "[Root:1]\r\n1=新しいﾌｫﾙﾀﾞ:2\r\n2=B:3\r\n");
}

TEST_F(UrlListEditor, DropsOntoTheFoldersOwnParentOrBelowItMoveNothing) {
  shelltest::WriteText(list_, "[Root:1]\r\n1=A:2\r\n[A:2]\r\n1=B:3\r\n[B:3]\r\n1=L,URL:http://l/\r\n");
  std::vector<std::string> boxes;
  script::OnMessageBox("", [&](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  }, false);
  std::vector<std::string> shapes;
  script::OnDialog(kCaption, [&](HWND dlg) {
    HWND tree = GetDlgItem(dlg, CUrlListEditDlg::kTree);
    HTREEITEM root = TreeView_GetRoot(tree), a = Child(tree, root, "A");
    TreeView_Expand(tree, a, TVE_EXPAND);
    HTREEITEM b = Child(tree, a, "B");
    TreeView_Expand(tree, b, TVE_EXPAND);
    auto drag = [&](HTREEITEM what, HTREEITEM onto) {
      Drag(tree, what, onto);
      shapes.push_back(Shape(tree, root));
    };
    drag(a, b);     // below itself: a beep, nothing moves
    drag(b, a);     // onto its own parent: the name is there already
    drag(Child(tree, b, "L"), root);  // a link up to the root
    script::PressButton(dlg, IDOK);
  });
  EXPECT_EQ(DLG_EditUrlList(), 1);
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[0], "Root(A(B(L)))");
  EXPECT_EQ(shapes[1], "Root(A(B(L)))");
  EXPECT_EQ(shapes[2], "Root(A(B) L)");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "このﾌｫﾙﾀﾞには既に 'B' が存在するため、移動できません。");
  EXPECT_EQ(shelltest::ReadText(list_), "[Root:1]\r\n1=A:2\r\n2=L,URL:http://l/\r\n[A:2]\r\n1=B:3\r\n");
}

}  // namespace
