// Stretch as a person uses it on a virtual X display: two lines drawn from
// the menu, the stretch chosen from the edit menu, a rectangle dragged
// round the end of one line and the whole of the other by two clicks, the
// finish button pressed, and the move given by a base and a target click.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/commands/stretch.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

using Line = std::array<double, 4>;

// The lines of the live prims of the view's drawing, in prim order.
std::vector<Line> Lines() {
  std::vector<Line> out;
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* f = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
  for (LONG i = 0; f && i < f->CountPrim(); ++i) {
    if (f->PrimAt(i)->Flags & PRIM_DELETE) continue;
    f->StartPrimData(i);
    double v[10];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == 2) out.push_back({v[0], v[1], v[2], v[3]});
  }
  return out;
}

// The line of the list that starts or ends nearest the point.
Line Near(const std::vector<Line>& lines, double x, double y) {
  Line best{};
  double d = 1e300;
  for (const Line& l : lines)
    for (int e = 0; e < 2; ++e) {
      const double h = std::hypot(l[size_t(2 * e)] - x, l[size_t(2 * e + 1)] - y);
      if (h < d) d = h, best = l;
    }
  return best;
}

void StretchByMenu(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 300}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{420, 300}, {420, 140}}));
  const std::vector<Line> drawn = Lines();
  ASSERT_EQ(drawn.size(), 2u);
  const Line horizontal = drawn[0], vertical = drawn[1];

  std::vector<Step> steps = MenuPathSteps(s, "編集", {"ｽﾄﾚｯﾁ"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  // The rectangle holds the vertical line and the right end of the other.
  steps.push_back(ClicksInView(s, "the rectangle", {{380, 100}, {470, 340}}, [] { return StretchCom.m_count >= 2; }));
  ASSERT_TRUE(s.Run(steps));
  ASSERT_TRUE(ClickButtonOf(s, "ストレッチ", "終了", [] { return StretchCom.m_phase == 1; }));
  ASSERT_TRUE(s.Run({ClicksInView(s, "base and target", {{420, 300}, {480, 300}},
                                  [] { return StretchCom.m_phase == 0 && Lines().size() == 2; })}));
  const std::vector<Line> moved = Lines();
  ASSERT_EQ(moved.size(), 2u);
  // The left end of the horizontal line stays; its right end and the
  // vertical line go right by the same amount.
  const Line h = Near(moved, horizontal[0], horizontal[1]);
  EXPECT_NEAR(h[0], horizontal[0], 1e-9);
  EXPECT_NEAR(h[1], horizontal[1], 1e-9);
  const double dx = h[2] - horizontal[2];
  EXPECT_GT(dx, 0);
  EXPECT_NEAR(h[3], horizontal[3], 1e-6);
  const Line v = Near(moved, vertical[2], vertical[3]);
  EXPECT_NEAR(v[0] - vertical[0], dx, 1e-6);
  EXPECT_NEAR(v[2] - vertical[2], dx, 1e-6);
  EXPECT_NEAR(v[1], vertical[1], 1e-6);
  EXPECT_NEAR(v[3], vertical[3], 1e-6);
}

TEST(X11Stretch, APersonStretchesTheEndOfALineAndMovesAnotherFromTheEditMenu) {
  InChild("stretch", false, StretchByMenu);
}

}  // namespace
