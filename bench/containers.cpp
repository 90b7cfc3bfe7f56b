// Appending to and walking the containers that hold every project table.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/classlib/containers.h"

namespace {

// Appends n 56-byte records (a primitive's size) with Ptr at the count.
void BM_DimExtAppend(benchmark::State& state) {
  const LONG n = LONG(state.range(0));
  for (auto _ : state) {
    C_DIMEXT e(56, 56 * 100, 1);
    for (LONG i = 0; i < n; ++i) std::memset(e.Ptr(e.Count()), 1, 56);
    benchmark::DoNotOptimize(e.Ptr(0));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DimExtAppend)->Arg(10000)->Arg(100000);

void BM_DimAppendAndRead(benchmark::State& state) {
  const LONG n = LONG(state.range(0));
  for (auto _ : state) {
    C_DIM d(56, 50000);
    for (LONG i = 0; i < n; ++i) std::memset(d.Add(), 1, 56);
    long sum = 0;
    for (LONG i = 0; i < n; ++i) sum += d.Ptr(i)[0];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DimAppendAndRead)->Arg(10000)->Arg(100000);

// Insertion at the front moves every element: one block at a time.
void BM_DimInsFront(benchmark::State& state) {
  const LONG n = LONG(state.range(0));
  for (auto _ : state) {
    C_DIM d(24, 50000);
    for (LONG i = 0; i < n; ++i) benchmark::DoNotOptimize(d.Ins(0));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DimInsFront)->Arg(2000);

// A list filled while being read, then walked forward through the cache.
void BM_ListAddAndWalk(benchmark::State& state) {
  const LONG n = LONG(state.range(0));
  for (auto _ : state) {
    C_LIST l(32, 32000);
    for (LONG i = 0; i < n; ++i) {
      std::memset(l.Add(), 2, 32);
      benchmark::DoNotOptimize(l.Ptr(0));
    }
    long sum = 0;
    for (LONG i = 0; i < l.Count(); ++i) sum += l.Ptr(i)[0];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ListAddAndWalk)->Arg(10000);

}  // namespace
BENCHMARK_MAIN();
