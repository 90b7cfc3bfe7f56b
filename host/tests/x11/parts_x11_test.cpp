// The parts library as a person works it on a virtual X display: 汎用作図 →
// 部品配置 shows the library sheet; the group clicked in its plan list and
// OK bring the parts file into the drawing view; a click on the part picks
// it and the person's own drawing comes back; two clicks, the second after
// the angle typed into the parameter box, place two copies where clicked;
// undo by its key takes the last one away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "core/api/objects.h"
#include "core/api/primcreate.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/commands/partsplace.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/user/propsheet.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// The view pixel of a drawing point of the view's window.
POINT PixelOf(double x, double y) {
  CTkmdView* view = APP_GetView();
  POINT p{0, 0};
  if (view && FileWindowList.SetCurWindow(view->m_windowId) == 0) CurWindow->PlotToDevice(x, y, &p);
  return p;
}

// The drawing point of a view pixel, as a click there gives it.
void PointOf(POINT pixel, double* x, double* y) {
  // Two known points give the scale and origin of the view's transform.
  const POINT a = PixelOf(0, 0), b = PixelOf(1000, 1000);
  *x = (pixel.x - a.x) * 1000.0 / (b.x - a.x);
  *y = (pixel.y - a.y) * 1000.0 / (b.y - a.y);
}

// The commands that click the row of the plan list on the shown sheet.
std::string ClickPlanRow(int row) {
  HWND sheet = FindWindowA(nullptr, "部品配置");
  HWND page = sheet ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr;
  HWND list = page ? GetDlgItem(page, 1019) : nullptr;
  RECT item{};
  if (!list || !IsWindowVisible(sheet) || SendMessageA(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&item)) == LB_ERR)
    return "";
  POINT mid{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(list, &mid);
  RECT wr;
  GetWindowRect(sheet, &wr);
  RECT a = present::ShownArea(sheet);
  return ShownWindow("部品配置") + "xdotool mousemove --window $D " + N(mid.x - wr.left - a.left) + " " +
         N(mid.y - wr.top - a.top) + " sleep 0.2 click 1";
}

// The pen lines of the live prims of the view's project that belong to
// objects of type TKMD:部品.
std::vector<ViewLine> PlacedLines() {
  std::vector<ViewLine> out;
  CAD_FileData* f = ViewFile();
  if (!f) return out;
  char type[64];
  for (LONG i = 0; i < f->CountPrim(); ++i) {
    const CAD_PrimRec* r = f->PrimAt(i);
    if (!r || (r->Flags & PRIM_DELETE)) continue;
    f->SetCurPrim(i);
    const LONG object = f->GetCurPrimObject();
    if (object <= 0) continue;
    f->SetCurObject(object);
    if (f->GetObjectTypeName(static_cast<int16_t>(f->GetCurObjectType()), type) != 0 ||
        std::string(type) != "TKMD:部品")
      continue;
    f->StartPrimTrueData(i);
    double v[7];
    for (char k; (k = f->GetPrimData(v)) != 0;)
      if (k == 2) out.push_back({v[0], v[1], v[2], v[3]});
  }
  return out;
}

bool HasLineFrom(const std::vector<ViewLine>& lines, double x, double y, double tolerance) {
  for (const ViewLine& l : lines)
    if ((std::fabs(l[0] - x) <= tolerance && std::fabs(l[1] - y) <= tolerance) ||
        (std::fabs(l[2] - x) <= tolerance && std::fabs(l[3] - y) <= tolerance))
      return true;
  return false;
}

void PlaceTwice(Session& s) {
  // The person's own drawing: one line.
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{60, 60}, {120, 60}}));
  CAD_FileData* own = ViewFile();
  ASSERT_NE(own, nullptr);
  const LONG ownId = own->GetFileId();

  // The parts file, made by the program: a box of 2000 x 1000 with its
  // lower left corner at (1000, 1000) in one object, saved as a parts file
  // of the plan group "洗濯機" into the parts folder, then taken out again.
  const std::string folder = winpath::LinuxOf(CustmData.GetPartsDir());
  std::system(("mkdir -p '" + folder + "'").c_str());
  {
    const LONG before = own->CountPrim();
    CLI_ObjectTypeAttrTag none{};
    ASSERT_GT(CLI_CreateObjectStart(const_cast<char*>("TKMD:一般"), 0, 0, &none, nullptr, const_cast<char*>("一般:")), 0);
    double xs[5] = {1000, 3000, 3000, 1000, 1000}, ys[5] = {1000, 1000, 2000, 2000, 1000};
    ASSERT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
    CLI_CreateObjectEnd();
    CAD_ProjectInfo info, kept;
    own->GetInfo(&info);
    kept = info;
    std::snprintf(info.Name, sizeof info.Name, "%s", "平面系 洗濯機");
    own->SetInfo(&info);
    ASSERT_EQ(own->SaveProjectFile(winpath::ToWindows(folder + "/sentaku.kmp").c_str()), 0);
    own->SetInfo(&kept);
    for (LONG p = before; p < own->CountPrim(); ++p) own->DeletePrim(p);
  }

  // 汎用作図 → 部品配置: the sheet; its group clicked and OK.
  {
    POINT bar, item;
    bool enabled = false;
    ASSERT_TRUE(MenuItemPoints(s, "汎用作図", "部品配置", &bar, &item, &enabled));
    ASSERT_TRUE(enabled) << "部品配置 is offered";
  }
  std::vector<Step> open = MenuPathSteps(s, "汎用作図", {"部品配置"});
  ASSERT_FALSE(open.empty());
  open.back().done = [] { return FindWindowA(nullptr, "部品配置") != nullptr; };
  open.push_back(Step{"the group in the plan list", [] { return ClickPlanRow(0); }, [] {
                        HWND sheet = FindWindowA(nullptr, "部品配置");
                        return sheet && IsWindowEnabled(GetDlgItem(sheet, IDOK));
                      }});
  open.push_back(ButtonStep(s, "部品配置", "OK", [ownId] {
    return !TopShows("部品配置") && ViewFile() && ViewFile()->GetFileId() != ownId;
  }));
  ASSERT_TRUE(s.Run(open));
  ASSERT_EQ(CommandState.Command, &PartsPlaceCom);

  // A click on the box's lower edge picks the part; the own drawing is back.
  const POINT edge = PixelOf(2000, 1000);
  ASSERT_TRUE(s.Run({ClicksInView(s, "pick the part", {edge}, [ownId] {
    return ViewFile() && ViewFile()->GetFileId() == ownId && PartsPlaceCom.m_step == 1;
  })}));

  // The first copy where clicked, its box centred there.
  const POINT first{200, 200};
  ASSERT_TRUE(s.Run({ClicksInView(s, "place the first copy", {first}, [] { return PlacedLines().size() == 4; })}));
  // Where clicked: the point the click gave (snapped to the grid, within a
  // few pixels of the pixel clicked) is the centre of the copy's box.
  const double pixel = 1000.0 / std::max(1L, static_cast<long>(std::labs(PixelOf(1000, 0).x - PixelOf(0, 0).x)));
  double fx, fy;
  PointOf(first, &fx, &fy);
  const double cx1 = PartsPlaceCom.m_clickX, cy1 = PartsPlaceCom.m_clickY;
  EXPECT_NEAR(cx1, fx, 12 * pixel);
  EXPECT_NEAR(cy1, fy, 12 * pixel);
  EXPECT_TRUE(HasLineFrom(PlacedLines(), cx1 - 1000, cy1 - 500, 1e-6)) << "lower left corner of the first copy";

  // The angle typed into the parameter box, then the second copy.
  ASSERT_TRUE(s.Run({TypeIntoParamBox(s, 0, "90", [] { return std::fabs(PartsPlaceCom.m_angle - 90) < 1e-9; })}));
  const POINT second{400, 250};
  ASSERT_TRUE(s.Run({ClicksInView(s, "place the turned copy", {second}, [] { return PlacedLines().size() == 8; })}));
  double sx, sy;
  PointOf(second, &sx, &sy);
  const double cx2 = PartsPlaceCom.m_clickX, cy2 = PartsPlaceCom.m_clickY;
  EXPECT_NEAR(cx2, sx, 12 * pixel);
  EXPECT_NEAR(cy2, sy, 12 * pixel);
  // Turned a quarter about its centre: the lower left corner goes to (+500, -1000) from it.
  EXPECT_TRUE(HasLineFrom(PlacedLines(), cx2 + 500, cy2 - 1000, 1e-6)) << "the turned copy";

  // Undo by its key takes the last copy away, the first stays.
  ASSERT_TRUE(s.Do("undo by its key", "xdotool key ctrl+u", [] { return PlacedLines().size() == 4; }));
  EXPECT_TRUE(HasLineFrom(PlacedLines(), cx1 - 1000, cy1 - 500, 1e-6));
  EXPECT_FALSE(HasLineFrom(PlacedLines(), cx2 + 500, cy2 - 1000, 1e-6));
  EscapeCommand(s);
}

TEST(X11Parts, APartChosenInTheLibraryIsPlacedWhereClickedTwiceAndUndoTakesTheLastAway) {
  InChild("parts", true, PlaceTwice);
}

}  // namespace
