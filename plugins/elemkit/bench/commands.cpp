// The single-swing opening command's cursor move over a plan of 10,000
// walls, against the core's hinged door command's on the same plan: 500
// moves onto wall faces each, the wall under the cursor found and the
// symbol previewed; at most 1.5 times. Best of three.
//
// Run by hand, pinned: taskset -c 13 build/release/bin/bench_elemkit_commands
// (and taskset -c 13,14). Everything runs on the interface thread.
#include <algorithm>
#include <cstdio>

#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/commands/params.h"
#include "core/elements/catalogue.h"
#include "core/elements/elemcom.h"
#include "core/elements/fittings.h"
#include "platform/kernel/cpus.h"
#include "plugins/elemkit/commands.h"

namespace {

using benchplan::Seconds;

constexpr char kWall[] = "TKMD:壁（平面）";
constexpr int kAcross = 100, kDown = 100, kMoves = 500;

struct Plan : benchplan::PlanProject {
  Plan() {
    CurFile = file.get();
    DRW_ResetCommandSettings();
    ELM_RegisterElementTypes();
    // 10,000 walls 1,200 long and 120 thick on a lattice 2,000 apart.
    for (int i = 0; i < kAcross; ++i)
      for (int j = 0; j < kDown; ++j) Wall(i * 2000.0, i * 2000.0 + 1200, j * 2000.0);
  }
  void Wall(double x1, double x2, double y) {
    if (ELM_BeginElement(kWall, 1, 1) < 0) return;
    CLI_DrawMove(x1, y - 60);
    CLI_DrawLine(x1, y + 60);
    CLI_DrawLine(x2, y + 60);
    CLI_DrawLine(x2, y - 60);
    CLI_DrawLine(x1, y - 60);
    file->RefreshPrimExtent(file->CountPrim() - 1);
    ELM_WriteAttributes(kWall, {"120", "60"});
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

}  // namespace

int main() {
  std::printf("processors (affinity): %d   threads: 1 (everything on the interface thread)\n",
              kernel::ProcessorCount());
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
  std::printf("%-52s %9.3f ms   core door %9.3f ms   ratio %5.2f (at most 1.5)   walls found %ld / %ld of %d\n",
              "500 opening moves over 10,000 walls", ours * 1e3, core * 1e3, ours / (core > 0 ? core : 1e-12), ourHosts,
              coreHosts, kMoves);
  return 0;
}
