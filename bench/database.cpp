// A large drawing: 1,000,000 prims with 5,000,000 points in 2,000 groups of
// 500 prims, laid out as a 50 x 40 grid of group tiles. Timed: one undo,
// twenty undos followed by one insert (which forgets the twenty undone
// steps), and a group rectangle selection over half the drawing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"

namespace {

constexpr LONG kPrims = 1000000;
constexpr LONG kGroups = 2000;
constexpr LONG kPerGroup = kPrims / kGroups;  // 500
constexpr int kTilesX = 50;                   // 50 x 40 tiles of 100 x 100
constexpr double kTile = 100.0;
// Prims changed by each of the edit steps on top of the drawing.
constexpr int kStepPrims = 50;

struct Drawing {
  std::unique_ptr<CAD_FileData> file = std::make_unique<CAD_FileData>();
  std::unique_ptr<CAD_WindowData> window = std::make_unique<CAD_WindowData>();

  // One prim: a four-segment polyline (five points) inside its tile.
  LONG AddPrim(LONG group, LONG k) {
    CAD_FileData& f = *file;
    LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    LONG tile = group - 1;
    double x0 = (tile % kTilesX) * kTile + (k % 25) * 4.0;
    double y0 = (tile / kTilesX) * kTile + (k / 25) * 5.0;
    f.AppendPoint(POINT_DATA | POINT_MOVE, x0, y0);
    f.AppendPoint(POINT_DATA | POINT_LINE, x0 + 3, y0);
    f.AppendPoint(POINT_DATA | POINT_LINE, x0 + 3, y0 + 3);
    f.AppendPoint(POINT_DATA | POINT_LINE, x0, y0 + 3);
    f.AppendPoint(POINT_DATA | POINT_LINE, x0, y0);
    CAD_PrimRec* r = reinterpret_cast<CAD_PrimRec*>(f.m_prims.Ptr(p));
    r->Flags |= PRIM_GROUP;
    r->Owner = group;
    r->MinX = static_cast<LONG>(x0);
    r->MinY = static_cast<LONG>(y0);
    r->MaxX = static_cast<LONG>(x0 + 3);
    r->MaxY = static_cast<LONG>(y0 + 3);
    return p;
  }

  Drawing() {
    CAD_FileData& f = *file;
    f.Init();
    f.SetCurObject(-1);
    for (LONG g = 1; g <= kGroups; ++g) f.InsertGroup("");
    for (LONG g = 1; g <= kGroups; ++g) {
      for (LONG k = 0; k < kPerGroup; ++k) AddPrim(g, k);
    }
    // As loaded from its file: the drawing is the base of the history.
    f.ClearUndo();
    f.SetUndoPending(1);
    f.SetUndo();
    window->Init();
    CAD_LayerRec layer{};
    layer.Mode = 1;
    layer.Scale = 1.0;
    std::memcpy(window->m_layers.Add(), &layer, sizeof layer);
    CurWindow = window.get();
  }

  // One edit step: kStepPrims prims replaced by changed copies.
  void EditStep(LONG seed) {
    CAD_FileData& f = *file;
    for (int i = 0; i < kStepPrims; ++i) {
      LONG p = (seed * 7919 + i * 104729) % kPrims;
      if (reinterpret_cast<CAD_PrimRec*>(f.m_prims.Ptr(p))->Flags & PRIM_DELETE) continue;
      f.ModifyPrim(p, 0);
    }
    f.SetUndo();
  }
};

Drawing& TheDrawing() {
  static Drawing d;
  return d;
}

void BM_UndoOneStep(benchmark::State& state) {
  Drawing& d = TheDrawing();
  CAD_FileData& f = *d.file;
  d.EditStep(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.Undo());
    state.PauseTiming();
    f.Redo();
    f.m_primRepaint.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoOneStep)->Unit(benchmark::kMicrosecond);

void BM_TwentyUndosThenInsert(benchmark::State& state) {
  Drawing& d = TheDrawing();
  CAD_FileData& f = *d.file;
  LONG seed = 100;
  for (auto _ : state) {
    state.PauseTiming();
    for (int s = 0; s < 20; ++s) d.EditStep(seed++);
    f.m_primRepaint.Clear();
    state.ResumeTiming();
    for (int s = 0; s < 20; ++s) f.Undo();
    f.SetCurObject(-1);
    benchmark::DoNotOptimize(f.InsertPrim());
    state.PauseTiming();
    f.SetUndo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TwentyUndosThenInsert)->Unit(benchmark::kMillisecond)->Iterations(10);

// Half the drawing: the left 25 of the 50 tile columns, all rows.
void BM_GroupRectSelectHalf(benchmark::State& state) {
  Drawing& d = TheDrawing();
  CAD_FileData& f = *d.file;
  f.SetScanMode(state.range(0));
  LONG selected = 0;
  for (auto _ : state) {
    f.SelectGroupRect(-1, -1, 25 * kTile - 1, 40 * kTile + 1, 1);
    selected = f.CountSelectGroup();
  }
  state.counters["groups"] = static_cast<double>(selected);
  f.ResetSelectGroup();
}
BENCHMARK(BM_GroupRectSelectHalf)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
