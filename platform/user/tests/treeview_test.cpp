// The tree view through its messages, the mouse and the keys: items in
// order under their parents, the caret changes asked and reported with
// their items' data, expanding, and every deleted item reported.
#include <functional>
#include <string>
#include <vector>

#include "platform/user/tests/controls_test.h"
#include "platform/user/treeview.h"

namespace {

using ctltest::Control;

struct TreeNote {
  int code;
  UINT action;
  LPARAM oldParam, newParam;
  HTREEITEM newItem;
};

std::vector<TreeNote>& Notes() {
  static std::vector<TreeNote> notes;
  return notes;
}
bool& Veto() {
  static bool veto = false;
  return veto;
}

INT_PTR CALLBACK TreeDialogProc(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_NOTIFY) return FALSE;
  auto* nm = reinterpret_cast<NMTREEVIEWA*>(lp);
  const int code = static_cast<int>(nm->hdr.code);
  if (code == TVN_KEYDOWN) return FALSE;
  Notes().push_back({code, nm->action, nm->itemOld.lParam, nm->itemNew.lParam, nm->itemNew.hItem});
  if (code == TVN_SELCHANGINGA && Veto()) {
    SetWindowLongA(dlg, DWL_MSGRESULT, TRUE);
    return TRUE;
  }
  return FALSE;
}

class TreeView : public ::testing::Test {
 protected:
  void SetUp() override {
    Notes().clear();
    Veto() = false;
    res::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    t.cx = 200, t.cy = 150, t.pointSize = 9;
    t.fontName = "ＭＳ ゴシック";
    t.caption = "ツリー";
    res::DialogControl c = Control(WC_TREEVIEWA, 100, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER |
                                                         WS_TABSTOP | WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                                   5, 5, 190, 140);
    t.controls = {c};
    dlg_ = CreateDialogIndirectParamA(nullptr, &t, nullptr, TreeDialogProc, 0);
    ASSERT_NE(dlg_, nullptr);
    tree_ = GetDlgItem(dlg_, 100);
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override {
    if (dlg_ && IsWindow(dlg_)) DestroyWindow(dlg_);
  }
  HTREEITEM Add(HTREEITEM parent, const char* text, LPARAM param, HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCTA is{};
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = TVIF_TEXT | TVIF_PARAM;
    is.item.pszText = const_cast<char*>(text);
    is.item.lParam = param;
    return TreeView_InsertItem(tree_, &is);
  }
  std::string TextOf(HTREEITEM item) {
    char buf[64] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    return TreeView_GetItem(tree_, &it) ? buf : "<none>";
  }
  // The middle of an item's text, in the tree's client coordinates.
  POINT Middle(HTREEITEM item) {
    RECT r{};
    EXPECT_TRUE(TreeView_GetItemRect(tree_, item, &r, TRUE));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  std::vector<int> Codes() {
    std::vector<int> out;
    for (const TreeNote& n : Notes()) out.push_back(n.code);
    return out;
  }
  HWND dlg_ = nullptr, tree_ = nullptr;
};

TEST_F(TreeView, ItemsKeepTheirOrderParentsAndData) {
  HTREEITEM root = Add(TVI_ROOT, "プロジェクト", 1);
  HTREEITEM b = Add(root, "図面B", 3);
  HTREEITEM a = Add(root, "図面A", 2, TVI_FIRST);
  HTREEITEM c = Add(root, "図面C", 4, a);  // after A, before B
  HTREEITEM layer = Add(b, "[共] レイヤ", 5);
  ASSERT_TRUE(root && a && b && c && layer);
  EXPECT_EQ(TreeView_GetCount(tree_), 5u);
  EXPECT_EQ(TreeView_GetRoot(tree_), root);
  std::vector<std::string> order;
  for (HTREEITEM i = TreeView_GetChild(tree_, root); i; i = TreeView_GetNextSibling(tree_, i)) order.push_back(TextOf(i));
  EXPECT_EQ(order, (std::vector<std::string>{"図面A", "図面C", "図面B"}));
  EXPECT_EQ(TreeView_GetParent(tree_, layer), b);
  TVITEMA it{};
  it.mask = TVIF_PARAM | TVIF_CHILDREN;
  it.hItem = b;
  ASSERT_TRUE(TreeView_GetItem(tree_, &it));
  EXPECT_EQ(it.lParam, 3);
  EXPECT_EQ(it.cChildren, 1);
  // A long text is cut to the caller's buffer on a character boundary.
  char small[4] = {};  // room for one and a half characters
  it.mask = TVIF_TEXT;
  it.hItem = a;
  it.pszText = small;
  it.cchTextMax = sizeof small;
  ASSERT_TRUE(TreeView_GetItem(tree_, &it));
  EXPECT_EQ(std::string(small), "図");
  // Hidden children have no rectangle until their parent is expanded.
  RECT r{};
  EXPECT_FALSE(TreeView_GetItemRect(tree_, a, &r, TRUE));
  EXPECT_TRUE(TreeView_Expand(tree_, root, TVE_EXPAND));
  EXPECT_TRUE(TreeView_GetItemRect(tree_, a, &r, TRUE));
  EXPECT_TRUE(Notes().empty()) << "a program's expand is not reported";
}

TEST_F(TreeView, TheCaretChangeIsAskedAndReportedWithTheItemsData) {
  HTREEITEM root = Add(TVI_ROOT, "プロジェクト", 1);
  HTREEITEM a = Add(root, "図面A", 2);
  HTREEITEM b = Add(root, "図面B", 3);
  TreeView_Expand(tree_, root, TVE_EXPAND);
  ASSERT_TRUE(TreeView_SelectItem(tree_, root));
  EXPECT_EQ(TreeView_GetSelection(tree_), root);
  ASSERT_EQ(Codes(), (std::vector<int>{TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
  EXPECT_EQ(Notes()[1].newParam, 1);
  EXPECT_EQ(Notes()[1].action, TVC_UNKNOWN);
  EXPECT_EQ(SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_SELECTED), LRESULT(TVIS_SELECTED));

  struct Case {
    const char* name;
    std::function<void()> act;
    HTREEITEM to;
    UINT action;
    LPARAM from;
  } cases[] = {
      {"a click on its text", [&] { POINT p = Middle(b); script::Click(tree_, p.x, p.y); }, b, TVC_BYMOUSE, 1},
      {"the up key", [&] { script::Key(VK_UP); }, a, TVC_BYKEYBOARD, 3},
      {"the left key goes to the parent", [&] { script::Key(VK_LEFT); }, root, TVC_BYKEYBOARD, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Notes().clear();
    c.act();
    EXPECT_EQ(TreeView_GetSelection(tree_), c.to);
    ASSERT_EQ(Codes(), (std::vector<int>{TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
    EXPECT_EQ(Notes()[1].action, c.action);
    EXPECT_EQ(Notes()[1].oldParam, c.from);
    EXPECT_EQ(Notes()[1].newItem, c.to);
  }
  // The parent may refuse.
  Veto() = true;
  Notes().clear();
  EXPECT_FALSE(TreeView_SelectItem(tree_, b));
  EXPECT_EQ(TreeView_GetSelection(tree_), root);
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_SELCHANGINGA}));
}

TEST_F(TreeView, AUsersExpandIsReportedAndClosingMovesTheCaretUp) {
  HTREEITEM root = Add(TVI_ROOT, "プロジェクト", 1);
  HTREEITEM plan = Add(root, "図面", 2);
  HTREEITEM layer = Add(plan, "レイヤ", 3);
  TreeView_EnsureVisible(tree_, layer);  // opens its ancestors
  EXPECT_TRUE(SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(plan), TVIS_EXPANDED));
  TreeView_SelectItem(tree_, layer);
  Notes().clear();
  // The box before the plan closes it: asked, done, the caret moved up to it, reported.
  RECT r{};
  ASSERT_TRUE(TreeView_GetItemRect(tree_, plan, &r, TRUE));
  script::Click(tree_, r.left - 9, (r.top + r.bottom) / 2);
  EXPECT_FALSE(SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(plan), TVIS_EXPANDED));
  EXPECT_EQ(TreeView_GetSelection(tree_), plan);
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_ITEMEXPANDINGA, TVN_SELCHANGINGA, TVN_SELCHANGEDA, TVN_ITEMEXPANDEDA}));
  EXPECT_FALSE(TreeView_GetItemRect(tree_, layer, &r, TRUE));
  // The right key opens it again; an item without children has nothing to open.
  Notes().clear();
  script::Key(VK_RIGHT);
  EXPECT_TRUE(SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(plan), TVIS_EXPANDED));
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}));
  EXPECT_FALSE(TreeView_Expand(tree_, layer, TVE_EXPAND));
}

TEST_F(TreeView, EveryDeletedItemIsReportedChildrenFirst) {
  HTREEITEM root = Add(TVI_ROOT, "プロジェクト", 1);
  HTREEITEM plan = Add(root, "図面", 2);
  Add(plan, "レイヤ", 3);
  Add(TVI_ROOT, "別", 4);
  TreeView_SelectItem(tree_, plan);
  Notes().clear();
  ASSERT_TRUE(TreeView_DeleteItem(tree_, plan));
  ASSERT_EQ(Codes(), (std::vector<int>{TVN_DELETEITEMA, TVN_DELETEITEMA}));
  EXPECT_EQ(Notes()[0].oldParam, 3);
  EXPECT_EQ(Notes()[1].oldParam, 2);
  EXPECT_EQ(TreeView_GetSelection(tree_), nullptr);
  EXPECT_EQ(TreeView_GetCount(tree_), 2u);
  EXPECT_EQ(TreeView_GetChild(tree_, root), nullptr);
  EXPECT_FALSE(TreeView_SelectItem(tree_, plan)) << "a deleted handle is not taken";
  Notes().clear();
  DestroyWindow(dlg_);
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_DELETEITEMA, TVN_DELETEITEMA}));
}

}  // namespace

namespace {

// A name wider than the tree scrolls it sideways: the bar's range covers the
// widest shown item, scrolling moves the items' rectangles left, and the
// bar goes once no item is too wide.
TEST_F(TreeView, ANameWiderThanTheTreeScrollsItSideways) {
  HTREEITEM shortOne = Add(TVI_ROOT, "短い", 1);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_TRUE(!GetScrollInfo(tree_, SB_HORZ, &si) || si.nMax < static_cast<int>(si.nPage));
  HTREEITEM wide = Add(TVI_ROOT, "とても長い名前の図面の長い長い長い長い長い長い長い長い長い長い長い長い長い名前", 2);
  RECT client{};
  GetClientRect(tree_, &client);
  ASSERT_TRUE(GetScrollInfo(tree_, SB_HORZ, &si));
  RECT r{};
  ASSERT_TRUE(TreeView_GetItemRect(tree_, wide, &r, TRUE));
  EXPECT_GT(r.right, client.right);
  EXPECT_GE(si.nMax + 1, r.right);
  EXPECT_EQ(static_cast<int>(si.nPage), client.right - client.left);
  const POINT before = Middle(shortOne);
  SendMessageA(tree_, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
  ASSERT_TRUE(GetScrollInfo(tree_, SB_HORZ, &si));
  EXPECT_EQ(si.nPos, si.nMax + 1 - static_cast<int>(si.nPage));
  ASSERT_TRUE(TreeView_GetItemRect(tree_, wide, &r, TRUE));
  EXPECT_LE(r.right, client.right + 6);
  EXPECT_EQ(Middle(shortOne).x, before.x - si.nPos);
  // A click lands on what is shown there now.
  TVHITTESTINFO hit{};
  hit.pt = POINT{r.right - 4, (r.top + r.bottom) / 2};
  EXPECT_EQ(TreeView_HitTest(tree_, &hit), wide);
  SendMessageA(tree_, WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
  ASSERT_TRUE(GetScrollInfo(tree_, SB_HORZ, &si));
  EXPECT_EQ(si.nPos, si.nMax + 1 - static_cast<int>(si.nPage) - 10);
  TreeView_DeleteItem(tree_, wide);
  ASSERT_TRUE(GetScrollInfo(tree_, SB_HORZ, &si));
  EXPECT_EQ(si.nPos, 0);
  EXPECT_LT(si.nMax, static_cast<int>(si.nPage));
  EXPECT_EQ(Middle(shortOne).x, before.x);
}

}  // namespace
