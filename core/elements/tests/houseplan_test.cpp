// A small house plan drawn through the menu ids and clicks: the grid, four
// walls on its outer axes, a partition, columns at every crossing and an
// auxiliary line; saved, reloaded with every element's type and texts,
// painted, and the settings the commands keep written for other programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/commands/params.h"
#include "core/elements/tests/elementfixture.h"
#include "core/shell/defaultparams.h"
#include "platform/gdi/gdifuncs.h"

namespace elmtest {
namespace {

class HousePlan : public ElementTest {};

TEST_F(HousePlan, DrawnByMenuSavedReloadedAndPainted) {
  CAD_FileData& f = Current();
  // A light colour on the view's dark ground.
  CAD_ColorStruct c{};
  c.Id = 7;
  c.Red = c.Green = c.Blue = 255;
  f.m_colors.Set(&c, f.m_colors.Count());
  ASSERT_EQ(f.m_colors.SetCur(7), 0);
  ASSERT_EQ(f.m_patterns.SetCur(0), 0);

  DrawHousePlan();
  std::vector<ElementObject> drawn = Objects();
  auto count = [&drawn](const char* type) {
    size_t n = 0;
    for (const ElementObject& e : drawn) n += e.type == type;
    return n;
  };
  EXPECT_EQ(count("TKMD:通り芯"), 4u);
  EXPECT_EQ(count("TKMD:壁（平面）"), 6u);
  EXPECT_EQ(count("TKMD:間仕切壁（平面）"), 1u);
  EXPECT_EQ(count("TKMD:角柱（平面）"), 4u);
  EXPECT_EQ(count("TKMD:補助線"), 1u);
  EXPECT_EQ(count("TKMD:階段（平面）"), 1u);
  EXPECT_EQ(count("TKMD:円弧壁（平面）"), 1u);
  ASSERT_EQ(drawn.size(), 18u);  // and the bent wall's two

  ASSERT_NO_FATAL_FAILURE(SaveLoadAndCompare(drawn));

  // Painted: ink on every wall band, column and axis mark, none mid-room.
  int ox = 0, oy = 0;
  const std::string png = PaintToPng(-1500, -2000, 7500, 5500, &ox, &oy);
  ASSERT_FALSE(png.empty());
  auto at = [&](double x, double y, int half) {
    int sx = 0, sy = 0;
    CurWindow->WorldToScreen(x, y, &sx, &sy, 1);
    return std::to_string(sx + ox) + "," + std::to_string(sy + oy) + "," + std::to_string(half);
  };
  struct Spot {
    const char* name;
    double x, y;
  } spots[] = {{"lower wall", 1500, -40},   {"right wall", 6040, 2000}, {"upper wall", 4500, 4040},
               {"left wall", -40, 1000},    {"column", 200, 200},      {"column", 5800, 3800},
               {"axis mark", -546.5, 0},    {"axis mark", 0, -546.5},  {"partition", 3000, 1000},
               {"auxiliary line", 4500, -1500}, {"bent wall", 1000, 3060}, {"bent wall", 1560, 3250},
               {"stair tread", 4000, 500},  {"stair tread", 5000, 3500}, {"stair frame", 3500, 2000},
               {"stair frame", 4500, 3750}, {"arc wall outer face", 2249.5, 750.5},
               {"arc wall inner face", 2164.7, 835.3}};
  // No ink in the middle of the left room, nor along the middle of the
  // stair's narrow well (a few pixels wide at this zoom).
  std::string args = "'" + png + "' " + at(1500, 2000, 0) + " " + at(4500, 2000, 0);
  for (const Spot& s : spots) args += " " + at(s.x, s.y, 3);
  const std::vector<std::string> inked = Python(
      "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
      "g=[int(v) for v in sys.argv[2].split(',')]\nground=im.getpixel((g[0]+40,g[1]))\n"
      "print(sum(1 for i in range(g[0]-6,g[0]+7) for j in range(g[1]-6,g[1]+7) if im.getpixel((i,j))!=ground))\n"
      "w=[int(v) for v in sys.argv[3].split(',')]\n"
      "print(sum(1 for i in range(w[0]-1,w[0]+2) for j in range(w[1]-30,w[1]+31) if im.getpixel((i,j))!=ground))\n"
      "for a in sys.argv[4:]:\n  x,y,h=[int(v) for v in a.split(',')]\n"
      "  print(sum(1 for i in range(x-h,x+h+1) for j in range(y-h,y+h+1) "
      "if 0<=i<im.width and 0<=j<im.height and im.getpixel((i,j))!=ground))",
      args);
  ASSERT_EQ(inked.size(), 2 + std::size(spots));
  EXPECT_EQ(inked[0], "0") << "ink mid-room";
  EXPECT_EQ(inked[1], "0") << "ink in the stair's well";
  for (size_t i = 0; i < std::size(spots); ++i) EXPECT_NE(inked[i + 2], "0") << spots[i].name;
}

// What the element commands keep goes to "Tkmd.ini" in the sections and
// formats other programs read, and into the parameter set of "tkmd.sys"
// at the wall's block offset.
TEST_F(HousePlan, TheSettingsFileAndTheParameterSetHoldTheElementValues) {
  Menu(505);
  Type(0, 0, {{0, 150}, {1, 0}, {2, 25}}, false);
  ELM_Setting("角柱個別(平面)", "param", 4) = 30;
  DRW_WriteCommandSettings();
  const std::string ini = Config("qzPlugins/Tkmd.ini");
  const std::vector<std::string> read = Python(
      "import sys,configparser\nc=configparser.ConfigParser(interpolation=None,strict=False)\nc.optionxform=str\n"
      "c.read(sys.argv[1],encoding='cp932')\n"
      "for s,k in [('壁','param'),('壁','no'),('壁','type_1'),('間仕切り壁','param'),('角柱個別(平面)','param'),"
      "('丸柱(平面)','type_4'),('柱(断面)','param'),('補助線','param'),('通り芯(個別)','param')]:\n"
      "  print(c.get(s,k,fallback='<missing>'))",
      "'" + ini + "'");
  const std::vector<std::string> expected = {"150.00,0.00,25.00,0.00", "1",      "100.00,60.00",
                                             "65.00,0.00",              "500.00,500.00,60.00,60.00,30.00",
                                             "800.00,60.00,60.00",      "500.00,60.00,0.00,0.00",
                                             "500.00",                  "500.00"};
  EXPECT_EQ(read, expected);

  DRW_ParamSets().clear();
  DRW_ChooseSet("house-plan");
  ASSERT_EQ(DRW_StoreCurrentSet(), 0);
  const std::string sys = Config("qzPlugins/tkmd.sys");
  ASSERT_EQ(APP_SaveDefaultParamsAt(sys.c_str()), 0);
  int before = 0;
  for (int i = 0; i < 11; ++i) before += DRW_BlockLength(i);
  // The set record: its name, 50 lengths, then the blocks one after another;
  // the wall's block starts with its thickness and offset.
  const std::vector<std::string> blocks = Python(
      "import sys,struct\nd=open(sys.argv[1],'rb').read()\ni=d.find(b'house-plan\\0')\n"
      "L=struct.unpack_from('<50h',d,i+42)\nprint(L[11])\nprint(sum(L[:29]))\n"
      "print('%.2f,%.2f'%struct.unpack_from('<2d',d,i+42+100+sum(L[:11])))",
      "'" + sys + "'");
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0], std::to_string(DRW_BlockLength(11)));
  EXPECT_EQ(blocks[1], std::to_string(DRW_ParamSetTotal()));
  EXPECT_EQ(blocks[2], "150.00,0.00");
  DRW_ParamSets().clear();
}

// The stairs' and the arc elements' sections as other programs read them,
// and their blocks of the parameter set field by field.
TEST_F(HousePlan, StairAndArcSettingsAndBlocksReadOutside) {
  Menu(541);
  CommandState.Command->ShortCut(5003);
  Type(0, 0, {{0, 12}, {1, 3300}}, false);
  Menu(550);
  CommandState.Command->ShortCut(5003);
  DRW_WriteCommandSettings();
  const std::string ini = Config("qzPlugins/Tkmd.ini");
  const std::vector<std::string> read = Python(
      "import sys,configparser\nc=configparser.ConfigParser(interpolation=None,strict=False)\nc.optionxform=str\n"
      "c.read(sys.argv[1],encoding='cp932')\n"
      "for s,k in [('階段(折り返し)','param'),('階段(折り返し)','no'),('階段(折り返し)','type_3'),"
      "('階段(折り返しＲ付き)','param'),('階段(片方向)','param'),('階段(片方向)','type_1'),"
      "('円弧梁','param'),('円弧梁','no'),('円弧梁','type_3'),('円弧床','type_2')]:\n"
      "  print(c.get(s,k,fallback='<missing>'))",
      "'" + ini + "'");
  const std::vector<std::string> expected = {
      "12,3300.00,5,1200.00,2,0.00",
      "3",
      "13.00,5.00,2.00,1.00,1200.00,3500.00,200.00,1200.00,3500.00,1200.00,1200.00,1200.00,200.00",
      "10,3000.00,10,3000.00,0,0.00",
      "15,4000.00,1000.00,0.00",
      "15.00,1.00,1000.00,4000.00,1000.00,1200.00",
      "350.00,60.00",
      "3",
      "350.00,60.00,1",
      "150.00,0.00,1"};
  EXPECT_EQ(read, expected);

  DRW_ParamSets().clear();
  DRW_ChooseSet("house-plan");
  ASSERT_EQ(DRW_StoreCurrentSet(), 0);
  const std::string sys = Config("qzPlugins/tkmd.sys");
  ASSERT_EQ(APP_SaveDefaultParamsAt(sys.c_str()), 0);
  const std::vector<std::string> blocks = Python(
      "import sys,struct\nd=open(sys.argv[1],'rb').read()\ni=d.find(b'house-plan\\0')\n"
      "L=struct.unpack_from('<50h',d,i+42)\nat=lambda n:i+42+100+sum(L[:n])\n"
      "print(L[15],L[16],L[17],L[24])\n"
      "v=struct.unpack_from('<4h9ddh52d',d,at(15))\n"
      "print(','.join('%g'%x for x in v[:14]),v[14],','.join('%g'%x for x in v[15+26:15+39]))\n"
      "v=struct.unpack_from('<2h4ddh24d',d,at(17))\nprint(','.join('%g'%x for x in v[:8]),','.join('%g'%x for x in v[8:14]))\n"
      "for k in range(4):\n  v=struct.unpack_from('<h16d',d,at(24)+130*k)\n"
      "  print(v[0],','.join('%g'%x for x in v[1+8:1+12]))",
      "'" + sys + "'");
  const std::vector<std::string> want = {
      "506 506 238 520",
      "12,5,2,1,1200,3300,200,3000,3500,1200,1200,1200,200,0 3 13,5,2,1,1200,3500,200,1200,3500,1200,1200,1200,200",
      "15,1,1000,4000,1000,1200,0,1 15,1,1000,4000,1000,1200",
      "3 350,60,1,0",
      "1 150,60,1,0",
      "1 95,0,1,0",
      "1 180,0,1,0"};
  EXPECT_EQ(blocks, want);
  // The blocks come back whole.
  DRW_ParamSet set{};
  ASSERT_GT(DRW_PackParamSet(set.Lengths, set.Data), 0);
  DRW_ResetCommandSettings();
  EXPECT_EQ(ELM_Setting("階段(折り返し)", "work", 5), 3000);
  DRW_UnpackParamSet(set.Lengths, set.Data);
  EXPECT_EQ(ELM_Setting("階段(折り返し)", "work", 5), 3300);
  EXPECT_EQ(ELM_Setting("階段(折り返し)", "work", 7), 3000);
  EXPECT_EQ(ELM_Setting("階段(折り返し)", "param", 0), 12);
  EXPECT_EQ(ELM_Setting("円弧梁", "no", 0), 3);
  DRW_ParamSets().clear();
}

}  // namespace
}  // namespace elmtest
