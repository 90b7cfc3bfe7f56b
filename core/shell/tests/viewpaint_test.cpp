// The drawing view repaints only what an edit changed: after each kind of
// change the pixels equal those of a full repaint of the same view, with
// prims overlapping the changed ones, hatched and filled walls and texts
// around them.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bench/floorplan.h"
#include "bench/viewpixels.h"
#include "core/classlib/gdi.h"
#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/drawing.h"
#include "core/api/grid.h"
#include "core/api/highlight.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/commands/arraycopy.h"
#include "core/commands/decompose.h"
#include "core/commands/dimensions.h"
#include "core/commands/measurearea.h"
#include "core/api/drawcom.h"
#include "core/commands/mirror.h"
#include "core/commands/paste.h"
#include "core/commands/move.h"
#include "core/commands/transform.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/display/rubber.h"
#include "core/shell/cursors.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/tests/shellfixture.h"
#include "core/shell/viewctl.h"
#include "platform/gdi/tests/canvas.h"

namespace {

using shelltest::ShellTest;

// A command whose execution is a function: the controller runs it and
// repaints what it changed.
struct Step : CAD_DrawComClass {
  std::function<int()> run;
  int Exec() override { return run ? run() : 0; }
};

class ViewPaint : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(Start(), nullptr);
    host_ = MakeHostWithView("ViewPaintHost");
    ASSERT_NE(host_, nullptr);
    view_ = APP_GetView();
    ASSERT_NE(view_, nullptr);
    Drain();
    RECT c;
    GetClientRect(view_->m_hWnd, &c);
    // 12 rooms of 100 prims crowded into the view.
    ASSERT_TRUE(floorplan::Build(plan_, floorplan::Size{int(c.right), int(c.bottom), 4, 3, layers_}));
    shownBefore_ = view_->m_windowId;
    view_->m_windowId = plan_.window;
    Current();
    CommandState.Command = &step_;
    FullRepaint();  // the first paint measures the prims
    FullRepaint();
  }
  void TearDown() override {
    CommandState.Command = nullptr;
    view_->m_windowId = shownBefore_;
    FileWindowList.DeleteWindow(plan_.window);
    FileWindowList.DeleteFile(plan_.file);
    ShellTest::TearDown();
    if (IsWindow(host_)) DestroyWindow(host_);
  }
  void Current() {
    FileWindowList.SetCurWindow(plan_.window);
    FileWindowList.SetCurFile(plan_.file);
  }
  std::vector<uint32_t> Pixels() const { return viewpixels::Of(host_); }
  static size_t Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
  void FullRepaint() {
    InvalidateRect(view_->m_hWnd, nullptr, TRUE);
    UpdateWindow(view_->m_hWnd);
  }
  // The client rectangle; the drawing's extent the view shows, its window
  // made current.
  RECT Shown(int* x1, int* y1, int* x2, int* y2) {
    RECT c;
    GetClientRect(view_->m_hWnd, &c);
    Current();
    CurWindow->GetViewRect(x1, y1, x2, y2);
    return c;
  }
  // Array copy (two copies across) started by a click at (x, y) of the
  // drawing, its band shown from the next moves on.
  void StartArrayCopy(double x, double y) {
    Current();
    ArrayCopyCom.Id(222);
    ArrayCopyCom.m_nx = 2, ArrayCopyCom.m_ny = 1;
    ArrayCopyCom.Init();
    CommandState.Command = &ArrayCopyCom;
    ArrayCopyCom.LButtonUp(x, y);
  }
  // A pointer move over the view, with what it left to paint.
  void Move(int x, int y) {
    POINT at{x, y};
    ClientToScreen(view_->m_hWnd, &at);
    SetCursorPos(at.x, at.y);
    SendMessageA(view_->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    UpdateWindow(view_->m_hWnd);
  }
  // Command `id` chosen from the menu in place of the one running: the view
  // then shows what a full repaint shows. The command is ended after.
  void ExpectChosenLeavesAFullRepaint(int id, const char* what) {
    APP_RouteCommand(id);
    UpdateWindow(view_->m_hWnd);
    ExpectAFullRepaintAndEnd(Pixels(), what);
  }
  // The view as `shown` equals a full repaint; then the command ends.
  void ExpectAFullRepaintAndEnd(const std::vector<uint32_t>& shown, const char* what) {
    FullRepaint();
    EXPECT_EQ(Differ(shown, Pixels()), 0u) << what;
    ViewControl.EndCommand(0);
    CommandState.Command = &step_;
  }
  // A run's last two steps, the pixels after each: an expose of a part of
  // the view while the band is drawn and a pointer move to (x, y), then the
  // command's end, which takes the band off.
  void UncoverMoveAndEnd(int x, int y, std::vector<std::vector<uint32_t>>* seen) {
    RECT c;
    GetClientRect(view_->m_hWnd, &c);
    const RECT part{c.right / 3, c.bottom / 3, c.right / 2, c.bottom / 2};
    InvalidateRect(view_->m_hWnd, &part, TRUE);
    UpdateWindow(view_->m_hWnd);
    Move(x, y);
    seen->push_back(Pixels());
    ViewControl.EndCommand(0);
    UpdateWindow(view_->m_hWnd);
    seen->push_back(Pixels());
    CommandState.Command = &step_;
  }
  // The pixels after each step of a run of a preview (its band drawn
  // through the view's copy from copyFrom records), the last step taking
  // the band off: the same for a band drawn through the copy as for one
  // drawn on the view throughout, something shown at every step but the
  // last, and at the end a full repaint's pixels.
  void ExpectBandsAlike(const std::function<std::vector<std::vector<uint32_t>>(LONG copyFrom)>& run,
                        const std::vector<const char*>& steps) {
    const std::vector<uint32_t> before = Pixels();
    const auto onView = run(std::numeric_limits<LONG>::max());
    const auto throughCopy = run(1);
    ASSERT_EQ(onView.size(), throughCopy.size());
    ASSERT_EQ(onView.size(), steps.size());
    for (size_t i = 0; i < onView.size(); ++i) {
      SCOPED_TRACE(steps[i]);
      if (i + 1 < onView.size()) {
        EXPECT_GT(Differ(before, onView[i]), 0u) << "nothing was shown";
      }
      EXPECT_EQ(Differ(onView[i], throughCopy[i]), 0u);
    }
    FullRepaint();
    EXPECT_EQ(Differ(throughCopy.back(), Pixels()), 0u) << "the band left pixels behind";
  }
  // A paste's band against one drawn on the view throughout: each run
  // starts from the same picture with the selection made again by `select`
  // (the paste let it go), then `command` through the menu's routing, its
  // band shown from the second move on.
  void ExpectPasteBandsAlike(const std::function<void()>& select, int command, const CAD_DrawComClass* com) {
    RECT c;
    GetClientRect(view_->m_hWnd, &c);
    auto run = [&](LONG copyFrom) {
      return MovedBand(copyFrom, [&] {
        Current();
        select();
        Move(1, 1);
        FullRepaint();
        CLI_ExecTkmdCommand(command);
        Drain();
        EXPECT_EQ(CommandState.Command, com) << "command " << command << " did not start";
        Move(c.right / 2 - 9, c.bottom / 2 - 5);
      });
    };
    ExpectBandsAlike(run, {"first move", "second", "third", "fourth", "uncovered and moved", "taken off"});
  }
  // One run of a band that changes at every move, every copy shown and the
  // band drawn through the view's copy from copyFrom records: start shows
  // it, then four moves (atMove after each, when given) and
  // UncoverMoveAndEnd, the pixels after each step. The band's area is put
  // back in strips of a few rows.
  std::vector<std::vector<uint32_t>> MovedBand(LONG copyFrom, const std::function<void()>& start,
                                               const std::function<void(int)>& atMove = nullptr) {
    RECT c;
    GetClientRect(view_->m_hWnd, &c);
    const LONG kept = CAD_RubberCopyRecords;
    const int32_t keptMax = EDT_RubberMax;
    const LONG keptStrip = CAD_RubberRestorePixels;
    CAD_RubberCopyRecords = copyFrom;
    EDT_RubberMax = std::numeric_limits<int32_t>::max();
    CAD_RubberRestorePixels = 7 * c.right + 3;
    std::vector<std::vector<uint32_t>> seen;
    start();
    for (int i = 0; i < 4; ++i) {
      Move(c.right / 2 + 17 * i, c.bottom / 2 + 11 * i);
      if (atMove) atMove(i);
      seen.push_back(Pixels());
    }
    const LONG records = plan_.f->CountRubber();
    UncoverMoveAndEnd(c.right / 2 - 13, c.bottom / 2 - 7, &seen);
    CAD_RubberCopyRecords = kept;
    EDT_RubberMax = keptMax;
    CAD_RubberRestorePixels = keptStrip;
    EXPECT_GT(records, copyFrom == 1 ? 1000 : 0) << "the band is not a large one";
    return seen;
  }
  // 300 polylines of four segments in objects of five over the view's lower
  // half, those of its lower half selected and copied; the cells' size.
  void CopyLinkPasteObjects(int x1, int y1, int x2, int y2, double* w, double* h) {
    CAD_FileData& f = *plan_.f;
    *w = (x2 - x1) / 30.0, *h = (y2 - y1) / 20.0;
    for (int n = 0; n < 300; ++n) {
      if (n % 5 == 0) f.SetCurObject(f.InsertObject(0));
      const LONG prim = f.InsertPrim();
      f.SetCurPrim(prim);
      const double x = x1 + (n % 30) * *w, y = y1 + (n / 30) * *h;
      f.AppendPoint(POINT_DATA | POINT_MOVE, x, y);
      for (int k = 1; k <= 4; ++k) f.AppendPoint(POINT_DATA | POINT_LINE, x + k * *w * 0.2, y + (k % 2) * *h * 0.5);
      f.RefreshPrimExtent(prim);
    }
    f.SetCurObject(0);
    f.SetUndo();
    FullRepaint();
    f.SelectObjectRect(x1, y1, x2, y1 + 10 * *h, 1);
    ASSERT_GE(f.CountSelectObject(), 50);
    CLI_ExecTkmdCommand(214);  // copy
    Drain();
  }
  // The controller runs the edit and repaints its changes.
  void Run(const std::function<int()>& edit) {
    step_.run = edit;
    ViewControl.ExecCommand();
    UpdateWindow(view_->m_hWnd);
    step_.run = nullptr;
  }
  // The view after `change` against a full repaint of it; the change must
  // have changed pixels.
  void Expect(const char* what, const std::function<void()>& change) {
    SCOPED_TRACE(what);
    const std::vector<uint32_t> before = Pixels();
    change();
    const std::vector<uint32_t> after = Pixels();
    EXPECT_GT(Differ(before, after), 0u) << "the change painted nothing";
    FullRepaint();
    EXPECT_EQ(Differ(after, Pixels()), 0u) << "the repaint of the change differs from a full repaint";
  }
  // A line of the drawing from (ax, ay) to (bx, by), put in through the model.
  void AddLine(double ax, double ay, double bx, double by) {
    Current();
    const LONG prim = plan_.f->InsertPrim();
    plan_.f->SetCurPrim(prim);
    plan_.f->AppendPoint(POINT_DATA | POINT_MOVE, ax, ay);
    plan_.f->AppendPoint(POINT_DATA | POINT_LINE, bx, by);
    plan_.f->RefreshPrimExtent(prim);
    plan_.f->SetUndo();
  }
  // The first live prim whose box centre lies in the view and that `want` takes.
  LONG Find(const std::function<bool(const CAD_PrimRec&)>& want) {
    int x1, y1, x2, y2;
    Current();
    CurWindow->GetViewRect(&x1, &y1, &x2, &y2);
    for (LONG i = 0; i < plan_.f->CountPrim(); ++i) {
      CAD_PrimRec r;
      if (plan_.f->GetPrim(i, &r) < 0 || (r.Flags & PRIM_DELETE)) continue;
      const double cx = (r.MinX + r.MaxX) / 2.0, cy = (r.MinY + r.MaxY) / 2.0;
      if (cx > x1 + 20 && cx < x2 - 20 && cy > y1 + 20 && cy < y2 - 20 && want(r)) return i;
    }
    return -1;
  }

  int layers_ = 1;
  HWND host_ = nullptr;
  CTkmdView* view_ = nullptr;
  long shownBefore_ = 0;
  floorplan::Plan plan_;
  Step step_;
};

TEST_F(ViewPaint, EachEditRepaintsAsAFullRepaintWould) {
  const LONG hatched = Find([](const CAD_PrimRec& r) { return r.Pattern != 0; });
  const LONG filled = Find([](const CAD_PrimRec& r) { return r.Back != 0; });
  const LONG text = Find([](const CAD_PrimRec& r) { return r.Font != 0; });
  ASSERT_GE(hatched, 0);
  ASSERT_GE(filled, 0);
  ASSERT_GE(text, 0);
  CAD_PrimRec h;
  plan_.f->GetPrim(hatched, &h);
  // A line across the hatched wall and whatever lies beside it.
  Expect("insert", [&] {
    Run([&] {
      const LONG prim = CLI_InsertPrim();
      return prim >= 0 && CLI_SetCurPrim(prim) == 0 &&
             CLI_DrawLine(h.MinX - 30, h.MinY - 20, h.MaxX + 30, h.MaxY + 20) >= 0;
    });
  });
  Expect("delete of a hatched wall", [&] { Run([&] { return CLI_DeletePrim(hatched) >= 0; }); });
  Expect("delete of a filled prim", [&] { Run([&] { return CLI_DeletePrim(filled) >= 0; }); });
  LONG moved = -1;
  Expect("move of a text", [&] { Run([&] { return (moved = CLI_MovePrim(text, 0, 0, 9, 6, 0.0, 1.0, 1.0)) >= 0; }); });
  ASSERT_GE(moved, 0);
  Expect("undo", [&] {
    Current();
    ViewControl.Undo();
    UpdateWindow(view_->m_hWnd);
  });
  Expect("redo", [&] {
    Current();
    ViewControl.Redo();
    UpdateWindow(view_->m_hWnd);
  });
  std::vector<LONG> lit;
  for (LONG i = 0; i < plan_.f->CountPrim() && lit.size() < 20; i += 37) {
    CAD_PrimRec r;
    if (plan_.f->GetPrim(i, &r) >= 0 && !(r.Flags & PRIM_DELETE)) lit.push_back(i);
  }
  Expect("highlight", [&] {
    Run([&] {
      for (LONG i : lit) CLI_HighlightPrim(i, 1);
      return 1;
    });
  });
  Expect("highlight taken off", [&] {
    Run([&] {
      for (LONG i : lit) CLI_HighlightPrim(i, 0);
      return 1;
    });
  });
  const LONG chosen = Find([](const CAD_PrimRec& r) { return r.Back == 0 && r.Pattern == 0 && r.Font == 0; });
  ASSERT_GE(chosen, 0);
  Expect("selection", [&] { Run([&] { return CLI_SelectPrim(chosen) >= 0; }); });
  Expect("selection let go of", [&] { Run([&] { return CLI_ResetSelect() >= 0; }); });
}

// Walls, curves, texts and fittings each on a layer of their own.
class LayeredViewPaint : public ViewPaint {
 protected:
  LayeredViewPaint() { layers_ = 4; }
};

// A layer hidden or shown again paints its prims' places only, and the view
// then shows what a full repaint shows; a layer without prims paints nothing.
TEST_F(LayeredViewPaint, ALayerHiddenOrShownPaintsAsAFullRepaintWould) {
  const auto turn = [&](LONG layer, int mode) {
    Current();
    CAD_LayerRec l;
    ASSERT_EQ(CurWindow->GetLayer(&l, layer), 0);
    l.Mode = static_cast<uint8_t>(mode);
    ASSERT_EQ(CurWindow->SetLayer(&l, layer), 0);
    CLI_PaintLayers(&layer, 1);
    UpdateWindow(view_->m_hWnd);
  };
  for (LONG layer : {1, 2}) {  // curves overlap the walls; texts lie over everything
    Expect(layer == 1 ? "curves hidden" : "texts hidden", [&] { turn(layer, 5); });
    Expect(layer == 1 ? "curves shown" : "texts shown", [&] { turn(layer, 2); });
  }
  // No prims on the layer: nothing is painted, a mark made on the screen stays.
  for (LONG i = 0; i < plan_.f->CountPrim(); ++i)
    if (CAD_PrimRec* p = plan_.f->PrimAt(i); p && p->Layer == 3) p->Layer = 0;
  FullRepaint();
  viewpixels::Mark(view_->m_hWnd, RECT{10, 10, 60, 60});
  const std::vector<uint32_t> before = Pixels();
  turn(3, 5);
  EXPECT_EQ(Differ(before, Pixels()), 0u);
  FullRepaint();
  EXPECT_GT(Differ(before, Pixels()), 0u) << "the mark was not on the screen";
}

// A pan or scroll moves the picture the view keeps and paints the strips it
// uncovers; an expose copies from it; an edit right after a pan, before the
// view painted, still ends as a full repaint would.
TEST_F(ViewPaint, PansScrollsAndExposesShowWhatAFullRepaintShows) {
  int32_t actions[4] = {1, 0, 1, 0};
  CustmData.SetWheelActions(actions);
  CustmData.SetWheelScrollRate(10.0);
  auto wheel = [&](short delta) {
    ViewControl.MouseWheel(view_, delta);
    UpdateWindow(view_->m_hWnd);
  };
  Expect("pan across", [&] { wheel(-120); });
  Expect("pan back", [&] { wheel(120); });
  actions[0] = 0;  // the wheel alone scrolls up and down
  CustmData.SetWheelActions(actions);
  Expect("scroll down", [&] { wheel(-120); });
  Expect("scroll zone", [&] {
    ViewControl.RunZone(view_, 12);
    UpdateWindow(view_->m_hWnd);
  });
  Expect("zoom step, settled", [&] {
    ViewControl.RunZone(view_, 6);
    UpdateWindow(view_->m_hWnd);
    Drain();
  });
  const LONG prim = Find([](const CAD_PrimRec& r) { return r.Pattern == 0 && r.Font == 0; });
  ASSERT_GE(prim, 0);
  Expect("delete while a pan waits for its paint", [&] {
    ViewControl.RunZone(view_, 13);
    Current();
    Run([&] { return CLI_DeletePrim(prim) >= 0; });
  });
  RECT c;
  GetClientRect(view_->m_hWnd, &c);
  const std::vector<uint32_t> shown = Pixels();
  const RECT quarter{c.right / 4, c.bottom / 4, c.right * 3 / 4, c.bottom * 3 / 4};
  InvalidateRect(view_->m_hWnd, &quarter, TRUE);
  UpdateWindow(view_->m_hWnd);
  EXPECT_EQ(Differ(shown, Pixels()), 0u) << "an expose changed the picture";
}

// A zoom step shows the kept picture scaled at once and paints the view
// whole once the messages waiting are taken: zoom in, out and 全体表示 from a
// settled zoomed-in view, a run of two steps before the view settles, and
// an edit while the scaled picture stands all settle to a full repaint's
// pixels.
TEST_F(ViewPaint, ZoomStepsShowTheScaledPictureAndSettleToAFullRepaint) {
  const LONG prim = Find([](const CAD_PrimRec& r) { return r.Pattern == 0 && r.Font == 0; });
  ASSERT_GE(prim, 0);
  const struct {
    const char* what;
    std::vector<int> zones;
    bool edit;
  } cases[] = {{"zoom in", {6}, false},      {"zoom out", {8}, false},          {"whole view", {6, 0, 4}, false},
               {"two steps", {6, 6}, false}, {"zoom out twice", {8, 8}, false}, {"edit while scaled", {6}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FullRepaint();
    const std::vector<uint32_t> before = Pixels();
    for (int zone : c.zones) {  // 0: the view settles
      if (zone == 0) {
        Drain();
        continue;
      }
      ViewControl.RunZone(view_, zone);
      UpdateWindow(view_->m_hWnd);
      EXPECT_TRUE(ViewControl.ShowsScaled(view_)) << "no scaled picture";
    }
    EXPECT_GT(Differ(before, Pixels()), 0u) << "the step showed nothing";
    if (c.edit) {
      Current();
      Run([&] { return CLI_DeletePrim(prim) >= 0; });
    }
    Drain();
    EXPECT_FALSE(ViewControl.ShowsScaled(view_)) << "the view did not settle";
    const std::vector<uint32_t> settled = Pixels();
    FullRepaint();
    EXPECT_EQ(Differ(settled, Pixels()), 0u) << "the settled view differs from a full repaint";
    ViewControl.RunZone(view_, 4);
    UpdateWindow(view_->m_hWnd);
    Drain();
  }
}

// A large rubber band is drawn once on a copy of the view and laid over it
// by exclusive-or, and taken off by laying the copy over it again. Shown,
// moved, changed by a typed value, uncovered and taken off, the view holds
// at every step the pixels a band drawn on the view itself leaves, and a
// full repaint's pixels once it is gone.
TEST_F(ViewPaint, ALargeBandThroughTheViewsCopyLeavesThePixelsOfOneDrawnOnTheView) {
  int x1, y1, x2, y2;
  const RECT c = Shown(&x1, &y1, &x2, &y2);
  ASSERT_GT(plan_.f->SelectPrimRect(x1, y1, x2, y2, 1), 0);
  // The pixels after each step of one run of the scale and rotate preview.
  auto run = [&](LONG copyFrom) {
    const LONG kept = CAD_RubberCopyRecords;
    CAD_RubberCopyRecords = copyFrom;
    std::vector<std::vector<uint32_t>> seen;
    // Both runs start from the same picture, the selection shown, and the
    // pointer and its cross at the same place.
    Move(1, 1);
    FullRepaint();
    Current();
    ScaleRotateCom.Id(221);
    ScaleRotateCom.Init();
    double values[3] = {1.2, 1.1, 30};
    ScaleRotateCom.SetParam(values);
    CommandState.Command = &ScaleRotateCom;
    const double bx = (x1 + x2) / 2.0, by = (y1 + y2) / 2.0;
    ScaleRotateCom.LButtonUp(bx, by);
    Move(c.right / 2, c.bottom / 2);
    seen.push_back(Pixels());
    const LONG records = plan_.f->CountRubber();
    Move(c.right / 2 + 40, c.bottom / 2 + 25);  // the same band again
    seen.push_back(Pixels());
    values[2] = 45;  // a typed angle: another band
    ScaleRotateCom.SetParam(values);
    Move(c.right / 2 - 30, c.bottom / 2 + 10);
    seen.push_back(Pixels());
    // A second change in a row is drawn on the view itself; the same band
    // after it goes back to the copy.
    values[2] = 60;
    ScaleRotateCom.SetParam(values);
    Move(c.right / 2 - 20, c.bottom / 2 + 15);
    seen.push_back(Pixels());
    values[2] = 75;
    ScaleRotateCom.SetParam(values);
    Move(c.right / 2 - 10, c.bottom / 2 + 20);
    seen.push_back(Pixels());
    Move(c.right / 2, c.bottom / 2 + 25);
    seen.push_back(Pixels());
    UncoverMoveAndEnd(c.right / 2 + 5, c.bottom / 2 - 5, &seen);
    CAD_RubberCopyRecords = kept;
    EXPECT_GT(records, copyFrom == 1 ? 1000 : 0) << "the band is not a large one";
    return seen;
  };
  ExpectBandsAlike(run, {"shown", "moved", "changed", "changed again", "changed a third time", "the same again",
                         "uncovered and moved", "taken off"});
}

// Array copy's band changes at every move: from the second change on it is
// drawn on the view and taken off by the view's kept picture put back under
// it, unless the screen holds what the picture lacks (temporary markers
// painted on it alone after the second move, the band drawn again over
// them so that its taking off leaves them whole). Each move leaves the
// pixels of a band drawn on the view throughout, and the band's end a full
// repaint's.
class ChangingBand : public ViewPaint, public ::testing::WithParamInterface<bool> {};

TEST_P(ChangingBand, LeavesThePixelsOfOneDrawnOnTheView) {
  const bool temporary = GetParam();
  int x1, y1, x2, y2;
  Shown(&x1, &y1, &x2, &y2);
  ASSERT_GT(plan_.f->SelectPrimRect(x1, y1, x2, (y1 + y2) / 2, 1), 0);
  auto run = [&](LONG copyFrom) {
    auto start = [&] {
      Current();
      CLI_ClearTempMarker();
      Move(1, 1);
      FullRepaint();
      StartArrayCopy((x1 + x2) / 2.0, (y1 + y2) / 2.0);
    };
    return MovedBand(copyFrom, start, [&](int i) {
      if (!temporary || i != 1) return;
      Current();
      for (int k = 1; k < 8; ++k)
        EXPECT_GE(CLI_SetTempMarker(2, x1 + (x2 - x1) * k / 8.0, y1 + (y2 - y1) / 4.0, 30, 1), 0);
    });
  };
  ExpectBandsAlike(run, {"first move", "second", "third", "fourth", "uncovered and moved", "taken off"});
}

INSTANTIATE_TEST_SUITE_P(ViewPaint, ChangingBand, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? std::string("WithTemporaryMarkersUnderIt") : std::string("Alone");
});

// Paste's band follows the pointer with the marks of where the copy goes (a
// small X about each), and the marks count in the band's box. Each move
// leaves the pixels of a band drawn on the view throughout, and the band's
// end a full repaint's.
TEST_F(ViewPaint, APasteBandWithItsMarksLeavesThePixelsOfOneDrawnOnTheView) {
  int x1, y1, x2, y2;
  Shown(&x1, &y1, &x2, &y2);
  ASSERT_GT(plan_.f->SelectPrimRect(x1, y1, x2, (y1 + y2) / 2, 1), 0);
  CLI_ExecTkmdCommand(214);  // copy
  Drain();
  ExpectPasteBandsAlike([&] { plan_.f->SelectPrimRect(x1, y1, x2, (y1 + y2) / 2, 1); }, 217, &PasteCom);
}

// Link paste's band is every copied object's prims placed at once, with the
// paste's marks: 300 polylines of four segments in objects of five over the
// view's lower half. Each move leaves the pixels of a band drawn on the view
// throughout, and the band's end a full repaint's.
TEST_F(ViewPaint, ALinkPasteBandLeavesThePixelsOfOneDrawnOnTheView) {
  int x1, y1, x2, y2;
  Shown(&x1, &y1, &x2, &y2);
  double w, h;
  CopyLinkPasteObjects(x1, y1, x2, y2, &w, &h);
  if (HasFatalFailure()) return;
  ExpectPasteBandsAlike([&] { plan_.f->SelectObjectRect(x1, y1, x2, y1 + 10 * h, 1); }, 218, &LinkPasteCom);
}

// Link paste records its band once and moves it with the pointer: at every
// place the band moved there shows the pixels of the band recorded there,
// at whole, fractional and negative places and half a pixel off, turned by
// the paste's angle, dragged to an edge, in a turned view; drawn as a small
// band is and as a large one (the window's settings held, its runs drawn
// straight from their moved points).
TEST_F(ViewPaint, AMovedLinkPasteBandShowsThePixelsOfOneRecordedThere) {
  int x1, y1, x2, y2;
  const RECT c = Shown(&x1, &y1, &x2, &y2);
  CAD_FileData& f = *plan_.f;
  double w, h;
  CopyLinkPasteObjects(x1, y1, x2, y2, &w, &h);
  if (HasFatalFailure()) return;
  Current();
  std::vector<std::vector<EDT_Element>> elements;
  for (const auto& prims : EDT_ReadBuffer().ObjectPrims)
    for (LONG p : prims) elements.push_back(EDT_ReadCopyPrimElements(p));
  ASSERT_GE(elements.size(), 50u);

  // The band drawn by exclusive-or on black, the pixels it left.
  Canvas canvas(int(c.right), int(c.bottom), RGB(0, 0, 0));
  C_GDI gdi;
  gdi.DC(canvas.dc);
  gdi.Init();
  const LONG kept = CAD_RubberCopyRecords;
  auto drawn = [&] {
    C_GDI* const before = CurGdi;
    CurGdi = &gdi;
    canvas.Fill(RGB(0, 0, 0));
    f.ShowRubberList();
    CurGdi = before;
    return std::vector<uint32_t>(canvas.px, canvas.px + size_t(canvas.w) * size_t(canvas.h));
  };
  const double pixel = (x2 - x1) / double(c.right);
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  const double places[][2] = {{0, 0},
                              {40, -25},
                              {-75, 18},
                              {0.5, -0.25},
                              {13.37, -7.91},
                              {-0.3, 0.7},
                              {-101.125, -55.6},
                              {1 / 3.0, -2 / 7.0},
                              {pixel / 2, 0},
                              {0, -1.5 * pixel},
                              {-2.5 * pixel, 3.5 * pixel}};
  struct Case {
    const char* what;
    double angle, viewAngle, dx, dy;
  } cases[] = {
      {"straight", 0, 0, 0, 0},
      {"turned by the paste", 33.3, 0, 0, 0},
      {"dragged to an edge", 0, 0, -w, h / 2},
      {"in a turned view", 15, 0.35, 0, 0},
  };
  LinkPasteCom.SetAngle(0);
  CLI_ExecTkmdCommand(218);  // link paste
  Drain();
  ASSERT_EQ(CommandState.Command, &LinkPasteCom);
  for (const LONG copyFrom : {std::numeric_limits<LONG>::max(), LONG(1)})
    for (const Case& k : cases) {
      SCOPED_TRACE(copyFrom == 1 ? "as a large band" : "as a small band");
      CAD_RubberCopyRecords = copyFrom;
      SCOPED_TRACE(k.what);
      Current();
      CurWindow->SetDrawAngle(k.viewAngle);
      LinkPasteCom.SetAngle(k.angle);
      for (const auto& at : places) {
        SCOPED_TRACE(::testing::Message() << "at (" << at[0] << ", " << at[1] << ")");
        const double px = cx + at[0], py = cy + at[1];
        LinkPasteCom.m_dx = k.dx, LinkPasteCom.m_dy = k.dy;
        // A move recorded or put back, then one put back and moved, as the
        // view's moves clear the list before each.
        for (int i = 0; i < 2; ++i) {
          f.ClearRubber();
          LinkPasteCom.LButtonUpMove(px, py);
        }
        const std::vector<uint32_t> moved = drawn();
        f.ClearRubber();
        EDT_RubberElementLists(elements, LinkPasteCom.PlacementAt(px, py, true));
        LinkPasteCom.MarkPlacements(px, py);
        const std::vector<uint32_t> inPlace = drawn();
        EXPECT_GT(Differ(inPlace, std::vector<uint32_t>(inPlace.size(), 0)), 0u) << "nothing was drawn";
        EXPECT_EQ(Differ(moved, inPlace), 0u);
        // Records added after a moved list stand where they are given, and a
        // segment from its last record's stored point does not go on from it.
        for (int i = 0; i < 2; ++i) {
          f.ClearRubber();
          LinkPasteCom.LButtonUpMove(px, py);
        }
        const auto* last = reinterpret_cast<const CAD_RubberRec*>(f.m_rubbers.Ptr(f.CountRubber() - 1));
        ASSERT_NE(last, nullptr);
        const double from[2] = {last->Value[0], last->Value[1]};
        auto addMore = [&] {
          f.LineRubber2(from[0], from[1], px + 30 * pixel, py - 20 * pixel, 0, 1.0);
          f.LineRubber2(px - 9 * pixel, py + 4 * pixel, px + 25 * pixel, py + 11 * pixel, 0, 1.0);
          f.RectRubber(px - 12 * pixel, py - 6 * pixel, px + 14 * pixel, py + 9 * pixel, 0, 1.0);
        };
        addMore();
        const std::vector<uint32_t> movedMore = drawn();
        f.ClearRubber();
        EDT_RubberElementLists(elements, LinkPasteCom.PlacementAt(px, py, true));
        LinkPasteCom.MarkPlacements(px, py);
        addMore();
        EXPECT_EQ(Differ(movedMore, drawn()), 0u) << "with records added after the move";
      }
    }
  CurWindow->SetDrawAngle(0);
  LinkPasteCom.SetAngle(0);
  LinkPasteCom.m_dx = LinkPasteCom.m_dy = 0;
  f.ClearRubber();
  CAD_RubberCopyRecords = kept;
  ViewControl.EndCommand(0);
}

// The mirror command's axis: a vertical line three quarters across, not
// selected, and its click through the view; the mirrored prims stay clear of
// the view's frame, which a full repaint draws over the markers.
class MirrorMarkers : public ViewPaint {
 protected:
  void SetUp() override {
    ViewPaint::SetUp();
    Shown(&x1_, &y1_, &x2_, &y2_);
    ax_ = x1_ + (x2_ - x1_) * axisAt_, ay1_ = y1_ + (y2_ - y1_) * 0.1, ay2_ = y1_ + (y2_ - y1_) * 0.9;
    AddLine(ax_, ay1_, ax_, ay2_);
  }
  void Select() {
    Current();
    ASSERT_GT(plan_.f->SelectPrimRect(x1_ + (x2_ - x1_) * selectFrom_, y1_ + (y2_ - y1_) * 0.3,
                                      x1_ + (x2_ - x1_) * selectTo_, y1_ + (y2_ - y1_) * 0.7, 1),
              0);
  }
  void ClickAxis() {
    Current();
    MirrorCom.Id(232);
    MirrorCom.Init();
    CommandState.Command = &MirrorCom;
    int sx = 0, sy = 0;
    CurWindow->WorldToScreen(ax_, (ay1_ + ay2_) / 2, &sx, &sy, 1);
    Move(sx, sy);
    SendMessageA(view_->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(sx, sy));
    SendMessageA(view_->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(sx, sy));
    UpdateWindow(view_->m_hWnd);
    ASSERT_EQ(MirrorCom.m_step, 1) << "the axis was not taken";
    EXPECT_GT(plan_.f->CountMarker(), 1);
  }
  // The ways a step back comes: BackSpace through the view's key, or a call
  // outside the view's event (as a plug-in or a caller without the view's
  // device steps it back; the cursor follows at the pointer's next move).
  struct Back {
    const char* name;
    std::function<void()> back;
    bool viewEvent;
  };
  std::vector<Back> WaysBack() {
    return {{"BackSpace through the view", [] { APP_RouteCommand(2003); }, true},
            {"the command stepped back by a call",
             [this] {
               Current();
               MirrorCom.BackSpace(0, 0);
             },
             false}};
  }
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  double ax_ = 0, ay1_ = 0, ay2_ = 0;
  // Where across the view the axis stands and what Select selects.
  double axisAt_ = 0.75, selectFrom_ = 0.6, selectTo_ = 0.7;
};

// Two parts of the view selected: one mirrors into the view, the other
// wholly beyond it (clear of the view's frame, which a full repaint draws
// over the markers).
class MirrorMarkersBeyondTheView : public MirrorMarkers {
 protected:
  void SelectBoth() {
    Select();
    selectFrom_ = 0.2, selectTo_ = 0.3;
    Select();
  }
};

// Markers beyond the view are passed over: those in it are drawn as a full
// repaint draws them, and taking them all off leaves nothing.
TEST_F(MirrorMarkersBeyondTheView, ShowsAndTakesOffAsAFullRepaintDoes) {
  SelectBoth();
  FullRepaint();
  const std::vector<uint32_t> selected = Pixels();
  const LONG prims = plan_.f->CountSelectPrim();
  ClickAxis();
  const std::vector<uint32_t> shown = Pixels();
  EXPECT_GT(Differ(selected, shown), 0u) << "no marker is shown";
  FullRepaint();
  EXPECT_EQ(Differ(shown, Pixels()), 0u) << "the markers differ from a full repaint's";
  APP_RouteCommand(2002);  // Escape
  UpdateWindow(view_->m_hWnd);
  const std::vector<uint32_t> takenOff = Pixels();
  FullRepaint();
  EXPECT_EQ(Differ(takenOff, Pixels()), 0u) << "markers were left on the view";
  EXPECT_GT(prims, 1);
  ViewControl.EndCommand(0);
  CommandState.Command = &step_;
}

// The mirror's axis click shows the mirrored selection as markers, which the
// view shows again after every click: they are on the screen once, as a
// full repaint shows them, whether or not the click also repaints a newly
// selected part of the view.
TEST_F(MirrorMarkers, TheAxisClickShowsItsMarkersAsAFullRepaintDoes) {
  struct Case {
    const char* name;
    bool selectionPainted;
  } cases[] = {{"the selection painted before", true}, {"the selection painted by the click", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Current();
    plan_.f->ResetSelectPrim();
    FullRepaint();
    const std::vector<uint32_t> before = Pixels();
    Select();
    if (k.selectionPainted) FullRepaint();
    const std::vector<uint32_t> selected = k.selectionPainted ? Pixels() : before;
    ClickAxis();
    const std::vector<uint32_t> shown = Pixels();
    EXPECT_GT(Differ(selected, shown), 0u) << "no marker is shown";
    FullRepaint();
    EXPECT_EQ(Differ(shown, Pixels()), 0u) << "the markers differ from a full repaint's";
    Current();
    MirrorCom.BackSpace(0, 0);
    ViewControl.EndCommand(0);
    CommandState.Command = &step_;
  }
}

// A step back from the axis step takes the axis click's markers off the
// view, whichever way it comes, some markers beyond the view: the view then
// shows what a full repaint shows, the mirror at its axis step.
TEST_F(MirrorMarkersBeyondTheView, AStepBackTakesTheAxisMarkersOff) {
  for (const Back& k : WaysBack()) {
    SCOPED_TRACE(k.name);
    Current();
    plan_.f->ResetSelectPrim();
    selectFrom_ = 0.6, selectTo_ = 0.7;
    SelectBoth();
    FullRepaint();
    const std::vector<uint32_t> selected = Pixels();
    ClickAxis();
    EXPECT_GT(Differ(selected, Pixels()), 0u) << "no marker is shown";
    k.back();
    UpdateWindow(view_->m_hWnd);
    EXPECT_EQ(MirrorCom.m_step, 0);
    const std::vector<uint32_t> back = Pixels();
    EXPECT_EQ(Differ(selected, back), 0u) << "markers were left on the view";
    ExpectAFullRepaintAndEnd(back, "the view differs from a full repaint");
  }
}

// The markers the axis click left are taken off the screen however the
// command stops: by Escape, or by another command chosen from the menu in
// its place (which clears the marker list), or by one that runs at once and
// gives the mirror back at its first step. The view then shows what a full
// repaint shows.
TEST_F(MirrorMarkers, TheAxisMarkersLeaveTheViewWhenTheCommandStops) {
  struct Case {
    const char* name;
    int id;
  } cases[] = {{"Escape", 2002},
               {"a drawing command chosen", 311},
               {"an edit command chosen", 220},
               {"the mirror chosen again", 232},
               {"a command run at once, the mirror given back", 214}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Current();
    plan_.f->ResetSelectPrim();
    Select();
    FullRepaint();
    const std::vector<uint32_t> selected = Pixels();
    ClickAxis();
    EXPECT_GT(Differ(selected, Pixels()), 0u) << "no marker is shown";
    ExpectChosenLeavesAFullRepaint(k.id, "markers were left on the view");
  }
}

// Commands that let the selection go as they start, from the menu or given
// back after a command run at once (which works on what was selected
// meanwhile): the start paints it let go, and the view shows what a full
// repaint shows.
TEST_F(ViewPaint, AStartPaintsTheSelectionItLetGo) {
  int x1, y1, x2, y2;
  Shown(&x1, &y1, &x2, &y2);
  Current();
  ASSERT_GT(plan_.f->SelectPrimRect(x1, y1, x2, (y1 + y2) / 2, 1), 0);
  APP_RouteCommand(214);  // copy: the pastes have something to paste
  struct Case {
    const char* name;
    int running, chosen;
    CAD_DrawComClass* started;
  } cases[] = {{"paste chosen", 0, 217, &PasteCom},
               {"link paste chosen", 0, 218, &LinkPasteCom},
               {"area measure chosen", 0, 606, &SurveyAreaCom},
               {"paste given back after a copy", 217, 214, &PasteCom},
               {"link paste given back after a copy", 218, 214, &LinkPasteCom},
               {"paste given back after the fill order", 217, 425, &PasteCom}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.running) APP_RouteCommand(k.running);
    Current();
    plan_.f->ResetSelectPrim();
    ASSERT_GT(plan_.f->SelectPrimRect(x1, (y1 + y2) / 2, x2, y2, 1), 0);
    FullRepaint();
    const std::vector<uint32_t> selected = Pixels();
    APP_RouteCommand(k.chosen);
    UpdateWindow(view_->m_hWnd);
    EXPECT_EQ(CommandState.Command, k.started);
    Current();
    EXPECT_EQ(plan_.f->CountSelectPrim(), 0) << "the selection was kept";
    const std::vector<uint32_t> started = Pixels();
    EXPECT_GT(Differ(selected, started), 0u) << "the selection let go is still shown";
    ExpectAFullRepaintAndEnd(started, "the view differs from a full repaint");
  }
}

// A preview's band drawn when another command is chosen from the menu goes
// with the command it belonged to, and so does the cursor's cross beside
// it: taken off after the band, whose kept picture put back holes it, the
// rest of it would stay.
TEST_F(ViewPaint, ABandLeavesTheViewWhenAnotherCommandIsChosen) {
  int x1, y1, x2, y2;
  const RECT c = Shown(&x1, &y1, &x2, &y2);
  ASSERT_GT(plan_.f->SelectPrimRect(x1, y1, x2, (y1 + y2) / 2, 1), 0);
  const int32_t keptMax = EDT_RubberMax;
  EDT_RubberMax = std::numeric_limits<int32_t>::max();  // every copy shown
  for (const char cross : {0, 1}) {
    SCOPED_TRACE(cross ? "the cursor's cross shown" : "no cursor cross");
    Current();
    CurWindow->SetCursorType(cross);
    Move(1, 1);
    FullRepaint();
    const std::vector<uint32_t> before = Pixels();
    // Started as the menu starts it, which gives it the cursor of point
    // input; its base point clicked.
    APP_RouteCommand(222);
    ASSERT_EQ(CommandState.Command, &ArrayCopyCom);
    ArrayCopyCom.m_nx = 2, ArrayCopyCom.m_ny = 1;
    Move(c.right / 3, c.bottom / 3);
    SendMessageA(view_->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.right / 3, c.bottom / 3));
    SendMessageA(view_->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(c.right / 3, c.bottom / 3));
    // The band shows from the second move on.
    Move(c.right / 2, c.bottom / 2);
    Move(c.right / 2 + 17, c.bottom / 2 + 11);
    EXPECT_GT(Differ(before, Pixels()), 0u) << "no band is shown";
    Current();
    EXPECT_NE(CurWindow->IsRubberShown(), 0);
    if (cross) {
      EXPECT_NE(CurWindow->m_cursorShown, 0) << "no cross is shown";
    }
    ExpectChosenLeavesAFullRepaint(220, "the band or the cross was left on the view");
  }
  EDT_RubberMax = keptMax;
}

// The cursor's cross goes with the pointer leaving the view, which then
// shows what a full repaint shows, and comes back with the pointer's next
// move over it, also at the very point it left.
TEST_F(ViewPaint, TheCursorsCrossLeavesTheViewWithThePointer) {
  RECT c;
  GetClientRect(view_->m_hWnd, &c);
  Current();
  CurWindow->SetCursorType(1);
  APP_RouteCommand(311);  // a drawing command: point input, the cross at the pointer
  ASSERT_NE(CommandState.Command, &step_);
  const struct {
    const char* name;
    POINT back;
  } cases[] = {{"back elsewhere", {c.right / 3, c.bottom / 4}}, {"back where it left", {c.right / 2, c.bottom / 2}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Move(c.right / 2 - 5, c.bottom / 2 - 5);
    Move(c.right / 2, c.bottom / 2);
    Current();
    ASSERT_NE(CurWindow->m_cursorShown, 0) << "no cross is shown";
    const std::vector<uint32_t> crossed = Pixels();
    SendMessageA(view_->m_hWnd, WM_MOUSELEAVE, 0, 0);
    Current();
    EXPECT_EQ(CurWindow->m_cursorShown, 0);
    const std::vector<uint32_t> left = Pixels();
    FullRepaint();
    EXPECT_EQ(Differ(left, Pixels()), 0u) << "the cross was left on the view";
    EXPECT_GT(Differ(crossed, left), 0u) << "the cross was not on the screen";
    Move(k.back.x, k.back.y);
    Current();
    EXPECT_NE(CurWindow->m_cursorShown, 0) << "the cross did not come back";
    EXPECT_GT(Differ(left, Pixels()), 0u) << "the cross did not come back";
  }
  CurWindow->SetCursorType(0);
  ViewControl.EndCommand(0);
  CommandState.Command = &step_;
}

// Back from the axis step, the mirror shows its first step's cursor (a
// point selection's, which draws no cross) and not the axis click's point
// input, whichever way the step back comes.
TEST_F(MirrorMarkers, AStepBackGivesTheAxisStepItsCursor) {
  RECT c;
  GetClientRect(view_->m_hWnd, &c);
  Current();
  CurWindow->SetCursorType(1);
  for (const Back& k : WaysBack()) {
    SCOPED_TRACE(k.name);
    Current();
    plan_.f->ResetSelectPrim();
    Select();
    Current();
    MirrorCom.Id(232);
    MirrorCom.Init();
    CommandState.Command = &MirrorCom;
    const int32_t first = CAD_CommandState;
    Move(c.right / 3, c.bottom / 3);
    const HCURSOR shape = GetCursor();
    ClickAxis();
    Move(c.right / 3, c.bottom / 3);
    EXPECT_NE(CAD_CommandState, first) << "the axis step's cursor is the first step's";
    EXPECT_NE(GetCursor(), shape) << "the axis step shows the first step's cursor";
    k.back();
    ASSERT_EQ(MirrorCom.m_step, 0);
    EXPECT_EQ(CAD_CommandState, first);
    if (k.viewEvent) {
      EXPECT_EQ(GetCursor(), shape) << "the cursor waits for a move";
    }
    Move(c.right / 3 + 7, c.bottom / 3 + 5);
    EXPECT_EQ(GetCursor(), shape);
    EXPECT_EQ(ViewInput.cursorZone, ZONE_POINT_SELECT);
    Current();
    EXPECT_EQ(CurWindow->m_cursorShown, 0) << "a cross is drawn at the selection step";
    ExpectAFullRepaintAndEnd(Pixels(), "the view differs from a full repaint");
  }
  Current();
  CurWindow->SetCursorType(0);
}

// Two crossing lines of the drawing in the view's upper left, clicked
// through the view.
class StepBackMarkers : public ViewPaint {
 protected:
  void SetUp() override {
    ViewPaint::SetUp();
    int x1, y1, x2, y2;
    Shown(&x1, &y1, &x2, &y2);
    const double w = x2 - x1, h = y2 - y1;
    Line(x1 + 0.3 * w, y1 + 0.6 * h, x1 + 0.5 * w, y1 + 0.8 * h, &first_);
    Line(x1 + 0.3 * w, y1 + 0.8 * h, x1 + 0.5 * w, y1 + 0.6 * h, &second_);
    FullRepaint();
  }
  // A line from (ax, ay) to (bx, by), at its quarter the point clicked.
  void Line(double ax, double ay, double bx, double by, POINT* click) {
    AddLine(ax, ay, bx, by);
    int sx = 0, sy = 0;
    CurWindow->WorldToScreen(ax + (bx - ax) / 4, ay + (by - ay) / 4, &sx, &sy, 1);
    *click = POINT{sx, sy};
  }
  void Click(POINT at) {
    Move(at.x, at.y);
    SendMessageA(view_->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(view_->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    UpdateWindow(view_->m_hWnd);
  }
  POINT first_{}, second_{};
};

// A step back called outside the view's event (as a plug-in calls it) that
// builds the markers of the step it goes back to shows them at once: the
// view shows what it showed at that step, as a full repaint does.
TEST_F(StepBackMarkers, AStepBackOutsideAnEventShowsTheMarkersItRebuilds) {
  struct Case {
    const char* name;
    int id;
    CAD_DrawComClass* command;
  } cases[] = {{"decompose, its second pick taken back", 240, &DecomposeCom},
               {"angle dimension, back from its arc step", 376, &SunpoAngleCom}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    APP_RouteCommand(k.id);
    ASSERT_EQ(CommandState.Command, k.command);
    Click(first_);
    Current();
    ASSERT_GT(plan_.f->CountMarker(), 0) << "the first line was not taken";
    const std::vector<uint32_t> first = Pixels();
    Click(second_);
    ASSERT_GT(Differ(first, Pixels()), 0u) << "the second line was not taken";
    k.command->BackSpace(0, 0);
    UpdateWindow(view_->m_hWnd);
    const std::vector<uint32_t> back = Pixels();
    EXPECT_EQ(Differ(first, back), 0u) << "the first line's marker is not shown as before";
    ExpectAFullRepaintAndEnd(back, "the view differs from a full repaint");
  }
}

}  // namespace
