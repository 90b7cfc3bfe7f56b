#include "platform/user/tests/controls_test.h"

using namespace ctltest;

namespace {

LRESULT Send(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(h, msg, wp, lp); }

struct ScrollTest : Fixture {
  HWND bar = nullptr;
  void Make(DWORD style) {
    dlg = MakeDialog({Control("scrollbar", 300, style, 5, 5, style & SBS_VERT ? 10 : 100, style & SBS_VERT ? 100 : 10)},
                     rec);
    bar = GetDlgItem(dlg, 300);
    ASSERT_TRUE(bar);
  }
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (auto& s : rec.scrolls) out.push_back(LOWORD(s.second));
    return out;
  }
};

TEST_F(ScrollTest, RangePagePositionClampLikeTheSystem) {
  Make(SBS_HORZ);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
  int lo = -1, hi = -1;
  GetScrollRange(bar, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 0);  // a control starts with an empty range
  EXPECT_EQ(hi, 0);
  struct Case {
    const char* name;
    UINT mask;
    int min, max;
    UINT page;
    int pos;
    int wantPos;
    UINT wantPage;
  };
  const Case cases[] = {
      {"plain", SIF_ALL, 0, 100, 10, 50, 50, 10},
      {"position past the last page", SIF_ALL, 0, 100, 10, 100, 91, 10},
      {"position below the range", SIF_ALL, 10, 20, 0, 5, 10, 0},
      {"page larger than the range", SIF_ALL, 0, 9, 50, 3, 0, 10},
      {"maximum below minimum", SIF_ALL, 5, 1, 0, 3, 5, 0},
      {"negative range", SIF_ALL, -50, -10, 5, -20, -20, 5},
  };
  for (const Case& c : cases) {
    SCROLLINFO si{sizeof si, c.mask, c.min, c.max, c.page, c.pos, 0};
    int pos = SetScrollInfo(bar, SB_CTL, &si, TRUE);
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &got));
    EXPECT_EQ(pos, c.wantPos) << c.name;
    EXPECT_EQ(got.nPos, c.wantPos) << c.name;
    EXPECT_EQ(got.nPage, c.wantPage) << c.name;
  }
  SetScrollRange(bar, SB_CTL, 0, 100, TRUE);
  SCROLLINFO none{sizeof none, SIF_PAGE, 0, 0, 0, 0, 0};
  SetScrollInfo(bar, SB_CTL, &none, FALSE);
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 40, TRUE), 0);  // the last position, clamped into the new range
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40);
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 500, TRUE), 40);  // answers the old position
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
  EXPECT_TRUE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH));
  EXPECT_FALSE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH));  // nothing changed
}

TEST_F(ScrollTest, ClicksAndThumbDragBecomeRequestsToTheParent) {
  Make(SBS_HORZ);
  SetScrollRange(bar, SB_CTL, 0, 100, TRUE);
  SetScrollPos(bar, SB_CTL, 50, TRUE);
  RECT c;
  GetClientRect(bar, &c);
  int mid = c.bottom / 2;
  script::Click(bar, 2, mid);
  script::Click(bar, c.right - 2, mid);
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINELEFT, SB_ENDSCROLL, SB_LINERIGHT, SB_ENDSCROLL}));
  for (HWND from : rec.scrollFrom) EXPECT_EQ(from, bar);
  for (auto& s : rec.scrolls) EXPECT_EQ(s.first, static_cast<UINT>(WM_HSCROLL));
  rec.scrolls.clear();
  // Beside the thumb: a page.
  script::Click(bar, c.bottom + 3, mid);
  script::Click(bar, c.right - c.bottom - 3, mid);
  EXPECT_EQ(Codes(), (std::vector<int>{SB_PAGELEFT, SB_ENDSCROLL, SB_PAGERIGHT, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);  // the bar does not move itself
  rec.scrolls.clear();
  // The thumb dragged to the right end reports tracking, then the final position.
  int thumb = c.right / 2;
  script::MouseDown(bar, thumb, mid);
  script::MouseMove(bar, thumb + 10, mid);
  script::MouseMove(bar, c.right + 50, mid);
  script::MouseUp(bar, c.right + 50, mid);
  std::vector<int> codes = Codes();
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(codes.front(), SB_THUMBTRACK);
  EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  EXPECT_EQ(HIWORD(rec.scrolls[rec.scrolls.size() - 2].second), 100);
  int firstTrack = HIWORD(rec.scrolls.front().second);
  EXPECT_GT(firstTrack, 50);
  EXPECT_LT(firstTrack, 100);
  SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, SB_CTL, &si);
  EXPECT_EQ(si.nTrackPos, si.nPos);  // not tracking any more
}

TEST_F(ScrollTest, VerticalBarKeysAndEmptyRange) {
  Make(SBS_VERT | WS_TABSTOP);
  // With an empty range the bar does nothing.
  RECT c;
  GetClientRect(bar, &c);
  script::Click(bar, c.right / 2, 2);
  EXPECT_TRUE(rec.scrolls.empty());
  SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
  script::Click(bar, c.right / 2, 2);
  ASSERT_FALSE(rec.scrolls.empty());
  EXPECT_EQ(rec.scrolls[0].first, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(LOWORD(rec.scrolls[0].second), SB_LINEUP);
  rec.scrolls.clear();
  SetFocus(bar);
  script::Key(VK_NEXT);
  script::Key(VK_HOME);
  EXPECT_EQ(Codes(), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL}));
}

TEST(OwnScrollBars, RangeShowsAndHidesTheBarAndTheClientFollows) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "OwnBarsTest";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "OwnBarsTest", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_TRUE(w);
  RECT before;
  GetClientRect(w, &before);
  SCROLLINFO none{sizeof none, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &none));  // a window that never had the bar
  SetScrollRange(w, SB_VERT, 0, 50, TRUE);
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
  RECT with;
  GetClientRect(w, &with);
  EXPECT_EQ(with.right, before.right - GetSystemMetrics(SM_CXVSCROLL));
  SetScrollPos(w, SB_VERT, 30, TRUE);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 30);
  // A range with nothing to scroll takes the bar away.
  SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
  RECT after;
  GetClientRect(w, &after);
  EXPECT_EQ(after.right, before.right);
  // ... unless it is to stay, disabled.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 9, 20, 0, 0};
  SetScrollInfo(w, SB_HORZ, &si, TRUE);
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_HSCROLL);
  ShowScrollBar(w, SB_HORZ, FALSE);
  EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_HSCROLL);
  DestroyWindow(w);
}

// ---- Tab control -----------------------------------------------------------------

struct TabTest : Fixture {
  HWND tab = nullptr;
  void Make() {
    dlg = MakeDialog({Control(WC_TABCONTROLA, 400, WS_TABSTOP, 5, 5, 180, 100)}, rec);
    tab = GetDlgItem(dlg, 400);
    ASSERT_TRUE(tab);
    const char* titles[] = {"一般", "線種", "文字"};
    for (int i = 0; i < 3; ++i) {
      TCITEMA it{};
      it.mask = TCIF_TEXT | TCIF_PARAM;
      it.pszText = const_cast<char*>(titles[i]);
      it.lParam = 100 + i;
      ASSERT_EQ(TabCtrl_InsertItem(tab, i, &it), i);
    }
  }
  std::vector<int> Notes() const {
    std::vector<int> out;
    for (auto& n : rec.notifies)
      if (n.hwndFrom == tab) out.push_back(static_cast<int>(n.code));
    return out;
  }
  POINT Center(int i) {
    RECT r;
    Send(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(TabTest, ItemsTextParamAndSelectionByMessage) {
  Make();
  EXPECT_EQ(TabCtrl_GetItemCount(tab), 3);
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 0);  // the first tab is selected
  char buf[4];
  TCITEMA got{};
  got.mask = TCIF_TEXT | TCIF_PARAM;
  got.pszText = buf;
  got.cchTextMax = sizeof buf;
  EXPECT_TRUE(Send(tab, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&got)));
  EXPECT_STREQ(buf, "線");  // cut on a character boundary to fit
  EXPECT_EQ(got.lParam, 101);
  EXPECT_EQ(TabCtrl_SetCurSel(tab, 2), 0);
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
  EXPECT_EQ(TabCtrl_SetCurSel(tab, 7), -1);
  EXPECT_TRUE(rec.notifies.empty());  // a change by message is not notified
  // Inserting before the selection keeps the same item selected.
  TCITEMA first{};
  first.mask = TCIF_TEXT;
  first.pszText = const_cast<char*>("先頭");
  EXPECT_EQ(TabCtrl_InsertItem(tab, 0, &first), 0);
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 3);
  EXPECT_TRUE(Send(tab, TCM_DELETEITEM, 3));
  EXPECT_EQ(TabCtrl_GetCurSel(tab), -1);
  EXPECT_TRUE(Send(tab, TCM_DELETEALLITEMS));
  EXPECT_EQ(TabCtrl_GetItemCount(tab), 0);
}

TEST_F(TabTest, AClickAsksThenReportsAndCanBeRefused) {
  Make();
  POINT p = Center(1);
  script::Click(tab, p.x, p.y);
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
  EXPECT_EQ(Notes(), (std::vector<int>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(rec.notifies.back().idFrom, 400u);
  rec.notifies.clear();
  script::Click(tab, p.x, p.y);  // the selected tab again: nothing
  EXPECT_TRUE(Notes().empty());
  rec.vetoTabChange = true;
  POINT q = Center(2);
  script::Click(tab, q.x, q.y);
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
  EXPECT_EQ(Notes(), (std::vector<int>{TCN_SELCHANGING}));
  rec.vetoTabChange = false;
  rec.notifies.clear();
  SetFocus(tab);
  script::Key(VK_RIGHT);
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
  EXPECT_EQ(Notes(), (std::vector<int>{TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}));
}

TEST_F(TabTest, AdjustRectConvertsBothWays) {
  Make();
  RECT wr;
  GetClientRect(tab, &wr);
  RECT area = wr;
  TabCtrl_AdjustRect(tab, FALSE, &area);
  EXPECT_GT(area.top, wr.top);  // below the tabs
  EXPECT_GT(area.left, wr.left);
  EXPECT_LT(area.right, wr.right);
  EXPECT_LT(area.bottom, wr.bottom);
  RECT back = area;
  TabCtrl_AdjustRect(tab, TRUE, &back);
  EXPECT_TRUE(EqualRect(&back, &wr));
  RECT r0, r1;
  Send(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  Send(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  EXPECT_EQ(r0.right, r1.left);
  EXPECT_LE(r0.bottom, area.top);
}

// Eight tabs on a row that holds about three: arrows at the right end
// scroll the row, the last tab becomes reachable by a click, and a tab
// chosen by the keys is scrolled into view.
TEST_F(TabTest, ATooLongRowScrollsByItsArrowsToEveryTab) {
  Make();
  const char* more[] = {"寸法線の設定", "通り芯・寸法線", "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ", "ｲﾝﾃﾘﾏｳｽ", "最後のﾍﾟｰｼﾞ"};
  for (int i = 0; i < 5; ++i) {
    TCITEMA it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<char*>(more[i]);
    ASSERT_EQ(TabCtrl_InsertItem(tab, 3 + i, &it), 3 + i);
  }
  RECT c;
  GetClientRect(tab, &c);
  auto rectOf = [&](int i) {
    RECT r{};
    Send(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  };
  ASSERT_GT(rectOf(7).left, c.right);  // past the edge: no click can reach it
  // The right arrow, at the right end of the tabs' row, until the last tab shows.
  const int y = (rectOf(0).top + rectOf(0).bottom) / 2;
  for (int n = 0; n < 8 && rectOf(7).right > c.right - 32; ++n) script::Click(tab, c.right - 4, y);
  EXPECT_LE(rectOf(7).right, c.right - 32);
  EXPECT_LT(rectOf(0).right, 0);  // the first tabs scrolled out on the left
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 0);  // scrolling selects nothing
  const RECT last = rectOf(7);
  script::Click(tab, (last.left + last.right) / 2, y);
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 7);
  // A click on the arrows is no click on the tab beneath them.
  TCHITTESTINFO hi{POINT{c.right - 4, y}, 0};
  EXPECT_EQ(Send(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), -1);
  // The left arrow scrolls back, and Home chosen by the keys shows the first tab.
  script::Click(tab, c.right - 20, y);
  EXPECT_GT(rectOf(7).right, last.right);
  SetFocus(tab);
  script::Key(VK_HOME);
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 0);
  EXPECT_EQ(rectOf(0).left, 2);
  script::Key(VK_END);
  EXPECT_EQ(TabCtrl_GetCurSel(tab), 7);
  EXPECT_LE(rectOf(7).right, c.right - 32);
}

}  // namespace
