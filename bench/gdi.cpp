// Drawing speed of the raster layer: line segments and filled polygons
// painted into a 1920 x 1080 memory context. Reported as lines per second
// and polygons per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

// Each benchmark builds its shapes from a fixed-seed generator before timing, then replays the
// same list on every iteration, so the loop times little besides the drawing calls. The drawing
// lands in a bitmap held, with its contexts, by an object declared first in each run and therefore
// destroyed last, after the run's own pen or brush has been deselected and deleted. GDI objects
// must be deselected before they are deleted, which is why stock objects and the old bitmap are
// put back first.
struct Target {
  HDC screen, dc;
  HBITMAP bm;
  HGDIOBJ old;
  Target() {
    screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    bm = CreateCompatibleBitmap(screen, 1920, 1080);
    old = SelectObject(dc, bm);
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    DeleteDC(screen);
  }
};

// A linear congruential generator modulo 2^32. Next gives 0 to n - 1 and needs n above 0; the low
// eight bits are dropped because they repeat with short periods.
struct Rng {
  uint32_t s = 12345;
  int Next(int n) {
    s = s * 1664525u + 1013904223u;
    return (int)((s >> 8) % (uint32_t)n);
  }
};

void Lines(benchmark::State& state, int rop, int width) {
  Target t;
  Rng rng;
  std::vector<POINT> pts(200000);
  for (size_t i = 0; i < pts.size(); i += 2) {
    pts[i] = POINT{rng.Next(1920), rng.Next(1080)};
    // The end lies at most 200 from the start on each axis, so a start at x = 1919 may end at
    // 2119, and clipping is part of the cost.
    pts[i + 1] = POINT{pts[i].x + rng.Next(401) - 200, pts[i].y + rng.Next(401) - 200};
  }
  HPEN pen = CreatePen(PS_SOLID, width, RGB(20, 120, 220));
  SelectObject(t.dc, pen);
  SetROP2(t.dc, rop);
  for (auto _ : state) {
    for (size_t i = 0; i < pts.size(); i += 2) {
      MoveToEx(t.dc, pts[i].x, pts[i].y, nullptr);
      LineTo(t.dc, pts[i + 1].x, pts[i + 1].y);
    }
  }
  // 200000 points taken in pairs are 100000 lines per iteration; the two numbers must change
  // together.
  state.SetItemsProcessed(state.iterations() * 100000);
  SelectObject(t.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

void BM_Lines(benchmark::State& s) { Lines(s, R2_COPYPEN, 1); }
void BM_LinesXor(benchmark::State& s) { Lines(s, R2_XORPEN, 1); }
void BM_LinesWide3(benchmark::State& s) { Lines(s, R2_COPYPEN, 3); }

void BM_Polygons(benchmark::State& state) {
  Target t;
  Rng rng;
  std::vector<POINT> pts;
  std::vector<int> counts;
  for (int i = 0; i < 10000; i++) {
    int n = 3 + rng.Next(6);
    int cx = rng.Next(1920), cy = rng.Next(1080);
    for (int k = 0; k < n; k++) pts.push_back(POINT{cx + rng.Next(101) - 50, cy + rng.Next(101) - 50});
    counts.push_back(n);
  }
  HBRUSH brush = CreateSolidBrush(RGB(200, 40, 40));
  SelectObject(t.dc, brush);
  for (auto _ : state) {
    // The corners of all polygons, 3 to 8 each, lie end to end, so p has to advance by each count
    // in turn.
    const POINT* p = pts.data();
    for (int n : counts) {
      Polygon(t.dc, p, n);
      p += n;
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  SelectObject(t.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

}  // namespace

BENCHMARK(BM_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesXor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesWide3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polygons)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
