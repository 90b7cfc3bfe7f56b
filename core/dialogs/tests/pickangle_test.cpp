// The value dialogs of the division-point and offset picks and the angle
// command, driven through the central execution on a headless view: the
// dialogs answered by scripts, lines clicked in the drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "core/api/windows.h"
#include "core/classlib/dialog.h"
#include "core/commands/tests/viewfixture.h"
#include "core/dialogs/angledlg.h"
#include "core/dialogs/pickvaluedlg.h"
#include "core/shell/globals.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

class PickValues : public cmdtest::ViewTest {};

int CountShown(const std::string& what) {
  int n = 0;
  for (const script::Shown& s : script::History())
    if (s.caption.find(what) != std::string::npos || s.text.find(what) != std::string::npos) ++n;
  return n;
}

void Answer(const char* tmpl, const char* text, int button) {
  script::OnDialog(tmpl, [=](HWND dlg) {
    SetDlgItemTextA(dlg, 101, text);
    script::PressButton(dlg, button);
  });
}

TEST_F(PickValues, DivisionPickAsksForItsCountOnlyWhenSwitchedOn) {
  ASSERT_EQ(CommandState.DivideCount, 10);
  Answer("SET_DIVIDE", "4", 11);
  Menu(1326);
  EXPECT_TRUE(CommandState.PickFlags & PICK_DIVIDE);
  EXPECT_EQ(CommandState.DivideCount, 4);
  // Off without a question.
  script::Reset();
  Menu(1326);
  EXPECT_FALSE(CommandState.PickFlags & PICK_DIVIDE);
  EXPECT_EQ(CountShown("分割数"), 0);
  // Cancelled: the mode stays off and the count as it was, whatever was typed.
  Answer("SET_DIVIDE", "7", IDCANCEL);
  Menu(1326);
  EXPECT_FALSE(CommandState.PickFlags & PICK_DIVIDE);
  EXPECT_EQ(CommandState.DivideCount, 4);
  // Closed by its title bar after an earlier OK: still no mode.
  script::OnDialog("SET_DIVIDE", [](HWND dlg) { SendMessageA(dlg, WM_CLOSE, 0, 0); });
  Menu(1326);
  EXPECT_FALSE(CommandState.PickFlags & PICK_DIVIDE);
}

TEST_F(PickValues, OffsetPickRefusesDistancesFromMinusOneHundredthDown) {
  struct Case {
    const char* typed;
    bool accepted;
    double kept;
  };
  for (const Case& c :
       {Case{"-0.01", false, 100.0}, Case{"-0.005", true, -0.005}, Case{"0", true, 0.0}, Case{"250.5", true, 250.5}}) {
    SCOPED_TRACE(c.typed);
    CommandState.PickFlags &= ~PICK_OFFSET;
    CommandState.OffsetDistance = 100.0;
    script::Reset();
    int pressed = 0;
    script::OnDialog("SET_OFFSET", [&](HWND dlg) {
      SetDlgItemTextA(dlg, 101, c.typed);
      script::PressButton(dlg, 11);
      ++pressed;
      // Refused, the dialog stays for another try; the script gives up.
      if (CountShown("０以上の数値を入力して下さい") > 0) {
        script::PressButton(dlg, IDCANCEL);
        ++pressed;
      }
    });
    Menu(1327);
    EXPECT_EQ((CommandState.PickFlags & PICK_OFFSET) != 0, c.accepted);
    EXPECT_DOUBLE_EQ(CommandState.OffsetDistance, c.kept);
    EXPECT_EQ(pressed, c.accepted ? 1 : 2);
  }
}

// No count below one reaches the division pick, and a text the field
// refuses keeps either dialog open on its field instead of closing on the
// value it held before.
TEST_F(PickValues, RefusedTextsAndCountsBelowOneKeepTheDialogOnItsField) {
  struct Case {
    const char* tmpl;
    int command;
    const char* typed;
    const char* said;  // the text shown, or null for the class library's own
  };
  for (const Case& c : {Case{"SET_DIVIDE", 1326, "0", "１以上の数値を入力して下さい"},
                        Case{"SET_DIVIDE", 1326, "-3", "１以上の数値を入力して下さい"},
                        Case{"SET_DIVIDE", 1326, "abc", nullptr}, Case{"SET_OFFSET", 1327, "1x", nullptr}}) {
    SCOPED_TRACE(c.typed);
    CommandState.PickFlags &= ~(PICK_DIVIDE | PICK_OFFSET);
    CommandState.DivideCount = 10;
    CommandState.OffsetDistance = 100.0;
    script::Reset();
    bool stayed = false, focused = false;
    script::OnDialog(c.tmpl, [&](HWND dlg) {
      SetDlgItemTextA(dlg, 101, c.typed);
      const size_t before = script::History().size();
      script::PressButton(dlg, 11);
      stayed = IsWindow(dlg) && IsWindowVisible(dlg);
      focused = GetFocus() == GetDlgItem(dlg, 101);
      EXPECT_GT(script::History().size(), before) << "nothing was said";
      if (c.said) {
        EXPECT_EQ(CountShown(c.said), 1);
      }
      script::PressButton(dlg, IDCANCEL);
    });
    Menu(c.command);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);
    EXPECT_FALSE(CommandState.PickFlags & (PICK_DIVIDE | PICK_OFFSET));
    EXPECT_EQ(CommandState.DivideCount, 10);
    EXPECT_EQ(CommandState.OffsetDistance, 100.0);
  }
  // One part is a count like any other.
  Answer("SET_DIVIDE", "1", 11);
  Menu(1326);
  EXPECT_EQ(CommandState.DivideCount, 1);
  EXPECT_TRUE(CommandState.PickFlags & PICK_DIVIDE);
  CommandState.PickFlags &= ~PICK_DIVIDE;
  CommandState.DivideCount = 10;
}

class AngleCommand : public cmdtest::ViewTest {
 protected:
  void TearDown() override {
    AngleCom.Cancel();
    APP_CursorConstraint = 0;
    ViewInput.constraintAngle = 0;
    cmdtest::ViewTest::TearDown();
  }
};

TEST_F(AngleCommand, FixedAngleComesFromTheDialogOrAClickedLine) {
  Menu(1342);
  HWND dlg = FixedAngleDialog().Hwnd();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(Shown(1140));
  EXPECT_EQ(ViewInput.angleInputOn, 1);
  // A click where there is no line: said, and the command stays.
  Click(500, -300);
  EXPECT_TRUE(Shown(1141));
  EXPECT_EQ(ViewInput.angleInputOn, 1);
  // The line's direction becomes the fixed angle and the constraint is on.
  AddLine(0, 0, 100, 100);
  Click(50, 50);
  EXPECT_NEAR(ViewInput.constraintAngle, 45.0, 1e-6);
  EXPECT_EQ(APP_CursorConstraint, 1342);
  EXPECT_EQ(ViewInput.angleInputOn, 0);
  EXPECT_EQ(FixedAngleDialog().Hwnd(), nullptr);
  // Pressed while on, the button only switches it off.
  Menu(1342);
  EXPECT_EQ(APP_CursorConstraint, 0);
  EXPECT_EQ(FixedAngleDialog().Hwnd(), nullptr);
  // Typed: any number is taken as it stands.
  Menu(1342);
  dlg = FixedAngleDialog().Hwnd();
  ASSERT_NE(dlg, nullptr);
  SetDlgItemTextA(dlg, 101, "-30");
  script::PressButton(dlg, 11);
  EXPECT_DOUBLE_EQ(ViewInput.constraintAngle, -30.0);
  EXPECT_EQ(APP_CursorConstraint, 1342);
  EXPECT_EQ(APP_DialogResult, 1);
}

TEST_F(AngleCommand, OkStaysOnAFieldThatRefusesItsText) {
  for (int id : {1342, 715}) {
    SCOPED_TRACE(id);
    double before = 0;
    CLI_GetDrawAngle(&before);
    const int constraint = APP_CursorConstraint;
    Menu(id);
    HWND dlg = (id == 1342 ? FixedAngleDialog() : PaperAngleDialog()).Hwnd();
    ASSERT_NE(dlg, nullptr);
    SetDlgItemTextA(dlg, 101, "12abc");
    script::PressButton(dlg, 11);
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
    EXPECT_EQ(APP_CursorConstraint, constraint);
    double now = 0;
    CLI_GetDrawAngle(&now);
    EXPECT_EQ(now, before);
    // Mended, the same OK goes through.
    SetDlgItemTextA(dlg, 101, "12");
    script::PressButton(dlg, 11);
    EXPECT_FALSE(IsWindow(dlg) && IsWindowVisible(dlg));
  }
  EXPECT_DOUBLE_EQ(ViewInput.constraintAngle, 12.0);
  EXPECT_EQ(APP_CursorConstraint, 1342);
  double a = 0;
  ASSERT_EQ(CLI_GetDrawAngle(&a), 0);
  EXPECT_DOUBLE_EQ(a, 12 / 360.0 * 6.283185307);
}

TEST_F(AngleCommand, PaperAngleTurnsTheCurrentWindow) {
  AddLine(0, 0, 100, 100);
  Menu(715);
  HWND dlg = PaperAngleDialog().Hwnd();
  ASSERT_NE(dlg, nullptr);
  SetDlgItemTextA(dlg, 101, "30");
  script::PressButton(dlg, 11);
  double a = 0;
  ASSERT_EQ(CLI_GetDrawAngle(&a), 0);
  EXPECT_DOUBLE_EQ(a, 30 / 360.0 * 6.283185307);
  EXPECT_EQ(PaperAngleDialog().Hwnd(), nullptr);
  // The clicked line comes out horizontal: its stored direction is taken,
  // however the view is turned.
  Menu(715);
  ASSERT_NE(PaperAngleDialog().Hwnd(), nullptr);
  Click(50, 50);
  ASSERT_EQ(CLI_GetDrawAngle(&a), 0);
  EXPECT_NEAR(a, -std::atan(1.0), 1e-9);
  EXPECT_EQ(ViewInput.angleInputOn, 0);
}

}  // namespace
