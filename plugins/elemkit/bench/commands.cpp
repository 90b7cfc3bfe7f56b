// The element commands against the core's own:
//  - the single-swing opening command's cursor move over a plan of 10,000
//    walls against the core's hinged door command's on the same plan: 500
//    moves onto wall faces each, the wall under the cursor found and the
//    symbol previewed; at most 1.5 times;
//  - the column command's start from the plug-in command table (presets,
//    layers, parameter box) with the repaint it leaves, in a 1920 x 1080
//    view of 100,000 prims, against the core's column command's start with
//    its repaint, the layers as the column leaves them (every start after
//    the first); at most twice. The first start, which chooses and hides
//    layers and paints where they lie, against the core's start after the
//    same preparation (every layer shown again and the plan selected before
//    each of both; the core's start changes no layer); at most twice too.
// Best of five (four) runs each; "startprofile" ("firstprofile") repeats
// the plug-in's start.
//
// Run by hand, pinned: taskset -c 13 build/release/bin/bench_elemkit_commands
// (and taskset -c 13,14); "moves" or "start" runs one figure. Everything
// runs on the interface thread.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "bench/hostview.h"
#include "bench/elementplan.h"
#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/commands/params.h"
#include "core/elements/catalogue.h"
#include "core/elements/elemcom.h"
#include "core/elements/fittings.h"
#include "core/api/planlayer.h"
#include "core/shell/menus.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "plugins/elemkit/commands.h"
#include "plugins/elemkit/vrml.h"

namespace {

using benchplan::Seconds;
constexpr int kAcross = 100, kDown = 100, kMoves = 500;

struct Plan : benchplan::ElementPlan {
  Plan() {
    // 10,000 walls 1,200 long and 120 thick on a lattice 2,000 apart.
    for (int i = 0; i < kAcross; ++i)
      for (int j = 0; j < kDown; ++j) Wall(i * 2000.0, i * 2000.0 + 1200, j * 2000.0);
  }
  template <class Moved>
  double Moves(Moved move, long* hosts) {
    double best = 1e9;
    for (int run = 0; run < 4; ++run) {  // the first builds the prim index
      long found = 0;
      const double t = Seconds([&] {
        for (int k = 0; k < kMoves; ++k) {
          const int w = k * 37 % (kAcross * kDown), i = w / kDown, j = w % kDown;
          file->ClearRubber();
          found += move(i * 2000.0 + 600, j * 2000.0 + 60);
        }
      });
      if (run > 0) best = std::min(best, t);
      *hosts = found;
    }
    file->ClearRubber();
    return best;
  }
};

void Moves(bool profile) {
  Plan p;
  long coreHosts = 0, ourHosts = 0;
  FitPlaneCom.ForgetCurrent();
  FitPlaneCom.Id(511);
  FitPlaneCom.Init();
  double v[6] = {900, 0, 30, 10, 0, 1};
  FitPlaneCom.SetParam(v);
  const double core = p.Moves(
      [](double x, double y) {
        FitPlaneCom.LButtonUpMove(x, y);
        return FitPlaneCom.m_hostId >= 0 ? 1 : 0;
      },
      &coreHosts);
  FitPlaneCom.EndCommand();
  ELK_SingleSwing.Init();
  const double ours = p.Moves(
      [](double x, double y) {
        ELK_SingleSwing.LButtonUpMove(x, y);
        return ELK_SingleSwing.WallPrim() >= 0 ? 1 : 0;
      },
      &ourHosts);
  // "profile": the opening's moves again and again.
  for (int r = 0; profile && r < 200; ++r)
    p.Moves([](double x, double y) { return ELK_SingleSwing.LButtonUpMove(x, y); }, &ourHosts);
  std::printf("%-52s %9.3f ms   core door %9.3f ms   ratio %5.2f (at most 1.5)   walls found %ld / %ld of %d\n",
              "500 opening moves over 10,000 walls", ours * 1e3, core * 1e3, ours / (core > 0 ? core : 1e-12), ourHosts,
              coreHosts, kMoves);
}

// A start through the central execution and the repaint it leaves; with
// `first`, every layer shown again before each, as before the first start.
double Start(hostview::View& v, int id, bool first, int runs = 5) {
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    CLI_ExecTkmdCommand(1);  // nothing current between the runs
    if (first) {
      const short plan = CLI_GetCurPlan();
      for (LONG p = 0; p < CLI_CountLayer(plan); ++p) CLI_SetLayerMode(plan, p, static_cast<char>(p == 0 ? 1 : 2));
      CLI_SetCurPlan(plan);
    }
    UpdateWindow(v.hv);
    const double t = benchutil::Now();
    CLI_ExecTkmdCommand(id);
    UpdateWindow(v.hv);
    best = std::min(best, benchutil::Now() - t);
  }
  return best;
}

// The plug-in looks for its settings file at every start, and remembers
// that it is missing only once its folder has been unchanged for a second
// (a change within the same tick of the folder's clock would not show):
// straight after a link of this program that folder is newer, and every
// start would look through it again for another spelling, doubling the
// start. A user's plug-in folder is older; the run waits until this one is.
void SettleSettingsFolder() {
  const std::string folder = winpath::LinuxOf(ELK_SettingsFolder().c_str());
  for (int k = 0; k < 40; ++k) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || st.st_mtime + 2 <= time(nullptr)) return;
    usleep(100000);
  }
}

void Starts(const std::string& profile) {
  SettleSettingsFolder();
  hostview::View v;
  if (!hostview::Start(v, "bench_elemkit_commands")) _exit(1);
  hostview::Make(v, {400, 250, 1});  // 100,000 prims
  // The building's layers beside the drawn one: the start chooses and
  // hides among them.
  CLI_SetCurPlan(const_cast<char*>("1F"));
  const short plan = CLI_GetCurPlan();
  for (const char* name : {"ﾃﾞﾌｫﾙﾄﾚｲﾔ", "柱", "壁", "梁", "床", "天井", "屋根", "開口", "仕上げ", "敷地"}) {
    CLI_LayerStruct layer{};
    std::snprintf(layer.Name, sizeof layer.Name, "%s", name);
    layer.Mode = 2;
    layer.Scale = 1;
    layer.PaperNo = 6;
    layer.Orientation = 2;
    layer.Width = 420, layer.Length = 297;
    if (CLI_InsertLayer(plan, &layer, 1) < 0) std::printf("  the layer %s could not be made\n", name);
  }
  CLI_SetCurPlan(plan);
  v.FullRepaint();
  constexpr unsigned kColumnId = kFirstPluginCommand + 950;
  CLI_AddCommand(kColumnId, 1, static_cast<void*>(&ELK_Column), nullptr, nullptr, const_cast<char*>(""));
  const double full = v.BestFull(3);
  // "startprofile" / "firstprofile": the plug-in's start again and again.
  if (!profile.empty()) Start(v, static_cast<int>(kColumnId), profile == "firstprofile", 2000);
  const double core = Start(v, 501, false), firstCore = Start(v, 501, true);
  const double firstOurs = Start(v, static_cast<int>(kColumnId), true);
  const double ours = Start(v, static_cast<int>(kColumnId), false);
  // The plug-in's start really chose and hid layers (the core's changes none).
  std::printf("  after the start: drawing on 柱 %s, 壁 hidden %s\n",
              CLI_GetDrawLayer() == CLI_GetLayerIdx(nullptr, const_cast<char*>("柱")) ? "yes" : "NO",
              CLI_GetLayerMode(CLI_GetCurPlanName(), const_cast<char*>("壁")) == 5 ? "yes" : "NO");
  hostview::Report("column start and its repaint, 100,000 prims", ours, "core column", core, 2);
  hostview::Report("the first start (layers chosen and hidden)", firstOurs, "core column", firstCore, 2);
  std::printf("  (a full repaint of the view: %.3f ms; the core's column start repaints nothing)\n", full * 1e3);
  std::fflush(stdout);
  benchutil::RemoveFolder(v.dir);
  _exit(0);  // the application's close asks questions nobody answers here
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  std::printf("processors (affinity): %d   threads: 1 (everything on the interface thread)\n",
              kernel::ProcessorCount());
  if (only.empty() || only == "moves" || only == "profile") Moves(only == "profile");
  if (only.empty() || only == "start" || only == "startprofile" || only == "firstprofile")
    Starts(only == "start" ? "" : only);
  return 0;
}
