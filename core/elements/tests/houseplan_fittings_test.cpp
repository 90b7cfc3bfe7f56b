// The house plan with its door, windows and region: saved, reloaded with
// every type and text, painted, checked from outside; the door moved keeping
// its identity; the fittings' settings read by another program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/api/selection.h"
#include "core/commands/params.h"
#include "core/elements/fittings.h"
#include "core/elements/tests/elementfixture.h"
#include "platform/gdi/gdifuncs.h"

#undef GetObject

namespace elmtest {
namespace {

// Both tests drive commands through global state, so the fixture clears it before each one. The
// drawing helpers come from the base fixture.
class HousePlanFittings : public ElementTest {
 protected:
  void SetUp() override {
    ElementTest::SetUp();
    script::Reset();
    FitPlaneCom.ForgetCurrent();
  }
  // Turns an object's index in the drawing into the Id stored in its record, which the move test
  // compares before and after.
  LONG IdOf(LONG object) {
    CAD_ObjectRec r{};
    Current().GetObject(object, &r);
    return r.Id;
  }
};

TEST_F(HousePlanFittings, OpeningsAndARegionSavedReloadedPaintedAndMoved) {
  CAD_FileData& f = Current();
  CAD_ColorStruct c{};
  c.Id = 7;
  c.Red = c.Green = c.Blue = 255;
  // Writing at index Count() appends the colour. White matters because the ink checks count pixels
  // that differ from the ground.
  f.m_colors.Set(&c, f.m_colors.Count());
  ASSERT_EQ(f.m_colors.SetCur(7), 0);
  ASSERT_EQ(f.m_patterns.SetCur(0), 0);
  DrawHousePlan();
  AddOpeningsAndRegion();
  // Exactly one object of each type is required here, since the lines below take element [0]
  // without checking.
  for (const char* t : {"TKMD:片側開き（平面）", "TKMD:ＦＩＸ窓（平面）", "TKMD:円弧ＦＩＸ窓（平面）", "TKMD:部分領域"})
    ASSERT_EQ(OfType(t).size(), 1u) << t;
  EXPECT_EQ(OfType("TKMD:部分領域")[0].Attr("部屋"), "LDK");
  EXPECT_EQ(OfType("TKMD:円弧ＦＩＸ窓（平面）")[0].Attr("オブジェクト名").substr(0, 6), "PRFIX:");
  std::vector<ElementObject> drawn = Objects();

  // A fatal assertion inside the helper only leaves the helper; this wrapper stops the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(SaveLoadAndCompare(drawn));

  // Painted: the door's swing arc in the room, the glass lines inside the
  // wall bands, the region's label at the room's centre.
  int ox = 0, oy = 0;
  const std::string png = PaintToPng(-1500, -2000, 8500, 5500, &ox, &oy);
  ASSERT_FALSE(png.empty());
  // Gives "x,y,half" in image pixels: the window position shifted by the ox, oy that PaintToPng
  // returned, and the half-width of the square to examine.
  auto at = [&](double x, double y, int half) {
    int sx = 0, sy = 0;
    CurWindow->WorldToScreen(x, y, &sx, &sy, 1);
    return std::to_string(sx + ox) + "," + std::to_string(sy + oy) + "," + std::to_string(half);
  };
  // The swing arc's point is on a radius of 800 at 45 degrees about (1100, 50), as 800 * 0.7071 =
  // 565.685. The blank spot must stay last, because the checks treat the final entry as the one
  // without ink.
  struct Spot {
    const char* name;
    double x, y;
    int half;
  } spots[] = {{"swing arc", 1100 + 565.685, 50 + 565.685, 1},
               {"glass line", 4500, 4000, 1},
               {"arc glass", 7500, 2000, 1},
               {"region label", 1500, 2000, 3},
               {"empty room", 3250, 2000, 3}};  // between the partition and the stair
  std::string args = "'" + png + "' " + at(3250, 1000, 0);
  for (const Spot& s : spots) args += " " + at(s.x, s.y, s.half);
  // The first point supplies the ground colour. Each later one prints how many pixels differ from
  // it in a square of side 2 * half + 1, so half 1 examines 3 x 3. Pixels outside the image are
  // not counted, so a spot off the picture reads 0.
  const std::vector<std::string> inked = Python(
      "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
      "g=[int(v) for v in sys.argv[2].split(',')]\nground=im.getpixel((g[0],g[1]))\n"
      "for a in sys.argv[3:]:\n  x,y,h=[int(v) for v in a.split(',')]\n"
      "  print(sum(1 for i in range(x-h,x+h+1) for j in range(y-h,y+h+1) "
      "if 0<=i<im.width and 0<=j<im.height and im.getpixel((i,j))!=ground))",
      args);
  ASSERT_EQ(inked.size(), std::size(spots));
  for (size_t i = 0; i + 1 < std::size(spots); ++i) EXPECT_NE(inked[i], "0") << spots[i].name;
  EXPECT_EQ(inked.back(), "0") << spots[std::size(spots) - 1].name;

  // The door moved by the move that keeps attributes keeps its id.
  const ElementObject door = OfType("TKMD:片側開き（平面）")[0];
  const LONG id = IdOf(door.object);
  Menu(1303);
  Current().ResetSelectObject();
  CLI_SelectObject(door.object);
  Menu(242);
  Step(4500, 50);
  MoveClick(4500, 20);
  // The door is looked up afresh by type, so the check doesn't depend on the move keeping its
  // object index.
  std::vector<ElementObject> moved = OfType("TKMD:片側開き（平面）");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(IdOf(moved[0].object), id);
  EXPECT_EQ(moved[0].attrs, door.attrs);
}

// The plan fittings' sections as another program reads "Tkmd.ini" (CP932).
TEST_F(HousePlanFittings, ThePlanFittingSectionsRoundTrip) {
  Menu(513);
  // These five values return as the first five of the sliding section's "param" checked below.
  Type(0, 0, {{0, 900}, {2, 35}, {3, 5}, {4, 0}, {5, 3}}, false);
  FitPlaneCom.ShortCut(1365);
  Menu(511);
  FitPlaneCom.ShortCut(5003);
  DRW_WriteCommandSettings();
  const std::string ini = Config("qzPlugins/Tkmd.ini");
  const char* sections[7] = {"開口(平面)", "片側開き(平面)", "スイング(平面)", "引違い(平面)",
                             "折戸(平面)", "ＦＩＸ窓(平面)", "回転ドア(平面)"};
  std::string list;
  for (const char* s : sections) list += std::string(list.empty() ? "" : ",") + "'" + s + "'";
  // Key case and percent signs are kept as written, and a missing key still prints a line, so
  // later results keep their positions.
  const std::vector<std::string> read = Python(
      "import sys,configparser\nc=configparser.ConfigParser(interpolation=None,strict=False)\nc.optionxform=str\n"
      "c.read(sys.argv[1],encoding='cp932')\n"
      "for s in [" + list + "]:\n"
      "  for k in ['param','no','type_1','type_2','type_3','type_4']:\n"
      "    print(c.get(s,k,fallback='<missing>'))",
      "'" + ini + "'");
  // Seven sections of six keys, so key k of section s is at s * 6 + k: the hinged door's "no" is 1
  // * 6 + 1 = 7.
  ASSERT_EQ(read.size(), 42u);
  EXPECT_EQ(read[3 * 6], "900.00,35.00,5.00,0.00,3,2") << "sliding: width, frame, protrusion, offset, repeat, mode";
  EXPECT_EQ(read[1 * 6 + 1], "3") << "the hinged door's preset";
  EXPECT_EQ(read[1 * 6], "800.00,800.00,30.00,10.00,0.00,1");
  // Read back: every key as it was written.
  std::vector<std::string> before;
  for (const char* s : sections)
    for (const char* k : {"param", "no", "type_1", "type_2", "type_3", "type_4"}) {
      std::vector<double>* v = DRW_Param(s, k);
      ASSERT_NE(v, nullptr);
      // Only the value count and the first value are compared: six values starting with 900 become
      // "6:900.000000".
      before.push_back(std::to_string(v->size()) + ":" + std::to_string((*v)[0]));
    }
  // Without this reset the values still in memory would match even if reading the file did
  // nothing.
  DRW_ResetCommandSettings();
  DRW_ReadCommandSettings();
  size_t i = 0;
  for (const char* s : sections)
    for (const char* k : {"param", "no", "type_1", "type_2", "type_3", "type_4"}) {
      // The loops must run in the same order as those that filled "before", since i++ pairs the
      // entries by position alone.
      std::vector<double>* v = DRW_Param(s, k);
      EXPECT_EQ(std::to_string(v->size()) + ":" + std::to_string((*v)[0]), before[i++]) << s << " " << k;
    }
}

}  // namespace
}  // namespace elmtest
