// Reading a large DXF drawing into a plan through the converter.
//  - An R2000 file of ezdxf's making: about 240,000 entities of every kind
//    (lines, points, inserts of a two-line block, circles, arcs, ellipses,
//    solids, traces of 10,000 widths, bulged and wide polylines, multilines,
//    construction lines, splines, texts of 5,000 heights and MTEXTs) on 50
//    layers, imported with the progress window open, against
//    ezdxf.readfile of the same file (at least ten times as fast: the
//    first import in a fresh process of this program, the shell's start
//    with it, against ezdxf as a whole fresh process, three turns, the
//    median of the pair ratios) and against the core's own insertion of the same prims through the
//    interface's calls (at most twice as long). The first run of each side
//    is measured twice: in turns in this process, and each in a child of
//    its own forked from the same prepared process, cold alike.
//  - The first import of that file and of the exchange library benchmark's
//    R12 drawing (about 20 MB, when bench_kadwix_r12 has made it), each in
//    a fresh process of its own (the import alone timed inside it), in
//    turns with the engine's read and walk of the same file as a whole
//    fresh process, the median of five pair ratios: at most 1.5 times as
//    long; a child forked from the prepared process printed beside it.
//    On two processors the import's records are parsed ahead by a helper
//    thread (the lines say threads 2); --import FILE --alone imports
//    without it, to compare the two on the same processors.
//
// Run by hand: build/release/bin/bench_convix_dxf [--no-ezdxf | --import FILE [--alone]] (the file is made once,
// in the build tree, which takes python3-ezdxf a few minutes).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/convixtarget.h"
#include "bench/planproject.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/styles.h"
#include "core/classlib/app.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/shell.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/ahead.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/progress.h"

namespace {

// The processor time of this thread as well as the wall clock's: on a
// loaded machine the wall clock also counts the time others took.
struct Time {
  double wall = 0, cpu = 0;
  long faults = 0;  // pages first touched (minor faults)
  Time operator+(const Time& o) const { return {wall + o.wall, cpu + o.cpu, faults + o.faults}; }
};
long Faults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
Time Seconds(const std::function<void()>& fn) {
  const double cpu = ThreadSeconds();
  const long faults = Faults();
  const double wall = benchplan::Seconds(fn);
  return {wall, ThreadSeconds() - cpu, Faults() - faults};
}

constexpr int kLayers = 50;
// Entities of each kind, as the script makes them.
constexpr int kLines = 60000, kPoints = 30000, kInserts = 20000, kCircles = 20000, kArcs = 20000, kEllipses = 10000,
              kSolids = 10000, kTraces = 10000, kPolylines = 10000, kMlines = 5000, kXlines = 5000, kSplines = 10000,
              kTexts = 20000, kMTexts = 10000;

const char kMake[] =
    "import sys, ezdxf\n"
    "doc = ezdxf.new('R2000')\n"
    "for i in range(50): doc.layers.new('L%d' % i, dxfattribs={'color': 1 + i % 7})\n"
    "b = doc.blocks.new('B')\n"
    "b.add_line((0, 0), (50, 0))\n"
    "b.add_line((0, 0), (0, 50))\n"
    "m = doc.modelspace()\n"
    "L = lambda i: {'layer': 'L%d' % (i % 50)}\n"
    "for i in range(60000): m.add_line((i % 1000, i // 1000), (i % 1000 + 5, i // 1000 + 3), dxfattribs=L(i))\n"
    "for i in range(30000): m.add_point((i % 800, i // 800), dxfattribs=L(i))\n"
    "for i in range(20000): m.add_blockref('B', (i % 600 * 10, i // 600 * 10), "
    "dxfattribs=dict(L(i), rotation=i % 360))\n"
    "for i in range(20000): m.add_circle((i % 500, i // 500), 2 + i % 7, dxfattribs=L(i))\n"
    "for i in range(20000): m.add_arc((i % 500, i // 500), 3, i % 360, (i * 7) % 360, dxfattribs=L(i))\n"
    "for i in range(10000): m.add_ellipse((i % 100, i // 100), (4, 1), 0.5, 0, 3, dxfattribs=L(i))\n"
    "for i in range(10000): m.add_solid([(i, 0), (i + 1, 0), (i, 1), (i + 1, 1)], dxfattribs=L(i))\n"
    "for i in range(10000):\n"
    "  w = 1 + i * 0.25\n"
    "  m.add_trace([(0, i), (0, i + w), (10, i), (10, i + w)], dxfattribs=L(i))\n"
    "for i in range(10000): m.add_lwpolyline([(i, 0, 0, 0, 0.5), (i + 5, 0, 1, 1, 0), (i + 5, 5)], "
    "format='xyseb', dxfattribs=L(i))\n"
    "for i in range(5000): m.add_mline([(i, 0), (i + 100, 0), (i + 100, 100)], dxfattribs=L(i))\n"
    "for i in range(5000): m.add_xline((i % 400, i // 400), (1, 0.5), dxfattribs=L(i))\n"
    "for i in range(10000): m.add_open_spline([(i, 0), (i + 1, 2), (i + 2, 0), (i + 3, 2)], dxfattribs=L(i))\n"
    "for i in range(20000): m.add_text('T%d' % i, dxfattribs=dict(L(i), height=1 + (i % 5000) * 0.05, "
    "insert=(i % 400, i // 400)))\n"
    "for i in range(10000): m.add_mtext('{\\\\fArial;M}\\\\P%d' % i, dxfattribs=dict(L(i), char_height=2.5, "
    "insert=(i % 400, i // 400)))\n"
    "doc.saveas(sys.argv[1])\n";

using benchconvix::Exists;

// What a plan holds, to see that both sides made the same: its prims by
// the kinds of their elements (and whether they carry a fill colour, a font
// or a line style of their own), and the sizes of the tables they use.
struct Made {
  std::map<std::string, long> prims;
  long layers = 0, fonts = 0, styles = 0;
  uint64_t digest = 1469598103934665603ull;  // of every prim's elements, texts and attributes, in order
  void Add(const void* bytes, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    for (; n >= 8; n -= 8, b += 8) {
      uint64_t w;
      std::memcpy(&w, b, sizeof w);
      digest = (digest ^ w) * 1099511628211ull;
    }
    for (; n > 0; --n, ++b) digest = (digest ^ *b) * 1099511628211ull;
  }
};

Made Survey(short plan) {
  Made m;
  const LONG n = CLI_CountPrim();
  double out[64];
  for (LONG i = 0; i < n; ++i) {
    std::string kinds;
    if (CLI_StartPrimData(i) >= 0)
      for (char k; std::memset(out, 0, sizeof out), (k = CLI_GetPrimData(out)) != 0 && kinds.size() < 64;) {
        kinds += static_cast<char>('0' + k % 64);
        m.Add(out, sizeof out);
        if (const char* text = CLI_GetPrimText()) m.Add(text, std::strlen(text));
      }
    CLI_PrimAttrInfoTag a{};
    if (CLI_GetPrimAttr(i, &a) == 0) {
      m.Add(&a, sizeof a);
      if (a.Back > 0) kinds += " fill";
      if (a.Font > 1) kinds += " font";
      if (a.LStyle > 2) kinds += " style";
    }
    ++m.prims[kinds];
  }
  m.layers = CLI_CountLayer(plan);
  m.fonts = CLI_CountFont();
  m.styles = CLI_CountLStyle();
  return m;
}

// Prints where the two sides differ; true when they made the same.
bool Same(const Made& a, const Made& b) {
  bool same = true;
  auto each = [&](const std::map<std::string, long>& x, const std::map<std::string, long>& y, const char* side) {
    for (const auto& [kinds, count] : x) {
      auto it = y.find(kinds);
      const long other = it == y.end() ? 0 : it->second;
      if (other >= count) continue;
      if (same) std::printf("the two sides differ:\n");
      same = false;
      std::printf("  prims of elements \"%s\": %ld %s, %ld the other\n", kinds.c_str(), count, side, other);
    }
  };
  each(a.prims, b.prims, "imported");
  each(b.prims, a.prims, "inserted");
  if (a.layers != b.layers || a.fonts != b.fonts || a.styles != b.styles) {
    same = false;
    std::printf("  layers %ld / %ld, fonts %ld / %ld, line styles %ld / %ld (imported / inserted)\n", a.layers,
                b.layers, a.fonts, b.fonts, a.styles, b.styles);
  }
  return same;
}

struct Target : benchconvix::Target {
  Target() : benchconvix::Target("DXF") {}
};

Time Import(const std::string& path, LONG* prims, bool* progress, Made* made) {
  Target t;
  t.Aim(420, 297);  // the paper of the file's limits
  DXF_ConvertState.SourcePath = winpath::ToWindows(path);
  bool open = false;
  const Time s = Seconds([&] {
    DXF_RunRead();
    open = CVX_GetProgress(CVX_DXF_READ).Refreshes > 0;
    if (!open) std::printf("(progress total %d)\n", CVX_GetProgress(CVX_DXF_READ).Total);
  });
  CLI_SetCurProject(t.window);
  *prims = CLI_CountPrim();
  *progress = open;
  if (made) *made = Survey(t.plan);
  return s;
}

// The same prims made through the interface's calls: a layer each, every
// entity's prim with its geometry, a part per insert with its two lines.
// The layers, fonts and line styles are timed apart (*tables): the import
// makes its own inside its time, so like for like they count on this side
// too.
Time Insert(LONG* prims, Made* made, Time* tables) {
  Target t;
  short layers[kLayers];
  std::vector<short> fonts, styles;
  short continuous = 2;
  *tables = Seconds([&] {
    // The file's layers: ezdxf's "0" and "Defpoints", then the drawing's.
    for (const char* name : {"0", "Defpoints"}) {
      CLI_LayerStruct l{};
      std::snprintf(l.Name, sizeof l.Name, "%s", name);
      l.Mode = 2;
      CLI_InsertLayer(t.plan, &l, 1);
    }
    for (int i = 0; i < kLayers; ++i) {
      CLI_LayerStruct l{};
      std::snprintf(l.Name, sizeof l.Name, "L%d", i);
      l.Mode = 2;
      layers[i] = static_cast<short>(CLI_GetLayerIdx(CLI_InsertLayer(t.plan, &l, 1)));
    }
    // Its line types, continuous all three, as line styles of their own; the
    // layers' "Continuous" styles every prim with a line style.
    for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
      CAD_LStyleStruct l{};
      std::snprintf(l.Name, sizeof l.Name, "%s", name);
      l.Id = static_cast<short>(CLI_GetLStyleMaxId() + 1);
      l.SizeType = l.LineType = 1;
      l.Thickness = 0.2 * 100;
      CLI_SetLStyle(&l, 0L);
      continuous = l.Id;
    }
    // The fonts and wide styles the import makes for the texts' heights and
    // the traces' widths, up to the largest id a prim holds, in front of the
    // tables as the import puts them: the texts and traces use them alike.
    for (short id = static_cast<short>(CLI_GetFontMaxId() + 1); id < 256; ++id) {
      CAD_FontStruct f{};
      CLI_GetFont(static_cast<LONG>(0), &f);
      std::snprintf(f.Name, sizeof f.Name, "F%d", id);
      f.Id = id;
      f.Size = id * 0.05;
      CLI_SetFont(&f, 0L);
      fonts.push_back(id);
    }
    for (short id = static_cast<short>(CLI_GetLStyleMaxId() + 1); id < 256; ++id) {
      CAD_LStyleStruct l{};
      std::snprintf(l.Name, sizeof l.Name, "SOLID%d", id);
      l.Id = id;
      l.SizeType = l.LineType = 1;
      l.Thickness = id * 0.25;
      CLI_SetLStyle(&l, 0L);
      styles.push_back(id);
    }
  });
  auto prim = [&](LONG object, int i, short style) {
    CLI_SetCurLayer(layers[i % kLayers]);
    CLI_SetCurObject(object);
    LONG p = CLI_InsertPrim();
    CLI_SetCurPrim(p);
    CLI_SetColor(static_cast<short>(1 + i % 7));
    CLI_SetLStyle(style);
  };
  const short plain = 2;
  const double ox = 210, oy = 148.5;
  const Time s = Seconds([&] {
    for (int i = 0; i < kLines; ++i) {
      prim(0, i, continuous);
      CLI_DrawLine(i % 1000 - ox, i / 1000 - oy, i % 1000 + 5 - ox, i / 1000 + 3 - oy);
    }
    for (int i = 0; i < kPoints; ++i) {
      prim(0, i, plain);
      CLI_DrawPoint(i % 800 - ox, i / 800 - oy);
    }
    for (int i = 0; i < kInserts; ++i) {
      LONG part = CLI_InsertObject(1);
      for (int k = 0; k < 2; ++k) {
        prim(part, i, continuous);
        CLI_DrawLine(i % 600 * 10.0 - ox, i / 600 * 10.0 - oy, i % 600 * 10.0 + (k ? 0 : 50) - ox,
                     i / 600 * 10.0 + (k ? 50 : 0) - oy);
      }
    }
    for (int i = 0; i < kCircles; ++i) {
      prim(0, i, continuous);
      CLI_DrawCircle(i % 500 - ox, i / 500 - oy, 2 + i % 7);
    }
    for (int i = 0; i < kArcs; ++i) {
      prim(0, i, continuous);
      CLI_DrawArc(i % 500 - ox, i / 500 - oy, 3, 0.1, 1.2, 1.1);
    }
    for (int i = 0; i < kEllipses; ++i) {
      prim(0, i, continuous);
      CLI_DrawEllipseArc(i % 100 - ox, i / 100 - oy, 4, 1, 0, 3, 0.866);
    }
    for (int i = 0; i < kSolids; ++i) {
      prim(0, i, continuous);
      CLI_SetBack(static_cast<short>(1 + i % 7));
      CLI_DrawMove(i - ox, -oy);
      CLI_DrawLine(i + 1 - ox, -oy);
      CLI_DrawLine(i + 1 - ox, 1 - oy);
      CLI_DrawLine(i - ox, 1 - oy);
      CLI_DrawLine(i - ox, -oy);
    }
    for (int i = 0; i < kTraces; ++i) {
      prim(0, i, continuous);
      if (!styles.empty()) CLI_SetLStyle(styles[static_cast<size_t>(i) % styles.size()]);
      CLI_DrawLine(-ox, i - oy, 10 - ox, i - oy);
    }
    for (int i = 0; i < kPolylines; ++i) {
      prim(0, i, continuous);
      CLI_DrawArc(i + 2.5 - ox, -1.5 - oy, 2.9, 2.2, 0.9, 1.85);
      CLI_DrawMove(i + 5 - ox, -oy);
      CLI_DrawLine(i + 5 - ox, 5 - oy);
    }
    for (int i = 0; i < kMlines; ++i) {
      prim(0, i, plain);
      CLI_DrawWLine(i - ox, 50 - oy, i + 50 - ox, 50 - oy);
      CLI_DrawWLine(i - ox, -50 - oy, i + 150 - ox, -50 - oy);
      CLI_DrawWLine(i + 50 - ox, 50 - oy, i + 50 - ox, 100 - oy);
      CLI_DrawWLine(i + 150 - ox, -50 - oy, i + 150 - ox, 100 - oy);
    }
    for (int i = 0; i < kXlines; ++i) {
      prim(0, i, continuous);
      CLI_DrawLine(-ox, i / 400 - oy, 420 - ox, i / 400 + 210 - oy);
    }
    for (int i = 0; i < kSplines; ++i) {
      prim(0, i, continuous);
      double xs[4] = {i - ox, i + 1 - ox, i + 2 - ox, i + 3 - ox}, ys[4] = {-oy, 2 - oy, -oy, 2 - oy};
      CLI_DrawSpline(4, xs, ys);
    }
    char text[32];
    for (int i = 0; i < kTexts + kMTexts; ++i) {
      prim(0, i, plain);
      CLI_SetFont(fonts.empty() ? static_cast<short>(1) : fonts[static_cast<size_t>(i % 5000) % fonts.size()]);
      std::snprintf(text, sizeof text, i < kTexts ? "T%d" : "M\r\n%d", i);
      CLI_DrawText(i % 400 - ox, i / 400 - oy, 0, text, 0x41);
    }
  });
  *prims = CLI_CountPrim();
  if (made) *made = Survey(t.plan);
  return s;
}

// What a first run in a child sends back: its time, and what it made.
struct ChildRun {
  Time time;
  long prims = 0;
  bool progress = false;
  uint64_t digest = 0;
  int threads = 1;  // the import's: two when records were parsed ahead
  bool done = false;
};

// Runs `side` in a child forked from this process, as it is now, and
// answers what the child measured. Each side's first run so starts from the
// same prepared process, cold alike: neither meets memory the other left,
// neither pays the other's growth of the heap, as a person's first import
// of a session runs in a fresh program.
ChildRun InChild(const std::function<ChildRun()>& side) {
  ChildRun r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    ChildRun made = side();
    made.done = true;
    const char* b = reinterpret_cast<const char*>(&made);
    for (size_t at = 0; at < sizeof made;) {
      const ssize_t n = write(fds[1], b + at, sizeof made - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    std::fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  if (pid > 0) {
    char* b = reinterpret_cast<char*>(&r);
    size_t at = 0;
    for (ssize_t n; at < sizeof r && (n = read(fds[0], b + at, sizeof r - at)) > 0;) at += static_cast<size_t>(n);
    int status = 0;
    waitpid(pid, &status, 0);
    if (at != sizeof r) r = ChildRun{};
  }
  close(fds[0]);
  return r;
}

// The median of the values (0 for none).
double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The first import of `file` in a fresh process of this program (--import),
// as the time it reports for the import alone, and in `whole` the process's
// whole wall time (the shell's start with it); -1 when it fails.
double FreshImport(const std::string& file, double* whole = nullptr) {
  const double t0 = benchutil::Now();
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = '\0';
  FILE* p = popen(("'" + std::string(self) + "' --import '" + file + "' 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  double t = -1;
  char line[512];
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "import %lf s", &t) == 1) break;
  while (std::fgets(line, sizeof line, p)) {
  }
  pclose(p);
  if (whole) *whole = benchutil::Now() - t0;
  return t;
}

// Reads the file through once, so that every run finds it in the page cache.
void ReadThrough(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    static char buffer[1 << 16];
    while (std::fread(buffer, 1, sizeof buffer, f) == sizeof buffer) {
    }
    std::fclose(f);
  }
}

// With perf record --control fifo:CTL,ACK -D -1 and TEKUMA_PERF_CTL=CTL,
// TEKUMA_PERF_ACK=ACK set, the profile holds the import alone, not the
// shell's start.
void PerfControl(const char* command) {
  const char* ctl = std::getenv("TEKUMA_PERF_CTL");
  const char* ack = std::getenv("TEKUMA_PERF_ACK");
  if (!ctl || !ack) return;
  if (FILE* c = std::fopen(ctl, "w")) {
    std::fprintf(c, "%s\n", command);
    std::fclose(c);
    if (FILE* a = std::fopen(ack, "r")) {
      char line[16];
      if (!std::fgets(line, sizeof line, a)) line[0] = 0;
      std::fclose(a);
    }
  }
}

// The process's resident memory in KB (VmRSS), 0 when unknown.
long ResidentKB() {
  long kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) break;
    std::fclose(f);
  }
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  const bool withEzdxf = !(argc > 1 && std::strcmp(argv[1], "--no-ezdxf") == 0);
  // --import FILE: only the first import of FILE in this process, for a
  // profiler.
  const char* importOnly = argc > 2 && std::strcmp(argv[1], "--import") == 0 ? argv[2] : nullptr;
  const std::string path = std::string(TEKUMA_BENCH_DIR) + "/convix_bench_kinds.dxf";
  if (!importOnly && !Exists(path)) {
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
  // Against ezdxf: the first import in a fresh process of this program
  // (--import: the shell's start, then the import) and ezdxf.readfile,
  // each a whole fresh process started by the shell, in turns; the median
  // of the pair ratios.
  benchutil::Turns ezdxf;
  double importAlone = 0;
  if (withEzdxf && !importOnly) {
    std::vector<double> alone;
    ezdxf = benchutil::InTurnsOf(
        [&] {
          double whole = -1;
          const double t = FreshImport(path, &whole);
          alone.push_back(t);
          return t > 0 ? whole : -1;
        },
        [&] {
          return benchutil::Process("/usr/bin/python3 -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' '" + path +
                                    "'");
        },
        3);
    importAlone = benchutil::Median(alone);
  }
  // The shell started quietly, as the application has it, so that the
  // import's progress window opens over the main window as a user sees it.
  const std::string config = benchutil::MakeQuietConfig();
  if (config.empty() || !GetDllMainWnd()) {
    std::printf("the shell could not be started\n");
    return 1;
  }
  // The converter's folder of its own in the run's configuration, empty as a
  // first use finds it: the font list the import notes its fonts in
  // ("DXF.FNT") starts empty in every run.
  CVX_SetFolder(winpath::ToWindows(config + "/tekuma/qzPlugins").c_str());
  // The converter is compiled into this program rather than loaded from the
  // plug-in folder: its module is listed as the loader lists Convix.dll, so
  // that the progress window's template is found where the core looks.
  HINSTANCE self = GetModuleHandleA(nullptr);
  App.m_modules.Add(&self);
  // Each side runs kRuns times, in turns, each import into a new plan with
  // the font list empty again; the fastest runs are both warm (a loaded
  // machine slows a run, never speeds it). The first runs of these turns
  // share one heap: the insertion, run after the import, finds memory the
  // import left behind, and the import pays the process's first growth.
  // So each side's first run is also measured in a child of its own, both
  // forked from the same prepared process, cold alike as a person's first
  // import of a session is. Every ratio is shown.
  if (importOnly) {
    // --import FILE --alone: the same import without the helper thread, to
    // compare the two on the same processors.
    if (argc > 3 && std::strcmp(argv[3], "--alone") == 0) DXF_SetReadAhead(-1);
    LONG n = 0;
    bool shown = false;
    PerfControl("enable");
    const Time t = Import(importOnly, &n, &shown, nullptr);
    PerfControl("disable");
    std::printf("import %.4f s, %ld prims, %ld pages first touched, resident %ld KB, records parsed ahead %ld\n",
                t.wall, static_cast<long>(n), t.faults, ResidentKB(), DXF_CountParsedAhead());
    std::fflush(stdout);
    benchutil::RemoveFolder(config);
    _exit(0);
  }
  constexpr int kRuns = 3;
  const std::string fontList = config + "/tekuma/qzPlugins/DXF.FNT";
  // First the first runs of each side, each in a child of this process as
  // it stands here (the same plan state, the file in the page cache).
  ReadThrough(path);
  std::remove(fontList.c_str());
  const ChildRun coldRead = InChild([&] {
    ChildRun r;
    Made made;
    LONG n = 0;
    const long ahead = DXF_CountParsedAhead();
    r.time = Import(path, &n, &r.progress, &made);
    r.prims = n;
    r.digest = made.digest;
    r.threads = DXF_CountParsedAhead() > ahead ? 2 : 1;
    return r;
  });
  std::remove(fontList.c_str());
  const ChildRun coldInsert = InChild([&] {
    ChildRun r;
    Time tablesNow;
    LONG n = 0;
    r.time = Insert(&n, nullptr, &tablesNow);
    r.time = r.time + tablesNow;
    r.prims = n;
    return r;
  });
#ifdef TEKUMA_ENGINE_WALKER
  // The first import of each file in a child of this prepared process
  // against the engine's read and walk of the same file as a whole fresh
  // process (the median of five): the R2000 file above and the R12 drawing
  // of the exchange library's benchmark when it has been made.
  for (const std::string& file : {path, std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_r12_mixed.dxf"}) {
    if (!Exists(file)) {
      std::printf("%s: not there (bench_kadwix_r12 makes it)\n", file.c_str());
      continue;
    }
    ReadThrough(file);
    std::vector<double> engine;
    for (int run = 0; run < 5; ++run)
      engine.push_back(benchutil::Process("'" TEKUMA_ENGINE_WALKER "' --walk '" + file + "'"));
    std::remove(fontList.c_str());
    const ChildRun first = InChild([&] {
      ChildRun r;
      LONG n = 0;
      bool shown = false;
      Made made;
      const long ahead = DXF_CountParsedAhead();
      r.time = Import(file, &n, &shown, &made);
      r.prims = n;
      r.digest = made.digest;
      r.threads = DXF_CountParsedAhead() > ahead ? 2 : 1;
      return r;
    });
    // The same first import in a fresh process of its own (this program
    // with --import, the shell started as above, the import alone timed
    // inside it), in turns with the engine: a forked child also pays for
    // every page of the prepared process it writes, which no person's
    // first import does.
    std::vector<double> engineTurns, fresh, ratios;
    for (int run = 0; run < 5; ++run) {
      const double engineNow = benchutil::Process("'" TEKUMA_ENGINE_WALKER "' --walk '" + file + "'");
      std::remove(fontList.c_str());
      const double importNow = FreshImport(file);
      engineTurns.push_back(engineNow);
      fresh.push_back(importNow);
      if (engineNow > 0 && importNow > 0) ratios.push_back(importNow / engineNow);
    }
    const double e = Median(engine), et = Median(engineTurns), f = Median(fresh), r = Median(ratios);
    std::printf(
        "%s\n  first import in a fresh child %.3f s (%ld prims, digest %016llx, %ld pages first touched; threads %d)   "
        "engine read and walk, "
        "whole process %.3f s   import / engine %5.2f (forked child against whole processes: beside the figure "
        "below)   processors (affinity): %d\n",
        file.c_str(), first.time.wall, first.prims, static_cast<unsigned long long>(first.digest), first.time.faults,
        first.threads, e, e > 0 ? first.time.wall / e : 0.0, kernel::ProcessorCount());
    std::printf(
        "  first import in a fresh process (median of 5 in turns with the engine) %.4f s   engine %.4f s   "
        "import / engine, median of the turns' ratios %5.2f (at most 1.5: %s)\n",
        f, et, r, benchutil::Verdict(ratios.size() == 5 && r <= 1.5));
  }
#endif
  LONG imported = 0, inserted = 0;
  bool progress = true;
  Made fromFile, fromCalls;
  Time read, prims, tables, insert, fastestRead, fastestInsert;
  for (int run = 0; run < kRuns; ++run) {
    std::remove(fontList.c_str());
    bool shown = false;
    Made fromFileNow, fromCallsNow;
    Time t = Import(path, &imported, &shown, &fromFileNow), tablesNow;
    progress = progress && shown;
    const Time p = Insert(&inserted, run == 0 ? &fromCallsNow : nullptr, &tablesNow);
    if (run == 0) {
      fromFile = fromFileNow;
      fromCalls = fromCallsNow;
    } else if (fromFileNow.digest != fromFile.digest) {
      std::printf("run %d imported other prims than the first\n", run + 1);
    }
    if (run == 0) {
      read = t;
      prims = p, tables = tablesNow, insert = p + tablesNow;
    }
    fastestRead = run == 0 || t.wall < fastestRead.wall ? t : fastestRead;
    fastestInsert = run == 0 || (p + tablesNow).wall < fastestInsert.wall ? p + tablesNow : fastestInsert;
    std::printf("run %d: import %.3f s, insertion %.3f s, %.2f\n", run + 1, t.wall, (p + tablesNow).wall,
                (p + tablesNow).wall > 0 ? t.wall / (p + tablesNow).wall : 0.0);
  }
  const bool same = Same(fromFile, fromCalls);
  if (withEzdxf)
    std::printf("%-52s %10.3f s   against the import's %.3f s (%.3f s the import alone inside it)\n",
                "ezdxf.readfile, whole fresh process (median of 3)", ezdxf.theirs, ezdxf.ours, importAlone);
  else
    std::printf("ezdxf.readfile: not run (--no-ezdxf)\n");
  std::printf("%-52s %10.3f s   (%.3f s of processor)   %ld prims   progress window %s\n",
              "import through the converter", read.wall, read.cpu, static_cast<long>(imported),
              progress ? "refreshed" : "NOT SHOWN");
  std::printf("%-52s %10.3f s   (%.3f s of processor)   %ld prims   %s\n",
              "the same prims through the interface's calls", insert.wall, insert.cpu, static_cast<long>(inserted),
              same ? "the same prims, layers, fonts and styles" : "NOT THE SAME");
  std::printf("%-52s %10.3f s   and %.3f s the prims alone\n", "  of which its layers, fonts and line styles",
              tables.wall, prims.wall);
  std::printf("processors (affinity): %d   threads: %s\n", kernel::ProcessorCount(),
              DXF_CountParsedAhead() > 0
                  ? "2 (the import on the interface thread, its records parsed ahead by a helper)"
                  : "1 (the import runs on the interface thread)");
  std::printf("digest of the imported prims: %016llx   pages first touched: %ld importing, %ld inserting\n",
              static_cast<unsigned long long>(fromFile.digest), read.faults, insert.faults);
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  if (withEzdxf)
    std::printf(
        "ezdxf / import, whole fresh processes in turns, median of the pair ratios %8.2f (at least 10: %s)   "
        "(warm, ezdxf's whole process against the fastest import in this process: %.2f)\n",
        ezdxf.ratio, benchutil::Verdict(ezdxf.ratio >= 10), ratio(ezdxf.theirs, fastestRead.wall));
  std::printf(
      "import / insertion %8.2f (at most 2)   "
      "(first runs; %.2f against the prims alone; by processor time %.2f and %.2f)\n",
      ratio(read.wall, insert.wall), ratio(read.wall, prims.wall), ratio(read.cpu, insert.cpu),
      ratio(read.cpu, prims.cpu));
  if (coldRead.done && coldInsert.done) {
    std::printf(
        "first runs each in a child forked from one prepared process (the old measure above runs both in one "
        "process, the insertion after the import):\n");
    std::printf(
        "  import %.3f s (%.3f s of processor, %ld prims, digest %016llx%s), insertion %.3f s (%.3f s of "
        "processor, %ld prims); pages first touched: %ld importing, %ld inserting\n",
        coldRead.time.wall, coldRead.time.cpu, coldRead.prims, static_cast<unsigned long long>(coldRead.digest),
        coldRead.digest == fromFile.digest ? ", as in-process" : ", NOT AS IN-PROCESS", coldInsert.time.wall,
        coldInsert.time.cpu, coldInsert.prims, coldRead.time.faults, coldInsert.time.faults);
    std::printf(
        "  import / insertion %8.2f (at most 2)   (first runs in fresh children; by processor time %.2f; "
        "processors (affinity): %d, threads: %d)   old measure %.2f\n",
        ratio(coldRead.time.wall, coldInsert.time.wall), ratio(coldRead.time.cpu, coldInsert.time.cpu),
        kernel::ProcessorCount(), coldRead.threads, ratio(read.wall, insert.wall));
  } else {
    std::printf("first runs in children: NOT MEASURED (a child did not answer)\n");
  }
  std::printf("warm, the fastest of %d runs each: import %.3f s, insertion %.3f s, import / insertion %.2f\n", kRuns,
              fastestRead.wall, fastestInsert.wall, ratio(fastestRead.wall, fastestInsert.wall));
  std::fflush(stdout);
  benchutil::RemoveFolder(config);
  // The started application is left as it is: its close asks questions a
  // benchmark has no one to answer.
  _exit(0);
}
