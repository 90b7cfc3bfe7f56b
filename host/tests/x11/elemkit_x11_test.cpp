// The building-element plug-in as a person reaches it: walls and columns
// drawn from "建築作図" on a grid, saved by File → Save As under an IFC
// name (the question about the VRML option answered Yes, the output
// options' OK), the file opened again by File → Open (the read options'
// OK) and painted, and a wall's heights edited through ｴﾚﾒﾝﾄｷｯﾄ →
// VRML属性の設定 and a click on it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/database/windowdata.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

std::vector<LONG> ObjectsOf(const char* type) { return ViewObjectsOf(type); }

// The first line element of the object's first prim.
bool FirstLine(LONG object, double v[4]) {
  if (CLI_StartObjectPrim(object) < 0) return false;
  LONG prim = CLI_GetObjectPrim();
  double d[16];
  if (prim < 0 || CLI_StartPrimData(prim) < 0 || CLI_GetPrimData(d) != PRIMDATA_LINE) return false;
  for (int k = 0; k < 4; ++k) v[k] = d[k];
  return true;
}

std::string Vrml(LONG object) {
  int n = 0;
  CLI_ObjectTypeAttrTag* a = nullptr;
  if (CLI_GetObjectUserAttr(object, &n, &a) == 0)
    for (int k = 0; k < n; ++k)
      if (std::string(a[k].Name) == "VRML:VRML変換情報") return a[k].Value;
  return "";
}

POINT ViewPoint(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return POINT{sx, sy};
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

std::string ForegroundTitle() {
  HWND h = GetForegroundWindow();
  char title[128] = {};
  if (h) GetWindowTextA(h, title, sizeof title);
  return title;
}

void SaveAndOpenIfc(Session& s) {
  const char* wall = "TKMD:壁（平面）";
  const char* column = "TKMD:角柱（平面）";
  // Two walls meeting in a corner and a column on it.
  ASSERT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{120, 300}, {420, 300}}, [&] { return ObjectsOf(wall).size() == 1; }));
  ASSERT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{120, 300}, {120, 120}}, [&] { return ObjectsOf(wall).size() == 2; }));
  ASSERT_TRUE(DrawByMenu(s, "建築作図", {"角柱（個別）"}, {{120, 300}}, [&] { return ObjectsOf(column).size() == 1; }));

  const std::string ifc = s.Dir() + "/house.ifc";
  const std::string winIfc = winpath::ToWindows(ifc);
  const std::string save = MenuClicks(s, "ﾌｧｲﾙ", "名前を付けて保存");
  ASSERT_FALSE(save.empty()) << BarTexts(s);
  std::string saveTitle;
  const bool saved = s.Run({
      Step{"File, Save As", [save] { return save; },
           [&saveTitle] {
             saveTitle = ForegroundTitle();
             return saveTitle.find("保存") != std::string::npos;
           }},
      Step{"the IFC name", [&saveTitle, winIfc] { return TypeAndReturn(saveTitle, winIfc); },
           [] { return TopShows("Tkmd-IFC"); }},
      // The VRML option is not installed: go on (Yes is the default button).
      Step{"Yes", [] { return ShownWindow("Tkmd-IFC", "D", true) + "xdotool key Return"; },
           [] { return TopShows("IFC 出力の設定"); }},
      ClickControlStep("IFC 出力の設定", 1, [ifc] { return !TopShows("IFC 出力の設定") && Exists(ifc); }),
  });
  std::string shown;
  for (const script::Shown& p : script::History()) shown += p.kind + ":" + p.caption + ":" + p.text + "\n";
  ASSERT_TRUE(saved) << shown;
  const std::string judged =
      CommandOutput("python3 '" TEKUMA_SOURCE_DIR "/plugins/elemkit/tests/data/check_step.py' '" + ifc + "' 2>&1");
  EXPECT_EQ(judged.substr(0, 3), "ok ") << judged;
  EXPECT_EQ(CommandOutput("grep -c '=IFCWALL(' '" + ifc + "'"), "2\n");
  EXPECT_EQ(CommandOutput("grep -c '=IFCCOLUMN(' '" + ifc + "'"), "1\n");

  // File → Open of the IFC file: a new project with a plan per storey.
  const std::string open = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  ASSERT_FALSE(open.empty());
  std::string openTitle;
  const bool opened = s.Run({
      Step{"File, Open", [open] { return open; },
           [&openTitle] {
             openTitle = ForegroundTitle();
             return openTitle.find("開く") != std::string::npos;
           }},
      Step{"the IFC name", [&openTitle, winIfc] { return TypeAndReturn(openTitle, winIfc); },
           [] { return TopShows("IFC 読み込みの設定") || TopShows("Tekuma"); }},
      // The drawn project is not kept in the system's own format: not now.
      Step{"No to saving the drawn project",
           [] { return TopShows("Tekuma") ? ShownWindow("Tekuma", "D", true) + "xdotool key n" : std::string("true"); },
           [] { return TopShows("IFC 読み込みの設定"); }},
      ClickControlStep("IFC 読み込みの設定", 1,
                       [&] {
                         return !TopShows("IFC 読み込みの設定") && ObjectsOf(wall).size() == 2 &&
                                ViewProject().rfind("house|", 0) == 0;
                       }),
  });
  shown.clear();
  for (const script::Shown& p : script::History()) shown += p.kind + ":" + p.caption + ":" + p.text + "\n";
  ASSERT_TRUE(opened) << shown << ViewProject();
  EXPECT_NE(ViewProject().find("Kmd-"), std::string::npos) << ViewProject();

  // The walls are painted: ink along the first wall's outline.
  std::vector<LONG> walls = ObjectsOf(wall);
  ASSERT_EQ(walls.size(), 2u);
  double line[4] = {};
  ASSERT_TRUE(FirstLine(walls[0], line));
  const POINT mid = ViewPoint(s, (line[0] + line[2]) / 2, (line[1] + line[3]) / 2);
  const POINT quarter = ViewPoint(s, (3 * line[0] + line[2]) / 4, (3 * line[1] + line[3]) / 4);
  RECT c;
  GetClientRect(s.View()->m_hWnd, &c);
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  const std::vector<int> ink =
      InkNear(s, "opened", s.InView(c.right - 5, 5), {s.InView(mid.x, mid.y), s.InView(quarter.x, quarter.y)});
  ASSERT_EQ(ink.size(), 2u);
  EXPECT_GT(ink[0], 0);
  EXPECT_GT(ink[1], 0);

  // ｴﾚﾒﾝﾄｷｯﾄ → VRML属性の設定, a click on the wall's edge, its height typed.
  std::vector<Step> edit = MenuPathSteps(s, "建築作図", {"ｴﾚﾒﾝﾄｷｯﾄ", "VRML属性の設定"});
  ASSERT_FALSE(edit.empty()) << BarTexts(s);
  edit.push_back(ClicksInView(s, "the wall", {mid}, [] { return TopShows("VRML属性の設定"); }));
  // What the field holds erased, the new height typed.
  edit.push_back(Step{"the height typed",
                      [] {
                        return ControlClick(FindWindowA(nullptr, "VRML属性の設定"), "VRML属性の設定", 1005, 6, 6,
                                            "sleep 0.2 key End key --repeat 12 --delay 20 BackSpace type --delay 60 "
                                            "'2700'");
                      },
                      [] {
                        char got[32] = "";
                        GetDlgItemTextA(FindWindowA(nullptr, "VRML属性の設定"), 1005, got, sizeof got);
                        return std::string(got) == "2700";
                      }});
  const LONG first = walls[0];
  edit.push_back(ClickControlStep(
      "VRML属性の設定", 1, [first] { return !TopShows("VRML属性の設定") && Vrml(first).rfind("2700.00 ", 0) == 0; }));
  const bool edited = s.Run(edit);
  EXPECT_TRUE(edited) << Vrml(first);
}

TEST(X11Elemkit, APlanOfWallsIsSavedAsIfcOpenedAgainAndAWallsHeightsEdited) {
  InChild("elemkit", true, SaveAndOpenIfc);
}

}  // namespace
