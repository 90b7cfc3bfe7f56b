// The grid edit dialog worked as a person would: opened by its command,
// fields typed, clicks in the drawing previewing the origin, OK storing
// "Grid" in "Tkmd.ini", a pitch below 1 mm refused, Cancel restoring.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/dialog.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "core/database/custmdata.h"
#include "core/database/tests/fixture.h"
#include "core/dialogs/griddlg.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"
#include "platform/user/user.h"

namespace {

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

std::string Field(int id) {
  char text[64] = {};
  GetDlgItemTextA(GridEditDialog().Hwnd(), id, text, sizeof text);
  return text;
}
void Type(int id, const char* text) { SetDlgItemTextA(GridEditDialog().Hwnd(), id, text); }

class GridDialog : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    char tmpl[] = "/tmp/tekuma-griddlg-XXXXXX";
    dir_ = mkdtemp(tmpl);
    const char* old = getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? old : "";
    hadConfig_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // The settings file of the start-up: the one the next start reads.
    keepIni_ = CustmData.GetIniPath();
    std::filesystem::create_directories(dir_ + "/tekuma/qzPlugins");
    ini_ = winpath::ToWindows(dir_ + "/tekuma/qzPlugins/Tkmd.ini");
    CustmData.SetIniPath(ini_.c_str());
    script::Reset();
    const double grid[4] = {7.5, 8.5, 1.0, 2.0};
    CustmData.SetGrid(1, grid);
    // The dialog's template is one of the core library's resources.
    savedInstance_ = App.Instance();
    App.Instance(GetModuleHandleA("libtekcore.so"));
  }
  void TearDown() override {
    GridEditDialog().Close();
    CustmData.SetIniPath(keepIni_.c_str());
    App.Instance(savedInstance_);
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir_);
    fixture::Project::TearDown();
  }
  void Grid(char* mode, double* v) {
    *mode = w->GetGrid();
    w->GetGridPitch(&v[0], &v[1]);
    w->GetGridOrigin(&v[2], &v[3]);
  }
  std::string dir_, oldConfig_, keepIni_, ini_;
  bool hadConfig_ = false;
  HINSTANCE savedInstance_ = nullptr;
};

TEST_F(GridDialog, OkStoresTheGridAndTheDefault) {
  w->SetGrid(0);  // off: the dialog shows the values last stored
  ASSERT_EQ(GridOriginCommand.StartCommand(nullptr), 1);
  Pump();
  ASSERT_NE(GridEditDialog().Hwnd(), nullptr);
  EXPECT_EQ(IsDlgButtonChecked(GridEditDialog().Hwnd(), 1001), BST_CHECKED);
  EXPECT_EQ(std::stod(Field(1002)), 7.5);
  EXPECT_EQ(std::stod(Field(1005)), 2.0);
  // Lines, 5 by 5, and a click at (12, 34) previews the grid at once.
  script::PressButton(GridEditDialog().Hwnd(), 1000);  // "格子"
  Type(1002, "5");
  Type(1003, "5");
  EXPECT_EQ(GridOriginCommand.LButtonUp(12, 34), 0);
  EXPECT_EQ(std::stod(Field(1004)), 12.0);
  EXPECT_EQ(std::stod(Field(1005)), 34.0);
  char mode;
  double v[4];
  Grid(&mode, v);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(v[0], 5.0);
  EXPECT_EQ(v[2], 12.0);
  EXPECT_EQ(v[3], 34.0);
  script::PressButton(GridEditDialog().Hwnd(), IDOK);
  Pump();
  EXPECT_EQ(GridEditDialog().Hwnd(), nullptr);
  char text[128] = {};
  GetPrivateProfileStringA("その他", "Grid", "", text, sizeof text, ini_.c_str());
  EXPECT_STREQ(text, "0,5.000000,5.000000,12.000000,34.000000");
  // A later start reads the grid back from that file.
  static CAD_CustmData later;
  later.SetIniPath(ini_.c_str());
  later.Read();
  int16_t laterShape = -1;
  double laterGrid[4] = {};
  later.GetGrid(&laterShape, laterGrid);
  EXPECT_EQ(laterShape, 0);
  EXPECT_EQ(laterGrid[0], 5.0);
  EXPECT_EQ(laterGrid[3], 34.0);
  int16_t shape;
  double d[4];
  CustmData.GetGrid(&shape, d);
  EXPECT_EQ(shape, 0);
  EXPECT_EQ(d[3], 34.0);
}

TEST_F(GridDialog, APitchBelowOneMillimetreIsRefused) {
  w->SetGrid(3);  // a cross mode shows dots, and OK sets mode 2
  w->SetGridPitch(10, 10);
  GridOriginCommand.StartCommand(nullptr);
  Pump();
  EXPECT_EQ(IsDlgButtonChecked(GridEditDialog().Hwnd(), 1001), BST_CHECKED);
  Type(1002, "0.5");
  // A click moves the origin fields but leaves the grid.
  EXPECT_EQ(GridOriginCommand.LButtonUp(3, 4), 1);
  EXPECT_EQ(std::stod(Field(1004)), 3.0);
  char mode;
  double v[4];
  Grid(&mode, v);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(v[2], 0.0);
  script::PressButton(GridEditDialog().Hwnd(), IDOK);
  Pump();
  ASSERT_FALSE(script::History().empty());
  EXPECT_EQ(script::History().back().text, "グリッド間隔は１㎜以上を指定して下さい");
  EXPECT_NE(GridEditDialog().Hwnd(), nullptr);  // still open
  char text[128] = {};
  GetPrivateProfileStringA("その他", "Grid", "", text, sizeof text, ini_.c_str());
  EXPECT_STREQ(text, "");
  Type(1002, "2");
  script::PressButton(GridEditDialog().Hwnd(), IDOK);
  Pump();
  Grid(&mode, v);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(v[0], 2.0);
}

TEST_F(GridDialog, CancelPutsBackTheGridOfTheOpening) {
  w->SetGrid(1);
  w->SetGridPitch(20, 30);
  w->SetGridOrigin(1, 1);
  GridOriginCommand.StartCommand(nullptr);
  Pump();
  script::PressButton(GridEditDialog().Hwnd(), 1001);  // "点"
  GridOriginCommand.LButtonUp(5, 5);
  GridOriginCommand.LButtonUp(6, 7);
  char mode;
  double v[4];
  Grid(&mode, v);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(v[3], 7.0);
  script::PressButton(GridEditDialog().Hwnd(), IDCANCEL);
  Pump();
  Grid(&mode, v);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(v[0], 20.0);
  EXPECT_EQ(v[1], 30.0);
  EXPECT_EQ(v[2], 1.0);
  EXPECT_EQ(v[3], 1.0);
  EXPECT_EQ(GridOriginCommand.EndCommand(), 1);  // the dialog already closed
}

}  // namespace
