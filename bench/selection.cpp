// A rectangle selection of a tenth of a mixed scene (lines, polylines of
// five points, arcs, circles and texts on four layers, placed at random so
// that the prims a place chooses lie scattered in the tables) at 8,500,
// 89,000 and 890,000 prims: the time a selected prim, which should stay
// level as the scene grows (the selection grows at most linearly with the
// prims it selects), with the index's answer alone beside it. The scenes
// are timed in turns, round after round (the smaller scenes as many times
// more in each), and the figure is the median of the rounds' ratios.
//
// bench_selection [rounds]   (for a profiler: SEL_INSIDE=1 the inside selection alone, SEL_PRIMS=n the
// scene of n prims alone)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

// FNV-1a over the selection's list as it stands, entry by entry in order,
// and over every prim's flags: the same prims selected in the same order.
uint64_t SelectionDigest(CAD_FileData& f) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    for (int k = 0; k < 8; ++k) h = (h ^ ((v >> (8 * k)) & 0xFF)) * 1099511628211ull;
  };
  for (LONG k = 0; k < f.m_selPrims.Count(); ++k) {
    LONG v;
    std::memcpy(&v, f.m_selPrims.Ptr(k), sizeof v);
    mix(uint64_t(uint32_t(v)));
  }
  for (LONG i = 0; i < f.CountPrim(); ++i) mix(f.PrimAt(i)->Flags);
  return h;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Scene {
  LONG prims = 0;
  std::unique_ptr<benchplan::PlanProject> plan;
  LONG selected[2] = {0, 0};
  uint64_t digest[2] = {0, 0};  // the selection's list in order and the prims' flags
  std::vector<double> per[2];   // each round's time a selected prim, ns
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  const double side = kSide * std::sqrt(0.1), at = (kSide - side) / 2;
  std::vector<Scene> scenes;
  const LONG only = getenv("SEL_PRIMS") ? std::atol(getenv("SEL_PRIMS")) : 0;
  for (LONG prims : {LONG(8500), LONG(89000), LONG(890000)}) {
    if (only && prims != only) continue;
    Scene s;
    s.prims = prims;
    s.plan = std::make_unique<benchplan::PlanProject>();
    s.plan->window->SetDrawSize(1000, 1000);
    Fill(*s.plan, prims);
    std::vector<LONG> warm;
    s.plan->file->m_primIndex.Query(*s.plan->file, 0, 0, 1, 1, warm);  // the index built before the clock
    scenes.push_back(std::move(s));
  }
  // The scenes in turns, each round timing every size, so that the
  // machine's load falls on all; the median of the rounds. Crossing (the
  // prims inside or crossing, their elements tested) and inside (the boxes
  // alone).
  std::vector<double> ratio[2];
  const int first = getenv("SEL_INSIDE") ? 1 : 0;
  for (int round = 0; round < rounds; ++round)
    for (int scan = first; scan < 2; ++scan) {
      for (Scene& s : scenes) {
        CAD_FileData& f = *s.plan->file;
        CurWindow = s.plan->window.get();
        // The small scenes more often, so that each size is timed over about
        // as many selected prims: the median of those.
        std::vector<double> times;
        for (int r = 0, n = std::max(1, int(890000 / s.prims)); r < n; ++r) {
          f.ResetSelectPrim();
          f.ResetCancel();
          f.SetScanMode(scan);
          times.push_back(benchplan::Seconds([&] { f.SelectPrimRect(at, at, at + side, at + side, 1); }));
          s.selected[scan] = f.CountSelectPrim();
        }
        if (round == 0) s.digest[scan] = SelectionDigest(f);
        f.ResetSelectPrim();
        s.per[scan].push_back(Median(times) / std::max<LONG>(s.selected[scan], 1) * 1e9);
      }
      ratio[scan].push_back(scenes.back().per[scan].back() / scenes.front().per[scan].back());
    }
  for (Scene& s : scenes) {
    for (int scan = first; scan < 2; ++scan)
      std::printf("%7ld prims, %s: %6ld selected, %6.1f ns a selected prim (median of %d rounds), digest %016llx\n",
                  long(s.prims), scan ? "inside  " : "crossing", long(s.selected[scan]), Median(s.per[scan]), rounds,
                  static_cast<unsigned long long>(s.digest[scan]));
    CAD_FileData& f = *s.plan->file;
    CurWindow = s.plan->window.get();
    std::vector<LONG> c;
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r)
      times.push_back(benchplan::Seconds([&] { f.PrimCandidates(at, at, at + side, at + side, c); }));
    std::printf("   the index's candidates alone: %zu in %.3f ms\n", c.size(), Median(times) * 1e3);
    times.clear();
    for (int r = 0; r < rounds; ++r)
      times.push_back(
          benchplan::Seconds([&] { f.m_primIndex.Query(f, LONG(at), LONG(at), LONG(at + side), LONG(at + side), c); }));
    std::printf("   the index's query alone (no record read): %zu in %.3f ms, %.1f ns a prim\n", c.size(),
                Median(times) * 1e3, Median(times) / std::max<size_t>(c.size(), 1) * 1e9);
  }
  for (int scan = first; scan < 2; ++scan) {
    const double r = Median(ratio[scan]);
    std::printf(
        "%s: the largest scene's time a selected prim against the smallest's %.2f, median of %d rounds "
        "(at most 1.25: %s)\n",
        scan ? "inside  " : "crossing", r, rounds, benchutil::Verdict(r <= 1.25));
  }
  CurWindow = nullptr;
  return 0;
}
