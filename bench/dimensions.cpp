// Painting dimensions: a view of 50,000 dimension elements, whose texts are
// derived from their lengths at every paint (two decimals, trailing zeros
// dropped), against a view of 50,000 prims each holding the same line and a
// text of the same characters stored with it. The derived texts may cost
// at most a quarter more: the dimensions' paint at most 1.25 times the
// plain prims' paint, best of each in one run.
//
// bench_dimensions [runs]   (DIM_ONLY=dimensions or plain: one paint alone, for a profiler)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchutil.h"
#include "bench/floorplan.h"
#include "core/classlib/gdi.h"
#include "core/classlib/gdiobj.h"
#include "core/classlib/numtext.h"
#include "core/database/colortable.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/kernel/cpus.h"

namespace {

using benchutil::Now;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kAcross = 250, kUp = 200;  // 50,000 figures
constexpr double kCellW = 1200, kCellH = 700;

struct Window : Canvas {
  Window() : Canvas(kWidth, kHeight) {}
  void Clear() { Fill(RGB(255, 255, 255)); }
};

// A project of the figures: dimensions, or plain lines with their texts.
bool Make(floorplan::Plan& p, bool dimensions) {
  floorplan::Size size{kWidth, kHeight, 0, 0, 1, kAcross * kCellW + 40, kUp * kCellH + 40};
  if (!floorplan::Build(p, size)) return false;
  const double left = -size.sheetWidth / 2 + 20, bottom = -size.sheetHeight / 2 + 20;
  for (int j = 0; j < kUp; ++j)
    for (int i = 0; i < kAcross; ++i) {
      const int length = 500 + (j * kAcross + i) % 600;
      const double x1 = left + i * kCellW, y = bottom + j * kCellH + 300, x2 = x1 + length;
      const LONG prim = floorplan::NewPrim(p.f, 1);
      p.f->SetCurPrimFont(1);
      if (dimensions) {
        p.f->DrawSunpoText(x1, y, x2, y, (x1 + x2) / 2, y, nullptr, 0.0, 0x42);
      } else {
        p.f->DrawLine(x1, y, x2, y);
        p.f->DrawText((x1 + x2) / 2, y, 0.0, scnvcf(std::to_string(length).c_str()), 0x42);
      }
      p.f->RefreshPrimExtent(prim);
    }
  p.w->ResetGdiCache();
  return true;
}

template <class F>
double Best(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const double t = Now();
    f();
    best = std::min(best, Now() - t);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  Color.GetColor();
  CustmData.SetRoundSunpo(2);
  CustmData.SetSetSunpoRound(1);
  Window canvas;
  C_GDI gdi;
  gdi.DC(canvas.dc);
  gdi.Init();
  FileWindowList.SetCurGdi(&gdi);
  floorplan::Plan dims, plain;
  if (!Make(dims, true) || !Make(plain, false)) {
    std::fprintf(stderr, "bench_dimensions: the projects could not be made\n");
    return 1;
  }
  auto PaintOf = [&](floorplan::Plan& p) {
    return [&] {
      FileWindowList.SetCurFile(p.file);
      FileWindowList.SetCurWindow(p.window);
      canvas.Clear();
      p.w->ResetGdiCache();
      p.w->Paint();
    };
  };
  auto paintDims = PaintOf(dims), paintPlain = PaintOf(plain);
  paintDims(), paintPlain();  // extents and caches are made on the first paint
  // The dimensions' pixels, so that two builds of their paint can be seen
  // to draw the same.
  paintDims();
  uint64_t digest = 1469598103934665603ull;  // FNV-1a
  for (const uint32_t px : canvas.Snapshot())
    for (int k = 0; k < 4; ++k) digest = (digest ^ ((px >> (8 * k)) & 0xff)) * 1099511628211ull;
  // DIM_ONLY=dimensions or plain: that paint alone, for a profiler.
  const char* only = std::getenv("DIM_ONLY");
  double d = 1e30, q = 1e30;
  for (int i = 0; i < runs; ++i) {  // in turns, so that the machine's load falls on both
    if (!only || std::strcmp(only, "plain") != 0) d = std::min(d, Best(1, paintDims));
    if (!only || std::strcmp(only, "dimensions") != 0) q = std::min(q, Best(1, paintPlain));
  }
  std::printf("processors (affinity): %d   threads: %d (both paints alike)\n", kernel::ProcessorCount(),
              benchutil::PaintThreads(kernel::ProcessorCount()));
  const double ratio = d / q;
  std::printf("50,000 dimensions %.2f ms, 50,000 lines with their texts %.2f ms: ratio %.2f (target <= 1.25) %s\n",
              d * 1e3, q * 1e3, ratio, ratio <= 1.25 ? "met" : "NOT met");
  std::printf("digest of the dimensions' pixels %016llx\n", static_cast<unsigned long long>(digest));
  FileWindowList.SetCurGdi(nullptr);
  return 0;
}
