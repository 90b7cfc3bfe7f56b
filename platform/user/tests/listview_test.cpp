// The report list view through its messages, the mouse and the keys:
// columns and item texts, selection changes reported with the item,
// clicks, and label editing with a refused name typed again.
#include <functional>
#include <string>
#include <vector>

#include "platform/user/listview.h"
#include "platform/user/tests/controls_test.h"

namespace {

using ctltest::Control;

struct ListNote {
  int code;
  int item;
  UINT newState = 0, oldState = 0;
  std::string text = {};    // the label edit's text; "<null>" when it had none
  std::string editor = {};  // the edit control's text when the end was reported
};

std::vector<ListNote>& Notes() {
  static std::vector<ListNote> notes;
  return notes;
}
// How the parent answers the end of a label edit (true: the item takes it).
std::function<bool(HWND list, int item, const char* text)>& OnEnd() {
  static std::function<bool(HWND, int, const char*)> fn;
  return fn;
}

INT_PTR CALLBACK ListDialogProc(HWND dlg, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_NOTIFY) return FALSE;
  auto* hdr = reinterpret_cast<NMHDR*>(lp);
  const int code = static_cast<int>(hdr->code);
  if (code == LVN_ITEMCHANGED) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(lp);
    Notes().push_back({code, nm->iItem, nm->uNewState, nm->uOldState});
  } else if (code == NM_CLICK || code == NM_DBLCLK) {
    Notes().push_back({code, reinterpret_cast<NMITEMACTIVATE*>(lp)->iItem});
  } else if (code == LVN_BEGINLABELEDITA) {
    auto* di = reinterpret_cast<NMLVDISPINFOA*>(lp);
    Notes().push_back({code, di->item.iItem, 0, 0, di->item.pszText ? di->item.pszText : "<null>"});
    // The parent limits the name while the edit begins.
    SendMessageA(ListView_GetEditControl(hdr->hwndFrom), EM_LIMITTEXT, 8, 0);
  } else if (code == LVN_ENDLABELEDITA) {
    auto* di = reinterpret_cast<NMLVDISPINFOA*>(lp);
    char editor[64] = {};
    GetWindowTextA(ListView_GetEditControl(hdr->hwndFrom), editor, sizeof editor);
    Notes().push_back({code, di->item.iItem, 0, 0, di->item.pszText ? di->item.pszText : "<null>", editor});
    const bool take = OnEnd() ? OnEnd()(hdr->hwndFrom, di->item.iItem, di->item.pszText) : true;
    SetWindowLongA(dlg, DWL_MSGRESULT, take ? TRUE : FALSE);
    return TRUE;
  }
  return FALSE;
}

class ListView : public ::testing::Test {
 protected:
  void SetUp() override {
    Notes().clear();
    OnEnd() = nullptr;
    res::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    t.cx = 300, t.cy = 120, t.pointSize = 9;
    t.fontName = "ＭＳ ゴシック";
    t.caption = "リスト";
    t.controls = {
        Control(WC_LISTVIEWA, 100,
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 5, 5,
                290, 60),
        Control("BUTTON", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE, 5, 100, 40, 14, "OK")};
    dlg_ = CreateDialogIndirectParamA(nullptr, &t, nullptr, ListDialogProc, 0);
    ASSERT_NE(dlg_, nullptr);
    list_ = GetDlgItem(dlg_, 100);
    ASSERT_NE(list_, nullptr);
    const char* heads[] = {"属性名", "属性", "属性ｺﾋﾟｰ"};
    const int widths[] = {150, 250, 60};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMNA col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.pszText = const_cast<char*>(heads[c]);
      col.cx = widths[c];
      EXPECT_EQ(ListView_InsertColumn(list_, c, &col), c);
    }
  }
  void TearDown() override {
    if (dlg_ && IsWindow(dlg_)) DestroyWindow(dlg_);
  }
  int Add(const char* name, const char* value, UINT state = 0) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_STATE;
    it.iItem = ListView_GetItemCount(list_);
    it.pszText = const_cast<char*>(name);
    it.state = state;
    it.stateMask = LVIS_SELECTED;
    const int i = ListView_InsertItem(list_, &it);
    ListView_SetItemText(list_, i, 1, value);
    ListView_SetItemText(list_, i, 2, "TRUE");
    return i;
  }
  std::string TextOf(int item, int sub = 0) {
    char buf[64] = {};
    ListView_GetItemText(list_, item, sub, buf, sizeof buf);
    return buf;
  }
  std::vector<int> Codes() {
    std::vector<int> out;
    for (const ListNote& n : Notes()) out.push_back(n.code);
    return out;
  }
  HWND dlg_ = nullptr, list_ = nullptr;
};

TEST_F(ListView, ColumnsTextsAndTheSelectionByMouseAndKeys) {
  EXPECT_EQ(ListView_GetColumnWidth(list_, 1), 250);
  char head[32] = {};
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT;
  col.pszText = head;
  col.cchTextMax = sizeof head;
  ASSERT_TRUE(ListView_GetColumn(list_, 2, &col));
  EXPECT_STREQ(head, "属性ｺﾋﾟｰ");
  for (int i = 0; i < 12; ++i)
    Add(("名" + std::to_string(i)).c_str(), ("値" + std::to_string(i)).c_str(), i == 3 ? LVIS_SELECTED : 0);
  EXPECT_EQ(TextOf(3, 1), "値3");
  EXPECT_EQ(TextOf(3, 2), "TRUE");
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 3) << "inserted in the selected state";

  // The columns lie side by side at their widths under the header.
  RECT first{}, second{};
  ASSERT_TRUE(ListView_GetSubItemRect(list_, 0, 0, LVIR_LABEL, &first));
  ASSERT_TRUE(ListView_GetSubItemRect(list_, 0, 1, LVIR_LABEL, &second));
  EXPECT_EQ(first.right - first.left, 150);
  EXPECT_EQ(second.left, first.right);
  EXPECT_GT(first.top, 0) << "below the header";

  // Ensure-visible scrolls a row below the page into view.
  const int page = ListView_GetCountPerPage(list_);
  ASSERT_LT(page, 11);
  EXPECT_EQ(ListView_GetTopIndex(list_), 0);
  ListView_EnsureVisible(list_, 11, FALSE);
  EXPECT_EQ(ListView_GetTopIndex(list_), 12 - page);
  ListView_EnsureVisible(list_, 0, FALSE);

  // Without full-row select a click on the second column picks nothing.
  Notes().clear();
  RECT r{};
  ListView_GetSubItemRect(list_, 1, 1, LVIR_LABEL, &r);
  script::Click(list_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(ListView_GetSelectedCount(list_), 0u);
  ASSERT_FALSE(Notes().empty());
  EXPECT_EQ(Notes().back().code, NM_CLICK);
  EXPECT_EQ(Notes().back().item, -1);

  // With it, the click selects and focuses the row; the change is reported
  // after it, then the click.
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT);
  EXPECT_EQ(ListView_GetExtendedListViewStyle(list_), DWORD(LVS_EX_FULLROWSELECT));
  Notes().clear();
  script::Click(list_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ASSERT_EQ(Codes(), (std::vector<int>{LVN_ITEMCHANGED, NM_CLICK}));
  EXPECT_EQ(Notes()[0].item, 1);
  EXPECT_EQ(Notes()[0].newState & LVIS_SELECTED, UINT(LVIS_SELECTED));
  EXPECT_EQ(Notes()[1].item, 1);
  EXPECT_EQ(ListView_GetItemState(list_, 1, LVIS_SELECTED | LVIS_FOCUSED), UINT(LVIS_SELECTED | LVIS_FOCUSED));

  // The keys move it: the old row's loss and the new row's gain reported.
  Notes().clear();
  script::Key(VK_DOWN);
  ASSERT_EQ(Codes(), (std::vector<int>{LVN_ITEMCHANGED, LVN_ITEMCHANGED}));
  EXPECT_EQ(Notes()[0].item, 1);
  EXPECT_EQ(Notes()[0].newState & LVIS_SELECTED, 0u);
  EXPECT_EQ(Notes()[1].item, 2);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 2);
  script::Key(VK_END);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 11);
  EXPECT_EQ(ListView_GetTopIndex(list_), 12 - page);

  // A single-selection list keeps one selected item when told by message.
  ListView_SetItemState(list_, 4, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(ListView_GetSelectedCount(list_), 1u);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 4);
  EXPECT_TRUE(ListView_DeleteItem(list_, 0));
  EXPECT_EQ(TextOf(0), "名1");
  EXPECT_TRUE(ListView_DeleteAllItems(list_));
  EXPECT_EQ(ListView_GetItemCount(list_), 0);
}

TEST_F(ListView, ALabelEditEndsWithTheTypedTextAndARefusedNameIsTypedAgain) {
  Add("仕上", "モルタル");
  Add("新しい属性名", "");
  // An empty name is refused and the same item edited again; the parent
  // reads the editor's text itself, so Escape still gives what was typed.
  int again = 0;
  OnEnd() = [&](HWND list, int item, const char* text) {
    char typed[64] = {};
    GetWindowTextA(ListView_GetEditControl(list), typed, sizeof typed);
    if (!typed[0]) {
      ++again;
      EXPECT_NE(ListView_EditLabel(list, item), nullptr);
      return false;
    }
    return text != nullptr;
  };
  SetFocus(list_);
  HWND edit = ListView_EditLabel(list_, 1);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(ListView_GetEditControl(list_), edit);
  EXPECT_EQ(GetFocus(), edit);
  char shown[64] = {};
  GetWindowTextA(edit, shown, sizeof shown);
  EXPECT_STREQ(shown, "新しい属性名");
  // It lies over the item's first column.
  RECT cell{}, er{};
  ListView_GetSubItemRect(list_, 1, 0, LVIR_LABEL, &cell);
  GetWindowRect(edit, &er);
  POINT at{er.left, er.top};
  ScreenToClient(list_, &at);
  EXPECT_EQ(at.x, cell.left);
  EXPECT_EQ(at.y, cell.top);

  SetWindowTextA(edit, "");
  Notes().clear();
  script::Key(VK_RETURN);
  EXPECT_EQ(again, 1);
  EXPECT_EQ(ListView_GetEditControl(list_), edit) << "edited again";
  EXPECT_TRUE(IsWindowVisible(edit));
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(TextOf(1), "新しい属性名");
  ASSERT_EQ(Codes(), (std::vector<int>{LVN_ENDLABELEDITA, LVN_BEGINLABELEDITA}));
  EXPECT_EQ(Notes()[0].text, "");

  // The limit the parent set when the edit began holds (8 bytes: 4 wide
  // characters).
  script::Type("下地処理材料");
  GetWindowTextA(edit, shown, sizeof shown);
  EXPECT_STREQ(shown, "下地処理");
  Notes().clear();
  script::Key(VK_ESCAPE);
  ASSERT_EQ(Codes(), (std::vector<int>{LVN_ENDLABELEDITA}));
  EXPECT_EQ(Notes()[0].text, "<null>");
  EXPECT_EQ(Notes()[0].editor, "下地処理") << "the edit still answers while the end is reported";
  EXPECT_EQ(ListView_GetEditControl(list_), nullptr);
  EXPECT_FALSE(IsWindowVisible(edit));
  EXPECT_EQ(TextOf(1), "新しい属性名") << "the parent did not take it";
  EXPECT_TRUE(IsWindow(dlg_)) << "Enter and Escape belong to the edit, not to the dialog's buttons";

  // Enter with a name the parent takes: the item's label.
  ASSERT_NE(ListView_EditLabel(list_, 0), nullptr);
  script::Type("塗装");
  script::Key(VK_RETURN);
  EXPECT_EQ(TextOf(0), "塗装");
  EXPECT_EQ(TextOf(0, 1), "モルタル");
  EXPECT_EQ(ListView_EditLabel(list_, 7), nullptr) << "an unknown item";
}

}  // namespace
