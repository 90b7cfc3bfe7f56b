// A rectangle selection of a tenth of a mixed scene (lines, polylines of
// five points, arcs, circles and texts on four layers, placed at random so
// that the prims a place chooses lie scattered in the tables) at 8,500,
// 89,000 and 890,000 prims: the time a selected prim, which should stay
// level as the scene grows (the selection grows at most linearly with the
// prims it selects), with the index's answer alone beside it. Best of the
// runs (the smaller scenes run as many times more).
//
// bench_selection [runs]   (SEL_INSIDE=1: the inside selection alone, for a profiler)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/benchutil.h"
#include "bench/planproject.h"
#include "core/database/filedata.h"
#include "core/database/windowdata.h"
#include "platform/kernel/cpus.h"

namespace {

constexpr double kSide = 10000.0;

void Fill(benchplan::PlanProject& plan, LONG prims) {
  CAD_FileData& f = *plan.file;
  for (int l = 1; l < 4; ++l) {
    CAD_LayerRec layer{};
    std::snprintf(layer.Name, sizeof layer.Name, "plan%d", l);
    layer.Mode = CAD_LAYER_DRAW;
    layer.Scale = 1.0;
    layer.Width = layer.Length = 180.0;
    std::memcpy(plan.window->m_layers.Add(), &layer, sizeof layer);
    f.InsertLayer(&layer);
  }
  unsigned seed = 20261231;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  auto place = [&] { return double(next() % 1000000) / 1000000.0 * kSide; };
  for (LONG k = 0; k < prims; ++k) {
    const double x = place(), y = place(), d = 1 + next() % 400 / 100.0;
    const LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    switch (k % 5) {
      case 0: f.DrawLine(x, y, x + d, y + d); break;
      case 1:
        f.DrawMove(x, y);
        for (int j = 1; j < 5; ++j) f.DrawLineTo(x + d * j / 4, y + (j % 2) * d);
        break;
      case 2: f.DrawArc(x, y, d, 0.5, 2.5, 0); break;
      case 3: f.DrawCircle(x, y, d); break;
      default: f.DrawText(x, y, 0, "文字", 0); break;
    }
    f.PrimAt(p)->Layer = static_cast<int16_t>(k % 4);
    f.RefreshPrimExtent(p);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  double first[2] = {0, 0}, last[2] = {0, 0};
  for (LONG prims : {LONG(8500), LONG(89000), LONG(890000)}) {
    benchplan::PlanProject plan;
    plan.window->SetDrawSize(1000, 1000);
    Fill(plan, prims);
    CAD_FileData& f = *plan.file;
    std::vector<LONG> warm;
    f.m_primIndex.Query(f, 0, 0, 1, 1, warm);  // the index built before the clock
    const double side = kSide * std::sqrt(0.1), at = (kSide - side) / 2;
    // Crossing (the prims inside or crossing, their elements tested) and
    // inside (the boxes alone).
    for (int scan = getenv("SEL_INSIDE") ? 1 : 0; scan < 2; ++scan) {
      double best = 1e9;
      LONG selected = 0;
      // The small scenes more often, so that each size is timed over about
      // as many selected prims.
      for (int r = 0, n = runs * std::max(1, int(890000 / prims)); r < n; ++r) {
        f.ResetSelectPrim();
        f.ResetCancel();
        f.SetScanMode(scan);
        const double t = benchplan::Seconds([&] { f.SelectPrimRect(at, at, at + side, at + side, 1); });
        best = std::min(best, t);
        selected = f.CountSelectPrim();
      }
      const double per = best / std::max<LONG>(selected, 1) * 1e9;
      if (first[scan] == 0) first[scan] = per;
      last[scan] = per;
      std::printf("%7ld prims, %s: %6ld selected in %8.3f ms, %6.1f ns a selected prim\n", long(prims),
                  scan ? "inside  " : "crossing", long(selected), best * 1e3, per);
    }
    {
      std::vector<LONG> c;
      double bq = 1e9;
      for (int r = 0; r < runs; ++r)
        bq = std::min(bq, benchplan::Seconds([&] { f.PrimCandidates(at, at, at + side, at + side, c); }));
      std::printf("   the index's candidates alone: %zu in %.3f ms\n", c.size(), bq * 1e3);
    }
    f.ResetSelectPrim();
  }
  for (int scan = 0; scan < 2; ++scan)
    std::printf("%s: the largest scene's time a selected prim against the smallest's %.2f (at most 1.25: %s)\n",
                scan ? "inside  " : "crossing", last[scan] / first[scan],
                benchutil::Verdict(last[scan] <= 1.25 * first[scan]));
  return 0;
}
