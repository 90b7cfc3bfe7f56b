#include <cstdio>
#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/commands/lines.h"
#include "core/commands/measurecount.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/hooks.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

using cmdtest::ViewTest;

class Count : public ViewTest {
 protected:
  // The types are the test's own, chosen by their names' beginnings: a
  // project without the building elements' catalogue.
  void SetUp() override {
    elementTypes_ = CAD_Hooks().registerElementTypes;
    CAD_Hooks().registerElementTypes = nullptr;
    ViewTest::SetUp();
    column_ = CLI_SetObjectType(const_cast<char*>("TKMD:柱"), const_cast<char*>("柱:"));
    wall_ = CLI_SetObjectType(const_cast<char*>("TKMD:壁"), const_cast<char*>("壁:"));
    for (int i = 0; i < 3; ++i) AddObject(column_, 1000.0 * i, 0);
    AddObject(wall_, 0, 5000);
    script::OnDialog("SURVEY_COUNT_RES", [this](HWND dlg) {
      ++results_;
      char t[256] = {};
      GetDlgItemTextA(dlg, 1059, t, sizeof t);
      type_ = t;
      lines_.clear();
      HWND list = GetDlgItem(dlg, 1053);
      for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
        char line[512] = {};
        SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
        lines_.push_back(line);
      }
      script::PressButton(dlg, 2);
    }, false);
  }
  void TearDown() override {
    script::Reset();
    ViewTest::TearDown();
    CAD_Hooks().registerElementTypes = elementTypes_;
  }
  void (*elementTypes_)() = nullptr;
  void AddObject(short type, double x, double y) {
    const LONG o = CLI_InsertObject(type);
    AddPrim([&](CAD_FileData& d) { d.DrawLine(x, y, x + 100, y); }, o);
  }
  // SURVEY_COUNT answered: the method's and the range's radio button, the
  // type's name in the list, then OK or Cancel.
  void Options(int method, int range, const char* type, int button) {
    script::OnDialog("SURVEY_COUNT", [=](HWND dlg) {
      SendMessageA(GetDlgItem(dlg, method), BM_CLICK, 0, 0);
      SendMessageA(GetDlgItem(dlg, range), BM_CLICK, 0, 0);
      // Picking the type by an object leaves no type list to choose from.
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, 101)) != 0, method == 1060);
      if (type) SendDlgItemMessageA(dlg, 101, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(type));
      script::PressButton(dlg, button);
    });
  }
  // The line of the drawing layer with its count.
  std::string DrawLayerLine(int n) {
    CLI_LayerStruct l{};
    CLI_GetLayer(&l, static_cast<short>(CurWindow->FindDrawLayer()));
    char line[256];
    std::snprintf(line, sizeof line, "%-30s %d", l.Name, n);
    return line;
  }
  bool Listed(const std::string& line) const {
    for (const std::string& l : lines_)
      if (l == line) return true;
    return false;
  }
  short column_ = 0, wall_ = 0;
  int results_ = 0;
  std::string type_;
  std::vector<std::string> lines_;
};

TEST_F(Count, ATypeByNameOverTheWholeDrawingIsCountedAtOnce) {
  Options(1060, 1058, "柱", IDOK);
  Menu(602);
  ASSERT_EQ(results_, 1);
  EXPECT_EQ(type_, "柱");
  EXPECT_TRUE(Listed(DrawLayerLine(3))) << (lines_.empty() ? "" : lines_[0]);
  EXPECT_EQ(CommandState.Command, &SurveyCountCom);
  // Disarmed: clicks count nothing until the right button arms it again.
  Click(0, 0);
  EXPECT_EQ(results_, 1);
  Options(1060, 1058, "壁", IDOK);
  At(60, 60, WM_RBUTTONDOWN, MK_RBUTTON);
  Drain();
  ASSERT_EQ(results_, 2);
  EXPECT_EQ(type_, "壁");
  EXPECT_TRUE(Listed(DrawLayerLine(1)));
}

TEST_F(Count, ACancelledChoiceEndsTheRunningCommand) {
  ASSERT_TRUE(Starts(311, &TwoPointLineCom));
  Options(1060, 1058, "柱", IDCANCEL);
  Menu(602);
  EXPECT_EQ(results_, 0);
  EXPECT_NE(CommandState.Command, &SurveyCountCom);
  EXPECT_NE(CommandState.Command, &TwoPointLineCom);
}

TEST_F(Count, APickedTypeInsideARectangle) {
  Options(1061, 1059, nullptr, IDOK);
  Menu(602);
  EXPECT_TRUE(Shown(2261));
  Click(1050, 0);  // the type, not a corner
  EXPECT_EQ(SurveyCountCom.m_type, column_);
  EXPECT_EQ(SurveyCountCom.m_corners, 0);
  Click(-100, -100);
  EXPECT_EQ(SurveyCountCom.m_corners, 1);
  Click(1500, 100);  // two of the three columns
  ASSERT_EQ(results_, 1);
  EXPECT_EQ(type_, "柱");
  EXPECT_TRUE(Listed(DrawLayerLine(2)));
  // The next count picks its type again.
  EXPECT_EQ(SurveyCountCom.m_type, -1);
}

}  // namespace
