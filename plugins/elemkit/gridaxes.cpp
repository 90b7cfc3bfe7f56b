// The grid axes laid round the plan's straight walls, the presentation
// that reveals the building's layers one after the other, and the site
// shown before the save-as command.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/api/windows.h"
#include "core/shell/shell.h"
#include "platform/kernel/profile.h"
#include "plugins/elemkit/cmdshared.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/ifc/geometry.h"

namespace {

// An absolute tolerance, applied here to angles in radians: 0.001 is about 0.06 degrees.
bool Near(double a, double b) { return std::fabs(a - b) <= 0.001; }

std::vector<double> Spans(const std::string& file, const char* key, int count) {
  if (count <= 0) return {};
  char buf[256] = {};
  GetPrivateProfileStringA("通り芯", key, "", buf, sizeof buf, file.c_str());
  // The vector gets its size before parsing because the parser writes straight into it, and is
  // then cut to the numbers really read, so that no made-up zero span follows. A count of 80 is
  // held to 50.
  std::vector<double> v(static_cast<size_t>(std::min(count, 50)), 0.0);
  v.resize(static_cast<size_t>(ELK_ParseNumberList(buf, v.data(), static_cast<int>(v.size()))));
  return v;
}

// Draws one axis as an object of its own. With lo 0 and hi 6000 the axis runs from -500 to 6500,
// the lead from 6750 to 7250, and the circle of radius 400 is centred at 7650, so that it just
// touches the lead's end. The label stands at the circle's centre.
void Axis(bool xAxis, int n, double at, double lo, double hi, short layer) {
  char label[16];
  std::snprintf(label, sizeof label, "%s%d", xAxis ? "X" : "Y", n);
  std::vector<CLI_ObjectTypeAttrTag> sys = {elk::Record(elk::kObjectNameAttr, "AXIS:", 1, 1, 1),
                                            elk::Record("通り符号", label, 1, 1, 0),
                                            elk::Record("通り芯方向", xAxis ? "Ｘ方向" : "Ｙ方向", 1, 1, 0)};
  if (CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(elk::kGridAxis)), 3, 0, sys.data(), nullptr) > 0) {
    // Drawn along y for X axes; Y axes swap the coordinates.
    auto P = [xAxis, at](double along, double* x, double* y) {
      *x = xAxis ? at : along;
      *y = xAxis ? along : at;
    };
    double x1, y1, x2, y2;
    CLI_PrimAttrTag axis{6, 0, 4, 0, 0, 0, 0}, lead{3, 0, 4, 0, 0, 0, 0}, text{3, 3, 4, 0, 0, 0, 0};
    P(lo - 500, &x1, &y1), P(hi + 500, &x2, &y2);
    CLI_CreatePrimLine(x1, y1, x2, y2, layer, axis);
    P(hi + 750, &x1, &y1), P(hi + 1250, &x2, &y2);
    CLI_CreatePrimLine(x1, y1, x2, y2, layer, lead);
    P(hi + 1650, &x1, &y1);
    CLI_CreatePrimCircle(x1, y1, 400.0, layer, lead);
    CLI_CreatePrimText(x1, y1, 0.0, label, 2, 32, layer, text);
  }
  CLI_CreateObjectEnd();
}

// Blocks the calling thread, so whatever should be seen during the pause must be painted before.
// Zero or a negative time returns at once.
void Wait(int ms) {
  if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
}

}  // namespace

// Finds the extent of the horizontal and vertical walls, then lays the axes from its lower ends by
// the spans of the settings file. The input layer is selected first because the draw layer asked
// for further down receives the axes.
int ELK_CreateGridAxes() {
  ELK_SelectInputLayer("通り芯");
  const std::string file = ELK_ElemkitIni();
  if (file.empty()) return 1;
  const int xnum = static_cast<int>(GetPrivateProfileIntA("通り芯", "XNUM", 0, file.c_str()));
  const int ynum = static_cast<int>(GetPrivateProfileIntA("通り芯", "YNUM", 0, file.c_str()));
  const std::vector<double> xs = Spans(file, "XSpan", xnum), ys = Spans(file, "YSpan", ynum);
  bool haveX = false, haveY = false;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  std::vector<LONG> walls;
  // The scan is run to its end before any wall is read, so reading corners and dimensions cannot
  // disturb it.
  if (CLI_ScanObjectType(1, const_cast<char*>(elk::TypeName(elk::kWall))) > 0)
    for (LONG o = CLI_GetObjectNext(); o > 0; o = CLI_GetObjectNext()) walls.push_back(o);
  for (LONG o : walls) {
    elk::Quad q;
    if (!elk::ReadQuadCorners(o, &q)) continue;
    const elk::WallDims d = elk::ReadWallDims(o, q);
    elk::Pt start;
    double angle = 0;
    elk::QuadAxis(d.length, d.thickness, q, &start, &angle);
    // A horizontal wall may have been drawn in either direction, hence 0, half a turn and a full
    // turn. Its start point is enough, since y is the same along its whole length. Slanted walls
    // match neither test and do not count.
    if (Near(angle, 0) || Near(angle, 3.141592654) || Near(angle, 6.283185307)) {
      // The flag lets the first wall set both limits: walls at 1000 and 5000 give 1000 to 5000,
      // where a plain minimum would keep the initial 0.
      ymin = haveY ? std::min(ymin, start.y) : start.y;
      ymax = haveY ? std::max(ymax, start.y) : start.y;
      haveY = true;
    } else if (Near(angle, 1.570796327) || Near(angle, 4.712388981)) {
      xmin = haveX ? std::min(xmin, start.x) : start.x;
      xmax = haveX ? std::max(xmax, start.x) : start.x;
      haveX = true;
    }
  }
  const short layer = static_cast<short>(CLI_GetDrawLayer());
  if (layer < 0) return 1;
  // X axes run across the horizontal walls' extent and stand at the
  // vertical walls' positions: without either there is nowhere to put them.
  if (haveX && haveY) {
    int n = 0;
    // With xmin 0, XNUM 3 and spans 4000 and 5000, X1 stands at 0, X2 at 4000 and X3 at 9000. The
    // largest x only bounds the Y axes' length; it does not place an X axis.
    for (double x : elk::AxisPositions(xmin, xnum, xs)) Axis(true, ++n, x, ymin, ymax, layer);
    n = 0;
    for (double y : elk::AxisPositions(ymin, ynum, ys)) Axis(false, ++n, y, xmin, xmax, layer);
  }
  CLI_RedrawWindow();
  return 1;
}

int ELK_PresentLayers() {
  const std::string file = ELK_ElemkitIni();
  if (file.empty()) return 1;
  char plan[256] = {};
  GetPrivateProfileStringA("図面", "PlanName", "", plan, sizeof plan, file.c_str());
  const int wait1 = static_cast<int>(GetPrivateProfileIntA("図面", "WAIT1", 1500, file.c_str()));
  const int wait2 = static_cast<int>(GetPrivateProfileIntA("図面", "WAIT2", 1200, file.c_str()));
  // Must come before the layer changes, since those look layers up in the current plan.
  CLI_SetCurPlan(plan);
  elk::PrepareLayers("ﾃﾞﾌｫﾙﾄﾚｲﾔ", {{"通り芯", 2},
                                   {"壁", 2},
                                   {"柱", 5},
                                   {"梁", 5},
                                   {"床", 5},
                                   {"天井", 5},
                                   {"屋根", 5},
                                   {"開口", 5},
                                   {"仕上げ", 5},
                                   {"敷地", 5}});
  CLI_FitWindow();
  CLI_PaintAll();
  Wait(wait1);
  // Each step is painted and flushed before the pause, as nothing is drawn while the thread
  // sleeps.
  for (const char* layer : {"柱", "梁", "開口"}) {
    ELK_SetLayerModeByName(layer, 2);
    CLI_FitWindow();
    CLI_PaintAll();
    CLI_FlushWindow();
    Wait(wait2);
  }
  // These layers are switched on together and appear with the one repaint at the end.
  for (const char* layer : {"天井", "床", "屋根", "仕上げ"}) ELK_SetLayerModeByName(layer, 2);
  ELK_SetLayerModeByName("敷地", 5);
  CLI_PaintAll();
  return 1;
}

int ELK_ShowSiteAndSaveAs() {
  ELK_SetLayerModeByName("敷地", 2);
  CLI_ExecTkmdCommand(104);
  return 1;
}
