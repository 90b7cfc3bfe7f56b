// Another project shown under the drawing, as a person asks for it on a
// virtual X display: File → 別ﾌﾟﾛｼﾞｪｸﾄ参照 with the project's name typed
// into the file dialog and its layer confirmed shows that project's line at
// once; two points clicked then move it by their vector, and each further
// pair again, until Escape; 別ﾌﾟﾛｼﾞｪｸﾄ参照解除 takes it away at once, with
// no redraw asked.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/commands/refmove.h"
#include "core/database/filelist.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/kernel/paths.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

CAD_FileData* ViewFile() {
  CTkmdDoc* doc = APP_GetViewDocument();
  return doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
}

// Pixels unlike the view's white in a band round the line from (100, y)
// to (500, y) of the view, its ends left out, on the screen.
int InkOnTheLine(Session& s, const std::string& name, int y = 300) {
  Picture shot;
  if (!s.Screenshot(name, &shot)) return -1;
  const POINT a = s.InView(120, y - 3), b = s.InView(480, y + 4);
  return InkIn(shot, RECT{a.x, a.y, b.x, b.y}, 0xFFFFFF);
}

// The first point of the reference's line, as the reference keeps it.
std::array<double, 2> ReferStart() {
  CAD_FileData* r = CurReferFile;
  CAD_PrimRec p{};
  CAD_PointRec q{};
  for (LONG i = 0; r && i < r->CountPrim(); ++i)
    if (r->GetPrim(i, &p) == 0 && !(p.Flags & PRIM_DELETE)) {
      r->GetPointAt(0, p.PointStart, &q);
      break;
    }
  return {q.X, q.Y};
}

void ReferAndEnd(Session& s) {
  // The project to refer to: one line, saved, then taken back from the
  // drawing by undo, so that only the reference can show it.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 300}, {500, 300}}));
  const std::string other = winpath::ToWindows(s.Dir() + "/other.kmd");
  ASSERT_EQ(ViewFile()->SaveProjectFile(other.c_str()), 0);
  ASSERT_TRUE(s.Do("undo by its key", "xdotool key ctrl+u", [] { return LivePrims() == 0; }));
  ASSERT_EQ(InkOnTheLine(s, "undone"), 0);

  ASSERT_TRUE(ReferByMenu(s, other));
  ASSERT_GE(ViewFile()->GetCurRefer(), 0);
  EXPECT_GT(InkOnTheLine(s, "referred"), 100);

  // The move waits for its two points: 60 pixels down, then 40 more.
  ASSERT_EQ(CommandState.Command, &RefMoveCom);
  const std::array<double, 2> at = ReferStart();
  ASSERT_TRUE(s.Run({ClicksInView(s, "move the reference down", {{200, 200}, {200, 260}},
                                  [at] { return ReferStart() != at; })}));
  EXPECT_EQ(InkOnTheLine(s, "moved once"), 0);
  EXPECT_GT(InkOnTheLine(s, "moved once", 360), 100);
  const std::array<double, 2> once = ReferStart();
  EXPECT_NEAR(once[0], at[0], 1e-6);  // straight down: x stays
  EXPECT_LT(once[1], at[1]);          // and the drawing's y grows upwards
  ASSERT_TRUE(s.Run({ClicksInView(s, "move it again", {{300, 100}, {300, 140}},
                                  [once] { return ReferStart() != once; })}));
  EXPECT_EQ(InkOnTheLine(s, "moved twice", 360), 0);
  EXPECT_GT(InkOnTheLine(s, "moved twice", 400), 100);
  // The second move is two thirds of the first, as the pixels were.
  EXPECT_NEAR((ReferStart()[1] - once[1]) / (once[1] - at[1]), 40.0 / 60.0, 0.05);
  EscapeCommand(s);
  EXPECT_EQ(CommandState.Command, nullptr);

  std::vector<Step> end = MenuPathSteps(s, "ﾌｧｲﾙ", {"別ﾌﾟﾛｼﾞｪｸﾄ参照解除"});
  ASSERT_FALSE(end.empty());
  end.back().done = [] { return ViewFile()->GetCurRefer() < 0; };
  ASSERT_TRUE(s.Run(end));
  EXPECT_EQ(InkOnTheLine(s, "ended", 400), 0);
}

TEST(X11Reference, AReferredProjectShowsAtOnceMovesByEachPairOfClicksAndGoesWhenItsReferenceEnds) {
  InChild("reference", true, ReferAndEnd);
}

}  // namespace
