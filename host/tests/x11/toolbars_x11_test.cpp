// The tool-bar settings (ｳｲﾝﾄﾞｳ → ﾂｰﾙﾊﾞｰ) as a person works them on a
// virtual X display: the check list shows which of the eight bars show, a
// click on a row's check box shows or hides its bar at once, and ﾘｾｯﾄ
// brings every bar back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

constexpr const char* kTitle = "ﾂｰﾙﾊﾞｰの設定";
constexpr int kList = 1008;

HWND Dialog() {
  HWND h = FindWindowA(nullptr, kTitle);
  return h && IsWindowVisible(h) ? h : nullptr;
}

CControlBar* Bar(int row) {
  CMainFrame* f = APP_GetMainFrame();
  return row < 7 ? f->Bars(row) : static_cast<CControlBar*>(&f->m_statusBar);
}
bool Shows(int row) { return Bar(row)->m_hWnd && IsWindowVisible(Bar(row)->m_hWnd); }

LRESULT Mark(int row) { return Dialog() ? SendDlgItemMessageA(Dialog(), kList, LB_GETITEMDATA, WPARAM(row), 0) : -1; }

// Where a row's check box lies, inside the list's window.
POINT CheckBoxOf(int row) {
  HWND list = GetDlgItem(Dialog(), kList);
  RECT r{}, wr{};
  SendMessageA(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
  POINT p{r.left + (r.bottom - r.top) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(list, &p);
  GetWindowRect(list, &wr);
  return POINT{p.x - wr.left, p.y - wr.top};
}

Step CheckStep(int row, std::function<bool()> done) {
  return Step{"the check box of row " + N(row),
              [row] {
                const POINT p = CheckBoxOf(row);
                return ControlClick(Dialog(), kTitle, kList, p.x, p.y);
              },
              std::move(done)};
}

// Dark pixels in each row's check box, in a picture of the dialog.
std::vector<int> MarksSeen(const std::string& png, const std::vector<RECT>& boxes) {
  Picture pic;
  std::vector<int> out;
  if (!ReadPng(png, &pic)) return out;
  for (RECT b : boxes) {
    InflateRect(&b, -3, -3);
    int n = 0;
    for (LONG y = b.top; y < b.bottom; ++y)
      for (LONG x = b.left; x < b.right; ++x)
        if (x >= 0 && y >= 0 && x < pic.w && y < pic.h && pic.At(int(x), int(y)) == 0) ++n;
    out.push_back(n);
  }
  return out;
}

Step ShotStep(const std::string& png, std::vector<RECT>* boxes) {
  return Step{"the dialog's picture",
              [png, boxes] {
                HWND dlg = Dialog(), list = dlg ? GetDlgItem(dlg, kList) : nullptr;
                if (!list) return std::string();
                RECT wr;
                GetWindowRect(dlg, &wr);
                const RECT a = present::ShownArea(dlg);
                boxes->clear();
                for (int row = 0; row < 8; ++row) {
                  RECT r{};
                  SendMessageA(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
                  POINT p{r.left, r.top};
                  ClientToScreen(list, &p);
                  const int side = r.bottom - r.top - 4;
                  RECT b{p.x + 2 - wr.left - a.left, p.y + 2 - wr.top - a.top, 0, 0};
                  b.right = b.left + side;
                  b.bottom = b.top + side;
                  boxes->push_back(b);
                }
                return ShownWindow(kTitle, "D") + "sleep 0.4; import -window $D '" + png + "'";
              },
              [] { return true; }};
}

void ChecksShowAndHideAndResetBringsAllBack(Session& s) {
  CMainFrame* f = APP_GetMainFrame();
  ASSERT_NE(f, nullptr);
  f->ShowControlBar(Bar(6), FALSE, FALSE);  // the personal box hidden
  ASSERT_FALSE(Shows(6));
  ASSERT_TRUE(Shows(0));

  std::vector<Step> steps = MenuPathSteps(s, "ｳｲﾝﾄﾞｳ", {"ﾂｰﾙﾊﾞｰ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  bool allRowsShow = false;
  steps.back().done = [&allRowsShow] {
    if (!Dialog() || SendDlgItemMessageA(Dialog(), kList, LB_GETCOUNT, 0, 0) != 8) return false;
    RECT last{}, client{};
    SendDlgItemMessageA(Dialog(), kList, LB_GETITEMRECT, 7, LPARAM(&last));
    GetClientRect(GetDlgItem(Dialog(), kList), &client);
    allRowsShow = last.bottom <= client.bottom;
    return true;
  };
  std::vector<RECT> boxes1, boxes2;
  steps.push_back(ShotStep(s.Dir() + "/opened.png", &boxes1));
  steps.push_back(CheckStep(6, [] { return Shows(6) && Mark(6) == 1; }));
  steps.push_back(CheckStep(0, [] { return !Shows(0) && Mark(0) == 0; }));
  steps.push_back(ButtonStep(s, kTitle, "ﾘｾｯﾄ", [] {
    for (int row = 0; row < 8; ++row)
      if (!Shows(row) || Mark(row) != 1) return false;
    return true;
  }));
  steps.push_back(ShotStep(s.Dir() + "/reset.png", &boxes2));
  steps.push_back(ButtonStep(s, kTitle, "閉じる", [] { return Dialog() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_TRUE(allRowsShow) << "the list cuts its last row";

  // The list as it opened: every shown bar's row marked, the hidden
  // personal box's row not; after ﾘｾｯﾄ every row marked.
  const std::vector<int> opened = MarksSeen(s.Dir() + "/opened.png", boxes1),
                         reset = MarksSeen(s.Dir() + "/reset.png", boxes2);
  ASSERT_EQ(opened.size(), 8u);
  ASSERT_EQ(reset.size(), 8u);
  for (int row = 0; row < 8; ++row) {
    if (row == 6)
      EXPECT_EQ(opened[size_t(row)], 0) << "the hidden box's row shows no mark";
    else
      EXPECT_GT(opened[size_t(row)], 3) << "row " << row << "'s bar shows: its mark";
    EXPECT_GT(reset[size_t(row)], 3) << "row " << row << " after ﾘｾｯﾄ";
  }
  // ﾘｾｯﾄ docks the main bar again at the top of the frame.
  EXPECT_FALSE(Bar(0)->IsFloating());
}

TEST(X11ToolBarSettings, ChecksShowAndHideBarsAndResetBringsAllBack) {
  InChild("toolbars", false, ChecksShowAndHideAndResetBringsAllBack);
}

}  // namespace
