// Writing a large project for other CAD systems through the converter.
//  - A project of 200,000 prims on 20 layers: lines, polylines and arcs,
//    5 % of them hatched rectangles, 1,000 parts of three prims, 20,000
//    texts in 20 fonts.
//  - The DXF writer (R12 and R14) against one bare output walk of the same
//    project, at most five times as long; the DWG export (R12, through the
//    exchange library, its save included) at most four times. The best of
//    three runs each, printed in one run. The font list is written once a
//    font.
//  - The bare walks make the core's output calls their writer makes, no
//    fewer and no more: every prim drawn into its elements and read back,
//    with its layer, colour, line style, object type, font and texts.
//
// Run by hand, pinned: taskset -c 0 build/release/bin/bench_convix_export
// (and taskset -c 0,1). The writers run on the interface thread.
// Options: --keep DIR writes the files into DIR and leaves them there (to
// compare two builds' output with cmp); --rounds N; --only dxf12, dxf14 or
// dwg runs that writer alone (for callgrind --toggle-collect).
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
#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dwgout/dwgexport.h"
#include "plugins/convix/dxfout/writer.h"
#include "plugins/convix/layertable.h"
#include "plugins/convix/maps.h"

namespace {

using benchconvix::Project;
using benchplan::Seconds;

long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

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

using benchconvix::Walk;

double BareWalk(Walk kind, long* elements) {
  return Seconds([&] { benchconvix::OutputWalk(kind, elements); });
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
  DXF_ReleaseFontNames();
  *bytes = result == 0 ? FileSize(out) : -1;
  return s;
}

double WriteDwg(const std::string& folder, long* bytes) {
  const std::string out = folder + "/plan.dwg";
  DXF_ConvertState.FlxFlag = 0;
  DWGbuildExportLayers();
  DXF_LoadOptions(1);
  DWGexportFailed = 0;
  const double s = Seconds([&] { DWGwriteDrawing(winpath::ToWindows(out).c_str()); });
  DXF_ReleaseOptions();
  *bytes = DWGexportFailed ? -1 : FileSize(out);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string keep, only;
  int rounds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }
  script::OnMessageBox("", IDOK, false);
  const std::string folder = keep.empty() ? benchutil::MakeFolder() : keep;
  if (folder.empty()) return 1;
  // The DWG export starts from the template the build makes.
  const std::string tpl = std::string(TEKUMA_BENCH_DIR) + "/lib/qzPlugins/TEMPLATE.DWG";
  if (std::system(("cp '" + tpl + "' '" + folder + "/TEMPLATE.DWG'").c_str()) != 0) {
    std::printf("no %s\n", tpl.c_str());
    return 1;
  }
  CVX_SetFolder(winpath::ToWindows(folder).c_str());
  Project p("PLAN");
  Build(p);
  const auto run = [&only](const char* what) { return only.empty() || only == what; };
  long dxfElements = 0, dwgElements = 0, r12 = 0, r14 = 0, dwg = 0;
  double bareDxf = 1e9, bareDwg = 1e9, w12 = 1e9, w14 = 1e9, wdwg = 1e9;
  // The first round as a person's first export meets it (the library's
  // memory not yet taken from the system), each side once.
  double first[5] = {0, 0, 0, 0, 0};
  // The machine is shared: the best of the runs of each.
  for (int i = 0; i < rounds; ++i) {
    const double t0 = BareWalk(Walk::kDxf, &dxfElements);
    const double t1 = run("dxf12") ? Write(folder, 12, &r12) : 1e9;
    const double t2 = run("dxf14") ? Write(folder, 14, &r14) : 1e9;
    const double t3 = BareWalk(Walk::kDwg, &dwgElements);
    const double t4 = run("dwg") ? WriteDwg(folder, &dwg) : 1e9;
    if (i == 0) first[0] = t0, first[1] = t1, first[2] = t2, first[3] = t3, first[4] = t4;
    bareDxf = std::min(bareDxf, t0);
    w12 = std::min(w12, t1);
    w14 = std::min(w14, t2);
    bareDwg = std::min(bareDwg, t3);
    wdwg = std::min(wdwg, t4);
  }
  const auto ratio = [](double w, double b) { return w < 1e9 && b > 0 ? w / b : 0.0; };
  std::printf("%-44s %10.3f s   %ld prims, %ld elements\n", "bare output walk (the DXF writer's)", bareDxf,
              static_cast<long>(CLI_CountPrim()), dxfElements);
  std::printf("%-44s %10.3f s   %ld elements\n", "bare output walk (the DWG export's)", bareDwg, dwgElements);
  std::printf("%-44s %10.3f s   %ld bytes\n", "DXF_WriteDrawing R12", w12, r12);
  std::printf("%-44s %10.3f s   %ld bytes\n", "DXF_WriteDrawing R14", w14, r14);
  std::printf("%-44s %10.3f s   %ld bytes\n", "DWGwriteDrawing R12", wdwg, dwg);
  std::printf("processors (affinity): %d   threads: 1 (the writers run on the interface thread)\n",
              kernel::ProcessorCount());
  std::printf("R12 / walk %8.2f   R14 / walk %8.2f   (each at most 5)   DWG / walk %8.2f   (at most 4)\n",
              ratio(w12, bareDxf), ratio(w14, bareDxf), ratio(wdwg, bareDwg));
  std::printf("first round: R12 / walk %8.2f   R14 / walk %8.2f   DWG / walk %8.2f\n", ratio(first[1], first[0]),
              ratio(first[2], first[0]), ratio(first[4], first[3]));
  std::printf("first round (s): DXF walk %.3f  R12 %.3f  R14 %.3f  DWG walk %.3f  DWG %.3f\n", first[0], first[1],
              first[2], first[3], first[4]);
  CVX_SetFolder(nullptr);
  if (keep.empty()) benchutil::RemoveFolder(folder);
  return 0;
}
