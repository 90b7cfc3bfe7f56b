// Hatched and filled figures, the hatching or fill given to a picked
// closed prim and taken away again, through the headless view.
#include <cstring>
#include <vector>

#include "core/dialogs/gradation.h"
#include "core/shell/dialogbars.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/palette.h"
#include "core/shell/systembar.h"
#include "platform/user/controls.h"
#include "core/api/command.h"
#include "core/api/styles.h"
#include "core/commands/hatchcmds.h"
#include "core/commands/tests/figurefixture.h"

namespace {

using cmdtest::FigureTest;
using P = std::pair<double, double>;

class Hatching : public FigureTest {
 protected:
  void SetUp() override {
    FigureTest::SetUp();
    // A pattern with format lines and a colour for the fills, of ids the
    // built-in tables do not use.
    CAD_FileData& f = Current();
    CAD_PatternStruct pat{};
    std::strcpy(pat.Name, "横線");
    pat.Id = 77;
    pat.RepeatX = 100;
    pat.RepeatY = 100;
    if (f.m_patterns.Modify(&pat) < 0) f.m_patterns.Set(&pat, -1);
    CAD_PatFormStruct line{};
    line.FormatId = 77;
    line.Kind = 1;
    line.Value[2] = 100;  // a horizontal line across each cell
    f.m_patterns.SetFormat(&line, f.m_patterns.CountFormat());
    f.m_patterns.SetCur(77);
    CAD_ColorStruct c{};
    c.Id = 55;
    f.m_colors.Set(&c, f.m_colors.Count());
    f.m_colors.SetCur(55);
  }
  short Pattern() { return CLI_GetCurPattern(); }
  void NoPattern() {
    CAD_PatternTable& t = Current().m_patterns;
    if (t.SetCur(0) < 0) {
      CAD_PatternStruct none{};
      t.Set(&none, -1);
      ASSERT_EQ(t.SetCur(0), 0);
    }
    ASSERT_EQ(CLI_GetCurPattern(), 0);
  }
  bool Hatched(LONG prim) { return (Current().PrimAt(prim)->Flags & PRIM_HATCHING) != 0; }
};

TEST_F(Hatching, NewFiguresGetTheirHatchingOrFill) {
  struct Case {
    const char* name;
    int id;
    bool fill;
  } cases[] = {{"rectangle", 401, false},       {"circle", 402, false},       {"polygon", 403, false},
               {"filled rectangle", 411, true}, {"filled circle", 412, true}, {"filled polygon", 413, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Menu(c.id);
    Click(0, 0);
    if (c.id % 10 == 3) {
      Click(300, 0);
      Click(300, 300);
      Key(2012);
    } else {
      Click(300, 200);
    }
    LONG prim = OnlyPrim();
    ASSERT_GE(prim, 0);
    const CAD_PrimRec* p = Current().PrimAt(prim);
    if (c.fill) {
      EXPECT_EQ(p->Back, 55);
      EXPECT_EQ(p->Pattern, 0);
      EXPECT_FALSE(Hatched(prim));
    } else {
      EXPECT_EQ(p->Pattern, Pattern());
      EXPECT_TRUE(Hatched(prim));
      // The hatching lines follow the outline in the same prim.
      int outline = c.id == 402 ? 0 : c.id == 401 ? 4 : 3;
      EXPECT_GT(Count(prim, PRIMDATA_LINE), outline);
    }
    Menu(211);
    EXPECT_TRUE(LivePrims().empty());
  }
}

// With "(ｸﾞﾗﾃﾞｰｼｮﾝ)" chosen in the colour box, a filled figure takes the
// gradation window's fill and its outline colour instead of a back colour.
TEST_F(Hatching, AFilledFigureTakesTheGradationWhenTheColourBoxShowsIt) {
  APP_SetColorBoxSelData(-2);
  DLG_Gradation() = DLG_GradationValues{};
  DLG_Gradation().TypeIndex = 4;  // circular
  DLG_Gradation().OutlineColour = 9;
  Menu(411);
  Click(0, 0);
  Click(300, 200);
  LONG prim = OnlyPrim();
  ASSERT_GE(prim, 0);
  CAD_PrimExtRec ext{};
  ASSERT_GE(Current().GetPrimExt(prim, &ext), 0);
  EXPECT_EQ(ext.GradKind, 5);
  EXPECT_EQ(Current().PrimAt(prim)->Color, 9);
  EXPECT_EQ(Current().PrimAt(prim)->Back, 0);
  APP_SetColorBoxSelData(0);
  DLG_Gradation() = DLG_GradationValues{};
}

// "When it is -2, the entry (ｸﾞﾗﾃﾞｰｼｮﾝ) is selected: CLI_GetGradationInfo gives
// three mode bytes, three shorts and a double; CLI_SetGradation receives the
// three bytes, the first two shorts and the double, and CLI_SetColor the
// third short." The entry is chosen in the system bar's colour box itself,
// with the pointer and the keys, as a person chooses it.
TEST_F(Hatching, TheGradationEntryChosenInTheColourBoxReachesTheFill) {
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  f->ShowWindow(SW_SHOW);
  // In front of the test's host window, which may lie over the bar: the
  // clicks go where the box shows.
  BringWindowToTop(f->m_hWnd);
  f->ShowControlBar(&f->m_systemBar, TRUE, FALSE);
  // Floating in front, where nothing lies over it whatever the tests before
  // left of the frame's size and the bars' places.
  f->FloatControlBar(&f->m_systemBar, CPoint(40, 300));
  CComboBox& box = APP_GetSystemMenuBar()->m_color;
  ASSERT_NE(box.m_hWnd, nullptr);
  ASSERT_TRUE(IsWindowVisible(box.m_hWnd));
  DLG_Gradation() = DLG_GradationValues{};
  DLG_Gradation().TypeIndex = 1;  // vertical
  DLG_Gradation().Colour1 = 3;
  DLG_Gradation().Colour2 = 5;
  DLG_Gradation().OutlineColour = 9;
  // Down with a click, to the last entry (the palette), one up, Return.
  auto choose = [&](std::vector<int> keys) {
    RECT r;
    GetClientRect(box.m_hWnd, &r);
    ASSERT_TRUE(script::Click(box.m_hWnd, r.right - 4, r.bottom / 2));
    for (int vk : keys) ASSERT_TRUE(script::Key(vk));
    Drain();
  };
  choose({VK_END, VK_UP, VK_RETURN});
  ASSERT_EQ(APP_ComboGetSelData(&box), -2);
  EXPECT_EQ(box.GetLBText(box.GetCurSel()), "(ｸﾞﾗﾃﾞｰｼｮﾝ)");
  // The entry opens the gradation window, which starts from the current
  // colour as the outline; the one chosen there is 9. Passing through the
  // palette entry on the way opened nothing.
  EXPECT_EQ(CLI_GradationDlg(), 1);
  EXPECT_EQ(CLI_ColorPalette(), 0);
  EXPECT_EQ(DLG_Gradation().OutlineColour, 55);
  DLG_Gradation().OutlineColour = 9;
  auto fill = [&] {
    Menu(411);
    Click(0, 0);
    Click(300, 200);
    return OnlyPrim();
  };
  LONG prim = fill();
  ASSERT_GE(prim, 0);
  CAD_PrimExtRec ext{};
  ASSERT_GE(Current().GetPrimExt(prim, &ext), 0);
  char kind = 0, direction = 0, outline = 0;
  short c1 = 0, c2 = 0, oc = 0;
  double angle = -1;
  CLI_GetGradationInfo(&kind, &direction, &outline, &c1, &c2, &oc, &angle);
  EXPECT_NE(kind, 0);
  EXPECT_EQ(ext.GradKind, static_cast<uint8_t>(kind));
  EXPECT_EQ(ext.GradPattern, static_cast<uint8_t>(direction));
  EXPECT_EQ(ext.GradColor1, 3);
  EXPECT_EQ(ext.GradColor2, 5);
  EXPECT_EQ(Current().PrimAt(prim)->Color, 9);  // the outline colour
  EXPECT_EQ(Current().PrimAt(prim)->Back, 0);
  Menu(211);

  // The first colour chosen the same way: the gradation window closes, the
  // colour becomes current and the fill takes it.
  choose({VK_HOME, VK_RETURN});
  ASSERT_EQ(APP_ComboGetSelData(&box), 1);
  EXPECT_EQ(CLI_GradationDlg(), 0);
  EXPECT_EQ(CLI_GetCurColor(), 1);
  prim = fill();
  ASSERT_GE(prim, 0);
  ext = CAD_PrimExtRec{};
  Current().GetPrimExt(prim, &ext);
  EXPECT_EQ(ext.GradKind, 0);
  EXPECT_EQ(Current().PrimAt(prim)->Back, 1);
  Menu(211);
  DLG_Gradation() = DLG_GradationValues{};
}

TEST_F(Hatching, WithoutACurrentPatternTheRectangleStaysAnOutline) {
  NoPattern();
  Menu(401);
  Click(0, 0);
  Click(200, 100);
  LONG prim = OnlyPrim();
  EXPECT_EQ(Current().PrimAt(prim)->Pattern, 0);
  EXPECT_FALSE(Hatched(prim));
  ExpectClosedStroke(Lines(prim), {{0, 0}, {0, 100}, {200, 100}, {200, 0}});
}

TEST_F(Hatching, TheCircleTakesATypedRadiusWithOneReturn) {
  Menu(402);
  Typed(10, 10, {{0, 1.0}});  // 1.0 is ignored: no radius yet
  EXPECT_TRUE(Shown(1802));
  EXPECT_TRUE(LivePrims().empty());
  Typed(10, 10, {{0, 50}});
  auto els = Elements(OnlyPrim());
  ASSERT_FALSE(els.empty());
  EXPECT_EQ(els[0].kind, PRIMDATA_CIRCLE);
  EXPECT_DOUBLE_EQ(els[0].v[0], 10);
  EXPECT_DOUBLE_EQ(els[0].v[2], 50);
}

TEST_F(Hatching, EndWithOneOrTwoPointsInsertsNoHatchedPolygon) {
  for (int id : {403, 413}) {
    SCOPED_TRACE(id);
    Menu(id);
    Click(0, 0);
    Key(2012);
    Click(100, 0);
    cmdtest::Messages().clear();
    Key(2012);
    EXPECT_TRUE(LivePrims().empty());
    EXPECT_TRUE(Shown(id == 403 ? 1813 : 1863));
    EXPECT_EQ(HatchPolygonCom.m_count, 2);
  }
}

TEST_F(Hatching, APickedClosedPolygonBecomesAHatchedCopy) {
  LONG poly = AddPolygon({{0, 0}, {400, 0}, {400, 400}, {0, 400}});
  LONG open = AddLine(1000, 0, 1400, 0);
  Menu(404);
  EXPECT_EQ(CAD_CommandState, 3);  // the point-selection cursor
  Click(1200, 0);                  // an open line: nothing changes
  EXPECT_TRUE(Shown(1821));
  EXPECT_EQ(LivePrims().size(), 2u);
  Click(400, 200);  // on the square's right edge
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(prims[0], open);
  LONG copy = prims[1];
  EXPECT_TRUE(Current().PrimAt(poly)->Flags & PRIM_DELETE);
  EXPECT_TRUE(Hatched(copy));
  EXPECT_EQ(Current().PrimAt(copy)->Pattern, Pattern());
  auto lines = Lines(copy);
  ASSERT_GT(lines.size(), 4u);
  ExpectClosedStroke({lines.begin(), lines.begin() + 4}, {{0, 0}, {400, 0}, {400, 400}, {0, 400}});
  // One undo brings the plain square back.
  Menu(211);
  prims = LivePrims();
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_FALSE(Current().PrimAt(poly)->Flags & PRIM_DELETE);
  EXPECT_FALSE(Hatched(poly));

  // Hatched again, then freed of it by 405; 415 finds no fill to remove.
  ClickMeasured(400, 230);  // away from the hatching lines' ends
  Menu(415);
  cmdtest::Messages().clear();
  ClickMeasured(400, 230);  // away from the hatching lines' ends
  EXPECT_TRUE(Shown(1881));
  Menu(405);
  ClickMeasured(400, 230);  // away from the hatching lines' ends
  LONG plain = LivePrims().back();
  EXPECT_EQ(Current().PrimAt(plain)->Pattern, 0);
  EXPECT_FALSE(Hatched(plain));
  EXPECT_EQ(Lines(plain).size(), 4u);  // the outline alone
}

TEST_F(Hatching, RemovingAFillKeepsTheHatchingOfThePrim) {
  AddPolygon({{0, 0}, {400, 0}, {400, 400}, {0, 400}});
  Menu(404);
  Click(0, 200);
  Menu(414);
  ClickMeasured(0, 230);
  LONG both = LivePrims().back();
  EXPECT_EQ(Current().PrimAt(both)->Back, 55);
  EXPECT_TRUE(Hatched(both));
  const size_t hatchLines = Lines(both).size();
  EXPECT_GT(hatchLines, 4u);
  NoPattern();  // the prim's own pattern decides, not the current one
  Menu(415);
  ClickMeasured(0, 230);
  LONG after = LivePrims().back();
  EXPECT_NE(after, both);
  EXPECT_EQ(Current().PrimAt(after)->Back, 0);
  EXPECT_TRUE(Hatched(after));
  EXPECT_EQ(Lines(after).size(), hatchLines);
}

}  // namespace
