// Placing a large DXF drawing as a part through Kitplace, against the
// converter's own import of the same file into a fresh project (what an
// open of it does): 100,000 entities (70 % lines, 20 % circles, 10 % arcs)
// on ten layers. Kitplace's placement is that import and the copy of all of
// it, the quiet project closed and the paste command started: at most 1.3
// times the import. Both sides read the same file, in turns, best of the runs.
//
// Run by hand, pinned: taskset -c N build/release/bin/bench_kitplace [runs]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/frame.h"
#include "core/api/quiet.h"
#include "core/database/filedata.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "platform/kernel/module.h"
#include "plugins/kitplace/kitplace.h"

namespace {

constexpr int kEntities = 100000;

void WriteDrawing(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  char buf[256];
  for (int i = 0; i < kEntities; ++i) {
    const double x = (i % 400) * 25.0, y = (i / 400) * 25.0;
    const int layer = i % 10;
    if (i % 10 < 7)
      std::snprintf(buf, sizeof buf, "0\r\nLINE\r\n8\r\nL%d\r\n10\r\n%g\r\n20\r\n%g\r\n11\r\n%g\r\n21\r\n%g\r\n", layer,
                    x, y, x + 20, y + 10);
    else if (i % 10 < 9)
      std::snprintf(buf, sizeof buf, "0\r\nCIRCLE\r\n8\r\nL%d\r\n10\r\n%g\r\n20\r\n%g\r\n40\r\n%g\r\n", layer, x, y,
                    5.0 + i % 7);
    else
      std::snprintf(buf, sizeof buf,
                    "0\r\nARC\r\n8\r\nL%d\r\n10\r\n%g\r\n20\r\n%g\r\n40\r\n8\r\n50\r\n%d\r\n51\r\n%d\r\n", layer, x, y,
                    i % 360, (i * 7) % 360);
    out << buf;
  }
  out << "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_kitplace")) _exit(1);
  script::SetEcho(false);
  script::OnMessageBox("", IDOK, false);
  // The converter as the application has it: the plug-in of the build's
  // folder, whose entry both sides call.
  if (!LoadLibraryA(winpath::ToWindows(BENCH_PLUGINS "/Convix.dll").c_str())) {
    std::fprintf(stderr, "bench_kitplace: no Convix.dll: %s\n", kernel::LastLoadError().c_str());
    _exit(1);
  }
  const KPL_Format* dxf = KPL_FormatOf("plan.dxf");
  const KPL_Converter DXF_main = dxf ? KPL_FindEntry(*dxf) : nullptr;
  if (!DXF_main) {
    std::fprintf(stderr, "bench_kitplace: Convix.dll has no DXF entry\n");
    _exit(1);
  }
  const std::string path = v.dir + "/drawing.dxf";
  WriteDrawing(path);
  std::string win = winpath::ToWindows(path);
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  std::printf("%d entities (70 %% lines, 20 %% circles, 10 %% arcs), best of %d runs in turns\n", kEntities, runs);
  const LONG shown = v.view->m_windowId;
  double import = 1e9, place = 1e9;
  LONG importedPrims = 0, copied = 0;
  for (int r = 0; r < runs; ++r) {
    CLI_SetCurProject(shown);
    double t = benchutil::Now();
    const LONG w = CLI_NewProjectQuiet();
    CLI_SetCurProject(w);
    std::string p = win;
    const int answer = DXF_main(&p[0], CLI_GetCurFile(), w, 3);
    import = std::min(import, benchutil::Now() - t);
    CLI_SetCurProject(w);
    importedPrims = CurFile ? CurFile->CountPrim() : 0;
    CLI_CloseProjectQuiet(0, w);
    if (answer != 0) {
      std::fprintf(stderr, "bench_kitplace: the import failed (%d, run %d)\n", answer, r + 1);
      for (const script::Shown& s : script::History())
        std::fprintf(stderr, "  %s: %s: %s\n", s.kind.c_str(), s.caption.c_str(), s.text.c_str());
      _exit(1);
    }
    CLI_SetCurProject(shown);
    t = benchutil::Now();
    const int placed = KPL_PlaceFile(win);
    place = std::min(place, benchutil::Now() - t);
    copied = CLI_CountCopyObject();
    CLI_CancelCommand(0);
    if (placed != 1) {
      std::fprintf(stderr, "bench_kitplace: the placement failed\n");
      _exit(1);
    }
  }
  std::printf("import %.1f ms (%ld prims), placement %.1f ms (%ld objects copied), ratio %.2f (target <= 1.3: %s)\n",
              import * 1e3, long(importedPrims), place * 1e3, long(copied), place / std::max(import, 1e-9),
              benchutil::Verdict(place <= 1.3 * import));
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
