// The measuring dialogs and the area measurement on large projects of the
// started shell (headless, its dialogs answered by scripts), each against
// the plain work it must not exceed by much:
//  - The element usage count (610, "APL_ELEMCOUNT") over 500,000 drawing
//    elements on 300 layers of three plans, with 25,000 objects of 200
//    types, from the menu until its close: at most 1.5 times a plain walk
//    over the same elements.
//  - The partial-area sum (609, "SUM_AREA") over 5,000 regions, sorted and
//    subtotalled by division, floor and room, from the menu until its
//    close: at most 3 times computing the regions' areas alone (the best
//    of three passes), at the first opening (every stored area written
//    back, the dialog's pages and glyphs taken for the first time: cold) and
//    at the second (warm); and per region, 50,000 regions at most twice
//    5,000. The areas side runs after the openings and is warm; its first
//    pass is printed beside the best.
//  - The area measurement (606) by rectangle over 200 closed splines
//    against 20: the time per spline at most twice.
// The dimension paint of the same issue is bench_dimensions.
//
// Run by hand: build/release/bin/bench_measuring [count|area|area-small|spline]
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/hostview.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/primcreate.h"
#include "core/api/primdata.h"
#include "core/commands/measure.h"
#include "core/commands/measurearea.h"
#include "core/dialogs/areadlgs.h"
#include "core/shell/globals.h"
#include "core/shell/viewctl.h"
#include "platform/kernel/cpus.h"
#include "platform/user/script.h"

namespace {

using hostview::Report;
using hostview::View;

template <class F>
double Seconds(F&& f) {
  const double t = benchutil::Now();
  f();
  return benchutil::Now() - t;
}

// ----- The element usage count -----

constexpr int kLayersPerPlan = 100, kPlans = 3, kTypes = 200;
constexpr int kCountPrims = 125000, kSegments = 4;  // 500,000 elements
constexpr int kEveryObject = 5;                     // a fifth of the prims in objects

void ElementCount(View& v) {
  floorplan::Plan p = hostview::Empty(v, 6000, 6000);
  CAD_FileData& f = *p.f;
  // Build made plan "1F" with one layer; it gets its other 99 and two plans more.
  CAD_PlanRec built{};
  f.GetPlan(&built, 0);
  std::vector<int16_t> plans = {built.Id};
  for (int k = 1; k < kPlans; ++k) {
    CAD_PlanRec plan{};
    std::snprintf(plan.Name, sizeof plan.Name, "%dF", k + 1);
    plans.push_back(int16_t(f.InsertPlan(&plan, -1)));
  }
  for (int k = 1; k < kPlans * kLayersPerPlan; ++k) {
    CAD_LayerRec l{};
    std::snprintf(l.Name, sizeof l.Name, "L%03d", k);
    l.Mode = 2;
    l.Scale = 1.0;
    const LONG layer = f.InsertLayer(&l);
    CAD_PlanLayer e{};
    e.PlanId = plans[size_t(k / kLayersPerPlan)];
    e.LayerId = layer;
    e.Mode = 2;
    f.InsertPlanLayer(e.PlanId, &e, -1);
  }
  std::vector<short> types;
  for (int t = 0; t < kTypes; ++t) {
    std::string name = "BENCH:種類" + std::to_string(t), def = "種類" + std::to_string(t) + ":";
    types.push_back(CLI_SetObjectType(&name[0], &def[0]));
  }
  const LONG layers = f.CountLayer();
  for (int i = 0; i < kCountPrims; ++i) {
    if (i % kEveryObject == 0) {
      const LONG o = CLI_InsertObject(types[size_t(i / kEveryObject % kTypes)]);
      f.SetCurObject(o);
    } else {
      f.SetCurObject(0);
    }
    const LONG prim = floorplan::NewPrim(p.f, 1, int16_t(i % layers));
    const double x = (i % 350) * 15.0 - 2800, y = (i / 350) * 15.0 - 2800;
    f.AppendPoint(POINT_DATA | POINT_MOVE, x, y);
    for (int k = 1; k <= kSegments; ++k) f.AppendPoint(POINT_DATA | POINT_LINE, x + k * 2.0, y + k % 2);
    f.RefreshPrimExtent(prim);
  }
  f.SetCurObject(0);
  f.SetUndo();
  hostview::Current(p);
  // The plain walk: every prim made current, its elements read and counted.
  long elements = 0;
  auto walk = [&] {
    elements = 0;
    double d[10];
    for (LONG q = 0; q < CLI_CountPrim(); ++q) {
      if (CLI_SetCurPrim(q) != 0 || CLI_StartPrimData(q) != 0) continue;
      for (char kind; (kind = CLI_GetPrimData(d)) != 0;) elements += kind == 2;
    }
  };
  std::string first;
  double open = 1e9, plain = 1e9;
  for (int run = 0; run < 3; ++run) {  // in turns, so that the machine's load falls on both
    script::OnDialog("APL_ELEMCOUNT", [&](HWND dlg) {
      char line[256] = {};
      SendMessageA(GetDlgItem(dlg, 1004), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
      first = line;
      script::PressButton(dlg, 2);
    });
    open = std::min(open, Seconds([] { CLI_ExecTkmdCommand(610); }));
    hostview::Current(p);
    plain = std::min(plain, Seconds(walk));
  }
  script::Reset();
  char what[128];
  std::snprintf(what, sizeof what, "element count, %ld lines, %ld layers, %d types", elements, long(layers), kTypes);
  Report(what, open, "plain walk", plain, 1.5);
  // The first line counts the lines: "線分　　　： n".
  const size_t at = first.rfind(' ');
  std::printf("  %-54s %s\n", "  lines the dialog counted", at == std::string::npos ? "?" : first.c_str() + at + 1);
}

// ----- The partial-area sum -----

CLI_ObjectTypeAttrTag Attr(const char* name, const std::string& value) {
  CLI_ObjectTypeAttrTag a{};
  std::snprintf(a.Name, sizeof a.Name, "%s", name);
  std::snprintf(a.Value, sizeof a.Value, "%s", value.c_str());
  return a;
}

struct AreaTimes {
  double first = 0, second = 0, plain = 0, plainFirst = 0;
  size_t listed = 0;
  long firstPages = 0, secondPages = 0;  // fresh memory pages each opening took
};

long MinorFaults() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// n regions, each a rectangle of its own size with its label, divisions,
// floors and rooms repeating, one in seven subtracting.
AreaTimes AreaSum(View& v, int n) {
  const int side = int(std::ceil(std::sqrt(double(n))));
  floorplan::Plan p = hostview::Empty(v, side * 5000.0 + 2000, side * 5000.0 + 2000);
  std::vector<LONG> outlines;
  for (int i = 0; i < n; ++i) {
    const double x = (i % side) * 5000.0, y = (i / side) * 5000.0;
    const double w = 1000 + i % 37 * 100, h = 800 + i % 23 * 100;
    std::vector<CLI_ObjectTypeAttrTag> sys = {
        Attr("区分", "区分" + std::to_string(i % 7)), Attr("階", std::to_string(i % 9 + 1) + "F"),
        Attr("部屋", "室" + std::to_string(i % 41)), Attr("面積", "0"), Attr("面積計算方法", i % 7 == 3 ? "減算" : "加算")};
    if (CLI_CreateObjectStart(const_cast<char*>(kAreaRegionType), int(sys.size()), 0, sys.data(), nullptr,
                              const_cast<char*>("部分領域:")) <= 0)
      break;
    double xs[5] = {x, x + w, x + w, x, x}, ys[5] = {y, y, y + h, y + h, y};
    outlines.push_back(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0));
    char label[] = "居室";
    CLI_CreatePrimText(x + w / 2, y + h / 2, 0, label, 2, 2, 0, 0);
    CLI_CreateObjectEnd();
  }
  p.f->SetUndo();
  MSR_AreaSumBoxes = MSR_AreaBoxes();
  MSR_AreaSumBoxes.division = MSR_AreaSumBoxes.floor = MSR_AreaSumBoxes.room = MSR_AreaSumBoxes.total = 1;
  AreaTimes t;
  auto open = [&] {
    script::OnDialog("SUM_AREA", [&](HWND dlg) {
      t.listed = size_t(GetWindowTextLengthA(GetDlgItem(dlg, 101)));
      script::PressButton(dlg, 1);
    });
    hostview::Current(p);
    return Seconds([] { CLI_ExecTkmdCommand(609); });
  };
  const long faults0 = MinorFaults();
  t.first = open();
  const long faults1 = MinorFaults();
  t.second = open();
  t.firstPages = faults1 - faults0;
  t.secondPages = MinorFaults() - faults1;
  hostview::Current(p);
  // The areas alone, the best of three: a pass that the machine's load
  // slowed does not stand for the work.
  double sum = 0;
  auto areas = [&] {
    for (LONG q : outlines) {
      double a = 0;
      if (CLI_CalcPrimArea(q, &a) >= 0) sum += std::fabs(a);
    }
  };
  t.plain = 1e9;
  for (int run = 0; run < 3; ++run) {
    const double pass = Seconds(areas);
    if (run == 0) t.plainFirst = pass;
    t.plain = std::min(t.plain, pass);
  }
  script::Reset();
  return t;
}

void AreaSums(View& v, bool big50000) {
  const AreaTimes small = AreaSum(v, 5000);
  char what[128];
  std::snprintf(what, sizeof what, "area sum, 5,000 regions, first opening (%zu bytes)", small.listed);
  Report(what, small.first, "areas alone", small.plain, 3);
  Report("area sum, 5,000 regions, second opening", small.second, "areas alone", small.plain, 3);
  // The openings run first in the process, the areas after them on memory
  // the openings have touched: the first pass of the areas beside the best,
  // for what a colder comparison would give.
  std::printf("  %-54s %.3f ms (best %.3f ms): first opening %.2f times it\n", "  areas alone, first pass",
              small.plainFirst * 1e3, small.plain * 1e3, small.first / small.plainFirst);
  std::printf("  %-54s %ld and %ld\n", "  fresh pages of the first and second opening", small.firstPages,
              small.secondPages);
  if (!big50000) return;
  const AreaTimes big = AreaSum(v, 50000);
  std::snprintf(what, sizeof what, "area sum, 50,000 regions, first opening (%zu bytes)", big.listed);
  Report(what, big.first, "areas alone", big.plain, 3);
  Report("area sum, per region 50,000 against 5,000, first", big.first / 50000, "per region", small.first / 5000, 2);
  Report("area sum, per region 50,000 against 5,000, second", big.second / 50000, "per region", small.second / 5000,
         2);
}

// ----- The area by rectangle over closed splines -----

double g_measured = 0;  // the sum the result dialog is given

// The rectangle's measurement over n closed splines of 24 points.
double SplineAreas(View& v, int n, double* area) {
  floorplan::Plan p = hostview::Empty(v, n * 300.0 + 400, 600);
  for (int i = 0; i < n; ++i) {
    p.f->SetCurObject(0);
    floorplan::NewPrim(p.f, 1);
    std::vector<double> xs, ys;
    for (int k = 0; k <= 24; ++k) {
      const double a = (k % 24) * 6.283185307 / 24, r = 100 + (k % 2) * 20;
      xs.push_back(i * 300.0 + r * std::cos(a)), ys.push_back(r * std::sin(a));
    }
    CLI_DrawSpline(LONG(xs.size()), xs.data(), ys.data());
    p.f->RefreshPrimExtent(p.f->CountPrim() - 1);
  }
  p.f->SetUndo();
  hostview::Current(p);
  // The result dialog is the same for any count: it is left out of the
  // time, and the sum it would show is taken instead.
  void (*shown)() = MSR_ShowSurveyResult;
  MSR_ShowSurveyResult = [] { g_measured = SurveyAreaCom.m_area; };
  g_measured = 0;
  SurveyAreaCom.m_mode = CAD_SurveyAreaComClass::kRectangle;
  SurveyAreaCom.Id(606);
  SurveyAreaCom.Init();
  CommandState.Command = &SurveyAreaCom;
  SurveyAreaCom.LButtonUp(-300, -300);
  const double t = Seconds([&] { SurveyAreaCom.LButtonUp(n * 300.0, 300); });
  *area = g_measured;
  MSR_ShowSurveyResult = shown;
  ViewControl.EndCommand(0);
  return t;
}

void Splines(View& v) {
  double a20 = 0, a200 = 0;
  double t20 = 1e9, t200 = 1e9;
  for (int run = 0; run < 3; ++run) {
    t20 = std::min(t20, SplineAreas(v, 20, &a20));
    t200 = std::min(t200, SplineAreas(v, 200, &a200));
  }
  char what[128];
  std::snprintf(what, sizeof what, "606 by rectangle, per spline 200 (%.3g m2) against 20 (%.3g m2)", a200 / 1e6,
                a20 / 1e6);
  Report(what, t200 / 200, "per spline", t20 / 20, 2);
}

}  // namespace

int main(int argc, char** argv) {
  // One part alone when named: count, area (area-small: 5,000 regions only), spline.
  const std::string only = argc > 1 ? argv[1] : "";
  auto Runs = [&](const char* part) { return only.empty() || only == part; };
  View v;
  if (!hostview::Start(v, "bench_measuring")) return 1;
  // The measuring dialogs and commands run on the interface thread alone.
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  if (Runs("count")) ElementCount(v);
  if (Runs("area") || only == "area-small") AreaSums(v, only != "area-small");
  if (Runs("spline")) Splines(v);
  std::fflush(stdout);
  benchutil::RemoveFolder(v.dir);
  // The application is left as it is: its close asks questions a benchmark
  // has no one to answer.
  _exit(0);
}
