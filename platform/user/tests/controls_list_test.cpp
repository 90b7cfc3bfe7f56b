#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/user/listfill.h"
#include "platform/user/tests/controls_test.h"

using namespace ctltest;

namespace {

LRESULT Send(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(h, msg, wp, lp); }
LPARAM Str(const char* s) { return reinterpret_cast<LPARAM>(s); }

int ClientHeightOf(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  return c.bottom - c.top;
}

std::string LbText(HWND lb, int i) {
  char buf[256] = {};
  Send(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  return buf;
}

struct ListBoxTest : Fixture {
  HWND Make(DWORD style, short cy = 40) {
    dlg =
        MakeDialog({Control("listbox", 100, style | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, 5, 5, 80, cy)}, rec);
    return GetDlgItem(dlg, 100);
  }
};

TEST_F(ListBoxTest, StringsDataAndSorting) {
  HWND lb = Make(LBS_NOTIFY | LBS_SORT);
  ASSERT_TRUE(lb);
  // Sorted without regard to case; equal texts keep their order of arrival.
  EXPECT_EQ(Send(lb, LB_ADDSTRING, 0, Str("pear")), 0);
  EXPECT_EQ(Send(lb, LB_ADDSTRING, 0, Str("Apple")), 0);
  EXPECT_EQ(Send(lb, LB_ADDSTRING, 0, Str("banana")), 1);
  EXPECT_EQ(Send(lb, LB_ADDSTRING, 0, Str("BANANA")), 2);
  EXPECT_EQ(Send(lb, LB_INSERTSTRING, 0, Str("壁")), 0);  // inserting ignores the order
  EXPECT_EQ(Send(lb, LB_GETCOUNT), 5);
  EXPECT_EQ(LbText(lb, 0), "壁");
  EXPECT_EQ(LbText(lb, 1), "Apple");
  EXPECT_EQ(LbText(lb, 3), "BANANA");
  EXPECT_EQ(Send(lb, LB_GETTEXTLEN, 0), 2);
  EXPECT_EQ(Send(lb, LB_GETTEXTLEN, 9), LB_ERR);
  EXPECT_EQ(Send(lb, LB_INSERTSTRING, 9, Str("x")), LB_ERR);

  EXPECT_EQ(Send(lb, LB_SETITEMDATA, 2, 77), LB_OKAY);
  EXPECT_EQ(Send(lb, LB_GETITEMDATA, 2), 77);
  EXPECT_EQ(Send(lb, LB_GETITEMDATA, 5), LB_ERR);
  // Data follows its item when items before it go.
  EXPECT_EQ(Send(lb, LB_DELETESTRING, 0), 4);
  EXPECT_EQ(Send(lb, LB_GETITEMDATA, 1), 77);
  EXPECT_EQ(Send(lb, LB_DELETESTRING, 4), LB_ERR);

  EXPECT_EQ(Send(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), Str("ban")), 1);
  EXPECT_EQ(Send(lb, LB_FINDSTRING, 1, Str("ban")), 2);  // searches after the start, wrapping
  EXPECT_EQ(Send(lb, LB_FINDSTRING, 2, Str("ban")), 1);
  EXPECT_EQ(Send(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Str("banana")), 1);
  EXPECT_EQ(Send(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Str("ban")), LB_ERR);
  EXPECT_EQ(Send(lb, LB_RESETCONTENT), LB_OKAY);
  EXPECT_EQ(Send(lb, LB_GETCOUNT), 0);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), LB_ERR);
}

// A list that wants the keys asks its owner with the key and the caret; -2
// takes the key from the list, -1 leaves the list its own action.
TEST_F(ListBoxTest, AListThatWantsTheKeysAsksItsOwnerFirst) {
  HWND lb = Make(LBS_NOTIFY | LBS_WANTKEYBOARDINPUT);
  for (const char* s : {"a", "b", "c"}) Send(lb, LB_ADDSTRING, 0, Str(s));
  Send(lb, LB_SETCURSEL, 0);
  rec.vkeyAnswer = -2;
  Send(lb, WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 0);
  rec.vkeyAnswer = -1;
  Send(lb, WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 1);
  ASSERT_EQ(rec.vkeys.size(), 2u);
  EXPECT_EQ(LOWORD(rec.vkeys[0]), VK_DOWN);
  EXPECT_EQ(HIWORD(rec.vkeys[0]), 0);
  HWND other = MakeDialog({Control("listbox", 101, LBS_NOTIFY, 5, 5, 80, 40)}, rec);
  HWND plain = GetDlgItem(other, 101);
  Send(plain, LB_ADDSTRING, 0, Str("x"));
  Send(plain, WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(rec.vkeys.size(), 2u);  // a plain list asks nobody
  DestroyWindow(other);
}

TEST_F(ListBoxTest, SingleSelectionByMessagesNotifiesNothing) {
  HWND lb = Make(LBS_NOTIFY);
  for (const char* s : {"a", "b", "c"}) Send(lb, LB_ADDSTRING, 0, Str(s));
  EXPECT_EQ(Send(lb, LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(Send(lb, LB_SETCURSEL, 1), 1);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 1);
  EXPECT_EQ(Send(lb, LB_GETSEL, 1), 1);
  EXPECT_EQ(Send(lb, LB_GETSEL, 0), 0);
  EXPECT_EQ(Send(lb, LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);  // clears, and says so
  EXPECT_EQ(Send(lb, LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(Send(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), Str("C")), 2);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 2);
  EXPECT_EQ(Send(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), Str("zz")), LB_ERR);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 2);  // a failed search keeps the selection
  // Deleting an item before the selection moves it; deleting it clears it.
  Send(lb, LB_DELETESTRING, 0);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 1);
  Send(lb, LB_DELETESTRING, 1);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(Send(lb, LB_SETSEL, TRUE, 0), LB_ERR);  // single selection has no LB_SETSEL
  EXPECT_TRUE(rec.Codes(100).empty() || rec.Codes(100) == std::vector<int>{LBN_SETFOCUS});
}

TEST_F(ListBoxTest, ClicksKeysAndDoubleClickNotify) {
  HWND lb = Make(LBS_NOTIFY);
  for (const char* s : {"一", "二", "三", "四", "五", "六", "七", "八"}) Send(lb, LB_ADDSTRING, 0, Str(s));
  RECT r1;
  ASSERT_EQ(Send(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1)), LB_OKAY);
  int ih = static_cast<int>(Send(lb, LB_GETITEMHEIGHT));
  EXPECT_EQ(r1.bottom - r1.top, ih);
  rec.commands.clear();
  script::Click(lb, 5, r1.top + 1);
  EXPECT_EQ(GetFocus(), lb);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 1);
  EXPECT_EQ(rec.Codes(100), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
  rec.commands.clear();
  script::Click(lb, 5, r1.top + 1);  // the same item again: no change
  EXPECT_TRUE(rec.Codes(100).empty());
  script::DoubleClick(lb, 5, r1.top + 1);
  EXPECT_EQ(rec.Codes(100), (std::vector<int>{LBN_DBLCLK}));
  rec.commands.clear();
  script::Key(VK_DOWN);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 2);
  script::Key(VK_END);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 7);
  EXPECT_EQ(rec.Codes(100), (std::vector<int>{LBN_SELCHANGE, LBN_SELCHANGE}));
  // The end of the list was scrolled into view.
  int top = static_cast<int>(Send(lb, LB_GETTOPINDEX));
  RECT c;
  GetClientRect(lb, &c);
  EXPECT_GT(top, 0);
  EXPECT_LE((8 - top) * ih, c.bottom);
  script::Key(VK_HOME);
  EXPECT_EQ(Send(lb, LB_GETTOPINDEX), 0);
  // Typing a character selects the next item that begins with it.
  Send(lb, LB_ADDSTRING, 0, Str("xa"));
  Send(lb, LB_ADDSTRING, 0, Str("xb"));
  script::Type("x");
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 8);
  script::Type("x");
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 9);
}

TEST_F(ListBoxTest, WithoutNotifyStyleSelectionIsSilent) {
  HWND lb = Make(0);
  Send(lb, LB_ADDSTRING, 0, Str("a"));
  Send(lb, LB_ADDSTRING, 0, Str("b"));
  rec.commands.clear();
  RECT r;
  Send(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  script::Click(lb, 3, r.top + 1);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 1);
  for (int code : rec.Codes(100)) EXPECT_NE(code, LBN_SELCHANGE);
}

TEST_F(ListBoxTest, MultipleAndExtendedSelection) {
  HWND multi = Make(LBS_NOTIFY | LBS_MULTIPLESEL, 80);
  for (const char* s : {"a", "b", "c", "d"}) Send(multi, LB_ADDSTRING, 0, Str(s));
  RECT r0, r2;
  Send(multi, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  Send(multi, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
  script::Click(multi, 3, r0.top + 1);
  script::Click(multi, 3, r2.top + 1);
  EXPECT_EQ(Send(multi, LB_GETSELCOUNT), 2);
  script::Click(multi, 3, r0.top + 1);  // a second click deselects
  int items[4] = {-1, -1, -1, -1};
  EXPECT_EQ(Send(multi, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 1);
  EXPECT_EQ(items[0], 2);
  EXPECT_EQ(Send(multi, LB_SETSEL, TRUE, static_cast<LPARAM>(-1)), LB_OKAY);
  EXPECT_EQ(Send(multi, LB_GETSELCOUNT), 4);
  EXPECT_EQ(Send(multi, LB_SETCURSEL, 1), LB_ERR);
  DestroyWindow(dlg);

  HWND ext = Make(LBS_NOTIFY | LBS_EXTENDEDSEL, 80);
  for (const char* s : {"a", "b", "c", "d"}) Send(ext, LB_ADDSTRING, 0, Str(s));
  RECT r1, r3;
  Send(ext, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  Send(ext, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r3));
  script::Click(ext, 3, r1.top + 1);
  EXPECT_EQ(Send(ext, LB_GETSELCOUNT), 1);
  // Shift extends from the anchor; a plain click starts again.
  SendMessageA(ext, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(3, r3.top + 1));
  SendMessageA(ext, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(3, r3.top + 1));
  EXPECT_EQ(Send(ext, LB_GETSELCOUNT), 3);
  EXPECT_EQ(Send(ext, LB_GETSEL, 0), 0);
  SendMessageA(ext, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(3, r1.top + 1));
  SendMessageA(ext, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(3, r1.top + 1));
  EXPECT_EQ(Send(ext, LB_GETSELCOUNT), 2);  // Control toggles one
  script::Click(ext, 3, r3.top + 1);
  EXPECT_EQ(Send(ext, LB_GETSELCOUNT), 1);
  EXPECT_EQ(Send(ext, LB_GETSEL, 3), 1);
}

TEST_F(ListBoxTest, TopIndexExtentAndTabStops) {
  HWND lb = Make(LBS_USETABSTOPS | WS_HSCROLL);
  for (int i = 0; i < 20; ++i) {
    char t[32];
    std::snprintf(t, sizeof t, "%d\t項目", i);
    Send(lb, LB_ADDSTRING, 0, Str(t));
  }
  EXPECT_EQ(Send(lb, LB_SETTOPINDEX, 5), LB_OKAY);
  EXPECT_EQ(Send(lb, LB_GETTOPINDEX), 5);
  EXPECT_EQ(Send(lb, LB_SETTOPINDEX, 30), LB_ERR);
  // The own bar follows the top index.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(lb, SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 19);
  EXPECT_EQ(si.nPos, 5);
  EXPECT_GT(si.nPage, 0u);
  SendMessageA(lb, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(Send(lb, LB_GETTOPINDEX), 6);
  SendMessageA(lb, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  int last = static_cast<int>(Send(lb, LB_GETTOPINDEX));
  EXPECT_EQ(last + static_cast<int>(si.nPage), 20);

  EXPECT_EQ(Send(lb, LB_GETHORIZONTALEXTENT), 0);
  Send(lb, LB_SETHORIZONTALEXTENT, 500);
  EXPECT_EQ(Send(lb, LB_GETHORIZONTALEXTENT), 500);
  EXPECT_TRUE(GetWindowLongA(lb, GWL_STYLE) & WS_HSCROLL);
  int stops[2] = {16, 32};
  EXPECT_TRUE(Send(lb, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
}

TEST_F(ListBoxTest, OwnerDrawVariableMeasuresEachItemAndDrawsRecords) {
  rec.measureHeight = 30;
  HWND lb = Make(LBS_OWNERDRAWVARIABLE | LBS_NOTIFY, 100);
  ASSERT_TRUE(lb);
  rec.measures.clear();
  // Without LBS_HASSTRINGS the argument is the item's data.
  Send(lb, LB_ADDSTRING, 0, 0x1234);
  rec.measureHeight = 20;
  Send(lb, LB_ADDSTRING, 0, 0x5678);
  ASSERT_EQ(rec.measures.size(), 2u);
  EXPECT_EQ(rec.measures[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(rec.measures[0].CtlID, 100u);
  EXPECT_EQ(rec.measures[0].itemID, 0u);
  EXPECT_EQ(rec.measures[0].itemData, 0x1234u);
  EXPECT_EQ(rec.measures[1].itemID, 1u);
  EXPECT_EQ(Send(lb, LB_GETITEMHEIGHT, 0), 30);
  EXPECT_EQ(Send(lb, LB_GETITEMHEIGHT, 1), 20);
  EXPECT_EQ(Send(lb, LB_GETITEMDATA, 1), 0x5678);
  RECT r1;
  Send(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  EXPECT_EQ(r1.top, 30);
  EXPECT_EQ(r1.bottom, 50);
  Send(lb, LB_SETCURSEL, 1);
  rec.draws.clear();
  UpdateWindow(dlg);
  ASSERT_EQ(rec.draws.size(), 2u);
  const DRAWITEMSTRUCT& d = rec.draws[1];
  EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(d.CtlID, 100u);
  EXPECT_EQ(d.itemID, 1u);
  EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_TRUE(d.itemState & ODS_SELECTED);
  EXPECT_EQ(d.hwndItem, lb);
  EXPECT_EQ(d.itemData, 0x5678u);
  EXPECT_EQ(d.rcItem.top, 30);
  EXPECT_EQ(d.rcItem.bottom, 50);
  EXPECT_FALSE(rec.draws[0].itemState & ODS_SELECTED);
}

TEST_F(ListBoxTest, OwnerDrawFixedAsksOnceForTheHeight) {
  rec.measureHeight = 36;
  HWND lb = Make(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 100);
  ASSERT_EQ(rec.measures.size(), 1u);
  EXPECT_EQ(rec.measures[0].itemID, 0u);
  Send(lb, LB_ADDSTRING, 0, Str("x"));
  Send(lb, LB_ADDSTRING, 0, Str("y"));
  EXPECT_EQ(rec.measures.size(), 1u);
  EXPECT_EQ(Send(lb, LB_GETITEMHEIGHT), 36);
  EXPECT_EQ(LbText(lb, 1), "y");  // owner-drawn with strings keeps its texts
}

// A list refilled with its redraw flag off paints nothing meanwhile and
// all of its new items once the flag is back on, with nothing invalidated
// by the caller (the plan and layer dialog showed a new layer only after
// something else repainted the list).
TEST_F(ListBoxTest, ItemsAddedWithRedrawOffArePaintedOnceItIsBackOn) {
  rec.measureHeight = 16;
  HWND lb = Make(LBS_OWNERDRAWFIXED | LBS_NOTIFY, 100);
  ASSERT_TRUE(lb);
  Send(lb, LB_ADDSTRING, 0, 1);
  UpdateWindow(dlg);
  rec.draws.clear();
  Send(lb, WM_SETREDRAW, FALSE);
  Send(lb, LB_RESETCONTENT);
  Send(lb, LB_ADDSTRING, 0, 1);
  Send(lb, LB_ADDSTRING, 0, 2);
  UpdateWindow(dlg);
  EXPECT_TRUE(rec.draws.empty());
  Send(lb, WM_SETREDRAW, TRUE);
  UpdateWindow(dlg);
  ASSERT_EQ(rec.draws.size(), 2u);
  EXPECT_EQ(rec.draws[0].itemData, 1u);
  EXPECT_EQ(rec.draws[1].itemData, 2u);
  EXPECT_EQ(rec.draws[1].rcItem.top, 16);
}

// A sorted list filled mostly in order (runs, a run out of order, equal
// texts, an entry that sorts after all, items deleted between) holds the
// order a stable sort without regard to case gives; filled with redraw off,
// its bar covers every item once redraw is back on.
TEST_F(ListBoxTest, ASortedListFilledInRunsKeepsTheStableOrder) {
  HWND lb = Make(LBS_SORT, 100);
  ASSERT_TRUE(lb);
  std::vector<std::string> added;
  const auto add = [&](const std::string& t) {
    Send(lb, LB_ADDSTRING, 0, Str(t.c_str()));
    added.push_back(t);
  };
  Send(lb, WM_SETREDRAW, FALSE);
  add("上へ移動");
  for (int i = 0; i < 30; ++i) add("plan" + std::to_string(100 + i));
  for (int i = 29; i >= 0; --i) add("Plan" + std::to_string(100 + i) + "b");
  add("PLAN105");
  add("plan105");
  add("a");
  for (int i = 0; i < 10; ++i) add("plan1" + std::to_string(i) + "5x");
  // Two items go (the place after the last insert now names another).
  const auto drop = [&](int at) {
    char t[64] = {};
    Send(lb, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(t));
    added.erase(std::find(added.begin(), added.end(), std::string(t)));
    Send(lb, LB_DELETESTRING, static_cast<WPARAM>(at));
  };
  drop(static_cast<int>(Send(lb, LB_GETCOUNT)) - 2);
  drop(0);
  for (int i = 0; i < 5; ++i) add("plan1" + std::to_string(i) + "5x");
  add("zz");
  Send(lb, WM_SETREDRAW, TRUE);

  std::vector<std::string> sorted = added;
  // Letters without case, other bytes by value (the double-byte entry after them all).
  const auto key = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::vector<unsigned char>(t.begin(), t.end());
  };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  ASSERT_EQ(Send(lb, LB_GETCOUNT), static_cast<LRESULT>(sorted.size()));
  for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(LbText(lb, static_cast<int>(i)), sorted[i]) << i;
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(lb, SB_VERT, &si));
  EXPECT_EQ(si.nMax, static_cast<int>(sorted.size()) - 1);
  EXPECT_GT(si.nPage, 0u);
  EXPECT_LT(si.nPage, sorted.size());
}

TEST_F(ListBoxTest, AFullListAnswersErrSpaceAndKeepsItsItems) {
  HWND lb = Make(LBS_NOTIFY);
  for (int i = 0; i < TEKUMA_LIST_MAX_ITEMS; ++i) ASSERT_GE(Send(lb, LB_ADDSTRING, 0, Str("x")), 0);
  rec.commands.clear();
  EXPECT_EQ(Send(lb, LB_ADDSTRING, 0, Str("y")), LB_ERRSPACE);
  EXPECT_EQ(Send(lb, LB_INSERTSTRING, 0, Str("y")), LB_ERRSPACE);
  EXPECT_EQ(Send(lb, LB_GETCOUNT), TEKUMA_LIST_MAX_ITEMS);
  EXPECT_EQ(rec.Codes(100), (std::vector<int>{static_cast<WORD>(LBN_ERRSPACE), static_cast<WORD>(LBN_ERRSPACE)}));
}

// Items added at once land as the same items added one message pair at a
// time do, in a list of each style beside it: texts, data, order, the
// selection, caret and anchor that follow their items, the bar, and the
// answers of a list that fills up part way.
TEST_F(ListBoxTest, ItemsAddedAtOnceLandAsAddedOneByOne) {
  struct Case {
    const char* what;
    DWORD style;
    std::vector<std::string> first;  // added one by one to both before
    int select;                      // then selected (-1: none)
    int fill;                        // "x" items added to both before (overflow)
  };
  const std::vector<std::string> mixed = {"plan2", "Plan10", "a", "上へ移動", "PLAN2", "b1", "B1", "plan2", "zz", "!"};
  // Already in order (the usual listing), equal texts among them.
  const std::vector<std::string> inOrder = {"!",     "a",     "b1",    "B1", "Plan10",
                                            "plan2", "PLAN2", "plan2", "zz", "上へ移動"};
  // Names of a server's folder, out of order: long heads in common, cases,
  // a double-byte character among them.
  const std::vector<std::string> longHeads = {
      "plan00010.kmd", "PLAN00010.kmd",        "plan00009.kmd", "plan0001表.kmd",       "plan00010.kmd",
      "plan0000",      "plan000012345678.kmd", "plan00001",     "plan000012345677.kmd", "0000000000000.kmd"};
  const Case cases[] = {
      {"sorted, empty", LBS_SORT | LBS_NOTIFY, {}, -1, 0},
      {"sorted, with a selection", LBS_SORT, {"m", "plan2", "c", "PLAN2"}, 1, 0},
      {"sorted, extended, anchor and caret", LBS_SORT | LBS_EXTENDEDSEL, {"m", "c", "Plan10"}, 2, 0},
      {"unsorted, with a selection", 0, {"m", "c"}, 1, 0},
      {"unsorted, empty", 0, {}, -1, 0},
      {"variable owner-draw rows", LBS_SORT | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, {"m"}, 0, 0},
      {"filling up part way", LBS_SORT, {}, -1, TEKUMA_LIST_MAX_ITEMS - 4},
  };
  rec.measureHeight = 14;
  for (const std::vector<std::string>* adding : {&mixed, &inOrder, &longHeads})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (adding == &mixed     ? ", mixed"
                                          : adding == &inOrder ? ", in order"
                                                               : ", long heads"));
      const DWORD style = c.style | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT;
      dlg = MakeDialog({Control("listbox", 100, style, 5, 5, 80, 60), Control("listbox", 101, style, 90, 5, 80, 60)},
                       rec);
      HWND one = GetDlgItem(dlg, 100), many = GetDlgItem(dlg, 101);
      ASSERT_TRUE(one && many);
      for (HWND lb : {one, many}) {
        if (c.fill > 0) {
          std::vector<listbox::Entry> x(static_cast<size_t>(c.fill), listbox::Entry{"x", 7});
          ASSERT_EQ(listbox::AddMany(lb, std::move(x)), c.fill);
        }
        for (const std::string& t : c.first) Send(lb, LB_ADDSTRING, 0, Str(t.c_str()));
        if (c.select >= 0) {
          if (c.style & LBS_EXTENDEDSEL) {
            Send(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(c.select - 1, c.select));
            Send(lb, LB_SETANCHORINDEX, static_cast<WPARAM>(c.select - 1));
            Send(lb, LB_SETCARETINDEX, static_cast<WPARAM>(c.select));
          } else {
            Send(lb, LB_SETCURSEL, static_cast<WPARAM>(c.select));
          }
        }
      }
      LRESULT oneAnswer = 0;
      std::vector<listbox::Entry> entries;
      for (size_t i = 0; i < adding->size(); ++i) {
        entries.push_back({(*adding)[i], 100 + i});
        const LRESULT at = Send(one, LB_ADDSTRING, 0, Str((*adding)[i].c_str()));
        if (at < 0) {
          oneAnswer = at;
          continue;
        }
        Send(one, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(100 + i));
        oneAnswer = Send(one, LB_GETCOUNT);
      }
      if (c.fill > 0) {
        ASSERT_EQ(oneAnswer, LB_ERRSPACE);
      }
      EXPECT_EQ(listbox::AddMany(many, std::move(entries)), oneAnswer);
      const auto sameItems = [&]() {
        const int n = static_cast<int>(Send(one, LB_GETCOUNT));
        ASSERT_EQ(Send(many, LB_GETCOUNT), n);
        for (int i = 0; i < n; ++i) {
          ASSERT_EQ(LbText(many, i), LbText(one, i)) << i;
          ASSERT_EQ(Send(many, LB_GETITEMDATA, static_cast<WPARAM>(i)),
                    Send(one, LB_GETITEMDATA, static_cast<WPARAM>(i)))
              << i;
          ASSERT_EQ(Send(many, LB_GETSEL, static_cast<WPARAM>(i)), Send(one, LB_GETSEL, static_cast<WPARAM>(i))) << i;
        }
      };
      sameItems();
      EXPECT_EQ(Send(many, LB_GETCURSEL), Send(one, LB_GETCURSEL));
      EXPECT_EQ(Send(many, LB_GETCARETINDEX), Send(one, LB_GETCARETINDEX));
      EXPECT_EQ(Send(many, LB_GETANCHORINDEX), Send(one, LB_GETANCHORINDEX));
      if (c.select >= 0 && (c.style & LBS_SORT)) {
        EXPECT_NE(Send(many, LB_GETCARETINDEX), c.select) << "the items were meant to move it";
      }
      SCROLLINFO a{sizeof a, SIF_ALL, 0, 0, 0, 0, 0}, b = a;
      ASSERT_TRUE(GetScrollInfo(one, SB_VERT, &a));
      ASSERT_TRUE(GetScrollInfo(many, SB_VERT, &b));
      EXPECT_EQ(b.nMax, a.nMax);
      EXPECT_EQ(b.nPage, a.nPage);
      // And both take the same edits after: an insert where the list has no
      // order of its own, a deletion, two more additions.
      for (HWND lb : {one, many}) {
        if (!(c.style & LBS_SORT)) {
          EXPECT_EQ(Send(lb, LB_INSERTSTRING, 1, Str("inserted")), 1);
        }
        Send(lb, LB_DELETESTRING, 0);
        Send(lb, LB_ADDSTRING, 0, Str("plan00005.kmd"));
        Send(lb, LB_ADDSTRING, 0, Str("c"));
      }
      sameItems();
      EXPECT_EQ(Send(many, LB_GETCURSEL), Send(one, LB_GETCURSEL));
      DestroyWindow(dlg);
      dlg = nullptr;
    }
}

// Selecting an item below the shown rows brings it onto the last row at
// once, in a long list as in a short one; the end key goes to the last page.
TEST_F(ListBoxTest, AnItemBelowTheShownRowsComesOntoTheLastRow) {
  HWND lb = Make(LBS_NOTIFY, 100);
  ASSERT_TRUE(lb);
  std::vector<listbox::Entry> rows(5000);
  for (size_t i = 0; i < rows.size(); ++i) rows[i].text = "row" + std::to_string(i);
  ASSERT_EQ(listbox::AddMany(lb, std::move(rows)), 5000);
  const int shown =
      static_cast<int>(Send(lb, LB_GETITEMHEIGHT) > 0 ? ClientHeightOf(lb) / Send(lb, LB_GETITEMHEIGHT) : 0);
  ASSERT_GT(shown, 1);
  const struct {
    int select, top;
  } steps[] = {{3, 0}, {shown, 1}, {2500, 2500 - shown + 1}, {2400, 2400}, {4999, 5000 - shown}, {0, 0}};
  for (const auto& st : steps) {
    Send(lb, LB_SETCURSEL, static_cast<WPARAM>(st.select));
    EXPECT_EQ(Send(lb, LB_GETTOPINDEX), st.top) << st.select;
  }
  SetFocus(lb);
  script::Key(VK_END);
  EXPECT_EQ(Send(lb, LB_GETCURSEL), 4999);
  EXPECT_EQ(Send(lb, LB_GETTOPINDEX), 5000 - shown);
}

// ---- Combo boxes ---------------------------------------------------------------

struct ComboTest : Fixture {
  HWND Make(DWORD style) {
    dlg = MakeDialog({Control("combobox", 200, style | WS_VSCROLL | WS_TABSTOP, 5, 5, 80, 80),
                      Control("button", IDOK, BS_PUSHBUTTON | WS_TABSTOP, 100, 5, 40, 14, "OK")},
                     rec);
    return GetDlgItem(dlg, 200);
  }
};

TEST_F(ComboTest, DropDownListSelectionFieldAndMessages) {
  HWND cb = Make(CBS_DROPDOWNLIST);
  ASSERT_TRUE(cb);
  RECT wr;
  GetWindowRect(cb, &wr);
  EXPECT_LT(wr.bottom - wr.top, 40);  // as high as its field, not the template's height
  EXPECT_EQ(GetDlgItem(cb, TEKUMA_COMBO_EDIT_ID), nullptr);
  for (const char* s : {"直線", "円弧", "文字"}) Send(cb, CB_ADDSTRING, 0, Str(s));
  EXPECT_EQ(Send(cb, CB_GETCOUNT), 3);
  EXPECT_EQ(Send(cb, CB_GETCURSEL), CB_ERR);
  EXPECT_EQ(TextOf(cb), "");
  EXPECT_EQ(Send(cb, CB_SETCURSEL, 1), 1);
  EXPECT_EQ(TextOf(cb), "円弧");
  EXPECT_EQ(Send(cb, CB_GETLBTEXTLEN, 2), 4);
  char buf[32];
  EXPECT_EQ(Send(cb, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "文字");
  EXPECT_EQ(Send(cb, CB_SETITEMDATA, 2, 42), CB_OKAY);
  EXPECT_EQ(Send(cb, CB_GETITEMDATA, 2), 42);
  EXPECT_EQ(Send(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), Str("文")), 2);
  EXPECT_EQ(TextOf(cb), "文字");
  EXPECT_EQ(Send(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), Str("無い")), CB_ERR);
  EXPECT_EQ(Send(cb, CB_GETCURSEL), 2);
  EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, Str("直線")), TRUE);
  EXPECT_EQ(Send(cb, CB_GETCURSEL), 0);
  EXPECT_EQ(Send(cb, CB_LIMITTEXT, 10), CB_ERR);  // no edit field
  EXPECT_EQ(Send(cb, CB_SETCURSEL, static_cast<WPARAM>(-1)), CB_ERR);
  EXPECT_EQ(TextOf(cb), "");
  Send(cb, CB_RESETCONTENT);
  EXPECT_EQ(Send(cb, CB_GETCOUNT), 0);
  // Selecting by messages notifies nothing.
  EXPECT_TRUE(rec.Codes(200).empty() || rec.Codes(200) == std::vector<int>{CBN_SETFOCUS});
}

TEST_F(ComboTest, DroppingChoosingAndTheirNotifications) {
  HWND cb = Make(CBS_DROPDOWNLIST);
  for (const char* s : {"A", "B", "C"}) Send(cb, CB_ADDSTRING, 0, Str(s));
  Send(cb, CB_SETCURSEL, 0);
  rec.commands.clear();
  RECT c;
  GetClientRect(cb, &c);
  script::Click(cb, c.right - 4, c.bottom / 2);  // the button drops the list
  EXPECT_EQ(Send(cb, CB_GETDROPPEDSTATE), TRUE);
  EXPECT_EQ(GetFocus(), cb);
  EXPECT_EQ(rec.Codes(200), (std::vector<int>{CBN_DROPDOWN}));
  // The dropped list hangs below the field.
  RECT dropped;
  Send(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  RECT wr;
  GetWindowRect(cb, &wr);
  EXPECT_EQ(dropped.top, wr.top);
  EXPECT_GT(dropped.bottom, wr.bottom);
  HWND list = WindowFromPoint(POINT{wr.left + 5, wr.bottom + 3});
  ASSERT_TRUE(list);
  ASSERT_NE(list, cb);
  rec.commands.clear();
  // A click on the third item chooses it and closes the list.
  RECT item2;
  Send(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item2));
  script::Click(list, 3, item2.top + 1);
  EXPECT_EQ(Send(cb, CB_GETDROPPEDSTATE), FALSE);
  EXPECT_EQ(Send(cb, CB_GETCURSEL), 2);
  EXPECT_EQ(TextOf(cb), "C");
  EXPECT_EQ(rec.Codes(200), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  // Dropped again and closed by a click elsewhere: nothing chosen.
  Send(cb, CB_SHOWDROPDOWN, TRUE);
  rec.commands.clear();
  POINT far{-500, -500};
  ScreenToClient(list, &far);
  script::Click(list, far.x, far.y);
  EXPECT_EQ(Send(cb, CB_GETDROPPEDSTATE), FALSE);
  EXPECT_EQ(Send(cb, CB_GETCURSEL), 2);
  EXPECT_EQ(rec.Codes(200), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
  // Keys on the closed box step through the list.
  rec.commands.clear();
  script::Key(VK_UP);
  EXPECT_EQ(Send(cb, CB_GETCURSEL), 1);
  EXPECT_EQ(TextOf(cb), "B");
  EXPECT_EQ(rec.Codes(200), (std::vector<int>{CBN_SELCHANGE}));
  script::Key(VK_F4);
  EXPECT_EQ(Send(cb, CB_GETDROPPEDSTATE), TRUE);
  script::Key(VK_DOWN);
  script::Key(VK_RETURN);  // the dropped list takes Enter, the dialog does not
  EXPECT_TRUE(IsWindow(dlg));
  EXPECT_EQ(Send(cb, CB_GETDROPPEDSTATE), FALSE);
  EXPECT_EQ(Send(cb, CB_GETCURSEL), 2);
}

TEST_F(ComboTest, DropDownHasAnEditWhoseChangesAreReported) {
  HWND cb = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL);
  HWND edit = GetDlgItem(cb, TEKUMA_COMBO_EDIT_ID);
  ASSERT_TRUE(edit);
  for (const char* s : {"10", "20", "30"}) Send(cb, CB_ADDSTRING, 0, Str(s));
  SetFocus(cb);
  EXPECT_EQ(GetFocus(), edit);  // the focus goes into the edit
  rec.commands.clear();
  script::Type("25");
  EXPECT_EQ(TextOf(cb), "25");
  EXPECT_EQ(rec.Codes(200), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
  EXPECT_EQ(Send(cb, CB_GETCURSEL), CB_ERR);
  rec.commands.clear();
  script::Key(VK_DOWN);
  EXPECT_EQ(Send(cb, CB_GETCURSEL), 0);
  EXPECT_EQ(TextOf(cb), "10");
  EXPECT_EQ(rec.Codes(200), (std::vector<int>{CBN_SELCHANGE}));
  EXPECT_EQ(Send(cb, CB_LIMITTEXT, 3), TRUE);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 3);
  SendMessageA(cb, WM_SETTEXT, 0, Str("99"));
  EXPECT_EQ(TextOf(edit), "99");
  // Leaving the box for another control reports the focus lost once.
  rec.commands.clear();
  SetFocus(GetDlgItem(dlg, IDOK));
  EXPECT_EQ(rec.Codes(200), (std::vector<int>{CBN_KILLFOCUS}));
}

TEST_F(ComboTest, OwnerDrawnComboSendsRecordsInItsOwnName) {
  rec.measureHeight = 18;
  HWND cb = Make(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS);
  ASSERT_FALSE(rec.measures.empty());
  EXPECT_EQ(rec.measures[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(rec.measures[0].itemID, static_cast<UINT>(-1));  // the selection field
  EXPECT_EQ(Send(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)), 18);
  rec.measures.clear();
  Send(cb, CB_ADDSTRING, 0, Str("赤"));
  ASSERT_EQ(rec.measures.size(), 1u);
  EXPECT_EQ(rec.measures[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(rec.measures[0].CtlID, 200u);
  EXPECT_EQ(rec.measures[0].itemID, 0u);
  Send(cb, CB_SETCURSEL, 0);
  rec.draws.clear();
  UpdateWindow(dlg);
  ASSERT_FALSE(rec.draws.empty());
  const DRAWITEMSTRUCT& d = rec.draws[0];
  EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(d.hwndItem, cb);
  EXPECT_EQ(d.itemID, 0u);
  EXPECT_TRUE(d.itemState & ODS_COMBOBOXEDIT);
  // The dropped list draws its items for the combo box's parent too.
  Send(cb, CB_SHOWDROPDOWN, TRUE);
  rec.draws.clear();
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  bool listItem = false;
  for (const auto& r : rec.draws)
    if (!(r.itemState & ODS_COMBOBOXEDIT) && r.CtlType == static_cast<UINT>(ODT_COMBOBOX) && r.hwndItem == cb &&
        r.itemID == 0)
      listItem = true;
  EXPECT_TRUE(listItem);
  Send(cb, CB_SHOWDROPDOWN, FALSE);
  EXPECT_EQ(Send(cb, CB_GETDROPPEDSTATE), FALSE);
}

TEST_F(ComboTest, SimpleComboKeepsItsListShown) {
  HWND cb = Make(CBS_SIMPLE);
  HWND list = GetDlgItem(cb, TEKUMA_COMBO_LIST_ID);
  ASSERT_TRUE(list);
  EXPECT_TRUE(IsWindowVisible(list));
  Send(cb, CB_ADDSTRING, 0, Str("一"));
  Send(cb, CB_ADDSTRING, 0, Str("二"));
  rec.commands.clear();
  RECT r;
  Send(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  script::Click(list, 3, r.top + 1);
  EXPECT_EQ(Send(cb, CB_GETCURSEL), 1);
  EXPECT_EQ(TextOf(cb), "二");
  std::vector<int> codes = rec.Codes(200);
  EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
  script::DoubleClick(list, 3, r.top + 1);
  codes = rec.Codes(200);
  EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_DBLCLK), codes.end());
}

}  // namespace
