// Doors, windows and grilles on large plans:
//  - tracking: 500 cursor moves of the hinged door command across 2,000
//    walls among 100,000 prims, against the same among 10,000 (at most
//    twice);
//  - the preview of a sliding window repeated 1,000 times, against as many
//    plain rubber lines as it records (at most three times);
//  - the section grille of 1,000 divisions against 100, per line, moved and
//    inserted (at most twice);
//  - the redraw of stored doors: 1,000 against 100, per door (at most
//    twice).
// Each figure prints its ratio.
//
// Run by hand: build/release/bin/bench_fittings
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/elementplan.h"
#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/rubber.h"
#include "core/commands/params.h"
#include "core/database/primindex.h"
#include "core/elements/catalogue.h"
#include "core/elements/elemcom.h"
#include "core/elements/fittings.h"
#include "core/elements/sectfit.h"
#include "platform/kernel/cpus.h"

namespace {

using benchplan::Seconds;

struct Plan : benchplan::ElementPlan {
  // The boxes of the prims from `from` on, as the window's paint stores
  // them (there is no window to paint here).
  void Measure(LONG from) {
    for (LONG i = from; i < file->CountPrim(); ++i) file->RefreshPrimExtent(i);
  }
};

// 2,000 walls 800 long on a 50 x 40 lattice 1,000 apart, and short segments
// spread over the same ground up to the prim count; 500 moves of the door
// command onto the walls, each with its preview.
double Tracking(long prims, long* found) {
  Plan p;
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 40; ++j) p.Wall(i * 1000.0, i * 1000.0 + 800, j * 1000.0);
  const long fill = prims - p.file->CountPrim();
  const long across = 400, down = fill / across + 1;
  for (long k = 0; k < fill; ++k) {
    const double x = (k % across) * (50000.0 / across) + 37, y = (k / across) * (40000.0 / down) + 211;
    p.Seg(x, y, x + 4, y + 3);
  }
  FitPlaneCom.ForgetCurrent();
  FitPlaneCom.Id(511);
  FitPlaneCom.Init();
  double v[6] = {600, 0, 30, 10, 0, 1};
  FitPlaneCom.SetParam(v);
  auto moves = [&](long* hosts) {
    *hosts = 0;
    for (int k = 0; k < 500; ++k) {
      const int w = k * 37 % 2000, i = w / 40, j = w % 40;
      // Onto the wall's face: the wall under the cursor is found there.
      p.file->ClearRubber();
      FitPlaneCom.LButtonUpMove(i * 1000.0 + 400, j * 1000.0 + 60);
      *hosts += FitPlaneCom.m_hostId >= 0;
    }
  };
  moves(found);  // builds the prim index
  const double t = Seconds([&] { moves(found); });
  p.file->ClearRubber();
  FitPlaneCom.EndCommand();
  return t;
}

// The preview of a sliding window of 1,000 units in one long wall, and as
// many plain rubber lines as it recorded.
void SlidingRepeat() {
  Plan p;
  p.Wall(0, 2000000, 0);
  FitPlaneCom.ForgetCurrent();
  FitPlaneCom.Id(513);
  FitPlaneCom.Init();
  double v[6] = {1600, 0, 30, 10, 0, 1000};
  FitPlaneCom.SetParam(v);
  FitPlaneCom.LButtonUpMove(1000000, 60);  // the wall found on its face
  if (FitPlaneCom.m_hostId < 0) std::printf("  NO WALL FOUND for the sliding window\n");
  const int runs = 20;
  p.file->ClearRubber();
  long recorded = 0;
  const double symbol = Seconds([&] {
    for (int r = 0; r < runs; ++r) {
      p.file->ClearRubber();
      FitPlaneCom.LButtonUpMove(1000000, 20);
    }
  });
  recorded = p.file->CountRubber();
  const double plain = Seconds([&] {
    for (int r = 0; r < runs; ++r) {
      p.file->ClearRubber();
      for (long i = 0; i < recorded; ++i) CLI_LineRubber(i * 1.0, 0, i + 0.5, 10, 1.0);
    }
  });
  p.file->ClearRubber();
  FitPlaneCom.EndCommand();
  std::printf("%-58s %9.3f ms   %ld plain rubber lines %9.3f ms   ratio %5.2f (at most 3)\n",
              "sliding window of 1,000 units, its preview", symbol / runs * 1e3, recorded, plain / runs * 1e3,
              symbol / (plain > 0 ? plain : 1e-12));
}

struct GrilleTimes {
  double move = 0, insert = 0;
  long lines = 0;
};

// 200 preview moves and 50 insertions of a section grille of n divisions,
// per line of its symbol.
GrilleTimes Grille(int n) {
  Plan p;
  FitSectCom.ForgetCurrent();
  FitSectCom.Id(518);
  FitSectCom.Init();
  double v[4] = {800, 800, double(n), 0};
  FitSectCom.SetParam(v);
  CAD_FitSectPresetRec r;
  r.Type = 0, r.Width = 800, r.Height = 800, r.Count = static_cast<int16_t>(n);
  GrilleTimes out;
  out.lines = static_cast<long>(ELM_FitSectSymbol(518, 0, 0, r, 1, 0).size());
  const double move = Seconds([&] {
    for (int k = 0; k < 200; ++k) {
      p.file->ClearRubber();
      FitSectCom.LButtonUpMove(k * 10.0, 0);
    }
  });
  p.file->ClearRubber();
  const double insert = Seconds([&] {
    for (int k = 0; k < 50; ++k) {
      FitSectCom.LButtonUpMove(k * 1000.0, 2000);
      FitSectCom.PlaceFitting();
    }
  });
  FitSectCom.EndCommand();
  out.move = move / 200 / out.lines, out.insert = insert / 50 / out.lines;
  return out;
}

// n doors in n walls on a square lattice, then each redrawn with new values
// through the exported entry (the old door replaced by the new).
double Redraws(int n, int* replaced) {
  Plan p;
  int side = 1;
  while (side * side < n) ++side;
  auto at = [side](int i, double* x, double* y) { *x = (i % side) * 2000.0, *y = (i / side) * 2000.0; };
  for (int i = 0; i < n; ++i) {
    double x, y;
    at(i, &x, &y);
    p.Wall(x, x + 1500, y);
  }
  FitPlaneCom.ForgetCurrent();
  FitPlaneCom.Id(511);
  FitPlaneCom.Init();
  double v[6] = {600, 0, 30, 10, 0, 1};
  FitPlaneCom.SetParam(v);
  std::vector<LONG> doors;
  for (int i = 0; i < n; ++i) {
    double x, y;
    at(i, &x, &y);
    FitPlaneCom.LButtonUpMove(x + 750, y + 60);
    FitPlaneCom.LButtonUpMove(x + 750, y + 20);
    const LONG from = p.file->CountPrim();
    const LONG d = FitPlaneCom.PlaceFitting();
    p.Measure(from);
    if (d > 0) doors.push_back(d);
  }
  FitPlaneCom.EndCommand();
  const LONG before = p.file->CountObject();
  const double t = Seconds([&] {
    for (size_t i = 0; i < doors.size(); ++i) {
      double values[6] = {800, 0, 30, 10, 0, 1}, previous[6] = {600, 0, 30, 10, 0, 1}, base[2];
      at(static_cast<int>(i), &base[0], &base[1]);
      base[0] += 750;
      const LONG from = p.file->CountPrim();
      CLI_DrawFitPlaneObject(doors[i], const_cast<char*>("片側開き（平面）"), values, previous, base, 1, 1, 0, 0);
      p.Measure(from);
    }
  });
  *replaced = static_cast<int>(p.file->CountObject() - before);
  if (static_cast<int>(doors.size()) != n) std::printf("  only %zu of %d doors placed\n", doors.size(), n);
  return t / (doors.empty() ? 1 : double(doors.size()));
}

}  // namespace

int main(int argc, char** argv) {
  // The element commands run on the interface thread alone.
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  const bool redrawOnly = argc > 1 && std::strcmp(argv[1], "redraw") == 0;  // for a profile of the redraw
  if (!redrawOnly) {
    long found10 = 0, found100 = 0;
    const double t10 = Tracking(10000, &found10);
    const double t100 = Tracking(100000, &found100);
    std::printf("%-58s %9.3f ms   among 10,000 %9.3f ms   ratio %5.2f (at most 2)   walls found %ld / %ld of 500\n",
                "500 door moves across 2,000 walls among 100,000 prims", t100 * 1e3, t10 * 1e3,
                t100 / (t10 > 0 ? t10 : 1e-12), found100, found10);
    SlidingRepeat();
    const GrilleTimes g100 = Grille(100), g1000 = Grille(1000);
    std::printf("%-58s %9.3f us   n = 100 %9.3f us   ratio %5.2f (at most 2)   lines %ld / %ld\n",
                "section grille n = 1,000, a move per line", g1000.move * 1e6, g100.move * 1e6,
                g1000.move / (g100.move > 0 ? g100.move : 1e-12), g1000.lines, g100.lines);
    std::printf("%-58s %9.3f us   n = 100 %9.3f us   ratio %5.2f (at most 2)\n",
                "section grille n = 1,000, an insertion per line", g1000.insert * 1e6, g100.insert * 1e6,
                g1000.insert / (g100.insert > 0 ? g100.insert : 1e-12));
  }
  int r100 = 0, r1000 = 0;
  const double d100 = Redraws(100, &r100), d1000 = Redraws(1000, &r1000);
  std::printf("%-58s %9.3f ms   of 100 %9.3f ms   ratio %5.2f (at most 2)   records %+d / %+d\n",
              "1,000 stored doors redrawn, per door", d1000 * 1e3, d100 * 1e3, d1000 / (d100 > 0 ? d100 : 1e-12), r1000,
              r100);
  return 0;
}
