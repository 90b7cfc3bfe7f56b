// Speed of the DWG reader: an R2000 drawing of 100,000 entities (LINEs and
// CIRCLEs on 50 layers), made once by the fixture writer and kept in the
// build tree, read by a fresh process with its pages dropped first
// (posix_fadvise), on one processor and on two, against the engine's read
// of the same drawing as binary DXF (written by the engine from the DWG) in
// the same conditions; the best of seven runs of each, interleaved, and the
// ratio (the DWG read should be at least as fast). Then the cost per entity
// of 200,000 entities against 100,000, and of the objects lying shuffled
// in the file (nothing quadratic: at most 1.3 each); and LibreDWG's reader
// (@mlightcad/libredwg-web under node) on the same DWG against the engine's,
// both whole fresh processes started alike with the pages dropped, three
// turns, the median of the pair ratios.
//
// bench_dwg_read            (runs everything)
// bench_dwg_read --read F   (one read of F in this process; its seconds)
// bench_dwg_read --walk F   (a read of F and the walk of every entity of
//                            every block, as the exchange library's
//                            benchmarks walk theirs; prints the count)
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "bench/benchutil.h"
#include "engine/api/kadrix40.h"
#include "engine/bench/clock.h"
#include "engine/bench/process.h"

namespace {

const std::string kDir = TEKUMA_BENCH_DIR;
const std::string kScript = TEKUMA_BENCH_SCRIPT;

std::string Make(int lines, int circles, bool shuffled = false) {
  const std::string dwg = kDir + "/dwg_" + std::to_string(lines + circles) + (shuffled ? "_shuffled" : "") + ".dwg";
  if (access(dwg.c_str(), R_OK) != 0) {
    const std::string cmd = "/usr/bin/python3 '" + kScript + "' --json '{\"version\": \"AC1015\", " +
                            (shuffled ? "\"shuffle\": 7, " : "") +
                            "\"generate\": " + "{\"lines\": " + std::to_string(lines) +
                            ", \"circles\": " + std::to_string(circles) + ", \"layers\": 50}}' '" + dwg + "'";
    if (std::system(cmd.c_str()) != 0) return "";
  }
  return dwg;
}

// Every entity of every block copied out through the interface; the count,
// -1 when the drawing does not open.
long Walk(const char* path) {
  const int32_t n = CDBStartFileReading(path);
  if (n < 0) return -1;
  long count = 0;
  RWE_ENTITY e;
  auto walk = [&](RWE_HANDLE* block) {
    RWE_HANDLE* h = nullptr;
    for (int32_t r = CDBFirstEntity(n, block, &h); r == 0; r = CDBNextEntity(n, &h))
      if (CDBGetCurrentEntity(n, &e) == 0) ++count;
  };
  // The two spaces, then the named blocks (which the block walk gives).
  for (const char* space : {"*Model_Space", "*Paper_Space"}) {
    RWE_HANDLE* h = nullptr;
    if (CDBBlockTableFindHandle(n, space, &h) == 0 && h) walk(h);
  }
  RWE_BLOCK_TBL b{};
  for (int32_t r = CDBGetFirstBlock(n, &b); r == 0; r = CDBGetNextBlock(n, &b)) walk(const_cast<RWE_HANDLE*>(b.handle));
  CDBEndOperation(n);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--walk") == 0) {
    const long n = Walk(argv[2]);
    std::printf("%ld\n", n);
    return n < 0 ? 1 : 0;
  }
  if (const int code = ReadWhenAsked(argc, argv); code >= 0) return code;
  const std::string dwg = Make(90000, 10000), dwg2 = Make(190000, 10000), mixed = Make(90000, 10000, true);
  if (dwg.empty() || dwg2.empty() || mixed.empty()) {
    std::printf("the fixture writer could not make the drawings\n");
    return 1;
  }
  const std::string dxf = dwg + ".bin.dxf";
  const int32_t n = CDBStartFileReading(dwg.c_str());
  if (n < 0 || CDBSaveAsDxf15(n, dxf.c_str(), 1) != 0) {
    std::printf("the drawing could not be read or written as binary DXF\n");
    return 1;
  }
  CDBEndOperation(n);
  // LibreDWG's reader (the judge script beside the sources, its package
  // where scripts/setup.sh puts it) on the same DWG, as a whole process.
  std::string judge = kScript;
  for (int up = 0; up < 5; ++up) judge.resize(judge.rfind('/'));
  judge += "/tools/testing/dwg_judge.mjs";
  const bool libre = ProcessRead(argv[0], dwg, 1, judge.c_str()) > 0;
  if (!libre) std::printf("LibreDWG (node, @mlightcad/libredwg-web) is not there: its figure is left out\n");
  for (int cpus : {1, 2}) {
    if (!MayUse(cpus)) continue;
    double bestDwg = 1e9, bestDxf = 1e9, bestDwg2 = 1e9, bestMixed = 1e9;
    for (int run = 0; run < 7; ++run) {
      bestDwg = std::min(bestDwg, ProcessRead(argv[0], dwg, cpus));
      bestDxf = std::min(bestDxf, ProcessRead(argv[0], dxf, cpus));
      bestDwg2 = std::min(bestDwg2, ProcessRead(argv[0], dwg2, cpus));
      bestMixed = std::min(bestMixed, ProcessRead(argv[0], mixed, cpus));
    }
    const char* s = cpus > 1 ? "s" : "";
    // The engine reads on as many threads as it has processors, at most
    // four (one: no helper thread); a DWG drawing's chains read it on one
    // below three, a helper reading the file beside them from two on.
    const int threads = cpus < 4 ? cpus : 4, dwgThreads = threads < 3 ? 1 : threads;
    std::printf(
        "%d processor%s, reading threads DWG %d%s, DXF %d: DWG %.1f ms, binary DXF %.1f ms, DWG / DXF %.2f (at "
        "most 1.00)\n",
        cpus, s, dwgThreads, cpus > 1 ? " and a file reader" : "", threads, bestDwg * 1e3, bestDxf * 1e3,
        bestDwg / bestDxf);
    std::printf("%d processor%s: 200,000 entities %.1f ms, per entity %.2f of 100,000's (at most 1.30)\n", cpus, s,
                bestDwg2 * 1e3, (bestDwg2 / 200000) / (bestDwg / 100000));
    std::printf("%d processor%s: objects shuffled %.1f ms, %.2f of the ordered file's (at most 1.30)\n", cpus, s,
                bestMixed * 1e3, bestMixed / bestDwg);
    if (libre) {
      // Against the peer: both whole fresh processes started alike, cold,
      // in turns; the median of the pair ratios (three turns, so the
      // median of engine / LibreDWG is the inverse of theirs).
      const benchutil::Turns t =
          benchutil::InTurnsOf([&] { return ProcessRead(argv[0], dwg, cpus); },
                               [&] { return ProcessRead(argv[0], dwg, cpus, judge.c_str()); }, 3);
      std::printf(
          "%d processor%s: whole processes in turns, engine %.1f ms, LibreDWG (node) %.1f ms, engine / LibreDWG "
          "%.3f\n",
          cpus, s, t.ours * 1e3, t.theirs * 1e3, t.ratio > 0 ? 1 / t.ratio : 0.0);
    }
  }
  return 0;
}
