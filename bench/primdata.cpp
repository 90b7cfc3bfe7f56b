// The prim readers and the area of a prim on long outlines: a closed
// polyline of n points is walked element by element (drawn and stored
// data), tested for closedness and measured. Each should grow linearly in
// n, and the cost of measuring one small prim should not depend on how many
// other prims the project holds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/api/primdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"

namespace {

// A project with one plan and layer in a window of its own, current.
struct Project {
  LONG file = 0, window = 0;
  Project() {
    file = FileWindowList.InsertFile();
    FileWindowList.SetCurFile(file);
    CAD_FileData* f = CurFile;
    CAD_PlanRec plan{};
    std::strcpy(plan.Name, "1F");
    int16_t planId = static_cast<int16_t>(f->InsertPlan(&plan, -1));
    CAD_LayerRec layer{};
    std::strcpy(layer.Name, "A");
    layer.Mode = 1;
    layer.Scale = 100;
    CAD_PlanLayer e{};
    e.PlanId = planId;
    e.LayerId = f->InsertLayer(&layer);
    e.Mode = 1;
    e.Scale = 100;
    f->InsertPlanLayer(planId, &e, -1);
    f->InsertObject(0);
    window = FileWindowList.InsertWindow(file);
    CLI_SetCurProject(window);
    CLI_CopyLayer(1);
    CLI_CopyPLayer(1);
    CLI_SetCurPlan(planId);
  }
  ~Project() {
    FileWindowList.DeleteWindow(window);
    FileWindowList.DeleteFile(file);
  }
};

// A closed outline of n points round a circle.
LONG MakeOutline(int n) {
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    x[static_cast<size_t>(i)] = 1000 * std::cos(2 * M_PI * i / n);
    y[static_cast<size_t>(i)] = 1000 * std::sin(2 * M_PI * i / n);
  }
  return CLI_CreatePrimPolygon(n, x.data(), y.data(), 0, 0);
}

// One project holds the outlines of every size, made once.
Project& Shared() {
  static Project p;
  return p;
}
LONG Outline(int n) {
  static std::vector<std::pair<int, LONG>> made;
  Shared();
  for (const auto& m : made)
    if (m.first == n) return m.second;
  LONG prim = MakeOutline(n);
  made.push_back({n, prim});
  return prim;
}

void BM_CalcPrimArea(benchmark::State& state) {
  LONG prim = Outline(static_cast<int>(state.range(0)));
  double area = 0;
  for (auto _ : state) benchmark::DoNotOptimize(CLI_CalcPrimArea(prim, &area));
  state.SetComplexityN(state.range(0));
}

void BM_WalkDrawnData(benchmark::State& state) {
  LONG prim = Outline(static_cast<int>(state.range(0)));
  double v[10];
  for (auto _ : state) {
    CLI_StartPrimData(prim);
    long n = 0;
    while (CLI_GetPrimData(v) != 0) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetComplexityN(state.range(0));
}

void BM_WalkStoredData(benchmark::State& state) {
  LONG prim = Outline(static_cast<int>(state.range(0)));
  double v[10];
  for (auto _ : state) {
    CLI_StartPrimTrueData(prim);
    long n = 0;
    while (CLI_GetPrimData(v) != 0) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetComplexityN(state.range(0));
}

void BM_CheckPrimClosed(benchmark::State& state) {
  LONG prim = Outline(static_cast<int>(state.range(0)));
  int count = 0, more = 0;
  for (auto _ : state) benchmark::DoNotOptimize(CLI_CheckPrimClosed(prim, &count, &more));
  state.SetComplexityN(state.range(0));
}

// One square measured in a project that holds n other prims (besides the
// outlines above).
void BM_AreaOfOneSquareAmongOthers(benchmark::State& state) {
  Shared();
  static long others = 0;
  for (; others < state.range(0); ++others) CLI_CreatePrimLine(0, 0, 1, 1, 0, 0);
  double x[5] = {0, 10, 10, 0, 0}, y[5] = {0, 0, 10, 10, 0};
  LONG prim = CLI_CreatePrimPolygon(5, x, y, 0, 0);
  double area = 0;
  for (auto _ : state) benchmark::DoNotOptimize(CLI_CalcPrimArea(prim, &area));
  state.SetComplexityN(state.range(0));
}

const std::vector<int64_t> kSizes = {125000, 250000, 500000, 1000000};

}  // namespace

BENCHMARK(BM_CalcPrimArea)
    ->ArgsProduct({kSizes})
    ->Iterations(4)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkDrawnData)
    ->ArgsProduct({kSizes})
    ->Iterations(4)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkStoredData)
    ->ArgsProduct({kSizes})
    ->Iterations(4)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckPrimClosed)
    ->ArgsProduct({kSizes})
    ->Iterations(4)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaOfOneSquareAmongOthers)
    ->ArgsProduct({{1000, 200000}})
    ->Iterations(2000)
    ->Complexity(benchmark::o1)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
