// Commands 151 to 153 through the central execution with their dialogs: a
// saved project's plan and layers chosen in "SEL_REFER" and shown as a
// reference, and taken into the drawing through "SEL_INCLUDE", which makes
// the receiving plan and layers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/api/planlayer.h"
#include "core/commands/tests/viewfixture.h"
#include "core/io/projectchoice.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

std::string ListText(HWND dlg, int id, int i) {
  char buf[80] = {};
  SendDlgItemMessageA(dlg, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  return buf;
}

// Picks a plan in the plan box as a click would.
void ChoosePlan(HWND dlg, const char* name) {
  SendDlgItemMessageA(dlg, 101, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dlg, 101)));
}

class OtherProject : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // The other project: plan "1F" with the layers "壁" (drawing layer) and
    // "家具", a line on "家具"; saved, then taken out of the current one.
    CLI_PlanStruct plan{};
    std::snprintf(plan.Name, sizeof plan.Name, "%s", "1F");
    plan_ = CLI_InsertPlan(&plan, -1);
    ASSERT_GT(plan_, 0);
    for (const char* name : {"壁", "家具"}) {
      CLI_LayerStruct l{};
      std::snprintf(l.Name, sizeof l.Name, "%s", name);
      l.Mode = std::string(name) == "壁" ? 1 : 2;
      ASSERT_GE(CLI_InsertLayer(plan_, &l, 1), 0);
    }
    CAD_FileData& f = Current();
    f.SetCurLayerIdx(CLI_GetLayerIdx(plan_, static_cast<LONG>(1)));
    f.SetCurObject(0);
    f.SetCurPrim(f.InsertPrim());
    f.DrawLine(0, 0, 100, 0);
    kmd_ = Win(dir_ + "/other.kmd");
    ASSERT_EQ(f.SaveProjectFile(kmd_.c_str()), 0);
    for (LONG p : LivePrims()) Current().DeletePrim(p);
    ASSERT_EQ(CLI_DeletePlan(plan_), 0);
    Current();
    plansBefore_ = CLI_CountPlan();
  }
  void Chooses(const char* title) { script::OnFileDialog(title, kmd_); }
  // The live prims of the current project on the layer at the index.
  int PrimsOn(LONG layerIdx) {
    int n = 0;
    for (LONG p : LivePrims())
      if (Current().PrimAt(p)->Layer == layerIdx) ++n;
    return n;
  }
  std::string kmd_;
  short plan_ = 0;
  LONG plansBefore_ = 0;
  std::vector<std::string> said_;  // what the message boxes said
};

// The reference shows the chosen plan's chosen layers; deselecting every
// layer hands back no choice and leaves the reference as it was; 153 ends it.
TEST_F(OtherProject, AReferenceShowsTheChosenLayersOfTheChosenPlan) {
  Chooses("参照するプロジェクトの指定");
  std::vector<std::string> listed;
  script::OnDialog("SEL_REFER", [&](HWND dlg) {
    ChoosePlan(dlg, "1F");
    for (int i = 0; i < SendDlgItemMessageA(dlg, 102, LB_GETCOUNT, 0, 0); ++i) listed.push_back(ListText(dlg, 102, i));
    EXPECT_EQ(SendDlgItemMessageA(dlg, 102, LB_GETSELCOUNT, 0, 0), 2);
    script::PressButton(dlg, IDOK);
  });
  Menu(151);
  EXPECT_EQ(listed, (std::vector<std::string>{"壁", "家具"}));
  CAD_FileData& f = Current();
  ASSERT_GE(f.GetCurRefer(), 0);
  ASSERT_EQ(f.StartRefer(), 0);
  CAD_FileData* refer = f.NextRefer();
  f.EndRefer();
  ASSERT_NE(refer, nullptr);
  EXPECT_EQ(refer->CountPrim(), 1);
  EXPECT_EQ(f.GetReferPlanId(f.GetCurRefer()), plan_);
  EXPECT_TRUE(LivePrims().empty());  // nothing came into the drawing
  const int kept = f.GetCurRefer();

  Chooses("参照するプロジェクトの指定");
  script::OnDialog("SEL_REFER", [&](HWND dlg) {
    ChoosePlan(dlg, "1F");
    SendDlgItemMessageA(dlg, 102, LB_SETSEL, FALSE, -1);
    script::PressButton(dlg, IDOK);
  });
  Menu(151);
  EXPECT_EQ(Current().GetCurRefer(), kept);

  Menu(153);
  EXPECT_LT(Current().GetCurRefer(), 0);
}

// The import makes the receiving plan with the chosen layers under their own
// modes; a second import into that plan finds both by name, so nothing more
// is made and the line arrives on the same layer again. An empty target name
// is refused with the dialog left open.
TEST_F(OtherProject, AnImportMakesTheReceivingPlanAndLayersOnlyOnce) {
  std::vector<std::string>& said = said_;
  script::OnMessageBox("取込先", [this](const std::string& text, const std::string&, UINT) {
    said_.push_back(text);
    return IDOK;
  }, false);
  Chooses("取り込むプロジェクトの指定");
  std::string target;
  script::OnDialog("SEL_INCLUDE", [&](HWND dlg) {
    ChoosePlan(dlg, "1F");
    char text[64] = {};
    GetDlgItemTextA(dlg, 103, text, sizeof text);
    target = text;
    SetDlgItemTextA(dlg, 103, "");
    script::PressButton(dlg, IDOK);
    ASSERT_TRUE(IsWindow(dlg));
    SetDlgItemTextA(dlg, 103, "1F");
    script::PressButton(dlg, IDOK);
  });
  Menu(152);
  EXPECT_EQ(target, "1F");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "取込先の図面名を選択または入力してください。");
  ASSERT_EQ(CLI_CountPlan(), plansBefore_ + 1);
  const short made = CLI_GetPlanId(static_cast<char*>(const_cast<char*>("1F")));
  ASSERT_GT(made, 0);
  ASSERT_EQ(CLI_CountLayer(made), 2);
  EXPECT_EQ(CLI_GetLayerMode(made, static_cast<LONG>(0)), 1);
  const LONG furniture = CLI_GetLayerIdx(made, static_cast<LONG>(1));
  EXPECT_EQ(PrimsOn(furniture), 1);
  EXPECT_EQ(Current().GetEditFlag(), 1);
  // The choice handed back: both layers, each with its receiving layer.
  EXPECT_EQ(ProjectLayerChoice.Chosen, 1);
  EXPECT_EQ(ProjectLayerChoice.Count, 2);
  EXPECT_EQ(ProjectLayerChoice.PlanId, made);
  EXPECT_EQ(ProjectLayerChoice.TargetLayers,
            (std::vector<int32_t>{int32_t(CLI_GetLayerIdx(made, LONG(0))), int32_t(furniture)}));

  Chooses("取り込むプロジェクトの指定");
  script::OnDialog("SEL_INCLUDE", [&](HWND dlg) {
    ChoosePlan(dlg, "1F");
    SendDlgItemMessageA(dlg, 102, LB_SETSEL, FALSE, 0);  // only "家具"
    script::PressButton(dlg, IDOK);
  });
  Menu(152);
  EXPECT_EQ(CLI_CountPlan(), plansBefore_ + 1);
  EXPECT_EQ(CLI_CountLayer(made), 2);
  EXPECT_EQ(PrimsOn(furniture), 2);
}

}  // namespace
