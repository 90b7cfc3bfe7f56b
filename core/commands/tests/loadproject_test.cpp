// Commands 151 to 153: another project, packed, shown as a reference and
// copied into the current drawing through the chosen layers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/commands/framework.h"
#include "core/commands/loadproject.h"
#include "core/commands/refmove.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/packed.h"
#include "core/database/projectinfo.h"
#include "core/database/tests/fixture.h"
#include "core/shell/globals.h"
#include "platform/user/script.h"

namespace {

std::string g_path;
std::vector<LONG> g_layers;
LONG g_window = 0;

class LoadProject : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    char tmpl[] = "/tmp/tekuma-loadprj-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // The other project: a line on its second layer, packed.
    f->SetCurLayerIdx(1);
    Line(0, 0, 100, 0);
    f->SetCurLayerIdx(0);
    std::string kmd = "C:" + dir_ + "/other.kmd";
    for (char& c : kmd)
      if (c == '/') c = '\\';
    ASSERT_EQ(f->SaveProjectFile(kmd.c_str()), 0);
    g_path = kmd + "2";
    ASSERT_EQ(PKD_CompressKMD2(kmd.c_str(), g_path.c_str()), 0);
    // The current project is a fresh one in the same window list.
    LONG p = f->CountPrim();
    for (LONG i = 0; i < p; ++i) f->DeletePrim(i);
    g_layers = {1};
    g_window = windowId_;
    savedHook_ = CAD_Hooks().activeViewWindow;
    CAD_Hooks().activeViewWindow = [] { return g_window; };
    auto& d = LoadProjectDialogs();
    d.chooseFile = [](std::string& path) {
      path = g_path;
      return true;
    };
    d.chooseLayers = [](CAD_ProjectChoice& c) {
      c.planId = static_cast<int16_t>(InfoReader.CountPlan() > 0 ? 1 : 0);
      c.sourceLayers = g_layers;
      return true;
    };
    d.mapLayers = [](CAD_ProjectChoice& c) {
      c.destinationLayers.assign(c.sourceLayers.size(), 2);
      return true;
    };
    script::Reset();
  }
  void TearDown() override {
    CAD_Hooks().activeViewWindow = savedHook_;
    LoadProjectDialogs() = CAD_LoadProjectDialogs();
    PKD_DeleteTempKMD2();
    std::filesystem::remove_all(dir_);
    fixture::Project::TearDown();
  }
  LONG LivePrims(CAD_FileData* p) {
    LONG n = 0;
    for (LONG i = 0; i < p->CountPrim(); ++i) {
      CAD_PrimRec r{};
      if (p->GetPrim(i, &r) == 0 && !(r.Flags & PRIM_DELETE)) ++n;
    }
    return n;
  }
  std::string dir_;
  LONG (*savedHook_)() = nullptr;
};

TEST_F(LoadProject, APackedProjectsLayerIsCopiedIntoTheDrawing) {
  f->SetEditFlag(0);
  EXPECT_EQ(CMD_LoadProject(kCmdLoadIntoDrawing), 1);
  ASSERT_EQ(LivePrims(f), 1);
  CAD_PrimRec r{};
  for (LONG i = 0; i < f->CountPrim(); ++i)
    if (f->GetPrim(i, &r) == 0 && !(r.Flags & PRIM_DELETE)) break;
  EXPECT_EQ(r.Layer, 2);
  EXPECT_EQ(f->GetEditFlag(), 1);
  EXPECT_TRUE(script::History().empty());
}

TEST_F(LoadProject, ReferencesAreShownAndClosed) {
  EXPECT_EQ(CMD_LoadProject(kCmdLoadRefer), 1);
  ASSERT_GE(f->GetCurRefer(), 0);
  ASSERT_EQ(f->StartRefer(), 0);
  CAD_FileData* refer = f->NextRefer();
  f->EndRefer();
  ASSERT_NE(refer, nullptr);
  EXPECT_EQ(std::string(refer->FileName()), g_path);
  ASSERT_EQ(LivePrims(refer), 1);
  CAD_PrimRec r{};
  refer->GetPrim(0, &r);
  EXPECT_EQ(r.Color, 9);
  EXPECT_EQ(LivePrims(f), 0);  // the current drawing is unchanged
  EXPECT_EQ(CMD_LoadProject(kCmdCloseRefer), 1);
  EXPECT_LT(f->GetCurRefer(), 0);
}

TEST_F(LoadProject, NothingChosenOrNothingReadableDoesNothing) {
  g_layers.clear();  // confirmed with no layer ticked
  EXPECT_EQ(CMD_LoadProject(kCmdLoadIntoDrawing), 1);
  EXPECT_EQ(LivePrims(f), 0);
  g_layers = {1};
  g_window = 0;  // no active view
  EXPECT_EQ(CMD_LoadProject(kCmdLoadRefer), 1);
  EXPECT_EQ(CMD_LoadProject(kCmdCloseRefer), 1);
  EXPECT_LT(f->GetCurRefer(), 0);
  g_window = windowId_;
  // A file that went between the dialog and the read is named, with why.
  g_path = "C:\\nowhere\\x.kmd2";
  script::Reset();
  EXPECT_EQ(CMD_LoadProject(kCmdLoadIntoDrawing), 1);
  EXPECT_EQ(LivePrims(f), 0);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].text, "読み込めません。\n/nowhere/x.kmd2\nファイルがありません。");
}

// The first point of the reference's line, as its project keeps it.
CAD_PointRec FirstPoint(CAD_FileData* project) {
  CAD_PrimRec r{};
  CAD_PointRec p{};
  for (LONG i = 0; i < project->CountPrim(); ++i)
    if (project->GetPrim(i, &r) == 0 && !(r.Flags & PRIM_DELETE)) break;
  project->GetPointAt(0, r.PointStart, &p);
  return p;
}

// 151 starts the move of the reference before the reference is chosen; each
// pair of points then moves it by their vector, and the command waits for
// the next pair.
TEST_F(LoadProject, TheReferenceMovesByTheVectorOfEachPairOfPoints) {
  ASSERT_EQ(EDT_DispatchEditCommand(kCmdLoadRefer), 1);
  EXPECT_EQ(CommandState.Command, &RefMoveCom);
  EXPECT_EQ(CMD_LoadProject(kCmdLoadRefer), 1);
  ASSERT_NE(CurReferFile, nullptr);
  CAD_FileData* refer = CurReferFile;
  const CAD_PointRec start = FirstPoint(refer);

  RefMoveCom.BackSpace(0, 0);  // before any point: nothing to forget
  EXPECT_EQ(RefMoveCom.m_count, 0);
  struct Pair {
    double x1, y1, x2, y2;
  } pairs[] = {{10, 10, 40, 30}, {5, 5, 5, 5}, {0, 0, -100, 20}};
  double dx = 0, dy = 0;
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.x2);
    EXPECT_EQ(RefMoveCom.LButtonUp(p.x1, p.y1), 0);
    EXPECT_EQ(RefMoveCom.m_count, 1);
    EXPECT_EQ(RefMoveCom.LButtonUpMove(p.x2, p.y2), 0);
    EXPECT_EQ(RefMoveCom.LButtonUp(p.x2, p.y2), 1);  // moved: the view repaints
    EXPECT_EQ(RefMoveCom.m_count, 0);
    dx += p.x2 - p.x1, dy += p.y2 - p.y1;
    const CAD_PointRec now = FirstPoint(refer);
    EXPECT_DOUBLE_EQ(now.X, start.X + dx);
    EXPECT_DOUBLE_EQ(now.Y, start.Y + dy);
  }
  // A base point taken back by the right button or Back Space moves nothing.
  RefMoveCom.LButtonUp(0, 0);
  RefMoveCom.RButtonDown(0, 0);
  RefMoveCom.LButtonUp(50, 50);
  RefMoveCom.BackSpace(0, 0);
  EXPECT_EQ(RefMoveCom.m_count, 0);
  EXPECT_DOUBLE_EQ(FirstPoint(refer).X, start.X + dx);
  EXPECT_EQ(LivePrims(f), 0);  // the drawing itself is not touched
  // Typed points count as clicks.
  RefMoveCom.Return(0, 0);
  EXPECT_EQ(RefMoveCom.Return(0, 7), 1);
  EXPECT_DOUBLE_EQ(FirstPoint(refer).Y, start.Y + dy + 7);

  // Without a reference the second point still restarts the command.
  EXPECT_EQ(CMD_LoadProject(kCmdCloseRefer), 1);
  RefMoveCom.LButtonUp(0, 0);
  EXPECT_EQ(RefMoveCom.LButtonUp(10, 0), 1);
  EXPECT_EQ(RefMoveCom.m_count, 0);
  CommandState.Command = nullptr;
}

}  // namespace
