// A house plan set up and drawn through the dialogs a person fills: the plan
// "1F" on Ａ３ landscape with two layers from the plan and layer editing
// dialog, the grid from the span dialog, walls after preset 2 was set in the
// wall dialog, a door widened in its dialog; saved, reloaded and painted,
// and the presets in "Tkmd.ini" as other programs read them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/commands/params.h"
#include "core/elements/fittings.h"
#include "core/elements/straight.h"
#include "core/elements/tests/elementfixture.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace elmtest {
namespace {

class HousePlanByDialogs : public ElementTest {};

TEST_F(HousePlanByDialogs, PlanLayersGridWallsAndDoorSetInTheirDialogs) {
  // The plan and its two layers.
  script::OnDialog("CREATE_PLAN2", [](HWND d) {
    SetDlgItemTextA(d, 101, "1F");
    SendDlgItemMessageA(d, 104, CB_SETCURSEL, 7, 0);  // Ａ３
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(104, CBN_SELCHANGE), LPARAM(GetDlgItem(d, 104)));
    script::PressButton(d, 202);
    script::PressButton(d, 1);
  });
  for (const char* name : {"躯体", "建具"}) {
    const std::string n = name;
    script::OnDialog("CREATE_LAYER2", [n](HWND d) {
      SetDlgItemTextA(d, 101, n.c_str());
      script::PressButton(d, 1);
    });
  }
  script::OnDialog("SET_LAYER", [](HWND d) {
    script::PressButton(d, 121);
    script::PressButton(d, 131);
    script::PressButton(d, 131);
    script::PressButton(d, IDOK);
  });
  Menu(713);
  Current();
  const short plan = CLI_GetCurPlan();
  CLI_PlanStruct p{};
  for (LONG i = 0; i < CLI_CountPlan(); ++i)
    if (CLI_GetPlanId(i) == plan) CLI_GetPlan(&p, i);
  EXPECT_STREQ(p.Name, "1F");
  EXPECT_EQ(int(p.PaperNo), 7);
  EXPECT_EQ(int(p.Orientation), 2);
  ASSERT_EQ(CLI_CountLayer(plan), 2);

  // The grid from the span dialog, placed at the origin.
  AnswerGrid("6000", "4000");
  Menu(525);
  MoveClick(0, 0);
  ASSERT_EQ(OfType("TKMD:通り芯").size(), 4u);

  // Preset 2 of the walls set to 150 / 75 in the wall dialog, then chosen.
  Menu(505);
  script::OnDialog("ATTR_WALL_PLANE", [](HWND d) {
    SetDlgItemTextA(d, 1022, "150");
    SetDlgItemTextA(d, 1023, "75");
    script::PressButton(d, 1);
  });
  WallCom.ShortCut(5005);
  WallCom.ShortCut(5002);
  const double corners[5][2] = {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}, {0, 0}};
  for (int i = 0; i < 4; ++i)
    TwoPoints(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1], corners[i + 1][0],
              corners[i + 1][1]);

  // The hinged door's preset 1 widened to 900 in its dialog, then placed in
  // the lower wall (faces 75 either side of its axis).
  Menu(511);
  script::OnDialog("ATTR_FIT_KATA_PLANE", [](HWND d) {
    SetDlgItemTextA(d, 1038, "900");
    script::PressButton(d, 1);
  });
  FitPlaneCom.ShortCut(5005);
  FitPlaneCom.ShortCut(5001);
  Step(1500, 90);
  MoveClick(1500, 30);
  if (CommandState.Command) CommandState.Command->Term();
  Current();
  ASSERT_EQ(OfType("TKMD:片側開き（平面）").size(), 1u);
  EXPECT_EQ(OfType("TKMD:片側開き（平面）")[0].Attr("開口巾１"), "900");

  const std::vector<ElementObject> drawn = Objects();
  const std::string path = Win(dir_ + "/house.kmd");
  ASSERT_EQ(Current().SaveProjectFile(path.c_str()), 0);
  ASSERT_EQ(Current().LoadProjectFile(path.c_str(), 0), 0);
  const std::vector<ElementObject> walls = OfType("TKMD:壁（平面）");
  ASSERT_FALSE(walls.empty());
  for (const ElementObject& w : walls) {
    EXPECT_EQ(w.Attr("壁厚"), "150");
    EXPECT_EQ(w.Attr("寄寸"), "75");
  }
  EXPECT_EQ(Objects().size(), drawn.size());

  // Painted: ink on the lower wall's band beside the door.
  int ox = 0, oy = 0;
  const std::string png = PaintToPng(-1500, -2000, 7500, 5500, &ox, &oy);
  ASSERT_FALSE(png.empty());
  auto at = [&](double x, double y) {
    int sx = 0, sy = 0;
    CurWindow->WorldToScreen(x, y, &sx, &sy, 1);
    return std::to_string(sx + ox) + "," + std::to_string(sy + oy);
  };
  const std::vector<std::string> inked = Python(
      "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
      "for a in sys.argv[2:]:\n  x,y=[int(v) for v in a.split(',')]\n  ground=im.getpixel((x+40,y+40))\n"
      "  print(sum(1 for i in range(x-3,x+4) for j in range(y-3,y+4) "
      "if 0<=i<im.width and 0<=j<im.height and im.getpixel((i,j))!=ground))",
      "'" + png + "' " + at(4500, 75) + " " + at(6000, 2000) + " " + at(1500, 2000));
  ASSERT_EQ(inked.size(), 3u);
  EXPECT_NE(inked[0], "0") << "lower wall";
  EXPECT_NE(inked[1], "0") << "right wall";
  EXPECT_EQ(inked[2], "0") << "mid-room";

  // The presets as written at unload, read by another program.
  DRW_WriteCommandSettings();
  const std::vector<std::string> read = Python(
      "import sys,configparser\nc=configparser.ConfigParser(interpolation=None,strict=False)\nc.optionxform=str\n"
      "c.read(sys.argv[1],encoding='cp932')\n"
      "for s,k in [('壁','type_2'),('壁','no'),('片側開き(平面)','type_1')]:\n"
      "  print(c.get(s,k,fallback='<missing>'))",
      "'" + Config("qzPlugins/Tkmd.ini") + "'");
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], "150.00,75.00");
  EXPECT_EQ(read[1], "2");
  EXPECT_EQ(read[2].substr(0, 7), "900.00,");
}

}  // namespace
}  // namespace elmtest
