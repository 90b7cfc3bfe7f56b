// Points, splines and texts through the headless view; the text entry
// dialog answered by scripts, also when it rewrites a selected text.
#include <cmath>
#include <string>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/selection.h"
#include "core/commands/pointtext.h"
#include "core/commands/tests/figurefixture.h"
#include "core/dialogs/textedit.h"
#include "platform/user/script.h"

namespace {

using cmdtest::FigureTest;

class PointText : public FigureTest {
 protected:
  void SetUp() override {
    FigureTest::SetUp();
    // TextCom is one object shared by the tests, so angle and alignment are put back here;
    // otherwise the 90 degrees pressed in one test would turn the texts of a later one.
    TextCom.m_angle = 0;
    TextCom.SetAlign(34);
  }
  // The dialog's answer: the text typed and a button pressed.
  static void Answer(const std::string& text, int button = 11) {
    // Text and button are captured by value because the script runs only when a command opens the
    // dialog, after this helper has returned.
    script::OnDialog("TEXT_EDIT", [text, button](HWND d) {
      SetDlgItemTextA(d, 101, text.c_str());
      script::PressButton(d, button);
    });
  }
  std::string TextOf(LONG prim) {
    CAD_FileData& f = Current();
    f.StartPrimData(prim);
    double v[10];
    for (char k; (k = f.GetPrimData(v)) != 0;)
      if (k == PRIMDATA_TEXT) return f.GetPrimText() ? f.GetPrimText() : "";
    return "<none>";
  }
};

TEST_F(PointText, EveryClickIsOnePointPrim) {
  Menu(301);
  Click(5, 6);
  Click(7, 8);
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 2u);
  auto els = Elements(prims[1]);
  ASSERT_EQ(els.size(), 1u);
  EXPECT_EQ(els[0].kind, PRIMDATA_POINT);
  EXPECT_DOUBLE_EQ(els[0].v[0], 7);
  EXPECT_DOUBLE_EQ(els[0].v[1], 8);
  // One undo leaves one of the two points, so each click is an undo step of its own.
  Menu(211);
  EXPECT_EQ(LivePrims().size(), 1u);
}

TEST_F(PointText, SplinesThroughTheClickedPoints) {
  struct Case {
    const char* name;
    int id;
    std::vector<std::pair<double, double>> clicks;
    // A closed spline stores its first point again at the end, so three clicks give 4. In the
    // third case the fourth click lies 0.0005 from the first point and itself counts as the
    // closing one, so the result is 4 and not 5.
    size_t stored;  // spline points stored
  } cases[] = {
      {"open", 361, {{0, 0}, {100, 50}, {200, 0}}, 3},
      {"closed", 362, {{0, 0}, {100, 50}, {200, 0}}, 4},
      {"closed on its first point", 362, {{0, 0}, {100, 50}, {200, 0}, {0.0005, 0}}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Menu(c.id);
    for (auto& p : c.clicks) Click(p.first, p.second);
    EXPECT_TRUE(CLI_IsTerminateButtonOpen());
    // Repeating the last point finishes the spline and adds nothing to it, which the count of
    // stored points below confirms.
    Click(c.clicks.back().first, c.clicks.back().second);  // the last point again
    LONG prim = LivePrims().back();
    std::vector<Element> els = Elements(prim);
    size_t points = 0;
    // Counts by a range of kinds, which relies on END having the lowest and POINT the highest
    // value of the spline kinds.
    for (auto& e : els) points += (e.kind >= PRIMDATA_SPLINE_END && e.kind <= PRIMDATA_SPLINE_POINT);
    EXPECT_EQ(points, c.stored);
    ASSERT_FALSE(els.empty());
    EXPECT_EQ(els.front().kind, PRIMDATA_SPLINE_START);
    EXPECT_EQ(els.back().kind, PRIMDATA_SPLINE_END);
    if (c.id == 362) {
      // The tolerance has to admit the third case, where the last click was 0.0005 away from the
      // first point.
      EXPECT_NEAR(els.back().v[0], els.front().v[0], 0.001);  // the first point repeated
      EXPECT_NEAR(els.back().v[1], els.front().v[1], 0.001);
    }
    Menu(211);
  }
}

TEST_F(PointText, ASplineNeedsThreePointsAndHoldsAHundred) {
  Menu(361);
  Click(0, 0);
  // End is tried with one point and then with two. Both are refused without losing a point, as the
  // count of 2 further down shows.
  Key(2012);
  Click(10, 0);
  Key(2012);
  Click(10, 0);  // the finishing click with two points
  EXPECT_TRUE(LivePrims().empty());
  EXPECT_TRUE(Shown(1683));
  EXPECT_EQ(SplineCom.m_count, 2);
  // Starts at 2 because two points are already held; the 98 clicks up to i = 99 fill the spline to
  // its hundred.
  for (int i = 2; i < 100; ++i) Click(i * 10.0, (i % 2) * 20.0);
  cmdtest::Messages().clear();
  // The 101st point is refused with a message, and the hundred before it stay and can still be
  // drawn by the end key.
  Click(5000, 0);
  EXPECT_TRUE(Shown(1682));
  EXPECT_EQ(SplineCom.m_count, 100);
  Key(2012);
  EXPECT_EQ(LivePrims().size(), 1u);
}

TEST_F(PointText, ATextIsPlacedAfterTheDialog) {
  // The answer must be registered before the command starts, since starting it is what opens the
  // dialog.
  Answer("図面名");
  ASSERT_TRUE(Starts(381, &TextCom));
  EXPECT_STREQ(TextCom.Text(), "図面名");
  EXPECT_EQ(TextCom.Align(), 34);
  // Pressed after the dialog and before the clicks, so that the angle applies to the texts placed
  // from here on.
  Menu(1352);  // the angle button of 90
  Click(100, 200);
  Click(300, 200);  // the same text again
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(TextOf(prims[0]), "図面名");
  auto els = Elements(prims[0]);
  ASSERT_FALSE(els.empty());
  EXPECT_EQ(els[0].kind, PRIMDATA_TEXT);
  EXPECT_DOUBLE_EQ(els[0].v[0], 100);
  EXPECT_DOUBLE_EQ(els[0].v[1], 200);
  // The angle is stored in radians: a quarter of 6.283185307 is about 1.5708, the 90 degrees of
  // the button.
  EXPECT_NEAR(els[0].v[2], 6.283185307 / 4, 1e-9);
  EXPECT_EQ(int(els[0].v[5]), 34);
}

TEST_F(PointText, CancelAndTheTitleBarCloseStartNoText) {
  struct Case {
    const char* name;
    std::function<void(HWND)> answer;
  } cases[] = {
      {"cancel", [](HWND d) { script::PressButton(d, 12); }},
      {"title bar",
       [](HWND d) {
         // Something is typed before closing, to show that the title bar drops the entry and does
         // not act like OK.
         SetDlgItemTextA(d, 101, "残らない");
         SendMessageA(d, WM_CLOSE, 0, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script::OnDialog("TEXT_EDIT", c.answer);
    Menu(381);
    EXPECT_EQ(CommandState.Command, nullptr);
    EXPECT_EQ(EDT_PlaceFlag, 0);
    // With no command running, this click must draw nothing; a text command left half started
    // would place its text here.
    Click(10, 10);
    EXPECT_TRUE(LivePrims().empty());
  }
}

TEST_F(PointText, AnEmptyTextIsRefusedAndTheDialogStays) {
  bool stayed = false;
  script::OnMessageBox("テキストが入力されていません", IDOK);
  script::OnDialog("TEXT_EDIT", [&](HWND d) {
    SetDlgItemTextA(d, 101, "");
    script::PressButton(d, 11);
    // Looked at between the two presses: the refused OK must leave the window alive, so that the
    // same dialog can take the second text.
    stayed = IsWindow(d) != FALSE;
    SetDlgItemTextA(d, 101, "あ");
    script::PressButton(d, 11);
  });
  Menu(381);
  EXPECT_TRUE(stayed);
  EXPECT_STREQ(TextCom.Text(), "あ");
  EXPECT_EQ(CommandState.Command, &TextCom);
}

TEST_F(PointText, OkWithASelectedTextRewritesItInPlaceKeepingEveryElement) {
  // A prim of a text among other elements.
  CAD_FileData& f = Current();
  CLI_SetCurLayer(CLI_GetDrawLayer());
  CLI_SetCurObject(0);
  LONG old = CLI_InsertPrim();
  CLI_SetCurPrim(old);
  CLI_DrawLine(0, 0, 100, 0);
  CLI_DrawCircle(50, 50, 20);
  CLI_DrawArc(0, 0, 30, 0, 1, 1);
  CLI_DrawFan(200, 0, 40, 0, 1.5, 1.5);
  CLI_DrawPoint(5, 5);
  CLI_DrawEllipse(300, 300, 50, 0, 0.5);
  char before[] = "旧い文字";
  // Drawn last so that the text is the prim's final element, which the check of now.back() relies
  // on. The alignment 0x11 is what the dialog must show as buttons 201 and 204.
  CLI_DrawText(10, 20, 0.5, before, 0x11);
  f.RefreshPrimExtent(old);
  f.SetUndo();
  // Copied before the rewrite, because the prim that holds these elements is replaced by a new
  // one.
  const std::vector<Element> kept = Elements(old);

  CLI_SelectPrim(old, SELECT_REPLACE);
  script::OnDialog("TEXT_EDIT", [](HWND d) {
    char shown[64] = {};
    GetDlgItemTextA(d, 101, shown, sizeof shown);
    EXPECT_STREQ(shown, "旧い文字");
    EXPECT_EQ(IsDlgButtonChecked(d, 201), BST_CHECKED);  // the prim's own alignment
    EXPECT_EQ(IsDlgButtonChecked(d, 204), BST_CHECKED);
    SetDlgItemTextA(d, 101, "新しい文字");
    script::PressButton(d, 203);  // right
    script::PressButton(d, 11);
  });
  Menu(381);
  EXPECT_EQ(CommandState.Command, nullptr);  // nothing is left to place
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 1u);
  // The rewrite puts a new prim in the old one's place instead of changing it, which lets the undo
  // below bring back the old prim under its own number.
  EXPECT_NE(prims[0], old);
  std::vector<Element> now = Elements(prims[0]);
  ASSERT_EQ(now.size(), kept.size());
  for (size_t i = 0; i < now.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(now[i].kind, kept[i].kind);
    // A text keeps its place and turn; its frame (values 3 and 4) is
    // measured from the new text with the project's font.
    const int same = now[i].kind == 7 ? 3 : 5;
    for (int k = 0; k < same; ++k) EXPECT_NEAR(now[i].v[k], kept[i].v[k], 1e-9);
  }
  EXPECT_EQ(TextOf(prims[0]), "新しい文字");
  // Button 203 changes only the low digit of the alignment, from 1 to 4; the high digit keeps the
  // 1 it had in 0x11.
  EXPECT_EQ(int(now.back().v[5]), 0x14);
  EXPECT_EQ(CLI_CountSelectPrim(), 0);

  // One undo brings the old text back (undo works under a running command).
  Menu(311);
  Menu(211);
  prims = LivePrims();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0], old);
  EXPECT_EQ(TextOf(old), "旧い文字");
}

TEST_F(PointText, ClearingADimensionsTextShowsItsValueUpright) {
  CAD_FileData& f = Current();
  CLI_SetCurLayer(CLI_GetDrawLayer());
  CLI_SetCurObject(0);
  LONG dim = CLI_InsertPrim();
  CLI_SetCurPrim(dim);
  char own[] = "扉";
  // Running from x = 1000 to x = 0 gives the line a direction of 180 degrees, at which an
  // unadjusted text would stand on its head.
  CLI_DrawSunpo(1000, 0, 0, 0, 300, 50, 0.2, own, 34);  // drawn from right to left
  f.RefreshPrimExtent(dim);
  f.SetUndo();
  CLI_SelectPrim(dim, SELECT_REPLACE);
  script::OnDialog("TEXT_EDIT", [](HWND d) {
    // An empty entry is accepted here, unlike for a new text, because a dimension has a value to
    // show instead.
    SetDlgItemTextA(d, 101, "");
    script::PressButton(d, 11);  // no warning: the dimension shows its value
  });
  Menu(381);
  EXPECT_EQ(CommandState.Command, nullptr);
  for (const auto& shown : script::History()) EXPECT_NE(shown.kind, "messagebox");
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 1u);
  std::vector<Element> els = Elements(prims[0]);
  ASSERT_EQ(els.size(), 2u);
  EXPECT_EQ(els[0].kind, PRIMDATA_SUNPO);
  // The ends keep their right to left order; only the text is turned, so uprightness is not won by
  // swapping the points.
  EXPECT_DOUBLE_EQ(els[0].v[0], 1000);
  EXPECT_DOUBLE_EQ(els[0].v[2], 0);
  ASSERT_EQ(els[1].kind, PRIMDATA_TEXT);
  // Halfway between the ends, (1000 + 0) / 2 = 500, and not the position the dimension was drawn
  // with.
  EXPECT_NEAR(els[1].v[0], 500, 1e-9);  // the middle of the line
  EXPECT_NEAR(els[1].v[1], 0, 1e-9);
  EXPECT_NEAR(els[1].v[2], 0, 1e-6);  // turned upright, not upside down
  EXPECT_EQ(EDT_TextPointer, nullptr);
}

}  // namespace
