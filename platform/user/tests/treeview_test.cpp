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
  std::string text = {};  // the label edit's text; "<null>" when it had none
};

std::vector<TreeNote>& Notes() {
  static std::vector<TreeNote> notes;
  return notes;
}
// What the parent does on hearing of a deleted item.
std::function<void(const NMTREEVIEWA&)>& OnDeleted() {
  static std::function<void(const NMTREEVIEWA&)> act;
  return act;
}
bool& Veto() {
  static bool veto = false;
  return veto;
}
// The parent's answers to the label edit's two notifications.
bool& RefuseBegin() {
  static bool refuse = false;
  return refuse;
}
bool& TakeLabel() {
  static bool take = true;
  return take;
}

INT_PTR CALLBACK TreeDialogProc(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_NOTIFY) return FALSE;
  auto* nm = reinterpret_cast<NMTREEVIEWA*>(lp);
  const int code = static_cast<int>(nm->hdr.code);
  if (code == TVN_KEYDOWN) return FALSE;
  if (code == TVN_BEGINLABELEDITA || code == TVN_ENDLABELEDITA) {
    auto* di = reinterpret_cast<NMTVDISPINFOA*>(lp);
    Notes().push_back({code, 0, 0, di->item.lParam, di->item.hItem, di->item.pszText ? di->item.pszText : "<null>"});
    const bool answer = code == TVN_BEGINLABELEDITA ? RefuseBegin() : TakeLabel();
    SetWindowLongA(dlg, DWL_MSGRESULT, answer ? TRUE : FALSE);
    return TRUE;
  }
  Notes().push_back({code, nm->action, nm->itemOld.lParam, nm->itemNew.lParam, nm->itemNew.hItem});
  if (code == TVN_DELETEITEMA && OnDeleted()) OnDeleted()(*nm);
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
    OnDeleted() = nullptr;
    Veto() = false;
    RefuseBegin() = false;
    TakeLabel() = true;
    res::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    t.cx = 200, t.cy = 170, t.pointSize = 9;
    t.fontName = "ＭＳ ゴシック";
    t.caption = "ツリー";
    res::DialogControl c = Control(
        WC_TREEVIEWA, 100,
        TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP | WS_CHILD | WS_VISIBLE | WS_VSCROLL,
        5, 5, 190, 140);
    t.controls = {c,
                  Control("BUTTON", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 5, 150, 40, 14, "OK")};
    dlg_ = CreateDialogIndirectParamA(nullptr, &t, nullptr, TreeDialogProc, 0);
    ASSERT_NE(dlg_, nullptr);
    tree_ = GetDlgItem(dlg_, 100);
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override {
    OnDeleted() = nullptr;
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
  for (HTREEITEM i = TreeView_GetChild(tree_, root); i; i = TreeView_GetNextSibling(tree_, i))
    order.push_back(TextOf(i));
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
  EXPECT_EQ(SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_SELECTED),
            LRESULT(TVIS_SELECTED));

  struct Case {
    const char* name;
    std::function<void()> act;
    HTREEITEM to;
    UINT action;
    LPARAM from;
  } cases[] = {
      {"a click on its text",
       [&] {
         POINT p = Middle(b);
         script::Click(tree_, p.x, p.y);
       },
       b, TVC_BYMOUSE, 1},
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

// A parent may delete items, ask about them or destroy the control while
// it hears of a deletion; each item is still reported once, and a control
// gone in the middle stops the pass.
TEST_F(TreeView, TheParentMayDeleteOrDestroyWhileHearingOfADeletion) {
  HTREEITEM a = Add(TVI_ROOT, "A", 1);
  Add(a, "A1", 11);
  HTREEITEM b = Add(TVI_ROOT, "B", 2);
  HTREEITEM b1 = Add(b, "B1", 21);
  Add(TVI_ROOT, "C", 3);
  std::vector<LPARAM> parents;  // each item's parent as asked while it is reported
  OnDeleted() = [&](const NMTREEVIEWA& nm) {
    TVITEMA it{};
    it.mask = TVIF_PARAM;
    it.hItem = TreeView_GetParent(tree_, nm.itemOld.hItem);
    parents.push_back(it.hItem && TreeView_GetItem(tree_, &it) ? it.lParam : 0);
    if (nm.itemOld.lParam == 11) TreeView_DeleteItem(tree_, b);  // a later subtree, deleted from inside
  };
  ASSERT_TRUE(TreeView_DeleteItem(tree_, TVI_ROOT));
  std::vector<LPARAM> reported;
  for (const TreeNote& n : Notes()) reported.push_back(n.oldParam);
  EXPECT_EQ(reported, (std::vector<LPARAM>{11, 21, 2, 1, 3}));
  EXPECT_EQ(parents, (std::vector<LPARAM>{1, 2, 0, 0, 0}));
  EXPECT_EQ(TreeView_GetCount(tree_), 0u);
  EXPECT_EQ(TreeView_GetRoot(tree_), nullptr);
  EXPECT_FALSE(TreeView_SelectItem(tree_, b1));

  // The control destroyed on the first notice: the pass ends there.
  for (int i = 0; i < 50; ++i) Add(Add(TVI_ROOT, "F", 100 + i), "L", 200 + i);
  Notes().clear();
  OnDeleted() = [&](const NMTREEVIEWA&) {
    if (IsWindow(tree_)) DestroyWindow(tree_);
  };
  TreeView_DeleteItem(tree_, TVI_ROOT);
  EXPECT_FALSE(IsWindow(tree_));
  ASSERT_FALSE(Notes().empty());
  EXPECT_EQ(Notes().front().oldParam, 200);
  EXPECT_TRUE(IsWindow(dlg_));
}

TEST_F(TreeView, ALabelEditEndsWithEnterOrFocusLossAndEscapeCancelsIt) {
  HTREEITEM root = Add(TVI_ROOT, "Root", 1);
  HTREEITEM plans = Add(root, "図面", 2);
  TreeView_Expand(tree_, root, TVE_EXPAND);
  TreeView_SelectItem(tree_, plans);  // an edit makes its item the caret first
  struct Case {
    const char* name;
    std::function<void()> end;
    std::string reported;  // the text the parent was given
    bool take;             // the parent's answer
    std::string label;     // the item's label afterwards
  } cases[] = {
      {"Enter keeps the typed text", [] { script::Key(VK_RETURN); }, "平面図", true, "平面図"},
      {"Escape cancels", [] { script::Key(VK_ESCAPE); }, "<null>", true, "図面"},
      {"the parent refuses the text", [] { script::Key(VK_RETURN); }, "平面図", false, "図面"},
      {"a click on OK ends it with the text", [&] { script::Click(GetDlgItem(dlg_, IDOK), 3, 3); }, "平面図", true,
       "平面図"},
      {"ending it by message", [&] { EXPECT_TRUE(TreeView_EndEditLabelNow(tree_, FALSE)); }, "平面図", true, "平面図"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = plans;
    it.pszText = const_cast<char*>("図面");
    TreeView_SetItem(tree_, &it);
    TakeLabel() = c.take;
    Notes().clear();
    HWND edit = TreeView_EditLabel(tree_, plans);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(TreeView_GetEditControl(tree_), edit);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(TreeView_GetSelection(tree_), plans);
    // The edit lies over the item's label and starts with it, all selected.
    RECT label{}, er{};
    TreeView_GetItemRect(tree_, plans, &label, TRUE);
    GetWindowRect(edit, &er);
    POINT at{er.left, er.top};
    ScreenToClient(tree_, &at);
    EXPECT_EQ(at.x, label.left);
    EXPECT_EQ(at.y, label.top);
    char shown[64] = {};
    GetWindowTextA(edit, shown, sizeof shown);
    EXPECT_STREQ(shown, "図面");
    script::Type("平面図");  // replaces the selected text
    c.end();
    EXPECT_EQ(TreeView_GetEditControl(tree_), nullptr);
    EXPECT_FALSE(IsWindowVisible(edit));
    ASSERT_EQ(Codes(), (std::vector<int>{TVN_BEGINLABELEDITA, TVN_ENDLABELEDITA}));
    EXPECT_EQ(Notes()[0].newParam, 2);
    EXPECT_EQ(Notes()[0].text, "図面");
    EXPECT_EQ(Notes()[1].newItem, plans);
    EXPECT_EQ(Notes()[1].text, c.reported);
    EXPECT_EQ(TextOf(plans), c.label);
    EXPECT_TRUE(IsWindow(dlg_)) << "Enter and Escape belong to the edit, not to the dialog's buttons";
  }
}

TEST_F(TreeView, TheParentMayRefuseALabelEditAndAGoneItemEndsIt) {
  HTREEITEM root = Add(TVI_ROOT, "Root", 1);
  HTREEITEM plans = Add(root, "図面", 2);
  TreeView_Expand(tree_, root, TVE_EXPAND);
  RefuseBegin() = true;
  EXPECT_EQ(TreeView_EditLabel(tree_, plans), nullptr);
  EXPECT_EQ(TreeView_GetEditControl(tree_), nullptr);
  RefuseBegin() = false;
  EXPECT_EQ(TreeView_EditLabel(tree_, reinterpret_cast<HTREEITEM>(9999)), nullptr) << "an unknown item";
  // Deleting the item under edit closes the edit without a text for it.
  HWND edit = TreeView_EditLabel(tree_, plans);
  ASSERT_NE(edit, nullptr);
  script::Type("新");
  Notes().clear();
  TreeView_DeleteItem(tree_, plans);
  EXPECT_EQ(TreeView_GetEditControl(tree_), nullptr);
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_DELETEITEMA}));
  EXPECT_NE(GetFocus(), edit);
  // With the style, a click on the caret's label opens the edit; a long
  // label is kept whole.
  SetWindowLongA(tree_, GWL_STYLE, GetWindowLongA(tree_, GWL_STYLE) | TVS_EDITLABELS);
  TreeView_SelectItem(tree_, root);
  SetFocus(tree_);
  POINT p = Middle(root);
  script::Click(tree_, p.x, p.y);
  edit = TreeView_GetEditControl(tree_);
  ASSERT_NE(edit, nullptr);
  const std::string longText(600, 'a');
  SetWindowTextA(edit, longText.c_str());
  script::Key(VK_RETURN);
  char buf[1024] = {};
  TVITEMA it{};
  it.mask = TVIF_TEXT;
  it.hItem = root;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  ASSERT_TRUE(TreeView_GetItem(tree_, &it));
  EXPECT_EQ(std::string(buf), longText);
}

TEST_F(TreeView, APressAndAMoveOnAnItemBeginADragAndTheDropTargetIsHighlighted) {
  HTREEITEM root = Add(TVI_ROOT, "Root", 1);
  HTREEITEM plans = Add(root, "図面", 2);
  TreeView_Expand(tree_, root, TVE_EXPAND);
  POINT p = Middle(plans);
  Notes().clear();
  script::MouseDown(tree_, p.x, p.y);
  script::MouseMove(tree_, p.x + 1, p.y + 1);  // not yet a drag
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
  script::MouseMove(tree_, p.x + 12, p.y + 6);
  ASSERT_EQ(Codes(), (std::vector<int>{TVN_SELCHANGINGA, TVN_SELCHANGEDA, TVN_BEGINDRAGA}));
  EXPECT_EQ(Notes()[2].newItem, plans);
  script::MouseUp(tree_, p.x + 12, p.y + 6);
  EXPECT_TRUE(TreeView_SelectDropTarget(tree_, root));
  EXPECT_EQ(TreeView_GetNextItem(tree_, nullptr, TVGN_DROPHILITE), root);
  EXPECT_TRUE(SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_DROPHILITED));
  EXPECT_TRUE(TreeView_SelectDropTarget(tree_, nullptr));
  EXPECT_FALSE(SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(root), TVIS_DROPHILITED));
  // With drag and drop switched off, the same gesture begins nothing.
  SetWindowLongA(tree_, GWL_STYLE, GetWindowLongA(tree_, GWL_STYLE) | TVS_DISABLEDRAGDROP);
  Notes().clear();
  script::MouseDown(tree_, p.x, p.y);
  script::MouseMove(tree_, p.x + 12, p.y + 6);
  script::MouseUp(tree_, p.x + 12, p.y + 6);
  EXPECT_TRUE(Notes().empty());
}

}  // namespace

namespace {

// A name wider than the tree scrolls it sideways: the bar's range covers the
// widest shown item, scrolling moves the items' rectangles left, and the
// bar goes once no item is too wide.
TEST_F(TreeView, ANameWiderThanTheTreeScrollsItSideways) {
  HTREEITEM shortOne = Add(TVI_ROOT, "短い", 1);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetWindowLongA(tree_, GWL_STYLE) & WS_HSCROLL) << "no bar while every name fits";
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
  EXPECT_FALSE(GetWindowLongA(tree_, GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(Middle(shortOne).x, before.x);
}

// With redrawing off, items come and go without the bars following them;
// turned on again, the bars take in every change at once.
TEST_F(TreeView, ChangesWhileRedrawIsOffReachTheBarsWhenItIsOn) {
  HTREEITEM top = Add(TVI_ROOT, "上", 1);
  const char* wide = "とても長い名前の図面の長い長い長い長い長い長い長い長い長い長い長い長い長い名前";
  SendMessageA(tree_, WM_SETREDRAW, FALSE, 0);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 3; ++i) items.push_back(Add(top, wide, 10 + i));
  TreeView_Expand(tree_, top, TVE_EXPAND);
  TreeView_DeleteItem(tree_, items.back());
  EXPECT_FALSE(GetWindowLongA(tree_, GWL_STYLE) & WS_HSCROLL) << "nothing worked out while off";
  SendMessageA(tree_, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(GetWindowLongA(tree_, GWL_STYLE) & WS_HSCROLL) << "the wide names, once on";
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(tree_, SB_HORZ, &si));
  RECT r{};
  ASSERT_TRUE(TreeView_GetItemRect(tree_, items.front(), &r, TRUE));
  EXPECT_GE(si.nMax + 1, r.right);
  for (int i = 0; i < 2; ++i) TreeView_DeleteItem(tree_, items[static_cast<size_t>(i)]);
  EXPECT_FALSE(GetWindowLongA(tree_, GWL_STYLE) & WS_HSCROLL) << "on again, each change counts";
}

// Items added below a closed folder change nothing shown until it opens;
// then they have rows and count in the sideways bar, and a new font gives
// new row heights.
TEST_F(TreeView, ItemsOfAClosedFolderShowOnceItOpensAndRowsFollowTheFont) {
  HTREEITEM folder = Add(TVI_ROOT, "ﾌｫﾙﾀﾞ", 1);
  HTREEITEM first = Add(folder, "項目", 10);
  for (int i = 1; i < 40; ++i) Add(folder, "項目", 10 + i);
  HTREEITEM wide = Add(folder, "とても長い名前の図面の長い長い長い長い長い長い長い長い長い長い長い長い長い名前", 99);
  RECT r{};
  EXPECT_FALSE(TreeView_GetItemRect(tree_, wide, &r, FALSE)) << "no row while closed";
  EXPECT_FALSE(GetWindowLongA(tree_, GWL_STYLE) & WS_HSCROLL);
  TreeView_Expand(tree_, folder, TVE_EXPAND);
  ASSERT_TRUE(TreeView_GetItemRect(tree_, wide, &r, FALSE));
  RECT top{};
  ASSERT_TRUE(TreeView_GetItemRect(tree_, first, &top, FALSE));
  EXPECT_EQ(r.top - top.top, 40 * (top.bottom - top.top));
  EXPECT_TRUE(GetWindowLongA(tree_, GWL_STYLE) & WS_HSCROLL);

  RECT before{};
  ASSERT_TRUE(TreeView_GetItemRect(tree_, folder, &before, FALSE));
  HFONT big = CreateFontA(40, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  ASSERT_NE(big, nullptr);
  const WPARAM old = static_cast<WPARAM>(SendMessageA(tree_, WM_GETFONT, 0, 0));
  SendMessageA(tree_, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  RECT after{};
  ASSERT_TRUE(TreeView_GetItemRect(tree_, wide, &after, FALSE));
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top + 10);
  SendMessageA(tree_, WM_SETFONT, old, FALSE);
  DeleteObject(big);
}

}  // namespace
