/*
 * Drives the measuring commands 603 to 607 as a user would, by menu ids, clicks and keys in the
 * drawing view, and checks the figures they report. The results are read from the SURVEY_RES
 * dialog: a scripted handler copies its texts into the fixture's last_ and closes it, so the click
 * that completes a measurement returns with the answer already stored. Refusals are checked by
 * message number and by the count of dialogs staying the same. Figures are drawn in millimetres,
 * while areas are reported in square metres.
 */
#include <cmath>
#include <string>
#include <utility>

#include "core/api/selection.h"
#include "core/commands/lines.h"
#include "core/commands/measure.h"
#include "core/commands/measurearea.h"
#include "core/commands/tests/shapefixture.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

// Returns 0 for an id it does not take, which the last test relies on.
int MSR_DispatchMeasureCommand(int id);

namespace {

using cmdtest::ShapeTest;

// A line of the result dialog: its label and its result.
using Line = std::pair<std::string, std::string>;

// What the result dialog showed.
struct Result {
  // Counts the dialogs of one test. The texts below keep their old values after a refused click,
  // so only this number tells that no new dialog came up.
  int shown = 0;
  std::string label1, result1, label2, result2;
  // Whether the second result control is visible. This is asked of the window itself, since a
  // hidden control can still hold text.
  bool second = false;
  Line First() const { return {label1, result1}; }
  Line Second() const { return {label2, result2}; }
};

class Measure : public ShapeTest {
 protected:
  // The default is whole numbers; tests that need decimals set their own count before the click
  // that measures.
  void SetUp() override {
    ShapeTest::SetUp();
    CustmData.SetRoundSurvey(0);
    script::OnDialog("SURVEY_RES", [this](HWND dlg) { Read(dlg); }, false);
  }
  // The handler captures this fixture, so it is dropped before the base class takes the view down.
  void TearDown() override {
    script::Reset();
    ShapeTest::TearDown();
  }
  // Runs while the dialog is open. Texts and visibility must be read before the button press at
  // the end, which closes it.
  void Read(HWND dlg) {
    auto Text = [&](int id) {
      char t[256] = {};
      GetDlgItemTextA(dlg, id, t, sizeof t);
      return std::string(t);
    };
    ++last_.shown;
    last_.label1 = Text(1039), last_.result1 = Text(1042);
    last_.label2 = Text(1041), last_.result2 = Text(1043);
    last_.second = IsWindowVisible(GetDlgItem(dlg, 1043)) != 0;
    script::PressButton(dlg, 2);
  }
  // The centre, the vector of the major half axis and the eccentricity, not the ratio of the axes.
  LONG AddEllipse(double cx, double cy, double vx, double vy, double e) {
    return AddPrim([&](CAD_FileData& f) { f.DrawEllipse(cx, cy, vx, vy, e); });
  }
  Result last_;
};

TEST_F(Measure, TheDistanceOfTwoPointsWithItsXAndYParts) {
  ASSERT_TRUE(Starts(603, &SurveyDistanceCom));
  EXPECT_TRUE(Shown(2270));
  MoveClick(0, 0);
  EXPECT_TRUE(Shown(2271));
  Click(0, 0);  // the first point again
  EXPECT_TRUE(Shown(2272));
  EXPECT_EQ(last_.shown, 0);
  // The refused click kept the first point, so this one completes the pair: a 3-4-5 triangle with
  // a length of 5000.
  MoveClick(3000, 4000);
  ASSERT_EQ(last_.shown, 1);
  EXPECT_EQ(last_.First(), Line("２点間の長さ", "5000㎜"));
  EXPECT_EQ(last_.Second(), Line("X距離, Y距離", "3000, 4000 ㎜"));
  EXPECT_TRUE(last_.second);
  // Nothing is drawn; the command waits for the next measurement.
  EXPECT_TRUE(LivePrims().empty());
  EXPECT_EQ(CommandState.Command, &SurveyDistanceCom);
  EXPECT_EQ(SurveyDistanceCom.m_state, 0);

  struct Case {
    const char* name;
    int decimals;
    double x, y;
    const char* shown;
  } cases[] = {
      {"two decimals", 2, 2.718, 0, "2.72㎜"},
      {"none", 0, 2.718, 0, "3㎜"},
      {"within 0.001 is nothing", 2, 0.0005, 0.0005, "0.00㎜"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CustmData.SetRoundSurvey(static_cast<uint8_t>(c.decimals));
    MoveClick(0, 0);
    MoveClick(c.x, c.y);
    // Each expected text differs from the one before it, so a result left over from the previous
    // case would fail here. The last distance, about 0.0007, is still reported and not refused as
    // the same point.
    EXPECT_EQ(last_.result1, c.shown);
  }
}

TEST_F(Measure, ThePrimitiveLengthOfEveryKindOfFigure) {
  CustmData.SetRoundSurvey(2);
  AddPolyline({{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}, {0, 0}});
  // A hatched figure with an inner loop counts its outline alone.
  const LONG hatched = AddPolyline({{10000, 0}, {13000, 0}, {13000, 2000}, {10000, 2000}, {10000, 0}, {10500, 500},
                                    {12500, 500}, {12500, 1500}, {10500, 1500}, {10500, 500}});
  // The pattern set on the stored prim is what makes it hatched. Its inner loop of 2000 by 1000
  // would add 6000 to the outline's 10000.
  Current().PrimAt(hatched)->Pattern = kPattern;
  AddCircle(20000, 0, 1000);
  // From 0 backwards by a quarter turn to 270°, so the middle of the arc is at 315°, where the
  // case clicks. The length is 1000 × π/2 = 1570.80.
  AddPrim([](CAD_FileData& f) { f.DrawArc(30000, 0, 1000, 0, 4.712388981, -1.570796327); });
  AddPrim([](CAD_FileData& f) { f.DrawRay(0, 8000, 1000, 8000); });
  ASSERT_TRUE(Starts(604, &SurveyPrimLengthCom));
  EXPECT_TRUE(Shown(2280));
  struct Case {
    const char* name;
    double x, y;
    const char* shown;
  } cases[] = {
      {"closed polyline", 1500, 0, "10000.00㎜"},
      {"hatched outline", 11500, 0, "10000.00㎜"},
      {"circle", 21000, 0, "6283.19㎜"},
      {"arc sweeping backwards", 30707.10678, -707.10678, "1570.80㎜"},
      {"infinite line", 500, 8000, "［無限線］"},
  };
  int shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Click(c.x, c.y);
    ASSERT_EQ(last_.shown, ++shown);
    EXPECT_EQ(last_.First(), Line("ﾌﾟﾘﾐﾃｨﾌﾞの延べ長さ", c.shown));
    EXPECT_FALSE(last_.second);
  }
  Click(5000, 5000);  // nothing there
  EXPECT_EQ(last_.shown, shown);
  EXPECT_EQ(CommandState.Command, &SurveyPrimLengthCom);
}

TEST_F(Measure, TheAreaAPrimitiveEncloses) {
  CustmData.SetRoundSurvey(3);
  AddPolyline({{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}, {0, 0}});
  AddCircle(10000, 0, 1000);
  // A circular segment: a quarter arc and its chord from the arc's end back
  // to its start; the same chord drawn the other way is no outline.
  AddPrim([](CAD_FileData& f) {
    // The arc runs from (21000, 0) to (20000, 1000) and the chord leads back. The area is the
    // quarter disc less the triangle, 0.785 - 0.5 = 0.285.
    f.DrawArc(20000, 0, 1000, 0, 1.570796327, 1.570796327);
    f.DrawLine(20000, 1000, 21000, 0);
  });
  AddPrim([](CAD_FileData& f) {
    f.DrawArc(30000, 0, 1000, 0, 1.570796327, 1.570796327);
    f.DrawLine(31000, 0, 30000, 1000);
  });
  // A fan is closed by its own two radii and needs no chord: π/4 = 0.785.
  AddPrim([](CAD_FileData& f) { f.DrawFan(40000, 0, 1000, 0, 1.570796327, 1.570796327); });
  AddPolyline({{50000, 0}, {51000, 0}, {51000, 1000}});  // open
  ASSERT_TRUE(Starts(606, &SurveyAreaCom));
  ASSERT_EQ(SurveyAreaCom.m_mode, CAD_SurveyAreaComClass::kSingle);
  EXPECT_TRUE(Shown(2300));
  struct Case {
    const char* name;
    double x, y;
    const char* shown;  // null: refused
  } cases[] = {
      {"closed rectangle", 2000, 0, "12.000㎡"},
      {"circle", 11000, 0, "3.142㎡"},
      {"circular segment", 20707.10678, 707.10678, "0.285㎡"},
      {"chord the wrong way", 30707.10678, 707.10678, nullptr},
      {"fan", 40707.10678, 707.10678, "0.785㎡"},
      {"open polyline", 50500, 0, nullptr},
  };
  int shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, message 2303 from the wrong chord could pass for the open polyline's own
    // refusal.
    cmdtest::Messages().clear();
    Click(c.x, c.y);
    if (c.shown) {
      ASSERT_EQ(last_.shown, ++shown);
      EXPECT_EQ(last_.First(), Line("面積", c.shown));
      EXPECT_FALSE(last_.second);
    } else {
      EXPECT_EQ(last_.shown, shown);
      EXPECT_TRUE(Shown(2303));
    }
  }
}

TEST_F(Measure, APolylineOfNineHundredNinetyNinePointsIsMeasuredWhole) {
  // Far more segments than a fixed list of 1000 entries holds.
  std::vector<std::pair<double, double>> pts;
  double expected = 0;
  for (int i = 0; i < 998; ++i) {
    const double a = 6.283185307179586 * i / 998;
    pts.push_back({10000 * std::cos(a), 5000 * std::sin(a)});
  }
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& p = pts[i];
    const auto& q = pts[(i + 1) % pts.size()];
    // The shoelace sum, in square millimetres. It is positive because the points run
    // counter-clockwise.
    expected += (p.first * q.second - q.first * p.second) / 2;
  }
  pts.push_back(pts.front());
  ASSERT_EQ(pts.size(), 999u);
  AddPolyline(pts);
  CustmData.SetRoundSurvey(4);
  Menu(606);
  // The middle of the first segment, since the drawn edge is the chord and not the ellipse itself.
  Click((pts[0].first + pts[1].first) / 2, (pts[0].second + pts[1].second) / 2);
  EXPECT_FALSE(Shown(2303));
  ASSERT_EQ(last_.shown, 1);
  // stod stops at the unit. Four decimals of a square metre are steps of 100 square millimetres,
  // which sets the tolerance.
  EXPECT_NEAR(std::stod(last_.result1) * 1000000.0, expected, 100.0);
}

TEST_F(Measure, TheAreaOfClickedPointsAndOfEveryPrimitiveInARectangle) {
  CustmData.SetRoundSurvey(2);
  Menu(606);
  Key(1365);  // F9: the clicked region
  ASSERT_EQ(SurveyAreaCom.m_mode, CAD_SurveyAreaComClass::kRegion);
  EXPECT_TRUE(Shown(2301));
  for (auto p : std::vector<std::pair<double, double>>{{0, 0}, {1000, 0}, {1000, 1000}, {5000, 5000}})
    MoveClick(p.first, p.second);
  // Four points and the three segments between them. Back Space takes a point together with its
  // segment, hence 5 afterwards.
  EXPECT_EQ(SurveyAreaCom.m_count, 7);
  Key(2003);  // the stray point goes
  EXPECT_EQ(SurveyAreaCom.m_count, 5);
  MoveClick(0, 1000);
  Key(2012);  // End closes the list
  ASSERT_EQ(last_.shown, 1);
  EXPECT_EQ(last_.result1, "1.00㎡");
  EXPECT_EQ(SurveyAreaCom.m_count, 0);
  // A figure eight counts both lobes.
  for (auto p : std::vector<std::pair<double, double>>{{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}})
    MoveClick(p.first, p.second);
  Key(2012);
  ASSERT_EQ(last_.shown, 2);
  // Two triangles of 0.25 each. A plain signed sum would cancel to zero, as the lobes run in
  // opposite directions.
  EXPECT_EQ(last_.result1, "0.50㎡");

  // The rectangle mode from the shortcut menu: two closed outlines count,
  // an open one does not.
  AddPolyline({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}, {0, 0}});
  AddPolyline({{3000, 0}, {4000, 0}, {4000, 1000}, {3000, 1000}, {3000, 0}});
  AddPolyline({{5000, 0}, {6000, 0}, {6000, 1000}});
  std::vector<UINT> offered;
  // The handler notes the ids offered, with 0 for a separator, and its return value picks the
  // rectangle mode.
  script::OnPopupMenu("", [&offered](HMENU m) {
    for (int i = 0; i < GetMenuItemCount(m); ++i)
      offered.push_back(GetMenuItemID(m, i) == UINT(-1) ? 0 : GetMenuItemID(m, i));
    return 5003u;
  });
  At(60, 60, WM_RBUTTONDOWN, MK_RBUTTON);
  Drain();
  EXPECT_EQ(offered, (std::vector<UINT>{5000, 0, 5001, 5002, 5003}));
  ASSERT_EQ(SurveyAreaCom.m_mode, CAD_SurveyAreaComClass::kRectangle);
  MoveClick(-100, -100);
  EXPECT_TRUE(Shown(2306));
  MoveClick(-50, -50);  // nothing inside: the corner stays
  EXPECT_TRUE(Shown(2307));
  EXPECT_EQ(SurveyAreaCom.m_count, 1);
  // Pairs with the corner kept from (-100, -100), so the rectangle holds all three polylines: 2 +
  // 1, with the open one left out.
  MoveClick(7000, 2000);
  ASSERT_EQ(last_.shown, 3);
  EXPECT_EQ(last_.result1, "3.00㎡");
  // No prim stays selected after the measurement.
  EXPECT_EQ(CLI_CountSelectPrim(), 0);

  Key(1365);  // F9 goes round to the single primitive
  EXPECT_EQ(SurveyAreaCom.m_mode, CAD_SurveyAreaComClass::kSingle);
  Key(2011);  // F5 changes nothing
  EXPECT_EQ(SurveyAreaCom.m_mode, CAD_SurveyAreaComClass::kSingle);
}

TEST_F(Measure, TheAngleOfTwoLinesAndItsComplement) {
  AddLine(0, 0, 1000, 0);
  AddLine(0, 0, 0, 1000);
  AddLine(0, 300, 1000, 300);
  ASSERT_TRUE(Starts(605, &SurveyAngleCom));
  EXPECT_TRUE(Shown(2290));
  Click(500, 0);
  EXPECT_TRUE(Shown(2291));
  Click(600, 0);  // the same line
  EXPECT_TRUE(Shown(2292));
  Click(800, 300);  // parallel to it
  EXPECT_TRUE(Shown(2293));
  EXPECT_EQ(last_.shown, 0);
  // Both refusals left the first line picked, so this click alone completes the angle.
  Click(0, 700);
  ASSERT_EQ(last_.shown, 1);
  EXPECT_EQ(last_.First(), Line("角度１", "90°"));
  // The rest of the full turn, 360 - 90.
  EXPECT_EQ(last_.result2, "270°");
  // Counter-clockwise from the first line's ray to the second's.
  Click(0, 700);
  Click(500, 0);
  EXPECT_EQ(last_.result1, "270°");
  // A line crossing the picked one: the halves where they were picked.
  Click(500, 300);
  Click(0, 700);
  EXPECT_EQ(last_.result1, "90°");
  EXPECT_TRUE(LivePrims().size() == 3u);
}

TEST_F(Measure, TheRadiusOfACircleAndTheAxesOfAnEllipse) {
  AddCircle(0, 0, 500);
  // The half axis is 500 long, from (300, 400). With eccentricity 0.6 the minor half is 500 × √(1
  // - 0.36) = 400, and the dialog gives whole axes, 1000 and 800, though a circle gives its
  // radius.
  AddEllipse(5000, 0, 300, 400, 0.6);
  ASSERT_TRUE(Starts(607, &SurveyRadiusCom));
  EXPECT_TRUE(Shown(2310));
  Click(500, 0);
  ASSERT_EQ(last_.shown, 1);
  EXPECT_EQ(last_.First(), Line("半径", "500㎜"));
  EXPECT_FALSE(last_.second);
  Click(5300, 400);  // the end of the major axis
  ASSERT_EQ(last_.shown, 2);
  EXPECT_EQ(last_.First(), Line("長径", "1000㎜"));
  EXPECT_EQ(last_.Second(), Line("短径", "800㎜"));
  EXPECT_TRUE(last_.second);
  Click(2500, 2500);  // nothing there
  EXPECT_EQ(last_.shown, 2);
}

TEST_F(Measure, TheDispatcherTakesOnlyItsBuiltCommands) {
  // A command is running first, so that the ids not taken can be seen to leave it in place.
  ASSERT_TRUE(Starts(311, &TwoPointLineCom));
  for (int id : {601, 608, 611}) EXPECT_EQ(MSR_DispatchMeasureCommand(id), 0) << id;
  EXPECT_EQ(CommandState.Command, &TwoPointLineCom);
  Menu(603);
  EXPECT_EQ(CommandState.Command, &SurveyDistanceCom);
  EXPECT_EQ(CAD_CommandState, 1);
  Menu(607);  // its point-selection cursor
  EXPECT_EQ(CommandState.Command, &SurveyRadiusCom);
  EXPECT_EQ(CAD_CommandState, 3);
}

}  // namespace
