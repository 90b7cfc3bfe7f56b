// Writing a large project for other CAD systems through the converter.
//  - A project of 200,000 prims on 20 layers: lines, polylines and arcs,
//    5 % of them hatched rectangles, 1,000 parts of three prims, 20,000
//    texts in 20 fonts.
//  - The DXF writer (R12 and R14) against one bare output walk of the same
//    project (every prim drawn into its elements and read back): at most
//    five times as long, the best of three runs each. The font list is
//    written once a font.
//
// Run by hand, pinned: taskset -c 0 build/release/bin/bench_convix_export
// (and taskset -c 0,1). The writer runs on the interface thread.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchutil.h"
#include "bench/convixtarget.h"
#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/info.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxfout/writer.h"
#include "plugins/convix/layertable.h"

namespace {

using benchconvix::Project;
using benchplan::Seconds;

constexpr int kPrims = 200000, kLayers = 20, kFonts = 20, kTexts = 20000, kParts = 1000, kHatched = kPrims / 20;

void Build(Project& p) {
  short layers[kLayers];
  for (int i = 0; i < kLayers; ++i) {
    CLI_LayerStruct l{};
    std::snprintf(l.Name, sizeof l.Name, "LAYER%d", i);
    l.Mode = 2;
    l.Scale = 100;
    layers[i] = static_cast<short>(CLI_GetLayerIdx(CLI_InsertLayer(p.plan, &l, 1)));
  }
  CLI_SetCurPlan(p.plan);
  short fonts[kFonts];
  for (int i = 0; i < kFonts; ++i) {
    CAD_FontStruct f{};
    CLI_GetFont(static_cast<LONG>(0), &f);
    fonts[i] = static_cast<short>(CLI_GetFontMaxId() + 1);
    std::snprintf(f.Name, sizeof f.Name, "FONT%d", i);
    f.Id = fonts[i];
    f.Size = 2.5 + i * 0.5;
    f.Width = f.Size / 2;
    CLI_SetFont(&f, -1L);
  }
  short pattern = 0;
  for (LONG i = 0; i < CurFile->m_patterns.Count() && pattern == 0; ++i) {
    CAD_PatternStruct s{};
    CurFile->m_patterns.GetAt(&s, i);
    pattern = s.Id;
  }
  char partName[] = "TKMD:部品";
  short partType = CLI_GetObjectTypeId(partName);
  if (partType <= 0) partType = CLI_SetObjectType(partName, const_cast<char*>(""));
  auto prim = [&](int i) {
    CLI_SetCurLayer(layers[i % kLayers]);
    const LONG id = CLI_InsertPrim();
    CLI_SetCurPrim(id);
    CLI_SetColor(static_cast<short>(1 + i % 7));
  };
  int made = 0;
  for (int k = 0; k < kParts; ++k, made += 3) {
    CLI_InsertObject(partType);
    const double x = (k % 100) * 1000.0, y = 200000.0 + (k / 100) * 1000.0;
    prim(made);
    CLI_DrawLine(x, y, x + 800, y);
    prim(made + 1);
    CLI_DrawArc(x, y, 800, 0.0, 1.5707963267948966, 1.5707963267948966);
    prim(made + 2);
    CLI_DrawLine(x, y, x, y + 800);
    CLI_SetCurObject(0);
  }
  for (int i = 0; i < kHatched; ++i, ++made) {
    const double x = (i % 100) * 600.0, y = 300000.0 + (i / 100) * 600.0;
    prim(made);
    CLI_DrawMove(x, y);
    CLI_DrawLine(x + 500, y);
    CLI_DrawLine(x + 500, y + 500);
    CLI_DrawLine(x, y + 500);
    CLI_DrawLine(x, y);
    CLI_SetPattern(pattern);
  }
  for (int i = 0; i < kTexts; ++i, ++made) {
    prim(made);
    CLI_SetFont(fonts[i % kFonts]);
    char text[32];
    std::snprintf(text, sizeof text, i % 2 ? "T%d" : "室%d\r\nR", i);
    CLI_DrawText((i % 200) * 500.0, 400000.0 + (i / 200) * 500.0, 0.0, text, 0x41);
  }
  for (int i = 0; made < kPrims; ++i, ++made) {
    prim(made);
    const double x = (i % 400) * 250.0, y = (i / 400) * 250.0;
    if (i % 3 == 0) {
      CLI_DrawLine(x, y, x + 200, y + 100);
    } else if (i % 3 == 1) {
      CLI_DrawMove(x, y);
      CLI_DrawLine(x + 100, y);
      CLI_DrawLine(x + 100, y + 100);
      CLI_DrawLine(x + 200, y + 150);
    } else {
      CLI_DrawArc(x, y, 90, 0.5, 2.5, 2.0);
    }
  }
}

// Every prim drawn into its elements and read back, nothing written.
double BareWalk(long* elements) {
  long n = 0;
  const double s = Seconds([&] {
    double v[7];
    if (CLI_StartOutputPrim() != 0) return;
    for (LONG prim; (prim = CLI_GetOutputPrim()) >= 0;) {
      if (CLI_StartOutputPrimData(prim) != 0) continue;
      for (short k; (k = CLI_GetOutputPrimData(v)) > 0;) ++n;
    }
  });
  *elements = n;
  return s;
}

double Write(const std::string& folder, int version, long* bytes) {
  const std::string ini = folder + "/DXFCONV.INI";
  if (FILE* f = std::fopen(ini.c_str(), "w")) {
    std::fprintf(f, "DXFOUTPUTSTYLE %d\n", version);
    std::fclose(f);
  }
  const std::string out = folder + "/plan" + std::to_string(version) + ".dxf";
  std::string win = winpath::ToWindows(out);
  DXF_SetLinkKind(2);
  DXF_SetExportLayers(DXF_BuildExportLayers());
  int result = -1;
  const double s = Seconds([&] { result = DXF_WriteDrawing(&win[0]); });
  DXF_ClearExportLayers();
  struct stat st;
  *bytes = result == 0 && stat(out.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  return s;
}

}  // namespace

int main() {
  const std::string folder = benchutil::MakeFolder();
  if (folder.empty()) return 1;
  CVX_SetFolder(winpath::ToWindows(folder).c_str());
  Project p("PLAN");
  Build(p);
  // The machine is shared: the best of three runs of each.
  long elements = 0, r12 = 0, r14 = 0;
  double bare = 1e9, w12 = 1e9, w14 = 1e9;
  for (int i = 0; i < 3; ++i) {
    bare = std::min(bare, BareWalk(&elements));
    w12 = std::min(w12, Write(folder, 12, &r12));
    w14 = std::min(w14, Write(folder, 14, &r14));
  }
  std::printf("%-44s %10.3f s   %ld prims, %ld elements\n", "bare output walk", bare,
              static_cast<long>(CLI_CountPrim()), elements);
  std::printf("%-44s %10.3f s   %ld bytes\n", "DXF_WriteDrawing R12", w12, r12);
  std::printf("%-44s %10.3f s   %ld bytes\n", "DXF_WriteDrawing R14", w14, r14);
  std::printf("processors (affinity): %d   threads: 1 (the writer runs on the interface thread)\n",
              kernel::ProcessorCount());
  std::printf("R12 / walk %8.2f   R14 / walk %8.2f   (each at most 5)\n", bare > 0 ? w12 / bare : 0.0,
              bare > 0 ? w14 / bare : 0.0);
  CVX_SetFolder(nullptr);
  benchutil::RemoveFolder(folder);
  return 0;
}
