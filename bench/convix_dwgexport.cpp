// Writing a large project as DWG R12 through the converter's export run.
//  - A project of 200,000 prims on 20 layers: lines, polylines, circles,
//    arcs, 5 % of closed outlines hatched, 1,000 parts of three prims each
//    and 20,000 texts in 20 fonts.
//  - DWGwriteDrawing (tables, the entity walk, blocks, attributes, texts and
//    the save beside the target) against one bare output iteration of the
//    same project (every prim drawn into its elements and every element
//    read, texts included): at most 4 times as long.
//  - The same at a quarter of the size: the time a prim grows by no more
//    than the noise (nothing quadratic).
//
// Run by hand, pinned: taskset -c 0 build/release/bin/bench_convix_dwgexport
// (and -c 0,1). The export runs on the interface thread: no worker threads.
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/convixtarget.h"
#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/info.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dwgout/dwgexport.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/maps.h"

namespace {

using benchplan::Seconds;

constexpr int kLayers = 20, kFonts = 20;

struct Project : benchconvix::Project {
  explicit Project(int prims) : benchconvix::Project("PLAN") {
    CLI_SetDrawing(6, 420, 297, 2, 100);
    short layers[kLayers];
    for (int i = 0; i < kLayers; ++i) {
      CLI_LayerStruct l{};
      std::snprintf(l.Name, sizeof l.Name, "L%d", i);
      l.Mode = 2;
      layers[i] = static_cast<short>(CLI_GetLayerIdx(CLI_InsertLayer(plan, &l, 1)));
    }
    for (int i = 0; i < kFonts; ++i) {
      CAD_FontStruct f{};
      std::snprintf(f.Name, sizeof f.Name, "F%d", i);
      f.Id = static_cast<short>(300 + i);
      f.SizeType = 2;
      f.Size = 2.5 + i * 0.5;
      f.Width = f.Size / 2;
      f.LineSpace = f.Size * 1.2;
      CLI_SetFont(&f, -1L);
    }
    CAD_LStyleStruct dash{};
    std::strcpy(dash.Name, "DASH");
    dash.Id = 300;
    dash.LineType = 2;
    dash.SizeType = 2;
    dash.Pitch[0] = 3, dash.Pitch[1] = 1;
    CLI_SetLStyle(&dash, -1L);
    const short partType = CLI_SetObjectType(const_cast<char*>("TKMD:部品"), const_cast<char*>("TKMD:"));
    auto prim = [&](int i) {
      CLI_SetCurLayer(layers[i % kLayers]);
      LONG q = CLI_InsertPrim();
      CLI_SetCurPrim(q);
      CLI_SetColor(static_cast<short>(1 + i % 7));
      CLI_SetLStyle(static_cast<short>(i % 10 == 0 ? 300 : 2));
    };
    const int texts = prims / 10, parts = prims / 200, hatched = prims / 20;
    const int rest = prims - texts - 3 * parts - hatched;
    char text[32];
    for (int i = 0; i < texts; ++i) {
      prim(i);
      CLI_SetFont(static_cast<short>(300 + i % kFonts));
      std::snprintf(text, sizeof text, i % 3 ? "T%d" : "T%d\r\nU", i);
      CLI_DrawText(i % 400 * 100.0, i / 400 * 100.0, 0, text, 0x41);
    }
    for (int i = 0; i < parts; ++i) {
      const LONG o = CLI_InsertObject(partType);
      CLI_SetCurObject(o);
      for (int k = 0; k < 3; ++k) {
        prim(i);
        CLI_DrawLine(i * 10.0, k * 10.0, i * 10.0 + 50, k * 10.0);
      }
      CLI_SetCurObject(0);
    }
    for (int i = 0; i < hatched; ++i) {
      prim(i);
      CLI_SetPattern(static_cast<short>(1 + i % 3));
      const double x = i % 300 * 100.0, y = i / 300 * 100.0;
      CLI_DrawMove(x, y);
      CLI_DrawLine(x + 80, y);
      CLI_DrawLine(x + 80, y + 80);
      CLI_DrawLine(x, y + 80);
      CLI_DrawLine(x, y);
    }
    for (int i = 0; i < rest; ++i) {
      prim(i);
      const double x = i % 500 * 50.0, y = i / 500 * 50.0;
      switch (i % 4) {
        case 0: CLI_DrawLine(x, y, x + 40, y + 30); break;
        case 1:
          CLI_DrawMove(x, y);
          CLI_DrawLine(x + 20, y);
          CLI_DrawLine(x + 20, y + 20);
          break;
        case 2: CLI_DrawCircle(x, y, 10 + i % 7); break;
        default: CLI_DrawArc(x, y, 15, 0.2, 1.4, 1.2); break;
      }
    }
  }
};

// One bare output iteration: the output calls the export makes, every
// element read (benchconvix::OutputWalk).
double Iterate(long* elements, long* hatchings) {
  return Seconds([&] { benchconvix::OutputWalk(benchconvix::Walk::kDwg, elements, hatchings); });
}

double Export(const std::string& path) {
  DXF_ConvertState.FlxFlag = 0;
  DWGbuildExportLayers();
  DXF_LoadOptions(1);
  DWGexportFailed = 0;
  const double s = Seconds([&] { DWGwriteDrawing(path.c_str()); });
  DXF_ReleaseOptions();
  if (DWGexportFailed) std::printf("the export FAILED\n");
  return s;
}

struct Figures {
  double iterate = 1e9, write = 1e9;
  long elements = 0, hatchings = 0;
};

Figures Measure(int prims, const std::string& out, int rounds) {
  Project project(prims);
  Figures f;
  for (int r = 0; r < rounds; ++r) {
    f.iterate = std::min(f.iterate, Iterate(&f.elements, &f.hatchings));
    f.write = std::min(f.write, Export(out));
  }
  return f;
}

}  // namespace

int main() {
  script::OnMessageBox("", IDOK, false);
  const std::string folder = std::string(TEKUMA_BENCH_DIR) + "/lib/qzPlugins";
  CVX_SetFolder(winpath::ToWindows(folder).c_str());
  const std::string out = winpath::ToWindows(std::string(TEKUMA_BENCH_DIR) + "/convix_bench_export.dwg");
  const Figures small = Measure(50000, out, 3);
  const Figures large = Measure(200000, out, 3);
  std::printf("%-52s %10.3f s   %ld elements, %ld hatchings\n", "one bare output iteration, 200,000 prims",
              large.iterate, large.elements, large.hatchings);
  std::printf("%-52s %10.3f s\n", "DWGwriteDrawing (R12), 200,000 prims", large.write);
  std::printf("%-52s %10.3f s / %.3f s\n", "the same at 50,000 prims (iteration / export)", small.iterate, small.write);
  std::printf("processors (affinity): %d   threads: 1 (the export runs on the interface thread)\n",
              kernel::ProcessorCount());
  std::printf("export / iteration %8.2f (at most 4)   growth per prim 50,000 -> 200,000: %.2f (1 is linear)\n",
              large.iterate > 0 ? large.write / large.iterate : 0.0,
              small.write > 0 ? large.write / (4 * small.write) : 0.0);
  return 0;
}
