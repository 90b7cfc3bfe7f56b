// Saving a building's plan as IFC and reading it back, against the
// converter's DXF R14 export of the same project.
//  - 2,000 walls, 500 columns on 50 + 50 grid axes, 1,000 doors and 200
//    floor slabs, made as the element commands make them.
//  - The IFC export (the whole save: model, ISO 10303-21 file, copy beside the
//    target) at most four times the DXF R14 export of the same project.
//  - Nothing quadratic: with every count doubled, export and import each
//    take at most 2.3 times as long.
// Best of three runs each, printed in one run.
//
// Run by hand, pinned: taskset -c 13 build/release/bin/bench_elemkit_ifc
// (and taskset -c 13,14). Everything runs on the interface thread.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/convixtarget.h"
#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/info.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "platform/windows.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxfout/writer.h"
#include "plugins/convix/maps.h"
#include "plugins/convix/layertable.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/ifc/export.h"
#include "plugins/elemkit/vrml.h"

namespace {

using benchconvix::Project;
using benchplan::Seconds;

// Zeroed first, so the fields not set here stay 0. A name or value longer than its array is cut to
// fit and still ends in a null.
CLI_ObjectTypeAttrTag Attr(const char* name, const char* value) {
  CLI_ObjectTypeAttrTag a{};
  std::snprintf(a.Name, sizeof a.Name, "%s", name);
  std::snprintf(a.Value, sizeof a.Value, "%s", value);
  a.CopyFlag = 1;
  return a;
}

// Makes one element in a fixed order: open the object with its attributes, draw its outline as one
// polygon, close it, then write the 3D attribute by the object's number. xs and ys must be equally
// long, as only the length of xs is passed on. sys is taken by value because the call wants a
// writable array. A negative result means the object could not be opened, and nothing is drawn.
LONG Element(elk::TypeEntry type, std::vector<CLI_ObjectTypeAttrTag> sys, const std::vector<double>& xs,
             const std::vector<double>& ys, int kind, double a, double b, double c, bool opening = false) {
  LONG o = CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(type)), static_cast<int>(sys.size()), 0, sys.data(),
                                 nullptr);
  if (o < 0) return o;
  LONG prim = CLI_CreatePrimPolygon(static_cast<int>(xs.size()), const_cast<double*>(xs.data()),
                                    const_cast<double*>(ys.data()), 0, 0);
  // An opening's outline gets its own line style; the prim is made current first because the style
  // call names no prim.
  if (opening) {
    CLI_SetCurPrim(prim);
    CLI_SetLStyle(14);
  }
  CLI_CreateObjectEnd();
  ELK_WriteVrmlAttr(o, a, b, c, 0, 0, kind);
  return o;
}

// The plan at a scale: k = 1 the counts above, 2 every count doubled.
void Build(int k) {
  // Each loop below makes one object with one outline or line per step, the axis loop two. At k =
  // 1 that is 100 axes, 2,000 walls, 500 columns, 1,000 doors and 200 slabs, or 3,800 objects.
  const int walls = 2000 * k, columns = 500 * k, axes = 50 * k, doors = 1000 * k, slabs = 200 * k;
  const int perRow = 40;
  for (int i = 0; i < axes; ++i) {
    CLI_ObjectTypeAttrTag sys[] = {Attr("オブジェクト名", "AXIS:")};
    CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(elk::kGridAxis)), 1, 0, sys, nullptr);
    CLI_CreatePrimLine(i * 6000.0, -1000, i * 6000.0, axes * 3000.0, 0, 0);
    CLI_CreateObjectEnd();
    CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(elk::kGridAxis)), 1, 0, sys, nullptr);
    CLI_CreatePrimLine(-1000, i * 3000.0, axes * 6000.0, i * 3000.0, 0, 0);
    CLI_CreateObjectEnd();
  }
  // Walls lie 40 to a row in bays of 6000 by 3000. A wall runs from 300 to 5700 within its bay,
  // just the space left between two columns 600 wide centred on the bay's ends. Wall 41 is in
  // column 1, row 1: x from 6300 to 11700, y = 3000.
  for (int i = 0; i < walls; ++i) {
    const double x = (i % perRow) * 6000.0 + 300, y = (i / perRow) * 3000.0;
    Element(elk::kWall, {Attr("オブジェクト名", "WAL:"), Attr("壁厚", "150"), Attr("寄寸", "0")},
            {x, x + 5400, x + 5400, x}, {y - 75, y - 75, y + 75, y + 75}, 1, 3000, 0, 0);
  }
  // One column at a crossing, filling a row of axes before the next. At both scales this gives 10
  // rows, since 500 / 50 = 1000 / 100.
  for (int i = 0; i < columns; ++i) {
    const double x = (i % axes) * 6000.0, y = (i / axes) * 3000.0;
    Element(elk::kSquareColumn, {Attr("オブジェクト名", "SCOL:"), Attr("Ｘ方向寸法", "600"), Attr("Ｙ方向寸法", "600")},
            {x - 300, x + 300, x + 300, x - 300}, {y - 300, y - 300, y + 300, y + 300}, 0, 2800, 0, 0);
  }
  // Door i sits in wall i, 1000 from the wall's start, with the same y as that wall. Door 41 spans
  // x 7300 to 8200 in the wall from 6300 to 11700. There are fewer doors than walls at both
  // scales, so the 2000 shift for a second door in a wall stays 0.
  for (int i = 0; i < doors; ++i) {
    const int w = i % walls;
    const double x = (w % perRow) * 6000.0 + 300 + 1000 + (i / walls) * 2000, y = (w / perRow) * 3000.0;
    Element(elk::kSingleSwing,
            {Attr("オブジェクト名", "PKATA:"), Attr("開口巾１", "900"), Attr("開口巾２", "0"), Attr("枠厚", "30"),
             Attr("枠出", "10")},
            {x, x + 900, x + 900, x}, {y - 75, y - 75, y + 75, y + 75}, 14, 5000, 0, 2000, true);
  }
  for (int i = 0; i < slabs; ++i) {
    const double x = (i % perRow) * 6000.0, y = (i / perRow) * 3000.0 + 100000;
    Element(elk::kFloor, {Attr("オブジェクト名", "SLA:"), Attr("床厚", "200")}, {x, x + 5000, x + 5000, x},
            {y, y, y + 2500, y + 2500}, 2, 200, 0, 0);
  }
}

// Gives -1 when the file cannot be read, so a missing export shows in the printed size.
double FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : -1;
}

// Times are in seconds and start at 1e9, so the first run replaces them and later runs only lower
// them.
struct Figures {
  double ifc = 1e9, dxf = 1e9, import = 1e9, bytes = 0, build = 1e9, text = 1e9;
  long prims = 0;
};

// Builds one project at scale k, times both exports of it, then the two stages of the IFC export,
// then the import of the file the last export left. The exports must therefore come before the
// import.
Figures Measure(const std::string& folder, int k, int rounds) {
  Figures f;
  Project p("PLAN");
  CLI_LayerStruct l{};
  std::snprintf(l.Name, sizeof l.Name, "ELEMENTS");
  l.Mode = 2;
  l.Scale = 100;
  // The insert gives a layer's identifier, which is turned into an index before it is made the
  // drawing layer. Plan and layer are set before Build so that the elements are drawn on them.
  const short layer = static_cast<short>(CLI_GetLayerIdx(CLI_InsertLayer(p.plan, &l, 1)));
  CLI_SetCurPlan(p.plan);
  CLI_SetDrawLayer(static_cast<LONG>(layer));
  Build(k);
  f.prims = CLI_CountPrim();
  const std::string ifc = folder + "/plan" + std::to_string(k) + ".ifc";
  const std::string dxf = folder + "/plan" + std::to_string(k) + ".dxf";
  // Written before the first DXF export, into the folder main has set for the converter.
  if (FILE* ini = std::fopen((folder + "/DXFCONV.INI").c_str(), "w")) {
    std::fprintf(ini, "DXFOUTPUTSTYLE 14\n");
    std::fclose(ini);
  }
  for (int r = 0; r < rounds; ++r) {
    std::string win = winpath::ToWindows(dxf);
    // The link kind and layer list are prepared anew each round and released after it, outside the
    // timing, so only the writing is measured.
    DXF_SetLinkKind(2);
    DXF_SetExportLayers(DXF_BuildExportLayers());
    f.dxf = std::min(f.dxf, Seconds([&] { DXF_WriteDrawing(&win[0]); }));
    DXF_ClearExportLayers();
    DXF_ReleaseFontNames();
    f.ifc = std::min(f.ifc, Seconds([&] { ELK_ExportIfc(winpath::ToWindows(ifc).c_str(), ELK_IfcOptions()); }));
  }
  f.bytes = FileSize(ifc);
  // Where the export's time goes: the model, then its text.
  for (int r = 0; r < rounds; ++r) {
    // A fresh model each round; the text is made from the model just built. The file writing and
    // the copy are not in these two figures, so they need not add up to the whole export.
    step::Model m;
    f.build = std::min(f.build, Seconds([&] { ELK_BuildIfcModel(m, ELK_IfcOptions()); }));
    f.text = std::min(f.text, Seconds([&] { step::WriteText(m); }));
  }
  for (int r = 0; r < rounds; ++r) {
    // A new project each round, so no import is slowed by prims from the one before. It is made
    // outside the timing.
    Project into("IN");
    std::string win = winpath::ToWindows(ifc);
    f.import = std::min(f.import, Seconds([&] { ELK_ReadIfcFile(&win[0], into.file, into.window, 3); }));
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  // Arguments are read in pairs, and a last one without a value is ignored. "--rounds 0" or a
  // value that is no number gives 1 round.
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  // Set before any work, since nobody is there to answer a message box during the run.
  script::OnMessageBox("", IDOK, false);
  const std::string folder = benchutil::MakeFolder();
  if (folder.empty()) return 1;
  CVX_SetFolder(winpath::ToWindows(folder).c_str());
  ELK_SetSettingsFolder(winpath::ToWindows(folder).c_str());
  const Figures one = Measure(folder, 1, rounds);
  const Figures two = Measure(folder, 2, rounds);
  // The doubled plan must hold more prims than the single one, or the ratios below would compare
  // nothing.
  if (one.prims == 0 || two.prims <= one.prims) {
    std::printf("the project was not built (%ld and %ld prims)\n", one.prims, two.prims);
    return 1;
  }
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("%-36s %10.3f s   %ld prims\n", "DXF_WriteDrawing R14", one.dxf, one.prims);
  std::printf("%-36s %10.3f s   %.0f bytes\n", "IFC export", one.ifc, one.bytes);
  std::printf("%-36s model %.3f s, its text %.3f s (doubled: %.3f s, %.3f s)\n", "  of which", one.build, one.text,
              two.build, two.text);
  std::printf("%-36s %10.3f s\n", "IFC import (mode 3)", one.import);
  std::printf("%-36s %10.3f s   %10.3f s   %10.3f s\n", "doubled: DXF, IFC export, import", two.dxf, two.ifc,
              two.import);
  std::printf("processors (affinity): %d   threads: 1 (everything on the interface thread)\n",
              kernel::ProcessorCount());
  // Work that grows in step with the plan gives about 2 when doubled, quadratic work about 4; the
  // limit of 2.3 lies between. An export of 1.0 s growing to 2.1 s gives 2.10 and passes.
  const double e = ratio(one.ifc, one.dxf), de = ratio(two.ifc, one.ifc), di = ratio(two.import, one.import);
  std::printf("IFC / DXF R14 %8.2f (at most 4: %s)\n", e, benchutil::Verdict(e <= 4));
  // One verdict for both figures: export and import must each keep the limit.
  std::printf("doubled / single: export %5.2f, import %5.2f (each at most 2.3: %s)\n", de, di,
              benchutil::Verdict(de <= 2.3 && di <= 2.3));
  // Both settings folders are let go before the folder itself is removed. The exit code is 0 even
  // when a limit is missed; the verdicts are only printed.
  CVX_SetFolder(nullptr);
  ELK_SetSettingsFolder(nullptr);
  benchutil::RemoveFolder(folder);
  return 0;
}
