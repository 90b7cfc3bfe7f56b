// A person puts a door into a wall and makes a partial region of a room
// outline, from the "建築作図" menu of the main window: the door follows
// the wall under the pointer, the region's finish button opens the region
// dialog, whose classification becomes the region's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/api/primdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/user/presenter.h"

namespace {

using namespace x11app;

std::vector<LONG> OfType(const char* type) { return ViewObjectsOf(type); }

std::string Attr(LONG object, const char* name) {
  int n = 0;
  CLI_ObjectTypeAttrTag* a = nullptr;
  if (CLI_GetObjectSystemAttr(object, &n, &a) == 0)
    for (int k = 0; k < n; ++k)
      if (std::string(a[k].Name) == name) return a[k].Value;
  return "<none>";
}

// Whether the lines of the object's prims span the point, in drawing units.
bool Spans(LONG object, double x, double y) {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  if (CLI_StartObjectPrim(object) != 0) return false;
  std::vector<LONG> prims;
  for (LONG p; (p = CLI_GetObjectPrim()) >= 0;) prims.push_back(p);
  for (LONG p : prims) {
    double v[7];
    if (CLI_StartPrimData(p) != 0) continue;
    for (char k; (k = CLI_GetPrimData(v)) != 0;)
      if (k == 2)
        for (int e = 0; e < 4; ++e) lo[e % 2] = std::min(lo[e % 2], v[e]), hi[e % 2] = std::max(hi[e % 2], v[e]);
  }
  return lo[0] <= x && x <= hi[0] && lo[1] - 1 <= y && y <= hi[1] + 1;
}

POINT ViewPoint(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return POINT{sx, sy};
}

Step TypeInto(const char* title, int field, const std::string& text) {
  const std::string t = title;
  return Step{"type into " + t,
              [t, field, text] {
                HWND dlg = FindWindowA(nullptr, t.c_str());
                HWND edit = dlg ? GetDlgItem(dlg, field) : nullptr;
                if (!edit) return std::string();
                RECT r, wr;
                GetWindowRect(edit, &r);
                GetWindowRect(dlg, &wr);
                RECT a = present::ShownArea(dlg);
                return x11test::KeysFor(text) + ShownWindow(t.c_str()) + "xdotool mousemove --window $D " +
                       N(r.left + 4 - wr.left - a.left) + " " + N(r.top + 6 - wr.top - a.top) +
                       " sleep 0.2 click --repeat 3 1 sleep 0.2 type --delay 60 '" + text + "'";
              },
              [t, field, text] {
                HWND dlg = FindWindowA(nullptr, t.c_str());
                char got[64] = "";
                if (dlg) GetDlgItemTextA(dlg, field, got, sizeof got);
                return text == got;
              }};
}

// A button of a dialog clicked where it is drawn, found by its id (the
// region dialog's captions carry their mnemonics).
Step ButtonById(const char* title, int id, std::function<bool()> done) {
  const std::string t = title;
  auto commands = [t, id]() -> std::string {
    HWND top = FindWindowA(nullptr, t.c_str());
    HWND button = top ? GetDlgItem(top, id) : nullptr;
    if (!button) return "";
    RECT r, wr;
    GetWindowRect(button, &r);
    GetWindowRect(top, &wr);
    RECT a = present::ShownArea(top);
    const long x = (r.left + r.right) / 2 - wr.left - a.left, y = (r.top + r.bottom) / 2 - wr.top - a.top;
    return ShownWindow(t.c_str(), "B") + "xdotool mousemove --window $B " + N(x) + " " + N(y) + " sleep 0.2 click 1";
  };
  return Step{"click button " + std::to_string(id) + " of " + t, commands, std::move(done)};
}

void DoorAndRegion(Session& s) {
  ASSERT_TRUE(APP_IsCommandBuilt(511));
  ASSERT_TRUE(APP_IsCommandBuilt(563));
  // A wall long enough for the door: its ends in drawing units.
  double ax = 0, ay = 0, bx = 0, by = 0;
  s.ViewWindow()->ScreenToWorld(80, 300, &ax, &ay);
  s.ViewWindow()->ScreenToWorld(560, 300, &bx, &by);
  ASSERT_GT(bx - ax, 3000);
  ASSERT_TRUE(
      DrawByMenu(s, "建築作図", {"壁"}, {{80, 300}, {560, 300}}, [] { return OfType("TKMD:壁（平面）").size() == 1; }));
  // Onto the wall's upper face, then a click there: the door in the wall.
  const double mid = (ax + bx) / 2, face = ay + 50;
  std::vector<Step> door = MenuPathSteps(s, "建築作図", {"建具", "片側開き"});
  ASSERT_FALSE(door.empty());
  door.push_back(ClicksInView(s, "the door on the wall's face", {ViewPoint(s, mid, face)},
                              [] { return OfType("TKMD:片側開き（平面）").size() == 1; }));
  ASSERT_TRUE(s.Run(door));
  const LONG d = OfType("TKMD:片側開き（平面）")[0];
  EXPECT_EQ(Attr(d, "開口巾１"), "800");
  EXPECT_EQ(Attr(d, "配置原点"), "中央");
  EXPECT_TRUE(Spans(d, mid, face)) << "the door lies in the wall where it was clicked";

  // A room outline, picked for the region; the finish button opens the
  // region dialog.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"多角形", "長方形・対角"}, {{150, 100}, {350, 220}}));
  const char* dialog = "部分領域設定";
  std::vector<Step> region = MenuPathSteps(s, "建築作図", {"部分領域", "領域作成"});
  ASSERT_FALSE(region.empty());
  region.push_back(ClicksInView(s, "the room outline", {{250, 100}}, [] { return TopShows("部分領域"); }));
  region.push_back(ButtonStep(s, "部分領域", "終了", [dialog] { return TopShows(dialog); }));
  region.push_back(TypeInto(dialog, 101, "A"));
  region.push_back(ButtonById(dialog, 1, [] { return OfType("TKMD:部分領域").size() == 1; }));
  ASSERT_TRUE(s.Run(region));
  const LONG r = OfType("TKMD:部分領域")[0];
  EXPECT_EQ(Attr(r, "区分"), "A");
  EXPECT_EQ(Attr(r, "面積計算方法"), "加算");
}

TEST(X11Fittings, APersonPutsADoorInAWallAndMakesARegion) { InChild("fittings", false, DoorAndRegion); }

}  // namespace
