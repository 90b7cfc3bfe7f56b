// The bent wall and the three stairs drawn by clicks: the mitred corners,
// the refusals, the fitted stair with its frame, well, treads and texts,
// the presets and the parameter box, and what a bad count or a missing
// command memory does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "core/commands/params.h"
#include "core/elements/bentwall.h"
#include "core/elements/stairs.h"
#include "core/elements/tests/elementfixture.h"
#include "core/dialogs/pickvaluedlg.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/viewctl.h"
#include "platform/user/script.h"

namespace elmtest {
namespace {

class BentWall : public ElementTest {};

TEST_F(BentWall, ARightAngleGivesTwoWallsSharingTheMitreCorners) {
  Menu(506);
  Type(0, 0, {{0, 120}}, false);
  MoveClick(0, 0);
  MoveClick(1000, 0);
  // Behind the second point, near the first segment: folded back.
  Messages().clear();
  MoveClick(950, 0);
  EXPECT_EQ(Messages().front(), 2061u);
  EXPECT_EQ(BentWallCom.Count(), 2);
  MoveClick(1000, 1000);
  EXPECT_EQ(BentWallCom.Count(), 3);
  MoveClick(1000, 1000);  // the last point again finishes
  std::vector<ElementObject> walls = OfType("TKMD:壁（平面）");
  ASSERT_EQ(walls.size(), 2u);
  ExpectClosedStroke(Lines(walls[0].prims[0]), {{0, -60}, {1060, -60}, {940, 60}, {0, 60}});
  ExpectClosedStroke(Lines(walls[1].prims[0]), {{1060, -60}, {1060, 1000}, {940, 1000}, {940, 60}});
  for (const ElementObject& w : walls) {
    EXPECT_EQ(w.Attr("壁厚"), "120");
    EXPECT_EQ(w.Attr("寄寸"), "60");
  }
  EXPECT_EQ(BentWallCom.Count(), 0);
}

TEST_F(BentWall, TheSideIsTakenTheExtensionsMoveBothEndsAndTheListIsBounded) {
  Menu(506);
  Type(0, 0, {{0, 120}, {2, 100}, {3, 100}}, false);
  MoveClick(0, 0);
  MoveClick(1000, 0);
  MoveClick(950, 200);  // beside the second point: taken
  EXPECT_EQ(BentWallCom.Count(), 3);
  ViewControl.TermCommand();
  Current();
  std::vector<ElementObject> walls = OfType("TKMD:壁（平面）");
  ASSERT_EQ(walls.size(), 2u);
  Box first = Extent(walls[0].prims[0]);
  EXPECT_NEAR(first.x1, -100, 1e-6);  // 100 before the first point
  Box last = Extent(walls[1].prims[0]);
  // The last segment runs from (1000, 0) to (950, 200): 100 beyond its end.
  const double len = std::hypot(50.0, 200.0), ux = -50 / len, uy = 200 / len;
  EXPECT_NEAR(last.y2, 200 + 100 * uy + 60 * std::fabs(ux), 1e-6);

  // One click alone cannot finish; the 1000th point is not taken.
  Menu(506);
  MoveClick(0, 0);
  Messages().clear();
  MoveClick(0, 0);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().front(), 2064u);
  for (int i = 1; i < 999; ++i) BentWallCom.LButtonUp(i * 100.0, (i % 2) * 100.0);
  EXPECT_EQ(BentWallCom.Count(), 999);
  Messages().clear();
  BentWallCom.LButtonUp(999 * 100.0, 100.0);
  EXPECT_EQ(Messages().front(), 2062u);
  EXPECT_EQ(BentWallCom.Count(), 999);
  BentWallCom.Term();
  EXPECT_EQ(OfType("TKMD:壁（平面）").size(), 2u + 998u);
}

class Stairs : public ElementTest {
 protected:
  // Base (0, 0), width 2400, run 0 to the end, the first flight on the
  // low side at the low end.
  void Fit(int id, double run = 7500, bool fifth = true) {
    Menu(id);
    MoveClick(0, 0);
    MoveClick(2400, 0);
    MoveClick(1200, 0);
    MoveClick(1200, run);
    if (fifth) MoveClick(100, 100);
  }
  static double& Work(const char* section, int i) { return ELM_Setting(section, "work", i); }
};

TEST_F(Stairs, TheTurningStairFitsBetweenTheFivePoints) {
  Fit(541);
  std::vector<ElementObject> s = OfType("TKMD:階段（平面）");
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(s[0].prims.size(), 3u);
  EXPECT_EQ(Current().PrimAt(s[0].prims[0])->LStyle, 2);
  ExpectClosedStroke(Lines(s[0].prims[0]), {{0, 0}, {0, 7500}, {2400, 7500}, {2400, 0}});
  ExpectClosedStroke(Lines(s[0].prims[1]), {{1100, 2050}, {1100, 5450}, {1300, 5450}, {1300, 2050}});
  std::vector<Segment> treads = Lines(s[0].prims[2]);
  ASSERT_EQ(treads.size(), 20u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const double b = 2250 + i * 3000.0 / 9;
    EXPECT_NEAR(treads[i].y1, b, 1e-6);
    EXPECT_NEAR(treads[i].x1, 0, 1e-6);
    EXPECT_NEAR(treads[i].x2, 1100, 1e-6);
    EXPECT_NEAR(treads[10 + i].y1, b, 1e-6);
    EXPECT_NEAR(treads[10 + i].x1, 1300, 1e-6);
    EXPECT_NEAR(treads[10 + i].x2, 2400, 1e-6);
  }
  EXPECT_EQ(s[0].Attr("オブジェクト名").substr(0, 4), "STE:");
  EXPECT_EQ(s[0].Attr("階段タイプ"), "折り返し");
  EXPECT_EQ(s[0].Attr("段数１"), "10");
  EXPECT_EQ(s[0].Attr("段数１長"), "3000.0");
  EXPECT_EQ(s[0].Attr("Ｐ１"), "2250.0");
  EXPECT_EQ(s[0].Attr("Ｐ４"), "2250.0");
  EXPECT_EQ(s[0].Attr("Ｐ７"), "200.0");
  EXPECT_EQ(s[0].Attr("階"), "");  // not written
  EXPECT_EQ(StairTurnCom.m_count, 0);  // ready for the next
}

TEST_F(Stairs, LandingLinesNoFrameAndACoincidentPoint) {
  Menu(541);
  Type(0, 0, {{4, 3}}, false);
  Work("階段(折り返し)", 3) = 2;
  MoveClick(0, 0);
  Messages().clear();
  MoveClick(0, 0);
  EXPECT_EQ(Messages().front(), 2090u);
  EXPECT_EQ(StairTurnCom.m_count, 1);
  MoveClick(2400, 0);
  MoveClick(1200, 0);
  MoveClick(1200, 7500);
  MoveClick(100, 100);
  std::vector<ElementObject> s = OfType("TKMD:階段（平面）");
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(s[0].prims.size(), 2u);  // the well and the lines
  std::vector<Segment> lines = Lines(s[0].prims[1]);
  ASSERT_EQ(lines.size(), 23u);
  const Segment want[3] = {{1200, 5450, 1200, 7500}, {1100, 5450, 0, 7500}, {1300, 5450, 2400, 7500}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(lines[20 + i].x1, want[i].x1, 1e-6);
    EXPECT_NEAR(lines[20 + i].y1, want[i].y1, 1e-6);
    EXPECT_NEAR(lines[20 + i].x2, want[i].x2, 1e-6);
    EXPECT_NEAR(lines[20 + i].y2, want[i].y2, 1e-6);
  }
}

// A flight of one tread line draws it at its start; one of none draws none.
TEST_F(Stairs, AOneLineFlightAndAnEmptyOne) {
  Work("階段(折り返し)", 0) = 1;
  Work("階段(折り返し)", 1) = 0;
  Fit(541);
  std::vector<ElementObject> s = OfType("TKMD:階段（平面）");
  ASSERT_EQ(s.size(), 1u);
  std::vector<Segment> treads = Lines(s[0].prims.back());
  ASSERT_EQ(treads.size(), 1u);
  EXPECT_NEAR(treads[0].x1, 0, 1e-6);
  EXPECT_NEAR(treads[0].y1, 2250, 1e-6);
  EXPECT_NEAR(treads[0].x2, 1100, 1e-6);
  EXPECT_NEAR(treads[0].y2, 2250, 1e-6);
}

TEST_F(Stairs, TheRoundedLandingCutsItsDiagonalsAndTheStraightStairLeavesOutItsEnds) {
  Work("階段(折り返しＲ付き)", 2) = 2;
  Fit(542);
  std::vector<ElementObject> r = OfType("TKMD:階段（平面）");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Attr("階段タイプ"), "折り返しＲ付");
  EXPECT_EQ(Count(r[0].prims[0], 5), 1);  // the landing arc
  std::vector<Segment> lines = Lines(r[0].prims[2]);
  ASSERT_EQ(lines.size(), 22u);
  for (int i = 20; i < 22; ++i) {
    // The landing: centre (1200, 6300), radius 1200.
    EXPECT_NEAR(std::hypot(lines[i].x2 - 1200, lines[i].y2 - 6300), 1200, 1e-6);
    EXPECT_GT(lines[i].y2, 6300);
  }

  // The run as long as the flight: Ｐ１ 0, the lines on both run ends go.
  Menu(543);
  Type(0, 0, {{0, 15}, {1, 4000}}, false);
  Fit(543, 4000);
  std::vector<ElementObject> s = OfType("TKMD:階段（平面）");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].Attr("階段タイプ"), "片方向");
  EXPECT_EQ(s[1].Attr("Ｐ１"), "0.0");
  EXPECT_EQ(s[1].Attr("段数２"), "");
  std::vector<Segment> treads = Lines(s[1].prims.back());
  ASSERT_EQ(treads.size(), 13u);
  for (const Segment& t : treads) EXPECT_GT(t.y1, 0);
}

TEST_F(Stairs, PresetsTheParameterBoxAndTheAngle) {
  EXPECT_EQ(StairTurnCom.PresetLabel(1), "階段１(P1:1500 P2:200 P4:1500 P5:1200 P7:200 ４方枠:あり)");
  EXPECT_EQ(StairTurnRCom.PresetLabel(1), "階段１(P1:1500 P2:200 P4:1500 P7:200 ４方枠:あり)");
  EXPECT_EQ(StairStraightCom.PresetLabel(1), "階段１(段数:15 段数長:4000 Ｐ１:1000 ４方枠:あり)");
  Fit(541, 7500, false);
  StairTurnCom.ShortCut(5003);
  EXPECT_EQ(StairTurnCom.Value("Ｐ３"), 2800);  // the run kept
  EXPECT_EQ(StairTurnCom.Value("Ｐ６"), 2400 - 1200);
  EXPECT_EQ(StairTurnCom.m_autoFit, 0);
  Type(0, 0, {{0, 12.9}, {4, 101}}, false);
  EXPECT_EQ(StairTurnCom.Value("段数１"), 12);
  EXPECT_EQ(StairTurnCom.Value("段数３"), 2);  // preset 3's, 101 ignored
  Type(0, 0, {{4, 50}}, false);
  EXPECT_EQ(StairTurnCom.Value("段数３"), 50);
  // The parameter block holds every working value and comes back whole.
  char block[600] = {};
  ASSERT_EQ(StairTurnCom.SaveParams(block), 506);
  char straight[300] = {};
  EXPECT_EQ(StairStraightCom.SaveParams(straight), 238);
  const double p3 = StairTurnCom.Value("Ｐ３");
  DRW_ResetCommandSettings();
  EXPECT_EQ(StairTurnCom.LoadParams(block, 505), 0);
  EXPECT_NE(StairTurnCom.Value("段数１"), 12);
  EXPECT_EQ(StairTurnCom.LoadParams(block, 506), 506);
  EXPECT_EQ(StairTurnCom.Value("段数１"), 12);
  EXPECT_EQ(StairTurnCom.Value("Ｐ３"), p3);
  EXPECT_EQ(ELM_Setting("階段(折り返し)", "no", 0), 3);
  Menu(1354);  // the shell's angle command
  EXPECT_EQ(StairTurnCom.Value("角度"), 270);
  StairTurnCom.InputAngle(1.570796327);
  EXPECT_NEAR(StairTurnCom.Value("角度"), 90, 1e-6);
  EXPECT_EQ(StairTurnCom.UseAngle(), 1);
}

// Counts beyond the segment room and preset indices out of range.
TEST_F(Stairs, CountsAreClampedAndBadIndicesIgnored) {
  short counts[4] = {5000, 5000, 0, 1};
  double lengths[9] = {1500, 3000, 200, 3000, 1500, 3000, 1200, 1200, 200};
  StairTurnCom.SetPreset(0, counts, lengths);
  short got[4] = {};
  double gl[9] = {};
  StairTurnCom.GetPreset(0, got, gl);
  EXPECT_LE(got[0] + got[1] + 3, 2200);
  EXPECT_GT(got[0], 1000);
  // An index outside 0 to 3 neither writes a preset nor fills the arrays.
  short before[4][4] = {};
  double dummy[9] = {};
  for (int i = 0; i < 4; ++i) StairTurnCom.GetPreset(i, before[i], dummy);
  const short other[4] = {3, 3, 3, 2};
  for (int index : {-1, 4, 7}) StairTurnCom.SetPreset(index, other, lengths);
  for (int i = 0; i < 4; ++i) {
    short after[4] = {};
    StairTurnCom.GetPreset(i, after, dummy);
    EXPECT_EQ(std::memcmp(after, before[i], sizeof after), 0) << i;
  }
  for (int index : {-1, 4}) {
    short untouched[4] = {-7, -7, -7, -7};
    double lengthsOut[9] = {-7};
    StairTurnCom.GetPreset(index, untouched, lengthsOut);
    EXPECT_EQ(untouched[0], -7) << index;
    EXPECT_EQ(lengthsOut[0], -7) << index;
  }

  CustmData.WriteProfileString("階段(折り返し)", "param", "5000,3000,5000,3000,3,0");
  CustmData.WriteProfileString("階段(片方向)", "param", "99999,4000,1000,0");
  DRW_ReadCommandSettings();
  Fit(541);
  Fit(543);
  std::vector<ElementObject> s = OfType("TKMD:階段（平面）");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_LE(Lines(s[0].prims.back()).size(), 2200u);
  EXPECT_GT(Lines(s[0].prims.back()).size(), 1000u);
  EXPECT_LE(Lines(s[1].prims.back()).size(), 1024u);
  EXPECT_EQ(s[1].Attr("段数"), "<none>");
  EXPECT_EQ(s[1].Attr("段数１"), "1024");

  // From a parameter block of "tkmd.sys": counts beyond any room, and no
  // number at all.
  char block[600] = {};
  ASSERT_EQ(StairTurnCom.SaveParams(block), 506);
  block[0] = char(0x30), block[1] = char(0x75);  // 段数１ 30000
  const double nan = std::nan("");
  std::memcpy(block + 8 + 8, &nan, 8);  // 段数１長
  ASSERT_EQ(StairTurnCom.LoadParams(block, 506), 506);
  Fit(541);
  s = OfType("TKMD:階段（平面）");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_LE(Lines(s[2].prims.back()).size(), 2200u);
  EXPECT_EQ(s[2].Attr("段数１"), "2197");
}

// A length far wider than an attribute's usual text, typed or read from
// the settings file, is written whole.
TEST_F(Stairs, AHugeLengthGivesAWholeText) {
  Menu(541);
  Type(0, 0, {{1, 1e30}}, false);
  Fit(541);
  CustmData.WriteProfileString("階段(片方向)", "param", "15,1e30,1000,0");
  DRW_ReadCommandSettings();
  Fit(543);
  std::vector<ElementObject> s = OfType("TKMD:階段（平面）");
  ASSERT_EQ(s.size(), 2u);
  for (const ElementObject& e : s) EXPECT_EQ(e.Attr("段数１長"), "1000000000000000019884624838656.0") << e.Attr("階段タイプ");
}

// Without command memory nothing is drawn or made, and the command idles.
TEST_F(Stairs, WithoutCommandMemoryNothingIsDrawnOrCreated) {
  ELM_FailCommandMemory(true);
  Fit(541);
  EXPECT_STREQ(ShellControl.GetErrorText(), "作業領域が確保できません。");
  ShellControl.ClearErrorText();
  Menu(506);
  MoveClick(0, 0);
  MoveClick(1000, 0);
  MoveClick(1000, 0);
  EXPECT_STREQ(ShellControl.GetErrorText(), "作業領域が確保できません。");
  ELM_FailCommandMemory(false);
  EXPECT_TRUE(OfType("TKMD:階段（平面）").empty());
  EXPECT_TRUE(OfType("TKMD:壁（平面）").empty());
  EXPECT_EQ(StairTurnCom.m_count, 0);
  EXPECT_EQ(BentWallCom.Count(), 0);
  // With memory again the next start works.
  Fit(541);
  EXPECT_EQ(OfType("TKMD:階段（平面）").size(), 1u);
}

// The size dialog: it shows the presets; OK writes them back and the
// current preset is loaded again, run kept, whether accepted or not.
TEST_F(Stairs, TheSizeDialogWritesThePresetsAndTheCurrentOneIsLoadedAgain) {
  Fit(541, 7500, false);
  std::string count, run;
  script::OnDialog("ATTR_KAIDAN1_PLANE", [&](HWND d) {
    char text[64] = {};
    GetDlgItemTextA(d, 1001, text, sizeof text);
    count = text;
    GetDlgItemTextA(d, 1005, text, sizeof text);
    run = text;
    // Preset 1's 段数１, 段数２, Ｐ１ and 段数１長.
    SetDlgItemTextA(d, 1001, "8");
    SetDlgItemTextA(d, 1002, "8");
    SetDlgItemTextA(d, 1004, "1000");
    SetDlgItemTextA(d, 1005, "2800");
    script::PressButton(d, 1);
  });
  StairTurnCom.ShortCut(5005);
  EXPECT_EQ(APP_DialogResult, 1);
  EXPECT_EQ(count, "10");
  EXPECT_EQ(run, "3000");
  short c[4] = {};
  double l[9] = {};
  StairTurnCom.GetPreset(0, c, l);
  EXPECT_EQ(c[0], 8);
  EXPECT_EQ(c[1], 8);
  EXPECT_EQ(l[0], 1000);
  EXPECT_EQ(l[1], 2800);
  EXPECT_EQ(l[2], 200);  // the rest kept
  EXPECT_EQ(StairTurnCom.Value("段数１"), 8);
  EXPECT_EQ(StairTurnCom.Value("Ｐ３"), 7500 - (1000 + 2800));
  script::OnDialog("ATTR_KAIDAN1_PLANE", [](HWND d) {
    SetDlgItemTextA(d, 1001, "3");
    script::PressButton(d, 2);
  });
  StairTurnCom.ShortCut(5005);
  EXPECT_EQ(APP_DialogResult, 0);
  EXPECT_EQ(StairTurnCom.Value("段数１"), 8);
}

// The frame by the angle and by a run given backwards.
TEST_F(Stairs, TheAngleTurnsTheStairAndABackwardRunStillSpansItsPoints) {
  struct Case {
    double angle;
    double pts[5][2];
    std::vector<std::pair<double, double>> frame;
  } cases[] = {
      // 90 degrees: the width runs along the drawing's y axis.
      {90, {{0, 0}, {0, 2400}, {0, 1200}, {-7500, 1200}, {-100, 100}},
       {{0, 0}, {-7500, 0}, {-7500, 2400}, {0, 2400}}},
      // The run's end before its start.
      {0, {{0, 0}, {2400, 0}, {1200, 7500}, {1200, 0}, {100, 100}},
       {{0, 7500}, {0, 0}, {2400, 0}, {2400, 7500}}},
      // The width point on the diagonal: the local x axis is the width's.
      {0, {{0, 0}, {2400, 2400}, {1200, 0}, {1200, 7500}, {100, 100}},
       {{0, 0}, {0, 7500}, {2400, 7500}, {2400, 0}}},
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(k);
    const size_t before = OfType("TKMD:階段（平面）").size();
    Menu(541);
    StairTurnCom.SetAngle(c.angle);
    for (const auto& p : c.pts) MoveClick(p[0], p[1]);
    std::vector<ElementObject> s = OfType("TKMD:階段（平面）");
    ASSERT_EQ(s.size(), before + 1);
    ExpectClosedStroke(Lines(s.back().prims[0]), c.frame);
    EXPECT_EQ(s.back().Attr("Ｐ１"), "2250.0");
  }
}

}  // namespace
}  // namespace elmtest
