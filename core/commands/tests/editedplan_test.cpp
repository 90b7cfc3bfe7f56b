// A plan edited only by scripted commands: a wall line trimmed at a wall,
// a corner rounded, the room name replaced, the floor traced and a wing
// stretched; saved, loaded again and painted. An outside checker reads the
// PNG (ink at each change, none where a part was cut off or moved away)
// and the settings file written as at shut-down (the rounding radius).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/commands/params.h"
#include "core/commands/rounding.h"
#include "core/commands/stretch.h"
#include "core/commands/trace.h"
#include "core/commands/tests/elementfixture.h"
#include "core/commands/tests/paintcheck.h"
#include "core/shell/shell.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

class EditedPlan : public cmdtest::ElementTest {};

TEST_F(EditedPlan, TrimRoundReplaceTraceAndStretchSurviveSaveLoadAndPaint) {
  cmdtest::LightColourAndFont(Current());
  const short floor = CLI_SetObjectType(const_cast<char*>("TKMD:床（平面）"), const_cast<char*>("SLA:"));
  CLI_SetSystemAttType(floor, const_cast<char*>("TKMD:オブジェクト名"));
  CLI_SetSystemAttType(floor, const_cast<char*>("TKMD:床厚"));

  // The walls of a room 4000 x 3000, a partition running past the top wall
  // and the room's name.
  AddLine(0, 0, 4000, 0);
  AddLine(4000, 0, 4000, 3000);
  AddLine(4000, 3000, 0, 3000);
  AddLine(0, 3000, 0, 0);
  AddLine(2000, 0, 2000, 4000);
  AddPrim([](CAD_FileData& file) { file.DrawText(800, 1500, 0, "居間", 0); });

  Menu(223);  // the partition trimmed at the top wall
  Click(1000, 3000);
  Click(2000, 1500);
  Key(2012);

  Menu(227);  // the lower left corner rounded
  Type(0, 0, {{0, 300}}, false);
  Click(1000, 0);
  Click(0, 1500);
  Click(-2000, -2000);

  script::OnDialog("EDIT_REPLACE", [](HWND dlg) {  // the room's name
    SetDlgItemTextA(dlg, 102, "居間");
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(102, CBN_EDITCHANGE), LPARAM(GetDlgItem(dlg, 102)));
    SetDlgItemTextA(dlg, 103, "ＬＤＫ");
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(103, CBN_EDITCHANGE), LPARAM(GetDlgItem(dlg, 103)));
    script::PressButton(dlg, 106);
    script::PressButton(dlg, 2);
  });
  Menu(238);

  // The floor round the walls (the element dispatcher will start it).
  CommandState.Command = &TraceCom;
  TraceCom.Id(507);
  TraceCom.Init();
  Type(0, 0, {{0, 100}, {1, 150}}, false);
  for (auto [x, y] : {std::pair{1500.0, 0.0}, {4000.0, 1500.0}, {3000.0, 3000.0}, {0.0, 1500.0}}) Click(x, y);
  Key(2012);

  Menu(233);  // the right wing one metre wider
  Type(0, 0, {{0, 1000}, {1, 0}}, false);
  Click(3500, -500);
  Click(4500, 3500);
  Key(2012);
  Click(-3000, -3000);
  TraceCom.Id(228);

  std::string path = Win(dir_ + "/edited.kmd");
  ASSERT_EQ(Current().SaveProjectFile(path.c_str()), 0);
  ASSERT_EQ(Current().LoadProjectFile(path.c_str(), 0), 0);
  bool replaced = false, floorObject = false;
  for (LONG p : LivePrims()) {
    CAD_FileData& g = Current();
    g.StartPrimData(p);
    double v[10];
    for (char k; (k = g.GetPrimData(v)) != 0;)
      if (k == 7) replaced = replaced || std::string(g.GetPrimText()) == "ＬＤＫ";
    floorObject = floorObject || g.PrimAt(p)->Owner > 0;
  }
  EXPECT_TRUE(replaced);
  EXPECT_TRUE(floorObject);

  // Ink at each change, none where a part was cut off or moved away.
  CurWindow->ZoomRect(-1000, -1000, 6000, 4500);
  const std::vector<cmdtest::InkSpot> ink = {
      {"the trimmed partition", 2000, 1500, 1},
      {"the rounded corner", 300 - 300 * 0.70710678, 300 - 300 * 0.70710678, 1},
      {"the room's new name", 800, 1500, 24},  // its frame stands above its point
      {"the floor's outline", 1000, -100, 1},
      {"the stretched right wall", 5000, 1500, 1},
      {"the partition's cut-off part", 2000, 3600, 2},
      {"where the right wall stood", 4000, 1500, 2},
  };
  const std::vector<int> inked = cmdtest::InkAround(view_, host_, dir_ + "/edited.png", 3000, 4300, ink);
  for (size_t i = 0; i < inked.size(); ++i) {
    if (i < 5)
      EXPECT_GT(inked[i], 0) << ink[i].name;
    else
      EXPECT_EQ(inked[i], 0) << ink[i].name;
  }

  // The settings file as the shut-down writes it keeps the radius.
  DRW_WriteCommandSettings();
  const std::string ini = Config("qzPlugins/Tkmd.ini");
  const std::string reader =
      "/usr/bin/python3 -c \"import sys, configparser\nc=configparser.ConfigParser(strict=False, interpolation=None)\n"
      "c.optionxform=str\nc.read(sys.argv[1], encoding='cp932')\nprint(c['\\u89d2\\u51e6\\u7406/\\u4e38\\u3081']['SunpoParam'])\" '" + ini + "'";
  FILE* in = popen(reader.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char value[64] = {};
  ASSERT_EQ(std::fscanf(in, "%63s", value), 1);
  EXPECT_STREQ(value, "300.00");
  EXPECT_EQ(pclose(in), 0);
}

}  // namespace
