// Reading a large DXF drawing into a plan through the converter.
//  - An R2000 file of ezdxf's making: 100,000 LINEs, 80,000 POINTs and
//    60,000 INSERTs of a two-line block, on 50 layers, imported with the
//    progress window open, against ezdxf.readfile of the same file (at
//    least ten times as fast) and against the core's own insertion of the
//    same prims through the interface's calls (at most twice as long).
//
// Run by hand: build/release/bin/bench_convix_dxf [--no-ezdxf] (the file is made once,
// in the build tree, which takes python3-ezdxf a minute).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/kernel/paths.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/progress.h"

namespace {

using benchplan::Seconds;

constexpr int kLayers = 50, kLines = 100000, kPoints = 80000, kInserts = 60000;

const char kMake[] =
    "import sys, ezdxf\n"
    "doc = ezdxf.new('R2000')\n"
    "for i in range(50): doc.layers.new('L%d' % i, dxfattribs={'color': 1 + i % 7})\n"
    "b = doc.blocks.new('B')\n"
    "b.add_line((0, 0), (50, 0))\n"
    "b.add_line((0, 0), (0, 50))\n"
    "m = doc.modelspace()\n"
    "for i in range(100000): m.add_line((i % 1000, i // 1000), (i % 1000 + 5, i // 1000 + 3), "
    "dxfattribs={'layer': 'L%d' % (i % 50)})\n"
    "for i in range(80000): m.add_point((i % 800, i // 800), dxfattribs={'layer': 'L%d' % (i % 50)})\n"
    "for i in range(60000): m.add_blockref('B', (i % 600 * 10, i // 600 * 10), "
    "dxfattribs={'layer': 'L%d' % (i % 50), 'rotation': i % 360})\n"
    "doc.saveas(sys.argv[1])\n";

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

// A project with a window and one plan, made current.
struct Target {
  LONG file = 0, window = 0;
  short plan = 0;
  Target() {
    file = FileWindowList.InsertFile();
    FileWindowList.SetCurFile(file);
    CurFile->InsertObject(0);
    CAD_PlanRec p{};
    std::strcpy(p.Name, "DXF");
    plan = static_cast<short>(CurFile->InsertPlan(&p, -1));
    window = FileWindowList.InsertWindow(file);
    FileWindowList.SetCurWindow(window);
    CurWindow->UpdateLayers(CurFile, 1);
    for (short id = 1; id <= 8; ++id) {
      CAD_ColorStruct c{};
      c.Id = id;
      c.Red = static_cast<int16_t>(id & 1 ? 255 : 0);
      c.Green = static_cast<int16_t>(id & 2 ? 255 : 0);
      c.Blue = static_cast<int16_t>(id & 4 ? 255 : 0);
      CLI_SetColor(&c, -1L);
    }
    CLI_SetCurProject(window);
    CLI_SetCurPlan(plan);
  }
  ~Target() {
    FileWindowList.DeleteWindow(window);
    FileWindowList.DeleteFile(file);
  }
};

double Import(const std::string& path, LONG* prims, bool* progress) {
  Target t;
  DXF_ConvertState.TargetProject = static_cast<int32_t>(t.file);
  DXF_ConvertState.TargetWindow = static_cast<int32_t>(t.window);
  DXF_ConvertState.TargetPlan = t.plan;
  DXF_ConvertState.EntryMode = 0;
  DXF_ConvertState.PlacementObject = -1;
  DXF_ConvertState.Scale = 100;
  DXF_ConvertState.SourcePath = winpath::ToWindows(path);
  bool open = false;
  const double s = Seconds([&] {
    DXF_RunRead();
    open = CVX_GetProgress(CVX_DXF_READ).Refreshes > 0;
    if (!open) std::printf("(progress total %d)\n", CVX_GetProgress(CVX_DXF_READ).Total);
  });
  CLI_SetCurProject(t.window);
  *prims = CLI_CountPrim();
  *progress = open;
  return s;
}

// The same prims made through the interface's calls: a layer each, the
// points and lines, a part per insert with its two lines.
double Insert(LONG* prims) {
  Target t;
  short layers[kLayers];
  for (int i = 0; i < kLayers; ++i) {
    CLI_LayerStruct l{};
    std::snprintf(l.Name, sizeof l.Name, "L%d", i);
    l.Mode = 2;
    layers[i] = static_cast<short>(CLI_GetLayerIdx(CLI_InsertLayer(t.plan, &l, 1)));
  }
  auto prim = [](LONG object, short layer, short colour) {
    CLI_SetCurLayer(layer);
    CLI_SetCurObject(object);
    LONG p = CLI_InsertPrim();
    CLI_SetCurPrim(p);
    CLI_SetColor(colour);
    CLI_SetLStyle(static_cast<short>(2));
  };
  const double s = Seconds([&] {
    for (int i = 0; i < kLines; ++i) {
      prim(0, layers[i % kLayers], static_cast<short>(1 + i % 7));
      CLI_DrawLine(i % 1000 - 210.0, i / 1000 - 148.5, i % 1000 + 5 - 210.0, i / 1000 + 3 - 148.5);
    }
    for (int i = 0; i < kPoints; ++i) {
      prim(0, layers[i % kLayers], static_cast<short>(1 + i % 7));
      CLI_DrawPoint(i % 800 - 210.0, i / 800 - 148.5);
    }
    for (int i = 0; i < kInserts; ++i) {
      LONG part = CLI_InsertObject(1);
      for (int k = 0; k < 2; ++k) {
        prim(part, layers[i % kLayers], static_cast<short>(1 + i % 7));
        CLI_DrawLine(i % 600 * 10.0 - 210, i / 600 * 10.0 - 148.5, i % 600 * 10.0 + (k ? 0 : 50) - 210,
                     i / 600 * 10.0 + (k ? 50 : 0) - 148.5);
      }
    }
  });
  *prims = CLI_CountPrim();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const bool withEzdxf = !(argc > 1 && std::strcmp(argv[1], "--no-ezdxf") == 0);
  const std::string path = std::string(TEKUMA_BENCH_DIR) + "/convix_bench.dxf";
  if (!Exists(path)) {
    std::printf("making %s with ezdxf...\n", path.c_str());
    const std::string script = path + ".py";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
      std::fputs(kMake, f);
      std::fclose(f);
    }
    if (std::system(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str()) != 0 || !Exists(path)) {
      std::printf("python3-ezdxf could not make the file\n");
      return 1;
    }
  }
  // ezdxf's own reading of the file, timed inside python.
  double ezdxf = 0;
  if (FILE* p = !withEzdxf ? nullptr : popen(("/usr/bin/python3 -c \"import sys, time, ezdxf\nt=time.perf_counter()\n"
                       "ezdxf.readfile(sys.argv[1])\nprint(time.perf_counter()-t)\" '" + path + "'")
                          .c_str(),
                      "r")) {
    if (std::fscanf(p, "%lf", &ezdxf) != 1) ezdxf = 0;
    pclose(p);
  }
  LONG imported = 0, inserted = 0;
  bool progress = false;
  const double read = Import(path, &imported, &progress);
  const double insert = Insert(&inserted);
  std::printf("%-52s %10.3f s\n", "ezdxf.readfile", ezdxf);
  std::printf("%-52s %10.3f s   %ld prims   progress window %s\n", "import through the converter", read,
              static_cast<long>(imported), progress ? "refreshed" : "NOT SHOWN");
  std::printf("%-52s %10.3f s   %ld prims\n", "the same prims through the interface's calls", insert,
              static_cast<long>(inserted));
  std::printf("ezdxf / import %8.2f (at least 10)   import / insertion %8.2f (at most 2)\n",
              read > 0 ? ezdxf / read : 0.0, insert > 0 ? read / insert : 0.0);
  return 0;
}
