// A person link-pastes a wall on a virtual X display: the wall drawn from
// 建築作図 → 壁, picked with the object selection of the coordinate box,
// 編集 → ｺﾋﾟｰ, 編集 → ﾘﾝｸ貼り付け; the wall's outline follows the pointer,
// a click places a link of the wall there, and once the command ends the
// view shows the link's lines at that place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/commands/paste.h"
#include "core/database/copybuffer.h"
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

constexpr char kWall[] = "TKMD:壁（平面）";

bool MenusClosed() { return x11test::MenuWindows().empty(); }

LONG SelectedObject() {
  if (!ViewFile() || CLI_CountSelectObject() != 1) return -1;
  CLI_StartSelectObject();
  return CLI_GetSelectObject();
}

// The screen box of an object's line elements, in the view's pixels.
RECT ScreenBox(Session& s, LONG object) {
  RECT r{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  if (CLI_StartObjectPrim(object) != 0) return r;
  std::vector<LONG> prims;
  for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) prims.push_back(p);
  for (LONG p : prims) {
    double v[8] = {};
    if (CLI_StartPrimData(p) != 0) continue;
    for (char k; (k = CLI_GetPrimData(v)) != 0;) {
      if (k != 2) continue;
      for (int e = 0; e < 4; e += 2) {
        int x = 0, y = 0;
        s.ViewWindow()->WorldToScreen(v[e], v[e + 1], &x, &y, 1);
        r.left = std::min<LONG>(r.left, x), r.right = std::max<LONG>(r.right, x);
        r.top = std::min<LONG>(r.top, y), r.bottom = std::max<LONG>(r.bottom, y);
      }
    }
  }
  return r;
}

// Pixels of a box of the view (its own coordinates) that differ between two
// screenshots of the main window.
long DifferIn(Session& s, const Picture& a, const Picture& b, RECT box) {
  const POINT at = s.InView(0, 0);
  long n = 0;
  for (LONG y = box.top; y < box.bottom; ++y)
    for (LONG x = box.left; x < box.right; ++x) n += a.At(at.x + x, at.y + y) != b.At(at.x + x, at.y + y);
  return n;
}

void LinkPasteAWall(Session& s) {
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  const int w = c.right, h = c.bottom;
  ASSERT_GE(w, 560);
  ASSERT_GE(h, 460);
  ASSERT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{w / 2 - 100, 150}, {w / 2 + 100, 150}},
                         [] { return ViewObjectsOf(kWall).size() == 1; }));
  const LONG wall = ViewObjectsOf(kWall)[0];
  const RECT box = ScreenBox(s, wall);
  const LONG bw = box.right - box.left, bh = box.bottom - box.top;
  ASSERT_GT(bw, 100);
  ASSERT_GT(bh, 1);
  // On the wall's upper face, a quarter along it.
  const POINT onWall{box.left + bw / 4, box.top};

  // The left half of the outline with the pointer at p (the outline's
  // centre follows the pointer), clear of the cross's upright through it.
  auto leftHalf = [bw, bh](POINT p) { return RECT{p.x - bw / 2 + 4, p.y - bh / 2 - 2, p.x - 8, p.y + bh / 2 + 3}; };
  // Pixels of that box new against `base` and not of the cross's colour
  // (read off its upright, above the pointer): the cross's line across the
  // view runs through the outline.
  auto outlineIn = [&s, &leftHalf](const Picture& base, const Picture& shot, POINT p) {
    const POINT o = s.InView(0, 0);
    const uint32_t cross = shot.At(o.x + p.x, o.y + p.y - 40);
    const RECT b = leftHalf(p);
    long n = 0;
    for (LONG y = b.top; y < b.bottom; ++y)
      for (LONG x = b.left; x < b.right; ++x) {
        const uint32_t c = shot.At(o.x + x, o.y + y);
        n += c != base.At(o.x + x, o.y + y) && c != cross;
      }
    return n;
  };

  Picture base;
  ASSERT_TRUE(s.Screenshot("wall", &base));
  std::vector<Step> steps = {
      ToolButtonStep(s, &frame->m_coordinateBox, 1303, [] { return ShellControl.m_lastCommand == 1303; }),
      ClicksInView(s, "pick the wall", {onWall}, [wall] { return SelectedObject() == wall; })};
  std::vector<Step> copy = MenuPathSteps(s, "編集", {"ｺﾋﾟｰ"});
  ASSERT_FALSE(copy.empty());
  copy.back().done = [] { return MenusClosed() && CopyBuffer.CountObject() == 1; };
  steps.insert(steps.end(), copy.begin(), copy.end());
  ASSERT_TRUE(s.Run(steps));

  std::vector<Step> paste = MenuPathSteps(s, "編集", {"ﾘﾝｸ貼り付け"});
  ASSERT_FALSE(paste.empty());
  paste.back().done = [] { return MenusClosed() && CommandState.Command == &LinkPasteCom; };
  ASSERT_TRUE(s.Run(paste)) << "ﾘﾝｸ貼り付け did not start with the wall copied";

  // The outline follows the pointer: where it is at one place, the other
  // picture shows nothing new.
  const POINT p1{w / 4 + bw / 2, h - 120}, p2{w - w / 4, h - 220}, p3{w / 2 + 70, 330};
  Picture at1, at2;
  ASSERT_TRUE(s.Run({PointerTo(s, "the pointer to one place", p1)}));
  ASSERT_TRUE(s.Screenshot("band-1", &at1));
  ASSERT_TRUE(s.Run({PointerTo(s, "and to another", p2)}));
  ASSERT_TRUE(s.Screenshot("band-2", &at2));
  EXPECT_GT(outlineIn(base, at1, p1), bw / 4) << "no outline at the pointer";
  EXPECT_EQ(DifferIn(s, base, at2, leftHalf(p1)), 0) << "the outline stayed behind";
  EXPECT_GT(outlineIn(base, at2, p2), bw / 4) << "the outline did not follow the pointer";

  // A click places the link; Escape ends the command and takes the outline away.
  ASSERT_TRUE(s.Run({ClicksInView(s, "place the link", {p3}, [] { return ViewObjectsOf(kWall).size() == 2; })}));
  EscapeCommand(s);
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  LONG link = -1;
  for (LONG o : ViewObjectsOf(kWall))
    if (o != wall) link = o;
  const CAD_ObjectRec* r = f->ObjectAt(link);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->Flags & OBJECT_LINK);
  EXPECT_EQ(r->Link, wall) << "the link does not refer to the copied wall";
  double x = 0, y = 0, angle = 1, px = 0, py = 0, qx = 0, qy = 0;
  ASSERT_EQ(f->SetCurObject(link), 0);
  ASSERT_EQ(f->GetObjectOrigin(&x, &y, &angle), 0);
  s.ViewWindow()->ScreenToWorld(p3.x, p3.y, &px, &py);
  s.ViewWindow()->ScreenToWorld(p3.x + 3, p3.y, &qx, &qy);
  EXPECT_NEAR(x, px, std::fabs(qx - px)) << "not placed at the click";
  EXPECT_NEAR(y, py, std::fabs(qx - px)) << "not placed at the click";
  EXPECT_NEAR(angle, 0, 1e-9);

  Picture placed;
  ASSERT_TRUE(s.Screenshot("placed", &placed));
  EXPECT_GT(DifferIn(s, base, placed, leftHalf(p3)), bw / 4) << "the link's lines are not on the view";
  EXPECT_EQ(DifferIn(s, base, placed, leftHalf(p2)), 0) << "the outline stayed on the view";
  EXPECT_EQ(DifferIn(s, base, placed, RECT{box.left - 2, box.top - 2, box.right + 3, box.bottom + 3}), 0)
      << "the copied wall changed on the view";
}

TEST(X11LinkPaste, APersonCopiesAWallAndLinkPastesItWhereTheOutlineFollowsThePointer) {
  InChild("linkpaste", false, LinkPasteAWall);
}

}  // namespace
