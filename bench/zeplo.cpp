// ZEPLO drawings read and written against the DXF converter's read and
// write of the same drawing.
//  - A plan of 100,000 prims on 10 layers: 70 % lines, 20 % arcs, 10 %
//    texts in five sizes.
//  - Export: ZPL_WriteFile (text mode 0) against DXF_WriteDrawing (R12) of
//    the same project, at most 1.0 times as long.
//  - Import: ZPL_ReadFile of the written ZEPLO file into a fresh project
//    against DXF_RunRead of the written DXF file, at most 1.0 times.
//  - The best of three rounds each, the first round printed too.
//
// Run by hand, pinned: taskset -c 9 build/release/bin/bench_zeplo (and
// taskset -c 9,10). Everything runs on the interface thread.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/benchutil.h"
#include "bench/convixtarget.h"
#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxfout/writer.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/maps.h"
#include "plugins/zeplo/zeplo.h"

namespace {

using benchplan::Seconds;
// The kinds below repeat every ten prims, just as the layers do, so LAYER0 to LAYER6 hold only
// lines, LAYER7 and LAYER8 only arcs and LAYER9 only texts.
constexpr int kPrims = 100000, kLayers = 10, kSizes = 5;

// Takes the host path, not the Windows form the converters get; -1 stands for a file that can't be
// examined.
long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Fills the project's plan and returns the layer list that ZPL_WriteFile needs. The numbers in
// that list run from 1, so LAYER0 goes out as 1 and LAYER9 as 10, independent of the indices kept
// in layers for drawing.
std::vector<ZPL_ExportLayer> Build(benchconvix::Project& p) {
  std::vector<ZPL_ExportLayer> names;
  short layers[kLayers];
  for (int i = 0; i < kLayers; ++i) {
    CLI_LayerStruct l{};
    std::snprintf(l.Name, sizeof l.Name, "LAYER%d", i);
    l.Mode = 2;
    l.Scale = 100;
    layers[i] = static_cast<short>(CLI_GetLayerIdx(CLI_InsertLayer(p.plan, &l, 1)));
    names.push_back({l.Name, i + 1});
  }
  CLI_SetCurPlan(p.plan);
  short fonts[kSizes];
  for (int i = 0; i < kSizes; ++i) {
    CAD_FontStruct f{};
    // The first font serves as a template: fields not set below keep its values.
    CLI_GetFont(static_cast<LONG>(0), &f);
    // Asked anew on each pass, so that the fonts stored by earlier passes count.
    fonts[i] = static_cast<short>(CLI_GetFontMaxId() + 1);
    std::snprintf(f.Name, sizeof f.Name, "SIZE%d", i);
    f.Id = fonts[i];
    f.SizeType = 1;
    f.Size = 200 + i * 100;
    f.Width = f.Size / 2;
    CLI_SetFont(&f, -1L);
  }
  for (int i = 0; i < kPrims; ++i) {
    CLI_SetCurLayer(layers[i % kLayers]);
    // Each line, arc or text gets a prim of its own, which has to be current before the colour and
    // drawing calls.
    CLI_SetCurPrim(CLI_InsertPrim());
    CLI_SetColor(static_cast<short>(1 + i % 7));
    // A grid of 400 columns and 250 rows, 250 units apart. The integer division gives the row:
    // prim 1234 is in column 34 of row 3, at x 8500, y 750.
    const double x = (i % 400) * 250.0, y = (i / 400) * 250.0;
    const int kind = i % 10;
    if (kind < 7) {
      CLI_DrawLine(x, y, x + 200, y + 100);
    } else if (kind < 9) {
      CLI_DrawArc(x, y, 90, 0.5, 2.5, 2.0);
    } else {
      // Texts fall on i = 9, 19, 29 and so on, where i % 5 is always 4. Dividing by ten first
      // steps through the sizes: 9 gives 0, 19 gives 1, 59 gives 0 again.
      CLI_SetFont(fonts[(i / 10) % kSizes]);
      char text[32];
      std::snprintf(text, sizeof text, "T%d", i);
      CLI_DrawText(x, y, 0.0, text, 0x41);
    }
  }
  return names;
}

// Only DXF_WriteDrawing is timed; the export layers are built before and released after. A failed
// write still returns its time, but sets bytes to -1.
double WriteDxf(const std::string& out, long* bytes) {
  std::string win = winpath::ToWindows(out);
  DXF_SetLinkKind(2);
  DXF_SetExportLayers(DXF_BuildExportLayers());
  int result = -1;
  const double s = Seconds([&] { result = DXF_WriteDrawing(&win[0]); });
  DXF_ClearExportLayers();
  DXF_ReleaseFontNames();
  *bytes = result == 0 ? FileSize(out) : -1;
  return s;
}

// The counterpart of WriteDxf, with the layer list passed as an argument instead of being set up
// beforehand.
double WriteZeplo(const std::string& out, const std::vector<ZPL_ExportLayer>& layers, long* bytes) {
  int result = -1;
  const double s = Seconds([&] { result = ZPL_WriteFile(winpath::ToWindows(out).c_str(), layers, 0); });
  *bytes = result == 0 ? FileSize(out) : -1;
  return s;
}

// Makes a new target on every call, so no round reads into the prims of an earlier one. The source
// path reaches the converter through its global state.
double ReadDxf(const std::string& path, LONG* prims) {
  benchconvix::Target t("DXF");
  t.Aim(420, 297);
  DXF_ConvertState.SourcePath = winpath::ToWindows(path);
  const double s = Seconds([] { DXF_RunRead(); });
  // The count is taken from the current project, so the target is made current first, whatever the
  // read left selected.
  CLI_SetCurProject(t.window);
  *prims = CLI_CountPrim();
  return s;
}

double ReadZeplo(const std::string& path, LONG* prims) {
  benchconvix::Target t("ZEPLO");
  const std::string win = winpath::ToWindows(path);
  // The time covers the whole import: resetting the state, loading the file to find its layers,
  // and reading it into the plan.
  const double s = Seconds([&] {
    // Without the reset, the layers pushed below would add to those of the previous round.
    ZPL_Import = ZPL_ImportState();
    ZPL_Import.path = win;
    ZPL_Import.window = t.window;
    ZPL_File file;
    if (ZPL_LoadFile(win.c_str(), file, nullptr))
      for (int n : ZPL_ScanLayers(file)) ZPL_Import.layers.push_back({std::to_string(n), n});
    ZPL_ReadFile(win.c_str(), t.plan);
  });
  CLI_SetCurProject(t.window);
  *prims = CLI_CountPrim();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  // Options come in name and value pairs. A value of 0, or one that isn't a number, becomes 1, so
  // every time printed below has been measured.
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  script::OnMessageBox("", IDOK, false);
  const std::string folder = benchutil::MakeFolder();
  if (folder.empty()) return 1;
  CVX_SetFolder(winpath::ToWindows(folder).c_str());
  ZPL_SetFolder(winpath::ToWindows(folder).c_str());
  // The best times start far above any real one, so the first round replaces them. first holds
  // export ZEPLO, export DXF, import ZEPLO, import DXF.
  double wz = 1e9, wd = 1e9, rz = 1e9, rd = 1e9, first[4] = {};
  long zBytes = 0, dBytes = 0;
  LONG zPrims = 0, dPrims = 0;
  const std::string zeplo = folder + "/plan.zeplo", dxf = folder + "/plan.dxf";
  {
    // The source project lives only in this block and is gone before the imports start; they need
    // just the two files.
    benchconvix::Project p("PLAN");
    const std::vector<ZPL_ExportLayer> layers = Build(p);
    for (int i = 0; i < rounds; ++i) {
      CLI_SetCurProject(p.window);
      const double a = WriteZeplo(zeplo, layers, &zBytes);
      CLI_SetCurProject(p.window);
      const double b = WriteDxf(dxf, &dBytes);
      if (i == 0) first[0] = a, first[1] = b;
      wz = std::min(wz, a), wd = std::min(wd, b);
    }
  }
  // The two formats take turns within a round, so a slow spell of the machine is less likely to
  // hit just one of them.
  for (int i = 0; i < rounds; ++i) {
    const double a = ReadZeplo(zeplo, &zPrims);
    const double b = ReadDxf(dxf, &dPrims);
    if (i == 0) first[2] = a, first[3] = b;
    rz = std::min(rz, a), rd = std::min(rd, b);
  }
  std::printf("%-36s %8.3f s   %ld bytes\n", "ZPL_WriteFile", wz, zBytes);
  std::printf("%-36s %8.3f s   %ld bytes\n", "DXF_WriteDrawing R12", wd, dBytes);
  std::printf("%-36s %8.3f s   %ld prims\n", "ZPL_ReadFile", rz, static_cast<long>(zPrims));
  std::printf("%-36s %8.3f s   %ld prims\n", "DXF_RunRead", rd, static_cast<long>(dPrims));
  std::printf("processors (affinity): %d   threads: 1 (the converters run on the interface thread)\n",
              kernel::ProcessorCount());
  // A ratio below 1 means ZEPLO was faster: 0.6 s against 0.8 s prints 0.75. The verdicts are only
  // printed and don't change the exit code.
  std::printf("export ZEPLO / DXF %6.2f (at most 1: %s)   import ZEPLO / DXF %6.2f (at most 1: %s)\n", wz / wd,
              benchutil::Verdict(wz <= wd), rz / rd, benchutil::Verdict(rz <= rd));
  std::printf("first round: export %6.2f   import %6.2f\n", first[0] / first[1], first[2] / first[3]);
  // Both converters let go of the folder before it is removed.
  CVX_SetFolder(nullptr);
  ZPL_SetFolder(nullptr);
  benchutil::RemoveFolder(folder);
  return 0;
}
