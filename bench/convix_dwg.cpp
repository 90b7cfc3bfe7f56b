// Reading a large R12 DWG drawing into a plan through the converter.
//  - An R12 DWG that the exchange library writes from an ezdxf drawing:
//    2,000 blocks of 20 lines each (half of them wall blocks, half parts),
//    20,000 INSERTs of them and 200,000 lines, on 500 layers; imported as
//    the DWG run imports it (layers read, the import into a new plan),
//    against the core's own insertion of the prims the import leaves
//    through the interface's calls: 500 layers, 200,000 lines, and 20,000
//    objects of 20 lines each (at most twice as long).
//
// Run by hand: build/release/bin/bench_convix_dwg (the drawing is made once,
// in the build tree, which takes python3-ezdxf a minute or two); pin it with
// taskset -c 0 and taskset -c 0,1.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/convixtarget.h"
#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dwg/dwgimport.h"

namespace {

using benchplan::Seconds;

constexpr int kLayers = 500, kBlocks = 2000, kPerBlock = 20, kInserts = 20000, kLines = 200000;

const char kMake[] =
    "import sys, ezdxf\n"
    "doc = ezdxf.new('R12')\n"
    "for i in range(500): doc.layers.new('L%d' % i, dxfattribs={'color': 1 + i % 7})\n"
    "for b in range(2000):\n"
    "  blk = doc.blocks.new(('CKABE%d' if b % 2 else 'P%d') % b)\n"
    "  for k in range(20): blk.add_line((k, 0), (k, 10 + b % 7))\n"
    "m = doc.modelspace()\n"
    "for i in range(20000):\n"
    "  b = i % 2000\n"
    "  m.add_blockref(('CKABE%d' if b % 2 else 'P%d') % b, (i % 200 * 40, i // 200 * 40), "
    "dxfattribs={'layer': 'L%d' % (i % 500), 'rotation': i % 360})\n"
    "for i in range(200000): m.add_line((i % 1000, i // 1000), (i % 1000 + 5, i // 1000 + 3), "
    "dxfattribs={'layer': 'L%d' % (i % 500)})\n"
    "doc.saveas(sys.argv[1])\n";

using benchconvix::Exists;

struct Target : benchconvix::Target {
  Target() : benchconvix::Target("DWG") {}
};

double Import(const std::string& path, LONG* prims, LONG* live) {
  Target t;
  t.Aim(42000, 29700);
  const std::string win = winpath::ToWindows(path);
  int result = -1;
  double layers = 0;
  const double s = Seconds([&] {
    layers = Seconds([&] { DWGreadLayers(win.c_str()); });
    if (DWGgetLayers()) result = DWGimport(win.c_str());
  });
  std::printf("%-52s %10.3f s\n", "  of which the layers read for the dialog", layers);
  if (result != 0) std::printf("the import failed\n");
  CLI_SetCurProject(t.window);
  *prims = CLI_CountPrim();
  *live = 0;
  for (LONG i = 0; i < CurFile->CountPrim(); ++i)
    if (!(CurFile->PrimAt(i)->Flags & PRIM_DELETE)) ++*live;
  return s;
}

// The prims the import leaves, made through the interface's calls.
double Insert(LONG* prims) {
  Target t;
  std::vector<short> layers(kLayers);
  const double s = Seconds([&] {
    for (int i = 0; i < kLayers; ++i) {
      CLI_LayerStruct l{};
      std::snprintf(l.Name, sizeof l.Name, "L%d", i);
      l.Mode = 2;
      layers[static_cast<size_t>(i)] = static_cast<short>(CLI_GetLayerIdx(CLI_InsertLayer(t.plan, &l, 1)));
    }
    std::string wall = "TKMD:壁（平面）", part = "TKMD:部品";
    const short types[2] = {CLI_GetObjectTypeId(&part[0]), CLI_GetObjectTypeId(&wall[0])};
    auto prim = [&](LONG object, int i) {
      CLI_SetCurLayer(layers[static_cast<size_t>(i % kLayers)]);
      CLI_SetCurObject(object);
      LONG p = CLI_InsertPrim();
      CLI_SetCurPrim(p);
      CLI_SetColor(static_cast<short>(1 + i % 7));
      CLI_SetLStyle(static_cast<short>(2));
    };
    for (int i = 0; i < kInserts; ++i) {
      const int b = i % kBlocks;
      const LONG object = CLI_InsertObject(types[b % 2]);
      for (int k = 0; k < kPerBlock; ++k) {
        prim(object, i);
        CLI_DrawLine(i % 200 * 40.0 + k, i / 200 * 40.0, i % 200 * 40.0 + k, i / 200 * 40.0 + 10 + b % 7);
      }
    }
    for (int i = 0; i < kLines; ++i) {
      prim(0, i);
      CLI_DrawLine(i % 1000, i / 1000, i % 1000 + 5, i / 1000 + 3);
    }
  });
  *prims = CLI_CountPrim();
  return s;
}

}  // namespace

int main() {
  const std::string dxf = std::string(TEKUMA_BENCH_DIR) + "/convix_bench_blocks.dxf";
  const std::string dwg = std::string(TEKUMA_BENCH_DIR) + "/convix_bench_blocks.dwg";
  if (!Exists(dwg)) {
    std::printf("making %s with ezdxf and the exchange library...\n", dwg.c_str());
    const std::string script = dxf + ".py";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
      std::fputs(kMake, f);
      std::fclose(f);
    }
    if (std::system(("/usr/bin/python3 '" + script + "' '" + dxf + "'").c_str()) != 0 || !Exists(dxf)) {
      std::printf("python3-ezdxf could not make the file\n");
      return 1;
    }
    const short h = CDBStartFileReading(winpath::ToWindows(dxf).c_str(), nullptr);
    if (h < 0 || CDBSaveAsDWG(h, winpath::ToWindows(dwg).c_str()) != 0) {
      std::printf("the exchange library could not write the DWG\n");
      return 1;
    }
    CDBEndOperation(h);
  }
  LONG imported = 0, live = 0, inserted = 0;
  // Three rounds, the best of each kept: the first project of a process
  // pays for memory the later ones find ready, whichever side comes first.
  double read = 1e30, insert = 1e30;
  for (int round = 0; round < 3; ++round) {
    read = std::min(read, Import(dwg, &imported, &live));
    insert = std::min(insert, Insert(&inserted));
  }
  std::printf("%-52s %10.3f s   %ld prims live (%ld made)\n", "R12 DWG import through the converter", read,
              static_cast<long>(live), static_cast<long>(imported));
  std::printf("%-52s %10.3f s   %ld prims\n", "the same prims through the interface's calls", insert,
              static_cast<long>(inserted));
  std::printf("processors (affinity): %d   threads: 1 (the import runs on the interface thread)\n",
              kernel::ProcessorCount());
  std::printf("import / insertion %8.2f (at most 2)\n", insert > 0 ? read / insert : 0.0);
  return 0;
}
