// A command written on the step helper alone, driven through the view: its
// steps, its two fields and its figure are all it states; the prompts,
// Back Space, the box and its typed-value rules come from the helper.
#include <vector>

#include "core/api/drawing.h"
#include "core/commands/cmdsteps.h"
#include "core/commands/framework.h"
#include "core/commands/lines.h"
#include "core/commands/tests/shapefixture.h"
#include "core/shell/globals.h"

namespace {

using cmdtest::Messages;
using cmdtest::ShapeTest;

// A triangle through three clicked corners with a ring of circles of the
// typed radius at its last corner.
class TriangleCom : public DRW_StepComClass {
 public:
  TriangleCom() {
    m_fields = {DRW_Above("半径", &m_radius, 1.0), DRW_Whole("個数", &m_rings, 1, 5, true)};
    m_steps = {DRW_Prompt(1580), DRW_Prompt(1581), DRW_Prompt(1582, 1)};
  }
  int LButtonUp(double x, double y) override {
    m_x[m_step] = x, m_y[m_step] = y;
    if (m_step < 2) {
      Advance(x, y);
      return 0;
    }
    if (DRW_BeginFigure()) {
      CLI_DrawLine(m_x[0], m_y[0], m_x[1], m_y[1]);
      CLI_DrawLine(m_x[1], m_y[1], x, y);
      CLI_DrawLine(x, y, m_x[0], m_y[0]);
      for (int i = 1; i <= m_rings; ++i) CLI_DrawCircle(x, y, i * m_radius);
    }
    return Finished();
  }

  double m_radius = 10;
  int32_t m_rings = 1;
  double m_x[3] = {}, m_y[3] = {};
};

TriangleCom Triangle;

class StepCommand : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    Triangle.m_radius = 10, Triangle.m_rings = 1;
    ASSERT_EQ(DRW_StartCommand(&Triangle, 9001), 1);
  }
  int Kinds(int kind) {
    int n = 0;
    for (const Element& e : Only()) n += e.kind == kind;
    return n;
  }
};

TEST_F(StepCommand, TheBoxShowsTheFieldsAndTakesOnlyWhatTheyAllow) {
  ASSERT_EQ(CAD_ParamBox.Count, 2);
  EXPECT_TRUE(CAD_ParamBox.Editable(0));
  EXPECT_TRUE(CAD_ParamBox.Editable(1));
  EXPECT_FALSE(CAD_ParamBox.Shown(2));
  EXPECT_EQ(CAD_ParamBox.Values[0], 10.0);
  EXPECT_EQ(CAD_ParamBox.Values[1], 1.0);

  struct Case {
    double radius, rings, wantRadius;
    int wantRings;
  } cases[] = {
      {25, 3.7, 25, 3},   // whole numbers lose the fraction
      {1.0, 9, 25, 5},    // a radius must lie above 1; the count is brought to 5
      {0.5, -4, 25, 1},   // and up to 1
      {40, 2, 40, 2},
  };
  for (const Case& c : cases) {
    Type(0, 0, {{0, c.radius}, {1, c.rings}}, false);
    EXPECT_EQ(Triangle.m_radius, c.wantRadius) << c.radius;
    EXPECT_EQ(Triangle.m_rings, c.wantRings) << c.rings;
  }
}

TEST_F(StepCommand, EachStepShowsItsPromptAndBackSpaceReturnsAsTheStepsSay) {
  EXPECT_TRUE(Shown(1580));
  Click(0, 0);
  EXPECT_EQ(Triangle.m_step, 1);
  EXPECT_TRUE(Shown(1581));
  Click(100, 0);
  EXPECT_EQ(Triangle.m_step, 2);
  EXPECT_TRUE(Shown(1582));

  Messages().clear();
  Key(2003);  // the third step goes back to the second, with its prompt
  EXPECT_EQ(Triangle.m_step, 1);
  EXPECT_TRUE(Shown(1581));
  Messages().clear();
  Key(2003);  // the second restarts
  EXPECT_EQ(Triangle.m_step, 0);
  EXPECT_TRUE(Shown(1580));
  EXPECT_TRUE(LivePrims().empty());
}

TEST_F(StepCommand, TheThirdCornerMakesTheFigureAndTheCommandStartsOver) {
  Type(0, 0, {{0, 20}, {1, 2}}, false);
  Click(0, 0);
  Click(100, 0);
  Messages().clear();
  Click(0, 100);
  EXPECT_EQ(Kinds(2), 3);
  EXPECT_EQ(Kinds(4), 2);
  EXPECT_EQ(Triangle.m_step, 0);
  EXPECT_TRUE(Shown(1580));
  EXPECT_EQ(CommandState.Command, &Triangle);

  Click(0, 0);
  Key(2002);  // a right click or Escape leaves no half figure
  EXPECT_EQ(LivePrims().size(), 1u);
}

}  // namespace
