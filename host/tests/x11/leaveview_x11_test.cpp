// What a person sees on the view as a command step ends, through real X
// input: the cursor's cross goes when the pointer leaves the main window
// (and comes back with it); the mirror stepped back from its axis by the
// BackSpace key takes its markers off and draws no cross at its selection
// step as the pointer moves on; paste chosen from the edit menu by clicks
// lets the selection go and paints its highlight away. Each time the view
// then shows what a full repaint of it shows. (The file is named to run
// before the menu walk: a session started on the same display after the
// walk hangs at its first step.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/state.h"
#include "core/commands/lines.h"
#include "core/commands/mirror.h"
#include "core/commands/paste.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/toolbars.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

bool MenusClosed() { return x11test::MenuWindows().empty(); }

void CommandStepsShowWhatAFullRepaintShows(Session& s) {
  LineAndAxis at;
  ASSERT_TRUE(PutLineAndAxis(s, &at));
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const int w = c.right, h = c.bottom;
  const POINT lineMid = at.lineMid, axisMid = at.axisMid;
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  // A point of the screen outside the main window (the screen is 1280 x 1024).
  RECT main;
  GetWindowRect(s.Main(), &main);
  const POINT out = main.right < 1270 ? POINT{1275, 500} : POINT{640, 1019};
  ASSERT_TRUE(main.right < 1270 || main.bottom < 1014) << "the main window covers the screen";
  // Done once the view has taken its cross off.
  auto outOfTheWindow = [&] {
    return s.Do(
        "the pointer out of the window", "xdotool mousemove " + N(out.x) + " " + N(out.y),
        [&s] { return !s.ViewWindow()->m_cursorShown; }, 10);
  };
  auto select = [&] {
    return std::vector<Step>{
        ToolButtonStep(s, &frame->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
        ClicksInView(s, "pick the line", {lineMid}, [] { return EDT_CountSelection() == 1; })};
  };

  {
    SCOPED_TRACE("the pointer leaves the view with the cross shown");
    std::vector<Step> line = MenuPathSteps(s, "汎用作図", {"線", "２点"});
    ASSERT_FALSE(line.empty());
    line.back().done = [] { return MenusClosed() && CommandState.Command == &TwoPointLineCom; };
    line.push_back(PointerTo(s, "the pointer over the view", POINT{w / 3, h / 2}));
    line.push_back(PointerTo(s, "and on", POINT{w / 3 + 9, h / 2 + 4}));
    ASSERT_TRUE(s.Run(line));
    ASSERT_TRUE(s.ViewWindow()->m_cursorShown) << "no cross is shown";
    Picture crossed;
    ASSERT_TRUE(s.Screenshot("cross-shown", &crossed));
    ASSERT_TRUE(outOfTheWindow());
    Picture full;
    EXPECT_EQ(DifferFromFullPaint(s, "cross-left", &full), 0) << "the cross stayed on the view";
    EXPECT_GT(ViewDiffer(s, crossed, full), 0) << "the cross was not on the screen";
    ASSERT_TRUE(s.Run({PointerTo(s, "the pointer back in", POINT{w / 3 + 20, h / 2 + 10})}));
    EXPECT_TRUE(s.ViewWindow()->m_cursorShown) << "the cross did not come back";
    EscapeCommand(s);
  }

  {
    SCOPED_TRACE("BackSpace from the mirror's axis step");
    ASSERT_TRUE(s.Run(select()));
    std::vector<Step> mirror = MenuPathSteps(s, "編集", {"鏡映反転"});
    ASSERT_FALSE(mirror.empty());
    mirror.back().done = [] { return MenusClosed() && CommandState.Command == &MirrorCom; };
    ASSERT_TRUE(s.Run(mirror));
    const int32_t first = CAD_CommandState;
    ASSERT_TRUE(s.Run({ClicksInView(s, "the axis", {axisMid}, [&s] {
      return MirrorCom.m_step == 1 && s.ViewWindow()->IsMarkersShown() && ViewFile()->CountMarker() > 1;
    })}));
    Picture marked;
    ASSERT_TRUE(s.Screenshot("axis-marked", &marked));
    ASSERT_TRUE(s.Do("BackSpace", x11test::UntilKeysReachTheProgram() + "xdotool key BackSpace",
                     [] { return MirrorCom.m_step == 0; }));
    // The pointer moves on at the selection step: no cross is drawn there.
    ASSERT_TRUE(s.Run({PointerTo(s, "the pointer on", POINT{axisMid.x - 40, axisMid.y + 30})}));
    EXPECT_EQ(CAD_CommandState, first) << "the cursor is not the first step's";
    EXPECT_FALSE(s.ViewWindow()->m_cursorShown) << "a cross is drawn at the selection step";
    Picture full;
    EXPECT_EQ(DifferFromFullPaint(s, "axis-back", &full), 0) << "the view differs from a full repaint";
    EXPECT_GT(ViewDiffer(s, marked, full), 0) << "no marker was shown";
    EscapeCommand(s);
  }

  {
    SCOPED_TRACE("paste chosen from the edit menu lets the selection go");
    ASSERT_TRUE(s.Run(select()));
    std::vector<Step> copy = MenuPathSteps(s, "編集", {"ｺﾋﾟｰ"});
    ASSERT_FALSE(copy.empty());
    copy.back().done = [] { return MenusClosed() && ShellControl.m_lastCommand == 214; };
    ASSERT_TRUE(s.Run(copy));
    ASSERT_EQ(EDT_CountSelection(), 1);
    Picture selected;
    ASSERT_TRUE(s.Screenshot("selected", &selected));
    std::vector<Step> paste = MenuPathSteps(s, "編集", {"貼り付け"});
    ASSERT_FALSE(paste.empty());
    paste.back().done = [] { return MenusClosed() && CommandState.Command == &PasteCom; };
    ASSERT_TRUE(s.Run(paste));
    EXPECT_EQ(EDT_CountSelection(), 0) << "paste keeps the selection";
    // Off the window, where the pointer leaves no cross or band on the view.
    ASSERT_TRUE(outOfTheWindow());
    Picture full;
    EXPECT_EQ(DifferFromFullPaint(s, "paste-started", &full), 0) << "the highlight stayed on the view";
    EXPECT_GT(ViewDiffer(s, selected, full), 0) << "no highlight was shown";
    EscapeCommand(s);
  }
}

TEST(X11LeaveView, CommandStepsAndThePointerLeavingShowWhatAFullRepaintShows) {
  InChild("leaveview", false, CommandStepsShowWhatAFullRepaintShows);
}

}  // namespace
