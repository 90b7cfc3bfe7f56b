// The building-element plug-in's input commands as a person reaches them:
// ｴﾚﾒﾝﾄｷｯﾄ → 梁, a click, a press with a drag to the side and the release;
// the right button's preset menu with "梁２" taken and a second girder
// placed; ｴﾚﾒﾝﾄｷｯﾄ → 角柱 and a click; a wall of the core's 壁 command and
// ｴﾚﾒﾝﾄｷｯﾄ → 片開き clicked onto it. The elements are painted where they
// lie and carry the kinds and sizes the IFC export reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/database/windowdata.h"
#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"

namespace {

using namespace x11app;

const char* const kGirder = "TKMD:梁（平面）";
const char* const kColumn = "TKMD:角柱（平面）";
const char* const kWall = "TKMD:壁（平面）";
const char* const kDoor = "TKMD:片側開き（平面）";

std::string SystemAttr(LONG object, const char* name) {
  int n = 0;
  CLI_ObjectTypeAttrTag* a = nullptr;
  if (CLI_GetObjectSystemAttr(object, &n, &a) == 0)
    for (int k = 0; k < n; ++k)
      if (std::string(a[k].Name) == name) return a[k].Value;
  return "";
}

std::string FirstParameter() {
  char text[32] = "";
  if (APP_ShellBars.paramBox) GetDlgItemTextA(APP_ShellBars.paramBox, IDC_PARAM_1, text, sizeof text);
  return text;
}

// The corners of the object's outline (its first prim's line ends).
std::vector<std::pair<double, double>> Outline(LONG object) {
  std::vector<std::pair<double, double>> out;
  if (CLI_StartObjectPrim(object) < 0) return out;
  const LONG prim = CLI_GetObjectPrim();
  double d[16];
  if (prim < 0 || CLI_StartPrimData(prim) < 0) return out;
  while (CLI_GetPrimData(d) == PRIMDATA_LINE) out.emplace_back(d[2], d[3]);
  return out;
}

// The view points in the middle of each side of the object's outline.
std::vector<POINT> SideMiddles(Session& s, LONG object) {
  const auto corners = Outline(object);
  std::vector<POINT> out;
  for (size_t k = 0; k < corners.size(); ++k) {
    const auto& a = corners[k];
    const auto& b = corners[(k + 1) % corners.size()];
    int sx = 0, sy = 0;
    s.ViewWindow()->WorldToScreen((a.first + b.first) / 2, (a.second + b.second) / 2, &sx, &sy, 1);
    out.push_back(s.InView(sx, sy));
  }
  return out;
}

std::string At(Session& s, POINT view) {
  const POINT p = s.InView(view.x, view.y);
  return "mousemove --window $W " + N(p.x) + " " + N(p.y);
}

// A click at the start, a press at the end, a drag and the release.
Step GirderStep(Session& s, POINT start, POINT end, POINT side, size_t girders) {
  return Step{"a girder drawn",
              [&s, start, end, side] {
                return "xdotool " + At(s, start) + " sleep 0.2 click 1 sleep 0.3 " + At(s, end) + " sleep 0.3 " +
                       At(s, end) + " sleep 0.2 mousedown 1 sleep 0.2 " +
                       At(s, POINT{(end.x + side.x) / 2, (end.y + side.y) / 2}) + " sleep 0.2 " + At(s, side) +
                       " sleep 0.2 mouseup 1";
              },
              [girders] { return ViewObjectsOf(kGirder).size() == girders; }};
}

void ElementCommands(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "建築作図", {"ｴﾚﾒﾝﾄｷｯﾄ", "梁"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  // The girder starts with its first preset: 梁巾 300 in the box.
  steps.back().done = [] { return x11test::MenuWindows().empty() && FirstParameter() == "300"; };
  steps.push_back(GirderStep(s, POINT{120, 160}, POINT{420, 160}, POINT{300, 260}, 1));
  // 取り消し, then 梁１ to 梁４ (the separator is passed over): the second.
  steps.push_back(Step{"the preset menu",
                       [&s] {
                         return "xdotool " + At(s, POINT{300, 330}) + " sleep 0.3 click 3";
                       },
                       [] { return x11test::MenuWindows().size() == 1; }});
  steps.push_back(Step{"梁２", [] { return std::string("xdotool key Down Down Down sleep 0.2 key Return"); },
                       [] { return x11test::MenuWindows().empty() && FirstParameter() == "400"; }});
  steps.push_back(GirderStep(s, POINT{120, 330}, POINT{420, 330}, POINT{420, 330}, 2));
  ASSERT_TRUE(s.Run(steps)) << "box: " << FirstParameter() << ", girders: " << ViewObjectsOf(kGirder).size();

  const std::vector<LONG> girders = ViewObjectsOf(kGirder);
  ASSERT_EQ(girders.size(), 2u);
  EXPECT_EQ(SystemAttr(girders[0], "梁巾"), "300");
  EXPECT_EQ(SystemAttr(girders[1], "梁巾"), "400");
  EXPECT_EQ(SystemAttr(girders[1], "寄寸"), "100");
  EXPECT_EQ(SystemAttr(girders[0], "オブジェクト名").rfind("GIR:", 0), 0u);
  ASSERT_EQ(Outline(girders[0]).size(), 4u);  // a closed outline of four sides

  // A column where a person clicks: the second preset, 600 square.
  ASSERT_TRUE(
      DrawByMenu(s, "建築作図", {"ｴﾚﾒﾝﾄｷｯﾄ", "角柱"}, {{560, 250}}, [] { return ViewObjectsOf(kColumn).size() == 1; }));
  const LONG column = ViewObjectsOf(kColumn)[0];
  EXPECT_EQ(SystemAttr(column, "Ｘ方向寸法"), "600");
  EXPECT_EQ(SystemAttr(column, "オブジェクト名").rfind("SCOL:", 0), 0u);

  // A wall drawn by the core's own command takes a single-swing door: the
  // pointer moved onto it, a click.
  ASSERT_TRUE(
      DrawByMenu(s, "建築作図", {"壁"}, {{120, 420}, {560, 420}}, [] { return ViewObjectsOf(kWall).size() == 1; }));
  steps = MenuPathSteps(s, "建築作図", {"ｴﾚﾒﾝﾄｷｯﾄ", "片開き"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(Step{"the door placed on the wall",
                       [&s] {
                         return "xdotool " + At(s, POINT{330, 440}) + " sleep 0.3 " + At(s, POINT{340, 421}) +
                                " sleep 0.3 " + At(s, POINT{340, 420}) + " sleep 0.3 click 1";
                       },
                       [] { return ViewObjectsOf(kDoor).size() == 1; }});
  ASSERT_TRUE(s.Run(steps)) << "doors: " << ViewObjectsOf(kDoor).size();
  const LONG door = ViewObjectsOf(kDoor)[0];
  EXPECT_EQ(SystemAttr(door, "開口巾１"), "900");
  EXPECT_EQ(SystemAttr(door, "オブジェクト名").rfind("PKATA:", 0), 0u);

  // Ink along the sides of every element, none in an empty corner.
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  std::vector<POINT> points;
  for (LONG o : {girders[0], girders[1], column, door})
    for (POINT p : SideMiddles(s, o)) points.push_back(p);
  points.push_back(s.InView(c.right - 40, 40));
  const std::vector<int> ink = InkNear(s, "elements", s.InView(c.right - 5, 5), points);
  ASSERT_EQ(ink.size(), points.size());
  for (size_t k = 0; k + 1 < ink.size(); ++k) EXPECT_GT(ink[k], 0) << "side " << k;
  EXPECT_EQ(ink.back(), 0);
}

TEST(X11ElemkitCommands, GirdersWithAPresetAColumnAndADoorInACoreWallAreDrawnAndPainted) {
  InChild("elemcmds", true, ElementCommands);
}

}  // namespace
