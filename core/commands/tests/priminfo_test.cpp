/*
 * Checks the information dialog of command 608 by what it displays for a selected prim. The
 * fixture registers a script that answers the dialog, copies its fields and list into shown_ and
 * closes it again. A test therefore selects a prim, runs the command through Show and then
 * compares shown_, whose count also tells whether the dialog opened at all.
 */
#include <string>
#include <vector>

#include "core/commands/lines.h"
#include "core/commands/tests/shapefixture.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

using cmdtest::ShapeTest;

struct InfoShown {
  int count = 0;
  std::string kind, lstyle, layer;
  std::vector<std::string> lines, withNumbers;
};

class PrimInfo : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    // Two decimals, which the expected "0.00" and "500.00" in the lists depend on.
    CustmData.SetRoundSurvey(2);
    script::OnDialog("SURVEY_INFO", [this](HWND dlg) {
      auto Text = [&](int id) {
        char t[700] = {};
        GetDlgItemTextA(dlg, id, t, sizeof t);
        return std::string(t);
      };
      ++shown_.count;
      shown_.kind = Text(1056), shown_.lstyle = Text(1048), shown_.layer = Text(1057);
      shown_.lines = cmdtest::ListBoxLines(dlg, 1053);
      // Ctrl+OK adds the numbers and keeps the dialog; OK then closes it.
      HoldKeys(true, false);
      script::PressButton(dlg, 2);
      // The keys must be up before the second press, or it would count as Ctrl+OK again and leave
      // the dialog open.
      ReleaseKeys();
      shown_.withNumbers = cmdtest::ListBoxLines(dlg, 1053);
      script::PressButton(dlg, 2);
    }, false);
  }
  void TearDown() override {
    // The script holds a pointer to this fixture, so it is removed before the fixture goes away.
    script::Reset();
    ShapeTest::TearDown();
  }
  void Show(LONG prim) {
    // Emptied first, since the command refuses more than one selected prim and a test may call
    // Show repeatedly.
    Current().ResetSelectPrim();
    Current().AddSelectPrim(prim);
    Menu(608);
  }
  InfoShown shown_;
};

TEST_F(PrimInfo, ALineItsEndsAndItsNumbers) {
  Menu(311);
  const LONG line = AddLine(0, 0, 1000, 500);
  Current().PrimAt(line)->LStyle = 0;
  Show(line);
  ASSERT_EQ(shown_.count, 1);
  EXPECT_EQ(shown_.kind, "線分");
  EXPECT_EQ(shown_.lstyle, "未設定");
  ASSERT_EQ(shown_.lines.size(), 1u);
  EXPECT_EQ(shown_.lines[0], "   1:線分 X=   0.00 Y=   0.00 X=1000.00 Y= 500.00");
  // One line more than before: the prim's number is put in front of the single element.
  ASSERT_EQ(shown_.withNumbers.size(), 2u);
  EXPECT_EQ(shown_.withNumbers[0], "ﾌﾟﾘﾐﾃｨﾌﾞ番号=" + std::to_string(line));
  EXPECT_EQ(CommandState.Command, &TwoPointLineCom);  // the running command stays
}

TEST_F(PrimInfo, TheKindOfEachFigure) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> pts;
    const char* kind;
  } cases[] = {
      {"closed polyline", {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, "閉多角形"},
      {"zigzag", {{0, 0}, {100, 100}, {200, 0}, {300, 100}}, "連続線"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(AddPolyline(c.pts));
    EXPECT_EQ(shown_.kind, c.kind);
    // One list line per side: five points give 4, four points give 3.
    EXPECT_EQ(shown_.lines.size(), c.pts.size() - 1);
  }
  // A deleted line style is named as such.
  const LONG circle = AddCircle(0, 0, 500);
  Current().PrimAt(circle)->LStyle = 77;
  Show(circle);
  EXPECT_EQ(shown_.kind, "円");
  EXPECT_EQ(shown_.lstyle, "削除された線種");
  ASSERT_EQ(shown_.lines.size(), 2u);
  EXPECT_EQ(shown_.lines[1], "   1:円/半径    =500.00");
}

TEST_F(PrimInfo, SeveralSelectedAreRefusedWithAMessage) {
  Current().AddSelectPrim(AddLine(0, 0, 100, 0));
  Current().AddSelectPrim(AddLine(0, 50, 100, 50));
  // Called directly, because Show would clear the selection down to one prim.
  Menu(608);
  EXPECT_EQ(shown_.count, 0);
  bool told = false;
  for (const script::Shown& h : script::History())
    if (h.kind == "messagebox" && h.text == "複数のプリミティブが選択されています") told = true;
  EXPECT_TRUE(told);
}

}  // namespace
