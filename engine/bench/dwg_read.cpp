// Speed of the DWG reader: an R2000 drawing of 100,000 entities (LINEs and
// CIRCLEs on 50 layers), made once by the fixture writer and kept in the
// build tree, read by a fresh process with its pages dropped first
// (posix_fadvise), on one processor and on two, against the engine's read
// of the same drawing as binary DXF (written by the engine from the DWG) in
// the same conditions; the best of seven runs of each, interleaved, and the
// ratio (the DWG read should be at least as fast). Then the cost per entity
// of 200,000 entities against 100,000, and of the objects lying shuffled
// in the file (nothing quadratic: at most 1.3 each); and LibreDWG's reader
// (@mlightcad/libredwg-web under node, the whole process) on the same DWG.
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

#include "engine/api/kadrix40.h"
#include "engine/bench/clock.h"

namespace {

const std::string kDir = TEKUMA_BENCH_DIR;
const std::string kScript = TEKUMA_BENCH_SCRIPT;

void DropPages(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// Seconds of a fresh process reading the file on `cpus` processors (the
// process's whole life, start to exit), or -1: this program's read, or
// with `node` set LibreDWG's (the judge script under node).
double ProcessRead(const char* self, const std::string& path, int cpus, const char* node = nullptr) {
  DropPages(path);
  const double t0 = Now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The first `cpus` processors of those this run may use, so that a run
    // pinned by taskset stays where it was put.
    cpu_set_t mine, set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof mine, &mine) == 0)
      for (int i = 0, n = 0; i < CPU_SETSIZE && n < cpus; ++i)
        if (CPU_ISSET(i, &mine)) CPU_SET(i, &set), ++n;
    sched_setaffinity(0, sizeof set, &set);
    if (node) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 1);
      execlp("node", "node", node, path.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(self, self, "--read", path.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Now() - t0;
}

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
  if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
    const int32_t n = CDBStartFileReading(argv[2]);
    if (n < 0) return 1;
    CDBEndOperation(n);
    return 0;
  }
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
  cpu_set_t mine;
  const int available = sched_getaffinity(0, sizeof mine, &mine) == 0 ? CPU_COUNT(&mine) : 1;
  for (int cpus : {1, 2}) {
    if (cpus > available) {
      std::printf("%d processors: not measured, this run may use %d\n", cpus, available);
      continue;
    }
    double bestDwg = 1e9, bestDxf = 1e9, bestDwg2 = 1e9, bestMixed = 1e9, bestLibre = 1e9;
    for (int run = 0; run < 7; ++run) {
      bestDwg = std::min(bestDwg, ProcessRead(argv[0], dwg, cpus));
      bestDxf = std::min(bestDxf, ProcessRead(argv[0], dxf, cpus));
      bestDwg2 = std::min(bestDwg2, ProcessRead(argv[0], dwg2, cpus));
      bestMixed = std::min(bestMixed, ProcessRead(argv[0], mixed, cpus));
      if (libre && run < 3) bestLibre = std::min(bestLibre, ProcessRead(argv[0], dwg, cpus, judge.c_str()));
    }
    const char* s = cpus > 1 ? "s" : "";
    // The engine reads on as many threads as it has processors, at most
    // four (one: no helper thread); a DWG drawing's chains read it on one
    // below three.
    const int threads = cpus < 4 ? cpus : 4, dwgThreads = threads < 3 ? 1 : threads;
    std::printf(
        "%d processor%s, reading threads DWG %d, DXF %d: DWG %.1f ms, binary DXF %.1f ms, DWG / DXF %.2f (at most "
        "1.00)\n",
        cpus, s, dwgThreads, threads, bestDwg * 1e3, bestDxf * 1e3, bestDwg / bestDxf);
    std::printf("%d processor%s: 200,000 entities %.1f ms, per entity %.2f of 100,000's (at most 1.30)\n", cpus, s,
                bestDwg2 * 1e3, (bestDwg2 / 200000) / (bestDwg / 100000));
    std::printf("%d processor%s: objects shuffled %.1f ms, %.2f of the ordered file's (at most 1.30)\n", cpus, s,
                bestMixed * 1e3, bestMixed / bestDwg);
    if (libre)
      std::printf("%d processor%s: LibreDWG (node, whole process) %.1f ms, engine / LibreDWG %.3f\n", cpus, s,
                  bestLibre * 1e3, bestDwg / bestLibre);
  }
  return 0;
}
