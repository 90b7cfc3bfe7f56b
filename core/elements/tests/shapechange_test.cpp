// The shape change dialog (command 773) on a fitting set in a wall: the
// sizes typed there build the fitting again, in its wall and at its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/selection.h"
#include "core/elements/fittings.h"
#include "core/elements/tests/elementfixture.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace elmtest {
namespace {

class ShapeChange : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    FitPlaneCom.ForgetCurrent();
  }
  // A sliding fitting of the factory sizes in a wall along the x axis,
  // selected alone.
  LONG SlidingInAWall() {
    ELM_Setting("壁", "param", 0) = 150;
    Menu(505);
    TwoPoints(0, 0, 4000, 0, 4000, 0);
    Menu(513);
    Step(2000, 75);
    MoveClick(2000, 40);
    std::vector<ElementObject> fits = OfType("TKMD:引違い（平面）");
    if (fits.size() != 1) return 0;
    CLI_ResetSelect();
    CLI_SelectObject(fits[0].object);
    return fits[0].object;
  }
  // Selects the row of the attribute in the shape dialog's list.
  static bool PickRow(HWND dlg, const std::string& name) {
    for (int row = 0; row < int(SendDlgItemMessageA(dlg, 102, LB_GETCOUNT, 0, 0)); ++row) {
      char line[256] = {};
      SendDlgItemMessageA(dlg, 102, LB_GETTEXT, WPARAM(row), LPARAM(line));
      if (std::string(line).rfind(name + "\t", 0) != 0) continue;
      SendDlgItemMessageA(dlg, 102, LB_SETCURSEL, WPARAM(row), 0);
      SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(102, LBN_SELCHANGE), LPARAM(GetDlgItem(dlg, 102)));
      return true;
    }
    return false;
  }
  static std::vector<std::string> Choices(HWND dlg) {
    std::vector<std::string> out;
    for (int i = 0; i < int(SendDlgItemMessageA(dlg, 205, CB_GETCOUNT, 0, 0)); ++i) {
      char text[128] = {};
      SendDlgItemMessageA(dlg, 205, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
      out.push_back(text);
    }
    return out;
  }
};

// A width typed and OK build a new sliding fitting of that width where the
// old one was, which goes (before, only the attribute took the number and
// the drawing kept the old width).
TEST_F(ShapeChange, ANewWidthBuildsTheFittingAgainInItsWall) {
  const LONG old = SlidingInAWall();
  ASSERT_GT(old, 0);
  std::vector<ElementObject> fits = OfType("TKMD:引違い（平面）");
  ASSERT_EQ(fits[0].Attr("開口巾"), "800");
  const Box before = Extent(fits[0].prims[0]);
  bool typed = false;
  script::OnDialog("MODIFY_OBJ", [&typed](HWND dlg) {
    if (PickRow(dlg, "開口巾")) {
      SetDlgItemTextA(dlg, 104, "1600");
      script::PressButton(dlg, 105);
      typed = true;
    }
    script::PressButton(dlg, 11);
  });
  Menu(773);
  ASSERT_TRUE(typed);
  fits = OfType("TKMD:引違い（平面）");
  ASSERT_EQ(fits.size(), 1u) << "the old fitting gone, one new one in";
  EXPECT_NE(fits[0].object, old);
  EXPECT_EQ(fits[0].Attr("開口巾"), "1600");
  const Box after = Extent(fits[0].prims[0]);
  EXPECT_NEAR((after.x2 - after.x1) - (before.x2 - before.x1), 800, 1e-6) << "the cut-out 800 wider";
  EXPECT_NEAR((after.x1 + after.x2) / 2, (before.x1 + before.x2) / 2, 1e-6) << "about the same centre";
  EXPECT_NEAR(after.y1, before.y1, 1e-6) << "in the same wall";
}

// The display type and the shutter are chosen from their lists (the value
// field stays shut for them) and the rebuilt fitting has them: two sliding
// leaves with a shutter.
TEST_F(ShapeChange, DisplayTypeAndShutterAreChosenAndTheFittingHasThem) {
  const LONG old = SlidingInAWall();
  ASSERT_GT(old, 0);
  std::vector<std::string> types, shutters;
  bool valueShut = false;
  script::OnDialog("MODIFY_OBJ", [&](HWND dlg) {
    if (PickRow(dlg, "タイプ")) {
      types = Choices(dlg);
      valueShut = !IsWindowEnabled(GetDlgItem(dlg, 104)) && IsWindowEnabled(GetDlgItem(dlg, 205));
      SendDlgItemMessageA(dlg, 205, CB_SETCURSEL, 1, 0);
      script::PressButton(dlg, 105);
    }
    if (PickRow(dlg, "シャッター")) {
      shutters = Choices(dlg);
      SendDlgItemMessageA(dlg, 205, CB_SETCURSEL, 1, 0);
      script::PressButton(dlg, 105);
    }
    script::PressButton(dlg, 11);
  });
  Menu(773);
  EXPECT_EQ(types, (std::vector<std::string>{"片引き", "２本引き", "３本引き", "４本引き"}));
  EXPECT_EQ(shutters, (std::vector<std::string>{"無し", "有り"}));
  EXPECT_TRUE(valueShut);
  const std::vector<ElementObject> fits = OfType("TKMD:引違い（平面）");
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_NE(fits[0].object, old);
  EXPECT_EQ(fits[0].Attr("タイプ"), "２本引違い");
  EXPECT_EQ(fits[0].Attr("シャッター"), "有り");
  EXPECT_EQ(fits[0].Attr("開口巾"), "800");
}

// Another type chosen: the list becomes that kind's attributes made from
// the sizes, and OK puts a fitting of that kind in the old one's place.
TEST_F(ShapeChange, AnotherTypeChosenReplacesTheFittingByOneOfThatKind) {
  const LONG old = SlidingInAWall();
  ASSERT_GT(old, 0);
  const Box before = Extent(OfType("TKMD:引違い（平面）")[0].prims[0]);
  std::vector<std::string> offered, rows;
  script::OnDialog("MODIFY_OBJ", [&](HWND dlg) {
    const int n = int(SendDlgItemMessageA(dlg, 101, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[128] = {};
      SendDlgItemMessageA(dlg, 101, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
      offered.push_back(text);
      if (offered.back() != "ＦＩＸ窓（平面）") continue;
      SendDlgItemMessageA(dlg, 101, CB_SETCURSEL, WPARAM(i), 0);
      SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, 101)));
    }
    for (int row = 0; row < int(SendDlgItemMessageA(dlg, 102, LB_GETCOUNT, 0, 0)); ++row) {
      char line[256] = {};
      SendDlgItemMessageA(dlg, 102, LB_GETTEXT, WPARAM(row), LPARAM(line));
      rows.push_back(line);
    }
    script::PressButton(dlg, 11);
  });
  Menu(773);
  EXPECT_EQ(offered.size(), 7u) << "the plan fittings";
  EXPECT_EQ(rows, (std::vector<std::string>{"オブジェクト名\tPHIKI:1", "タイプ\tＦＩＸ", "開口巾\t800", "枠厚\t30",
                                            "枠出\t10", "シャッター\t無し", "配置原点\t中央"}));
  EXPECT_TRUE(OfType("TKMD:引違い（平面）").empty()) << "the sliding fitting gone";
  const std::vector<ElementObject> fix = OfType("TKMD:ＦＩＸ窓（平面）");
  ASSERT_EQ(fix.size(), 1u);
  EXPECT_EQ(fix[0].Attr("開口巾"), "800");
  const Box after = Extent(fix[0].prims[0]);
  EXPECT_NEAR((after.x1 + after.x2) / 2, (before.x1 + before.x2) / 2, 1e-6) << "in its place";
}

// The fitting may not outgrow its wall (4000 long): 3950 with its two
// 30 frames is refused, 3940 fills it exactly and is taken.
TEST_F(ShapeChange, AWidthBeyondTheWallsLengthIsRefused) {
  ASSERT_GT(SlidingInAWall(), 0);
  script::OnDialog("MODIFY_OBJ", [](HWND dlg) {
    for (const char* typed : {"3950", "3940"}) {
      if (!PickRow(dlg, "開口巾")) break;
      SetDlgItemTextA(dlg, 104, typed);
      script::PressButton(dlg, 105);
    }
    script::PressButton(dlg, 11);
  });
  bool refused = false;
  script::OnMessageBox("建具の幅が壁の長さを越えています。", [&refused](const std::string&, const std::string&, UINT) {
    refused = true;
    return IDOK;
  });
  Menu(773);
  EXPECT_TRUE(refused);
  const std::vector<ElementObject> fits = OfType("TKMD:引違い（平面）");
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_EQ(fits[0].Attr("開口巾"), "3940");
}

}  // namespace
}  // namespace elmtest
