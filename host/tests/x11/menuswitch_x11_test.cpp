// What a command shows on the view for the moment goes when a person
// chooses another command from the menu in its place: the mirror's markers
// after its axis is clicked, array copy's band and the cursor's cross once
// its base point is clicked and the mouse moves on (the band's taking off
// holed a cross left standing), and the highlight of a selection that a
// drawing command lets go as it starts. The line command is chosen by
// clicks, and once by the menu's keys with the mouse left in the view where
// the band follows it. Each time the view then shows what a full repaint of
// it shows, and it showed something else before. (The file is named to run
// before the menu walk: a session started on the same display after the
// walk hangs at its first step.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/commands/arraycopy.h"
#include "core/commands/lines.h"
#include "core/commands/mirror.h"
#include "core/commands/transform.h"
#include "core/database/filedata.h"
#include "core/database/records.h"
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

struct Case {
  const char* name;
  const char* shot;  // the screenshots' names
  // The steps from the selected line to what the view shows for the moment
  // (none: the selection's highlight itself).
  std::function<std::vector<Step>(Session&)> show;
  // The drawing menu's keys that choose the line command, the mouse left
  // where it is in the view; null: the menu clicked.
  const char* keys = nullptr;
};

void FiguresGoWhenAnotherCommandIsChosen(Session& s) {
  LineAndAxis at;
  ASSERT_TRUE(PutLineAndAxis(s, &at));
  const POINT lineA = at.lineA, lineMid = at.lineMid, axisMid = at.axisMid;
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);

  // Array copy chosen from the edit menu, its base point clicked and the
  // mouse moved on: the band and the cursor's cross show.
  auto band = [lineA, lineMid](Session& s) {
    std::vector<Step> steps = MenuPathSteps(s, "編集", {"配列複写（複写）"});
    if (steps.empty()) return steps;
    steps.back().done = [] { return x11test::MenuWindows().empty() && CommandState.Command == &ArrayCopyCom; };
    const POINT base = s.InView(lineA.x, lineA.y), on = s.InView(lineMid.x + 20, lineMid.y + 40);
    steps.push_back(Step{"the base point, the mouse moved on",
                         [base, on] {
                           return "xdotool mousemove --window $W " + N(base.x) + " " + N(base.y) +
                                  " sleep 0.2 click 1 sleep 0.2 mousemove --window $W " + N(on.x) + " " + N(on.y) +
                                  " sleep 0.2 mousemove --window $W " + N(on.x + 10) + " " + N(on.y + 5);
                         },
                         [&s] { return s.ViewWindow()->IsRubberShown() != 0 && s.ViewWindow()->m_cursorShown; }});
    return steps;
  };
  const Case cases[] = {
      {"the mirror's axis markers", "mirror",
       [axisMid](Session& s) {
         std::vector<Step> steps = MenuPathSteps(s, "編集", {"鏡映反転"});
         if (steps.empty()) return steps;
         steps.back().done = [] { return x11test::MenuWindows().empty() && CommandState.Command == &MirrorCom; };
         steps.push_back(ClicksInView(s, "the axis", {axisMid}, [&s] {
           return MirrorCom.m_step == 1 && ViewFile()->CountMarker() > 1 && s.ViewWindow()->IsMarkersShown();
         }));
         return steps;
       }},
      {"array copy's band", "array", band},
      {"the selection's highlight", "selection", [](Session&) { return std::vector<Step>{}; }},
      {"array copy's band, the line chosen by the keys", "array-keys", band, "alt+d l t"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(
        s.Run({ToolButtonStep(s, &frame->m_coordinateBox, 1302, [] { return ShellControl.m_lastCommand == 1302; }),
               ClicksInView(s, "pick the line", {lineMid}, [] { return EDT_CountSelection() == 1; })}));
    // A menu item not found is a fault of the session's (the steps empty).
    const std::vector<Step> show = k.show(s);
    if (!show.empty()) {
      ASSERT_TRUE(s.Run(show));
    }
    Picture shown;
    ASSERT_TRUE(s.Screenshot(std::string(k.shot) + "-shown", &shown));

    auto lineChosen = [] { return x11test::MenuWindows().empty() && CommandState.Command == &TwoPointLineCom; };
    std::vector<Step> line;
    if (k.keys) {
      const std::string keys = k.keys;
      line.push_back(Step{std::string("keys ") + k.keys,
                          [keys] { return x11test::UntilKeysReachTheProgram() + "xdotool key --delay 300 " + keys; },
                          lineChosen});
    } else {
      line = MenuPathSteps(s, "汎用作図", {"線", "２点"});
      ASSERT_FALSE(line.empty());
      line.back().done = lineChosen;
    }
    ASSERT_TRUE(s.Run(line));
    EXPECT_EQ(EDT_CountSelection(), 0) << "the drawing command lets go of the selection";
    Picture full;
    EXPECT_EQ(DifferFromFullPaint(s, (std::string(k.shot) + "-chosen").c_str(), &full), 0) << "left on the view";
    EXPECT_GT(ViewDiffer(s, shown, full), 0) << "nothing was shown to go";
    EscapeCommand(s);
  }
}

TEST(X11MenuSwitch, ACommandChosenFromTheMenuTakesItsPredecessorsFiguresOffTheView) {
  InChild("menuswitch", false, FiguresGoWhenAnotherCommandIsChosen);
}

}  // namespace
