// A small plan drawn only by scripted commands — walls as double lines, a
// door swing as an arc, a hatched floor, a title text — saved,
// loaded again and painted; the PNG of the view, read by an outside
// checker, shows each of them.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/commands/doublelines.h"
#include "core/commands/framework.h"
#include "core/commands/tests/figurefixture.h"
#include "core/commands/tests/paintcheck.h"
#include "platform/user/script.h"

namespace {

using cmdtest::FigureTest;

class Plan : public FigureTest {};

TEST_F(Plan, ScriptedCommandsDrawAPlanThatSurvivesSaveLoadAndPaint) {
  CAD_FileData& f = Current();
  // A light colour on the view's dark ground, a font, and a hatch pattern.
  cmdtest::LightColourAndFont(f);
  CAD_PatternStruct pat{};
  std::strcpy(pat.Name, "床");
  pat.Id = 3;
  pat.RepeatX = pat.RepeatY = 100;
  if (f.m_patterns.Modify(&pat) < 0) f.m_patterns.Set(&pat, -1);
  CAD_PatFormStruct line{};
  line.FormatId = 3;
  line.Kind = 1;
  line.Value[2] = 100;
  f.m_patterns.SetFormat(&line, f.m_patterns.CountFormat());
  ASSERT_EQ(f.m_patterns.SetCur(3), 0);
  WLineContCom.Width() = 200;
  Menu(322);  // walls
  for (auto p : {std::make_pair(0.0, 0.0), {4000.0, 0.0}, {4000.0, 3000.0}, {0.0, 3000.0}}) Click(p.first, p.second);
  Key(2012);
  Menu(344);                            // the door swing: a quarter arc round the hinge
  ASSERT_EQ(DRW_AngleButton(1352), 1);  // 90 degrees
  Click(1000, 3000);
  Move(1000, 2200);
  Click(1000, 2200);
  Menu(401);  // the floor
  Click(500, 500);
  Click(3500, 2000);
  script::OnDialog("TEXT_EDIT", [](HWND d) {
    SetDlgItemTextA(d, 101, "平面図");
    script::PressButton(d, 11);
  });
  Menu(381);  // the title
  Click(2000, -700);
  Key(2002);
  ASSERT_EQ(LivePrims().size(), 4u);

  std::string path = Win(dir_ + "/plan.kmd");
  ASSERT_EQ(Current().SaveProjectFile(path.c_str()), 0);
  ASSERT_EQ(Current().LoadProjectFile(path.c_str(), 0), 0);
  std::vector<LONG> prims = LivePrims();
  ASSERT_EQ(prims.size(), 4u);
  EXPECT_EQ(Count(prims[0], PRIMDATA_WLINE), 6);
  EXPECT_EQ(Count(prims[1], PRIMDATA_ARC), 1);
  EXPECT_GT(Count(prims[2], PRIMDATA_LINE), 4);
  EXPECT_EQ(Count(prims[3], PRIMDATA_TEXT), 1);

  // The whole plan in view, painted and written out: ink where each figure
  // must show (a wall, the swing's arc, a floor hatch line between its
  // outline, the title text's box), the ground at an open spot.
  CurWindow->ZoomRect(-500, -1500, 4500, 3500);
  const std::vector<cmdtest::InkSpot> spots = {
      {"wall", 2000, -100, 2},
      {"door swing", 1000 + 800 * 0.70710678, 3000 - 800 * 0.70710678, 2},
      {"floor hatching", 2000, 1250, 40},
      {"title", 2000, -700, 12},
  };
  const std::vector<int> inked = cmdtest::InkAround(view_, host_, dir_ + "/plan.png", -300, 3300, spots);
  for (size_t i = 0; i < inked.size(); ++i) EXPECT_GT(inked[i], 0) << spots[i].name;
}

}  // namespace
