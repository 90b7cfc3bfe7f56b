// Commands 151 to 153: another project, packed, shown as a reference and
// copied into the current drawing through the chosen layers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/commands/loadproject.h"
#include "core/database/hooks.h"
#include "core/database/packed.h"
#include "core/database/projectinfo.h"
#include "core/database/tests/fixture.h"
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

}  // namespace
