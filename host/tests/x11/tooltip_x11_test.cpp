// The tips of the main bar as a person meets them: the pointer rests on a
// button and its tip shows; the pointer goes on down into the drawing view
// and the tip goes with it (it stayed over the view before).
#include <gtest/gtest.h>

#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/toolbars.h"
#include "host/tests/x11/session.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

HWND TipOf(CToolBar* bar) { return reinterpret_cast<HWND>(SendMessageA(bar->m_hWnd, TB_GETTOOLTIPS, 0, 0)); }

void TipFollowsThePointer(Session& s) {
  CMainFrame* f = APP_GetMainFrame();
  ASSERT_NE(f, nullptr);
  CToolBar* bar = &f->m_mainBar;
  const int index = bar->CommandToIndex(103);  // 上書き保存
  ASSERT_GE(index, 0);
  auto onButton = [&s, bar, index]() -> std::string {
    RECT r;
    bar->GetItemRect(index, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(bar->m_hWnd, &p);
    p = s.OnScreen(p);
    return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y);
  };
  auto intoView = [&s]() -> std::string {
    POINT p = s.InView(300, 300);
    return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y);
  };
  ASSERT_TRUE(s.Run({
      Step{"rest on the button", onButton,
           [bar] { return TipOf(bar) && IsWindowVisible(TipOf(bar)); }, 10},
      Step{"go on into the view", intoView, [bar] { return !IsWindowVisible(TipOf(bar)); }, 5},
  })) << "the tip stays over the view";
}

}  // namespace

TEST(X11ToolTip, ABarsTipGoesWhenThePointerMovesOnIntoTheView) { InChild("tooltip", false, TipFollowsThePointer); }
